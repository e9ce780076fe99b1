// HTML character references in, links out.
#include "utilities/TextHelpers.h"

#include "FileAccess.h"

#include "platform/text.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
struct Entity
{
    const char* name;
    unsigned value;  // the character, or '?' for the ISO 8859-1 names
};

// In this order: the first whole name that matches (without case) wins.
const Entity kEntities[] = {
    {"&amp;", '&'},      {"&apos;", '\''},    {"&quot;", '"'},     {"&nbsp;", ' '},     {"&lt;", '<'},
    {"&gt;", '>'},       {"&iexcl;", '?'},    {"&cent;", '?'},     {"&pound;", '?'},    {"&curren;", '?'},
    {"&yen;", '?'},      {"&brvbar;", '?'},   {"&sect;", '?'},     {"&uml;", '?'},      {"&copy;", '?'},
    {"&ordf;", '?'},     {"&laquo;", '?'},    {"&not;", '?'},      {"&shy;", '?'},      {"&reg;", '?'},
    {"&macr;", '?'},     {"&deg;", '?'},      {"&plusmn;", '?'},   {"&sup2;", '?'},     {"&sup3;", '?'},
    {"&acute;", '?'},    {"&micro;", '?'},    {"&para;", '?'},     {"&middot;", '?'},   {"&cedil;", '?'},
    {"&sup1;", '?'},     {"&ordm;", '?'},     {"&raquo;", '?'},    {"&frac14;", '?'},   {"&frac12;", '?'},
    {"&frac34;", '?'},   {"&iquest;", '?'},   {"&Agrave;", '?'},   {"&Aacute;", '?'},   {"&Acirc;", '?'},
    {"&Atilde;", '?'},   {"&Auml;", '?'},     {"&Aring;", '?'},    {"&AElig;", '?'},    {"&Ccedil;", '?'},
    {"&Egrave;", '?'},   {"&Eacute;", '?'},   {"&Ecirc;", '?'},    {"&Euml;", '?'},     {"&Igrave;", '?'},
    {"&Iacute;", '?'},   {"&Icirc;", '?'},    {"&Iuml;", '?'},     {"&ETH;", '?'},      {"&Ntilde;", '?'},
    {"&Ograve;", '?'},   {"&Oacute;", '?'},   {"&Ocirc;", '?'},    {"&Otilde;", '?'},   {"&Ouml;", '?'},
    {"&times;", '?'},    {"&Oslash;", '?'},   {"&Ugrave;", '?'},   {"&Uacute;", '?'},   {"&Ucirc;", '?'},
    {"&Uuml;", '?'},     {"&Yacute;", '?'},   {"&THORN;", '?'},    {"&szlig;", '?'},    {"&agrave;", '?'},
    {"&aacute;", '?'},   {"&acirc;", '?'},    {"&atilde;", '?'},   {"&auml;", '?'},     {"&aring;", '?'},
    {"&aelig;", '?'},    {"&ccedil;", '?'},   {"&egrave;", '?'},   {"&eacute;", '?'},   {"&ecirc;", '?'},
    {"&euml;", '?'},     {"&igrave;", '?'},   {"&iacute;", '?'},   {"&icirc;", '?'},    {"&iuml;", '?'},
    {"&eth;", '?'},      {"&ntilde;", '?'},   {"&ograve;", '?'},   {"&oacute;", '?'},   {"&ocirc;", '?'},
    {"&otilde;", '?'},   {"&ouml;", '?'},     {"&divide;", '?'},   {"&oslash;", '?'},   {"&ugrave;", '?'},
    {"&uacute;", '?'},   {"&ucirc;", '?'},    {"&uuml;", '?'},     {"&yacute;", '?'},   {"&thorn;", '?'},
    {"&yuml;", 0xFF},
};
static_assert(sizeof(kEntities) / sizeof(kEntities[0]) == 101);

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool StartsWithNoCase(const char* text, std::string_view prefix)
{
    for (size_t i = 0; i < prefix.size(); ++i)
        if (text[i] == 0 || Fold(text[i]) != Fold(prefix[i]))
            return false;
    return true;
}

// The character of a value below 256 as narrow text: one byte below 128, else
// the character encoded in the current code page (two bytes in UTF-8).
std::string CharacterOf(unsigned value)
{
    if (value == 0 || value >= 256)
        return "?";
    if (value < 128)
        return std::string(1, static_cast<char>(value));
    const std::string encoded = pv::FromUtf16(std::u16string(1, static_cast<char16_t>(value)),
                                              ut::detail::EffectiveCodePage());
    return encoded.empty() ? std::string("?") : encoded;
}

// A numeric reference at text ("&#x...;" or "&#...;"): its length and value.
bool ReadNumericReference(const char* text, bool hex, size_t& length, unsigned& value)
{
    const size_t start = hex ? 3 : 2;
    size_t digits = 0;
    std::uint64_t v = 0;
    for (;; ++digits)
    {
        const char c = text[start + digits];
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            break;
        if (digits == 15)
            return false;
        v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
    }
    if (digits == 0 || text[start + digits] != ';')
        return false;
    length = start + digits + 1;
    value = v >= 256 ? 256 : static_cast<unsigned>(v);
    return true;
}

