// PCX files (8-bit palette and 24-bit three-plane pictures read, 24-bit written)
// and the entry into the camera RAW decoder.
#include "imagetools/CImage.h"

#include "RawSizing.h"
#include "ShellPath.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>


namespace
{
unsigned Word(const unsigned char* p)
{
    return static_cast<unsigned>(p[0] | (p[1] << 8));
}
}

bool CImage::OpenPCX(const char* path, bool createSection)
{
    ScopedLock lock(*this);
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
    {
        m_errorCode = kErrorCannotRead;
        return false;
    }
    std::vector<unsigned char> data;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (size > 128 && size < (1L << 30) && std::fseek(f, 0, SEEK_SET) == 0)
    {
        data.resize(static_cast<size_t>(size));
        if (std::fread(data.data(), 1, data.size(), f) != data.size())
            data.clear();
    }
    std::fclose(f);
    if (data.size() <= 128)
    {
        m_errorCode = kErrorPcxShort;
        return false;
    }
    const unsigned char* h = data.data();
    const int bitsPerPlane = h[3], planes = h[65];
    const bool rle = h[2] == 1;
    const int width = static_cast<int>(Word(h + 8)) - static_cast<int>(Word(h + 4)) + 1;
    const int height = static_cast<int>(Word(h + 10)) - static_cast<int>(Word(h + 6)) + 1;
    const unsigned bytesPerLine = Word(h + 66);
    const bool eight = bitsPerPlane == 8 && planes == 1;
    const bool twentyFour = bitsPerPlane == 8 && planes == 3;
    if (!eight && !twentyFour)
    {
        m_errorCode = kErrorDecode;
        return false;
    }
    // Every row holds the whole width, and the data must be able to hold every row
    // (a run of two bytes gives at most 63): no picture larger than the file can fill.
    const unsigned long long needed =
        static_cast<unsigned long long>(height > 0 ? height : 0) * static_cast<unsigned>(planes) * bytesPerLine;
    const unsigned long long available = data.size() - 128;
    if (width < 1 || bytesPerLine < static_cast<unsigned>(width) ||
        needed > (rle ? (available / 2 + 1) * 63 : available))
    {
        m_errorCode = kErrorDataEnded;
        return false;
    }
    m_originalDepth = eight ? 8 : 24;
    if (!SetSize(width, height, 24, createSection))
    {
        m_errorCode = kErrorPcxShort;
        SetSize(0, 0, 0, true);
        return false;
    }
    const size_t stride24 = m_buffer.WidthBytes();
    // Index rows of 8-bit pictures are packed at the width's own row size, so they
    // always fit inside the 24-bit picture whatever the header's line length says.
    const size_t indexStride = ((static_cast<size_t>(width) * 8 + 31) / 32) * 4;
    size_t pos = 128;
    unsigned runLeft = 0;
    unsigned char runValue = 0;
    auto next = [&](unsigned char& value) {
        while (runLeft == 0)
        {
            if (pos >= data.size())
                return false;
            const unsigned char b = data[pos++];
            if (!(rle && b >= 192))
            {
                value = b;
                return true;
            }
            if (pos >= data.size())
                return false;
            runValue = data[pos++];
            runLeft = b & 0x3Fu;
        }
        --runLeft;
        value = runValue;
        return true;
    };
    unsigned char* bits = m_buffer.Buffer();
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < planes; ++j)
            for (unsigned k = 0; k < bytesPerLine; ++k)
            {
                unsigned char value;
                if (!next(value))
                {
                    m_errorCode = kErrorDataEnded;
                    return false;
                }
                if (static_cast<int>(k) >= width)
                    continue;
                if (twentyFour)
                    bits[static_cast<size_t>(i) * stride24 + static_cast<size_t>(k) * 3 + static_cast<size_t>(2 - j)] =
                        value;
                else
                    bits[static_cast<size_t>(i) * indexStride + k] = value;
            }
    if (eight)
    {
        const unsigned char* palette = nullptr;
        if (data.size() - pos > 768 && data[pos] == 12)
            palette = data.data() + pos + 1;
        std::vector<unsigned char> copy;
        try
        {
            copy.assign(bits, bits + stride24 * static_cast<size_t>(height));
        }
        catch (const std::bad_alloc&)
        {
            m_errorCode = kErrorMemory;
            return false;
        }
        for (int i = 0; i < height; ++i)
        {
            const unsigned char* in = copy.data() + static_cast<size_t>(i) * indexStride;
            unsigned char* out = bits + static_cast<size_t>(i) * stride24;
            for (int x = 0; x < width; ++x, out += 3)
            {
                const unsigned index = in[x];
                if (palette)
                {
                    out[0] = palette[index * 3 + 2];
                    out[1] = palette[index * 3 + 1];
                    out[2] = palette[index * 3];
                }
                else // without a palette the indexes are grey levels
                    out[0] = out[1] = out[2] = static_cast<unsigned char>(index);
            }
        }
    }
    m_errorCode = 0;
    m_bValidFull = IsValidFull();
    return true;
}

