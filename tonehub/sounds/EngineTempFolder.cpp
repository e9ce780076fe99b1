#include "tonehub/sounds/EngineTempFolder.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/EngineGlobals.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/mixer/SoundEngine.h"
#include "utilities/CLongOperationDlg.h"
#include "platform/folders.h"
#include "platform/text.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>
#include <sys/stat.h>
#include <vector>

namespace
{
std::mutex gFolderMutex;
std::string gTempFolder; // ends with '/' when set

std::string currentFolder()
{
    std::lock_guard<std::mutex> guard(gFolderMutex);
    return gTempFolder;
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

void makeFolders(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

// The components of a source path that may appear below the folder.
std::vector<std::string> safeComponents(const char* path)
{
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        if (!part.empty() && part != "." && part != "..")
            parts.push_back(part);
        part.clear();
    };
    for (const char* p = path; *p != 0; ++p)
    {
        const char c = *p;
        if (isSeparator(c))
            flush();
        else if (c == ':' || c == '*' || c == '?' || c == '<' || c == '>' || c == '|')
            continue;
        else
            part += c;
    }
    flush();
    return parts;
}

bool isEngineTempFile(const char* name)
{
    static const char* const kExtensions[] = {"tmp", "tmpmp3", "tmpogg", "tmpwav", "tmpwma",
                                              "ipk", "beatmap", "isk",    "mbt",    "mpk"};
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr)
        return false;
    for (const char* extension : kExtensions)
        if (strcasecmp(dot + 1, extension) == 0)
            return true;
    return false;
}

// Cleans the folder open at fd (the call closes it). Entries are reached
// through the folder's descriptor and never through a symbolic link.
int cleanFolder(int fd, const std::string& shown, int depth, CLongOperationDlg* dialog)
{
    if (dialog != nullptr)
    {
        std::string text = shown;
        dialog->SetProgressText(text.data());
        dialog->SetProgress(dialog->CurProgress() + 1);
    }
    DIR* dir = fdopendir(fd);
    if (dir == nullptr)
    {
        ::close(fd);
        return 0;
    }
    const int dirFd = dirfd(dir);
    int result = 1;
    while (dirent* entry = readdir(dir))
    {
        if (dialog != nullptr && dialog->UserPushedCancel())
            break;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat info;
        if (fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            result = 0;
            continue;
        }
        if (S_ISDIR(info.st_mode))
        {
            const int sub = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0 || cleanFolder(sub, shown + name + "/", depth + 1, dialog) != 1)
                result = 0;
            else if (unlinkat(dirFd, name, AT_REMOVEDIR) != 0)
                result = 0;
        }
        else if (isEngineTempFile(name))
        {
            // A link goes, never what it points to.
            if (unlinkat(dirFd, name, 0) != 0)
                result = 0;
        }
    }
    closedir(dir);
    return result;
}

void copyOut(const std::string& text, char* out, LONG size)
{
    if (out != nullptr && size > 0)
        pv::CopyBounded(out, static_cast<size_t>(size), text);
}
}

void SetTempSndPath(const char* path)
{
    std::string folder;
    if (path != nullptr && path[0] != 0)
    {
        folder.assign(path, strnlen(path, 259));
        for (char& c : folder)
            if (c == '\\')
                c = '/';
        if (folder.back() != '/')
            folder += '/';
        makeFolders(folder);
        LogFmtA("Temp file path=%s", folder.c_str());
    }
    std::lock_guard<std::mutex> guard(gFolderMutex);
    gTempFolder = folder;
}

void GetTempSndPath(char* out, LONG length)
{
    copyOut(currentFolder(), out, length);
}

int TempSndPathExists()
{
    return currentFolder().empty() ? 0 : 1;
}

