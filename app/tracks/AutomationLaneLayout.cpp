#include "AutomationLaneLayout.h"

#include <algorithm>

TLaneLayout ShareTrackHeight(int height, double share, int laneCount, int takeLaneCount)
{
    TLaneLayout layout;
    const int n = std::max(0, laneCount);
    int lanes = static_cast<int>(height * share);
    lanes = std::min(std::max(50 * n, lanes), height - 30 * takeLaneCount);
    int body = height - lanes;
    if (body < 30)
    {
        lanes = height - 30;
        body = 30;
    }
    layout.bodyHeight = body;
    if (n > 0)
    {
        const int each = lanes / n;
        layout.laneHeights.assign(static_cast<size_t>(n), each);
        layout.laneHeights.back() += lanes - each * n;
    }
    return layout;
}
