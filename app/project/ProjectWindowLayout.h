// The arrangement window's own rules, free of any pane class: where each pane
// goes for a window size, the dock rectangles, the zoom steps and the time the
// zoom keeps in place, the auto-scroll edge zones while dragging, the steps of
// the time-move keys, and the interface through which the window asks the
// program to build and place its panes.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace juce
{
class Component;
}

namespace pvwin
{
constexpr int kToolbarHeight = 34;
constexpr int kTransportHeight = 60;
constexpr int kRulerHeight = 50;
constexpr int kMinContentWidth = 3200;
constexpr int kTrackBodiesWidth = 67108864;
constexpr int kMinGridWidth = 150;
constexpr int kMinPerformanceShareWidth = 200;
constexpr int kMinMarkerWidth = 270;
constexpr int kMaxMarkerWidth = 410;
constexpr int kTimerId = 555;
constexpr int kTimerMs = 100;
constexpr int kAutoScrollDelayMs = 500;

// Where the transport bar stands.
enum class TransportPlace
{
    Top,
    Bottom,
    Floating,
};

// What the layout depends on.
struct LayoutState
{
    int width = 0;
    int height = 0;
    int headerWidth = 423;
    TransportPlace transport = TransportPlace::Bottom;
    bool performanceShown = false;
    int performanceWidth = 300;
    bool markerShown = false;
    int markerWidth = 270;
    // Border style of the time-grid panel (1 with the marker pane, 2 without).
    int gridBorderStyle = 2;
    int verticalBarWidth = 14;
};

// Every pane's rectangle in window coordinates.
struct PaneRects
{
    juce::Rectangle<int> toolbar;
    juce::Rectangle<int> topContainer;
    // In the top container's coordinates from here on, unless noted.
    juce::Rectangle<int> headerHeaderPanel;
    juce::Rectangle<int> trackHeadersPanel;
    juce::Rectangle<int> timeGridPanel;
    juce::Rectangle<int> performancePanel;
    juce::Rectangle<int> markerPane;
    // Window coordinates; empty while the bar floats.
    juce::Rectangle<int> transportBar;
    // x of the vertical scroll bar (top container) and its y in the window.
    int verticalBarX = 0;
    int verticalBarY = 0;
    // The performance width the layout settled on (narrowed to keep the grid).
    int performanceWidth = 0;
};

// Height the docked transport bar takes from the window (0 while floating).
int DockedTransportHeight(TransportPlace place);
// The window's size after a request: at least 330 x 214.
juce::Point<int> ClampWindowSize(int width, int height);
// The panes for a window size (already clamped) and a header column width.
PaneRects ComputeLayout(const LayoutState& state);
// The performance panel's width after a resize that keeps its share of the
// space right of the headers.
int KeepPerformanceShare(int oldPerformanceWidth, int oldGridWidth, int newWidth, int headerWidth, int markerWidth);
// The marker pane's width after a request (270..410, the grid keeps 150).
int ClampMarkerWidth(int requested, int width, int headerWidth, int performanceWidth);

// Pixels of the visible ruler; pixels of the track area.
int VisibleTimeWidth(const LayoutState& state);
int TrackAreaHeight(int height, TransportPlace place);
// The content width a project length asks for (at least 3,200 pixels).
int ContentWidthFor(double lengthMs, double msPerPixel);

// Scroll-bar steps of the horizontal bar for the ruler width.
int HorizontalPageStep(int rulerWidth);

// ---- docking ----
// The rectangles a pane may dock into ("details" one, "transport" two).
std::vector<juce::Rectangle<int>> DockRects(const std::string& pane, int width, int height, int detailsDockHeight);
// A transport bar dropped on a rectangle docks at the top when its top is above 35.
bool TransportDropIsTop(int dropTop);

// ---- zoom ----
// The level a zoom key asks for: -1 none (at the end of the table). A level
// outside the table counts as 10.
int ZoomKeyLevel(int level, bool zoomIn);
// The horizontal scroll that keeps anchorMs at the same window place after the
// zoom changed (anchorX: its pixel in the visible ruler). Never below 0.
int ScrollKeepingTime(double anchorMs, int anchorX, double msPerPixel);
// The ruler pixel of a time in the visible ruler at a scroll and zoom.
int VisibleXOfTime(double timeMs, int scrollX, double msPerPixel);
// The time under a window x (before snapping).
double TimeAtWindowX(int x, int headerWidth, int performanceWidth, int scrollX, double msPerPixel);
// Whether a window point lies in the track area (y from 34 to above bottom;
// x right of the headers and the performance panel, left of the marker pane).
bool IsInTrackArea(juce::Point<int> point, const LayoutState& state, int trackAreaBottom);

// ---- auto-scroll while dragging ----
double AutoScrollStep(int s);
struct EdgeZones
{
    int left = 0;  // L
    int right = 0; // R
};
// The horizontal step for a mouse x: 0 outside both zones.
double HorizontalAutoScroll(int x, const EdgeZones& zones, bool clipDragOverPerformance);
// The vertical step for a mouse y (window height, transport docked or not).
double VerticalAutoScroll(int y, int height, bool transportDocked);

// ---- keys ----
// The caret target of a snapped move: the snapped caret time and the snap step.
double SnappedMoveTarget(double caretMs, double snappedMs, double snapLength, bool forward);
} // namespace pvwin

