// Automation edits of a track: showing the lanes, playback and recording with
// the transport, envelope points with undo records, applying those records,
// and automation that follows dragged clips.
#include "CAutomationUndo.h"
#include "CTrack.h"
#include "AutomationServices.h"
#include "IAutomationLane.h"
#include "ITrackViews.h"
#include "TrackServices.h"

#include "CProject.h"

#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "tonehub/tempo/TempoEnvelope.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kRedundantTolerance = 1e-5;

bool ProjectIsLoading()
{
    return Tracks().projectServices != nullptr && Tracks().projectServices->IsLoading();
}

TEnvPointInfo MakeInfo(const CTrack& track, const TAutomationTarget& target, const CTrackEnvelopePoint* point)
{
    TEnvPointInfo info;
    info.ownerTrackID = track.GetTrackID();
    info.type = target.type;
    info.effectIndex = target.effectIndex;
    info.parameter = target.parameter;
    info.SetPoint(point);
    return info;
}

double WholeUnits(double x) { return std::trunc(x + 0.5); }
}

// ---- showing the lanes ----

void CTrack::ShowAutomation(bool show, bool withUndo, bool newSet)
{
    if (show == automationShown)
        return;
    if (withUndo)
        SnapshotState();
    automationShown = show;
    int height = headerFrame != nullptr ? headerFrame->getHeight() : 0;
    if (show)
    {
        const int lanesHeight = GetAutomationLanesHeight();
        int shown = 0;
        int firstHeight = 0;
        for (std::size_t i = 0; i < automationLanes.size(); ++i)
        {
            IAutomationLane* lane = automationLanes[i];
            if (lane->GetBodyView() != nullptr)
            {
                CTrackEnvelope* envelope = GetAutomationEnvelope(lane->GetTarget(), true);
                lane->AttachEnvelope(envelope);
            }
            if (i == 0 && AutomationInBody())
                continue;
            if (shown == 0)
                firstHeight = std::max(50, lane->GetHeight());
            ++shown;
        }
        if (firstHeight > 0 && shown > 0 && height > 0)
            automationShare = static_cast<double>(shown * firstHeight) / (height + shown * firstHeight);
        height += lanesHeight;
    }
    else
    {
        height -= GetAutomationLanesHeight();
    }
    if (Tracks().trackList != nullptr)
        Tracks().trackList->ResizeTrack(trackNumber, height, true, withUndo, true, -1);
    UpdateColors(false);
    UpdateAutomationButton();
    if (withUndo)
        AddStateUndo(newSet, show ? "UNDO_TrackShowAuto" : "UNDO_TrackHideAuto", 0);
    if (show)
        for (IAutomationLane* lane : automationLanes)
            lane->RefreshViews();
}

// ---- transport ----

void CTrack::OnPlaybackStarted()
{
    if (frozen)
        return;
    RefreshVolumeLock(0);
    double t = 0.0;
    if (CPCMMixer* mixer = GetCurrentMixer())
        t = mixer->GetTempoMap()->GetRealTime(mixer->GetPlaybackIndicatorTime());
    const int recordMode = Tracks().project != nullptr ? Tracks().project->GetAutomationMode() : 0;
    for (IAutomationLane* lane : automationLanes)
    {
        lane->EnableArmButton(false);
        if (!lane->IsArmed())
            continue;
        const TAutomationTarget target = lane->GetTarget();
        CAudioEffect* effect = GetAutomatedEffect(target.type, target.effectIndex);
        lane->SetRecordedEffect(effect, GetTargetEffectID(target.type, target.effectIndex) >= 0
                                            ? GetTargetEffectID(target.type, target.effectIndex)
                                            : 0);
        lane->StartPass(t, recordMode);
        // The slider that the lane records shows it (a pan slider only while locked).
        IAutomationViewControls* views = AutomationViewControls();
        if (views == nullptr)
            continue;
        if (target.type == kAutoVolume && views->HasVolumeSlider(*this))
            views->SetSliderMarks(*this, true, volumeLocked, true);
        else if (target.type == kAutoPan && panLocked && views->HasPanSlider(*this))
            views->SetSliderMarks(*this, false, true, true);
    }
    SetAutomationRecording(true);
}

