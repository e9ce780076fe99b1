#include "ProjectBackups.h"

#include "ProjectFileIO.h"

#include "fileutil/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string StemOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool FileExists(const std::string& path)
{
    struct stat st = {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SameBytes(const std::string& a, const std::string& b)
{
    FILE* fa = std::fopen(a.c_str(), "rb");
    FILE* fb = std::fopen(b.c_str(), "rb");
    bool same = fa != nullptr && fb != nullptr;
    char ba[65536], bb[65536];
    while (same)
    {
        const size_t na = std::fread(ba, 1, sizeof ba, fa);
        const size_t nb = std::fread(bb, 1, sizeof bb, fb);
        if (na != nb || std::memcmp(ba, bb, na) != 0)
            same = false;
        if (na == 0)
            break;
    }
    if (fa)
        std::fclose(fa);
    if (fb)
        std::fclose(fb);
    return same;
}
} // namespace

std::string BackupFolderOf(const std::string& projectFolder)
{
    std::string folder = projectFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "backup/";
}

std::string MakeBackupFileName(const std::string& backupFolder, const std::string& projectName, const std::tm& t)
{
    char text[96];
    std::snprintf(text, sizeof text, " backup - saved on %d-%d-%d at %.2d.%.2d.%.2d.plv10", t.tm_mon + 1, t.tm_mday,
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return backupFolder + projectName + text;
}

std::string UniqueFileName(const std::string& path, const std::string& separator)
{
    if (!FileExists(path) && access(path.c_str(), F_OK) != 0)
        return path;
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExt ? path.substr(0, dot) : path;
    const std::string ext = hasExt ? path.substr(dot) : std::string();
    for (int n = 1; n < 100000; ++n)
    {
        const std::string candidate = stem + separator + std::to_string(n) + ext;
        if (access(candidate.c_str(), F_OK) != 0)
            return candidate;
    }
    return {};
}

std::vector<std::string> GetBackupFiles(const std::string& projectPath, const std::string& projectFolder)
{
    std::vector<std::string> files;
    if (projectPath.empty() || !FileExists(projectPath))
        return files;
    const std::string folder = BackupFolderOf(projectFolder);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return files;
    const std::string prefix = StemOf(projectPath) + " backup - saved on ";
    std::vector<std::pair<struct timespec, std::string>> found;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.size() < prefix.size() + 6 || strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) != 0 ||
            strcasecmp(name.c_str() + name.size() - 6, ".plv10") != 0)
            continue;
        struct stat st = {};
        const std::string full = folder + name;
        if (lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        found.emplace_back(st.st_mtim, full);
    }
    closedir(dir);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.first.tv_sec != b.first.tv_sec)
            return a.first.tv_sec > b.first.tv_sec;
        if (a.first.tv_nsec != b.first.tv_nsec)
            return a.first.tv_nsec > b.first.tv_nsec;
        return a.second > b.second;
    });
    for (auto& f : found)
        files.push_back(std::move(f.second));
    return files;
}

void PruneBackups(const std::string& projectPath, const std::string& projectFolder, int maxBackupFilesToKeep)
{
    const size_t keep = static_cast<size_t>(std::clamp(maxBackupFilesToKeep, 1, 9999));
    std::vector<std::string> files = GetBackupFiles(projectPath, projectFolder);
    while (files.size() > keep)
    {
        unlink(files.back().c_str());
        files.pop_back();
    }
}

bool MakeBackup(const std::string& projectPath, const std::string& projectFolder, int maxBackupFilesToKeep,
                const std::tm& now, std::string* warning)
{
    if (!FileExists(projectPath))
        return false;
    const std::string folder = BackupFolderOf(projectFolder);
    mkdir(folder.c_str(), 0755);
    const std::string target = UniqueFileName(MakeBackupFileName(folder, StemOf(projectPath), now), "~");
    std::string error = target.empty() ? std::string("no free backup name") : std::string();
    if (target.empty() || !CopyFileSafely(projectPath, target, error))
    {
        LogFmtA("Failed to make a backup of %s: %s", projectPath.c_str(), error.c_str());
        if (warning != nullptr)
            *warning = error;
    }
    PruneBackups(projectPath, projectFolder, maxBackupFilesToKeep);
    return true;
}

bool IsBackupAvailable(const std::string& projectPath, const std::string& projectFolder)
{
    const std::vector<std::string> files = GetBackupFiles(projectPath, projectFolder);
    if (files.size() >= 2)
        return true;
    if (files.size() == 1)
        return !FileExists(projectPath) || !SameBytes(projectPath, files.front());
    return false;
}

bool CopyBackupOverProject(const std::string& backupPath, const std::string& projectPath, std::string& error)
{
    if (!CopyFileSafely(backupPath, projectPath, error))
    {
        LogFmtA("Error: Unable to copy backup file over to existing project from %s to %s last error = %s",
                backupPath.c_str(), projectPath.c_str(), error.c_str());
        return false;
    }
    utimensat(AT_FDCWD, projectPath.c_str(), nullptr, 0);
    return true;
}

int CAutoSaveSchedule::Reschedule(bool autoSaveOn, int& minutes, bool modified, bool timerRunning)
{
    int result = -1;
    if (autoSaveOn && modified)
    {
        minutes = std::clamp(minutes, 1, 10000);
        const int interval = minutes * 60000;
        if (m_interval != interval || !m_armed || !timerRunning)
        {
            m_interval = interval;
            result = interval;
        }
    }
    else if (timerRunning)
        result = 0;
    m_armed = modified;
    return result;
}

CAutoSaveSchedule::Action CAutoSaveSchedule::OnTimer(const Facts& f)
{
    if (!f.autoSaveOn)
        return Action::Nothing;
    if (f.recording || (f.playing && !f.duringPlaybackOn) || f.fileActivity)
        return Action::RetryInAMinute;
    if (!f.modified || f.inDefaultUnsavedFolder || !f.projectFileExists)
        return Action::Nothing;
    return Action::Save;
}
