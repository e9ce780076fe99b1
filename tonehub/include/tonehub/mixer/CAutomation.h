// One automated effect parameter of a track: the effect, the parameter and
// the envelope (owned by the record).
#pragma once

#include <cstdint>

class CAudioEffectV2;
class CTrackEnvelope;

using AutomationEffectType = std::int32_t;

struct CAutomation
{
    CAudioEffectV2* effect = nullptr;
    std::uint32_t parameter = 0;
    CTrackEnvelope* envelope = nullptr;
    AutomationEffectType type = 0;
};
