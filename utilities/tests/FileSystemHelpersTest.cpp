// File-system and shell helpers: unique and CD-friendly names, folder chains,
// special folders, file times, free space, registry strings and starting the
// desktop's handlers.
#include "utilities/FileSystemHelpers.h"
#include "utilities/detail/ClipboardFileNames.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool IsFolder(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Unique(const std::string& path, bool rename, char separator, bool numbering, bool* result = nullptr)
{
    char buffer[260];
    std::strcpy(buffer, path.c_str());
    const bool ok = UniqueFileName(buffer, rename, separator, numbering);
    if (result)
        *result = ok;
    return buffer;
}

std::string Strip(const std::string& path, bool trim = false)
{
    char buffer[260];
    std::strcpy(buffer, path.c_str());
    StripUniqueID(buffer, trim);
    return buffer;
}

// Puts a fake "xdg-open" first on PATH that writes its arguments into a FIFO;
// reading the FIFO waits for the program without any timing.
class FakeOpener
{
public:
    FakeOpener()
    {
        mFifo = mDir.file("args.fifo");
        mkfifo(mFifo.c_str(), 0600);
        pvtest::writeFile(mDir.file("xdg-open"), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                                     mFifo + "'\n");
        chmod(mDir.file("xdg-open").c_str(), 0700);
        const char* path = std::getenv("PATH");
        mOldPath = path ? path : "";
        setenv("PATH", (mDir.path() + ":" + mOldPath).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", mOldPath.c_str(), 1); }
    // The arguments of the one run of the program.
    std::string Arguments() { return pvtest::readFile(mFifo); }

private:
    pvtest::TempDir mDir;
    std::string mFifo;
    std::string mOldPath;
};
}

TEST(UniqueFileName, SeparatorNumbersAndBracketedNumbers)
{
    pvtest::TempDir dir;
    const std::string song = dir.file("song.wav");
    bool ok = false;
    EXPECT_EQ(song, Unique(song, false, '-', false, &ok));  // a free name stays
    EXPECT_TRUE(ok);
    pvtest::writeFile(song, "x");
    EXPECT_EQ(song, Unique(song, false, '-', false, &ok));
    EXPECT_FALSE(ok);  // taken, and renaming not allowed
    EXPECT_EQ(dir.file("song-1.wav"), Unique(song, true, '-', false, &ok));
    EXPECT_TRUE(ok);
    pvtest::writeFile(dir.file("song-1.wav"), "x");
    EXPECT_EQ(dir.file("song-2.wav"), Unique(song, true, '-', false));
    EXPECT_EQ(dir.file("song~1.wav"), Unique(song, true, '~', false));

    SetNextUniqueFileID(4);
    EXPECT_EQ(dir.file("song [5].wav"), Unique(song, true, '-', true));
    EXPECT_EQ(5, GetNextUniqueFileID());
    pvtest::writeFile(dir.file("song [6].wav"), "x");
    EXPECT_EQ(dir.file("song [7].wav"), Unique(dir.file("song [3].wav"), true, '-', true));
    EXPECT_EQ(7, GetNextUniqueFileID());
    EXPECT_EQ(dir.file("new [8].wav"), Unique(dir.file("new.wav"), true, '-', true));  // even a free name is numbered
    Unique(song, false, '-', true, &ok);
    EXPECT_FALSE(ok);  // numbering needs renaming
    EXPECT_EQ("", Unique("", true, '-', false, &ok));
    EXPECT_FALSE(ok);
}

TEST(StripUniqueID, RemovesATrailingBracketedNumber)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"Take [12].wav", "Take.wav"},
        {"/a/b/Take  [3]", "/a/b/Take"},
        {"/a/b/[7].wav", "/a/b/.wav"},        // right after the last separator
        {"[5].wav", "[5].wav"},                // the very first character is never taken
        {"Take [ab].wav", "Take [ab].wav"},    // no digits
        {"Take [1] [2].wav", "Take [1].wav"},  // the last one
        {"dir [4]\\name.wav", "dir [4]\\name.wav"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, Strip(c.in)) << c.in;
    EXPECT_EQ("Take", Strip("  Take [2] ", true));
}

