// Hands the change records of an automation lane to its track as undo
// entries, in order, and empties the list.
#pragma once

#include "CAutomationLaneRecorder.h"

#include <vector>

class CTrack;
class IAutomationLane;

void FlushLaneChangeRecords(CTrack& track, const IAutomationLane& lane, std::vector<TEnvPointChange>& records);
