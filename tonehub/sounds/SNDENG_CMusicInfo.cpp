#include "tonehub/sounds/SNDENG_CMusicInfo.h"

#include "fileutil/CRIFF.h"
#include "platform/text.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Little-endian packing of the stored record.
class RecordWriter
{
public:
    void bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        mData.insert(mData.end(), b, b + n);
    }
    void text(const char* t, size_t size)
    {
        const size_t length = strnlen(t, size);
        bytes(t, length);
        mData.insert(mData.end(), size - length, 0);
    }
    void i32(std::int32_t v)
    {
        const auto u = static_cast<std::uint32_t>(v);
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                   static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
        bytes(b, 4);
    }
    void f64(double v)
    {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            mData.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void f32(float v)
    {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        i32(static_cast<std::int32_t>(u));
    }
    void format(const WAVEFORMATEX& f)
    {
        std::uint8_t b[18];
        b[0] = static_cast<std::uint8_t>(f.wFormatTag);
        b[1] = static_cast<std::uint8_t>(f.wFormatTag >> 8);
        b[2] = static_cast<std::uint8_t>(f.nChannels);
        b[3] = static_cast<std::uint8_t>(f.nChannels >> 8);
        for (int i = 0; i < 4; ++i)
        {
            b[4 + i] = static_cast<std::uint8_t>(f.nSamplesPerSec >> (8 * i));
            b[8 + i] = static_cast<std::uint8_t>(f.nAvgBytesPerSec >> (8 * i));
        }
        b[12] = static_cast<std::uint8_t>(f.nBlockAlign);
        b[13] = static_cast<std::uint8_t>(f.nBlockAlign >> 8);
        b[14] = static_cast<std::uint8_t>(f.wBitsPerSample);
        b[15] = static_cast<std::uint8_t>(f.wBitsPerSample >> 8);
        b[16] = static_cast<std::uint8_t>(f.cbSize);
        b[17] = static_cast<std::uint8_t>(f.cbSize >> 8);
        bytes(b, 18);
    }
    const std::vector<std::uint8_t>& data() const { return mData; }

private:
    std::vector<std::uint8_t> mData;
};

// Reads fields in order; remembers whether anything came short.
class RecordReader
{
public:
    explicit RecordReader(CRIFF* riff) : mRiff(riff) {}
    bool ok() const { return mOk; }

    bool bytes(void* p, int n)
    {
        if (n <= 0)
            return true;
        if (!mOk || mRiff->Read(p, n) != n)
        {
            mOk = false;
            std::memset(p, 0, static_cast<size_t>(n));
        }
        return mOk;
    }
    void skip(int n)
    {
        std::vector<std::uint8_t> waste(static_cast<size_t>(n));
        bytes(waste.data(), n);
    }
    // Reads readSize bytes and keeps at most fieldSize - 1 characters.
    void text(char* dest, int fieldSize, int readSize)
    {
        std::vector<char> buffer(static_cast<size_t>(readSize) + 1, 0);
        bytes(buffer.data(), readSize);
        std::memset(dest, 0, static_cast<size_t>(fieldSize));
        const size_t keep = strnlen(buffer.data(), static_cast<size_t>(fieldSize - 1));
        std::memcpy(dest, buffer.data(), keep);
    }
    void text(char* dest, int size) { text(dest, size, size); }
    std::int32_t i32()
    {
        std::uint8_t b[4];
        bytes(b, 4);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                         (static_cast<std::uint32_t>(b[2]) << 16) |
                                         (static_cast<std::uint32_t>(b[3]) << 24));
    }
    void i32(std::int32_t& v) { v = i32(); }
    void oldBool(std::uint8_t& v) { v = i32() != 0 ? 1 : 0; }
    double f64()
    {
        std::uint8_t b[8];
        bytes(b, 8);
        std::uint64_t u = 0;
        for (int i = 7; i >= 0; --i)
            u = (u << 8) | b[i];
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    float f32()
    {
        const auto u = static_cast<std::uint32_t>(i32());
        float v;
        std::memcpy(&v, &u, 4);
        return v;
    }
    void format(WAVEFORMATEX& f)
    {
        std::uint8_t b[18];
        bytes(b, 18);
        f.wFormatTag = static_cast<WORD>(b[0] | (b[1] << 8));
        f.nChannels = static_cast<WORD>(b[2] | (b[3] << 8));
        f.nSamplesPerSec = 0;
        f.nAvgBytesPerSec = 0;
        for (int i = 3; i >= 0; --i)
        {
            f.nSamplesPerSec = (f.nSamplesPerSec << 8) | b[4 + i];
            f.nAvgBytesPerSec = (f.nAvgBytesPerSec << 8) | b[8 + i];
        }
        f.nBlockAlign = static_cast<WORD>(b[12] | (b[13] << 8));
        f.wBitsPerSample = static_cast<WORD>(b[14] | (b[15] << 8));
        f.cbSize = static_cast<WORD>(b[16] | (b[17] << 8));
    }

private:
    CRIFF* mRiff;
    bool mOk = true;
};

