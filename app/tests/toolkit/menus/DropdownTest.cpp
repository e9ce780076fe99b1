#include "MenuTestSupport.h"

#include "menus/CVyoCustomDropdown.h"
#include "skin/GuiScrollbar.h"

#include <gtest/gtest.h>

#include <memory>

using namespace menutest;

namespace
{
// A style with 20-pixel rows, no border and no margins, so that sizes are plain multiples of rows.
TDropdownStyle PlainStyle(int maxColumns, bool searchBox)
{
    TDropdownStyle style("mdgeneric-drop");
    for (auto& font : style.fonts)
        font = juce::Font(16.0f);
    style.extraRowHeight = 4;
    style.borderWidth = 0.0f;
    style.listTopMargin = style.listBottomMargin = 0;
    style.maxColumns = maxColumns;
    style.showSearchBox = searchBox;
    return style;
}

void AddRows(CVyoCustomDropdown& d, int count, std::int64_t firstData = 100)
{
    for (int i = 0; i < count; ++i)
        d.AddItemText("Row " + juce::String(i), firstData + i);
}

// Three columns of 120 pixels and 100 rows under the anchor.
void FillColumns(CVyoCustomDropdown& d, juce::Component& anchor, bool searchBox)
{
    auto style = PlainStyle(3, searchBox);
    style.anchorComponent = &anchor;
    style.columnWidth = 120;
    d.ApplyStyle(style);
    AddRows(d, 100);
}

// The open list and its sub-menu window as one picture.
juce::Image SnapshotWithSubmenu(CVyoCustomDropdown& d)
{
    auto* sub = d.GetSubmenu();
    auto& container = d.GetContainer();
    if (!sub)
        return {};
    const auto area = container.getScreenBounds().getUnion(sub->getScreenBounds());
    juce::Image shot(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g(shot);
    g.drawImageAt(container.createComponentSnapshot(container.getLocalBounds()),
                  container.getScreenX() - area.getX(), container.getScreenY() - area.getY());
    g.drawImageAt(sub->createComponentSnapshot(sub->getLocalBounds()), sub->getScreenX() - area.getX(),
                  sub->getScreenY() - area.getY());
    return shot;
}

void SaveShot(const juce::Image& shot, const char* name)
{
    ASSERT_TRUE(shot.isValid());
    const auto file = OutputFolder().getChildFile(name);
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        juce::PNGImageFormat().writeImageToStream(shot, out);
    }
    EXPECT_GT(file.getSize(), 0);
}

struct DestroyWatcher : VyoCustomDropdownListener
{
    int destroyed = 0;
    void DropdownChanged(CVyoCustomDropdown*, int reason) override { destroyed += reason == 0; }
};
}

TEST(CustomDropdownPlacement, OneColumnBelowAboveAndKeepBelow)
{
    const int row = 20;
    struct Case
    {
        const char* what;
        juce::Rectangle<int> monitor;
        juce::Rectangle<int> anchor;
        int rows;
        bool keepBelow;
        bool upward;
        int top;
        int bottom;
    } cases[] = {
        // 10 rows under an anchor with 300 pixels below: stays below at full height.
        {"room below", {0, 0, 1280, 721}, {100, 400, 80, 20}, 10, false, false, 420, 619},
        // 100 pixels below, 600 above: opens upward, bottom at the anchor's top - 1, top aligned to whole rows.
        {"room above", {0, 0, 1280, 721}, {100, 600, 80, 20}, 10, false, true, 19, 599},
        // 30 rows wanted, 460 pixels below (22 rows) and 900 above: keep-below stays below ...
        {"keep below", {0, 0, 1280, 1401}, {100, 900, 80, 20}, 30, true, false, 920, 1379},
        // ... and without it the list goes up.
        {"no keep below", {0, 0, 1280, 1401}, {100, 900, 80, 20}, 30, false, true, 19, 899},
    };
    for (const auto& c : cases)
    {
        const juce::Rectangle<int> container(c.anchor.getX(), c.anchor.getBottom(), 120, c.rows * row);
        bool upward = !c.upward;
        const auto placed = CVyoCustomDropdown::PlaceSingleColumn(container, c.anchor, c.monitor, c.rows, row, 0, 0,
                                                                  c.keepBelow, 20, c.rows, upward);
        EXPECT_EQ(upward, c.upward) << c.what;
        EXPECT_EQ(placed.getY(), c.top) << c.what;
        EXPECT_EQ(placed.getBottom() - 1, c.bottom) << c.what;
        EXPECT_EQ(placed.getX(), container.getX()) << c.what;
        EXPECT_EQ(placed.getWidth(), container.getWidth()) << c.what;
    }
}

TEST(CustomDropdownPlacement, KeepBelowNeedsTheMinimumRows)
{
    // Only 5 rows fit below: keep-below does not hold the list there when it has more rows than that.
    bool upward = false;
    const juce::Rectangle<int> anchor(100, 880, 80, 20);
    const auto placed = CVyoCustomDropdown::PlaceSingleColumn({100, 900, 120, 600}, anchor, {0, 0, 1280, 1024}, 30,
                                                              20, 0, 0, true, 20, 30, upward);
    EXPECT_TRUE(upward);
    EXPECT_EQ(placed.getBottom() - 1, anchor.getY() - 1);
    // A list of 4 rows fits its rows below, so it stays.
    const auto small = CVyoCustomDropdown::PlaceSingleColumn({100, 900, 120, 600}, anchor, {0, 0, 1280, 1024}, 30,
                                                             20, 0, 0, true, 20, 4, upward);
    EXPECT_FALSE(upward);
    EXPECT_EQ(small.getY(), 900);
}

TEST(CustomDropdownLayout, CountColumnsHoldsAllRowsOrShowsTheBar)
{
    struct Case
    {
        int rows;
        int maxColumns;
        int columns;
        bool bar;
    } cases[] = {
        {100, 8, 5, false}, // 20 rows a column: five columns hold 100 rows
        {90, 8, 5, false},  // a last column partly filled
        {20, 8, 1, false},  // one column holds them all
        {100, 3, 3, true},  // three columns cannot: the horizontal bar is shown
        {100, 1, 1, false}, // a one-column style never counts further
    };
    for (const auto& c : cases)
    {
        CVyoCustomDropdown d;
        d.ApplyStyle(PlainStyle(c.maxColumns, false));
        AddRows(d, c.rows);
        d.setSize(300, 400);
        ASSERT_EQ(d.GetRowHeight(), 20);
        EXPECT_EQ(d.CountColumns(true), c.columns) << c.rows << " rows, " << c.maxColumns << " columns";
        EXPECT_EQ(d.IsHorizontalBarShown(), c.bar) << c.rows << " rows, " << c.maxColumns << " columns";
    }
}

