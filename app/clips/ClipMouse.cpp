// Mouse gestures and keys on a clip: the edit mode under the pointer, the
// cursor, moves, edge trims and stretches, splits, rubber bands, and the
// notifications with which the clip tells the project about them.
#include "CClip.h"
#include "ClipServices.h"
#include "ClipViewServices.h"
#include "CTrack.h"
#include "TrackServices.h"
#include "UndoSets.h"

#include "dragdrop/CDragManager.h"
#include "skin/CursorManager.h"
#include "text/GuiUtilities.h"
#include "windows/KYRGuiWindowBase.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr int kVkBack = 8;
constexpr int kVkDelete = 46;
constexpr int kVkControl = 17;

TempoMap* GestureTempoMap()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetTempoMap() : nullptr;
}

double ToReal(double adjusted)
{
    TempoMap* map = GestureTempoMap();
    return map != nullptr ? map->GetRealTime(adjusted) : adjusted;
}

double ToAdjusted(double real)
{
    TempoMap* map = GestureTempoMap();
    return map != nullptr ? map->GetTempoAdjustedTime(real) : real;
}

// The grid's snap of a tempo-adjusted time, when the grid snaps.
TAdjustedSnap GridSnap()
{
    IClipEditProject* project = ClipViews().project;
    if (project == nullptr || !project->IsSnapOn() || Clips().project == nullptr)
        return {};
    return [](double adjusted) { return ToAdjusted(Clips().project->SnapTime(ToReal(adjusted))); };
}

POINT ScreenPoint(const juce::MouseEvent& event)
{
    const auto p = event.getScreenPosition();
    return POINT{p.x, p.y};
}
}

// ---- notifications ----

void CClip::SendNotice(int message, void* data)
{
    SendNotification(message, data);
}

void CClip::SendCaretNotice(int x)
{
    TClipCaretRecord record;
    record.x = std::max(x + GetX(), 0);
    record.laneIndex = track != nullptr && ClipViews().project != nullptr ? ClipViews().project->GetClipLaneIndex(*this)
                                                                          : -1;
    SendNotice(kClipNotifyCaret, &record);
}

void CClip::SendClickNotice(int message, int flags)
{
    TClipClickRecord record;
    record.clip = this;
    record.flags = flags;
    record.shiftWithoutCtrl = (flags & kClipShift) != 0 && (flags & kClipCtrl) == 0 ? 1 : 0;
    SendNotice(message, &record);
}

// ---- hit test and cursor ----

int CClip::HitTestEditMode(POINT point, int flags)
{
    THitTestInput in;
    in.recording = recording;
    in.inSlot = slot != nullptr;
    in.onTrack = placement == kClipOnTrack;
    in.canStretch = CanStretch();
    in.width = GetWidth();
    in.x = point.x;
    in.y = point.y;
    in.flags = flags;
    editMode = DecideEditMode(in);
    if (HasEnvelopes() && envelopeEditor != nullptr)
    {
        if (!recording && editMode != kEditSplit)
            envelopeEditor->UpdateVisibility();
        envelopeEditor->SetSplitMode(editMode == kEditSplit);
    }
    if (editMode == kEditMove)
        verticalLock = DecideVerticalLock(slot != nullptr, flags);
    return editMode;
}

void CClip::UpdateCursor(int flags)
{
    TCursorInput in;
    in.mode = editMode;
    in.flags = flags;
    in.inSlot = slot != nullptr;
    in.onTrack = placement == kClipOnTrack;
    in.verticalLock = verticalLock != 0;
    in.ctrlMove = dragRecord.ctrlMove != 0;
    in.horizontalUnlocked = horizontalUnlocked;
    in.movedVertically = movedY;
    in.leftButtonDown = juce::ModifierKeys::currentModifiers.isLeftButtonDown();
    in.hasEnvelopes = HasEnvelopes();
    in.isDragSource = GetDragManager() != nullptr && GetDragManager()->GetSource() == this;
    cursorId = DecideClipCursor(in);
    juce::MouseCursor cursor = juce::MouseCursor::NormalCursor;
    if (cursorId == kCursorSizeNS)
        cursor = juce::MouseCursor::UpDownResizeCursor;
    else if (cursorId >= 0 && GetCursorManager().HasCursor(cursorId))
        cursor = GetCursorManager().GetMouseCursor(cursorId);
    setMouseCursor(cursor);
}

