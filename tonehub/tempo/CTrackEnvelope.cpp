#include "tonehub/tempo/CTrackEnvelope.h"

#include "fileutil/CRIFF.h"
#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "tonehub/tempo/QuadraticBezier.h"
#include "utilities/CSmartLock.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

// --- Points ----------------------------------------------------------------------

CTrackEnvelopePoint& CTrackEnvelopePoint::operator=(const CTrackEnvelopePoint& other)
{
    CopyFrom(other);
    return *this;
}

bool CTrackEnvelopePoint::operator==(const CTrackEnvelopePoint& other) const
{
    return Time == other.Time && Value == other.Value && UniqueID == other.UniqueID && LineType == other.LineType &&
           PivotY == other.PivotY && PivotX == other.PivotX;
}

CTrackEnvelopePoint* CTrackEnvelopePoint::Clone() const
{
    return new CTrackEnvelopePoint(*this);
}

void CTrackEnvelopePoint::CopyFrom(const CTrackEnvelopePoint& other)
{
    Time = other.Time;
    Value = other.Value;
    UniqueID = other.UniqueID;
    LineType = other.LineType;
    PivotY = other.PivotY;
    PivotX = other.PivotX;
}

CTrackEnvelopePoint::~CTrackEnvelopePoint() = default;

// --- Construction ----------------------------------------------------------------

CTrackEnvelope::CTrackEnvelope(double minValue, double maxValue, double startValue)
    : mLastAutomationValue(minValue - 1.0), mMaxValue(maxValue), mMinValue(minValue), mStartValue(startValue)
{
    CSmartLock guard(&mLock);
    CTrackEnvelopePoint* p = CreateNewPt();
    p->Value = startValue;
    p->UniqueID = mNextID++;
    mPoints.AddSorted(p, 0.0, addSortedBeforeEqual);
    UpdateValues();
}

CTrackEnvelope::CTrackEnvelope(const CTrackEnvelope& other, bool newIDs)
    : mLastAutomationValue(other.mMinValue - 1.0), mCustomFlag(other.mCustomFlag), mEdited(other.mEdited),
      mMaxValue(other.mMaxValue), mMinValue(other.mMinValue), mStartValue(other.mStartValue),
      mIsConstant(other.mIsConstant), mConstantValue(other.mConstantValue), mNextID(other.mNextID),
      mDiscreteCount(other.mDiscreteCount), mMuted(other.mMuted)
{
    CSmartLock guard(&mLock);
    for (int i = 0; i < other.mPoints.NumNodes(); ++i)
    {
        const CTrackEnvelopePoint* src = other.GetPointAtIndex(i);
        CTrackEnvelopePoint* p = CreateNewPt();
        p->CopyFrom(*src);
        if (newIDs)
            p->UniqueID = mNextID++;
        mPoints.AddSorted(p, p->Time, addSortedAfterEqual);
    }
    UpdateValues();
}

CTrackEnvelope& CTrackEnvelope::operator=(const CTrackEnvelope& other)
{
    if (&other == this)
        return *this;
    CSmartLock guard(&mLock);
    mCustomFlag = other.mCustomFlag;
    mMaxValue = other.mMaxValue;
    mMinValue = other.mMinValue;
    mStartValue = other.mStartValue;
    mDiscreteCount = other.mDiscreteCount;
    mMuted = other.mMuted;
    mNextID = other.mNextID;
    RemoveAll();
    for (int i = 0; i < other.mPoints.NumNodes(); ++i)
    {
        CTrackEnvelopePoint copy(*other.GetPointAtIndex(i));
        copy.UniqueID = -1;
        InsertFromPtr(&copy);
    }
    mEdited = other.mEdited;
    return *this;
}

CTrackEnvelope::~CTrackEnvelope()
{
    for (int i = 0; i < mPoints.NumNodes(); ++i)
        delete GetPointAtIndex(i);
    mPoints.RemoveAll();
}

CTrackEnvelopePoint* CTrackEnvelope::CreateNewPt()
{
    return new CTrackEnvelopePoint();
}

// --- Editing -----------------------------------------------------------------------

int CTrackEnvelope::Insert(CTrackEnvelopePoint& point)
{
    return InsertFromPtr(&point);
}