TEST(CustomDropdownLayout, ScrollRowsKeepsAFullPage)
{
    CVyoCustomDropdown d;
    d.ApplyStyle(PlainStyle(1, false));
    AddRows(d, 10);
    d.setSize(200, 80); // a page of 4 rows
    ASSERT_EQ(d.RowsInView(), 4);
    struct Step
    {
        int position;
        int action;
        int top;
    } steps[] = {
        {0, 7, 6},  // to the end: the last page starts at row 6
        {0, 1, 6},  // one forward at the end changes nothing
        {0, 0, 5},  // one back
        {0, 2, 1},  // a page back
        {0, 2, 0},  // and no further than the start
        {0, 3, 4},  // a page forward
        {99, 4, 6}, // a dragged position beyond the end
        {-3, 5, 0}, // and before the start
        {0, 6, 0},  // to the start
        {3, 9, 0},  // an unknown action leaves it
    };
    for (const auto& s : steps)
    {
        d.ScrollRows(s.position, s.action);
        EXPECT_EQ(d.GetTopRow(), s.top) << "action " << s.action << " position " << s.position;
    }
    // Bringing a row into view moves as little as needed.
    d.EnsureRowVisible(9);
    EXPECT_EQ(d.GetTopRow(), 6);
    d.EnsureRowVisible(7);
    EXPECT_EQ(d.GetTopRow(), 6);
    d.EnsureRowVisible(2);
    EXPECT_EQ(d.GetTopRow(), 2);
}

TEST(CustomDropdownSearch, SeparatorsAreTidiedAfterASearch)
{
    CVyoCustomDropdown d;
    d.ApplyStyle(PlainStyle(1, false));
    // Separators the search keeps (always-kept), at the start, doubled in the middle and at the end.
    auto separator = [&](std::int64_t data) {
        TDropdownItem item;
        item.kind = kDropdownSeparator;
        item.data = data;
        item.group = true;
        d.AddItem(item);
    };
    separator(1);
    d.AddItemText("xa", 10);
    d.AddItemText("b", 11);
    separator(2);
    separator(3);
    d.AddItemText("xc", 12);
    separator(4);
    d.AddItemText("xd", 13);
    separator(5);
    ASSERT_EQ(d.GetShownCount(), 9);
    d.ApplySearchFilter("x");
    std::vector<std::int64_t> shown;
    for (int i = 0; i < d.GetShownCount(); ++i)
        shown.push_back(d.GetItemAt(i)->userData);
    // The first, the last and the second of the doubled pair go; the first result row is hot.
    EXPECT_EQ(shown, (std::vector<std::int64_t>{10, 2, 12, 4, 13}));
    EXPECT_EQ(d.GetHotRow(), 0);
    // The same text in another case does not rebuild; clearing shows every row again with no hot row.
    d.ApplySearchFilter("X");
    EXPECT_EQ(static_cast<size_t>(d.GetShownCount()), shown.size());
    d.ApplySearchFilter("");
    EXPECT_EQ(d.GetShownCount(), 9);
    EXPECT_EQ(d.GetHotRow(), -1);
}

namespace
{
// An inline list whose rows may be dragged; it records the hooks.
struct DraggableList : CVyoCustomDropdown
{
    bool CanDragItem(std::int64_t data) override { return data != 104; }
    bool CanDropItem(std::int64_t, int, std::int64_t, std::int64_t, int, int atKind) override { return atKind != 4; }
    void OnBeginDrag(std::int64_t data) override
    {
        begun.push_back(data);
        AddDropZone(zone);
    }
    void OnItemMoved(std::int64_t data, int to, int from) override { moved.push_back({data, to, from}); }
    void OnDroppedOutside(std::int64_t data, POINT, void*) override { droppedOutside.push_back(data); }
    std::vector<std::int64_t> Order()
    {
        std::vector<std::int64_t> order;
        for (int i = 0; i < GetShownCount(); ++i)
            order.push_back(GetItemData(i));
        return order;
    }
    void Press(int row, int dy = 0)
    {
        const POINT p = Centre(row, dy);
        OnMouse(kGuiMouseLeftDown, p, 0, ctltest::MouseAt(*this, p.x, p.y));
    }
    void Move(int row, int dy = 0)
    {
        const POINT p = Centre(row, dy);
        OnMouse(kGuiMouseMove, p, 0, ctltest::MouseAt(*this, p.x, p.y));
    }
    void Release(int row)
    {
        const POINT p = Centre(row, 0);
        OnMouse(kGuiMouseLeftUp, p, 0, ctltest::MouseAt(*this, p.x, p.y));
    }
    POINT Centre(int row, int dy)
    {
        const RECT r = GetItemRect(row);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2 + dy};
    }
    struct Move3
    {
        std::int64_t data;
        int to, from;
        bool operator==(const Move3& o) const { return data == o.data && to == o.to && from == o.from; }
    };
    std::vector<std::int64_t> begun;
    std::vector<Move3> moved;
    std::vector<std::int64_t> droppedOutside;
    RECT zone{1000, 1000, 1100, 1100};
};

void MakeInline(DraggableList& d)
{
    auto style = PlainStyle(1, false);
    style.inlineMode = true;
    d.ApplyStyle(style);
    AddRows(d, 5);
    d.setSize(200, 100);
}
}

TEST(CustomDropdownDrag, ReorderMovesTheRowAfterTheThreshold)
{
    DraggableList d;
    MakeInline(d);
    d.SetReorderEnabled(true);
    d.Press(1);
    d.Move(1, 2); // 2 pixels: below the threshold of 4
    EXPECT_FALSE(d.IsDragging());
    d.Move(3);
    EXPECT_TRUE(d.IsDragging());
    EXPECT_EQ(d.GetDropRow(), 3);
    EXPECT_EQ(d.begun, (std::vector<std::int64_t>{101}));
    d.Release(3);
    EXPECT_FALSE(d.IsDragging());
    EXPECT_EQ(d.Order(), (std::vector<std::int64_t>{100, 102, 103, 101, 104}));
    ASSERT_EQ(d.moved.size(), 1u);
    EXPECT_TRUE(d.moved[0] == (DraggableList::Move3{101, 3, 1}));

    // A row the hook refuses does not drag, and neither does any row while a search is active.
    d.Press(4);
    d.Move(1);
    EXPECT_FALSE(d.IsDragging());
    d.Release(1);
    d.ApplySearchFilter("row");
    d.Press(0);
    d.Move(2);
    EXPECT_FALSE(d.IsDragging());
    d.Release(2);
    EXPECT_EQ(d.moved.size(), 1u);
}

TEST(CustomDropdownDrag, DragOutDropsOnAZone)
{
    DraggableList d;
    MakeInline(d);
    d.SetDragOutEnabled(true);
    juce::Point<int> cursor(50, 50);
    d.cursorSource = [&] { return cursor; };
    // Released outside every zone: nothing dropped.
    d.Press(2);
    d.Move(4);
    EXPECT_TRUE(d.IsDragging());
    d.Release(4);
    EXPECT_TRUE(d.droppedOutside.empty());
    // Released over the zone the begin hook named.
    d.Press(2);
    d.Move(4);
    cursor = {1050, 1010};
    d.Release(4);
    EXPECT_EQ(d.droppedOutside, (std::vector<std::int64_t>{102}));
    EXPECT_EQ(d.Order(), (std::vector<std::int64_t>{100, 101, 102, 103, 104}));
}