TEST(CreateMultiLevelDir, MakesEachFolderThatASeparatorEnds)
{
    pvtest::TempDir dir;
    EXPECT_EQ(0, CreateMultiLevelDir("C:"));
    EXPECT_EQ(0, CreateMultiLevelDir("relative/folder/"));
    EXPECT_EQ(1, CreateMultiLevelDir((dir.path() + "/a/b/").c_str()));
    EXPECT_TRUE(IsFolder(dir.file("a/b")));
    EXPECT_EQ(1, CreateMultiLevelDir((dir.path() + "/c/d").c_str()));
    EXPECT_TRUE(IsFolder(dir.file("c")));
    EXPECT_FALSE(IsFolder(dir.file("c/d")));
    EXPECT_EQ(1, CreateMultiLevelDir((dir.path() + "\\e\\f\\").c_str()));
    EXPECT_TRUE(IsFolder(dir.file("e/f")));
    pvtest::writeFile(dir.file("file"), "x");
    EXPECT_EQ(0, CreateMultiLevelDir((dir.path() + "/file/sub/").c_str()));
    EXPECT_EQ(1, IsValidDirectory(dir.file("a").c_str()));
    EXPECT_EQ(0, IsValidDirectory(dir.file("file").c_str()));
}

TEST(FolderQueries, RootsEmptinessSubFoldersAndSearch)
{
    for (const char* yes : {"C:\\", "d:/", "ab", "/", "x"})
        EXPECT_TRUE(IsRootFolder(yes)) << yes;
    for (const char* no : {"", "C:\\a", "abc", "/tmp"})
        EXPECT_FALSE(IsRootFolder(no)) << no;
    EXPECT_FALSE(IsRootFolder(nullptr));

    pvtest::TempDir dir;
    EXPECT_TRUE(FolderEmpty(dir.path().c_str()));
    EXPECT_TRUE(FolderEmpty(dir.file("missing").c_str()));
    char name[260];
    EXPECT_EQ(0, HasSubDir(dir.path().c_str(), name));
    pvtest::run("mkdir -p '" + dir.file(".hidden") + "' '" + dir.file("deep/er") + "'");
    pvtest::writeFile(dir.file("deep/er/Target.WAV"), "x");
    pvtest::writeFile(dir.file("top.txt"), "x");
    EXPECT_FALSE(FolderEmpty(dir.path().c_str()));
    EXPECT_EQ(1, HasSubDir((dir.path() + "/").c_str(), name));
    EXPECT_STREQ("deep", name);

    char found[260];
    EXPECT_EQ(1, FindFilesRecursively(dir.path().c_str(), "*.wav", found));
    EXPECT_EQ(dir.file("deep/er/Target.WAV"), found);
    EXPECT_EQ(1, FindFilesRecursively(dir.path().c_str(), "*.*", found));
    EXPECT_EQ(dir.file("top.txt"), found);  // this folder's own files come first
    EXPECT_EQ(0, FindFilesRecursively(dir.path().c_str(), "*.mp3", found));
    EXPECT_FALSE(IsOnLocalHardDrive(const_cast<char*>("nofolder")));
    EXPECT_FALSE(IsOnLocalHardDrive(const_cast<char*>("/proc/self")));  // not a disk

    char longName[260];
    GetLongPathNameSafe((dir.path() + "/deep/er/Target.WAV").c_str(), longName, sizeof(longName));
    EXPECT_EQ(dir.file("deep/er/Target.WAV"), longName);
    GetLongPathNameSafe((dir.path() + "/deep").c_str(), longName, sizeof(longName));
    EXPECT_EQ(dir.file("deep/"), longName);
    GetLongPathNameSafe((dir.path() + "/deep/none").c_str(), longName, sizeof(longName));
    EXPECT_STREQ("", longName);
}

TEST(FriendlyNames, Iso9660AndJoliet)
{
    char source[64] = "a very long file name with blanks in it.wav";  // 43 characters
    char target[64];
    EXPECT_TRUE(MakeISO9660FriendlyName(source, target, false, '_'));
    EXPECT_STREQ("A_VERY_LONG_FILE_NAME_WITH.WAV", target);
    EXPECT_EQ(30u, std::strlen(target));
    EXPECT_TRUE(MakeJolietFriendlyName(source, target, false, '_'));
    EXPECT_STREQ("a very long file name with .wav", target);
    EXPECT_EQ(31u, std::strlen(target));

    char plain[] = "SHORT.WAV";
    EXPECT_FALSE(MakeISO9660FriendlyName(plain, target, false, '_'));
    EXPECT_STREQ("SHORT.WAV", target);
    char path[] = "dir/sub\\x;y?.wav";
    EXPECT_TRUE(MakeJolietFriendlyName(path, target, true, '-'));
    EXPECT_STREQ("dir/sub\\x-y-.wav", target);
    EXPECT_TRUE(MakeJolietFriendlyName(path, target, false, '-'));
    EXPECT_STREQ("dir-sub-x-y-.wav", target);
    char lower[] = "abc.wav";
    EXPECT_FALSE(MakeISO9660FriendlyName(lower, target, false, '_'));
    EXPECT_STREQ("ABC.WAV", target);

    char valid[32];
    ValidateFileName("a/b\\c:d*e?f\"g<h>i|j", valid, '+');
    EXPECT_STREQ("a+b+c+d+e+f+g+h+i+j", valid);
}

