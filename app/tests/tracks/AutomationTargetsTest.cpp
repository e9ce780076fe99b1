// Locks, target menus, target names and envelope operations of real tracks
// with a sound path on a mixer with no device.
#include "AutomationTestSupport.h"

#include "AutomationTargetMenu.h"

#include "menus/CVyoCustomDropdown.h"

#include "tonehub/effects/CChannels.h"
#include "tonehub/effects/CGain.h"
#include "tonehub/effects/COscilloscope.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <memory>

using namespace automationtest;

namespace
{
class Targets : public EngineLanesTest
{
};

const TAutomationMenuItem* FindData(const std::vector<TAutomationMenuItem>& items, std::int64_t data)
{
    for (const auto& item : items)
        if (item.data == data)
            return &item;
    return nullptr;
}
} // namespace

TEST_F(Targets, LocksMakeOneUndoStepAndNoneWhenUnchanged)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    ASSERT_NE(track.GetAutomationEnvelope({kAutoVolume, 0, 0}, true), nullptr);

    track.SetVolumeLocked(true, false, true, true);
    track.SetVolumeLocked(true, false, true, true); // already locked
    EXPECT_EQ(track.undoKeys, std::vector<std::string>{"UNDO_TrackLockVolume"});
    EXPECT_EQ(track.snapshots, 1);
    EXPECT_TRUE(track.GetVolumeEnvelope()->GetCustomFlag());
    EXPECT_EQ(Lane(track, 0)->lockImage, "auto-locked-sliders");
    EXPECT_TRUE(Lane(track, 0)->lockMirror);
    // The hand volume stays with an empty envelope.
    EXPECT_DOUBLE_EQ(track.GetVolume(), 1.0);

    track.SetVolumeLocked(false, false, true, true);
    EXPECT_EQ(track.undoKeys.size(), 2u);
    EXPECT_FALSE(track.GetVolumeEnvelope()->GetCustomFlag());

    track.undoKeys.clear();
    track.SetPanLocked(true, true, true, true);
    track.SetPanLocked(true, true, true, true);
    EXPECT_EQ(track.undoKeys, std::vector<std::string>{"UNDO_TrackLockPan"});
    ASSERT_NE(track.GetPanEnvelope(), nullptr);
    EXPECT_TRUE(track.GetPanEnvelope()->GetCustomFlag());

    // The engine envelopes' flags come back into the track.
    track.GetVolumeEnvelope()->SetCustomFlag(true);
    track.GetPanEnvelope()->SetCustomFlag(false);
    track.undoKeys.clear();
    track.SyncAutomationLocks();
    EXPECT_TRUE(track.volumeLocked);
    EXPECT_FALSE(track.panLocked);
    EXPECT_TRUE(track.undoKeys.empty());
}

TEST_F(Targets, SendLockOnAPanLaneHandlesNoSend)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    track.SetAutomationLaneTarget(0, {kAutoPan, 0, 0}, false, false, true);
    track.SetSendLocked(true, 0);
    EXPECT_EQ(Lane(track, 0)->lockImage, "");
    track.SetSendLocked(true, 9); // no lane there
}

