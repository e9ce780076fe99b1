#include "tonehub/tempo/CEnvelope.h"

#include "fileutil/Log.h"
#include "tonehub/tempo/QuadraticBezier.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// NaN, zero and denormal results read 0, so they never reach a gain.
float cleanFloat(double value)
{
    const float f = static_cast<float>(value);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    if (std::isnan(f) || (bits & 0x7F800000u) == 0)
        return 0.0f;
    return f;
}
} // namespace

CEnvelope::CEnvelope(double lengthMs, double minValue, double maxValue, double startValue, double endValue)
    : mPointsByID(10), mMaxValue(maxValue), mMinValue(minValue), mStartValue(startValue), mEndValue(endValue),
      mEnvelopeEnd(lengthMs)
{
    CSmartLock guard(this);
    Insert(0.0, startValue, -1, EnvLineLinear, 0.5, 0.5, true);
    Insert(lengthMs, endValue, -1, EnvLineLinear, 0.5, 0.5, true);
    mIsConstant = startValue == endValue;
    mConstantValue = mIsConstant ? startValue : 0.0;
}

CEnvelope::~CEnvelope()
{
    for (int i = 0; i < mPointsByTime.NumNodes(); ++i)
        delete GetPointAtIndex(i);
    mPointsByTime.RemoveAll();
    mPointsByID.RemoveAll();
}

CEnvelopePoint* CEnvelope::GetPointAtIndex(int index) const
{
    return static_cast<CEnvelopePoint*>(mPointsByTime.Index(index));
}

void CEnvelope::UpdateValues()
{
    Changed();
    if (CEnvelopePoint* first = GetPointAtIndex(0); first && first->Time < 0.0)
    {
        first->Time = 0.0;
        mPointsByTime.SetSortValueByIndex(0, 0.0);
    }
    if (mPointsByTime.NumNodes() == 0)
    {
        mIsConstant = true;
        mConstantValue = mStartValue;
        return;
    }
    mIsConstant = AllValuesEqual();
    mConstantValue = GetPointAtIndex(0)->Value;
}

bool CEnvelope::AllValuesEqual() const
{
    const int n = mPointsByTime.NumNodes();
    for (int i = 1; i < n; ++i)
        if (GetPointAtIndex(i)->Value != GetPointAtIndex(0)->Value)
            return false;
    return true;
}

void CEnvelope::CopyEnvelope(CEnvelope* other)
{
    if (other == nullptr || other == this)
        return;
    CSmartLock guard(this);
    Changed();
    CSmartLock otherGuard(other);
    while (mPointsByTime.NumNodes() > 0)
        DeleteAt(0);
    for (int i = 0; i < other->GetNumPoints(); ++i)
    {
        const CEnvelopePoint* p = other->GetPointAtIndex(i);
        Insert(p->Time, p->Value, -1, p->LineType, p->PivotY, p->PivotX, false);
    }
    UpdateValues();
}

int CEnvelope::Insert(double time, double value, int id, EnvPointLineType lineType, double pivotY, double pivotX,
                      bool update)
{
    CSmartLock guard(this);
    int existing = -1;
    if (mPointsByTime.ElemBySortValue(time, &existing) != nullptr)
        return -1;
    auto* p = new CEnvelopePoint{time, value, id < 1 ? NewID() : id, lineType, pivotY, pivotX};
    Changed();
    const int index = mPointsByTime.AddSorted(p, time);
    mPointsByID.AddSorted(p, p->PointID);
    if (update)
        UpdateValues();
    return index;
}

int CEnvelope::Insert(CEnvelopePoint& point, bool update)
{
    return Insert(point.Time, point.Value, point.PointID, point.LineType, point.PivotY, point.PivotX, update);
}

int CEnvelope::InsertTo(double time, double value, int id, EnvPointLineType, double, double, bool update)
{
    CSmartLock guard(this);
    const int index = Insert(time, value, id, EnvLineLinear, 0.5, 0.5, update);
    return index < 0 ? 0 : GetPointAtIndex(index)->PointID;
}

void CEnvelope::DeleteAt(int index)
{
    Changed();
    CEnvelopePoint* p = GetPointAtIndex(index);
    if (!p)
        return;
    mPointsByTime.RemoveByIndex(index);
    mPointsByID.Remove(p, -1);
    delete p;
}

bool CEnvelope::Remove(double time, bool update)
{
    CSmartLock guard(this);
    int index = -1;
    if (mPointsByTime.ElemBySortValue(time, &index) == nullptr)
        return false;
    DeleteAt(index);
    if (update)
        UpdateValues();
    return true;
}

