// Warp markers of an audio-file sound: positions of the sound pinned to
// positions of the warped sound, constant rate between neighbours.
#include "tonehub/sounds/CPCMSound.h"

#include "fileutil/Log.h"
#include "utilities/CMyList.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>

void CPCMSound::InvalidateWarpCaches()
{
    mWarpToSoundCache.valid = false;
    mSoundToWarpCache.valid = false;
    mRateCache.valid = false;
}

void CPCMSound::AddMarkerToIndexes(WarpMarker* marker)
{
    mMarkersByOriginal.AddSorted(marker, marker->originalTime);
    mMarkersByWarp.AddSorted(marker, marker->warpedTime);
    mMarkersByID.AddSorted(marker, marker->ID);
}

void CPCMSound::RemoveMarkerFromIndexes(WarpMarker* marker)
{
    mMarkersByOriginal.Remove(marker, -1.0, false);
    mMarkersByWarp.Remove(marker, -1.0, false);
    mMarkersByID.Remove(marker, -1);
}

WarpMarker* CPCMSound::FindWarpMarker(DWORD id)
{
    Lock();
    WarpMarker* found = static_cast<WarpMarker*>(mMarkersByID.ElemBySortValue(id, nullptr, scanExact));
    Unlock();
    return found;
}

void CPCMSound::UseWarpMarkers(bool on)
{
    mUseWarpMarkers = on;
    InvalidateWarpCaches();
}

bool CPCMSound::GetUseWarpMarkers()
{
    return mUseWarpMarkers;
}

int CPCMSound::NumWarpMarkers()
{
    Lock();
    const int count = mMarkersByOriginal.NumNodes();
    Unlock();
    return count;
}

bool CPCMSound::RecalculateWarpMarkers(int index)
{
    const int count = mMarkersByOriginal.NumNodes();
    if (count == 0)
        return true;
    int first = 0;
    int last = count - 1;
    if (index >= 0)
    {
        first = index - 2 > 0 ? index - 2 : 0;
        last = index + 2 < count - 1 ? index + 2 : count - 1;
    }
    WarpMarker* previous = nullptr;
    double previousOriginal = 0.0;
    double previousWarped = 0.0;
    for (int i = first; i <= last; ++i)
    {
        auto* marker = static_cast<WarpMarker*>(mMarkersByOriginal.Index(i));
        if (marker == nullptr)
            return false;
        if (previous != nullptr)
        {
            const double delta = marker->originalTime - previousOriginal;
            if (delta > 0.0)
            {
                previous->rate = (marker->warpedTime - previousWarped) / delta;
                if (!(previous->rate > 0.0))
                    return false;
            }
            else
            {
                previous->rate = 1.0;
            }
        }
        if (i != 0 && previous != nullptr &&
            (!(marker->originalTime > previousOriginal) || !(marker->warpedTime > previousWarped)))
            return false;
        previous = marker;
        previousOriginal = marker->originalTime;
        previousWarped = marker->warpedTime;
    }
    if (last == count - 1 && previous != nullptr)
    {
        const double end = DataLength();
        if (previous->originalTime >= end)
        {
            previous->rate = 1.0;
        }
        else
        {
            const double delta = end - previous->originalTime;
            if (delta > 0.0)
            {
                previous->rate = (end - previous->warpedTime) / delta;
                if (!(previous->rate > 0.0))
                    return false;
            }
            else
            {
                previous->rate = 1.0;
            }
        }
    }
    return true;
}

