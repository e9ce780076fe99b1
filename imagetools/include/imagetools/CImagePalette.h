// One 256-entry palette for drawing on palette displays, with its nearest-colour
// lookup. The library holds one as its global palette from load to unload.
#pragma once

#include "imagetools/GdiTypes.h"

class CPaletteLookup;

class CImagePalette
{
public:
    static constexpr unsigned kLogPaletteSize = 1032; // LOGPALETTE with 256 entries

    CImagePalette();
    ~CImagePalette();
    // Copies would free the same palette, block and lookup twice.
    CImagePalette(const CImagePalette&) = delete;
    CImagePalette& operator=(const CImagePalette&) = delete;

    // Each builds a new palette and replaces the held one (the lookup stays).
    void MakeUniformPalette();
    void SetHalftonePalette();
    void SetImagePalette();
    void SetBrowserPalette();

    HPALETTE hPalette() const { return m_hPalette; }
    LOGPALETTE* LogPalette() { return m_pLogPalette; }
    CPaletteLookup* Lookup() const { return m_pLookup; }
    // A null palette is ignored; otherwise the held one is deleted and this one owned.
    void SetPalette(HPALETTE palette);

private:
    void Replace(HPALETTE palette);
    void FillStaticAndCreate(const PALETTEENTRY* middle, BYTE middleFlags);

    HPALETTE m_hPalette = nullptr;
    LOGPALETTE* m_pLogPalette = nullptr;
    CPaletteLookup* m_pLookup = nullptr;
};

// The library's global palette (built when the library loads).
CImagePalette& GlobalImagePalette();