TEST(FileTimes, ModificationTimesAndComparisons)
{
    pvtest::TempDir dir;
    const std::string older = dir.file("older.txt");
    const std::string newer = dir.file("newer.txt");
    pvtest::writeFile(older, "x");
    pvtest::writeFile(newer, "x");
    ASSERT_EQ(0, pvtest::run("touch -d @1700000000 '" + older + "' && touch -d @1700000100 '" + newer + "'"));
    FILETIME time{};
    ASSERT_EQ(1, GetFileLastModificationDateA(older.c_str(), &time));
    const unsigned long long value = (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    EXPECT_EQ((1700000000ULL + 11644473600ULL) * 10000000ULL, value);
    EXPECT_EQ(1, GetFileLastModificationTime(older.c_str(), &time));
    EXPECT_EQ(0, GetFileLastModificationTime(dir.file("none").c_str(), &time));
    EXPECT_EQ(0, GetFileLastModificationDateA(dir.path().c_str(), &time));  // a folder is not a file

    EXPECT_EQ(-1, CompareFileTimeStampsA(older.c_str(), newer.c_str()));
    EXPECT_EQ(1, CompareFileTimeStampsA(newer.c_str(), older.c_str()));
    EXPECT_EQ(0, CompareFileTimeStampsA(older.c_str(), older.c_str()));
    EXPECT_EQ(-100, CompareFileTimeStampsA(older.c_str(), dir.file("missing").c_str()));
    const std::wstring wideOlder(older.begin(), older.end());
    const std::wstring wideNewer(newer.begin(), newer.end());
    EXPECT_EQ(-1, CompareFileTimeStampsW(wideOlder.c_str(), wideNewer.c_str()));
    EXPECT_EQ(1, GetFileLastModificationDateW(wideNewer.c_str(), &time));
}

TEST(FreeSpace, MatchesStatvfsOfTheRoot)
{
    if (!pvtest::haveTool("python3"))
        GTEST_SKIP() << "python3 missing";
    pvtest::TempDir dir;
    const double expected = std::stod(pvtest::capture(
        "python3 -c \"import os,sys; s=os.statvfs(sys.argv[1]); print(s.f_bavail*s.f_frsize/1024)\" '" + dir.path() + "'"));
    const double free = GetKBFree(dir.file("not-yet/file.wav").c_str());  // the nearest existing folder counts
    EXPECT_NEAR(expected, free, expected * 0.01 + 102400);
    // A drive path asks about its drive's root: "/" here.
    EXPECT_NEAR(GetKBFree("/"), GetKBFree("D:\\music\\song.wav"), GetKBFree("/") * 0.01 + 102400);
    EXPECT_EQ(0.0, GetKBFree(""));
}

TEST(SpecialFolders, XdgFoldersUnderAnIsolatedHome)
{
    pvtest::IsolatedHome home;
    char folder[260];
    ASSERT_TRUE(GetCurrentUserAppDataPath(folder, sizeof(folder), 1));
    EXPECT_EQ(home.path() + "/palaveen/appdata", folder);
    EXPECT_TRUE(IsFolder(folder));
    ASSERT_TRUE(GetCommonAppDataPath(folder, sizeof(folder), 0));
    EXPECT_EQ(home.path() + "/palaveen/common", folder);
    ASSERT_TRUE(GetInternetCachePath(folder, sizeof(folder)));
    EXPECT_EQ(home.path() + "/palaveen/cache", folder);

    ASSERT_TRUE(GetMyMusicPath(folder, sizeof(folder), 0));
    EXPECT_EQ(home.path() + "/Music", folder);
    pvtest::run("mkdir -p '" + home.path() + "/.config'");
    pvtest::writeFile(home.path() + "/.config/user-dirs.dirs",
                      "# comment\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\nXDG_PICTURES_DIR=\"/abs/pics\"\n");
    ASSERT_TRUE(GetMyMusicPath(folder, sizeof(folder), 1));
    EXPECT_EQ(home.path() + "/Tunes", folder);
    EXPECT_TRUE(IsFolder(folder));
    ASSERT_TRUE(GetMyPicturesPath(folder, sizeof(folder), 0));
    EXPECT_STREQ("/abs/pics", folder);
    ASSERT_TRUE(GetMyDocumentsPath(folder, sizeof(folder), 1));
    EXPECT_EQ(home.path() + "/Documents", folder);
    EXPECT_TRUE(IsFolder(folder));
    ASSERT_TRUE(GetDesktopPath(folder, 8, 0));
    EXPECT_EQ(7u, std::strlen(folder));  // cut to the buffer
    EXPECT_FALSE(GetSpecialFolderPath(folder, sizeof(folder), 0x2B, false));

    char exe[260];
    ASSERT_EQ(1, GetExeDirectory(exe, sizeof(exe), nullptr));
    char self[260] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    std::string selfFolder(self);
    selfFolder.resize(selfFolder.rfind('/') + 1);
    EXPECT_EQ(selfFolder, exe);
}

TEST(RegistryStrings, WrittenAndReadUnderTheUsersKey)
{
    pvtest::IsolatedHome home;
    EXPECT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, "Software\\Orvendale\\Test", "Name", "value"));
    char buffer[16];
    EXPECT_TRUE(GetRegistryString(HKEY_CURRENT_USER, "Software\\Orvendale\\Test", "Name", buffer, sizeof(buffer)));
    EXPECT_STREQ("value", buffer);
    EXPECT_TRUE(GetRegistryString(HKEY_CURRENT_USER, "Software\\Orvendale\\Test", "Missing", buffer, sizeof(buffer)));
    EXPECT_STREQ("", buffer);
    EXPECT_TRUE(GetRegistryString(HKEY_CURRENT_USER, "Software\\Orvendale\\Test", "Name", buffer, 4));
    EXPECT_STREQ("val", buffer);  // cut, and terminated
    EXPECT_FALSE(GetRegistryString(HKEY_CURRENT_USER, "Software\\Orvendale\\None", "Name", buffer, sizeof(buffer)));
    EXPECT_FALSE(GetRegistryString(HKEY_CURRENT_USER, "Software", "Name", nullptr, 4));
    EXPECT_FALSE(WriteRegistryString(HKEY_CURRENT_USER, "Software", "Name", nullptr));
    EXPECT_EQ(0, BadIntelAppAcceleratorInstalled());
}