TEST(CustomDropdownOpen, RefusedOpeningsReturnAtOnce)
{
    CVyoCustomDropdown inlined;
    auto style = PlainStyle(1, false);
    style.inlineMode = true;
    inlined.ApplyStyle(style);
    AddRows(inlined, 3);
    EXPECT_EQ(inlined.ShowDropdown(), -1);
    EXPECT_FALSE(inlined.IsOpen());

    CVyoCustomDropdown refused;
    style = PlainStyle(1, false);
    style.canOpenCallback = [](std::intptr_t value) { return value != 7; };
    style.canOpenValue = 7;
    refused.ApplyStyle(style);
    AddRows(refused, 3);
    refused.SelectItemByData(101);
    EXPECT_EQ(refused.ShowDropdown(), -1);
    EXPECT_FALSE(refused.IsOpen());
    EXPECT_EQ(refused.GetSelectedData(), 101);
}

namespace
{
// Opens a five-row list under an anchor window and runs action inside its modal loop.
struct OpenFixture
{
    OpenFixture()
    {
        UseDefaultSkin();
        anchor.setBounds(200, 200, 160, 24);
        anchor.addToDesktop(0);
        anchor.setVisible(true);
    }
    void Fill(CVyoCustomDropdown& d, bool searchBox = false)
    {
        auto style = PlainStyle(1, searchBox);
        style.anchorComponent = &anchor;
        d.ApplyStyle(style);
        AddRows(d, 5);
    }
    juce::Component anchor;
};
}

TEST(CustomDropdownOpen, EveryExitGivesItsResult)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    OpenFixture f;
    struct Case
    {
        const char* what;
        std::int64_t preselect; // data selected before opening, 0 none
        std::function<void(CVyoCustomDropdown&)> action;
        std::int64_t result;
    } cases[] = {
        {"Return on the hot row",
         0,
         [](CVyoCustomDropdown& d) {
             d.SetHotItem(2);
             d.OnKeyDown(juce::KeyPress::returnKey);
         },
         102},
        {"Escape", 101, [](CVyoCustomDropdown& d) { d.OnKeyDown(juce::KeyPress::escapeKey); }, -1},
        {"close keeping the selection", 103, [](CVyoCustomDropdown& d) { d.CloseDropdown(false); }, 103},
        {"cancel drops the selection", 103, [](CVyoCustomDropdown& d) { d.CloseDropdown(true); }, -1},
        {"close without a selection", 0, [](CVyoCustomDropdown& d) { d.CloseDropdown(false); }, -1},
        {"requested close", 104, [](CVyoCustomDropdown& d) { d.RequestClose(false); }, 104},
        {"click outside", 104, [](CVyoCustomDropdown& d) { d.inputAttemptWhenModal(); }, -1},
        {"click on a row",
         0,
         [](CVyoCustomDropdown& d) {
             const RECT r = d.GetItemRect(3);
             const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
             const auto e = ctltest::MouseAt(d, p.x, p.y);
             d.OnMouse(kGuiMouseLeftDown, p, 0, e);
             d.OnMouse(kGuiMouseLeftUp, p, 0, e);
         },
         103},
        {"shutdown",
         102,
         [](CVyoCustomDropdown& d) { EXPECT_TRUE(d.Shutdown()); },
         -1},
    };
    for (const auto& c : cases)
    {
        auto* d = new CVyoCustomDropdown();
        DestroyWatcher watcher;
        d->AddDropdownListener(&watcher);
        f.Fill(*d);
        if (c.preselect)
            d->SelectItemByData(c.preselect);
        bool ran = false;
        WhenModal([&] {
            ran = d->IsOpen();
            c.action(*d);
        });
        EXPECT_EQ(d->ShowDropdown(), c.result) << c.what;
        EXPECT_TRUE(ran) << c.what;
        if (std::string(c.what) == "shutdown")
        {
            // The drop-down deletes itself once its loop has ended (its listeners were let go).
            juce::Component::SafePointer<CVyoCustomDropdown> alive(d);
            RunMessageLoop(2000, [&] { return alive == nullptr; });
            EXPECT_TRUE(alive == nullptr);
            EXPECT_EQ(watcher.destroyed, 0);
            continue;
        }
        EXPECT_FALSE(d->IsOpen()) << c.what;
        EXPECT_EQ(d->GetContainer().isOnDesktop(), false) << c.what;
        delete d;
        EXPECT_EQ(watcher.destroyed, 1);
    }
}

TEST(CustomDropdownOpen, RequestCloseTwiceSendsOneMessage)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    OpenFixture f;
    CVyoCustomDropdown d;
    f.Fill(d);
    d.SelectItemByData(100);
    WhenModal([&] {
        d.RequestClose(false);
        d.RequestClose(false);
    });
    EXPECT_EQ(d.ShowDropdown(), 100);
    EXPECT_EQ(d.GetCloseRequests(), 1);
    // A request that arrives after the list closed does nothing.
    d.RequestClose(false);
    EXPECT_EQ(d.GetCloseRequests(), 1);
}

TEST(CustomDropdownOpen, DestroyingWhileOpenEndsTheLoop)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    OpenFixture f;
    auto* d = new CVyoCustomDropdown();
    DestroyWatcher watcher;
    d->AddDropdownListener(&watcher);
    f.Fill(*d);
    d->SelectItemByData(102);
    WhenModal([&] { delete d; });
    EXPECT_EQ(d->ShowDropdown(), -1);
    EXPECT_EQ(watcher.destroyed, 1);
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST(CustomDropdownOpen, OpensBelowTheAnchorAndUpwardNearTheBottom)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    OpenFixture f;
    const auto monitor = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    for (bool nearBottom : {false, true})
    {
        f.anchor.setTopLeftPosition(200, nearBottom ? monitor.getBottom() - 40 : 200);
        CVyoCustomDropdown d;
        f.Fill(d);
        juce::Rectangle<int> bounds;
        bool upward = false;
        WhenModal([&] {
            bounds = d.GetContainer().getScreenBounds();
            upward = d.OpensUpward();
            d.CloseDropdown(true);
        });
        d.ShowDropdown();
        const auto anchor = f.anchor.getScreenBounds();
        EXPECT_EQ(upward, nearBottom);
        if (nearBottom)
            EXPECT_EQ(bounds.getBottom(), anchor.getY());
        else
        {
            EXPECT_EQ(bounds.getY(), anchor.getBottom());
            EXPECT_EQ(bounds.getHeight(), 5 * 20);
        }
        EXPECT_EQ(bounds.getX(), anchor.getX());
    }
}

