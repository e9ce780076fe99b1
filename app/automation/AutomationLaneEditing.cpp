// The lane body's point operations (with undo entries through the track and
// the tempo-edit bracket on the tempo lane) and its mouse gestures.
#include "AutomationLaneBody.h"

#include "CAutomationLane.h"
#include "CurveSplit.h"
#include "TAutomationSelection.h"

#include "CTrack.h"
#include "TrackServices.h"
#include "fileutil/Log.h"
#include "tonehub/tempo/TempoEnvelope.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cmath>

namespace
{
void OpenUndoSet(const char* key)
{
    char text[256] = {};
    MyLoadString(key, text, sizeof text);
    TrackUndoManager().NextUndoSet(text);
}


bool SamePoint(const CTrackEnvelopePoint& a, const CTrackEnvelopePoint& b)
{
    return a.Time == b.Time && a.Value == b.Value && a.LineType == b.LineType && a.PivotY == b.PivotY &&
           a.PivotX == b.PivotX;
}
} // namespace

int LaneModifierFlags(const juce::ModifierKeys& m)
{
    return (m.isShiftDown() ? kLaneShift : 0) | (m.isCtrlDown() ? kLaneCtrl : 0) | (m.isAltDown() ? kLaneAlt : 0);
}

IAutomationEditProject*& AutomationEditProject()
{
    static IAutomationEditProject* project = nullptr;
    return project;
}

// ---- undo and the tempo bracket -------------------------------------------------------

void CAutomationBody::RecordPointUndo(int kind, const CTrackEnvelopePoint& before, const CTrackEnvelopePoint* after)
{
    if (track == nullptr || lane == nullptr)
        return;
    const TAutomationTarget target = track->CurrentTargetOf(lane);
    const int laneIndex = track->FindAutomationLaneIndex(lane->GetLaneID());
    const int tap = target.type == kAutoSend ? track->GetSendLaneTapPoint(laneIndex) : kSendNone;
    track->AddTargetedPointUndo(kind, target, lane->GetLaneID(), &before, after, tap,
                                envelope != nullptr && envelope->HasBeenEdited());
}

void CAutomationBody::OpenEditSet(const char* key)
{
    OpenUndoSet(key);
    // Before the first edit of an untouched envelope its state is kept, so
    // that undo makes it untouched again.
    if (envelope != nullptr && !envelope->HasBeenEdited())
    {
        CTrackEnvelopePoint state;
        if (const CTrackEnvelopePoint* first = envelope->GetPointAtIndex(0))
            state = *first;
        RecordPointUndo(11, state, nullptr);
    }
}

void CAutomationBody::BeginTempoEdit(bool on)
{
    if (on && laneKind == kAutoTempo)
        if (IAutomationTimeGrid* grid = AutomationTimeGrid())
            grid->BeginTempoEdit();
}

void CAutomationBody::EndTempoEdit(bool on)
{
    if (on && laneKind == kAutoTempo)
        if (IAutomationTimeGrid* grid = AutomationTimeGrid())
        {
            grid->SyncWithTempoMap();
            grid->EndTempoEdit();
        }
}

// ---- point operations ------------------------------------------------------------------

int CAutomationBody::AddPoint(double time, double value, int lineType, double pivotValue, double pivotOffset)
{
    if (envelope == nullptr)
        return -1;
    BeginTempoEdit(true);
    const int index = envelope->Insert(time, value, static_cast<TrackEnvPointLineType>(lineType), pivotValue,
                                       pivotOffset, -1);
    if (const CTrackEnvelopePoint* added = envelope->GetPointAtIndex(index))
        RecordPointUndo(0, *added, nullptr);
    LogFmtA("CAutomationBody::AddPoint ADDED @ time %0.3f. Val %g. Line type = %d. PivotOffset=%g, PivotVal=%g.  "
            "RESULT:%d\n",
            time, value, lineType, pivotOffset, pivotValue, index > 0 ? 1 : index);
    if (!dragging)
        EndTempoEdit(true);
    else if (laneKind == kAutoTempo)
        if (IAutomationTimeGrid* grid = AutomationTimeGrid())
            grid->EndTempoEdit();
    repaint();
    return index;
}

namespace
{
void ClearTempoLink(CTempoTrackEnvelopePoint& point)
{
    point.IsMarkerPoint = false;
    point.IsMarkerEndPoint = false;
    point.IsRamp = false;
    point.MarkerID = 0;
}
} // namespace

TempoEnvelope* CAutomationBody::GetTempoEnvelope() const
{
    return laneKind == kAutoTempo ? dynamic_cast<TempoEnvelope*>(envelope) : nullptr;
}

