#include "utilities/RectangleList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace
{
std::vector<RECT> Rects(const RectangleList& list)
{
    std::vector<RECT> v;
    for (int i = 0; i < list.getNumRectangles(); ++i)
        v.push_back(*list.getRectangle(i));
    return v;
}

std::int64_t Area(const RectangleList& list)
{
    std::int64_t a = 0;
    for (const RECT& r : Rects(list))
        a += static_cast<std::int64_t>(r.right - r.left) * (r.bottom - r.top);
    return a;
}

// Pixel by pixel: the region covers exactly the cells of `inside` and no two
// rectangles overlap.
void ExpectRegion(const RectangleList& list, int w, int h, bool (*inside)(int, int))
{
    std::int64_t cells = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            EXPECT_EQ(list.containsPoint(x, y), inside(x, y)) << x << "," << y;
            cells += inside(x, y) ? 1 : 0;
        }
    EXPECT_EQ(Area(list), cells) << "rectangles overlap";
}
}

TEST(RectangleList, SubtractLeavesItsPiecesInOrder)
{
    RECT whole{0, 0, 10, 10};
    RectangleList list(whole);
    RECT hole{2, 2, 4, 4};
    list.subtract(&hole);
    EXPECT_EQ(Rects(list), (std::vector<RECT>{{4, 0, 10, 10}, {2, 4, 4, 10}, {2, 0, 4, 2}, {0, 0, 2, 10}}));
}

TEST(RectangleList, SubtractCasesCoverExactlyTheDifference)
{
    const RECT cuts[] = {
        {-5, -5, 20, 20},   // everything
        {5, -1, 20, 11},    // right half
        {-1, -1, 5, 11},    // left half
        {-1, 5, 11, 20},    // bottom half
        {-1, -1, 11, 3},    // top strip
        {3, 3, 6, 20},      // a notch from below
        {20, 20, 30, 30},   // nothing in common
    };
    for (const RECT& cut : cuts)
    {
        RECT whole{0, 0, 10, 10};
        RectangleList list(whole);
        list.subtract(const_cast<RECT*>(&cut));
        static RECT c;
        c = cut;
        ExpectRegion(list, 12, 12, [](int x, int y) {
            const bool inWhole = x < 10 && y < 10;
            const bool inCut = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
            return inWhole && !inCut;
        });
    }
}

TEST(RectangleList, AddMergesWithoutOverlap)
{
    RectangleList list;
    list.set_consolidate_on_add(false, 0, 0);
    RECT a{0, 0, 10, 10};
    RECT b{5, 0, 15, 10};
    list.add(&a);
    list.add(&b);
    EXPECT_EQ(Rects(list), (std::vector<RECT>{{0, 0, 10, 10}, {10, 0, 15, 10}})) << "cut by the partial-overlap path";
    list.consolidate();
    EXPECT_EQ(Rects(list), (std::vector<RECT>{{0, 0, 15, 10}}));

    RECT inner{2, 2, 3, 3};
    list.add(&inner);
    EXPECT_EQ(list.getNumRectangles(), 1) << "contained: nothing changes";
    RECT cover{-1, -1, 20, 20};
    list.add(&cover);
    EXPECT_EQ(Rects(list), (std::vector<RECT>{cover})) << "rectangles inside the new one go";
}

TEST(RectangleList, AddReducesARectangleThatSticksOutOnOneSide)
{
    RectangleList list;
    RECT a{2, 0, 8, 4};
    RECT b{0, 2, 10, 10};
    list.add(&a);
    list.add(&b);
    EXPECT_EQ(Rects(list), (std::vector<RECT>{{2, 0, 8, 2}, {0, 2, 10, 10}}));
    // Equal widths: the right edge is not inside (exclusive), so the overlap is
    // cut from the new rectangle instead.
    RectangleList wide;
    RECT c{0, 0, 10, 4};
    wide.add(&c);
    wide.add(&b);
    EXPECT_EQ(Rects(wide), (std::vector<RECT>{{0, 0, 10, 4}, {0, 4, 10, 10}}));
}

TEST(RectangleList, ManyOverlappingAddsCoverTheirUnionExactly)
{
    RectangleList list;   // default consolidation on
    static const RECT adds[] = {{0, 0, 5, 5},  {3, 3, 8, 8},  {6, 0, 9, 2}, {1, 6, 4, 12}, {7, 7, 12, 9},
                                {2, 1, 3, 10}, {0, 11, 12, 12}, {10, 0, 11, 11}, {4, 4, 5, 5}, {8, 1, 12, 3},
                                {0, 8, 2, 9},  {5, 9, 6, 11}, {9, 4, 11, 6}, {3, 0, 4, 1}, {11, 9, 12, 12}};
    for (const RECT& r : adds)
        list.add(const_cast<RECT*>(&r));
    ExpectRegion(list, 13, 13, [](int x, int y) {
        for (const RECT& r : adds)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                return true;
        return false;
    });
}

TEST(RectangleList, ConsolidateKeepsTheRegionOrTakesTheBounds)
{
    // An L-shape: too sparse for its bounds, merged into fewer rectangles.
    RectangleList list;
    list.set_consolidate_on_add(false, 0, 0);
    RECT pieces[] = {{0, 0, 2, 2}, {0, 2, 2, 8}, {2, 6, 8, 8}, {2, 7, 3, 8}};
    for (RECT& r : pieces)
        list.addWithoutMerging(r);
    list.subtract(&pieces[3]);   // leave three rectangles, one of them split
    list.addWithoutMerging(pieces[3]);
    list.consolidate();
    EXPECT_LE(list.getNumRectangles(), 3);
    ExpectRegion(list, 9, 9, [](int x, int y) { return (x < 2 && y < 8) || (x < 8 && y >= 6 && y < 8); });

    RectangleList many;
    many.set_consolidate_on_add(false, 0, 0);
    for (int i = 0; i < 51; ++i)
    {
        RECT r{i * 3, 0, i * 3 + 1, 1};
        many.add(&r);
    }
    many.consolidate();
    EXPECT_EQ(Rects(many), (std::vector<RECT>{{0, 0, 151, 1}}));

    RectangleList empty;
    empty.consolidate();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.getBounds(), (RECT{0, 0, 0, 0}));
}

