#include "tonehub/tempo/TempoEnvelope.h"

#include "fileutil/CRIFF.h"
#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr double kTempoValue120 = 0.2631578947368421;
constexpr double kValuePerTempo = 0.002631578947368421;
// Rescaling of values stored before version 10.5 (which covered 40..400).
constexpr double kOldScale = 0.9473684210526315;
constexpr double kOldOffset = 0.05263157894736842;

template <typename T>
void putStored(std::vector<unsigned char>& buffer, size_t offset, T value)
{
    std::memcpy(buffer.data() + offset, &value, sizeof(T));
}

template <typename T>
T getStored(const std::vector<unsigned char>& buffer, size_t offset)
{
    T value;
    std::memcpy(&value, buffer.data() + offset, sizeof(T));
    return value;
}

// Keeps a flag set for the lifetime of a scope and restores it afterwards.
class FlagScope
{
public:
    FlagScope(bool& flag, bool value) : mFlag(flag), mSaved(flag) { mFlag = value; }
    ~FlagScope() { mFlag = mSaved; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
    bool mSaved;
};
} // namespace

// --- Points ------------------------------------------------------------------------

CTempoTrackEnvelopePoint& CTempoTrackEnvelopePoint::operator=(const CTrackEnvelopePoint& other)
{
    IsMarkerPoint = false;
    IsMarkerEndPoint = false;
    MarkerID = 0;
    IsRamp = false;
    CTrackEnvelopePoint::CopyFrom(other);
    return *this;
}

CTrackEnvelopePoint* CTempoTrackEnvelopePoint::Clone() const
{
    return new CTempoTrackEnvelopePoint(*this);
}

CTempoTrackEnvelopePoint::~CTempoTrackEnvelopePoint() = default;

CTempoTrackEnvelopePoint& CTempoTrackEnvelopePoint::operator=(const CTempoTrackEnvelopePoint& other)
{
    CopyFrom(other);
    return *this;
}

bool CTempoTrackEnvelopePoint::operator==(const CTempoTrackEnvelopePoint& other) const
{
    return IsMarkerPoint == other.IsMarkerPoint && IsMarkerEndPoint == other.IsMarkerEndPoint &&
           MarkerID == other.MarkerID && IsRamp == other.IsRamp && CTrackEnvelopePoint::operator==(other);
}

void CTempoTrackEnvelopePoint::CopyFrom(const CTempoTrackEnvelopePoint& other)
{
    CTrackEnvelopePoint::CopyFrom(other);
    IsMarkerPoint = other.IsMarkerPoint;
    IsMarkerEndPoint = other.IsMarkerEndPoint;
    MarkerID = other.MarkerID;
    IsRamp = other.IsRamp;
}

// --- Construction --------------------------------------------------------------------

TempoEnvelope::TempoEnvelope(TempoMap* map) : CTrackEnvelope(0.0, 100.0, 0.0), mTempoMap(map)
{
    // The base constructor made its first point before this class existed.
    RemoveAll();
    SetMinValue(0.0);
    SetMaxValue(1.0);
    SetStartValue(kTempoValue120);
    CTempoTrackEnvelopePoint first;
    first.Time = 0.0;
    first.Value = kTempoValue120;
    InsertFromPtr(&first);
}

TempoEnvelope::~TempoEnvelope() = default;

double TempoEnvelope::TempoFromValue(double value)
{
    return value * 380.0 + 20.0;
}

double TempoEnvelope::ValueFromTempo(double tempo)
{
    return std::clamp((tempo - 20.0) * kValuePerTempo, 0.0, 1.0);
}

CTempoTrackEnvelopePoint* TempoEnvelope::GetTempoPointAtIndex(int index) const
{
    return static_cast<CTempoTrackEnvelopePoint*>(GetPointAtIndex(index));
}

CTrackEnvelopePoint* TempoEnvelope::CreateNewPt()
{
    return new CTempoTrackEnvelopePoint();
}

// --- Editing ---------------------------------------------------------------------------

