// PNG reading and writing over libpng: colour types 0, 2, 3, 4 and 6 read into
// the picture (palette and grey pictures widened to 24 bits), the in-memory
// reader, and any device-independent bitmap written as a PNG. All PNG coding
// in the process runs under one lock, which also guards the memory cursor.
#include "imagetools/CImage.h"

#include "platform/win32/dib.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <png.h>

namespace
{
struct PngShared
{
    CRITICAL_SECTION lock;
    const unsigned char* cursor = nullptr;
    size_t remaining = 0;
    PngShared() { InitializeCriticalSection(&lock); }
};

PngShared& Shared()
{
    static PngShared shared;
    return shared;
}

void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void MemoryRead(png_structp png, png_bytep out, png_size_t count)
{
    PngShared& s = Shared();
    // A read that the data cannot satisfy in full is an error: nothing is left unset.
    if (count == 0 || s.remaining < count)
        png_error(png, "Read Error");
    std::memcpy(out, s.cursor, count);
    s.cursor += count;
    s.remaining -= count;
}

// The largest picture read: sides a DIB's signed 32-bit height and the
// buffer arithmetic keep exact, and pixels as the GIF and TIFF readers allow.
constexpr png_uint_32 kMaxPngSide = 1u << 16;
constexpr unsigned long long kMaxPngPixels = 1ULL << 28;
// Deflate gives at most about 1032 bytes for each byte it reads (a little
// over, for the odd rows of interlaced passes).
constexpr unsigned long long kMaxInflateRatio = 1040;

// Whether a header's picture can be held and is backed by the data: the raw
// rows (each with its filter byte) must come out of at most fileBytes.
bool PngSizeIsSane(png_uint_32 width, png_uint_32 height, size_t rawRowBytes, unsigned long long fileBytes)
{
    if (width == 0 || height == 0 || width > kMaxPngSide || height > kMaxPngSide)
        return false;
    if (static_cast<unsigned long long>(width) * height > kMaxPngPixels)
        return false;
    const unsigned long long raw = (static_cast<unsigned long long>(rawRowBytes) + 1) * height;
    return raw / kMaxInflateRatio <= fileBytes;
}

struct ReadResult
{
    int width = 0;
    int height = 0;
    int rowDepth = 0;
    int colours = 0;
    size_t imageBytes = 0;
};

// Reads into the image's main buffer; 0 on success.
int ReadPngImage(CImage& image, const char* path, bool createSection, const unsigned char* data, int length,
                 ReadResult& result)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return 1;
    if (!path)
    {
        Shared().cursor = data;
        Shared().remaining = static_cast<size_t>(length);
        png_set_read_fn(png, nullptr, MemoryRead);
    }
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return 2;
    }
    FILE* volatile file = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png)))
    {
        if (file)
            std::fclose(file);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return 3;
    }
    if (path)
    {
        file = std::fopen(path, "rb");
        if (!file)
        {
            png_destroy_read_struct(&png, &info, nullptr);
            return 4;
        }
        png_init_io(png, file);
    }
    unsigned long long fileBytes = static_cast<unsigned long long>(length > 0 ? length : 0);
    if (file)
    {
        std::fseek(file, 0, SEEK_END);
        const long end = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        fileBytes = end > 0 ? static_cast<unsigned long long>(end) : 0;
    }
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    // Refused before anything the size of the picture is allocated.
    if (!PngSizeIsSane(width, height, png_get_rowbytes(png, info), fileBytes))
        png_longjmp(png, 1);
    int depth = 0, colours = 0, bits = 24;
    png_colorp palette = nullptr;
    int paletteCount = 0;
    switch (colourType)
    {
    case PNG_COLOR_TYPE_GRAY:
        depth = std::min(bitDepth, 8);
        colours = 1 << depth;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        // Grey with alpha is read as a 32-bit picture that keeps its alpha.
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        depth = 32;
        bits = 32;
        break;
    case PNG_COLOR_TYPE_RGB:
        png_set_bgr(png);
        depth = 24;
        break;
    case PNG_COLOR_TYPE_PALETTE:
        depth = bitDepth;
        png_get_PLTE(png, info, &palette, &paletteCount);
        colours = paletteCount;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        png_set_bgr(png);
        depth = 32;
        bits = 32;
        break;
    default:
        png_longjmp(png, 1);
    }
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_valid(png, info, PNG_INFO_pHYs))
        png_get_pHYs(png, info, &resX, &resY, &unit);
    png_set_strip_16(png);
    png_read_update_info(png, info);
    const int rowDepth = depth == 2 ? 4 : depth;
    const size_t stride = ((static_cast<size_t>(rowDepth) * width + 31) / 32) * 4;
    if (png_get_rowbytes(png, info) > stride)
        png_longjmp(png, 1);
    if (!image.SetSize(static_cast<long>(width), static_cast<long>(height), bits, createSection) || !image.Buffer())
        png_longjmp(png, 1);
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!rows)
        png_longjmp(png, 1);
    for (png_uint_32 i = 0; i < height; ++i)
        rows[i] = image.Buffer() + static_cast<size_t>(i) * stride;
    RGBQUAD* table = image.BitmapInfo()->bmiColors;
    if (colourType == PNG_COLOR_TYPE_GRAY)
        for (int i = 0; i < colours; ++i)
        {
            const BYTE v = static_cast<BYTE>(255 * i / (colours - 1));
            table[i] = {v, v, v, 0};
        }
    else if (colourType == PNG_COLOR_TYPE_PALETTE)
        for (int i = 0; i < colours && i < 256; ++i)
            table[i] = {palette[i].blue, palette[i].green, palette[i].red, 0};
    png_read_image(png, rows);
    if (depth == 2)
    {
        const size_t packedBytes = (width + 3) / 4;
        std::vector<unsigned char> copy(packedBytes);
        for (png_uint_32 i = 0; i < height; ++i)
        {
            unsigned char* row = rows[i];
            std::memcpy(copy.data(), row, packedBytes);
            std::memset(row, 0, (width + 1) / 2);
            for (png_uint_32 k = 0; k < width; ++k)
            {
                const int sample = (copy[k / 4] >> (6 - 2 * (k % 4))) & 3;
                row[k / 2] = static_cast<unsigned char>(row[k / 2] | ((k % 2 == 0) ? sample << 4 : sample));
            }
        }
    }
    std::free(rows);
    rows = nullptr;
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    if (file)
        std::fclose(file);
    file = nullptr;

    BITMAPINFOHEADER& h = image.BitmapInfo()->bmiHeader;
    h.biSize = 40;
    h.biWidth = static_cast<LONG>(width);
    h.biHeight = static_cast<LONG>(height);
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(rowDepth);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(stride * height);
    h.biXPelsPerMeter = unit == PNG_RESOLUTION_METER ? static_cast<LONG>(resX) : 0;
    h.biYPelsPerMeter = unit == PNG_RESOLUTION_METER ? static_cast<LONG>(resY) : 0;
    h.biClrUsed = static_cast<DWORD>(colours);
    h.biClrImportant = 0;
    result.width = static_cast<int>(width);
    result.height = static_cast<int>(height);
    result.rowDepth = rowDepth;
    result.colours = colours;
    result.imageBytes = stride * height;
    return 0;
}

