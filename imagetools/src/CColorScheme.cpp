#include "imagetools/CColorScheme.h"

#include "imagetools/CImage.h"
#include "imagetools/ColorConversions.h"
#include "utilities/CIniFileReader.h"
#include "utilities/TextHelpers.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Three successive rand() values give green, blue and red.
COLORREF RandomColor()
{
    const BYTE green = static_cast<BYTE>(std::rand() & 0xFF);
    const BYTE blue = static_cast<BYTE>(std::rand() & 0xFF);
    const BYTE red = static_cast<BYTE>(std::rand() & 0xFF);
    return RGB(red, green, blue);
}

// Hue, saturation and lightness through the library's channel fractions.
THueSatLight SchemeHSL(COLORREF c)
{
    const double* t = CImage::pRGBtoDoubleTable;
    return RGBtoHSL(t[GetRValue(c)], t[GetGValue(c)], t[GetBValue(c)]);
}

// The artist's colour wheel: angle in degrees to a hue on a scale of 0..240.
struct WheelRow
{
    int angle;
    int value;
};
constexpr WheelRow kWheel[41] = {
    {0, 0},     {8, 4},     {15, 8},    {23, 12},   {30, 16},   {45, 20},   {60, 24},   {75, 28},   {90, 32},
    {105, 36},  {120, 40},  {135, 48},  {150, 56},  {155, 61},  {160, 67},  {165, 72},  {187, 90},  {191, 96},
    {195, 103}, {210, 120}, {225, 137}, {240, 150}, {248, 155}, {255, 160}, {260, 164}, {265, 169}, {270, 173},
    {278, 175}, {285, 176}, {293, 182}, {300, 187}, {308, 194}, {315, 200}, {323, 206}, {330, 210}, {337, 216},
    {345, 222}, {348, 226}, {352, 231}, {356, 236}, {360, 240},
};

int WheelHue(int w)
{
    for (int i = 0; i < 41; ++i)
        if (kWheel[i].angle == w)
            return kWheel[i].value;
    for (int i = 0; i + 1 < 41; ++i)
        if (kWheel[i].angle < w && w < kWheel[i + 1].angle)
        {
            const WheelRow& a = kWheel[i];
            const WheelRow& b = kWheel[i + 1];
            return a.value + static_cast<int>(static_cast<double>(b.value - a.value) * (w - a.angle) /
                                              static_cast<double>(b.angle - a.angle));
        }
    return 0;
}

constexpr int kWheelOffsets[9] = {180, 90, -90, 60, -60, 45, -45, 30, -30};
}

CColorScheme::CColorScheme() = default;

CColorScheme::CColorScheme(const CColorScheme& other)
{
    *this = other;
}

CColorScheme& CColorScheme::operator=(const CColorScheme& other)
{
    if (this == &other)
        return *this;
    Clear();
    for (unsigned i = 0; i < other.m_colors.GetCount(); ++i)
        m_colors.Add(other.m_colors[i]);
    SetName(other.m_name);
    return *this;
}

CColorScheme::~CColorScheme()
{
    std::free(m_name);
}

void CColorScheme::Clear()
{
    m_colors.Reset();
}

void CColorScheme::SetName(const char* name)
{
    if (!name || !*name)
    {
        std::free(m_name);
        m_name = nullptr;
        return;
    }
    CopyStringA(&m_name, name);
}

void CColorScheme::AddColor(COLORREF colour)
{
    m_colors.Add(colour);
}

COLORREF CColorScheme::GetColor(unsigned index) const
{
    return index < m_colors.GetCount() ? m_colors[index] : 0;
}

bool CColorScheme::SetColorAtIndex(unsigned index, COLORREF colour)
{
    if (index >= m_colors.GetCount())
        return false;
    m_colors[index] = colour;
    return true;
}

bool CColorScheme::ColorsMatch(CColorScheme& other) const
{
    if (other.m_colors.GetCount() != m_colors.GetCount())
        return false;
    for (unsigned i = 0; i < m_colors.GetCount(); ++i)
        if (m_colors[i] != other.m_colors[i])
            return false;
    return true;
}

void CColorScheme::SetSize(unsigned count)
{
    while (m_colors.GetCount() > count)
        m_colors.RemoveAt(m_colors.GetCount() - 1);
    while (m_colors.GetCount() < count)
        if (!m_colors.Add(RandomColor()))
            break;
}

bool CColorScheme::Open(CIniFileReader& file)
{
    Clear();
    char text[260];
    file.GetString("general", "name", "", text, sizeof text);
    if (!text[0])
        return false;
    SetName(text);
    for (unsigned k = 1;; ++k)
    {
        char key[32];
        std::snprintf(key, sizeof key, "color.%u", k);
        file.GetString("colors", key, "", text, sizeof text);
        if (!StringIsNumericA(text))
            break;
        unsigned value = 0;
        std::sscanf(text, "%u", &value);
        m_colors.Add(value);
    }
    return m_colors.GetCount() > 0;
}

void CColorScheme::GenerateColorScheme(TColorSchemeProperties& properties)
{
    Clear();
    int n = properties.minColors;
    if (n <= 0 || n > properties.maxColors)
        return;
    if (n < properties.maxColors)
        n = properties.minColors + std::rand() % properties.maxColors;
    const unsigned total = static_cast<unsigned>(properties.randomWeight) +
                           static_cast<unsigned>(properties.complementaryWeight) +
                           static_cast<unsigned>(properties.shadesWeight);
    // Weights adding up to nothing leave no style to draw: random colours.
    if (total == 0)
    {
        GenerateRandomColorScheme(n);
        return;
    }
    const unsigned e = static_cast<unsigned>(std::rand()) % total + 1;
    const unsigned random = static_cast<unsigned>(properties.randomWeight);
    const unsigned shades = random + static_cast<unsigned>(properties.shadesWeight);
    const unsigned wheel = shades + static_cast<unsigned>(properties.complementaryWeight);
    if (e <= random)
        GenerateRandomColorScheme(n);
    else if (e <= shades)
        GenerateShadesColorScheme(n);
    else if (e <= wheel)
        GenerateComplementaryColorScheme(n);
    else
        GenerateRandomColorScheme(n);
}

void CColorScheme::GenerateRandomColorScheme(int count)
{
    Clear();
    for (int i = 0; i < count; ++i)
        m_colors.Add(RandomColor());
}

void CColorScheme::GenerateComplementaryColorScheme(int count)
{
    Clear();
    const COLORREF first = RandomColor();
    m_colors.Add(first);
    if (count < 2)
        return;
    const THueSatLight hsl = SchemeHSL(first);
    const int u = static_cast<int>(hsl.hue * 240.0);
    for (int k = 0; k <= count - 2; ++k)
    {
        int w = (u + kWheelOffsets[k % 9]) % 360;
        if (w < 0)
            w += 360;
        m_colors.Add(HSLtoRGB({WheelHue(w) / 240.0, hsl.saturation, hsl.lightness}));
    }
}

void CColorScheme::GenerateShadesColorScheme(int count)
{
    Clear();
    const COLORREF first = RandomColor();
    m_colors.Add(first);
    if (count < 2)
        return;
    const THueSatLight hsl = SchemeHSL(first);
    for (int k = 1; k < count; ++k)
        m_colors.Add(HSLtoRGB({hsl.hue, hsl.saturation, (std::rand() % 100) / 100.0}));
}