bool CImage::SaveAsPCXFile(const char* path) const
{
    const int bytes = BytesPerPixel();
    if (!m_buffer.Buffer() || !path || bytes < 3)
        return false;
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const int width = Width(), height = Height();
    unsigned char header[128] = {};
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    auto put16 = [&](int at, unsigned v) {
        header[at] = static_cast<unsigned char>(v);
        header[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    put16(8, static_cast<unsigned>(width - 1));
    put16(10, static_cast<unsigned>(height - 1));
    header[65] = 3;
    put16(66, static_cast<unsigned>(width));
    put16(68, 1);
    bool ok = std::fwrite(header, 1, 128, f) == 128;
    std::vector<unsigned char> line;
    line.reserve(static_cast<size_t>(width) * 2);
    for (int y = 0; y < height && ok; ++y)
    {
        const unsigned char* row = m_buffer.Buffer() + static_cast<size_t>(height - 1 - y) * m_buffer.WidthBytes();
        for (int plane = 0; plane < 3 && ok; ++plane)
        {
            line.clear();
            for (int x = 0; x < width; ++x)
            {
                const unsigned char v = row[static_cast<size_t>(x) * bytes + static_cast<size_t>(2 - plane)];
                if (v >= 192)
                    line.push_back(0xC1);
                line.push_back(v);
            }
            ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
        }
    }
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

bool CImage::OpenRaw(const char* path, POINT* targetSize, bool createSection)
{
    ScopedLock lock(*this);
    imgraw::RawPicture picture;
    if (!path || !imgpath::FileExists(path) ||
        !imgraw::DecodeRaw(path, targetSize != nullptr, targetSize ? targetSize->x : 0,
                           targetSize ? targetSize->y : 0, picture))
        return false;
    m_originalWidth = picture.sourceWidth;
    m_originalHeight = picture.sourceHeight;
    const int w = picture.width, h = picture.height;
    if (w < 1 || h < 1 || !SetSize(w, h, 24, createSection))
        return false;
    for (int y = 0; y < h; ++y)
    {
        const unsigned char* in = picture.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 3;
        unsigned char* out = m_buffer.Buffer() + static_cast<size_t>(h - 1 - y) * m_buffer.WidthBytes();
        for (int x = 0; x < w; ++x, in += 3, out += 3)
        {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    picture.rgb.clear();
    if (targetSize && (w > targetSize->x || h > targetSize->y) && picture.output.width > 0 &&
        picture.output.height > 0)
        ScaleInternal(static_cast<unsigned short>(std::min(picture.output.width, 65535)),
                      static_cast<unsigned short>(std::min(picture.output.height, 65535)), &m_buffer,
                      kScaleAutomatic);
    m_fileType = kImageTypeRAW;
    m_bValidFull = m_buffer.CalcIsValid();
    return true;
}
