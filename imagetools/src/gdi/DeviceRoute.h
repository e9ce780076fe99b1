// Device contexts, bitmaps and fonts that callers hand to the image library
// belong either to the library's own drawing layer (memory pictures) or to the
// program's window layer. These calls send each to its owner.
#pragma once

#include "imagetools/GdiTypes.h"

namespace imgroute
{
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetStretchBltMode(HDC dc, int mode);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
BOOL LPtoDP(HDC dc, POINT* points, int count);
// Palettes exist only in the library's own layer; false for other contexts.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);
// Rows of a bitmap of either layer; with null bits only the header is filled.
int GetDIBits(HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
bool IsKnownBitmap(HBITMAP bitmap);

// A font the library's drawing layer can select: the handle itself when it is
// the library's, a copy of a window-layer font otherwise (freed with this object).
class LibraryFont
{
public:
    explicit LibraryFont(HFONT font);
    ~LibraryFont();
    LibraryFont(const LibraryFont&) = delete;
    LibraryFont& operator=(const LibraryFont&) = delete;
    HFONT Get() const { return m_font; }

private:
    HFONT m_font = nullptr;
    bool m_owned = false;
};
}
