// One automation lane: time-sorted points with a value range and a start
// value, evaluated at real time, stored as one RIFF chunk.
#pragma once

#include "platform/wintypes.h"
#include "utilities/CLock.h"
#include "utilities/CMegaArrayList.h"
#include "utilities/CMyArrayList.h"

#include <cstdint>

class CRIFF;

enum TrackEnvPointLineType : std::int32_t
{
    TrackEnvLineLinear = 0,
    TrackEnvLineCurve = 1,
};

class CTrackEnvelopePoint
{
public:
    CTrackEnvelopePoint() = default;
    CTrackEnvelopePoint(const CTrackEnvelopePoint& other) = default;
    virtual CTrackEnvelopePoint& operator=(const CTrackEnvelopePoint& other);
    virtual bool operator==(const CTrackEnvelopePoint& other) const;
    virtual CTrackEnvelopePoint* Clone() const;
    virtual void CopyFrom(const CTrackEnvelopePoint& other);
    virtual ~CTrackEnvelopePoint();

    double Time = 0.0; // real time, ms
    double Value = 0.0;
    std::int32_t UniqueID = -1;
    TrackEnvPointLineType LineType = TrackEnvLineLinear;
    double PivotY = 0.5;
    double PivotX = 0.5;
};

// Receives a copy of each point that DeleteRedundantPoints is about to delete.
using DeletePointCallback = void (*)(CTrackEnvelopePoint point, void* context);

// Stored layout of the envelope chunk.
constexpr double kTrackEnvelopeVersion = 1.100000023841858; // 1.1f widened
constexpr int kTrackEnvelopeHeaderSize = 80;
constexpr int kTrackEnvelopePointSize = 56;
constexpr int kTrackEnvelopeV1PointSize = 32;

class CTrackEnvelope
{
public:
    CTrackEnvelope(double minValue = 0.0, double maxValue = 100.0, double startValue = 0.0);
    CTrackEnvelope(const CTrackEnvelope& other, bool newIDs = true);
    CTrackEnvelope& operator=(const CTrackEnvelope& other);
    virtual ~CTrackEnvelope();

    virtual CTrackEnvelopePoint* CreateNewPt();
    virtual int Insert(CTrackEnvelopePoint& point);
    virtual int Insert(double time, double value, TrackEnvPointLineType lineType, double pivotY, double pivotX,
                       int id);
    virtual int Edit(CTrackEnvelopePoint& point);
    virtual int InsertFromPtr(CTrackEnvelopePoint* point);
    virtual bool Remove(double time);
    virtual bool RemoveByIndex(int index);
    virtual void RemoveAll();
    virtual void CopyEnvelope(CTrackEnvelope* other);
    virtual void ResetEnvelope();
    // Reads the chunk `chunkID` (repairing what it must, with a log line each);
    // value receives the caller value stored with it.
    virtual bool Load(CRIFF* riff, unsigned int& value, DWORD chunkID, int advance);
    virtual bool Save(CRIFF* riff, int value, DWORD chunkID);

    // Lookup; points stay owned by the envelope.
    int GetNumPoints() const { return mPointCount; }
    CTrackEnvelopePoint* GetPointAtIndex(int index) const;
    CTrackEnvelopePoint* GetEnvelopePointAtTime(double t) const;
    int GetEnvelopePointIndexAtTime(double t) const;
    CTrackEnvelopePoint* GetLastEnvelopePointAtOrBeforeTime(double t) const;
    CTrackEnvelopePoint* GetNextEnvelopePointAfterTime(double t) const;
    int GetPointIndexBeforeTime(double t);
    int GetIndexOfPointWithUniqueID(int id) const;
    CTrackEnvelopePoint* GetEnvelopePointWithID(int id) const;
    CMyArrayList GetPointsInTime(double from, double to) const;
    int GetNextID(bool advance);
    bool UpdateUniqueIDForPoint(CTrackEnvelopePoint* point);

    // Values.
    double GetValueAtRealTimeOffset(double t);
    void GetValuesAtRealTimeOffset(double start, double step, unsigned count, float* out);
    double GetValueAndSlopeAtTimeOffset(double t, double step, double* slope, double* nextPointTime);
    bool HasConstantValue(double from, double to, float* value);
    bool CalculateSlopeBetweenPoints(int i, int j, double& slope);
    bool GetPivotPoint(int index, double& time, double& fraction);
    bool GetPivotPoint(CTrackEnvelopePoint* a, CTrackEnvelopePoint* b, double& time, double& fraction);
    bool FillPointValuesAtTime(double t, CTrackEnvelopePoint* newPoint, CTrackEnvelopePoint* leftPoint);
    double TranslateValueToDiscreteValue(double x) const;
    double InvertValue(double x) const;
    int DeleteRedundantPoints(double from, double to, double tolerance, DeletePointCallback callback, void* context);

    // State and settings.
    double GetMinValue() const { return mMinValue; }
    void SetMinValue(double v);
    double GetMaxValue() const { return mMaxValue; }
    void SetMaxValue(double v) { mMaxValue = v; }
    double GetStartValue() const { return mStartValue; }
    void SetStartValue(double v) { mStartValue = v; }
    double Range() const { return mMaxValue - mMinValue; }
    bool IsDefault() const;
    bool HasBeenEdited() const { return mEdited || !IsDefault(); }
    void SetEdited(bool edited) { mEdited = edited; }
    bool IsDiscreteEnvelope() const { return mDiscreteCount > 0; }
    int NumDiscreteValues() const { return mDiscreteCount; }
    void SetNumDiscreteValues(int count) { mDiscreteCount = count; }
    bool IsMuted() const { return mMuted; }
    void SetMuted(bool muted) { mMuted = muted; }
    bool GetCustomFlag() const { return mCustomFlag; }
    void SetCustomFlag(bool flag) { mCustomFlag = flag; }
    double GetLastAutomationValue() const { return mLastAutomationValue; }
    void SetLastAutomationValue(double v) { mLastAutomationValue = v; }
    void ResetLastAutomationValue() { mLastAutomationValue = mMinValue - 1.0; }
    bool IsFirstPointAtTimeZero() const;
    void ValidateEnvelopeTimes() const;
    void UpdateValues();
    void Print() {}

    CLock* GetCriticalSection() { return &mLock; }
    void Lock() { mLock.Lock(); }
    void Unlock() { mLock.Unlock(); }

protected:
    // Evaluation of a discrete envelope: the last point at or before t.
    double StepValueAt(double t) const;
    double ContinuousValueAt(double t);
    bool AllValuesEqual() const;
    void DeletePointAt(int index);
    // Removal bookkeeping: a default envelope that loses points is unedited again.
    void AfterRemoval(bool wasDefault);
    void ThinRange(int a, int b, double tolerance, DeletePointCallback callback, void* context, int& deleted);
    int FirstIndexAfter(double t) const;

    double mLastAutomationValue;
    CLock mLock;
    bool mCustomFlag = false;
    bool mEdited = false;
    double mMaxValue;
    double mMinValue;
    double mStartValue;
    CMegaArrayList mPoints;
    std::int32_t mPointCount = 0;
    bool mIsConstant = false;
    double mConstantValue = 0.0;
    CTrackEnvelopePoint* mCachedPrev = nullptr;
    CTrackEnvelopePoint* mCachedNext = nullptr;
    bool mCachedFlat = false;
    std::int32_t mNextID = 1;
    std::int32_t mDiscreteCount = 0;
    bool mMuted = false;
};
