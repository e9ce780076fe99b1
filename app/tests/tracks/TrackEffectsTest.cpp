// What a track does when one of its effects is deleted or its automation is
// copied to another track: MIDI-learn mappings, lanes and envelopes.
#include "AutomationTestSupport.h"

#include "EffectMidiMappings.h"
#include "TrackTestSupport.h"
#include "ITrackViews.h"
#include "UndoSets.h"

#include "tonehub/effects/CGain.h"
#include "tonehub/effects/COscilloscope.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CUndoMgr.h"
#include "valuecontrols/ValueControlSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace automationtest;

namespace
{
// A mapping manager that keeps, per effect and track, its parameter mappings.
class MappingManager : public IMidiMappingService, public IEffectMidiMappings
{
public:
    bool IsLearnMode() override { return false; }
    void SelectMapping(MidiLearnControl*) override {}
    void ShowUnlearnMenu(MidiLearnControl*) override {}
    void PaintMappingOverlay(MidiLearnControl*, juce::Graphics&, juce::Rectangle<int>) override {}
    void RegisterControl(MidiLearnControl*, int, int) override {}
    void UnregisterControl(MidiLearnControl*) override {}

    int CountEffectParameterMappings(CAudioEffect* effect, CTrack* track) override
    {
        if (unavailable)
            return -1;
        return static_cast<int>(containers[{effect, track}].size());
    }
    void RemoveEffectParameterMapping(CAudioEffect* effect, CTrack* track, int index, bool withUndo) override
    {
        std::vector<int>& mappings = containers[{effect, track}];
        ASSERT_LT(index, static_cast<int>(mappings.size()));
        removed.push_back({mappings[index], withUndo});
        mappings.erase(mappings.begin() + index);
    }
    void RemoveEffectMapping(CAudioEffect* effect, CTrack* track) override { containers.erase({effect, track}); }

    bool unavailable = false;
    std::map<std::pair<CAudioEffect*, CTrack*>, std::vector<int>> containers;
    std::vector<std::pair<int, bool>> removed; // parameter, with undo
};

std::pair<CAudioEffect*, CTrack*> Key(CAudioEffect* effect, CTrack* track) { return {effect, track}; }

class TrackEffects : public EngineLanesTest
{
protected:
    void SetUp() override
    {
        EngineLanesTest::SetUp();
        SetMidiMappingService(&manager);
    }
    void TearDown() override
    {
        SetMidiMappingService(nullptr);
        EngineLanesTest::TearDown();
    }
    MappingManager manager;
};
} // namespace

TEST_F(TrackEffects, DeletingAnEffectRemovesItsMidiMappingsLastFirst)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    AudioTrack other(*mixer, kTrackAudio, true);
    auto* gain = new CGain();
    track.chain.Insert(gain);
    manager.containers[{gain, &track}] = {10, 11, 12};
    manager.containers[{gain, &other}] = {20};

    EXPECT_TRUE(track.OnEffectDelete(gain, true));
    EXPECT_EQ(manager.removed, (std::vector<std::pair<int, bool>>{{12, true}, {11, true}, {10, true}}));
    EXPECT_EQ(manager.containers.count(Key(gain, &track)), 0u);
    // Another track's mapping of the same effect stays.
    EXPECT_EQ(manager.containers[Key(gain, &other)], std::vector<int>{20});

    // Without undo the mappings go without undo; a manager without a container
    // for it still loses the (empty) container.
    auto* second = new CGain();
    track.chain.Insert(second);
    manager.containers[{second, &track}] = {30};
    manager.removed.clear();
    track.OnEffectDelete(second, false);
    EXPECT_EQ(manager.removed, (std::vector<std::pair<int, bool>>{{30, false}}));

    manager.unavailable = true;
    manager.removed.clear();
    manager.containers[{second, &track}] = {31};
    track.OnEffectDelete(second, false);
    EXPECT_TRUE(manager.removed.empty());
    EXPECT_EQ(manager.containers.count(Key(second, &track)), 0u);
}

TEST_F(TrackEffects, DeletingAnEffectWithoutManagerKeepsItsAutomationHandling)
{
    SetMidiMappingService(nullptr);
    AudioTrack track(*mixer, kTrackAudio, true);
    auto* gain = new CGain();
    track.chain.Insert(gain);
    CTrackEnvelope* envelope = track.GetAutomationEnvelope({kAutoEffect, 0, 0}, true);
    ASSERT_NE(envelope, nullptr);
    envelope->Insert(500.0, 0.2, TrackEnvLineLinear, 0.5, 0.5, -1);
    ASSERT_FALSE(envelope->IsDefault());
    EXPECT_TRUE(track.OnEffectDelete(gain, false));
    EXPECT_EQ(track.GetAutomationEnvelope({kAutoEffect, 0, 0}, false), nullptr);
}

