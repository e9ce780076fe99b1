// Reducing true-colour rows to the palette of a lookup (library-internal).
#pragma once

#include "imagetools/GdiTypes.h"

class CPaletteLookup;

// Index of the palette entry nearest (squared distance) to the colour: searched
// in the fine bucket, else the middle, else the coarse one, else all entries.
int NearestPaletteIndex(const CPaletteLookup& lookup, int red, int green, int blue);

// Serpentine error diffusion of |biHeight| rows of header's width from source
// (blue-green-red pixels of sourceBytesPerPixel bytes) into 8-bit target rows;
// the header's colour table receives the palette. Rebuilds the current lookup
// when it was made from another palette.
bool PalettizeByErrorDiffusion(HPALETTE palette, BITMAPINFO* header, const unsigned char* source,
                               int sourceBytesPerPixel, unsigned char* target, int targetStride, int sourceStride);
