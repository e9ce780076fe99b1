#include "ProjectLayout.h"

#include <algorithm>

namespace pvlayout
{
const double kZoomMsPerPixel[kZoomLevels] = {1,   2,   3,   4,   5,    6,    8,    10,   12,   15,   20,  25,
                                             30,  40,  50,  60,  80,   100,  120,  150,  200,  250,  300, 400,
                                             500, 600, 800, 1000, 1200, 1500, 2000, 2500, 3000, 4000, 5000};

double MsPerPixel(int zoomLevel) { return kZoomMsPerPixel[std::clamp(zoomLevel, 0, kZoomLevels - 1)]; }

int TrackHeaderWidth(int folderDepth, bool wideHeaders, bool headerFlag)
{
    return 10 * folderDepth + (wideHeaders ? 423 : 323) - (headerFlag ? 0 : 8);
}

Size ClampArrangementSize(int width, int height)
{
    return {std::max(width, kMinArrangementWidth), std::max(height, kMinArrangementHeight)};
}

PaneWidths SharePaneWidths(int windowWidth, int headerWidth, int markerWidth, int performanceWidth)
{
    const int t = windowWidth - performanceWidth - markerWidth - headerWidth;
    if (t >= kMinTimeGridWidth)
        return {t, performanceWidth};
    return {kMinTimeGridWidth, windowWidth - markerWidth - headerWidth - kMinTimeGridWidth};
}

MainSplit SplitMainContent(int contentHeight, int statusBarHeight, int detailsHeight)
{
    const int f = contentHeight - statusBarHeight;
    const int a = std::max(0, f - detailsHeight);
    MainSplit split{};
    if (a <= kMinArrangementHeight - 1)
    {
        split.arrangementHeight = kMinArrangementHeight;
        split.detailsHeight = f - kMinArrangementHeight;
    }
    else
    {
        split.arrangementHeight = a;
        split.detailsHeight = detailsHeight;
    }
    split.detailsY = f - split.detailsHeight;
    split.statusBarY = f;
    return split;
}

int MinimumMainWidth(int detailsMinimumWidth, int transportSectionsWidth, bool transportHasMeters)
{
    const int transport = transportHasMeters ? std::max(transportSectionsWidth + 48, 1024) : 0;
    return std::max({1260, detailsMinimumWidth, transport});
}

int MinimumMainHeight(bool haveProjectAndStatusBar, int frameHeight, int statusBarHeight, int detailsHeight)
{
    if (!haveProjectAndStatusBar)
        return 736;
    return std::max(600, frameHeight + statusBarHeight + detailsHeight + 248);
}
}
