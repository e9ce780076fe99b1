#include "ProjectWindowLayout.h"

#include "ProjectLayout.h"

#include <algorithm>
#include <cmath>

namespace pvwin
{
namespace
{
constexpr int kHeaderHeaderHeight = 60;
constexpr int kVerticalBarOffset = 60;
} // namespace

int DockedTransportHeight(TransportPlace place) { return place == TransportPlace::Floating ? 0 : kTransportHeight; }

juce::Point<int> ClampWindowSize(int width, int height)
{
    const pvlayout::Size size = pvlayout::ClampArrangementSize(width, height);
    return {size.width, size.height};
}

PaneRects ComputeLayout(const LayoutState& state)
{
    const juce::Point<int> size = ClampWindowSize(state.width, state.height);
    const int w = size.x;
    const int h = size.y;
    const int docked = DockedTransportHeight(state.transport);
    const int top = state.transport == TransportPlace::Top ? kToolbarHeight + kTransportHeight : kToolbarHeight;
    const int paneHeight = h - docked - kToolbarHeight;
    const int W = state.headerWidth;
    const int marker = state.markerShown ? state.markerWidth : 0;

    PaneRects r;
    r.toolbar = {0, 0, w, kToolbarHeight};
    r.topContainer = {0, top, w, paneHeight};
    r.headerHeaderPanel = {0, 0, W, kHeaderHeaderHeight};
    r.trackHeadersPanel = {0, kHeaderHeaderHeight, W, std::max(0, paneHeight - kHeaderHeaderHeight)};

    int performance = state.performanceShown ? state.performanceWidth : 0;
    const pvlayout::PaneWidths widths = pvlayout::SharePaneWidths(w, W, marker, performance);
    if (state.performanceShown)
        performance = std::max(0, widths.performancePanel);
    const int grid = state.performanceShown ? widths.timeGrid : std::max(kMinGridWidth, w - W - marker);
    r.performanceWidth = state.performanceShown ? performance : state.performanceWidth;
    r.timeGridPanel = {W + performance, 0, grid, paneHeight};
    if (state.performanceShown)
        r.performancePanel = {W, kRulerHeight, performance, std::max(0, paneHeight - kRulerHeight)};
    if (state.markerShown)
        r.markerPane = {w - marker, 0, marker, paneHeight};
    if (state.transport == TransportPlace::Top)
        r.transportBar = {0, kToolbarHeight, w, kTransportHeight};
    else if (state.transport == TransportPlace::Bottom)
        r.transportBar = {0, h - kTransportHeight, w, kTransportHeight};
    r.verticalBarX = w - (state.gridBorderStyle >= 2 ? 5 : 10) - marker - state.verticalBarWidth;
    r.verticalBarY = top + kVerticalBarOffset;
    return r;
}

int KeepPerformanceShare(int oldPerformanceWidth, int oldGridWidth, int newWidth, int headerWidth, int markerWidth)
{
    const int total = oldGridWidth + oldPerformanceWidth;
    if (total <= 0)
        return kMinPerformanceShareWidth;
    const double share = static_cast<double>(oldPerformanceWidth) / total;
    return std::max(kMinPerformanceShareWidth,
                    static_cast<int>(share * static_cast<double>(newWidth - headerWidth - markerWidth)));
}

int ClampMarkerWidth(int requested, int width, int headerWidth, int performanceWidth)
{
    const int a = std::clamp(requested, kMinMarkerWidth, kMaxMarkerWidth);
    // The time grid keeps 150 pixels: the pane narrows first.
    return std::max(0, std::min(a, width - headerWidth - performanceWidth - kMinGridWidth));
}

int VisibleTimeWidth(const LayoutState& state)
{
    return state.width - state.headerWidth - (state.performanceShown ? state.performanceWidth : 0) -
           (state.markerShown ? state.markerWidth : 0);
}

int TrackAreaHeight(int height, TransportPlace place)
{
    return height - (place == TransportPlace::Floating ? 84 : 144);
}

int ContentWidthFor(double lengthMs, double msPerPixel)
{
    if (!(msPerPixel > 0.0) || !(lengthMs > 0.0))
        return kMinContentWidth;
    const double pixels = std::ceil(lengthMs / msPerPixel);
    return pixels >= kMinContentWidth ? static_cast<int>(std::min(pixels, double(kTrackBodiesWidth)))
                                      : kMinContentWidth;
}

int HorizontalPageStep(int rulerWidth) { return rulerWidth < 248 ? 30 : rulerWidth / 8; }

std::vector<juce::Rectangle<int>> DockRects(const std::string& pane, int width, int height, int detailsDockHeight)
{
    // Rectangles by their inclusive corners, as the drop test reads them.
    auto corners = [](int l, int t, int r, int b) { return juce::Rectangle<int>(l, t, r - l, b - t); };
    if (pane == "details")
        return {corners(0, height - detailsDockHeight, width - 1, height - 1)};
    if (pane == "transport")
        return {corners(0, kToolbarHeight, width - 1, kToolbarHeight + kTransportHeight - 1),
                corners(0, height - kTransportHeight, width - 1, height - 1)};
    return {};
}

bool TransportDropIsTop(int dropTop) { return dropTop < 35; }

int ZoomKeyLevel(int level, bool zoomIn)
{
    if (level < 0 || level >= pvlayout::kZoomLevels)
        level = pvlayout::kDefaultZoomLevel;
    const int next = zoomIn ? level - 1 : level + 1;
    return next < 0 || next >= pvlayout::kZoomLevels ? -1 : next;
}

int ScrollKeepingTime(double anchorMs, int anchorX, double msPerPixel)
{
    if (!(msPerPixel > 0.0))
        return 0;
    return std::max(0, static_cast<int>(std::lround(anchorMs / msPerPixel)) - anchorX);
}

int VisibleXOfTime(double timeMs, int scrollX, double msPerPixel)
{
    return msPerPixel > 0.0 ? static_cast<int>(std::lround(timeMs / msPerPixel)) - scrollX : 0;
}

double TimeAtWindowX(int x, int headerWidth, int performanceWidth, int scrollX, double msPerPixel)
{
    return static_cast<double>(x - headerWidth - performanceWidth + scrollX) * msPerPixel;
}

bool IsInTrackArea(juce::Point<int> point, const LayoutState& state, int trackAreaBottom)
{
    const int left = state.headerWidth + (state.performanceShown ? state.performanceWidth : 0);
    const int right = state.markerShown ? state.width - state.markerWidth : state.width;
    return point.y >= kToolbarHeight && point.y < trackAreaBottom && point.x > left && point.x < right;
}

double AutoScrollStep(int s) { return static_cast<double>(s) * s * s * 0.00005 + (s >= 0 ? 1.0 : -1.0); }

double HorizontalAutoScroll(int x, const EdgeZones& zones, bool clipDragOverPerformance)
{
    const int R = zones.right;
    const int L = zones.left;
    if (x > R - 108)
        return AutoScrollStep(std::min(x - (R - 108), 100));
    const bool inLeft = clipDragOverPerformance ? (x >= L - 60 && x < L + 60) : x < L + 60;
    if (inLeft)
        return AutoScrollStep(std::max(x - L - 100, -100));
    return 0.0;
}

double VerticalAutoScroll(int y, int height, bool transportDocked)
{
    const int margin = transportDocked ? 90 : 30;
    if (y > height - margin)
        return AutoScrollStep(std::min(y + margin - height, 100));
    if (y <= 79)
        return AutoScrollStep(std::max(y - 150, -100));
    return 0.0;
}

double SnappedMoveTarget(double caretMs, double snappedMs, double snapLength, bool forward)
{
    // The snapped time is the nearest line: forwards goes to the line ahead of
    // the caret, never backwards; backwards to the line behind it.
    if (forward)
        return snappedMs > caretMs ? snappedMs : snappedMs + snapLength;
    if (snappedMs >= caretMs)
        return std::max(0.0, snappedMs - snapLength);
    return snappedMs;
}
} // namespace pvwin
