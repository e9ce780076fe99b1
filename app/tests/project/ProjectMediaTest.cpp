// Media collected into an archive or beside the project, relocation when a
// project moves, and the clearing of the program's own logs.
#include "ProjectMedia.h"
#include "ProjectTestSupport.h"

#include "tonehub/sounds/EngineTempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace projtest;

namespace
{
void MakeFolder(const std::string& path) { RunCommand("mkdir -p '" + path + "'"); }
} // namespace

TEST(ProjectMedia, ArchiveHoldsEachFileOnceUnderSafeUniqueNames)
{
    TempDir dir;
    for (const char* sub : {"a", "b", "c"})
    {
        MakeFolder(dir / sub);
        WriteBytes(dir / (std::string(sub) + "/take.wav"), std::vector<BYTE>(100, static_cast<BYTE>(sub[0])));
    }
    // Linux names may hold what an archive entry must not.
    WriteBytes(dir / "a/..", {});
    WriteBytes(dir / "a/back\\slash.wav", {1, 2, 3});
    const std::string zip = dir / "Song.zip";
    CZipArchiveWriter writer(zip);
    CMediaCollector collector(dir / "Song", &writer);
    std::string path, name;
    for (const char* source : {"a/take.wav", "b/take.wav", "c/take.wav", "a/take.wav", "a/back\\slash.wav"})
        ASSERT_TRUE(collector.ArchiveFileUsedByProject(dir / source, path, &name)) << source;
    collector.ArchiveFileUsedByProject(dir / "b/take.wav", path, &name);
    EXPECT_EQ(name, "\\take~1.wav") << "the same source keeps its first name";
    std::string error;
    ASSERT_TRUE(writer.Finish(error)) << error;

    int status = 0;
    const std::string list = RunCommand("zipinfo -1 '" + zip + "'", &status);
    ASSERT_EQ(status, 0) << list;
    EXPECT_EQ(list, "take.wav\ntake~1.wav\ntake~2.wav\nback_slash.wav\n");
    EXPECT_EQ(list.find(".."), std::string::npos);
    RunCommand("unzip -tq '" + zip + "'", &status);
    EXPECT_EQ(status, 0);

    // Without an archive writer the save must stop.
    CMediaCollector broken(dir / "Song", nullptr);
    EXPECT_FALSE(broken.ArchiveFileUsedByProject(dir / "a/take.wav", path, &name));
}

TEST(ProjectMedia, CopyModeKeepsFilesInTheFolderAndNeverOverwrites)
{
    TempDir dir;
    MakeFolder(dir / "Song");
    MakeFolder(dir / "elsewhere");
    WriteBytes(dir / "Song/inside.wav", {1});
    WriteBytes(dir / "Song/loop.wav", {2});
    WriteBytes(dir / "elsewhere/loop.wav", {3});
    // The peaks of the source, in the engine's temporary folder.
    SetTempSndPath((dir / "temp").c_str());
    char sidePath[1024] = {};
    MakeTempPath2((dir / "elsewhere/loop.wav").c_str(), sidePath, sizeof sidePath, 1);
    WriteBytes(std::string(sidePath) + ".mpk", {9});
    CMediaCollector collector(dir / "Song");
    std::string path;
    ASSERT_TRUE(collector.ArchiveFileUsedByProject(dir / "Song/inside.wav", path, nullptr));
    EXPECT_EQ(path, dir / "Song/inside.wav");
    ASSERT_TRUE(collector.ArchiveFileUsedByProject(dir / "elsewhere/loop.wav", path, nullptr));
    EXPECT_EQ(path, dir / "Song/loop~1.wav");
    EXPECT_EQ(ReadBytes(dir / "Song/loop.wav"), std::vector<BYTE>({2}));
    EXPECT_EQ(ReadBytes(dir / "Song/loop~1.wav"), std::vector<BYTE>({3}));
    MakeTempPath2((dir / "Song/loop~1.wav").c_str(), sidePath, sizeof sidePath, 0);
    EXPECT_EQ(ReadBytes(std::string(sidePath) + ".mpk"), std::vector<BYTE>({9})) << "the peaks go along";
    SetTempSndPath(nullptr);
}

