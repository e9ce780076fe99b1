#include "imagetools/CImagePalette.h"

#include "CPaletteLookup.h"
#include "platform/win32/winuser.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// A LOGPALETTE of 256 entries on the stack.
struct LocalPalette
{
    WORD version = 0x300;
    WORD count = 256;
    PALETTEENTRY entries[256] = {};
    const LOGPALETTE* Get() const { return reinterpret_cast<const LOGPALETTE*>(this); }
};

// The static colours of palette displays: the system palette's first and last ten entries.
void PutStatic(PALETTEENTRY* entries)
{
    ::GetSystemPaletteEntries(nullptr, 0, 10, entries);
    ::GetSystemPaletteEntries(nullptr, 246, 10, entries + 246);
}
}

CImagePalette& GlobalImagePalette()
{
    static CImagePalette palette;
    return palette;
}

namespace
{
// Built when the library loads, as the rest of the library expects.
struct GlobalPaletteLoader
{
    GlobalPaletteLoader() { GlobalImagePalette(); }
} gGlobalPaletteLoader;
}

CImagePalette::CImagePalette()
{
    m_pLogPalette = static_cast<LOGPALETTE*>(std::calloc(1, kLogPaletteSize));
    MakeUniformPalette();
    m_pLookup = new CPaletteLookup();
    m_pLookup->Build(m_hPalette);
}

CImagePalette::~CImagePalette()
{
    if (m_hPalette)
        ::DeleteObject(m_hPalette);
    std::free(m_pLogPalette);
    delete m_pLookup;
}

void CImagePalette::Replace(HPALETTE palette)
{
    if (m_hPalette)
        ::DeleteObject(m_hPalette);
    m_hPalette = palette;
}

void CImagePalette::SetPalette(HPALETTE palette)
{
    if (palette)
        Replace(palette);
}

void CImagePalette::MakeUniformPalette()
{
    LocalPalette pal;
    PutStatic(pal.entries);
    static const BYTE levels[6] = {0, 87, 138, 181, 220, 255};
    int index = 10;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
        {
            const bool extremes = (levels[r] == 0 || levels[r] == 255) && (levels[g] == 0 || levels[g] == 255);
            for (int b = 0; b < 6; ++b)
            {
                if (extremes && (levels[b] == 0 || levels[b] == 255))
                    continue;
                pal.entries[index++] = {levels[r], levels[g], levels[b], PC_NOCOLLAPSE};
            }
        }
    static const BYTE greys[28] = {47,  67,  82,  95,  106, 116, 125, 134, 142, 150, 157, 164, 171, 177,
                                   183, 189, 195, 201, 206, 212, 217, 222, 227, 232, 237, 241, 246, 251};
    for (BYTE g : greys)
        pal.entries[index++] = {g, g, g, PC_NOCOLLAPSE};
    Replace(::CreatePalette(pal.Get()));
}

void CImagePalette::SetHalftonePalette()
{
    HDC screen = ::GetDC(nullptr);
    Replace(::CreateHalftonePalette(screen));
    ::ReleaseDC(nullptr, screen);
}

void CImagePalette::FillStaticAndCreate(const PALETTEENTRY* middle, BYTE middleFlags)
{
    if (!m_pLogPalette)
        return;
    PALETTEENTRY* e = m_pLogPalette->palPalEntry;
    PutStatic(e);
    for (int i = 0; i < 236; ++i)
    {
        e[10 + i] = middle[i];
        e[10 + i].peFlags = middleFlags;
    }
    m_pLogPalette->palVersion = 0x300;
    m_pLogPalette->palNumEntries = 256;
    Replace(::CreatePalette(m_pLogPalette));
}

void CImagePalette::SetImagePalette()
{
    if (!m_pLogPalette)
        return;
    std::vector<PALETTEENTRY> middle;
    static const BYTE reds[6] = {0, 51, 102, 153, 204, 255};
    static const BYTE greens[8] = {0, 36, 73, 109, 146, 182, 219, 255};
    static const BYTE blues[5] = {0, 64, 128, 191, 255};
    auto isStatic = [](BYTE r, BYTE g, BYTE b) {
        static const BYTE skip[9][3] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {255, 255, 0},  {0, 0, 128},
                                        {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (const auto& s : skip)
            if (s[0] == r && s[1] == g && s[2] == b)
                return true;
        return false;
    };
    for (BYTE b : blues)
        for (BYTE g : greens)
            for (BYTE r : reds)
                if (!isStatic(r, g, b))
                    middle.push_back({r, g, b, 0});
    for (BYTE grey : {4, 8, 12, 17, 22})
        middle.push_back({grey, grey, grey, 0});
    FillStaticAndCreate(middle.data(), PC_NOCOLLAPSE);
}

void CImagePalette::SetBrowserPalette()
{
    if (!m_pLogPalette)
        return;
    std::vector<PALETTEENTRY> middle;
    middle.push_back({204, 0, 0, 0});
    for (int i = 1; i <= 214; ++i)
        middle.push_back({static_cast<BYTE>(i / 36 * 51), static_cast<BYTE>(i / 6 % 6 * 51),
                          static_cast<BYTE>(i % 6 * 51), 0});
    static const BYTE extra[21][3] = {{204, 153, 102}, {255, 102, 51},  {66, 154, 167},  {0, 55, 60},
                                      {0, 153, 255},   {51, 51, 102},   {128, 0, 0},     {255, 102, 204},
                                      {153, 0, 102},   {153, 102, 204}, {34, 34, 34},    {204, 204, 255},
                                      {153, 153, 255}, {102, 102, 204}, {51, 255, 153},  {239, 214, 198},
                                      {231, 231, 214}, {173, 169, 144}, {51, 0, 0},      {102, 0, 0},
                                      {153, 0, 0}};
    for (const auto& c : extra)
        middle.push_back({c[0], c[1], c[2], 0});
    FillStaticAndCreate(middle.data(), 0);
}
