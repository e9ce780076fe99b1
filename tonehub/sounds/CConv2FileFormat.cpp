#include "tonehub/sounds/CConv2FileFormat.h"

#include "fileutil/CRegKey.h"
#include "fileutil/Log.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/SampleFormat.h"

#include <cstddef>
#include <cstring>

static_assert(offsetof(CConv2FileFormat, conversionType) == 20);
static_assert(offsetof(CConv2FileFormat, extendedFormatTag) == 24);
static_assert(offsetof(CConv2FileFormat, soundQuality) == 28);
static_assert(offsetof(CConv2FileFormat, vbrQuality) == 100);
static_assert(offsetof(CConv2FileFormat, compressionQuality) == 124);

namespace
{
struct ConversionRow
{
    WORD tag;
    std::int32_t defaultPreset;
    std::int32_t defaultQuality;
    std::int32_t qualityMap[5];
};

constexpr ConversionRow kConversionTable[] = {
    {WAVE_FORMAT_PCM, 2, 1, {0, 1, 2, 0, 0}},
    {kFormatTagMp3, 9, 2, {3, 2, 2, 3, 0}},
    {kFormatTagWma, 7, 3, {3, 2, 2, 3, 0}},
    {kFormatTagOgg, 5, 2, {2, 2, 2, 2, 0}},
    {kFormatTagFlac, 2, 1, {0, 1, 2, 0, 0}},
};

const ConversionRow* rowFor(_tFileConversionTypedef type)
{
    return type < kConvNone ? &kConversionTable[type] : nullptr;
}

// Reads a 32-bit registry value into field when it exists.
template <class T>
bool readValue(CRegKey* key, const char* name, T& field)
{
    if (key->SubKeyExists(name) == 0)
        return false;
    field = static_cast<T>(key->GetKeyNum(name));
    return true;
}

template <class T>
void writeValue(CRegKey* key, const char* name, T value)
{
    key->SetKeyNum(name, static_cast<DWORD>(value));
}
} // namespace

_tFileConversionTypedef GetFileConversionTypeFromFormatTag(WORD formatTag)
{
    if (formatTag == WAVE_FORMAT_IEEE_FLOAT)
        return kConvWav;
    for (std::size_t i = 0; i < std::size(kConversionTable); ++i)
        if (kConversionTable[i].tag == formatTag)
            return static_cast<_tFileConversionTypedef>(i);
    return kConvNone;
}

WORD FormatTagForConversionType(_tFileConversionTypedef type)
{
    const ConversionRow* row = rowFor(type);
    return row != nullptr ? row->tag : 0;
}

std::int32_t DefaultPresetForConversionType(_tFileConversionTypedef type)
{
    const ConversionRow* row = rowFor(type);
    return row != nullptr ? row->defaultPreset : 0;
}

std::int32_t DefaultQualityForConversionType(_tFileConversionTypedef type)
{
    const ConversionRow* row = rowFor(type);
    return row != nullptr ? row->defaultQuality : 0;
}

std::int32_t MapSoundQuality(_tFileConversionTypedef type, std::int32_t quality)
{
    const ConversionRow* row = rowFor(type);
    if (row == nullptr)
        return quality;
    if (quality < 0 || quality > 4)
        return row->defaultQuality;
    return row->qualityMap[quality];
}

bool ValidateConversionQuality(std::int32_t* quality, _tFileConversionTypedef type)
{
    if (quality == nullptr || rowFor(type) == nullptr)
        return false;
    const std::int32_t mapped = MapSoundQuality(type, *quality);
    const bool valid = mapped == *quality && *quality >= 0 && *quality <= 4;
    *quality = mapped;
    return valid;
}

CConv2FileFormat::CConv2FileFormat() : CConv2FileFormat(WAVE_FORMAT_PCM) {}

CConv2FileFormat::CConv2FileFormat(WORD formatTag)
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    CDQualitySettings(formatTag);
}

