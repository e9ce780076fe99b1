// The file side of the image: opening by extension, saving by extension, the
// BMP reader and writer, the fallback reader, JPEG entry points, the file name
// and resolution, fitting to a size and turning a metafile into pixels.
#include "imagetools/CImage.h"

#include "imagetools/JpegCodec.h"
#include "ImageLog.h"
#include "JpegMemory.h"
#include "ShellPath.h"
#include "platform/win32/winuser.h"
#include "platform/text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace
{
struct ExtensionEntry
{
    const char* extension;
    TImageTypes type;
};

const ExtensionEntry kExtensions[26] = {
    {"png", kImageTypePNG},  {"jpg", kImageTypeJPEG}, {"jpeg", kImageTypeJPEG}, {"jpe", kImageTypeJPEG},
    {"jfif", kImageTypeJPEG}, {"bmp", kImageTypeBMP},  {"dib", kImageTypeBMP},   {"pcx", kImageTypePCX},
    {"wmf", kImageTypeWMF},  {"gif", kImageTypeGIF},  {"tif", kImageTypeTIFF},  {"tiff", kImageTypeTIFF},
    {"bay", kImageTypeRAW},  {"cr2", kImageTypeRAW},  {"crw", kImageTypeRAW},   {"dcr", kImageTypeRAW},
    {"kdc", kImageTypeRAW},  {"kqp", kImageTypeRAW},  {"mrw", kImageTypeRAW},   {"nef", kImageTypeRAW},
    {"orf", kImageTypeRAW},  {"pef", kImageTypeRAW},  {"raf", kImageTypeRAW},   {"raw", kImageTypeRAW},
    {"srf", kImageTypeRAW},  {"x3f", kImageTypeRAW},
};

const char* const kUnsupported[5] = {"tga", "emf", "gem", "psp", "psd"};

// Type of an extension (one leading dot skipped); kImageTypeNone when unknown.
bool LookUpExtension(const char* extension, TImageTypes& type)
{
    if (!extension || !*extension)
        return false;
    if (*extension == '.')
        ++extension;
    for (const auto& e : kExtensions)
        if (imgpath::EqualsNoCase(extension, e.extension))
        {
            type = e.type;
            return true;
        }
    return false;
}

std::string NarrowOf(const wchar_t* text)
{
    return imgpath::Narrow(text);
}

bool IsRawExtension(const char* ext)
{
    if (!ext || *ext != '.')
        return false;
    TImageTypes type;
    return LookUpExtension(ext, type) && type == kImageTypeRAW;
}

FILETIME ToFileTime(const struct timespec& t)
{
    const unsigned long long ticks =
        (static_cast<unsigned long long>(t.tv_sec) + 11644473600ULL) * 10000000ULL + t.tv_nsec / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

long long RoundHalfUp(double v)
{
    return static_cast<long long>(std::floor(v + 0.5));
}
}

bool IsRecognizedImageFileType(const char* extension)
{
    TImageTypes type;
    return LookUpExtension(extension, type);
}

bool IsRecognizedImageFileTypeW(const wchar_t* extension)
{
    if (!extension || !*extension)
        return false;
    return IsRecognizedImageFileType(NarrowOf(extension).c_str());
}

bool IsUnsupportedImageFileType(const char* extension)
{
    if (!extension || !*extension)
        return false;
    if (*extension == '.')
        ++extension;
    for (const char* e : kUnsupported)
        if (imgpath::EqualsNoCase(extension, e))
            return true;
    return false;
}

bool CImage::FileHasRawExtensionA(const char* path)
{
    return path && IsRawExtension(imgpath::FindExtension(path));
}

bool CImage::FileHasRawExtensionW(const wchar_t* path)
{
    return path && IsRawExtension(NarrowOf(imgpath::FindExtension(path)).c_str());
}

void CImage::SetFileName(const char* path)
{
    ScopedLock lock(*this);
    m_pName = nullptr;
    if (!path || !*path)
        return;
    if (path != m_pFileName)
    {
        if (!m_pFileName)
            m_pFileName = static_cast<char*>(std::malloc(MAX_PATH));
        if (!m_pFileName)
            return;
        std::strncpy(m_pFileName, path, MAX_PATH - 1);
        m_pFileName[MAX_PATH - 1] = 0;
    }
    m_pName = imgpath::FindFileName(m_pFileName);
    struct stat st;
    if (::stat(m_pFileName, &st) == 0)
    {
        m_lastWriteTime = ToFileTime(st.st_mtim);
        m_fileSize = static_cast<unsigned>(static_cast<unsigned long long>(st.st_size) & 0xFFFFFFFFu);
    }
    else
    {
        m_lastWriteTime = FILETIME{0, 0};
        m_fileSize = 0;
    }
    TImageTypes type;
    if (LookUpExtension(imgpath::FindExtension(m_pFileName), type))
        m_fileType = type;
    std::free(m_pFileNameW);
    m_pFileNameW = nullptr;
}

void CImage::SetFileNameW(const wchar_t* path)
{
    ScopedLock lock(*this);
    if (!path)
    {
        SetFileName(nullptr);
        return;
    }
    std::string narrow = NarrowOf(path);
    if (narrow.size() >= 520)
        narrow.resize(519);
    SetFileName(narrow.c_str());
}

void CImage::UpdateWideFileName()
{
    if (!m_pFileName || !m_pFileName[0])
        return;
    const std::wstring wide = pv::Utf16ToWide(pv::ToUtf16(m_pFileName, pv::CP_ACP));
    auto* copy = static_cast<wchar_t*>(std::malloc((wide.size() + 1) * sizeof(wchar_t)));
    if (!copy)
        return;
    std::wmemcpy(copy, wide.c_str(), wide.size() + 1);
    std::free(m_pFileNameW);
    m_pFileNameW = copy;
}

void CImage::SetImageDPI(int dpi)
{
    ScopedLock lock(*this);
    if (!IsValid())
        return;
    const double v = dpi * 39.3700787;
    const LONG perMetre = static_cast<LONG>(v >= 0 ? std::floor(v + 0.5) : std::floor(v));
    m_buffer.BMI()->bmiHeader.biXPelsPerMeter = perMetre;
    m_buffer.BMI()->bmiHeader.biYPelsPerMeter = perMetre;
}

SIZE CImage::GetDimensionsToFixMaxSize(int maxWidth, int maxHeight) const
{
    if (!IsValid() || maxWidth <= 0 || maxHeight <= 0)
        return SIZE{0, 0};
    const int width = Width(), rows = Height();
    if (width <= maxWidth && rows <= maxHeight)
        return SIZE{width, rows};
    long long w1 = width, h1 = rows, w2 = width, h2 = rows;
    if (rows > maxHeight)
    {
        w1 = std::max(1LL, static_cast<long long>(std::round(static_cast<double>(maxHeight) / rows * width)));
        h1 = maxHeight;
    }
    if (width > maxWidth)
    {
        h2 = std::max(1LL, static_cast<long long>(std::round(static_cast<double>(maxWidth) / width * rows)));
        w2 = maxWidth;
    }
    if (w2 < w1)
        return SIZE{static_cast<LONG>(w2), static_cast<LONG>(h2)};
    return SIZE{static_cast<LONG>(w1), static_cast<LONG>(h1)};
}

void CImage::ScaleDownToMaxSize(const POINT& max)
{
    ScopedLock lock(*this);
    if (!IsValid() || max.x <= 0 || max.y <= 0)
        return;
    const int width = Width(), rows = Height();
    if (width <= max.x && rows <= max.y)
        return;
    const double factor = std::min(static_cast<double>(max.x) / width, static_cast<double>(max.y) / rows);
    const long long w = std::max(1LL, RoundHalfUp(width * factor));
    const long long h = std::max(1LL, RoundHalfUp(rows * factor));
    ScaleInternal(static_cast<unsigned short>(std::min(w, 65535LL)), static_cast<unsigned short>(std::min(h, 65535LL)),
                  &m_buffer, kScaleAutomatic);
}

bool CImage::ScaleDownToMaxSize(int maxWidth, int maxHeight)
{
    ScopedLock lock(*this);
    const SIZE size = GetDimensionsToFixMaxSize(maxWidth, maxHeight);
    if (size.cx <= 0 || size.cy <= 0)
        return false;
    if (size.cx < Width() || size.cy < Height())
        return ScaleInternal(static_cast<unsigned short>(std::min<LONG>(size.cx, 65535)),
                             static_cast<unsigned short>(std::min<LONG>(size.cy, 65535)), &m_buffer, kScaleAutomatic);
    return true;
}

void CImage::FinishJpegLoad(const int* sourceSize)
{
    m_fileType = kImageTypeJPEG;
    VertFlipBuf(m_buffer.Buffer(), m_buffer.WidthBytes(), static_cast<unsigned>(Height()), &m_errorCode);
    MakeFirstPixelTransparent(m_transparency == kTransparencyFirstPixel);
    m_originalWidth = sourceSize[0];
    m_originalHeight = sourceSize[1];
    m_originalDepth = 24;
    m_bValidFull = IsValidFull();
}

bool CImage::LoadJpegFromFilePointer(FILE* stream, POINT* maxSize)
{
    if (!stream)
        return false;
    ScopedLock lock(*this);
    int sourceSize[2] = {0, 0};
    if (!LoadJpegFile(nullptr, &m_buffer, &m_errorCode, sourceSize, maxSize, true, stream, nullptr, 0))
        return false;
    FinishJpegLoad(sourceSize);
    return true;
}

bool CImage::LoadJpegFromMemoryBuffer(unsigned char* bytes, int length, POINT* maxSize)
{
    ScopedLock lock(*this);
    int sourceSize[2] = {0, 0};
    if (!LoadJpegFile(nullptr, &m_buffer, &m_errorCode, sourceSize, maxSize, true, nullptr, bytes, length))
        return false;
    FinishJpegLoad(sourceSize);
    return true;
}

bool CImage::OpenByExtension(const char* path, const char* ext, POINT* maxSize, bool dibSection,
                             const wchar_t* widePath)
{
    auto is = [ext](const char* e) { return imgpath::EqualsNoCase(ext, e); };
    auto sizeAsLoaded = [this] {
        m_originalWidth = Width();
        m_originalHeight = Height();
    };
    bool ok = false;
    if (is(".png"))
    {
        ok = OpenPNG(path, dibSection, nullptr, 0);
        if (ok)
        {
            m_fileType = kImageTypePNG;
            VertFlipBuf(m_buffer.Buffer(), m_buffer.WidthBytes(), static_cast<unsigned>(Height()), &m_errorCode);
            sizeAsLoaded();
        }
    }
    else if (is(".bmp") || is(".dib"))
    {
        ok = OpenBMP(path, dibSection);
        if (ok)
        {
            m_fileType = kImageTypeBMP;
            sizeAsLoaded();
        }
    }
    else if (is(".pcx"))
    {
        ok = OpenPCX(path, dibSection);
        if (ok)
        {
            m_fileType = kImageTypePCX;
            VertFlipBuf(m_buffer.Buffer(), m_buffer.WidthBytes(), static_cast<unsigned>(Height()), &m_errorCode);
            sizeAsLoaded();
        }
    }
    else if (is(".wmf"))
    {
        ok = OpenWindowsMetaFile(path, nullptr, 0);
        if (ok)
        {
            sizeAsLoaded();
            m_originalDepth = 24;
        }
    }
    else if (is(".tif") || is(".tiff"))
    {
        ok = OpenTiff(path);
        if (ok)
            sizeAsLoaded();
    }
    else if (is(".gif"))
    {
        ok = OpenGIF(path);
        if (ok)
            sizeAsLoaded();
    }
    else if (IsRawExtension(ext))
        ok = OpenRaw(path, maxSize, dibSection);
    else if (is(".aum"))
        ok = OpenOrvendaleFormat(path);
    else
    {
        int sourceSize[2] = {0, 0};
        ok = widePath ? LoadJpegFileW(widePath, &m_buffer, &m_errorCode, sourceSize, maxSize, dibSection, nullptr,
                                      nullptr, 0)
                      : LoadJpegFile(path, &m_buffer, &m_errorCode, sourceSize, maxSize, dibSection, nullptr, nullptr,
                                     0);
        if (ok)
        {
            m_fileType = kImageTypeJPEG;
            VertFlipBuf(m_buffer.Buffer(), m_buffer.WidthBytes(), static_cast<unsigned>(Height()), &m_errorCode);
            m_originalWidth = sourceSize[0];
            m_originalHeight = sourceSize[1];
            m_originalDepth = 24;
        }
        else if (!widePath && LoadViaGDI(path))
        {
            ok = true;
            m_fileType = kImageTypeJPEG;
            sizeAsLoaded();
            m_originalDepth = 24;
        }
        if (!ok && m_buffer.Buffer())
            m_errorCode = kErrorUnsupported;
    }
    if (ok)
        m_bValidFull = IsValidFull();
    return ok;
}

bool CImage::Open(const char* path, POINT* maxSize, bool dibSection)
{
    ScopedLock lock(*this);
    const size_t length = path ? std::strlen(path) : 0;
    if (!path || length <= 4 || length >= MAX_PATH)
    {
        m_errorCode = kErrorCannotRead;
        return false;
    }
    m_errorCode = 0;
    // Copy the path: it may be the image's own name block, which the readers may rewrite.
    char copy[MAX_PATH];
    std::memcpy(copy, path, length + 1);
    const char* ext = imgpath::FindExtension(copy);
    if (imglog::LoggingNow() && bLogLoadingMessages)
        imglog::LogFmt("CImage::OpenA: file <%s>", copy);
    if (path != m_pFileName)
        SetFileName(copy);
    const bool ok = OpenByExtension(copy, ext, maxSize, dibSection, nullptr);
    if (!ok)
    {
        if (imglog::LoggingNow())
            imglog::LogFmt("CImage::Open: open failed, file <%s>", copy);
        Delete(false, true, true, true);
        return false;
    }
    if (maxSize)
        ScaleDownToMaxSize(*maxSize);
    if (m_fileType != kImageTypeWMF)
        MakeFirstPixelTransparent(m_transparency == kTransparencyFirstPixel);
    if (imglog::LoggingNow() && bLogLoadingMessages)
        imglog::LogFmt("CImage::Open: successful open, file <%s>", copy);
    OnImageModified();
    return true;
}

bool CImage::OpenW(const wchar_t* path, POINT* maxSize, bool dibSection)
{
    ScopedLock lock(*this);
    const size_t length = path ? std::wcslen(path) : 0;
    if (!path || length <= 4 || length >= MAX_PATH)
    {
        m_errorCode = kErrorCannotRead;
        return false;
    }
    m_errorCode = 0;
    std::string narrow = NarrowOf(path);
    if (narrow.size() >= 520)
        narrow.resize(519);
    const std::string ext = NarrowOf(imgpath::FindExtension(path));
    if (imglog::LoggingNow() && bLogLoadingMessages)
        imglog::LogFmt("CImage::OpenW: file <%s>", narrow.c_str());
    SetFileName(narrow.c_str());
    const bool ok = OpenByExtension(narrow.c_str(), ext.c_str(), maxSize, dibSection, path);
    if (!ok)
    {
        if (imglog::LoggingNow())
            imglog::LogFmt("CImage::Open: open failed, file <%s>", narrow.c_str());
        Delete(false, true, true, true);
        return false;
    }
    if (maxSize)
        ScaleDownToMaxSize(*maxSize);
    if (m_fileType != kImageTypeWMF)
        MakeFirstPixelTransparent(m_transparency == kTransparencyFirstPixel);
    if (imglog::LoggingNow() && bLogLoadingMessages)
        imglog::LogFmt("CImage::Open: successful open, file <%s>", narrow.c_str());
    OnImageModified();
    return true;
}

bool CImage::Open()
{
    if (!m_pFileName || !m_pFileName[0] || !imgpath::FileExists(m_pFileName) || std::strlen(m_pFileName) >= MAX_PATH)
        return false;
    char copy[MAX_PATH];
    std::strcpy(copy, m_pFileName);
    return Open(copy, nullptr, true);
}

bool CImage::OpenBMP(const char* path, bool dibSection)
{
    ScopedLock lock(*this);
    SetSize(0, 0, 0, true);
    if (!m_buffer.AllocBitmapInfo())
        return false;
    HBITMAP loaded = static_cast<HBITMAP>(
        ::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!loaded)
    {
        m_errorCode = kErrorCannotRead;
        return false;
    }
    HDC screen = ::GetDC(nullptr);
    bool ok = ::GetDIBits(screen, loaded, 0, 0, nullptr, m_buffer.BMI(), ::DIB_RGB_COLORS) != 0;
    int copied = 0;
    if (!ok)
        m_errorCode = kErrorDecode;
    else
    {
        const BITMAPINFOHEADER h = m_buffer.BMI()->bmiHeader;
        m_originalDepth = h.biBitCount;
        // Top-down files have a negative height; the picture is stored bottom-up here.
        const LONG rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        ok = SetSize(h.biWidth, rows, 24, dibSection);
        if (ok)
        {
            copied = ::GetDIBits(screen, loaded, 0, static_cast<UINT>(rows), m_buffer.Buffer(), m_buffer.BMI(),
                                       ::DIB_RGB_COLORS);
            m_buffer.SetVariablesFromBMI();
        }
    }
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(loaded);
    m_bValidFull = IsValidFull();
    if (!ok)
        return false;
    if (copied > 0)
    {
        m_errorCode = 0;
        return true;
    }
    m_errorCode = kErrorDecode;
    return false;
}

bool CImage::SaveAsBMPFile(const char* path) const
{
    const BITMAPINFO* bmi = m_buffer.BMI();
    if (!m_buffer.Buffer() || !bmi || !path)
        return false;
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    BITMAPINFOHEADER h = bmi->bmiHeader;
    const DWORD colours = std::min<DWORD>(h.biClrUsed, 256);
    const DWORD headerBytes = h.biSize + colours * 4;
    const DWORD offBits = 14 + headerBytes;
    const DWORD fileSize = offBits + h.biSizeImage;
    BYTE fileHeader[14] = {'B', 'M'};
    auto put32 = [&](int at, DWORD v) {
        for (int i = 0; i < 4; ++i)
            fileHeader[at + i] = static_cast<BYTE>(v >> (8 * i));
    };
    put32(2, fileSize);
    put32(6, 0);
    put32(10, offBits);
    h.biHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    std::vector<BYTE> info(headerBytes, 0);
    std::memcpy(info.data(), bmi, std::min<size_t>(headerBytes, CImageBuffer::kHeaderBlockSize));
    std::memcpy(info.data(), &h, sizeof h);
    bool ok = std::fwrite(fileHeader, 1, 14, f) == 14;
    ok = ok && std::fwrite(info.data(), 1, info.size(), f) == info.size();
    ok = ok && std::fwrite(m_buffer.Buffer(), 1, h.biSizeImage, f) == h.biSizeImage;
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

bool CImage::LoadViaGDI(const char* path)
{
    // The fallback reader for names that do not say what the file holds: PNG
    // and GIF content (the other formats the system decoder knows) by our own
    // readers, which bound what a header may make them allocate. JPEG content
    // is decoded by our JPEG codec only.
    if (!path)
        return false;
    unsigned char magic[8] = {};
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    const size_t got = std::fread(magic, 1, sizeof magic, file);
    std::fclose(file);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got == sizeof magic && std::memcmp(magic, kPng, sizeof kPng) == 0)
    {
        if (!OpenPNG(path, true, nullptr, 0))
            return false;
        VertFlipBuf(m_buffer.Buffer(), m_buffer.WidthBytes(), static_cast<unsigned>(Height()), &m_errorCode);
        return true;
    }
    if (got >= 4 && std::memcmp(magic, "GIF8", 4) == 0)
        return OpenGIF(path);
    return false;
}

bool CImage::SaveByExtension(const char* ext, const char* path, const wchar_t* widePath, int quality, int dpi)
{
    auto is = [ext](const char* e) { return imgpath::EqualsNoCase(ext, e); };
    if (is("bmp") || is("dib"))
        return SaveAsBMPFile(path);
    if (is("jpg"))
        return SaveImageAsJpeg(widePath ? nullptr : path, widePath, this, static_cast<unsigned>(quality), false, dpi);
    if (is("pcx"))
        return SaveAsPCXFile(path);
    if (is("png"))
        return SaveAsPNGFile(path);
    return false;
}

bool CImage::SaveAsA(const char* path, int quality, int dpi)
{
    if (!path)
        return false;
    const char* dot = std::strrchr(path, '.');
    if (!dot || dot == path)
        return false;
    ScopedLock lock(*this);
    const bool ok = SaveByExtension(dot + 1, path, nullptr, quality, dpi);
    if (ok && m_pFileName && imgpath::EqualsNoCase(path, m_pFileName))
        m_bDirty = false;
    return ok;
}

bool CImage::SaveAsW(const wchar_t* path, int quality, int dpi)
{
    if (!path)
        return false;
    const wchar_t* ext = imgpath::FindExtension(path);
    if (!ext || *ext != L'.')
        return false;
    ScopedLock lock(*this);
    std::string narrow = NarrowOf(path);
    if (narrow.size() >= 520)
        narrow.resize(519);
    const std::string extension = NarrowOf(ext + 1);
    const bool ok = SaveByExtension(extension.c_str(), narrow.c_str(), imgpath::EqualsNoCase(extension.c_str(), "jpg") ? path : nullptr,
                                    quality, dpi);
    const wchar_t* own = FileNameW();
    if (ok && own && imgpath::EqualsNoCase(path, own))
        m_bDirty = false;
    return ok;
}

const CDynArray<unsigned char*>* CImage::SaveAsJpegCompressedBuffer(int quality, int& size, int& blockSize) const
{
    JpegMemoryDestination& d = JpegDestination();
    blockSize = static_cast<int>(JpegMemoryDestination::kBlockSize);
    size = 0;
    if (!m_buffer.IsValid())
        return &d.blocks;
    if (!SaveImageAsJpeg(nullptr, nullptr, this, static_cast<unsigned>(quality), true, 0))
        return &d.blocks;
    const unsigned n = d.blocks.GetCount();
    size = n ? static_cast<int>((n - 1) * JpegMemoryDestination::kBlockSize + d.used) : 0;
    return &d.blocks;
}

void CImage::ReleaseJpegCompressedBuffer() const
{
    JpegDestination().Release();
}

void CImage::ConvertVectorToRaster(unsigned long fillColour)
{
    if (m_fileType != kImageTypeWMF)
        return;
    ScopedLock lock(*this);
    CImage temp;
    if (!temp.SetSize(Width(), Height(), 24, true) || !temp.IsValid())
        return;
    temp.m_buffer.ClearToColor(fillColour, false);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (!dc)
        return;
    HGDIOBJ old = ::SelectObject(dc, temp.m_buffer.Bitmap());
    Draw(dc, 0, 0);
    if (old)
        ::SelectObject(dc, old);
    ::DeleteDC(dc);
    Delete(true, true, true, true);
    temp.SetDeleteBuffersFlag(false);
    m_buffer.CopyPointers(&temp.m_buffer);
    m_buffer.SetDeleteBuffersFlag(true);
    m_eightBit.Delete(true);
    m_mask.Delete(true);
    m_fileType = kImageTypeNone;
    OnImageModified();
}
