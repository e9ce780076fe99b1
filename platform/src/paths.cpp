#include "platform/paths.h"

#include "platform/lasterror.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace pv
{
namespace
{
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool currentFolder(std::string& out)
{
    std::vector<char> buffer(512);
    for (;;)
    {
        if (getcwd(buffer.data(), buffer.size()) != nullptr)
        {
            out = buffer.data();
            return true;
        }
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return false;
        buffer.resize(buffer.size() * 2);
    }
}
}

std::string ToNativePath(std::string_view path)
{
    // Only "X:" alone or before a separator: "a:b" may be a real file name here.
    if (path.size() >= 2 && path[1] == ':' && isAsciiLetter(path[0]) &&
        (path.size() == 2 || path[2] == '\\' || path[2] == '/'))
    {
        path.remove_prefix(2);
        if (path.empty())
            return "/";
    }
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string ToStoredPath(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '/')
            c = '\\';
    return out;
}

bool FullPath(std::string_view path, std::string& out, size_t maxLength)
{
    if (path.empty())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string native = ToNativePath(path);
    if (native.front() != '/')
    {
        std::string cwd;
        if (!currentFolder(cwd))
        {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return false;
        }
        native = cwd + "/" + native;
    }

    // Fold the parts lexically: the file and its folders need not exist.
    std::vector<std::string_view> parts;
    std::string_view rest(native);
    bool endsInSeparator = false;
    while (!rest.empty())
    {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        endsInSeparator = slash != std::string_view::npos && rest.empty();
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
        {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string result;
    for (const std::string_view part : parts)
    {
        result += '/';
        result += part;
    }
    if (result.empty())
        result = "/";
    else if (endsInSeparator) // "a\b\" stays a folder path, as on Windows
        result += '/';

    if (result.size() + 1 > maxLength)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    out = std::move(result);
    return true;
}
}