bool CEnvelope::RemoveByIndex(int index, bool update)
{
    CSmartLock guard(this);
    if (index < 0 || index >= mPointsByTime.NumNodes())
        return false;
    DeleteAt(index);
    if (update)
        UpdateValues();
    return true;
}

bool CEnvelope::RemoveByID(int id, bool update)
{
    CSmartLock guard(this);
    int index = -1;
    CEnvelopePoint* p = GetPointByID(id, &index);
    if (!p || index < 0)
        return false;
    DeleteAt(index);
    if (update)
        UpdateValues();
    return true;
}

void CEnvelope::RemoveAll()
{
    CSmartLock guard(this);
    Changed();
    while (mPointsByTime.NumNodes() > 0)
        DeleteAt(0);
    UpdateValues();
}

void CEnvelope::ResetEnvelope()
{
    CSmartLock guard(this);
    Changed();
    if (mEnvelopeEnd <= mEnvelopeStart)
    {
        LogFmtA("ERROR: ResetEnvelope() Start Time (%f) and End Time (%f) mismatch!", mEnvelopeStart, mEnvelopeEnd);
        mEnvelopeEnd = mEnvelopeStart + 1.0;
    }
    if (mPointsByTime.NumNodes() < 2)
        LogFmtA("ERROR: ResetEnvelope() Only %i envelope points are present!  (Resetting the whole envelope)",
                mPointsByTime.NumNodes());
    while (mPointsByTime.NumNodes() > 0)
    {
        DeleteAt(0);
        UpdateValues();
    }
    Insert(mEnvelopeStart, mStartValue, -1, EnvLineLinear, 0.5, 0.5, true);
    Insert(mEnvelopeEnd, mEndValue, -1, EnvLineLinear, 0.5, 0.5, true);
}

CEnvelopePoint* CEnvelope::GetPointByID(int id, int* index)
{
    CSmartLock guard(this);
    auto* p = static_cast<CEnvelopePoint*>(mPointsByID.FirstOfValue(id));
    if (p && index)
        *index = mPointsByTime.GetIndexOfItem(p, p->Time, false);
    return p;
}