int CTrackEnvelope::Insert(double time, double value, TrackEnvPointLineType lineType, double pivotY, double pivotX,
                           int id)
{
    CSmartLock guard(&mLock);
    if (IsDiscreteEnvelope())
        value = TranslateValueToDiscreteValue(value);
    CTrackEnvelopePoint* p = CreateNewPt();
    p->Time = time;
    p->Value = value;
    p->LineType = lineType;
    p->PivotY = pivotY;
    p->PivotX = pivotX;
    p->UniqueID = id < 0 ? mNextID++ : id;
    const int index = mPoints.AddSorted(p, time, addSortedBeforeEqual);
    if (time > 0.0)
        mEdited = true;
    UpdateValues();
    return index;
}

int CTrackEnvelope::Edit(CTrackEnvelopePoint& point)
{
    CSmartLock guard(&mLock);
    const int existing = GetIndexOfPointWithUniqueID(point.UniqueID);
    if (existing >= 0)
        RemoveByIndex(existing);
    return Insert(point.Time, point.Value, point.LineType, point.PivotY, point.PivotX, point.UniqueID);
}

int CTrackEnvelope::InsertFromPtr(CTrackEnvelopePoint* point)
{
    if (point == nullptr)
        return -1;
    return Insert(point->Time, point->Value, point->LineType, point->PivotY, point->PivotX, point->UniqueID);
}

void CTrackEnvelope::DeletePointAt(int index)
{
    CTrackEnvelopePoint* p = GetPointAtIndex(index);
    if (!p)
        return;
    mPoints.RemoveByIndex(index);
    delete p;
}

void CTrackEnvelope::AfterRemoval(bool wasDefault)
{
    if (wasDefault)
        mEdited = false;
    UpdateValues();
}

bool CTrackEnvelope::Remove(double time)
{
    CSmartLock guard(&mLock);
    const int index = GetEnvelopePointIndexAtTime(time);
    if (index < 0)
        return false;
    const bool wasDefault = IsDefault();
    DeletePointAt(index);
    AfterRemoval(wasDefault);
    return true;
}

bool CTrackEnvelope::RemoveByIndex(int index)
{
    CSmartLock guard(&mLock);
    if (index < 0 || index >= mPoints.NumNodes())
        return false;
    const bool wasDefault = IsDefault();
    DeletePointAt(index);
    AfterRemoval(wasDefault);
    return true;
}

void CTrackEnvelope::RemoveAll()
{
    CSmartLock guard(&mLock);
    const bool wasDefault = IsDefault();
    while (mPoints.NumNodes() > 0)
        DeletePointAt(mPoints.NumNodes() - 1);
    AfterRemoval(wasDefault);
}

void CTrackEnvelope::CopyEnvelope(CTrackEnvelope* other)
{
    if (other == nullptr || other == this)
        return;
    CSmartLock guard(&mLock);
    CSmartLock otherGuard(&other->mLock);
    RemoveAll();
    for (int i = 0; i < other->GetNumPoints(); ++i)
    {
        const CTrackEnvelopePoint* p = other->GetPointAtIndex(i);
        Insert(p->Time, p->Value, p->LineType, p->PivotY, p->PivotX, -1);
    }
}

void CTrackEnvelope::ResetEnvelope()
{
    CSmartLock guard(&mLock);
    if (mPoints.NumNodes() == 0)
        Log("ERROR: ResetEnvelope() No envelope points are present!");
    while (mPoints.NumNodes() > 0)
        RemoveByIndex(0);
    mEdited = false;
    Insert(0.0, mStartValue, TrackEnvLineLinear, 0.5, 0.5, -1);
}

void CTrackEnvelope::UpdateValues()
{
    mPointCount = mPoints.NumNodes();
    mIsConstant = AllValuesEqual();
    mConstantValue = mPointCount > 0 ? GetPointAtIndex(0)->Value : mStartValue;
    mCachedPrev = nullptr;
    mCachedNext = nullptr;
    mCachedFlat = false;
}

bool CTrackEnvelope::AllValuesEqual() const
{
    for (int i = 1; i < mPoints.NumNodes(); ++i)
        if (GetPointAtIndex(i)->Value != GetPointAtIndex(0)->Value)
            return false;
    return true;
}

