#include "FileAccess.h"

#include "utilities/LanguageStrings.h"
#include "utilities/TextHelpers.h"

#include "platform/paths.h"
#include "platform/text.h"

#include <sys/stat.h>

namespace ut::detail
{
UINT EffectiveCodePage()
{
    const UINT codePage = GetCurrentCodePage();
    return pv::IsCodePageSupported(codePage) ? codePage : pv::CP_ACP;
}

std::string NativePath(const char* narrowPath)
{
    if (!narrowPath || !*narrowPath)
        return {};
    const UINT codePage = EffectiveCodePage();
    if (codePage == pv::CP_ACP || codePage == pv::CP_UTF8)
        return pv::ToNativePath(narrowPath);
    return pv::ToNativePath(pv::Utf16ToUtf8(pv::ToUtf16(narrowPath, codePage)));
}

std::string NarrowFromNative(const std::string& nativePath)
{
    const UINT codePage = EffectiveCodePage();
    if (codePage == pv::CP_ACP || codePage == pv::CP_UTF8)
        return nativePath;
    return pv::FromUtf16(pv::Utf8ToUtf16(nativePath), codePage);
}

FILE* OpenFile(const char* narrowPath, const char* mode)
{
    const std::string path = NativePath(narrowPath);
    if (path.empty())
        return nullptr;
    return std::fopen(path.c_str(), mode);
}

bool IsExistingFolder(const char* narrowPath)
{
    struct stat st{};
    const std::string path = NativePath(narrowPath);
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsExistingFile(const char* narrowPath)
{
    struct stat st{};
    const std::string path = NativePath(narrowPath);
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ReadWholeFile(const char* narrowPath, std::vector<unsigned char>& data)
{
    data.clear();
    FILE* f = OpenFile(narrowPath, "rb");
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(f) : -1;
    ok = ok && length > 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok)
    {
        data.resize(static_cast<size_t>(length));
        ok = std::fread(data.data(), 1, data.size(), f) == data.size();
    }
    std::fclose(f);
    if (!ok)
        data.clear();
    return ok;
}

bool NarrowUnicodeText(const unsigned char* data, size_t size, std::string& out)
{
    if (!data || size > 0x7FFFFFFF || !StringIsUnicode(data, static_cast<int>(size), false))
        return false;
    size_t from = StringHasUnicodeHeader(data) ? 2 : 0;
    std::u16string units;
    units.reserve((size - from) / 2);
    for (size_t i = from; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    out = pv::FromUtf16(units, EffectiveCodePage());
    return true;
}

ULONGLONG FileTimeFromUnix(std::int64_t seconds, long nanoseconds)
{
    return static_cast<ULONGLONG>(seconds + 11644473600LL) * 10000000ULL +
           static_cast<ULONGLONG>(nanoseconds / 100);
}

FILETIME ToFileTime(ULONGLONG value)
{
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
    t.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return t;
}
}
