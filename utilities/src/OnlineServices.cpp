#include "OnlineServices.h"

#include "FileAccess.h"

#include "fileutil/CRegKey.h"
#include "platform/folders.h"
#include "platform/text.h"

#include <cstdlib>
#include <memory>
#include <strings.h>
#include <unistd.h>

namespace ut::detail
{
std::string OnlineSetting(const char* name)
{
    CRegKey user(HKEY_CURRENT_USER);
    std::unique_ptr<CRegKey> key(user.GetSubKey(kOnlineServicesKey));
    if (!key)
        return {};
    const char* value = key->GetKeyString(name);
    return value ? std::string(value) : std::string();
}

std::string ServiceBase(const char* settingName)
{
    std::string base = OnlineSetting(settingName);
    while (!base.empty() && (base.back() == '/' || base.back() == ' '))
        base.pop_back();
    const bool web = strncasecmp(base.c_str(), "http://", 7) == 0 || strncasecmp(base.c_str(), "https://", 8) == 0;
    if (!web || base.find_first_of(" \t\r\n\"<>\\^`{|}") != std::string::npos)
        return {};
    return base;
}

std::string PercentEncode(std::string_view narrowText)
{
    const UINT codePage = EffectiveCodePage();
    const std::string utf8 = (codePage == pv::CP_ACP || codePage == pv::CP_UTF8)
                                 ? std::string(narrowText)
                                 : pv::Utf16ToUtf8(pv::ToUtf16(narrowText, codePage));
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : utf8)
    {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved)
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool MakePrivateTempFile(const char* prefix, std::string& path)
{
    const std::string folder = pv::UserTempFolder();
    if (folder.empty())
        return false;
    std::string name = folder + "/" + prefix + "-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    ::close(fd);
    path = NarrowFromNative(name);
    return true;
}
}
