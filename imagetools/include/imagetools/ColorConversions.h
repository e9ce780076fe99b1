// Colour-model conversions of the image library: RGB to and from hue,
// saturation and lightness, RGB to and from CMYK, and blending two colours.
// Colours are COLORREF (red in the low byte).
#pragma once

#include "platform/wintypes.h"

// Hue (0..1, one turn), saturation and lightness (0..1).
struct THueSatLight
{
    double hue = 0.0;
    double saturation = 0.0;
    double lightness = 0.0;
};

// Cyan, magenta, yellow and black, each 0..1.
struct TCMYK
{
    double cyan = 0.0;
    double magenta = 0.0;
    double yellow = 0.0;
    double black = 0.0;
};

// Components divided by 255. A colour whose red is the largest and whose green
// and blue are equal (pure red among them) gets hue 1.
THueSatLight RGBtoHSL(COLORREF colour);
// A hue of exactly 1 counts as 0; a hue above 1 gives black.
COLORREF HSLtoRGB(THueSatLight hsl);
THueSatLight RGBtoHSL(double red, double green, double blue);
TCMYK RBGtoCMYK(COLORREF colour);
COLORREF CMYKtoRGB(TCMYK cmyk);
// opacity above 254 gives top as it is, 0 or below gives bottom; otherwise a
// per-channel mix (bottom x (255 - opacity) + opacity x top) / 255.
COLORREF AlphaBlendColors(COLORREF top, COLORREF bottom, int opacity);
