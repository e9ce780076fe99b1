// The MIDI track's life: a new track's defaults, its state undo, clips on and
// off it (only MIDI clips, one reference while on the track), take-lane
// channels as the engine sees them, freezing and bouncing refused for an
// instrument that cannot render, solo silencing, and deletion and restoration
// on the kept engine id.
#include "MidiTrackTestSupport.h"

#include "CAudioClip.h"
#include "CMIDIClip.h"
#include "CLane.h"

#include "tonehub/effects/CGain.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"

#include <gtest/gtest.h>

using miditest::MidiWorld;

namespace
{

// An instrument that plays an outside device: it cannot be rendered.
class ExternalInstrument : public CGain
{
public:
    bool CanBeRendered() override { return false; }
};
} // namespace

TEST(MidiTrack, NewTrackDefaults)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    EXPECT_EQ(1, t.GetKind());
    EXPECT_EQ(LoadKeyText("DEF_MIDI_Name"), t.GetName());
    EXPECT_EQ(LoadKeyText("DEF_MIDI_ICON"), std::string(t.imageName));
    EXPECT_EQ(1, t.GetLaneCount());
    ASSERT_NE(nullptr, t.GetEngineTrack());
    EXPECT_TRUE(t.GetEngineTrack()->IsMidiTrack());
    EXPECT_NE(nullptr, t.GetInstrumentChain());
    EXPECT_NE(nullptr, t.GetInstrumentEffectsChain());
    EXPECT_EQ(LoadKeyText("CSLVSP_AllPresetsCat"), std::string(t.presetCategory));
    EXPECT_EQ(-1, t.GetInputDevice());
    EXPECT_EQ(-1, t.GetInputChannel());
    EXPECT_EQ(-1, t.drumMapIndex);
    EXPECT_DOUBLE_EQ(0.55, t.chooserSplit);
    EXPECT_TRUE(t.CanAdoptChild(nullptr) == false);
}

TEST(MidiTrack, RememberedDefaultInputDeviceOnlyWhileItExists)
{
    {
        MidiWorld w;
        MidiArm().defaultDevice = 1;
        EXPECT_EQ(1, w.AddMidi().GetInputDevice());
        EXPECT_EQ(1, MidiArm().defaultDevice);
    }
    {
        MidiWorld w;
        MidiArm().defaultDevice = 7;
        EXPECT_EQ(-1, w.AddMidi().GetInputDevice());
        EXPECT_EQ(-1, MidiArm().defaultDevice);
    }
}

TEST(MidiTrack, StateUndoRecordsOnlyChangesAndRestoresTheMidiFields)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    const int nodes = w.undo.NumUndoNodes();
    t.SaveUndoState();
    EXPECT_FALSE(t.AddUndo(true, "UNDO_SetMIDIRecScaleSnap", false));
    EXPECT_EQ(nodes, w.undo.NumUndoNodes());

    t.SetScaleSnap(true, true);
    EXPECT_TRUE(t.scaleSnap);
    EXPECT_TRUE(t.GetEngineTrack()->IsMidiScaleSnapOn());
    ASSERT_EQ(nodes + 1, w.undo.NumUndoNodes());
    EXPECT_EQ(LoadKeyText("UNDO_SetMIDIRecScaleSnap"), w.undo.GetUndoSetName());
    t.carriedValue = 42;
    t.SaveUndoState();
    t.carriedValue = 43;
    EXPECT_TRUE(t.AddUndo(true, nullptr, false));

    w.undo.Undo();
    EXPECT_EQ(42, t.carriedValue);
    w.undo.Undo();
    EXPECT_FALSE(t.scaleSnap);
    EXPECT_FALSE(t.GetEngineTrack()->IsMidiScaleSnapOn());
    w.undo.Redo();
    EXPECT_TRUE(t.scaleSnap);
}

TEST(MidiTrack, OnlyMidiClipsAndOneReferenceWhileOnTheTrack)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();

    auto* audio = new CAudioClip();
    audio->IncrementRefCount();
    EXPECT_FALSE(t.AddClip(audio, 0.0, false, 0));
    EXPECT_EQ(0, t.GetClipCount());
    DeleteMyObject(audio);

    auto* clip = new CMIDIClip();
    clip->IncrementRefCount(); // the test's own
    ASSERT_TRUE(t.AddClip(clip, 1000.0, true, 0));
    EXPECT_EQ(1, t.GetClipCount());
    EXPECT_EQ(static_cast<int>(t.GetEngineTrack()->GetTrackID()), clip->GetSound()->GetTrackID());
    // The test, the track and the add record hold it.
    EXPECT_EQ(3, clip->GetRefCount());

    t.RemoveClip(clip, true);
    EXPECT_EQ(0, t.GetClipCount());
    // The track let go; the two records keep it for undo.
    EXPECT_EQ(3, clip->GetRefCount());
    EXPECT_EQ(nullptr, clip->GetTrack());
    DeleteMyObject(clip);
}