void CAutomationBody::ApplyTempoLinks(TempoEnvelope& tempo, int index, double oldTime, CTempoTrackEnvelopePoint& edited,
                                      bool unlinkPointBefore)
{
    if (!edited.IsMarkerPoint && !edited.IsMarkerEndPoint)
        return;
    if (edited.Time != oldTime)
    {
        const std::uint32_t marker = edited.MarkerID;
        ClearTempoLink(edited);
        if (!unlinkPointBefore || index < 1)
            return;
        const CTempoTrackEnvelopePoint* before = tempo.GetTempoPointAtIndex(index - 1);
        if (before == nullptr || before->MarkerID != marker || !(before->IsMarkerPoint || before->IsMarkerEndPoint))
            return;
        CTempoTrackEnvelopePoint unlinked;
        unlinked.CopyFrom(*before);
        ClearTempoLink(unlinked);
        const CTrackEnvelopePoint old = *before;
        const int result = tempo.Edit(unlinked);
        if (const CTrackEnvelopePoint* now = tempo.GetPointAtIndex(result))
            RecordPointUndo(2, old, now);
        return;
    }
    // A value edit keeps the link; close to the next linked value it takes it exactly.
    for (int i = index + 1; i < tempo.GetNumPoints(); ++i)
    {
        const CTempoTrackEnvelopePoint* next = tempo.GetTempoPointAtIndex(i);
        if (next != nullptr && (next->IsMarkerPoint || next->IsMarkerEndPoint))
        {
            if (std::fabs(next->Value - edited.Value) < 0.01)
                edited.Value = next->Value;
            break;
        }
    }
}

// Replaces the point at index by `edited` (same id); on the tempo lane the
// point keeps or loses its tempo-event link as the edit asks.
int CAutomationBody::EditPointRecord(CTrackEnvelopePoint& edited, int index, bool unlinkPointBefore, double oldTime)
{
    if (TempoEnvelope* tempo = GetTempoEnvelope())
    {
        CTempoTrackEnvelopePoint linked;
        if (const CTempoTrackEnvelopePoint* current = tempo->GetTempoPointAtIndex(index))
            linked.CopyFrom(*current);
        linked.Time = edited.Time;
        linked.Value = edited.Value;
        linked.LineType = edited.LineType;
        linked.PivotY = edited.PivotY;
        linked.PivotX = edited.PivotX;
        linked.UniqueID = edited.UniqueID;
        ApplyTempoLinks(*tempo, index, oldTime, linked, unlinkPointBefore);
        edited.Value = linked.Value;
        return tempo->Edit(linked);
    }
    return envelope->Edit(edited);
}

int CAutomationBody::EditPoint(std::int32_t uniqueID, const CTrackEnvelopePoint& newPoint)
{
    if (envelope == nullptr)
        return -1;
    const int index = envelope->GetIndexOfPointWithUniqueID(uniqueID);
    if (index < 0)
        return -1;
    const CTrackEnvelopePoint old = *envelope->GetPointAtIndex(index);
    if (SamePoint(old, newPoint))
    {
        LogFmtA("CAutomationBody::EditPoint NO CHANGE pt still @ time %0.3f, with val %f RESULT:%d\n", old.Time,
                old.Value, index);
        return index;
    }
    BeginTempoEdit(true);
    CTrackEnvelopePoint copy = old;
    copy.Time = newPoint.Time;
    copy.Value = newPoint.Value;
    copy.LineType = newPoint.LineType;
    copy.PivotY = newPoint.PivotY;
    copy.PivotX = newPoint.PivotX;
    copy.UniqueID = uniqueID;
    const int result = EditPointRecord(copy, index, false, old.Time);
    if (copy.Value != envelope->GetStartValue())
        envelope->SetEdited(true);
    if (const CTrackEnvelopePoint* now = envelope->GetPointAtIndex(result))
        RecordPointUndo(2, old, now);
    if (track != nullptr)
        track->UpdateAutomationButton();
    LogFmtA("CAutomationBody::EditPoint ADDED @ time %0.3f, with val %f and ID:%d. RESULT:%d\n", copy.Time,
            copy.Value, uniqueID, result);
    EndTempoEdit(true);
    repaint();
    return result;
}

int CAutomationBody::EditPoint(double time, double newTime, double newValue, bool recordUndo, bool forceEdited,
                               int lineType, double pivotValue, double pivotOffset, bool tempoBracket)
{
    if (envelope == nullptr)
        return -1;
    const int index = envelope->GetEnvelopePointIndexAtTime(time);
    if (index < 0)
        return -1;
    const CTrackEnvelopePoint old = *envelope->GetPointAtIndex(index);
    CTrackEnvelopePoint wanted = old;
    wanted.Time = newTime;
    wanted.Value = newValue;
    wanted.LineType = static_cast<TrackEnvPointLineType>(lineType);
    wanted.PivotY = pivotValue;
    wanted.PivotX = pivotOffset;
    if (recordUndo && !forceEdited && SamePoint(old, wanted))
        return index;
    BeginTempoEdit(tempoBracket);
    const int result = EditPointRecord(wanted, index, recordUndo, old.Time);
    if (wanted.Value != envelope->GetStartValue() || forceEdited)
        envelope->SetEdited(true);
    if (recordUndo)
        if (const CTrackEnvelopePoint* now = envelope->GetPointAtIndex(result))
            RecordPointUndo(2, old, now);
    if (track != nullptr)
        track->UpdateAutomationButton();
    LogFmtA("CAutomationBody::EditPoint ADDED @ time %0.3f, with val %f ID:%d. RESULT:%d\n", newTime, wanted.Value,
            old.UniqueID, result);
    EndTempoEdit(tempoBracket);
    repaint();
    return result;
}

