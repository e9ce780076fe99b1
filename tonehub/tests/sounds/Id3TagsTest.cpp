// ID3 version 1 records and the version 2 reader, on tags written by id3v2,
// eyeD3 and ffmpeg and on small hand-made tags.
#include "TestEnv.h"
#include "fileutil/CFileObj.h"
#include "platform/lasterror.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/sounds/CId3Tag.h"
#include "tonehub/sounds/CId3TagV2.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// The engine's string file for genre names. The genre table is built once per
// process, so it is built here, before any test, and the default file restored.
const std::string& genreStringFile()
{
    static pvtest::TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.path() + "/tonehub-strings.ini";
        pvtest::writeFile(p, "ID3_Blues = Blues\nID3_Rock = Rock\nID3_Hip-Hop = Hip-Hop\n");
        return p;
    }();
    return path;
}

class GenreTableEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetEngineStringFilePath(genreStringFile().c_str());
        CId3Tag tag;
        char text[256] = "x";
        tag.genreString(text, 0);
        SetEngineStringFilePath(nullptr);
    }
};
const auto* const gGenreTable = ::testing::AddGlobalTestEnvironment(new GenreTableEnvironment);

struct Record
{
    unsigned char bytes[128] = {};
    Record()
    {
        std::memcpy(bytes, "TAG", 3);
    }
};

// A version 2 tag made by hand: header plus frames, each {id, data}.
std::string v2Tag(int version, std::initializer_list<std::pair<std::string, std::string>> frames)
{
    std::string body;
    for (const auto& [id, data] : frames)
    {
        body += id;
        const std::uint32_t n = static_cast<std::uint32_t>(data.size());
        if (version == 2)
            body += {char(n >> 16), char(n >> 8), char(n)};
        else
            body += {char(n >> 24), char(n >> 16), char(n >> 8), char(n), 0, 0};
        body += data;
    }
    body += std::string(64, '\0');
    const std::uint32_t size = static_cast<std::uint32_t>(body.size());
    std::string tag = "ID3";
    tag += {char(version), 0, 0, char((size >> 21) & 0x7F), char((size >> 14) & 0x7F), char((size >> 7) & 0x7F),
            char(size & 0x7F)};
    return tag + body;
}

bool readTag(const std::string& path, TMusicInfo& music, int* version = nullptr)
{
    CFileObj* file = new CFileObj();
    bool ok = file->Open(path.c_str(), 0, 0) != 0;
    CId3TagV2 tag;
    ok = ok && tag.Read(file, 0) && tag.GetMusicInfo(&music);
    if (version != nullptr)
        *version = tag.GetId3V2Version();
    DeleteRefObject(&file);
    return ok;
}
}

TEST(Id3v1, LoadsBothVersionsAndTrimsFields)
{
    Record r;
    std::memcpy(r.bytes + 3, "Song", 4);
    std::memset(r.bytes + 7, ' ', 26);
    std::memset(r.bytes + 33, ' ', 30);
    std::memcpy(r.bytes + 93, "1999", 4);
    std::memcpy(r.bytes + 97, "note", 4);
    r.bytes[126] = 7;
    r.bytes[127] = 17;
    CId3Tag tag;
    ASSERT_EQ(tag.loadTag(r.bytes), 1);
    EXPECT_STREQ(tag.TitleString(), "Song");
    EXPECT_STREQ(tag.ArtistString(), "");
    EXPECT_EQ(tag.getYear(), 1999);
    EXPECT_FLOAT_EQ(tag.getVersion(), 1.1f);
    EXPECT_EQ(tag.getTrackNumber(), 7);
    EXPECT_EQ(tag.getGenreIndex(), 17);

    r.bytes[126] = 200;
    ASSERT_EQ(tag.loadTag(r.bytes), 1);
    EXPECT_EQ(tag.getTrackNumber(), -56);

    // Byte 125 not zero: version 1.0, and bytes 125 and 126 belong to the comment.
    r.bytes[125] = 'x';
    r.bytes[126] = 'y';
    std::memset(r.bytes + 101, ' ', 24);
    ASSERT_EQ(tag.loadTag(r.bytes), 1);
    EXPECT_FLOAT_EQ(tag.getVersion(), 1.0f);
    EXPECT_EQ(tag.getTrackNumber(), -1);
    char comment[31];
    tag.getComment(comment);
    EXPECT_EQ(std::string(comment), "note" + std::string(24, ' ') + "xy");

    std::memcpy(r.bytes + 93, "    ", 4);
    ASSERT_EQ(tag.loadTag(r.bytes), 1);
    EXPECT_EQ(tag.getYear(), 0);

    unsigned char other[128] = {'T', 'A', 'X'};
    EXPECT_EQ(tag.loadTag(other), 0);
    EXPECT_STREQ(tag.TitleString(), "Song");
}