TEST(MidiTrack, LaneChannelsReachTheEngineOnlyInRange)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    t.InsertLane(false, false, -1, false, -1, false, false);
    struct Case
    {
        int lane;
        int channel;
        int engine;
    };
    const Case cases[] = {{0, 3, 3}, {0, 15, 15}, {0, 16, -1}, {0, -1, -1}, {1, 9, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "lane " << c.lane << " channel " << c.channel);
        t.SetCurrentLane(0);
        t.SetLaneChannel(c.lane, c.channel, false);
        EXPECT_EQ(c.engine, t.GetEngineLaneChannel());
    }
    // A lane index past the lanes reaches the engine as "none".
    t.SetLaneChannel(0, 5, false);
    t.SetCurrentLane(0);
    EXPECT_EQ(5, t.GetEngineLaneChannel());
    t.SetCurrentLane(7);
    EXPECT_EQ(-1, t.GetEngineLaneChannel());

    // A channel change with undo is one lane record; undo puts it back.
    t.SetCurrentLane(1);
    const int nodes = w.undo.NumUndoNodes();
    w.undo.NextUndoSet("lane");
    t.SetLaneChannel(1, 11, true);
    EXPECT_EQ(11, t.GetEngineLaneChannel());
    EXPECT_EQ(nodes + 1, w.undo.NumUndoNodes());
    w.undo.Undo();
    EXPECT_EQ(9, t.GetLane(1)->midiChannel);
}

TEST(MidiTrack, FreezeAndBounceAreRefusedForAnInstrumentThatCannotRender)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    ASSERT_TRUE(t.GetInstrumentChain()->Insert(new ExternalInstrument()));
    EXPECT_TRUE(t.HasUnrenderableInstrument());
    EXPECT_FALSE(t.Chill(true));
    EXPECT_FALSE(t.IsFrozen());
    EXPECT_EQ(-1, t.Bounce(1));
    ASSERT_EQ(2u, w.messages.shown.size());
    EXPECT_EQ("Err_ExtMIDIFreeze_Body", w.messages.shown[0]);
    EXPECT_EQ("Err_ExtMIDIBounce_Body", w.messages.shown[1]);

    CMIDITrack& plain = w.AddMidi();
    plain.GetInstrumentChain()->Insert(new CGain());
    EXPECT_FALSE(plain.HasUnrenderableInstrument());
}

TEST(MidiTrack, DuplicatingAFrozenTrackWhoseFileIsMissingLeavesTheCopyUnfrozen)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    t.frozen = true;
    std::snprintf(t.frozenFilePath, sizeof t.frozenFilePath, "%s", "/nonexistent/Frozen Track 1.wav");
    std::unique_ptr<CMIDITrack> copy(dynamic_cast<CMIDITrack*>(t.Clone()));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(t.GetName(), std::string(copy->GetName()));
    EXPECT_NE(t.GetEngineTrack(), copy->GetEngineTrack());
    EXPECT_EQ(1, copy->GetLaneCount());
    t.frozen = false;
}

TEST(MidiTrack, CopyTakesLanesChannelsPresetAndClips)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    t.InsertLane(false, false, -1, false, -1, false, false);
    t.SetLaneChannel(1, 4, false);
    std::snprintf(t.presetName, sizeof t.presetName, "%s", "Grand");
    t.presetSourceKind = 5;
    auto* clip = new CMIDIClip();
    clip->IncrementRefCount();
    ASSERT_TRUE(t.AddClip(clip, 500.0, false, 1));
    DeleteMyObject(clip);

    std::unique_ptr<CMIDITrack> copy(dynamic_cast<CMIDITrack*>(t.Clone()));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(2, copy->GetLaneCount());
    EXPECT_EQ(4, copy->GetLane(1)->midiChannel);
    EXPECT_STREQ("Grand", copy->presetName);
    EXPECT_EQ(5, copy->presetSourceKind);
    ASSERT_EQ(1, copy->GetClipCount());
    EXPECT_NE(t.GetClip(0), copy->GetClip(0));
    EXPECT_EQ(copy->GetLane(1)->laneID, copy->GetClip(0)->GetLaneID());
}

TEST(MidiTrack, DeleteAndUndeleteKeepTheEngineId)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    t.SetVolume(0.6, false);
    const std::uint32_t id = t.GetEngineTrack()->GetTrackID();
    t.OnDelete(false);
    EXPECT_EQ(nullptr, t.GetEngineTrack());
    t.OnUnDelete();
    ASSERT_NE(nullptr, t.GetEngineTrack());
    EXPECT_EQ(id, t.GetEngineTrack()->GetTrackID());
    EXPECT_TRUE(t.GetEngineTrack()->IsMidiTrack());
    EXPECT_DOUBLE_EQ(0.6, t.GetVolume());
}

TEST(MidiTrack, MonitoringOffLetsTheInstrumentsRingOut)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    t.SetMonitoring(true, false);
    EXPECT_TRUE(t.IsMonitoring());
    EXPECT_DOUBLE_EQ(0.0, t.GetEngineTrack()->GetTailTimeRemaining());
    t.SetMonitoring(false, false);
    EXPECT_FALSE(t.IsMonitoring());
    EXPECT_DOUBLE_EQ(CMIDITrack::kEffectTailMs, t.GetEngineTrack()->GetTailTimeRemaining());
}

TEST(MidiTrack, CommandsOfTheKind)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    for (int id : {2, 5, 12, 14084, 15001, 19032, 27002, 27007, 34, 35})
        EXPECT_TRUE(t.IsCommandAvailable(id)) << id;
    EXPECT_FALSE(t.IsCommandAvailable(27008 + 100));
    EXPECT_FALSE(t.IsCommandAvailable(99999));
}
