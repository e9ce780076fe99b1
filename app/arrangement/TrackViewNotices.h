// Records of the notifications a track's views and the engine send the track
// besides the click, resize and move records of ResizeMoveHelper.h.
#pragma once

#include <cstdint>

class CAudioEffect;
class CTrack;

// 1015: the boundary between a track and its lanes is dragged.
struct TrackLaneDragNotice
{
    std::int32_t change = 0;
    bool finished = false;
};

// 1184, 1185: an effect's parameter changed.
struct EffectValueNotice
{
    CAudioEffect* effect = nullptr;
    std::int32_t parameter = 0;
    float value = 0.0f;
};

// 1095: a controller moved (MIDI learn); id 700000 + lane id.
struct ControllerValueNotice
{
    std::int32_t id = 0;
    double value = 0.0;
};

// 1010, 1011: a slider went down (1) or up (0).
struct SliderPressNotice
{
    std::uint8_t pressed = 0;
};

// 1137, 1138 and 1139 carry TrackVolumeNotice, TrackPanNotice and TrackSendNotice (CPCMAudTrack.h).

// 1151: a track was selected or deselected.
struct TrackSelectedNotice
{
    std::int32_t trackNumber = 0;
    std::int32_t selected = 0;
};
