// Where the open list and its sub-menu window go on the screen. Everything here is a pure function of the
// geometry records, so that placement near every monitor edge can be checked without a display.
#include "menus/CVyoCustomDropdown.h"

#include <algorithm>

namespace
{
constexpr int kColumnGap = 5;

// Inclusive right and bottom edges of a juce rectangle.
int RightOf(const juce::Rectangle<int>& r)
{
    return r.getRight() - 1;
}
int BottomOf(const juce::Rectangle<int>& r)
{
    return r.getBottom() - 1;
}
}

TDropdownGeometry::TDropdownGeometry(const TDropdownStyle& style)
    : listTopMargin(style.listTopMargin), listBottomMargin(style.listBottomMargin),
      maxVisibleRows(style.maxVisibleRows), maxColumns(style.maxColumns), maxColumnWidth(style.maxColumnWidth),
      minListWidth(style.minListWidth), minRowsBelow(style.minRowsBelow), keepBelow(style.keepBelow),
      columnsToTheLeft(style.columnsToTheLeft)
{
}

int TDropdownGeometry::HeaderHeight(bool withSearchBar, bool withHorizontalBar) const
{
    return doubledBorder + listBottomMargin + (withSearchBar ? searchBarHeight : listTopMargin) +
           (withHorizontalBar ? horizontalBarHeight : 0);
}

int CVyoCustomDropdown::GetColumnsWidth(int columns, int columnWidth, int doubledBorder)
{
    if (columns < 2)
        return columns * columnWidth + doubledBorder;
    return doubledBorder + columns * (columnWidth + kColumnGap) - 3;
}

int CVyoCustomDropdown::ColumnsFitting(const TDropdownGeometry& g, bool toRight)
{
    const auto& m = g.centreMonitor.isEmpty() ? g.monitor : g.centreMonitor;
    const int room = toRight ? RightOf(m) - g.anchor.getX() : g.anchor.getX() - m.getX();
    return juce::jmax(1, room / (g.columnWidth + kColumnGap));
}

bool CVyoCustomDropdown::FitsInOneColumn(const TDropdownGeometry& g)
{
    if (g.maxVisibleRows < g.rowsShown || !g.haveMonitor)
        return false;
    const int full = g.HeaderHeight(g.searchBox, false) + g.rowsShown * g.rowHeight;
    const int above = g.anchor.getY() - g.monitor.getY() - 3;
    const int below = BottomOf(g.monitor) - BottomOf(g.anchor) - 1;
    return full <= above || full <= below;
}

int CVyoCustomDropdown::CountColumnsFor(const TDropdownGeometry& g, int listHeight, bool& bar)
{
    bar = false;
    if (g.maxColumns < 2 || g.rowHeight <= 0)
        return 1;
    const int first = juce::jmin(g.maxVisibleRows, (listHeight - g.HeaderHeight(g.searchBox, false)) / g.rowHeight);
    const int further = juce::jmin(g.maxVisibleRows, (listHeight - g.HeaderHeight(false, false)) / g.rowHeight);
    if (first <= 0 || further <= 0 || first >= g.rowsShown)
        return 1;
    if (first + (g.maxColumns - 1) * further < g.rowsShown)
    {
        bar = true;
        return g.maxColumns;
    }
    return 1 + (g.rowsShown - first + further - 1) / further;
}

int CVyoCustomDropdown::ColumnsNeededFor(const TDropdownGeometry& g, int listHeight)
{
    if (g.rowHeight <= 0)
        return 1;
    const int first = juce::jmin(g.maxVisibleRows, (listHeight - g.HeaderHeight(g.searchBox, false)) / g.rowHeight);
    const int further = juce::jmin(g.maxVisibleRows, (listHeight - g.HeaderHeight(false, false)) / g.rowHeight);
    if (first <= 0 || further <= 0 || first >= g.rowsShown)
        return 1;
    return 1 + (g.rowsShown - first + further - 1) / further;
}

juce::Rectangle<int> CVyoCustomDropdown::PlaceAbove(const TDropdownGeometry& g, juce::Rectangle<int> c,
                                                    bool shrinkToRows)
{
    const int h = g.HeaderHeight(shrinkToRows && g.searchBox, !shrinkToRows);
    const int bottom = g.anchor.getY() - 1;
    int top = juce::jmax(g.monitor.getY() + 2, bottom - g.Rows() * g.rowHeight - h);
    if (shrinkToRows && g.rowHeight > 0)
    {
        const int rem = (bottom - top - h + 1) % g.rowHeight;
        if (rem > 0)
            top += rem;
    }
    return {c.getX(), top, c.getWidth(), bottom - top + 1};
}

