// Counts the heap allocations of the calling thread while the track buffer,
// the track's readers and the clip buffer process blocks: once warmed up
// they must make none. This program replaces operator new with a version
// that counts per thread, which is why it is a test program of its own.
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/CGain.h"
#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/tempo/CEnvelope.h"

#include "../tracks/TrackTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TRACK_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TRACK_COUNT_MALLOC 0
#endif
#endif
#ifndef TRACK_COUNT_MALLOC
#define TRACK_COUNT_MALLOC 1
#endif

namespace
{
thread_local long tAllocations = 0;
thread_local bool tCounting = false;

inline void count()
{
    if (tCounting)
        ++tAllocations;
}
} // namespace

#if TRACK_COUNT_MALLOC
// The C allocator too (the engine takes aligned blocks from it), where no
// sanitizer owns it.
extern "C"
{
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n)
{
    count();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size)
{
    count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n)
{
    count();
    return __libc_realloc(p, n);
}
void free(void* p)
{
    __libc_free(p);
}
void* aligned_alloc(size_t alignment, size_t n)
{
    count();
    return __libc_memalign(alignment, n);
}
void* memalign(size_t alignment, size_t n)
{
    count();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof(void*) != 0)
        return EINVAL;
    count();
    void* p = __libc_memalign(alignment, n);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
}
#define TRACK_RAW_MALLOC __libc_malloc
#define TRACK_RAW_FREE __libc_free
#define TRACK_RAW_MEMALIGN __libc_memalign
#else
#define TRACK_RAW_MALLOC std::malloc
#define TRACK_RAW_FREE std::free
#define TRACK_RAW_MEMALIGN std::aligned_alloc
#endif

namespace
{
void* counted(size_t n, size_t alignment)
{
    count();
    void* p = alignment > alignof(std::max_align_t)
                  ? TRACK_RAW_MEMALIGN(alignment, ((n ? n : 1) + alignment - 1) / alignment * alignment)
                  : TRACK_RAW_MALLOC(n ? n : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(size_t n)
{
    return counted(n, 0);
}
void* operator new[](size_t n)
{
    return counted(n, 0);
}
void* operator new(size_t n, std::align_val_t a)
{
    return counted(n, static_cast<size_t>(a));
}
void* operator new[](size_t n, std::align_val_t a)
{
    return counted(n, static_cast<size_t>(a));
}
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    count();
    return TRACK_RAW_MALLOC(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept
{
    count();
    return TRACK_RAW_MALLOC(n ? n : 1);
}
void operator delete(void* p) noexcept
{
    TRACK_RAW_FREE(p);
}
void operator delete[](void* p) noexcept
{
    TRACK_RAW_FREE(p);
}
void operator delete(void* p, size_t) noexcept
{
    TRACK_RAW_FREE(p);
}
void operator delete[](void* p, size_t) noexcept
{
    TRACK_RAW_FREE(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    TRACK_RAW_FREE(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    TRACK_RAW_FREE(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    TRACK_RAW_FREE(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    TRACK_RAW_FREE(p);
}

namespace
{
constexpr DWORD kRate = 48000;
constexpr int kBlock = 128;

long allocationsDuring(const std::function<void()>& work)
{
    tAllocations = 0;
    tCounting = true;
    work();
    tCounting = false;
    return tAllocations;
}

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
    EXPECT_GE(allocationsDuring([] { delete new int(3); }), 1);
#if TRACK_COUNT_MALLOC
    EXPECT_GE(allocationsDuring([] {
        void* p = nullptr;
        if (posix_memalign(&p, 16, 64) == 0)
            free(p);
        free(std::aligned_alloc(16, 64));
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
