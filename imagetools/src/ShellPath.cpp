#include "ShellPath.h"

#include "platform/text.h"

#include <cstdio>
#include <cwctype>
#include <sys/stat.h>

namespace imgpath
{
namespace
{
template <class C>
const C* Extension(const C* path)
{
    if (!path)
        return nullptr;
    const C* dot = nullptr;
    const C* p = path;
    for (; *p; ++p)
    {
        if (*p == '/' || *p == '\\')
            dot = nullptr;
        else if (*p == '.')
            dot = p;
    }
    return dot ? dot : p;
}
}

const char* FindExtension(const char* path)
{
    return Extension(path);
}

const wchar_t* FindExtension(const wchar_t* path)
{
    return Extension(path);
}

const char* FindFileName(const char* path)
{
    if (!path)
        return nullptr;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if ((*p == '/' || *p == '\\') && p[1])
            name = p + 1;
    return name;
}

bool FileExists(const char* path)
{
    struct stat st;
    return path && *path && ::stat(path, &st) == 0;
}

bool FileExists(const wchar_t* path)
{
    return path && *path && FileExists(Narrow(path).c_str());
}

bool EqualsNoCase(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b)
    {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return *a == *b;
}

bool EqualsNoCase(const wchar_t* a, const wchar_t* b)
{
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b)
    {
        wchar_t x = *a, y = *b;
        if (x >= L'A' && x <= L'Z')
            x = x - L'A' + L'a';
        if (y >= L'A' && y <= L'Z')
            y = y - L'A' + L'a';
        if (x != y)
            return false;
    }
    return *a == *b;
}

std::string Narrow(const wchar_t* path)
{
    return path ? pv::FromUtf16(pv::WideToUtf16(path), pv::CP_ACP) : std::string();
}

FILE* OpenWide(const wchar_t* path, const char* mode)
{
    return path ? std::fopen(Narrow(path).c_str(), mode) : nullptr;
}
}
