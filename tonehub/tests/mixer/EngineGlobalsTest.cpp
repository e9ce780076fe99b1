#include "tonehub/mixer/EngineGlobals.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/sounds/EngineTempFolder.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
void touch(const std::string& path)
{
    fs::create_directories(fs::path(path).parent_path());
    pvtest::writeFile(path, "x");
}

// Sets a file's modification time to a local date and time.
void setLocalTime(const std::string& path, int year, int month, int day, int hour, int minute)
{
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_isdst = -1;
    const std::time_t t = std::mktime(&when);
    const timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}
} // namespace

TEST(EngineTempFolder, CleaningRemovesOnlyTheEnginesFilesAndNeverFollowsLinks)
{
    pvtest::IsolatedHome home;
    const std::string root = home.path() + "/snd/";
    const std::string outside = home.path() + "/outside/";
    // The engine's derived files in mirrored folders, in any letter case.
    for (const char* name : {"C/Music/a.mpk", "C/Music/a.isk", "C/Music/a.mbt", "C/Music/a.beatmap", "C/Music/B.MPK",
                             "D/x.tmp", "D/y.tmpwav", "D/z.tmpmp3", "D/deep/er/w.ipk", "top.tmpogg"})
        touch(root + name);
    touch(root + "C/Music/keep.wav");   // not the engine's: stays, so its folder stays
    touch(outside + "target.mpk");      // reached only through links
    touch(outside + "folder/victim.mpk");
    touch(home.path() + "/beside.mpk"); // next to the folder (its "..")
    fs::create_symlink(outside + "target.mpk", root + "link.mpk");
    fs::create_symlink(outside + "folder", root + "D/linked");
    fs::create_symlink(outside + "folder", root + "linked.tmp");

    EXPECT_EQ(CleanZeTempDirectory(root.c_str(), 0, nullptr), 0); // keep.wav's folder stays

    const struct
    {
        std::string path;
        bool exists;
    } after[] = {
        {root + "C/Music/keep.wav", true},   {root + "C/Music/a.mpk", false},   {root + "C/Music/B.MPK", false},
        {root + "C/Music/a.beatmap", false}, {root + "D", true},                {root + "D/x.tmp", false},
        {root + "D/deep", false},            {root + "top.tmpogg", false},      {outside + "target.mpk", true},
        {outside + "folder/victim.mpk", true}, {home.path() + "/beside.mpk", true}, {root, true},
    };
    for (const auto& a : after)
        EXPECT_EQ(fs::exists(a.path), a.exists) << a.path;
    // Links go by their own names; what they point to stays.
    EXPECT_FALSE(fs::is_symlink(root + "link.mpk"));
    EXPECT_FALSE(fs::is_symlink(root + "linked.tmp"));
    EXPECT_TRUE(fs::is_symlink(root + "D/linked")); // no engine extension: it stays, and so does D

    // Without anything foreign the whole tree goes and the folder itself stays.
    fs::remove(root + "C/Music/keep.wav");
    fs::remove(root + "D/linked");
    touch(root + "E/F/g.isk");
    EXPECT_EQ(CleanZeTempDirectory(root.c_str(), 0, nullptr), 1);
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_TRUE(fs::is_empty(root));
    EXPECT_TRUE(fs::exists(outside + "folder/victim.mpk"));

    // A folder named with ".." and a backslash works; a missing one fails.
    touch(root + "H/i.mbt");
    const std::string dotted = root + "H/../H\\";
    EXPECT_EQ(CleanZeTempDirectory(dotted.c_str(), 0, nullptr), 1);
    EXPECT_FALSE(fs::exists(root + "H/i.mbt"));
    EXPECT_EQ(CleanZeTempDirectory((root + "missing/").c_str(), 0, nullptr), 0);
}

TEST(EngineTempFolder, MirrorPathsDropDotDotAndJoinFolderAndName)
{
    pvtest::IsolatedHome home;
    const std::string folder = home.path() + "/t/";
    SetTempSndPath(folder.c_str());
    const struct
    {
        const char* source;
        std::string expected;
    } cases[] = {
        {"/a/../../b/c.wav", folder + "a/b/c.wav"},
        {"..\\..\\x.wav", folder + "x.wav"},
        {"C:\\.\\y\\..\\z.wav", folder + "C/y/z.wav"},
        {"/p//q.wav", folder + "p/q.wav"},
    };
    char out[MAX_PATH];
    for (const auto& c : cases)
    {
        MakeTempPath2(c.source, out, MAX_PATH, 0);
        EXPECT_EQ(std::string(out), c.expected) << c.source;
    }
    MakeTempPath1("/music/", "song.wav", out, MAX_PATH, 1);
    EXPECT_EQ(std::string(out), folder + "music/song.wav");
    EXPECT_TRUE(fs::is_directory(folder + "music"));
    SetTempSndPath(nullptr);
}

