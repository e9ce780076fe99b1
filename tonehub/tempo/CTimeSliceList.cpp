#include "tonehub/tempo/CTimeSliceList.h"

#include "fileutil/Log.h"
#include "utilities/CMyArrayList.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

namespace
{
constexpr double kSliceListEnd = DBL_MAX;

// The first index whose entry start is >= t (the count when none).
int firstEntryAtOrAfter(const CMegaArrayList& list, double t)
{
    int lo = 0;
    int hi = list.NumNodes();
    while (lo < hi)
    {
        const int mid = lo + (hi - lo) / 2;
        if (static_cast<const TimeBucketEntry*>(list.FastIndex(mid))->start < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
} // namespace

CTimeSliceList::CTimeSliceList() = default;

CTimeSliceList::~CTimeSliceList()
{
    RemoveAll();
}

void CTimeSliceList::FreeBucket(TimeBucket* bucket)
{
    if (bucket == nullptr)
        return;
    for (int i = 0; i < bucket->entries.NumNodes(); ++i)
        delete static_cast<TimeBucketEntry*>(bucket->entries.FastIndex(i));
    delete bucket;
}

void CTimeSliceList::RemoveAll()
{
    for (int i = 0; i < mBuckets.NumNodes(); ++i)
        FreeBucket(BucketAt(i));
    mBuckets.RemoveAll();
}

int CTimeSliceList::BucketIndexOf(double t, bool* before) const
{
    const int n = mBuckets.NumNodes();
    if (before)
        *before = false;
    if (n == 0)
        return -1;
    if (t < BucketAt(0)->start)
    {
        if (before)
            *before = true;
        return 0;
    }
    // The last bucket whose start is <= t.
    int lo = 0;
    int hi = n - 1;
    while (lo < hi)
    {
        const int mid = lo + (hi - lo + 1) / 2;
        if (BucketAt(mid)->start <= t)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

int CTimeSliceList::FindEntry(const TimeBucket* bucket, void* object, double start, bool exact)
{
    const CMegaArrayList& entries = bucket->entries;
    if (!exact)
    {
        for (int i = 0; i < entries.NumNodes(); ++i)
            if (static_cast<const TimeBucketEntry*>(entries.FastIndex(i))->object == object)
                return i;
        return -1;
    }
    for (int i = firstEntryAtOrAfter(entries, start); i < entries.NumNodes(); ++i)
    {
        const auto* e = static_cast<const TimeBucketEntry*>(entries.FastIndex(i));
        if (e->start != start)
            break;
        if (e->object == object)
            return i;
    }
    return -1;
}

void CTimeSliceList::AddEntry(TimeBucket* bucket, void* object, double start, double end)
{
    if (FindEntry(bucket, object, start, true) >= 0)
        return;
    auto* entry = new TimeBucketEntry{object, start, end};
    if (end > bucket->latestEnd)
        bucket->latestEnd = end;
    bucket->entries.AddSorted(entry, start);
    if (start >= bucket->start)
        ++bucket->startingCount;
}

void CTimeSliceList::RemoveEntryAt(TimeBucket* bucket, int index)
{
    auto* entry = static_cast<TimeBucketEntry*>(bucket->entries.Index(index));
    if (entry == nullptr)
        return;
    // Counted by the entry's own start, so that a removal under another start
    // keeps the starting counts (and NumObjects) right.
    if (entry->start >= bucket->start && bucket->startingCount > 0)
        --bucket->startingCount;
    const double end = entry->end;
    bucket->entries.RemoveByIndex(index);
    delete entry;
    if (end == bucket->latestEnd)
    {
        double latest = 0.0;
        for (int i = 0; i < bucket->entries.NumNodes(); ++i)
            latest = std::max(latest, static_cast<const TimeBucketEntry*>(bucket->entries.FastIndex(i))->end);
        bucket->latestEnd = latest;
    }
}

void CTimeSliceList::InsertBucket(TimeBucket* bucket)
{
    mBuckets.AddSorted(bucket, bucket->start);
}

bool CTimeSliceList::AddObject(void* object, double start, double end)
{
    if (mBuckets.NumNodes() == 0)
    {
        auto* first = new TimeBucket;
        first->start = 0.0;
        first->end = kSliceListEnd;
        AddEntry(first, object, start, end);
        InsertBucket(first);
    }
    else
    {
        bool endBefore = false;
        const int i0 = BucketIndexOf(start);
        int i1 = BucketIndexOf(end, &endBefore);
        if (endBefore)
            i1 = i0;
        for (int i = i0; i <= i1; ++i)
            AddEntry(BucketAt(i), object, start, end);
        if (BucketAt(i0)->startingCount > kSplitAbove)
            SplitBucketIfNecessary(i0);
    }
    if (mLogging)
        LogBuckets();
    return true;
}

TimeBucket* CTimeSliceList::Split(TimeBucket* b)
{
    const int half = b->startingCount / 2;
    const double midpoint = (b->end - b->start) * 0.5 + b->start;
    double d = midpoint;
    int counted = 0;
    for (int i = 0; i < b->entries.NumNodes(); ++i)
    {
        const auto* e = static_cast<const TimeBucketEntry*>(b->entries.FastIndex(i));
        if (e->start < b->start)
            continue;
        if (counted == half)
        {
            d = e->start;
            break;
        }
        ++counted;
    }
    if (d == b->start)
        d = midpoint;

    auto* n = new TimeBucket;
    n->start = d;
    n->end = b->end;
    b->end = d;

    std::vector<TimeBucketEntry> copy;
    copy.reserve(static_cast<size_t>(b->entries.NumNodes()));
    for (int i = 0; i < b->entries.NumNodes(); ++i)
        copy.push_back(*static_cast<const TimeBucketEntry*>(b->entries.FastIndex(i)));
    for (const TimeBucketEntry& e : copy)
    {
        if (e.start >= d || e.end > d)
            AddEntry(n, e.object, e.start, e.end);
        if (e.start >= d)
        {
            const int at = FindEntry(b, e.object, e.start, true);
            if (at >= 0)
                RemoveEntryAt(b, at);
        }
    }
    return n;
}

void CTimeSliceList::SplitBucketIfNecessary(int index)
{
    if (index < 0 || index >= mBuckets.NumNodes())
        return;
    TimeBucket* b = BucketAt(index);
    if (b->startingCount <= kSplitAbove)
        return;
    InsertBucket(Split(b));
}

bool CTimeSliceList::Merge(int sourceIndex, int targetIndex)
{
    TimeBucket* s = BucketAt(sourceIndex);
    TimeBucket* t = BucketAt(targetIndex);
    if (s->startingCount + t->startingCount > kMergeAtMost)
        return false;
    const double oldStart = t->start;
    const bool sourceBefore = s->start < oldStart;
    t->end = std::max(t->end, s->end);
    t->start = std::min(t->start, s->start);
    for (int i = 0; i < s->entries.NumNodes(); ++i)
    {
        const auto* e = static_cast<const TimeBucketEntry*>(s->entries.FastIndex(i));
        if (FindEntry(t, e->object, e->start, true) >= 0)
        {
            // Listed in both: it now starts in the merged bucket.
            if (sourceBefore && e->start >= s->start && e->start < oldStart)
                ++t->startingCount;
        }
        else
            AddEntry(t, e->object, e->start, e->end);
    }
    mBuckets.RemoveByIndex(sourceIndex);
    FreeBucket(s);
    mBuckets.Remove(t, 0, false);
    InsertBucket(t);
    return true;
}

void CTimeSliceList::ConsolidateBucketIfNecessary(int index)
{
    if (index < 0 || index >= mBuckets.NumNodes())
        return;
    if (BucketAt(index)->startingCount > kMergeAtMost)
        return;
    if (index >= 1 && Merge(index, index - 1))
        return;
    if (index + 1 < mBuckets.NumNodes())
        Merge(index, index + 1);
}

bool CTimeSliceList::RemoveObject(void* object, double start)
{
    if (mBuckets.NumNodes() == 0)
        return false;
    const int i0 = BucketIndexOf(start);
    bool removed = false;
    for (const bool exact : {true, false})
    {
        for (int i = i0; i < mBuckets.NumNodes(); ++i)
        {
            TimeBucket* b = BucketAt(i);
            const int at = FindEntry(b, object, start, exact);
            if (at < 0)
                break;
            RemoveEntryAt(b, at);
            removed = true;
        }
        if (removed)
            break;
    }
    if (!removed)
    {
        if (mLogging)
            LogBuckets();
        return false;
    }
    ConsolidateBucketIfNecessary(i0);
    if (mLogging)
        LogBuckets();
    return true;
}

bool CTimeSliceList::ResizeObject(void* object, double start, double newEnd)
{
    if (mBuckets.NumNodes() == 0 || start < BucketAt(0)->start)
        return false;
    RemoveObject(object, start);
    return AddObject(object, start, newEnd);
}

std::int32_t CTimeSliceList::GetObjects(double from, double to, CMyArrayList& out, bool clear)
{
    if (clear)
        out.RemoveAllButLeaveAllocation();
    const bool heldBefore = out.NumNodes() > 0;
    if (mBuckets.NumNodes() == 0)
        return 0;
    bool fromBefore = false;
    bool toBefore = false;
    int i0 = BucketIndexOf(from, &fromBefore);
    const int i1 = BucketIndexOf(to, &toBefore);
    if (fromBefore)
    {
        if (toBefore)
            return 0;
        i0 = 0;
    }
    std::int32_t added = 0;
    for (int i = i0; i <= i1; ++i)
    {
        const TimeBucket* b = BucketAt(i);
        for (int k = 0; k < b->entries.NumNodes(); ++k)
        {
            const auto* e = static_cast<const TimeBucketEntry*>(b->entries.FastIndex(k));
            if (e->start >= to || e->end <= from)
                continue;
            const auto value = static_cast<std::int64_t>(e->start);
            // Objects added here carry their start; what the caller held may not.
            if (out.MemberIndex(e->object, value >= 0 ? value : -1) >= 0)
                continue;
            if (heldBefore && out.MemberIndex(e->object, -1) >= 0)
                continue;
            out.AddSorted(e->object, value);
            ++added;
        }
    }
    return added;
}

std::int32_t CTimeSliceList::NumObjects() const
{
    std::int32_t n = 0;
    for (int i = 0; i < mBuckets.NumNodes(); ++i)
        n += BucketAt(i)->startingCount;
    return n;
}

double CTimeSliceList::StartTime() const
{
    return mBuckets.NumNodes() > 0 ? BucketAt(0)->start : 0.0;
}

double CTimeSliceList::EndTime() const
{
    // The last bucket that holds entries holds the latest end: an object that
    // reaches a later bucket would end later still.
    for (int i = mBuckets.NumNodes() - 1; i >= 0; --i)
        if (BucketAt(i)->entries.NumNodes() > 0)
            return BucketAt(i)->latestEnd;
    return 0.0;
}

bool CTimeSliceList::IsSorted() const
{
    bool sorted = true;
    for (int i = 0; i < mBuckets.NumNodes(); ++i)
        if (!BucketAt(i)->entries.VerifyListIsSorted())
            sorted = false;
    return sorted;
}

void CTimeSliceList::LogBuckets() const
{
    if (!mLogging)
        return;
    for (int i = 0; i < mBuckets.NumNodes(); ++i)
    {
        const TimeBucket* b = BucketAt(i);
        LogFmtA("Time bucket #%d - %g to %g (%d objects & %d starting objects)", i + 1, b->start, b->end,
                b->entries.NumNodes(), b->startingCount);
        for (int k = 0; k < b->entries.NumNodes(); ++k)
        {
            const auto* e = static_cast<const TimeBucketEntry*>(b->entries.FastIndex(k));
            const auto low = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(e->object));
            if (e->start >= b->start && e->end <= b->end)
                LogFmtA("        Obj #%d (0x%X)  start= %g   end= %g", k + 1, low, e->start, e->end);
            else
                LogFmtA("        Obj #%d (0x%X)  start= %g    end= %g (*)", k + 1, low, e->start, e->end);
        }
    }
}