template <size_t N>
void copyText(char (&dest)[N], const char* source)
{
    std::memset(dest, 0, N);
    std::memcpy(dest, source, strnlen(source, N - 1));
}
}

SNDENG_CMusicInfo::SNDENG_CMusicInfo()
{
    Initialize();
}

SNDENG_CMusicInfo::SNDENG_CMusicInfo(const SNDENG_CMusicInfo& other)
{
    Initialize();
    Copy(other);
}

SNDENG_CMusicInfo::~SNDENG_CMusicInfo()
{
    FreeMetaPreset();
}

void SNDENG_CMusicInfo::Initialize()
{
    std::memset(title, 0, sizeof(title));
    std::memset(secondText, 0, sizeof(secondText));
    std::memset(artist, 0, sizeof(artist));
    std::memset(album, 0, sizeof(album));
    std::memset(genreText, 0, sizeof(genreText));
    genreIndex = 0;
    std::memset(comment, 0, sizeof(comment));
    std::memset(copyright, 0, sizeof(copyright));
    std::memset(composer, 0, sizeof(composer));
    year = 0;
    tagSize = 0;
    tagType = 0;
    spareValue = 0;
    std::memset(cdIdentifier, 0, sizeof(cdIdentifier));
    cdIdentifierLength = 0;
    track = -1;
    totalTracks = -1;
    copyrighted = cdQuality = keepInfoA = keepInfoB = original = 0;
    std::memset(carried, 0, sizeof(carried));
    std::memset(path, 0, sizeof(path));
    fileSize = 0;
    std::memset(valueAfterFileSize, 0, sizeof(valueAfterFileSize));
    std::memset(formatText, 0, sizeof(formatText));
    std::memset(encoder, 0, sizeof(encoder));
    std::memset(&sourceFormat, 0, sizeof(sourceFormat));
    std::memset(valueBeforeLength, 0, sizeof(valueBeforeLength));
    length = startValue = endValue = 0;
    std::memset(threeValues, 0, sizeof(threeValues));
    valueAfterThree = 0;
    secondEndValue = 0;
    std::memset(valueAfterLengths, 0, sizeof(valueAfterLengths));
    std::memset(fourValues, 0, sizeof(fourValues));
    twoBytes[0] = 0;
    twoBytes[1] = 1;
    twoDoubles[0] = -1.5;
    twoDoubles[1] = 3.0;
    byteAfterDoubles = 0;
    valueAfterByte = 0;
    std::memset(bytes80, 0, sizeof(bytes80));
    std::memset(valuesAfter80, 0, sizeof(valuesAfter80));
    std::memset(valuesBeforeFloat, 0, sizeof(valuesBeforeFloat));
    floatValue = 1.0f;
    byteAfterFloat = 1;
    valueAfterFloatByte = 0;
    threeBytes[0] = 0;
    threeBytes[1] = 0;
    threeBytes[2] = 1;
    std::memset(bytes16, 0, sizeof(bytes16));
    metaPreset = nullptr;
    metaPresetLength = 0;
}

void SNDENG_CMusicInfo::FreeMetaPreset()
{
    std::free(metaPreset);
    metaPreset = nullptr;
    metaPresetLength = 0;
}