bool IsSegmentBreak(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '<' || c == '>';
}

// what at position i of text, without case and within text.
bool MatchAt(std::string_view text, size_t i, std::string_view what)
{
    if (i + what.size() > text.size())
        return false;
    for (size_t k = 0; k < what.size(); ++k)
        if (Fold(text[i + k]) != Fold(what[k]))
            return false;
    return true;
}

size_t FindNoCase(std::string_view text, std::string_view what, size_t from = 0)
{
    for (size_t i = from; i + what.size() <= text.size(); ++i)
        if (MatchAt(text, i, what))
            return i;
    return std::string_view::npos;
}

std::string EscapeHtml(std::string_view text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Link(std::string_view href, std::string_view text)
{
    return "<a href=\"" + EscapeHtml(href) + "\">" + EscapeHtml(text) + "</a>";
}

bool IsEmailAddress(std::string_view word)
{
    size_t at = std::string_view::npos;
    for (size_t i = 1; i < word.size(); ++i)
    {
        if (at == std::string_view::npos)
        {
            if (MatchAt(word, i, "href"))
                return false;
            if (word[i] == '@')
                at = i;
        }
        else if (i >= at + 2 && word[i] == '.' && i + 1 < word.size())
            return true;
    }
    return false;
}

std::string LinkWord(std::string_view word)
{
    if (IsEmailAddress(word))
    {
        if (MatchAt(word, 0, "mailto:"))
            return Link(word, word.substr(7));
        return Link("mailto:" + std::string(word), word);
    }
    // An address with a scheme of its own ("https://" included) keeps it;
    // anything else in front of it (another scheme) makes no link.
    size_t web = FindNoCase(word, "http://");
    const size_t secure = FindNoCase(word, "https://");
    if (secure != std::string_view::npos && (web == std::string_view::npos || secure < web))
        web = secure;
    const size_t www = FindNoCase(word, "www");
    const size_t href = FindNoCase(word, "href");
    size_t firstAddress = web < www ? web : www;
    if (href != std::string_view::npos && href < firstAddress)
        return std::string(word);
    if (web != std::string_view::npos)
    {
        if (word.substr(0, web).find(':') != std::string_view::npos)
            return std::string(word);
        return Link(word, word);
    }
    if (FindNoCase(word, ".com") != std::string_view::npos || FindNoCase(word, ".edu") != std::string_view::npos ||
        FindNoCase(word, ".org") != std::string_view::npos)
        return Link("http://" + std::string(word), word);
    return std::string(word);
}
}

void DeHTMLifyString(char* text, unsigned size)
{
    if (!text || !*text || size < 2)
        return;
    size_t read = 0;
    size_t write = 0;
    while (text[read])
    {
        const char* at = text + read;
        std::string decoded;
        size_t used = 0;
        if (at[0] == '%' && at[1] == '2' && at[2] == '0')
        {
            decoded = " ";
            used = 3;
        }
        else if (at[0] == '&')
        {
            size_t length = 0;
            unsigned value = 0;
            if (at[1] == '#' && at[2] == 'x')
            {
                if (ReadNumericReference(at, true, length, value))
                {
                    decoded = CharacterOf(value);
                    used = length;
                }
            }
            else if (at[1] == '#')
            {
                if (ReadNumericReference(at, false, length, value))
                {
                    decoded = CharacterOf(value);
                    used = length;
                }
            }
            else
            {
                for (const Entity& e : kEntities)
                {
                    if (StartsWithNoCase(at, e.name))
                    {
                        decoded = CharacterOf(e.value);
                        used = std::strlen(e.name);
                        break;
                    }
                }
            }
        }
        if (used == 0)
        {
            text[write++] = text[read++];
            continue;
        }
        // A decoded character is never longer than what it replaces.
        std::memcpy(text + write, decoded.data(), decoded.size());
        write += decoded.size();
        read += used;
    }
    text[write] = 0;
}

void ParseForHTML(const char* source, long length, char* target, long size)
{
    if (!target || size <= 0)
        return;
    target[0] = 0;
    if (!source || length <= 0)
        return;
    // Never past the terminator, whatever length says.
    const size_t n = strnlen(source, static_cast<size_t>(length));
    std::string out;
    size_t i = 0;
    while (i < n)
    {
        while (i < n && IsSegmentBreak(source[i]))
            out += source[i++];
        const size_t start = i;
        while (i < n && !IsSegmentBreak(source[i]))
            ++i;
        if (i > start)
            out += LinkWord(std::string_view(source + start, i - start));
    }
    const size_t kept = out.size() < static_cast<size_t>(size - 1) ? out.size() : static_cast<size_t>(size - 1);
    std::memcpy(target, out.data(), kept);
    target[kept] = 0;
}