int TempoEnvelope::Insert(CTrackEnvelopePoint& point)
{
    CSmartLock guard(GetCriticalSection());
    return Insert(point.Time, point.Value, point.LineType, point.PivotY, point.PivotX, point.UniqueID);
}

int TempoEnvelope::Insert(double time, double value, TrackEnvPointLineType lineType, double pivotY, double pivotX,
                          int id)
{
    CSmartLock guard(GetCriticalSection());
    const int index = CTrackEnvelope::Insert(time, value, lineType, pivotY, pivotX, id);
    if (index >= 0 && !mSuppressTransitions)
        GenerateTransitionaryEvents();
    return index;
}

int TempoEnvelope::Edit(CTrackEnvelopePoint& point)
{
    CSmartLock guard(GetCriticalSection());
    FlagScope suppress(mSuppressTransitions, true);
    const int existing = GetIndexOfPointWithUniqueID(point.UniqueID);
    if (existing >= 0)
        RemoveBase(existing);
    return InsertFromPtr(&point);
}

int TempoEnvelope::InsertFromPtr(CTrackEnvelopePoint* point)
{
    if (point == nullptr)
        return -1;
    CSmartLock guard(GetCriticalSection());
    int index = -1;
    {
        FlagScope suppress(mSuppressTransitions, true);
        index = CTrackEnvelope::Insert(point->Time, point->Value, point->LineType, point->PivotY, point->PivotX,
                                       point->UniqueID);
        if (index >= 0)
        {
            CTempoTrackEnvelopePoint* added = GetTempoPointAtIndex(index);
            if (const auto* given = dynamic_cast<const CTempoTrackEnvelopePoint*>(point))
            {
                added->IsMarkerPoint = given->IsMarkerPoint;
                added->IsMarkerEndPoint = given->IsMarkerEndPoint;
                added->MarkerID = given->MarkerID;
                added->IsRamp = given->IsRamp;
            }
            if (mTempoMap)
            {
                mTempoMap->IncrementLastTempoChange_CRC_ID();
                if (mUpdateTempoPoints && added->IsMarkerPoint)
                {
                    TempoEvent event{};
                    const int eventIndex = mTempoMap->GetTempoEventByID(static_cast<int>(added->MarkerID), event);
                    if (eventIndex >= 0)
                    {
                        event.Tempo = TempoFromValue(added->Value);
                        event.IsTempoChange = true;
                        mTempoMap->ChangeTempoEvent(eventIndex, event);
                        SendNotification(kTempoEnvelopeMarkerTempoChanged,
                                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(added->MarkerID)));
                    }
                }
            }
        }
    }
    GenerateTransitionaryEvents();
    return index;
}

void TempoEnvelope::ClearMarkerEvent(const CTrackEnvelopePoint* point)
{
    const auto* tempoPoint = dynamic_cast<const CTempoTrackEnvelopePoint*>(point);
    if (mTempoMap == nullptr || tempoPoint == nullptr || !tempoPoint->IsMarkerPoint || tempoPoint->MarkerID == 0)
        return;
    TempoEvent event{};
    const int eventIndex = mTempoMap->GetTempoEventByID(static_cast<int>(tempoPoint->MarkerID), event);
    if (eventIndex > 0)
    {
        event.IsTempoChange = false;
        mTempoMap->ChangeTempoEvent(eventIndex, event);
    }
}

bool TempoEnvelope::RemoveBase(int index)
{
    const bool removed = CTrackEnvelope::RemoveByIndex(index);
    if (removed && mTempoMap)
        mTempoMap->IncrementLastTempoChange_CRC_ID();
    return removed;
}

bool TempoEnvelope::Remove(double time)
{
    CSmartLock guard(GetCriticalSection());
    ClearMarkerEvent(GetEnvelopePointAtTime(time));
    const bool removed = CTrackEnvelope::Remove(time);
    if (mTempoMap)
        mTempoMap->IncrementLastTempoChange_CRC_ID();
    if (removed && !mSuppressTransitions)
        GenerateTransitionaryEvents();
    return removed;
}

bool TempoEnvelope::RemoveByIndex(int index)
{
    return RemoveByIndex(index, true);
}