struct WriteRequest
{
    const char* path = nullptr;
    const void* header = nullptr; // BITMAPCOREHEADER or BITMAPINFOHEADER and its colours
    const unsigned char* pixels = nullptr;
    size_t pixelBytes = 0;
    const char* text = nullptr;
    bool interlace = false;
};

// The libpng part of a write: everything it needs is prepared beforehand.
struct PngPlan
{
    const char* path = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    bool interlace = false;
    bool sBit = false;
    png_color_8 significant{};
    png_uint_32 ppmX = 0;
    png_uint_32 ppmY = 0;
    const std::vector<png_color>* palette = nullptr;
    bool bgr = false;
    png_bytepp rows = nullptr;
    const char* text = nullptr;
};

int WritePlan(const PngPlan& plan)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return 8;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return 9;
    }
    FILE* volatile file = nullptr;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        if (file)
            std::fclose(file);
        return 10;
    }
    file = std::fopen(plan.path, "wb");
    if (!file)
    {
        png_destroy_write_struct(&png, &info);
        return 11;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, plan.width, plan.height, plan.bitDepth, plan.colourType,
                 plan.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (plan.sBit)
        png_set_sBIT(png, info, &plan.significant);
    if (plan.ppmX && plan.ppmY)
        png_set_pHYs(png, info, plan.ppmX, plan.ppmY, PNG_RESOLUTION_METER);
    if (plan.palette && !plan.palette->empty())
        png_set_PLTE(png, info, plan.palette->data(), static_cast<int>(plan.palette->size()));
    if (plan.bgr)
        png_set_bgr(png);
    png_write_info(png, info);
    png_write_image(png, plan.rows);
    if (plan.text)
    {
        png_text text{};
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Software");
        text.text = const_cast<char*>(plan.text);
        png_set_text(png, info, &text, 1);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    return closed ? 0 : 12;
}

int WritePngImage(const WriteRequest& request)
{
    const unsigned char* h = static_cast<const unsigned char*>(request.header);
    if (!h || !request.pixels || !request.path)
        return 1;
    auto rd32 = [](const unsigned char* p) {
        return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
               (static_cast<DWORD>(p[3]) << 24);
    };
    auto rd16 = [](const unsigned char* p) { return static_cast<unsigned>(p[0] | (p[1] << 8)); };
    const DWORD size = rd32(h);
    long long width, height;
    int bits;
    DWORD compression = BI_RGB, used = 0;
    LONG ppmX = 0, ppmY = 0;
    bool core = false;
    if (size == 12)
    {
        core = true;
        width = rd16(h + 4);
        height = rd16(h + 6);
        bits = static_cast<int>(rd16(h + 10));
    }
    else if (size >= 40)
    {
        width = static_cast<LONG>(rd32(h + 4));
        height = static_cast<LONG>(rd32(h + 8));
        bits = static_cast<int>(rd16(h + 14));
        compression = rd32(h + 16);
        ppmX = static_cast<LONG>(rd32(h + 24));
        ppmY = static_cast<LONG>(rd32(h + 28));
        used = rd32(h + 32);
    }
    else
        return 2;
    if (height < 0)
        height = -height;
    if (width < 1 || width > 1000000 || height < 1 || height > 1000000)
        return 3;
    const bool allowed = (compression == BI_RGB && (bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 ||
                                                    bits == 24 || bits == 32)) ||
                         (compression == ::BI_RLE8 && bits == 8) || (compression == ::BI_RLE4 && bits == 4) ||
                         (compression == ::BI_BITFIELDS && (bits == 16 || bits == 32));
    if (!allowed)
        return 4;
    const int colourCount = bits > 8 ? 0 : static_cast<int>(used ? std::min<DWORD>(used, 1u << bits) : (1u << bits));
    const unsigned char* table = h + size;
    const size_t stride = static_cast<size_t>(((width * bits + 31) / 32) * 4);
    const bool rle = compression == ::BI_RLE8 || compression == ::BI_RLE4;
    if (!rle && request.pixelBytes && request.pixelBytes < stride * static_cast<size_t>(height))
        return 5;
    bool rgb565 = false;
    if (bits == 16 && compression == ::BI_BITFIELDS)
    {
        const DWORD r = rd32(table), g = rd32(table + 4), b = rd32(table + 8);
        if (r == 0xF800 && g == 0x07E0 && b == 0x001F)
            rgb565 = true;
        else if (!(r == 0x7C00 && g == 0x03E0 && b == 0x001F))
            return 6;
    }
    if (bits == 32 && compression == ::BI_BITFIELDS &&
        !(rd32(table) == 0xFF0000 && rd32(table + 4) == 0xFF00 && rd32(table + 8) == 0xFF))
        return 6;

    // Rows in the order they are written (top row first), converted where needed.
    std::vector<std::vector<unsigned char>> converted;
    std::vector<const unsigned char*> rowPointers(static_cast<size_t>(height));
    if (rle)
    {
        pv::win32::DibView view;
        if (!pv::win32::MakeDibView(h, size + static_cast<size_t>(colourCount) * 4, request.pixels, request.pixelBytes,
                                 view))
            return 7;
        converted.assign(static_cast<size_t>(height), std::vector<unsigned char>(stride, 0));
        for (long long y = 0; y < height; ++y)
        {
            unsigned char* out = converted[static_cast<size_t>(y)].data();
            const size_t base = static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
            for (long long x = 0; x < width; ++x)
            {
                const BYTE index = view.expanded[base + static_cast<size_t>(x)];
                if (bits == 8)
                    out[x] = index;
                else
                    out[x / 2] = static_cast<unsigned char>(out[x / 2] | ((x & 1) ? (index & 0x0F) : (index << 4)));
            }
            rowPointers[static_cast<size_t>(y)] = out;
        }
    }
    else
    {
        for (long long y = 0; y < height; ++y)
        {
            const long long source = core ? height - 1 - y : y;
            const unsigned char* row = request.pixels + static_cast<size_t>(source) * stride;
            if (bits == 16)
            {
                converted.emplace_back(static_cast<size_t>(width) * 3);
                unsigned char* out = converted.back().data();
                for (long long x = 0; x < width; ++x)
                {
                    const unsigned v = rd16(row + 2 * x);
                    if (rgb565)
                    {
                        out[3 * x] = static_cast<unsigned char>((v & 0x1F) * 8);
                        out[3 * x + 1] = static_cast<unsigned char>(((v >> 5) & 0x3F) * 4);
                        out[3 * x + 2] = static_cast<unsigned char>((v >> 11) * 8);
                    }
                    else
                    {
                        out[3 * x] = static_cast<unsigned char>((v & 0x1F) * 8);
                        out[3 * x + 1] = static_cast<unsigned char>(((v >> 5) & 0x1F) * 8);
                        out[3 * x + 2] = static_cast<unsigned char>(((v >> 10) & 0x1F) * 8);
                    }
                }
                rowPointers[static_cast<size_t>(y)] = out;
            }
            else
                rowPointers[static_cast<size_t>(y)] = row;
        }
    }

    std::vector<png_color> plte;
    if (colourCount > 0)
    {
        const int entry = core ? 3 : 4;
        for (int i = 0; i < colourCount; ++i)
        {
            const unsigned char* c = table + static_cast<size_t>(i) * entry;
            plte.push_back(png_color{c[2], c[1], c[0]});
        }
    }
    PngPlan plan;
    plan.path = request.path;
    plan.width = static_cast<png_uint_32>(width);
    plan.height = static_cast<png_uint_32>(height);
    plan.bitDepth = std::min(bits, 8);
    plan.colourType = bits == 32 ? PNG_COLOR_TYPE_RGB_ALPHA : bits <= 8 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB;
    plan.interlace = request.interlace;
    if (bits == 16)
    {
        plan.sBit = true;
        plan.significant.red = 5;
        plan.significant.green = rgb565 ? 6 : 5;
        plan.significant.blue = 5;
    }
    plan.ppmX = static_cast<png_uint_32>(ppmX);
    plan.ppmY = static_cast<png_uint_32>(ppmY);
    plan.palette = &plte;
    plan.bgr = bits > 8;
    plan.rows = const_cast<png_bytepp>(rowPointers.data());
    plan.text = request.text;
    return WritePlan(plan);
}
}