TEST(RectangleList, ConsolidationOnAddEveryEighthAddAboveTwelve)
{
    RectangleList list;   // consolidate on add: threshold 12, every 8 adds
    for (int i = 0; i < 20; ++i)
    {
        RECT r{i * 4, 0, i * 4 + 2, 2};
        list.add(&r);
    }
    // 20 disjoint squares of 4 cells each (80 cells) in bounds of 78 x 2 = 156:
    // sparse enough to stay apart, and apart they stay.
    EXPECT_EQ(list.getNumRectangles(), 20);
    for (int i = 0; i < 20; ++i)
    {
        RECT r{i * 4 + 2, 0, i * 4 + 4, 2};
        list.add(&r);
    }
    // Now dense: the first consolidation after the 12th rectangle takes the bounds.
    EXPECT_LT(list.getNumRectangles(), 20);
    EXPECT_EQ(Area(list), 160);
}

TEST(RectangleList, QueriesAndClipping)
{
    RECT r{0, 0, 10, 10};
    RectangleList list(r);
    EXPECT_TRUE(list.containsPoint(0, 0));
    EXPECT_FALSE(list.containsPoint(10, 5));
    RECT touching{10, 0, 20, 10};
    RECT overlapping{9, 9, 20, 20};
    EXPECT_FALSE(list.intersectsRectangle(&touching));
    EXPECT_TRUE(list.intersectsRectangle(&overlapping));

    RECT other{20, 20, 30, 30};
    list.addWithoutMerging(other);
    RECT clip{5, 5, 15, 15};
    EXPECT_TRUE(list.clipTo(clip));
    EXPECT_EQ(Rects(list), (std::vector<RECT>{{0, 0, 10, 10}})) << "kept unchanged";
    list.SetNewObjectRect(clip);
    EXPECT_EQ(Rects(list), (std::vector<RECT>{{5, 5, 10, 10}}));
    list.offsetAll(1, -1);
    EXPECT_EQ(list.getBounds(), (RECT{6, 4, 11, 9}));
    RECT far{100, 100, 101, 101};
    EXPECT_FALSE(list.clipTo(far));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.clipTo(far));
}

TEST(RectangleList, ListOperations)
{
    RECT a{0, 0, 4, 4};
    RECT b{10, 0, 14, 4};
    RectangleList one(a);
    one.addWithoutMerging(b);
    RECT c{2, 2, 12, 3};
    RectangleList two(c);
    EXPECT_TRUE(one.intersects(two));
    EXPECT_TRUE(two.clipTo(one));
    EXPECT_EQ(two.getNumRectangles(), 1);
    EXPECT_TRUE(one.subtract(two));
    EXPECT_EQ(Area(one), 32 - 4);
    RectangleList three;
    three.add(one);
    EXPECT_EQ(Area(three), 28);
    three.swapWith(two);
    EXPECT_EQ(Rects(three), (std::vector<RECT>{c}));
    EXPECT_EQ(Area(two), 28);
    RECT big{-100, -100, 100, 100};
    RectangleList all(big);
    EXPECT_FALSE(two.subtract(all));
    EXPECT_TRUE(two.isEmpty());
}

TEST(RectangleList, RectangleHelpers)
{
    RECT outer{0, 0, 10, 10};
    RECT inner{2, 2, 10, 10};
    EXPECT_TRUE(RectangleList::rectContainsRect(&outer, &inner));
    EXPECT_FALSE(RectangleList::rectContainsRect(&inner, &outer));

    RECT top{0, 0, 5, 5};
    RECT below{0, 5, 5, 9};
    EXPECT_TRUE(RectangleList::enlargeIfAdjacent(&top, &below));
    EXPECT_EQ(top, (RECT{0, 0, 5, 9}));
    RECT side{5, 0, 7, 9};
    EXPECT_TRUE(RectangleList::enlargeIfAdjacent(&top, &side));
    EXPECT_EQ(top, (RECT{0, 0, 7, 9}));
    RECT apart{9, 0, 12, 9};
    EXPECT_FALSE(RectangleList::enlargeIfAdjacent(&top, &apart));

    struct Case
    {
        RECT a;
        RECT expected;
        bool reduced;
    };
    const RECT b{0, 0, 10, 10};
    const Case cases[] = {
        {{2, 5, 8, 15}, {2, 10, 8, 15}, true},    // sticks out below
        {{2, -5, 8, 5}, {2, -5, 8, 0}, true},     // above
        {{5, 2, 15, 8}, {10, 2, 15, 8}, true},    // right
        {{-5, 2, 5, 8}, {-5, 2, 0, 8}, true},     // left
        {{-5, -5, 5, 5}, {-5, -5, 5, 5}, false},  // a corner: two sides
    };
    for (const Case& c : cases)
    {
        RECT a = c.a;
        EXPECT_EQ(RectangleList::reduceIfPartlyContainedIn(&a, const_cast<RECT*>(&b)), c.reduced);
        EXPECT_EQ(a, c.expected);
    }
}