TEST(Id3v1, SavesRecordsThatId3v2ToolReads)
{
    if (!pvtest::haveTool("id3v2") || !pvtest::haveTool("lame"))
        GTEST_SKIP() << "id3v2 or lame is not installed";
    CId3Tag tag;
    tag.setTitle("A Title");
    tag.setArtist("An Artist");
    tag.setAlbum("An Album");
    tag.setYear(999);
    tag.setTrackNumber(12);
    tag.setComment("hello");
    tag.setGenreIndex(17);
    unsigned char record[128];
    ASSERT_EQ(tag.saveTag(record), 1);
    EXPECT_EQ(std::memcmp(record + 93, "999\0", 4), 0);
    EXPECT_EQ(record[125], 0);
    EXPECT_EQ(record[126], 12);

    CId3Tag empty;
    empty.setTrackNumber(100);
    EXPECT_EQ(empty.getTrackNumber(), -1);
    unsigned char blank[128];
    empty.saveTag(blank);
    EXPECT_EQ(std::memcmp(blank + 93, "    ", 4), 0);
    EXPECT_EQ(blank[126], 0);

    pvtest::TempDir dir;
    const std::string mp3 = dir.path() + "/t.mp3";
    ASSERT_EQ(pvtest::run("ffmpeg -v error -f lavfi -i sine=duration=0.2 -f wav - | lame --quiet - '" + mp3 + "'"),
              0);
    pvtest::writeFile(mp3, pvtest::readFile(mp3) + std::string(reinterpret_cast<char*>(record), 128));
    const std::string listing = pvtest::capture("id3v2 -l '" + mp3 + "'");
    EXPECT_NE(listing.find("A Title"), std::string::npos) << listing;
    EXPECT_NE(listing.find("An Artist"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Track: 12"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Rock (17)"), std::string::npos) << listing;
}

TEST(Id3v1, GenreNames)
{
    struct Case
    {
        const char* text;
        int index;
    };
    for (const Case& c : {Case{"blues", 0}, Case{"ROCK", 17}, Case{"Nothing", 255}})
    {
        CId3Tag tag;
        char text[256];
        std::strcpy(text, c.text);
        tag.genreString(text, 0);
        EXPECT_EQ(tag.getGenreIndex(), c.index) << c.text;
    }
    CId3Tag tag;
    tag.setGenreIndex(17);
    char name[256];
    SetEngineStringFilePath(genreStringFile().c_str());
    tag.genreString(name, 1);
    SetEngineStringFilePath(nullptr);
    EXPECT_STREQ(name, "Rock");
    EXPECT_STREQ(CId3Tag::genreKey(127), "ID3_Drum_&_Bass");
    EXPECT_STREQ(CId3Tag::genreKey(200), "ID3_not_supported");

    EXPECT_EQ(GetGenreIndexFromString("  hip-hop "), 7);
    EXPECT_EQ(GetGenreIndexFromString("Bebop"), 85);
    EXPECT_EQ(GetGenreIndexFromString("Goa"), 255);
    EXPECT_EQ(GetGenreIndexFromString("   "), 255);
}