TEST(CustomDropdownOpen, SearchBandHandsKeysAndFilters)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    OpenFixture f;
    CVyoCustomDropdown d;
    f.Fill(d, true);
    d.AddItemText("Other", 7);
    struct Seen
    {
        int firstDown = -2, secondDown = -2, found = -1, hotAfterSearch = -2, afterAdd = -1, cleared = -1,
            hotCleared = -2, iconLeft = -1, clearGap = -1;
    } seen;
    WhenModal([&] {
        CDropdownSearchBox* box = d.GetSearchBox();
        ASSERT_NE(box, nullptr);
        seen.iconLeft = box->GetIconPlace().getX();
        seen.clearGap = box->getWidth() - box->GetClearPlace().getRight();
        d.OnSearchBoxKey(juce::KeyPress(juce::KeyPress::downKey));
        seen.firstDown = d.GetHotRow();
        d.OnSearchBoxKey(juce::KeyPress(juce::KeyPress::downKey));
        seen.secondDown = d.GetHotRow();
        box->SetSearchText("row 3");
        seen.found = d.GetShownCount();
        seen.hotAfterSearch = d.GetHotRow();
        d.AddItemText("Row 33", 8);
        seen.afterAdd = d.GetShownCount();
        box->SetSearchText("");
        seen.cleared = d.GetShownCount();
        seen.hotCleared = d.GetHotRow();
        d.OnSearchBoxKey(juce::KeyPress(juce::KeyPress::escapeKey));
        if (juce::Component::getCurrentlyModalComponent() != nullptr)
            d.OnKeyDown(juce::KeyPress::escapeKey);
    });
    EXPECT_EQ(d.ShowDropdown(), -1);
    EXPECT_EQ(seen.iconLeft, 2);
    EXPECT_EQ(seen.clearGap, 2);
    EXPECT_EQ(seen.firstDown, 0); // the first Down makes the top row hot, not the second
    EXPECT_EQ(seen.secondDown, 1);
    EXPECT_EQ(seen.found, 1);
    EXPECT_EQ(seen.hotAfterSearch, 0);
    EXPECT_EQ(seen.afterAdd, 2); // an item added while searching is filtered by the search text
    EXPECT_EQ(seen.cleared, 7);
    EXPECT_EQ(seen.hotCleared, -1);
}

// An anchor at (20, 20) and a drop-down, on a display only.
class CustomDropdownColumns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display";
        fixture = std::make_unique<OpenFixture>();
        fixture->anchor.setTopLeftPosition(20, 20);
        dropdown = std::make_unique<CVyoCustomDropdown>();
    }
    void TearDown() override { dropdown.reset(); }

    std::unique_ptr<OpenFixture> fixture;
    std::unique_ptr<CVyoCustomDropdown> dropdown;
};

TEST_F(CustomDropdownColumns, MultiColumnListScrollsByColumns)
{
    OpenFixture& f = *fixture;
    CVyoCustomDropdown& d = *dropdown;
    FillColumns(d, f.anchor, false);
    struct Seen
    {
        int visible = 0, used = 0, perColumn = 0, lastFirst = -1, lastTop = -1, backFirst = -1, shownFirst = -1,
            rightHot = -1, leftHot = -1, wheelFirst = -1;
        bool bar = false, wheelHandled = true;
    } seen;
    WhenModal([&] {
        seen.visible = d.GetVisibleColumns();
        seen.used = d.GetUsedColumns();
        seen.bar = d.IsHorizontalBarShown() && d.GetHorizontalBar() && d.GetHorizontalBar()->IsShown();
        seen.perColumn = d.RowsInView();
        // Right and Left keep the row's level in the next column.
        d.SetHotItem(5);
        d.OnKeyDown(juce::KeyPress::rightKey);
        seen.rightHot = d.GetHotRow();
        d.OnKeyDown(juce::KeyPress::leftKey);
        seen.leftHot = d.GetHotRow();
        d.ScrollColumns(0, 7);
        seen.lastFirst = d.GetFirstColumn();
        seen.lastTop = d.GetTopRow();
        d.ScrollColumns(0, 0);
        seen.backFirst = d.GetFirstColumn();
        d.EnsureRowVisible(99);
        seen.shownFirst = d.GetFirstColumn();
        seen.wheelHandled = d.OnMouseWheel(-1); // the wheel moves the horizontal bar a column back
        seen.wheelFirst = d.GetFirstColumn();
        d.CloseDropdown(true);
    });
    EXPECT_EQ(d.ShowDropdown(), -1);
    EXPECT_EQ(seen.visible, 3);
    EXPECT_GT(seen.used, 3);
    EXPECT_TRUE(seen.bar);
    ASSERT_GT(seen.perColumn, 0);
    EXPECT_EQ(seen.used, (100 + seen.perColumn - 1) / seen.perColumn);
    EXPECT_EQ(seen.rightHot, 5 + seen.perColumn);
    EXPECT_EQ(seen.leftHot, 5);
    EXPECT_EQ(seen.lastFirst, seen.used - seen.visible);
    EXPECT_EQ(seen.lastTop, seen.lastFirst * seen.perColumn);
    EXPECT_EQ(seen.backFirst, seen.lastFirst - 1);
    EXPECT_EQ(seen.shownFirst, seen.used - seen.visible);
    EXPECT_FALSE(seen.wheelHandled);
    EXPECT_EQ(seen.wheelFirst, seen.shownFirst - 1);
}

TEST(CustomDropdownOpen, LongSubMenuScrollsAndEscapeClosesOnlyIt)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    OpenFixture f;
    CVyoCustomDropdown d;
    auto style = PlainStyle(1, false);
    style.anchorComponent = &f.anchor;
    style.subMenuMaxVisibleRows = 10;
    d.ApplyStyle(style);
    d.AddItemText("Plain", 1);
    d.AddItemText("Long", 2, kDropdownSubMenu);
    for (int i = 0; i < 40; ++i)
    {
        TDropdownItem child;
        child.text = "Child " + juce::String(i);
        child.data = 1000 + i;
        child.parentData = 2;
        d.AddItem(child);
    }
    struct Seen
    {
        bool bar = false, subAfterEscape = true, openAfterEscape = false;
        int shown = 0, rows = 0, firstAtEnd = -1, hotAtEnd = -1, hotAfterLeft = -1;
    } seen;
    WhenModal([&] {
        d.ShowSubmenu(1, 0, true);
        seen.bar = d.GetSubmenuBar() && d.GetSubmenuBar()->IsShown();
        seen.shown = d.GetSubmenuRowsShown();
        seen.rows = d.SubmenuRowCount();
        d.OnSubmenuKey(juce::KeyPress(juce::KeyPress::endKey));
        seen.hotAtEnd = d.GetSubmenuHotRow();
        seen.firstAtEnd = d.GetSubmenuFirstRow();
        d.OnSubmenuKey(juce::KeyPress(juce::KeyPress::escapeKey));
        seen.subAfterEscape = d.IsSubmenuVisible();
        seen.openAfterEscape = d.IsOpen() && d.GetContainer().isCurrentlyModal();
        d.ShowSubmenu(1, 0, true);
        d.OnSubmenuKey(juce::KeyPress(juce::KeyPress::leftKey));
        seen.hotAfterLeft = d.GetHotRow();
        d.CloseDropdown(true);
    });
    EXPECT_EQ(d.ShowDropdown(), -1);
    EXPECT_TRUE(seen.bar);
    EXPECT_EQ(seen.shown, 10);
    EXPECT_EQ(seen.rows, 40);
    EXPECT_EQ(seen.hotAtEnd, 39);
    EXPECT_EQ(seen.firstAtEnd + seen.shown - 1, 39); // the last row at the bottom of the window
    EXPECT_FALSE(seen.subAfterEscape);
    EXPECT_TRUE(seen.openAfterEscape);
    EXPECT_EQ(seen.hotAfterLeft, 1); // Left gives the keyboard back to the header row
}