void CConv2FileFormat::CDQualitySettings(WORD formatTag)
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    const auto type = GetFileConversionTypeFromFormatTag(formatTag);
    wfx.wFormatTag = formatTag;
    conversionType = type;
    wfx.nChannels = 2;
    wfx.nSamplesPerSec = 44100;
    wfx.wBitsPerSample = 16;
    wfx.nBlockAlign = 4;
    wfx.nAvgBytesPerSec = 176400;
    wfx.cbSize = kConv2FileFormatSettingsSize;
    bitRate = 192;
    tagType = kTagID3v2;
    mpegVersion = 1;
    channelMode = 0;
    minBitRate = 128;
    maxBitRate = 320;
    if (formatTag == kFormatTagOgg)
    {
        variableBitRate = 1;
        vbrQuality = 60;
        spareBitRate1 = 128;
        spareBitRate2 = 192;
        preset = 0;
        usePreset = 0;
        soundQuality = DefaultQualityForConversionType(type);
        tagType = kTagVorbisComments;
    }
    else
    {
        variableBitRate = 0;
        writeVbrHeader = 1;
        vbrQuality = 2;
        abrBitRate = 192;
        noBitReservoir = 0;
        usePreset = 1;
        preset = DefaultPresetForConversionType(type);
        soundQuality = DefaultQualityForConversionType(type);
        if (formatTag == WAVE_FORMAT_PCM)
            tagType = kTagRiffInfo;
        else if (formatTag == kFormatTagWma)
            tagType = kTagWmaAttributes;
        else if (formatTag == kFormatTagFlac)
        {
            tagType = kTagFlacMetadata;
            compressionQuality = 5;
        }
    }
    extendedFormatTag = 0;
}

void CConv2FileFormat::SetFormatTag(WORD formatTag)
{
    wfx.wFormatTag = formatTag;
    conversionType = GetFileConversionTypeFromFormatTag(formatTag);
}

void CConv2FileFormat::SetSoundQuality(std::int32_t quality)
{
    soundQuality = MapSoundQuality(static_cast<_tFileConversionTypedef>(conversionType), quality);
}

bool CConv2FileFormat::ValidateSoundQuality()
{
    return ValidateConversionQuality(&soundQuality, static_cast<_tFileConversionTypedef>(conversionType));
}

void CConv2FileFormat::CalcBlockAlignNAvgBytesPerSec()
{
    wfx.nBlockAlign = static_cast<WORD>(wfx.wBitsPerSample * wfx.nChannels / 8);
    wfx.nAvgBytesPerSec = static_cast<DWORD>(wfx.nBlockAlign) * wfx.nSamplesPerSec;
}

bool CConv2FileFormat::Validate()
{
    const bool ok = ValidateFormat(&wfx, wfx.wFormatTag) != 0;
    wfx.cbSize = kConv2FileFormatSettingsSize;
    return ok;
}

bool CConv2FileFormat::ValidateEx(CConv2FileObj* writer)
{
    const bool ok = writer != nullptr ? writer->ValidateFormat(this) : Validate();
    wfx.cbSize = kConv2FileFormatSettingsSize;
    return ok;
}

void CConv2FileFormat::Copy(const CConv2FileFormat* source, CConv2FileObj* writer, WORD formatTag)
{
    if (source != nullptr && source != this)
        std::memcpy(static_cast<void*>(this), source, sizeof(*this));
    if (formatTag != 0)
        SetFormatTag(formatTag);
    if (writer != nullptr)
        writer->ValidateFormat(this);
    else
        ValidateFormat(&wfx, wfx.wFormatTag);
    wfx.cbSize = kConv2FileFormatSettingsSize;
}

void CConv2FileFormat::SetFromWaveFormatEx_C2FFUseOnly(const tWAVEFORMATEX* format, WORD formatTag)
{
    if (format == nullptr)
        return;
    wfx = *format;
    if (formatTag != 0)
        SetFormatTag(formatTag);
    ValidateFormat(&wfx, wfx.wFormatTag);
}

void CConv2FileFormat::SetFromWaveFormatEx(tWAVEFORMATEX* format, CConv2FileObj* writer, WORD formatTag)
{
    if (format == nullptr)
        return;
    if (format->wFormatTag == WAVE_FORMAT_IEEE_FLOAT && format->wBitsPerSample < 32)
        format->wFormatTag = WAVE_FORMAT_PCM;
    SetFromWaveFormatEx_C2FFUseOnly(format, formatTag);
    wfx.cbSize = kConv2FileFormatSettingsSize;
    usePreset = 0;
    CConv2FileObj* obj = GetConvFObj(writer);
    if (obj != nullptr)
    {
        obj->MakeMostNaturalFormatCallback(this, format, nullptr);
        obj->ValidateFormat(this);
    }
    GetRidOfConvFObj(obj, writer);
    wfx.cbSize = kConv2FileFormatSettingsSize;
}