bool CAutomationBody::RemovePoint(double time)
{
    if (envelope == nullptr)
        return false;
    const int index = envelope->GetEnvelopePointIndexAtTime(time);
    // Only a point standing exactly at the time is removed, and only it is recorded.
    if (index < 0)
        return false;
    BeginTempoEdit(true);
    const CTrackEnvelopePoint removed = *envelope->GetPointAtIndex(index);
    RecordPointUndo(1, removed, nullptr);
    const bool result = envelope->Remove(time);
    if (index == activePoint)
    {
        hitKind = kHitNothing;
        activePoint = -1;
    }
    LogFmtA("CAutomationBody::RemovePoint REMOVED pt @ time %0.3f RESULT:%d\n", time, result ? 1 : 0);
    EndTempoEdit(true);
    repaint();
    return result;
}

bool CAutomationBody::RemovePointByIndex(int index, bool recordUndo)
{
    if (envelope == nullptr || index < 0 || index >= envelope->GetNumPoints())
        return false;
    if (index == 0)
    {
        const CTrackEnvelopePoint* first = envelope->GetPointAtIndex(0);
        return EditPoint(first->Time, 0.0, envelope->GetStartValue(), recordUndo, false, 0, 0.5, 0.5, true) >= 0;
    }
    BeginTempoEdit(true);
    const CTrackEnvelopePoint removed = *envelope->GetPointAtIndex(index);
    if (recordUndo)
        RecordPointUndo(1, removed, nullptr);
    const bool result = envelope->RemoveByIndex(index);
    if (index == activePoint)
    {
        hitKind = kHitNothing;
        activePoint = -1;
    }
    LogFmtA("CAutomationBody::RemovePointByIndex REMOVED pt index %d with ID:%d, result:%d\n", index, removed.UniqueID,
            result ? 1 : 0);
    EndTempoEdit(true);
    repaint();
    return result;
}

int CAutomationBody::RemovePointsInRange(bool recordUndo, double start, double end)
{
    if (envelope == nullptr)
        return 0;
    // Only a negative start means the whole envelope: a clicked point is a
    // zero-length range and must act on that point alone.
    const bool whole = start < 0.0;
    if (!whole && end < start)
        end = start;
    int removed = 0;
    for (int i = envelope->GetNumPoints() - 1; i >= 1; --i)
    {
        const double t = envelope->GetPointAtIndex(i)->Time;
        if (!whole && (t < start || t > end))
            continue;
        const CTrackEnvelopePoint point = *envelope->GetPointAtIndex(i);
        if (recordUndo)
            RecordPointUndo(1, point, nullptr);
        // The tempo markers keep their tempo: their points are rebuilt below.
        TempoEnvelope* tempo = GetTempoEnvelope();
        if (tempo != nullptr ? tempo->RemoveByIndex(i, false) : envelope->RemoveByIndex(i))
            ++removed;
    }
    if ((whole || start <= 0.0) && laneKind != kAutoTempo && envelope->GetNumPoints() > 0)
    {
        const CTrackEnvelopePoint* first = envelope->GetPointAtIndex(0);
        if (first->Value != envelope->GetStartValue() || first->LineType != TrackEnvLineLinear)
            EditPoint(first->Time, 0.0, envelope->GetStartValue(), recordUndo, false, 0, 0.5, 0.5, false);
    }
    // Not edited only when the envelope is back to its default.
    if (envelope->IsDefault())
        envelope->SetEdited(false);
    // The tempo events in the range keep their tempo: their points come back.
    if (TempoEnvelope* tempo = GetTempoEnvelope())
        if (TempoMap* map = tempo->GetTempoMap())
        {
            TempoEvent event{};
            for (int i = 0; i < map->GetNumberOfTempoEvents(); ++i)
                if (map->GetTempoEvent(i, event) && event.IsTempoChange &&
                    (whole || (event.Time >= start && event.Time <= end)))
                    tempo->UpdatePtsForTempoEvent(static_cast<unsigned>(event.ID), true, true);
        }
    EndTempoEdit(true);
    if (track != nullptr)
        track->RepaintLanesOfEnvelope(envelope);
    repaint();
    return removed;
}

int CAutomationBody::InvertRange(double start, double end)
{
    if (envelope == nullptr)
        return 0;
    const bool whole = start < 0.0;
    if (!whole && end < start)
        end = start;
    const double middle = (envelope->GetMinValue() + envelope->GetMaxValue()) / 2.0;
    std::vector<CTrackEnvelopePoint> points;
    for (int i = 0; i < envelope->GetNumPoints(); ++i)
    {
        const CTrackEnvelopePoint* p = envelope->GetPointAtIndex(i);
        if (whole || (p->Time >= start && p->Time <= end))
            points.push_back(*p);
    }
    int changed = 0;
    BeginTempoEdit(true);
    for (const CTrackEnvelopePoint& p : points)
    {
        const double value = 2.0 * middle - p.Value;
        const double pivot = 1.0 - p.PivotY;
        if (value == p.Value && pivot == p.PivotY)
            continue;
        if (EditPoint(p.Time, p.Time, value, true, false, p.LineType, pivot, p.PivotX, false) >= 0)
            ++changed;
    }
    EndTempoEdit(true);
    if (track != nullptr)
        track->UpdateAutomationButton();
    repaint();
    return changed;
}

