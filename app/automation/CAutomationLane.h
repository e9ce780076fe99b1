// One automation lane of a track: the header strip with its controls, the
// body that shows and edits the envelope, the recording passes and the boost
// of selected ranges. The track makes lanes through the factory below and
// drives them through IAutomationLane and IAutomationLaneControls; every point
// change becomes a change record that the track turns into undo entries.
#pragma once

#include "CAutomationLaneRecorder.h"
#include "IAutomationLane.h"
#include "IAutomationLaneControls.h"

#include "utilities/CLock.h"
#include "utilities/Observer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CAudioEffect;
class CAutomationBody;
class CAutomationHeader;
class CGuiKnob;
class GuiButton;
class GuiTextPanel;
class Observable;
class TAutomationSelection;

// Control ids: the lane id plus these.
enum TAutomationLaneControl : std::int32_t
{
    kLaneDropdownID = 100000,
    kLaneAddID = 200000,
    kLaneHideID = 300000,
    kLaneArmID = 400000,
    kLaneSendKnobID = 500000,
    kLaneLockID = 600000,
    kLaneParamKnobID = 700000,
};

// Data of notifications 1012 and 1196.
struct TLaneControlTouch
{
    std::int32_t id = 0;
    std::int32_t down = 0;
};

// Kinds 0, 1 and 5 have a fader or knob that can follow the automation.
bool IsFaderLaneKind(int kind);
bool IsParameterLaneKind(int kind);

// The project's one automation selection.
TAutomationSelection& AutomationSelection();

