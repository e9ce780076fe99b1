// Drive types and free space from the mount table, and starting the desktop's
// handlers for folders and addresses (always with an argument vector, never a shell).
#include "utilities/FileSystemHelpers.h"

#include "FileAccess.h"

#include "fileutil/Log.h"
#include "fileutil/MyInternetAccess.h"
#include "platform/winsync.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mntent.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
struct Mount
{
    std::string device;
    std::string folder;
    std::string type;
};

std::vector<Mount> ReadMounts()
{
    std::vector<Mount> mounts;
    FILE* table = ::setmntent("/proc/self/mounts", "r");
    if (!table)
        return mounts;
    mntent entry{};
    char buffer[4096];
    while (::getmntent_r(table, &entry, buffer, sizeof(buffer)))
        mounts.push_back({entry.mnt_fsname, entry.mnt_dir, entry.mnt_type});
    ::endmntent(table);
    return mounts;
}

// The nearest existing folder at or above a path, resolved.
std::string ExistingAncestor(std::string path)
{
    if (path.empty())
        path = ".";
    for (;;)
    {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            return resolved;
        const size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            path = ".";
        else if (slash == 0)
            path = "/";
        else
            path.resize(slash);
    }
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsRemoteType(const std::string& type)
{
    static const char* const kRemote[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph",
                                          "glusterfs", "9p", "fuse.sshfs", "fuse.rclone", "davfs", "fuse.davfs2"};
    for (const char* t : kRemote)
        if (type == t)
            return true;
    return false;
}

bool IsBlockDeviceRemovable(const std::string& device)
{
    struct stat st{};
    if (::stat(device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
        return false;
    char path[128];
    for (const char* suffix : {"removable", "../removable"})
    {
        std::snprintf(path, sizeof(path), "/sys/dev/block/%u:%u/%s", major(st.st_rdev), minor(st.st_rdev), suffix);
        if (FILE* f = std::fopen(path, "r"))
        {
            const int c = std::fgetc(f);
            std::fclose(f);
            return c == '1';
        }
    }
    return false;
}

unsigned DriveTypeOfMount(const Mount& mount)
{
    if (IsRemoteType(mount.type))
        return DRIVE_REMOTE;
    if (mount.type == "iso9660" || mount.type == "udf")
        return DRIVE_CDROM;
    if (mount.type == "tmpfs" || mount.type == "ramfs")
        return DRIVE_RAMDISK;
    if (StartsWith(mount.device, "/dev/"))
        return IsBlockDeviceRemovable(mount.device) ? DRIVE_REMOVABLE : DRIVE_FIXED;
    static const char* const kLocal[] = {"overlay", "btrfs", "zfs", "ext2", "ext3", "ext4", "xfs", "f2fs",
                                         "fuseblk", "ntfs", "ntfs3", "vfat", "exfat"};
    for (const char* t : kLocal)
        if (mount.type == t)
            return DRIVE_FIXED;
    return DRIVE_UNKNOWN;
}

// The mount whose folder is the longest leading part of the path.
bool MountOf(const std::string& nativePath, Mount& found)
{
    const std::string path = ExistingAncestor(nativePath);
    size_t best = 0;
    bool any = false;
    for (const Mount& m : ReadMounts())
    {
        const bool covers = m.folder == "/" || path == m.folder ||
                            (StartsWith(path, m.folder.c_str()) && path[m.folder.size()] == '/');
        if (covers && (!any || m.folder.size() >= best))
        {
            found = m;
            best = m.folder.size();
            any = true;
        }
    }
    return any;
}

double FreeKilobytes(const std::string& nativePath)
{
    struct statvfs info{};
    if (::statvfs(ExistingAncestor(nativePath).c_str(), &info) != 0)
        return -1.0;
    return static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize) / 1024.0;
}

bool HasScheme(const char* address, const char* scheme)
{
    return strncasecmp(address, scheme, std::strlen(scheme)) == 0;
}
}

bool ut::detail::SpawnDetached(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments[0].empty())
        return false;
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::vector<ut::detail::DriveRoot> ut::detail::ListDriveRoots()
{
    std::vector<DriveRoot> roots;
    std::vector<Mount> mounts = ReadMounts();
    unsigned rootType = DRIVE_FIXED;
    for (const Mount& m : mounts)
        if (m.folder == "/")
            rootType = DriveTypeOfMount(m);
    roots.push_back({"/", rootType == DRIVE_UNKNOWN ? DRIVE_FIXED : rootType});
    for (const Mount& m : mounts)
    {
        if (m.folder == "/")
            continue;
        const unsigned type = DriveTypeOfMount(m);
        const bool driveLike = StartsWith(m.folder, "/media/") || StartsWith(m.folder, "/run/media/") ||
                               StartsWith(m.folder, "/mnt/") || type == DRIVE_REMOTE;
        if (!driveLike)
            continue;
        const std::string root = m.folder + "/";
        bool seen = false;
        for (const DriveRoot& r : roots)
            seen = seen || r.root == root;
        if (!seen)
            roots.push_back({root, type});
    }
    return roots;
}

bool IsOnLocalHardDrive(char* path)
{
    if (!path || !std::strpbrk(path, "/\\"))
        return false;
    Mount mount;
    return MountOf(ut::detail::NativePath(path), mount) && DriveTypeOfMount(mount) == DRIVE_FIXED;
}

double GetKBFree(const char* path)
{
    if (!path || !*path)
        return 0.0;
    std::string root(path);
    const size_t colon = root.find(':');
    if (colon != std::string::npos)
    {
        const size_t separator = root.find_first_of("\\/", colon);
        if (separator != std::string::npos)
            root.resize(separator + 1);
    }
    if (root.size() >= MAX_PATH)
        root.resize(MAX_PATH - 1);
    const double free = FreeKilobytes(ut::detail::NativePath(root.c_str()));
    if (free >= 0.0)
        return free;
    // A share of a server: assumed to hold two gigabytes.
    if (colon == std::string::npos && std::strncmp(path, "\\\\", 2) == 0)
    {
        const char* share = std::strchr(path + 2, '\\');
        if (share && std::strchr(share + 1, '\\'))
            return 2048000.0;
    }
    return 0.0;
}

void LogCurrentHardDriveSpace()
{
    if (!LoggingNow())
        return;
    const DWORD start = GetTickCount();
    for (const Mount& mount : ReadMounts())
    {
        if (GetTickCount() - start >= 20000)
            break;
        const unsigned type = DriveTypeOfMount(mount);
        if (mount.folder != "/" && !StartsWith(mount.device, "/dev/") && type != DRIVE_REMOTE)
            continue;
        const char* name = mount.folder.c_str();
        switch (type)
        {
        case DRIVE_FIXED:
        {
            char line[PATH_MAX + 64];
            std::snprintf(line, sizeof(line), "%s has %0.2f MB free.", name, FreeKilobytes(mount.folder) / 1024.0);
            Log(line);
            break;
        }
        case DRIVE_REMOVABLE: LogFmtA("%s is type DRIVE_REMOVABLE", name); break;
        case DRIVE_REMOTE: LogFmtA("%s is type DRIVE_REMOTE", name); break;
        case DRIVE_CDROM: LogFmtA("%s is type DRIVE_CDROM", name); break;
        case DRIVE_RAMDISK: LogFmtA("%s is type DRIVE_RAMDISK", name); break;
        case DRIVE_NO_ROOT_DIR: LogFmtA("%s is type DRIVE_NO_ROOT_DIR", name); break;
        default: LogFmtA("%s is type DRIVE_UNKNOWN", name); break;
        }
    }
}

void OpenContainingFolder(const char* path, HWND)
{
    LogFmtA("Open Containing folder for %s", path ? path : "");
    if (!path || !*path)
        return;
    std::string folder = ut::detail::NativePath(path);
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos)
        folder = ".";
    else
        folder.resize(slash == 0 ? 1 : slash);
    // Never let a folder name read as an option of the handler.
    if (folder.front() == '-')
        folder = "./" + folder;
    ut::detail::SpawnDetached({"xdg-open", folder});
}

bool LaunchBrowser(const char* address, HWND, int)
{
    if (!address)
        return false;
    const bool web = HasScheme(address, "http://") || HasScheme(address, "https://");
    if (!web && !HasScheme(address, "mailto:"))
    {
        LogFmtA("LaunchBrowser: refused <%s>", MaskUrlForLog(address).c_str());
        return false;
    }
    if (ut::detail::SpawnDetached({"xdg-open", address}))
        return true;
    return web && (ut::detail::SpawnDetached({"x-www-browser", address}) ||
                   ut::detail::SpawnDetached({"sensible-browser", address}));
}