void CAutomationBody::EnableTargetAutomation()
{
    if (track == nullptr || envelope == nullptr)
        return;
    if (laneKind != kAutoVolume && laneKind != kAutoPan && laneKind != kAutoSend)
        return;
    if (track->IsRecordingAutomation(laneKind))
        return;
    if (laneKind == kAutoVolume && envelope->HasBeenEdited())
        track->RefreshVolumeLock(2);
    else if (laneKind == kAutoPan && envelope->HasBeenEdited())
        track->RefreshPanLock(true);
    else if (laneKind == kAutoSend && sendTrackID >= 0 && track->IsSendDrivenByAutomation(sendTrackID))
        track->RepaintLanesOfEnvelope(envelope);
}

// ---- drag helpers ------------------------------------------------------------------------

void CAutomationBody::ComputeDragLimits()
{
    dragMinTime = dragMaxTime = kDragUnset;
    IAutomationTimeGrid* grid = AutomationTimeGrid();
    if (envelope == nullptr || activePoint < 0)
        return;
    const int n = envelope->GetNumPoints();
    double earliest = 0.0, latest = 1e12;
    int before = -1, after = -1;
    for (int i = 0; i < n; ++i)
    {
        if (i == activePoint)
            continue;
        const double t = envelope->GetPointAtIndex(i)->Time;
        if (t > dragRefTime)
        {
            after = i;
            latest = grid != nullptr && grid->IsSnapOn() ? grid->SnapTime(t - 1.0, 0) : t - 1.0;
            break;
        }
        before = i;
        earliest = grid != nullptr && grid->IsSnapOn() ? grid->SnapTime(t + 1.0, 2) : t + 1.0;
    }
    auto timeAt = [&](int i) { return envelope->GetPointAtIndex(i)->Time; };
    if (before >= 0 && (before == 0 || timeAt(before) - timeAt(before - 1) > 1.0))
        earliest = std::min(earliest, timeAt(before) + 1.0);
    if (after >= 0 && (after == n - 1 || timeAt(after + 1) - timeAt(after) > 1.0))
        latest = std::max(latest, timeAt(after) - 1.0);
    if (before >= 0)
        dragMinTime = earliest;
    if (after >= 0)
        dragMaxTime = latest;
    if (before >= 0 && after >= 0 && earliest >= latest)
        dragMinTime = dragMaxTime = dragRefTime;
}

void CAutomationBody::FindNeighbourValues()
{
    prevValue = nextValue = envelope != nullptr ? envelope->GetMinValue() - 1.0 : -1.0;
    magnetRows[3] = magnetRows[4] = -999;
    if (envelope == nullptr || envelope->IsDiscreteEnvelope() || activePoint < 0)
        return;
    int prev = activePoint - 1;
    if (coveredFirst >= 0 && prev >= coveredFirst && prev <= coveredLast)
        prev = coveredFirst - 1;
    int next = activePoint + 1;
    if (coveredFirst >= 0 && next >= coveredFirst && next <= coveredLast)
        next = coveredLast + 1;
    if (prev >= 0 && prev < envelope->GetNumPoints())
    {
        prevValue = envelope->GetPointAtIndex(prev)->Value;
        magnetRows[3] = ValueToRow(prevValue);
    }
    if (next >= 0 && next < envelope->GetNumPoints())
    {
        nextValue = envelope->GetPointAtIndex(next)->Value;
        magnetRows[4] = ValueToRow(nextValue);
    }
}

void CAutomationBody::SnapValueAtY(int y)
{
    ResetDragValue();
    if (envelope == nullptr)
        return;
    const double minV = envelope->GetMinValue(), maxV = envelope->GetMaxValue();
    if (envelope->IsDiscreteEnvelope() && !stepPositions.empty())
    {
        const int n = envelope->NumDiscreteValues();
        int best = 0;
        for (int i = 1; i <= n && i < static_cast<int>(stepPositions.size()); ++i)
            if (std::abs(stepPositions[static_cast<size_t>(i)] - y) < std::abs(stepPositions[static_cast<size_t>(best)] - y))
                best = i;
        dragValue = minV + static_cast<double>(best) / n * (maxV - minV);
        return;
    }
    magnetRows[0] = ValueToRow(envelope->GetStartValue());
    magnetRows[1] = ValueToRow(minV);
    magnetRows[2] = ValueToRow(maxV);
    const double values[5] = {envelope->GetStartValue(), minV, maxV, prevValue, nextValue};
    for (int i = 0; i < 5; ++i)
    {
        if (magnetRows[i] == -999 || std::abs(magnetRows[i] - y) > magnetDistance)
            continue;
        if (i >= 3 && (values[i] < minV || values[i] > maxV))
            continue;
        dragValue = values[i];
        return;
    }
}

