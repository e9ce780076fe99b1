// Text output and measuring: TextOut, ExtTextOut, DrawText with its line
// breaking, prefixes and ellipses, tabbed text and text metrics. Glyphs are
// drawn by JUCE (anti-aliased); positions and extents are whole pixels.
#include "GdiInternal.h"
#include "WindowInternal.h"

#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pv::win32
{
namespace
{
juce::String FromNarrow(LPCSTR text, int length)
{
    if (text == nullptr)
        return {};
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    if (juce::CharPointer_UTF8::isValidString(text, static_cast<int>(n)))
        return juce::String::fromUTF8(text, static_cast<int>(n));
    const std::u16string u16 = pv::ToUtf16(std::string_view(text, n));
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(u16.c_str())));
}

juce::String FromWide(LPCWSTR text, int length)
{
    if (text == nullptr)
        return {};
    const size_t n = length < 0 ? std::wcslen(text) : static_cast<size_t>(length);
    return juce::String(juce::CharPointer_UTF32(reinterpret_cast<const juce::juce_wchar*>(text)), n);
}

int TextWidth(const juce::Font& font, const juce::String& s)
{
    return static_cast<int>(std::lround(font.getStringWidthFloat(s)));
}

struct TextContext
{
    juce::Font font;
    TEXTMETRICA tm{};
    int tabWidth = 0;
};

TextContext ContextOf(const DCObject* dc, UINT format)
{
    TextContext c;
    c.font = dc ? FontOfDC(*dc) : JuceFontFor(LOGFONTA{});
    const FontObject* fo = nullptr;
    std::shared_ptr<FontObject> keep;
    if (dc)
    {
        keep = FindGdi<FontObject>(dc->state.font, GdiKind::Font);
        fo = keep.get();
    }
    c.tm = MetricsOf(c.font, fo ? &fo->logFont : nullptr);
    const int tabChars = (format & DT_TABSTOP) ? std::max(1, static_cast<int>((format >> 8) & 0xFF)) : 8;
    c.tabWidth = std::max(1, tabChars * c.tm.tmAveCharWidth);
    return c;
}

juce::String ExpandTabs(const TextContext& c, const juce::String& line)
{
    if (!line.containsChar('\t'))
        return line;
    juce::String out;
    for (auto ch : line)
    {
        if (ch == '\t')
        {
            const int w = TextWidth(c.font, out);
            const int next = (w / c.tabWidth + 1) * c.tabWidth;
            while (TextWidth(c.font, out) < next)
                out << " ";
        }
        else
            out += juce::String::charToString(ch);
    }
    return out;
}

// Prefix processing: "&x" underlines x, "&&" is "&".
juce::String StripPrefix(const juce::String& s, int& underlineIndex)
{
    underlineIndex = -1;
    juce::String out;
    for (int i = 0; i < s.length(); ++i)
    {
        if (s[i] == '&')
        {
            if (i + 1 < s.length() && s[i + 1] == '&')
            {
                out << "&";
                ++i;
                continue;
            }
            if (i + 1 < s.length() && underlineIndex < 0)
                underlineIndex = out.length();
            continue;
        }
        out += juce::String::charToString(s[i]);
    }
    return out;
}

juce::String EndEllipsis(const juce::Font& f, const juce::String& s, int width, bool atWord)
{
    if (TextWidth(f, s) <= width)
        return s;
    for (int n = s.length(); n > 0; --n)
    {
        juce::String head = s.substring(0, n);
        if (atWord)
        {
            const int space = head.lastIndexOfChar(' ');
            if (space > 0 && n < s.length() && s[n] != ' ')
                head = head.substring(0, space);
        }
        const juce::String candidate = head.trimEnd() + "...";
        if (TextWidth(f, candidate) <= width)
            return candidate;
    }
    return "...";
}

juce::String PathEllipsis(const juce::Font& f, const juce::String& s, int width)
{
    if (TextWidth(f, s) <= width)
        return s;
    const int sep = std::max(s.lastIndexOfChar('\\'), s.lastIndexOfChar('/'));
    if (sep > 0)
    {
        const juce::String tail = s.substring(sep);
        for (int n = sep; n >= 0; --n)
        {
            const juce::String candidate = s.substring(0, n) + "..." + tail;
            if (TextWidth(f, candidate) <= width)
                return candidate;
        }
        for (int k = 1; k < tail.length(); ++k)
        {
            const juce::String candidate = "..." + tail.substring(k);
            if (TextWidth(f, candidate) <= width)
                return candidate;
        }
        return "...";
    }
    // No separator: the middle of the text gives way.
    const int len = s.length();
    for (int keep = len - 1; keep > 0; --keep)
    {
        const int left = (keep + 1) / 2, right = keep - left;
        const juce::String candidate = s.substring(0, left) + "..." + s.substring(len - right);
        if (TextWidth(f, candidate) <= width)
            return candidate;
    }
    return "...";
}

