#include "CAutomationLaneRecorder.h"

#include "fileutil/Log.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <cmath>

namespace
{
bool IsSet(double t) { return t != kNoRecordTime; }
} // namespace

CAutomationLaneRecorder::CAutomationLaneRecorder(IAutomationRecordingHost& host_) : host(host_) {}

// ---- change records --------------------------------------------------------------

void CAutomationLaneRecorder::Record(int kind, const CTrackEnvelopePoint& before, const CTrackEnvelopePoint& after)
{
    if (!host.HasTrack())
        return;
    TEnvPointChange change;
    change.recordKind = kind;
    change.before = before;
    change.after = after;
    changeRecords.push_back(change);
}

void CAutomationLaneRecorder::Flush()
{
    if (!changeRecords.empty())
        host.FlushChangeRecords(changeRecords);
    changeRecords.clear();
}

void CAutomationLaneRecorder::OnThinnedPoint(CTrackEnvelopePoint point, void* context)
{
    auto* self = static_cast<CAutomationLaneRecorder*>(context);
    self->Record(TEnvPointChange::kRemoved, point, point);
}

// ---- point operations -----------------------------------------------------------------

std::int32_t CAutomationLaneRecorder::WriteRecordedPoint(double value, double time, bool forced)
{
    CTrackEnvelope* envelope = host.GetEnvelope();
    if (envelope == nullptr)
        return -1;
    if (!forced && host.GetLeadInRemaining() > 0.0)
        return -1;
    time = std::max(time, 0.0);
    lastWrittenTime = time;
    lastWrittenValue = value;

    std::int32_t id = -1;
    int index = -1;
    {
        CSmartLock guard(envelope->GetCriticalSection());
        CTrackEnvelopePoint* at = envelope->GetLastEnvelopePointAtOrBeforeTime(time);
        if (at != nullptr && at->Time == time)
        {
            if (at->Value == value)
                return -1;
            const CTrackEnvelopePoint before = *at;
            // A fresh id: the point counts as written in this pass.
            envelope->UpdateUniqueIDForPoint(at);
            at->Value = value;
            envelope->UpdateValues();
            id = at->UniqueID;
            index = envelope->GetIndexOfPointWithUniqueID(id);
            Record(TEnvPointChange::kChanged, before, *at);
        }
        else
        {
            index = envelope->Insert(time, value, TrackEnvLineLinear, 0.5, 0.5, -1);
            const CTrackEnvelopePoint* added = envelope->GetPointAtIndex(index);
            if (added == nullptr)
                return -1;
            id = added->UniqueID;
            Record(TEnvPointChange::kAdded, *added, *added);
        }
    }
    if (firstWrittenIndex == -1)
        firstWrittenIndex = index;
    host.RepaintBody();
    if (host.HasTrack())
        host.RepaintSameTargetLanes();
    lastTime = time;
    return id;
}

void CAutomationLaneRecorder::InsertPointAtTime(double time)
{
    CTrackEnvelope* envelope = host.GetEnvelope();
    if (envelope == nullptr)
        return;
    SetPointValueAtTime(time, envelope->GetValueAtRealTimeOffset(time));
}

bool CAutomationLaneRecorder::SetPointValueAtTime(double time, double value, CTrackEnvelopePoint* result)
{
    CTrackEnvelope* envelope = host.GetEnvelope();
    if (envelope == nullptr)
        return false;
    CSmartLock guard(envelope->GetCriticalSection());
    CTrackEnvelopePoint* at = envelope->GetEnvelopePointAtTime(time);
    if (at != nullptr && at->Time == time)
    {
        if (at->Value != value)
        {
            const CTrackEnvelopePoint before = *at;
            at->Value = envelope->IsDiscreteEnvelope() ? envelope->TranslateValueToDiscreteValue(value) : value;
            envelope->UpdateValues();
            Record(TEnvPointChange::kChanged, before, *at);
        }
        if (result != nullptr)
            *result = *at;
        return false;
    }
    const int index = envelope->Insert(time, value, TrackEnvLineLinear, 0.5, 0.5, -1);
    const CTrackEnvelopePoint* added = envelope->GetPointAtIndex(index);
    if (added == nullptr)
        return false;
    Record(TEnvPointChange::kAdded, *added, *added);
    if (result != nullptr)
        *result = *added;
    return true;
}

