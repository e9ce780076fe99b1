// Gradient shapes and the records that describe colour gradients, gradient
// layers and gradient copies. Every shape comes from GetGradientValue, a
// weight of 0..1000 (thousandths) for a pixel of a rectangle.
#pragma once

#include "platform/wintypes.h"
#include "utilities/CDynArray.h"

// Shapes (the raw value of GetGradientValue for each is listed there).
enum TGradientTypes : int
{
    kGradientLeftToRight = 0,
    kGradientRightToLeft = 1,
    kGradientTopToBottom = 2,
    kGradientBottomToTop = 3,
    kGradientCircularCentre = 4,
    kGradientCircularRim = 5,
    kGradientRectangularCentre = 6,
    kGradientRectangularEdges = 7,
    kGradientDiagonal = 8,
    kGradientDiagonalReversed = 9,
    kGradientOtherDiagonal = 10,
    kGradientOtherDiagonalReversed = 11,
    kGradientMiddleRowBand = 12,
    kGradientMiddleColumnBand = 13,
    kGradientMiddleRowEmpty = 14,
    kGradientMiddleColumnEmpty = 15,
    kGradientSweep = 16,
    kGradientSweepReversed = 17,
    kGradientVerticalAngle = 18,
    kGradientSnakingBands = 19,
};

// One extra colour stop. In the point list of a gradient copy, colour is read as
// a level of 0..1000. position: 1000 is the start colour's end of the run.
struct TExtraGradientPoint
{
    COLORREF colour = 0;
    int32_t position = 500;
};

struct TGradientOptions
{
    TGradientTypes type = kGradientLeftToRight;
    int32_t reserved1 = 0; // travel with the options; not read here
    int32_t reserved2 = 2;
    bool bandsOn = true;     // type 19 only
    bool serpentine = false; // type 19 only
};

// The argument of GetGradientValue: the rectangle's rows and columns and the shape.
struct TGradientPropertiesInternal
{
    int32_t height = 0;
    int32_t width = 0;
    TGradientOptions options;
};

struct TColorGradientProperties
{
    TGradientOptions options; // the head: its type is the gradient's
    COLORREF startColour = 0;
    COLORREF endColour = 0;
    CDynArray<TExtraGradientPoint> stops{8};
};

struct TGradientLayer
{
    int32_t opacity = 100; // percent; below 1 the layer is skipped
    bool blendAsGradient = false;
    int32_t blendStyle = 0; // callers fill it; the layer's own gradient type is used
    TColorGradientProperties gradient;
};

// The clipped rectangle pair of a gradient copy (inclusive bounds, rows from the top).
struct TGradientLimits
{
    int32_t sourceRowBytes = 0;
    int32_t destRowBytes = 0;
    int32_t destLeft = 0;
    int32_t destRight = 0;
    int32_t sourceLeft = 0;
    int32_t sourceRight = 0;
    int32_t destTop = 0;
    int32_t destBottom = 0;
    int32_t sourceTop = 0;
    int32_t sourceBottom = 0;
};

// Weight 0..1000 of pixel (x, y) in a rectangle of properties' size and shape,
// remapped through points when they are given and not empty.
int GetGradientValue(const TGradientPropertiesInternal& properties, int x, int y,
                     const CDynArray<TExtraGradientPoint>* points);