TEST(ShellLaunching, OnlyWebAndMailAddressesWithAnArgumentVector)
{
    for (const char* refused : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "-x", ""})
        EXPECT_FALSE(LaunchBrowser(refused, nullptr, 1)) << refused;
    EXPECT_FALSE(LaunchBrowser(nullptr, nullptr, 1));

    FakeOpener opener;
    // Shell syntax in the address reaches the program as one plain argument.
    const std::string address = "https://example.invalid/a?b=1&c=$(touch x);echo `id`";
    ASSERT_TRUE(LaunchBrowser(address.c_str(), nullptr, 1));
    EXPECT_EQ(address + "\n", opener.Arguments());
    ASSERT_TRUE(LaunchBrowser("MAILTO:someone@example.invalid", nullptr, 1));
    EXPECT_EQ("MAILTO:someone@example.invalid\n", opener.Arguments());

    OpenContainingFolder("/music/my songs/take 1.wav", nullptr);
    EXPECT_EQ("/music/my songs\n", opener.Arguments());
    OpenContainingFolder("-rf", nullptr);
    EXPECT_EQ(".\n", opener.Arguments());
}

TEST(ClipboardFileNames, LinesThatNameExistingFiles)
{
    pvtest::TempDir dir;
    const std::string file = dir.file("a b.wav");
    pvtest::writeFile(file, "x");
    const std::string text = "file://" + dir.path() + "/a%20b.wav\r\n" + file + "\nnot a path\n" + dir.file("missing") +
                             "\nfile://elsewhere" + file + "\n" + dir.path();
    const auto names = ut::detail::FileNamesFromClipboardText(text);
    ASSERT_EQ(3u, names.size());
    EXPECT_EQ(file, names[0]);
    EXPECT_EQ(file, names[1]);
    EXPECT_EQ(dir.path(), names[2]);
    // Without a desktop clipboard there is nothing to read.
    EXPECT_EQ(0, NumFileNamesOnClipboard());
    char name[16] = "x";
    GetFileNameFromClipboardA(0, name, sizeof(name));
    EXPECT_STREQ("", name);
}
