// Timestamped backups of a project file ("<name> backup - saved on ..."),
// their pruning, the revert copy and the auto-save timing rules.
#pragma once

#include <ctime>
#include <string>
#include <vector>

// "<folder>/<name> backup - saved on <m>-<d>-<yyyy> at <hh>.<mm>.<ss>.plv10".
std::string MakeBackupFileName(const std::string& backupFolder, const std::string& projectName, const std::tm& when);
// The first of path, then "stem~1.ext", "stem~2.ext", ... that does not exist.
std::string UniqueFileName(const std::string& path, const std::string& separator);
// "<project folder>/backup/".
std::string BackupFolderOf(const std::string& projectFolder);

// This project's backups (exactly "<name> backup - saved on ", case ignored,
// ".plv10", regular files, no subfolders), newest first.
std::vector<std::string> GetBackupFiles(const std::string& projectPath, const std::string& projectFolder);
// Copies the project file into the backup folder and prunes; false when the
// project file does not exist. A failed copy is logged and put in warning.
bool MakeBackup(const std::string& projectPath, const std::string& projectFolder, int maxBackupFilesToKeep,
                const std::tm& now, std::string* warning = nullptr);
// Deletes this project's oldest backups beyond the limit (clamped to 1..9999).
void PruneBackups(const std::string& projectPath, const std::string& projectFolder, int maxBackupFilesToKeep);
// A backup exists that differs from the project file.
bool IsBackupAvailable(const std::string& projectPath, const std::string& projectFolder);
// Copies a backup over the project file (safely) and stamps it with the time now.
bool CopyBackupOverProject(const std::string& backupPath, const std::string& projectPath, std::string& error);

// The auto-save timing rules, apart from the timer that runs them.
class CAutoSaveSchedule
{
public:
    enum class Action
    {
        Nothing,
        RetryInAMinute,
        Save
    };
    struct Facts
    {
        bool autoSaveOn = false;
        bool duringPlaybackOn = false;
        bool recording = false;
        bool playing = false;
        bool fileActivity = false;
        bool modified = false;
        bool inDefaultUnsavedFolder = false;
        bool projectFileExists = false;
    };

    // Returns the interval (ms) to start the timer with, 0 to stop it, -1 to
    // leave it running. minutes is clamped to 1..10000 and stored back.
    int Reschedule(bool autoSaveOn, int& minutes, bool modified, bool timerRunning);
    // What the timer's callback does (the timer is stopped first).
    static Action OnTimer(const Facts& facts);
    bool IsArmed() const { return m_armed; }

private:
    int m_interval = 0;
    bool m_armed = false;
};
