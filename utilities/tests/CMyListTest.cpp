#include "utilities/CMegaList.h"
#include "utilities/CMyList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace
{
void* Item(std::intptr_t n) { return reinterpret_cast<void*>(n * 16 + 8); }

template <typename List>
std::vector<void*> Items(List& list)
{
    std::vector<void*> v;
    for (int i = 0; i < list.NumNodes(); ++i)
        v.push_back(list.Index(i));
    return v;
}

void FillValues(CMyList& list, const std::vector<std::int64_t>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        list.AppendToTail(Item(static_cast<int>(i)), values[i]);
}
}

TEST(CMyList, AddSortedAmongEqualValues)
{
    CMyList after;
    for (int i = 0; i < 3; ++i)
        after.AddSorted(Item(i), 5, true);
    EXPECT_EQ(Items(after), (std::vector<void*>{Item(0), Item(1), Item(2)})) << "first in, first kept";

    CMyList before;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(before.AddSorted(Item(i), 5, false), 0);
    EXPECT_EQ(Items(before), (std::vector<void*>{Item(2), Item(1), Item(0)}));

    CMyList mixed;
    FillValues(mixed, {1, 3, 3, 7});
    EXPECT_EQ(mixed.AddSorted(Item(10), 3, true), 3);
    EXPECT_EQ(mixed.AddSorted(Item(11), 3, false), 1);
    EXPECT_EQ(mixed.AddSorted(Item(12), 8, false), 6);
    EXPECT_EQ(mixed.AddSorted(Item(13), 0, true), 0);
    std::vector<std::int64_t> values;
    for (int i = 0; i < mixed.NumNodes(); ++i)
    {
        std::int64_t v = 0;
        mixed.Index(i, &v);
        values.push_back(v);
    }
    EXPECT_EQ(values, (std::vector<std::int64_t>{0, 1, 3, 3, 3, 3, 7, 8}));
    EXPECT_EQ(mixed.Index(2), Item(11)) << "before the equal run";
    EXPECT_EQ(mixed.Index(5), Item(10)) << "after the equal run";
}

TEST(CMyList, AnchorSearch)
{
    struct Case
    {
        std::vector<std::int64_t> values;
        std::int64_t v;
        int prevIndex;    // -1: none
        int exactIndex;   // -1: none
    };
    const Case cases[] = {
        {{5, 5, 7}, 5, 0, 0},   // the head holds v
        {{3, 5, 5}, 5, 2, 2},   // otherwise the last of them
        {{5, 6}, 4, -1, -1},
        {{3, 6}, 4, 0, -1},
        {{3}, 9, 0, -1},        // a single node is its own anchor
        {{1, 2, 4, 8}, 5, 2, -1},
        {{}, 1, -1, -1},
    };
    for (const Case& c : cases)
    {
        CMyList list;
        FillValues(list, c.values);
        int index = 77;
        std::int64_t value = 77;
        void* prev = list.PrevElemBySortValue(c.v, &index, &value);
        if (c.prevIndex < 0)
        {
            EXPECT_EQ(prev, nullptr);
            EXPECT_EQ(index, 77) << "not written without an anchor";
        }
        else
        {
            EXPECT_EQ(prev, Item(c.prevIndex));
            EXPECT_EQ(index, c.prevIndex);
            EXPECT_EQ(value, c.values[static_cast<std::size_t>(c.prevIndex)]);
        }
        index = 77;
        void* exact = list.ElemBySortValue(c.v, &index);
        EXPECT_EQ(exact, c.exactIndex < 0 ? nullptr : Item(c.exactIndex));
        EXPECT_EQ(index, c.exactIndex < 0 ? 77 : c.exactIndex);
    }
}

