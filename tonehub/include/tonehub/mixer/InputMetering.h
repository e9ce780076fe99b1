// One input meter of the mixer's input metering.
#pragma once

#include <cstdint>

class AudioMetering;

struct _AudioInputMetering
{
    std::int32_t device = 0;    // input device (ASIO: input channel pair)
    std::int32_t channels = 2;  // armed track's channels, else the device's channel count
    bool armedTrack = false;    // made for an armed track
    AudioMetering* meter = nullptr; // owned
};