// ---- gesture helpers ----

POINT CClip::GetViewScroll() const
{
    if (ClipViews().project == nullptr)
        return POINT{0, 0};
    return ClipViews().project->GetViewScroll(slot != nullptr);
}

void CClip::CachePosition()
{
    cachedAbsX = GetAbsX();
    cachedAbsY = GetAbsY();
    cachedTrack = track;
    int bodyX = 0;
    if (track != nullptr && ClipViews().project != nullptr && ClipViews().project->GetTrackBodyAbsX(track, bodyX))
        cachedAbsX = bodyX + GetX();
    rememberedDropSlot = -1;
}

void CClip::BeginEdit(int mode)
{
    gestureBegin.mode = mode;
    gestureBegin.realStart = GetAbsoluteOffset(false);
    gestureBegin.realEnd = GetObeyTempoMap() ? GetEndTime(false) : ToReal(GetTempoAdjustedEnd());
    gestureBegin.realLength = gestureBegin.realEnd - gestureBegin.realStart;
    gestureBegin.cropOffset = GetVirtualTimeStart();
    gestureBegin.adjustedLength = GetTempoAdjustedLength();
    gestureBegin.adjustedEnd = GetTempoAdjustedEnd();
    gestureBegin.adjustedStart = GetTempoAdjustedStart();
    gestureBegin.rate = GetRate();
    gestureBegin.followsTempo = GetObeyTempoMap();
    gestureBegin.tempo = GetTempo();
}

double CClip::TrimTime(int pointerX)
{
    const double base = editMode == kEditTrimStart ? gestureBegin.adjustedStart : gestureBegin.adjustedEnd;
    return TrimTarget(pointerX, pressAbs.x, GetTimePerPixel(), base, GridSnap()) - base;
}

void CClip::ApplyEdgeGesture(int pointerX, bool apply)
{
    IClipEditProject* project = ClipViews().project;
    if (project == nullptr)
        return;
    const double perPixel = GetTimePerPixel();
    switch (editMode)
    {
    case kEditTrimStart:
    case kEditTrimEnd:
        project->ResizeSelectedClips(editMode, TrimTime(pointerX), false, apply);
        return;
    case kEditStretchStart:
        project->ResizeSelectedClips(
            editMode, StretchStartDelta(pointerX, pressAbs.x, perPixel, GetTempoAdjustedStart(), GridSnap()), false,
            apply);
        return;
    case kEditStretchEnd:
        project->ResizeSelectedClips(editMode,
                                     StretchEndDelta(pointerX, pressAbs.x, perPixel, GetTempoAdjustedStart(),
                                                     gestureBegin.adjustedLength, GridSnap()),
                                     false, apply);
        return;
    default:
        return;
    }
}

void CClip::FinishGesture()
{
    dragState = 0;
    pressed = false;
    if (placement == kClipOnTrack)
        SendNotice(kClipNotifyGestureState, reinterpret_cast<void*>(static_cast<std::intptr_t>(0)));
    horizontalUnlocked = false;
    verticalLock = 0;
    movedX = false;
    movedY = false;
    cloneDrag = false;
    bandStarted = false;
    if (ClipViews().project != nullptr)
        ClipViews().project->ClearTemporarySnap();
}

// ---- mouse ----

void CClip::mouseEnter(const juce::MouseEvent& event)
{
    const bool envelopeOK = HasEnvelopes() && envelopeEditor != nullptr && !frozen;
    if (event.originalComponent == this)
    {
        hover = true;
        KYRGuiObject::mouseEnter(event);
        if (envelopeOK && !recording)
            envelopeEditor->SetVisible(true);
        return;
    }
    if (envelopeOK)
        envelopeEditor->SetVisible(true);
}

