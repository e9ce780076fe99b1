#include "tonehub/sounds/EngineTempFolder.h"

#include "fileutil/Log.h"
#include "platform/folders.h"
#include "platform/text.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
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
    const long leftDays = static_cast<long>(l.tm_year + 1900) * 365 + l.tm_yday;
    const long rightDays = static_cast<long>(r.tm_year + 1900) * 365 + r.tm_yday;
    if (rightDays != leftDays)
        return rightDays < leftDays ? 1 : 0;
    if (r.tm_hour != l.tm_hour)
        return r.tm_hour < l.tm_hour ? 1 : 0;
    if (r.tm_min != l.tm_min)
        return r.tm_min < l.tm_min ? 1 : 0;
    return l.tm_sec >= r.tm_sec ? 1 : 0;
}