std::vector<juce::String> WrapParagraph(const juce::Font& f, const juce::String& para, int width)
{
    std::vector<juce::String> lines;
    juce::String line;
    int i = 0;
    const int n = para.length();
    while (i < n)
    {
        int j = i;
        while (j < n && para[j] != ' ')
            ++j;
        int k = j;
        while (k < n && para[k] == ' ')
            ++k;
        const juce::String word = para.substring(i, j);
        const juce::String candidate = line.isEmpty() ? word : line + " " + word;
        if (!line.isEmpty() && TextWidth(f, candidate) > width)
        {
            lines.push_back(line);
            line = word;
        }
        else
            line = candidate;
        i = k;
    }
    lines.push_back(line);
    return lines;
}

void DrawLine(DCGraphics& g, const TextContext& c, const juce::String& s, int x, int y, int underline,
              COLORREF color)
{
    g.graphics->setColour(JuceColour(color));
    g.graphics->setFont(c.font);
    g.graphics->drawSingleLineText(s, x, y + c.tm.tmAscent);
    if (underline >= 0 && underline < s.length())
    {
        const int ux0 = x + TextWidth(c.font, s.substring(0, underline));
        const int ux1 = x + TextWidth(c.font, s.substring(0, underline + 1));
        g.graphics->fillRect(ux0, y + c.tm.tmAscent + 1, std::max(1, ux1 - ux0), 1);
    }
}
}

int DrawTextInternal(HDC dc, const juce::String& input, LPRECT rect, UINT format, juce::String* modified)
{
    auto d = FindDC(dc);
    if (!d || rect == nullptr)
        return 0;
    const TextContext c = ContextOf(d.get(), format);
    const int lineH = c.tm.tmHeight + ((format & DT_EXTERNALLEADING) ? c.tm.tmExternalLeading : 0);
    const int width = rect->right - rect->left;
    juce::String text = input;
    int underline = -1;
    if (!(format & DT_NOPREFIX))
        text = StripPrefix(text, underline);
    if (format & DT_HIDEPREFIX)
        underline = -1;

    std::vector<juce::String> lines;
    if (format & DT_SINGLELINE)
        lines.push_back(text.removeCharacters("\r\n"));
    else
    {
        juce::StringArray paras;
        paras.addLines(text);
        if (paras.isEmpty())
            paras.add({});
        for (auto& p : paras)
        {
            const juce::String expanded = (format & DT_EXPANDTABS) ? ExpandTabs(c, p) : p;
            if (format & DT_WORDBREAK)
                for (auto& l : WrapParagraph(c.font, expanded, width))
                    lines.push_back(l);
            else
                lines.push_back(expanded);
        }
        if (underline >= 0 && lines.size() > 1)
            underline = -1; // underline only tracked for one line
    }
    if ((format & DT_SINGLELINE) && (format & DT_EXPANDTABS))
        lines[0] = ExpandTabs(c, lines[0]);
    const bool ellipsis = (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
    if (ellipsis)
        for (auto& l : lines)
        {
            if (format & DT_PATH_ELLIPSIS)
                l = PathEllipsis(c.font, l, width);
            else
                l = EndEllipsis(c.font, l, width, (format & DT_WORD_ELLIPSIS) != 0);
        }
    if (modified && ellipsis && lines.size() == 1)
        *modified = lines[0];

    int maxWidth = 0;
    for (auto& l : lines)
        maxWidth = std::max(maxWidth, TextWidth(c.font, l));
    const int total = lineH * static_cast<int>(lines.size());
    if (format & DT_CALCRECT)
    {
        if ((format & DT_SINGLELINE) || !(format & DT_WORDBREAK) || maxWidth > width || lines.size() > 0)
            rect->right = rect->left + maxWidth;
        rect->bottom = rect->top + total;
        return total;
    }
    int y = rect->top;
    if (format & DT_SINGLELINE)
    {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineH) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineH;
    }
    DCGraphics g(*d);
    if (!g.valid())
        return (format & (DT_VCENTER | DT_BOTTOM)) ? y - rect->top + total : total;
    if (!(format & DT_NOCLIP))
        g.graphics->reduceClipRegion(rect->left, rect->top, width, rect->bottom - rect->top);
    int lineY = y;
    for (auto& l : lines)
    {
        const int lw = TextWidth(c.font, l);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - lw) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - lw;
        if (d->state.bkMode == OPAQUE && lw > 0)
        {
            g.graphics->setColour(JuceColour(d->state.bkColor));
            g.graphics->fillRect(x, lineY, lw, lineH);
        }
        DrawLine(g, c, l, x, lineY, underline, d->state.textColor);
        g.markDirty({x - 2, lineY, lw + 4, lineH});
        lineY += lineH;
    }
    return (format & (DT_VCENTER | DT_BOTTOM)) ? y - rect->top + total : total;
}

