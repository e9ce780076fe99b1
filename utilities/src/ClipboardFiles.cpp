// File names on the clipboard. There is no dropped-files format that every
// desktop offers, so the clipboard's text is read and its lines that name
// existing files are taken, as file managers put them there.
#include "utilities/FileSystemHelpers.h"
#include "utilities/detail/ClipboardFileNames.h"

#include "FileAccess.h"

#include "platform/text.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace
{
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0)
        {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

// Clipboard text, read only where the desktop's clipboard can be reached.
std::string ClipboardText()
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    const char* display = std::getenv("DISPLAY");
    if (!messages || !messages->isThisTheMessageThread() || !display || !*display)
        return {};
    return juce::SystemClipboard::getTextFromClipboard().toStdString();
}

std::vector<std::string> ClipboardFiles() { return ut::detail::FileNamesFromClipboardText(ClipboardText()); }
}

namespace ut::detail
{
std::vector<std::string> FileNamesFromClipboardText(const std::string& text)
{
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind("file://", 0) == 0)
        {
            const size_t slash = line.find('/', 7);
            const std::string host = line.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
            if (slash == std::string::npos || (!host.empty() && host != "localhost"))
                continue;
            line = PercentDecoded(line.substr(slash));
        }
        struct stat st{};
        if (!line.empty() && line.front() == '/' && ::stat(line.c_str(), &st) == 0)
            names.push_back(line);
    }
    return names;
}
}

int NumFileNamesOnClipboard() { return static_cast<int>(ClipboardFiles().size()); }

void GetFileNameFromClipboardA(int index, char* target, int size)
{
    if (!target || size <= 0)
        return;
    target[0] = 0;
    const std::vector<std::string> files = ClipboardFiles();
    if (index >= 0 && static_cast<size_t>(index) < files.size())
        pv::CopyBounded(target, static_cast<size_t>(size), ut::detail::NarrowFromNative(files[index]));
}

void GetFileNameFromClipboardW(int index, wchar_t* target, int size)
{
    if (!target || size <= 0)
        return;
    target[0] = 0;
    const std::vector<std::string> files = ClipboardFiles();
    if (index < 0 || static_cast<size_t>(index) >= files.size())
        return;
    const std::wstring wide = pv::Utf8ToWide(files[index]);
    const size_t n = wide.size() < static_cast<size_t>(size - 1) ? wide.size() : static_cast<size_t>(size - 1);
    std::wmemcpy(target, wide.data(), n);
    target[n] = 0;
}
