// Volume, pan, mute, solo, sends, destination, linked edits and the settings
// record of audio-path tracks over a real engine.
#include "AudioTrackTestSupport.h"

#include "TrackRoutingUndo.h"
#include "UndoSets.h"

#include "IAutomationLane.h"

#include "valuecontrols/ValueDragModels.h"

#include "tonehub/mixer/FXSend.h"
#include "tonehub/tempo/CTrackEnvelope.h"

#include <gtest/gtest.h>

using audiotest::AudioTrack;
using audiotest::World;

namespace
{
double EngineVolume(CPCMAudTrack& t)
{
    return t.GetEngineTrack()->GetVolume();
}
} // namespace

TEST(AudioTrackMix, VolumePanAndSendAreClamped)
{
    World w;
    AudioTrack& a = w.Add(kTrackAudio);
    AudioTrack& send = w.Add(kTrackSend);
    struct Case
    {
        double asked;
        double volume;
        double pan;
    };
    const Case cases[] = {{3.0, 2.0, 1.0}, {-0.5, 0.0, -0.5}, {0.7, 0.7, 0.7}, {2.0, 2.0, 1.0}, {-1.5, 0.0, -1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.asked);
        a.SetVolume(c.asked, false);
        EXPECT_DOUBLE_EQ(c.volume, a.GetVolume());
        EXPECT_DOUBLE_EQ(c.volume, EngineVolume(a));
        a.SetPan(c.asked, false);
        EXPECT_DOUBLE_EQ(c.pan, a.GetPan());
        EXPECT_DOUBLE_EQ(c.pan, a.GetEngineTrack()->GetPan());
    }

    // A knob at 0.75 gives 1.5; a level set where no send exists makes one post-fader.
    ASSERT_EQ(nullptr, a.GetSend(&send, false));
    SendKnobNotice knob{1, 0.75, &send};
    a.Notify(1009, &knob, nullptr);
    ASSERT_NE(nullptr, a.GetSend(&send, false));
    EXPECT_DOUBLE_EQ(1.5, a.GetSendLevel(&send));
    EXPECT_EQ(kSendPostFader, GetSendTapPoint(a.GetEngineTrack(), send.GetEngineTrack()));
}

TEST(AudioTrackMix, ASendLanesKnobGestureIsOneUndoStep)
{
    trackstest::TestLaneFactory lanes;
    AutomationLaneFactory() = &lanes;
    World w;
    AudioTrack& a = w.Add(kTrackAudio);
    AudioTrack& send = w.Add(kTrackSend);
    a.CreateAutomationLane(0, false, false, true);
    IAutomationLane* lane = a.GetAutomationLane(0);
    ASSERT_NE(nullptr, lane);
    lane->SetTarget({kAutoSend, 0, static_cast<std::int32_t>(send.GetTrackID())});
    a.SetSendLevel(0.4, false, &send);
    const int knobID = 500000 + lane->GetLaneID();

    // The knob's record: id, position 0..1, its own value, phase.
    for (auto [position, phase] : {std::pair{0.3, 1}, std::pair{0.5, 2}, std::pair{0.6, 3}})
    {
        TSliderNotification knob{knobID, position, position * 200.0, phase};
        a.Notify(1095, &knob, nullptr);
    }
    EXPECT_DOUBLE_EQ(1.2, a.GetSendLevel(&send));
    w.undo.Undo();
    EXPECT_DOUBLE_EQ(0.4, a.GetSendLevel(&send));
    w.undo.Redo();
    EXPECT_DOUBLE_EQ(1.2, a.GetSendLevel(&send));
    EXPECT_EQ(0, w.undo.CanRedo());

    // Another knob id, or a lane that is not a send lane, changes nothing.
    TSliderNotification other{700000 + lane->GetLaneID(), 0.1, 20.0, 3};
    a.Notify(1095, &other, nullptr);
    lane->SetTarget({kAutoPan, 0, 0});
    TSliderNotification pan{knobID, 0.1, 20.0, 3};
    a.Notify(1095, &pan, nullptr);
    EXPECT_DOUBLE_EQ(1.2, a.GetSendLevel(&send));
    AutomationLaneFactory() = nullptr;
}

