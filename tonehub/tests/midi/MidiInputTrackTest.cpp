// A MIDI track that takes another MIDI track's notes as its input: the notes
// reach its instrument on their frames in the mix pass, single and pooled;
// a track never takes itself or closes a loop, and a deleted source leaves
// nobody reading it.
#include "mixer/MixPassSupport.h"
#include "TestEnv.h"

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/midi/MidiEvent.h"
#include "tonehub/midi/MidiTrackReader.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/sounds/SoundMixerLinks.h"

#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

using namespace mixpass;

namespace
{
constexpr DWORD kRate = 48000;
constexpr int kFrames = 480; // 10 ms

// An instrument that keeps the note-ons and note-offs it is given, by their
// frame counted from the first block it processed, and plays nothing.
class NoteLog : public CAudioEffectV3
{
public:
    NoteLog() { mVirtualInstrument = true; }
    GUID GetEffectGUID() override { return GUID{0x4e6f7465, 0, 0, {0}}; }
    const char* GetEffectName() override { return "NoteLog"; }
    const char* GetEffectTipName() override { return "NoteLog"; }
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
        std::lock_guard<std::mutex> guard(mLock);
        for (int i = 0; events && i < events->NumNodes(); ++i)
        {
            std::int64_t frame = 0;
            const auto message = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(events->Index(i, &frame)));
            const int type = GetMidiShortMessageType(message);
            if (type == kMidiNoteOn || type == kMidiNoteOff)
                mNotes.emplace_back(type == kMidiNoteOn ? 1 : 0, mBlocks * kFrames + static_cast<int>(frame));
        }
        return true;
    }
    void ProcessV2(InterlacedAudioBuffer* buffer) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        float* out = buffer->GetInternalBuffer();
        for (int f = 0; f < 2 * buffer->GetNumSamples(); ++f)
            out[f] = 0.0f;
        ++mBlocks;
    }
    // (1 on / 0 off, frame)
    std::vector<std::pair<int, int>> notes()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mNotes;
    }

private:
    std::mutex mLock;
    int mBlocks = 0;
    std::vector<std::pair<int, int>> mNotes;
};

class MidiInputTrack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundMixerLinks links = mSaved;
        CPCMMixer::InstallSoundLinks(links);
        SetSoundMixerLinks(links);
    }
    void TearDown() override { SetSoundMixerLinks(mSaved); }

    static std::unique_ptr<OfflineMixer> makeMixer(bool singleProcessor)
    {
        _tInitMixer setup = setup16(kRate, kFrames);
        return std::make_unique<OfflineMixer>(&setup, singleProcessor);
    }
    static CPCMTrack* loggedTrack(CPCMMixer& mixer, NoteLog*& log)
    {
        CPCMTrack* track = mixer.AddMidiTrack();
        auto* buffer = dynamic_cast<CMidiTrackAudioBuffer*>(track->GetTrackBuffer());
        log = new NoteLog();
        if (buffer)
            buffer->GetInstrumentChain()->Insert(log);
        return track;
    }
    static CMidiSound* midiSound(CPCMTrack* track, double length, const std::vector<std::pair<double, double>>& notes)
    {
        auto* sound = new CMidiSound();
        sound->SetTrackIDWithoutLocking(static_cast<int>(track->GetTrackID()));
        sound->SetVirtualLength(length, 1, 1);
        for (const auto& [start, end] : notes)
            sound->AddMidiNote(60, 0, 100, 0, start, end, 0);
        return sound;
    }
    static void mixPasses(CPCMMixer& mixer, int passes)
    {
        std::vector<BYTE> buffer(static_cast<size_t>(mixer.GetOutputBufferSize()));
        MixRequest request{0, -1, nullptr, nullptr, buffer.data()};
        for (int i = 0; i < passes; ++i)
            mixer.Mix(&request, false);
    }

    SoundMixerLinks mSaved = GetSoundMixerLinks();
};
} // namespace

