// JPEG reading and writing over libjpeg: error recovery by a jump back to the
// calling function, the shared memory source and destination, reduced-size
// decoding and the pixel order conversions.
#include "imagetools/JpegCodec.h"

#include "imagetools/CImage.h"
#include "JpegMemory.h"
#include "ShellPath.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace
{
struct ErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo)
{
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    longjmp(err->jump, 1);
}

// The process-wide memory source: one decode from memory at a time.
struct MemorySource
{
    jpeg_source_mgr mgr{};
    const BYTE* data = nullptr;
    size_t length = 0;
    CRITICAL_SECTION lock;
    const JOCTET endMarker[2] = {0xFF, 0xD9};
    MemorySource() { InitializeCriticalSection(&lock); }
};

MemorySource& Source()
{
    static MemorySource source;
    return source;
}

void SourceInit(j_decompress_ptr)
{
    MemorySource& s = Source();
    s.mgr.next_input_byte = s.data;
    s.mgr.bytes_in_buffer = s.length;
}

boolean SourceFill(j_decompress_ptr)
{
    MemorySource& s = Source();
    s.mgr.next_input_byte = s.endMarker;
    s.mgr.bytes_in_buffer = 2;
    return FALSE;
}

void SourceSkip(j_decompress_ptr, long count)
{
    MemorySource& s = Source();
    if (count <= 0)
        return;
    if (static_cast<size_t>(count) >= s.mgr.bytes_in_buffer)
    {
        s.mgr.next_input_byte = s.endMarker;
        s.mgr.bytes_in_buffer = 2;
        return;
    }
    s.mgr.next_input_byte += count;
    s.mgr.bytes_in_buffer -= static_cast<size_t>(count);
}

void SourceTerm(j_decompress_ptr) {}

void SetUpMemorySource(j_decompress_ptr cinfo, const BYTE* data, size_t length)
{
    MemorySource& s = Source();
    EnterCriticalSection(&s.lock);
    s.data = data;
    s.length = length;
    s.mgr.init_source = SourceInit;
    s.mgr.fill_input_buffer = SourceFill;
    s.mgr.skip_input_data = SourceSkip;
    s.mgr.resync_to_restart = jpeg_resync_to_restart;
    s.mgr.term_source = SourceTerm;
    s.mgr.next_input_byte = data;
    s.mgr.bytes_in_buffer = length;
    cinfo->src = &s.mgr;
}

void ReleaseMemorySource()
{
    MemorySource& s = Source();
    s.data = nullptr;
    s.length = 0;
    LeaveCriticalSection(&s.lock);
}
}

JpegMemoryDestination& JpegDestination()
{
    static JpegMemoryDestination destination;
    return destination;
}

void JpegMemoryDestination::TrimToOne()
{
    while (blocks.GetCount() > 1)
    {
        std::free(blocks[0]);
        blocks.RemoveAt(0);
    }
}

void JpegMemoryDestination::Release()
{
    TrimToOne();
    used = 0;
    if (held)
    {
        held = false;
        LeaveCriticalSection(&lock);
    }
}