double CAutomationBody::SnappedTimeAtX(int x) const
{
    double t = XToTime(std::max(0, x));
    IAutomationTimeGrid* grid = AutomationTimeGrid();
    if (t > 0.0 && grid != nullptr && grid->IsSnapOn())
        t = grid->SnapTime(t, 1);
    return std::max(0.0, t);
}

// ---- mouse -------------------------------------------------------------------------------

bool CAutomationBody::OnMouse(int kind, juce::Point<int> pt, int modifiers)
{
    if (envelope == nullptr)
        return false;
    const bool leftAlt = (modifiers & kLaneAlt) != 0;
    switch (kind)
    {
    case kLaneMouseMove:
        if (dragging)
            DragTo(pt, modifiers);
        else
            UpdateHover(pt, modifiers);
        return true;
    case kLaneMouseEnter: UpdateHover(pt, modifiers); return true;
    case kLaneMouseExit:
        if (!dragging)
        {
            hitKind = kHitNothing;
            hoverPoint = hoverSegment = -1;
            repaint();
        }
        return true;
    case kLaneMouseDown: return PressAt(pt, modifiers, leftAlt);
    case kLaneMouseUp: ReleaseAt(pt, modifiers); return true;
    case kLaneMouseRightUp:
    {
        const TLaneHit hit = HitTestEnvelope(pt);
        if (hit.kind == kHitPoint && hit.index >= 0 && track != nullptr && lane != nullptr)
        {
            const double t = envelope->GetPointAtIndex(hit.index)->Time;
            AutomationSelection().Clear();
            AutomationSelection().AddOrRemoveSpan(*track, *lane, t, t, false);
            ShowPointMenu(hit.index, localPointToGlobal(pt));
        }
        else
        {
            SendCaretRecord(pt.x);
            if (IAutomationEditProject* project = AutomationEditProject(); project != nullptr && track != nullptr)
                project->ShowLaneMenu(*track, track->FindAutomationLaneIndex(laneID), localPointToGlobal(pt));
        }
        return true;
    }
    default: return false;
    }
}

bool CAutomationBody::HandleKey(int modifiers)
{
    if (envelope != nullptr && !dragging)
        UpdateHover({mouseX, mouseY}, modifiers);
    return false;
}

void CAutomationBody::UpdateHover(juce::Point<int> pt, int modifiers)
{
    mouseX = pt.x;
    mouseY = pt.y;
    const TLaneHit hit = HitTestEnvelope(pt);
    const bool ctrlAlone = (modifiers & (kLaneShift | kLaneCtrl | kLaneAlt)) == kLaneCtrl;
    const int kind = ctrlAlone && hit.kind == kHitNothing ? kHitPoint : hit.kind;
    if (kind != hitKind || hit.index != hoverPoint || ctrlAlone != ctrlHeld)
    {
        hitKind = kind;
        ctrlHeld = ctrlAlone;
        hoverPoint = hit.kind == kHitPoint ? hit.index : -1;
        hoverSegment = hit.kind == kHitLine || hit.kind == kHitSectionHandle || hit.kind == kHitCurveHandle ? hit.index
                                                                                                         : -1;
        repaint();
    }
    lastCursor = CursorFor(kind, modifiers, (modifiers & kLaneAlt) != 0);
}

