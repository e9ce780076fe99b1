// The program's window layer (platform/win32) as the image library needs it:
// its device contexts, bitmaps and fonts, which callers may hand to the
// library, and the pixels of its windows. Kept apart from the library's own
// drawing layer, whose handles are different objects of the same types.
#pragma once

#include "imagetools/GdiTypes.h"

#include <cstdint>
#include <vector>

namespace imgwin
{
bool IsWindowLayerDC(HDC dc);
bool IsWindowLayerBitmap(HBITMAP bitmap);
bool IsWindowLayerFont(HFONT font);

// The window layer's drawing calls (same meaning as the library's own).
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetStretchBltMode(HDC dc, int mode);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
BOOL LPtoDP(HDC dc, POINT* points, int count);
// Rows of a window-layer bitmap (GetDIBits on a screen context of that layer).
int GetDIBits(HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
// The LOGFONTA of a window-layer font, as raw bytes of the Windows layout (60 bytes).
bool FontDescription(HFONT font, void* logFontA, int size);

// Windows: their rectangles and what they show (24-bit rows, top row first,
// blue-green-red, width x 3 bytes each), taken from the window's component.
bool IsWindow(HWND window);
bool ClientRect(HWND window, RECT& rect);
bool WindowRect(HWND window, RECT& rect);
bool Snapshot(HWND window, bool clientOnly, int& width, int& height, std::vector<std::uint8_t>& rows);
}