TEST_F(TrackEffects, CopyingAnEffectsAutomationCopiesPointsAndLanesAsOneStep)
{
    AudioTrack source(*mixer, kTrackAudio, true);
    AudioTrack target(*mixer, kTrackAudio, true);
    auto* from = new CGain();
    auto* to = new CGain();
    source.chain.Insert(from);
    target.chain.Insert(to);
    source.ShowAutomation(true, false, false);
    source.SetAutomationLaneTarget(0, {kAutoEffect, 0, 0}, false, false, true);
    Lane(source, 0)->armed = true;
    CTrackEnvelope* envelope = source.GetAutomationEnvelope({kAutoEffect, 0, 0}, false);
    ASSERT_NE(envelope, nullptr);
    envelope->RemoveAll();
    envelope->Insert(0.0, 0.4, TrackEnvLineLinear, 0.5, 0.5, -1);
    envelope->Insert(1000.0, 0.9, TrackEnvLineLinear, 0.5, 0.5, -1);

    const int lanesBefore = target.GetAutomationLaneCount();
    NewUndoSet(undo, "UNDO_CopyEffect");
    EXPECT_TRUE(CPCMAudTrack::CopyEffectAutomation(&target, &source, from->ID(), to->ID()));
    CTrackEnvelope* copy = target.GetAutomationEnvelope({kAutoEffect, 0, 0}, false);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetNumPoints(), 2);
    EXPECT_DOUBLE_EQ(copy->GetPointAtIndex(1)->Value, 0.9);
    ASSERT_EQ(target.GetAutomationLaneCount(), lanesBefore + 1);
    IAutomationLane* lane = target.GetAutomationLane(lanesBefore);
    EXPECT_EQ(lane->GetTarget(), (TAutomationTarget{kAutoEffect, 0, 0}));
    EXPECT_TRUE(lane->IsArmed());

    undo.Undo();
    EXPECT_EQ(target.GetAutomationEnvelope({kAutoEffect, 0, 0}, false), nullptr);
}

TEST_F(TrackEffects, CopyingAutomationThatOpensTheTargetsLanesRecordsItsHeightInTheStep)
{
    trackstest::TestTrackList list;
    Tracks().trackList = &list;
    AudioTrack source(*mixer, kTrackAudio, true);
    AudioTrack target(*mixer, kTrackAudio, true);
    list.AddTrack(&source, false);
    list.AddTrack(&target, false);
    auto* from = new CGain();
    auto* to = new CGain();
    source.chain.Insert(from);
    target.chain.Insert(to);
    source.ShowAutomation(true, false, false);
    source.SetAutomationLaneTarget(0, {kAutoEffect, 0, 0}, false, false, true);
    ASSERT_NE(source.GetAutomationEnvelope({kAutoEffect, 0, 0}, false), nullptr);
    ASSERT_FALSE(target.automationShown);
    const int before = target.GetHeaderFrame()->getHeight();
    list.resizes.clear();

    NewUndoSet(undo, "UNDO_CopyEffect");
    EXPECT_TRUE(CPCMAudTrack::CopyEffectAutomation(&target, &source, from->ID(), to->ID()));
    EXPECT_TRUE(target.automationShown);
    const int after = target.GetHeaderFrame()->getHeight();
    Tracks().trackList = nullptr;
    ASSERT_NE(after, before);
    // The copy ends by going back to the old height without a record, then on to
    // the new one with it.
    ASSERT_GE(list.resizes.size(), 2u);
    const auto& back = list.resizes[list.resizes.size() - 2];
    const auto& on = list.resizes.back();
    EXPECT_EQ(back.track, target.GetTrackNumber());
    EXPECT_EQ(back.height, before);
    EXPECT_FALSE(back.withUndo);
    EXPECT_EQ(on.track, target.GetTrackNumber());
    EXPECT_EQ(on.height, after);
    EXPECT_TRUE(on.withUndo);
}

namespace
{
// The collections know one plug-in by its id.
class Collections : public IAutomationServices
{
public:
    bool GetCurrentTime(double&) const override { return false; }
    bool IsTransportRecording() const override { return false; }
    bool IsAutomationRecordingOn() const override { return false; }
    void RefreshDockPage(int) override {}
    void ReselectAutomationInRegion() override {}
    void UpdateSelectionOverlays() override {}
    bool GetPluginName(const GUID& id, std::string& name) const override
    {
        if (std::memcmp(&id, &known, sizeof id) != 0)
            return false;
        name = knownName;
        return true;
    }
    bool HasEffectMapping(CAudioEffect*) const override { return false; }
    void AddEffectMapping(CAudioEffect*, CTrack*) override {}
    std::vector<int> GetMappedParameters(CAudioEffect*) const override { return {}; }
    void ClearAutomationSelection() override {}
    void MoveSelectedSpan(CTrack&, const TAutomationTarget&, double, double, double) override {}
    void BeginTempoEdit() override {}
    void SyncWithTempoMap() override {}
    void EndTempoEdit() override {}
    void UpdateTempoMarker(std::uint32_t) override {}

    GUID known{};
    std::string knownName;
};

// The effects view's captions as the track hands them over.
using CaptionViews = trackstest::RecordingViews;
} // namespace

TEST_F(TrackEffects, EffectButtonsTakeTheCollectionsNames)
{
    Collections collections;
    CaptionViews views;
    AudioTrack track(*mixer, kTrackAudio, true);
    auto* gain = new CGain();
    auto* other = new CGain();
    auto* scope = new COscilloscope();
    track.chain.Insert(gain);
    track.chain.Insert(scope);
    track.chain.Insert(other);
    collections.known = gain->GetEffectGUID();
    collections.knownName = "Studio Gain";

    // Without views nothing is handed over.
    AutomationServices() = &collections;
    track.RefreshEffectNames();
    EXPECT_EQ(views.captions, std::vector<std::string>{"untouched"});

    TrackViews() = &views;
    track.RefreshEffectNames();
    TrackViews() = nullptr;
    AutomationServices() = nullptr;
    const int at = track.chain.GetEffectsIndex(scope);
    ASSERT_EQ(views.captions.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(views.captions[static_cast<std::size_t>(i)], i == at ? "" : "Studio Gain") << i;
    // Shown elsewhere, an unknown effect keeps its own name.
    EXPECT_EQ(CTrack::EffectDisplayName(scope), scope->GetEffectName());
}