TEST(AudioTrackMix, VolumeDragIsOneUndoStep)
{
    World w;
    AudioTrack& a = w.Add(kTrackAudio);
    a.SetVolume(0.2, false);
    w.project.gesture = 7;
    for (double v : {0.3, 0.4, 0.5})
        a.SetVolumeFromSlider(v);
    EXPECT_DOUBLE_EQ(0.5, a.GetVolume());
    w.undo.Undo();
    EXPECT_DOUBLE_EQ(0.2, a.GetVolume());
    EXPECT_DOUBLE_EQ(0.2, EngineVolume(a));
    w.undo.Redo();
    EXPECT_DOUBLE_EQ(0.5, a.GetVolume());
    EXPECT_EQ(0, w.undo.CanRedo());

    // A drag on a locked volume with no recording lane changes nothing.
    a.volumeLocked = true;
    w.project.gesture = 8;
    a.SetVolumeFromSlider(1.5);
    EXPECT_DOUBLE_EQ(0.5, a.GetVolume());
}

TEST(AudioTrackMix, SliderGesturesOnAFreshHistoryAreUndoable)
{
    struct
    {
        std::int32_t id;
        double value;
        std::int32_t phase;
    } begin{151, 0.0, 1}, end{151, 0.0, 3};
    for (int code : {1007, 1008})
    {
        World w;
        AudioTrack& a = w.Add(kTrackAudio);
        const double before = code == 1007 ? a.GetVolume() : a.GetPan();
        begin.value = before;
        end.value = code == 1007 ? 0.4 : -0.5;
        a.Notify(code, &begin, nullptr);
        a.Notify(code, &end, nullptr);
        EXPECT_DOUBLE_EQ(end.value, code == 1007 ? a.GetVolume() : a.GetPan()) << code;
        ASSERT_NE(0, w.undo.CanUndo()) << code;
        w.undo.Undo();
        EXPECT_DOUBLE_EQ(before, code == 1007 ? a.GetVolume() : a.GetPan()) << code;
    }
}

TEST(AudioTrackMix, LinkedVolumeFollowsByRatio)
{
    struct Case
    {
        double start;
        double ratio;
        double expected;
    };
    // 0.5 -> 1.0 is ratio 2; a drag from 0 to 0.5 carries 1000.5.
    const Case table[] = {{0.8, 2.0, 1.6}, {1.5, 2.0, 2.0}, {0.0, 1000.5, 0.5}, {0.4, 1000.5, 0.6},
                          {1.0, 0.5, 0.5}, {0.0, 2.0, 0.0}, {1.2, 1001.0, 2.0}};
    for (const Case& c : table)
    {
        SCOPED_TRACE(testing::Message() << c.start << " x " << c.ratio);
        EXPECT_NEAR(c.expected, LinkedVolumeFromRatio(c.start, c.ratio), 1e-12);
    }

    World w;
    AudioTrack& dragged = w.Add(kTrackAudio);
    AudioTrack& b = w.Add(kTrackAudio);
    AudioTrack& c = w.Add(kTrackAudio);
    AudioTrack& locked = w.Add(kTrackAudio);
    AudioTrack& alone = w.Add(kTrackAudio);
    dragged.SetVolume(0.5, false);
    b.SetVolume(0.8, false);
    c.SetVolume(1.5, false);
    locked.SetVolume(0.9, false);
    locked.volumeLocked = true;
    alone.SetVolume(0.3, false);
    for (AudioTrack* t : {&dragged, &b, &c, &locked})
        w.Select(*t);
    w.project.gesture = 3;
    dragged.SetVolumeFromSlider(0.75);
    dragged.SetVolumeFromSlider(1.0);
    EXPECT_DOUBLE_EQ(1.6, b.GetVolume());
    EXPECT_DOUBLE_EQ(2.0, c.GetVolume());
    EXPECT_DOUBLE_EQ(0.9, locked.GetVolume());
    EXPECT_DOUBLE_EQ(0.3, alone.GetVolume());

    // The whole drag, linked tracks included, is one undo step.
    w.undo.Undo();
    EXPECT_DOUBLE_EQ(0.5, dragged.GetVolume());
    EXPECT_DOUBLE_EQ(0.8, b.GetVolume());
    EXPECT_DOUBLE_EQ(1.5, c.GetVolume());
}