DWORD CPCMSound::AddWarpMarker(double original, double warped, DWORD id)
{
    if (!(original == original) || original == 0.0 || original >= GetMediaLength() || warped >= GetMediaLength())
        return 0;
    Lock();
    if (mMarkersByOriginal.NumNodes() == 0)
    {
        auto* first = new (std::nothrow) WarpMarker{mNextWarpMarkerID++, 0.0, 0.0, 1.0};
        if (first == nullptr)
        {
            Unlock();
            return 0;
        }
        AddMarkerToIndexes(first);
    }
    else if (mMarkersByOriginal.ElemBySortValue(original) != nullptr ||
             mMarkersByOriginal.ElemBySortValue(warped) != nullptr)
    {
        Unlock();
        return 0;
    }
    auto* marker = new (std::nothrow) WarpMarker{id != 0 ? id : mNextWarpMarkerID++, original, warped, 1.0};
    if (marker == nullptr)
    {
        Unlock();
        return 0;
    }
    AddMarkerToIndexes(marker);
    InvalidateWarpCaches();
    if (RecalculateWarpMarkers(-1))
    {
        const DWORD result = marker->ID;
        Unlock();
        return result;
    }
    LogFmtA("WARNING: Quantize created bad marker (original time %f, warp time %f, rate %f)", marker->originalTime,
            marker->warpedTime, marker->rate);
    RemoveMarkerFromIndexes(marker);
    delete marker;
    RecalculateWarpMarkers(-1);
    Unlock();
    return 0;
}

bool CPCMSound::RemoveWarpMarker(int id)
{
    Lock();
    auto* marker = static_cast<WarpMarker*>(mMarkersByID.ElemBySortValue(static_cast<DWORD>(id), nullptr, scanExact));
    int index = -1;
    bool removed = false;
    if (marker != nullptr)
    {
        index = mMarkersByOriginal.GetIndexOfItem(marker, -1.0, false);
        removed = mMarkersByOriginal.Remove(marker, -1.0, false);
        mMarkersByWarp.Remove(marker, -1.0, false);
        mMarkersByID.Remove(marker, -1);
        delete marker;
    }
    if (mMarkersByOriginal.NumNodes() == 1)
    {
        auto* last = static_cast<WarpMarker*>(mMarkersByOriginal.Index(0));
        removed = mMarkersByOriginal.Remove(last, -1.0, false);
        mMarkersByWarp.Remove(last, -1.0, false);
        mMarkersByID.Remove(last, -1);
        delete last;
        index = -1;
    }
    RecalculateWarpMarkers(index);
    InvalidateWarpCaches();
    Unlock();
    return removed;
}

void CPCMSound::RemoveAllMarkers(bool all)
{
    Lock();
    const int keep = all ? 0 : 1;
    while (mMarkersByOriginal.NumNodes() > keep)
    {
        auto* marker = static_cast<WarpMarker*>(mMarkersByOriginal.Index(mMarkersByOriginal.NumNodes() - 1));
        RemoveMarkerFromIndexes(marker);
        delete marker;
    }
    InvalidateWarpCaches();
    Unlock();
}

bool CPCMSound::GetWarpMarkerInfo(int index, WarpMarker* out)
{
    Lock();
    auto* marker = index >= 0 && index < mMarkersByOriginal.NumNodes()
                       ? static_cast<WarpMarker*>(mMarkersByOriginal.Index(index))
                       : nullptr;
    if (marker != nullptr && out != nullptr)
        *out = *marker;
    Unlock();
    return marker != nullptr;
}

bool CPCMSound::GetWarpMarkerInfoByID(int id, WarpMarker* out)
{
    Lock();
    auto* marker = static_cast<WarpMarker*>(mMarkersByID.ElemBySortValue(static_cast<DWORD>(id), nullptr, scanExact));
    if (marker != nullptr && out != nullptr)
        *out = *marker;
    Unlock();
    return marker != nullptr;
}

bool CPCMSound::IsWarpListOK()
{
    Lock();
    double previousOriginal = -1.0;
    double previousWarped = -1.0;
    bool ok = true;
    for (int i = 0; i < mMarkersByOriginal.NumNodes() && ok; ++i)
    {
        auto* marker = static_cast<WarpMarker*>(mMarkersByOriginal.Index(i));
        if (i > 0 && !(marker->originalTime > previousOriginal))
            ok = false;
        if (!(marker->warpedTime > previousWarped))
            ok = false;
        if (!(marker->rate >= 0.25 && marker->rate < 10.0))
            ok = false;
        previousOriginal = marker->originalTime;
        previousWarped = marker->warpedTime;
    }
    Unlock();
    return ok;
}

