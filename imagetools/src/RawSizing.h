// The camera RAW decoder behind the image's RAW entry. Kept apart from the
// Windows type names, which the decoder's own headers define differently.
#pragma once

#include <vector>

namespace imgraw
{
struct RawOutputSize
{
    int width;
    int height;
};
// The raw picture fitted into the target box (tx, ty), keeping its aspect ratio;
// the raw size itself when there is no target (hasTarget false or a side <= 0).
RawOutputSize FitRawOutput(int rawWidth, int rawHeight, bool hasTarget, int tx, int ty);
// Half-size decoding: only with a target and a colour filter array, and only when
// the half-size picture is not smaller than the output size.
bool UseHalfSize(int rawWidth, int rawHeight, bool hasTarget, int tx, int ty, bool colourFilter);

struct RawPicture
{
    std::vector<unsigned char> rgb; // red-green-blue, top row first, border trimmed
    int width = 0;
    int height = 0;
    int sourceWidth = 0;  // raw size less the trimmed border, at least 1
    int sourceHeight = 0;
    RawOutputSize output{0, 0}; // size to scale to for the target
};
// Decodes a camera RAW file (gamma 0.6, brightness 1.0, red and blue scales 1.0).
bool DecodeRaw(const char* path, bool hasTarget, int tx, int ty, RawPicture& picture);
}
