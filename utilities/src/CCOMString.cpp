#include "utilities/CCOMString.h"
#include "utilities/MbString.h"
#include "utilities/SysString.h"

#include "AnsiText.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace
{
const char* OrEmpty(const char* text) { return text ? text : ""; }

char* AllocBlock(size_t bytes)
{
    auto* block = static_cast<char*>(std::malloc(bytes));
    if (!block)
        throw std::bad_alloc();
    return block;
}
}

CCOMString::CCOMString() : m_text(AllocBlock(1)) { m_text[0] = '\0'; }

CCOMString::CCOMString(const char* text) : m_text(nullptr)
{
    text = OrEmpty(text);
    StringCopy(static_cast<int>(std::strlen(text)), text);
}

CCOMString::CCOMString(const CCOMString& other) : m_text(nullptr)
{
    StringCopy(other.GetLength(), other.m_text);
}

CCOMString::CCOMString(char c, int n) : m_text(nullptr)
{
    if (n <= 0 || c == '\0')
        n = 0;
    AllocString(n);
    std::memset(m_text, c, static_cast<size_t>(n));
}

CCOMString::CCOMString(const wchar_t* text) : m_text(nullptr)
{
    const std::string narrow = ut::detail::WideToAnsi(text);
    StringCopy(static_cast<int>(std::strlen(narrow.c_str())), narrow.c_str());
}

CCOMString::~CCOMString() { std::free(m_text); }

CCOMString& CCOMString::operator=(const char* text)
{
    if (text == m_text)
        return *this;
    // The text may lie inside our own block: copy before freeing.
    CCOMString copy(text);
    std::swap(m_text, copy.m_text);
    return *this;
}

CCOMString& CCOMString::operator=(const CCOMString& other)
{
    if (this != &other)
        *this = other.m_text;
    return *this;
}

CCOMString& CCOMString::operator=(const wchar_t* text)
{
    CCOMString copy(text);
    std::swap(m_text, copy.m_text);
    return *this;
}

int CCOMString::GetLength() const { return static_cast<int>(std::strlen(m_text)); }

void CCOMString::AllocString(int n)
{
    if (n < 0)
        n = 0;
    char* block = AllocBlock(static_cast<size_t>(n) + 1);
    std::free(m_text);
    m_text = block;
    m_text[0] = '\0';
    m_text[n] = '\0';
}

void CCOMString::ReAllocString(int n)
{
    if (n < 0)
        n = 0;
    auto* block = static_cast<char*>(std::realloc(m_text, static_cast<size_t>(n) + 1));
    if (!block)
        throw std::bad_alloc();
    m_text = block;
    m_text[n] = '\0';
}

void CCOMString::StringCopy(int n, const char* text)
{
    char* block = AllocBlock(static_cast<size_t>(n) + 1);
    std::memcpy(block, text, static_cast<size_t>(n));
    block[n] = '\0';
    std::free(m_text);
    m_text = block;
}

void CCOMString::StringCopy(CCOMString& dest, int n, int start, int extra) const
{
    dest.AllocString(n + extra);
    std::memcpy(dest.m_text, m_text + start, static_cast<size_t>(n));
    dest.m_text[n] = '\0';
}

void CCOMString::ConcatCopy(const char* first, int firstLength, const char* second, int secondLength)
{
    char* block = AllocBlock(static_cast<size_t>(firstLength) + static_cast<size_t>(secondLength) + 1);
    std::memcpy(block, first, static_cast<size_t>(firstLength));
    std::memcpy(block + firstLength, second, static_cast<size_t>(secondLength));
    block[firstLength + secondLength] = '\0';
    std::free(m_text);
    m_text = block;
}

void CCOMString::ConcatCopy(const char* text)
{
    text = OrEmpty(text);
    const int length = GetLength();
    const int add = static_cast<int>(std::strlen(text));
    if (add == 0)
        return;
    // Appending part of our own text: keep the source alive across the realloc.
    if (text >= m_text && text <= m_text + length)
    {
        const std::string copy(text);
        ReAllocString(length + add);
        std::memcpy(m_text + length, copy.data(), static_cast<size_t>(add));
    }
    else
    {
        ReAllocString(length + add);
        std::memcpy(m_text + length, text, static_cast<size_t>(add));
    }
    m_text[length + add] = '\0';
}

void CCOMString::ConcatCopy(char c)
{
    if (c == '\0')
        return;
    const int length = GetLength();
    ReAllocString(length + 1);
    m_text[length] = c;
    m_text[length + 1] = '\0';
}

CCOMString& CCOMString::operator+=(const char* text)
{
    ConcatCopy(text);
    return *this;
}

CCOMString& CCOMString::operator+=(const CCOMString& other)
{
    ConcatCopy(other.m_text);
    return *this;
}

CCOMString& CCOMString::operator+=(char c)
{
    ConcatCopy(c);
    return *this;
}

CCOMString& CCOMString::operator+=(const wchar_t* text)
{
    ConcatCopy(ut::detail::WideToAnsi(text).c_str());
    return *this;
}

CCOMString CCOMString::operator+(const char* text) const
{
    text = OrEmpty(text);
    CCOMString result;
    result.ConcatCopy(m_text, GetLength(), text, static_cast<int>(std::strlen(text)));
    return result;
}

