#include "tonehub/sounds/Mp3BitRates.h"

const DWORD kMpeg1BitRates[14] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
const DWORD kMpeg2XBitRates[13] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160};

namespace
{
const Mp3Preset kPresets[11] = {
    {"IDS_MP3_PRESET_PHONE", kMpegVersion25, 16, 8, 56, 6, 8000, kMp3ModeMono, 1},
    {"IDS_MP3_PRESET_SW", kMpegVersion25, 24, 8, 64, 5, 11025, kMp3ModeMono, 1},
    {"IDS_MP3_PRESET_AM", kMpegVersion2, 32, 16, 128, 5, 16000, kMp3ModeMono, 1},
    {"IDS_MP3_PRESET_FM", kMpegVersion2, 96, 24, 160, 5, 22050, kMp3ModeJointStereo, 2},
    {"IDS_MP3_PRESET_VOICE", kMpegVersion1, 64, 32, 128, 4, 32000, kMp3ModeMono, 1},
    {"IDS_MP3_PRESET_RADIO", kMpegVersion1, 112, 64, 256, 4, 44100, kMp3ModeJointStereo, 2},
    {"IDS_MP3_PRESET_TAPE", kMpegVersion1, 128, 96, 320, 4, 44100, kMp3ModeJointStereo, 2},
    {"IDS_MP3_PRESET_HIFI", kMpegVersion1, 160, 112, 320, 3, 44100, kMp3ModeJointStereo, 2},
    {"IDS_MP3_PRESET_CD", kMpegVersion1, 192, 128, 320, 2, 44100, kMp3ModeStereo, 2},
    {"IDS_MP3_PRESET_STUDIO", kMpegVersion1, 256, 160, 320, 0, 44100, kMp3ModeStereo, 2},
    {"IDS_MP3_PRESET_SUPER", kMpegVersion1, 320, 160, 320, 0, 44100, kMp3ModeStereo, 2},
};

DWORD nearest(const DWORD* t, int n, DWORD v)
{
    if (v >= t[n - 1])
        return t[n - 1];
    if (v <= t[0])
        return t[0];
    for (int i = n - 1; i > 0; --i)
    {
        if (v == t[i])
            return t[i];
        if (v > t[i - 1] && v < t[i])
            return (t[i - 1] + t[i]) / 2 < v ? t[i] : t[i - 1];
    }
    return t[0];
}

void range(const DWORD* t, int n, DWORD& maxRate, DWORD& minRate, DWORD& abr, DWORD& rate)
{
    const DWORD v = rate;
    if (v >= t[n - 1])
    {
        maxRate = t[n - 1];
        minRate = t[n - 2];
        abr = t[n - 1] - 1;
        rate = t[n - 1];
        return;
    }
    if (v <= t[0])
    {
        maxRate = t[1];
        minRate = t[0];
        abr = t[0] + 1;
        rate = t[0];
        return;
    }
    for (int i = 1; i < n; ++i)
    {
        if (v > t[i])
            continue;
        maxRate = t[i];
        minRate = t[i - 1];
        abr = v == t[i] ? v - 1 : v;
        rate = nearest(t, n, v);
        return;
    }
}
}

const Mp3Preset* GetMp3Preset(std::int32_t preset)
{
    if (preset < kMp3FirstPreset || preset > kMp3LastPreset)
        return nullptr;
    return &kPresets[preset - 1];
}

DWORD Mp3SampleRateForVersion(std::int32_t mpegVersion, DWORD sampleRate)
{
    static const DWORD rates[3][3] = {{16000, 22050, 24000}, {32000, 44100, 48000}, {8000, 11025, 12000}};
    const int row = mpegVersion == kMpegVersion2 ? 0 : mpegVersion == kMpegVersion1 ? 1 : 2;
    for (DWORD r : rates[row])
        if (r == sampleRate)
            return r;
    return rates[row][1];
}

DWORD FindMostNaturalMPEG1BitRate(DWORD kbits)
{
    return nearest(kMpeg1BitRates, 14, kbits);
}

DWORD FindMostNaturalMPEG2XBitRate(DWORD kbits)
{
    return nearest(kMpeg2XBitRates, 13, kbits);
}

void FindMostNaturalMPEG1BitRates(DWORD& maxBitRate, DWORD& minBitRate, DWORD& abrBitRate, DWORD& bitRate)
{
    range(kMpeg1BitRates, 14, maxBitRate, minBitRate, abrBitRate, bitRate);
}

void FindMostNaturalMPEG2XBitRates(DWORD& maxBitRate, DWORD& minBitRate, DWORD& abrBitRate, DWORD& bitRate)
{
    range(kMpeg2XBitRates, 13, maxBitRate, minBitRate, abrBitRate, bitRate);
}
