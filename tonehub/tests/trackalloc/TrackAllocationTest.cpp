// Counts the heap allocations of the calling thread while the track buffer,
// the track's readers and the clip buffer process blocks: once warmed up
// they must make none. A test program of its own: it links the counting
// allocator of alloccount/.
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/CGain.h"
#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/tempo/CEnvelope.h"

#include "../tracks/TrackTestSupport.h"
#include "alloccount/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using alloccount::allocationsDuring;

namespace
{
constexpr DWORD kRate = 48000;
constexpr int kBlock = 128;

std::vector<float> stereoSine(int frames, double hz)
{
    std::vector<float> v(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[2 * static_cast<size_t>(i)] = v[2 * static_cast<size_t>(i) + 1] =
            static_cast<float>(0.4 * std::sin(2.0 * M_PI * hz * i / kRate));
    return v;
}

WAVEFORMATEX floatFormat()
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    f.nChannels = 2;
    f.nSamplesPerSec = kRate;
    f.wBitsPerSample = 32;
    f.nBlockAlign = 8;
    f.nAvgBytesPerSec = kRate * 8;
    return f;
}
} // namespace

TEST(TrackAllocations, TheCounterSeesAllocations)
{
    // Through volatile pointers, so that the compiler cannot drop the pairs.
    EXPECT_GE(allocationsDuring([] {
        int* volatile p = new int(3);
        delete p;
    }),
              1);
#if ALLOCCOUNT_COUNTS_MALLOC
    EXPECT_GE(allocationsDuring([] {
        void* p = nullptr;
        if (posix_memalign(&p, 16, 64) == 0)
            free(p);
        void* volatile q = std::aligned_alloc(16, 64);
        free(q);
    }),
              2);
#endif
    EXPECT_EQ(allocationsDuring([] {}), 0);
}

TEST(TrackAllocations, NoneWhileATrackBufferProcessesBlocks)
{
    tracktest::TestMixer mixer(kRate, kBlock);
    CTrackAudioBuffer buffer(2000, kBufferSizeMilliseconds);
    // An active channel-strip effect and an insert that wants MIDI.
    static_cast<CGain*>(buffer.GetPermanentEffectsChain()->GetEffect(1))->SetAutoParameter(0, 0.6f);
    auto* insert = new tracktest::ProbeEffect;
    insert->SetWantMIDI(true);
    insert->gain = 0.9f;
    buffer.GetEffectsChain()->Insert(insert);
    std::vector<float> in = stereoSine(kBlock, 220.0), out(in.size());
    const auto block = [&] {
        buffer.SetVolume(0.8);
        buffer.SetPan(0.25f);
        buffer.ProcessEffects(in.data(), out.data(), kBlock, 1000.0 * kBlock / kRate, 0);
        buffer.ProcessVolumePan(out.data(), kBlock);
        buffer.ProcessPostEffects(out.data(), out.data(), kBlock, 1000.0 * kBlock / kRate, 0);
    };
    for (int i = 0; i < 50; ++i)
        block();
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 400; ++i)
                      block();
              }),
              0);
    EXPECT_GT(insert->processed, 400);
}

TEST(TrackAllocations, NoneWhileTheReaderChainOfATrackIsRead)
{
    tracktest::TestMixer mixer(kRate, kBlock);
    CPCMTrack* track = mixer.AddTrack();
    track->SetVolume(0.5);
    AudioTrackReader* post = track->GetAudioTrackReader(kReaderPostFader);
    AudioTrackReader* wet = track->GetAudioTrackReader(kReaderWet);
    // A second consumer of the wet tap, so that blocks are queued and copied.
    AudioReaderToken* send = wet->GetAudioReaderToken(0.0, "FX Send", false);
    const double ms = 1000.0 * kBlock / kRate;
    const auto block = [&] {
        float* mixed = post->Read(post->GetPrimaryReaderToken(), kBlock, ms, 0, nullptr, true);
        post->FreeBuffer(mixed);
        float* sent = wet->Read(send, kBlock, ms, 0, nullptr, true);
        wet->FreeBuffer(sent);
    };
    for (int i = 0; i < 50; ++i)
        block();
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 400; ++i)
                      block();
              }),
              0);
    wet->FreeAudioReaderToken(send);
}

TEST(TrackAllocations, NoneWhileClipsAreFilledAndRead)
{
    tracktest::TestMixer mixer(kRate, kBlock);
    const std::vector<float> source = stereoSine(kRate * 4, 330.0);
    struct Setting
    {
        const char* name;
        double rate;
        bool pitchCorrect;
        double semitones;
        float fadeIn;
    } settings[] = {
        {"plain", 1.0, false, 0.0, 0.0f},
        {"resampled", 0.5, false, 0.0, 0.0f},
        {"faded", 1.0, false, 0.0, 500000.0f},
        {"stretched", 0.5, true, 0.0, 0.0f},
        {"pitched", 1.0, false, 5.0, 0.0f},
    };
    for (const Setting& s : settings)
    {
        CClipAudioBuffer clip(0, 600000.0, kBufferSizeFrames, false);
        clip.InitializeTimeVariables(0.0, 0.0, 600000.0, 1.0);
        clip.SetRatePitchCorrect(s.pitchCorrect);
        clip.SetRate(s.rate);
        clip.SetPitchShift(s.semitones);
        clip.SetFadeInMs(s.fadeIn);
        // Moving envelopes, so that the per-frame gains are used.
        clip.GetVolumeEnv()->InsertTo(100.0, 0.3, 0, EnvLineLinear, 0.5, 0.5, true);
        clip.GetPanEnv()->InsertTo(100.0, 0.5, 0, EnvLineLinear, 0.5, 0.5, true);
        clip.GetLowPassCutOffEnvelope()->InsertTo(50.0, 40.0, 0, EnvLineLinear, 0.5, 0.5, true);
        size_t at = 0;
        int produced = 0;
        const WAVEFORMATEX format = floatFormat();
        const auto block = [&] {
            while (clip.GetNumWritableSamples() >= 256)
            {
                if (at + 512 > source.size())
                    at = 0;
                at += 2 * static_cast<size_t>(
                              clip.AddRawData(format, reinterpret_cast<const char*>(source.data() + at), 256));
            }
            if (clip.Read(kBlock, 0))
                ++produced;
        };
        for (int i = 0; i < 200; ++i)
            block();
        produced = 0;
        EXPECT_EQ(allocationsDuring([&] {
                      for (int i = 0; i < 400; ++i)
                          block();
                  }),
                  0)
            << s.name;
        EXPECT_GT(produced, 390) << s.name;
    }
}