namespace
{
BOOL TextOutInternal(HDC dc, int x, int y, const juce::String& s, UINT options, const RECT* rect, const INT* dx)
{
    auto d = FindDC(dc);
    if (!d)
        return FALSE;
    const TextContext c = ContextOf(d.get(), 0);
    const UINT align = d->state.textAlign;
    if (align & TA_UPDATECP)
    {
        x = d->state.position.x;
        y = d->state.position.y;
    }
    // Character extra and justification space become per-character advances.
    std::vector<INT> spaced;
    if (!dx && (d->state.charExtra != 0 || d->state.breakExtra != 0) && s.isNotEmpty())
    {
        const int breaks = std::max(1, d->state.breakCount);
        int spacesSeen = 0;
        for (int i = 0; i < s.length(); ++i)
        {
            int advance = TextWidth(c.font, juce::String::charToString(s[i])) + d->state.charExtra;
            if (s[i] == ' ' && d->state.breakExtra != 0 && spacesSeen < breaks)
            {
                advance += d->state.breakExtra / breaks + (spacesSeen < d->state.breakExtra % breaks ? 1 : 0);
                ++spacesSeen;
            }
            spaced.push_back(advance);
        }
        dx = spaced.data();
    }
    int width = 0;
    if (dx)
        for (int i = 0; i < s.length(); ++i)
            width += dx[i];
    else
        width = TextWidth(c.font, s);
    int left = x;
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (align & TA_RIGHT)
        left = x - width;
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - c.tm.tmAscent;
    else if (align & TA_BOTTOM)
        top = y - c.tm.tmHeight;
    DCGraphics g(*d);
    if (g.valid())
    {
        if (rect && (options & ETO_CLIPPED))
            g.graphics->reduceClipRegion(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        if (rect && (options & ETO_OPAQUE))
        {
            g.graphics->setColour(JuceColour(d->state.bkColor));
            g.graphics->fillRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
            g.markDirty({rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top});
        }
        else if (d->state.bkMode == OPAQUE && width > 0)
        {
            g.graphics->setColour(JuceColour(d->state.bkColor));
            g.graphics->fillRect(left, top, width, c.tm.tmHeight);
        }
        g.graphics->setColour(JuceColour(d->state.textColor));
        g.graphics->setFont(c.font);
        if (dx)
        {
            int px = left;
            for (int i = 0; i < s.length(); ++i)
            {
                g.graphics->drawSingleLineText(juce::String::charToString(s[i]), px, top + c.tm.tmAscent);
                px += dx[i];
            }
        }
        else
            g.graphics->drawSingleLineText(s, left, top + c.tm.tmAscent);
        auto fo = FindGdi<FontObject>(d->state.font, GdiKind::Font);
        if (fo && fo->logFont.lfStrikeOut)
            g.graphics->fillRect(left, top + c.tm.tmAscent - c.tm.tmAscent / 3, width, 1);
        g.markDirty({left - 2, top, width + 4, c.tm.tmHeight});
    }
    if (align & TA_UPDATECP)
        d->state.position.x = x + (((align & TA_CENTER) == TA_CENTER) ? 0 : (align & TA_RIGHT) ? -width : width);
    return TRUE;
}

// Width (the character extra included) and cell height of a line of text.
BOOL TextExtent(HDC dc, const juce::String& s, LPSIZE size)
{
    auto d = FindDC(dc);
    if (!d || size == nullptr)
        return FALSE;
    const TextContext c = ContextOf(d.get(), 0);
    size->cx = TextWidth(c.font, s) + d->state.charExtra * s.length();
    size->cy = c.tm.tmHeight;
    return TRUE;
}

DWORD TabbedExtent(HDC dc, const juce::String& s, int tabCount, const INT* tabStops, int origin, bool draw, int x, int y)
{
    auto d = FindDC(dc);
    if (!d)
        return 0;
    const TextContext c = ContextOf(d.get(), 0);
    const int defaultTab = 8 * c.tm.tmAveCharWidth;
    auto nextStop = [&](int pos) {
        if (tabCount <= 0 || tabStops == nullptr)
            return ((pos - origin) / defaultTab + 1) * defaultTab + origin;
        if (tabCount == 1)
        {
            const int step = std::max(1, tabStops[0]);
            return ((pos - origin) / step + 1) * step + origin;
        }
        for (int i = 0; i < tabCount; ++i)
            if (tabStops[i] + origin > pos)
                return tabStops[i] + origin;
        return pos + defaultTab;
    };
    int pos = x;
    juce::StringArray parts;
    parts.addTokens(s, "\t", "");
    for (int i = 0; i < parts.size(); ++i)
    {
        if (draw && parts[i].isNotEmpty())
            TextOutInternal(dc, pos, y, parts[i], 0, nullptr, nullptr);
        pos += TextWidth(c.font, parts[i]);
        if (i + 1 < parts.size())
            pos = nextStop(pos);
    }
    return MAKELONG(static_cast<WORD>(pos - x), static_cast<WORD>(c.tm.tmHeight));
}
}
}