void CTrack::OnPlaybackStopped()
{
    if (frozen)
        return;
    const double t = GetPlayPositionMs();
    for (IAutomationLane* lane : automationLanes)
    {
        lane->FinishSliderEdit(t);
        lane->Invalidate();
        lane->EnableArmButton(true);
    }
    if (IAutomationViewControls* views = AutomationViewControls())
    {
        if (views->HasVolumeSlider(*this))
            views->SetSliderMarks(*this, true, volumeLocked, false);
        if (views->HasPanSlider(*this))
            views->SetSliderMarks(*this, false, panLocked, false);
    }
    SetAutomationRecording(false);
    RefreshVolumeLock(1);
}

void CTrack::SetAutomationRecording(bool on)
{
    if (TrackViews() != nullptr && guiBuilt)
        TrackViews()->SetArmControlsEnabled(*this, !on);
}

CAudioEffect* CTrack::GetAutomatedEffect(int type, int effectIndex)
{
    if (type != kAutoEffect)
        return nullptr;
    CEffectChain* chain = GetEffectChain();
    if (chain == nullptr)
        return nullptr;
    return chain->GetEffect(effectIndex);
}

std::vector<TAutomationTarget> CTrack::GetAutomationTargets(bool /*flag*/) { return {}; }

// ---- points ----

int CTrack::AddOrEditEnvelopePoint(CTrackEnvelopePoint& point, const TAutomationTarget& target)
{
    CTrackEnvelope* envelope = GetAutomationEnvelope(target, false);
    if (envelope == nullptr)
        return -1;
    if (CTrackEnvelopePoint* existing = envelope->GetEnvelopePointAtTime(point.Time))
    {
        point.UniqueID = existing->UniqueID;
        std::unique_ptr<CTrackEnvelopePoint> old(existing->Clone());
        const int result = envelope->Edit(point);
        // Undo puts the first state back, redo the second.
        AddEnvelopePointUndo(2, target, old.get(), &point);
        return result;
    }
    const int index = envelope->Insert(point);
    AddEnvelopePointUndo(0, target, envelope->GetPointAtIndex(index), nullptr);
    return index;
}

bool CTrack::RemoveEnvelopePointById(std::int32_t uniqueID, const TAutomationTarget& target)
{
    if (uniqueID <= 0)
        return false;
    CTrackEnvelope* envelope = GetAutomationEnvelope(target, false);
    if (envelope == nullptr)
        return false;
    const int index = envelope->GetIndexOfPointWithUniqueID(uniqueID);
    CTrackEnvelopePoint* point = index >= 0 ? envelope->GetPointAtIndex(index) : nullptr;
    if (point == nullptr)
        return false;
    if (point->Time != 0.0)
    {
        AddEnvelopePointUndo(1, target, point, nullptr);
        return envelope->RemoveByIndex(index);
    }
    // The point at time 0 stays: it goes back to the envelope's default value.
    if (point->Value == envelope->GetStartValue())
        return true;
    std::unique_ptr<CTrackEnvelopePoint> reset(point->Clone());
    reset->Value = envelope->GetStartValue();
    AddEnvelopePointUndo(2, target, point, reset.get());
    return envelope->Edit(*reset) >= 0;
}