TEST_F(Targets, MenuItemsPerTrackKind)
{
    AudioTrack audio(*mixer, kTrackAudio, true);
    std::vector<TAutomationMenuItem> items = audio.BuildAutomationMenu(0);
    const TAutomationMenuItem* volume = FindData(items, kAutoMenuTargetBase);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->text.toStdString(), LoadKeyText("TLA_Volume"));
    EXPECT_EQ(volume->attributes[0], kAutoVolume);
    EXPECT_TRUE(volume->ticked);
    const TAutomationMenuItem* pan = FindData(items, kAutoMenuTargetBase + 1);
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(pan->attributes[0], kAutoPan);
    EXPECT_FALSE(pan->ticked);
    // No effects: the effects header and the disabled "none" item.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items.back().text.toStdString(), juce::String(LoadKeyText("TLAMenu_None")).toStdString());
    EXPECT_FALSE(items.back().enabled);

    // The master track: tempo second, no pan.
    AudioTrack master(*mixer, kTrackMaster, true);
    items = master.BuildAutomationMenu(0);
    EXPECT_EQ(FindData(items, kAutoMenuTargetBase)->text.toStdString(), LoadKeyText("TLA_MasterVolume"));
    EXPECT_EQ(FindData(items, kAutoMenuTargetBase + 1)->attributes[0], kAutoTempo);
    for (const auto& item : items)
        EXPECT_FALSE(item.hasAttributes && item.attributes[0] == kAutoPan);

    // Sends: one item per send bus, data 7000000 + j, parameter = the send track's id.
    AudioTrack send(*mixer, kTrackSend, true);
    std::strcpy(send.name, "Reverb");
    struct OneSend : ITrackList
    {
        CTrack* send;
        int GetTrackCount() const override { return 1; }
        CTrack* GetTrack(int) const override { return send; }
        void AddTrack(CTrack*, bool) override {}
        void InsertTrack(CTrack*, int, bool) override {}
        void ResizeTrack(int, int, bool, bool, bool, int) override {}
        CTrack* GetParentTrack(CTrack*) const override { return nullptr; }
        int GetChildTrackCount(CTrack*) const override { return 0; }
        int GetDeepestNestingLevel() const override { return 0; }
        bool IsFolderExpanded(CTrack*) const override { return true; }
        void SetFolderExpanded(CTrack*, bool) override {}
        bool GroupsExist() const override { return false; }
        void SetGroupsExist(bool) override {}
        void LayoutArrangement() override {}
        CTrack* GetMasterTrack() const override { return nullptr; }
    } list;
    list.send = &send;
    send.trackNumber = 0;
    Tracks().trackList = &list;
    items = audio.BuildAutomationMenu(0);
    Tracks().trackList = nullptr;
    const TAutomationMenuItem* sendItem = FindData(items, kAutoMenuSendBase);
    ASSERT_NE(sendItem, nullptr);
    EXPECT_EQ(sendItem->text.toStdString(), "(1) Reverb");
    EXPECT_EQ(sendItem->attributes[0], kAutoSend);
    EXPECT_EQ(sendItem->attributes[2], static_cast<std::int32_t>(send.GetTrackID()));
}

TEST_F(Targets, MenuItemsOfEffects)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    track.chain.Insert(new CChannels());
    track.chain.Insert(new COscilloscope());
    track.SetAutomationLaneTarget(0, {kAutoEffect, 0, 3}, false, false, true);
    const std::vector<TAutomationMenuItem> items = track.BuildAutomationMenu(0);

    std::map<int, int> perKind;
    const TAutomationMenuItem* recordAll = nullptr;
    const TAutomationMenuItem* ticked = nullptr;
    bool noParams = false;
    for (const auto& item : items)
    {
        if (item.hasAttributes)
            ++perKind[item.attributes[0]];
        if (item.hasAttributes && item.attributes[0] == kAutoMenuRecordAll)
            recordAll = &item;
        if (item.ticked && item.hasAttributes && item.attributes[0] == kAutoEffect)
            ticked = &item;
        noParams = noParams || (item.text.toStdString() == LoadKeyText("TLAMenu_NoParams") && !item.enabled);
    }
    // Volume and pan, the automation that exists now (one), and five parameters.
    EXPECT_EQ(perKind[kAutoVolume], 1);
    EXPECT_EQ(perKind[kAutoPan], 1);
    EXPECT_EQ(perKind[kAutoEffect], 1 + 5);
    ASSERT_NE(recordAll, nullptr);
    EXPECT_EQ(recordAll->attributes[1], 0);
    EXPECT_TRUE(noParams);
    ASSERT_NE(ticked, nullptr);
    EXPECT_EQ(ticked->attributes[1], 0);
    EXPECT_EQ(ticked->attributes[2], 3);
    // Target data values are unique and count from 1000000.
    std::set<std::int64_t> seen;
    for (const auto& item : items)
        if (item.hasAttributes)
        {
            EXPECT_GE(item.data, kAutoMenuTargetBase);
            EXPECT_TRUE(seen.insert(item.data).second) << item.data;
        }
}