namespace
{
void DestInit(j_compress_ptr cinfo)
{
    JpegMemoryDestination& d = JpegDestination();
    if (d.blocks.GetCount() == 0)
    {
        auto* block = static_cast<unsigned char*>(std::malloc(JpegMemoryDestination::kBlockSize));
        if (!block || !d.blocks.Add(block))
        {
            std::free(block);
            ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
        }
    }
    d.mgr.next_output_byte = d.blocks[0];
    d.mgr.free_in_buffer = JpegMemoryDestination::kBlockSize;
}

boolean DestEmpty(j_compress_ptr cinfo)
{
    JpegMemoryDestination& d = JpegDestination();
    auto* block = static_cast<unsigned char*>(std::malloc(JpegMemoryDestination::kBlockSize));
    if (!block || !d.blocks.Add(block))
    {
        std::free(block);
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    }
    d.mgr.next_output_byte = block;
    d.mgr.free_in_buffer = JpegMemoryDestination::kBlockSize;
    return TRUE;
}

void DestTerm(j_compress_ptr)
{
    JpegMemoryDestination& d = JpegDestination();
    d.used = JpegMemoryDestination::kBlockSize - d.mgr.free_in_buffer;
}

void ResetMemoryDestination(j_compress_ptr cinfo)
{
    JpegMemoryDestination& d = JpegDestination();
    EnterCriticalSection(&d.lock);
    d.held = true;
    d.mgr.init_destination = DestInit;
    d.mgr.empty_output_buffer = DestEmpty;
    d.mgr.term_destination = DestTerm;
    d.mgr.next_output_byte = nullptr;
    d.mgr.free_in_buffer = 0;
    d.used = 0;
    d.TrimToOne();
    cinfo->dest = &d.mgr;
}

// One CMYK pixel as RGB: each colour is its ink's complement times the black's.
void CmykToRgb(const JSAMPLE* in, bool inverted, BYTE* out)
{
    const unsigned k = inverted ? in[3] : 255u - in[3];
    for (int c = 0; c < 3; ++c)
    {
        const unsigned v = inverted ? in[c] : 255u - in[c];
        out[c] = static_cast<BYTE>((v * k + 127) / 255);
    }
}

// The decode itself; only plain locals live across the jump point.
BYTE* DecodeInto(jpeg_decompress_struct* cinfo, ErrorManager* err, int* width, int* height, int* errorCode,
                 CImageBuffer* buffer, int* sourceSize, const int* targetSize, bool createSection, FILE* file,
                 const BYTE* data, int dataLength)
{
    volatile bool memory = false;
    cinfo->err = jpeg_std_error(&err->pub);
    err->pub.error_exit = ErrorExit;
    if (setjmp(err->jump))
    {
        jpeg_destroy_decompress(cinfo);
        if (memory)
            ReleaseMemorySource();
        if (errorCode)
            *errorCode = CImage::kErrorDecode;
        return nullptr;
    }
    jpeg_create_decompress(cinfo);
    if (file)
        jpeg_stdio_src(cinfo, file);
    else
    {
        memory = true;
        SetUpMemorySource(cinfo, data, static_cast<size_t>(dataLength));
    }
    jpeg_read_header(cinfo, TRUE);
    cinfo->dct_method = JDCT_FLOAT;
    // Four-channel files decode as CMYK (YCCK too) and are turned into RGB below.
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    if (cmyk)
        cinfo->out_color_space = JCS_CMYK;
    if (sourceSize)
    {
        sourceSize[0] = static_cast<int>(cinfo->image_width);
        sourceSize[1] = static_cast<int>(cinfo->image_height);
    }
    const double iw = cinfo->image_width, ih = cinfo->image_height;
    if (targetSize && targetSize[0] > 0 && targetSize[1] > 0 && iw > 0 && ih > 0 &&
        (targetSize[0] < iw || targetSize[1] < ih))
    {
        cinfo->scale_num = static_cast<unsigned>(10000.0 * std::min(targetSize[0] / iw, targetSize[1] / ih));
        cinfo->scale_denom = 10000;
        if (cinfo->scale_num == 0)
            cinfo->scale_num = 1;
    }
    jpeg_start_decompress(cinfo);
    const int ow = static_cast<int>(cinfo->output_width), oh = static_cast<int>(cinfo->output_height);
    if (!buffer->SetSize(ow, oh, 24, createSection) || !buffer->Buffer())
    {
        if (errorCode)
            *errorCode = CImage::kErrorMemory;
        jpeg_destroy_decompress(cinfo);
        if (memory)
            ReleaseMemorySource();
        return nullptr;
    }
    *width = ow;
    *height = oh;
    const int components = cinfo->output_components;
    if (components != 1 && components != 3 && !(cmyk && components == 4))
        ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);
    // Adobe's writers store CMYK inverted (0 is full ink), others as is.
    const bool inverted = cmyk && cinfo->saw_Adobe_marker;
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                  static_cast<JDIMENSION>(components * ow), 1);
    const unsigned stride = buffer->CalcWidthBytes();
    int stalls = 0;
    while (cinfo->output_scanline < cinfo->output_height)
    {
        // No row this time (a damaged stream): nothing is written, and a stream
        // that keeps giving none ends the decode.
        if (jpeg_read_scanlines(cinfo, row, 1) != 1)
        {
            if (++stalls > 64)
                ERREXIT(cinfo, JERR_INPUT_EOF);
            continue;
        }
        BYTE* out = buffer->Buffer() + static_cast<size_t>(cinfo->output_scanline - 1) * stride;
        const JSAMPLE* in = row[0];
        for (int x = 0; x < ow; ++x, out += 3, in += components)
        {
            if (components == 1)
                out[0] = out[1] = out[2] = in[0];
            else if (components == 4)
                CmykToRgb(in, inverted, out);
            else
            {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    if (memory)
        ReleaseMemorySource();
    return buffer->Buffer();
}

bool EncodeInto(jpeg_compress_struct* cinfo, ErrorManager* err, FILE* volatile* file, const BYTE* rows,
                unsigned width, unsigned height, int components, int quality, int dotsPerInch)
{
    cinfo->err = jpeg_std_error(&err->pub);
    err->pub.error_exit = ErrorExit;
    if (setjmp(err->jump))
    {
        jpeg_destroy_compress(cinfo);
        if (*file)
            std::fclose(*file);
        *file = nullptr;
        return false;
    }
    jpeg_create_compress(cinfo);
    if (*file)
        jpeg_stdio_dest(cinfo, *file);
    else
        ResetMemoryDestination(cinfo);
    cinfo->image_width = width;
    cinfo->image_height = height;
    cinfo->input_components = components;
    cinfo->in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    if (*file && dotsPerInch > 0)
    {
        cinfo->density_unit = 1;
        cinfo->X_density = static_cast<UINT16>(dotsPerInch);
        cinfo->Y_density = static_cast<UINT16>(dotsPerInch);
    }
    jpeg_start_compress(cinfo, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(components);
    while (cinfo->next_scanline < cinfo->image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(rows + cinfo->next_scanline * rowBytes);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    if (*file)
        std::fclose(*file);
    *file = nullptr;
    jpeg_destroy_compress(cinfo);
    return true;
}

// Grey copy of packed red-green-blue rows; null when it cannot be allocated.
BYTE* GreyCopy(const BYTE* pixels, unsigned width, unsigned height)
{
    const size_t n = static_cast<size_t>(width) * height;
    BYTE* grey = static_cast<BYTE*>(std::malloc(n));
    if (!grey)
        return nullptr;
    for (size_t i = 0; i < n; ++i)
        grey[i] = static_cast<BYTE>(
            static_cast<int>(0.299 * pixels[3 * i] + 0.587 * pixels[3 * i + 1] + 0.114 * pixels[3 * i + 2]));
    return grey;
}

bool Encode(const char* path, const wchar_t* widePath, const BYTE* pixels, unsigned width, unsigned height,
            bool color, int quality, int dotsPerInch, bool toMemory)
{
    if (!pixels || width == 0 || height == 0)
        return false;
    BYTE* grey = nullptr;
    if (!color && !(grey = GreyCopy(pixels, width, height)))
        return false;
    FILE* volatile file = nullptr;
    if (!toMemory)
    {
        file = widePath ? imgpath::OpenWide(widePath, "wb") : (path ? std::fopen(path, "wb") : nullptr);
        if (!file)
        {
            std::free(grey);
            return false;
        }
    }
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    const bool ok = EncodeInto(&cinfo, &err, &file, grey ? grey : pixels, width, height, grey ? 1 : 3,
                               std::clamp(quality, 0, 100), dotsPerInch);
    std::free(grey);
    // A failed memory encode hands nothing out, so it gives the destination back at once.
    if (toMemory && !ok)
        JpegDestination().Release();
    return ok;
}
}

BYTE* DecodeJpeg(int* width, int* height, int* errorCode, CImageBuffer* buffer, int* sourceSize,
                 const int* targetSize, bool createSection, FILE* file, const BYTE* data, int dataLength)
{
    if (!buffer || !width || !height)
        return nullptr;
    *width = 0;
    *height = 0;
    if (!file && (!data || dataLength <= 0))
    {
        if (errorCode)
            *errorCode = CImage::kErrorCannotRead;
        return nullptr;
    }
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    return DecodeInto(&cinfo, &err, width, height, errorCode, buffer, sourceSize, targetSize, createSection, file,
                      data, dataLength);
}

namespace
{
bool LoadJpeg(FILE* opened, bool ownsFile, CImageBuffer* buffer, int* errorCode, int* sourceSize,
              const POINT* targetSize, bool createSection, const BYTE* data, int dataLength)
{
    int w = 0, h = 0;
    int target[2] = {0, 0};
    if (targetSize)
    {
        target[0] = targetSize->x;
        target[1] = targetSize->y;
    }
    BYTE* pixels = DecodeJpeg(&w, &h, errorCode, buffer, sourceSize, targetSize ? target : nullptr, createSection,
                              opened, data, dataLength);
    if (ownsFile && opened)
        std::fclose(opened);
    if (!pixels)
        return false;
    const unsigned stride = buffer->CalcWidthBytes();
    for (int r = 0; r < h; ++r)
    {
        BYTE* p = pixels + static_cast<size_t>(r) * stride;
        for (int x = 0; x < w; ++x, p += 3)
            std::swap(p[0], p[2]);
    }
    return true;
}
}

bool LoadJpegFile(const char* path, CImageBuffer* buffer, int* errorCode, int* sourceSize, const POINT* targetSize,
                  bool createSection, FILE* file, const BYTE* data, int dataLength)
{
    if (!buffer)
        return false;
    if (!path && !file && !data)
    {
        if (errorCode)
            *errorCode = CImage::kErrorCannotRead;
        return false;
    }
    FILE* opened = file;
    bool owns = false;
    if (!file && path)
    {
        opened = std::fopen(path, "rb");
        owns = opened != nullptr;
        if (!opened)
        {
            if (errorCode)
                *errorCode = CImage::kErrorCannotRead;
            return false;
        }
    }
    return LoadJpeg(opened, owns, buffer, errorCode, sourceSize, targetSize, createSection, data, dataLength);
}

bool LoadJpegFileW(const wchar_t* path, CImageBuffer* buffer, int* errorCode, int* sourceSize,
                   const POINT* targetSize, bool createSection, FILE* file, const BYTE* data, int dataLength)
{
    if (!buffer)
        return false;
    if (!path && !file && !data)
    {
        if (errorCode)
            *errorCode = CImage::kErrorCannotRead;
        return false;
    }
    FILE* opened = file;
    bool owns = false;
    if (!file && path)
    {
        opened = imgpath::OpenWide(path, "rb");
        owns = opened != nullptr;
        if (!opened)
        {
            if (errorCode)
                *errorCode = CImage::kErrorCannotRead;
            return false;
        }
    }
    return LoadJpeg(opened, owns, buffer, errorCode, sourceSize, targetSize, createSection, data, dataLength);
}

bool EncodeJpegFile(const char* path, const wchar_t* widePath, const BYTE* pixels, unsigned width, unsigned height,
                    bool color, int quality, int dotsPerInch)
{
    return Encode(path, widePath, pixels, width, height, color, quality, dotsPerInch, false);
}

bool EncodeJpegMemory(const BYTE* pixels, unsigned width, unsigned height, bool color, int quality)
{
    return Encode(nullptr, nullptr, pixels, width, height, color, quality, 0, true);
}

bool SaveImageAsJpeg(const char* path, const wchar_t* widePath, const CImage* image, unsigned quality, bool toMemory,
                     int dotsPerInch)
{
    if (!image || !image->ImageBuffer().IsValid() || (!path && !widePath && !toMemory))
        return false;
    const int bytes = image->BytesPerPixel();
    if (bytes < 3)
        return false;
    const unsigned width = static_cast<unsigned>(image->Width()), rows = static_cast<unsigned>(image->Height());
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    BYTE* packed = static_cast<BYTE*>(std::malloc(rowBytes * rows));
    if (!packed)
        return false;
    const CImageBuffer& buffer = image->ImageBuffer();
    for (unsigned r = 0; r < rows; ++r)
    {
        // Buffer row r (bottom-up) becomes packed row rows - 1 - r: top row first.
        const BYTE* in = buffer.Buffer() + static_cast<size_t>(r) * buffer.WidthBytes();
        BYTE* out = packed + static_cast<size_t>(rows - 1 - r) * rowBytes;
        for (unsigned x = 0; x < width; ++x, in += bytes, out += 3)
        {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    const int q = static_cast<int>(std::min(quality, 100u));
    const bool ok = toMemory ? EncodeJpegMemory(packed, width, rows, true, q)
                             : EncodeJpegFile(path, widePath, packed, width, rows, true, q, dotsPerInch);
    std::free(packed);
    return ok;
}