void CTrack::RemoveRedundantPoints(const TAutomationTarget& target)
{
    CTrackEnvelope* envelope = GetAutomationEnvelope(target, false);
    if (envelope == nullptr || envelope->GetNumPoints() < 3)
        return;
    std::vector<std::int32_t> doomed;
    const int count = envelope->GetNumPoints();
    int previous = 0;
    int middle = 1;
    for (int current = 2; current < count; ++current)
    {
        const double p = envelope->GetPointAtIndex(previous)->Value;
        const double m = envelope->GetPointAtIndex(middle)->Value;
        const double c = envelope->GetPointAtIndex(current)->Value;
        if (std::fabs(m - p) < kRedundantTolerance && std::fabs(m - c) < kRedundantTolerance)
        {
            doomed.push_back(envelope->GetPointAtIndex(middle)->UniqueID);
        }
        else
        {
            // A step at the very end: the last point repeats the middle one.
            if (current == count - 1 && std::fabs(m - p) >= kRedundantTolerance && m == c)
                doomed.push_back(envelope->GetPointAtIndex(current)->UniqueID);
            previous = middle;
        }
        middle = current;
    }
    for (std::int32_t id : doomed)
        RemoveEnvelopePointById(id, target);
}

// ---- undo records ----

bool CTrack::AddEnvelopePointUndo(int recordKind, const TAutomationTarget& target, const CTrackEnvelopePoint* point,
                                  const CTrackEnvelopePoint* oldPoint)
{
    if (recordKind < 0 || recordKind > 2 || ProjectIsLoading())
        return false;
    CUndoMgr& undo = TrackUndoManager();
    if (recordKind == 0)
    {
        CAutomationUndo record(0, MakeInfo(*this, target, point));
        undo.AddUndoNode(record);
    }
    else if (recordKind == 1)
    {
        TEnvPointInfo info = MakeInfo(*this, target, point);
        info.edited = true;
        CAutomationUndo record(1, std::move(info));
        undo.AddUndoNode(record);
    }
    else
    {
        CAutomationUndo record(2, MakeInfo(*this, target, point), MakeInfo(*this, target, oldPoint));
        undo.AddUndoNode(record);
    }
    UpdateAutomationButton();
    return true;
}

bool CTrack::AddLaneUndo(int recordKind, double time, double value, double newTime, double newValue, int laneIndex,
                         bool editedFlag, std::int32_t uniqueID)
{
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    if (lane == nullptr || ProjectIsLoading())
        return false;
    const TAutomationTarget target = lane->GetTarget();
    auto pointAt = [&](double t, double v) {
        CTrackEnvelopePoint point;
        CTrackEnvelope* envelope = lane->GetEnvelope();
        if (envelope != nullptr)
            if (CTrackEnvelopePoint* found = envelope->GetEnvelopePointAtTime(t))
                point = *found;
        if (point.UniqueID < 0)
        {
            point.Time = t;
            point.Value = v;
            point.UniqueID = uniqueID;
        }
        return point;
    };
    auto info = [&](const CTrackEnvelopePoint& point, bool armed) {
        TEnvPointInfo record = MakeInfo(*this, target, &point);
        record.laneIndex = laneIndex;
        record.laneID = lane->GetLaneID();
        record.armed = armed;
        record.edited = editedFlag;
        record.sendReaderType = target.type == kAutoSend ? GetSendLaneTapPoint(laneIndex) : 0;
        return record;
    };
    CUndoMgr& undo = TrackUndoManager();
    const CTrackEnvelopePoint point = pointAt(time, value);
    switch (recordKind)
    {
    case 0:
    case 11:
    {
        CAutomationUndo record(recordKind, info(point, lane->IsArmed()));
        undo.AddUndoNode(record);
        break;
    }
    case 1:
    {
        // A removed tempo point that carried a tempo marker's tempo changes that marker.
        if (target.type == kAutoTempo && time > 0.0)
            if (auto* tempo = dynamic_cast<CTempoTrackEnvelopePoint*>(
                    lane->GetEnvelope() != nullptr ? lane->GetEnvelope()->GetEnvelopePointAtTime(time) : nullptr);
                tempo != nullptr && tempo->IsMarkerPoint)
                if (IAutomationServices* services = AutomationServices())
                    services->UpdateTempoMarker(tempo->MarkerID);
        TEnvPointInfo removed = info(point, lane->IsArmed());
        removed.edited = true;
        CAutomationUndo record(1, std::move(removed));
        undo.AddUndoNode(record);
        break;
    }
    case 2:
    {
        CTrackEnvelopePoint changed = point;
        changed.Time = newTime;
        changed.Value = newValue;
        CAutomationUndo record(2, info(point, lane->IsArmed()), info(changed, lane->IsArmed()));
        undo.AddUndoNode(record);
        break;
    }
    case 5:
    case 6:
    {
        CAutomationUndo record(recordKind, info(point, lane->IsArmed()), info(point, lane->IsArmed()));
        undo.AddUndoNode(record);
        break;
    }
    case 7:
    case 8:
    {
        CAutomationUndo record(recordKind, info(point, recordKind == 8), info(point, recordKind == 7));
        undo.AddUndoNode(record);
        break;
    }
    default:
        return false;
    }
    UpdateAutomationButton();
    return true;
}

