// TIFF reading through libtiff's RGBA interface: the first full-resolution
// image of the file (or its last directory when all are reduced images).
#include "imagetools/CImage.h"

#include "ShellPath.h"

#include <cstdlib>
#include <cstring>

#include <tiffio.h>

bool CImage::OpenTiff(const char* path)
{
    ScopedLock lock(*this);
    if (!path || !imgpath::FileExists(path) || std::strlen(path) >= 520)
        return false;
    // libtiff shows and logs nothing of its own.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path, "rb");
    if (!tif)
        return false;
    const tdir_t count = TIFFNumberOfDirectories(tif);
    bool taken = false;
    uint32_t width = 0, length = 0;
    uint16_t bitsPerSample = 0, samplesPerPixel = 1;
    for (tdir_t i = 0; i < count && !taken; ++i)
    {
        if (!TIFFSetDirectory(tif, i))
            continue;
        width = 0;
        length = 0;
        bitsPerSample = 0;
        samplesPerPixel = 1;
        uint32_t subfile = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
        TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
        TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subfile);
        if (width < 1 || length < 1)
            continue;
        if (i == count - 1 || (subfile != FILETYPE_REDUCEDIMAGE && subfile != FILETYPE_MASK))
            taken = true;
    }
    if (!taken)
    {
        TIFFClose(tif);
        return false;
    }
    const unsigned long long pixels = static_cast<unsigned long long>(width) * length;
    uint32_t* raster = pixels && pixels < (1ULL << 28)
                           ? static_cast<uint32_t*>(_TIFFmalloc(static_cast<tmsize_t>(pixels * sizeof(uint32_t))))
                           : nullptr;
    if (!raster)
    {
        TIFFClose(tif);
        return false;
    }
    if (!SetSize(static_cast<long>(width), static_cast<long>(length), 24, true))
    {
        _TIFFfree(raster);
        TIFFClose(tif);
        return false;
    }
    if (!TIFFReadRGBAImage(tif, width, length, raster, 0))
    {
        Delete(true, true, true, true);
        _TIFFfree(raster);
        TIFFClose(tif);
        m_bValidFull = IsValidFull();
        return false;
    }
    const unsigned stride = m_buffer.WidthBytes();
    for (uint32_t r = 0; r < length; ++r)
    {
        const uint32_t* in = raster + static_cast<size_t>(r) * width;
        unsigned char* out = m_buffer.Buffer() + static_cast<size_t>(r) * stride;
        for (uint32_t x = 0; x < width; ++x, out += 3)
        {
            out[0] = static_cast<unsigned char>(TIFFGetB(in[x]));
            out[1] = static_cast<unsigned char>(TIFFGetG(in[x]));
            out[2] = static_cast<unsigned char>(TIFFGetR(in[x]));
        }
    }
    _TIFFfree(raster);
    TIFFClose(tif);
    m_fileType = kImageTypeTIFF;
    m_originalDepth = static_cast<unsigned>(samplesPerPixel) * bitsPerSample;
    m_bValidFull = IsValidFull();
    return true;
}
