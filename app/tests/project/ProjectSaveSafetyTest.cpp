// Saving never loses work: an injected failure at each step of the write and
// a process killed while saving leave a file that loads, old or new, whole;
// a damaged file never changes the open project.
#include "CProject.h"
#include "ProjectFileIO.h"
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace projtest;

namespace
{
// A project of tracks x bytes, its content marked by tag.
void FillProject(CProjectFileData& project, int tracks, size_t bytesPerTrack, BYTE tag)
{
    project.tracks.clear();
    for (int i = 0; i < tracks; ++i)
    {
        CProjectTrackEntry e;
        e.chunkID = MakeChunkID('T', 'r', 'k', 'A');
        e.track = std::make_unique<ChunkTrack>(e.chunkID, std::vector<BYTE>(bytesPerTrack, static_cast<BYTE>(tag + i)));
        project.tracks.push_back(std::move(e));
    }
    project.notes = "tag " + std::to_string(tag);
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(ProjectSaveSafety, AFailureAtEachWriteStepKeepsThePreviousFile)
{
    TempDir dir;
    const std::string path = dir / "Song.plv10";
    CProjectFileData oldProject, newProject;
    FillProject(oldProject, 3, 100, 1);
    FillProject(newProject, 4, 200, 9);
    std::string error;
    ASSERT_TRUE(SaveProjectFile(path, oldProject, error)) << error;
    const std::vector<BYTE> before = ReadBytes(path);

    for (SafeWriteStep step : {SafeWriteStep::Open, SafeWriteStep::Write, SafeWriteStep::Flush, SafeWriteStep::Rename})
    {
        SCOPED_TRACE(static_cast<int>(step));
        SetSafeWriteFaultHook([step](SafeWriteStep s) { return s == step; });
        error.clear();
        EXPECT_FALSE(SaveProjectFile(path, newProject, error));
        SetSafeWriteFaultHook(nullptr);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ReadBytes(path), before);
        CProjectFileData reread;
        std::string why;
        EXPECT_TRUE(LoadProjectFile(path, nullptr, reread, why)) << why;
        EXPECT_EQ(reread.notes, "tag 1");
        // No temporary file is left; the safety copy (if made) is the old file.
        for (const std::string& name : FolderEntries(dir.Path()))
        {
            EXPECT_EQ(name.find(".saving-"), std::string::npos) << name;
            if (name == "Songbackup.plv10")
                EXPECT_EQ(ReadBytes(dir / name), before);
        }
    }
    // A successful save leaves no safety copy behind.
    ASSERT_TRUE(SaveProjectFile(path, newProject, error)) << error;
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>({"Song.plv10"}));
}

TEST(ProjectSaveSafety, DamagedFileLeavesTheOpenProjectUntouched)
{
    TempDir dir;
    CProject project;
    std::string error;
    const std::string good = WriteFixture(dir, "2.0");
    ASSERT_TRUE(project.LoadProject(good, error)) << error;
    EXPECT_EQ(project.Document().settings.recordingFolder, dir.Path() + "/") << "the fixture's folder exists";
    std::vector<BYTE> before;
    ASSERT_TRUE(SerializeProject(project.Document(), before, error));

    const std::vector<BYTE> whole = ReadBytes(good);
    const std::string bad = dir / "bad.plv10";
    for (size_t cut = 0; cut < whole.size(); cut += 101)
    {
        WriteBytes(bad, std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(project.LoadProject(bad, error)) << cut;
        std::vector<BYTE> now;
        ASSERT_TRUE(SerializeProject(project.Document(), now, error));
        ASSERT_EQ(now, before) << "cut at " << cut;
        EXPECT_EQ(project.GetProjectPath(), good);
    }
}

TEST(ProjectSaveSafety, KilledWhileSavingTheFileIsOldOrNewAndWhole)
{
    TempDir dir;
    const std::string path = dir / "Big.plv10";
    CProjectFileData a, b;
    FillProject(a, 100, 60000, 10);
    FillProject(b, 120, 50000, 20);
    std::vector<BYTE> bytesA, bytesB;
    std::string error;
    ASSERT_TRUE(SerializeProject(a, bytesA, error));
    ASSERT_TRUE(SerializeProject(b, bytesB, error));
    ASSERT_TRUE(SaveProjectFile(path, a, error));

    std::mt19937 random(12345);
    int sawOld = 0, sawNew = 0;
    for (int round = 0; round < 50; ++round)
    {
        const std::vector<BYTE> current = ReadBytes(path);
        CProjectFileData& next = current == bytesA ? b : a;
        int saved[2];
        ASSERT_EQ(pipe(saved), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(saved[0]);
            std::string e;
            for (;;)
            {
                if (SaveProjectFile(path, next, e))
                    (void)!write(saved[1], "s", 1);
            }
        }
        close(saved[1]);
        // Every other round waits for one whole save first, so a slow machine still sees new files;
        // the rest kill at a random moment.
        if (round % 2 == 1)
        {
            pollfd wait{saved[0], POLLIN, 0};
            poll(&wait, 1, 30000);
        }
        usleep(std::uniform_int_distribution<int>(0, 300000)(random));
        kill(child, SIGKILL);
        close(saved[0]);
        int status = 0;
        waitpid(child, &status, 0);

        const std::vector<BYTE> onDisk = ReadBytes(path);
        const bool isA = onDisk == bytesA, isB = onDisk == bytesB;
        ASSERT_TRUE(isA || isB) << "round " << round << ": " << onDisk.size() << " bytes";
        CProjectFileData reread;
        ASSERT_TRUE(LoadProjectFile(path, nullptr, reread, error)) << error;
        ((onDisk == current) ? sawOld : sawNew)++;
    }
    EXPECT_GT(sawNew, 0);
    // The next save clears what the killed writers left half-written.
    ASSERT_TRUE(SaveProjectFile(path, a, error)) << error;
    for (const std::string& name : FolderEntries(dir.Path()))
        EXPECT_EQ(name.find(".saving-"), std::string::npos) << name;
}