TEST(CMyList, InsertAfterAndRemovals)
{
    CMyList list;
    EXPECT_EQ(list.InsertAfter(Item(0), 5), 0) << "into an empty list";
    list.AppendToTail(Item(1), 1);
    list.AppendToTail(Item(2), 2);
    EXPECT_EQ(list.InsertAfter(Item(3), 100), 3) << "beyond the last node appends";
    EXPECT_EQ(list.InsertAfter(Item(4), -4), 1) << "below 0 goes after the head";
    EXPECT_EQ(list.InsertAfter(Item(5), 2), 3);
    EXPECT_EQ(Items(list), (std::vector<void*>{Item(0), Item(4), Item(1), Item(5), Item(2), Item(3)}));
    EXPECT_EQ(list.InsertNewHead(Item(6), 0), 0);

    EXPECT_EQ(list.Member(Item(5)), 1);
    EXPECT_EQ(list.Member(Item(42)), 0);
    EXPECT_TRUE(list.Remove(Item(5)));
    EXPECT_FALSE(list.Remove(Item(5)));
    list.RemoveByIndex(list.NumNodes());   // nothing
    list.RemoveByIndex(0);
    _tNode_t* node = list.NodeByIndex(1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->item, Item(4));
    EXPECT_TRUE(list.RemoveByNode(node));
    EXPECT_FALSE(list.RemoveByNode(node));
    EXPECT_EQ(Items(list), (std::vector<void*>{Item(0), Item(1), Item(2), Item(3)}));
    list.RemoveByIndex(3);   // the tail: appending must still work
    list.AppendToTail(Item(9), 9);
    EXPECT_EQ(Items(list), (std::vector<void*>{Item(0), Item(1), Item(2), Item(9)}));
    list.RemoveAll();
    EXPECT_EQ(list.NumNodes(), 0);
    EXPECT_EQ(list.Index(0), nullptr);
    EXPECT_EQ(list.NodeByIndex(-1), nullptr);
}

TEST(CMyList, IndexWalksStayRightInEitherDirection)
{
    CMyList list;
    for (int i = 0; i < 50; ++i)
        list.AppendToTail(Item(i), i);
    // Forward, backward and jumping walks all go through the cursor.
    for (int i : {0, 1, 2, 49, 10, 11, 3, 48, 0, 25})
    {
        std::int64_t value = -1;
        EXPECT_EQ(list.Index(i, &value), Item(i));
        EXPECT_EQ(value, i);
    }
    list.InsertNewHead(Item(-1), -1);   // the cursor's index moves along
    EXPECT_EQ(list.Index(26), Item(25));
    list.Remove(Item(10));
    EXPECT_EQ(list.Index(26), Item(26));
    EXPECT_EQ(list.Index(10), Item(9));
    EXPECT_EQ(list.Index(11), Item(11));
}

TEST(CMyList, VerifyIsSortedWantsStrictlyRisingValues)
{
    const std::pair<std::vector<std::int64_t>, bool> cases[] = {
        {{1, 2, 2}, false}, {{1, 2, 3}, true}, {{-5000000000LL, 0}, true}, {{3, 1}, false}, {{}, true}};
    for (const auto& [values, sorted] : cases)
    {
        CMyList list;
        FillValues(list, values);
        EXPECT_EQ(list.VerifyIsSorted(), sorted);
    }
}

TEST(CMyList, OperationsAreSafeAcrossThreads)
{
    CMyList list;
    constexpr int kPerThread = 2000;
    std::thread a([&] {
        for (int i = 0; i < kPerThread; ++i)
            list.AddSorted(Item(i), i, true);
    });
    std::thread b([&] {
        for (int i = 0; i < kPerThread; ++i)
            list.AppendToTail(Item(kPerThread + i), 0);
    });
    a.join();
    b.join();
    EXPECT_EQ(list.NumNodes(), 2 * kPerThread);
    int counted = 0;
    list.Lock();
    for (_tNode_t* node = list.NodeByIndex(0); node; node = node->next)
        ++counted;
    list.Unlock();
    EXPECT_EQ(counted, 2 * kPerThread);
}

TEST(CMegaList, SameListWithDoubles)
{
    CMegaList list;
    list.AddSorted(Item(1), 2.5, true);
    list.AddSorted(Item(2), 1.5, true);
    list.AddSorted(Item(3), 2.5, false);
    EXPECT_EQ(list.InsertAfter(Item(4), 9.0, 10), 3);
    EXPECT_EQ(Items(list), (std::vector<void*>{Item(2), Item(3), Item(1), Item(4)}));
    double value = 0;
    int index = -1;
    EXPECT_EQ(list.PrevElemBySortValue(5.0, &index, &value), Item(1));
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(list.ElemBySortValue(2.5, &index), Item(1)) << "the last of the equal values";
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list.NodeByIndex(3)->sortValue, 9.0);
}

TEST(CMegaList, RemoveByIndexRemovesTheFirstNodeHoldingThatItem)
{
    CMegaList list;
    list.AppendToTail(Item(1), 0);
    list.AppendToTail(Item(2), 1);
    list.AppendToTail(Item(1), 2);
    list.RemoveByIndex(2);
    double value = -1;
    EXPECT_EQ(list.Index(0, &value), Item(2));
    EXPECT_EQ(list.Index(1, &value), Item(1));
    EXPECT_EQ(value, 2.0) << "the earlier node with the same item went";
    list.RemoveByIndex(5);
    EXPECT_EQ(list.NumNodes(), 2);
}
