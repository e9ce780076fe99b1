// The body of an automation lane: the wide strip in which one envelope is
// shown as a line with points and edited with the mouse. Geometry (times to
// columns through the tempo map and the zoom, values to rows with the tempo
// lane's cubic taper), the hit test, value labels and tooltips, the point
// operations with their undo entries, the mouse gestures and the painting.
#pragma once

#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/Observable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAutomationLane;
class CTempoTrackEnvelopePoint;
class GuiTexturePanel;
class TempoEnvelope;
class VyoPopupMenu;

// What the lane body asks of the arrangement's time ruler: snapping and the
// tempo-edit bracket of tempo-lane edits. The arrangement implements it;
// without one times are not snapped and tempo edits are not bracketed.
class IAutomationTimeGrid
{
public:
    // mode 0 down, 1 nearest, 2 up; real times.
    virtual double SnapTime(double realTime, int mode) = 0;
    virtual bool IsSnapOn() const = 0;
    virtual void BeginTempoEdit() = 0;
    virtual void SyncWithTempoMap() = 0;
    virtual void EndTempoEdit() = 0;
    virtual void DrawGridLines(juce::Graphics& g, juce::Rectangle<int> clip, int height) = 0;
    // The arrangement's time selection when it is shown over the lanes.
    virtual bool GetTimeSelection(double& start, double& end) const = 0;

protected:
    ~IAutomationTimeGrid() = default;
};
IAutomationTimeGrid*& AutomationTimeGrid();

class CAutomationBody;
class CTrack;

// What the lane body's gestures ask of the project: the rubber band (phase 2
// running, 3 ended), moving the selected automation ranges, clearing the
// selections and the two context menus. The project implements it; without
// one those gestures only change the body's own state.
class IAutomationEditProject
{
public:
    virtual void SelectInRect(int phase, juce::Rectangle<int> rect, int modifiers, CAutomationBody& from) = 0;
    virtual void MoveAutomationRanges(double offset, bool copy) = 0;
    virtual void ClearAllSelections() = 0;
    virtual void ShowLaneMenu(CTrack& track, int laneIndex, juce::Point<int> screen) = 0;

protected:
    ~IAutomationEditProject() = default;
};
IAutomationEditProject*& AutomationEditProject();

class ITrackClip;

// Draws a clip under an envelope (waveform or notes) in one colour; the clips
// subsystem implements it. Without one a clip is shown as a tinted span.
class IGhostClipPainter
{
public:
    virtual void DrawGhostClip(juce::Graphics& g, ITrackClip& clip, juce::Rectangle<int> area, juce::Colour colour) = 0;

protected:
    ~IGhostClipPainter() = default;
};
IGhostClipPainter*& GhostClipPainter();

// The point menu's items.
constexpr int kPointMenuEditValue = 1;
constexpr int kPointMenuDelete = 3;

// What the point menu's value dialog is asked: the point's value, the range
// and the title, in the lane's own units (beats per minute on the tempo lane).
struct TPointValueRequest
{
    int laneKind = 0;
    const char* titleKey = "TLAMPoint_Item0";
    double value = 0.0;
    double minValue = 0.0;
    double maxValue = 1.0;
};
// Shows the point menu at a screen position; the chosen item, 0 for none.
using TPointMenuPresenter = std::function<int(VyoPopupMenu& menu, juce::Point<int> screen)>;
// Asks for a new value; false when cancelled.
using TPointValueAsker = std::function<bool(const TPointValueRequest& request, double& answer)>;
// Tests replace showing the menu and the dialog; empty restores them.
void SetPointMenuPresenter(TPointMenuPresenter presenter);
void SetPointValueAsker(TPointValueAsker asker);

// Data of notification 1029 from a lane body: place the edit caret.
struct TLaneCaretRecord
{
    std::int32_t x = 0;
    std::int32_t takeLane = -1;
    std::int32_t laneRow = -1;
    std::int32_t strip = -1;
    std::uint8_t noTransport = 0;
    std::uint8_t caretFlag = 0;
    std::uint8_t timeGiven = 0;
    double time = 0.0;
};
class CTrack;
class TempoMap;

// What lies under the mouse.
enum EditHitKind : int
{
    kHitPoint = 0,
    kHitLine = 1,
    kHitSectionHandle = 2,
    kHitCurveHandle = 3,
    kHitSelectedRange = 4,
    kHitNothing = 5,
};

// Mouse event kinds and modifier flags of the toolkit.
enum TLaneMouse : int
{
    kLaneMouseMove = 0,
    kLaneMouseEnter = 1,
    kLaneMouseExit = 2,
    kLaneMouseDown = 3,
    kLaneMouseUp = 4,
    kLaneMouseRightUp = 7,
};
constexpr int kLaneShift = 4;
constexpr int kLaneCtrl = 8;
constexpr int kLaneAlt = 16;
// The toolkit's modifier flags of a mouse event.
int LaneModifierFlags(const juce::ModifierKeys& keys);