bool CAutomationBody::PressAt(juce::Point<int> pt, int modifiers, bool leftAlt)
{
    TLaneHit hit = HitTestEnvelope(pt);
    const bool ctrlAlone = (modifiers & (kLaneShift | kLaneCtrl | kLaneAlt)) == kLaneCtrl;
    const bool shift = (modifiers & kLaneShift) != 0;
    dragging = true;
    moved = false;
    deletedThisPress = false;
    dragStartX = mouseX = pt.x;
    dragStartY = mouseY = pt.y;
    magnetDistance = std::max(1, getHeight() / 60);
    dragReleaseDistance = 16.0 * ZoomUnit();

    if (hit.kind == kHitPoint && leftAlt)
    {
        OpenUndoSet("UNDO_DeleteEnvPt");
        if (hit.index >= 0)
            RemovePointByIndex(hit.index, true);
        deletedThisPress = true;
        hitKind = kHitPoint;
        return true;
    }
    if (ctrlAlone && hit.kind != kHitPoint)
    {
        OpenEditSet("UNDO_EditAuto");
        const double t = SnappedTimeAtX(pt.x);
        const int index = AddPoint(t, ValueFromY(pt.y), 0, 0.5, 0.5);
        hit = {kHitPoint, index, pt, true};
    }
    else if (hit.kind == kHitLine && !shift)
    {
        // A point on the line: the value there, a curve split into two halves.
        OpenEditSet("UNDO_EditAuto");
        const double t = SnappedTimeAtX(pt.x);
        const double value = envelope->GetValueAtRealTimeOffset(t);
        int lineType = 0;
        double pv = 0.5, po = 0.5;
        const int left = envelope->GetPointIndexBeforeTime(t);
        if (left >= 0 && left + 1 < envelope->GetNumPoints() && envelope->GetPointAtIndex(left)->LineType == 1)
        {
            CTrackEnvelopePoint a = *envelope->GetPointAtIndex(left);
            const CTrackEnvelopePoint* b = envelope->GetPointAtIndex(left + 1);
            TCurveHalves halves{};
            if (SplitCurveAt(a.Time, a.Value, b->Time, b->Value, a.PivotY, a.PivotX, t, halves))
            {
                a.PivotY = halves.leftPivotValue;
                a.PivotX = halves.leftPivotOffset;
                EditPoint(a.UniqueID, a);
                lineType = 1;
                pv = halves.rightPivotValue;
                po = halves.rightPivotOffset;
            }
        }
        const int index = AddPoint(t, value, lineType, pv, po);
        hit = {kHitPoint, index, pt, true};
    }
    else if (hit.kind == kHitPoint && hit.index < 0)
    {
        OpenEditSet("UNDO_EditAuto");
        const int index = AddPoint(0.0, envelope->GetStartValue(), 0, 0.5, 0.5);
        hit = {kHitPoint, index, pt, true};
    }
    else if (hit.kind == kHitPoint || hit.kind == kHitLine || hit.kind == kHitSectionHandle)
        OpenEditSet("UNDO_EditAuto");
    else if (hit.kind == kHitCurveHandle)
        OpenEditSet("UNDO_MovePivotPt");

    hitKind = hit.kind;
    activePoint = hit.index;
    if (hitKind == kHitPoint && activePoint >= 0)
    {
        CopyPointAtIndex(activePoint, editPoint);
        const juce::Rectangle<int> r = GetPointRect(editPoint.Time, editPoint.Value);
        // The drag starts from the point itself, so a press beside it moves nothing.
        dragStartX = mouseX = r.getX() + 4;
        dragStartY = mouseY = r.getY() + 3;
        grabOffset = {pt.x - dragStartX, pt.y - dragStartY};
        dragRefTime = editPoint.Time;
        ComputeDragLimits();
        FindNeighbourValues();
    }
    else if (hitKind == kHitCurveHandle && activePoint >= 0)
    {
        const CTrackEnvelopePoint* a = envelope->GetPointAtIndex(activePoint);
        const CTrackEnvelopePoint* b = envelope->GetPointAtIndex(activePoint + 1);
        const juce::Rectangle<int> ra = GetPointRect(a->Time, a->Value), rb = GetPointRect(b->Time, b->Value);
        pivotBounds = juce::Rectangle<float>::leftTopRightBottom(
            static_cast<float>(ra.getX() + 4), static_cast<float>(std::min(ra.getY(), rb.getY()) + 3),
            static_cast<float>(rb.getX() + 4), static_cast<float>(std::max(ra.getY(), rb.getY()) + 3));
        pivotDragX = hit.tip.x;
        pivotDragY = hit.tip.y;
    }
    else if (hitKind == kHitSelectedRange)
    {
        copyDrag = (modifiers & kLaneAlt) != 0;
        rangeDragStart = AutomationSelection().GetStart();
        if (track != nullptr && lane != nullptr)
            for (const auto& [start, end] : AutomationSelection().GetRangesForLane(*track, *lane))
                TakeRangeSnapshot(start, end);
    }
    if (hitKind != kHitNothing && hitKind != kHitSelectedRange)
    {
        int edit = 1;
        SendNotification(1023, &edit);
    }
    repaint();
    return true;
}

void CAutomationBody::DragTo(juce::Point<int> pt, int modifiers)
{
    if (pt.x != dragStartX || pt.y != dragStartY)
        moved = true;
    if (deletedThisPress)
        return;
    if (hitKind == kHitPoint && activePoint >= 0)
    {
        mouseX = pt.x - grabOffset.x;
        mouseY = pt.y - grabOffset.y;
        const juce::Rectangle<int> r = GetPointRect(editPoint.Time, editPoint.Value, true, editPoint.Time == 0.0);
        const double t = editPoint.Time == 0.0 ? 0.0 : ClampDragTime(SnappedTimeAtX(r.getX() + 4));
        if (GetSelectedPointCount() <= 1)
            FindCoveredPoints(std::min(t, editPoint.Time), std::max(t, editPoint.Time));
        FindNeighbourValues();
        SnapValueAtY(ValueToRow(editPoint.Value) + mouseY - dragStartY);
    }
    else if (hitKind == kHitSelectedRange && hasSnapshots)
    {
        // The ranges move by whole snapped times, never left of column 0.
        const double start = snapshotMinTime;
        const int startX = TimeToX(start);
        const int snappedX = TimeToX(SnappedTimeAtX(std::max(0, startX + (pt.x - dragStartX))));
        snapshotOffsetX = std::max(snappedX - startX, -snapshotMinX);
        hideSnapshots = false;
    }
    else if (hitKind == kHitCurveHandle)
    {
        pivotDragX = static_cast<int>(std::clamp(static_cast<float>(pt.x), pivotBounds.getX(), pivotBounds.getRight()));
        pivotDragY = static_cast<int>(std::clamp(static_cast<float>(pt.y), pivotBounds.getY(), pivotBounds.getBottom()));
    }
    else if (hitKind == kHitNothing)
    {
        mouseX = pt.x;
        mouseY = pt.y;
        if (std::abs(pt.x - dragStartX) > 2 || std::abs(pt.y - dragStartY) > 2 || bandStarted)
        {
            if (IAutomationEditProject* project = AutomationEditProject())
                project->SelectInRect(2, juce::Rectangle<int>::leftTopRightBottom(
                                             std::min(dragStartX, pt.x), std::min(dragStartY, pt.y),
                                             std::max(dragStartX, pt.x), std::max(dragStartY, pt.y)),
                                      modifiers, *this);
            if (!bandStarted)
            {
                int band = 0x10001;
                SendNotification(1023, &band);
            }
            bandStarted = true;
        }
    }
    else
    {
        mouseX = pt.x;
        mouseY = pt.y;
    }
    repaint();
}

