#include "imagetools/CImageBuffer.h"

#include "imagetools/CColorTable.h"
#include "platform/win32/winuser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

unsigned char AlphaBlendTable[256][256];

namespace
{
struct BlendTableFiller
{
    BlendTableFiller()
    {
        for (int a = 0; a < 256; ++a)
            for (int v = 0; v < 256; ++v)
                AlphaBlendTable[a][v] = static_cast<unsigned char>((a * v) >> 8);
    }
} gBlendTableFiller;

unsigned StandardStride(long long width, long long bits)
{
    if (width <= 0 || bits <= 0)
        return 0;
    const long long stride = ((width * bits + 31) / 32) * 4;
    return stride > 0xFFFFFFFFLL ? 0 : static_cast<unsigned>(stride);
}

void FreeRun(TSkipColorRLE& run)
{
    std::free(run.block);
    run.block = nullptr;
}
}

void TranslateRectToBufferRows(RECT& rect, int height)
{
    const LONG top = std::max(rect.top, rect.bottom);
    const LONG bottom = std::min(rect.top, rect.bottom);
    rect.top = height - 1 - top;
    rect.bottom = height - 1 - bottom;
}

CImageBuffer::CImageBuffer()
{
    SetSize(0, 0, 0, true);
}

CImageBuffer::CImageBuffer(const CImageBuffer& source)
{
    if (&source == this || !source.m_pBMI)
        return;
    m_bAlphaMode = source.m_bAlphaMode;
    const BITMAPINFOHEADER& h = source.m_pBMI->bmiHeader;
    if (!SetSize(h.biWidth, h.biHeight, h.biBitCount, false))
        return;
    if (!m_pBMI || !m_pBits || !source.m_pBits)
        return;
    m_bCustomRowWidth = false;
    // The resolution travels with the picture (the PNG and BMP writers record it).
    m_pBMI->bmiHeader.biXPelsPerMeter = source.m_pBMI->bmiHeader.biXPelsPerMeter;
    m_pBMI->bmiHeader.biYPelsPerMeter = source.m_pBMI->bmiHeader.biYPelsPerMeter;
    m_pBMI->bmiHeader.biClrUsed = source.m_pBMI->bmiHeader.biClrUsed;
    std::memcpy(m_pBMI->bmiColors, source.m_pBMI->bmiColors, 256 * sizeof(RGBQUAD));
    std::memcpy(m_pBits, source.m_pBits,
                std::min(m_pBMI->bmiHeader.biSizeImage, source.m_pBMI->bmiHeader.biSizeImage));
    m_skipColor = source.m_skipColor;
    if (m_nHeight != 0 && source.m_pRLE && source.m_nRLERows > 0)
    {
        m_pRLE = new (std::nothrow) CSkipColorRLERow[static_cast<size_t>(source.m_nRLERows)];
        if (m_pRLE)
        {
            m_nRLERows = source.m_nRLERows;
            for (int r = 0; r < m_nRLERows; ++r)
                for (unsigned i = 0; i < source.m_pRLE[r].GetCount(); ++i)
                {
                    TSkipColorRLE run = source.m_pRLE[r][i];
                    run.block = nullptr;
                    m_pRLE[r].Add(run);
                }
        }
    }
    m_bValid = CalcIsValid();
}

