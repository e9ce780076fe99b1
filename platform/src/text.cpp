#include "platform/text.h"

#include "platform/lasterror.h"

#include <cerrno>
#include <iconv.h>

namespace pv
{
namespace
{
constexpr char32_t kReplacement = 0xFFFD;

bool isUtf8Page(UINT codePage) { return codePage == CP_ACP || codePage == CP_UTF8; }

// iconv name of a Windows code page, or nullptr when it is not one we convert.
const char* iconvName(UINT codePage)
{
    switch (codePage)
    {
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    default: return nullptr;
    }
}

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool isScalar(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

void appendUtf16(std::u16string& out, char32_t c)
{
    if (!isScalar(c))
        c = kReplacement;
    if (c < 0x10000)
    {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

void appendUtf8(std::string& out, char32_t c)
{
    if (!isScalar(c))
        c = kReplacement;
    if (c < 0x80)
        out.push_back(static_cast<char>(c));
    else if (c < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at text[i]. A malformed sequence yields U+FFFD and
// consumes its maximal valid prefix (at least one byte), as Unicode recommends.
char32_t decodeUtf8(std::string_view text, size_t& i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i++);
    if (b0 < 0x80)
        return b0;
    int extra;
    char32_t c;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF)
    {
        extra = 1;
        c = b0 & 0x1F;
    }
    else if (b0 >= 0xE0 && b0 <= 0xEF)
    {
        extra = 2;
        c = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0; // overlong
        else if (b0 == 0xED)
            hi = 0x9F; // surrogates
    }
    else if (b0 >= 0xF0 && b0 <= 0xF4)
    {
        extra = 3;
        c = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90; // overlong
        else if (b0 == 0xF4)
            hi = 0x8F; // above U+10FFFF
    }
    else
        return kReplacement;

    for (int k = 0; k < extra; ++k)
    {
        if (i >= text.size())
            return kReplacement;
        const unsigned char b = byte(i);
        if (b < lo || b > hi)
            return kReplacement;
        lo = 0x80;
        hi = 0xBF;
        c = (c << 6) | (b & 0x3F);
        ++i;
    }
    return c;
}

// Decodes one code point from UTF-16; a lone surrogate yields U+FFFD.
char32_t decodeUtf16(std::u16string_view text, size_t& i)
{
    const char32_t u = text[i++];
    if (isHighSurrogate(u))
    {
        if (i < text.size() && isLowSurrogate(text[i]))
            return 0x10000 + ((u - 0xD800) << 10) + (text[i++] - 0xDC00);
        return kReplacement;
    }
    if (isLowSurrogate(u))
        return kReplacement;
    return u;
}

// All units of a UTF-16LE byte run, 0 units included; an odd last byte is ignored.
std::u16string leBytesToUtf16(const void* bytes, size_t byteCount)
{
    std::u16string out;
    if (bytes == nullptr)
        return out;
    const auto* p = static_cast<const unsigned char*>(bytes);
    out.reserve(byteCount / 2);
    for (size_t i = 0; i + 1 < byteCount; i += 2)
        out.push_back(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
    return out;
}

class IconvConverter
{
public:
    IconvConverter(const char* to, const char* from) : mCd(iconv_open(to, from)) {}
    ~IconvConverter()
    {
        if (ok())
            iconv_close(mCd);
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    bool ok() const { return mCd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; returns false on a stop (errno tells why).
    bool convert(const char*& in, size_t& inLeft, std::string& out)
    {
        char buffer[1024];
        while (inLeft > 0)
        {
            char* inPtr = const_cast<char*>(in);
            char* outPtr = buffer;
            size_t outLeft = sizeof(buffer);
            const size_t r = iconv(mCd, &inPtr, &inLeft, &outPtr, &outLeft);
            const int err = errno;
            in = inPtr;
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            if (r == static_cast<size_t>(-1) && err != E2BIG)
            {
                errno = err;
                return false;
            }
        }
        return true;
    }

    void finish(std::string& out)
    {
        char buffer[64];
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        iconv(mCd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        iconv(mCd, nullptr, nullptr, nullptr, nullptr);
    }

private:
    iconv_t mCd;
};
}

bool IsCodePageSupported(UINT codePage) { return isUtf8Page(codePage) || iconvName(codePage) != nullptr; }

std::u16string ToUtf16(std::string_view text, UINT codePage)
{
    if (isUtf8Page(codePage))
        return Utf8ToUtf16(text);
    const char* name = iconvName(codePage);
    if (name == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    IconvConverter cd("UTF-16LE", name);
    if (!cd.ok())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    std::string bytes;
    const char* in = text.data();
    size_t left = text.size();
    while (!cd.convert(in, left, bytes))
    {
        // EILSEQ: a byte that is not valid here; EINVAL: a sequence cut off at the end.
        const bool cutOff = errno == EINVAL;
        cd.finish(bytes);
        bytes.append("\xFD\xFF", 2);
        if (cutOff || left == 0)
            break;
        ++in;
        --left;
    }
    cd.finish(bytes);
    return leBytesToUtf16(bytes.data(), bytes.size());
}

std::string FromUtf16(std::u16string_view text, UINT codePage)
{
    if (isUtf8Page(codePage))
        return Utf16ToUtf8(text);
    const char* name = iconvName(codePage);
    if (name == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    IconvConverter cd(name, "UTF-16LE");
    if (!cd.ok())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    // Whole code points go in one at a time so that one the page cannot hold
    // (or a lone surrogate) turns into exactly one '?'.
    std::string out;
    size_t i = 0;
    while (i < text.size())
    {
        const size_t start = i;
        const char32_t c = decodeUtf16(text, i);
        if (c < 0x80) // every page here keeps ASCII as it is
        {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (c == kReplacement && text[start] != 0xFFFD) // a lone surrogate
        {
            out.push_back('?');
            continue;
        }
        const std::string unit = Utf16ToLEBytes(text.substr(start, i - start));
        const char* in = unit.data();
        size_t left = unit.size();
        std::string converted;
        if (cd.convert(in, left, converted))
            out += converted;
        else
        {
            cd.finish(out);
            out.push_back('?');
        }
    }
    cd.finish(out);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
        appendUtf8(out, decodeUtf16(text, i));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
        appendUtf16(out, decodeUtf8(text, i));
    return out;
}

std::u16string WideToUtf16(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t w : text)
        appendUtf16(out, static_cast<char32_t>(w));
    return out;
}

std::wstring Utf16ToWide(std::u16string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
        out.push_back(static_cast<wchar_t>(decodeUtf16(text, i)));
    return out;
}

std::string WideToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text)
        appendUtf8(out, static_cast<char32_t>(w));
    return out;
}

std::wstring Utf8ToWide(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
        out.push_back(static_cast<wchar_t>(decodeUtf8(text, i)));
    return out;
}

std::string Utf16ToLEBytes(std::u16string_view text, bool withTerminator)
{
    std::string out;
    out.reserve(text.size() * 2 + 2);
    for (char16_t u : text)
    {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    if (withTerminator)
        out.append(2, '\0');
    return out;
}

std::u16string Utf16FromLEBytes(const void* bytes, size_t byteCount)
{
    std::u16string out = leBytesToUtf16(bytes, byteCount);
    const size_t end = out.find(u'\0');
    if (end != std::u16string::npos)
        out.resize(end);
    return out;
}

void CopyBounded(char* dest, size_t size, std::string_view src)
{
    if (dest == nullptr || size == 0)
        return;
    const size_t n = src.size() < size - 1 ? src.size() : size - 1;
    for (size_t i = 0; i < n; ++i)
        dest[i] = src[i];
    dest[n] = '\0';
}
}