bool TempoEnvelope::RemoveByIndex(int index, bool clearMarker)
{
    CSmartLock guard(GetCriticalSection());
    if (clearMarker)
        ClearMarkerEvent(GetPointAtIndex(index));
    const bool removed = CTrackEnvelope::RemoveByIndex(index);
    if (mTempoMap)
        mTempoMap->IncrementLastTempoChange_CRC_ID();
    if (removed && !mSuppressTransitions)
        GenerateTransitionaryEvents();
    return removed;
}

void TempoEnvelope::RemoveAll()
{
    CSmartLock guard(GetCriticalSection());
    if (mTempoMap)
    {
        mTempoMap->RemoveAllTransitionaryEvents();
        mTempoMap->IncrementLastTempoChange_CRC_ID();
    }
    CTrackEnvelope::RemoveAll();
}

void TempoEnvelope::CopyEnvelope(CTrackEnvelope* other)
{
    CTrackEnvelope::CopyEnvelope(other);
}

void TempoEnvelope::ResetEnvelope()
{
    CSmartLock guard(GetCriticalSection());
    {
        FlagScope suppress(mSuppressTransitions, true);
        CTrackEnvelope::ResetEnvelope();
        CTempoTrackEnvelopePoint* first = GetTempoPointAtIndex(0);
        TempoEvent event{};
        if (first && mTempoMap && mTempoMap->GetTempoEventAtTime(0.0, event, AnyTempoEvent))
        {
            first->IsMarkerPoint = true;
            first->MarkerID = static_cast<std::uint32_t>(event.ID);
        }
        if (mTempoMap)
            mTempoMap->IncrementLastTempoChange_CRC_ID();
    }
    GenerateTransitionaryEvents();
}

// --- Ramps into the tempo map ------------------------------------------------------------

void TempoEnvelope::GenerateTransitionaryEvents()
{
    CSmartLock guard(GetCriticalSection());
    if (mTempoMap == nullptr)
        return;
    mTempoMap->RemoveAllTransitionaryEvents();
    double c = 0.0; // time of the previous point
    double b = 0.0; // tempo of the previous point
    for (int i = 0; i < GetNumPoints(); ++i)
    {
        const CTempoTrackEnvelopePoint* p = GetTempoPointAtIndex(i);
        const double d = p->Time;
        const double e = TempoFromValue(p->Value);
        if (d > 0.0 && e != b)
        {
            const double n = std::max((d - c) * 0.01 - 2.0, 1.0);
            const double g = std::fabs(e - b);
            double h = g / std::trunc(n) >= 1.0 ? 100.0 : (d - c) / std::max(std::trunc(g), 1.0);
            h = std::min(h, std::fabs(d - c));
            // Points closer than a millisecond would otherwise never advance.
            const long step = std::max(static_cast<long>(h), 1L);
            const long end = static_cast<long>(d);
            long last = LONG_MIN;
            for (long m = static_cast<long>(c + h); m < end; m += step)
            {
                const double tempo = 380.0 * GetValueAtRealTimeOffset(static_cast<double>(m)) + 20.0;
                mTempoMap->AddTransitionaryTempoEvent(p->MarkerID, m, tempo, false);
                last = m;
            }
            if (last != end)
                mTempoMap->AddTransitionaryTempoEvent(p->MarkerID, end, e, false);
        }
        c = d;
        b = e;
    }
    mTempoMap->UpdateTempoEvents();
}

void TempoEnvelope::PlaceTetheredPoint(CTempoTrackEnvelopePoint& point)
{
    FlagScope noUpdate(mUpdateTempoPoints, false);
    if (CTrackEnvelopePoint* existing = GetEnvelopePointAtTime(point.Time))
    {
        CTempoTrackEnvelopePoint replacement;
        if (auto* tempoPoint = dynamic_cast<CTempoTrackEnvelopePoint*>(existing))
            replacement.CopyFrom(*tempoPoint);
        else
            replacement.CopyFrom(*existing);
        replacement.Value = point.Value;
        replacement.MarkerID = point.MarkerID;
        replacement.IsMarkerPoint = replacement.IsMarkerPoint || point.IsMarkerPoint;
        replacement.IsMarkerEndPoint = replacement.IsMarkerEndPoint || point.IsMarkerEndPoint;
        Edit(replacement);
    }
    else
    {
        InsertFromPtr(&point);
    }
}