using namespace pv::win32;

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length)
{
    return TextOutInternal(dc, x, y, FromNarrow(text, std::max(0, length)), 0, nullptr, nullptr);
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length)
{
    return TextOutInternal(dc, x, y, FromWide(text, std::max(0, length)), 0, nullptr, nullptr);
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx)
{
    return TextOutInternal(dc, x, y, FromNarrow(text, static_cast<int>(length)), options, rect, dx);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const INT* dx)
{
    return TextOutInternal(dc, x, y, FromWide(text, static_cast<int>(length)), options, rect, dx);
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size)
{
    return TextExtent(dc, FromNarrow(text, std::max(0, length)), size);
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, LPSIZE size)
{
    return TextExtent(dc, FromWide(text, std::max(0, length)), size);
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics)
{
    auto d = FindDC(dc);
    if (!d || metrics == nullptr)
        return FALSE;
    *metrics = ContextOf(d.get(), 0).tm;
    return TRUE;
}

int GetTextFaceA(HDC dc, int size, LPSTR face)
{
    auto d = FindDC(dc);
    if (!d)
        return 0;
    const std::string name = FontOfDC(*d).getTypefaceName().toStdString();
    if (face == nullptr || size <= 0)
        return static_cast<int>(name.size()) + 1;
    pv::CopyBounded(face, static_cast<size_t>(size), name);
    return static_cast<int>(std::strlen(face));
}

int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format)
{
    if (text == nullptr)
        return 0;
    const int n = length < 0 ? static_cast<int>(std::strlen(text)) : length;
    juce::String modified;
    const int r = DrawTextInternal(dc, FromNarrow(text, n), rect, format, (format & DT_MODIFYSTRING) ? &modified : nullptr);
    if ((format & DT_MODIFYSTRING) && modified.isNotEmpty())
    {
        // Written back only where it fits in the caller's text.
        const std::string out = modified.toStdString();
        if (out.size() <= static_cast<size_t>(n))
        {
            std::memcpy(const_cast<char*>(text), out.c_str(), out.size());
            if (out.size() < static_cast<size_t>(n))
                const_cast<char*>(text)[out.size()] = 0;
        }
    }
    return r;
}

int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format)
{
    if (text == nullptr)
        return 0;
    return DrawTextInternal(dc, FromWide(text, length < 0 ? -1 : length), rect, format & ~DT_MODIFYSTRING, nullptr);
}

DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int length, int tabCount, const INT* tabStops)
{
    return TabbedExtent(dc, FromNarrow(text, std::max(0, length)), tabCount, tabStops, 0, false, 0, 0);
}

LONG TabbedTextOutA(HDC dc, int x, int y, LPCSTR text, int length, int tabCount, const INT* tabStops, int origin)
{
    return static_cast<LONG>(TabbedExtent(dc, FromNarrow(text, std::max(0, length)), tabCount, tabStops, origin, true, x, y));
}