TEST(CustomDropdownOpen, MultiColumnListOpensUpwardNearTheBottom)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    OpenFixture f;
    const auto monitor = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    f.anchor.setTopLeftPosition(20, monitor.getBottom() - 60);
    CVyoCustomDropdown d;
    FillColumns(d, f.anchor, false);
    juce::Rectangle<int> bounds;
    bool upward = false;
    int visible = 0;
    WhenModal([&] {
        bounds = d.GetContainer().getScreenBounds();
        upward = d.OpensUpward();
        visible = d.GetVisibleColumns();
        d.CloseDropdown(true);
    });
    d.ShowDropdown();
    EXPECT_TRUE(upward);
    EXPECT_EQ(bounds.getBottom(), f.anchor.getScreenBounds().getY());
    EXPECT_GE(bounds.getY(), monitor.getY());
    EXPECT_EQ(visible, 3);
}

TEST(CustomDropdownOpen, SubMenuAndSearchBandScreenshot)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    OpenFixture f;
    CVyoCustomDropdown d;
    TDropdownStyle style("mdgeneric-drop");
    style.anchorComponent = &f.anchor;
    style.showSearchBox = true;
    d.ApplyStyle(style);
    d.AddItemText("Piano", 1);
    d.AddItemText("Strings", 2);
    d.AddSeparator(3);
    TDropdownItem header;
    header.text = "Drums";
    header.data = 4;
    header.kind = kDropdownSubMenu;
    d.AddItem(header);
    for (int i = 0; i < 4; ++i)
    {
        TDropdownItem child;
        child.text = juce::String("Kit ") + juce::String(i + 1);
        child.data = 40 + i;
        child.parentData = 4;
        d.AddItem(child);
    }
    d.AddItemText("Synth Pad", 5);
    juce::Image shot;
    int subRows = 0;
    std::int64_t picked = 0;
    WhenModal([&] {
        const int headerRow = d.IndexOfData(4);
        d.SetHotItem(headerRow);
        d.ShowSubmenu(headerRow, 1, false);
        subRows = d.SubmenuRowCount();
        shot = SnapshotWithSubmenu(d);
        // Return in the sub-menu picks its hot child.
        juce::KeyPress enter(juce::KeyPress::returnKey);
        d.keyPressed(enter);
        picked = 1;
    });
    EXPECT_EQ(d.ShowDropdown(), 41);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(subRows, 4);
    SaveShot(shot, "dropdown-submenu-search.png");
}

namespace
{
// A 1280 x 1024 monitor, 20-pixel rows, columns of 100 pixels, no border and no margins.
TDropdownGeometry Geometry(juce::Rectangle<int> anchor, int rows, int maxColumns)
{
    TDropdownGeometry g;
    g.anchor = anchor;
    g.monitor = {0, 0, 1280, 1024};
    g.rowHeight = 20;
    g.rowsShown = g.topLevelRows = rows;
    g.columnWidth = 100;
    g.horizontalBarHeight = 10;
    g.maxColumns = maxColumns;
    return g;
}
}

TEST(CustomDropdownPlacement, ListPlacementNearEveryEdge)
{
    struct Case
    {
        const char* what;
        TDropdownGeometry g;
        juce::Rectangle<int> bounds;
        bool upward;
        bool growRight;
        int visible;
    };
    auto with = [](TDropdownGeometry g, const std::function<void(TDropdownGeometry&)>& change) {
        change(g);
        return g;
    };
    const Case cases[] = {
        {"few rows in the middle stay below in one column", Geometry({100, 100, 80, 20}, 10, 4),
         {100, 120, 100, 201}, false, true, 1},
        {"many rows near the bottom open upward in columns", Geometry({100, 900, 80, 20}, 100, 4),
         {100, 289, 417, 611}, true, true, 4},
        {"under the top edge they stay below in columns", Geometry({100, 0, 80, 20}, 100, 4),
         {100, 20, 417, 601}, false, true, 4},
        {"keep-below holds a list that has its minimum rows below",
         with(Geometry({100, 700, 80, 20}, 100, 4),
              [](TDropdownGeometry& g) { g.keepBelow = true, g.minRowsBelow = 10, g.maxVisibleRows = 40; }),
         {100, 720, 417, 302}, false, true, 4},
        {"without keep-below the same list goes up",
         with(Geometry({100, 700, 80, 20}, 100, 4),
              [](TDropdownGeometry& g) { g.minRowsBelow = 10, g.maxVisibleRows = 40; }),
         {100, 2, 312, 698}, true, true, 3},
        {"near the right edge columns grow to the left",
         with(Geometry({1100, 900, 80, 20}, 100, 4), [](TDropdownGeometry& g) { g.columnsToTheLeft = true; }),
         {863, 289, 417, 611}, true, false, 4},
        {"near the right edge without left columns: one column, upward",
         Geometry({1100, 900, 80, 20}, 100, 4), {1100, 19, 100, 881}, true, true, 1},
        {"a one-column list past the right edge is pushed one pixel inside", Geometry({1250, 100, 80, 20}, 10, 1),
         {1179, 120, 100, 200}, false, true, 1},
        {"a search band below: one row goes to a second column",
         with(Geometry({100, 380, 80, 20}, 30, 4),
              [](TDropdownGeometry& g) { g.searchBox = true, g.searchBarHeight = 24; }),
         {100, 400, 207, 622}, false, true, 2},
        {"the same list without the band fits one column", Geometry({100, 380, 80, 20}, 30, 4),
         {100, 400, 100, 601}, false, true, 1},
        {"a search band above an upward list",
         with(Geometry({100, 900, 80, 20}, 100, 4),
              [](TDropdownGeometry& g) { g.searchBox = true, g.searchBarHeight = 24; }),
         {100, 289, 417, 611}, true, true, 4},
        {"the minimum list width widens a narrow list",
         with(Geometry({100, 100, 80, 20}, 10, 1), [](TDropdownGeometry& g) { g.minListWidth = 300; }),
         {100, 120, 300, 200}, false, true, 1},
    };
    for (const auto& c : cases)
    {
        const auto placed = CVyoCustomDropdown::PlaceList(c.g);
        EXPECT_EQ(placed.bounds, c.bounds) << c.what << ": " << placed.bounds.toString();
        EXPECT_EQ(placed.upward, c.upward) << c.what;
        EXPECT_EQ(placed.growRight, c.growRight) << c.what;
        EXPECT_EQ(placed.visibleColumns, c.visible) << c.what;
        EXPECT_GE(placed.bounds.getY(), c.g.monitor.getY()) << c.what;
        EXPECT_LE(placed.bounds.getBottom(), c.g.monitor.getBottom()) << c.what;
        EXPECT_LE(placed.bounds.getRight(), c.g.monitor.getRight()) << c.what;
    }
    // The minimum width is shared by the columns.
    auto wide = Geometry({100, 900, 80, 20}, 100, 4);
    wide.minListWidth = 800;
    const auto placed = CVyoCustomDropdown::PlaceList(wide);
    EXPECT_EQ(placed.bounds.getWidth(), 800);
    EXPECT_EQ(placed.columnWidth, 200);
}

