#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/midi/MidiTrackReader.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMTrack.h"

#include "MidiTestSupport.h"

#include <cstring>

namespace
{
using Pair = std::pair<std::uint32_t, std::int64_t>;

std::vector<Pair> contents(CMyList& list)
{
    std::vector<Pair> out;
    for (int i = 0; i < list.NumNodes(); ++i)
    {
        std::int64_t frame = 0;
        out.emplace_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(list.Index(i, &frame))), frame);
    }
    return out;
}

void* Item(std::uint32_t message)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(message));
}

// An instrument that fills its block with a level and remembers the MIDI it got;
// with MIDI output it returns each note transposed up an octave.
class Synth : public CAudioEffectV3
{
public:
    Synth(float level, bool midiOut) : mLevel(level)
    {
        mVirtualInstrument = true;
        SetUseMIDIOutput(midiOut);
    }
    GUID GetEffectGUID() override { return GUID{0x51515151, 0, 0, {0}}; }
    const char* GetEffectName() override { return "Synth"; }
    const char* GetEffectTipName() override { return "Synth"; }
    const char* GetEffectDescription() override { return ""; }
    const char* GetEffectManufacturer() override { return ""; }
    int GetEffectMajorVersion() override { return 3; }
    int GetEffectMinorVersion() override { return 0; }
    PresetDescription* GetPresetList(int& count) override
    {
        count = 0;
        return nullptr;
    }
    void DeletePresetList(PresetDescription* list) override { delete[] list; }
    bool SetMidiEvents(CMyList* events) override
    {
        for (int i = 0; events && i < events->NumNodes(); ++i)
            received.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(events->Index(i))));
        return true;
    }
    void ProcessV2(InterlacedAudioBuffer* buffer) override
    {
        float* frames = buffer->GetInternalBuffer();
        for (int i = 0; i < 2 * buffer->GetNumSamples(); ++i)
            frames[i] = mLevel;
        mReturnedMidiEvents.RemoveAll();
        if (UsingMIDIOutput())
            for (std::uint32_t message : received)
                mReturnedMidiEvents.AppendToTail(Item(message + 0x0C00), 0);
    }
    std::vector<std::uint32_t> received;

private:
    float mLevel;
};

class TrackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mixer = miditest::makeMixer(48000, 480);
        track = mixer->AddTrack();
        track->SetToMidiTrack();
    }
    std::unique_ptr<miditest::TestMixer> mixer;
    CPCMTrack* track = nullptr;
};
} // namespace

TEST_F(TrackTest, BlocksAreRenderedOnceAndKeptUntilEveryReaderHasThem)
{
    auto* sound = new CMidiSound();
    sound->AddMidiNote(60, 0, 100, 0, 5.0, 8.0, 0);
    sound->SetVirtualLength(1000.0, 1, 0);
    sound->Load(0.0);
    auto* entry = new PlayingSoundEntry{sound, 0};
    track->GetPlayingSounds()->AppendToTail(entry, 0);

    MidiTrackReader reader(track);
    MidiReader* second = reader.GetMidiReader(0.0);
    CMyList first, other;
    reader.Read(reader.GetPrimaryReader(), 10.0, 480, &first, nullptr);
    EXPECT_EQ(reader.NumBlocks(), 1); // the second reader still needs it
    reader.Read(second, 10.0, 480, &other, nullptr);
    EXPECT_EQ(reader.NumBlocks(), 0);
    const std::vector<Pair> expected = {{0x643C90, 240}, {0x003C80, 384}};
    EXPECT_EQ(contents(first), expected);
    EXPECT_EQ(contents(other), expected);
    EXPECT_EQ(reader.GetRenderedTo(), 10.0);

    // A position no block has gives nothing.
    MidiReader* late = reader.GetMidiReader(5.0);
    CMyList none;
    reader.Read(late, 10.0, 480, &none, nullptr);
    EXPECT_EQ(none.NumNodes(), 0);
    reader.FreeMidiReader(late);
    reader.FreeMidiReader(second);

    // One reader: straight through.
    CMyList single;
    reader.Read(reader.GetPrimaryReader(), 10.0, 480, &single, nullptr);
    EXPECT_EQ(reader.NumBlocks(), 0);
    track->GetPlayingSounds()->RemoveAll();
    delete entry;
    delete sound;
}