void CTrackEnvelope::SetMinValue(double v)
{
    mMinValue = v;
    mLastAutomationValue = v - 1.0;
}

bool CTrackEnvelope::IsDefault() const
{
    return mPoints.NumNodes() == 1 && AllValuesEqual() && mStartValue == GetPointAtIndex(0)->Value;
}

bool CTrackEnvelope::IsFirstPointAtTimeZero() const
{
    const CTrackEnvelopePoint* first = GetPointAtIndex(0);
    if (first == nullptr || first->Time == 0.0)
        return true;
    LogFmtA("Error -> Track envelope's first point is at time %g!!!", first->Time);
    return false;
}

void CTrackEnvelope::ValidateEnvelopeTimes() const
{
    double previous = -10000000.0;
    for (int i = 0; i < mPoints.NumNodes(); ++i)
    {
        const double t = GetPointAtIndex(i)->Time;
        if (!(t > previous))
            juce::Logger::writeToLog("Track envelope fubared.  Time " + juce::String(t) +
                                     "  is <= to prev time: " + juce::String(previous) + "\r\n");
        previous = t;
    }
}

// --- Lookup ------------------------------------------------------------------------

CTrackEnvelopePoint* CTrackEnvelope::GetPointAtIndex(int index) const
{
    return static_cast<CTrackEnvelopePoint*>(mPoints.Index(index));
}

CTrackEnvelopePoint* CTrackEnvelope::GetEnvelopePointAtTime(double t) const
{
    return GetPointAtIndex(GetEnvelopePointIndexAtTime(t));
}

int CTrackEnvelope::GetEnvelopePointIndexAtTime(double t) const
{
    for (int i = FirstIndexAfter(t) - 1; i >= 0; --i)
    {
        const double time = GetPointAtIndex(i)->Time;
        if (time < t)
            break;
        if (time == t && (i == 0 || GetPointAtIndex(i - 1)->Time != t))
            return i;
    }
    return -1;
}

