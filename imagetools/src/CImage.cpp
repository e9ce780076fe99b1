// The image object: construction, copying, deletion, sizing, validity, pixel
// access, drawing entry points and the after-edit step.
#include "imagetools/CImage.h"

#include "imagetools/CColorTable.h"
#include "imagetools/CImagePalette.h"
#include "ImageLog.h"
#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"
#include "wmf/CVectorBuffer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
struct DoubleTable
{
    double values[256];
    DoubleTable()
    {
        for (int i = 0; i < 256; ++i)
            values[i] = std::round(i / 255.0 * 10000.0) / 10000.0;
        values[109] = 0.427451;
        values[164] = 0.643137;
        values[182] = 0.713725;
    }
};
const DoubleTable gDoubleTable;
}

const double* CImage::pRGBtoDoubleTable = gDoubleTable.values;
bool CImage::bLogLoadingMessages = true;

void CImage::InitFields()
{
    InitializeCriticalSection(&m_lock);
}

CImage::CImage()
{
    InitFields();
    SetSize(0, 0, 0, true);
}

CImage::CImage(int width, int height, int bitsPerPixel)
{
    InitFields();
    m_originalDepth = static_cast<unsigned>(bitsPerPixel);
    m_bOwnsBuffers = false;
    SetSize(width, height, bitsPerPixel, true);
    m_originalWidth = width;
    m_originalHeight = height;
    m_bValidFull = IsValidFull();
}

CImage::CImage(const CImage& source)
{
    InitFields();
    *this = source;
}

CImage::~CImage()
{
    Delete(true, true, true, true);
    ReleaseDrawingDC();
    DeleteCriticalSection(&m_lock);
}

CImage& CImage::operator=(const CImage& source)
{
    if (&source == this)
        return *this;
    ScopedLock lock(*this);
    m_originalDepth = source.m_originalDepth;
    m_errorCode = 0;
    m_transparency = source.m_transparency;
    m_transparentColor = source.m_transparentColor;
    m_backgroundColor = source.m_backgroundColor;
    m_bHasBackgroundColor = source.m_bHasBackgroundColor;
    m_originalWidth = source.m_originalWidth;
    m_originalHeight = source.m_originalHeight;
    m_bAllowAlphaBlending = source.m_bAllowAlphaBlending;
    DeleteVectorBuffers();
    delete m_pColorTable;
    m_pColorTable = nullptr;
    m_editState = source.m_editState;
    if (source.FileName())
        SetFileName(source.FileName());
    m_buffer = source.m_buffer;
    m_fileType = source.m_fileType;
    if (m_fileType != kImageTypeWMF)
    {
        m_eightBit = source.m_eightBit;
        m_mask = source.m_mask;
    }
    m_vectorWidth = source.m_vectorWidth;
    m_vectorHeight = source.m_vectorHeight;
    m_bDirty = source.m_bDirty;
    if (m_fileType == kImageTypeWMF)
        Delete(true, false, true, true);
    ReleaseDrawingDC();
    m_bValidFull = IsValidFull();
    return *this;
}

void CImage::CopyPointers(CImage* source)
{
    if (!source)
        return;
    ScopedLock lock(*this);
    ReleaseDrawingDC();
    m_buffer.CopyPointers(&source->m_buffer);
    m_eightBit.Delete(true);
    m_mask.Delete(true);
}

bool CImage::InitializeShallowFromBuffer(BITMAPINFOHEADER& header, unsigned char* bits, int rowBytes)
{
    if (!bits)
        return false;
    ScopedLock lock(*this);
    if (!m_buffer.InitializeShallowFromBuffer(header, bits, rowBytes))
        return false;
    m_bOwnsBuffers = false;
    return true;
}

unsigned char* CImage::MakeDwordAlignedBuf(unsigned char* src, unsigned int width, unsigned int rows,
                                           unsigned int* rowBytesOut, unsigned int bitsPerPixel, int* errorOut)
{
    if (!src)
    {
        if (errorOut)
            *errorOut = kErrorNoPixels;
        return nullptr;
    }
    const unsigned long long rowBytes = ((static_cast<unsigned long long>(width) * bitsPerPixel + 31) / 32) * 4;
    const unsigned long long packed = static_cast<unsigned long long>(width) * (bitsPerPixel / 8);
    const unsigned long long total = rowBytes * rows;
    unsigned char* block = total && total < (1ULL << 31) ? static_cast<unsigned char*>(std::calloc(1, total)) : nullptr;
    if (!block)
    {
        if (errorOut)
            *errorOut = kErrorMemory;
        return nullptr;
    }
    for (unsigned r = 0; r < rows; ++r)
        std::memcpy(block + r * rowBytes, src + r * packed, packed);
    if (rowBytesOut)
        *rowBytesOut = static_cast<unsigned>(rowBytes);
    return block;
}