TDropdownPlacement CVyoCustomDropdown::PlaceBelow(const TDropdownGeometry& g, juce::Rectangle<int> c)
{
    TDropdownPlacement p;
    p.columnWidth = g.columnWidth;
    p.bounds = c;
    const int rowHeight = juce::jmax(g.rowHeight, 1);
    const int full = g.searchBarHeight + g.Rows() * g.rowHeight + g.HeaderHeight(false, false);
    const int bottom = c.getY() + full;
    const int monitorBottom = BottomOf(g.monitor);
    const int roomBelow = monitorBottom - c.getY() - 2;
    const int roomAbove = g.anchor.getY() - g.monitor.getY() - 3;
    auto stayBelow = [&] { p.bounds.setHeight(juce::jmin(bottom, monitorBottom - 2) - c.getY() + 1); };

    if (g.maxVisibleRows >= g.rowsShown)
    {
        bool up = roomBelow < roomAbove && g.anchor.getY() - full - 3 >= g.monitor.getY();
        if (up && g.keepBelow && g.rowHeight > 0)
        {
            const int fit = (roomBelow - g.searchBarHeight) / g.rowHeight;
            if (fit >= g.minRowsBelow || fit >= g.topLevelRows)
                up = false;
        }
        if (bottom + 2 < monitorBottom)
        {
            stayBelow();
            return p;
        }
        if (up)
        {
            p.bounds = PlaceAbove(g, c, true);
            p.upward = true;
            return p;
        }
    }

    const int fitBelow = (roomBelow - g.HeaderHeight(g.searchBox, false)) / rowHeight;
    const int fitAbove = (roomAbove - g.searchBarHeight - g.HeaderHeight(false, false)) / rowHeight;
    if (roomBelow >= roomAbove || fitBelow >= fitAbove || fitBelow >= juce::jmax(g.maxVisibleRows, 10) / 2 ||
        (g.keepBelow && fitBelow >= g.minRowsBelow))
        stayBelow();
    else
    {
        p.bounds = PlaceAbove(g, c, false);
        p.upward = true;
    }

    // Columns: to the right of the anchor unless only the left side holds them.
    const int step = g.columnWidth + kColumnGap;
    bool bar = false;
    int needed = ColumnsNeededFor(g, p.bounds.getHeight());
    const int counted = juce::jmax(CountColumnsFor(g, p.bounds.getHeight(), bar), 1);
    const int roomRight = RightOf(g.monitor) - g.anchor.getX();
    const int roomLeft = g.anchor.getX() + g.columnWidth - g.monitor.getX();
    p.growRight = !(roomRight < counted * step && roomLeft >= counted * step);
    needed = juce::jmin(needed, (p.growRight ? roomRight : roomLeft) / step);
    const int columns = juce::jmin(ColumnsFitting(g, p.growRight), needed);
    p.visibleColumns = juce::jmax(1, juce::jmin(counted, columns));
    p.columnsNeeded = juce::jmax(p.visibleColumns, ColumnsNeededFor(g, p.bounds.getHeight()));
    const int width = p.visibleColumns * step;
    if (p.growRight)
        p.bounds.setWidth(width);
    else
        p.bounds = p.bounds.withX(g.monitor.getRight() - width).withWidth(width);
    return p;
}

