// Program and special folders, folder chains, unique and CD-friendly names,
// file times and registry strings.
#include "utilities/FileSystemHelpers.h"

#include "utilities/TextHelpers.h"

#include "FileAccess.h"

#include "fileutil/CFileObj.h"
#include "fileutil/Log.h"
#include "fileutil/PathHelpers.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
int g_nextUniqueFileID = 0;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

void CopyCut(char* target, int size, const std::string& text)
{
    if (!target || size <= 0)
        return;
    pv::CopyBounded(target, static_cast<size_t>(size), text);
}

std::string EnvValue(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeFolder()
{
    std::string home = EnvValue("HOME");
    if (!home.empty() && home.front() == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string AbsoluteEnv(const char* name)
{
    const std::string value = EnvValue(name);
    return (!value.empty() && value.front() == '/') ? value : std::string();
}

std::string RelocatedFolder(const char* name)
{
    const std::string relocated = AbsoluteEnv("PALAVEEN_HOME");
    if (relocated.empty())
        return {};
    return (relocated == "/" ? std::string() : relocated) + "/" + name;
}

std::string XdgBase(const char* variable, const char* underHome)
{
    std::string value = AbsoluteEnv(variable);
    if (!value.empty())
        return value;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + underHome;
}

// A folder of ~/.config/user-dirs.dirs ("XDG_MUSIC_DIR="$HOME/Music""), or its default.
std::string XdgUserFolder(const char* key, const char* defaultName)
{
    const std::string home = HomeFolder();
    const std::string config = XdgBase("XDG_CONFIG_HOME", "/.config");
    if (FILE* f = config.empty() ? nullptr : std::fopen((config + "/user-dirs.dirs").c_str(), "r"))
    {
        char line[4096];
        std::string found;
        const size_t keyLength = std::strlen(key);
        while (std::fgets(line, sizeof(line), f))
        {
            const char* p = line;
            while (*p == ' ' || *p == '\t')
                ++p;
            if (std::strncmp(p, key, keyLength) != 0 || p[keyLength] != '=')
                continue;
            std::string value(p + keyLength + 1);
            while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
                value.pop_back();
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (value.rfind("$HOME", 0) == 0)
                value = home + value.substr(5);
            if (!value.empty() && value.front() == '/')
                found = value;
        }
        std::fclose(f);
        if (!found.empty())
            return found;
    }
    return home.empty() ? std::string() : home + "/" + defaultName;
}

std::string SpecialFolder(int csidl)
{
    switch (csidl)
    {
    case CSIDL_APPDATA:
    {
        const std::string relocated = RelocatedFolder("appdata");
        return relocated.empty() ? XdgBase("XDG_DATA_HOME", "/.local/share") : relocated;
    }
    case CSIDL_COMMON_APPDATA:
    {
        const std::string relocated = RelocatedFolder("common");
        if (!relocated.empty())
            return relocated;
        const std::string data = XdgBase("XDG_DATA_HOME", "/.local/share");
        return data.empty() ? data : data + "/palaveen-common";
    }
    case CSIDL_INTERNET_CACHE:
    {
        const std::string relocated = RelocatedFolder("cache");
        return relocated.empty() ? XdgBase("XDG_CACHE_HOME", "/.cache") : relocated;
    }
    case CSIDL_DESKTOP: return XdgUserFolder("XDG_DESKTOP_DIR", "Desktop");
    case CSIDL_PERSONAL: return XdgUserFolder("XDG_DOCUMENTS_DIR", "Documents");
    case CSIDL_MYMUSIC: return XdgUserFolder("XDG_MUSIC_DIR", "Music");
    case CSIDL_MYPICTURES: return XdgUserFolder("XDG_PICTURES_DIR", "Pictures");
    default: return {};
    }
}

bool StatNative(const std::string& path, struct stat& st) { return !path.empty() && ::stat(path.c_str(), &st) == 0; }

// The last-write time of a regular file that can be opened for reading.
bool LastWriteTime(const std::string& nativePath, ULONGLONG& time)
{
    if (nativePath.empty())
        return false;
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    const bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    if (!ok)
        return false;
    time = ut::detail::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return true;
}

int CompareTimes(const std::string& first, const std::string& second)
{
    ULONGLONG a = 0, b = 0;
    if (!LastWriteTime(first, a) || !LastWriteTime(second, b))
        return -100;
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::string WideToNative(const wchar_t* path)
{
    return path ? pv::ToNativePath(pv::WideToUtf8(path)) : std::string();
}

void ListFolder(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = ::readdir(dir))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
}

std::string JoinNative(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool FindRecursively(const std::string& folder, const std::string& narrowFolder, const char* pattern,
                     char* target, int depth)
{
    if (depth > 64)
        return false;
    std::vector<std::string> names;
    ListFolder(folder, names);
    // "*.*" matches every name, with or without a dot.
    if (std::strcmp(pattern, "*.*") == 0)
        pattern = "*";
    for (const std::string& name : names)
    {
        struct stat st{};
        if (::fnmatch(pattern, name.c_str(), FNM_CASEFOLD) != 0 ||
            !StatNative(JoinNative(folder, name), st) || S_ISDIR(st.st_mode))
            continue;
        const std::string joined = narrowFolder.empty() || IsSeparator(narrowFolder.back())
                                       ? narrowFolder + ut::detail::NarrowFromNative(name)
                                       : narrowFolder + "/" + ut::detail::NarrowFromNative(name);
        if (joined.size() >= MAX_PATH)
            continue;
        std::strcpy(target, joined.c_str());
        return true;
    }
    for (const std::string& name : names)
    {
        // Linked folders are not followed: they may lead back up the tree.
        struct stat st{};
        const std::string child = JoinNative(folder, name);
        if (::lstat(child.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        const std::string narrowChild = narrowFolder.empty() || IsSeparator(narrowFolder.back())
                                            ? narrowFolder + ut::detail::NarrowFromNative(name)
                                            : narrowFolder + "/" + ut::detail::NarrowFromNative(name);
        if (FindRecursively(child, narrowChild, pattern, target, depth + 1))
            return true;
    }
    return false;
}

size_t FileNameStart(const char* path)
{
    size_t start = 0;
    for (size_t i = 0; path[i]; ++i)
        if (IsSeparator(path[i]))
            start = i + 1;
    return start;
}

bool MakeFriendlyName(const char* source, char* target, bool isPath, char replacement, size_t limit,
                      bool iso9660)
{
    if (!source || !target)
        return false;
    bool changed = false;
    std::string name(source);
    const char* dot = std::strrchr(source, '.');
    if (!isPath && dot && name.size() >= limit)
    {
        std::string extension(dot);
        if (extension.size() > limit)
            extension.resize(limit);
        name = name.substr(0, limit - extension.size()) + extension;
        changed = true;
    }
    for (char& c : name)
    {
        const auto u = static_cast<unsigned char>(c);
        bool keep;
        if (iso9660)
        {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
            keep = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                   (isPath && IsSeparator(c));
        }
        else
            keep = !(u < 32 || c == '*' || c == ':' || c == ';' || c == '?' || u >= 0x80 ||
                     (!isPath && IsSeparator(c)));
        if (!keep)
        {
            c = replacement;
            changed = true;
        }
    }
    std::memcpy(target, name.c_str(), name.size() + 1);
    return changed;
}
}

int GetExeDirectory(char* target, int size, HINSTANCE module)
{
    if (!target || size < 1)
        return 0;
    target[0] = 0;
    std::string folder = module ? pv::ModuleFolderOf(module) : pv::ExecutableFolder();
    if (folder.empty())
        return 0;
    if (folder.back() != '/')
        folder += '/';
    CopyCut(target, size, ut::detail::NarrowFromNative(folder));
    return 1;
}

void GetLongPathNameSafe(const char* source, char* target, int size)
{
    if (!target || size <= 0)
        return;
    std::memset(target, 0, static_cast<size_t>(size));
    if (!source || std::strlen(source) >= MAX_PATH)
        return;
    const std::string native = ut::detail::NativePath(source);
    std::string built = (!native.empty() && native.front() == '/') ? "/" : "";
    size_t pos = built.size();
    while (pos < native.size())
    {
        size_t end = native.find('/', pos);
        if (end == std::string::npos)
            end = native.size();
        const std::string part = native.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty())
            continue;
        struct stat st{};
        const std::string candidate = built + part;
        if (!StatNative(candidate.empty() ? "." : candidate, st))
            return;
        built = candidate;
        if (S_ISDIR(st.st_mode))
            built += '/';
    }
    const std::string narrow = ut::detail::NarrowFromNative(built);
    if (narrow.size() + 1 > static_cast<size_t>(size))
        return;
    std::memcpy(target, narrow.c_str(), narrow.size() + 1);
}

bool GetSpecialFolderPath(char* target, int size, int csidl, bool create)
{
    if (!target || size <= 0)
        return false;
    std::memset(target, 0, static_cast<size_t>(size));
    const std::string folder = SpecialFolder(csidl);
    if (folder.empty())
        return false;
    const std::string narrow = ut::detail::NarrowFromNative(folder);
    CopyCut(target, size, narrow);
    if (create && !ut::detail::IsExistingFolder(narrow.c_str()))
        CreateMultiLevelDir((narrow + "/").c_str());
    return true;
}

bool GetCommonAppDataPath(char* target, int size, int create)
{
    return GetSpecialFolderPath(target, size, CSIDL_COMMON_APPDATA, create != 0);
}

bool GetCurrentUserAppDataPath(char* target, int size, int create)
{
    return GetSpecialFolderPath(target, size, CSIDL_APPDATA, create != 0);
}

bool GetDesktopPath(char* target, int size, int create)
{
    return GetSpecialFolderPath(target, size, CSIDL_DESKTOP, create != 0);
}

bool GetInternetCachePath(char* target, int size)
{
    return GetSpecialFolderPath(target, size, CSIDL_INTERNET_CACHE, false);
}

bool GetMyMusicPath(char* target, int size, int create)
{
    return GetSpecialFolderPath(target, size, CSIDL_MYMUSIC, create != 0);
}

bool GetMyPicturesPath(char* target, int size, int create)
{
    return GetSpecialFolderPath(target, size, CSIDL_MYPICTURES, create != 0);
}

bool GetMyDocumentsPath(char* target, int size, int create)
{
    if (!target || size < 1)
        return false;
    GetSpecialFolderPath(target, size, CSIDL_PERSONAL, false);
    if (target[0] == 0 && size > 1)
    {
        const std::string home = HomeFolder();
        CopyCut(target, size, home.empty() ? std::string("/") : ut::detail::NarrowFromNative(home));
    }
    if (!ut::detail::IsExistingFolder(target) && create &&
        !CreateMultiLevelDir((std::string(target) + "/").c_str()))
        CopyCut(target, size, "/");
    return true;
}

int CreateMultiLevelDir(const char* path)
{
    if (!path)
        return 0;
    const UINT codePage = ut::detail::EffectiveCodePage();
    const std::u16string wide = pv::ToUtf16(path, codePage);
    if (wide.size() < 3 || wide.size() >= MAX_PATH)
        return 0;
    const std::string native = ut::detail::NativePath(path);
    size_t walkFrom = 1;
    if (native.size() > 2 && native[0] == '/' && native[1] == '/')
    {
        // A network path: the server's name is passed over.
        const size_t server = native.find('/', 2);
        if (server == std::string::npos)
            return 0;
        walkFrom = server + 1;
    }
    else if (native.empty() || native.front() != '/')
        return 0;
    int handled = 0;
    for (size_t i = walkFrom; i < native.size(); ++i)
    {
        if (native[i] != '/')
            continue;
        const std::string part = native.substr(0, i + 1);
        struct stat st{};
        if (!StatNative(part, st) || !S_ISDIR(st.st_mode))
        {
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return 0;
        }
        ++handled;
    }
    return handled > 0 ? 1 : 0;
}

int IsValidDirectory(const char* path) { return ut::detail::IsExistingFolder(path) ? 1 : 0; }

bool IsRootFolder(const char* path)
{
    if (!path || !*path)
        return false;
    const size_t length = std::strlen(path);
    if (length <= 2)
        return true;
    if (length == 3)
    {
        const char c = path[0];
        return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && path[1] == ':' && IsSeparator(path[2]);
    }
    return false;
}

bool FolderEmpty(const char* folder)
{
    const std::string native = ut::detail::NativePath(folder);
    DIR* dir = native.empty() ? nullptr : ::opendir(native.c_str());
    if (!dir)
        return true;
    bool empty = true;
    while (dirent* entry = ::readdir(dir))
    {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

int HasSubDir(const char* folder, char* name)
{
    if (name)
        name[0] = 0;
    const std::string native = ut::detail::NativePath(folder);
    if (native.empty() || !name)
        return 0;
    std::vector<std::string> names;
    ListFolder(native, names);
    for (const std::string& entry : names)
    {
        struct stat st{};
        if (entry[0] == '.' || !StatNative(JoinNative(native, entry), st) || !S_ISDIR(st.st_mode))
            continue;
        CopyCut(name, MAX_PATH, ut::detail::NarrowFromNative(entry));
        return 1;
    }
    return 0;
}

int FindFilesRecursively(const char* folder, const char* pattern, char* target)
{
    if (!folder || !pattern || !*pattern || !target)
        return 0;
    const std::string native = ut::detail::NativePath(folder);
    if (native.empty())
        return 0;
    return FindRecursively(native, folder, pattern, target, 0) ? 1 : 0;
}

bool UniqueFileName(char* path, bool rename, char separator, bool numbering)
{
    if (!path || !*path)
        return false;
    char extension[kPathBufferSize] = {};
    if (!ExtractExtension(path, extension, 1))
        extension[0] = 0;
    std::string base(path, std::strlen(path) - std::strlen(extension));

    auto finish = [&](const std::string& name) {
        if (name.size() >= MAX_PATH)
            return false;
        std::memcpy(path, name.c_str(), name.size() + 1);
        LogFmtA("Created unique name '%s'", path);
        return true;
    };

    if (!numbering)
    {
        if (!DoesFileExist(path))
            return true;
        if (!rename)
            return false;
        for (int n = 1; n > 0; ++n)
        {
            const std::string candidate = base + separator + std::to_string(n) + extension;
            if (candidate.size() >= MAX_PATH)
                return false;
            if (!DoesFileExist(candidate.c_str()))
                return finish(candidate);
        }
        return false;
    }
    if (!rename)
        return false;
    std::vector<char> stripped(base.size() + 1);
    std::memcpy(stripped.data(), base.c_str(), base.size() + 1);
    StripUniqueID(stripped.data(), false);
    base = stripped.data();
    for (int number = g_nextUniqueFileID + 1; number > 0; ++number)
    {
        const std::string candidate = base + " [" + std::to_string(number) + "]" + extension;
        if (candidate.size() >= MAX_PATH)
            return false;
        if (!DoesFileExist(candidate.c_str()))
        {
            g_nextUniqueFileID = number;
            return finish(candidate);
        }
    }
    return false;
}

bool StripUniqueID(char* path, bool trim)
{
    if (!path || !*path)
        return false;
    const size_t nameStart = FileNameStart(path);
    bool removed = false;
    for (size_t open = std::strlen(path); open-- > nameStart;)
    {
        if (open == 0 || path[open] != '[')
            continue;
        size_t close = open + 1;
        while (path[close] >= '0' && path[close] <= '9')
            ++close;
        if (close == open + 1 || path[close] != ']')
            continue;
        size_t start = open;
        while (start > nameStart && path[start - 1] == ' ')
            --start;
        std::memmove(path + start, path + close + 1, std::strlen(path + close + 1) + 1);
        removed = true;
        break;
    }
    if (trim)
        TrimWhitespace(path, path);
    return removed;
}

int GetNextUniqueFileID() { return g_nextUniqueFileID; }

void SetNextUniqueFileID(int value) { g_nextUniqueFileID = value; }

void ValidateFileName(const char* source, char* target, char replacement)
{
    if (!target)
        return;
    if (!source)
    {
        target[0] = 0;
        return;
    }
    size_t i = 0;
    for (; source[i]; ++i)
        target[i] = std::strchr("/\\:*?\"<>|", source[i]) ? replacement : source[i];
    target[i] = 0;
}

bool MakeISO9660FriendlyName(char* source, char* target, bool isPath, char replacement)
{
    return MakeFriendlyName(source, target, isPath, replacement, 30, true);
}

bool MakeJolietFriendlyName(char* source, char* target, bool isPath, char replacement)
{
    return MakeFriendlyName(source, target, isPath, replacement, 31, false);
}

int GetFileLastModificationDateA(const char* path, FILETIME* time)
{
    ULONGLONG value = 0;
    if (!time || !LastWriteTime(ut::detail::NativePath(path), value))
        return 0;
    *time = ut::detail::ToFileTime(value);
    return 1;
}

int GetFileLastModificationDateW(const wchar_t* path, FILETIME* time)
{
    ULONGLONG value = 0;
    if (!time || !LastWriteTime(WideToNative(path), value))
        return 0;
    *time = ut::detail::ToFileTime(value);
    return 1;
}

int GetFileLastModificationTime(const char* path, FILETIME* time)
{
    if (!path || !DoesFileExist(path))
        return 0;
    return GetFileLastModificationDateA(path, time);
}

int CompareFileTimeStampsA(const char* first, const char* second)
{
    return CompareTimes(ut::detail::NativePath(first), ut::detail::NativePath(second));
}

int CompareFileTimeStampsW(const wchar_t* first, const wchar_t* second)
{
    return CompareTimes(WideToNative(first), WideToNative(second));
}

bool GetRegistryString(HKEY root, const char* subKey, const char* valueName, void* buffer, unsigned size)
{
    if (!root || !subKey || !valueName || !buffer || size == 0)
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != static_cast<LONG>(ERROR_SUCCESS))
    {
        std::memset(buffer, 0, size);
        return false;
    }
    std::memset(buffer, 0, size);
    DWORD type = 0;
    DWORD needed = 0;
    if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &needed) == static_cast<LONG>(ERROR_SUCCESS) &&
        needed > 0)
    {
        std::vector<BYTE> data(needed);
        if (RegQueryValueExA(key, valueName, nullptr, &type, data.data(), &needed) ==
            static_cast<LONG>(ERROR_SUCCESS))
        {
            // Always leaves a terminator, even for a value stored without one.
            const size_t n = needed < size - 1 ? needed : size - 1;
            std::memcpy(buffer, data.data(), n);
        }
    }
    RegCloseKey(key);
    return true;
}

bool WriteRegistryString(HKEY root, const char* subKey, const char* valueName, const char* text)
{
    if (!root || !subKey || !valueName || !text)
        return false;
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) !=
        static_cast<LONG>(ERROR_SUCCESS))
        return false;
    RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
    return true;
}

int BadIntelAppAcceleratorInstalled() { return 0; }
