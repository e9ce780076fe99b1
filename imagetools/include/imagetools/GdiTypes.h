// Handle and record types of the drawing layer that the image library's
// signatures carry (device contexts, DIB sections, palettes, windows).
// Handles are opaque; only the image library's own drawing layer makes them.
#pragma once

#include "platform/wintypes.h"

struct HDC__;
using HDC = HDC__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HPALETTE__;
using HPALETTE = HPALETTE__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HWND__;
using HWND = HWND__*;
using HGDIOBJ = void*;

struct PALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE
{
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

constexpr BYTE PC_NOCOLLAPSE = 4;

static_assert(sizeof(PALETTEENTRY) == 4);
static_assert(sizeof(LOGPALETTE) == 8);
