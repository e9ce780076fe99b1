// The recording passes of one automation lane: Overwrite writes from the start
// of the pass to the stop, Touch only while the control is held and then
// returns to the automation that was there before. Old points the play
// position passes are removed, a hold point stands just before the next old
// point, and the written stretch is thinned at the end. Every change becomes a
// change record that the lane hands to its track as undo entries.
#pragma once

#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CLock.h"

#include <cstdint>
#include <memory>
#include <vector>

// "No time" / "no value" while recording.
constexpr double kNoRecordTime = -10000.0;

enum TAutomationRecordMode : std::int32_t
{
    kAutoRecordOverwrite = 0,
    kAutoRecordTouch = 1,
};

// One change of a lane's envelope: 0 point added, 1 point removed, 2 point
// changed (before, after), 3 lane state.
struct TEnvPointChange
{
    enum Kind : std::int32_t
    {
        kAdded = 0,
        kRemoved = 1,
        kChanged = 2,
        kLaneState = 3,
    };
    std::int32_t recordKind = kAdded;
    CTrackEnvelopePoint before;
    CTrackEnvelopePoint after;
};

// What a recording pass asks of its lane and the lane's track.
class IAutomationRecordingHost
{
public:
    virtual CTrackEnvelope* GetEnvelope() = 0;
    virtual bool HasBody() const = 0;
    // Changes are recorded only for a lane with a track.
    virtual bool HasTrack() const = 0;
    // The control's present value (volume fader, pan slider, send knob);
    // false for other targets or a locked envelope.
    virtual bool GetControlValue(double& value) = 0;
    // The count-in still to run (ms, real time); 0 when none.
    virtual double GetLeadInRemaining() = 0;
    virtual void SetBodyRecording(bool recording) = 0;
    virtual void RepaintBody() = 0;
    virtual void RepaintSameTargetLanes() = 0;
    virtual void UpdateLockButton() = 0;
    // Hands the records over as undo entries (the list is emptied after).
    virtual void FlushChangeRecords(std::vector<TEnvPointChange>& records) = 0;

protected:
    ~IAutomationRecordingHost() = default;
};

class CAutomationLaneRecorder
{
public:
    explicit CAutomationLaneRecorder(IAutomationRecordingHost& host);

    void BeginRecordingPass(double time, int mode);
    void OnSliderDownDuringRecording(double time);
    void OnSliderMoveDuringRecording(double value, double time);
    void OnSliderUpDuringRecording(double time);
    // kNoRecordTime cancels: the points written so far stay.
    void FinishRecordingPass(double time);

    bool IsRecording() const { return recording; }
    int GetMode() const { return mode; }
    int GetWrittenCount() const { return writtenCount; }
    std::int32_t GetStartPointID() const { return startPointID; }
    bool HasGuardPoint() const { return guardPending; }
    const std::vector<TEnvPointChange>& GetChangeRecords() const { return changeRecords; }

    // Point operations with change records (lane point operations).
    std::int32_t WriteRecordedPoint(double value, double time, bool forced);
    // A point at time with the envelope's value there.
    void InsertPointAtTime(double time);
    // Changes the point at time, or inserts one; true when inserted.
    bool SetPointValueAtTime(double time, double value, CTrackEnvelopePoint* result = nullptr);
    bool RemovePointByID(std::int32_t id);

private:
    void RemoveOverwrittenPoints(double time, bool removeAtTime);
    void GuardNextSavedPoint(double time);
    void RestoreAfterRelease(double time);
    void ExtendRecordedRange(double time);
    void JumpedBack();
    // The next point after time to hold the value up to: from the live
    // envelope inside a range rewritten after a jump back, else the saved one.
    const CTrackEnvelopePoint* NextSavedPoint(double time) const;
    void Record(int kind, const CTrackEnvelopePoint& before, const CTrackEnvelopePoint& after);
    void Flush();
    static void OnThinnedPoint(CTrackEnvelopePoint point, void* context);

    IAutomationRecordingHost& host;
    CLock laneLock;
    bool recording = false;
    int mode = kAutoRecordOverwrite;
    double startTime = kNoRecordTime;
    double writeStart = kNoRecordTime;
    double lastTime = kNoRecordTime;
    double maxTime = kNoRecordTime;
    double minTime = kNoRecordTime;
    int scanIndex = 0;
    std::int32_t firstNewID = 0;
    double lastWrittenTime = kNoRecordTime;
    double lastWrittenValue = 0.0;
    int firstWrittenIndex = -1;
    double tolerance = 0.07;
    int writtenCount = 0;
    std::int32_t startPointID = -1;
    bool wentBack = false;
    bool passedStart = false;
    int sliderState = 0; // 0 idle, 1 touched, 2 released
    double lastDownTime = kNoRecordTime;
    double lastUpTime = kNoRecordTime;
    std::unique_ptr<CTrackEnvelope> savedEnvelope;
    bool guardPending = false;
    CTrackEnvelopePoint guardPoint;
    std::vector<TEnvPointChange> changeRecords;
};