CCOMString CCOMString::operator+(const CCOMString& other) const { return *this + other.m_text; }

CCOMString CCOMString::operator+(const wchar_t* text) const { return *this + ut::detail::WideToAnsi(text).c_str(); }

int CCOMString::Compare(const char* text) const { return MbsCmp(m_text, OrEmpty(text)); }

int CCOMString::CompareNoCase(const char* text) const { return MbsICmp(m_text, OrEmpty(text)); }

int CCOMString::Collate(const char* text) const { return MbsColl(m_text, OrEmpty(text)); }

int CCOMString::Find(char c, int start) const
{
    if (start < 0)
        start = 0;
    if (start >= GetLength())
        return -1;
    const char* found = MbsChr(m_text + start, static_cast<unsigned char>(c));
    return found ? static_cast<int>(found - m_text) : -1;
}

int CCOMString::Find(const char* sub, int start) const
{
    if (start < 0)
        start = 0;
    if (start > GetLength())
        return -1;
    const char* found = MbsStr(m_text + start, OrEmpty(sub));
    return found ? static_cast<int>(found - m_text) : -1;
}

int CCOMString::FindOneOf(const char* set) const
{
    const char* found = MbsPbrk(m_text, OrEmpty(set));
    return found ? static_cast<int>(found - m_text) : -1;
}

CCOMString CCOMString::Left(int n) const
{
    const int length = GetLength();
    if (n < 0)
        n = 0;
    if (n >= length)
        return *this;
    CCOMString result;
    StringCopy(result, n, 0, 0);
    return result;
}

CCOMString CCOMString::Right(int n) const
{
    const int length = GetLength();
    if (n < 0)
        n = 0;
    if (n >= length)
        return *this;
    CCOMString result;
    StringCopy(result, n, length - n, 0);
    return result;
}

CCOMString CCOMString::Mid(int start, int n) const
{
    const int length = GetLength();
    if (start < 0)
        start = 0;
    if (n < 0)
        n = 0;
    if (start >= length)
        return CCOMString();
    if (n > length - start)
        n = length - start;
    CCOMString result;
    StringCopy(result, n, start, 0);
    return result;
}

CCOMString CCOMString::Mid(int start) const { return Mid(start, GetLength() - start); }

CCOMString CCOMString::SpanIncluding(const char* set) const
{
    return Left(static_cast<int>(MbsSpn(m_text, OrEmpty(set))));
}

CCOMString CCOMString::SpanExcluding(const char* set) const
{
    return Left(static_cast<int>(MbsCspn(m_text, OrEmpty(set))));
}

void CCOMString::MakeUpper() { MbsUpr(m_text); }

void CCOMString::MakeLower() { MbsLwr(m_text); }

void CCOMString::MakeReverse() { MbsRev(m_text); }

void CCOMString::TrimLeft()
{
    const char* p = m_text;
    while (*p && IsMbcSpace(p))
        p = MbsInc(p);
    if (p != m_text)
        std::memmove(m_text, p, std::strlen(p) + 1);
}

void CCOMString::TrimRight()
{
    char* end = nullptr;
    for (char* p = m_text; *p; p = const_cast<char*>(MbsInc(p)))
    {
        if (IsMbcSpace(p))
        {
            if (!end)
                end = p;
        }
        else
            end = nullptr;
    }
    if (end)
        *end = '\0';
}

int CCOMString::Replace(char oldChar, char newChar)
{
    if (oldChar == newChar)
        return 0;
    int count = 0;
    for (char* p = m_text; *p; p = const_cast<char*>(MbsInc(p)))
    {
        if (MbcLength(p) == 1 && *p == oldChar)
        {
            *p = newChar;
            ++count;
        }
    }
    return count;
}

int CCOMString::Replace(const char* oldText, const char* newText)
{
    oldText = OrEmpty(oldText);
    newText = OrEmpty(newText);
    const size_t oldLength = std::strlen(oldText);
    if (oldLength == 0)
        return 0;
    const size_t newLength = std::strlen(newText);
    int count = 0;
    std::string result;
    const char* from = m_text;
    for (const char* hit = MbsStr(from, oldText); hit; hit = MbsStr(from, oldText))
    {
        result.append(from, static_cast<size_t>(hit - from));
        result.append(newText, newLength);
        from = hit + oldLength;
        ++count;
    }
    if (count == 0)
        return 0;
    result.append(from);
    StringCopy(static_cast<int>(result.size()), result.c_str());
    return count;
}

void CCOMString::Format(const char* format, ...)
{
    if (!format)
    {
        Empty();
        return;
    }
    // Tried in steps of 100 bytes until the output and its terminator fit.
    size_t size = 100;
    std::string buffer;
    for (;;)
    {
        buffer.assign(size, '\0');
        va_list args;
        va_start(args, format);
        const int written = std::vsnprintf(buffer.data(), size, format, args);
        va_end(args);
        if (written < 0)
        {
            Empty();
            return;
        }
        if (static_cast<size_t>(written) < size)
            break;
        size = (static_cast<size_t>(written) / 100 + 1) * 100;
    }
    StringCopy(static_cast<int>(std::strlen(buffer.c_str())), buffer.c_str());
}

wchar_t* CCOMString::AllocSysString() const
{
    const std::wstring wide = ut::detail::AnsiToWide(m_text);
    return SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
}
