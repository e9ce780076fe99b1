#include "utilities/MbString.h"

#include <algorithm>
#include <cstring>

namespace
{
int FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + (L'a' - L'A')) : c; }

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool ContainsChar(const char* set, const char* ch, size_t length)
{
    for (const char* s = set; *s; s = MbsInc(s))
        if (MbcLength(s) == length && std::memcmp(s, ch, length) == 0)
            return true;
    return false;
}
}

size_t MbcLength(const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (!p || !*p)
        return 0;
    size_t length = 1;
    if (p[0] >= 0xC2 && p[0] <= 0xDF)
        length = 2;
    else if (p[0] >= 0xE0 && p[0] <= 0xEF)
        length = 3;
    else if (p[0] >= 0xF0 && p[0] <= 0xF4)
        length = 4;
    for (size_t i = 1; i < length; ++i)
        if (!IsContinuation(p[i]))
            return 1;
    return length;
}

const char* MbsInc(const char* text)
{
    const size_t length = MbcLength(text);
    return text + length;
}

int MbsCmp(const char* a, const char* b)
{
    const int r = std::strcmp(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int MbsICmp(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y)
    {
        const int cx = FoldAscii(*x);
        const int cy = FoldAscii(*y);
        if (cx != cy)
            return cx < cy ? -1 : 1;
        if (!cx)
            return 0;
    }
}

int MbsColl(const char* a, const char* b)
{
    const int r = std::strcoll(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int MbsNbCmp(const char* a, const char* b, size_t bytes)
{
    const int r = std::strncmp(a, b, bytes);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int StrICmp(const char* a, const char* b) { return MbsICmp(a, b); }

int WcsICmp(const wchar_t* a, const wchar_t* b)
{
    for (;; ++a, ++b)
    {
        const wchar_t cx = FoldAscii(*a);
        const wchar_t cy = FoldAscii(*b);
        if (cx != cy)
            return cx < cy ? -1 : 1;
        if (!cx)
            return 0;
    }
}

const char* MbsChr(const char* text, unsigned int c)
{
    for (const char* p = text; *p; p = MbsInc(p))
        if (MbcLength(p) == 1 && static_cast<unsigned char>(*p) == c)
            return p;
    return c == 0 ? text + std::strlen(text) : nullptr;
}

const char* MbsStr(const char* text, const char* sub)
{
    const size_t length = std::strlen(sub);
    if (length == 0)
        return text;
    for (const char* p = text; *p; p = MbsInc(p))
        if (std::strncmp(p, sub, length) == 0)
            return p;
    return nullptr;
}

const char* MbsPbrk(const char* text, const char* set)
{
    for (const char* p = text; *p; p = MbsInc(p))
        if (ContainsChar(set, p, MbcLength(p)))
            return p;
    return nullptr;
}

size_t MbsSpn(const char* text, const char* set)
{
    const char* p = text;
    while (*p && ContainsChar(set, p, MbcLength(p)))
        p = MbsInc(p);
    return static_cast<size_t>(p - text);
}

size_t MbsCspn(const char* text, const char* set)
{
    const char* p = text;
    while (*p && !ContainsChar(set, p, MbcLength(p)))
        p = MbsInc(p);
    return static_cast<size_t>(p - text);
}

char* MbsUpr(char* text)
{
    for (char* p = text; *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - ('a' - 'A'));
    return text;
}

char* MbsLwr(char* text)
{
    for (char* p = text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p + ('a' - 'A'));
    return text;
}

char* MbsRev(char* text)
{
    const size_t total = std::strlen(text);
    // Reverse each multibyte character in place, then the whole text: the
    // characters come out in reverse order with their bytes in order.
    for (char* p = text; *p;)
    {
        const size_t length = MbcLength(p);
        std::reverse(p, p + length);
        p += length;
    }
    std::reverse(text, text + total);
    return text;
}

bool IsMbcSpace(const char* text)
{
    const unsigned char c = static_cast<unsigned char>(*text);
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}