void SNDENG_CMusicInfo::CopyMetaPreset(const SNDENG_CMusicInfo& other)
{
    FreeMetaPreset();
    if (other.metaPreset == nullptr || other.metaPresetLength <= 0)
        return;
    metaPreset = static_cast<std::uint8_t*>(std::calloc(static_cast<size_t>(other.metaPresetLength), 1));
    if (metaPreset == nullptr)
        return;
    std::memcpy(metaPreset, other.metaPreset, static_cast<size_t>(other.metaPresetLength));
    metaPresetLength = other.metaPresetLength;
}

void SNDENG_CMusicInfo::Copy(const SNDENG_CMusicInfo& other)
{
    if (this == &other)
        return;
    CopySlim(other);
    std::memcpy(secondText, other.secondText, sizeof(secondText));
    keepInfoA = other.keepInfoA;
    carried[1] = other.carried[1];
    carried[3] = other.carried[3];
    std::memcpy(valueBeforeLength, other.valueBeforeLength, sizeof(valueBeforeLength));
    startValue = other.startValue;
    endValue = other.endValue;
    std::memcpy(threeValues, other.threeValues, sizeof(threeValues));
    valueAfterThree = other.valueAfterThree;
    secondEndValue = other.secondEndValue;
    std::memcpy(valueAfterLengths, other.valueAfterLengths, sizeof(valueAfterLengths));
    std::memcpy(fourValues, other.fourValues, sizeof(fourValues));
    std::memcpy(twoBytes, other.twoBytes, sizeof(twoBytes));
    std::memcpy(twoDoubles, other.twoDoubles, sizeof(twoDoubles));
    byteAfterDoubles = other.byteAfterDoubles;
    valueAfterByte = other.valueAfterByte;
    std::memcpy(bytes80, other.bytes80, sizeof(bytes80));
    std::memcpy(valuesAfter80, other.valuesAfter80, sizeof(valuesAfter80));
    std::memcpy(valuesBeforeFloat, other.valuesBeforeFloat, sizeof(valuesBeforeFloat));
    floatValue = other.floatValue;
    byteAfterFloat = other.byteAfterFloat;
    valueAfterFloatByte = other.valueAfterFloatByte;
    std::memcpy(threeBytes, other.threeBytes, sizeof(threeBytes));
    std::memcpy(bytes16, other.bytes16, sizeof(bytes16));
    CopyMetaPreset(other);
}

void SNDENG_CMusicInfo::CopySlim(const SNDENG_CMusicInfo& other)
{
    if (this == &other)
        return;
    std::memcpy(title, other.title, sizeof(title));
    std::memcpy(artist, other.artist, sizeof(artist));
    std::memcpy(album, other.album, sizeof(album));
    std::memcpy(genreText, other.genreText, sizeof(genreText));
    std::memcpy(composer, other.composer, sizeof(composer));
    genreIndex = other.genreIndex;
    std::memcpy(comment, other.comment, sizeof(comment));
    std::memcpy(copyright, other.copyright, sizeof(copyright));
    year = other.year;
    tagSize = other.tagSize;
    tagType = other.tagType;
    spareValue = other.spareValue;
    std::memcpy(cdIdentifier, other.cdIdentifier, sizeof(cdIdentifier));
    cdIdentifierLength = other.cdIdentifierLength;
    track = other.track;
    totalTracks = other.totalTracks;
    copyrighted = other.copyrighted;
    cdQuality = other.cdQuality;
    keepInfoB = other.keepInfoB;
    carried[0] = other.carried[0];
    carried[2] = other.carried[2];
    original = other.original;
    std::memcpy(path, other.path, sizeof(path));
    fileSize = other.fileSize;
    std::memcpy(valueAfterFileSize, other.valueAfterFileSize, sizeof(valueAfterFileSize));
    std::memcpy(formatText, other.formatText, sizeof(formatText));
    std::memcpy(encoder, other.encoder, sizeof(encoder));
    sourceFormat = other.sourceFormat;
    length = other.length;
}