// The given tempo map, else the mixer's (none without a mixer).
TempoMap* TempoMapOrMixers(TempoMap* map);

// The solid colour of a skin element, opaque white when the skin has none.
juce::Colour SkinColour(const char* name);

// "Not set" of the drag limits.
constexpr double kDragUnset = -9999.0;
// "None" of the initial value.
constexpr double kNoInitialValue = -999999.0;

// An image of the body over a selected range, moved while ranges are dragged.
struct TRangeSnapshot
{
    juce::Image image;
    double start = 0.0;
    double end = 0.0;
    int left = 0;
    int right = 0;
};

struct TLaneHit
{
    int kind = kHitNothing;
    int index = -1;
    juce::Point<int> tip;
    bool hit = false;
};

class CAutomationBody : public juce::Component, public Observable
{
public:
    CAutomationBody(int height, CAutomationLane* lane);
    ~CAutomationBody() override;

    // ---- binding ----
    void SetEnvelope(CTrackEnvelope* env, int kind, CTrack* owner);
    CTrackEnvelope* GetEnvelope() const { return envelope; }
    int GetLaneKind() const { return laneKind; }

    // ---- geometry (zoom unit: ms per pixel) ----
    int ZoomUnit() const;
    TempoMap* GetTempoMap() const;
    int TimeToX(double realTime) const;
    double XToTime(int x) const;
    // Row of a value (0 at the maximum); the tempo lane's taper applied.
    int ValueToRow(double value) const;
    double ValueFromY(int y) const;
    juce::Rectangle<int> GetPointRect(double time, double value, bool applyDrag = false, bool keepTime = false,
                                      bool keepValue = false) const;
    double ClampDragTime(double time) const;
    void FindCoveredPoints(double from, double to);
    int FindPointIndexBeforeX(int x) const;
    bool GetSectionHandlePosition(int index, juce::Point<float>& xy) const;
    TLaneHit HitTestEnvelope(juce::Point<int> pt) const;
    double GetValueRange() const;
    int ValueToY(double value) const;
    bool CopyPointAtIndex(int index, CTrackEnvelopePoint& out) const;
    bool UsesInitialValue() const;
    double ResetDragValue();
    int GetSelectedPointCount() const;
    int GetSegmentHoldingSelection() const;
    void ClampVerticalDrag(double& dy);

    // ---- text ----
    std::string FormatValue(double value) const;
    std::string FormatRelativeChange(double fraction) const;
    bool GetTooltipText(juce::Point<int> pt, std::string& out) const;
    // The cursor number for a hit kind (0: the system arrow, -1: hidden).
    int CursorFor(int kind, int modifiers, bool leftAltDown) const;

    // ---- point operations (undo entries through the track) ----
    int AddPoint(double time, double value, int lineType, double pivotValue, double pivotOffset);
    int EditPoint(std::int32_t uniqueID, const CTrackEnvelopePoint& newPoint);
    int EditPoint(double time, double newTime, double newValue, bool recordUndo, bool forceEdited, int lineType,
                  double pivotValue, double pivotOffset, bool tempoBracket);
    bool RemovePoint(double time);
    bool RemovePointByIndex(int index, bool recordUndo);
    // start < 0: the whole envelope; a zero-length range acts on points at that time.
    int RemovePointsInRange(bool recordUndo, double start, double end);
    int InvertRange(double start, double end);
    void EnableTargetAutomation();
    // The tempo lane's edits are bracketed by the time ruler (on: this is the tempo lane).
    void BeginTempoEdit(bool on);
    void EndTempoEdit(bool on);

    // ---- mouse (toolkit kinds and flags) ----
    bool OnMouse(int kind, juce::Point<int> pt, int modifiers);
    // A change of the modifier keys re-runs the hover test at the last
    // position (never while dragging); the key is never consumed.
    bool HandleKey(int modifiers);
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    // ---- point menu (right click on a point) ----
    void ShowPointMenu(int pointIndex, juce::Point<int> screen);
    // The menu as it is shown for a point.
    void BuildPointMenu(VyoPopupMenu& menu, int pointIndex) const;
    // Carries out a chosen item; false when nothing changed.
    bool ApplyPointMenuChoice(int item, int pointIndex);

    // ---- the state overlay (muted, frozen) laid over the lane ----
    void ShowOverlay(const char* skinElement);
    void HideOverlay();
    GuiTexturePanel* GetOverlay() const { return overlay.get(); }
    void resized() override;

    // ---- range drags: images of the selected ranges follow the pointer ----
    void TakeRangeSnapshot(double start, double end);
    void ClearRangeSnapshots();
    const std::vector<TRangeSnapshot>& GetSnapshots() const { return snapshots; }
    bool hasSnapshots = false;
    bool capturingSnapshot = false;
    bool hideSnapshots = false;
    int snapshotOffsetX = 0;
    int snapshotMinX = 0;
    double snapshotMinTime = 0.0;

