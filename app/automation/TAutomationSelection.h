// The time ranges selected on automation lanes, possibly on several lanes of
// several tracks. A range names its lane by track id and lane id, never by
// pointer, so it survives re-ordering; the points inside are captured copies.
// Ranges whose track or lane has gone are skipped by every operation.
#pragma once

#include "TrackTypes.h"

#include "tonehub/tempo/CTrackEnvelope.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CTrack;
class IAutomationLane;

struct TAutomationSelRange
{
    std::int32_t trackOrdinal = 0;
    std::int32_t laneOrdinal = 0;
    std::int32_t trackID = -1;
    std::int32_t laneID = -1;
    double start = 0.0; // ms; a whole-lane range has 0 and -1
    double end = 0.0;
    double minValue = 0.0;
    double maxValue = 1.0;
    double startValue = 0.0;
    double endValue = 0.0;
    std::int32_t kind = 0;
    std::int32_t effectIndex = 0;
    std::int32_t paramIndex = 0;
    double minValue2 = 0.0;
    double maxValue2 = 1.0;
    bool fromRectangleTop = true;
    bool wholeLane = false;
    bool active = true;
    std::vector<CTrackEnvelopePoint> points;
    bool startPointAdded = false;
    bool endPointAdded = false;
    bool temporary = false;

    TAutomationTarget Target() const { return {kind, effectIndex, paramIndex}; }
};

class TAutomationSelection
{
public:
    static constexpr double kEmptyStart = 1e11;

    TAutomationSelection() = default;
    TAutomationSelection(const TAutomationSelection& other) { *this = other; }
    TAutomationSelection& operator=(const TAutomationSelection& other);
    ~TAutomationSelection() = default;

    void Clear();
    void RemoveTemporaryRanges();
    void CaptureValues();
    // Selects the envelopes of the lanes under a rectangle: left and right
    // are times (ms), top and bottom positions in the track list. Whole-lane
    // mode takes every lane of the track at trackFilter (every track when
    // it is negative) regardless of the rectangle.
    void SelectInRectangle(double left, int top, double right, int bottom, bool clearFirst, bool wholeLanes,
                           std::int32_t trackFilter, bool temporary);

    bool IsPointSelected(const CTrack& track, const IAutomationLane& lane, std::int32_t pointID);
    std::vector<std::int32_t> GetSelectedPointIDs(const CTrack& track, const IAutomationLane& lane);
    int CountRangesOnLane(const CTrack& track, const IAutomationLane& lane) const;
    bool GetRangeOnLane(const CTrack& track, const IAutomationLane& lane, int n, double& start, double& end) const;
    std::vector<std::pair<double, double>> GetRangesForLane(const CTrack& track, const IAutomationLane& lane) const;

    // Removes every point not selected from the ranges' lanes (with undo).
    bool CropToSelection();
    // Deletes the selected points (ids above 0; a point at time 0 goes back
    // to the envelope's start value), with undo.
    bool DeleteSelectedPoints();
    void DeactivateAll();
    void AddOrRemoveSpan(CTrack& track, IAutomationLane& lane, double from, double to, bool remove);

    int GetRangeCount() const { return static_cast<int>(ranges.size()); }
    TAutomationSelRange* GetRange(int index) const;
    // Appends a range (taken over) and widens start and end.
    void AddRange(std::unique_ptr<TAutomationSelRange> range);
    bool AreValuesCaptured() const { return valuesCaptured; }
    double GetStart() const { return start; }
    double GetEnd() const { return end; }

    bool wholeLanes = false;
    std::int32_t trackFilter = -1;

private:
    struct TRangeLane
    {
        CTrack* track = nullptr;
        IAutomationLane* lane = nullptr;
        CTrackEnvelope* envelope = nullptr;
    };
    static TRangeLane FindRangeLane(const TAutomationSelRange& range);
    static bool IsOnLane(const TAutomationSelRange& range, const CTrack& track, const IAutomationLane& lane);
    void Widen(const TAutomationSelRange& range);
    void RecomputeSpan();
    static void Repaint(const TAutomationSelRange& range);

    std::vector<std::unique_ptr<TAutomationSelRange>> ranges;
    bool valuesCaptured = false;
    double start = kEmptyStart;
    double end = 0.0;
};
