// File-system and shell helpers: the program's folder and the user's special
// folders, folder chains, unique file names, CD-friendly names, file times,
// free space, clipboard file names, opening web pages and folders, and single
// registry strings.
//
// Paths are narrow text in the current code page. Run-time paths here are
// POSIX paths with '/'; every function also takes '\' as a separator and a
// Windows drive prefix ("C:\") on input, a leading '/' playing the part of a
// drive root. GetExeDirectory returns its folder with a trailing '/'; the special
// folders come without one.
//
// Special folders (CSIDL numbers) map to the XDG folders:
//   0x1A the user's application data  $XDG_DATA_HOME (~/.local/share)
//   0x23 all users' application data  $XDG_DATA_HOME/palaveen-common (per user here)
//   0x20 the internet cache           $XDG_CACHE_HOME (~/.cache)
//   0x00 desktop, 0x05 documents, 0x0D music, 0x27 pictures: the XDG user
//        folders (~/.config/user-dirs.dirs), by default ~/Desktop, ~/Documents,
//        ~/Music and ~/Pictures.
// With PALAVEEN_HOME set, the data, common and cache folders are
// $PALAVEEN_HOME/appdata, /common and /cache.
#pragma once

#include "platform/registry.h"
#include "platform/wintypes.h"

struct HWND__;
using HWND = HWND__*;

constexpr int CSIDL_DESKTOP = 0x00;
constexpr int CSIDL_PERSONAL = 0x05;
constexpr int CSIDL_MYMUSIC = 0x0D;
constexpr int CSIDL_APPDATA = 0x1A;
constexpr int CSIDL_INTERNET_CACHE = 0x20;
constexpr int CSIDL_COMMON_APPDATA = 0x23;
constexpr int CSIDL_MYPICTURES = 0x27;

// Drive types (of the file system that holds a path).
constexpr unsigned DRIVE_UNKNOWN = 0;
constexpr unsigned DRIVE_NO_ROOT_DIR = 1;
constexpr unsigned DRIVE_REMOVABLE = 2;
constexpr unsigned DRIVE_FIXED = 3;
constexpr unsigned DRIVE_REMOTE = 4;
constexpr unsigned DRIVE_CDROM = 5;
constexpr unsigned DRIVE_RAMDISK = 6;

// --- Folders ----------------------------------------------------------------

// The folder of the module (null: the program) with a trailing '/'; 1 or 0.
int GetExeDirectory(char* target, int size, HINSTANCE module);
// The path with each part as the file system names it; empty when a part is missing.
void GetLongPathNameSafe(const char* source, char* target, int size);
bool GetSpecialFolderPath(char* target, int size, int csidl, bool create);
bool GetCommonAppDataPath(char* target, int size, int create);
bool GetCurrentUserAppDataPath(char* target, int size, int create);
bool GetDesktopPath(char* target, int size, int create);
bool GetInternetCachePath(char* target, int size);
bool GetMyDocumentsPath(char* target, int size, int create);
bool GetMyMusicPath(char* target, int size, int create);
bool GetMyPicturesPath(char* target, int size, int create);
// Makes every folder of the chain that a separator ends (a last part without
// one is not made). The path must be absolute ('/', '\' or a drive prefix).
int CreateMultiLevelDir(const char* path);
int IsValidDirectory(const char* path);
bool IsRootFolder(const char* path);
bool IsOnLocalHardDrive(char* path);
// True when the folder holds no files or sub-folders, or cannot be listed.
bool FolderEmpty(const char* folder);
int HasSubDir(const char* folder, char* name);
// The first file matching pattern ('*' and '?', without case) in the folder or,
// depth first, below it; target receives the joined path (260 bytes).
int FindFilesRecursively(const char* folder, const char* pattern, char* target);
// Opens the folder that holds the path in the desktop's file manager
// (xdg-open, started without a shell).
void OpenContainingFolder(const char* path, HWND owner);
// Opens an http, https or mailto address (any other is refused) with
// xdg-open, else the system's web browser; true when one was started.
bool LaunchBrowser(const char* address, HWND owner, int showCommand);

// --- File names -------------------------------------------------------------

bool UniqueFileName(char* path, bool rename, char separator, bool numbering);
bool StripUniqueID(char* path, bool trim);
int GetNextUniqueFileID();
void SetNextUniqueFileID(int value);
void ValidateFileName(const char* source, char* target, char replacement);
bool MakeISO9660FriendlyName(char* source, char* target, bool isPath, char replacement);
bool MakeJolietFriendlyName(char* source, char* target, bool isPath, char replacement);

// --- Time stamps, clipboard, free space, registry ---------------------------

int GetFileLastModificationDateA(const char* path, FILETIME* time);
int GetFileLastModificationDateW(const wchar_t* path, FILETIME* time);
int GetFileLastModificationTime(const char* path, FILETIME* time);
// -1 older, 0 same, 1 newer; -100 when either time cannot be read.
int CompareFileTimeStampsA(const char* first, const char* second);
int CompareFileTimeStampsW(const wchar_t* first, const wchar_t* second);
// File names on the clipboard: the lines of its text that are file:// URIs or
// absolute paths of existing files (read on the message thread only).
int NumFileNamesOnClipboard();
void GetFileNameFromClipboardA(int index, char* target, int size);
void GetFileNameFromClipboardW(int index, wchar_t* target, int size);
// Free space (for this user) in KB of the file system holding the path.
double GetKBFree(const char* path);
// One log line per mounted disk or network file system.
void LogCurrentHardDriveSpace();
bool GetRegistryString(HKEY root, const char* subKey, const char* valueName, void* buffer, unsigned size);
bool WriteRegistryString(HKEY root, const char* subKey, const char* valueName, const char* text);
// The accelerator driver it looks for does not exist here: always 0.
int BadIntelAppAcceleratorInstalled();