bool CAutomationLaneRecorder::RemovePointByID(std::int32_t id)
{
    CTrackEnvelope* envelope = host.GetEnvelope();
    if (envelope == nullptr)
        return false;
    CSmartLock guard(envelope->GetCriticalSection());
    const int index = envelope->GetIndexOfPointWithUniqueID(id);
    const CTrackEnvelopePoint* point = envelope->GetPointAtIndex(index);
    if (point == nullptr)
        return false;
    const CTrackEnvelopePoint removed = *point;
    if (!envelope->RemoveByIndex(index))
        return false;
    Record(TEnvPointChange::kRemoved, removed, removed);
    return true;
}

// ---- a pass --------------------------------------------------------------------------

void CAutomationLaneRecorder::BeginRecordingPass(double time, int mode_)
{
    CSmartLock guard(&laneLock);
    sliderState = 0;
    lastDownTime = lastUpTime = kNoRecordTime;
    startTime = time;
    mode = mode_;
    recording = true;
    host.SetBodyRecording(true);

    scanIndex = 0;
    lastWrittenTime = maxTime = minTime = kNoRecordTime;
    lastWrittenValue = 0.0;
    firstWrittenIndex = -1;
    writtenCount = 0;
    startPointID = -1;
    wentBack = passedStart = guardPending = false;
    savedEnvelope.reset();
    changeRecords.clear();

    CTrackEnvelope* envelope = host.GetEnvelope();
    if (envelope != nullptr)
    {
        CSmartLock envelopeGuard(envelope->GetCriticalSection());
        firstNewID = envelope->GetNextID(false);
        savedEnvelope = std::make_unique<CTrackEnvelope>(*envelope, false);
        tolerance = 0.07 * std::fabs(envelope->GetMaxValue() - envelope->GetMinValue());
    }
    else
        tolerance = 0.07;

    if (mode == kAutoRecordOverwrite)
        maxTime = minTime = writeStart = time;
    else
        writeStart = kNoRecordTime;
    lastTime = time;
    host.UpdateLockButton();

    if (mode == kAutoRecordOverwrite && envelope != nullptr)
    {
        double value = 0.0;
        if (envelope->GetCustomFlag() || !host.GetControlValue(value))
            value = envelope->GetValueAtRealTimeOffset(time);
        if (!envelope->IsDiscreteEnvelope())
            startPointID = WriteRecordedPoint(value, time, true);
    }
}

void CAutomationLaneRecorder::JumpedBack()
{
    wentBack = true;
    scanIndex = 0;
    if (CTrackEnvelope* envelope = host.GetEnvelope())
        firstNewID = envelope->GetNextID(false);
}

void CAutomationLaneRecorder::ExtendRecordedRange(double time)
{
    if (IsSet(maxTime))
        maxTime = std::max(maxTime, time);
    if (IsSet(minTime))
        minTime = std::min(minTime, time);
    if (passedStart && lastTime > time + 1.0)
        JumpedBack();
}

