// The tempo track's automation: an envelope whose values encode tempo
// (20..400 quarter notes per minute) and whose points can be tethered to the
// tempo events of a TempoMap. After every change its ramps become the map's
// transitionary events, so that the map's conversions follow them.
#pragma once

#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/Observable.h"

#include <cstdint>

class TempoMap;

// Sent with the tempo event's id as data when a marker point sets its event's tempo.
constexpr int kTempoEnvelopeMarkerTempoChanged = 59;

class CTempoTrackEnvelopePoint : public CTrackEnvelopePoint
{
public:
    CTempoTrackEnvelopePoint() = default;
    CTempoTrackEnvelopePoint(const CTempoTrackEnvelopePoint& other) = default;

    using CTrackEnvelopePoint::CopyFrom;
    using CTrackEnvelopePoint::operator==;

    // From a plain point: the base fields, the tempo fields cleared.
    CTempoTrackEnvelopePoint& operator=(const CTrackEnvelopePoint& other) override;
    CTrackEnvelopePoint* Clone() const override;
    ~CTempoTrackEnvelopePoint() override;
    virtual CTempoTrackEnvelopePoint& operator=(const CTempoTrackEnvelopePoint& other);
    virtual bool operator==(const CTempoTrackEnvelopePoint& other) const;
    virtual void CopyFrom(const CTempoTrackEnvelopePoint& other);

    bool IsMarkerPoint = false;    // sits at a tempo event and carries its tempo
    bool IsMarkerEndPoint = false; // sits 1 ms before a tempo event
    std::uint32_t MarkerID = 0;    // the tempo event's ID
    bool IsRamp = false;           // the segment after this marker point may ramp
};

// Stored layout of the tempo envelope chunk (the track envelope's header).
constexpr double kTempoEnvelopeVersion = 10.5;
constexpr int kTempoEnvelopePointSize = 56;
constexpr int kTempoEnvelopeOldPointSize = 48; // before version 10.1: no ramp flag

class TempoEnvelope : public CTrackEnvelope, public Observable
{
public:
    explicit TempoEnvelope(TempoMap* map);
    ~TempoEnvelope() override;
    TempoEnvelope(const TempoEnvelope&) = delete;
    TempoEnvelope& operator=(const TempoEnvelope&) = delete;

    CTrackEnvelopePoint* CreateNewPt() override;
    int Insert(CTrackEnvelopePoint& point) override;
    int Insert(double time, double value, TrackEnvPointLineType lineType, double pivotY, double pivotX,
               int id) override;
    int Edit(CTrackEnvelopePoint& point) override;
    int InsertFromPtr(CTrackEnvelopePoint* point) override;
    bool Remove(double time) override;
    bool RemoveByIndex(int index) override;
    void RemoveAll() override;
    void CopyEnvelope(CTrackEnvelope* other) override;
    void ResetEnvelope() override;
    bool Load(CRIFF* riff, unsigned int& value, DWORD chunkID, int advance) override;
    bool Save(CRIFF* riff, int value, DWORD chunkID) override;

    // As RemoveByIndex; the event's tempo change is cleared only when asked.
    bool RemoveByIndex(int index, bool clearMarker);

    static double TempoFromValue(double value);
    // Clamped to 0..1.
    static double ValueFromTempo(double tempo);

    void GenerateTransitionaryEvents();
    void UpdatePtsForTempoEvent(unsigned markerID, bool generate, bool createMissing);
    void CorrectTempoEnvelopeForFlatLinesForTempoMarkers();
    void CorrectTempoEnvelopeForFlatLinesForTempoMarkersWhenPossibleBeforeThisTime(double time, unsigned markerID);

    int GetTetheredPtForMarker(unsigned markerID, bool endPoint);
    void GetClosestTetheredPts(int index, int& before, int& after);
    bool IsPtTetheredToTempoMarker(int index, bool asMarkerPoint, bool asEndPoint);
    bool IsFlatLineAtTime(double t, bool markersOnly);
    void SetUpdateTempoPointsFlag(bool on) { mUpdateTempoPoints = on; }

    TempoMap* GetTempoMap() const { return mTempoMap; }
    CTempoTrackEnvelopePoint* GetTempoPointAtIndex(int index) const;

private:
    // Removes a point without touching its tempo event (the base removal).
    bool RemoveBase(int index);
    // Clears the tempo change of a marker point's event unless it is the first event.
    void ClearMarkerEvent(const CTrackEnvelopePoint* point);
    // Places a tethered point at time: replaces the point already there through
    // Edit, else inserts it; update tempo points is off meanwhile.
    void PlaceTetheredPoint(CTempoTrackEnvelopePoint& point);

    TempoMap* mTempoMap;
    bool mSuppressTransitions = false;
    bool mUpdateTempoPoints = true;
};
