// Narrow paths and whole-file reads for the utility library's file classes.
// Narrow paths are in the current language's code page and may use '\' or '/'.
#pragma once

#include "platform/wintypes.h"

#include <cstdio>
#include <string>
#include <vector>

namespace ut::detail
{
// The current code page when the text layer can convert it, else 0 (UTF-8).
UINT EffectiveCodePage();
// The file-system (UTF-8, '/') form of a narrow path.
std::string NativePath(const char* narrowPath);
// A file-system path as narrow text in the current code page.
std::string NarrowFromNative(const std::string& nativePath);
FILE* OpenFile(const char* narrowPath, const char* mode);
bool IsExistingFolder(const char* narrowPath);
bool IsExistingFile(const char* narrowPath);
// The whole file; false when it cannot be opened or read, or is empty.
bool ReadWholeFile(const char* narrowPath, std::vector<unsigned char>& data);
// UTF-16LE text (with or without the mark FF FE, by StringIsUnicode without
// the strict test) converted to narrow text in the current code page; false
// (out untouched) when the data is not UTF-16.
bool NarrowUnicodeText(const unsigned char* data, size_t size, std::string& out);
// 100-ns units since 1601-01-01 (UTC) of a time in seconds and nanoseconds since 1970.
ULONGLONG FileTimeFromUnix(std::int64_t seconds, long nanoseconds);
FILETIME ToFileTime(ULONGLONG value);
// Starts a program (arguments[0], found on PATH unless it holds a '/') with
// that argument vector, never through a shell; a thread of its own reaps it.
// False when it could not be started.
bool SpawnDetached(const std::vector<std::string>& arguments);

// The roots that play the part of drives: "/" and the file systems mounted
// under /media, /run/media and /mnt or from the network, each with a trailing
// '/' and its drive type (DRIVE_FIXED, DRIVE_REMOTE, ...), "/" first.
struct DriveRoot
{
    std::string root;
    unsigned type;
};
std::vector<DriveRoot> ListDriveRoots();
}
