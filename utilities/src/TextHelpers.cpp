// Trimming, replacing, text tests, size/length/GUID texts and file-name characters.
#include "utilities/TextHelpers.h"

#include "utilities/MbString.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr size_t kTrimLimit = 2047;

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

bool IsBlankOrLineEnd(wchar_t c, bool lineEndsToo)
{
    return c == L' ' || (lineEndsToo && (c == L'\r' || c == L'\n'));
}

template <typename Char>
size_t Length(const Char* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

template <typename Char>
void RemoveLeading(Char* text, bool lineEndsToo)
{
    if (!text)
        return;
    size_t skip = 0;
    while (text[skip] && IsBlankOrLineEnd(static_cast<wchar_t>(text[skip]), lineEndsToo))
        ++skip;
    if (skip == 0)
        return;
    const size_t length = Length(text);
    std::memmove(text, text + skip, (length - skip + 1) * sizeof(Char));
}

template <typename Char>
void RemoveTrailing(Char* text, bool lineEndsToo)
{
    if (!text)
        return;
    size_t length = Length(text);
    while (length > 0 && IsBlankOrLineEnd(static_cast<wchar_t>(text[length - 1]), lineEndsToo))
        text[--length] = 0;
}

// Bytes equal, ASCII letters compared without case when asked.
bool BytesMatch(const char* text, const char* find, size_t count, bool caseSensitive)
{
    for (size_t i = 0; i < count; ++i)
    {
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(find[i]);
        if (a == 0)
            return false;
        if (caseSensitive ? a != b : FoldAscii(a) != FoldAscii(b))
            return false;
    }
    return true;
}

void ReplaceAllIn(char* text, const char* find, const char* replace, unsigned bufferSize, bool caseSensitive,
                  bool multibyte)
{
    if (!text || !*text || !find || !*find || bufferSize < 2)
        return;
    if (!replace)
        replace = "";
    const size_t findLength = std::strlen(find);
    const size_t replaceLength = std::strlen(replace);
    const size_t growth = replaceLength > findLength ? replaceLength - findLength : 0;
    size_t length = std::strlen(text);
    size_t pos = 0;
    while (text[pos])
    {
        if (length + growth >= bufferSize)
            break;
        if (BytesMatch(text + pos, find, findLength, caseSensitive))
        {
            std::memmove(text + pos + replaceLength, text + pos + findLength, length - pos - findLength + 1);
            std::memcpy(text + pos, replace, replaceLength);
            length = length - findLength + replaceLength;
            pos += replaceLength;
            continue;
        }
        pos += multibyte ? MbcLength(text + pos) : 1;
    }
}

template <typename Char>
bool IsNumeric(const Char* text)
{
    if (!text || !*text)
        return false;
    const Char* p = text;
    if (*p == '-')
        ++p;
    if (!*p)
        return false;
    for (; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

template <typename Char>
bool IsFloat(const Char* text)
{
    if (!text || !*text)
        return false;
    int digits = 0;
    int points = 0;
    for (const Char* p = text; *p; ++p)
    {
        if (*p == '-' && p == text)
            continue;
        if (*p == '.')
        {
            if (++points > 1)
                return false;
            continue;
        }
        if (*p < '0' || *p > '9')
            return false;
        ++digits;
    }
    return digits > 0;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads count hexadecimal digits; false when one is not a digit.
bool ReadHex(const char* text, int count, std::uint32_t& value)
{
    value = 0;
    for (int i = 0; i < count; ++i)
    {
        const int d = HexDigitValue(text[i]);
        if (d < 0)
            return false;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
}

void CutInto(char* target, long size, const std::string& text)
{
    if (!target || size <= 0)
        return;
    const size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
    std::memcpy(target, text.data(), n);
    target[n] = 0;
}
}

void RemoveLeadingSpacesA(char* text, bool lineEndsToo) { RemoveLeading(text, lineEndsToo); }
void RemoveLeadingSpacesW(wchar_t* text, bool lineEndsToo) { RemoveLeading(text, lineEndsToo); }
void RemoveTrailingSpacesA(char* text, bool lineEndsToo) { RemoveTrailing(text, lineEndsToo); }
void RemoveTrailingSpacesW(wchar_t* text, bool lineEndsToo) { RemoveTrailing(text, lineEndsToo); }

void RemoveSpacesA(char* text, bool lineEndsToo)
{
    RemoveLeading(text, lineEndsToo);
    RemoveTrailing(text, lineEndsToo);
}

void RemoveSpacesW(wchar_t* text, bool lineEndsToo)
{
    RemoveLeading(text, lineEndsToo);
    RemoveTrailing(text, lineEndsToo);
}

bool TrimWhitespace(const char* source, char* target)
{
    if (!target)
        return false;
    if (!source)
    {
        target[0] = 0;
        return false;
    }
    size_t length = strnlen(source, kTrimLimit);
    auto isTrimmed = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    size_t start = 0;
    while (start < length && isTrimmed(source[start]))
        ++start;
    while (length > start && isTrimmed(source[length - 1]))
        --length;
    std::memmove(target, source + start, length - start);
    target[length - start] = 0;
    return length > start;
}

bool TrimChar(char c, const char* source, char* target, int count)
{
    if (!target)
        return false;
    if (!source)
    {
        target[0] = 0;
        return false;
    }
    size_t length = strnlen(source, kTrimLimit);
    size_t start = 0;
    for (int i = 0; i < count && start < length && source[start] == c; ++i)
        ++start;
    for (int i = 0; i < count && length > start && source[length - 1] == c; ++i)
        --length;
    std::memmove(target, source + start, length - start);
    target[length - start] = 0;
    return length > start;
}

void MakeLowerCase(char* text)
{
    for (char* p = text; p && *p; ++p)
        *p = static_cast<char>(FoldAscii(static_cast<unsigned char>(*p)));
}

void MakeUpperCase(char* text)
{
    for (char* p = text; p && *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 32);
}

void ReplaceTextA(char* text, unsigned position, unsigned count, const char* replacement)
{
    if (!text || !*text || !replacement || !*replacement)
        return;
    const size_t length = std::strlen(text);
    if (position > length)
        return;
    if (count > length - position)
        count = static_cast<unsigned>(length - position);
    const size_t replacementLength = std::strlen(replacement);
    std::memmove(text + position + replacementLength, text + position + count, length - position - count + 1);
    std::memcpy(text + position, replacement, replacementLength);
}

void ReplaceSubStrings(const char* source, char* target, int targetSize, const char* find, const char* replace)
{
    if (target && targetSize > 0)
        target[0] = 0;
    if (!source || !target || !find || !replace || !*source || !*find || targetSize <= 0)
        return;
    const size_t findLength = std::strlen(find);
    std::string result;
    for (const char* p = source; *p;)
    {
        if (std::strncmp(p, find, findLength) == 0)
        {
            result += replace;
            p += findLength;
        }
        else
        {
            const size_t n = MbcLength(p);
            result.append(p, n);
            p += n;
        }
    }
    CutInto(target, targetSize, result);
}

void SearchAndReplaceAll(char* text, const char* find, const char* replace, unsigned bufferSize, bool caseSensitive)
{
    ReplaceAllIn(text, find, replace, bufferSize, caseSensitive, true);
}

void SearchAndReplaceAllSingleByte(char* text, const char* find, const char* replace, unsigned bufferSize,
                                   bool caseSensitive)
{
    ReplaceAllIn(text, find, replace, bufferSize, caseSensitive, false);
}

bool StringIsNumericA(const char* text) { return IsNumeric(text); }
bool StringIsNumericW(const wchar_t* text) { return IsNumeric(text); }
bool StringIsFloatA(const char* text) { return IsFloat(text); }
bool StringIsFloatW(const wchar_t* text) { return IsFloat(text); }

bool StringContainsCharsFromSetOnly(const char* text, const char* set)
{
    if (!text || !*text || !set || !*set)
        return false;
    for (const char* p = text; *p; ++p)
        if (!std::strchr(set, *p))
            return false;
    return true;
}

const char* SkipPrintfFlagsWidthPrecision(const char* directive)
{
    const char* p = directive;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0')
        ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (*p == '.')
    {
        ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    return p;
}

bool PrintfPatternMatches(const char* pattern, const char* conversions)
{
    if (pattern == nullptr || conversions == nullptr)
        return false;
    const size_t wanted = std::strlen(conversions);
    size_t found = 0;
    for (const char* p = pattern; *p != 0; ++p)
    {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        p = SkipPrintfFlagsWidthPrecision(p);
        const char conversion = *p == 'i' ? 'd' : *p;
        if (conversion != 'd' && conversion != 'u' && conversion != 's')
            return false;
        if (found >= wanted || conversion != conversions[found])
            return false;
        ++found;
    }
    return found == wanted;
}

char* StrChrPos(const char* text, char c, int& position)
{
    position = -1;
    if (!text)
        return nullptr;
    const char* found = std::strchr(text, c);
    if (!found || c == 0)
        return nullptr;
    position = static_cast<int>(found - text);
    return const_cast<char*>(found);
}

bool IsHexCharacter(char c) { return HexDigitValue(c) >= 0; }

int HexStringToInt(const char* text)
{
    if (!text || !*text)
        return -1;
    std::uint32_t value = 0;
    for (const char* p = text; *p; ++p)
    {
        const int d = HexDigitValue(*p);
        if (d < 0)
            return -1;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return static_cast<int>(value);
}

bool IsValidFileNameChar(char c, bool allowPathChars)
{
    if (allowPathChars && (c == '\\' || c == ':' || c == '/'))
        return true;
    static const char kAllowed[] = " $%'-_@~`!()^#&+,;=[].";
    if (c != 0 && std::strchr(kAllowed, c))
        return true;
    const auto u = static_cast<unsigned char>(c);
    // Bytes of multibyte characters are parts of letters here.
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80;
}

bool GUIDIsZero(const GUID& guid)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&guid);
    for (size_t i = 0; i < sizeof(GUID); ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

void MakeValidFileName(char* text)
{
    for (char* p = text; p && *p; ++p)
        if (std::strchr("<>:\"/\\|?*", *p))
            *p = '_';
}

void MakeFileSizeString(std::uint64_t bytes, char* target, int)
{
    if (!target)
        return;
    if (bytes < 1024)
        std::snprintf(target, 32, "%" PRIu64 " Bytes", bytes);
    else if (bytes >= 0x100000)
        std::snprintf(target, 32, "%0.2f MB", static_cast<double>(bytes) / 1048576.0);
    else
        std::snprintf(target, 32, "%" PRIu64 " KB", bytes / 1024);
}

void MakeLengthString(std::int64_t milliseconds, char* target, int withMilliseconds, int noHours)
{
    if (!target)
        return;
    const long long hours = milliseconds / 3600000;
    const long long minutes = (milliseconds / 60000) % 60;
    const long long seconds = (milliseconds / 1000) % 60;
    const long long millis = milliseconds % 1000;
    if (hours == 0 || noHours)
    {
        const long long shownMinutes = minutes + hours * 60;
        if (withMilliseconds)
            std::snprintf(target, 32, "%02lld:%02lld:%03lld", shownMinutes, seconds, millis);
        else
            std::snprintf(target, 32, "%02lld:%02lld", shownMinutes, seconds);
    }
    else if (withMilliseconds)
        std::snprintf(target, 32, "%02lld:%02lld:%02lld:%03lld", hours, minutes, seconds, millis);
    else
        std::snprintf(target, 32, "%02lld:%02lld:%02lld", hours, minutes, seconds);
}

void GUIDToString(GUID guid, char* target, int size, bool braces)
{
    if (!target || size <= 0)
        return;
    char text[64];
    std::snprintf(text, sizeof(text),
                  braces ? "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}"
                         : "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                  guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    CutInto(target, size, text);
}

bool GUIDStringToGUID(GUID& guid, const char* text)
{
    if (!text)
        return false;
    const size_t length = std::strlen(text);
    if (text[0] == '{' ? length != 38 : length != 36)
        return false;
    const char* t = text[0] == '{' ? text + 1 : text;
    GUID parsed{};
    std::uint32_t v = 0;
    if (!ReadHex(t, 8, v))
        return false;
    parsed.Data1 = v;
    if (!ReadHex(t + 9, 4, v))
        return false;
    parsed.Data2 = static_cast<WORD>(v);
    if (!ReadHex(t + 14, 4, v))
        return false;
    parsed.Data3 = static_cast<WORD>(v);
    static const int kPairs[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i)
    {
        if (!ReadHex(t + kPairs[i], 2, v))
            return false;
        parsed.Data4[i] = static_cast<BYTE>(v);
    }
    guid = parsed;
    return true;
}

void ParseCarriageReturns(const char* source, char* target, long size)
{
    if (!target || size <= 0)
        return;
    std::string result;
    for (const char* p = source; p && *p; ++p)
    {
        if (p[0] == '\\' && (p[1] == 'r' || p[1] == 'n'))
        {
            result += '\r';
            ++p;
        }
        else
            result += *p;
    }
    CutInto(target, size, result);
}