void CAutomationLaneRecorder::OnSliderMoveDuringRecording(double value, double time)
{
    const bool unchanged =
        value == lastWrittenValue && lastWrittenTime <= time && time <= lastWrittenTime + 2.0;
    if (time < 0.0 || !recording)
        return;
    if (sliderState == 2 && unchanged)
        return;
    if (sliderState == 0 || sliderState == 2)
    {
        sliderState = 1;
        OnSliderDownDuringRecording(time);
    }
    if (IsSet(startTime) && time >= startTime)
        passedStart = true;
    CTrackEnvelope* envelope = host.GetEnvelope();
    if (unchanged || !host.HasBody() || envelope == nullptr)
        return;

    maxTime = IsSet(maxTime) ? std::max(maxTime, time) : time;
    minTime = IsSet(minTime) ? std::min(minTime, time) : time;
    // A jump back of the play position (loop playback): what the previous
    // cycle wrote counts as old from now on.
    if (IsSet(lastTime) && passedStart && time + 1.0 < lastTime)
        JumpedBack();
    if (host.GetLeadInRemaining() > 0.0)
        return;

    const bool continuous = !envelope->IsDiscreteEnvelope();
    if (!IsSet(writeStart))
    {
        writeStart = time;
        if (time > 0.0 && continuous)
        {
            const double before = envelope->GetValueAtRealTimeOffset(time - 1.0);
            if (before != value)
                startPointID = WriteRecordedPoint(before, time - 1.0, true);
        }
    }
    RemoveOverwrittenPoints(time, true);
    if (continuous)
    {
        const CTrackEnvelopePoint* last = envelope->GetLastEnvelopePointAtOrBeforeTime(time - 1.0);
        if (last != nullptr && last->Time < time - 1.0 && last->Time <= time - 100.0)
            WriteRecordedPoint(last->Value, time - 1.0, false);
        GuardNextSavedPoint(time);
    }
    if (WriteRecordedPoint(value, time, false) >= 0)
        ++writtenCount;
}

void CAutomationLaneRecorder::OnSliderDownDuringRecording(double time)
{
    sliderState = 1;
    lastDownTime = time;
    if (IsSet(lastUpTime))
    {
        ExtendRecordedRange(time);
        lastUpTime = kNoRecordTime;
        lastTime = time;
        if (time > startTime)
            InsertPointAtTime(time - 1.0);
    }
    GuardNextSavedPoint(time);
}

void CAutomationLaneRecorder::OnSliderUpDuringRecording(double time)
{
    LogFmtA("CAutomationLane::OnSliderUpDuringRecording: time %7.2lf", time);
    lastUpTime = time;
    sliderState = 2;
    if (mode == kAutoRecordTouch)
    {
        if (guardPending)
        {
            RemovePointByID(guardPoint.UniqueID);
            guardPending = false;
        }
        CTrackEnvelope* envelope = host.GetEnvelope();
        const CTrackEnvelopePoint* held =
            envelope != nullptr ? envelope->GetLastEnvelopePointAtOrBeforeTime(time) : nullptr;
        if (held != nullptr)
        {
            SetPointValueAtTime(time, held->Value);
            RestoreAfterRelease(time);
        }
    }
    host.RepaintBody();
}

const CTrackEnvelopePoint* CAutomationLaneRecorder::NextSavedPoint(double time) const
{
    CTrackEnvelope* envelope = const_cast<IAutomationRecordingHost&>(host).GetEnvelope();
    if (envelope != nullptr && wentBack && time < maxTime)
    {
        const CTrackEnvelopePoint* live = envelope->GetNextEnvelopePointAfterTime(time);
        if (live != nullptr && live->Time <= maxTime)
            return live;
    }
    return savedEnvelope ? savedEnvelope->GetNextEnvelopePointAfterTime(time) : nullptr;
}

void CAutomationLaneRecorder::RestoreAfterRelease(double time)
{
    CTrackEnvelope* envelope = host.GetEnvelope();
    if (envelope == nullptr)
        return;
    double value;
    const CTrackEnvelopePoint* live = wentBack && time < maxTime ? envelope->GetNextEnvelopePointAfterTime(time)
                                                                 : nullptr;
    if (live != nullptr && live->Time <= maxTime)
        value = envelope->GetValueAtRealTimeOffset(time + 1.0);
    else if (savedEnvelope && savedEnvelope->GetNextEnvelopePointAfterTime(time) != nullptr)
        value = savedEnvelope->GetValueAtRealTimeOffset(time + 1.0);
    else
        return;
    SetPointValueAtTime(time + 1.0, value);
}

