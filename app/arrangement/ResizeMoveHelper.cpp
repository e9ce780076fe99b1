#include "ResizeMoveHelper.h"

#include "CTrack.h"

#include "object/KYRGuiObject.h"
#include "skin/CursorManager.h"

#include <cstdlib>

int ResizeMoveHelper::HeightOf(const KYRGuiObject& widget) const { return widget.getHeight(); }

POINT ResizeMoveHelper::ContentPoint(const KYRGuiObject& widget, POINT point) const
{
    // The track panel's vertical scroll keeps the point steady while the column scrolls.
    if (const KYRGuiObject* parent = widget.GetParent())
        point.y += parent->GetScrollY();
    return point;
}

void ResizeMoveHelper::SetCursor(KYRGuiObject& widget, int id)
{
    cursorId = id;
    if (widget.GetWindow() == nullptr)
        return;
    HCURSOR cursor = id != 0 ? GetCursorManager().GetCursor(id) : nullptr;
    widget.ApplyCursor(cursor != nullptr ? cursor : LoadCursorA(nullptr, IDC_ARROW));
}

void ResizeMoveHelper::SendClick(int keyFlags, bool final)
{
    TrackClickNotice notice;
    notice.trackNumber = final && track != nullptr ? track->GetTrackNumber() : 0;
    notice.keyFlags = keyFlags;
    notice.lane = lane != nullptr ? laneIndex : -1;
    notice.final = final;
    SendNotification(1013, &notice);
}

bool ResizeMoveHelper::HandleMouse(KYRGuiObject& widget, int kind, POINT point, int keyFlags, bool leftButtonDown)
{
    if (!enabled)
        return false;
    const int height = HeightOf(widget);
    switch (kind)
    {
    case 0:
    {
        if (!leftButtonDown)
            zone = InResizeZone(height, point.y) ? kZoneResize : kZoneMove;
        if (zone == kZoneResize)
            SetCursor(widget, kCursorResize);
        else if (moveState == 1 || moveState == 2)
            SetCursor(widget, kCursorMove);
        else
            SetCursor(widget, 0);
        if (!leftButtonDown || !pressed)
            return false;

        const POINT now = ContentPoint(widget, point);
        const int dx = now.x - pressPoint.x;
        const int dy = now.y - pressPoint.y;
        if (!moved && (std::abs(dx) > 1 || std::abs(dy) > 1))
        {
            moved = true;
            if (!selectedAtPress)
                SendClick(keyFlags, false);
        }
        if (!moved)
            return true;
        if (zone == kZoneResize)
        {
            TrackResizeNotice notice;
            notice.distance = dy;
            notice.heightAtPress = heightAtPress;
            notice.trackNumber = track != nullptr ? track->GetTrackNumber() : 0;
            notice.final = false;
            notice.shift = (keyFlags & 4) != 0;
            notice.firstMove = firstResizeMove;
            firstResizeMove = false;
            SendNotification(1014, &notice);
        }
        else if (zone == kZoneMove && lane == nullptr && (track == nullptr || !track->IsMasterTrack()))
        {
            TrackMoveNotice notice{dx, dy, moveState == 0 ? 1 : 2};
            if (moveState == 0)
            {
                moveState = 1;
                SetCursor(widget, kCursorMove);
            }
            else
            {
                moveState = 2;
            }
            SendNotification(1019, &notice);
        }
        return true;
    }
    case 3:
    {
        pressed = true;
        moved = false;
        firstResizeMove = true;
        heightAtPress = height;
        selectedAtPress = track != nullptr && track->IsSelected();
        pressPoint = ContentPoint(widget, point);
        // The zone of the press itself: a press with no hover before it still resizes in the strip.
        zone = InResizeZone(height, point.y) ? kZoneResize : kZoneMove;
        widget.SetCapture();
        holdsCapture = true;
        if (zone == kZoneMove)
            SendNotification(1023, reinterpret_cast<void*>(kMoveBegins));
        pressWidgetY = widget.getY();
        return true;
    }
    case 4:
    {
        if (!pressed)
            return false;
        const POINT now = ContentPoint(widget, point);
        if (zone == kZoneResize)
        {
            if (moved)
            {
                TrackResizeNotice notice;
                notice.distance = now.y - pressPoint.y;
                notice.heightAtPress = heightAtPress;
                notice.trackNumber = track != nullptr ? track->GetTrackNumber() : 0;
                notice.final = true;
                notice.shift = (keyFlags & 4) != 0;
                SendNotification(1014, &notice);
            }
        }
        else if (zone == kZoneMove && (moveState == 1 || moveState == 2) && moved)
        {
            moveState = 3;
            TrackMoveNotice notice{now.x - pressPoint.x, now.y - pressPoint.y, 3};
            SendNotification(1019, &notice);
        }
        else if (keyFlags != 0 || !selectedAtPress || moved || lane != nullptr || zone == kZoneNone)
        {
            SendClick(keyFlags, true);
        }
        else
        {
            SendNotification(1020, &point);
        }

        const bool ranMove = moveState != 0;
        zone = InResizeZone(height, point.y) ? kZoneResize : kZoneMove;
        if (zone == kZoneResize)
            SetCursor(widget, kCursorResize);
        else
            SetCursor(widget, ranMove && widget.HasCapture() ? kCursorMove : 0);
        if (holdsCapture)
            widget.ReleaseCapture();
        holdsCapture = false;
        moveState = 0;
        pressed = false;
        selectedAtPress = false;
        if (zone != kZoneResize)
            SendNotification(1023, nullptr);
        return true;
    }
    case 2:
        if (!pressed)
            zone = kZoneNone;
        return false;
    default:
        return false;
    }
}
