// What the track's lane, target, lock and recording operations ask of a lane
// besides IAutomationLane: the effect it automates, whether it is writing,
// its header controls and what its body shows. The automation subsystem's
// lane implements both interfaces; a lane without this one is handled as a
// lane without controls.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace juce
{
class String;
}
class CAudioEffect;
class CTrack;
class IAutomationLane;

class IAutomationLaneControls
{
public:
    // The effect of an effect-parameter lane (none) and its unique id (-1: none).
    virtual CAudioEffect* GetEffect() const = 0;
    virtual std::int32_t GetEffectID() const = 0;
    virtual void SetEffect(CAudioEffect* effect, std::int32_t effectID) = 0;

    // A slider edit or a recording pass is writing into the lane.
    virtual bool IsWriting() const = 0;
    // Ends a writing edit as cancelled.
    virtual void CancelWriting() = 0;

    // Header controls (built for a width, offering sends and automation).
    virtual void BuildHeaderControls(int width, bool offerSends, bool offerAutomation) = 0;
    virtual bool HasKnob() const = 0;
    virtual bool HasArmButton() const = 0;
    virtual bool HasLockButton() const = 0;
    virtual bool HasTargetDropdown() const = 0;
    virtual void SetTargetText(const juce::String& text) = 0;
    // The lock button's image: "auto-locked-sliders" or "auto-unlocked-sliders".
    virtual void ShowLockButton(bool locked) = 0;
    // The arm button's image: "arm-automation-lane" or "disarm-automation-lane".
    virtual void ShowArmButton(bool armed) = 0;
    virtual void EnableArmAndLock(bool enable) = 0;
    virtual void EnableBody(bool enable) = 0;
    // The send knob: shown value (0..1) and whether it takes mouse input.
    virtual void ShowKnob(double value, bool acceptsMouse) = 0;
    virtual int GetKnobHeight() const = 0;
    // Send lanes: knob and tap label ("mixer-send-dry", "mixer-send-prefader",
    // none for other taps); other lanes hide both.
    virtual void ShowSendControls(bool show, int tapPoint) = 0;
    virtual void LayoutSlider() = 0;
    virtual void UpdateKnobFromEnvelope() = 0;

    // The body: its lock mirror, a hand value over an empty envelope, the value it shows.
    virtual void SetLockMirror(bool locked) = 0;
    virtual bool ShowsHandValue() const = 0;
    virtual double GetHandValue() const = 0;
    virtual void SetShownValue(double value) = 0;
    virtual void ApplyVolumeLock(bool locked, CTrack& track) = 0;
    virtual void ApplyPanLock(bool locked, CTrack& track) = 0;
    // The lane's control follows its envelope (volume, pan, send or effect value).
    virtual void ApplyLock() = 0;

    // Recording.
    virtual void RecordValueAt(double value, double timeMs) = 0;
    virtual void OnSliderDownDuringRecording(double timeMs) = 0;
    virtual void OnSliderUpDuringRecording(double timeMs) = 0;
    virtual void PinValueAt(double timeMs) = 0;

    // Point edits of the selection and of the whole envelope (with undo).
    virtual std::vector<std::pair<double, double>> GetSelectedRanges() const = 0;
    virtual void Boost(double amount, int laneIndex, bool flag) = 0;
    virtual void RemoveAllPoints(bool withUndo) = 0;
    // Records the lane's present target as a lane-target undo record.
    virtual void RecordTargetForUndo() = 0;

protected:
    ~IAutomationLaneControls() = default;
};

// The lane's controls, or none when the lane does not offer them.
IAutomationLaneControls* LaneControls(IAutomationLane* lane);