CImageBuffer& CImageBuffer::operator=(const CImageBuffer& source)
{
    if (&source == this || !source.m_pBMI)
        return *this;
    // A DIB section only when the target holds a bitmap it does not own.
    const bool section = m_hBitmap != nullptr && !m_bDeleteBuffers;
    ClearSizeFields();
    if (m_bDeleteBuffers)
        ReleasePixels();
    m_bAlphaMode = source.m_bAlphaMode;
    const BITMAPINFOHEADER& h = source.m_pBMI->bmiHeader;
    if (!SetSize(h.biWidth, h.biHeight, h.biBitCount, section))
        return *this;
    if (!m_pBMI || !m_pBits || !source.m_pBits)
        return *this;
    m_bCustomRowWidth = false;
    // The resolution travels with the picture (the PNG and BMP writers record it).
    m_pBMI->bmiHeader.biXPelsPerMeter = source.m_pBMI->bmiHeader.biXPelsPerMeter;
    m_pBMI->bmiHeader.biYPelsPerMeter = source.m_pBMI->bmiHeader.biYPelsPerMeter;
    m_pBMI->bmiHeader.biClrUsed = source.m_pBMI->bmiHeader.biClrUsed;
    std::memcpy(m_pBMI->bmiColors, source.m_pBMI->bmiColors, 256 * sizeof(RGBQUAD));
    std::memcpy(m_pBits, source.m_pBits,
                std::min(m_pBMI->bmiHeader.biSizeImage, source.m_pBMI->bmiHeader.biSizeImage));
    m_skipColor = source.m_skipColor;
    ReleaseRunTable();
    if (m_nHeight != 0 && source.m_pRLE && source.m_nRLERows > 0)
    {
        m_pRLE = new (std::nothrow) CSkipColorRLERow[static_cast<size_t>(source.m_nRLERows)];
        if (m_pRLE)
        {
            m_nRLERows = source.m_nRLERows;
            for (int r = 0; r < m_nRLERows; ++r)
                for (unsigned i = 0; i < source.m_pRLE[r].GetCount(); ++i)
                {
                    TSkipColorRLE run = source.m_pRLE[r][i];
                    run.block = nullptr; // blocks belong to their own run
                    m_pRLE[r].Add(run);
                }
        }
    }
    m_bValid = CalcIsValid();
    return *this;
}

CImageBuffer::~CImageBuffer()
{
    ClearSizeFields();
    if (m_bDeleteBuffers)
    {
        ReleasePixels();
        ReleaseHeader();
    }
    ForgetBorrowed();
    ReleaseRunTable();
}

void CImageBuffer::ClearSizeFields()
{
    m_nHeight = 0;
    m_nWidth = 0;
    m_nWidthBytes = 0;
    m_bValid = false;
    m_bCustomRowWidth = false;
}

void CImageBuffer::ReleasePixels()
{
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    else
        std::free(m_pBits);
    m_hBitmap = nullptr;
    m_pBits = nullptr;
}

void CImageBuffer::ReleaseHeader()
{
    std::free(m_pBMI);
    m_pBMI = nullptr;
    m_bOwnHeaderOfView = false;
}

void CImageBuffer::ForgetBorrowed()
{
    if (m_bOwnHeaderOfView)
        ReleaseHeader();
    m_hBitmap = nullptr;
    m_pBits = nullptr;
    m_pBMI = nullptr;
}

void CImageBuffer::ReleaseRunTable()
{
    if (m_pRLE)
    {
        for (int r = 0; r < m_nRLERows; ++r)
            for (unsigned i = 0; i < m_pRLE[r].GetCount(); ++i)
                FreeRun(m_pRLE[r][i]);
        delete[] m_pRLE;
    }
    m_pRLE = nullptr;
}

int CImageBuffer::Height() const
{
    if (!m_pBMI)
        return 0;
    if (m_nHeight != 0)
        return m_nHeight < 0 ? -m_nHeight : m_nHeight;
    const LONG h = m_pBMI->bmiHeader.biHeight;
    return h < 0 ? -h : h;
}

unsigned CImageBuffer::CalcWidthBytes() const
{
    if (!m_pBMI)
        return 0;
    return StandardStride(m_pBMI->bmiHeader.biWidth, m_pBMI->bmiHeader.biBitCount);
}

bool CImageBuffer::CalcIsValid() const
{
    return m_pBits && m_pBMI && m_pBMI->bmiHeader.biWidth != 0 && Height() != 0 && m_nWidthBytes != 0 &&
           m_pBMI->bmiHeader.biBitCount > 7;
}

bool CImageBuffer::AllocBitmapInfo()
{
    if (!m_pBMI)
        m_pBMI = static_cast<BITMAPINFO*>(std::malloc(kHeaderBlockSize));
    if (!m_pBMI)
        return false;
    std::memset(m_pBMI, 0, kHeaderBlockSize);
    m_pBMI->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    return true;
}