void CImage::Delete(bool headers, bool fileNames, bool vector, bool colorTable)
{
    ScopedLock lock(*this);
    if (m_bOwnsBuffers)
    {
        m_buffer.Delete(headers);
        m_eightBit.Delete(headers);
        m_mask.Delete(headers);
        if (m_hPalette)
            ::DeleteObject(m_hPalette);
        m_hPalette = nullptr;
        m_editState.Reset();
    }
    if (vector)
    {
        DeleteVectorBuffers();
        m_editState.Reset();
    }
    if (colorTable && m_pColorTable)
    {
        delete m_pColorTable;
        m_pColorTable = nullptr;
    }
    m_originalDepth = 24;
    m_transparency = kTransparencyNone;
    m_buffer.ResetTransparency(false);
    if (fileNames)
    {
        std::free(m_pFileName);
        m_pFileName = nullptr;
        m_pName = nullptr;
        std::free(m_pFileNameW);
        m_pFileNameW = nullptr;
    }
    m_bValidFull = false;
}

void CImage::DeleteVectorBuffers()
{
    ScopedLock lock(*this);
    delete m_pVector;
    m_pVector = nullptr;
    m_bVectorDirty = false;
}

bool CImage::SetSize(long width, long height, long bitsPerPixel, bool dibSection)
{
    ScopedLock lock(*this);
    ReleaseDrawingDC();
    const bool ok = width > 0 && height > 0 && bitsPerPixel > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF &&
                    m_buffer.SetSize(static_cast<int>(width), static_cast<int>(height), static_cast<int>(bitsPerPixel),
                                     dibSection);
    if (!ok)
    {
        m_buffer.SetSize(0, 0, 0, dibSection);
        m_bValidFull = false;
        return false;
    }
    m_eightBit.Delete(false);
    m_mask.Delete(false);
    m_transparency = kTransparencyNone;
    m_bVectorDirty = true;
    m_buffer.ResetTransparency(false);
    m_bValidFull = IsValidFull();
    return true;
}

bool CImage::IsValid() const
{
    return m_buffer.CalcIsValid();
}

bool CImage::IsValidFull() const
{
    const BITMAPINFO* bmi = m_buffer.BMI();
    if (!(m_buffer.Buffer() || m_pVector) || !bmi)
        return false;
    const long long product = static_cast<long long>(bmi->bmiHeader.biWidth) * bmi->bmiHeader.biBitCount;
    return bmi->bmiHeader.biWidth != 0 && m_buffer.Height() != 0 && product >= 1 && product <= 0xFFFFFFE0LL &&
           bmi->bmiHeader.biBitCount > 7;
}

bool CImage::MaskIsValid() const
{
    const BITMAPINFO* bmi = m_mask.BMI();
    return m_mask.Buffer() && bmi && bmi->bmiHeader.biWidth != 0 && m_mask.Height() != 0 &&
           bmi->bmiHeader.biBitCount != 0;
}

unsigned long CImage::GetRGBA(unsigned x, unsigned y) const
{
    if (!IsValid() || BitsPerPixel() < 24 || x >= static_cast<unsigned>(Width()) || y >= static_cast<unsigned>(Height()))
        return 0;
    const unsigned bytes = static_cast<unsigned>(BitsPerPixel() / 8);
    const unsigned char* p = m_buffer.Buffer() + static_cast<size_t>(x) * bytes +
                             static_cast<size_t>(m_buffer.WidthBytes()) * (static_cast<unsigned>(Height()) - y - 1);
    unsigned long v = p[0] | (static_cast<unsigned long>(p[1]) << 8) | (static_cast<unsigned long>(p[2]) << 16);
    if (bytes == 4)
        v |= static_cast<unsigned long>(p[3]) << 24;
    return v;
}

unsigned long CImage::GetRGB(unsigned x, unsigned y) const
{
    return DWORDFromRGB(GetRGBA(x, y));
}

void CImage::SetRGBA(unsigned x, unsigned y, unsigned long raw)
{
    if (!IsValid() || BitsPerPixel() < 24 || x >= static_cast<unsigned>(Width()) || y >= static_cast<unsigned>(Height()))
        return;
    const unsigned bytes = static_cast<unsigned>(BitsPerPixel() / 8);
    unsigned char* p = m_buffer.Buffer() + static_cast<size_t>(x) * bytes +
                       static_cast<size_t>(m_buffer.WidthBytes()) * (static_cast<unsigned>(Height()) - y - 1);
    p[0] = static_cast<unsigned char>(raw);
    p[1] = static_cast<unsigned char>(raw >> 8);
    p[2] = static_cast<unsigned char>(raw >> 16);
    if (bytes == 4)
        p[3] = static_cast<unsigned char>(raw >> 24);
}

unsigned char CImage::GetAlphaValue(unsigned x, unsigned y) const
{
    if (BitsPerPixel() > 31)
        return static_cast<unsigned char>(GetRGBA(x, y) >> 24);
    return 255;
}

bool CImage::Draw(HDC dc, const POINT& at)
{
    return Draw(dc, at.x, at.y);
}

bool CImage::Draw(HDC dc, int x, int y)
{
    const RECT dest{x, y, x + Width() - 1, y + Height() - 1};
    const RECT source{0, 0, Width() - 1, Height() - 1};
    return DrawSection(dc, dest, source);
}