TEST_F(TrackTest, InstrumentsAreSummedAndMidiOutputFeedsTheNextOne)
{
    CMidiTrackAudioBuffer buffer(480, kBufferSizeFrames);
    auto* arpeggiator = new Synth(0.25f, true);
    auto* synth = new Synth(0.5f, false);
    buffer.GetInstrumentChain()->Insert(arpeggiator);
    buffer.GetInstrumentChain()->Insert(synth);
    CMyList play;
    play.AppendToTail(Item(0x643C90), 10);
    TAudioBufferSet* set = buffer.ReadDry(480, 0, &play, nullptr);
    ASSERT_NE(set, nullptr);
    int frames = 0;
    for (int i = 0; i < set->count; ++i)
    {
        for (int k = 0; k < 2 * set->buffers[i]->frames; ++k)
            ASSERT_FLOAT_EQ(set->buffers[i]->data[k], 0.75f);
        frames += set->buffers[i]->frames;
    }
    EXPECT_EQ(frames, 480);
    EXPECT_EQ(arpeggiator->received, std::vector<std::uint32_t>{0x643C90});
    EXPECT_EQ(synth->received, std::vector<std::uint32_t>{0x644890});
    EXPECT_EQ(play.NumNodes(), 0);
    EXPECT_EQ(buffer.NumQueuedSnapshots(), 1);
}

TEST_F(TrackTest, EnvelopeSnapshotsApplyToTheirBlock)
{
    CMidiTrackAudioBuffer buffer(480, kBufferSizeFrames);
    std::vector<float> block(960, 1.0f);
    EXPECT_EQ(buffer.ProcessInstrumentEnvelopes(block.data(), 480, false), 0); // none captured

    // A block whose captured volume is 0.5 throughout.
    MidiEnvelopeValues* values = buffer.GetEnvelopeValues();
    values->current[kMidiEnvVolume] = 0.5f;
    buffer.ReadDry(480, 0, nullptr, nullptr);
    values->current[kMidiEnvVolume] = 1.0f;
    buffer.ReadDry(480, 0, nullptr, nullptr);
    EXPECT_EQ(buffer.NumQueuedSnapshots(), 2);
    ASSERT_EQ(buffer.ProcessInstrumentEnvelopes(block.data(), 480, false), 1);
    // The ramp (5 ms per unit) has settled at 0.5 by the block's end.
    EXPECT_NEAR(block[958], 0.5f, 1e-3);
    EXPECT_NEAR(block[959], 0.5f, 1e-3);
    std::vector<float> untouched(960, 1.0f);
    ASSERT_EQ(buffer.ProcessInstrumentEnvelopes(untouched.data(), 480, true), 1);
    EXPECT_EQ(untouched, std::vector<float>(960, 1.0f));
    EXPECT_EQ(buffer.NumQueuedSnapshots(), 0);

    // A stop drops what was captured.
    buffer.ReadDry(480, 0, nullptr, nullptr);
    mixer->SendNotification(kMixerStopped, nullptr);
    EXPECT_EQ(buffer.NumQueuedSnapshots(), 0);
}

TEST_F(TrackTest, AudioTrackModeReadsLikeAPlainNode)
{
    CMidiTrackAudioBuffer buffer(480, kBufferSizeFrames);
    buffer.SetAudioTrackMode(true);
    auto* synth = new Synth(0.5f, false);
    buffer.GetInstrumentChain()->Insert(synth);
    CMyList play;
    play.AppendToTail(Item(0x643C90), 0);
    buffer.SetPlayEvents(&play);
    TAudioBufferSet* set = buffer.ReadDry(480, 0);
    int frames = 0;
    for (int i = 0; set && i < set->count; ++i)
        frames += set->buffers[i]->frames;
    EXPECT_EQ(frames, 0); // nothing was mixed into the node
    EXPECT_TRUE(synth->received.empty());
    EXPECT_EQ(buffer.NumQueuedSnapshots(), 0);
    buffer.SetPlayEvents(nullptr);
}
