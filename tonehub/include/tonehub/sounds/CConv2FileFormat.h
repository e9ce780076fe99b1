// The target format of a file writer: a WAVEFORMATEX header followed by every
// encoder setting (128 bytes, copied as a block), with defaults, validation,
// derivation of a target from a source and registry persistence.
#pragma once
#include "platform/wintypes.h"
#include "tonehub/sounds/SoundTypes.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <cstdint>

class ACMObject;
class CConv2FileObj;
class CPCMSound;
class CRegKey;

enum _tFileConversionTypedef : std::uint32_t
{
    kConvWav = 0,
    kConvMp3 = 1,
    kConvWma = 2,
    kConvOgg = 3,
    kConvFlac = 4,
    kConvNone = 5,
};

enum _tSoundQualityTypedef : std::int32_t
{
    kQualityFollowSource = 0,
    kQualityDefaultPreset = 1,
    kQualityUserSettings = 2,
    kQualityFollowSourceCapped = 3,
    kQualityKeep = 4,
};

// Tag kinds beyond those the readers produce (TMusicInfo.h holds 0, 1, 2, 4).
constexpr _tTagTypedef kTagWmaAttributes = static_cast<_tTagTypedef>(3);
constexpr _tTagTypedef kTagVorbisComments = static_cast<_tTagTypedef>(5);
constexpr _tTagTypedef kTagFlacMetadata = static_cast<_tTagTypedef>(6);
constexpr _tTagTypedef kTagKeep = static_cast<_tTagTypedef>(7);

constexpr WORD kFormatTagMp3 = 85;
constexpr WORD kFormatTagWma = 353;
constexpr WORD kFormatTagOgg = 354;
constexpr WORD kFormatTagFlac = 61868;
constexpr WORD kConv2FileFormatSettingsSize = 110;

// The engine's conversion table, one row per conversion type.
_tFileConversionTypedef GetFileConversionTypeFromFormatTag(WORD formatTag);
WORD FormatTagForConversionType(_tFileConversionTypedef type);
std::int32_t DefaultPresetForConversionType(_tFileConversionTypedef type);
std::int32_t DefaultQualityForConversionType(_tFileConversionTypedef type);
// The quality a requested quality becomes for the type; a value outside 0..4
// becomes the type's default quality, and type 5 keeps any value.
std::int32_t MapSoundQuality(_tFileConversionTypedef type, std::int32_t quality);
// True when the type's map sends the quality to itself; otherwise the quality
// is replaced by its mapped value. False for a type above 4.
bool ValidateConversionQuality(std::int32_t* quality, _tFileConversionTypedef type);

#pragma pack(push, 1)
class CConv2FileFormat
{
public:
    CConv2FileFormat();
    explicit CConv2FileFormat(WORD formatTag);

    void CDQualitySettings(WORD formatTag);

    WORD GetFormatTag() const { return wfx.wFormatTag; }
    void SetFormatTag(WORD formatTag);
    WORD GetExtendedFormatTag() const { return extendedFormatTag; }
    void SetExtendedFormatTag(WORD formatTag) { extendedFormatTag = formatTag; }
    std::int32_t GetSoundQuality() const { return soundQuality; }
    void SetSoundQuality(std::int32_t quality);
    bool ValidateSoundQuality();

    void CalcBlockAlignNAvgBytesPerSec();
    bool Validate();
    bool ValidateEx(CConv2FileObj* writer);
    void Copy(const CConv2FileFormat* source, CConv2FileObj* writer, WORD formatTag);
    void SetFromWaveFormatEx(tWAVEFORMATEX* format, CConv2FileObj* writer, WORD formatTag);
    void SetFromWaveFormatEx_C2FFUseOnly(const tWAVEFORMATEX* format, WORD formatTag);
    void MakeIntoWaveFormatEx(tWAVEFORMATEX* out);
    void SmartCopy(WORD formatTag, CConv2FileFormat* user, tWAVEFORMATEX* source, CConv2FileObj* writer,
                   TMusicInfo* musicInfo, ACMObject* decoder);
    void SmartCopy(WORD formatTag, CConv2FileFormat* user, CPCMSound* sound, CConv2FileObj* writer);

    CConv2FileObj* GetConvFObj(CConv2FileObj* writer);
    void GetRidOfConvFObj(CConv2FileObj* obj, CConv2FileObj* given);

    bool ReadPreferences(CRegKey* key);
    void WritePreferences(CRegKey* key);

    // Stored layout: the 18-byte header, then 32-bit fields on 4-byte bounds.
    WAVEFORMATEX wfx;
    WORD pad0;
    DWORD conversionType;
    WORD extendedFormatTag;
    WORD pad1;
    std::int32_t soundQuality;
    std::int32_t preset;
    std::int32_t usePreset;
    DWORD bitRate;
    std::int32_t tagType;
    std::int32_t privateBit;
    std::int32_t copyright;
    std::int32_t original;
    std::int32_t mpegVersion;
    std::int32_t channelMode;
    DWORD minBitRate;
    DWORD maxBitRate;
    DWORD psyModel;
    std::int32_t crc;
    std::int32_t variableBitRate;
    std::int32_t writeVbrHeader;
    DWORD resampleRate;
    DWORD emphasis;
    std::int32_t vbrQuality;
    std::int32_t averageBitRate;
    DWORD abrBitRate;
    std::int32_t noBitReservoir;
    DWORD spareBitRate1;
    DWORD spareBitRate2;
    std::int32_t compressionQuality;
};
#pragma pack(pop)

static_assert(sizeof(CConv2FileFormat) == 18 + kConv2FileFormatSettingsSize);
