// The pure decisions of a clip's mouse gestures: the edit mode a point
// selects, the cursor, the horizontal dead zone of a move, the deltas of trim
// and stretch gestures, and the records sent with the gesture notifications.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <functional>
#include <vector>

class CClip;
class CTrack;

// Modifier flags of mouse and key events.
constexpr int kClipShift = 4;
constexpr int kClipCtrl = 8;
constexpr int kClipAlt = 16;

// Edit modes.
enum TClipEditMode : int
{
    kEditNone = 0,
    kEditMove = 1,
    kEditSplit = 2,
    kEditTrimStart = 3,
    kEditTrimEnd = 4,
    kEditStretchStart = 5,
    kEditStretchEnd = 6,
    kEditEnvelope = 7,
};

constexpr int kClipTitleHeight = 17;
constexpr int kClipEdgeWidth = 6;

// Notifications the clip sends its observers.
constexpr int kClipNotifyGestureEnd = 1013;
constexpr int kClipNotifyGestureState = 1023;
constexpr int kClipNotifyClick = 1024;
constexpr int kClipNotifyCtrlClick = 1025;
constexpr int kClipNotifyCaret = 1029;
constexpr int kClipNotifyDrag = 1031;
constexpr int kClipNotifyDeleteRequest = 1032;

// Cursor ids of the cursor manager; the vertical-resize and arrow cursors
// are the system's (negative ids here).
constexpr int kCursorArrow = -1;
constexpr int kCursorSizeNS = -2;
constexpr int kCursorDrag = 5;

struct THitTestInput
{
    bool recording = false;
    bool inSlot = false;
    bool onTrack = false;
    bool canStretch = true;
    int width = 0;
    int x = 0;
    int y = 0;
    int flags = 0;
};

int DecideEditMode(const THitTestInput& input);
// 1 when a move is vertical only: exactly Shift+Ctrl or Shift+Alt, not in a slot.
int DecideVerticalLock(bool inSlot, int flags);

struct TCursorInput
{
    int mode = 0;
    int flags = 0;
    bool inSlot = false;
    bool onTrack = false;
    bool verticalLock = false;
    bool ctrlMove = false;
    bool horizontalUnlocked = false;
    bool movedVertically = false;
    bool leftButtonDown = false;
    bool hasEnvelopes = false;
    bool isDragSource = false;
};
int DecideClipCursor(const TCursorInput& input);

// The horizontal dead zone of a move: the pixels the pointer must leave.
int MoveDeadZone(bool offsetSnapPreference, bool onTrack, double timePerPixel, int verticalMovement);
bool MoveUnlocks(bool offsetSnapPreference, bool onTrack, double timePerPixel, int dx, int dy);

// The time grid as a trim sees it: snapped tempo-adjusted time of a
// tempo-adjusted time (none: no snapping).
using TAdjustedSnap = std::function<double(double)>;

// The time a trim reaches (modes 3 and 4) from the begin value.
double TrimTarget(int pointerX, int pressX, double timePerPixel, double beginValue, const TAdjustedSnap& snap);
// The deltas handed to the project's resize.
double StretchStartDelta(int pointerX, int pressX, double timePerPixel, double adjustedStart,
                         const TAdjustedSnap& snap);
double StretchEndDelta(int pointerX, int pressX, double timePerPixel, double adjustedStart, double lengthAtBegin,
                       const TAdjustedSnap& snap);

// The record of notification 1031.
struct TClipDragRecord
{
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t phase = 0;
    CClip* clip = nullptr;
    POINT pointer{0, 0};
    std::uint8_t moveInTime = 1;
    std::uint8_t flagA = 1;
    std::uint8_t flagB = 1;
    std::uint8_t ctrlMove = 0;
    std::uint8_t secondFlag = 0;
    std::uint8_t thirdFlag = 0;
    std::uint8_t clone = 0;
    double start = 0.0;
    double end = 0.0;
    std::vector<CTrack*> tracks;
    std::vector<CTrack*> others;
    double extraA = 0.0;
    double extraB = 0.0;
};

// The record of notification 1013.
struct TClipGestureEndRecord
{
    std::uint32_t trackID = 0;
    std::int32_t zeroA = 0;
    std::int32_t zeroB = 0;
    std::int32_t minusOne = -1;
};

// The record of notifications 1024 and 1025.
struct TClipClickRecord
{
    CClip* clip = nullptr;
    std::int32_t flags = 0;
    std::uint8_t shiftWithoutCtrl = 0;
    std::uint8_t one[3] = {1, 1, 1};
};

// The record of notification 1029.
struct TClipCaretRecord
{
    std::int32_t x = 0;
    std::int32_t laneIndex = -1;
    std::int32_t minusOne = -1;
    std::int16_t one = 1;
    std::uint8_t zero = 0;
    double time = 0.0;
};

// Values of a clip at the begin of an edge gesture.
struct TClipGestureBegin
{
    int mode = 0;
    double realStart = 0.0;
    double realEnd = 0.0;
    double realLength = 0.0;
    double cropOffset = 0.0;
    double adjustedLength = 0.0;
    double adjustedEnd = 0.0;
    double adjustedStart = 0.0;
    double rate = 1.0;
    bool followsTempo = false;
    double tempo = 120.0;
};