bool CImage::Draw(HDC dc, const POINT& at, int width, int height)
{
    const RECT dest{at.x, at.y, at.x + width - 1, at.y + height - 1};
    const RECT source{0, 0, width - 1, height - 1};
    return DrawSection(dc, dest, source);
}

HDC CImage::GetDCForDrawing()
{
    if (!IsValid())
        return nullptr;
    HBITMAP bitmap = m_buffer.Bitmap();
    if (!bitmap && m_hDrawingView && m_pDrawingViewBits != m_buffer.Buffer())
    {
        // Plain memory that moved: the bitmap over it is made again, on a fresh
        // context (a bitmap selected into one cannot be deleted).
        if (m_hDrawingDC)
            ::DeleteDC(m_hDrawingDC);
        m_hDrawingDC = nullptr;
        ::DeleteObject(m_hDrawingView);
        m_hDrawingView = nullptr;
    }
    if (!m_hDrawingDC)
    {
        HDC screen = ::GetDC(nullptr);
        m_hDrawingDC = ::CreateCompatibleDC(screen);
        ::ReleaseDC(nullptr, screen);
        if (!m_hDrawingDC)
            return nullptr;
    }
    if (!bitmap)
    {
        // Plain memory: a bitmap over the pixels.
        if (!m_hDrawingView && m_buffer.BMI())
        {
            m_hDrawingView = pv::win32::CreateBitmapOverMemory(m_buffer.BMI()->bmiHeader, m_buffer.Buffer(),
                                                          static_cast<int>(m_buffer.WidthBytes()));
            m_pDrawingViewBits = m_buffer.Buffer();
        }
        if (!m_hDrawingView)
        {
            imglog::LogFmt("CImage::GetDCForDrawing: only pictures of 24 or 32 bits per pixel can be drawn on");
            return nullptr;
        }
        bitmap = m_hDrawingView;
    }
    ::SelectObject(m_hDrawingDC, bitmap);
    return m_hDrawingDC;
}

void CImage::ReleaseDrawingDC()
{
    if (m_hDrawingDC)
        ::DeleteDC(m_hDrawingDC);
    m_hDrawingDC = nullptr;
    if (m_hDrawingView)
        ::DeleteObject(m_hDrawingView);
    m_hDrawingView = nullptr;
    m_pDrawingViewBits = nullptr;
}

HPALETTE CImage::GlobalPalette()
{
    return GlobalImagePalette().hPalette();
}

int CImage::ScreenBitsPerPixel()
{
    HDC screen = ::GetDC(nullptr);
    const int bits = ::GetDeviceCaps(screen, ::PLANES) * ::GetDeviceCaps(screen, ::BITSPIXEL);
    ::ReleaseDC(nullptr, screen);
    return bits;
}

void CImage::OnQueryNewPalette(HWND window)
{
    // Screens here are true-colour: selecting a palette maps nothing, and there is
    // no window layer inside the image library to invalidate.
    HDC dc = ::GetDC(window);
    if (!dc)
        return;
    HPALETTE old = ::SelectPalette(dc, GlobalPalette(), FALSE);
    ::RealizePalette(dc);
    if (old)
        ::SelectPalette(dc, old, FALSE);
    ::ReleaseDC(window, dc);
}

unsigned int CImage::NumColors()
{
    ScopedLock lock(*this);
    return m_pColorTable ? m_pColorTable->NumColors() : 0;
}

void CImage::OnImageModified()
{
    if (m_fileType != kImageTypeWMF)
    {
        if (m_transparency == kTransparencyFirstPixel)
            MakeFirstPixelTransparent(true);
        ResetTransparency(false);
    }
    m_bDirty = true;
}

void CImage::ResetTransparency(bool rebuild)
{
    ScopedLock lock(*this);
    m_buffer.ResetTransparency(rebuild);
}

bool CImage::Scale(unsigned short width, unsigned short height, TScaleAlgorithm algorithm)
{
    return ScaleInternal(width, height, &m_buffer, algorithm);
}

bool CImage::ScaleFromExternalImage(unsigned short width, unsigned short height, const CImage& source,
                                    TScaleAlgorithm algorithm)
{
    if (source.m_fileType != kImageTypeWMF)
        return ScaleInternal(width, height, &source.m_buffer, algorithm);
    *this = source;
    if (!FileName())
        return false;
    // Open may replace the name block; keep a copy of the path while it runs.
    char path[MAX_PATH];
    std::strncpy(path, FileName(), sizeof path - 1);
    path[sizeof path - 1] = 0;
    if (!Open(path, nullptr, true))
        return false;
    return ScaleInternal(width, height, nullptr, algorithm);
}

const wchar_t* CImage::FileNameW()
{
    if (!m_pFileName || !m_pFileName[0])
        return nullptr;
    if (!m_pFileNameW)
        UpdateWideFileName();
    return (m_pFileNameW && m_pFileNameW[0]) ? m_pFileNameW : nullptr;
}

void CImageEditState::SetRotationAngle(int angle)
{
    while (angle < 0)
        angle += 360;
    mRotation = angle % 360;
}