void CAutomationLaneRecorder::RemoveOverwrittenPoints(double time, bool removeAtTime)
{
    if (!recording || !IsSet(writeStart))
        return;
    if (mode == kAutoRecordTouch && sliderState == 2)
        return;
    ExtendRecordedRange(time);
    if (time < startTime && !wentBack)
        return;
    if (time >= startTime)
        passedStart = true;
    CTrackEnvelope* envelope = host.GetEnvelope();
    if (envelope == nullptr)
        return;

    int removed = 0;
    {
        CSmartLock guard(envelope->GetCriticalSection());
        int i = std::max(scanIndex, 0);
        while (i < envelope->GetNumPoints())
        {
            const CTrackEnvelopePoint* point = envelope->GetPointAtIndex(i);
            if (point->Time > time + 100.0)
            {
                scanIndex = i;
                break;
            }
            if (i == 0)
            {
                ++i;
                continue;
            }
            const bool inTouchRange = mode != kAutoRecordTouch || !IsSet(minTime) || point->Time >= minTime;
            const bool isGuard = guardPending && point->UniqueID == guardPoint.UniqueID;
            const bool old = point->UniqueID < firstNewID && point->Time >= lastTime;
            if (inTouchRange && (old || (removeAtTime && point->Time == time) || isGuard))
            {
                const CTrackEnvelopePoint copy = *point;
                envelope->RemoveByIndex(i);
                Record(TEnvPointChange::kRemoved, copy, copy);
                if (isGuard)
                    guardPending = false;
                ++removed;
                continue;
            }
            ++i;
        }
    }
    if (removed > 0)
    {
        GuardNextSavedPoint(time + 100.0);
        host.RepaintBody();
        if (host.HasTrack())
            host.RepaintSameTargetLanes();
    }
    lastTime = time;
}

void CAutomationLaneRecorder::GuardNextSavedPoint(double time)
{
    CSmartLock guard(&laneLock);
    CTrackEnvelope* envelope = host.GetEnvelope();
    if (envelope == nullptr || envelope->IsDiscreteEnvelope())
        return;
    if (guardPending)
    {
        RemovePointByID(guardPoint.UniqueID);
        guardPending = false;
    }
    const CTrackEnvelopePoint* next = NextSavedPoint(time);
    if (next == nullptr)
        return;
    const double holdUntil = next->Time - 1.0;
    if (!(time < holdUntil))
        return;
    const CTrackEnvelopePoint* held = envelope->GetLastEnvelopePointAtOrBeforeTime(time);
    if (held == nullptr)
        return;
    CTrackEnvelopePoint made;
    if (SetPointValueAtTime(holdUntil, held->Value, &made))
    {
        guardPending = true;
        guardPoint = made;
    }
}

void CAutomationLaneRecorder::FinishRecordingPass(double time)
{
    CSmartLock guard(&laneLock);
    if (!recording)
        return;
    recording = false;
    host.SetBodyRecording(false);
    if (time == kNoRecordTime)
    {
        savedEnvelope.reset();
        Flush();
        host.RepaintBody();
        return;
    }

    if (sliderState == 1)
        OnSliderUpDuringRecording(time);
    if (mode == kAutoRecordOverwrite)
    {
        InsertPointAtTime(time);
        if (guardPending)
        {
            RemovePointByID(guardPoint.UniqueID);
            guardPending = false;
        }
        RestoreAfterRelease(time);
        host.RepaintBody();
    }
    host.UpdateLockButton();

    CTrackEnvelope* envelope = host.GetEnvelope();
    if (IsSet(writeStart) && passedStart && envelope != nullptr)
    {
        const double from = IsSet(minTime) ? std::min(minTime, writeStart) : writeStart;
        const double to = IsSet(maxTime) ? std::max(maxTime, time) : time;
        envelope->DeleteRedundantPoints(from, to, tolerance, &CAutomationLaneRecorder::OnThinnedPoint, this);
    }
    guardPending = false;
    savedEnvelope.reset();
    Flush();
}