void TempoEnvelope::UpdatePtsForTempoEvent(unsigned markerID, bool generate, bool createMissing)
{
    CSmartLock guard(GetCriticalSection());
    if (mTempoMap == nullptr)
        return;
    bool changed = false;
    {
        FlagScope suppress(mSuppressTransitions, true);
        TempoEvent event{};
        const bool exists = mTempoMap->GetTempoEventByID(static_cast<int>(markerID), event) >= 0;
        if (exists && event.IsTempoChange)
        {
            CTempoTrackEnvelopePoint endPoint, markerPoint;
            bool haveEnd = false, haveMarker = false;
            const int endIndex = GetTetheredPtForMarker(markerID, true);
            if (endIndex > 0)
            {
                endPoint.CopyFrom(*GetTempoPointAtIndex(endIndex));
                RemoveBase(endIndex);
                haveEnd = true;
            }
            const int markerIndex = GetTetheredPtForMarker(markerID, false);
            if (markerIndex >= 0)
            {
                markerPoint.CopyFrom(*GetTempoPointAtIndex(markerIndex));
                RemoveBase(markerIndex);
                haveMarker = true;
            }
            if (haveEnd || haveMarker)
            {
                changed = true;
                GenerateTransitionaryEvents();
            }
            if (haveEnd)
            {
                endPoint.Time = event.Time - 1.0;
                FlagScope noUpdate(mUpdateTempoPoints, false);
                InsertFromPtr(&endPoint);
            }
            else if (createMissing && event.Time > 1.0)
            {
                double tempo = 120.0;
                mTempoMap->GetTempoAtTime(event.Time - 2.0, &tempo);
                CTempoTrackEnvelopePoint point;
                point.Time = event.Time - 1.0;
                point.Value = ValueFromTempo(tempo);
                point.MarkerID = static_cast<std::uint32_t>(event.ID);
                point.IsMarkerEndPoint = true;
                PlaceTetheredPoint(point);
                changed = true;
            }
            if (haveMarker)
            {
                markerPoint.Time = event.Time;
                markerPoint.Value = ValueFromTempo(event.Tempo);
                FlagScope noUpdate(mUpdateTempoPoints, false);
                InsertFromPtr(&markerPoint);
            }
            else if (createMissing)
            {
                CTempoTrackEnvelopePoint point;
                point.Time = event.Time;
                point.Value = ValueFromTempo(event.Tempo);
                point.MarkerID = static_cast<std::uint32_t>(event.ID);
                point.IsMarkerPoint = true;
                PlaceTetheredPoint(point);
                changed = true;
            }
        }
        else
        {
            const int markerIndex = GetTetheredPtForMarker(markerID, false);
            if (markerIndex >= 0)
                changed = RemoveBase(markerIndex) || changed;
            const int endIndex = GetTetheredPtForMarker(markerID, true);
            if (endIndex >= 0)
                changed = RemoveBase(endIndex) || changed;
        }
    }
    if (generate && changed)
        GenerateTransitionaryEvents();
}

void TempoEnvelope::CorrectTempoEnvelopeForFlatLinesForTempoMarkers()
{
    CSmartLock guard(GetCriticalSection());
    for (int i = 0; i + 1 < GetNumPoints(); ++i)
    {
        CTempoTrackEnvelopePoint* p = GetTempoPointAtIndex(i);
        CTempoTrackEnvelopePoint* q = GetTempoPointAtIndex(i + 1);
        if (p->IsMarkerPoint && !p->IsRamp && q->IsMarkerEndPoint)
        {
            q->Value = p->Value;
            ++i; // go on after the end point
        }
    }
    UpdateValues();
}