    // ---- painting ----
    void paint(juce::Graphics& g) override;
    void PaintLane(juce::Graphics& g, juce::Rectangle<int> clip);

    // ---- state the lane sets ----
    void SetInitialValue(double value) { initialValue = value; }
    double GetInitialValue() const { return initialValue; }
    void SetRecording(bool on);
    void SetFollowsAutomation(bool follows) { followsAutomation = follows; }
    bool FollowsAutomation() const { return followsAutomation; }
    void SetSendID(std::int32_t id) { sendTrackID = id; }
    std::int32_t GetSendID() const { return sendTrackID; }
    void SetHighlightedSpan(double start, double end, double offset);
    void SetDimmed(bool on) { dimmed = on; }
    // The window's hover object or capture holder (or forced, for snapshots).
    bool IsActiveLane() const;
    bool activeOverride = false;
    // Paints while not on a window (component snapshots).
    bool paintOffscreen = false;
    // Tests and the track set the zoom and the tempo map the body maps through.
    void SetZoomOverride(int msPerPixel) { zoomOverride = msPerPixel; }
    void SetTempoMapOverride(TempoMap* map) { tempoMapOverride = map; }

    // ---- editing state (read by painting and tests) ----
    int hitKind = kHitNothing;
    bool ctrlHeld = false;
    bool dragging = false;
    int activePoint = -1;
    int hoverPoint = -1;
    int hoverSegment = -1;
    int dragStartX = 0, dragStartY = 0;
    int mouseX = 0, mouseY = 0;
    int coveredFirst = -1, coveredLast = -1;
    int pivotDragX = 0, pivotDragY = 0;
    CTrackEnvelopePoint editPoint;
    bool dimmed = false;
    bool timesAreReal = true;
    double dragMinTime = kDragUnset, dragMaxTime = kDragUnset;
    double dragRefTime = kDragUnset;
    double dragReleaseDistance = kDragUnset;
    std::int32_t laneID = -1;
    double dragValue = -1.0;
    double prevValue = -1.0, nextValue = -1.0;
    int magnetDistance = 0;
    int magnetRows[5] = {-999, -999, -999, -999, -999};
    std::vector<int> stepPositions;
    bool showGhostClips = true;
    double initialValue = kNoInitialValue;
    bool useInitialValue = true;
    bool initialValueBlocked = false;
    bool initialValueFirstPoint = false;
    bool moved = false;
    bool deletedThisPress = false;
    bool bandStarted = false;
    bool copyDrag = false;
    double rangeDragStart = 0.0;
    juce::Point<int> grabOffset;
    // The cursor number of the last hover or release (CursorFor).
    int lastCursor = 0;
    juce::Rectangle<float> pivotBounds;

private:
    void RecordPointUndo(int kind, const CTrackEnvelopePoint& before, const CTrackEnvelopePoint* after);
    void OpenEditSet(const char* key);
    void RebuildStepPositions();
    void ComputeDragLimits();
    double SnappedTimeAtX(int x) const;
    void ReleasePointDrag(int dx, int dy);
    void FindNeighbourValues();
    void SnapValueAtY(int y);
    bool PressAt(juce::Point<int> pt, int modifiers, bool leftAlt);
    void DragTo(juce::Point<int> pt, int modifiers);
    void ReleaseAt(juce::Point<int> pt, int modifiers);
    void UpdateHover(juce::Point<int> pt, int modifiers);
    void EndGesture();
    void PaintEnvelope(juce::Graphics& g, juce::Rectangle<int> clip);
    void DrawGhostClips(juce::Graphics& g, juce::Rectangle<int> clip);
    void SendCaretRecord(int x);
    TempoEnvelope* GetTempoEnvelope() const;
    // The links of a tempo-lane point to its tempo event as an edit leaves
    // them: a point that moves in time loses its link (and, when asked, the
    // point before it of the same event loses its own); a value edit keeps
    // the link and lands exactly on the next linked value within 0.01.
    void ApplyTempoLinks(TempoEnvelope& tempo, int index, double oldTime, CTempoTrackEnvelopePoint& edited,
                         bool unlinkPointBefore);
    int EditPointRecord(CTrackEnvelopePoint& edited, int index, bool unlinkPointBefore, double oldTime);

    CTrackEnvelope* envelope = nullptr;
    int laneKind = 0;
    std::int32_t sendTrackID = -1;
    CTrack* track = nullptr;
    CAutomationLane* lane = nullptr;
    bool recording = false;
    bool followsAutomation = true;
    int zoomOverride = 0;
    TempoMap* tempoMapOverride = nullptr;
    double spanStart = -1.0, spanEnd = -1.0, spanOffset = 0.0;
    std::vector<TRangeSnapshot> snapshots;
    std::unique_ptr<GuiTexturePanel> overlay;
};
