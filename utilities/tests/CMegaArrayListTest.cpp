#include "utilities/CMegaArrayList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
void* Item(std::intptr_t n) { return reinterpret_cast<void*>(n * 16 + 8); }

std::vector<void*> Items(const CMegaArrayList& list)
{
    std::vector<void*> v;
    for (int i = 0; i < list.NumNodes(); ++i)
        v.push_back(list.FastIndex(i));
    return v;
}

// Values 1.0, 5.0, 5.0, 9.0 held by items 1..4.
void FillWithTwoFives(CMegaArrayList& list)
{
    list.AppendToTail(Item(1), 1.0);
    list.AppendToTail(Item(2), 5.0);
    list.AppendToTail(Item(3), 5.0);
    list.AppendToTail(Item(4), 9.0);
}
}

TEST(CMegaArrayList, AddSortedPlacesAmongEqualValuesAsAsked)
{
    struct Case
    {
        _AddSortedLoc loc;
        double value;
        int index;
    };
    const Case cases[] = {
        {addSortedDefault, 5.0, 1},      {addSortedBeforeEqual, 5.0, 1}, {addSortedAfterEqual, 5.0, 3},
        {addSortedDefault, 1.0, 0},      {addSortedBeforeEqual, 1.0, 0}, {addSortedAfterEqual, 1.0, 1},
        {addSortedDefault, 9.0, 3},      {addSortedAfterEqual, 9.0, 4},  {addSortedDefault, 10.0, 4},
        {addSortedBeforeEqual, 0.5, 0},  {addSortedAfterEqual, 7.0, 3},
    };
    for (const Case& c : cases)
    {
        CMegaArrayList list;
        FillWithTwoFives(list);
        EXPECT_EQ(list.AddSorted(Item(9), c.value, c.loc), c.index) << "loc " << c.loc << " value " << c.value;
        EXPECT_EQ(list.FastIndex(c.index), Item(9));
        EXPECT_TRUE(list.VerifyListIsSorted());
    }
    CMegaArrayList empty;
    EXPECT_EQ(empty.AddSorted(Item(1), 3.0, addSortedAfterEqual), 0);
}

TEST(CMegaArrayList, LookupsByValue)
{
    CMegaArrayList list;
    for (int i = 0; i < 40; ++i)
        list.AppendToTail(Item(i), i * 0.5);
    int index = -1;
    double value = 0;
    EXPECT_EQ(list.ElemBySortValue(3.5, &index), Item(7));
    EXPECT_EQ(index, 7);
    EXPECT_EQ(list.ElemBySortValue(3.25, &index), nullptr);
    EXPECT_EQ(list.PrevElemBySortValue(3.25, &index, &value), Item(6));
    EXPECT_EQ(value, 3.0);
    EXPECT_EQ(list.PrevElemBySortValue(-1.0, &index, &value), nullptr);
    EXPECT_EQ(index, -1);

    CMegaArrayList runs;
    FillWithTwoFives(runs);
    EXPECT_EQ(runs.FirstOfValue(5.0, &index), Item(2));
    EXPECT_EQ(runs.LastOfValue(5.0, &index), Item(3));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(runs.FirstOfValueAtIndex(2, &index), Item(2));
    EXPECT_EQ(index, 1);
}

TEST(CMegaArrayList, ItemSearchByValueNeedsTheFlagAPositiveValueAnd26Elements)
{
    CMegaArrayList list;
    for (int i = 0; i < 26; ++i)
        list.AppendToTail(Item(i), i);
    EXPECT_EQ(list.GetIndexOfItem(Item(5), 5.0, true), 5);
    EXPECT_EQ(list.GetIndexOfItem(Item(5), 6.0, true), -1) << "only the run of 6.0 is searched";
    EXPECT_EQ(list.GetIndexOfItem(Item(5), 6.0, false), 5);
    EXPECT_EQ(list.GetIndexOfItem(Item(5), -1.0, true), 5);
    EXPECT_EQ(list.Member(Item(5), 6.0, true), 0);
    EXPECT_TRUE(list.Remove(Item(5), 6.0, true)) << "removal falls back to the whole list";
    EXPECT_EQ(list.GetIndexOfItem(Item(5), 0, false), -1);
    EXPECT_FALSE(list.Remove(Item(5), 0, false));

    CMegaArrayList empty;
    EXPECT_EQ(empty.GetIndexOfItem(Item(1), 0, false), -1);
    EXPECT_FALSE(empty.Remove(Item(1), 0, false));
}

TEST(CMegaArrayList, IndexAndRemovalResults)
{
    CMegaArrayList list;
    EXPECT_EQ(list.Index(0), nullptr) << "nothing allocated (logged)";
    FillWithTwoFives(list);
    double value = 0;
    EXPECT_EQ(list.Index(3, &value), Item(4));
    EXPECT_EQ(value, 9.0);
    EXPECT_EQ(list.Index(4), nullptr);
    EXPECT_EQ(list.Index(-1), nullptr);
    EXPECT_FALSE(list.RemoveByIndex(4));
    EXPECT_TRUE(list.RemoveByIndex(0));
    EXPECT_EQ(Items(list), (std::vector<void*>{Item(2), Item(3), Item(4)}));

    EXPECT_TRUE(list.RemoveAll(true));
    EXPECT_EQ(list.NumNodes(), 0);
    EXPECT_EQ(list.GetCapacity(), 10) << "storage kept";
    EXPECT_TRUE(list.RemoveAll(false));
    EXPECT_EQ(list.GetCapacity(), 0);
}

TEST(CMegaArrayList, SortValuesChangeInPlace)
{
    CMegaArrayList list;
    FillWithTwoFives(list);
    EXPECT_TRUE(list.SetSortValue(Item(4), 2.0));
    EXPECT_FALSE(list.SetSortValue(Item(99), 2.0));
    EXPECT_FALSE(list.VerifyListIsSorted()) << "not re-sorted";
    EXPECT_TRUE(list.SetSortValueByIndex(3, 9.5));
    EXPECT_FALSE(list.SetSortValueByIndex(4, 1.0));
    EXPECT_TRUE(list.VerifyListIsSorted());
    list.AdjustAllSortValues(0.25);
    list.ScaleAllSortValues(2.0);
    double value = 0;
    list.Index(0, &value);
    EXPECT_EQ(value, 2.5) << "exact, no truncation";
}

TEST(CMegaArrayList, VerifyListIsSortedToleratesNaN)
{
    CMegaArrayList list;
    list.AppendToTail(Item(1), -1e308);
    list.AppendToTail(Item(2), std::nan(""));
    list.AppendToTail(Item(3), 1.0);
    EXPECT_TRUE(list.VerifyListIsSorted());
    list.AppendToTail(Item(4), 0.5);
    EXPECT_FALSE(list.VerifyListIsSorted());
}

TEST(CMegaArrayList, CopiesAndAssignment)
{
    CMegaArrayList source;
    FillWithTwoFives(source);
    CMegaArrayList copy(source);
    EXPECT_EQ(Items(copy), Items(source));
    CMegaArrayList assigned;
    assigned.AppendToTail(Item(50), 50.0);
    assigned = source;
    EXPECT_EQ(Items(assigned), Items(source));
    source.RemoveAll(false);
    EXPECT_EQ(copy.NumNodes(), 4);
    EXPECT_EQ(assigned.NumNodes(), 4);
}
