#include "utilities/CMyArrayList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// Distinct item pointers for tests.
void* Item(std::intptr_t n) { return reinterpret_cast<void*>(n * 16 + 8); }

std::vector<std::int64_t> Values(const CMyArrayList& list)
{
    std::vector<std::int64_t> v;
    for (int i = 0; i < list.NumNodes(); ++i)
    {
        std::int64_t value = 0;
        list.Index(i, &value);
        v.push_back(value);
    }
    return v;
}

std::vector<void*> Items(const CMyArrayList& list)
{
    std::vector<void*> v;
    for (int i = 0; i < list.NumNodes(); ++i)
        v.push_back(list.FastIndex(i));
    return v;
}

// count elements holding 0, 2, 4, ...; item n holds 2n.
void FillEven(CMyArrayList& list, int count)
{
    for (int i = 0; i < count; ++i)
        list.AppendToTail(Item(i), 2 * i);
}
}

TEST(CMyArrayList, AddSortedPlacesBeforeEqualsExceptAtTheEnd)
{
    CMyArrayList list;
    list.AddSorted(Item(1), 5);
    list.AddSorted(Item(2), 1);
    list.AddSorted(Item(3), 9);
    EXPECT_EQ(list.AddSorted(Item(4), 5), 1);
    EXPECT_EQ(Items(list), (std::vector<void*>{Item(2), Item(4), Item(1), Item(3)}));
    EXPECT_EQ(list.AddSorted(Item(5), 9), 4) << "equal to the last: after it";
    EXPECT_EQ(list.AddSorted(Item(6), 1), 0) << "equal to the first: before it";
    EXPECT_EQ(Values(list), (std::vector<std::int64_t>{1, 1, 5, 5, 9, 9}));
}

TEST(CMyArrayList, AddSortedMatchesTheRuleAtEverySize)
{
    // Many duplicates so that the bisection meets runs of equal values.
    CMyArrayList list(4);
    std::vector<std::pair<std::int64_t, void*>> model;
    for (int n = 0; n < 300; ++n)
    {
        const std::int64_t v = (n * 37) % 23 - 5;
        std::size_t at;
        if (!model.empty() && v >= model.back().first)
            at = model.size();
        else
            at = static_cast<std::size_t>(std::lower_bound(model.begin(), model.end(), v,
                                                           [](const auto& e, std::int64_t x) { return e.first < x; }) -
                                          model.begin());
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), {v, Item(n)});
        ASSERT_EQ(list.AddSorted(Item(n), v), static_cast<int>(at)) << "element " << n;
    }
    for (int i = 0; i < list.NumNodes(); ++i)
        ASSERT_EQ(list.FastIndex(i), model[static_cast<std::size_t>(i)].second);
    EXPECT_TRUE(list.VerifyListIsSorted());
}

TEST(CMyArrayList, LookupsByValueAroundTheScanAndBisectThresholds)
{
    for (int count : {1, 2, 3, 23, 24, 25, 26, 27, 64})
    {
        SCOPED_TRACE(count);
        CMyArrayList list;
        FillEven(list, count);
        for (int i = 0; i < count; ++i)
        {
            int index = -7;
            std::int64_t value = -7;
            EXPECT_EQ(list.ElemBySortValue(2 * i, &index, scanExact), Item(i));
            EXPECT_EQ(index, i);
            // An odd value anchors on the element below it.
            EXPECT_EQ(list.PrevElemBySortValue(2 * i + 1, &index, &value), Item(i));
            EXPECT_EQ(index, i);
            EXPECT_EQ(value, 2 * i);
            EXPECT_EQ(list.ElemBySortValue(2 * i + 1, &index, scanExact), nullptr);
            void* next = list.ElemBySortValue(2 * i + 1, &index, scanNext);
            EXPECT_EQ(next, i + 1 < count ? Item(i + 1) : nullptr);
        }
        int index = 99;
        EXPECT_EQ(list.ElemBySortValue(-1, &index, scanExact), nullptr);
        EXPECT_EQ(index, 99) << "not written without an anchor";
        EXPECT_EQ(list.PrevElemBySortValue(-1, &index), nullptr);
        EXPECT_EQ(index, -1);
    }
}

TEST(CMyArrayList, WhichEqualElementIsTheAnchor)
{
    struct Case
    {
        std::vector<std::int64_t> values;
        std::int64_t v;
        int anchor;
    };
    std::vector<std::int64_t> many(30, 7);
    std::vector<std::int64_t> longRun(24, 3);
    longRun.insert(longRun.end(), 6, 8);   // 24 threes then 6 eights
    const Case cases[] = {
        {{5, 5}, 5, 1},            // one or two elements: the last of them
        {{5, 5, 5}, 5, 0},         // three to 24: the first of them
        {{3, 5, 5}, 5, 1},
        {{1, 2, 3}, 9, 2},         // no element holds v: the last below it
        {many, 7, 15},             // 25 or more: the first met by the bisection
        {longRun, 3, 15},
        {longRun, 8, 26},
    };
    for (const Case& c : cases)
    {
        CMyArrayList list;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            list.AppendToTail(Item(static_cast<int>(i)), c.values[i]);
        int index = -1;
        list.PrevElemBySortValue(c.v, &index);
        EXPECT_EQ(index, c.anchor) << c.values.size() << " elements, v " << c.v;
    }
}

