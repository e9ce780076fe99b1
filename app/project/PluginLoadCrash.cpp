#include "PluginLoadCrash.h"

#include "ProjectFileIO.h"

#include "ProjectEffectChain.h"

#include "fileutil/Log.h"
#include "platform/folders.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <vector>

std::string PluginLoadCrashFilePath()
{
    std::string folder = pv::UserDataFolder();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "pluginLoadCrash.ini";
}

std::string PluginIdText(const GUID& id)
{
    BYTE bytes[16];
    std::memcpy(bytes, &id, 16);
    std::string text;
    char hex[3];
    for (int i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        text += hex;
    }
    return text;
}

bool ParsePluginIdText(const std::string& text, GUID& id)
{
    BYTE bytes[16];
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '-')
            continue;
        if (n >= 32 || !std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
        if (n % 2 == 0)
            bytes[n / 2] = static_cast<BYTE>(v << 4);
        else
            bytes[n / 2] = static_cast<BYTE>(bytes[n / 2] | v);
        ++n;
    }
    if (n != 32)
        return false;
    std::memcpy(&id, bytes, 16);
    return true;
}

bool WritePluginLoadCrashInfo(const GUID& id, IPluginAvailability* plugins)
{
    if (plugins != nullptr && plugins->RunsInSafeMode(id))
        return false;
    const GUID none{};
    if (id == none)
        return false;
    const std::string name = plugins != nullptr ? plugins->NameOf(id) : std::string();
    const std::string text = PluginIdText(id) + "\r\n" + name + "\r\n";
    // Written whole or not at all: a crash during the write leaves no half record.
    std::string error;
    if (!WriteFileSafely(PluginLoadCrashFilePath(), text.data(), text.size(), error))
    {
        LogFmtA("WritePluginLoadCrashInfo: %s", error.c_str());
        return false;
    }
    return true;
}

void ClearPluginLoadCrashInfo() { unlink(PluginLoadCrashFilePath().c_str()); }

bool GetLoadingProjectPluginCrashInfo(GUID& id, std::string& name)
{
    const std::string path = PluginLoadCrashFilePath();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<std::string> lines;
    std::string line;
    while (lines.size() < 3 && std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    in.close();
    // A crash is reported once, whatever the record holds.
    unlink(path.c_str());
    if (lines.size() < 2)
        return false;
    if (lines[0].empty())
    {
        LogFmtA("GetLoadingProjectPluginCrashInfo: crash file exists but plugin GUID is null; idStr %s name %s projName %s",
                lines[0].c_str(), lines[1].c_str(), "");
        return false;
    }
    if (!ParsePluginIdText(lines[0], id))
        return false;
    name = lines[1];
    return true;
}