TEST(ProjectMedia, RelocationTouchesOnlyTheProjectsOwnFiles)
{
    TempDir dir;
    MakeFolder(dir / "Song/Audio");
    MakeFolder(dir / "Song 2");
    MakeFolder(dir / "New");
    WriteBytes(dir / "Song/Audio/take.wav", {1});
    WriteBytes(dir / "Song 2/take.wav", {2});  // another project's file sharing the name prefix
    WriteBytes(dir / "outside.wav", {3});

    // Copy: the file lands at the same relative place, the old one stays.
    bool failed = true;
    EXPECT_EQ(RelocateProjectMediaFile(dir / "Song/Audio/take.wav", dir / "Song", dir / "New", kChangeClipPathCopy, &failed),
              dir / "New/Audio/take.wav");
    EXPECT_FALSE(failed);
    EXPECT_EQ(ReadBytes(dir / "Song/Audio/take.wav"), std::vector<BYTE>({1}));

    // A foreign file and one reached through ".." are left alone.
    for (const std::string& foreign :
         {dir / "Song 2/take.wav", dir / "outside.wav", dir / "Song/../outside.wav", dir / "Song/Audio/../../outside.wav"})
    {
        EXPECT_EQ(RelocateProjectMediaFile(foreign, dir / "Song", dir / "New", kChangeClipPathMove), foreign) << foreign;
    }
    EXPECT_EQ(ReadBytes(dir / "Song 2/take.wav"), std::vector<BYTE>({2}));
    EXPECT_EQ(ReadBytes(dir / "outside.wav"), std::vector<BYTE>({3}));

    // Move onto a name already taken: a new name, the other file kept.
    WriteBytes(dir / "Song/Audio/take.wav", {4});
    EXPECT_EQ(RelocateProjectMediaFile(dir / "Song/Audio/take.wav", dir / "Song", dir / "New", kChangeClipPathMove),
              dir / "New/Audio/take~1.wav");
    EXPECT_EQ(ReadBytes(dir / "New/Audio/take.wav"), std::vector<BYTE>({1}));
    struct stat st = {};
    EXPECT_NE(stat((dir / "Song/Audio/take.wav").c_str(), &st), 0) << "moved away";

    // When neither move nor copy works, the old path is kept and the failure reported.
    WriteBytes(dir / "Song/Audio/locked.wav", {5});
    RunCommand("chmod 555 '" + dir / "New/Audio" + "'");
    if (geteuid() != 0)
    {
        EXPECT_EQ(RelocateProjectMediaFile(dir / "Song/Audio/locked.wav", dir / "Song", dir / "New", kChangeClipPathMove, &failed),
                  dir / "Song/Audio/locked.wav");
        EXPECT_TRUE(failed);
    }
    RunCommand("chmod 755 '" + dir / "New/Audio" + "'");
}

TEST(ProjectMedia, ClearLogsDeletesOnlyTheProgramsOldLogs)
{
    TempDir dir;
    const std::string logs = dir / "Logs";
    MakeFolder(logs + "/old");
    MakeFolder(dir / "outside");
    for (const char* name : {"Palaveen10-Log.txt", "older.txt", "shot.jpg", "copy.plv10", "crash.dmp", "keep.TXT", "notes.md"})
        WriteBytes(logs + "/" + name, {1});
    WriteBytes(logs + "/old/older2.txt", {1});
    WriteBytes(dir / "outside/precious.txt", {1});
    RunCommand("ln -s '" + dir / "outside" + "' '" + logs + "/link'");

    EXPECT_EQ(ClearLogs(dir.Path(), logs), 0) << "not the program's logs folder";
    EXPECT_EQ(ClearLogs("/", "/"), 0);
    EXPECT_EQ(ClearLogs(logs, logs), 5);
    const std::string left = RunCommand("cd '" + dir.Path() + "' && find . -type f | sort");
    EXPECT_EQ(left, "./Logs/Palaveen10-Log.txt\n./Logs/keep.TXT\n./Logs/notes.md\n./outside/precious.txt\n");
}