bool CTrack::AddTargetedPointUndo(int recordKind, const TAutomationTarget& target, std::int32_t laneID,
                                  const CTrackEnvelopePoint* point, const CTrackEnvelopePoint* otherPoint,
                                  int sendTapPoint, bool editedFlag)
{
    if (recordKind < 0 || recordKind > 11 || ProjectIsLoading())
        return false;
    auto info = [&](const CTrackEnvelopePoint* p) {
        TEnvPointInfo record = MakeInfo(*this, target, p);
        record.laneID = laneID;
        record.laneIndex = FindAutomationLaneIndex(laneID);
        record.edited = editedFlag;
        if (target.type == kAutoSend)
            record.sendReaderType = sendTapPoint;
        return record;
    };
    CUndoMgr& undo = TrackUndoManager();
    if (recordKind == 2)
    {
        CAutomationUndo record(2, info(point), info(otherPoint));
        undo.AddUndoNode(record);
    }
    else
    {
        CAutomationUndo record(recordKind, info(point));
        undo.AddUndoNode(record);
    }
    UpdateAutomationButton();
    return true;
}

bool CTrack::AddAutomationUndo(int recordKind, const TEnvPointInfo& record)
{
    // 0 added, 1 removed, 3 a lane's state (its target, kept in both copies).
    if (recordKind < 0 || recordKind > 3 || recordKind == 2)
        return false;
    if (recordKind == 3)
    {
        CAutomationUndo stateRecord(3, record, record);
        TrackUndoManager().AddUndoNode(stateRecord);
        UpdateAutomationButton();
        return true;
    }
    CAutomationUndo undoRecord(recordKind, record);
    TrackUndoManager().AddUndoNode(undoRecord);
    UpdateAutomationButton();
    return true;
}

bool CTrack::AddAutomationChangeUndo(int recordKind, const TEnvPointInfo& record, const TEnvPointInfo& other)
{
    if (recordKind < 0 || recordKind > 2)
        return false;
    CAutomationUndo undoRecord(recordKind, record, other);
    TrackUndoManager().AddUndoNode(undoRecord);
    UpdateAutomationButton();
    return true;
}

