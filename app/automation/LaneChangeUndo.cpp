#include "LaneChangeUndo.h"

#include "CTrack.h"
#include "IAutomationLane.h"

void FlushLaneChangeRecords(CTrack& track, const IAutomationLane& lane, std::vector<TEnvPointChange>& records)
{
    const TAutomationTarget target = track.CurrentTargetOf(&lane);
    const int laneIndex = track.FindAutomationLaneIndex(lane.GetLaneID());
    const int tapPoint = target.type == kAutoSend ? track.GetSendLaneTapPoint(laneIndex) : kSendNone;
    for (const TEnvPointChange& change : records)
    {
        if (change.recordKind == TEnvPointChange::kChanged)
            track.AddTargetedPointUndo(change.recordKind, target, lane.GetLaneID(), &change.before, &change.after,
                                       tapPoint, true);
        else if (change.recordKind == TEnvPointChange::kAdded || change.recordKind == TEnvPointChange::kRemoved)
            track.AddTargetedPointUndo(change.recordKind, target, lane.GetLaneID(), &change.after, nullptr,
                                       tapPoint, true);
    }
    records.clear();
}