bool CImageBuffer::SetSize(int width, int height, int bits, bool createSection)
{
    m_bValid = false;
    if (width < 1 || height < 1 || bits < 1)
    {
        m_nWidth = 0;
        m_nWidthBytes = 0;
        m_nHeight = 0;
        m_bCustomRowWidth = false;
        if (m_bDeleteBuffers)
        {
            ReleasePixels();
            ReleaseHeader();
        }
        return false;
    }
    const unsigned stride = StandardStride(width, bits);
    const unsigned long long newSize = static_cast<unsigned long long>(stride) * static_cast<unsigned>(height);
    if (stride == 0 || newSize > 0x7FFFFFFFULL)
    {
        if (m_bDeleteBuffers)
        {
            ReleasePixels();
            ReleaseHeader();
        }
        ClearSizeFields();
        return false;
    }

    // Reuse storage of the same byte size and kind.
    if (m_pBits && m_pBMI && (m_hBitmap != nullptr) == createSection)
    {
        BITMAPINFOHEADER& h = m_pBMI->bmiHeader;
        const long long presentWidth = std::max<long long>(h.biWidth, 0);
        const unsigned long long present =
            static_cast<unsigned long long>(StandardStride(presentWidth, h.biBitCount)) *
            static_cast<unsigned long long>(h.biHeight < 0 ? 0 : h.biHeight);
        if (present == newSize)
        {
            const bool changed = h.biWidth != width || h.biHeight != height || h.biBitCount != bits;
            h.biWidth = width;
            h.biHeight = height;
            h.biBitCount = static_cast<WORD>(bits);
            h.biSizeImage = static_cast<DWORD>(newSize);
            m_nHeight = height;
            m_nWidth = width;
            m_nWidthBytes = stride;
            std::memset(m_pBits, 0, static_cast<size_t>(newSize));
            if (changed && m_hBitmap)
            {
                if (m_bDeleteBuffers)
                    ::DeleteObject(m_hBitmap);
                m_hBitmap = nullptr;
                m_pBits = nullptr;
                void* bitsOut = nullptr;
                m_hBitmap = ::CreateDIBSection(nullptr, m_pBMI, ::DIB_RGB_COLORS, &bitsOut, nullptr, 0);
                m_pBits = static_cast<unsigned char*>(bitsOut);
                m_bDeleteBuffers = true;
            }
            m_bValid = CalcIsValid();
            return true;
        }
    }

    ClearSizeFields();
    if (m_bDeleteBuffers)
        ReleasePixels();
    else
    {
        // Borrowed storage is left to its owner; this buffer makes its own from now on.
        ForgetBorrowed();
        m_bDeleteBuffers = true;
    }
    if (!AllocBitmapInfo())
        return false;
    BITMAPINFOHEADER& h = m_pBMI->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(newSize);
    if (createSection)
    {
        void* bitsOut = nullptr;
        m_hBitmap = ::CreateDIBSection(nullptr, m_pBMI, ::DIB_RGB_COLORS, &bitsOut, nullptr, 0);
        if (!m_hBitmap)
            return false;
        m_pBits = static_cast<unsigned char*>(bitsOut);
    }
    else
    {
        m_pBits = static_cast<unsigned char*>(std::calloc(1, static_cast<size_t>(newSize)));
        if (!m_pBits)
            return false;
    }
    std::memset(m_pBits, 0, static_cast<size_t>(newSize));
    m_nHeight = height;
    m_nWidth = width;
    m_nWidthBytes = CalcWidthBytes();
    m_bValid = CalcIsValid();
    return true;
}

void CImageBuffer::Delete(bool releaseHeader)
{
    ClearSizeFields();
    if (!m_bDeleteBuffers)
        return;
    ReleasePixels();
    if (releaseHeader)
        ReleaseHeader();
}

void CImageBuffer::CopyPointers(const CImageBuffer* source)
{
    if (!source)
        return;
    ClearSizeFields();
    if (m_bDeleteBuffers)
    {
        ReleasePixels();
        ReleaseHeader();
    }
    else if (m_bOwnHeaderOfView)
        ReleaseHeader();
    m_pBMI = source->m_pBMI;
    m_pBits = source->m_pBits;
    m_hBitmap = source->m_hBitmap;
    if (m_pBMI)
    {
        m_nHeight = m_pBMI->bmiHeader.biHeight;
        m_nWidth = m_pBMI->bmiHeader.biWidth;
    }
    m_bCustomRowWidth = source->m_bCustomRowWidth;
    m_nWidthBytes = m_bCustomRowWidth ? source->m_nWidthBytes : CalcWidthBytes();
    m_bValid = CalcIsValid();
}

