#include "ClipMouseLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int DecideEditMode(const THitTestInput& in)
{
    if (in.recording)
        return kEditNone;
    if (in.inSlot)
        return in.y > kClipTitleHeight ? kEditEnvelope : kEditMove;
    if (in.width <= 11)
        return kEditMove;
    const bool ctrl = (in.flags & kClipCtrl) != 0;
    if (in.y > kClipTitleHeight)
    {
        if (in.x <= kClipEdgeWidth)
            return ctrl && in.canStretch ? kEditStretchStart : kEditTrimStart;
        if (in.x >= in.width - kClipEdgeWidth)
            return ctrl && in.canStretch ? kEditStretchEnd : kEditTrimEnd;
        if (in.onTrack && (in.flags & (kClipShift | kClipCtrl | kClipAlt)) == (kClipCtrl | kClipAlt))
            return kEditSplit;
        return kEditEnvelope;
    }
    if (in.x < in.width - kClipEdgeWidth)
        return kEditMove;
    return ctrl && in.canStretch ? kEditStretchEnd : kEditTrimEnd;
}

int DecideVerticalLock(bool inSlot, int flags)
{
    const int mods = flags & (kClipShift | kClipCtrl | kClipAlt);
    return !inSlot && (mods == (kClipShift | kClipCtrl) || mods == (kClipShift | kClipAlt)) ? 1 : 0;
}

int DecideClipCursor(const TCursorInput& in)
{
    const bool ctrl = (in.flags & kClipCtrl) != 0;
    const bool shift = (in.flags & kClipShift) != 0;
    const bool alt = (in.flags & kClipAlt) != 0;
    switch (in.mode)
    {
    case kEditMove:
        if (in.verticalLock)
            return kCursorSizeNS;
        if (!in.inSlot && !in.ctrlMove
            && ((!in.horizontalUnlocked && in.movedVertically) || (shift && ctrl)))
            return kCursorSizeNS;
        if (in.horizontalUnlocked && ctrl)
            return 31;
        return in.isDragSource ? kCursorDrag : kCursorArrow;
    case kEditSplit:
        return in.onTrack && alt && ctrl ? 14 : kCursorArrow;
    case kEditTrimStart:
    case kEditTrimEnd:
        return 30;
    case kEditStretchStart:
        return in.leftButtonDown ? 6 : 28;
    case kEditStretchEnd:
        return in.leftButtonDown ? 6 : 29;
    case kEditEnvelope:
        return ctrl && in.hasEnvelopes ? 17 : 16;
    default:
        return kCursorArrow;
    }
}

int MoveDeadZone(bool preference, bool onTrack, double timePerPixel, int verticalMovement)
{
    if (!preference || !onTrack)
        return 3;
    int base = 5;
    if (timePerPixel < 32.0)
        base = timePerPixel > 0.0 ? std::max(5 - static_cast<int>(std::trunc(32.0 / timePerPixel)), 0) : 0;
    return std::clamp(3 * std::abs(verticalMovement) + base, 1, 30);
}

bool MoveUnlocks(bool preference, bool onTrack, double timePerPixel, int dx, int dy)
{
    if (!preference || !onTrack)
        return std::abs(dx) >= 3;
    return std::abs(dx) > MoveDeadZone(preference, onTrack, timePerPixel, dy);
}

namespace
{
double SnapPositive(double t, const TAdjustedSnap& snap)
{
    if (t > 0.0)
        return snap ? snap(t) : t;
    return 0.0;
}
}

double TrimTarget(int pointerX, int pressX, double timePerPixel, double beginValue, const TAdjustedSnap& snap)
{
    return SnapPositive((pointerX - pressX) * timePerPixel + beginValue, snap);
}

double StretchStartDelta(int pointerX, int pressX, double timePerPixel, double adjustedStart,
                         const TAdjustedSnap& snap)
{
    if (!(timePerPixel > 0.0))
        return 0.0;
    const double s = adjustedStart / timePerPixel;
    const double t = SnapPositive((pointerX + s - pressX) * timePerPixel, snap);
    return (std::trunc(t / timePerPixel) - s) * timePerPixel;
}

double StretchEndDelta(int pointerX, int pressX, double timePerPixel, double adjustedStart, double lengthAtBegin,
                       const TAdjustedSnap& snap)
{
    const double t = SnapPositive((pointerX - pressX) * timePerPixel + lengthAtBegin + adjustedStart, snap);
    return t - adjustedStart - lengthAtBegin;
}
