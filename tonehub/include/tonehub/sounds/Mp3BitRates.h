// MPEG audio layer 3 tables: the bit rates (kbit/s) of MPEG-1 and of MPEG-2 /
// MPEG-2.5, the sample rates of each version, the writer's presets, and the
// nearest-value rules that keep a target record on legal values.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

// MPEG version values as the target record holds them.
constexpr std::int32_t kMpegVersion2 = 0;
constexpr std::int32_t kMpegVersion1 = 1;
constexpr std::int32_t kMpegVersion25 = 2;

// Channel modes.
constexpr std::int32_t kMp3ModeStereo = 0;
constexpr std::int32_t kMp3ModeJointStereo = 1;
constexpr std::int32_t kMp3ModeDualChannel = 2;
constexpr std::int32_t kMp3ModeMono = 3;

extern const DWORD kMpeg1BitRates[14];
extern const DWORD kMpeg2XBitRates[13];

struct Mp3Preset
{
    const char* nameKey;
    std::int32_t mpegVersion;
    DWORD bitRate;
    DWORD minBitRate;
    DWORD maxBitRate;
    std::int32_t vbrQuality;
    DWORD sampleRate;
    std::int32_t channelMode;
    std::int32_t channels;
};

constexpr std::int32_t kMp3FirstPreset = 1;
constexpr std::int32_t kMp3LastPreset = 11;
constexpr std::int32_t kMp3DefaultPreset = 9;
// The row of preset 1 to 11, null for other numbers.
const Mp3Preset* GetMp3Preset(std::int32_t preset);

// The sample rate itself when the version allows it, else the version's
// fallback (44100, 22050, 11025); versions other than 0 and 1 count as MPEG-2.5.
DWORD Mp3SampleRateForVersion(std::int32_t mpegVersion, DWORD sampleRate);

// The nearest table value; a value at the midpoint of two goes down.
DWORD FindMostNaturalMPEG1BitRate(DWORD kbits);
DWORD FindMostNaturalMPEG2XBitRate(DWORD kbits);
// A variable-bit-rate range around bitRate: all four are set.
void FindMostNaturalMPEG1BitRates(DWORD& maxBitRate, DWORD& minBitRate, DWORD& abrBitRate, DWORD& bitRate);
void FindMostNaturalMPEG2XBitRates(DWORD& maxBitRate, DWORD& minBitRate, DWORD& abrBitRate, DWORD& bitRate);