TEST(Id3v2, ReadsTagsWrittenByTheTools)
{
    if (!pvtest::haveTool("id3v2") || !pvtest::haveTool("eyeD3") || !pvtest::haveTool("lame"))
        GTEST_SKIP() << "id3v2, eyeD3 or lame is not installed";
    pvtest::TempDir dir;
    const std::string src = dir.path() + "/src.mp3";
    ASSERT_EQ(pvtest::run("ffmpeg -v error -f lavfi -i sine=duration=0.3 -f wav - | lame --quiet - '" + src + "'"),
              0);
    struct Case
    {
        const char* name;
        std::string command;
        int version;
        bool hasYear;     // eyeD3 writes no "TYER" here; 2.4 dates are "TDRC"
        bool hasComment;  // ffmpeg writes its comment as "TXXX"
    };
    const std::string title = "Title \xC3\xA9t\xC3\xA9";  // UTF-8, written as UTF-16 or Latin-1 by the tools
    const Case cases[] = {
        {"id3v2", "id3v2 -2 -t '" + title + "' -a Artist -A Album -y 2014 -T 3/12 -g 17 -c 'a comment'", 3, true, true},
        {"eyed3-23", "eyeD3 -Q --to-v2.3 -t '" + title + "' -a Artist -A Album -Y 2014 -n 3 -N 12 -G Rock "
                     "-c 'a comment'",
         3, false, true},
        {"eyed3-24", "eyeD3 -Q --to-v2.4 -t '" + title + "' -a Artist -A Album -Y 2014 -n 3 -N 12 -G Rock "
                     "-c 'a comment'",
         4, false, true},
        {"ffmpeg-3", "", 3, true, false},
        {"ffmpeg-4", "", 4, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string mp3 = dir.path() + "/" + c.name + ".mp3";
        if (c.command.empty())
            ASSERT_EQ(pvtest::run("ffmpeg -v error -y -i '" + src + "' -c copy -id3v2_version " +
                                  std::to_string(c.version) + " -metadata title='" + title +
                                  "' -metadata artist=Artist -metadata album=Album -metadata date=2014 "
                                  "-metadata track=3/12 -metadata genre=Rock -metadata comment='a comment' '" +
                                  mp3 + "'"),
                      0);
        else
        {
            pvtest::writeFile(mp3, pvtest::readFile(src));
            ASSERT_EQ(pvtest::run(c.command + " '" + mp3 + "' >/dev/null 2>&1"), 0);
        }
        TMusicInfo music;
        int version = 0;
        ASSERT_TRUE(readTag(mp3, music, &version));
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(title, music.title);
        EXPECT_STREQ(music.artist, "Artist");
        EXPECT_STREQ(music.album, "Album");
        EXPECT_EQ(music.track, 3);
        EXPECT_EQ(music.totalTracks, 12);
        EXPECT_EQ(music.genreIndex, 17);
        EXPECT_STREQ(music.comment, c.hasComment ? "a comment" : "");
        EXPECT_EQ(music.year, c.hasYear ? 2014 : 0);
    }
}

TEST(Id3v2, FrameRules)
{
    pvtest::TempDir dir;
    const std::string path = dir.path() + "/t.mp3";
    const std::string e0("\0", 1);
    struct Case
    {
        const char* name;
        std::string tag;
        int year, track, total, genre;
        const char* genreText;
        const char* comment;
    };
    const Case cases[] = {
        {"year 0999", v2Tag(3, {{"TYER", e0 + "0999"}}), 0, -1, -1, 255, "", ""},
        {"track 3/120", v2Tag(3, {{"TRCK", e0 + "3/120"}}), 0, 3, -1, 255, "", ""},
        {"track 0", v2Tag(3, {{"TRCK", e0 + "0"}}), 0, -1, -1, 255, "", ""},
        {"genre (17)", v2Tag(3, {{"TCON", e0 + "(17)"}}), 0, -1, -1, 17, "(17)", ""},
        {"genre text", v2Tag(3, {{"TCON", e0 + "Swampy"}}), 0, -1, -1, 255, "Swampy", ""},
        {"comments deu then eng",
         v2Tag(3, {{"COMM", e0 + "deu" + e0 + "Deutsch"}, {"COMM", e0 + "eng" + e0 + "English"}}), 0, -1, -1, 255,
         "", "English"},
        {"comments eng then deu",
         v2Tag(3, {{"COMM", e0 + "eng" + e0 + "English"}, {"COMM", e0 + "deu" + e0 + "Deutsch"}}), 0, -1, -1, 255,
         "", "English"},
        {"description only", v2Tag(3, {{"COMM", e0 + "eng" + "Note" + e0}}), 0, -1, -1, 255, "", "Note"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pvtest::writeFile(path, c.tag + "audio");
        TMusicInfo music;
        ASSERT_TRUE(readTag(path, music));
        EXPECT_EQ(music.year, c.year);
        EXPECT_EQ(music.track, c.track);
        EXPECT_EQ(music.totalTracks, c.total);
        EXPECT_EQ(music.genreIndex, c.genre);
        EXPECT_STREQ(music.genreText, c.genreText);
        EXPECT_STREQ(music.comment, c.comment);
    }

    // Version 2.2 frames.
    pvtest::writeFile(path, v2Tag(2, {{"TT2", e0 + "Old"}}));
    TMusicInfo music;
    ASSERT_TRUE(readTag(path, music));
    EXPECT_STREQ(music.title, "Old");

    // A frame running past the tag fails with the tag code; fields read before stay.
    std::string broken = v2Tag(3, {{"TIT2", e0 + "Kept"}, {"TALB", e0 + "x"}});
    broken[10 + 10 + 5 + 7] = 0x7F;  // the second frame's size
    pvtest::writeFile(path, broken);
    TMusicInfo partial;
    EXPECT_FALSE(readTag(path, partial));
    EXPECT_EQ(GetLastError(), 0x20000110u);
    EXPECT_STREQ(partial.title, "Kept");

    // A size field claiming 256 MB in a small file holds no more than the file has.
    std::string huge = v2Tag(3, {{"TIT2", e0 + "Big"}});
    for (int i = 6; i < 10; ++i)
        huge[i] = 0x7F;
    pvtest::writeFile(path, huge);
    CFileObj* file = new CFileObj();
    ASSERT_NE(file->Open(path.c_str(), 0, 0), 0);
    CId3TagV2 tag;
    EXPECT_FALSE(tag.Read(file, 0));
    EXPECT_LE(tag.DataSize(), 4096u);
    DeleteRefObject(&file);
}

TEST(Id3v2, RebuildsAndWritesATagThatToolsRead)
{
    if (!pvtest::haveTool("eyeD3") || !pvtest::haveTool("lame"))
        GTEST_SKIP() << "eyeD3 or lame is not installed";
    pvtest::TempDir dir;
    const std::string mp3 = dir.path() + "/w.mp3";
    ASSERT_EQ(pvtest::run("ffmpeg -v error -f lavfi -i sine=duration=0.3 -f wav - | lame --quiet - '" + mp3 + "'"),
              0);
    ASSERT_EQ(pvtest::run("id3v2 -2 -t Short '" + mp3 + "' >/dev/null 2>&1"), 0);
    const std::string before = pvtest::readFile(mp3);

    CFileObj* file = new CFileObj();
    ASSERT_NE(file->Open(mp3.c_str(), 0, 1), 0);
    CId3TagV2 tag;
    ASSERT_TRUE(tag.Read(file, 0));
    const std::uint32_t oldSize = tag.DataSize();
    TMusicInfo music;
    std::strcpy(music.artist, "Only Artist");
    music.year = 2020;
    ASSERT_TRUE(tag.UpdateFromMusicInfo(&music));
    EXPECT_EQ(std::memcmp(tag.Data(), "TPE1", 4), 0);
    EXPECT_EQ(std::memcmp(tag.Data() + 10 + 1 + 11, "TYER", 4), 0);
    // A long title grows the tag past its old size: the audio moves behind it.
    const std::string longTitle(5000, 'x');
    ASSERT_TRUE(tag.UpdateTitle(longTitle.c_str(), true));
    EXPECT_GT(tag.DataSize(), oldSize);
    ASSERT_TRUE(tag.Write(file));
    DeleteRefObject(&file);

    const std::string after = pvtest::readFile(mp3);
    const std::string audioBefore = before.substr(10 + oldSize);
    ASSERT_GE(after.size(), 10 + tag.DataSize() + audioBefore.size());
    EXPECT_TRUE(after.compare(10 + tag.DataSize(), std::string::npos, audioBefore) == 0);
    const std::string listing = pvtest::capture("eyeD3 --no-color '" + mp3 + "' 2>/dev/null");
    EXPECT_NE(listing.find("Only Artist"), std::string::npos) << listing;
    EXPECT_NE(listing.find("xxxxxxxxxx"), std::string::npos) << listing;
    TMusicInfo back;
    ASSERT_TRUE(readTag(mp3, back));
    EXPECT_EQ(back.year, 2020);
    // Texts are kept to 1023 characters.
    EXPECT_EQ(std::string(back.title), longTitle.substr(0, 1023));
}
