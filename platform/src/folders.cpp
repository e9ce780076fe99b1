#include "platform/folders.h"

#include "platform/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pv
{
namespace
{
const char* const kVendorFolder = "/Orvendale/Palaveen";

std::string envValue(const char* name)
{
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

std::string homeFolder()
{
    std::string home = envValue("HOME");
    if (!home.empty() && home.front() == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return {};
}

// An XDG base folder: the variable when it holds an absolute path (relative
// values are to be ignored), else its default under the home folder.
std::string xdgBase(const char* variable, const char* defaultUnderHome)
{
    std::string value = envValue(variable);
    if (!value.empty() && value.front() == '/')
        return value;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + defaultUnderHome;
}

// PALAVEEN_HOME as an absolute path, or empty when it is not set.
std::string relocatedHome()
{
    const std::string value = envValue("PALAVEEN_HOME");
    std::string full;
    if (value.empty() || !FullPath(value, full, PATH_MAX))
        return {};
    return full;
}

bool isExistingFolder(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates path and its missing parents (new ones private to the user).
bool makeFolderTree(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return false;
    if (isExistingFolder(path))
        return true;
    size_t pos = 0;
    while (pos != std::string::npos)
    {
        pos = path.find('/', pos + 1);
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return isExistingFolder(path);
}

std::string perUserFolder(const char* xdgVariable, const char* xdgDefault, const char* relocatedName)
{
    std::string folder;
    const std::string relocated = relocatedHome();
    if (!relocated.empty())
        folder = (relocated == "/" ? std::string() : relocated) + "/" + relocatedName;
    else
    {
        const std::string base = xdgBase(xdgVariable, xdgDefault);
        if (base.empty())
            return {};
        folder = base + kVendorFolder;
    }
    return makeFolderTree(folder) ? folder : std::string();
}

// A folder in a shared temporary folder is used only when it is a real folder
// of ours that nobody else can enter; anything else could be another user's trap.
bool isPrivateFolder(const std::string& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

// A folder of ours under our own per-user tree: made private if it is not yet.
bool makePrivateFolder(const std::string& path)
{
    if (!makeFolderTree(path))
        return false;
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

std::string folderOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string resolvedPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}
}

std::string UserConfigFolder() { return perUserFolder("XDG_CONFIG_HOME", "/.config", "config"); }

std::string UserDataFolder() { return perUserFolder("XDG_DATA_HOME", "/.local/share", "data"); }

std::string UserCacheFolder() { return perUserFolder("XDG_CACHE_HOME", "/.cache", "cache"); }

std::string UserTempFolder()
{
    const std::string relocated = relocatedHome();
    if (!relocated.empty())
    {
        const std::string folder = (relocated == "/" ? std::string() : relocated) + "/tmp";
        return makePrivateFolder(folder) ? folder : std::string();
    }

    std::string tmp = envValue("TMPDIR");
    if (tmp.empty() || tmp.front() != '/')
        tmp = "/tmp";
    while (tmp.size() > 1 && tmp.back() == '/')
        tmp.pop_back();
    const std::string shared = tmp + "/palaveen-" + std::to_string(getuid());
    if ((mkdir(shared.c_str(), 0700) == 0 || errno == EEXIST) && isPrivateFolder(shared))
        return shared;

    // Someone else holds that name: fall back to a folder inside our own cache.
    const std::string cache = UserCacheFolder();
    if (cache.empty())
        return {};
    const std::string folder = cache + "/tmp";
    return makePrivateFolder(folder) ? folder : std::string();
}

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string ExecutableFolder() { return folderOfPath(ExecutablePath()); }

std::string ModulePathOf(const void* addressInModule)
{
    Dl_info info{};
    link_map* map = nullptr;
    if (addressInModule == nullptr ||
        dladdr1(addressInModule, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr)
        return {};
    // The main program's entry has an empty name.
    if (map->l_name == nullptr || map->l_name[0] == '\0')
        return ExecutablePath();
    return resolvedPath(map->l_name);
}

std::string ModuleFolderOf(const void* addressInModule) { return folderOfPath(ModulePathOf(addressInModule)); }
}
