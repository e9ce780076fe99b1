#include "skin/GuiFonts.h"

#include "fileutil/Log.h"
#include "text/GuiTextHelpers.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <set>

namespace
{
juce::StringArray StyleCandidates(const juce::String& name, bool bold, bool italic)
{
    juce::StringArray names;
    if (bold && italic)
        for (const char* suffix : {" Bold Italic", " Heavy Italic", " Black Italic", " Bold Oblique", " Heavy Oblique",
                                   " Black Oblique"})
            names.add(name + suffix);
    else if (bold)
        for (const char* suffix : {" Bold", " Heavy", " Black"})
            names.add(name + suffix);
    else if (italic)
        for (const char* suffix : {" Italic", " Oblique"})
            names.add(name + suffix);
    return names;
}

// A face's full name: the family, and the style when it is not the plain one.
bool FaceNameEquals(const juce::Font& font, const juce::String& name)
{
    if (font.getTypefaceName().equalsIgnoreCase(name))
        return true;
    const juce::String style = font.getTypefaceStyle();
    if (style.isEmpty() || style.equalsIgnoreCase("Regular") || style.equalsIgnoreCase("Plain"))
        return false;
    return (font.getTypefaceName() + " " + style).equalsIgnoreCase(name);
}

// An sfnt (TrueType, OpenType, collection) or WOFF header whose table directory fits the data.
bool LooksLikeFontFile(const juce::MemoryBlock& block)
{
    if (block.getSize() < 12)
        return false;
    const auto* b = static_cast<const unsigned char*>(block.getData());
    const juce::uint32 tag = (juce::uint32(b[0]) << 24) | (juce::uint32(b[1]) << 16) | (juce::uint32(b[2]) << 8) | b[3];
    if (tag == 0x74746366) // "ttcf"
        return true;
    if (tag == 0x774F4646) // "wOFF"
        return block.getSize() >= 44;
    if (tag != 0x00010000 && tag != 0x4F54544F && tag != 0x74727565 && tag != 0x74797031) // 1.0, OTTO, true, typ1
        return false;
    const unsigned tables = (unsigned(b[4]) << 8) | b[5];
    return tables > 0 && 12 + 16 * static_cast<size_t>(tables) <= block.getSize();
}

struct FaceFallback
{
    const char* face;
    const char* freeFace;
};

// Faces the program's texts and skins name, and the free faces that stand in for them.
constexpr FaceFallback kFaceFallbacks[] = {
    {"Arial", "Liberation Sans"},       {"Helvetica", "Liberation Sans"},     {"Calibri", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"}, {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
    {"Consolas", "DejaVu Sans Mono"},   {"Segoe UI", "DejaVu Sans"},          {"Tahoma", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},         {"MS Sans Serif", "DejaVu Sans"},     {"Microsoft Sans Serif", "DejaVu Sans"},
};
}

GuiFontCache::GuiFontCache()
{
    m_systemNames = juce::Font::findAllTypefaceNames();
}

GuiFontCache::~GuiFontCache()
{
    for (auto& entry : m_handles)
        DeleteObject(entry.font);
}

bool GuiFontCache::AddEmbeddedFont(const juce::String& path)
{
    const juce::File file(path);
    const char* p = path.toRawUTF8();
    if (!file.existsAsFile())
    {
        LogFmtA("AddEmbeddedFont for %s failed, file doesn't exist", p);
        return false;
    }
    const juce::int64 size = file.getSize();
    if (size <= 0)
    {
        LogFmtA("AddEmbeddedFont for %s failed, file size 0", p);
        return false;
    }
    juce::MemoryBlock block(static_cast<size_t>(size));
    if (block.getData() == nullptr || block.getSize() == 0)
    {
        LogFmtA("AddEmbeddedFont for %s failed, memory block empty", p);
        return false;
    }
    juce::FileInputStream in(file);
    if (!in.openedOk() || in.read(block.getData(), static_cast<int>(size)) != static_cast<int>(size))
    {
        LogFmtA("AddEmbeddedFont for %s failed, buffer size not matching", p);
        return false;
    }
    // JUCE's font loader does not survive data that is no font: check the header first.
    auto typeface = LooksLikeFontFile(block) ? juce::Typeface::createSystemTypefaceFor(block.getData(), block.getSize())
                                             : juce::Typeface::Ptr();
    if (typeface == nullptr)
    {
        LogFmtA("AddEmbeddedFont for %s failed, couldn't create typeface", p);
        return false;
    }
    juce::Font font(typeface);
    if (font.getTypefaceName().isEmpty())
    {
        LogFmtA("AddEmbeddedFont for %s failed, font creation failed", p);
        return false;
    }
    m_embeddedFonts.push_back(font);
    LogFmtA("Added custom typeface %s", typeface->getName().toRawUTF8());
    return true;
}

bool GuiFontCache::FontMatches(const juce::Font& font, const juce::String& name, float height, bool bold, bool italic,
                               bool underline, float kerning)
{
    return font.getTypefaceName().equalsIgnoreCase(name) && font.getHeight() == height && font.isBold() == bold &&
           font.isItalic() == italic && font.isUnderlined() == underline && font.getExtraKerningFactor() == kerning;
}

juce::String GuiFontCache::FindTypefaceStyle(const juce::Font& font, bool bold, bool italic)
{
    juce::StringArray candidates;
    if (bold && italic)
        candidates.addArray({"Bold Italic", "Bold Oblique", "Italic Bold", "Oblique Bold", "Heavy Italic",
                             "Heavy Oblique", "Italic Heavy", "Oblique Heavy", "Black Italic", "Black Oblique",
                             "Italic Black", "Oblique Black"});
    else if (bold)
        candidates.addArray({"Bold", "Heavy", "Black"});
    else if (italic)
        candidates.addArray({"Italic", "Oblique"});
    else
        candidates.addArray({"Regular", "Plain"});
    const juce::StringArray styles = font.getAvailableStyles();
    for (const auto& candidate : candidates)
        for (const auto& style : styles)
            if (style.equalsIgnoreCase(candidate))
                return style;
    return {};
}

juce::Font GuiFontCache::Make(const juce::String& requested, float height, bool bold, bool italic, bool underline,
                              float kerning)
{
    const juce::String name = ResolveGuiTypefaceName(requested);
    bool styleFace = false;
    bool fromEmbedded = false;
    juce::Font font;
    const juce::StringArray candidates = StyleCandidates(name, bold, italic);
    for (const auto& candidate : candidates)
    {
        for (const auto& embedded : m_embeddedFonts)
            if (FaceNameEquals(embedded, candidate))
            {
                font = embedded.withHeight(height);
                styleFace = fromEmbedded = true;
                break;
            }
        if (styleFace)
            break;
        for (const auto& made : m_madeFonts)
            if (FontMatches(made, candidate, height, false, false, underline, kerning))
                return made;
    }
    if (!styleFace && candidates.size() > 0)
        for (const auto& system : m_systemNames)
            if (candidates.contains(system, true))
            {
                font = juce::Font(system, height, juce::Font::plain);
                styleFace = true;
                break;
            }
    if (!styleFace)
    {
        bool found = false;
        for (const auto& embedded : m_embeddedFonts)
            if (embedded.getTypefaceName().equalsIgnoreCase(name))
            {
                font = embedded.withHeight(height);
                found = fromEmbedded = true;
                break;
            }
        if (!found)
        {
            for (const auto& made : m_madeFonts)
                if (FontMatches(made, name, height, bold, italic, underline, kerning))
                    return made;
            font = juce::Font(name, height, juce::Font::plain);
        }
        if (bold || italic)
        {
            const juce::String style = FindTypefaceStyle(font, bold, italic);
            if (style.isNotEmpty())
                font.setTypefaceStyle(style);
            else
            {
                font.setBold(bold);
                font.setItalic(italic);
            }
        }
    }
    font.setUnderline(underline);
    font.setExtraKerningFactor(kerning);
    if (!fromEmbedded)
        m_madeFonts.push_back(font);
    return font;
}

HFONT GuiFontCache::GetHFont(const char* face, int size, int weight, BYTE italic, int extraSize)
{
    LOGFONTW logFont;
    std::memset(&logFont, 0, sizeof(logFont));
    logFont.lfHeight = -(size + extraSize);
    logFont.lfWeight = weight;
    logFont.lfItalic = italic;
    logFont.lfCharSet = m_charSet;
    logFont.lfOutPrecision = 0;  // OUT_DEFAULT_PRECIS
    logFont.lfClipPrecision = 0; // CLIP_DEFAULT_PRECIS
    logFont.lfQuality = 6;       // CLEARTYPE_NATURAL_QUALITY
    const juce::String name = StringFromMultiByte(face ? face : "");
    const auto utf16 = name.toUTF16();
    int i = 0;
    for (auto p = utf16; !p.isEmpty() && i < 31; ++p)
    {
        const juce::juce_wchar c = *p;
        if (c > 0xFFFF)
        {
            if (i + 2 > 31)
                break;
            logFont.lfFaceName[i++] = static_cast<WCHAR16>(0xD800 + ((c - 0x10000) >> 10));
            logFont.lfFaceName[i++] = static_cast<WCHAR16>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
        {
            logFont.lfFaceName[i++] = static_cast<WCHAR16>(c);
        }
    }
    for (auto& entry : m_handles)
        if (std::memcmp(&entry.logFont, &logFont, sizeof(LOGFONTW)) == 0)
        {
            ++entry.useCount;
            return entry.font;
        }
    HFONT font = CreateFontIndirectW(&logFont);
    if (!font)
        return nullptr;
    m_handles.push_back({font, 1, logFont});
    return font;
}

int GuiFontCache::GetHandleUseCount(HFONT font) const
{
    for (const auto& entry : m_handles)
        if (entry.font == font)
            return entry.useCount;
    return 0;
}

const LOGFONTW* GuiFontCache::GetHandleLogFont(HFONT font) const
{
    for (const auto& entry : m_handles)
        if (entry.font == font)
            return &entry.logFont;
    return nullptr;
}

GuiFontCache& GetGuiFontCache()
{
    static GuiFontCache cache;
    return cache;
}

juce::Font MakeGuiFont(const juce::String& name, float height, bool bold, bool italic, bool underline, float kerning)
{
    return GetGuiFontCache().Make(name, height, bold, italic, underline, kerning);
}

juce::String ResolveGuiTypefaceName(const juce::String& name)
{
    static const juce::StringArray installed = juce::Font::findAllTypefaceNames();
    if (installed.contains(name, true))
        return name;
    for (const auto& f : kFaceFallbacks)
        if (name.equalsIgnoreCase(f.face) && installed.contains(f.freeFace, true))
        {
            static std::set<juce::String> logged;
            if (logged.insert(name.toLowerCase()).second)
                LogFmtA("Font %s is not installed: using %s", name.toRawUTF8(), f.freeFace);
            return f.freeFace;
        }
    return name;
}