TEST(EngineTempFolder, FileAgeAcrossTheTurnOfALeapYear)
{
    pvtest::TempDir dir;
    const std::string dec31 = dir.file("dec31");
    const std::string jan1 = dir.file("jan1");
    pvtest::writeFile(dec31, "a");
    pvtest::writeFile(jan1, "b");
    // 31 December 2024 (day 365 of a leap year) 23:00 and 1 January 2025 01:00.
    setLocalTime(dec31, 2024, 12, 31, 23, 0);
    setLocalTime(jan1, 2025, 1, 1, 1, 0);
    EXPECT_EQ(IsRightFileOlder(jan1.c_str(), dec31.c_str()), 1);
    EXPECT_EQ(IsRightFileOlder(dec31.c_str(), jan1.c_str()), 0);
    // The same day number in two years.
    setLocalTime(dec31, 2023, 3, 1, 12, 0);
    setLocalTime(jan1, 2024, 2, 29, 12, 0);
    EXPECT_EQ(IsRightFileOlder(jan1.c_str(), dec31.c_str()), 1);
    EXPECT_EQ(IsRightFileOlder(dec31.c_str(), jan1.c_str()), 0);

    std::tm when{};
    EXPECT_EQ(GetLastModifiedDate(jan1.c_str(), &when), 1);
    EXPECT_EQ(when.tm_year, 124);
    EXPECT_EQ(when.tm_yday, 59);
    EXPECT_EQ(GetCreatedDate(jan1.c_str(), &when), 1);
    EXPECT_EQ(GetCreatedDate(dir.file("none").c_str(), &when), 0);
    EXPECT_EQ(GetLastModifiedDate(dir.file("none").c_str(), &when), 0);
}

TEST(EngineGlobals, DatesThresholdsAndTexts)
{
    std::tm feb3{};
    feb3.tm_year = 121;
    feb3.tm_mon = 1;
    feb3.tm_mday = 3;
    feb3.tm_hour = 4;
    feb3.tm_min = 5;
    feb3.tm_sec = 6;
    feb3.tm_wday = 3;
    SYSTEMTIME st;
    std::memset(&st, 0xFF, sizeof(st));
    ConvertTMToSYSTEM(&feb3, &st);
    EXPECT_EQ(st.wYear, 2021);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 3);
    EXPECT_EQ(st.wHour, 4);
    EXPECT_EQ(st.wMinute, 5);
    EXPECT_EQ(st.wSecond, 6);
    EXPECT_EQ(st.wDayOfWeek, 0);
    EXPECT_EQ(st.wMilliseconds, 0);

    EXPECT_EQ(GetPartialSongThreshold(), 12);
    SetPartialSongThreshold(30);
    SetSilenceThreshold(500);
    SetWaveCDBlockAlign(2352);
    EXPECT_EQ(GetPartialSongThreshold(), 30);
    EXPECT_EQ(GetSilenceThreshold(), 500u);
    EXPECT_EQ(GetWaveCDBlockAlign(), 2352);
    SetPartialSongThreshold(12);
    SetSilenceThreshold(0);
    SetWaveCDBlockAlign(0);

    pvtest::TempDir dir;
    const std::string strings = dir.file("tonehub-strings.ini");
    pvtest::writeFile(strings, "[Strings]\nDeleting_TempFiles = Deleting temporary files\n; a comment\nMajor = Dur\n");
    SetEngineStringFilePath(strings.c_str());
    char text[64];
    EXPECT_EQ(SndEngLoadString("Deleting_TempFiles", text, sizeof(text)), 1);
    EXPECT_STREQ(text, "Deleting temporary files");
    EXPECT_EQ(SndEngLoadString("SE_CRASH_Exception_Title", text, sizeof(text)), 0);
    EXPECT_STREQ(text, "SE_CRASH_Exception_Title");
    char small[5];
    EXPECT_EQ(SndEngLoadString("NoSuchKey", small, sizeof(small)), 0);
    char two[3];
    EXPECT_EQ(SndEngLoadString("Major", two, sizeof(two)), 1);
    EXPECT_STREQ(two, "Du");
    SetEngineStringFilePath(nullptr);
}