bool CImageBuffer::InitializeShallowFromBuffer(const BITMAPINFOHEADER& header, unsigned char* bits, int rowBytes)
{
    if (!bits)
        return false;
    if (m_bDeleteBuffers)
    {
        ClearSizeFields();
        ReleasePixels();
    }
    else
    {
        ClearSizeFields();
        ForgetBorrowed();
    }
    if (!AllocBitmapInfo())
        return false;
    // Only the header itself: the reference names a BITMAPINFOHEADER, and nothing
    // says that a colour entry follows it in the caller's memory.
    std::memcpy(m_pBMI, &header, sizeof(BITMAPINFOHEADER));
    m_pBits = bits;
    m_hBitmap = nullptr;
    const unsigned standard = CalcWidthBytes();
    if (rowBytes > 0 && static_cast<unsigned>(rowBytes) != standard)
    {
        m_nWidthBytes = static_cast<unsigned>(rowBytes);
        m_bCustomRowWidth = true;
    }
    else
        m_nWidthBytes = standard;
    m_bValid = CalcIsValid();
    // The pixels stay the caller's; the header block, made here, is freed with the view.
    m_bOwnHeaderOfView = true;
    m_bDeleteBuffers = false;
    return true;
}

void CImageBuffer::SetVariablesFromBMI()
{
    if (!m_pBMI)
    {
        ClearSizeFields();
        return;
    }
    m_nWidth = m_pBMI->bmiHeader.biWidth;
    m_nHeight = m_pBMI->bmiHeader.biHeight;
    m_nWidthBytes = CalcWidthBytes();
    m_bValid = CalcIsValid();
}

void CImageBuffer::TranslateRect(RECT& rect) const
{
    if (!IsValid())
        return;
    TranslateRectToBufferRows(rect, Rows());
}

void CImageBuffer::ValidateRect(RECT& rect) const
{
    const LONG maxX = std::max(Width() - 1, 0), maxY = std::max(Rows() - 1, 0);
    rect.left = std::clamp<LONG>(rect.left, 0, maxX);
    rect.right = std::clamp<LONG>(rect.right, 0, maxX);
    rect.top = std::clamp<LONG>(rect.top, 0, maxY);
    rect.bottom = std::clamp<LONG>(rect.bottom, 0, maxY);
}

void CImageBuffer::ClearToColor(unsigned char red, unsigned char green, unsigned char blue, bool clearAlpha)
{
    if (!m_pBMI || !m_pBits || !m_pBMI->bmiHeader.biSizeImage)
        return;
    const int bpp = BitsPerPixel();
    if (red == green && green == blue && bpp < 32)
    {
        std::memset(m_pBits, red, m_pBMI->bmiHeader.biSizeImage);
        return;
    }
    const int bytes = bpp / 8;
    if (bytes < 3)
        return;
    const int rows = Rows(), width = Width();
    for (int r = 0; r < rows; ++r)
    {
        unsigned char* p = m_pBits + static_cast<size_t>(r) * m_nWidthBytes;
        for (int x = 0; x < width; ++x, p += bytes)
        {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
            if (bytes == 4 && clearAlpha)
                p[3] = 0;
        }
    }
}

void CImageBuffer::ClearToColorAndAlphaValue(unsigned char red, unsigned char green, unsigned char blue,
                                             unsigned char alpha, RECT* area)
{
    if (!m_pBMI || !m_pBits || !m_pBMI->bmiHeader.biSizeImage || Width() == 0 || Rows() == 0)
        return;
    const int bpp = BitsPerPixel();
    const int bytes = bpp / 8;
    RECT r{0, 0, Width() - 1, Rows() - 1};
    if (area)
    {
        r = *area;
        TranslateRect(r);
        ValidateRect(r);
    }
    else if (red == green && green == blue && bpp < 32)
    {
        std::memset(m_pBits, red, m_pBMI->bmiHeader.biSizeImage);
        return;
    }
    if (bytes < 3)
        return;
    for (LONG y = r.top; y <= r.bottom; ++y)
    {
        unsigned char* p = m_pBits + static_cast<size_t>(y) * m_nWidthBytes + static_cast<size_t>(r.left) * bytes;
        for (LONG x = r.left; x <= r.right; ++x, p += bytes)
        {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
            if (bytes == 4)
                p[3] = alpha;
        }
    }
}

