// Backups are named by the save time, kept per project ("Song" and "Song 2"
// each keep their own), pruned oldest first; revert brings one back; auto-save
// follows its timer rules.
#include "CMainGroup.h"
#include "CProject.h"
#include "ProjectBackups.h"
#include "ProjectFileIO.h"
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace projtest;

namespace
{
std::tm At(int year, int month, int day, int h, int m, int s)
{
    std::tm t = {};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = h, t.tm_min = m, t.tm_sec = s;
    return t;
}

void SetAge(const std::string& path, int secondsAgo)
{
    struct utimbuf times;
    times.actime = times.modtime = std::time(nullptr) - secondsAgo;
    utime(path.c_str(), &times);
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }
} // namespace

TEST(ProjectBackups, NamesFollowTheSaveTimeAndStayUnique)
{
    TempDir dir;
    const std::string song = dir / "Song.plv10";
    WriteBytes(song, {1, 2, 3});
    const std::tm when = At(2024, 3, 3, 14, 5, 9);
    ASSERT_TRUE(MakeBackup(song, dir.Path(), 1000, when));
    ASSERT_TRUE(MakeBackup(song, dir.Path(), 1000, when));
    std::vector<std::string> names;
    for (const std::string& f : GetBackupFiles(song, dir.Path()))
        names.push_back(BaseName(f));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>({"Song backup - saved on 3-3-2024 at 14.05.09.plv10",
                                               "Song backup - saved on 3-3-2024 at 14.05.09~1.plv10"}));
    EXPECT_FALSE(MakeBackup(dir / "Missing.plv10", dir.Path(), 1000, when));
}

TEST(ProjectBackups, PruningKeepsEachProjectsOwnBackups)
{
    TempDir dir;
    const std::string song = dir / "Song.plv10", song2 = dir / "Song 2.plv10";
    WriteBytes(song, {1});
    WriteBytes(song2, {2});
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(MakeBackup(song2, dir.Path(), 1000, At(2024, 1, 1, 10, 0, i)));
        ASSERT_TRUE(MakeBackup(song, dir.Path(), 1000, At(2024, 1, 1, 11, 0, i)));
    }
    // Ages: the backup of second 0 is the oldest.
    for (const std::string& f : GetBackupFiles(song, dir.Path()))
        SetAge(f, 100 - 10 * (f[f.size() - 7] - '0'));
    ASSERT_EQ(GetBackupFiles(song, dir.Path()).size(), 3u);
    ASSERT_EQ(GetBackupFiles(song2, dir.Path()).size(), 3u);

    // A fourth save with a limit of 3 deletes the oldest of "Song" only.
    ASSERT_TRUE(MakeBackup(song, dir.Path(), 3, At(2024, 1, 1, 12, 0, 0)));
    std::vector<std::string> left;
    for (const std::string& f : GetBackupFiles(song, dir.Path()))
        left.push_back(BaseName(f));
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(std::count(left.begin(), left.end(), "Song backup - saved on 1-1-2024 at 11.00.00.plv10"), 0);
    EXPECT_EQ(GetBackupFiles(song2, dir.Path()).size(), 3u);
    // A limit of 0 is taken as 1: the newest stays.
    PruneBackups(song, dir.Path(), 0);
    ASSERT_EQ(GetBackupFiles(song, dir.Path()).size(), 1u);
    EXPECT_EQ(BaseName(GetBackupFiles(song, dir.Path())[0]), "Song backup - saved on 1-1-2024 at 12.00.00.plv10");
    EXPECT_EQ(GetBackupFiles(song2, dir.Path()).size(), 3u);
}

TEST(ProjectBackups, AvailabilitySaveAndRevert)
{
    TempDir dir;
    CProject project;
    project.FilePreferences().bSaveProjectBackup = true;
    const std::string path = dir / "Song.plv10";
    std::string error;
    project.Document().notes = "first";
    ASSERT_TRUE(project.SaveProject(path, error)) << error;
    EXPECT_FALSE(project.UpdateBackupAvailable()) << "no backup yet";

    project.Document().notes = "second";
    ASSERT_TRUE(project.SaveProject(path, error)) << error;
    ASSERT_EQ(project.GetBackupFiles().size(), 1u);
    EXPECT_TRUE(project.IsBackupAvailableFlag()) << "the backup holds the first version";

    const std::string backup = project.GetBackupFiles()[0];
    ASSERT_TRUE(project.RevertToBackup(backup, error)) << error;
    EXPECT_EQ(project.Document().notes, "first");
    // The revert kept the second version as a backup of its own.
    EXPECT_EQ(project.GetBackupFiles().size(), 2u);
    // A file that is not one of this project's backups is refused.
    WriteBytes(dir / "Other.plv10", {0});
    EXPECT_FALSE(project.RevertToBackup(dir / "Other.plv10", error));
    EXPECT_EQ(project.Document().notes, "first");

    // The first save after a revert makes no backup.
    ASSERT_TRUE(project.SaveProject(path, error)) << error;
    EXPECT_EQ(project.GetBackupFiles().size(), 2u);
}