void CConv2FileFormat::MakeIntoWaveFormatEx(tWAVEFORMATEX* out)
{
    if (out == nullptr)
        return;
    CConv2FileFormat from(*this);
    if (usePreset != 0 && soundQuality == kQualityUserSettings)
    {
        from.CDQualitySettings(wfx.wFormatTag);
        CConv2FileObj* obj = GetConvFObj(nullptr);
        if (obj != nullptr)
            obj->GetFormatFromPreset(&from, preset, static_cast<_tTagTypedef>(tagType),
                                     static_cast<_tSoundQualityTypedef>(soundQuality));
        GetRidOfConvFObj(obj, nullptr);
    }
    std::memcpy(out, &from.wfx, 16);
    ValidateFormat(out, wfx.wFormatTag);
    out->cbSize = 0;
    if (extendedFormatTag != 0)
        out->wFormatTag = extendedFormatTag;
}

void CConv2FileFormat::SmartCopy(WORD formatTag, CConv2FileFormat* user, tWAVEFORMATEX* source,
                                 CConv2FileObj* writer, TMusicInfo* musicInfo, ACMObject* decoder)
{
    if (user == nullptr)
        return;
    CConv2FileObj* obj = GetConvFObj(writer);
    usePreset = user->usePreset;
    const std::int32_t quality = user->soundQuality;
    if (quality == kQualityUserSettings)
    {
        CConv2FileFormat chosen(formatTag != 0 ? formatTag : user->wfx.wFormatTag);
        if (usePreset != 0 && obj != nullptr)
        {
            obj->GetFormatFromPreset(&chosen, user->preset, static_cast<_tTagTypedef>(user->tagType),
                                     static_cast<_tSoundQualityTypedef>(user->soundQuality));
            std::memcpy(static_cast<void*>(this), &chosen, sizeof(*this));
        }
        else if (user != this)
            std::memcpy(static_cast<void*>(this), user, sizeof(*this));
        if (formatTag != 0)
            SetFormatTag(formatTag);
        if (obj != nullptr)
            obj->ValidateFormat(this);
        else
            ValidateFormat(&wfx, wfx.wFormatTag);
        wfx.cbSize = kConv2FileFormatSettingsSize;
    }
    else
    {
        // The user's record may be this one: keep what the steps below read.
        const CConv2FileFormat userCopy(*user);
        if (formatTag == 0)
            formatTag = wfx.wFormatTag;
        SetFormatTag(formatTag);
        if (quality == kQualityDefaultPreset)
        {
            if (obj != nullptr)
                obj->GetFormatFromPreset(this, -1, kTagID3v2, kQualityDefaultPreset);
            tagType = userCopy.tagType;
        }
        else if (quality == kQualityFollowSource || quality == kQualityFollowSourceCapped)
        {
            CConv2FileFormat reference(formatTag);
            if (userCopy.usePreset != 0 && obj != nullptr)
                obj->GetFormatFromPreset(&reference, userCopy.preset, static_cast<_tTagTypedef>(userCopy.tagType),
                                         static_cast<_tSoundQualityTypedef>(userCopy.soundQuality));
            else if (userCopy.usePreset == 0)
                reference = userCopy;
            preset = reference.preset;
            SetSoundQuality(reference.soundQuality);
            if (source != nullptr)
                wfx = *source;
            SetFormatTag(formatTag);
            ValidateFormat(&wfx, wfx.wFormatTag);
            wfx.cbSize = kConv2FileFormatSettingsSize;
            if (decoder != nullptr)
            {
                bitRate = static_cast<DWORD>(decoder->GetBestBitRate() / 1000);
                if (decoder->GetFrequency() > 0 && static_cast<DWORD>(decoder->GetFrequency()) != wfx.nSamplesPerSec)
                {
                    wfx.nSamplesPerSec = static_cast<DWORD>(decoder->GetFrequency());
                    ValidateFormat(&wfx, wfx.wFormatTag);
                    wfx.cbSize = kConv2FileFormatSettingsSize;
                }
            }
            else
                bitRate = 0;
            tagType = musicInfo != nullptr ? musicInfo->tagType : kTagNone;
            if (obj != nullptr)
                obj->MakeMostNaturalFormatCallback(this, source, decoder);
            if (quality == kQualityFollowSourceCapped)
            {
                if (wfx.nChannels > reference.wfx.nChannels)
                    wfx.nChannels = reference.wfx.nChannels;
                if (wfx.nSamplesPerSec > reference.wfx.nSamplesPerSec)
                    wfx.nSamplesPerSec = reference.wfx.nSamplesPerSec;
                if (wfx.wBitsPerSample > reference.wfx.wBitsPerSample)
                    wfx.wBitsPerSample = reference.wfx.wBitsPerSample;
                CalcBlockAlignNAvgBytesPerSec();
                if (obj != nullptr)
                    obj->UserMaximumsCallback(this, &reference);
            }
            if (obj != nullptr)
                obj->ValidateFormat(this);
            wfx.cbSize = kConv2FileFormatSettingsSize;
        }
        privateBit = userCopy.privateBit;
        copyright = userCopy.copyright;
        original = userCopy.original;
        crc = userCopy.crc;
    }
    if (musicInfo != nullptr && musicInfo->copyrighted != 0)
        copyright = musicInfo->copyrighted;
    GetRidOfConvFObj(obj, writer);
}

