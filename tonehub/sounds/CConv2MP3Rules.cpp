// The MP3 writer's format rules: presets, the adjustments after a source, an
// encoder change or user maximums, validation and the format texts.
#include "tonehub/sounds/CConv2MP3.h"

#include "tonehub/sounds/EngineTextFormat.h"
#include "tonehub/sounds/Mp3BitRates.h"

#include "ReaderScan.h"

#include <cstdio>
#include <string>

namespace
{
void setChannelsFromMode(CConv2FileFormat* f)
{
    f->wfx.nChannels = f->channelMode == kMp3ModeMono ? 1 : 2;
}

std::string engineText(const char* key, int limit)
{
    char text[512] = {};
    readers::EngineText(key, text, sizeof(text));
    return std::string(text).substr(0, static_cast<size_t>(limit));
}
} // namespace

bool CConv2MP3::SupportsMpegVersion(std::int32_t version) const
{
    switch (version)
    {
    case kMpegVersion1: return SupportsMPEG1();
    case kMpegVersion2: return SupportsMPEG2();
    case kMpegVersion25: return SupportsMPEG2_5();
    default: return false;
    }
}

bool CConv2MP3::IsPresetUsable(std::int32_t preset) const
{
    const Mp3Preset* row = GetMp3Preset(preset);
    return row != nullptr && SupportsMpegVersion(row->mpegVersion);
}

std::int32_t CConv2MP3::FirstUsablePreset() const
{
    for (std::int32_t p = kMp3FirstPreset; p <= kMp3LastPreset; ++p)
        if (IsPresetUsable(p))
            return p;
    return 0;
}

std::int32_t CConv2MP3::LastUsablePreset() const
{
    for (std::int32_t p = kMp3LastPreset; p >= kMp3FirstPreset; --p)
        if (IsPresetUsable(p))
            return p;
    return 0;
}

void CConv2MP3::GetFormatFromPreset(CConv2FileFormat* target, std::int32_t preset, _tTagTypedef tagType,
                                    _tSoundQualityTypedef quality)
{
    if (target == nullptr)
        return;
    CConv2FileObj::GetFormatFromPreset(target, preset, tagType, quality);
    const Mp3Preset* row = GetMp3Preset(target->preset);
    if (row == nullptr)
        return;
    target->mpegVersion = row->mpegVersion;
    target->bitRate = row->bitRate;
    target->abrBitRate = row->bitRate;
    target->minBitRate = row->minBitRate;
    target->maxBitRate = row->maxBitRate;
    target->vbrQuality = row->vbrQuality;
    target->wfx.nSamplesPerSec = row->sampleRate;
    target->channelMode = row->channelMode;
    target->wfx.nChannels = static_cast<WORD>(row->channels);
    target->variableBitRate = 0;
    target->averageBitRate = 0;
    target->wfx.wBitsPerSample = 16;
    target->CalcBlockAlignNAvgBytesPerSec();
    if ((target->channelMode == kMp3ModeJointStereo && !SupportsJStereo()) ||
        (target->channelMode == kMp3ModeDualChannel && !SupportsDualChannel()))
        target->channelMode = kMp3ModeStereo;
}

void CConv2MP3::MakeMostNaturalFormatCallback(CConv2FileFormat* format, tWAVEFORMATEX*, ACMObject*)
{
    if (format == nullptr)
        return;
    format->channelMode = format->wfx.nChannels == 1 ? kMp3ModeMono : kMp3ModeStereo;
    if (format->tagType > kTagID3v2)
        format->tagType = kTagID3v2;
}

void CConv2MP3::UpdateSettingsAfterEncoderChange(CConv2FileFormat* format)
{
    if (format == nullptr)
        return;
    if ((format->channelMode == kMp3ModeJointStereo && !SupportsJStereo()) ||
        (format->channelMode == kMp3ModeDualChannel && !SupportsDualChannel()))
        format->channelMode = kMp3ModeStereo;
    setChannelsFromMode(format);
    format->wfx.nSamplesPerSec = Mp3SampleRateForVersion(format->mpegVersion, format->wfx.nSamplesPerSec);
    format->CalcBlockAlignNAvgBytesPerSec();
    const std::int32_t first = FirstUsablePreset();
    const std::int32_t last = LastUsablePreset();
    if (first != 0 && format->preset < first)
        format->preset = first;
    if (last != 0 && format->preset > last)
        format->preset = last;
}

void CConv2MP3::UserMaximumsCallback(CConv2FileFormat* format, CConv2FileFormat* maximums)
{
    if (format == nullptr || maximums == nullptr)
        return;
    format->wfx.wBitsPerSample = 16;
    if (maximums->channelMode > format->channelMode)
        format->channelMode = maximums->channelMode;
    setChannelsFromMode(format);
    format->CalcBlockAlignNAvgBytesPerSec();
    if (format->tagType != kTagNone &&
        (maximums->tagType == kTagNone || (maximums->tagType == kTagID3v1 && format->tagType != kTagID3v1)))
        format->tagType = maximums->tagType;
}

