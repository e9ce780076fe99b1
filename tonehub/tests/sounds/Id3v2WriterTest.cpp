// The frame-list ID3 version 2 writer: tags reserved in new MP3 files, filled
// from music information records, written in place or by rewriting the file,
// and checked with id3v2, eyeD3 and ffmpeg.
#include "TestEnv.h"
#include "fileutil/CFileObj.h"
#include "tonehub/sounds/CID3v2.h"
#include "tonehub/sounds/SNDENG_CMusicInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ctime>
#include <string>

namespace
{
bool haveTools()
{
    return pvtest::haveTool("lame") && pvtest::haveTool("ffmpeg") && pvtest::haveTool("id3v2") &&
           pvtest::haveTool("eyeD3");
}

// Plain MP3 audio with no tag.
std::string makeAudio(const std::string& folder)
{
    const std::string mp3 = folder + "/plain.mp3";
    pvtest::run("ffmpeg -v error -f lavfi -i sine=duration=0.5 -f wav - | lame --quiet - '" + mp3 + "'");
    return pvtest::readFile(mp3);
}

// A new MP3 file as the MP3 writer makes it: a reserved tag, then the audio.
std::string newTaggedFile(const std::string& folder, const std::string& audio)
{
    const std::string path = folder + "/song.mp3";
    CFileObj file;
    CID3v2 tag;
    EXPECT_TRUE(tag.NewTag(2048));
    EXPECT_NE(file.Create(path.c_str()), 0);
    EXPECT_TRUE(tag.WriteHeader(&file));
    const std::string zeros(2038, '\0');
    file.Seek(10, 0);
    file.Write(zeros.data(), static_cast<int>(zeros.size()));
    file.Write(audio.data(), static_cast<int>(audio.size()));
    file.Close();
    return path;
}

SNDENG_CMusicInfo record()
{
    SNDENG_CMusicInfo info;
    std::strcpy(info.title, "Title 0123");
    std::strcpy(info.artist, "Artist 012");
    std::strcpy(info.album, "Album 0123");
    info.genreText[0] = 0;
    info.genreIndex = 255;
    info.track = -1;
    info.totalTracks = -1;
    info.year = 0;
    info.comment[0] = 0;
    info.encoder[0] = 0;
    info.copyright[0] = 0;
    return info;
}

// Retags path with info; returns the tag.
bool retag(const std::string& path, const SNDENG_CMusicInfo& info, CID3v2& tag)
{
    CFileObj file;
    if (!file.Open(path.c_str(), 0, 1) || !tag.Read(&file))
        return false;
    tag.Parse();
    tag.PutMusicInfo(&info);
    return tag.Write(&file);
}

std::string frameData(const CFrameHdr* f)
{
    return f == nullptr ? std::string("<none>") : std::string(reinterpret_cast<char*>(f->data), f->dataSize);
}

std::string decodedMd5(const std::string& path)
{
    return pvtest::capture("ffmpeg -v error -i '" + path + "' -f md5 - 2>/dev/null");
}
}

