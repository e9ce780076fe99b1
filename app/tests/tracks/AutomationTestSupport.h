// Lanes, a lane factory, view controls and an audio-path track kind for the
// automation tests, over the real track classes and a mixer on no device.
#pragma once

#include "AutomationServices.h"
#include "CPCMAudTrack.h"
#include "IAutomationLane.h"
#include "IAutomationLaneControls.h"
#include "TrackServices.h"

#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace automationtest
{
// A 48 kHz stereo mixer on no device.
inline std::unique_ptr<CPCMMixer> MakeMixer()
{
    _tInitMixer setup{};
    setup.bufferCount = 2;
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = 2;
    setup.format.nSamplesPerSec = 48000;
    setup.format.wBitsPerSample = 16;
    setup.format.nBlockAlign = 4;
    setup.format.nAvgBytesPerSec = 48000 * 4;
    setup.bufferSize = 4000;
    return std::make_unique<CPCMMixer>(&setup);
}

// A lane that keeps what the track sets on it; its views are plain components.
class TestLane : public IAutomationLane, public IAutomationLaneControls
{
public:
    explicit TestLane(std::int32_t id) : laneID(id)
    {
        header.setSize(300, 50);
        body.setSize(1000, 50);
    }

    std::int32_t GetLaneID() const override { return laneID; }
    void SetLaneID(std::int32_t id) override { laneID = id; }
    TAutomationTarget GetTarget() const override { return target; }
    void SetTarget(const TAutomationTarget& t) override { target = t; }
    bool IsArmed() const override { return armed; }
    void SetArmed(bool a) override { armed = a; }
    juce::Component* GetHeaderView() override { return &header; }
    juce::Component* GetBodyView() override { return &body; }
    int GetHeight() const override { return header.getHeight(); }
    void SetHeight(int h) override
    {
        header.setSize(header.getWidth(), h);
        body.setSize(body.getWidth(), h);
    }
    CTrackEnvelope* GetEnvelope() const override { return envelope; }
    void AttachEnvelope(CTrackEnvelope* e) override { envelope = e; }
    void StartPass(double timeMs, int mode) override
    {
        passStart = timeMs;
        passMode = mode;
    }
    void FinishSliderEdit(double) override { writing = false; }
    void EnableArmButton(bool) override {}
    void SetRecordedEffect(void* e, std::int32_t id) override
    {
        effect = static_cast<CAudioEffect*>(e);
        effectID = id;
    }
    void SetHighlightedSpan(double, double, double) override {}
    void Invalidate() override {}
    void RefreshViews() override {}

    CAudioEffect* GetEffect() const override { return effect; }
    std::int32_t GetEffectID() const override { return effectID; }
    void SetEffect(CAudioEffect* e, std::int32_t id) override
    {
        effect = e;
        effectID = id;
    }
    bool IsWriting() const override { return writing; }
    void CancelWriting() override
    {
        writing = false;
        ++cancels;
    }
    void BuildHeaderControls(int, bool, bool) override { controlsBuilt = true; }
    bool HasKnob() const override { return controlsBuilt; }
    bool HasArmButton() const override { return true; }
    bool HasLockButton() const override { return true; }
    bool HasTargetDropdown() const override { return true; }
    void SetTargetText(const juce::String& text) override { targetText = text.toStdString(); }
    void ShowLockButton(bool locked) override { lockImage = locked ? "auto-locked-sliders" : "auto-unlocked-sliders"; }
    void ShowArmButton(bool) override {}
    void EnableArmAndLock(bool enable) override { armAndLockEnabled = enable; }
    void EnableBody(bool enable) override { bodyEnabled = enable; }
    void ShowKnob(double value, bool acceptsMouse) override
    {
        knobValue = value;
        knobTakesMouse = acceptsMouse;
    }
    int GetKnobHeight() const override { return 30; }
    void ShowSendControls(bool, int) override {}
    void LayoutSlider() override {}
    void UpdateKnobFromEnvelope() override {}
    void SetLockMirror(bool locked) override { lockMirror = locked; }
    bool ShowsHandValue() const override { return false; }
    double GetHandValue() const override { return 0.0; }
    void SetShownValue(double value) override { shownValue = value; }
    void ApplyVolumeLock(bool, CTrack&) override {}
    void ApplyPanLock(bool, CTrack&) override {}
    void ApplyLock() override {}
    void RecordValueAt(double, double) override {}
    void OnSliderDownDuringRecording(double) override { ++touches; }
    void OnSliderUpDuringRecording(double) override { ++touches; }
    void PinValueAt(double) override {}
    std::vector<std::pair<double, double>> GetSelectedRanges() const override { return ranges; }
    void Boost(double amount, int, bool) override { boosts.push_back(amount); }
    void RemoveAllPoints(bool) override {}
    void RecordTargetForUndo() override {}

    std::int32_t laneID;
    TAutomationTarget target;
    bool armed = false;
    bool writing = false;
    int cancels = 0;
    int touches = 0;
    bool controlsBuilt = false;
    bool lockMirror = false;
    bool armAndLockEnabled = true;
    bool bodyEnabled = true;
    double knobValue = -1.0;
    bool knobTakesMouse = true;
    double shownValue = -1.0;
    double passStart = -1.0;
    int passMode = -1;
    std::string targetText;
    std::string lockImage;
    CTrackEnvelope* envelope = nullptr;
    CAudioEffect* effect = nullptr;
    std::int32_t effectID = -1;
    std::vector<std::pair<double, double>> ranges;
    std::vector<double> boosts;
    juce::Component header;
    juce::Component body;
};

class TestLaneFactory : public IAutomationLaneFactory
{
public:
    IAutomationLane* CreateLane(CTrack&, std::int32_t laneID, bool) override { return new TestLane(laneID); }
};

// A track with a sound path over an engine track of the current mixer, with
// its own effect chain.
class AudioTrack : public CPCMAudTrack
{
public:
    AudioTrack(CPCMMixer& mixer, int trackKind, bool makeDefaultLane)
        : CPCMAudTrack(trackKind, false), chain(0)
    {
        kind = trackKind;
        AttachEngineTrack(trackKind == kTrackSend ? mixer.AddFXSend() : mixer.AddTrack());
        if (makeDefaultLane)
            AddAutomationLaneAfter(-1, -1, false, false);
    }

    CTrack* Clone() const override { return nullptr; }
    void SnapshotState() override { ++snapshots; }
    bool AddStateUndo(bool, const char* key, int) override
    {
        undoKeys.push_back(key != nullptr ? key : "");
        return true;
    }
    bool AutomationInBody() const override { return kind != kTrackAudio && kind != kTrackMIDI; }
    bool IsMasterTrack() const override { return kind == kTrackMaster; }
    bool HasPanControl() const override { return kind != kTrackMaster && kind != kTrackOutput && kind != kTrackPreview; }
    CEffectChain* GetEffectChain() override { return &chain; }
    int GetEffectIndex(const CAudioEffect* effect) const override
    {
        return const_cast<CEffectChain&>(chain).GetEffectsIndex(const_cast<CAudioEffect*>(effect));
    }
    int GetEffectIndexByID(std::int32_t id) const override
    {
        return const_cast<CEffectChain&>(chain).GetEffectIndexFromEffectID(id);
    }
    int GetEffectAutomationType(const CAudioEffect* effect) const override
    {
        return GetEffectIndex(effect) >= 0 ? kAutoEffect : kAutoNone;
    }

    CEffectChain chain;
    int snapshots = 0;
    std::vector<std::string> undoKeys;
};

// Registers the lane factory for a test and takes it away again.
struct LaneFactoryScope
{
    LaneFactoryScope() { AutomationLaneFactory() = &factory; }
    ~LaneFactoryScope() { AutomationLaneFactory() = nullptr; }
    TestLaneFactory factory;
};

// A test over an offline mixer, the test lanes and an undo manager that the tracks use.
class EngineLanesTest : public ::testing::Test
{
protected:
    void SetUp() override { Tracks().undo = &undo; }
    void TearDown() override { Tracks().undo = nullptr; }

    std::unique_ptr<CPCMMixer> mixer = MakeMixer();
    LaneFactoryScope lanes;
    CUndoMgr undo{1000};
};

inline TestLane* Lane(CTrack& track, int index) { return dynamic_cast<TestLane*>(track.GetAutomationLane(index)); }
}
