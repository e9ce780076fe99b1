// Music information records: the track-list record of version 8 (offsets and
// round trip), the older versions, and the conversions to and from TMusicInfo.
#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "tonehub/sounds/SNDENG_CMusicInfo.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr DWORD kList = MakeChunkID('c', 'd', 't', 'r');

// Writes the record into one chunk and gives back the chunk's bytes.
std::vector<BYTE> written(SNDENG_CMusicInfo& info)
{
    auto* stream = new CMemObj();
    stream->Create();
    {
        CRIFF writer;
        writer.Create(stream, MakeChunkID('c', 'd', 's', 's'));
        writer.StartWriteStream(kList);
        EXPECT_TRUE(info.Write(&writer, kCBSVersion8));
        writer.EndWriteStream();
    }
    std::vector<BYTE> bytes(static_cast<size_t>(stream->Size()));
    stream->Seek(0, 0);
    stream->Read(bytes.data(), static_cast<int>(bytes.size()));
    DeleteRefObject(&stream);
    return std::vector<BYTE>(bytes.begin() + 20, bytes.end());
}

bool readBack(const std::vector<BYTE>& record, SNDENG_CMusicInfo& info, TCBSVersion version)
{
    auto* stream = new CMemObj();
    stream->Create();
    {
        CRIFF writer;
        writer.Create(stream, MakeChunkID('c', 'd', 's', 's'));
        writer.WriteSubChunk(kList, record.data(), static_cast<DWORD>(record.size()));
    }
    stream->Seek(0, 0);
    CRIFF reader;
    _chunkInfo header;
    reader.Open(stream, &header);
    reader.SeekWithinCurrentChunk(0);
    const bool ok = info.Read(&reader, version);
    reader.Close();
    DeleteRefObject(&stream);
    return ok;
}

template <typename T>
T at(const std::vector<BYTE>& bytes, size_t offset)
{
    T v;
    std::memcpy(&v, &bytes[offset], sizeof(T));
    return v;
}
}

TEST(MusicInfo, DefaultsAndRecordLayout)
{
    TMusicInfo plain;
    EXPECT_EQ(plain.genreIndex, 255);
    EXPECT_EQ(plain.track, -1);
    EXPECT_EQ(plain.totalTracks, -1);

    SNDENG_CMusicInfo info;
    std::strcpy(info.title, "Title");
    std::strcpy(info.path, "/music/a.wav");
    info.length = 183000;
    info.year = 1999;
    info.sourceFormat.nSamplesPerSec = 44100;
    info.floatValue = 2.5f;
    info.threeBytes[0] = 7;
    const std::vector<BYTE> record = written(info);
    ASSERT_EQ(record.size(), static_cast<size_t>(kMusicInfoRecordSize));
    EXPECT_STREQ(reinterpret_cast<const char*>(&record[0]), "Title");
    EXPECT_EQ(at<std::int32_t>(record, 1536), 0);       // genre index
    EXPECT_EQ(at<std::int32_t>(record, 4612), 1999);    // year
    EXPECT_EQ(at<std::int32_t>(record, 5436), -1);      // track
    EXPECT_STREQ(reinterpret_cast<const char*>(&record[5453]), "/music/a.wav");
    EXPECT_EQ(at<std::uint32_t>(record, 6109 + 4), 44100u);
    EXPECT_EQ(at<std::int32_t>(record, 6135), 183000);  // length
    EXPECT_EQ(at<std::int32_t>(record, 6143), 183000);  // end value takes the length
    EXPECT_EQ(at<std::int32_t>(record, 6151), 183000);  // second end value
    EXPECT_EQ(at<double>(record, 6181), -1.5);
    EXPECT_EQ(at<double>(record, 6189), 3.0);
    EXPECT_EQ(at<float>(record, 6302), 2.5f);
    EXPECT_EQ(record[6315], 7);
    EXPECT_EQ(record[6317], 1);
    EXPECT_EQ(at<std::int32_t>(record, 6338), 0);

    SNDENG_CMusicInfo back;
    ASSERT_TRUE(readBack(record, back, kCBSVersion8));
    EXPECT_STREQ(back.title, "Title");
    EXPECT_EQ(back.length, 183000);
    EXPECT_EQ(back.endValue, 183000);
    EXPECT_EQ(back.floatValue, 2.5f);
    EXPECT_EQ(written(back), record);
}