void CConv2FileFormat::SmartCopy(WORD formatTag, CConv2FileFormat* user, CPCMSound* sound, CConv2FileObj* writer)
{
    if (sound == nullptr)
        return;
    SmartCopy(formatTag, user, sound->Format(), writer, sound->GetMusicInfo(), sound->GetACMObj());
}

CConv2FileObj* CConv2FileFormat::GetConvFObj(CConv2FileObj* writer)
{
    if (writer != nullptr)
        return writer;
    auto type = static_cast<_tFileConversionTypedef>(conversionType);
    if (wfx.wFormatTag == WAVE_FORMAT_IEEE_FLOAT)
        type = kConvWav;
    return NewCConv2FileObj(type, -1);
}

void CConv2FileFormat::GetRidOfConvFObj(CConv2FileObj* obj, CConv2FileObj* given)
{
    if (obj != nullptr && obj != given)
        DeleteRefObject(&obj);
}

bool CConv2FileFormat::ReadPreferences(CRegKey* key)
{
    if (key == nullptr)
        return false;
    DWORD type = kConvNone;
    readValue(key, "FileConversionType", type);
    DWORD channels = 0;
    const bool haveChannels = readValue(key, "ConvertToChannels", channels);
    if (!haveChannels || type > kConvFlac || channels > 2)
    {
        Log("CConv2FileFormat bad channels or conversion type reading prefs!!  Ignoring prefs...reverting to default.");
        return false;
    }
    conversionType = type;
    wfx.nChannels = static_cast<WORD>(channels);
    readValue(key, "ConvertToSndEngPreset", preset);
    readValue(key, "FORMAT_TAG", wfx.wFormatTag);
    if (!readValue(key, "ConvertToUsePreset", usePreset) && preset == 0)
        usePreset = 0;
    if (readValue(key, "ConvertToCDQuality", soundQuality))
        soundQuality = MapSoundQuality(static_cast<_tFileConversionTypedef>(type), soundQuality);
    readValue(key, "ConvertToSamplesPerSec", wfx.nSamplesPerSec);
    readValue(key, "ConvertToBitsPerSample", wfx.wBitsPerSample);
    readValue(key, "ConvertToBitrate", bitRate);
    readValue(key, "ConvertToPrivate", privateBit);
    readValue(key, "ConvertToCopyright", copyright);
    readValue(key, "ConvertToOriginal", original);
    readValue(key, "ConvertToId3TagType", tagType);
    readValue(key, "ConvertToExtendedFormat", extendedFormatTag);
    if (wfx.wFormatTag == kFormatTagMp3)
    {
        readValue(key, "ConvertToCRC", crc);
        readValue(key, "ConvertToMode", channelMode);
        readValue(key, "ConvertToReSampleRate", resampleRate);
        readValue(key, "ConvertToMinBitrate", minBitRate);
        readValue(key, "ConvertToMaxBitrate", maxBitRate);
        readValue(key, "ConvertToMpegVersion", mpegVersion);
        readValue(key, "ConvertToPsyModel", psyModel);
        readValue(key, "ConvertToEmphasis", emphasis);
        readValue(key, "ConvertToEnableVBR", variableBitRate);
        readValue(key, "ConvertToWriteVBRHeader", writeVbrHeader);
        readValue(key, "ConvertToVBRQuality", vbrQuality);
        readValue(key, "ConvertToEnableABR", averageBitRate);
        readValue(key, "ConvertToVbrAbr_bps", abrBitRate);
        readValue(key, "ConvertToNoRes", noBitReservoir);
    }
    else if (wfx.wFormatTag == kFormatTagOgg)
    {
        readValue(key, "ConvertToEnableVBR", variableBitRate);
        readValue(key, "ConvertToVBRQuality", vbrQuality);
        readValue(key, "ConvertToEnableABR", averageBitRate);
    }
    else if (wfx.wFormatTag == kFormatTagFlac)
        readValue(key, "ConvertToCompressionQuality", compressionQuality);
    const bool ok = ValidateFormat(&wfx, wfx.wFormatTag) != 0;
    wfx.cbSize = kConv2FileFormatSettingsSize;
    return ok;
}