TEST(ProjectBackups, MissingRecordingFolderBecomesTheProjectsFolder)
{
    TempDir dir;
    const std::string path = WriteFixture(dir, "2.0", "C:\\Users\\Ann\\Music\\Song\\");
    CProject project;
    std::string error;
    ASSERT_TRUE(project.LoadProject(path, error)) << error;
    EXPECT_EQ(project.Document().settings.recordingFolder, dir.Path() + "/");
    RunCommand("mkdir -p '" + dir / "Rec" + "'");
    ASSERT_TRUE(project.LoadProject(WriteFixture(dir, "1.7", dir / "Rec"), error)) << error;
    EXPECT_EQ(project.Document().settings.recordingFolder, dir / "Rec");
}

TEST(ProjectBackups, AutoSaveTimerRules)
{
    CAutoSaveSchedule schedule;
    int minutes = 0;
    EXPECT_EQ(schedule.Reschedule(true, minutes, true, false), 60000) << "interval 0 becomes one minute";
    EXPECT_EQ(minutes, 1);
    EXPECT_EQ(schedule.Reschedule(true, minutes, true, true), -1) << "already running with that interval";
    EXPECT_EQ(schedule.Reschedule(true, minutes, false, true), 0) << "clean project: stop";
    minutes = 20000;
    EXPECT_EQ(schedule.Reschedule(true, minutes, true, false), 10000 * 60000);
    EXPECT_EQ(minutes, 10000);

    using A = CAutoSaveSchedule::Action;
    CAutoSaveSchedule::Facts f;
    f.autoSaveOn = true, f.modified = true, f.projectFileExists = true;
    EXPECT_EQ(CAutoSaveSchedule::OnTimer(f), A::Save);
    f.playing = true;
    EXPECT_EQ(CAutoSaveSchedule::OnTimer(f), A::RetryInAMinute);
    f.duringPlaybackOn = true;
    EXPECT_EQ(CAutoSaveSchedule::OnTimer(f), A::Save);
    f.recording = true;
    EXPECT_EQ(CAutoSaveSchedule::OnTimer(f), A::RetryInAMinute);
    f.recording = false, f.fileActivity = true;
    EXPECT_EQ(CAutoSaveSchedule::OnTimer(f), A::RetryInAMinute);
    f.fileActivity = false, f.inDefaultUnsavedFolder = true;
    EXPECT_EQ(CAutoSaveSchedule::OnTimer(f), A::Nothing);
    f.inDefaultUnsavedFolder = false, f.modified = false;
    EXPECT_EQ(CAutoSaveSchedule::OnTimer(f), A::Nothing);
}

TEST(ProjectBackups, AutoSaveDefersWhilePlayingAndSavesAfterwards)
{
    TempDir dir;
    CProject project;
    bool playing = true;
    project.SetActivityProbe({nullptr, [&playing] { return playing; }, nullptr});
    project.FilePreferences().bAutoSave = true;
    project.FilePreferences().autoSaveIntervalMinutes = 5;
    const std::string path = dir / "Song.plv10";
    std::string error;
    ASSERT_TRUE(project.SaveProject(path, error)) << error;
    EXPECT_FALSE(project.IsAutoSaveTimerRunning());
    project.Document().notes = "changed";
    project.SetModified(true);
    ASSERT_TRUE(project.IsAutoSaveTimerRunning());
    EXPECT_EQ(project.GetAutoSaveTimerInterval(), 5 * 60000);

    project.OnAutoSaveTimer();
    EXPECT_TRUE(project.IsAutoSaveTimerRunning());
    EXPECT_EQ(project.GetAutoSaveTimerInterval(), 60000) << "retried in a minute";
    EXPECT_TRUE(project.IsModified());

    playing = false;
    project.OnAutoSaveTimer();
    EXPECT_FALSE(project.IsModified());
    EXPECT_FALSE(project.IsAutoSaveTimerRunning());
    CProjectFileData reread;
    ASSERT_TRUE(LoadProjectFile(path, nullptr, reread, error)) << error;
    EXPECT_EQ(reread.notes, "changed");
}

namespace
{
class CountingGroup : public CMainGroup
{
public:
    double soundsEnd = 60000.0;

protected:
    double ComputeLength(int, double, int) override { return soundsEnd; }
};
} // namespace

TEST(MainGroup, LengthIsCachedAndNeverBelowTheMinimum)
{
    CountingGroup group;
    group.SetMinimumLength(90000.0);
    EXPECT_EQ(group.Length(0, 0.0, 0), 90000.0);
    group.soundsEnd = 120000.0;
    EXPECT_EQ(group.Length(0, 0.0, 0), 90000.0) << "same arguments: the cached length";
    EXPECT_EQ(group.LengthComputations(), 1);
    EXPECT_EQ(group.Length(0, 1.0, 0), 120000.0) << "another time: computed again";
    EXPECT_EQ(group.LengthComputations(), 2);
    group.soundsEnd = 50000.0;
    group.InvalidateLengthCache();
    EXPECT_EQ(group.Length(0, 1.0, 0), 90000.0);
    EXPECT_EQ(group.LengthComputations(), 3);
}
