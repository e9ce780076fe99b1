#include "TrackTestSupport.h"

#include "CLane.h"

namespace trackstest
{
void TestClip::SetLaneByIndex(std::int32_t index, bool)
{
    CLane* lane = track != nullptr ? track->GetLane(index) : nullptr;
    laneID = lane != nullptr ? lane->laneID : -1;
}
}
