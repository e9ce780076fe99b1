// The numbers of the arrangement's layout and of the main window's split
// between arrangement, details panel and status bar.
#pragma once

namespace pvlayout
{
constexpr int kZoomLevels = 35;
constexpr int kDefaultZoomLevel = 10;
extern const double kZoomMsPerPixel[kZoomLevels];

constexpr int kToolbarHeight = 34;
constexpr int kTransportHeight = 60;
constexpr int kMinArrangementWidth = 330;
constexpr int kMinArrangementHeight = 214;
constexpr int kMinTimeGridWidth = 150;

// Milliseconds per pixel at a zoom level (clamped to the table).
double MsPerPixel(int zoomLevel);
// Track-header column width: 10 x depth + 423 (wide) or 323, less 8 without the header flag.
int TrackHeaderWidth(int folderDepth, bool wideHeaders, bool headerFlag);

// The arrangement's size after a resize request.
struct Size
{
    int width;
    int height;
};
Size ClampArrangementSize(int width, int height);

// Widths right of the headers: the time grid keeps at least 150 pixels, the
// performance panel gives way.
struct PaneWidths
{
    int timeGrid;
    int performancePanel;
};
PaneWidths SharePaneWidths(int windowWidth, int headerWidth, int markerWidth, int performanceWidth);

// Main window: content height H, status bar S, details panel D (0 undocked or
// empty, 20 collapsed). The arrangement keeps at least 214 pixels.
struct MainSplit
{
    int arrangementHeight;
    int detailsHeight;
    int detailsY;
    int statusBarY;
};
MainSplit SplitMainContent(int contentHeight, int statusBarHeight, int detailsHeight);

// Minimum main window size.
int MinimumMainWidth(int detailsMinimumWidth, int transportSectionsWidth, bool transportHasMeters);
int MinimumMainHeight(bool haveProjectAndStatusBar, int frameHeight, int statusBarHeight, int detailsHeight);
}