TEST(Id3v2Writer, FillsTheReservedTagOfANewFileInPlace)
{
    if (!haveTools())
        GTEST_SKIP() << "lame, ffmpeg, id3v2 or eyeD3 is not installed";
    pvtest::TempDir dir;
    const std::string audio = makeAudio(dir.path());
    ASSERT_FALSE(audio.empty());
    const std::string path = newTaggedFile(dir.path(), audio);
    const std::string md5 = decodedMd5(path);

    CID3v2 tag;
    {
        CFileObj file;
        ASSERT_NE(file.Open(path.c_str(), 0, 1), 0);
        ASSERT_TRUE(tag.Read(&file));
        EXPECT_EQ(tag.tagSize(), 2048u);
        EXPECT_EQ(tag.GetBytesUsed(), 0u);
        EXPECT_EQ(tag.FrameCount(), 0);
        const SNDENG_CMusicInfo info = record();
        tag.PutMusicInfo(&info);
        ASSERT_TRUE(tag.Write(&file));
    }
    const std::string bytes = pvtest::readFile(path);
    ASSERT_EQ(bytes.size(), 2048 + audio.size());
    EXPECT_EQ(bytes.substr(2048), audio);
    EXPECT_EQ(bytes.substr(0, 10), std::string("ID3\3\0\0\0\0\17\166", 10));

    char year[16];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::snprintf(year, sizeof(year), "%d", local.tm_year + 1900);
    const std::string expected = std::string("TPE1\0\0\0\14\0\0", 10) + std::string("\0Artist 012\0", 12) +
                                 std::string("TALB\0\0\0\14\0\0", 10) + std::string("\0Album 0123\0", 12) +
                                 std::string("TIT2\0\0\0\14\0\0", 10) + std::string("\0Title 0123\0", 12) +
                                 std::string("TYER\0\0\0\5\0\0\0", 11) + year +
                                 std::string("TCON\0\0\0\6\0\0\0(17)\0", 16) +
                                 std::string("TRCK\0\0\0\5\0\0\0001/1\0", 15);
    EXPECT_EQ(bytes.substr(10, expected.size()), expected);
    EXPECT_EQ(bytes.substr(10 + expected.size(), 2048 - 10 - expected.size()),
              std::string(2048 - 10 - expected.size(), '\0'));

    const std::string listing = pvtest::capture("id3v2 -l '" + path + "' 2>&1");
    EXPECT_NE(listing.find("Title 0123"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Artist 012"), std::string::npos) << listing;
    EXPECT_NE(listing.find("1/1"), std::string::npos) << listing;
    EXPECT_EQ(decodedMd5(path), md5);

    // Read back through our own reader into a record.
    CID3v2 back;
    CFileObj file;
    file.FilePath()[0] = 0;
    std::strcpy(file.FilePath(), path.c_str());
    ASSERT_TRUE(back.Read(&file));
    back.Parse();
    SNDENG_CMusicInfo info = record();
    std::memset(info.title, 0, sizeof(info.title));
    info.genreIndex = 0;
    ASSERT_TRUE(back.GetMusicInfo(&info));
    EXPECT_STREQ(info.title, "Title 0123");
    EXPECT_STREQ(info.artist, "Artist 012");
    EXPECT_EQ(info.year, local.tm_year + 1900);
    EXPECT_EQ(info.genreIndex, 17);
    EXPECT_STREQ(info.genreText, "Rock");
    EXPECT_EQ(info.track, 1);
    EXPECT_EQ(info.totalTracks, 1);
}

TEST(Id3v2Writer, RecordFieldsBecomeFrames)
{
    struct Case
    {
        const char* name;
        int year, track, total, genre;
        std::string comment;
        const char* id;
        std::string data;
    };
    const std::string comment(100, 'c');
    const Case cases[] = {
        {"year", 1999, -1, -1, 255, "", "TYER", std::string("\0" "1999\0", 6)},
        {"track alone", 0, 4, -1, 255, "", "TRCK", std::string("\0" "4\0", 3)},
        {"track of total", 0, 4, 12, 255, "", "TRCK", std::string("\0" "4/12\0", 6)},
        {"track 0 keeps 1/1", 0, 0, 12, 255, "", "TRCK", std::string("\0" "1/1\0", 5)},
        {"unknown genre", 0, -1, -1, 200, "", "TCON", std::string("\0(17)\0", 6)},
        {"comment", 0, -1, -1, 255, comment, "COMM", std::string("\0engComments\0", 13) + comment + '\0'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CID3v2 tag;
        ASSERT_TRUE(tag.NewTag(2048));
        SNDENG_CMusicInfo info = record();
        info.year = c.year;
        info.track = c.track;
        info.totalTracks = c.total;
        info.genreIndex = c.genre;
        std::strcpy(info.comment, c.comment.c_str());
        ASSERT_TRUE(tag.PutMusicInfo(&info));
        EXPECT_EQ(frameData(tag.FindFrame(c.id, nullptr)), c.data);
    }
    // No comment, no comment frame; an empty artist empties an existing one.
    CID3v2 tag;
    ASSERT_TRUE(tag.NewTag(2048));
    SNDENG_CMusicInfo info = record();
    tag.PutMusicInfo(&info);
    EXPECT_EQ(tag.FindFrame("COMM", "COM"), nullptr);
    info.artist[0] = 0;
    std::strcpy(info.genreText, "Own Genre");
    tag.PutMusicInfo(&info);
    EXPECT_EQ(tag.FindFrame("TPE1", "TP1")->dataSize, 0);
    EXPECT_EQ(frameData(tag.FindFrame("TCON", nullptr)), std::string("\0Own Genre\0", 11));
    EXPECT_EQ(tag.FrameCount(), 6);
}

TEST(Id3v2Writer, FramesBeyondTheSpaceRewriteTheFile)
{
    if (!haveTools())
        GTEST_SKIP() << "lame, ffmpeg, id3v2 or eyeD3 is not installed";
    pvtest::TempDir dir;
    const std::string audio = makeAudio(dir.path());
    const std::string path = newTaggedFile(dir.path(), audio);
    const std::string md5 = decodedMd5(path);

    SNDENG_CMusicInfo info = record();
    std::string comment(2000, 'k');
    std::strcpy(info.comment, comment.c_str());
    CID3v2 tag;
    ASSERT_TRUE(retag(path, info, tag));
    const std::string bytes = pvtest::readFile(path);
    ASSERT_EQ(bytes.size(), 4096 + audio.size());
    EXPECT_EQ(bytes.substr(4096), audio);
    EXPECT_EQ(bytes.substr(0, 10), std::string("ID3\3\0\0\0\0\37\166", 10));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/song.$$$"));
    EXPECT_EQ(decodedMd5(path), md5);
    const std::string listing = pvtest::capture("eyeD3 --no-color '" + path + "' 2>/dev/null");
    EXPECT_NE(listing.find("kkkkkkkkkk"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Title 0123"), std::string::npos) << listing;

    // Retagging the grown file again fits in place.
    std::strcpy(info.title, "Second");
    CID3v2 again;
    ASSERT_TRUE(retag(path, info, again));
    EXPECT_EQ(pvtest::readFile(path).size(), bytes.size());
    EXPECT_NE(pvtest::capture("id3v2 -l '" + path + "' 2>&1").find("Second"), std::string::npos);
}

TEST(Id3v2Writer, AFailedRewriteLeavesTheFileUntouched)
{
    pvtest::TempDir dir;
    const std::string path = newTaggedFile(dir.path(), std::string(5000, 'a'));
    const std::string before = pvtest::readFile(path);
    // The temporary file's name is taken by a folder.
    ASSERT_EQ(pvtest::run("mkdir '" + dir.path() + "/song.$$$'"), 0);
    SNDENG_CMusicInfo info = record();
    std::strcpy(info.comment, std::string(3000, 'z').c_str());
    CID3v2 tag;
    EXPECT_FALSE(retag(path, info, tag));
    EXPECT_EQ(pvtest::readFile(path), before);
}

TEST(Id3v2Writer, ReadsToolTagsAndKeepsTheirFramesByteForByte)
{
    if (!haveTools())
        GTEST_SKIP() << "lame, ffmpeg, id3v2 or eyeD3 is not installed";
    pvtest::TempDir dir;
    const std::string path = dir.path() + "/tool.mp3";
    pvtest::writeFile(path, makeAudio(dir.path()));
    ASSERT_EQ(pvtest::run("eyeD3 --quiet --to-v2.3 --encoding utf16 -d 2 -t 'Tit\xc3\xa9' -a Art -n 3 -N 9 -Y 2001 -G Jazz '" + path +
                          "' >/dev/null 2>&1"),
              0);
    CID3v2 tag;
    CFileObj file;
    ASSERT_NE(file.Open(path.c_str(), 0, 1), 0);
    ASSERT_TRUE(tag.Read(&file));
    tag.Parse();
    ASSERT_NE(tag.FindFrame("TPOS", nullptr), nullptr);
    const std::string discBytes = frameData(tag.FindFrame("TPOS", nullptr));
    EXPECT_EQ(discBytes[0], '\1');
    SNDENG_CMusicInfo info = record();
    ASSERT_TRUE(tag.GetMusicInfo(&info));
    EXPECT_STREQ(info.artist, "Art");
    EXPECT_EQ(info.track, 3);
    EXPECT_EQ(info.totalTracks, 9);
    EXPECT_EQ(info.genreIndex, 8);

    // Frames the record does not hold (a UTF-16 disc number here) are written back as read.
    SNDENG_CMusicInfo same = info;
    same.year = 2002;
    tag.PutMusicInfo(&same);
    ASSERT_TRUE(tag.Write(&file));
    file.Close();
    CID3v2 back;
    CFileObj again;
    ASSERT_NE(again.Open(path.c_str(), 0, 0), 0);
    ASSERT_TRUE(back.Read(&again));
    back.Parse();
    EXPECT_EQ(frameData(back.FindFrame("TPOS", nullptr)), discBytes);
    const std::string listing = pvtest::capture("eyeD3 --no-color '" + path + "' 2>/dev/null");
    EXPECT_NE(listing.find("2002"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Art"), std::string::npos) << listing;
    EXPECT_NE(listing.find("disc: 2"), std::string::npos) << listing;
}

TEST(Id3v2Writer, SizesFootersAndFrameHelpers)
{
    const struct
    {
        std::uint32_t size;
        int bytes;
        std::string stored;
    } sizes[] = {{2038, 4, std::string("\0\0\17\166", 4)}, {0x0FFFFFFF, 4, "\177\177\177\177"},
                 {129, 3, std::string("\0\1\1\0", 4)}};
    for (const auto& s : sizes)
    {
        std::uint32_t stored = 0;
        CID3v2::EncodeSize(stored, s.size, s.bytes);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(&stored), 4), s.stored);
        std::uint32_t size = 0;
        CID3v2::DecodeSize(size, stored, s.bytes);
        EXPECT_EQ(size, s.size);
    }

    pvtest::TempDir dir;
    const std::string path = dir.path() + "/footer.mp3";
    pvtest::writeFile(path, std::string(100, 'a') + std::string("3DI\4\0\20\0\0\0\0", 10));
    CFileObj file;
    ASSERT_NE(file.Open(path.c_str(), 0, 0), 0);
    CID3v2 tag;
    EXPECT_TRUE(tag.FindTagInFile(&file));
    EXPECT_EQ(tag.TagOffset(), 100);
    pvtest::writeFile(dir.path() + "/none.mp3", std::string(100, 'a'));
    CFileObj none;
    ASSERT_NE(none.Open((dir.path() + "/none.mp3").c_str(), 0, 0), 0);
    EXPECT_FALSE(tag.FindTagInFile(&none));
    EXPECT_EQ(tag.TagOffset(), -1);

    EXPECT_EQ(tag.AddFrame("TIT2", 3, ""), nullptr);
    EXPECT_EQ(tag.AddFrame("TXXX", 3, reinterpret_cast<const std::uint8_t*>("ab"), 0), nullptr);
    EXPECT_EQ(frameData(tag.AddFrame("TXXX", 3, reinterpret_cast<const std::uint8_t*>("ab"), 2)),
              std::string("\0ab", 3));
    EXPECT_EQ(frameData(tag.AddFrame("TRK", 2, 42)), std::string("42\0\0", 4));
    EXPECT_STREQ(tag.FindFrame("XXXX", "TRK")->id, "TRK");
    // More than 4 MiB of tag is refused.
    EXPECT_FALSE(tag.ResizeData(0x400001));
    EXPECT_FALSE(tag.NewTag(0x500000));
}