SNDENG_CMusicInfo& SNDENG_CMusicInfo::operator=(const SNDENG_CMusicInfo& other)
{
    if (this == &other)
        return *this;
    // Keep-info A and carried flags 2 and 4 keep this record's values.
    const std::uint8_t keepA = keepInfoA;
    const std::uint8_t carried2 = carried[1];
    const std::uint8_t carried4 = carried[3];
    Copy(other);
    keepInfoA = keepA;
    carried[1] = carried2;
    carried[3] = carried4;
    return *this;
}

SNDENG_CMusicInfo& SNDENG_CMusicInfo::operator=(const TMusicInfo& info)
{
    copyText(title, info.title);
    copyText(artist, info.artist);
    copyText(album, info.album);
    copyText(genreText, info.genreText);
    copyText(comment, info.comment);
    copyText(encoder, info.encoder);
    copyText(copyright, info.copyright);
    std::memcpy(cdIdentifier, info.cdIdentifier, sizeof(cdIdentifier));
    cdIdentifierLength = 0;
    year = info.year;
    copyrighted = info.copyrighted != 0 ? 1 : 0;
    original = info.original != 0 ? 1 : 0;
    genreIndex = info.genreIndex;
    track = info.track;
    totalTracks = info.totalTracks;
    tagSize = info.tagSize;
    tagType = info.tagType;
    return *this;
}

void SNDENG_CMusicInfo::CopyToTMusicInfo(TMusicInfo& info) const
{
    copyText(info.title, title);
    copyText(info.artist, artist);
    copyText(info.album, album);
    copyText(info.genreText, genreText);
    copyText(info.comment, comment);
    copyText(info.encoder, encoder);
    copyText(info.copyright, copyright);
    std::memcpy(info.cdIdentifier, cdIdentifier, sizeof(info.cdIdentifier));
    info.cdIdentifierLength = 0;
    info.year = year;
    info.copyrighted = copyrighted;
    info.original = original;
    info.genreIndex = genreIndex;
    info.track = track;
    info.totalTracks = totalTracks;
    info.tagSize = tagSize;
    info.tagType = tagType;
}

bool SNDENG_CMusicInfo::Write(CRIFF* riff, TCBSVersion)
{
    if (riff == nullptr)
        return false;
    if (endValue == 0)
    {
        endValue = length;
        secondEndValue = length;
    }
    if (metaPreset == nullptr || metaPresetLength <= 0)
    {
        std::free(metaPreset);
        metaPreset = nullptr;
        metaPresetLength = 0;
    }

    RecordWriter w;
    w.text(title, sizeof(title));
    w.text(secondText, sizeof(secondText));
    w.text(artist, sizeof(artist));
    w.text(album, sizeof(album));
    w.text(genreText, sizeof(genreText));
    w.i32(genreIndex);
    w.text(comment, sizeof(comment));
    w.text(copyright, sizeof(copyright));
    w.i32(year);
    w.i32(tagSize);
    w.i32(tagType);
    w.i32(spareValue);
    w.bytes(cdIdentifier, sizeof(cdIdentifier));
    w.i32(cdIdentifierLength);
    w.i32(track);
    w.i32(totalTracks);
    const std::uint8_t flags[9] = {copyrighted, cdQuality,  keepInfoA,  keepInfoB, carried[0],
                                   carried[1],  carried[2], carried[3], original};
    w.bytes(flags, sizeof(flags));
    w.text(path, sizeof(path));
    w.i32(fileSize);
    w.bytes(valueAfterFileSize, 8);
    w.text(formatText, sizeof(formatText));
    w.text(encoder, sizeof(encoder));
    w.format(sourceFormat);
    w.bytes(valueBeforeLength, 8);
    w.i32(length);
    w.i32(startValue);
    w.i32(endValue);
    w.i32(valueAfterThree);
    w.i32(secondEndValue);
    w.bytes(valueAfterLengths, 8);
    for (std::int32_t v : fourValues)
        w.i32(v);
    w.bytes(twoBytes, 2);
    w.f64(twoDoubles[0]);
    w.f64(twoDoubles[1]);
    w.bytes(&byteAfterDoubles, 1);
    w.i32(valueAfterByte);
    w.bytes(bytes80, sizeof(bytes80));
    for (std::int32_t v : threeValues)
        w.i32(v);
    w.i32(valuesBeforeFloat[0]);
    w.i32(valuesBeforeFloat[1]);
    w.f32(floatValue);
    w.bytes(&byteAfterFloat, 1);
    w.i32(valueAfterFloatByte);
    w.i32(valuesAfter80[0]);
    w.bytes(threeBytes, 3);
    w.i32(valuesAfter80[1]);
    w.bytes(bytes16, sizeof(bytes16));
    w.i32(metaPresetLength);
    if (metaPresetLength > 0)
        w.bytes(metaPreset, static_cast<size_t>(metaPresetLength));

    const auto& data = w.data();
    return riff->WriteStreamData(data.data(), static_cast<int>(data.size())) == static_cast<int>(data.size());
}

