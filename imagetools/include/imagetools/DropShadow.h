// Drop shadows: the shadow's record, its offset from the light-source angle,
// the canvas a shape and its shadow need, and the two angle notations (the
// display angle in degrees, 0 to the right and 90 up; the internal angle in
// tenths of a degree, 0 up, 900 left, -900 right, +-1800 down).
#pragma once

#include "platform/wintypes.h"

struct TDropShadowProperties
{
    COLORREF colour = 0;
    int32_t softness = 0; // blur radius, and the margin needed on every side
    int32_t opacity = 255; // 0..255 where the shape is fully opaque
    double angle = 0.0;    // display angle of the light source
    int32_t distance = 0;  // pixels, away from the light
};

// Offset of the shadow from the shape (x to the right, y downward).
POINT GetOffsetsFromLightSourceAngle(const TDropShadowProperties& properties);
void GetMinSizeToFitDropShadow(int width, int height, const TDropShadowProperties& properties, SIZE& canvasSize,
                               POINT& shapeOrigin, RECT* margins);
double GetDisplayAngleFromInternalAngle(int internalAngle);
int GetInternalAngleFromDisplayAngle(double displayAngle);