bool CTrack::ApplyAutomationUndo(int recordKind, const TEnvPointInfo& record, const TEnvPointInfo& other)
{
    const TAutomationTarget target{record.type, record.effectIndex, record.parameter};
    switch (recordKind)
    {
    case 0:
    case 1:
    case 2:
    {
        IAutomationServices* services = AutomationServices();
        if (services != nullptr)
            services->ClearAutomationSelection();
        CTrackEnvelope* envelope = GetAutomationEnvelope(target, recordKind != 1);
        if (envelope == nullptr)
            return true;
        const bool tempo = target.type == kAutoTempo && services != nullptr;
        if (tempo)
            services->BeginTempoEdit();
        if (recordKind == 0 && record.point != nullptr)
        {
            CTrackEnvelopePoint point = *record.point;
            if (point.Time == 0.0)
                if (CTrackEnvelopePoint* first = envelope->GetEnvelopePointAtTime(0.0))
                    envelope->RemoveByIndex(envelope->GetIndexOfPointWithUniqueID(first->UniqueID));
            envelope->Insert(point);
        }
        else if (recordKind == 1 && record.point != nullptr)
        {
            const int index = envelope->GetIndexOfPointWithUniqueID(record.point->UniqueID);
            if (index >= 0)
                envelope->RemoveByIndex(index);
        }
        else if (recordKind == 2 && record.point != nullptr)
        {
            int index = -1;
            if (other.point != nullptr)
                index = other.point->Time == 0.0 ? 0 : envelope->GetIndexOfPointWithUniqueID(other.point->UniqueID);
            if (index >= 0 && index < envelope->GetNumPoints())
                envelope->RemoveByIndex(index);
            CTrackEnvelopePoint point = *record.point;
            envelope->Insert(point);
        }
        envelope->SetEdited(record.edited);
        if (!(!automationShown && HasClipBody()))
        {
            for (IAutomationLane* lane : automationLanes)
                if (lane->GetEnvelope() == envelope)
                {
                    automationRefreshPending = true;
                    lane->Invalidate();
                }
            UpdateAutomationButton();
        }
        if (tempo)
        {
            services->SyncWithTempoMap();
            services->EndTempoEdit();
        }
        return true;
    }
    case 3:
        SetAutomationLaneTarget(FindAutomationLaneIndex(record.laneID),
                                {other.type, other.effectIndex, other.parameter}, false);
        return true;
    case 4:
        SetSendLaneTapPoint(record.sendReaderType, FindAutomationLaneIndex(record.laneID), true);
        return true;
    case 5:
    {
        std::int32_t after = -1;
        if (record.laneIndex > 0 && record.laneIndex - 1 < GetAutomationLaneCount())
            after = automationLanes[static_cast<std::size_t>(record.laneIndex - 1)]->GetLaneID();
        IAutomationLane* lane = AddAutomationLaneAfter(after, record.laneID, true, false);
        if (lane != nullptr)
        {
            lane->SetTarget(target);
            lane->SetLaneID(record.laneID);
            lane->SetArmed(record.armed);
            SetAutomationLaneTarget(FindAutomationLaneIndex(record.laneID), target, false);
            lane->RefreshViews();
        }
        return true;
    }
    case 6:
        DeleteRemovedLanes();
        RemoveAutomationLane(record.laneID, false);
        SendNotification(1013, this);
        return true;
    case 7:
    case 8:
        SetAutomationLaneArm(record.laneID, recordKind == 7, false);
        return true;
    case 9:
        if (CAudioEffect* effect = GetAutomatedEffect(record.type, record.effectIndex))
            effect->SetRecordAllAutomationMode(record.flag);
        return true;
    case 10:
        if (record.flag)
            if (CTrackEnvelope* envelope = GetAutomationEnvelope(target, false))
                DeleteEnvelope(envelope);
        return true;
    case 11:
        if (CTrackEnvelope* envelope = GetAutomationEnvelope(target, true))
            envelope->SetEdited(record.edited);
        return true;
    default:
        return true;
    }
}

// ---- automation that follows dragged clips ----

void CTrack::AddDirtyRange(double start, double end)
{
    TDirtyRange range{WholeUnits(start), WholeUnits(end)};
    if (range.end < range.start)
        range.end = range.start;
    for (auto it = dirtyRanges.begin(); it != dirtyRanges.end();)
    {
        if (it->start < range.end && it->end > range.start)
        {
            range.start = std::min(range.start, it->start);
            range.end = std::max(range.end, it->end);
            it = dirtyRanges.erase(it);
        }
        else
        {
            ++it;
        }
    }
    dirtyRanges.push_back(range);
    dirtyRangesApplied = false;
}

