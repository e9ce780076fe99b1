// One entry of a track list: the file and tag information of a sound file,
// its format and length, further per-entry values carried as read, and an
// optional meta preset of effects. Stored in track-list files as a packed
// little-endian record (version 8: 6342 bytes and the meta preset's bytes).
#pragma once

#include "platform/wintypes.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <cstdint>
#include <string>

class CRIFF;

// Versions of the track-list record.
enum TCBSVersion : std::int32_t
{
    kCBSVersion0 = 0,
    kCBSVersion1,
    kCBSVersion2,
    kCBSVersion3,
    kCBSVersion4,
    kCBSVersion5,
    kCBSVersion6,
    kCBSVersion7,
    kCBSVersion8,
};

// Bytes of a version-8 record before its meta preset.
constexpr int kMusicInfoRecordSize = 6342;
// Largest meta preset a record may carry.
constexpr std::int32_t kMaxMetaPresetLength = 16 * 1024 * 1024;

class SNDENG_CMusicInfo
{
public:
    SNDENG_CMusicInfo();
    SNDENG_CMusicInfo(const SNDENG_CMusicInfo& other);
    virtual ~SNDENG_CMusicInfo();

    // Defaults; the meta preset pointer and length are cleared without freeing.
    void Initialize();
    // The whole record, with a meta preset of its own.
    void Copy(const SNDENG_CMusicInfo& other);
    // The file and tag information only.
    void CopySlim(const SNDENG_CMusicInfo& other);
    SNDENG_CMusicInfo& operator=(const SNDENG_CMusicInfo& other);
    SNDENG_CMusicInfo& operator=(const TMusicInfo& info);
    void CopyToTMusicInfo(TMusicInfo& info) const;

    // Appends the version-8 record to the writer's open stream (whatever
    // version is asked); false when a write fails.
    bool Write(CRIFF* riff, TCBSVersion version);
    // Reads one record of the version; false for a version above 8, for a
    // record that ends early, or for an impossible meta preset length.
    bool Read(CRIFF* riff, TCBSVersion version);

    // Fields (texts are zero-terminated within their size).
    char title[256];
    char secondText[512];
    char artist[256];
    char album[256];
    char genreText[256];
    std::int32_t genreIndex;
    char comment[2048];
    char copyright[1024];
    char composer[1024];
    std::int32_t year;
    std::int32_t tagSize;
    std::int32_t tagType;
    std::int32_t spareValue;
    std::uint8_t cdIdentifier[804];
    std::int32_t cdIdentifierLength;
    std::int32_t track;
    std::int32_t totalTracks;
    // copyrighted, CD quality, keep-info A, keep-info B, carried 1 to 4, original.
    std::uint8_t copyrighted;
    std::uint8_t cdQuality;
    std::uint8_t keepInfoA;
    std::uint8_t keepInfoB;
    std::uint8_t carried[4];
    std::uint8_t original;
    char path[260];
    std::int32_t fileSize;
    std::uint8_t valueAfterFileSize[8];
    char formatText[128];
    char encoder[256];
    WAVEFORMATEX sourceFormat;
    std::uint8_t valueBeforeLength[8];
    std::int32_t length;
    std::int32_t startValue;
    std::int32_t endValue;
    std::int32_t threeValues[3];
    std::int32_t valueAfterThree;
    std::int32_t secondEndValue;
    std::uint8_t valueAfterLengths[8];
    std::int32_t fourValues[4];
    std::uint8_t twoBytes[2];
    double twoDoubles[2];
    std::uint8_t byteAfterDoubles;
    std::int32_t valueAfterByte;
    std::uint8_t bytes80[80];
    std::int32_t valuesAfter80[2];
    std::int32_t valuesBeforeFloat[2];
    float floatValue;
    std::uint8_t byteAfterFloat;
    std::int32_t valueAfterFloatByte;
    std::uint8_t threeBytes[3];
    std::uint8_t bytes16[16];
    std::uint8_t* metaPreset;
    std::int32_t metaPresetLength;

private:
    static bool _readString(CRIFF* riff, char* dest, int fieldSize, int readSize);
    static bool _writeString(CRIFF* riff, const char* text, int size);
    static bool _readOldBool(CRIFF* riff, std::uint8_t* dest);
    static bool _wasteBytes(CRIFF* riff, int count);
    static bool _ansiToUnicode(const char* text, std::u16string& out);
    static bool _unicodeToAnsi(const char16_t* text, std::string& out);

    void CopyMetaPreset(const SNDENG_CMusicInfo& other);
    void FreeMetaPreset();
    bool ReadVersion8Prefix(CRIFF* riff, TCBSVersion version);
    bool ReadVersion3Or2(CRIFF* riff, TCBSVersion version);
};
