#include "fileutil/PathHelpers.h"

#include <cstring>
#include <strings.h>

namespace
{
namespace pathhelp
{
constexpr size_t kNotFound = static_cast<size_t>(-1);

// Copies len bytes of src and a terminator into out when they fit in a path buffer.
bool CopyOut(char* out, const char* src, size_t len)
{
    if (len >= static_cast<size_t>(kPathBufferSize))
        return false;
    std::memmove(out, src, len);
    out[len] = '\0';
    return true;
}

// Index of the last dot of the path's file name: the search stops at the last
// folder separator, so a dot in a folder name never counts.
size_t LastDotOfName(const char* path)
{
    for (size_t i = std::strlen(path); i-- > 0;)
    {
        if (path[i] == '.')
            return i;
        if (path[i] == '\\' || path[i] == '/')
            return kNotFound;
    }
    return kNotFound;
}

// Nearest backslash at or before index i; index 0 is never examined.
size_t BackslashAtOrBefore(const char* s, size_t i)
{
    for (; i >= 1; --i)
        if (s[i] == '\\')
            return i;
    return kNotFound;
}

bool OnlyDotsAndBackslashes(const char* s)
{
    for (; *s; ++s)
        if (*s != '.' && *s != '\\')
            return false;
    return true;
}
}
}

int ExtractDirectory(const char* path, char* out)
{
    using namespace pathhelp;
    if (path == nullptr || out == nullptr)
        return 0;
    const size_t len = std::strlen(path);
    if (len == 0)
    {
        out[0] = '\0';
        return 1;
    }
    for (size_t k = len - 1; k >= 1; --k)
        if (path[k] == '\\')
            return CopyOut(out, path, k + 1) ? 1 : 0;
    return 0;
}

int ExtractFileName(const char* path, char* out, bool alsoSlash)
{
    using namespace pathhelp;
    if (path == nullptr || out == nullptr)
        return 0;
    const size_t len = std::strlen(path);
    for (size_t i = len; i-- > 0;)
        if (path[i] == '\\' || (alsoSlash && path[i] == '/'))
            return CopyOut(out, path + i + 1, len - i - 1) ? 1 : 0;
    if (len == 0)
        return 0;
    return CopyOut(out, path, len) ? 1 : 0;
}

int ExtractExtension(const char* path, char* out, int withDot)
{
    using namespace pathhelp;
    if (path == nullptr || out == nullptr)
        return 0;
    const size_t dot = LastDotOfName(path);
    if (dot == kNotFound || dot == 0)
        return 0;
    const char* from = withDot ? path + dot : path + dot + 1;
    return CopyOut(out, from, std::strlen(from)) ? 1 : 0;
}

int HasFileExtension(const char* path, const char* extension)
{
    using namespace pathhelp;
    if (path == nullptr || extension == nullptr)
        return 0;
    const size_t dot = LastDotOfName(path);
    if (dot == kNotFound)
        return 0;
    return strcasecmp(path + dot + 1, extension) == 0 ? 1 : 0;
}

int RemoveExtensionFromFile(char* path, bool removeDot)
{
    using namespace pathhelp;
    if (path == nullptr)
        return 0;
    const size_t dot = LastDotOfName(path);
    if (dot == kNotFound || dot == 0)
        return 0;
    path[removeDot ? dot : dot + 1] = '\0';
    return 1;
}

int IsNetworkPath(const char* path)
{
    if (path == nullptr)
        return 0;
    return std::strlen(path) >= 3 && std::strchr(path, ':') == nullptr && path[0] == '\\' && path[1] == '\\';
}

int IsRelativePath(const char* path)
{
    if (path == nullptr)
        return 0;
    if (IsNetworkPath(path))
        return 0;
    return std::strchr(path, ':') == nullptr ? 1 : 0;
}

int HasSameDrive(const char* path1, const char* path2)
{
    if (path1 == nullptr || path2 == nullptr || path1[0] == '\0')
        return 0;
    return path1[0] == path2[0] ? 1 : 0;
}

int StripDriveLetter(const char* path, char* out)
{
    using namespace pathhelp;
    if (path == nullptr || out == nullptr)
        return 0;
    const char* slash = std::strchr(path, '\\');
    if (slash == nullptr)
        return 0;
    return CopyOut(out, slash, std::strlen(slash)) ? 1 : 0;
}