bool SNDENG_CMusicInfo::Read(CRIFF* riff, TCBSVersion version)
{
    if (riff == nullptr || version > kCBSVersion8 || version < kCBSVersion0)
        return false;
    FreeMetaPreset();
    Initialize();
    if (version == kCBSVersion2 || version == kCBSVersion3)
        return ReadVersion3Or2(riff, version);
    return ReadVersion8Prefix(riff, version);
}

bool SNDENG_CMusicInfo::ReadVersion8Prefix(CRIFF* riff, TCBSVersion version)
{
    RecordReader r(riff);
    r.text(title, sizeof(title));
    r.text(secondText, sizeof(secondText));
    r.text(artist, sizeof(artist));
    r.text(album, sizeof(album));
    r.text(genreText, sizeof(genreText));
    r.i32(genreIndex);
    r.text(comment, sizeof(comment));
    r.text(copyright, sizeof(copyright));
    r.i32(year);
    r.i32(tagSize);
    r.i32(tagType);
    r.i32(spareValue);
    r.bytes(cdIdentifier, sizeof(cdIdentifier));
    r.i32(cdIdentifierLength);
    r.i32(track);
    r.i32(totalTracks);
    std::uint8_t flags[9];
    r.bytes(flags, 9);
    copyrighted = flags[0];
    cdQuality = flags[1];
    keepInfoA = flags[2];
    keepInfoB = flags[3];
    std::memcpy(carried, flags + 4, 4);
    original = flags[8];
    r.text(path, sizeof(path));
    r.i32(fileSize);
    r.bytes(valueAfterFileSize, 8);
    if (version == kCBSVersion4)
        std::memset(valueAfterFileSize, 0, 8);
    r.text(formatText, sizeof(formatText));
    r.text(encoder, sizeof(encoder));
    r.format(sourceFormat);
    r.bytes(valueBeforeLength, 8);
    r.i32(length);
    r.i32(startValue);
    r.i32(endValue);
    r.i32(valueAfterThree);
    r.i32(secondEndValue);
    r.bytes(valueAfterLengths, 8);
    for (std::int32_t& v : fourValues)
        r.i32(v);
    if (version >= kCBSVersion4 && version <= kCBSVersion6)
        return r.ok();

    r.bytes(twoBytes, 2);
    twoDoubles[0] = r.f64();
    twoDoubles[1] = r.f64();
    r.bytes(&byteAfterDoubles, 1);
    r.i32(valueAfterByte);
    r.bytes(bytes80, sizeof(bytes80));
    for (std::int32_t& v : threeValues)
        r.i32(v);
    if (version == kCBSVersion7)
        return r.ok();

    r.i32(valuesBeforeFloat[0]);
    r.i32(valuesBeforeFloat[1]);
    floatValue = r.f32();
    r.bytes(&byteAfterFloat, 1);
    r.i32(valueAfterFloatByte);
    r.i32(valuesAfter80[0]);
    r.bytes(threeBytes, 3);
    r.i32(valuesAfter80[1]);
    r.bytes(bytes16, sizeof(bytes16));
    const std::int32_t presetLength = r.i32();
    if (!r.ok())
        return false;
    if (presetLength < 0 || presetLength > kMaxMetaPresetLength)
        return false;
    if (presetLength >= 1)
    {
        metaPreset = static_cast<std::uint8_t*>(std::calloc(static_cast<size_t>(presetLength), 1));
        if (metaPreset == nullptr)
            return false;
        metaPresetLength = presetLength;
        r.bytes(metaPreset, presetLength);
    }
    return r.ok();
}

