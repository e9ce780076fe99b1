// The mixer page's rules that need no strips: the shared strip-section
// flags and orders, how the width is shared between the strips and the
// busses areas, and the vertical scroll of the strips' contents.
#pragma once

#include <cstdint>

namespace pvmixer
{
constexpr int kNumSections = 16;
constexpr int kShowPanelWidth = 207;
constexpr int kMinBussesWidth = 99;
constexpr int kHorizontalWheelStep = 49;
constexpr int kVerticalWheelStep = 30;

struct SectionLayout
{
    std::uint8_t shown[kNumSections] = {};
    std::int32_t order[kNumSections] = {};
};

// Copies flags and orders: with a positive count, entries above it are hidden;
// an order of 0 for entry 15 takes entry 15 of the preference's orders.
void SetSectionLayout(SectionLayout& layout, const std::uint8_t* shown, const std::int32_t* order, int count,
                      const std::int32_t* preferenceOrder);

// Frame allowance of an area: its frame width + 15 (show panel, strips) or + 10 (busses).
int FrameAllowance(int areaKind, int frameWidth);

struct AreaWidthInput
{
    int available = 0;     // page width less the show-panel area
    int stripsNeeded = 0;  // widths of the shown strips (s)
    int bussesNeeded = 0;  // widths of the shown bus strips (b)
    int stripsWidth = 0;   // the areas' current widths (v, u)
    int bussesWidth = 0;
    int stripsFrame = 0;   // frame allowances (F)
    int bussesFrame = 0;
    bool keepBussesWidth = false;
    bool keepStripsWidth = false;
};
struct AreaWidths
{
    int strips = 0;
    int busses = 0;
    int stripsMaximum = 0;
};
AreaWidths ShareMixerWidths(const AreaWidthInput& in);

// Where the vertical scroll bar stands after a layout: at the end when it was
// hidden or at its end before, else where it was, never beyond the end.
// Hidden (-1) when the contents fit.
int ContentScrollAfterLayout(int contentHeight, int visibleHeight, bool wasShown, int oldPosition, int oldPageSize,
                             int oldRangeEnd);
// A position within 0 .. maximum - page size (0 when the bar is hidden).
int ClampContentScroll(int position, bool barShown, int minimum, int maximum, int pageSize);
}