int CTrackEnvelope::FirstIndexAfter(double t) const
{
    int lo = 0, hi = mPoints.NumNodes();
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (GetPointAtIndex(mid)->Time <= t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

CTrackEnvelopePoint* CTrackEnvelope::GetLastEnvelopePointAtOrBeforeTime(double t) const
{
    return GetPointAtIndex(FirstIndexAfter(t) - 1);
}

CTrackEnvelopePoint* CTrackEnvelope::GetNextEnvelopePointAfterTime(double t) const
{
    return GetPointAtIndex(FirstIndexAfter(t));
}

int CTrackEnvelope::GetPointIndexBeforeTime(double t)
{
    CSmartLock guard(&mLock);
    return FirstIndexAfter(t) - 1;
}

int CTrackEnvelope::GetIndexOfPointWithUniqueID(int id) const
{
    for (int i = 0; i < mPoints.NumNodes(); ++i)
        if (GetPointAtIndex(i)->UniqueID == id)
            return i;
    return -1;
}

CTrackEnvelopePoint* CTrackEnvelope::GetEnvelopePointWithID(int id) const
{
    return GetPointAtIndex(GetIndexOfPointWithUniqueID(id));
}

CMyArrayList CTrackEnvelope::GetPointsInTime(double from, double to) const
{
    CMyArrayList list(10);
    for (int i = 0; i < mPoints.NumNodes(); ++i)
    {
        CTrackEnvelopePoint* p = GetPointAtIndex(i);
        if (p->Time >= from && p->Time <= to)
            list.AppendToTail(p, static_cast<std::int64_t>(p->Time));
    }
    return list;
}

int CTrackEnvelope::GetNextID(bool advance)
{
    return advance ? mNextID++ : mNextID;
}

bool CTrackEnvelope::UpdateUniqueIDForPoint(CTrackEnvelopePoint* point)
{
    if (point == nullptr)
        return false;
    point->UniqueID = mNextID++;
    return true;
}

// --- Evaluation (mix threads hold the lock) --------------------------------------------

double CTrackEnvelope::StepValueAt(double t) const
{
    const CTrackEnvelopePoint* p = GetPointAtIndex(FirstIndexAfter(t) - 1);
    return p ? p->Value : mMinValue;
}

namespace
{
double segmentValue(const CTrackEnvelopePoint* prev, const CTrackEnvelopePoint* next, double t, bool curve)
{
    if (next->Time == prev->Time)
        return prev->Value;
    const double f = (t - prev->Time) / (next->Time - prev->Time);
    const double d = next->Value - prev->Value;
    if (!curve)
        return prev->Value + d * f;
    return prev->Value +
           d * find_y_from_x_on_quadratic_bezier(f, prev->PivotX, d >= 0 ? prev->PivotY : 1.0 - prev->PivotY);
}
} // namespace

double CTrackEnvelope::ContinuousValueAt(double t)
{
    // Only line type 1 is a curve, cached or not; other stored values are straight.
    if (mCachedPrev && mCachedNext && mCachedPrev->Time < t && t < mCachedNext->Time)
    {
        if (mCachedFlat)
            return mCachedPrev->Value;
        return segmentValue(mCachedPrev, mCachedNext, t, mCachedPrev->LineType == TrackEnvLineCurve);
    }
    mCachedPrev = mCachedNext = nullptr;
    mCachedFlat = false;
    const int n = mPoints.NumNodes();
    const int i = FirstIndexAfter(t) - 1;
    if (i < 0)
        return GetPointAtIndex(0)->Value;
    if (i == n - 1)
        return GetPointAtIndex(i)->Value;
    mCachedPrev = GetPointAtIndex(i);
    mCachedNext = GetPointAtIndex(i + 1);
    mCachedFlat = std::fabs(static_cast<float>(mCachedNext->Value - mCachedPrev->Value)) < 0.001f;
    return segmentValue(mCachedPrev, mCachedNext, t, mCachedPrev->LineType == TrackEnvLineCurve);
}

double CTrackEnvelope::GetValueAtRealTimeOffset(double t)
{
    CSmartLock guard(&mLock);
    const int n = mPoints.NumNodes();
    if (n == 0 || IsDefault())
        return mStartValue;
    if (IsDiscreteEnvelope())
        return StepValueAt(t);
    return ContinuousValueAt(t);
}

double CTrackEnvelope::GetValueAndSlopeAtTimeOffset(double t, double step, double* slope, double* nextPointTime)
{
    CSmartLock guard(&mLock);
    if (IsDiscreteEnvelope())
    {
        if (slope)
            *slope = 0.0;
        return mPoints.NumNodes() == 0 ? mStartValue : StepValueAt(t);
    }
    const double v = GetValueAtRealTimeOffset(t);
    if (slope)
        *slope = GetValueAtRealTimeOffset(t + step) - v;
    if (nextPointTime)
    {
        const CTrackEnvelopePoint* next = GetPointAtIndex(FirstIndexAfter(t));
        *nextPointTime = next ? next->Time : t + 1000.0;
    }
    return v;
}

void CTrackEnvelope::GetValuesAtRealTimeOffset(double start, double step, unsigned count, float* out)
{
    if (out == nullptr)
        return;
    double slope = 0.0, next = 0.0;
    float v = static_cast<float>(GetValueAndSlopeAtTimeOffset(start, step, &slope, &next));
    double t = start;
    for (unsigned k = 0; k < count; ++k)
    {
        out[2 * k] = v;
        out[2 * k + 1] = v;
        t += step;
        if (t >= next)
            v = static_cast<float>(GetValueAndSlopeAtTimeOffset(t, step, &slope, &next));
        else
            v = static_cast<float>(static_cast<double>(v) + slope);
    }
}

bool CTrackEnvelope::HasConstantValue(double from, double to, float* value)
{
    if (AllValuesEqual())
    {
        if (value)
            *value = static_cast<float>(mPoints.NumNodes() ? GetPointAtIndex(0)->Value : mStartValue);
        return true;
    }
    const int i = FirstIndexAfter(from) - 1;
    if (i < 0)
        return false; // before the first point: the caller evaluates frame by frame
    const CTrackEnvelopePoint* p = GetPointAtIndex(i);
    const CTrackEnvelopePoint* q = GetPointAtIndex(i + 1);
    if (q && (to > q->Time || q->Value != p->Value))
        return false;
    if (value)
        *value = static_cast<float>(p->Value);
    return true;
}

bool CTrackEnvelope::CalculateSlopeBetweenPoints(int i, int j, double& slope)
{
    const CTrackEnvelopePoint* a = GetPointAtIndex(i);
    const CTrackEnvelopePoint* b = GetPointAtIndex(j);
    if (!a || !b)
        return false;
    if (IsDiscreteEnvelope())
    {
        slope = 0.0;
        return a->Value == b->Value;
    }
    if (a->Time == b->Time)
        return false;
    slope = (b->Value - a->Value) / (b->Time - a->Time);
    return true;
}

bool CTrackEnvelope::GetPivotPoint(int index, double& time, double& fraction)
{
    if (index < 0 || index >= mPoints.NumNodes() - 1)
        return false;
    return GetPivotPoint(GetPointAtIndex(index), GetPointAtIndex(index + 1), time, fraction);
}

bool CTrackEnvelope::GetPivotPoint(CTrackEnvelopePoint* a, CTrackEnvelopePoint* b, double& time, double& fraction)
{
    if (!a || !b)
        return false;
    time = (b->Time - a->Time) * a->PivotX + a->Time;
    fraction = a->PivotY;
    return true;
}

bool CTrackEnvelope::FillPointValuesAtTime(double t, CTrackEnvelopePoint* newPoint, CTrackEnvelopePoint* leftPoint)
{
    if (newPoint == nullptr)
        return true;
    CSmartLock guard(&mLock);
    if (const CTrackEnvelopePoint* at = GetEnvelopePointAtTime(t))
    {
        newPoint->Time = at->Time;
        newPoint->Value = at->Value;
        newPoint->LineType = at->LineType;
        newPoint->PivotY = at->PivotY;
        newPoint->PivotX = at->PivotX;
        return true;
    }
    newPoint->Time = t;
    newPoint->Value = GetValueAtRealTimeOffset(t);
    newPoint->LineType = TrackEnvLineLinear;
    newPoint->PivotY = 0.5;
    newPoint->PivotX = 0.5;

    const int i = FirstIndexAfter(t) - 1;
    const CTrackEnvelopePoint* p = GetPointAtIndex(i);
    const CTrackEnvelopePoint* q = GetPointAtIndex(i + 1);
    if (!p || !q || p->LineType != TrackEnvLineCurve || q->Time == p->Time)
        return true;

    // Split p's curve at t into two curves that keep its shape.
    const double e = (t - p->Time) / (q->Time - p->Time);
    const bool up = q->Value >= p->Value;
    const double f = up ? p->PivotY : 1.0 - p->PivotY;
    const double l = p->PivotX;
    const double m = find_t_from_x_on_quadratic_bezier(e, l, f);
    const double r = find_y_from_x_on_quadratic_bezier(e, l, f);
    newPoint->LineType = TrackEnvLineCurve;
    newPoint->PivotX = (l * (1.0 - m) + m - e) / (1.0 - e);
    const double s = ((1.0 - m) * f + m - r) / (1.0 - r);
    newPoint->PivotY = up ? s : 1.0 - s;
    if (leftPoint)
    {
        leftPoint->PivotX = l * m / e;
        const double left = m * f / r;
        leftPoint->PivotY = up ? left : 1.0 - left;
    }
    return true;
}

double CTrackEnvelope::TranslateValueToDiscreteValue(double x) const
{
    const int n = mDiscreteCount;
    if (n <= 0)
        return x;
    if (x <= mMinValue)
        return mMinValue;
    if (x >= mMaxValue)
        return mMaxValue;
    const double range = mMaxValue - mMinValue;
    if (range <= 0.0)
        return mMinValue;
    double best = mMinValue;
    double bestDistance = INFINITY;
    for (int k = 0; k <= n; ++k)
    {
        const double candidate = mMinValue + static_cast<double>(k) / n * range;
        const double distance = std::fabs(candidate - x);
        if (distance < bestDistance) // a tie keeps the lower step
        {
            best = candidate;
            bestDistance = distance;
        }
    }
    return std::trunc(best);
}

double CTrackEnvelope::InvertValue(double x) const
{
    double v;
    if (x <= mMinValue)
        v = mMaxValue;
    else if (x >= mMaxValue)
        v = mMinValue;
    else
        v = mMaxValue - (x - mMinValue);
    return TranslateValueToDiscreteValue(v);
}

int CTrackEnvelope::DeleteRedundantPoints(double from, double to, double tolerance, DeletePointCallback callback,
                                          void* context)
{
    CSmartLock guard(&mLock);
    int a = -1, b = -1;
    for (int i = 0; i < mPoints.NumNodes(); ++i)
    {
        const double t = GetPointAtIndex(i)->Time;
        if (t >= from && t <= to)
        {
            if (a < 0)
                a = i;
            b = i;
        }
    }
    int deleted = 0;
    ThinRange(a, b, tolerance, callback, context, deleted);
    return deleted;
}

void CTrackEnvelope::ThinRange(int a, int b, double tolerance, DeletePointCallback callback, void* context,
                               int& deleted)
{
    if (a < 0 || b < 0 || b <= a + 1 || b >= mPoints.NumNodes())
        return;
    const auto remove = [&](int i) {
        if (callback)
            callback(*GetPointAtIndex(i), context);
        RemoveByIndex(i);
        ++deleted;
    };

    if (IsDiscreteEnvelope())
    {
        // A step equal to the one before it changes nothing; one equal only to
        // the step after it still holds its value until that step.
        for (int i = b; i >= a; --i)
            if (i >= 1 && i < mPoints.NumNodes() && GetPointAtIndex(i)->Value == GetPointAtIndex(i - 1)->Value)
                remove(i);
        return;
    }

    const CTrackEnvelopePoint* pa = GetPointAtIndex(a);
    const CTrackEnvelopePoint* pb = GetPointAtIndex(b);
    const double dt = pb->Time - pa->Time;
    const double dv = pb->Value - pa->Value;
    const double lengthSquared = dt * dt + dv * dv;
    if (pa->Time >= pb->Time || lengthSquared == 0.0)
        return;

    int farthest = -1;
    double farthestDistance = 0.0;
    for (int k = a + 1; k < b; ++k)
    {
        const CTrackEnvelopePoint* p = GetPointAtIndex(k);
        double distance;
        if (dv == 0.0)
            distance = std::fabs(p->Value - pa->Value);
        else
        {
            const double u = ((p->Time - pa->Time) * dt + (p->Value - pa->Value) * dv) / lengthSquared;
            if (u < 0.0 || u > 1.0)
                continue;
            const double x = pa->Time + u * dt - p->Time;
            const double y = pa->Value + u * dv - p->Value;
            distance = std::sqrt(x * x + y * y);
        }
        if (farthest < 0 || distance > farthestDistance)
        {
            farthest = k;
            farthestDistance = distance;
        }
    }

    if (farthest >= 0 && farthestDistance > tolerance)
    {
        ThinRange(farthest, b, tolerance, callback, context, deleted);
        ThinRange(a, farthest, tolerance, callback, context, deleted);
        return;
    }
    for (int i = b - 1; i >= a + 1; --i)
        remove(i);
}

// --- Persistence --------------------------------------------------------------------

namespace
{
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
} // namespace

bool CTrackEnvelope::Save(CRIFF* riff, int value, DWORD chunkID)
{
    if (riff == nullptr)
        return false;
    CSmartLock guard(&mLock);
    const int n = mPoints.NumNodes();
    std::vector<unsigned char> data(kTrackEnvelopeHeaderSize + static_cast<size_t>(n) * kTrackEnvelopePointSize, 0);
    putStored<double>(data, 0, kTrackEnvelopeVersion);
    putStored<std::int32_t>(data, 8, value);
    putStored<std::int32_t>(data, 12, n);
    data[16] = mCustomFlag ? 1 : 0;
    data[17] = mEdited ? 1 : 0;
    for (int i = 0; i < n; ++i)
    {
        const CTrackEnvelopePoint* p = GetPointAtIndex(i);
        const size_t o = kTrackEnvelopeHeaderSize + static_cast<size_t>(i) * kTrackEnvelopePointSize;
        putStored<double>(data, o, p->Time);
        putStored<double>(data, o + 8, p->Value);
        putStored<std::int32_t>(data, o + 16, p->LineType);
        putStored<double>(data, o + 24, p->PivotY);
        putStored<double>(data, o + 32, p->PivotX);
    }
    return riff->WriteSubChunk(chunkID, data.data(), static_cast<DWORD>(data.size())) != 0;
}

bool CTrackEnvelope::Load(CRIFF* riff, unsigned int& value, DWORD chunkID, int advance)
{
    if (riff == nullptr || !riff->SeekToChunk(chunkID, 0, 0))
        return false;
    _chunkInfo master{};
    _subChunk sub{};
    riff->GetCurrentChunkInfo(&master, &sub);
    if (sub.chunkID != chunkID)
        return false;
    // A size beyond what the stream holds cannot be real.
    CRefObj* stream = riff->GetRefObj();
    if (sub.chunkSize > static_cast<DWORD>(INT_MAX) ||
        (stream && static_cast<std::int64_t>(sub.chunkSize) > stream->Size()))
        return false;
    const size_t size = sub.chunkSize;
    std::vector<unsigned char> data(std::max<size_t>(size, kTrackEnvelopeHeaderSize), 0);
    if (size >= 8)
    {
        const int got = riff->ReadCurrentSubChunk(data.data(), static_cast<int>(size));
        if (got < static_cast<int>(size))
            return false;
    }
    if (advance)
        riff->SeekToNextChunk();

    CSmartLock guard(&mLock);
    const double version = getStored<double>(data, 0);
    int recordSize = 0;
    if (version == 1.0)
        recordSize = kTrackEnvelopeV1PointSize;
    else if (version == kTrackEnvelopeVersion)
        recordSize = kTrackEnvelopePointSize;
    if (recordSize)
    {
        const std::int32_t stored = getStored<std::int32_t>(data, 12);
        const size_t fit = size > kTrackEnvelopeHeaderSize ? (size - kTrackEnvelopeHeaderSize) / recordSize : 0;
        const int n = static_cast<int>(std::min<size_t>(stored > 0 ? static_cast<size_t>(stored) : 0, fit));
        if (n > 0)
            RemoveAll();
        double previous = -1.0;
        for (int i = 0; i < n; ++i)
        {
            const size_t o = kTrackEnvelopeHeaderSize + static_cast<size_t>(i) * recordSize;
            double time = getStored<double>(data, o);
            const double v = getStored<double>(data, o + 8);
            TrackEnvPointLineType lineType = TrackEnvLineLinear;
            double pivotY = 0.5, pivotX = 0.5;
            if (recordSize == kTrackEnvelopePointSize)
            {
                lineType = static_cast<TrackEnvPointLineType>(getStored<std::int32_t>(data, o + 16));
                pivotY = getStored<double>(data, o + 24);
                pivotX = getStored<double>(data, o + 32);
            }
            if (!(time > previous))
            {
                time = previous + 1.0;
                LogFmtA("CTrackEnvelope::Load-> Adjusted point in envelope - was not one mil from previous pt %d", i);
            }
            Insert(time, v, lineType, pivotY, pivotX, -1);
            previous = time;
        }
        value = getStored<std::uint32_t>(data, 8);
        mCustomFlag = data[16] != 0;
        mEdited = data[17] != 0;
    }

    if (const CTrackEnvelopePoint* first = GetPointAtIndex(0); first && first->Time != 0.0)
    {
        LogFmtA("CTrackEnvelope::Load -> Found track envelope with first pt at %g . Inserting new pt at time 0",
                first->Time);
        const CTrackEnvelopePoint copy(*first);
        const bool edited = mEdited;
        Insert(0.0, copy.Value, copy.LineType, copy.PivotY, copy.PivotX, -1);
        mEdited = edited;
    }

    double previous = -1.0;
    for (int i = 0; i < mPoints.NumNodes(); ++i)
    {
        CTrackEnvelopePoint* p = GetPointAtIndex(i);
        if (!(p->Time > previous))
        {
            p->Time = previous + 1.0;
            mPoints.SetSortValueByIndex(i, p->Time);
            LogFmtA("CTrackEnvelope::Load -> Adjusted point in envelope - was not one mil from previous pt %d", i);
        }
        previous = p->Time;
    }
    UpdateValues();
    return true;
}