bool SNDENG_CMusicInfo::ReadVersion3Or2(CRIFF* riff, TCBSVersion version)
{
    RecordReader r(riff);
    r.text(path, sizeof(path));
    r.text(formatText, sizeof(formatText));
    r.skip(8);
    std::memset(valueAfterFileSize, 0, 8);
    r.text(title, sizeof(title), 1024);
    r.text(artist, sizeof(artist), 1024);
    r.text(album, sizeof(album), 1024);
    r.text(genreText, sizeof(genreText), 1024);
    r.text(comment, sizeof(comment), 1024);
    if (version == kCBSVersion3)
    {
        r.text(encoder, sizeof(encoder), 1024);
        r.text(copyright, sizeof(copyright), 1024);
        r.bytes(cdIdentifier, sizeof(cdIdentifier));
        r.i32(cdIdentifierLength);
        r.i32(year);
        r.skip(4);
        r.oldBool(copyrighted);
        r.oldBool(original);
        r.i32(genreIndex);
        r.i32(track);
        r.i32(totalTracks);
        r.i32(tagSize);
        r.i32(tagType);
    }
    else
    {
        r.i32(year);
        r.oldBool(copyrighted);
        r.i32(genreIndex);
    }
    r.format(sourceFormat);
    r.skip(2);
    r.oldBool(cdQuality);
    r.i32(length);
    r.i32(fileSize);
    r.text(secondText, sizeof(secondText));
    r.bytes(valueBeforeLength, 8);
    r.i32(startValue);
    r.i32(endValue);
    r.i32(valueAfterThree);
    r.i32(secondEndValue);
    r.bytes(valueAfterLengths, 8);
    r.i32(fourValues[0]);
    r.i32(fourValues[1]);
    r.i32(fourValues[2]);
    r.oldBool(keepInfoB);
    for (std::uint8_t& flag : carried)
        r.oldBool(flag);

    keepInfoA = 0;
    spareValue = 0;
    fourValues[3] = 0;
    if (version == kCBSVersion2)
    {
        std::memset(encoder, 0, sizeof(encoder));
        std::memset(copyright, 0, sizeof(copyright));
        std::memset(cdIdentifier, 0, sizeof(cdIdentifier));
        cdIdentifierLength = 0;
        original = 0;
        tagSize = 0;
        tagType = 0;
        track = -1;
        totalTracks = -1;
    }
    return r.ok();
}

bool SNDENG_CMusicInfo::_readString(CRIFF* riff, char* dest, int fieldSize, int readSize)
{
    RecordReader r(riff);
    r.text(dest, fieldSize, readSize);
    return r.ok();
}

bool SNDENG_CMusicInfo::_writeString(CRIFF* riff, const char* text, int size)
{
    RecordWriter w;
    w.text(text, static_cast<size_t>(size));
    return riff->WriteStreamData(w.data().data(), size) == size;
}

bool SNDENG_CMusicInfo::_readOldBool(CRIFF* riff, std::uint8_t* dest)
{
    RecordReader r(riff);
    r.oldBool(*dest);
    return r.ok();
}

bool SNDENG_CMusicInfo::_wasteBytes(CRIFF* riff, int count)
{
    RecordReader r(riff);
    r.skip(count);
    return r.ok();
}

bool SNDENG_CMusicInfo::_ansiToUnicode(const char* text, std::u16string& out)
{
    out.clear();
    if (text == nullptr)
        return true;
    out = pv::ToUtf16(text);
    return true;
}

bool SNDENG_CMusicInfo::_unicodeToAnsi(const char16_t* text, std::string& out)
{
    out.clear();
    if (text == nullptr)
        return true;
    out = pv::FromUtf16(text);
    return true;
}