class CAutomationLane : public IAutomationLane,
                        public IAutomationLaneControls,
                        public IAutomationRecordingHost,
                        public Observer
{
public:
    CAutomationLane(CTrack& track, std::int32_t laneID, bool withControls);
    ~CAutomationLane() override;
    CAutomationLane(const CAutomationLane&) = delete;
    CAutomationLane& operator=(const CAutomationLane&) = delete;

    // ---- IAutomationLane ----
    std::int32_t GetLaneID() const override { return laneID; }
    void SetLaneID(std::int32_t id) override;
    TAutomationTarget GetTarget() const override { return {kind, effectIndex, paramIndex}; }
    void SetTarget(const TAutomationTarget& target) override;
    bool IsArmed() const override { return armed; }
    void SetArmed(bool arm) override { SetArmed(arm, true); }
    juce::Component* GetHeaderView() override;
    juce::Component* GetBodyView() override;
    int GetHeight() const override;
    void SetHeight(int height) override;
    CTrackEnvelope* GetEnvelope() const override { return envelope; }
    void AttachEnvelope(CTrackEnvelope* env) override;
    void StartPass(double timeMs, int recordMode) override { BeginRecordingPass(timeMs, recordMode); }
    void FinishSliderEdit(double timeMs) override { FinishRecordingPass(timeMs, -1); }
    void EnableArmButton(bool enable) override;
    void SetRecordedEffect(void* effect, std::int32_t effectUniqueID) override;
    void SetHighlightedSpan(double start, double end, double offset) override;
    void Invalidate() override;
    void RefreshViews() override;

    // ---- IAutomationLaneControls ----
    CAudioEffect* GetEffect() const override;
    std::int32_t GetEffectID() const override { return effectEngineID; }
    void SetEffect(CAudioEffect* effect, std::int32_t effectID) override;
    bool IsWriting() const override { return recorder.IsRecording(); }
    void CancelWriting() override { FinishRecordingPass(kNoRecordTime, -1); }
    void BuildHeaderControls(int width, bool offerSends, bool offerAutomation) override;
    bool HasKnob() const override { return sendKnob != nullptr; }
    bool HasArmButton() const override { return armButton != nullptr; }
    bool HasLockButton() const override { return lockButton != nullptr; }
    bool HasTargetDropdown() const override { return dropdown != nullptr; }
    void SetTargetText(const juce::String& text) override;
    void ShowLockButton(bool locked) override;
    void ShowArmButton(bool arm) override;
    void EnableArmAndLock(bool enable) override;
    void EnableBody(bool enable) override;
    void ShowKnob(double value, bool acceptsMouse) override;
    int GetKnobHeight() const override;
    void ShowSendControls(bool show, int tapPoint) override;
    void LayoutSlider() override;
    void UpdateKnobFromEnvelope() override;
    void SetLockMirror(bool locked) override;
    bool ShowsHandValue() const override;
    double GetHandValue() const override { return shownValue; }
    void SetShownValue(double value) override;
    void ApplyVolumeLock(bool locked, CTrack& track) override { SetVolumeLocked(locked, track); }
    void ApplyPanLock(bool locked, CTrack& track) override { SetPanLocked(locked, track); }
    void ApplyLock() override;
    void RecordValueAt(double value, double timeMs) override { OnSliderMoveDuringRecording(value, timeMs); }
    void OnSliderDownDuringRecording(double timeMs) override;
    void OnSliderUpDuringRecording(double timeMs) override;
    void PinValueAt(double timeMs) override;
    std::vector<std::pair<double, double>> GetSelectedRanges() const override;
    void Boost(double amount, int laneIndex, bool flag) override;
    void RemoveAllPoints(bool withUndo) override;
    void RecordTargetForUndo() override;

    // ---- IAutomationRecordingHost ----
    bool HasBody() const override { return body != nullptr; }
    bool HasTrack() const override { return true; }
    bool GetControlValue(double& value) override;
    double GetLeadInRemaining() override;
    void SetBodyRecording(bool recording) override;
    void RepaintBody() override;
    void RepaintSameTargetLanes() override;
    void UpdateLockButton() override { UpdateLockButton(track); }
    void FlushChangeRecords(std::vector<TEnvPointChange>& records) override;
    CTrackEnvelope* GetEnvelope() override { return envelope; }

    // ---- Observer ----
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // ---- set-up and binding ----
    void CreateControls(CTrack& owner, int width, bool withLaneButtons, bool withSendControls, bool withLockAndArm);
    // Sets the kind and binds the body to the kind's envelope of the track.
    void AttachEnvelopeOfKind(int newKind);
    bool SetEnvelope(CTrackEnvelope* env, int newKind, CTrack& owner);
    void SetEffectIndex(int index);
    void SetSendTrack(std::int32_t id);
    void SetArmed(bool arm, bool cancelIfRecording);
    void SetVolumeLocked(bool locked, CTrack& owner);
    void SetPanLocked(bool locked, CTrack& owner);
    void UpdateLockButton(CTrack& owner);
    void SyncSliderValue();
    int GetSliderX() const;
    int GetSliderY() const;
    void UpdateParamKnobVisibility();
    void HideUnusedControls();
    void ShowControlsForHeight(bool folded);

    // ---- queries ----
    int GetKind() const { return kind; }
    bool MatchesTarget(int otherKind, int otherEffectIndex, int otherParamIndex) const;
    double GetSendLevel(bool halved) const;
    bool IsFoldedIntoTrackHeader() const;
    bool IsVisible() const;
    int GetEffectIndex() const;
    CTrack& GetTrack() const { return track; }
    CAutomationBody* GetBody() const { return body.get(); }
    CAutomationHeader* GetHeader() const { return header.get(); }
    double GetShownValue() const { return shownValue; }
    const std::vector<TEnvPointChange>& GetChangeRecords() const { return changeRecords; }
    GuiButton* GetDropdown() const { return dropdown.get(); }
    GuiButton* GetLockButton() const { return lockButton.get(); }
    GuiButton* GetArmButtonControl() const { return armButton.get(); }
    CGuiKnob* GetParamKnob() const { return paramKnob.get(); }
    CGuiKnob* GetSendKnob() const { return sendKnob.get(); }
    CAutomationLaneRecorder& GetRecorder() { return recorder; }

    // ---- point operations: record keeps the change for FlushChangeRecords,
    // else the track records an undo entry at once ----
    CTrackEnvelopePoint* FindPointAtTime(double time) const;
    void InsertPointAtTime(double time, bool record);
    int SetPointValueAtTime(double time, double value, bool record, int lineType = 0, double curveA = 0.5,
                            double curveB = 0.5);
    bool RemovePointByID(std::int32_t id, bool record);
    int RemovePointsInTimeRange(double from, double to);
    // One undo entry of kind 3 with the lane's state.
    bool RecordLaneState(int laneIndex);

    // ---- recording ----
    void BeginRecordingPass(double timeMs, int mode);
    void OnSliderMoveDuringRecording(double value, double timeMs);
    void FinishRecordingPass(double timeMs, int laneIndex);
    void FlushChangeRecords();

    // Boost (percent > 0) or reduce the lane's selected ranges; the lane kind.
    int BoostSelection(double percent, bool record, bool makeUndoSet);

private:
    void HandOver(std::vector<TEnvPointChange>& records, bool record);
    void SetFaderLocked(int fader, bool locked, CTrack& owner);
    void UpdateParamKnobInput();
    void PlaceControls();
    void CancelPassIfRecording();
    int ControlsY() const;

    CTrack& track;
    std::unique_ptr<CAutomationBody> body;
    std::unique_ptr<CAutomationHeader> header;
    std::unique_ptr<GuiButton> dropdown;
    std::unique_ptr<GuiButton> hideButton;
    std::unique_ptr<GuiButton> addButton;
    std::unique_ptr<CGuiKnob> sendKnob;
    std::unique_ptr<CGuiKnob> paramKnob;
    std::unique_ptr<GuiTextPanel> sendLabel;
    std::unique_ptr<GuiTextPanel> preFaderLabel;
    std::unique_ptr<GuiButton> armButton;
    std::unique_ptr<GuiButton> lockButton;
    std::int32_t kind = 0;
    std::int32_t effectIndex = 0;
    std::int32_t paramIndex = 0;
    std::int32_t laneID = -1;
    bool armed = false;
    CTrackEnvelope* envelope = nullptr;
    CAudioEffect* effect = nullptr;
    std::int32_t effectEngineID = -1;
    int controlsWidth = 300;
    std::vector<TEnvPointChange> changeRecords;
    CAutomationLaneRecorder recorder;
    CLock lock;
    double shownValue = 0.0;
    bool shownValueSet = false;
    // The project, whose messages 1012, 1196 and 1060 the lane hears.
    Observable* messages = nullptr;
};

// The factory the program installs as AutomationLaneFactory().
class CAutomationLaneFactory : public IAutomationLaneFactory
{
public:
    IAutomationLane* CreateLane(CTrack& track, std::int32_t laneID, bool withControls) override;
    // Installs the one factory.
    static void Install();
};