TEST(CMyArrayList, RunsOfEqualValues)
{
    CMyArrayList list;
    for (int i = 0; i < 30; ++i)
        list.AppendToTail(Item(i), 7);
    int index = -1;
    EXPECT_EQ(list.FirstOfValue(7, &index), Item(0));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.LastOfValue(7, &index), Item(29));
    EXPECT_EQ(index, 29);
    EXPECT_EQ(list.FirstOfValue(8, &index), nullptr);
    EXPECT_EQ(list.FirstOfValueAtIndex(12, &index), Item(0));
    EXPECT_EQ(list.FirstOfValueAtIndex(30, &index), nullptr);

    // scanNext never returns the anchor itself.
    CMyArrayList tens;
    FillEven(tens, 0);
    tens.AppendToTail(Item(1), 10);
    tens.AppendToTail(Item(2), 20);
    tens.AppendToTail(Item(3), 30);
    EXPECT_EQ(tens.ElemBySortValue(20, &index, scanNext), Item(3));
    EXPECT_EQ(tens.ElemBySortValue(20, &index, scanPrev), Item(2));
}

TEST(CMyArrayList, MemberSearchUsesTheRunFrom26Elements)
{
    for (int count : {25, 26})
    {
        CMyArrayList list;
        FillEven(list, count);
        void* item = Item(5);   // held with value 10
        EXPECT_EQ(list.MemberIndex(item, -1), 5) << count;
        EXPECT_EQ(list.MemberIndex(item, 10), 5) << count;
        const int withWrongValue = list.MemberIndex(item, 12);
        EXPECT_EQ(withWrongValue, count <= 25 ? 5 : -1)
            << "short lists search by pointer, long ones only the run of the value";
        EXPECT_EQ(list.Member(Item(999), -1), 0);
        // Remove falls back to the whole list when the run does not hold the item.
        EXPECT_TRUE(list.Remove(item, 12));
        EXPECT_EQ(list.MemberIndex(item, -1), -1);
        EXPECT_FALSE(list.Remove(item, -1));
    }
}

TEST(CMyArrayList, GrowsAndShrinksOneStepAtATime)
{
    CMyArrayList list(10);
    EXPECT_EQ(list.GetCapacity(), 0);
    list.AppendToTail(Item(0), 0);
    EXPECT_EQ(list.GetCapacity(), 10);
    for (int i = 1; i < 11; ++i)
        list.AppendToTail(Item(i), i);
    EXPECT_EQ(list.GetCapacity(), 20);
    list.RemoveByIndex(10);
    EXPECT_EQ(list.NumNodes(), 10);
    EXPECT_EQ(list.GetCapacity(), 10);
    list.RemoveByIndex(10);   // index == count: ignored
    EXPECT_EQ(list.NumNodes(), 10);
    while (list.NumNodes() > 0)
        list.RemoveByIndex(0);
    EXPECT_EQ(list.GetCapacity(), 0) << "an emptied list releases its storage";
    EXPECT_EQ(list.Index(0), nullptr);
    list.RemoveAllButLeaveAllocation();
}

TEST(CMyArrayList, InsertionsAndTheSortedFlag)
{
    CMyArrayList list;
    EXPECT_TRUE(list.IsSorted());
    list.AppendToTail(Item(1), 1);
    EXPECT_TRUE(list.IsSorted()) << "appended to an empty list";
    list.AppendToTail(Item(3), 3);
    EXPECT_FALSE(list.IsSorted());
    EXPECT_TRUE(list.VerifyListIsSorted());
    EXPECT_TRUE(list.IsSorted());
    EXPECT_EQ(list.InsertToIndex(1, Item(2), 2), 1);
    EXPECT_FALSE(list.IsSorted());
    EXPECT_EQ(list.InsertToIndex(50, Item(4), 4), 3);
    EXPECT_EQ(list.InsertNewHead(Item(0), 0), 0);
    EXPECT_EQ(Values(list), (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    list.AddSorted(Item(9), 9);
    EXPECT_FALSE(list.IsSorted()) << "AddSorted leaves the flag alone";
    list.RemoveAll();
    EXPECT_TRUE(list.IsSorted());
}

TEST(CMyArrayList, VerifyListIsSorted)
{
    struct Case
    {
        std::vector<std::int64_t> values;
        bool sorted;
    };
    const Case cases[] = {
        {{3, 3, 4}, true},
        {{4, 3}, false},
        {{}, true},
        {{-5000000000LL, -4000000000LL}, true},   // below the 32-bit range
        {{INT64_MIN, 0}, true},
    };
    for (const Case& c : cases)
    {
        CMyArrayList list;
        for (std::int64_t v : c.values)
            list.InsertToIndex(list.NumNodes(), Item(1), v);
        EXPECT_EQ(list.VerifyListIsSorted(), c.sorted);
        EXPECT_EQ(list.IsSorted(), c.sorted);
    }
}

TEST(CMyArrayList, CopiesShareItemsButNotStorage)
{
    CMyArrayList source(3);
    FillEven(source, 5);
    source.InsertNewHead(Item(9), -1);   // clears the sorted flag
    CMyArrayList copy(source);
    EXPECT_EQ(Items(copy), Items(source));
    EXPECT_FALSE(copy.IsSorted());
    CMyArrayList assigned;
    assigned.AppendToTail(Item(77), 77);
    assigned = source;
    EXPECT_EQ(Values(assigned), Values(source));
    assigned = assigned;
    EXPECT_EQ(assigned.NumNodes(), 6);
    source.RemoveAll();
    EXPECT_EQ(copy.NumNodes(), 6);
}

TEST(CMyArrayList, AdjustAndScaleSortValues)
{
    CMyArrayList list;
    list.AppendToTail(Item(1), -7);
    list.AppendToTail(Item(2), 7);
    list.AdjustAllSortValues(-3);
    EXPECT_EQ(Values(list), (std::vector<std::int64_t>{-10, 4}));
    list.ScaleAllSortValues(0.25);
    EXPECT_EQ(Values(list), (std::vector<std::int64_t>{-2, 1})) << "truncated towards zero";
}
