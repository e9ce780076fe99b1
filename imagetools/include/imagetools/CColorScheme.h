// A named, ordered list of colours, read from a small settings file or
// generated at random in one of three styles: random colours, colours spaced
// around an artist's colour wheel, or shades of one colour. Random colours
// come from the C runtime's rand(), which this class never seeds.
#pragma once

#include "platform/wintypes.h"
#include "utilities/CDynArray.h"

class CIniFileReader;

// Settings of a generated scheme.
struct TColorSchemeProperties
{
    int32_t minColors = 2;
    int32_t maxColors = 8;
    int32_t randomWeight = 25;
    int32_t complementaryWeight = 50;
    int32_t shadesWeight = 10;
};

class CColorScheme
{
public:
    CColorScheme();
    CColorScheme(const CColorScheme& other);
    CColorScheme& operator=(const CColorScheme& other);
    ~CColorScheme();

    // Section "general", key "name"; section "colors", keys "color.1", "color.2", ...
    // (unsigned decimal COLORREFs) up to the first missing or non-numeric one.
    // False without a name, or with a name and no colour.
    bool Open(CIniFileReader& file);
    void GenerateColorScheme(TColorSchemeProperties& properties);

    void AddColor(COLORREF colour);
    COLORREF GetColor(unsigned index) const;
    bool SetColorAtIndex(unsigned index, COLORREF colour);
    int NumColors() const { return static_cast<int>(m_colors.GetCount()); }
    const char* Name() const { return m_name; }
    // A null or empty text removes the name.
    void SetName(const char* name);
    // Trims, or appends random colours.
    void SetSize(unsigned count);
    // Same count and colours (names are not compared).
    bool ColorsMatch(CColorScheme& other) const;

private:
    void GenerateRandomColorScheme(int count);
    void GenerateComplementaryColorScheme(int count);
    void GenerateShadesColorScheme(int count);
    void Clear();

    CDynArray<COLORREF> m_colors{8};
    char* m_name = nullptr;
};