void CClip::mouseExit(const juce::MouseEvent& event)
{
    if (event.originalComponent == this)
    {
        hover = false;
        KYRGuiObject::mouseExit(event);
        return;
    }
    // Leaving a child: the editor hides unless the pointer is still on the clip.
    const bool envelopeOK = HasEnvelopes() && envelopeEditor != nullptr && !frozen && !recording;
    if (envelopeOK && !getLocalBounds().contains(event.getEventRelativeTo(this).getPosition()))
        envelopeEditor->SetVisible(false);
}

bool CClip::OnMouse(int code, POINT point, int flags, const juce::MouseEvent& event)
{
    IClipEditProject* project = ClipViews().project;
    KYRGuiWindowBase* window = GetWindow();
    const bool onTrack = placement == kClipOnTrack;
    switch (code)
    {
    case kGuiMouseEnter:
        if (HasEnvelopes() && envelopeEditor != nullptr && envelopeEditor->GetShownEnvelope() != nullptr && !frozen
            && !recording)
            envelopeEditor->SetVisible(true);
        return true;

    case kGuiMouseExit:
    {
        const bool envelopeOK = HasEnvelopes() && envelopeEditor != nullptr && !frozen && !recording;
        if (envelopeOK && !getLocalBounds().contains(point.x, point.y))
            envelopeEditor->SetVisible(false);
        if (splitLineX != -1)
        {
            splitLineX = -1;
            Invalidate();
        }
        return true;
    }

    case kGuiMouseLeftDown:
    {
        if (dragState == 0)
            HitTestEditMode(point, flags);
        if (editMode >= kEditTrimStart && editMode <= kEditStretchEnd && project != nullptr)
        {
            if (!selected)
                project->SelectClipAlone(*this, true);
            project->ResizeSelectedClips(editMode, 0.0, true, false);
        }
        else if (editMode == kEditMove)
        {
            const size_t count = project != nullptr ? project->GetSelectedClips().size() : 1;
            NewUndoSet(TrackUndoManager(), count == 1 ? "UNDO_DragClip" : "UNDO_DragClips");
        }
        horizontalUnlocked = false;
        verticalLock = editMode == kEditMove ? verticalLock : 0;
        movedX = movedY = false;
        cloneDrag = false;
        bandStarted = false;
        dragState = 0;
        if (GetDragManager() != nullptr)
            GetDragManager()->ResetDrag();

        pressLocal = point;
        pressAbs = point;
        LocalToAbsPoint(pressAbs);
        pressDesktop = ScreenPoint(event);
        const POINT scroll = GetViewScroll();
        pressContent = POINT{pressAbs.x + scroll.x, pressAbs.y + scroll.y};
        lastPointer = point;

        if (editMode == kEditEnvelope && (flags & kClipCtrl) == 0)
        {
            if (onTrack && project != nullptr)
            {
                TClipSelectRect rect{pressContent.x, pressContent.y, 0, 0, flags};
                project->SelectInRect(rect, 1);
            }
        }
        else if (project != nullptr)
            project->ClearSelectionRect();

        pressTrackID = track != nullptr ? track->GetTrackID() : 0;
        CachePosition();
        UpdateCursor(flags);
        pressed = true;
        if (window != nullptr)
            window->SetCapture(this);
        if (onTrack)
            SendNotice(kClipNotifyGestureState,
                       reinterpret_cast<void*>(static_cast<std::intptr_t>(
                           editMode >= kEditTrimStart && editMode <= kEditStretchEnd ? 0 : 0x10000)));
        return true;
    }

    case kGuiMouseMove:
    {
        lastPointer = point;
        if (project != nullptr)
            project->SuspendSnapForModifiers(flags);
        KYRGuiObject* holder = window != nullptr ? window->GetCapture() : (pressed ? this : nullptr);
        bool result = false;
        if (holder == nullptr || holder == this)
        {
            result = !(project != nullptr && project->IsTimeRangeSelected(slot != nullptr)
                       && juce::ModifierKeys::currentModifiers.isLeftButtonDown());
            if (dragState == 0 && !pressed)
                HitTestEditMode(point, flags);
        }
        if (pressed)
        {
            POINT abs = point;
            LocalToAbsPoint(abs);
            const int dxAbs = abs.x - pressAbs.x;
            const int dyAbs = abs.y - pressAbs.y;
            if (dxAbs != 0)
                movedX = true;
            if (dyAbs != 0)
                movedY = true;
            if (editMode == kEditMove && onTrack
                && (flags & (kClipShift | kClipCtrl | kClipAlt)) == (kClipShift | kClipCtrl))
                verticalLock = 1;
            const bool preference =
                ClipViews().preferences != nullptr && ClipViews().preferences->UseClipOffsetSnapWhenDragging();
            const bool wasUnlocked = horizontalUnlocked;
            if (!horizontalUnlocked
                && (verticalLock != 0 || MoveUnlocks(preference, onTrack, GetTimePerPixel(), dxAbs, dyAbs)))
                horizontalUnlocked = true;
            const RECT before = GetAbsRect();
            if (movedX || movedY)
            {
                if (!wasUnlocked && horizontalUnlocked && onTrack && verticalLock == 0)
                    SendNotice(kClipNotifyGestureState,
                               reinterpret_cast<void*>(static_cast<std::intptr_t>(
                                   editMode >= kEditTrimStart && editMode <= kEditStretchEnd ? 1 : 0x10001)));
                if (!selected && project != nullptr)
                {
                    const int mods = flags & (kClipShift | kClipCtrl | kClipAlt);
                    const bool keep = (flags & (kClipShift | kClipCtrl)) != 0 && mods != (kClipShift | kClipCtrl);
                    project->SelectClip(*this, keep);
                }
                result = true;
            }
            bool dragEnded = false;
            if (dragState == 0 && (movedX || movedY))
            {
                dragState = 1;
                CachePosition();
                if (editMode == kEditMove && (flags & kClipAlt) != 0)
                {
                    cloneDrag = true;
                    if (IsPlaying())
                        Stop(false, true, 0.0);
                    if (project != nullptr)
                        dragEnded = project->CloneSelectedClips();
                }
            }
            if (!dragEnded && dragState > 0)
            {
                const POINT scroll = GetViewScroll();
                const POINT content{abs.x + scroll.x, abs.y + scroll.y};
                switch (editMode)
                {
                case kEditMove:
                {
                    if (locked)
                        break;
                    const bool first = dragState == 1;
                    if (first)
                        dragRecord = TClipDragRecord();
                    dragRecord.dx = content.x - pressContent.x;
                    dragRecord.dy = content.y - pressContent.y;
                    dragRecord.phase = first ? 1 : 2;
                    dragRecord.clip = this;
                    dragRecord.pointer = content;
                    dragRecord.clone = cloneDrag ? 1 : 0;
                    if (first && onTrack && (flags & kClipCtrl) != 0 && verticalLock == 0)
                    {
                        dragRecord.start = GetAbsoluteOffset(false);
                        dragRecord.end = GetObeyTempoMap() ? GetEndTime(false) : ToReal(GetTempoAdjustedEnd());
                        dragRecord.ctrlMove = 1;
                        dragRecord.secondFlag = 1;
                        dragRecord.thirdFlag = 1;
                        dragRecord.tracks.push_back(track);
                        dragMarkA = true;
                    }
                    if (onTrack)
                    {
                        dragRecord.moveInTime = horizontalUnlocked ? 1 : 0;
                        if (dragRecord.ctrlMove == 0 && (!horizontalUnlocked || verticalLock != 0))
                        {
                            dragRecord.dx = 0;
                            dragRecord.moveInTime = 0;
                        }
                    }
                    if (GetDragManager() != nullptr)
                        GetDragManager()->TrackDrag(this, ScreenPoint(event), first ? 1 : 2);
                    SendNotice(kClipNotifyDrag, &dragRecord);
                    dragState = 2;
                    if (first && GetDragManager() != nullptr)
                    {
                        const size_t count = project != nullptr ? project->GetSelectedClips().size() : 1;
                        if (count < 2)
                        {
                            RECT r = GetAbsRect();
                            r.right = std::min(r.right, r.left + 100);
                            r.bottom = std::min(r.bottom, r.top + 40);
                            GetDragManager()->ShowDragImage(window, r, 1.0, true);
                        }
                        else
                        {
                            char text[256] = {};
                            LoadCheckedFormat("generic_num_clips", "d", "%d clips", text, sizeof(text));
                            char label[300] = {};
                            std::snprintf(label, sizeof(label), text, static_cast<int>(count));
                            GetDragManager()->ShowDragLabel(label, true);
                        }
                    }
                    if (GetDragManager() != nullptr && project != nullptr)
                        GetDragManager()->ShowDescriptionWindow(!project->IsDragOverArrangement());
                    break;
                }
                case kEditTrimStart:
                case kEditTrimEnd:
                case kEditStretchStart:
                case kEditStretchEnd:
                    ApplyEdgeGesture(abs.x, false);
                    dragState = 2;
                    break;
                case kEditEnvelope:
                    if (bandStarted || std::abs(content.x - pressContent.x) > 1 || std::abs(content.y - pressContent.y) > 1)
                    {
                        if (onTrack && project != nullptr)
                        {
                            TClipSelectRect rect{pressContent.x, pressContent.y, content.x - pressContent.x,
                                                 content.y - pressContent.y, flags};
                            project->SelectInRect(rect, 2);
                            if (!bandStarted && !selected)
                                SendClickNotice(kClipNotifyClick, kClipCtrl);
                        }
                        bandStarted = true;
                    }
                    dragState = 2;
                    break;
                default:
                    dragState = 2;
                    break;
                }
            }
            if (project != nullptr && project->IsSnapOn())
            {
                const RECT after = GetAbsRect();
                if (after.left != before.left || after.top != before.top || after.right != before.right
                    || after.bottom != before.bottom)
                    project->FlashSnapButton();
            }
            if (onTrack && !(Clips().project != nullptr && Clips().project->IsInBulkUpdate()))
                RefreshTrackRegions();
        }
        else if (editMode == kEditSplit)
        {
            const double perPixel = GetTimePerPixel();
            if (perPixel > 0.0)
            {
                double t = (point.x + GetX()) * perPixel;
                const TAdjustedSnap snap = GridSnap();
                t = t > 0.0 ? (snap ? snap(t) : t) : 0.0;
                const int x = static_cast<int>(std::trunc(t / perPixel)) - GetX();
                if (x != splitLineX)
                {
                    splitLineX = x;
                    Invalidate();
                }
            }
        }
        UpdateCursor(flags);
        return result;
    }

    case kGuiMouseLeftUp:
    {
        if (!pressed)
            return false;
        if (window != nullptr)
            window->ReleaseCapture();
        POINT abs = point;
        LocalToAbsPoint(abs);
        const POINT scroll = GetViewScroll();
        const POINT content{abs.x + scroll.x, abs.y + scroll.y};
        bool bandSelected = false;
        if (slot == nullptr && onTrack && project != nullptr
            && (project->IsSelectionRectActive() || editMode == kEditEnvelope || editMode == kEditNone))
        {
            TClipSelectRect rect{pressContent.x, pressContent.y, content.x - pressContent.x,
                                 content.y - pressContent.y, flags};
            bandSelected = project->SelectInRect(rect, 3);
        }
        if (!movedX && !movedY)
            SendClickNotice(selected && (flags & kClipCtrl) != 0 ? kClipNotifyCtrlClick : kClipNotifyClick, flags);
        TClipGestureEndRecord endRecord;
        endRecord.trackID = track != nullptr ? track->GetTrackID() : 0;
        const bool stopped = project == nullptr || !project->IsTransportPlaying();
        const bool indicatorPref =
            ClipViews().preferences != nullptr && ClipViews().preferences->SetPlaybackIndicatorWhenClicking();
        if (bandSelected)
        {
            SendNotice(kClipNotifyGestureEnd, &endRecord);
            if (onTrack && !horizontalUnlocked)
                SendCaretNotice(point.x);
        }
        else
        {
            switch (editMode)
            {
            case kEditMove:
            {
                const bool moved = (movedX || movedY) && !locked && dragState > 1;
                dragRecord.dx = content.x - pressContent.x;
                dragRecord.dy = content.y - pressContent.y;
                dragRecord.phase = 3;
                dragRecord.clip = this;
                dragRecord.pointer = content;
                if (onTrack && (!horizontalUnlocked || verticalLock != 0))
                {
                    dragRecord.dx = 0;
                    dragRecord.moveInTime = 0;
                }
                if (moved)
                {
                    if (project != nullptr && !project->IsDragOverArrangement())
                        dragRecord.phase = 4;
                    SendNotice(kClipNotifyDrag, &dragRecord);
                    if (GetDragManager() != nullptr)
                    {
                        GetDragManager()->TrackDrag(this, ScreenPoint(event), 3);
                        GetDragManager()->ResetDrag();
                    }
                }
                if (abs.x == pressAbs.x && abs.y == pressAbs.y)
                {
                    SendNotice(kClipNotifyGestureEnd, &endRecord);
                    if (onTrack)
                    {
                        SendCaretNotice(point.x);
                        if (indicatorPref && stopped && project != nullptr)
                            project->MovePlaybackIndicatorToCaret(false);
                    }
                }
                break;
            }
            case kEditSplit:
                if (onTrack && (flags & kClipAlt) != 0 && (flags & kClipCtrl) != 0)
                {
                    SendCaretNotice(point.x);
                    if (indicatorPref && stopped && project != nullptr)
                        project->MovePlaybackIndicatorToCaret(false);
                    if (!selected && project != nullptr)
                        project->SelectClipAlone(*this, true);
                    SendNotice(kClipNotifyGestureState, reinterpret_cast<void*>(static_cast<std::intptr_t>(0)));
                    NewUndoSet(TrackUndoManager(), "UNDO_SplitSelClips");
                    if (project != nullptr)
                        project->SplitSelectedClips();
                }
                break;
            case kEditTrimStart:
            case kEditTrimEnd:
                if (!(locked && editMode == kEditTrimEnd))
                    ApplyEdgeGesture(abs.x, true);
                break;
            case kEditStretchStart:
            case kEditStretchEnd:
                ApplyEdgeGesture(abs.x, true);
                break;
            case kEditEnvelope:
                if (track != nullptr)
                    SendNotice(kClipNotifyGestureEnd, &endRecord);
                if (onTrack && !(project != nullptr && project->IsTimeRangeSelected(false)))
                    SendCaretNotice(point.x);
                if (stopped && indicatorPref && project != nullptr)
                    project->MovePlaybackIndicatorToCaret(project->IsSnapOn());
                break;
            default:
                break;
            }
        }
        FinishGesture();
        UpdateCursor(flags);
        return true;
    }

    default:
        return false;
    }
}