bool CImage::OpenPNG(const char* path, bool createSection, unsigned char* data, int length)
{
    ScopedLock lock(*this);
    SetSize(0, 0, 0, true);
    if (!m_buffer.AllocBitmapInfo() || (!path && (!data || length <= 0)))
        return false;
    PngShared& shared = Shared();
    EnterCriticalSection(&shared.lock);
    shared.cursor = nullptr;
    shared.remaining = 0;
    ReadResult r;
    bool ok = ReadPngImage(*this, path, createSection, data, length, r) == 0 && r.imageBytes != 0 &&
              m_buffer.Buffer() && r.colours <= 256;
    if (ok)
    {
        BITMAPINFOHEADER& h = m_buffer.BMI()->bmiHeader;
        m_originalDepth = h.biBitCount;
        if (h.biBitCount <= 8)
        {
            const int depth = h.biBitCount;
            const size_t packed = ((static_cast<size_t>(depth) * r.width + 31) / 32) * 4;
            const size_t stride24 = ((24 * static_cast<size_t>(r.width) + 31) / 32) * 4;
            std::vector<unsigned char> copy;
            try
            {
                copy.assign(m_buffer.Buffer(), m_buffer.Buffer() + stride24 * static_cast<size_t>(r.height));
            }
            catch (const std::bad_alloc&)
            {
                ok = false;
            }
            if (ok)
            {
                const RGBQUAD* table = m_buffer.BMI()->bmiColors;
                for (int y = 0; y < r.height; ++y)
                {
                    const unsigned char* in = copy.data() + static_cast<size_t>(y) * packed;
                    unsigned char* out = m_buffer.Buffer() + static_cast<size_t>(y) * stride24;
                    for (int x = 0; x < r.width; ++x, out += 3)
                    {
                        int index;
                        if (depth == 8)
                            index = in[x];
                        else if (depth == 4)
                            index = (x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4);
                        else
                            index = (in[x / 8] >> (7 - (x % 8))) & 1;
                        // Indexes beyond the palette are black.
                        if (index < r.colours)
                        {
                            out[0] = table[index].rgbBlue;
                            out[1] = table[index].rgbGreen;
                            out[2] = table[index].rgbRed;
                        }
                        else
                            out[0] = out[1] = out[2] = 0;
                    }
                }
                h.biBitCount = 24;
                h.biClrUsed = 0;
                h.biSizeImage = static_cast<DWORD>(stride24 * static_cast<size_t>(r.height));
            }
        }
    }
    shared.cursor = nullptr;
    shared.remaining = 0;
    LeaveCriticalSection(&shared.lock);
    if (!ok)
    {
        SetSize(0, 0, 0, true);
        return false;
    }
    m_buffer.SetVariablesFromBMI();
    m_bValidFull = IsValidFull();
    return true;
}

bool CImage::LoadPNGFromMemoryBuffer(unsigned char* bytes, int length)
{
    if (!bytes || length <= 0)
        return false;
    ScopedLock lock(*this);
    if (!OpenPNG(nullptr, true, bytes, length))
        return false;
    FlipVertical();
    return true;
}

bool CImage::SaveAsPNGFile(const char* path) const
{
    CImage copy(*this);
    if (!path || !copy.m_buffer.IsValid())
        return false;
    WriteRequest request;
    request.path = path;
    request.header = copy.m_buffer.BMI();
    request.pixels = copy.m_buffer.Buffer();
    request.pixelBytes = static_cast<size_t>(copy.m_buffer.CalcWidthBytes()) * static_cast<size_t>(copy.Height());
    VertFlipBuf(copy.m_buffer.Buffer(), copy.m_buffer.CalcWidthBytes(), static_cast<unsigned>(copy.Height()), nullptr);
    PngShared& shared = Shared();
    EnterCriticalSection(&shared.lock);
    shared.cursor = nullptr;
    shared.remaining = 0;
    const int result = WritePngImage(request);
    shared.cursor = nullptr;
    shared.remaining = 0;
    LeaveCriticalSection(&shared.lock);
    return result == 0;
}
