// Parameters of the process's command line.
#include "utilities/TextHelpers.h"
#include "utilities/detail/CommandLine.h"

#include "FileAccess.h"

#include "platform/text.h"

#include <cstdio>
#include <cstring>

namespace
{
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string TrimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "C:\" or, here, a leading '/'.
bool StartsWithRoot(const std::string& line, size_t p)
{
    if (p < line.size() && line[p] == '/')
        return true;
    if (p + 3 > line.size())
        return false;
    const char c = line[p];
    return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && line[p + 1] == ':' && line[p + 2] == '\\';
}

// Reads the parameter at p and moves p past it.
std::string ReadParameter(const std::string& line, size_t& p)
{
    const size_t n = line.size();
    if (line[p] == '"')
    {
        const size_t close = line.find('"', p + 1);
        const size_t end = close == std::string::npos ? n : close;
        std::string parameter = line.substr(p + 1, end - p - 1);
        p = close == std::string::npos ? n : close + 1;
        return parameter;
    }
    if (StartsWithRoot(line, p))
    {
        // A path that may hold blanks: it ends where it names an existing file.
        for (size_t k = p + 3; k < n && k - p + 1 < MAX_PATH; ++k)
        {
            const std::string candidate = line.substr(p, k - p + 1);
            if (ut::detail::IsExistingFile(candidate.c_str()))
            {
                p = k + 1;
                return candidate;
            }
        }
        std::string parameter = line.substr(p);
        p = n;
        return parameter;
    }
    const size_t start = p;
    while (p < n && !IsBlank(line[p]))
        ++p;
    return line.substr(start, p - start);
}

void Deliver(const std::string& text, char* target, int size)
{
    pv::CopyBounded(target, static_cast<size_t>(size), TrimBlanks(text.substr(0, static_cast<size_t>(size - 1))));
}
}

namespace ut::detail
{
std::string ProcessCommandLine()
{
    std::string line;
    FILE* f = std::fopen("/proc/self/cmdline", "rb");
    if (!f)
        return line;
    std::string all;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        all.append(buffer, n);
    std::fclose(f);
    size_t start = 0;
    while (start < all.size())
    {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string argument = all.substr(start, end - start);
        if (!line.empty())
            line += ' ';
        if (argument.empty() || argument.find_first_of(" \t") != std::string::npos || argument[0] == '/')
            line += '"' + argument + '"';
        else
            line += argument;
        start = end + 1;
    }
    return line;
}

void CommandLineParameterOf(const std::string& line, int index, char* target, int size)
{
    if (!target || size <= 0)
        return;
    std::memset(target, 0, static_cast<size_t>(size));
    if (index < 0)
        return;
    size_t p = 0;
    for (int number = 0;; ++number)
    {
        while (p < line.size() && IsBlank(line[p]))
            ++p;
        if (p >= line.size())
            return;
        const std::string parameter = ReadParameter(line, p);
        if (number == index)
        {
            Deliver(parameter, target, size);
            return;
        }
        if (number == index - 1 && p < line.size())
        {
            const std::string rest = TrimBlanks(line.substr(p));
            if (!rest.empty() && ut::detail::IsExistingFile(rest.c_str()))
            {
                Deliver(rest, target, size);
                return;
            }
        }
    }
}
}

void GetCommandLineParameter(int index, char* target, int size)
{
    ut::detail::CommandLineParameterOf(ut::detail::ProcessCommandLine(), index, target, size);
}