void TempoEnvelope::CorrectTempoEnvelopeForFlatLinesForTempoMarkersWhenPossibleBeforeThisTime(double time,
                                                                                               unsigned markerID)
{
    CSmartLock guard(GetCriticalSection());
    const int i = GetPointIndexBeforeTime(time);
    CTempoTrackEnvelopePoint* p = GetTempoPointAtIndex(i);
    CTempoTrackEnvelopePoint* q = GetTempoPointAtIndex(i + 1);
    if (p && q && p->IsMarkerPoint && !p->IsRamp && q->IsMarkerEndPoint && q->MarkerID != markerID)
    {
        q->Value = p->Value;
        UpdateValues();
    }
}

// --- Queries -----------------------------------------------------------------------------

int TempoEnvelope::GetTetheredPtForMarker(unsigned markerID, bool endPoint)
{
    CSmartLock guard(GetCriticalSection());
    for (int i = 0; i < GetNumPoints(); ++i)
    {
        const CTempoTrackEnvelopePoint* p = GetTempoPointAtIndex(i);
        if (p->MarkerID == markerID && (endPoint ? p->IsMarkerEndPoint : p->IsMarkerPoint))
            return i;
    }
    return -1;
}

void TempoEnvelope::GetClosestTetheredPts(int index, int& before, int& after)
{
    CSmartLock guard(GetCriticalSection());
    before = after = -1;
    const CTempoTrackEnvelopePoint* p = GetTempoPointAtIndex(index);
    if (p && p->IsMarkerPoint)
    {
        before = after = index;
        return;
    }
    for (int i = std::min(index, GetNumPoints()) - 1; i >= 0; --i)
        if (GetTempoPointAtIndex(i)->IsMarkerPoint)
        {
            before = i;
            break;
        }
    for (int i = std::max(index + 1, 0); i < GetNumPoints(); ++i)
        if (GetTempoPointAtIndex(i)->IsMarkerPoint)
        {
            after = i;
            break;
        }
}

bool TempoEnvelope::IsPtTetheredToTempoMarker(int index, bool asMarkerPoint, bool asEndPoint)
{
    CSmartLock guard(GetCriticalSection());
    const CTempoTrackEnvelopePoint* p = GetTempoPointAtIndex(index);
    return p && ((asMarkerPoint && p->IsMarkerPoint) || (asEndPoint && p->IsMarkerEndPoint));
}

bool TempoEnvelope::IsFlatLineAtTime(double t, bool markersOnly)
{
    CSmartLock guard(GetCriticalSection());
    const int i = GetPointIndexBeforeTime(t);
    const CTempoTrackEnvelopePoint* p = GetTempoPointAtIndex(i);
    if (p == nullptr || (markersOnly && !p->IsMarkerPoint))
        return false;
    const CTempoTrackEnvelopePoint* q = GetTempoPointAtIndex(i + 1);
    if (q == nullptr)
        return true;
    return (!markersOnly || q->IsMarkerEndPoint) && p->Value == q->Value;
}

// --- Persistence ---------------------------------------------------------------------------

bool TempoEnvelope::Save(CRIFF* riff, int value, DWORD chunkID)
{
    if (riff == nullptr)
        return false;
    CSmartLock guard(GetCriticalSection());
    const int n = GetNumPoints();
    std::vector<unsigned char> data(kTrackEnvelopeHeaderSize + static_cast<size_t>(n) * kTempoEnvelopePointSize, 0);
    putStored<double>(data, 0, kTempoEnvelopeVersion);
    putStored<std::int32_t>(data, 8, value);
    putStored<std::int32_t>(data, 12, n);
    data[16] = mCustomFlag ? 1 : 0;
    data[17] = mEdited ? 1 : 0;
    for (int i = 0; i < n; ++i)
    {
        const CTempoTrackEnvelopePoint* p = GetTempoPointAtIndex(i);
        const size_t o = kTrackEnvelopeHeaderSize + static_cast<size_t>(i) * kTempoEnvelopePointSize;
        putStored<double>(data, o, p->Time);
        putStored<double>(data, o + 8, p->Value);
        putStored<std::int32_t>(data, o + 16, p->LineType);
        putStored<double>(data, o + 24, p->PivotY);
        putStored<double>(data, o + 32, p->PivotX);
        data[o + 40] = p->IsMarkerPoint ? 1 : 0;
        data[o + 41] = p->IsMarkerEndPoint ? 1 : 0;
        putStored<std::uint32_t>(data, o + 44, p->MarkerID);
        data[o + 48] = p->IsRamp ? 1 : 0;
    }
    return riff->WriteSubChunk(chunkID, data.data(), static_cast<DWORD>(data.size())) != 0;
}

