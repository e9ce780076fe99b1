// Press handling shared by track header frames and automation lane headers:
// a press in the bottom 5 pixels resizes the track (or lane), a press above
// drags it to another place in the track list, anything else is a click. The
// helper reports what happens to its observers (the owning track).
#pragma once

#include "platform/wintypes.h"
#include "utilities/Observable.h"

#include <cstddef>
#include <cstdint>

class CTrack;
class IAutomationLane;
class KYRGuiObject;

// 1013: select the track (also the track-click record the track passes on).
struct TrackClickNotice
{
    std::int32_t trackNumber = 0;
    std::int32_t keyFlags = 0;
    std::int16_t reserved = 0;
    bool selected = false;
    bool final = false;
    std::int32_t lane = -1;
};
static_assert(offsetof(TrackClickNotice, selected) == 10 && offsetof(TrackClickNotice, lane) == 12);

// 1014: the header is being resized.
struct TrackResizeNotice
{
    std::int32_t distance = 0;
    std::int32_t heightAtPress = 0;
    std::int32_t trackNumber = 0;
    bool final = false;
    bool shift = false;
    bool firstMove = false;
};

// 1019: the header is being dragged to another place.
struct TrackMoveNotice
{
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t phase = 0; // 1 begin, 2 continue, 3 drop
};

class ResizeMoveHelper : public Observable
{
public:
    enum Zone
    {
        kZoneMove = 0,
        kZoneResize = 1,
        kZoneNone = 3,
    };
    static constexpr int kResizeStrip = 5;
    static constexpr std::intptr_t kMoveBegins = 0x10000;
    static constexpr int kCursorResize = 10;
    static constexpr int kCursorMove = 7;

    ResizeMoveHelper() = default;
    ~ResizeMoveHelper() override = default;

    void SetTrack(CTrack* owner) { track = owner; }
    CTrack* GetTrack() const { return track; }
    void SetLane(IAutomationLane* owner, int index)
    {
        lane = owner;
        laneIndex = index;
    }
    void SetEnabled(bool on) { enabled = on; }
    void SetPressY(int y) { pressWidgetY = y; }

    // kind: 0 move, 2 exit, 3 left press, 4 left release (toolkit codes);
    // point in the widget's coordinates. True when the event was consumed.
    bool HandleMouse(KYRGuiObject& widget, int kind, POINT point, int keyFlags, bool leftButtonDown);

    int GetZone() const { return zone; }
    int GetMoveState() const { return moveState; }
    bool IsPressed() const { return pressed; }
    // The cursor id last asked for (0 the arrow).
    int GetCursorId() const { return cursorId; }

    static bool InResizeZone(int height, int y) { return y >= height - kResizeStrip && y < height; }

private:
    POINT ContentPoint(const KYRGuiObject& widget, POINT point) const;
    void SetCursor(KYRGuiObject& widget, int id);
    void SendClick(int keyFlags, bool final);
    int HeightOf(const KYRGuiObject& widget) const;

    CTrack* track = nullptr;
    IAutomationLane* lane = nullptr;
    int laneIndex = -1;
    POINT pressPoint{0, 0};
    bool pressed = false;
    int zone = kZoneNone;
    int heightAtPress = 0;
    int moveState = 0;
    int pressWidgetY = 0;
    bool enabled = true;
    bool selectedAtPress = false;
    bool moved = false;
    bool firstResizeMove = false;
    bool holdsCapture = false;
    int cursorId = 0;
};