TEST_F(Targets, ChoosingRetargetsInOneUndoSet)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    track.chain.Insert(new CGain());
    EXPECT_TRUE(track.OnAutomationMenuChoice(kAutoPan, 0, 0, 0));
    EXPECT_EQ(track.GetAutomationLane(0)->GetTarget().type, kAutoPan);
    // A mapped parameter of the track's own chain (chain 0) is an effect target.
    EXPECT_TRUE(track.OnAutomationMenuChoice(kAutoMenuMappedChain, 0, 0, 0));
    EXPECT_EQ(track.GetAutomationLane(0)->GetTarget(), (TAutomationTarget{kAutoEffect, 0, 0}));
    // Record-all toggles the effect's flag.
    CAudioEffect* gain = track.chain.GetEffect(0);
    EXPECT_TRUE(track.OnAutomationMenuChoice(kAutoMenuRecordAll, 0, 0, 0));
    EXPECT_TRUE(gain->InRecordAllAutomationMode());
    // Setting it to what it is makes no record.
    const int records = undo.NumUndoNodes();
    track.SetEffectRecordAll(gain, true);
    EXPECT_EQ(undo.NumUndoNodes(), records);
}

TEST_F(Targets, PointingAtTheSameTargetWithoutForceRecordsNothing)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    const int before = undo.NumUndoNodes();
    track.SetAutomationLaneTarget(0, {kAutoVolume, 0, 0}, true, false, true);
    EXPECT_EQ(undo.NumUndoNodes(), before);
    // The only lane, on a default volume envelope, pointed at pan: the volume envelope goes.
    ASSERT_NE(track.GetVolumeEnvelope(), nullptr);
    track.SetAutomationLaneTarget(0, {kAutoPan, 0, 0}, true, false, true);
    EXPECT_EQ(track.GetVolumeEnvelope(), nullptr);
    EXPECT_EQ(undo.NumUndoNodes(), before + 1);
}

TEST_F(Targets, Names)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    struct Unnamed : CGain
    {
        char* GetAutoParameterName(int) override { return empty; }
        char empty[1] = {0};
    };
    track.chain.Insert(new Unnamed());
    char name[256];
    ASSERT_TRUE(track.GetAutomationTargetName(name, sizeof name, {kAutoEffect, 0, 0}, true, true));
    EXPECT_EQ(std::string(name), LoadKeyText("ALRC_Param") + " 0 [Orvendale Gain]");
    EXPECT_FALSE(track.GetAutomationTargetName(name, sizeof name, {kAutoEffect, 5, 0}, true, true));
    // A send lane naming a track that is not a send track has no name.
    EXPECT_FALSE(track.GetAutomationTargetName(name, sizeof name,
                                               {kAutoSend, 0, static_cast<std::int32_t>(track.GetTrackID())}, true, true));
    ASSERT_TRUE(track.GetAutomationTargetName(name, sizeof name, {kAutoPan, 0, 0}, true, true));
    EXPECT_EQ(std::string(name), LoadKeyText("TLA_Pan"));
}

TEST_F(Targets, RedundantPointsOfALaneEnvelope)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    CTrackEnvelope* envelope = track.GetAutomationEnvelope({kAutoVolume, 0, 0}, true);
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(track.GetAutomationLane(0)->GetEnvelope(), envelope);
    envelope->RemoveAll();
    for (double t : {0.0, 1000.0, 2000.0, 3000.0})
        envelope->Insert(t, 0.8, TrackEnvLineLinear, 0.5, 0.5, -1);
    const int before = envelope->GetNumPoints();
    track.RemoveRedundantPoints({kAutoVolume, 0, 0});
    EXPECT_LT(envelope->GetNumPoints(), before);
    EXPECT_GT(undo.NumUndoNodes(), 0);

    // Alternating values lose nothing.
    envelope->RemoveAll();
    for (int i = 0; i < 5; ++i)
        envelope->Insert(i * 1000.0, i % 2 == 0 ? 0.2 : 1.4, TrackEnvLineLinear, 0.5, 0.5, -1);
    const int alternating = envelope->GetNumPoints();
    track.RemoveRedundantPoints({kAutoVolume, 0, 0});
    EXPECT_EQ(envelope->GetNumPoints(), alternating);
}

