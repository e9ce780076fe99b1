#include "utilities/CDynArray.h"
#include "utilities/MbString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<int> Contents(const CDynArray<int>& a)
{
    std::vector<int> v;
    for (std::uint32_t i = 0; i < a.GetCount(); ++i)
        v.push_back(a[i]);
    return v;
}

CDynArray<int> Filled(int n)
{
    CDynArray<int> a;
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(a.Add(i));
    return a;
}
}

TEST(CDynArray, GrowsToGrowByThenDoubles)
{
    CDynArray<int> a;
    EXPECT_EQ(a.GetCapacity(), 0u);
    EXPECT_EQ(a.GetData(), nullptr);
    struct Step
    {
        int adds;
        std::uint32_t capacity;
    };
    const Step steps[] = {{1, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}, {33, 64}};
    int added = 0;
    for (const Step& s : steps)
    {
        while (added < s.adds)
            ASSERT_TRUE(a.Add(added++));
        EXPECT_EQ(a.GetCapacity(), s.capacity) << "after " << s.adds << " adds";
    }
    EXPECT_EQ(a.GetCount(), 33u);
    EXPECT_EQ(a[32], 32);
}

TEST(CDynArray, OwnGrowByStartsTheFirstBlock)
{
    CDynArray<int> a(3);
    a.Add(1);
    EXPECT_EQ(a.GetCapacity(), 3u);
    a.Add(2);
    a.Add(3);
    a.Add(4);
    EXPECT_EQ(a.GetCapacity(), 6u);
}

TEST(CDynArray, RemovalHalvesOnlyWhenHalfHoldsTheRest)
{
    CDynArray<int> a = Filled(17);
    ASSERT_EQ(a.GetCapacity(), 32u);
    ASSERT_TRUE(a.RemoveAt(16));
    EXPECT_EQ(a.GetCapacity(), 16u) << "16 remain and half of 32 holds them";

    CDynArray<int> b = Filled(18);
    ASSERT_TRUE(b.RemoveAt(0));
    EXPECT_EQ(b.GetCapacity(), 32u) << "17 remain: more than half";
    EXPECT_EQ(b[0], 1);

    // Shrinking stops at grow-by, even for an empty array.
    CDynArray<int> c = Filled(9);
    ASSERT_TRUE(c.RemoveRange(0, 8));
    EXPECT_EQ(c.GetCount(), 0u);
    EXPECT_EQ(c.GetCapacity(), 8u);
}

TEST(CDynArray, InsertAndRemoveKeepOrder)
{
    CDynArray<int> a = Filled(5);   // 0 1 2 3 4
    EXPECT_TRUE(a.InsertAt(10, 0));
    EXPECT_TRUE(a.InsertAt(20, 3));
    EXPECT_TRUE(a.InsertAt(30, a.GetCount())) << "index == count appends";
    EXPECT_FALSE(a.InsertAt(40, a.GetCount() + 1));
    EXPECT_EQ(Contents(a), (std::vector<int>{10, 0, 1, 20, 2, 3, 4, 30}));

    EXPECT_TRUE(a.RemoveRange(1, 3));
    EXPECT_EQ(Contents(a), (std::vector<int>{10, 2, 3, 4, 30}));
    EXPECT_FALSE(a.RemoveAt(5));
    EXPECT_FALSE(a.RemoveRange(3, 2));
    EXPECT_FALSE(a.RemoveRange(2, 5));
    EXPECT_EQ(a.GetCount(), 5u);
}

TEST(CDynArray, AssignmentCopiesTheWholeBlock)
{
    CDynArray<int> a(4);
    for (int i = 0; i < 5; ++i)
        a.Add(i);
    CDynArray<int> b;
    b = a;
    EXPECT_EQ(b.GetCount(), 5u);
    EXPECT_EQ(b.GetCapacity(), a.GetCapacity());
    EXPECT_EQ(b.GetGrowBy(), 4u);
    EXPECT_NE(b.GetData(), a.GetData());
    EXPECT_EQ(Contents(b), Contents(a));
    b = b;
    EXPECT_EQ(b.GetCount(), 5u);
    b.Reset();
    EXPECT_EQ(b.GetCount(), 0u);
    EXPECT_EQ(b.GetCapacity(), 0u);
    EXPECT_EQ(a.GetCount(), 5u);
}

TEST(CDynArray, SortIsAMergeSortThatReversesEqualElements)
{
    CDynArray<const char*> a;
    for (const char* s : {"b", "A", "a"})
        a.Add(s);
    ASSERT_TRUE(a.Sort([](const char* x, const char* y) { return StrICmp(x, y); }));
    EXPECT_STREQ(a[0], "a");
    EXPECT_STREQ(a[1], "A");
    EXPECT_STREQ(a[2], "b");
}

TEST(CDynArray, SortOrdersManyElementsAndReversesRunsOfEqualKeys)
{
    struct Item
    {
        int key;
        int order;
    };
    CDynArray<Item> a;
    // Keys 0..9 three times each, in a scrambled order.
    for (int i = 0; i < 30; ++i)
        a.Add(Item{(i * 7) % 10, i});
    ASSERT_TRUE(a.Sort([](const Item& x, const Item& y) { return x.key - y.key; }));
    for (std::uint32_t i = 1; i < a.GetCount(); ++i)
    {
        ASSERT_LE(a[i - 1].key, a[i].key);
        if (a[i - 1].key == a[i].key)
        {
            EXPECT_GT(a[i - 1].order, a[i].order) << "equal keys come out in reverse order";
        }
    }
}