TEST(AudioTrackMix, LinkedPanSkipsMasterAndOutput)
{
    World w;
    AudioTrack& dragged = w.Add(kTrackAudio);
    AudioTrack& other = w.Add(kTrackAudio);
    AudioTrack& master = w.Add(kTrackMaster);
    AudioTrack& output = w.Add(kTrackOutput);
    other.SetPan(0.8, false);
    for (AudioTrack* t : {&dragged, &other, &master, &output})
        w.Select(*t);
    w.project.gesture = 5;
    dragged.SetPanFromSlider(0.5);
    EXPECT_DOUBLE_EQ(0.5, dragged.GetPan());
    EXPECT_DOUBLE_EQ(1.0, other.GetPan()); // 0.8 + 0.5, clamped
    EXPECT_DOUBLE_EQ(0.0, master.GetPan());
    EXPECT_DOUBLE_EQ(0.0, output.GetPan());

    // A group member follows when the dragged track is not selected.
    World g;
    AudioTrack& x = g.Add(kTrackAudio);
    AudioTrack& y = g.Add(kTrackAudio);
    AudioTrack& z = g.Add(kTrackAudio);
    x.groupID = 4;
    y.groupID = 4;
    y.SetPan(-0.2, false);
    struct
    {
        std::int32_t id;
        double value;
        std::int32_t phase;
    } begin{0, 0.0, 1}, end{0, 0.3, 3};
    x.Notify(1008, &begin, nullptr);
    x.Notify(1008, &end, nullptr);
    EXPECT_DOUBLE_EQ(0.3, x.GetPan());
    EXPECT_NEAR(0.1, y.GetPan(), 1e-12);
    EXPECT_DOUBLE_EQ(0.0, z.GetPan());
}

TEST(AudioTrackMix, SendUndoKeepsItsTapPoint)
{
    World w;
    AudioTrack& a = w.Add(kTrackAudio);
    AudioTrack& send = w.Add(kTrackSend);
    FXSend* record = w.mixer->CreateSendInfo(a.GetEngineTrack(), send.GetEngineTrack(), kReaderDry);
    ASSERT_NE(nullptr, record);
    record->level = 0.5;
    ASSERT_EQ(kSendDry, GetSendTapPoint(a.GetEngineTrack(), send.GetEngineTrack()));

    w.project.gesture = 11;
    a.SetSendLevelFromSlider(0, 1.0);
    a.SetSendLevelFromSlider(0, 1.2); // the same drag: one step
    EXPECT_DOUBLE_EQ(1.2, a.GetSendLevel(&send));
    w.undo.Undo();
    EXPECT_DOUBLE_EQ(0.5, a.GetSendLevel(&send));
    EXPECT_EQ(kSendDry, GetSendTapPoint(a.GetEngineTrack(), send.GetEngineTrack()));
    w.undo.Redo();
    EXPECT_DOUBLE_EQ(1.2, a.GetSendLevel(&send));
    EXPECT_EQ(kSendDry, GetSendTapPoint(a.GetEngineTrack(), send.GetEngineTrack()));

    // A record that changes the tap point undoes to the old one.
    CTrackSendUndo change(&a, &send, 1.2, kSendDry, 0.7, kSendWet);
    change.Apply(true);
    EXPECT_EQ(kSendWet, GetSendTapPoint(a.GetEngineTrack(), send.GetEngineTrack()));
    EXPECT_DOUBLE_EQ(0.7, a.GetSendLevel(&send));
    change.Apply(false);
    EXPECT_EQ(kSendDry, GetSendTapPoint(a.GetEngineTrack(), send.GetEngineTrack()));
    EXPECT_DOUBLE_EQ(1.2, a.GetSendLevel(&send));
}

TEST(AudioTrackMix, DeletingAllAutomationRestoresPreFaderSendLevelsOnUndo)
{
    // Pre-fader send automation leaves the envelope's level at 0 for undo,
    // keeping the send's tap; other send automation records no level.
    struct Case
    {
        bool preFader;
        TAudioReaderType reader;
    };
    for (const Case& c : {Case{true, kReaderDry}, Case{true, kReaderWet}, Case{false, kReaderDry}})
    {
        World w;
        AudioTrack& a = w.Add(kTrackAudio);
        AudioTrack& send = w.Add(kTrackSend);
        FXSend* record = w.mixer->CreateSendInfo(a.GetEngineTrack(), send.GetEngineTrack(), c.reader);
        ASSERT_NE(nullptr, record);
        record->level = 0.5;
        record->flag = c.preFader;
        CTrackEnvelope* envelope = w.mixer->CreateSendAutomation(a.GetEngineTrack(), send.GetEngineTrack());
        ASSERT_NE(nullptr, envelope);
        envelope->RemoveAll();
        envelope->Insert(0.0, 1.3, TrackEnvLineLinear, 0.5, 0.5, -1);
        envelope->Insert(800.0, 0.2, TrackEnvLineLinear, 0.5, 0.5, -1);

        NewUndoSet(w.undo, "UNDO_ChangeEnv");
        a.DeleteAllAutomation(true);
        EXPECT_EQ(nullptr, w.mixer->GetSendAutomation(a.GetEngineTrack(), send.GetEngineTrack()));
        EXPECT_DOUBLE_EQ(0.5, a.GetSendLevel(&send));
        record->level = 0.9;
        w.undo.Undo();
        EXPECT_DOUBLE_EQ(c.preFader ? 1.3 : 0.9, a.GetSendLevel(&send)) << "tap " << c.reader;
        EXPECT_EQ(static_cast<int>(c.reader), GetSendTapPoint(a.GetEngineTrack(), send.GetEngineTrack()));
        record->level = 0.7;
        w.undo.Redo();
        EXPECT_DOUBLE_EQ(c.preFader ? 1.3 : 0.7, a.GetSendLevel(&send)) << "tap " << c.reader;
        EXPECT_EQ(static_cast<int>(c.reader), GetSendTapPoint(a.GetEngineTrack(), send.GetEngineTrack()));
    }
}