TEST(CustomDropdownPlacement, AboveFitsAndColumnWidths)
{
    // Above the anchor: shrinking to rows leaves whole rows under the band; without it the bar's height is kept.
    auto g = Geometry({100, 500, 80, 20}, 100, 4);
    g.searchBox = true;
    g.searchBarHeight = 24;
    const juce::Rectangle<int> c(100, 520, 417, 100);
    const auto shrunk = CVyoCustomDropdown::PlaceAbove(g, c, true);
    EXPECT_EQ(shrunk.getBottom(), 500);
    EXPECT_EQ((shrunk.getHeight() - 24) % 20, 0) << shrunk.toString();
    EXPECT_GE(shrunk.getY(), 2);
    const auto kept = CVyoCustomDropdown::PlaceAbove(g, c, false);
    EXPECT_EQ(kept.getY(), 2);
    EXPECT_EQ(kept.getBottom(), 500);
    EXPECT_EQ(kept.getX(), 100);
    EXPECT_EQ(kept.getWidth(), 417);

    struct Fits
    {
        const char* what;
        juce::Rectangle<int> anchor;
        int rows;
        int maxRows;
        bool haveMonitor;
        bool fits;
    } fits[] = {
        {"room below", {100, 100, 80, 20}, 20, 30, true, true},
        {"room above", {100, 900, 80, 20}, 20, 30, true, true},
        {"neither side holds 50 rows", {100, 500, 80, 20}, 50, 60, true, false},
        {"more rows than the style shows", {100, 100, 80, 20}, 20, 10, true, false},
        {"nothing gives a monitor", {100, 100, 80, 20}, 20, 30, false, false},
    };
    for (const auto& f : fits)
    {
        auto fg = Geometry(f.anchor, f.rows, 4);
        fg.maxVisibleRows = f.maxRows;
        fg.haveMonitor = f.haveMonitor;
        EXPECT_EQ(CVyoCustomDropdown::FitsInOneColumn(fg), f.fits) << f.what;
    }

    EXPECT_EQ(CVyoCustomDropdown::ColumnsFitting(Geometry({100, 100, 80, 20}, 10, 4), true), 11);
    EXPECT_EQ(CVyoCustomDropdown::ColumnsFitting(Geometry({100, 100, 80, 20}, 10, 4), false), 1);
    EXPECT_EQ(CVyoCustomDropdown::ColumnsFitting(Geometry({1100, 100, 80, 20}, 10, 4), false), 10);
    EXPECT_EQ(CVyoCustomDropdown::GetColumnsWidth(1, 100, 2), 102);
    EXPECT_EQ(CVyoCustomDropdown::GetColumnsWidth(3, 100, 2), 314);
}

TEST(CustomDropdownPlacement, SubMenuSidesAndColumns)
{
    auto geometry = [](RECT header, int rows, int maxColumns) {
        TSubmenuGeometry g;
        g.header = header;
        g.monitor = {0, 0, 1280, 1024};
        g.rows = rows;
        g.rowHeight = 20;
        g.columnWidth = g.mainColumnWidth = 100;
        g.maxColumns = maxColumns;
        g.topMargin = 8;
        g.doubledBorder = 2;
        g.systemHorizontalBar = g.systemVerticalBar = 16;
        g.horizontalBarHeight = 10;
        g.verticalBarWidth = 12;
        return g;
    };
    struct Case
    {
        const char* what;
        TSubmenuGeometry g;
        bool shown;
        juce::Rectangle<int> bounds;
        int columns;
        int columnWidth;
        bool verticalBar;
        bool horizontalBar;
    } cases[] = {
        {"beside the row on the right", geometry({100, 100, 300, 120}, 5, 1), true, {298, 100, 102, 118}, 1, 100,
         false, false},
        {"left of a row near the right edge", geometry({1100, 100, 1250, 120}, 5, 1), true, {996, 100, 102, 118}, 1,
         100, false, false},
        {"moved up near the bottom", geometry({100, 1000, 300, 1020}, 5, 1), true, {298, 906, 102, 118}, 1, 100,
         false, false},
        {"a long one-column menu scrolls", geometry({100, 100, 300, 120}, 40, 1), true, {298, 100, 102, 618}, 1, 100,
         true, false},
        {"K fits many: three columns on the right", geometry({100, 100, 300, 120}, 100, 3), true,
         {298, 100, 312, 628}, 3, 100, false, true},
        {"K none, J many: three columns on the left", geometry({1000, 100, 1200, 120}, 100, 3), true,
         {686, 100, 312, 628}, 3, 100, false, true},
        {"K two, J none: two columns on the right", geometry({100, 100, 1070, 120}, 100, 3), true,
         {1068, 100, 207, 628}, 2, 100, false, true},
        {"one column on each side: the right one", geometry({200, 100, 1100, 120}, 100, 3), true,
         {1098, 100, 114, 618}, 1, 100, true, false},
        {"one column on the left cut to its space", geometry({109, 100, 1180, 120}, 100, 3), true,
         {2, 100, 105, 618}, 1, 91, true, false},
        {"no column on either side", geometry({60, 100, 1230, 120}, 100, 3), false, {}, 0, 0, false, false},
        {"all rows in one column need no columns", geometry({100, 100, 300, 120}, 20, 3), true,
         {298, 100, 102, 418}, 1, 100, false, false},
    };
    for (const auto& c : cases)
    {
        TSubmenuPlacement placed;
        ASSERT_EQ(CVyoCustomDropdown::PlaceSubmenu(c.g, placed), c.shown) << c.what;
        if (!c.shown)
            continue;
        EXPECT_EQ(placed.bounds, c.bounds) << c.what << ": " << placed.bounds.toString();
        EXPECT_EQ(placed.columnsShown, c.columns) << c.what;
        EXPECT_EQ(placed.columnWidth, c.columnWidth) << c.what;
        EXPECT_EQ(placed.verticalBar, c.verticalBar) << c.what;
        EXPECT_EQ(placed.horizontalBar, c.horizontalBar) << c.what;
    }
    // A wider sub-menu column than the list's grows by the system bar when it scrolls.
    auto wide = geometry({100, 100, 300, 120}, 40, 1);
    wide.columnWidth = 120;
    TSubmenuPlacement placed;
    ASSERT_TRUE(CVyoCustomDropdown::PlaceSubmenu(wide, placed));
    EXPECT_EQ(placed.bounds.getWidth(), 138);
}