// What the arrangement window asks of the program's panes: they are other
// subsystems' components, made by a higher library.
class IProjectWindowPanes
{
public:
    virtual ~IProjectWindowPanes() = default;
    // Builds every pane inside the window for its size; false when that fails.
    virtual bool CreatePanes(int width, int height) = 0;
    // Places the panes for the rectangles the layout computed.
    virtual void ApplyLayout(const pvwin::PaneRects& rects, const pvwin::LayoutState& state) = 0;
    // The track-header column width the track list asks for.
    virtual int GetHeaderColumnWidth() = 0;
    virtual int GetContentHeight() = 0;
    virtual int GetHorizontalScroll() = 0;
    virtual void SetHorizontalScroll(int x) = 0;
    virtual int GetVerticalScroll() = 0;
    virtual void SetVerticalScroll(int y) = 0;
    virtual void SetContentWidth(int width) = 0;
    // The zoom changed: the ruler, markers and bodies follow.
    virtual void ZoomChanged() = 0;
    // The ruler's snap of a time (real milliseconds); the time itself without a snap setting.
    virtual double SnapTime(double timeMs) = 0;
    virtual double GetSnapLength() = 0;
    virtual bool HasSnapSetting() = 0;
    virtual void SuspendSnapForModifiers(int modifiers) = 0;
    // The edit caret and the play position (real milliseconds).
    virtual double GetCaretTime() = 0;
    virtual bool IsPlaying() = 0;
    virtual double GetPlayPosition() = 0;
    virtual void SetPlayPosition(double timeMs) = 0;
    // The edits the arrangement's keys run; false when nothing took them.
    virtual bool HasSelectedClips() = 0;
    virtual bool IsClipDragInProgress() = 0;
    virtual bool MoveCaret(double deltaMs, int laneDelta) = 0;
    virtual bool MoveSelectedClips(double deltaMs, int laneDelta, bool snap) = 0;
    virtual bool ResizeSelectedClips(double deltaMs) = 0;
    virtual bool SelectNextClip(int direction) = 0;
    virtual bool ToggleEditorClipPlay() = 0;
    virtual bool DeleteSelection() = 0;
    virtual bool ReturnToStart() = 0;
    virtual bool GoToEnd() = 0;
    virtual void DeselectAll() = 0;
    // Files dropped at a screen point.
    virtual void DropFiles(const std::vector<std::string>& files, juce::Point<int> screen) = 0;
    // The component a named pane is (null when there is none).
    virtual juce::Component* FindPane(const std::string& name) = 0;
};