TEST_F(Targets, ValuesWithoutCurrentTimeOrEnvelope)
{
    AudioTrack track(*mixer, kTrackAudio, false);
    EXPECT_DOUBLE_EQ(track.GetAutomatedVolume(), 1.0);
    EXPECT_DOUBLE_EQ(track.GetSendAutomationValue(12345u, true), 0.0);
    // PinAutomationAt at time 0 does nothing.
    const int before = undo.NumUndoNodes();
    track.PinAutomationAt(0.0);
    EXPECT_EQ(undo.NumUndoNodes(), before);
}

TEST_F(Targets, DeleteAllAutomationLeavesOneDisarmedDefaultLane)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    track.CreateAutomationLane(0, false, false, true);
    track.CreateAutomationLane(1, false, false, true);
    track.SetAutomationLaneTarget(1, {kAutoPan, 0, 0}, false, false, true);
    track.SetAutomationLaneTarget(2, {kAutoMute, 0, 0}, false, false, true);
    Lane(track, 0)->armed = true;
    track.DeleteAllAutomation(true);
    ASSERT_EQ(track.GetAutomationLaneCount(), 1);
    EXPECT_FALSE(track.GetAutomationLane(0)->IsArmed());
    EXPECT_EQ(track.GetAutomationLane(0)->GetTarget(), track.GetDefaultAutomationTarget());
}

TEST_F(Targets, RecordingAnEffectParameterMakesOneArmedLane)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    auto* gain = new CGain();
    track.chain.Insert(gain);
    const int lanesBefore = track.GetAutomationLaneCount();
    track.RecordEffectParameter(gain, 0, 0.3);
    ASSERT_EQ(track.GetAutomationLaneCount(), lanesBefore + 1);
    IAutomationLane* lane = track.GetAutomationLane(lanesBefore);
    EXPECT_TRUE(lane->IsArmed());
    EXPECT_EQ(lane->GetTarget(), (TAutomationTarget{kAutoEffect, 0, 0}));
    EXPECT_EQ(Lane(track, lanesBefore)->GetEffect(), gain);
    // A second value finds the same lane.
    track.RecordEffectParameter(gain, 0, 0.4);
    EXPECT_EQ(track.GetAutomationLaneCount(), lanesBefore + 1);
}

TEST_F(Targets, BoostGivesHalfToVolumeAndPan)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    track.CreateAutomationLane(0, false, false, true);
    track.SetAutomationLaneTarget(1, {kAutoMute, 0, 0}, false, false, true);
    Lane(track, 0)->ranges = {{0.0, 1000.0}};
    Lane(track, 1)->ranges = {{0.0, 1000.0}};
    EXPECT_TRUE(track.HasSelectedAutomation());
    track.BoostSelectedAutomation(10.0, false);
    EXPECT_EQ(Lane(track, 0)->boosts, std::vector<double>{5.0});
    EXPECT_EQ(Lane(track, 1)->boosts, std::vector<double>{10.0});
}

TEST_F(Targets, DropdownCarriesTheItemAttributes)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    track.chain.Insert(new CGain());
    const std::vector<TAutomationMenuItem> items = track.BuildAutomationMenu(0);
    CVyoCustomDropdown dropdown;
    track.FillAutomationMenu(dropdown, 0);
    int checked = 0;
    for (const auto& item : items)
    {
        if (!item.hasAttributes)
            continue;
        ASSERT_NE(dropdown.FindItemByData(item.data), nullptr) << item.data;
        EXPECT_EQ(static_cast<std::int64_t>(dropdown.GetItemValue(item.data, kAutoMenuKindKey)), item.attributes[0]);
        EXPECT_EQ(static_cast<std::int64_t>(dropdown.GetItemValue(item.data, kAutoMenuEffectKey)), item.attributes[1]);
        EXPECT_EQ(static_cast<std::int64_t>(dropdown.GetItemValue(item.data, kAutoMenuParameterKey)),
                  item.attributes[2]);
        ++checked;
    }
    EXPECT_GE(checked, 4);
}
