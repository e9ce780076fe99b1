// UTF-16 detection and narrowing, owned string copies.
#include "utilities/TextHelpers.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace
{
constexpr char16_t kByteOrderMark = 0xFEFF;

template <typename Unit>
void NarrowUnits(const Unit* source, unsigned sourceLength, char* target, unsigned targetSize, bool keepTerminator)
{
    if (!target || targetSize == 0)
        return;
    std::memset(target, 0, targetSize);
    if (!source)
        return;
    const unsigned limit = keepTerminator ? targetSize - 1 : targetSize;
    unsigned from = 0;
    if (sourceLength > 0 && static_cast<char16_t>(source[0]) == kByteOrderMark)
        from = 1;
    unsigned to = 0;
    for (unsigned i = from; i < sourceLength && to < limit; ++i)
    {
        if (source[i] == 0 && i + 1 < sourceLength && source[i + 1] == 0)
            break;
        target[to++] = static_cast<char>(static_cast<unsigned>(source[i]) & 0xFF);
    }
}
}

bool StringHasUnicodeHeader(const unsigned char* data)
{
    return data && data[0] == 0xFF && data[1] == 0xFE;
}

bool StringIsUnicode(const unsigned char* data, int length, bool strict)
{
    if (!data || length < 2)
        return false;
    if (StringHasUnicodeHeader(data))
        return true;
    for (int i = 0; i + 1 < length; i += 2)
    {
        const bool lowSet = data[i] != 0;
        const bool highSet = data[i + 1] != 0;
        if (lowSet && highSet)
            return false;
        if (!lowSet && !highSet)
            return true;
    }
    if (!strict)
        return true;
    return data[length - 2] == 0 && data[length - 1] == 0;
}

bool StringIsConvertibleUnicode(const unsigned char* data, int length)
{
    if (!data || length < 2)
        return false;
    int i = (length > 2 && StringHasUnicodeHeader(data)) ? 2 : 0;
    for (; i + 1 < length; i += 2)
    {
        if (data[i] == 0 && data[i + 1] == 0)
            return true;
        if (data[i] != 0 && data[i + 1] != 0)
            return false;
    }
    return true;
}

int NumConvertibleUnicodeChars(const unsigned char* data, int length)
{
    if (!data || length <= 3 || !StringHasUnicodeHeader(data))
        return 0;
    int count = 0;
    for (int i = 2; i + 1 < length; i += 2)
    {
        if (data[i] == 0 && data[i + 1] == 0)
            return count;
        if (data[i] != 0 && data[i + 1] != 0)
            return 0;
        ++count;
    }
    return 0;
}

void ConvertSingleByteToUnicode(const char* source, unsigned sourceLength, wchar_t* target, unsigned targetSize,
                                bool keepTerminator)
{
    if (!target || targetSize == 0)
        return;
    std::wmemset(target, 0, targetSize);
    if (!source)
        return;
    const unsigned limit = keepTerminator ? targetSize - 1 : targetSize;
    for (unsigned i = 0; i < sourceLength && i < limit && source[i] != 0; ++i)
        target[i] = static_cast<wchar_t>(static_cast<unsigned char>(source[i]));
}

void ConvertSingleByteToUnicode(const char* source, wchar_t* target, unsigned targetSize)
{
    if (!source)
        return;
    ConvertSingleByteToUnicode(source, static_cast<unsigned>(std::strlen(source)), target, targetSize, true);
}

void ConvertUnicodeToSingleByte(const wchar_t* source, unsigned sourceLength, char* target, unsigned targetSize,
                                bool keepTerminator)
{
    NarrowUnits(source, sourceLength, target, targetSize, keepTerminator);
}

void ConvertUnicodeToSingleByte(const wchar_t* source, char* target, unsigned targetSize)
{
    const unsigned length = source ? static_cast<unsigned>(std::wcslen(source)) : 0;
    NarrowUnits(source, length, target, targetSize, true);
}

void ConvertUnicodeToSingleByte(const char16_t* source, unsigned sourceLength, char* target, unsigned targetSize,
                                bool keepTerminator)
{
    NarrowUnits(source, sourceLength, target, targetSize, keepTerminator);
}

bool CopyCharToTChar(const char* source, unsigned sourceLength, char* target, unsigned targetSize)
{
    if (!target || targetSize == 0)
        return false;
    std::memset(target, 0, targetSize);
    if (!source || sourceLength == 0 || (source[0] == 0 && (sourceLength < 2 || source[1] == 0)))
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    if (StringIsUnicode(bytes, static_cast<int>(sourceLength), true))
    {
        // Units assembled from the bytes: the source need not be aligned.
        std::vector<char16_t> units(sourceLength / 2);
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        ConvertUnicodeToSingleByte(units.data(), static_cast<unsigned>(units.size()), target, targetSize - 1, false);
        return true;
    }
    unsigned n = 0;
    while (n < sourceLength && n + 1 < targetSize && source[n] != 0)
        ++n;
    std::memcpy(target, source, n);
    return true;
}

bool CopyCharToTChar(const char* source, char* target, unsigned targetSize)
{
    if (!source)
        return false;
    return CopyCharToTChar(source, static_cast<unsigned>(std::strlen(source)), target, targetSize);
}

namespace
{
template <typename Char>
size_t TextLength(const Char* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

template <typename Char>
void CopyOwned(Char** target, const Char* source)
{
    if (!target || source == *target)
        return;
    const size_t length = source ? TextLength(source) : 0;
    Char* held = *target;
    if (held && length > 0 && TextLength(held) == length)
    {
        std::memmove(held, source, (length + 1) * sizeof(Char));
        return;
    }
    // The source may lie inside the copy about to be freed.
    std::basic_string<Char> keep;
    if (source)
        keep.assign(source, length);
    std::free(held);
    *target = nullptr;
    if (length == 0)
        return;
    auto* copy = static_cast<Char*>(std::malloc((length + 1) * sizeof(Char)));
    if (!copy)
        return;
    std::memcpy(copy, keep.c_str(), (length + 1) * sizeof(Char));
    *target = copy;
}
}

void CopyStringA(char** target, const char* source) { CopyOwned(target, source); }

void CopyStringW(wchar_t** target, const wchar_t* source) { CopyOwned(target, source); }