void CAutomationBody::ReleaseAt(juce::Point<int> pt, int modifiers)
{
    const bool firstPointFromInitial = initialValueFirstPoint;
    initialValueFirstPoint = false;
    const int dx = pt.x - dragStartX;
    const int dy = (hitKind == kHitPoint ? pt.y - grabOffset.y : pt.y) - dragStartY;
    const bool gesture = dragging && hitKind != kHitNothing && !deletedThisPress;
    if (gesture && envelope != nullptr)
    {
        if (hitKind == kHitCurveHandle && activePoint >= 0 && activePoint + 1 < envelope->GetNumPoints())
        {
            CTrackEnvelopePoint p = *envelope->GetPointAtIndex(activePoint);
            const CTrackEnvelopePoint before = p;
            const double w = std::max(1.0f, pivotBounds.getWidth());
            const double h = std::max(1.0f, pivotBounds.getHeight());
            double offset = std::clamp((pivotDragX - pivotBounds.getX()) / w, 0.0, 1.0);
            double value = 1.0 - std::clamp((pivotDragY - pivotBounds.getY() + 1) / h, 0.0, 1.0);
            const bool rising = p.Value < envelope->GetPointAtIndex(activePoint + 1)->Value;
            const double distance = rising ? std::fabs(offset - value) : std::fabs(offset - (1.0 - value));
            if (distance <= 0.07)
            {
                p.LineType = TrackEnvLineLinear;
                offset = value = 0.5;
            }
            else
                p.LineType = TrackEnvLineCurve;
            p.PivotX = offset;
            p.PivotY = value;
            BeginTempoEdit(true);
            const int index = envelope->Edit(p);
            EndTempoEdit(true);
            if (const CTrackEnvelopePoint* now = envelope->GetPointAtIndex(index))
                RecordPointUndo(2, before, now);
        }
        else if (hitKind == kHitSelectedRange)
        {
            if (IAutomationEditProject* project = AutomationEditProject(); project != nullptr && track != nullptr)
            {
                const double offset = SnappedTimeAtX(std::max(0, TimeToX(rangeDragStart) + dx)) - rangeDragStart;
                project->MoveAutomationRanges(offset, copyDrag);
                if (!moved)
                    project->ClearAllSelections();
            }
        }
        else if ((hitKind == kHitLine || hitKind == kHitSectionHandle) && dy != 0 && activePoint >= 0)
        {
            std::vector<double> times;
            double s = 0, e = 0;
            IAutomationTimeGrid* grid = AutomationTimeGrid();
            if (grid != nullptr && grid->GetTimeSelection(s, e))
            {
                for (int i = 0; i < envelope->GetNumPoints(); ++i)
                {
                    const double t = envelope->GetPointAtIndex(i)->Time;
                    if (t >= s && t <= e)
                        times.push_back(t);
                }
            }
            else
                for (int i = activePoint; i <= std::min(activePoint + 1, envelope->GetNumPoints() - 1); ++i)
                    times.push_back(envelope->GetPointAtIndex(i)->Time);
            bool changed = false;
            for (double t : times)
            {
                const int i = envelope->GetEnvelopePointIndexAtTime(t);
                if (i < 0)
                    continue;
                const CTrackEnvelopePoint p = *envelope->GetPointAtIndex(i);
                const double from = i == 0 && firstPointFromInitial && UsesInitialValue() ? initialValue : p.Value;
                const int row = std::clamp(ValueToRow(from) + dy, 0, getHeight());
                const double value = std::clamp(ValueFromY(row), envelope->GetMinValue(), envelope->GetMaxValue());
                changed |= EditPoint(t, t, value, true, !envelope->HasBeenEdited(), p.LineType, p.PivotY, p.PivotX,
                                     true) >= 0;
            }
            if (changed)
                EnableTargetAutomation();
        }
        else if (hitKind == kHitPoint && activePoint >= 0 && !moved && track != nullptr && lane != nullptr)
        {
            const double t = envelope->GetPointAtIndex(activePoint)->Time;
            TAutomationSelection& selection = AutomationSelection();
            const bool selected = selection.IsPointSelected(*track, *lane, envelope->GetPointAtIndex(activePoint)->UniqueID);
            if ((modifiers & kLaneCtrl) == 0)
                selection.Clear();
            selection.AddOrRemoveSpan(*track, *lane, t, t, (modifiers & kLaneCtrl) != 0 && selected);
        }
        else if (hitKind == kHitPoint && activePoint >= 0 && moved)
            ReleasePointDrag(dx, dy);
        repaint();
        if (track != nullptr)
            track->RepaintLanesOfEnvelope(envelope);
    }
    else if (!gesture && bandStarted)
    {
        if (IAutomationEditProject* project = AutomationEditProject())
            project->SelectInRect(3, {}, modifiers, *this);
    }
    int end = 0;
    SendNotification(1023, &end);
    if (dragging && !bandStarted && hitKind == kHitNothing && !deletedThisPress)
        SendCaretRecord(pt.x);
    EndGesture();
    ClearRangeSnapshots();
    lastCursor = CursorFor(HitTestEnvelope(pt).kind, modifiers, false);
}