TEST(AudioTrackMix, DestinationUndo)
{
    World w;
    AudioTrack& a = w.Add(kTrackAudio);
    AudioTrack& folder = w.Add(kTrackSubmix);
    AudioTrack& output = w.Add(kTrackOutput);
    CPCMTrack* master = w.mixer->GetOutputPCMTrack();

    CTrackDestinationUndo toFolder(&a, nullptr, &folder);
    toFolder.Apply(true);
    EXPECT_EQ(folder.GetEngineTrack(), a.GetEngineTrack()->GetDestination());
    EXPECT_EQ(&folder, GetParentTrack(&a));
    toFolder.Apply(false);
    EXPECT_EQ(master, a.GetEngineTrack()->GetDestination());
    EXPECT_EQ(nullptr, GetParentTrack(&a));

    // The output track goes away: the track goes to the master, and undo routes it back.
    a.GetEngineTrack()->SetDestination(output.GetEngineTrack(), true);
    struct
    {
        CTrack* output;
        bool makeUndo;
    } gone{&output, true};
    NewUndoSet(w.undo, "UNDO_DeleteTrack");
    a.Notify(1101, &gone, nullptr);
    EXPECT_EQ(master, a.GetEngineTrack()->GetDestination());
    w.undo.Undo();
    EXPECT_EQ(output.GetEngineTrack(), a.GetEngineTrack()->GetDestination());

    // A sub-mix notice without "applies" changes nothing.
    a.GetEngineTrack()->SetDestination(folder.GetEngineTrack(), true);
    struct
    {
        CTrack* subMix;
        bool makeUndo;
        bool applies;
    } notApplying{&folder, true, false};
    a.Notify(1099, &notApplying, nullptr);
    EXPECT_EQ(folder.GetEngineTrack(), a.GetEngineTrack()->GetDestination());
}

TEST(AudioTrackMix, SettingsCaptureThenApplyIsIdentity)
{
    World w;
    AudioTrack& a = w.Add(kTrackAudio);
    AudioTrack& folder = w.Add(kTrackSubmix);
    a.SetVolume(0.6, false);
    a.SetPan(-0.25, false);
    a.SetMute(true);
    a.SetEQBand(1, 0.7, false);
    a.SetGain(0.4, false);
    a.SetCompressorActive(true, false);
    a.SetParametricEQValue(4, 0.35, false);
    a.SetColour(juce::Colour(0xFF204060), false);
    a.groupID = 9;
    a.GetEngineTrack()->SetDestination(folder.GetEngineTrack(), true);

    TrackSettings captured;
    a.CaptureSettings(captured);
    EXPECT_EQ(kDestinationSubMix, captured.destinationKind);
    EXPECT_EQ(folder.GetTrackID(), captured.destinationTrackID);
    EXPECT_EQ(0x604020u, captured.colour);
    EXPECT_NEAR(0.4, captured.eqMid, 1e-6);

    a.ApplySettings(captured);
    TrackSettings again;
    a.CaptureSettings(again);
    EXPECT_TRUE(again == captured);

    // Changed in every way, the record brings it all back.
    a.SetVolume(1.9, false);
    a.SetPan(0.9, false);
    a.SetMute(false);
    a.SetSolo(true, false, false);
    a.SetEQBand(1, 0.1, false);
    a.SetGain(0.9, false);
    a.SetCompressorActive(false, false);
    a.SetColour(juce::Colour(0xFFFFFFFF), false);
    a.GetEngineTrack()->SetDestination(w.mixer->GetOutputPCMTrack(), true);
    a.ApplySettings(captured);
    a.CaptureSettings(again);
    EXPECT_TRUE(again == captured);
    EXPECT_EQ(folder.GetEngineTrack(), a.GetEngineTrack()->GetDestination());

    // A record whose destination is the track itself leaves the destination alone.
    TrackSettings self = captured;
    self.destinationKind = kDestinationSubMix;
    self.destinationTrackID = a.GetTrackID();
    a.ApplySettings(self);
    EXPECT_EQ(folder.GetEngineTrack(), a.GetEngineTrack()->GetDestination());
}

