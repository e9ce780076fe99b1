// A time-bucketed index of timed objects: which objects overlap [from, to)?
// Objects are untyped pointers with a start and an end; each is listed in
// every bucket from the one holding its start to the one holding its end, so
// a query visits only the buckets its range touches. The list never
// dereferences an object and has no lock: its owner serialises the calls.
#pragma once

#include "utilities/CMegaArrayList.h"

#include <cstdint>

class CMyArrayList;

struct TimeBucketEntry
{
    void* object;
    double start;
    double end;
};

// One time slice [start, end). Buckets are contiguous; the last one ends at
// the largest double.
struct TimeBucket
{
    double start = 0.0;
    double end = 0.0;
    double latestEnd = 0.0;         // largest end among the entries, 0 when none
    std::int32_t startingCount = 0; // entries whose start lies at or after `start`
    CMegaArrayList entries;         // TimeBucketEntry*, owned, sorted by start
};

class CTimeSliceList
{
public:
    // A bucket splits once more objects than this start in it.
    static constexpr int kSplitAbove = 100;
    // Neighbours join while together at most this many objects start in them.
    static constexpr int kMergeAtMost = 60;

    CTimeSliceList();
    ~CTimeSliceList();
    CTimeSliceList(const CTimeSliceList&) = delete;
    CTimeSliceList& operator=(const CTimeSliceList&) = delete;

    // Always true; an object whose end lies in a bucket before its start's is
    // recorded nowhere.
    bool AddObject(void* object, double start, double end);
    // `start` is the start the object was added with; when it does not match,
    // the buckets from the one holding `start` on are searched for the object.
    bool RemoveObject(void* object, double start);
    bool ResizeObject(void* object, double start, double newEnd);
    // Adds every object overlapping [from, to) that `out` does not hold yet,
    // with its start (truncated) as sort value; returns how many were added.
    std::int32_t GetObjects(double from, double to, CMyArrayList& out, bool clear);
    void RemoveAll();

    std::int32_t NumObjects() const;
    double StartTime() const;
    // The latest end of any object; 0 for an empty list.
    double EndTime() const;
    bool IsSorted() const;
    void LogBuckets() const;
    void EnableLogging(bool on) { mLogging = on; }

    void SplitBucketIfNecessary(int index);
    void ConsolidateBucketIfNecessary(int index);

    int NumBuckets() const { return mBuckets.NumNodes(); }
    const TimeBucket* GetBucket(int index) const
    {
        return static_cast<const TimeBucket*>(mBuckets.Index(index));
    }

private:
    TimeBucket* BucketAt(int index) const { return static_cast<TimeBucket*>(mBuckets.FastIndex(index)); }
    // The last bucket whose start is at most t; 0 when t lies before the first
    // (`before` tells which); -1 for an empty list.
    int BucketIndexOf(double t, bool* before = nullptr) const;
    static void AddEntry(TimeBucket* bucket, void* object, double start, double end);
    // The entry of the object with exactly this start, or any entry of it
    // when exact is false; -1 when none.
    static int FindEntry(const TimeBucket* bucket, void* object, double start, bool exact);
    static void RemoveEntryAt(TimeBucket* bucket, int index);
    static void FreeBucket(TimeBucket* bucket);
    TimeBucket* Split(TimeBucket* bucket);
    bool Merge(int sourceIndex, int targetIndex);
    void InsertBucket(TimeBucket* bucket);

    CMegaArrayList mBuckets; // TimeBucket*, owned, sorted by start
    bool mLogging = false;
};