void CAutomationBody::ReleasePointDrag(int dx, int dy)
{
    std::vector<std::int32_t> ids;
    if (track != nullptr && lane != nullptr)
        ids = AutomationSelection().GetSelectedPointIDs(*track, *lane);
    const bool many = ids.size() > 1;
    const std::int32_t grabbed = envelope->GetPointAtIndex(activePoint)->UniqueID;
    if (!many)
    {
        ids = {grabbed};
        // The points the dragged one passed over go first.
        for (int i = coveredLast; coveredFirst >= 0 && i >= coveredFirst; --i)
            RemovePointByIndex(i, true);
        coveredFirst = coveredLast = -1;
    }
    for (std::int32_t id : ids)
    {
        const int index = envelope->GetIndexOfPointWithUniqueID(id);
        if (index < 0)
            continue;
        CTrackEnvelopePoint p = *envelope->GetPointAtIndex(index);
        const int row = std::clamp(ValueToRow(p.Value) + dy, 0, getHeight());
        double value = ValueFromY(row);
        if (!many && dragValue >= envelope->GetMinValue() && dragValue <= envelope->GetMaxValue())
            value = dragValue;
        double t = p.Time;
        if (!many && p.Time != 0.0)
            t = ClampDragTime(SnappedTimeAtX(TimeToX(p.Time) + dx));
        if (t == p.Time && dy == 0)
        {
            LogFmtA("Skipping edit point as time offset did not change and delta Y was 0\n");
            continue;
        }
        if (t <= 0.0 && p.Time != 0.0 && index > 0)
        {
            // Moved onto the start: the first point takes its value and shape.
            RemovePointByIndex(index, true);
            const CTrackEnvelopePoint* first = envelope->GetPointAtIndex(0);
            EditPoint(first->Time, 0.0, value, true, false, p.LineType, p.PivotY, p.PivotX, true);
            continue;
        }
        p.Time = t;
        p.Value = value;
        EditPoint(id, p);
    }
    LogFmtA("After env edit -> number of points = %d\n", envelope->GetNumPoints());
    EnableTargetAutomation();
}

void CAutomationBody::EndGesture()
{
    dragging = false;
    moved = false;
    bandStarted = false;
    deletedThisPress = false;
    hitKind = kHitNothing;
    activePoint = -1;
    coveredFirst = coveredLast = -1;
    dragMinTime = dragMaxTime = dragRefTime = kDragUnset;
    for (int& row : magnetRows)
        row = -999;
    grabOffset = {};
    ResetDragValue();
    repaint();
}

void CAutomationBody::SendCaretRecord(int x)
{
    TLaneCaretRecord record;
    record.x = std::max(0, x);
    record.laneRow = track != nullptr && lane != nullptr ? track->FindAutomationLaneIndex(lane->GetLaneID()) : -1;
    SendNotification(1029, &record);
}

void CAutomationBody::mouseMove(const juce::MouseEvent& e) { OnMouse(kLaneMouseMove, e.getPosition(), LaneModifierFlags(e.mods)); }
void CAutomationBody::mouseDrag(const juce::MouseEvent& e) { OnMouse(kLaneMouseMove, e.getPosition(), LaneModifierFlags(e.mods)); }
void CAutomationBody::mouseExit(const juce::MouseEvent& e) { OnMouse(kLaneMouseExit, e.getPosition(), LaneModifierFlags(e.mods)); }
void CAutomationBody::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        OnMouse(kLaneMouseDown, e.getPosition(), LaneModifierFlags(e.mods));
}
void CAutomationBody::mouseUp(const juce::MouseEvent& e)
{
    OnMouse(e.mods.isPopupMenu() ? kLaneMouseRightUp : kLaneMouseUp, e.getPosition(), LaneModifierFlags(e.mods));
}