void MakeTempPath2(const char* path, char* out, LONG size, int createFolders)
{
    if (out == nullptr || size <= 0)
        return;
    std::string folder = currentFolder();
    if (folder.empty())
    {
        // Derived files never land beside the sound: fall back to the per-user folder.
        folder = pv::UserTempFolder();
        if (folder.empty())
        {
            out[0] = 0;
            return;
        }
        folder += '/';
    }
    const std::vector<std::string> parts = safeComponents(path != nullptr ? path : "");

    std::string mirror = folder;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            mirror += '/';
        mirror += parts[i];
    }
    const size_t room = static_cast<size_t>(size) - 1;
    if (mirror.size() > room || parts.empty())
    {
        std::string name;
        if (!parts.empty())
        {
            name = parts.back();
            const size_t left = room > folder.size() + 8 ? room - folder.size() - 8 : 0;
            if (name.size() > left)
                name = name.substr(name.size() - left);
        }
        if (name.empty())
        {
            const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            name = "tmp" + std::to_string(static_cast<DWORD>(ticks.count()));
        }
        copyOut(folder + name, out, size);
        return;
    }
    if (createFolders != 0)
    {
        std::string along = folder;
        for (size_t i = 0; i + 1 < parts.size(); ++i)
            along += parts[i] + '/';
        makeFolders(along);
    }
    copyOut(mirror, out, size);
}

void MakeTempPath1(const char* folder, const char* name, char* out, LONG size, int createFolders)
{
    std::string joined = folder != nullptr ? folder : "";
    joined += name != nullptr ? name : "";
    if (joined.size() > 271)
        joined.resize(271);
    MakeTempPath2(joined.c_str(), out, size, createFolders);
}

int CleanZeTempDirectory(const char* folder, int depth, HWND parent)
{
    if (folder == nullptr || folder[0] == 0)
        return 0;
    std::string path(folder);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.back() != '/')
        path += '/';

    // The engine's progress dialog, shown only where windows can be.
    static CLongOperationDlg* progress = nullptr;
    CLongOperationDlg* dialog = nullptr;
    if (depth == 0 && EngineCanShowWindows())
    {
        if (progress == nullptr)
            progress = new CLongOperationDlg;
        char title[128];
        SndEngLoadString("Deleting_TempFiles", title, sizeof(title));
        progress->ClearCancelButton();
        progress->SetTitle(title);
        if (progress->Go(GetSoundEngineModule(), parent))
            dialog = progress;
    }
    int result = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        result = cleanFolder(fd, path, depth, dialog);
    if (dialog != nullptr)
        dialog->End();
    return result;
}

int GetCreatedDate(const char* path, std::tm* out)
{
    if (path == nullptr || out == nullptr)
        return 0;
    struct statx info;
    if (statx(AT_FDCWD, path, 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return 0;
    const bool born = (info.stx_mask & STATX_BTIME) != 0;
    const std::time_t when = static_cast<std::time_t>(born ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec);
    std::tm local;
    if (localtime_r(&when, &local) == nullptr)
        return 0;
    *out = local;
    return 1;
}

int GetLastModifiedDate(const char* path, std::tm* out)
{
    if (path == nullptr || out == nullptr)
        return 0;
    struct stat info;
    if (::stat(path, &info) != 0)
        return 0;
    const std::time_t when = info.st_mtime;
    std::tm local;
    if (localtime_r(&when, &local) == nullptr)
        return 0;
    *out = local;
    return 1;
}

int IsRightFileOlder(const char* left, const char* right)
{
    std::tm l{};
    std::tm r{};
    if (GetLastModifiedDate(left, &l) == 0)
        return 1;
    if (GetLastModifiedDate(right, &r) == 0)
        return 0;
    // Year first, then the day of the year: 31 December of a leap year is day
    // 365 and comes before 1 January (day 0) of the next year.
    if (r.tm_year != l.tm_year)
        return r.tm_year < l.tm_year ? 1 : 0;
    if (r.tm_yday != l.tm_yday)
        return r.tm_yday < l.tm_yday ? 1 : 0;
    if (r.tm_hour != l.tm_hour)
        return r.tm_hour < l.tm_hour ? 1 : 0;
    if (r.tm_min != l.tm_min)
        return r.tm_min < l.tm_min ? 1 : 0;
    if (r.tm_sec != l.tm_sec)
        return r.tm_sec < l.tm_sec ? 1 : 0;
    // Within one second: a sound rewritten just after its peak or beat file
    // was made must not count as older than it.
    struct stat leftInfo;
    struct stat rightInfo;
    if (::stat(left, &leftInfo) != 0 || ::stat(right, &rightInfo) != 0)
        return 1;
    if (leftInfo.st_mtim.tv_sec != rightInfo.st_mtim.tv_sec)
        return rightInfo.st_mtim.tv_sec < leftInfo.st_mtim.tv_sec ? 1 : 0;
    return leftInfo.st_mtim.tv_nsec >= rightInfo.st_mtim.tv_nsec ? 1 : 0;
}