TDropdownPlacement CVyoCustomDropdown::PlaceList(const TDropdownGeometry& g)
{
    TDropdownPlacement p;
    p.columnWidth = g.columnWidth;
    const int height = g.Rows() * g.rowHeight + g.HeaderHeight(g.searchBox, false);
    int width = g.columnWidth + g.doubledBorder;
    int left = juce::jmax(g.anchor.getX(), g.monitor.getX());
    if (left + width > g.monitor.getRight())
        left = g.monitor.getRight() - 1 - width;
    juce::Rectangle<int> c(left, g.anchor.getBottom(), width, height);

    int fitting = ColumnsFitting(g, true);
    if (g.columnsToTheLeft && ColumnsFitting(g, false) >= fitting)
        fitting = ColumnsFitting(g, false);
    auto single = [&](juce::Rectangle<int> from) {
        p.bounds = PlaceSingleColumn(from, g.anchor, g.monitor, g.Rows(), g.rowHeight, g.searchBarHeight,
                                     g.HeaderHeight(g.searchBox, false), g.keepBelow, g.minRowsBelow,
                                     g.topLevelRows, p.upward);
    };
    if (g.maxColumns < 2)
        single(c);
    else if (fitting < 2)
    {
        width = g.doubledBorder + g.columnWidth;
        if (c.getX() + width > g.monitor.getRight())
            c.setX(g.monitor.getRight() - width - 1);
        single(c.withWidth(width));
    }
    else
    {
        TDropdownGeometry capped = g;
        if (g.maxColumnWidth > 0)
            capped.columnWidth = juce::jmin(g.columnWidth, g.maxColumnWidth);
        p = PlaceBelow(capped, c);
        if (p.visibleColumns > 1)
        {
            // The columns' own width, at least the anchor's, kept at the side they grow from.
            const int columnsWidth = juce::jmax(GetColumnsWidth(p.visibleColumns, p.columnWidth, g.doubledBorder),
                                                g.anchor.getWidth());
            if (!p.growRight)
                p.bounds.setX(p.bounds.getRight() - columnsWidth);
            p.bounds.setWidth(columnsWidth);
        }
    }
    if (p.bounds.getWidth() < g.minListWidth)
    {
        p.bounds.setWidth(g.minListWidth);
        p.columnWidth = p.bounds.getWidth() / juce::jmax(1, p.visibleColumns);
    }
    return p;
}

// --- Sub-menu window ---

bool CVyoCustomDropdown::PlaceSubmenu(const TSubmenuGeometry& g, TSubmenuPlacement& out)
{
    out = {};
    if (g.rows < 1 || g.rowHeight < 1)
        return false;
    const auto& m = g.monitor;
    const int available = m.getHeight() - (g.maxColumns > 1 ? g.systemHorizontalBar : 0);
    const int v = juce::jmin(g.maxRows, g.rows, available / g.rowHeight);
    int columnWidth = g.columnWidth;
    const int content = v * g.rowHeight + 2 * g.topMargin;
    if (v < g.rows && g.maxColumns < 2)
    {
        out.verticalBar = true;
        if (columnWidth != g.mainColumnWidth)
            columnWidth += g.systemVerticalBar;
    }
    const int d = g.doubledBorder;
    const int left = g.header.left, right = g.header.right;
    int height = content + d;
    int width = columnWidth + d;
    int x = right - 2;
    if (right + width > RightOf(m))
    {
        x = left - width - 2;
        out.onTheLeft = true;
    }
    if (g.maxColumns > 1 && v < g.rows && v > 0 && columnWidth > 0)
    {
        out.columnsNeeded = (g.rows + v - 1) / v;
        const int wanted = juce::jmin(out.columnsNeeded, g.maxColumns);
        const int spaceRight = RightOf(m) - d - (right - 2);
        const int spaceLeft = (left - 2) - d - m.getX();
        // Whole columns with the gaps between them.
        const int k = juce::jmax(0, (spaceRight + kColumnGap) / (columnWidth + kColumnGap));
        const int j = juce::jmax(0, (spaceLeft + kColumnGap) / (columnWidth + kColumnGap));
        if (k < 1 && j < 1)
            return false;
        if (k >= 2 || j >= 2)
        {
            out.onTheLeft = k < wanted && k < j;
            out.columnsShown = juce::jmin(wanted, out.onTheLeft ? j : k);
            width = out.columnsShown * (columnWidth + kColumnGap) - kColumnGap + d;
            x = out.onTheLeft ? left - 2 - width : right - 2;
            if (out.columnsShown < out.columnsNeeded)
            {
                out.horizontalBar = true;
                height += g.horizontalBarHeight;
            }
        }
        else
        {
            // One column on the side that holds one, cut to its space; a vertical bar scrolls it.
            out.onTheLeft = k != 1;
            const int space = out.onTheLeft ? spaceLeft : spaceRight;
            width = juce::jmin(columnWidth + d + g.verticalBarWidth, space);
            x = out.onTheLeft ? left - 2 - width : right - 2;
            columnWidth = width - d - g.verticalBarWidth;
            out.columnsShown = 1;
            out.verticalBar = true;
        }
    }
    int y = g.header.top;
    if (y + height > m.getBottom())
        y = m.getBottom() - height;
    out.bounds = {x, y, width, height};
    out.columnWidth = columnWidth;
    out.rowsPerColumn = v;
    return true;
}
