#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/AudioMeteringCallback.h"
#include "tonehub/mixer/CAuxTrackAudioBuffer.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"

#include "TrackTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using tracktest::message;

namespace
{
constexpr DWORD kRate = 48000;
constexpr int kFrames = 480;

struct PeakRecorder : public AudioMeteringCallback
{
    void UpdateMeter(float l, float r) override
    {
        left = l;
        right = r;
        ++updates;
    }
    float left = 0.0f;
    float right = 0.0f;
    int updates = 0;
};

std::vector<float> ramp(int frames, float scale = 1.0f)
{
    std::vector<float> v(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        v[2 * static_cast<size_t>(i)] = scale * static_cast<float>(i) / frames;
        v[2 * static_cast<size_t>(i) + 1] = -scale * static_cast<float>(i) / frames;
    }
    return v;
}

class TrackBuffers : public ::testing::Test
{
protected:
    TrackBuffers() : mixer(kRate, kFrames), buffer(2000, kBufferSizeMilliseconds) {}

    int process(std::vector<float>& in, std::vector<float>& out)
    {
        return buffer.ProcessEffects(in.data(), out.data(), kFrames, 10.0, 0);
    }

    tracktest::TestMixer mixer;
    CTrackAudioBuffer buffer;
};
} // namespace

TEST_F(TrackBuffers, ChannelStripAndAnalysersAreMadeWithTheBuffer)
{
    EXPECT_EQ(buffer.GetBufferType(), kAudioBufferTrack);
    CEffectChain* strip = buffer.GetPermanentEffectsChain();
    ASSERT_EQ(strip->NumEffects(), 6);
    const char* names[] = {"Channels", "Gain", "Compressor", "Preamp", "EQ", "EQ"};
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(std::string(strip->GetEffect(i)->GetEffectName()).find(names[i]), std::string::npos) << i;
    EXPECT_EQ(buffer.GetPermanentPostEffectsChain()->NumEffects(), 2);
    EXPECT_EQ(buffer.GetEffectsChain()->NumEffects(), 0);
}

TEST_F(TrackBuffers, WithNothingActiveTheBlockPassesUnchangedAndIsMetered)
{
    PeakRecorder meter;
    buffer.GetEffectsChain()->AddMeteringSubscriber(&meter);
    std::vector<float> in = ramp(kFrames, 0.8f);
    std::vector<float> out(in.size());
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(process(in, out), 1);
    EXPECT_EQ(out, in);
    EXPECT_GE(meter.updates, 1);
    EXPECT_NEAR(meter.left, 0.8f * (kFrames - 1) / kFrames, 1e-6);
    EXPECT_NEAR(meter.right, 0.8f * (kFrames - 1) / kFrames, 1e-6);
    buffer.GetEffectsChain()->RemoveMeteringSubscriber(&meter);
}

TEST_F(TrackBuffers, AnEffectWithOneBlockOfLatencyDelaysTheTrackByOneBlock)
{
    auto* late = new tracktest::ProbeEffect;
    late->delayBlocks = 1;
    late->gain = 0.5f;
    buffer.GetEffectsChain()->Insert(late);
    std::vector<float> first = ramp(kFrames, 1.0f);
    std::vector<float> second = ramp(kFrames, 0.25f);
    std::vector<float> out(first.size(), 9.0f);
    EXPECT_EQ(process(first, out), 0);
    EXPECT_FLOAT_EQ(out[10], 9.0f); // untouched
    EXPECT_EQ(process(second, out), 1);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], 0.5f * first[i]) << i;
}

TEST_F(TrackBuffers, NoteOffsAreMadeForEveryOpenNoteOnce)
{
    auto* synth = new tracktest::ProbeEffect;
    synth->SetWantMIDI(true);
    buffer.GetEffectsChain()->Insert(synth);
    std::vector<float> in = ramp(kFrames), out(in.size());

    // Two note-ons of one note, a held sustain pedal and a live note on channel 3.
    CMyList play, live;
    tracktest::append(play, message(0x90, 60, 100));
    tracktest::append(play, message(0x90, 60, 100));
    tracktest::append(play, message(0xB0, 64, 127));
    tracktest::append(live, message(0x93, 50, 90));
    buffer.SetPlayEvents(&play);
    buffer.SetLiveEvents(&live);
    process(in, out);
    EXPECT_EQ(buffer.GetPlayNoteCount(0, 60), 2);
    EXPECT_EQ(buffer.GetLiveNoteCount(3, 50), 1);
    // The lists belong to this block only.
    EXPECT_EQ(buffer.GetPlayEvents(), nullptr);
    EXPECT_EQ(buffer.GetLiveEvents(), nullptr);

    // A live reset silences the live notes of channel 3 only; every channel
    // in use gets its pitch bend centred.
    synth->midi.clear();
    buffer.SetLiveReset();
    process(in, out);
    EXPECT_EQ(synth->midi, (std::vector<std::uint32_t>{message(0xE3, 0, 0x40), message(0x83, 50, 0),
                                                       message(0xE0, 0, 0x40)}));
    EXPECT_EQ(buffer.GetPlayNoteCount(0, 60), 2);

    // Stop (notification 4): every open note ends once, the pedal comes up.
    synth->midi.clear();
    mixer.SendNotification(kMixerStopped, nullptr);
    process(in, out);
    std::vector<std::uint32_t> expected = {message(0xE0, 0, 0x40), message(0xB0, 64, 0), message(0x80, 60, 0)};
    EXPECT_EQ(synth->midi, expected);
    EXPECT_EQ(buffer.GetPlayNoteCount(0, 60), 0);
    EXPECT_FALSE(buffer.GetPlaySustain(0));

    // Without the end-sustain preference no pedal message is made.
    synth->midi.clear();
    mixer.SetMidiEndSustain(false);
    CMyList pedal;
    tracktest::append(pedal, message(0xB0, 64, 127));
    tracktest::append(pedal, message(0xB0, 1, 30));
    buffer.SetPlayEvents(&pedal);
    process(in, out);
    buffer.SetMIDIReset();
    mixer.SetMidiEndModWheel(true);
    process(in, out);
    EXPECT_EQ(synth->midi, (std::vector<std::uint32_t>{message(0xE0, 0, 0x40), message(0xB0, 1, 0)}));
    play.RemoveAll();
    live.RemoveAll();
    pedal.RemoveAll();
}