void CImageBuffer::ClearAlphaValues(unsigned char alpha, RECT* area)
{
    if (!m_pBMI || !m_pBits || BitsPerPixel() != 32)
        return;
    const int rows = Rows(), width = Width();
    LONG top = 0, bottom = rows - 1, left = 0, right = width - 1;
    if (area)
    {
        RECT r = *area;
        TranslateRect(r);
        top = std::clamp<LONG>(r.top, 0, rows - 1);
        bottom = std::min<LONG>(r.bottom, rows - 1);
        left = std::clamp<LONG>(r.left, 0, width - 1);
        right = std::min<LONG>(r.right, width - 1);
    }
    for (LONG y = top; y <= bottom; ++y)
    {
        unsigned char* p = m_pBits + static_cast<size_t>(y) * m_nWidthBytes;
        for (LONG x = left; x <= right; ++x)
            p[x * 4 + 3] = alpha;
    }
}

void CImageBuffer::FillColorTable(CColorTable* table) const
{
    if (!table)
        return;
    table->Reset();
    const int bytes = BytesPerPixel();
    if (!m_pBits || bytes < 3)
        return;
    const int rows = Rows(), width = Width();
    for (int r = 0; r < rows; ++r)
    {
        const unsigned char* p = m_pBits + static_cast<size_t>(r) * m_nWidthBytes;
        for (int x = 0; x < width; ++x, p += bytes)
        {
            const unsigned char blue = p[0], green = p[1], red = p[2];
            const unsigned bucket = static_cast<unsigned>(((red >> 6) << 4) | ((green >> 6) << 2) | (blue >> 6));
            table->AddColorToHashIndex(RGB(red, green, blue), bucket);
        }
    }
}

bool CImageBuffer::CreateRLETable(COLORREF skipColour, bool alphaMode)
{
    if (!IsValid())
    {
        ReleaseRunTable();
        m_nRLERows = 0;
        return false;
    }
    m_skipColor = skipColour;
    m_bAlphaMode = alphaMode;
    const int rows = Rows();
    if (!m_pRLE || rows != m_nRLERows)
    {
        ReleaseRunTable();
        m_pRLE = new (std::nothrow) CSkipColorRLERow[static_cast<size_t>(rows)];
        if (!m_pRLE)
        {
            m_nRLERows = 0;
            return false;
        }
        m_nRLERows = rows;
    }
    else
    {
        for (int r = 0; r < rows; ++r)
        {
            for (unsigned i = 0; i < m_pRLE[r].GetCount(); ++i)
                FreeRun(m_pRLE[r][i]);
            m_pRLE[r].Reset();
        }
    }
    const int bpp = BitsPerPixel();
    if (bpp < 24)
        return false;
    const int bytes = bpp / 8;
    const int width = Width();
    const unsigned stride = CalcWidthBytes();
    for (int r = 0; r < rows; ++r)
    {
        const unsigned char* p = m_pBits + static_cast<size_t>(r) * stride;
        int runKind = -1, runLength = 0;
        for (int x = 0; x < width; ++x, p += bytes)
        {
            int kind;
            if (alphaMode)
                kind = bytes == 4 ? (p[3] == 0 ? 0 : (p[3] == 255 ? 1 : 2)) : 1;
            else if (RGB(p[2], p[1], p[0]) == skipColour)
                kind = 0;
            else
                kind = bytes == 4 ? (p[3] < 255 ? 2 : 1) : 1;
            if (kind == runKind)
                ++runLength;
            else
            {
                if (runLength > 0)
                    m_pRLE[r].Add(TSkipColorRLE{runLength, runKind, nullptr});
                runKind = kind;
                runLength = 1;
            }
        }
        if (runLength > 0)
            m_pRLE[r].Add(TSkipColorRLE{runLength, runKind, nullptr});
    }
    return true;
}

void CImageBuffer::ResetTransparency(bool rebuild)
{
    ReleaseRunTable();
    if (rebuild)
        CreateRLETable(m_skipColor, m_bAlphaMode);
}

bool CImageBuffer::HasRLEAlphaData() const
{
    if (!m_pBMI || !m_pRLE)
        return false;
    for (int r = 0; r < m_nRLERows; ++r)
        for (unsigned i = 0; i < m_pRLE[r].GetCount(); ++i)
        {
            const TSkipColorRLE& run = m_pRLE[r][i];
            if (run.block && run.block[0] != 0)
                return true;
        }
    return false;
}