bool CPCMSound::AdjustWarpMarker(int id, double warped)
{
    if (!(warped < GetMediaLength()))
        return false;
    Lock();
    auto* marker = static_cast<WarpMarker*>(mMarkersByID.ElemBySortValue(static_cast<DWORD>(id), nullptr, scanExact));
    if (marker == nullptr)
    {
        Unlock();
        return false;
    }
    const double old = marker->warpedTime;
    marker->warpedTime = warped;
    InvalidateWarpCaches();
    const int index = mMarkersByOriginal.GetIndexOfItem(marker, -1.0, false);
    if (RecalculateWarpMarkers(index) && IsWarpListOK())
    {
        mMarkersByWarp.Remove(marker, -1.0, false);
        mMarkersByWarp.AddSorted(marker, marker->warpedTime);
        Unlock();
        return true;
    }
    marker->warpedTime = old;
    RecalculateWarpMarkers(-1);
    Unlock();
    return false;
}

bool CPCMSound::AdjustWarpMarkerOriginalTime(int id, double original)
{
    if (!(original == original) || original == 0.0 || !(original < GetMediaLength()))
        return false;
    Lock();
    auto* marker = static_cast<WarpMarker*>(mMarkersByID.ElemBySortValue(static_cast<DWORD>(id), nullptr, scanExact));
    if (marker == nullptr)
    {
        Unlock();
        return false;
    }
    const double old = marker->originalTime;
    mMarkersByOriginal.Remove(marker, -1.0, false);
    marker->originalTime = original;
    mMarkersByOriginal.AddSorted(marker, original);
    InvalidateWarpCaches();
    const int index = mMarkersByOriginal.GetIndexOfItem(marker, -1.0, false);
    if (RecalculateWarpMarkers(index) && IsWarpListOK())
    {
        Unlock();
        return true;
    }
    mMarkersByOriginal.Remove(marker, -1.0, false);
    marker->originalTime = old;
    mMarkersByOriginal.AddSorted(marker, old);
    RecalculateWarpMarkers(-1);
    Unlock();
    return false;
}

bool CPCMSound::ResetWarpMarker(int id)
{
    Lock();
    auto* marker = static_cast<WarpMarker*>(mMarkersByID.ElemBySortValue(static_cast<DWORD>(id), nullptr, scanExact));
    if (marker == nullptr)
    {
        Unlock();
        return false;
    }
    marker->warpedTime = marker->originalTime;
    RecalculateWarpMarkers(mMarkersByOriginal.GetIndexOfItem(marker, -1.0, false));
    InvalidateWarpCaches();
    const double original = marker->originalTime;
    Unlock();
    return AdjustWarpMarker(id, original);
}

void CPCMSound::GetWarpMarkersInTimeRange(double from, double to, CMyList& out)
{
    Lock();
    if (mUseWarpMarkers)
    {
        for (int i = 0; i < mMarkersByOriginal.NumNodes(); ++i)
        {
            auto* marker = static_cast<WarpMarker*>(mMarkersByOriginal.Index(i));
            if (marker->originalTime >= from && marker->originalTime < to)
                out.AppendToTail(marker, 0);
        }
    }
    Unlock();
}

DWORD CPCMSound::GetWarpMarkerAtSoundTime(double t, bool orBefore)
{
    Lock();
    auto* marker = static_cast<WarpMarker*>(mMarkersByOriginal.ElemBySortValue(t));
    if (marker == nullptr && orBefore && mMarkersByOriginal.NumNodes() > 0)
        marker = static_cast<WarpMarker*>(mMarkersByOriginal.PrevElemBySortValue(t));
    const DWORD id = marker != nullptr ? marker->ID : 0;
    Unlock();
    return id;
}

DWORD CPCMSound::GetWarpMarkerAtWarpTime(double t, bool orBefore)
{
    Lock();
    auto* marker = static_cast<WarpMarker*>(mMarkersByWarp.ElemBySortValue(t));
    if (marker == nullptr && orBefore && mMarkersByWarp.NumNodes() > 0)
        marker = static_cast<WarpMarker*>(mMarkersByWarp.PrevElemBySortValue(t));
    const DWORD id = marker != nullptr ? marker->ID : 0;
    Unlock();
    return id;
}