bool TempoEnvelope::Load(CRIFF* riff, unsigned int& value, DWORD chunkID, int advance)
{
    if (riff == nullptr || !riff->SeekToChunk(chunkID, 0, 0))
        return false;
    _chunkInfo master{};
    _subChunk sub{};
    riff->GetCurrentChunkInfo(&master, &sub);
    if (sub.chunkID != chunkID || sub.chunkSize <= 7)
        return false;
    // A size beyond what the stream holds cannot be real.
    CRefObj* stream = riff->GetRefObj();
    if (sub.chunkSize > static_cast<DWORD>(INT_MAX) ||
        (stream && static_cast<std::int64_t>(sub.chunkSize) > stream->Size()))
        return false;
    const size_t size = sub.chunkSize;
    std::vector<unsigned char> data(std::max<size_t>(size, kTrackEnvelopeHeaderSize), 0);
    if (riff->ReadCurrentSubChunk(data.data(), static_cast<int>(size)) < static_cast<int>(size))
        return false;
    if (advance)
        riff->SeekToNextChunk();

    CSmartLock guard(GetCriticalSection());
    const double version = getStored<double>(data, 0);
    const size_t recordSize = version >= 10.1 ? kTempoEnvelopePointSize : kTempoEnvelopeOldPointSize;
    const std::int32_t stored = getStored<std::int32_t>(data, 12);
    // The count never reaches past the chunk.
    const size_t fit = size > kTrackEnvelopeHeaderSize ? (size - kTrackEnvelopeHeaderSize) / recordSize : 0;
    const int n = static_cast<int>(std::min<size_t>(stored > 0 ? static_cast<size_t>(stored) : 0, fit));
    if (n > 0)
        RemoveAll();
    for (int i = 0; i < n; ++i)
    {
        const size_t o = kTrackEnvelopeHeaderSize + static_cast<size_t>(i) * recordSize;
        CTempoTrackEnvelopePoint p;
        p.Time = getStored<double>(data, o);
        p.Value = getStored<double>(data, o + 8);
        p.LineType = static_cast<TrackEnvPointLineType>(getStored<std::int32_t>(data, o + 16));
        p.PivotY = getStored<double>(data, o + 24);
        p.PivotX = getStored<double>(data, o + 32);
        p.IsMarkerPoint = data[o + 40] != 0;
        p.IsMarkerEndPoint = data[o + 41] != 0;
        p.MarkerID = getStored<std::uint32_t>(data, o + 44);
        p.IsRamp = recordSize == kTempoEnvelopePointSize && data[o + 48] != 0;
        p.UniqueID = -1;
        if (p.Value < 0.0)
            p.Value = 0.0;
        else if (p.Value > 1.0)
            p.Value = 1.0;
        if (p.Time < 0.0)
            p.Time = 0.0;
        if (version < 10.5)
            p.Value = p.Value * kOldScale + kOldOffset;
        if (GetEnvelopePointAtTime(p.Time) != nullptr)
            LogFmtA("Error - attempted to Load a tempo point @ time: %g and there was a pt already there.", p.Time);
        else if (!(p.Value >= 0.0 && p.Value <= 1.0))
            LogFmtA("Error - attempted to Load a tempo point @ time: %g with bad data of a value of %g", p.Time,
                    p.Value);
        else
            InsertFromPtr(&p);
    }
    value = getStored<std::uint32_t>(data, 8);
    SetCustomFlag(data[16] != 0);
    SetEdited(data[17] != 0);
    return true;
}