TEST_F(TrackBuffers, ResetFlagsWaitForAnInsertEffect)
{
    CMyList play;
    tracktest::append(play, message(0x90, 60, 100));
    buffer.SetMIDIReset();
    std::vector<float> in = ramp(kFrames), out(in.size());
    process(in, out);
    EXPECT_TRUE(buffer.GetMIDIResetFlag());
    auto* synth = new tracktest::ProbeEffect;
    synth->SetWantMIDI(true);
    buffer.GetEffectsChain()->Insert(synth);
    process(in, out);
    EXPECT_FALSE(buffer.GetMIDIResetFlag());
    play.RemoveAll();
}

TEST_F(TrackBuffers, PostEffectsSeeACopy)
{
    std::vector<float> in = ramp(kFrames), out(in.size(), 3.0f);
    EXPECT_EQ(buffer.ProcessPostEffects(in.data(), out.data(), kFrames, 10.0, 0), 1);
    EXPECT_FLOAT_EQ(out[5], 3.0f);
}

TEST_F(TrackBuffers, VolumeAndPanGiveTheNodesOwnSamplesForSteadyAndRampingGains)
{
    struct Case
    {
        float volume, pan;
        int frames; // odd counts leave one frame after the pairs
    } cases[] = {
        {0.42f, 0.35f, 480}, {0.42f, -0.6f, 481}, {1.0f, 0.25f, 7},  {1.0f, 0.0f, 33},
        {0.9f, 0.0f, 129},   {0.0f, 0.5f, 64},    {0.7f, 1.0f, 255}, {0.7f, -1.0f, 3},
    };
    CTrackAudioBuffer reference(2000, kBufferSizeMilliseconds); // called through the node's own path
    buffer.Reset(0);
    reference.Reset(0);
    std::uint32_t seed = 1;
    for (const Case& c : cases)
    {
        buffer.SetVolume(c.volume);
        buffer.SetPan(c.pan);
        // Several blocks: the first ramps to the new gain, the later ones hold it.
        for (int block = 0; block < 4; ++block)
        {
            std::vector<float> ours(2 * static_cast<size_t>(c.frames));
            for (float& v : ours)
            {
                seed = seed * 1103515245u + 12345u;
                v = static_cast<float>(static_cast<int>((seed >> 8) % 20001) - 10000) / 9000.0f;
            }
            std::vector<float> theirs = ours;
            buffer.ProcessVolumePan(ours.data(), c.frames);
            reference.DoVolumePanOneBufferOpt(theirs.data(), c.frames, c.volume, c.pan);
            ASSERT_EQ(buffer.GetGainRamp().GetCurrent(), reference.GetGainRamp().GetCurrent());
            for (size_t i = 0; i < ours.size(); ++i)
                ASSERT_EQ(ours[i], theirs[i]) << c.volume << " " << c.pan << " block " << block << " sample " << i;
        }
    }
}

TEST(AuxBuffers, WritesAddUntilCommittedAndBussesHoldFourBuffers)
{
    tracktest::TestMixer mixer(kRate, kFrames);
    CAuxTrackAudioBuffer aux(2000, kBufferSizeMilliseconds, kAudioBufferAuxTrack);
    CAuxTrackAudioBuffer bus(2000, kBufferSizeMilliseconds, kAudioBufferOutputBus);
    EXPECT_EQ(aux.GetMaxBufferSamples(), kFrames);
    EXPECT_EQ(bus.GetMaxBufferSamples(), 4 * kFrames);
    EXPECT_EQ(bus.GetBufferType(), kAudioBufferOutputBus);

    std::vector<float> a = ramp(100, 0.5f);
    std::vector<float> left(100, 0.25f), right(100, -0.25f);
    EXPECT_TRUE(aux.Write(a.data(), 100, 0));
    EXPECT_TRUE(aux.WriteNonInterlaced(left.data(), right.data(), 100, 0));
    EXPECT_EQ(aux.GetNumReadableSamples(), 0);
    aux.EndMixTo(100);
    TAudioBufferSet* set = aux.Read(100, 0);
    ASSERT_EQ(set->count, 1);
    EXPECT_FLOAT_EQ(set->buffers[0]->data[20], a[20] + 0.25f);
    EXPECT_FLOAT_EQ(set->buffers[0]->data[21], a[21] - 0.25f);
    EXPECT_EQ(aux.GetLastOutputBuffer(), set);
}