namespace
{
// A list with a sub-menu header (data 2) of `children` children under a left-hand anchor.
void FillWithSubmenu(CVyoCustomDropdown& d, juce::Component& anchor, int children, int maxColumns, bool searchBox)
{
    auto style = PlainStyle(maxColumns, searchBox);
    style.anchorComponent = &anchor;
    style.subMenuMaxColumns = 3;
    style.subMenuMaxVisibleRows = 10;
    style.subMenuFitsTexts = false;
    style.columnWidth = 120;
    d.ApplyStyle(style);
    d.AddItemText("Plain", 1);
    d.AddItemText("Sounds", 2, kDropdownSubMenu);
    for (int i = 0; i < children; ++i)
    {
        TDropdownItem child;
        child.text = "Sound " + juce::String(i);
        child.data = 1000 + i;
        child.parentData = 2;
        d.AddItem(child);
    }
}

juce::Point<int> Centre(const RECT& r, int row, int rowHeight)
{
    return {(r.left + r.right) / 2, r.top + row * rowHeight + rowHeight / 2};
}
}

TEST_F(CustomDropdownColumns, MultiColumnSubMenuHitsScrollsAndMovesByColumns)
{
    OpenFixture& f = *fixture;
    CVyoCustomDropdown& d = *dropdown;
    FillWithSubmenu(d, f.anchor, 95, 1, false);
    struct Seen
    {
        int columns = 0, needed = 0, perColumn = 0, gap = 0, hitFirst = -1, hitSecond = -1, hitGap = 0,
            hitBelow = 0, scrolledColumn = -1, scrolledRow = -1, hitAfterScroll = -1, lastColumn = -1,
            lastFirstRow = -1, backColumn = -1, rightHot = -1, leftHot = -1, wheelColumn = -1, endHot = -1,
            endColumn = -1, columnWidth = 0, listColumnWidth = -1;
        bool horizontal = false, vertical = true;
    } seen;
    WhenModal([&] {
        d.ShowSubmenu(1, -1, true);
        seen.columns = d.GetSubmenuColumnsShown();
        seen.needed = d.GetSubmenuColumnsNeeded();
        seen.perColumn = d.GetSubmenuRowsShown();
        seen.horizontal = d.GetSubmenuHorizontalBar() && d.GetSubmenuHorizontalBar()->IsShown();
        seen.vertical = d.GetSubmenuBar() && d.GetSubmenuBar()->IsShown();
        const RECT c0 = d.SubmenuColumnRect(0), c1 = d.SubmenuColumnRect(1);
        seen.gap = c1.left - c0.left;
        const int rh = d.GetRowHeight();
        auto at = [&](const RECT& c, int row) {
            const auto p = Centre(c, row, rh);
            return d.SubmenuRowAt(p.x, p.y);
        };
        seen.hitFirst = at(c0, 3);
        seen.hitSecond = at(c1, 2);
        seen.hitGap = d.SubmenuRowAt(c0.right + 2, c0.top + 5);
        seen.hitBelow = d.SubmenuRowAt((c0.left + c0.right) / 2, c0.bottom + 2);
        seen.columnWidth = d.GetSubmenuColumnWidth();
        seen.listColumnWidth = d.GetColumnWidth();
        d.OnSubmenuHorizontalScroll(2);
        seen.scrolledColumn = d.GetSubmenuFirstColumn();
        seen.scrolledRow = d.GetSubmenuFirstRow();
        seen.hitAfterScroll = at(d.SubmenuColumnRect(2), 0);
        d.ScrollSubmenuToRow(94);
        seen.lastColumn = d.GetSubmenuFirstColumn();
        seen.lastFirstRow = d.GetSubmenuFirstRow();
        d.ScrollSubmenuToRow(5);
        seen.backColumn = d.GetSubmenuFirstColumn();
        // Right and Left move the hot row a column over; the view follows.
        d.OnSubmenuKey(juce::KeyPress(juce::KeyPress::downKey));
        d.OnSubmenuKey(juce::KeyPress(juce::KeyPress::downKey));
        d.OnSubmenuKey(juce::KeyPress(juce::KeyPress::rightKey));
        seen.rightHot = d.GetSubmenuHotRow();
        d.OnSubmenuKey(juce::KeyPress(juce::KeyPress::leftKey));
        seen.leftHot = d.GetSubmenuHotRow();
        d.OnSubmenuWheel(1);
        seen.wheelColumn = d.GetSubmenuFirstColumn();
        d.OnSubmenuKey(juce::KeyPress(juce::KeyPress::endKey));
        seen.endHot = d.GetSubmenuHotRow();
        seen.endColumn = d.GetSubmenuFirstColumn();
        d.CloseDropdown(true);
    });
    EXPECT_EQ(d.ShowDropdown(), -1);
    EXPECT_EQ(seen.perColumn, 10);
    EXPECT_EQ(seen.needed, 10);
    EXPECT_EQ(seen.columns, 3);
    EXPECT_TRUE(seen.horizontal);
    EXPECT_FALSE(seen.vertical);
    EXPECT_EQ(seen.columnWidth, seen.listColumnWidth); // the texts are not measured
    EXPECT_EQ(seen.gap, seen.columnWidth + 5);
    EXPECT_EQ(seen.hitFirst, 3);
    EXPECT_EQ(seen.hitSecond, 12);
    EXPECT_EQ(seen.hitGap, -1);
    EXPECT_EQ(seen.hitBelow, -1);
    EXPECT_EQ(seen.scrolledColumn, 2);
    EXPECT_EQ(seen.scrolledRow, 20);
    EXPECT_EQ(seen.hitAfterScroll, 20);
    EXPECT_EQ(seen.lastColumn, 7); // columns 7, 8 and 9 show rows 70..94
    EXPECT_EQ(seen.lastFirstRow, 70);
    EXPECT_EQ(seen.backColumn, 0);
    EXPECT_EQ(seen.rightHot, 11);
    EXPECT_EQ(seen.leftHot, 1);
    EXPECT_EQ(seen.wheelColumn, 1);
    EXPECT_EQ(seen.endHot, 94);
    EXPECT_EQ(seen.endColumn, 7);
}

TEST_F(CustomDropdownColumns, MultiColumnListAndSubMenuScreenshot)
{
    OpenFixture& f = *fixture;
    const auto monitor = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    f.anchor.setTopLeftPosition(monitor.getX() + 20, monitor.getY() + 20);
    CVyoCustomDropdown& d = *dropdown;
    FillWithSubmenu(d, f.anchor, 45, 3, true);
    d.GetStyle().maxVisibleRows = 12;
    d.GetStyle().listTopMargin = d.GetStyle().listBottomMargin = 2;
    for (int i = 0; i < 70; ++i)
        d.AddItemText("Preset " + juce::String(i + 1), 10 + i);
    juce::Image shot;
    int visible = 0, submenuColumns = 0;
    WhenModal([&] {
        visible = d.GetVisibleColumns();
        d.SetHotItem(1);
        d.ShowSubmenu(1, 12, false);
        submenuColumns = d.GetSubmenuColumnsShown();
        shot = SnapshotWithSubmenu(d);
        d.OnSubmenuKey(juce::KeyPress(juce::KeyPress::returnKey));
    });
    EXPECT_EQ(d.ShowDropdown(), 1012);
    EXPECT_GT(visible, 1);
    EXPECT_GT(submenuColumns, 1);
    SaveShot(shot, "dropdown-multicolumn-submenu.png");
}