int CEnvelope::GetPointIndexBeforeTime(double t)
{
    CSmartLock guard(this);
    int lo = 0, hi = mPointsByTime.NumNodes();
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (GetPointAtIndex(mid)->Time <= t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::max(0, lo - 1);
}

int CEnvelope::FirstIndexAfter(double t) const
{
    int lo = 0, hi = mPointsByTime.NumNodes();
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

// --- Evaluation (mix threads) ------------------------------------------------------

float CEnvelope::Evaluate(double t)
{
    const int n = mPointsByTime.NumNodes();
    if (n == 0)
        return cleanFloat(mStartValue);
    const int i = GetPointIndexBeforeTime(t);
    const CEnvelopePoint* p = GetPointAtIndex(i);
    if (i == n - 1)
        return cleanFloat(p->Value);
    const CEnvelopePoint* q = GetPointAtIndex(i + 1);
    const double span = q->Time - p->Time;
    if (span == 0.0)
        return cleanFloat(p->Value);
    const double f = std::clamp((t - p->Time) / span, 0.0, 1.0);
    const double d = q->Value - p->Value;
    if (p->LineType != EnvLineLinear)
        return cleanFloat(p->Value +
                          d * find_y_from_x_on_quadratic_bezier(f, p->PivotX, d >= 0 ? p->PivotY : 1.0 - p->PivotY));
    return cleanFloat(p->Value + d * f);
}

float CEnvelope::GetValueAtTimeOffset(double t)
{
    CSmartLock guard(this);
    return Evaluate(t);
}

float CEnvelope::GetValueAtRealTimeOffset(double t)
{
    CSmartLock guard(this);
    return Evaluate(t);
}

float CEnvelope::GetValueAndSlopeAtTimeOffset(double t, double step, int steps, double* slope, double* nextPointTime)
{
    CSmartLock guard(this);
    const float v = Evaluate(t);
    const CEnvelopePoint* following = GetPointAtIndex(FirstIndexAfter(t));
    double result = 0.0;
    if (step > 0.0 && steps > 0)
    {
        double e = t + steps * step;
        if (following && following->Time > t && following->Time < e)
        {
            steps = static_cast<int>((following->Time - t) / step);
            e = t + steps * step;
        }
        // A point closer than one step leaves no whole step to spread a slope over.
        if (steps > 0)
            result = (Evaluate(e) - v) / steps;
    }
    if (slope)
        *slope = result;
    if (nextPointTime)
        *nextPointTime = following ? following->Time : t + 1000.0;
    return v;
}

void CEnvelope::GetValuesAtRealTimeOffset(double start, double step, unsigned count, float* out)
{
    if (out == nullptr || count == 0)
        return;
    double slope = 0.0, next = 0.0;
    float v = GetValueAndSlopeAtTimeOffset(start, step, static_cast<int>(count), &slope, &next);
    double t = start;
    for (unsigned k = 0; k < count; ++k)
    {
        out[2 * k] = v;
        out[2 * k + 1] = v;
        t += step;
        if (t < next)
        {
            v = static_cast<float>(v + static_cast<float>(slope));
            continue;
        }
        Lock();
        v = Evaluate(t);
        const unsigned remaining = count - k - 1;
        const CEnvelopePoint* following = GetPointAtIndex(FirstIndexAfter(t));
        slope = 0.0;
        if (!following || following->Time >= t + remaining * step)
        {
            if (remaining > 0)
                slope = (Evaluate(t + remaining * step) - v) / remaining;
            next = following ? following->Time : t + 1000.0;
        }
        else
        {
            const int m = step > 0.0 ? static_cast<int>((following->Time - t) / step) : 0;
            if (m > 0)
                slope = (Evaluate(t + m * step) - v) / m;
            next = following->Time;
        }
        Unlock();
    }
}

bool CEnvelope::CurrentShape(Shape& shape)
{
    const std::uint32_t revision = GetRevision();
    if (mShapeRevision.load() == revision)
    {
        shape = Shape{mShapeAllEqual.load(), mShapeIsDefault.load(), mShapeFirstValue.load()};
        if (mShapeRevision.load() == revision)
            return true;
    }
    return false;
}

CEnvelope::Shape CEnvelope::PublishShape()
{
    // Under the lock: no change comes between reading the revision and the points.
    const std::uint32_t revision = GetRevision();
    const int n = mPointsByTime.NumNodes();
    const bool allEqual = n == 0 || AllValuesEqual();
    const double first = n ? GetPointAtIndex(0)->Value : mStartValue;
    const Shape shape{allEqual, n == 2 && allEqual && first == mStartValue, first};
    mShapeRevision.store(0);
    mShapeAllEqual.store(shape.allEqual);
    mShapeIsDefault.store(shape.isDefault);
    mShapeFirstValue.store(shape.firstValue);
    mShapeRevision.store(revision);
    return shape;
}

bool CEnvelope::HasConstantValue(double from, double to, float* value)
{
    Shape shape{};
    if (CurrentShape(shape) && shape.allEqual)
    {
        if (value)
            *value = static_cast<float>(shape.firstValue);
        return true;
    }
    Lock();
    if (PublishShape().allEqual)
    {
        const double v = mPointsByTime.NumNodes() ? GetPointAtIndex(0)->Value : mStartValue;
        Unlock();
        if (value)
            *value = static_cast<float>(v);
        return true;
    }
    const int i = GetPointIndexBeforeTime(from);
    const CEnvelopePoint* p = GetPointAtIndex(i);
    const CEnvelopePoint* q = GetPointAtIndex(i + 1);
    const bool constant = !(q && (to > q->Time || q->Value != p->Value));
    const double v = p->Value;
    Unlock();
    if (constant && value)
        *value = static_cast<float>(v);
    return constant;
}

bool CEnvelope::GetPivotPoint(int index, double& time, double& fraction)
{
    CSmartLock guard(this);
    if (index < 0 || index >= mPointsByTime.NumNodes() - 1)
        return false;
    return GetPivotPoint(GetPointAtIndex(index), GetPointAtIndex(index + 1), time, fraction);
}

bool CEnvelope::GetPivotPoint(CEnvelopePoint* a, CEnvelopePoint* b, double& time, double& fraction)
{
    if (!a || !b)
        return false;
    time = (b->Time - a->Time) * a->PivotX + a->Time;
    fraction = a->PivotY;
    return true;
}

// --- Shape edits -------------------------------------------------------------------

void CEnvelope::ResortPoint(CEnvelopePoint* point)
{
    Changed();
    const int index = mPointsByTime.GetIndexOfItem(point, point->Time, false);
    if (index >= 0)
        mPointsByTime.RemoveByIndex(index);
    mPointsByTime.AddSorted(point, point->Time);
}

void CEnvelope::Multiply(double factor)
{
    CSmartLock guard(this);
    Changed();
    for (int i = 0; i < mPointsByTime.NumNodes(); ++i)
        GetPointAtIndex(i)->Value *= factor;
    UpdateValues();
}

void CEnvelope::Offset(double delta)
{
    CSmartLock guard(this);
    Changed();
    for (int i = 0; i < mPointsByTime.NumNodes(); ++i)
        GetPointAtIndex(i)->Time += delta;
    mPointsByTime.AdjustAllSortValues(delta);
}

void CEnvelope::Stretch(double factor)
{
    CSmartLock guard(this);
    Changed();
    for (int i = 0; i < mPointsByTime.NumNodes(); ++i)
    {
        GetPointAtIndex(i)->Time *= factor;
        mPointsByTime.SetSortValueByIndex(i, GetPointAtIndex(i)->Time);
    }
    mEnvelopeStart *= factor;
    mEnvelopeEnd *= factor;
}

void CEnvelope::Invert()
{
    CSmartLock guard(this);
    Changed();
    for (int i = 0; i < mPointsByTime.NumNodes(); ++i)
    {
        CEnvelopePoint* p = GetPointAtIndex(i);
        p->Value = mMaxValue + mMinValue - p->Value;
    }
    UpdateValues();
}

void CEnvelope::FlipHorizontally()
{
    CSmartLock guard(this);
    Changed();
    const int n = mPointsByTime.NumNodes();
    for (int j = 0; j <= (n - 1) / 2; ++j)
    {
        CEnvelopePoint* a = GetPointAtIndex(j);
        CEnvelopePoint* b = GetPointAtIndex(n - 1 - j);
        const double aTime = a->Time, bTime = b->Time;
        std::swap(a->Value, b->Value);
        a->Time = mEnvelopeEnd - bTime;
        b->Time = mEnvelopeEnd - aTime;
    }
    for (int i = 0; i < n; ++i)
        mPointsByTime.SetSortValueByIndex(i, GetPointAtIndex(i)->Time);
}

void CEnvelope::PruneUnusedPoints()
{
    CSmartLock guard(this);
    Changed();
    for (int i = mPointsByTime.NumNodes() - 2; i >= 1 && mPointsByTime.NumNodes() > 2; --i)
    {
        if (i >= mPointsByTime.NumNodes() - 1)
            continue;
        const double v = GetPointAtIndex(i)->Value;
        if (v == GetPointAtIndex(i - 1)->Value && v == GetPointAtIndex(i + 1)->Value)
        {
            DeleteAt(i);
            UpdateValues();
        }
    }
}

void CEnvelope::SetEnvelopeStartMs(double ms, int trim, int keepValue)
{
    CSmartLock guard(this);
    Changed();
    mEnvelopeStart = ms;
    if (!trim)
        return;
    const double v = keepValue ? Evaluate(ms) : 0.0;
    while (mPointsByTime.NumNodes() > 2 && GetPointAtIndex(1)->Time <= ms)
    {
        DeleteAt(1);
        UpdateValues();
    }
    if (CEnvelopePoint* first = GetPointAtIndex(0))
    {
        first->Time = ms;
        ResortPoint(first);
        if (keepValue)
            first->Value = v;
    }
}

void CEnvelope::SetEnvelopeEndMs(double ms, int keepValue, int trim)
{
    CSmartLock guard(this);
    Changed();
    mEnvelopeEnd = ms;
    // The kept value is the envelope's value at the new end, trimmed or not.
    const double v = keepValue ? Evaluate(ms) : 0.0;
    if (trim)
    {
        for (int i = mPointsByTime.NumNodes() - 2; i >= 1; --i)
        {
            if (GetPointAtIndex(i)->Time < ms)
                break;
            DeleteAt(i);
        }
    }
    if (CEnvelopePoint* last = GetPointAtIndex(mPointsByTime.NumNodes() - 1))
    {
        last->Time = ms;
        ResortPoint(last);
        if (keepValue)
        {
            last->Value = v;
            UpdateValues();
        }
    }
}

bool CEnvelope::IsDefault()
{
    Shape shape{};
    if (CurrentShape(shape))
        return shape.isDefault;
    CSmartLock guard(this);
    return PublishShape().isDefault;
}

bool CEnvelope::IsAllValuesDefault()
{
    CSmartLock guard(this);
    if (mPointsByTime.NumNodes() == 0)
        return true;
    return AllValuesEqual() && GetPointAtIndex(0)->Value == mStartValue;
}