TEST_F(MidiInputTrack, ATrackPlaysItsInputTracksNotesOnTheirFrames)
{
    // A's notes: 25-45 ms (frames 1200-2160) and 70.5-80 ms (3384-3840); B has none of its own.
    const std::vector<std::pair<int, int>> aNotes = {{1, 1200}, {0, 2160}, {1, 3384}, {0, 3840}};
    struct Case
    {
        const char* what;
        bool pooled;
        bool input;
        bool muteB;
        bool unmuteB; // after the input was set, before playing
        bool expectNotes;
    };
    const Case cases[] = {
        {"no input, one thread", false, false, false, false, false},
        {"input, one thread", false, true, false, false, true},
        {"input, mixing pool", true, true, false, false, true},
        {"input, B muted", false, true, true, false, false},
        {"input, B muted, then unmuted", false, true, true, true, true},
        {"input, B muted, then unmuted, mixing pool", true, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto mixer = makeMixer(!c.pooled);
        if (c.pooled)
            mixer->CreateMixingPools(3);
        NoteLog* logA = nullptr;
        NoteLog* logB = nullptr;
        CPCMTrack* a = loggedTrack(*mixer, logA);
        CPCMTrack* b = loggedTrack(*mixer, logB);
        if (c.muteB)
            b->SetIsMute(1, 1);
        if (c.input)
        {
            ASSERT_TRUE(b->SetMidiInputTrack(a));
            EXPECT_EQ(b->GetMidiInputTrack(), a);
            ASSERT_NE(b->GetMidiInputReader(), nullptr);
            EXPECT_EQ(b->GetMidiInputReader()->active, c.muteB ? 0 : 1);
        }
        if (c.unmuteB)
        {
            b->SetIsMute(0, 1);
            ASSERT_NE(b->GetMidiInputReader(), nullptr);
            EXPECT_EQ(b->GetMidiInputReader()->active, 1);
        }
        auto* project = new CSoundGroup();
        CMidiSound* sound = midiSound(a, 500.0, {{25.0, 45.0}, {70.5, 80.0}});
        project->AddSubAtom(sound, 0.0, 0, 0);
        sound->DecReference();
        ASSERT_EQ(mixer->Play(project, 0.0, 0.0, 0.0, 0), 1);
        mixPasses(*mixer, 12);
        mixer->Stop(0);

        // The source still plays its own notes, whoever else reads them.
        EXPECT_EQ(logA->notes(), aNotes);
        const std::vector<std::pair<int, int>> none;
        EXPECT_EQ(logB->notes(), c.expectNotes ? aNotes : none);
        // Blocks kept for the slower reader are released as both move on.
        EXPECT_LE(a->GetMidiTrackReader()->NumBlocks(), 2);
        b->SetMidiInputTrack(nullptr);
        CAudioAtom* group = project;
        DeleteAtom(&group);
    }
}

TEST_F(MidiInputTrack, ClearingTheInputStopsTheNotesAndFreesTheReader)
{
    auto mixer = makeMixer(true);
    NoteLog* logA = nullptr;
    NoteLog* logB = nullptr;
    CPCMTrack* a = loggedTrack(*mixer, logA);
    CPCMTrack* b = loggedTrack(*mixer, logB);
    ASSERT_TRUE(b->SetMidiInputTrack(a));
    MidiReader* first = b->GetMidiInputReader();
    // The same source again keeps the reader it has.
    ASSERT_TRUE(b->SetMidiInputTrack(a));
    EXPECT_EQ(b->GetMidiInputReader(), first);
    ASSERT_TRUE(b->SetMidiInputTrack(nullptr));
    EXPECT_EQ(b->GetMidiInputTrack(), nullptr);
    EXPECT_EQ(b->GetMidiInputReader(), nullptr);
    EXPECT_EQ(b->GetMidiInputTrackReader(), nullptr);

    auto* project = new CSoundGroup();
    CMidiSound* sound = midiSound(a, 500.0, {{25.0, 45.0}});
    project->AddSubAtom(sound, 0.0, 0, 0);
    sound->DecReference();
    ASSERT_EQ(mixer->Play(project, 0.0, 0.0, 0.0, 0), 1);
    mixPasses(*mixer, 6);
    mixer->Stop(0);
    EXPECT_EQ(logA->notes().size(), 2u);
    EXPECT_TRUE(logB->notes().empty());
    // Only A's own reader is left: it renders straight through, keeping no blocks.
    EXPECT_EQ(a->GetMidiTrackReader()->NumBlocks(), 0);
    CAudioAtom* group = project;
    DeleteAtom(&group);
}

TEST_F(MidiInputTrack, ATrackTakesNeitherItselfNorALoop)
{
    auto mixer = makeMixer(true);
    CPCMTrack* a = mixer->AddMidiTrack();
    CPCMTrack* b = mixer->AddMidiTrack();
    CPCMTrack* c = mixer->AddMidiTrack();
    CPCMTrack* audio = mixer->AddTrack();
    ASSERT_TRUE(b->SetMidiInputTrack(a)); // a -> b
    ASSERT_TRUE(c->SetMidiInputTrack(b)); // b -> c
    struct Case
    {
        const char* what;
        CPCMTrack* track;
        CPCMTrack* source;
        bool accepted;
    };
    const Case cases[] = {
        {"itself", a, a, false},
        {"direct loop", a, b, false},
        {"loop through two", a, c, false},
        {"a source without MIDI", a, audio, false},
        {"a chain that does not come back", audio, c, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        CPCMTrack* before = k.track->GetMidiInputTrack();
        EXPECT_EQ(k.track->SetMidiInputTrack(k.source), k.accepted);
        EXPECT_EQ(k.track->GetMidiInputTrack(), k.accepted ? k.source : before);
        k.track->SetMidiInputTrack(before);
    }
    c->SetMidiInputTrack(nullptr);
    b->SetMidiInputTrack(nullptr);
}

TEST_F(MidiInputTrack, DeletingATrackClearsTheInputsThatReadItAndItsOwn)
{
    auto mixer = makeMixer(true);
    CPCMTrack* a = mixer->AddMidiTrack();
    CPCMTrack* b = mixer->AddMidiTrack();
    CPCMTrack* c = mixer->AddMidiTrack();
    ASSERT_TRUE(b->SetMidiInputTrack(a));
    ASSERT_TRUE(c->SetMidiInputTrack(a));
    // b reads c? c already reads a, so b may take c instead of a.
    ASSERT_TRUE(b->SetMidiInputTrack(c));
    MidiTrackReader* readerOfC = c->GetMidiTrackReader();
    mixer->DeleteTrack(a);
    EXPECT_EQ(c->GetMidiInputTrack(), nullptr);
    EXPECT_EQ(c->GetMidiInputReader(), nullptr);
    EXPECT_EQ(b->GetMidiInputTrack(), c);
    b->AddReference();
    mixer->DeleteTrack(b);
    // The deleted track gave its reader of c back.
    EXPECT_EQ(b->GetMidiInputTrack(), nullptr);
    EXPECT_EQ(b->GetMidiInputReader(), nullptr);
    EXPECT_EQ(c->GetMidiTrackReader(), readerOfC);
    b->Destroy();
}

TEST_F(MidiInputTrack, AReaderThatNoMixReadsHoldsBackNoBlocks)
{
    auto mixer = makeMixer(true);
    NoteLog* logA = nullptr;
    CPCMTrack* a = loggedTrack(*mixer, logA);
    CPCMTrack* audio = mixer->AddTrack();
    ASSERT_TRUE(audio->SetMidiInputTrack(a));
    ASSERT_NE(audio->GetMidiInputReader(), nullptr);
    EXPECT_EQ(audio->GetMidiInputReader()->active, 0);
    // Unmuting does not make it active either.
    audio->SetIsMute(1, 1);
    audio->SetIsMute(0, 1);
    EXPECT_EQ(audio->GetMidiInputReader()->active, 0);

    auto* project = new CSoundGroup();
    CMidiSound* sound = midiSound(a, 500.0, {{25.0, 45.0}});
    project->AddSubAtom(sound, 0.0, 0, 0);
    sound->DecReference();
    ASSERT_EQ(mixer->Play(project, 0.0, 0.0, 0.0, 0), 1);
    mixPasses(*mixer, 20);
    mixer->Stop(0);
    EXPECT_EQ(logA->notes().size(), 2u);
    EXPECT_LE(a->GetMidiTrackReader()->NumBlocks(), 1);
    audio->SetMidiInputTrack(nullptr);
    CAudioAtom* group = project;
    DeleteAtom(&group);
}
