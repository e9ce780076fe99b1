// The camera RAW decoder (LibRaw): settings, half-size decoding for small
// targets and the border that demosaicing trims.
#include "RawSizing.h"

#include <cstdio>
#include <memory>

#include <libraw/libraw.h>

namespace imgraw
{
RawOutputSize FitRawOutput(int rawWidth, int rawHeight, bool hasTarget, int tx, int ty)
{
    RawOutputSize out{rawWidth, rawHeight};
    if (!hasTarget || tx <= 0 || ty <= 0 || rawWidth <= 0 || rawHeight <= 0)
        return out;
    const double aspect = static_cast<double>(rawWidth) / rawHeight;
    const double f = tx / aspect;
    if (ty < f)
    {
        out.width = static_cast<int>(ty * static_cast<double>(tx) / f);
        out.height = ty;
    }
    else
    {
        const double l = aspect * ty;
        out.width = tx;
        out.height = tx < l ? static_cast<int>(ty * static_cast<double>(tx) / l) : ty;
    }
    return out;
}

bool UseHalfSize(int rawWidth, int rawHeight, bool hasTarget, int tx, int ty, bool colourFilter)
{
    if (!hasTarget || !colourFilter)
        return false;
    const RawOutputSize out = FitRawOutput(rawWidth, rawHeight, hasTarget, tx, ty);
    return (rawWidth + 1) / 2 >= out.width && (rawHeight + 1) / 2 >= out.height;
}

bool DecodeRaw(const char* path, bool hasTarget, int tx, int ty, RawPicture& picture)
{
    FILE* probe = path ? std::fopen(path, "rb") : nullptr;
    if (!probe)
        return false;
    std::fclose(probe);
    auto decoder = std::make_unique<LibRaw>(0);
    decoder->imgdata.params.gamm[0] = 0.6;
    decoder->imgdata.params.bright = 1.0f;
    decoder->imgdata.params.aber[0] = 1.0;
    decoder->imgdata.params.aber[2] = 1.0;
    if (decoder->open_file(path) != LIBRAW_SUCCESS)
        return false;
    const int rawWidth = decoder->imgdata.sizes.width, rawHeight = decoder->imgdata.sizes.height;
    const bool cfa = decoder->imgdata.idata.filters != 0;
    picture.output = FitRawOutput(rawWidth, rawHeight, hasTarget, tx, ty);
    const bool half = UseHalfSize(rawWidth, rawHeight, hasTarget, tx, ty, cfa);
    decoder->imgdata.params.half_size = half ? 1 : 0;
    if (decoder->unpack() != LIBRAW_SUCCESS || decoder->dcraw_process() != LIBRAW_SUCCESS)
        return false;
    // Demosaicing (a colour filter at full size) loses one pixel at every border.
    const int t = cfa && !half ? 1 : 0;
    picture.sourceWidth = rawWidth - 2 * t > 1 ? rawWidth - 2 * t : 1;
    picture.sourceHeight = rawHeight - 2 * t > 1 ? rawHeight - 2 * t : 1;
    int error = 0;
    libraw_processed_image_t* image = decoder->dcraw_make_mem_image(&error);
    if (!image)
        return false;
    const bool usable = image->type == LIBRAW_IMAGE_BITMAP && image->colors == 3 && image->bits == 8 &&
                        image->width > 2 * t && image->height > 2 * t;
    if (usable)
    {
        picture.width = image->width - 2 * t;
        picture.height = image->height - 2 * t;
        const size_t inStride = static_cast<size_t>(image->width) * 3;
        const size_t outStride = static_cast<size_t>(picture.width) * 3;
        picture.rgb.resize(outStride * static_cast<size_t>(picture.height));
        for (int y = 0; y < picture.height; ++y)
        {
            const unsigned char* in = image->data + static_cast<size_t>(y + t) * inStride + static_cast<size_t>(t) * 3;
            std::copy(in, in + outStride, picture.rgb.data() + static_cast<size_t>(y) * outStride);
        }
    }
    LibRaw::dcraw_clear_mem(image);
    decoder->recycle();
    return usable;
}
}