TEST_F(CustomDropdownColumns, FilteringRefitsTheColumns)
{
    OpenFixture& f = *fixture;
    CVyoCustomDropdown& d = *dropdown;
    FillColumns(d, f.anchor, true);
    struct Seen
    {
        int visibleAtOpen = 0, widthAtOpen = 0, xAtOpen = 0, shownFiltered = 0, visibleFiltered = 0,
            widthFiltered = 0, xFiltered = -1, visibleCleared = 0, widthCleared = 0, columnWidth = 0;
    } seen;
    WhenModal([&] {
        auto& c = d.GetContainer();
        seen.visibleAtOpen = d.GetVisibleColumns();
        seen.widthAtOpen = c.getWidth();
        seen.xAtOpen = c.getX();
        seen.columnWidth = d.GetColumnWidth();
        d.ApplySearchFilter("Row 7");
        seen.shownFiltered = d.GetShownCount();
        seen.visibleFiltered = d.GetVisibleColumns();
        seen.widthFiltered = c.getWidth();
        seen.xFiltered = c.getX();
        d.ApplySearchFilter("");
        seen.visibleCleared = d.GetVisibleColumns();
        seen.widthCleared = c.getWidth();
        d.CloseDropdown(true);
    });
    EXPECT_EQ(d.ShowDropdown(), -1);
    EXPECT_EQ(seen.visibleAtOpen, 3);
    EXPECT_EQ(seen.widthAtOpen, CVyoCustomDropdown::GetColumnsWidth(3, seen.columnWidth, 0));
    ASSERT_GT(seen.shownFiltered, 0);
    ASSERT_LT(seen.shownFiltered, 20);
    EXPECT_EQ(seen.visibleFiltered, 1);
    EXPECT_EQ(seen.widthFiltered, juce::jmax(seen.columnWidth, f.anchor.getWidth()));
    EXPECT_EQ(seen.xFiltered, seen.xAtOpen);
    EXPECT_EQ(seen.visibleCleared, 3);
    EXPECT_EQ(seen.widthCleared, seen.widthAtOpen);
}

TEST_F(CustomDropdownColumns, SearchBandHeadsTheFirstColumnOnly)
{
    OpenFixture& f = *fixture;
    CVyoCustomDropdown& d = *dropdown;
    FillColumns(d, f.anchor, true);
    struct Seen
    {
        int band = 0, further = 0, secondFirst = -1, firstTop = -1, secondTop = -1, hitSecondTop = -1,
            scrolledTop = -1, scrolledLastOfFirst = -1, scrolledNext = -1, hotRight = -1, rowHeight = 0;
    } seen;
    WhenModal([&] {
        seen.rowHeight = d.GetRowHeight();
        seen.band = d.RowsOfColumn(0);
        seen.further = d.RowsOfColumn(1);
        seen.secondFirst = d.FirstRowOfColumn(1);
        seen.firstTop = d.GetItemRect(0).top;
        const RECT second = d.GetItemRect(seen.secondFirst);
        seen.secondTop = second.top;
        seen.hitSecondTop = d.ItemAtPoint((second.left + second.right) / 2, second.top + 2);
        // Scrolled one column on, that column comes first under the band and shows its last rows.
        d.ScrollColumns(0, 1);
        seen.scrolledTop = d.GetTopRow();
        seen.scrolledLastOfFirst = d.FirstRowOfColumn(1) + d.RowsOfColumn(1) - 1;
        seen.scrolledNext = d.FirstRowOfColumn(2);
        d.ScrollColumns(0, 6);
        d.SetHotItem(0);
        d.MoveHotColumn(1);
        seen.hotRight = d.GetHotRow();
        d.CloseDropdown(true);
    });
    EXPECT_EQ(d.ShowDropdown(), -1);
    ASSERT_GT(seen.band, 0);
    EXPECT_GT(seen.further, seen.band); // the band costs the first column rows
    EXPECT_EQ(seen.secondFirst, seen.band);
    EXPECT_EQ(seen.secondTop, 0);
    EXPECT_GT(seen.firstTop, 0);
    EXPECT_EQ(seen.hitSecondTop, seen.band);
    EXPECT_EQ(seen.scrolledTop, seen.further); // rows band .. further - 1 were shown by the page before
    EXPECT_EQ(seen.scrolledLastOfFirst, seen.band + seen.further - 1);
    EXPECT_EQ(seen.scrolledNext, seen.band + seen.further);
    // Right goes to the row of the second column level with row 0, which sits under the band.
    ASSERT_GT(seen.rowHeight, 0);
    EXPECT_EQ(seen.hotRight, seen.band + (seen.firstTop + seen.rowHeight / 2) / seen.rowHeight);
}

TEST_F(CustomDropdownColumns, ColumnsGrowLeftAtTheRightEdge)
{
    OpenFixture& f = *fixture;
    const auto monitor = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    f.anchor.setTopLeftPosition(monitor.getRight() - 170, monitor.getY() + 20);
    CVyoCustomDropdown& d = *dropdown;
    FillColumns(d, f.anchor, true);
    d.GetStyle().columnsToTheLeft = true;
    struct Seen
    {
        bool growRight = true;
        int visible = 0, right = 0, boxX = -1, boxRight = -1, width = 0, columnWidth = 0, lastShown = -1,
            nextFirst = -1;
        std::vector<int> rows;
    } seen;
    WhenModal([&] {
        seen.growRight = d.ColumnsGrowRight();
        seen.visible = d.GetVisibleColumns();
        seen.right = d.GetContainer().getScreenBounds().getRight();
        seen.width = d.getWidth();
        seen.columnWidth = d.GetColumnWidth();
        if (auto* box = d.GetSearchBox())
            seen.boxX = box->getX(), seen.boxRight = box->getRight();
        for (int k = 0; k < seen.visible; ++k)
            seen.rows.push_back(d.RowsOfColumn(k));
        seen.lastShown = d.LastRowShown();
        seen.nextFirst = d.FirstRowOfColumn(seen.visible);
        d.CloseDropdown(true);
    });
    EXPECT_EQ(d.ShowDropdown(), -1);
    EXPECT_FALSE(seen.growRight);
    EXPECT_GT(seen.visible, 1);
    EXPECT_EQ(seen.right, monitor.getRight());
    // The band heads the last column, and every column holds as many rows as that one.
    EXPECT_GT(seen.boxX, seen.width / 2);
    EXPECT_LE(seen.boxRight, seen.width);
    ASSERT_EQ(static_cast<int>(seen.rows.size()), seen.visible);
    for (int rows : seen.rows)
        EXPECT_EQ(rows, seen.rows.front());
    EXPECT_EQ(seen.nextFirst, seen.lastShown + 1); // no row is shown twice or skipped
}