// ---- keys ----

bool CClip::HandleKey(bool up, int keyCode, int flags, int /*reserved*/, const juce::KeyPress& key)
{
    KYRGuiWindowBase* window = GetWindow();
    if (window != nullptr && window->GetHoverObject() != this && !hasKeyboardFocus(true))
        return false;
    if (ClipViews().project != nullptr)
        ClipViews().project->SuspendSnapForModifiers(flags);
    const bool ctrlAlt = (flags & kClipCtrl) != 0 && (flags & kClipAlt) != 0;
    bool handled = false;
    if (ctrlAlt)
    {
        editMode = kEditSplit;
        if (!up && envelopeEditor != nullptr)
            envelopeEditor->SetVisible(false);
        handled = !up;
    }
    else if (up)
    {
        if (keyCode == kVkBack || keyCode == kVkDelete)
        {
            SendNotice(kClipNotifyDeleteRequest, nullptr);
            handled = true;
        }
        else if (keyCode == kVkControl)
        {
            if (editMode == kEditStretchStart)
                editMode = kEditTrimStart;
            else if (editMode == kEditStretchEnd)
                editMode = kEditTrimEnd;
            handled = true;
        }
    }
    else if (keyCode == kVkControl)
    {
        if (editMode == kEditTrimStart)
            editMode = kEditStretchStart;
        else if (editMode == kEditTrimEnd)
            editMode = kEditStretchEnd;
        handled = true;
    }
    if (!handled)
    {
        if (editMode != kEditSplit && HasEnvelopes() && envelopeEditor != nullptr && envelopeEditor->IsVisible())
            return envelopeEditor->HandleKey(up, keyCode, flags);
        return false;
    }
    UpdateCursor(0);
    return true;
}