double CPCMSound::WarpTime(double t)
{
    if (!mUseWarpMarkers)
        return t;
    Lock();
    if (mMarkersByWarp.NumNodes() == 0)
    {
        Unlock();
        return t;
    }
    double result = 0.0;
    WarpCache& cache = mWarpToSoundCache;
    if (cache.valid && t >= cache.marker->warpedTime && t < cache.end && cache.marker->rate != 0.0)
    {
        result = (t - cache.marker->warpedTime) / cache.marker->rate + cache.marker->originalTime;
    }
    else
    {
        int index = -1;
        auto* marker = static_cast<WarpMarker*>(mMarkersByWarp.PrevElemBySortValue(t, &index));
        if (marker != nullptr && marker->rate != 0.0)
        {
            result = (t - marker->warpedTime) / marker->rate + marker->originalTime;
            cache.marker = marker;
            double next = DBL_MAX;
            if (index + 1 < mMarkersByWarp.NumNodes())
                mMarkersByWarp.Index(index + 1, &next);
            cache.end = next;
            cache.valid = true;
        }
    }
    Unlock();
    return result < 0.0 ? 0.0 : result;
}

double CPCMSound::ReverseWarpTime(double t)
{
    Lock();
    if (mMarkersByOriginal.NumNodes() == 0 || !mUseWarpMarkers)
    {
        Unlock();
        return t;
    }
    double result = 0.0;
    WarpCache& cache = mSoundToWarpCache;
    if (cache.valid && t >= cache.marker->originalTime && t < cache.end)
    {
        result = (t - cache.marker->originalTime) * cache.marker->rate + cache.marker->warpedTime;
    }
    else
    {
        int index = -1;
        auto* marker = static_cast<WarpMarker*>(mMarkersByOriginal.PrevElemBySortValue(t, &index));
        if (marker != nullptr)
        {
            result = (t - marker->originalTime) * marker->rate + marker->warpedTime;
            cache.marker = marker;
            double next = DBL_MAX;
            if (index + 1 < mMarkersByOriginal.NumNodes())
                mMarkersByOriginal.Index(index + 1, &next);
            cache.end = next;
            cache.valid = true;
        }
    }
    Unlock();
    return result;
}

double CPCMSound::GetWarpRateAtSoundTime(double t, double& segmentStart)
{
    // Read without the lock; every change of a marker invalidates it under the lock.
    const RateCache cached = mRateCache;
    if (cached.valid && t >= cached.start && t < cached.end)
    {
        segmentStart = cached.start;
        return cached.rate;
    }
    Lock();
    double rate = 1.0;
    if (mMarkersByOriginal.NumNodes() > 0 && mUseWarpMarkers)
    {
        segmentStart = 0.0;
        int index = -1;
        auto* marker = static_cast<WarpMarker*>(mMarkersByOriginal.PrevElemBySortValue(t, &index));
        if (marker != nullptr)
        {
            rate = marker->rate;
            segmentStart = marker->originalTime;
            double next = DBL_MAX;
            if (index + 1 < mMarkersByOriginal.NumNodes())
                mMarkersByOriginal.Index(index + 1, &next);
            mRateCache.rate = rate;
            mRateCache.start = segmentStart;
            mRateCache.end = next;
            mRateCache.valid = true;
        }
    }
    Unlock();
    return rate;
}

void CPCMSound::DebugPrintWarpList()
{
    Log("----------------------------------------------");
    LogFmtA("Total Sound Length: %f", DataLength());
    Lock();
    for (int i = 0; i < mMarkersByOriginal.NumNodes(); ++i)
    {
        auto* marker = static_cast<WarpMarker*>(mMarkersByOriginal.Index(i));
        std::fprintf(stderr, "Warp Marker %i: original time %f, warped time %f, rate %f\n", i, marker->originalTime,
                     marker->warpedTime, marker->rate);
    }
    Unlock();
}
