#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/midi/MidiTrackReader.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/sounds/CSoundGroup.h"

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
    auto* entry = new PlayingSoundEntry{sound, 1, 0.0};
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

namespace
{
// Counts the tracks the mixer reports at a loop wrap.
class ActivityCounter : public MixCallbackClass
{
public:
    void TrackActivity(CPCMTrack*) override { ++reports; }
    void AddPlayedTime(double) override {}
    void AddElapsedTime(double) override {}
    void VolumeAutomated(CPCMTrack*) override {}
    void PanAutomated(CPCMTrack*) override {}
    void SendAutomated(CPCMTrack*, FXSend*) override {}
    void MuteSoloAutomated(CPCMTrack*, bool, bool) override {}
    void EffectAutomated(CPCMTrack*, CAutomation*) override {}
    void MidiMessage(MixCallbackMidiMessage*) override {}
    void MidiInActivity() override {}
    void MidiOutActivity() override {}
    void EngineResetRequest() override {}
    int FeedPreview(float*, int, int) override { return 0; }
    const char* GetTrackName(CPCMTrack*) override { return ""; }
    const char* GetTrackLabel(CPCMTrack*) override { return ""; }
    int GetProjectFlag() override { return 0; }
    const char* GetCrashFolder() override { return ""; }
    void MelodyneRefreshView(std::intptr_t, std::intptr_t, std::intptr_t) override {}
    void MelodyneNotice(std::intptr_t, std::intptr_t, std::intptr_t) override {}
    void MelodyneSetPosition(std::intptr_t, std::intptr_t, std::intptr_t) override {}
    double GetMelodyneTime() override { return 0.0; }
    int reports = 0;
};

constexpr std::uint32_t On60 = 0x643C90;
constexpr std::uint32_t Off60 = 0x003C80;

struct BlockEvent
{
    int block;
    std::uint32_t message;
    std::int64_t frame;
    bool operator==(const BlockEvent& o) const
    {
        return block == o.block && message == o.message && frame == o.frame;
    }
};

std::ostream& operator<<(std::ostream& out, const BlockEvent& e)
{
    return out << "{block " << e.block << ", 0x" << std::hex << e.message << std::dec << " @" << e.frame << "}";
}
} // namespace