int AddDriveLetter(const char* pathWithDrive, const char* path, char* out)
{
    if (out == nullptr)
        return 0;
    out[0] = '\0';
    if (pathWithDrive == nullptr || path == nullptr)
        return 0;
    const char* slash = std::strchr(pathWithDrive, '\\');
    if (slash == nullptr)
        return 0;
    const size_t driveLen = static_cast<size_t>(slash - pathWithDrive);
    const size_t pathLen = std::strlen(path);
    if (driveLen + pathLen >= static_cast<size_t>(kPathBufferSize))
        return 0;
    std::memcpy(out, pathWithDrive, driveLen);
    std::memcpy(out + driveLen, path, pathLen + 1);
    return 1;
}

int AbsoluteToRelative(const char* baseFile, const char* target, char* out)
{
    using namespace pathhelp;
    if (out == nullptr)
        return 0;
    out[0] = '\0';
    if (baseFile == nullptr || target == nullptr)
        return 0;
    char dir[kPathBufferSize];
    if (!ExtractDirectory(baseFile, dir) || dir[0] == '\0')
        return 0;
    if (dir[0] != target[0])
        return 0;

    const size_t dirLen = std::strlen(dir);
    const size_t targetLen = std::strlen(target);
    size_t n = 0;
    while (n < dirLen && n < targetLen && dir[n] == target[n])
        ++n;
    // n >= 1 here. When the target is the base folder itself both end at n.
    const size_t i = (n == dirLen && n == targetLen) ? n : n - 1;

    // The shared folder ends at the last backslash both have at or before i.
    const size_t dirSlash = BackslashAtOrBefore(dir, i);
    const size_t targetSlash = BackslashAtOrBefore(target, i);
    if (dirSlash == kNotFound || targetSlash == kNotFound)
        return 0;

    size_t levels = 0;
    for (size_t k = dirSlash + 1; k < dirLen; ++k)
        if (dir[k] == '\\')
            ++levels;

    const char* rest = target + targetSlash;
    const size_t restLen = std::strlen(rest);
    if (levels * 3 + restLen >= static_cast<size_t>(kPathBufferSize))
        return 0;
    char* w = out;
    for (size_t l = 0; l < levels; ++l)
    {
        std::memcpy(w, "\\..", 3);
        w += 3;
    }
    std::memcpy(w, rest, restLen + 1);
    return 1;
}

int RelativeToAbsolute(const char* baseFile, const char* relative, char* out)
{
    using namespace pathhelp;
    if (out == nullptr)
        return 0;
    out[0] = '\0';
    if (baseFile == nullptr || relative == nullptr)
        return 0;
    if (!IsRelativePath(relative))
        return 0;
    char dir[kPathBufferSize];
    if (!ExtractDirectory(baseFile, dir) || dir[0] == '\0')
        return 0;

    // The notation's leading backslash, then "..\" groups (one level up each)
    // and ".\" groups (this folder). A dot that starts a name is kept.
    const char* p = relative;
    if (*p == '\\')
        ++p;
    int levels = 0;
    for (;;)
    {
        if (p[0] == '.' && p[1] == '.' && p[2] == '\\')
        {
            ++levels;
            p += 3;
        }
        else if (p[0] == '.' && p[1] == '\\')
            p += 2;
        else
            break;
    }
    if (OnlyDotsAndBackslashes(p))
        return 0;

    size_t end = std::strlen(dir) - 1; // the trailing backslash
    for (int l = 0; l < levels; ++l)
    {
        size_t k = end;
        do
        {
            if (k <= 1)
                return 0;
            --k;
        } while (dir[k] != '\\' && dir[k] != ':');
        end = k;
    }
    size_t keep = end + 1;
    if (dir[end] == ':' && dir[end + 1] != '\0')
        ++keep; // the backslash after the drive

    const size_t restLen = std::strlen(p);
    if (keep + restLen >= static_cast<size_t>(kPathBufferSize))
        return 0;
    std::memcpy(out, dir, keep);
    std::memcpy(out + keep, p, restLen + 1);
    return 1;
}