TEST(AudioTrackMix, SoloFollowsToParent)
{
    World w;
    AudioTrack& folder = w.Add(kTrackSubmix);
    AudioTrack& only = w.Add(kTrackAudio);
    w.project.SetParentTrack(&only, &folder);
    only.SetSolo(true, true, false);
    EXPECT_TRUE(folder.IsSolo());
    only.SetSolo(false, true, false);
    EXPECT_FALSE(folder.IsSolo());

    AudioTrack& second = w.Add(kTrackAudio);
    w.project.SetParentTrack(&second, &folder);
    only.SetSolo(true, true, false);
    second.SetSolo(true, true, false);
    EXPECT_TRUE(folder.IsSolo());
    // Unsoloing one of two soloed children leaves the parent soloed.
    second.SetSolo(false, true, false);
    EXPECT_TRUE(folder.IsSolo());

    // With the preference off the parent is left alone.
    World off;
    off.project.soloParents = false;
    AudioTrack& parent = off.Add(kTrackSubmix);
    AudioTrack& child = off.Add(kTrackAudio);
    off.project.SetParentTrack(&child, &parent);
    child.SetSolo(true, true, false);
    EXPECT_FALSE(parent.IsSolo());
}

TEST(AudioTrackMix, SoloUndoRestoresAndNotifiesOnce)
{
    World w;
    AudioTrack& a = w.Add(kTrackAudio);
    audiotest::EngineStrip* strip = static_cast<audiotest::EngineStrip*>(a.GetMixerTrack());
    struct Counter : Observer
    {
        void Notify(int message, void*, Observable*) override { ++counts[message]; }
        void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, 0x402, 0x403, -1); }
        std::map<int, int> counts;
    } counter;
    a.AddObserver(&counter);
    NewUndoSet(w.undo, "UNDO_SoloTrack");
    a.SetSolo(true, true, true);
    EXPECT_TRUE(a.IsSolo());
    EXPECT_TRUE(strip->soloed);
    counter.counts.clear();
    w.undo.Undo();
    EXPECT_FALSE(a.IsSolo());
    EXPECT_FALSE(strip->soloed);
    EXPECT_EQ(1, counter.counts[0x403]);
    EXPECT_EQ(0, counter.counts[0x402]);
    a.RemoveObserver(&counter);
}

TEST(AudioTrackMix, DeletingATrackRemovesItsSendsAndEnvelopes)
{
    World w;
    AudioTrack& a = w.Add(kTrackAudio);
    AudioTrack& send = w.Add(kTrackSend);
    FXSend* record = w.mixer->CreateSendInfo(a.GetEngineTrack(), send.GetEngineTrack(), kReaderPostFader);
    ASSERT_NE(nullptr, record);
    record->level = 0.8;
    CTrackEnvelope* volume = w.mixer->CreateVolumeAutomation(a.GetEngineTrack());
    ASSERT_NE(nullptr, volume);
    volume->Insert(500.0, 0.5, TrackEnvLineLinear, 0.5, 0.5, -1);
    NewUndoSet(w.undo, "UNDO_DeleteTrack");
    a.OnDelete(true);
    EXPECT_EQ(nullptr, w.mixer->GetVolumeAutomation(a.GetEngineTrack()));
    EXPECT_EQ(nullptr, a.GetSend(&send, false));
    EXPECT_TRUE(a.IsDeleted());
    EXPECT_FALSE(static_cast<audiotest::EngineStrip*>(a.GetMixerTrack())->inView);
    // Undo of the deletion brings the send back with its level.
    w.undo.Undo();
    ASSERT_NE(nullptr, a.GetSend(&send, false));
    EXPECT_DOUBLE_EQ(0.8, a.GetSendLevel(&send));
}
