// The GUI's fonts: the typefaces the program adds from its own font files,
// every font made so far (kept for reuse) and shared Win32 font handles.
// MakeGuiFont is the one way the GUI asks for a font by typeface, height and
// style: embedded style faces first, then a system face whose name carries the
// style, then the plain face with a style of its own or synthetic bold/italic.
// Message thread only.
#pragma once

#include "platform/win32/wingdi.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

class GuiFontCache
{
public:
    GuiFontCache();
    ~GuiFontCache();
    GuiFontCache(const GuiFontCache&) = delete;
    GuiFontCache& operator=(const GuiFontCache&) = delete;

    bool AddEmbeddedFont(const juce::String& path);
    HFONT GetHFont(const char* face, int size, int weight, BYTE italic, int extraSize);
    static bool FontMatches(const juce::Font& font, const juce::String& name, float height, bool bold, bool italic,
                            bool underline, float kerning);
    static juce::String FindTypefaceStyle(const juce::Font& font, bool bold, bool italic);

    juce::Font Make(const juce::String& name, float height, bool bold, bool italic, bool underline, float kerning);

    int NumMadeFonts() const { return static_cast<int>(m_madeFonts.size()); }
    int NumEmbeddedFonts() const { return static_cast<int>(m_embeddedFonts.size()); }
    int NumHandles() const { return static_cast<int>(m_handles.size()); }
    int GetHandleUseCount(HFONT font) const;
    const LOGFONTW* GetHandleLogFont(HFONT font) const;
    const juce::StringArray& GetSystemTypefaceNames() const { return m_systemNames; }

    BYTE m_charSet = 1;

private:
    struct HandleEntry
    {
        HFONT font;
        int useCount;
        LOGFONTW logFont;
    };
    std::vector<HandleEntry> m_handles;
    std::vector<juce::Font> m_madeFonts;
    std::vector<juce::Font> m_embeddedFonts;
    juce::StringArray m_systemNames;
};

GuiFontCache& GetGuiFontCache();

juce::Font MakeGuiFont(const juce::String& name, float height, bool bold = false, bool italic = false,
                       bool underline = false, float kerning = 0.0f);

// Faces the program names that are not free, and the free faces from Debian
// that stand in for them ("Arial" -> "Liberation Sans", "Segoe UI" -> "DejaVu
// Sans" and the like). The answer is the name itself when it needs no stand-in
// or is installed; each fallback is logged once.
juce::String ResolveGuiTypefaceName(const juce::String& name);
