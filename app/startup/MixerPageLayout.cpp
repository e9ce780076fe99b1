#include "MixerPageLayout.h"

#include <algorithm>

namespace pvmixer
{
void SetSectionLayout(SectionLayout& layout, const std::uint8_t* shown, const std::int32_t* order, int count,
                      const std::int32_t* preferenceOrder)
{
    for (int i = 0; i < kNumSections; ++i)
    {
        layout.shown[i] = count > 0 && i > count ? 0 : shown[i];
        layout.order[i] = order[i];
    }
    if (layout.order[15] == 0 && preferenceOrder != nullptr)
        layout.order[15] = preferenceOrder[15];
}

int FrameAllowance(int areaKind, int frameWidth) { return frameWidth + (areaKind == 2 ? 10 : 15); }

AreaWidths ShareMixerWidths(const AreaWidthInput& in)
{
    const int m = in.available;
    const int s = in.stripsNeeded;
    const int b = in.bussesNeeded;
    AreaWidths out;
    out.stripsMaximum = in.stripsFrame + std::max(s, 100);
    int v = in.stripsWidth;
    int u = in.bussesWidth;
    if (in.keepStripsWidth)
    {
        u = m - v;
        if (in.keepBussesWidth)
            v = m - u;
    }
    else if (in.keepBussesWidth)
        v = m - u;
    else if (s + b >= m && v + u != m && v + u > 0)
    {
        const double share = static_cast<double>(v) / static_cast<double>(v + u);
        v = static_cast<int>(m * share);
        u = static_cast<int>(m * (1.0 - share));
    }
    else if (s + b < m)
    {
        const int half = m / 2;
        if (std::max(b, kMinBussesWidth) + in.bussesFrame > half)
            v = u = half;
        else
        {
            v = std::max(s, kMinBussesWidth) + in.stripsFrame;
            u = m - v;
        }
    }
    if (v > out.stripsMaximum)
    {
        v = out.stripsMaximum;
        u = m - v;
    }
    else if (u < kMinBussesWidth)
    {
        u = kMinBussesWidth;
        v = m - kMinBussesWidth;
    }
    out.strips = v;
    out.busses = u;
    return out;
}

int ContentScrollAfterLayout(int contentHeight, int visibleHeight, bool wasShown, int oldPosition, int oldPageSize,
                             int oldRangeEnd)
{
    if (visibleHeight >= contentHeight)
        return -1;
    const int end = contentHeight - visibleHeight;
    if (!wasShown || oldPosition + oldPageSize >= oldRangeEnd)
        return end;
    return std::min(oldPosition, end);
}

int ClampContentScroll(int position, bool barShown, int minimum, int maximum, int pageSize)
{
    if (!barShown)
        return 0;
    return std::max(minimum, std::min(position, maximum - pageSize));
}
}
