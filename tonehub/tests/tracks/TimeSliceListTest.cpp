#include "tonehub/tempo/CTimeSliceList.h"
#include "utilities/CMyArrayList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace
{
void* obj(std::intptr_t n)
{
    return reinterpret_cast<void*>(n);
}

std::set<std::intptr_t> query(CTimeSliceList& list, double from, double to)
{
    CMyArrayList out;
    list.GetObjects(from, to, out, true);
    std::set<std::intptr_t> found;
    for (int i = 0; i < out.NumNodes(); ++i)
        found.insert(reinterpret_cast<std::intptr_t>(out.Index(i)));
    return found;
}

// The sum of starting counts equals the objects, and every bucket lists its
// entries in start order.
void expectConsistent(CTimeSliceList& list, int objects)
{
    EXPECT_EQ(list.NumObjects(), objects);
    EXPECT_TRUE(list.IsSorted());
    for (int i = 0; i + 1 < list.NumBuckets(); ++i)
        EXPECT_EQ(list.GetBucket(i)->end, list.GetBucket(i + 1)->start) << "bucket " << i;
}
} // namespace

TEST(TimeSliceList, SplitsAtTheHalfOfItsStartingObjects)
{
    CTimeSliceList list;
    // One long object reaching across the split, then 101 short ones.
    list.AddObject(obj(1000), 0.5, 5000.0);
    for (int i = 1; i <= 100; ++i)
        list.AddObject(obj(i), i * 10.0, i * 10.0 + 5.0);
    ASSERT_EQ(list.NumBuckets(), 2);
    // 101 starting objects: the split lies at the start of the 51st (counting
    // the long one first): object 50 at 500 ms.
    EXPECT_EQ(list.GetBucket(0)->startingCount, 50);
    EXPECT_EQ(list.GetBucket(1)->start, 500.0);
    EXPECT_EQ(list.GetBucket(1)->startingCount, 51);
    // The new bucket also lists the long object that reaches into it.
    EXPECT_EQ(list.GetBucket(1)->entries.NumNodes(), 52);
    expectConsistent(list, 101);

    // Spanning objects are reported once.
    EXPECT_EQ(query(list, 0.0, 10000.0).size(), 101u);
    EXPECT_EQ(query(list, 600.0, 601.0), (std::set<std::intptr_t>{60, 1000}));
    EXPECT_DOUBLE_EQ(list.EndTime(), 5000.0);
    EXPECT_DOUBLE_EQ(list.StartTime(), 0.0);
}

TEST(TimeSliceList, RangesAreHalfOpen)
{
    CTimeSliceList list;
    list.AddObject(obj(1), 0.0, 100.0);
    list.AddObject(obj(2), 100.0, 200.0);
    list.AddObject(obj(3), 200.0, 300.0);
    struct Case
    {
        double from, to;
        std::set<std::intptr_t> expected;
    } cases[] = {
        {100.0, 200.0, {2}},     // ends at from and starts at to: not reported
        {99.0, 101.0, {1, 2}},
        {300.0, 400.0, {}},
        {-50.0, 0.0, {}},        // before every bucket
        {-50.0, 1.0, {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(query(list, c.from, c.to), c.expected) << c.from << ".." << c.to;
}

TEST(TimeSliceList, AddingTwiceAndRemovingKeepOneEntryAndTheCounts)
{
    CTimeSliceList list;
    list.AddObject(obj(7), 10.0, 20.0);
    list.AddObject(obj(7), 10.0, 20.0);
    EXPECT_EQ(list.NumObjects(), 1);
    EXPECT_EQ(list.GetBucket(0)->entries.NumNodes(), 1);

    // Removed under another start, found by the full search of its bucket.
    EXPECT_TRUE(list.RemoveObject(obj(7), 15.0));
    EXPECT_EQ(list.NumObjects(), 0);
    EXPECT_FALSE(list.RemoveObject(obj(7), 10.0));

    CTimeSliceList empty;
    EXPECT_FALSE(empty.ResizeObject(obj(1), 0.0, 10.0));
    EXPECT_EQ(empty.NumObjects(), 0);
}

TEST(TimeSliceList, ManyObjectsSplitAndConsolidateConsistently)
{
    CTimeSliceList list;
    constexpr int kObjects = 1000;
    for (int i = 0; i < kObjects; ++i)
        list.AddObject(obj(i + 1), i * 3.0, i * 3.0 + (i % 7) * 40.0 + 1.0);
    EXPECT_GT(list.NumBuckets(), 10);
    expectConsistent(list, kObjects);
    // Brute force against every range of a sample.
    for (double from = 0.0; from < 3000.0; from += 137.0)
    {
        const double to = from + 55.0;
        std::set<std::intptr_t> expected;
        for (int i = 0; i < kObjects; ++i)
        {
            const double s = i * 3.0, e = s + (i % 7) * 40.0 + 1.0;
            if (s < to && e > from)
                expected.insert(i + 1);
        }
        EXPECT_EQ(query(list, from, to), expected) << from;
    }
    // Removing most objects joins buckets again.
    for (int i = 0; i < kObjects; ++i)
    {
        if (i % 10 == 0)
            continue;
        ASSERT_TRUE(list.RemoveObject(obj(i + 1), i * 3.0)) << i;
    }
    expectConsistent(list, kObjects / 10);
    EXPECT_LT(list.NumBuckets(), 10);
    EXPECT_EQ(query(list, 0.0, 1e9).size(), static_cast<size_t>(kObjects / 10));

    list.RemoveAll();
    EXPECT_EQ(list.NumObjects(), 0);
    EXPECT_EQ(list.StartTime(), 0.0);
    EXPECT_EQ(list.EndTime(), 0.0);
}

TEST(TimeSliceList, QueryWithoutClearKeepsAndSkipsWhatTheListHeld)
{
    CTimeSliceList list;
    list.AddObject(obj(1), 0.0, 10.0);
    list.AddObject(obj(2), 5.0, 15.0);
    CMyArrayList out;
    out.AppendToTail(obj(2), 999);
    out.AppendToTail(obj(99), 3);
    EXPECT_EQ(list.GetObjects(0.0, 20.0, out, false), 1);
    EXPECT_EQ(out.NumNodes(), 3);
}

TEST(TimeSliceList, EndTimeIsTheLatestEndEvenWhenTheLastBucketIsEmpty)
{
    CTimeSliceList list;
    for (int i = 0; i < 101; ++i)
        list.AddObject(obj(i + 1), i * 10.0, i * 10.0 + 1.0);
    ASSERT_EQ(list.NumBuckets(), 2);
    // Enough objects in the first bucket that the second cannot join it.
    for (int i = 0; i < 20; ++i)
        list.AddObject(obj(500 + i), i * 10.0 + 5.0, i * 10.0 + 7.0);
    for (int i = 50; i < 101; ++i)
        list.RemoveObject(obj(i + 1), i * 10.0);
    ASSERT_EQ(list.NumBuckets(), 2);
    EXPECT_EQ(list.GetBucket(1)->entries.NumNodes(), 0);
    EXPECT_DOUBLE_EQ(list.EndTime(), 491.0);
    expectConsistent(list, 70);
}