bool CConv2MP3::ValidateFormat(CConv2FileFormat* format)
{
    if (format == nullptr || format->wfx.wFormatTag != kFormatTagMp3 || format->tagType < kTagNone ||
        format->tagType > kTagID3v2)
        return false;
    const std::int32_t mode = format->channelMode;
    const bool modeOk = mode == kMp3ModeStereo || mode == kMp3ModeMono ||
                        (mode == kMp3ModeJointStereo && SupportsJStereo()) ||
                        (mode == kMp3ModeDualChannel && SupportsDualChannel());
    if (!modeOk)
        return false;
    if (format->usePreset != 0 && GetMp3Preset(format->preset) == nullptr)
        return false;
    if (!format->ValidateSoundQuality() || format->wfx.cbSize != kConv2FileFormatSettingsSize)
        return false;
    if (!SupportsMpegVersion(format->mpegVersion))
        return false;
    format->wfx.nSamplesPerSec = Mp3SampleRateForVersion(format->mpegVersion, format->wfx.nSamplesPerSec);
    if (!IsPresetUsable(format->preset))
        return false;
    format->wfx.wBitsPerSample = 16;
    setChannelsFromMode(format);
    return format->Validate();
}

void CConv2MP3::FormatText(char* text, int size, CConv2FileFormat* format, bool layer3)
{
    if (text == nullptr || size <= 0)
        return;
    text[0] = 0;
    if (format == nullptr)
        return;
    const char* versionKey = format->mpegVersion == kMpegVersion1   ? "IDS_MPEG1"
                             : format->mpegVersion == kMpegVersion2 ? "IDS_MPEG2"
                                                                    : "IDS_MPEG2_5";
    static const char* const modeKeys[4] = {"IDS_STEREO_CB_ITEM", "IDS_JOINT_STEREO_CB_ITEM",
                                            "IDS_DUAL_CHANNEL_CB_ITEM", "IDS_MONO_CB_ITEM"};
    const std::string version = engineText(versionKey, 31);
    const std::string mode =
        format->channelMode >= 0 && format->channelMode <= 3 ? engineText(modeKeys[format->channelMode], 63) : "";
    char pattern[256];
    char rate[256];
    if (SupportsVBR() && format->variableBitRate != 0)
    {
        if (SupportsABR() && format->averageBitRate != 0)
        {
            EnginePattern("IDS_MP3_FORMAT_TEXT_ABR", "ddd", "ABR %d-%d kbit/s (average %d kbit/s)", pattern,
                          sizeof(pattern));
            std::snprintf(rate, sizeof(rate), pattern, static_cast<int>(format->minBitRate),
                          static_cast<int>(format->maxBitRate), static_cast<int>(format->abrBitRate));
        }
        else
        {
            EnginePattern("IDS_MP3_FORMAT_TEXT_VBR", "ddd", "VBR %d-%d kbit/s (quality %d)", pattern, sizeof(pattern));
            std::snprintf(rate, sizeof(rate), pattern, static_cast<int>(format->minBitRate),
                          static_cast<int>(format->maxBitRate), format->vbrQuality);
        }
    }
    else
    {
        EnginePattern("IDS_MP3_FORMAT_TEXT_CBR", "d", "%d kbit/s", pattern, sizeof(pattern));
        std::snprintf(rate, sizeof(rate), pattern, static_cast<int>(format->bitRate));
    }
    if (layer3)
        EnginePattern("IDS_MP3_FORMAT_LAYER3", "sss", "%s Layer-3, %s, %s", pattern, sizeof(pattern));
    else
        EnginePattern("IDS_MP3_FORMAT_SIMPLE", "sss", "%s, %s, %s", pattern, sizeof(pattern));
    std::snprintf(text, static_cast<size_t>(size), pattern, version.c_str(), rate, mode.c_str());
}

void CConv2MP3::GetTargetFormatStr(char* text, int size, CConv2FileFormat* format)
{
    FormatText(text, size, format, false);
}

void CConv2MP3::GetSettingsStr(char* text, int size, CConv2FileFormat* format)
{
    FormatText(text, size, format, true);
    if (text == nullptr || size <= 0 || format == nullptr)
        return;
    std::string s = text;
    const struct
    {
        bool on;
        const char* key;
    } suffixes[] = {
        {format->variableBitRate != 0 && format->writeVbrHeader != 0 && SupportsVBRXINGHeader(), "IDS_XING_HEADER_SET"},
        {format->privateBit != 0, "IDS_PRIVATE_SET"},
        {format->crc != 0, "IDS_CHECKSUM_SET"},
        {format->original != 0, "IDS_ORIGINAL_SET"},
        {format->copyright != 0, "IDS_COPYRIGHT_SET"},
    };
    for (const auto& suffix : suffixes)
        if (suffix.on)
            s += engineText(suffix.key, 255);
    std::snprintf(text, static_cast<size_t>(size), "%s", s.c_str());
}