TEST(MusicInfo, MetaPresetAndVersions)
{
    SNDENG_CMusicInfo info;
    info.metaPresetLength = 12; // no block: written as 0
    std::vector<BYTE> record = written(info);
    EXPECT_EQ(at<std::int32_t>(record, 6338), 0);
    EXPECT_EQ(info.metaPresetLength, 0);

    SNDENG_CMusicInfo withPreset;
    withPreset.metaPreset = static_cast<std::uint8_t*>(std::calloc(6, 1));
    std::memcpy(withPreset.metaPreset, "abcdef", 6);
    withPreset.metaPresetLength = 6;
    record = written(withPreset);
    ASSERT_EQ(record.size(), static_cast<size_t>(kMusicInfoRecordSize + 6));
    SNDENG_CMusicInfo back;
    ASSERT_TRUE(readBack(record, back, kCBSVersion8));
    ASSERT_EQ(back.metaPresetLength, 6);
    EXPECT_EQ(std::memcmp(back.metaPreset, "abcdef", 6), 0);

    // Version 7 stops after the three values: the later fields keep their defaults.
    std::vector<BYTE> seven(record.begin(), record.begin() + 6294);
    SNDENG_CMusicInfo v7;
    ASSERT_TRUE(readBack(seven, v7, kCBSVersion7));
    EXPECT_EQ(v7.floatValue, 1.0f);
    EXPECT_EQ(v7.threeBytes[2], 1);

    SNDENG_CMusicInfo v9;
    EXPECT_FALSE(readBack(record, v9, static_cast<TCBSVersion>(9)));
    // A record that ends early is not a record.
    std::vector<BYTE> cut(record.begin(), record.begin() + 3000);
    SNDENG_CMusicInfo shortRecord;
    EXPECT_FALSE(readBack(cut, shortRecord, kCBSVersion8));
    // An impossible preset length is refused without allocating it.
    std::vector<BYTE> bad = written(info);
    const std::int32_t huge = 0x7FFFFFFF;
    std::memcpy(&bad[6338], &huge, 4);
    SNDENG_CMusicInfo refused;
    EXPECT_FALSE(readBack(bad, refused, kCBSVersion8));
}

TEST(MusicInfo, OldVersionTwoAndThree)
{
    // Version 3: path, format text, 8 bytes, five 1024-byte texts, encoder
    // text, copyright, CD identifier, ...
    std::vector<BYTE> v3;
    auto text = [&](const std::string& s, size_t size) {
        std::vector<BYTE> field(size, 0);
        std::memcpy(field.data(), s.data(), std::min(s.size(), size));
        v3.insert(v3.end(), field.begin(), field.end());
    };
    auto i32 = [&](std::int32_t v) {
        const auto* p = reinterpret_cast<const BYTE*>(&v);
        v3.insert(v3.end(), p, p + 4);
    };
    text("/a.wav", 260);
    text("PCM", 128);
    text("", 8);
    text(std::string(600, 'T'), 1024);
    text("Artist", 1024);
    text("Album", 1024);
    text("Rock", 1024);
    text("Comment", 1024);
    text(std::string(400, 'E'), 1024);
    text("(c)", 1024);
    text("", 804);
    i32(0);     // CD identifier length
    i32(2001);  // year
    i32(0);     // discarded
    i32(5);     // copyrighted
    i32(0);     // original
    i32(17);    // genre
    i32(3);     // track
    i32(12);    // total
    i32(0);     // tag size
    i32(1);     // tag type
    text("", 18 + 2);
    i32(1);     // CD quality
    i32(5000);  // length
    i32(1234);  // file size
    text("second", 512);
    text("", 8);
    for (int i = 0; i < 4; ++i)
        i32(0);
    text("", 8);
    for (int i = 0; i < 3; ++i)
        i32(0);
    for (int i = 0; i < 5; ++i)
        i32(1);
    SNDENG_CMusicInfo info;
    ASSERT_TRUE(readBack(v3, info, kCBSVersion3));
    EXPECT_EQ(std::strlen(info.title), 255u);
    EXPECT_EQ(std::strlen(info.encoder), 255u);
    EXPECT_STREQ(info.artist, "Artist");
    EXPECT_STREQ(info.copyright, "(c)");
    EXPECT_EQ(info.year, 2001);
    EXPECT_EQ(info.copyrighted, 1);
    EXPECT_EQ(info.genreIndex, 17);
    EXPECT_EQ(info.track, 3);
    EXPECT_EQ(info.totalTracks, 12);
    EXPECT_EQ(info.cdQuality, 1);
    EXPECT_EQ(info.length, 5000);
    EXPECT_EQ(info.fileSize, 1234);
    EXPECT_STREQ(info.secondText, "second");
    EXPECT_EQ(info.keepInfoB, 1);
    EXPECT_EQ(info.keepInfoA, 0);
}

TEST(MusicInfo, ConversionsWithTMusicInfo)
{
    TMusicInfo plain;
    std::memset(plain.title, 'x', 1023);
    plain.copyrighted = 5;
    plain.original = 0;
    plain.cdIdentifierLength = 30;
    plain.year = 1988;
    SNDENG_CMusicInfo info;
    info = plain;
    EXPECT_EQ(std::strlen(info.title), 255u);
    EXPECT_EQ(info.copyrighted, 1);
    EXPECT_EQ(info.cdIdentifierLength, 0);
    EXPECT_EQ(info.year, 1988);

    info.cdIdentifierLength = 44;
    TMusicInfo back;
    info.CopyToTMusicInfo(back);
    EXPECT_EQ(back.copyrighted, 1);
    EXPECT_EQ(back.cdIdentifierLength, 0);
    EXPECT_EQ(std::strlen(back.title), 255u);

    SNDENG_CMusicInfo keep;
    keep.keepInfoA = 1;
    keep.carried[1] = 1;
    SNDENG_CMusicInfo other;
    std::strcpy(other.title, "Other");
    other.keepInfoB = 1;
    keep = other;
    EXPECT_STREQ(keep.title, "Other");
    EXPECT_EQ(keep.keepInfoA, 1);
    EXPECT_EQ(keep.carried[1], 1);
    EXPECT_EQ(keep.keepInfoB, 1);
}