void CTrack::PreviewDirtyRanges(double offset)
{
    if (!dirtyRangesApplied)
    {
        std::sort(dirtyRanges.begin(), dirtyRanges.end(),
                  [](const TDirtyRange& a, const TDirtyRange& b) { return a.start < b.start; });
        dirtyRangesApplied = true;
    }
    for (IAutomationLane* lane : automationLanes)
    {
        if (lane->GetTarget().type == kAutoTempo)
            continue;
        for (const TDirtyRange& range : dirtyRanges)
            lane->SetHighlightedSpan(range.start, range.end, offset);
    }
}

void CTrack::CommitAutomationMove(double offset, bool flag, bool useFilter)
{
    std::vector<TAutomationTarget> filter;
    std::vector<CTrackEnvelope*> seen;
    for (IAutomationLane* lane : automationLanes)
    {
        CTrackEnvelope* envelope = lane->GetEnvelope();
        if (std::find(seen.begin(), seen.end(), envelope) == seen.end())
        {
            seen.push_back(envelope);
            filter.push_back(lane->GetTarget());
        }
        lane->SetHighlightedSpan(-1.0, -1.0, 0.0);
    }
    const std::vector<TDirtyRange> ranges = dirtyRanges;
    MoveAutomationInRanges(ranges, offset, flag, useFilter ? &filter : nullptr, true);
    dirtyRanges.clear();
}

void CTrack::MoveAutomationRange(const TDirtyRange& range, double offset, bool flag,
                                 const std::vector<TAutomationTarget>* filter)
{
    dirtyRanges = {range};
    const std::vector<TDirtyRange> ranges = dirtyRanges;
    MoveAutomationInRanges(ranges, offset, flag, filter, false);
    dirtyRanges.clear();
}

void CTrack::MoveAutomationInRanges(const std::vector<TDirtyRange>& ranges, double offset, bool flag,
                                    const std::vector<TAutomationTarget>* filter, bool skipTempo)
{
    if (offset == 0.0)
        return;
    const std::vector<TAutomationTarget> targets = GetAutomationTargets(flag);
    // Moving right, the rightmost range goes first so none lands on one not yet moved.
    std::vector<TDirtyRange> order = ranges;
    if (offset > 0)
        std::reverse(order.begin(), order.end());
    auto destinationOf = [offset](const TDirtyRange& range) {
        return std::max(std::trunc(range.start + offset + 0.5), 0.0);
    };
    std::vector<TAutomationTarget> moved;
    for (const TDirtyRange& range : order)
        for (const TAutomationTarget& target : targets)
        {
            if (skipTempo && target.type == kAutoTempo)
                continue;
            if (filter != nullptr && std::find(filter->begin(), filter->end(), target) == filter->end())
                continue;
            CTrackEnvelope* envelope = GetAutomationEnvelope(target, false);
            if (envelope == nullptr)
                continue;
            if (automationMover)
                automationMover(*this, target, envelope, range.start, range.end, destinationOf(range), flag);
            if (std::find(moved.begin(), moved.end(), target) == moved.end())
                moved.push_back(target);
        }
    // The selection follows: each range's old span on the moved lanes gives way to the moved span.
    IAutomationServices* services = AutomationServices();
    if (services == nullptr)
        return;
    for (const TDirtyRange& range : order)
        for (IAutomationLane* lane : automationLanes)
        {
            const TAutomationTarget target = lane != nullptr ? lane->GetTarget() : TAutomationTarget{};
            if (lane == nullptr || (skipTempo && target.type == kAutoTempo) ||
                std::find(moved.begin(), moved.end(), target) == moved.end())
                continue;
            services->MoveSelectedSpan(*this, target, range.start, range.end, destinationOf(range));
        }
    services->UpdateSelectionOverlays();
}