// 48 kHz, blocks of 480 frames (10 ms), one note 60 in a MIDI sound on the track.
TEST(MidiTrackReaderPlayback, DelaysStatesTimeWindowAndLoopInFrames)
{
    struct Case
    {
        const char* what;
        bool inProject;   // placed in the played project at `start` ms, else started with a delay of `start` ms
        double start;
        double length;    // of the sound, ms
        double noteStart, noteEnd;
        double loopStart, loopEnd; // loopEnd 0: no loop playback
        double trackTime;          // where playback begins
        int blocks;
        std::vector<BlockEvent> events;
        std::vector<int> states; // the sound's playing-sound state after each block, -1 for no record
        int wrapReports;
        double endTime;
        double from = 0.0;      // where in the sound a delayed start begins, ms
        double volumeAt = -1.0; // a volume controller (7 = 90) at this time in the sound, ms
    };
    const Case cases[] = {
        {"the time window starts a sound inside the block", true, 5.0, 100.0, 2.0, 4.0, 0.0, 0.0, 0.0, 1,
         {{0, On60, 336}, {0, Off60, 432}}, {1}, 0, 10.0},
        {"a start delay longer than a block carries over", false, 25.0, 100.0, 0.0, 10.0, 0.0, 0.0, 0.0, 4,
         {{2, On60, 240}, {3, Off60, 240}}, {1, 1, 1, 1}, 0, 40.0},
        {"a delayed start part-way in restates the controllers when it begins", false, 25.0, 100.0, 12.0, 14.0, 0.0,
         0.0, 0.0, 3, {{2, 0x5A07B0, 240}, {2, On60, 336}, {2, Off60, 432}}, {1, 1, 1}, 0, 30.0, 10.0, 5.0},
        {"a sound that ends is finished, then stopped by the next block", false, 0.0, 5.0, 1.0, 20.0, 0.0, 0.0, 0.0,
         2, {{0, On60, 48}, {0, Off60, 240}}, {2, -1}, 0, 20.0},
        {"a loop end inside a block splits it", true, 0.0, 100.0, 2.0, 30.0, 0.0, 15.0, 0.0, 2,
         {{0, On60, 96}, {1, Off60, 239}, {1, On60, 336}}, {1, 1}, 1, 5.0},
        {"a loop end on the block's end wraps after its last frame", true, 0.0, 100.0, 8.0, 12.0, 0.0, 10.0, 0.0, 2,
         {{0, On60, 384}, {0, Off60, 479}, {1, On60, 384}, {1, Off60, 479}}, {-1, -1}, 2, 0.0},
        {"a loop starting later plays its own part", true, 100.0, 100.0, 4.0, 6.0, 100.0, 110.0, 100.0, 1,
         {{0, On60, 192}, {0, Off60, 288}}, {-1}, 1, 100.0},
        {"playback beyond the loop end jumps to the loop start", true, 0.0, 100.0, 2.0, 4.0, 0.0, 15.0, 50.0, 1,
         {{0, On60, 96}, {0, Off60, 192}}, {1}, 0, 10.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto mixer = miditest::makeMixer(48000, 480);
        ActivityCounter activity;
        mixer->SetMixCallback(&activity);
        CPCMTrack* track = mixer->AddMidiTrack();
        MidiTrackReader* reader = track->GetMidiTrackReader();
        ASSERT_NE(reader, nullptr);

        auto* project = new CSoundGroup();
        auto* sound = new CMidiSound();
        sound->SetTrackIDWithoutLocking(static_cast<int>(track->GetTrackID()));
        sound->SetVirtualLength(c.length, 1, 0);
        sound->AddMidiNote(60, 0, 100, 0, c.noteStart, c.noteEnd, 0);
        if (c.volumeAt >= 0.0)
            sound->AddController(7, 90, c.volumeAt, 0, 0, 0);
        if (c.inProject)
        {
            project->AddSubAtom(sound, c.start, 0, 0);
            sound->DecReference();
        }
        mixer->SetPlayedAtom(project);
        mixer->SetPlaying(1);
        if (c.loopEnd > 0.0)
        {
            ASSERT_TRUE(mixer->SetLoopPlaybackMode(c.loopStart, c.loopEnd));
        }
        track->SetTime(c.trackTime);
        reader->Reset(c.trackTime);
        if (!c.inProject)
            mixer->PlayAtom(sound, c.from, c.start);

        std::vector<BlockEvent> events;
        for (int block = 0; block < c.blocks; ++block)
        {
            CMyList out;
            reader->Read(reader->GetPrimaryReader(), 10.0, 480, &out, nullptr);
            for (const Pair& p : contents(out))
                events.push_back({block, p.first, p.second});
            int state = -1;
            CMyList* playing = track->GetPlayingSounds();
            for (int i = 0; i < playing->NumNodes(); ++i)
                if (auto* entry = static_cast<PlayingSoundEntry*>(playing->Index(i)); entry->sound == sound)
                    state = entry->kind;
            if (static_cast<size_t>(block) < c.states.size())
            {
                EXPECT_EQ(state, c.states[static_cast<size_t>(block)]) << "after block " << block;
            }
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(activity.reports, c.wrapReports);
        EXPECT_DOUBLE_EQ(track->GetTickTime(), c.endTime);

        mixer->CleanUpPlayingSounds(1);
        EXPECT_EQ(track->GetPlayingSounds()->NumNodes(), 0);
        mixer->SetPlayedAtom(nullptr);
        mixer->SetPlaying(0);
        mixer->SetMixCallback(nullptr);
        if (!c.inProject)
        {
            EXPECT_EQ(sound->References(), 1); // the mixer gave back what it took
            CAudioAtom* atom = sound;
            DeleteAtom(&atom);
        }
        CAudioAtom* group = project;
        DeleteAtom(&group);
    }
}
