// The envelope of a clip's or MIDI sound's own parameter: a fixed span from an
// envelope start to an envelope end, a point at each end, at most one point
// per time, points identified by id.
#pragma once

#include "utilities/CLock.h"
#include "utilities/CMegaArrayList.h"
#include "utilities/CMyArrayList.h"

#include <atomic>
#include <cstdint>

enum EnvPointLineType : std::int32_t
{
    EnvLineLinear = 0,
    EnvLineCurve = 1, // any value other than 0 evaluates as a curve
};

struct CEnvelopePoint
{
    double Time = 0.0; // ms from the envelope's time origin
    double Value = 0.0;
    std::int32_t PointID = 0; // below 1 asks for a new id
    EnvPointLineType LineType = EnvLineLinear;
    double PivotY = 0.5; // curve control value, fraction of the segment's value span
    double PivotX = 0.5; // curve control time, fraction of the segment's duration
};

class CEnvelope : public CLock
{
public:
    CEnvelope(double lengthMs, double minValue, double maxValue, double startValue, double endValue);
    virtual ~CEnvelope();
    CEnvelope(const CEnvelope&) = delete;
    CEnvelope& operator=(const CEnvelope&) = delete;

    void CopyEnvelope(CEnvelope* other);

    // Index in time order, -1 when a point already sits at that time.
    int Insert(double time, double value, int id, EnvPointLineType lineType, double pivotY, double pivotX,
               bool update);
    int Insert(CEnvelopePoint& point, bool update);
    // A linear point with pivots 0.5; returns its id, 0 when the time is taken.
    int InsertTo(double time, double value, int id, EnvPointLineType lineType, double pivotY, double pivotX,
                 bool update);
    bool Remove(double time, bool update);
    bool RemoveByIndex(int index, bool update);
    bool RemoveByID(int id, bool update);
    void RemoveAll();
    void ResetEnvelope();

    int GetNumPoints() const { return mPointsByTime.NumNodes(); }
    CEnvelopePoint* GetPointAtIndex(int index) const;
    CEnvelopePoint* GetPointByID(int id, int* index);
    // Last point with time <= t; 0 before the first point or when empty.
    int GetPointIndexBeforeTime(double t);

    // Values are single precision; NaN and denormal results read 0.
    float GetValueAtTimeOffset(double t);
    float GetValueAtRealTimeOffset(double t);
    // The slope per step up to `steps` steps ahead, stopping before the next point.
    float GetValueAndSlopeAtTimeOffset(double t, double step, int steps, double* slope, double* nextPointTime);
    // count frames of two equal floats, frame k at start + k * step.
    void GetValuesAtRealTimeOffset(double start, double step, unsigned count, float* out);
    bool HasConstantValue(double from, double to, float* value);
    bool GetPivotPoint(int index, double& time, double& fraction);
    bool GetPivotPoint(CEnvelopePoint* a, CEnvelopePoint* b, double& time, double& fraction);

    // Shape edits.
    void Multiply(double factor);
    void Offset(double delta);
    void Stretch(double factor);
    void Invert();
    void FlipHorizontally();
    void PruneUnusedPoints();
    void SetEnvelopeStartMs(double ms, int trim, int keepValue);
    void SetEnvelopeEndMs(double ms, int keepValue, int trim);

    double GetEnvelopeStartMs() const { return mEnvelopeStart; }
    double GetEnvelopeEndMs() const { return mEnvelopeEnd; }
    double GetEnvelopeLengthMs() const { return mEnvelopeEnd - mEnvelopeStart; }
    double GetMinValue() const { return mMinValue; }
    void SetMinValue(double v)
    {
        mMinValue = v;
        Changed();
    }
    double GetMaxValue() const { return mMaxValue; }
    void SetMaxValue(double v)
    {
        mMaxValue = v;
        Changed();
    }
    double GetStartValue() const { return mStartValue; }
    double Range() const { return mMaxValue - mMinValue; }
    CLock* GetCriticalSection() { return this; }

    bool IsDefault();
    bool IsAllValuesDefault();
    // Moves on with every change of the points or the span; points are changed
    // through these operations only.
    std::uint32_t GetRevision() const { return mRevision.load(std::memory_order_acquire); }
    void Print() {}

private:
    int NewID() { return ++mNextID; }
    void Changed() { mRevision.fetch_add(1, std::memory_order_acq_rel); }
    // Whether all point values are equal, the first value and IsDefault, as of
    // the current revision; read without the lock while the revision stands.
    struct Shape
    {
        bool allEqual;
        bool isDefault;
        double firstValue;
    };
    bool CurrentShape(Shape& shape);
    // Computes and publishes the shape; the caller holds the lock.
    Shape PublishShape();
    void UpdateValues();
    bool AllValuesEqual() const;
    float Evaluate(double t);
    // First point whose time is after t (the point count when none).
    int FirstIndexAfter(double t) const;
    void DeleteAt(int index);
    void ResortPoint(CEnvelopePoint* point);

    CMegaArrayList mPointsByTime;
    CMyArrayList mPointsByID;
    double mMaxValue;
    double mMinValue;
    double mStartValue;
    double mEndValue;
    double mEnvelopeEnd;
    double mEnvelopeStart = 0.0;
    bool mIsConstant = false;
    double mConstantValue = 0.0;
    std::int32_t mNextID = 1;
    std::atomic<std::uint32_t> mRevision{1};
    // The shape as of mShapeRevision (0: none yet, or being rewritten).
    std::atomic<std::uint32_t> mShapeRevision{0};
    std::atomic<bool> mShapeAllEqual{false};
    std::atomic<bool> mShapeIsDefault{false};
    std::atomic<double> mShapeFirstValue{0.0};
};