void CConv2FileFormat::WritePreferences(CRegKey* key)
{
    if (key == nullptr)
        return;
    writeValue(key, "ConvertToCDQuality", soundQuality);
    writeValue(key, "FileConversionType", conversionType);
    writeValue(key, "FORMAT_TAG", wfx.wFormatTag);
    writeValue(key, "ConvertToSndEngPreset", preset);
    writeValue(key, "ConvertToUsePreset", usePreset);
    writeValue(key, "ConvertToChannels", wfx.nChannels);
    writeValue(key, "ConvertToSamplesPerSec", wfx.nSamplesPerSec);
    writeValue(key, "ConvertToBitsPerSample", wfx.wBitsPerSample);
    writeValue(key, "ConvertToBitrate", bitRate);
    writeValue(key, "ConvertToPrivate", privateBit);
    writeValue(key, "ConvertToCopyright", copyright);
    writeValue(key, "ConvertToOriginal", original);
    writeValue(key, "ConvertToId3TagType", tagType);
    writeValue(key, "ConvertToExtendedFormat", extendedFormatTag);
    if (wfx.wFormatTag == kFormatTagMp3)
    {
        writeValue(key, "ConvertToCRC", crc);
        writeValue(key, "ConvertToMode", channelMode);
        writeValue(key, "ConvertToReSampleRate", resampleRate);
        writeValue(key, "ConvertToMinBitrate", minBitRate);
        writeValue(key, "ConvertToMaxBitrate", maxBitRate);
        writeValue(key, "ConvertToMpegVersion", mpegVersion);
        writeValue(key, "ConvertToPsyModel", psyModel);
        writeValue(key, "ConvertToEmphasis", emphasis);
        writeValue(key, "ConvertToEnableVBR", variableBitRate);
        writeValue(key, "ConvertToWriteVBRHeader", writeVbrHeader);
        writeValue(key, "ConvertToVBRQuality", vbrQuality);
        writeValue(key, "ConvertToEnableABR", averageBitRate);
        writeValue(key, "ConvertToVbrAbr_bps", abrBitRate);
        writeValue(key, "ConvertToNoRes", noBitReservoir);
    }
    else if (wfx.wFormatTag == kFormatTagOgg)
    {
        writeValue(key, "ConvertToEnableVBR", variableBitRate);
        writeValue(key, "ConvertToVBRQuality", vbrQuality);
        writeValue(key, "ConvertToEnableABR", averageBitRate);
    }
    else if (wfx.wFormatTag == kFormatTagFlac)
        writeValue(key, "ConvertToCompressionQuality", compressionQuality);
}
