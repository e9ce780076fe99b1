// Pixel edits the readers, the scaler, the shapes and the metafile renderer rely
// on: clearing, mirror flips, inversion, grey, brightness, rotation, replaying an
// edit state, key-colour masks and transparency.
#include "imagetools/CImage.h"

#include "imagetools/CColorTable.h"
#include "wmf/CVectorBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

void CImage::ClearToColor(unsigned char red, unsigned char green, unsigned char blue, bool clearAlpha)
{
    ScopedLock lock(*this);
    m_buffer.ClearToColor(red, green, blue, clearAlpha);
    OnImageModified();
}

void CImage::ClearToColorAndAlphaValue(unsigned char red, unsigned char green, unsigned char blue,
                                       unsigned char alpha, RECT* area)
{
    ScopedLock lock(*this);
    m_buffer.ClearToColorAndAlphaValue(red, green, blue, alpha, area);
    OnImageModified();
}

bool CImage::HorzFlipBuf(unsigned char* bits, unsigned int width, unsigned int rowBytes, unsigned int rows,
                         unsigned int bytesPerPixel, int* error)
{
    if (!bits)
    {
        if (error)
            *error = kErrorNoPixels;
        return false;
    }
    if (bytesPerPixel < 1 || bytesPerPixel > 7)
    {
        if (error)
            *error = kErrorUnsupported;
        return false;
    }
    for (unsigned r = 0; r < rows; ++r)
    {
        unsigned char* row = bits + static_cast<size_t>(r) * rowBytes;
        for (unsigned j = 0; j < (width + 1) / 2; ++j)
        {
            unsigned char* a = row + static_cast<size_t>(j) * bytesPerPixel;
            unsigned char* b = row + static_cast<size_t>(width - 1 - j) * bytesPerPixel;
            for (unsigned k = 0; k < bytesPerPixel; ++k)
                std::swap(a[k], b[k]);
        }
    }
    return true;
}

bool CImage::VertFlipBuf(unsigned char* bits, unsigned int rowBytes, unsigned int rows, int* error)
{
    if (!bits)
    {
        if (error)
            *error = kErrorNoPixels;
        return false;
    }
    std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[rowBytes ? rowBytes : 1]);
    if (!scratch)
    {
        if (error)
            *error = kErrorMemory;
        return false;
    }
    for (unsigned i = 0; i < rows / 2; ++i)
    {
        unsigned char* a = bits + static_cast<size_t>(i) * rowBytes;
        unsigned char* b = bits + static_cast<size_t>(rows - 1 - i) * rowBytes;
        std::memcpy(scratch.get(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, scratch.get(), rowBytes);
    }
    return true;
}

bool CImage::FlipHorizontal()
{
    ScopedLock lock(*this);
    if (!HorzFlipBuf(m_buffer.Buffer(), static_cast<unsigned>(Width()), m_buffer.WidthBytes(),
                     static_cast<unsigned>(Height()), static_cast<unsigned>(BytesPerPixel()), &m_errorCode))
        return false;
    m_editState.FlipHorizontal();
    m_bVectorDirty = true;
    OnImageModified();
    return true;
}

bool CImage::FlipVertical()
{
    ScopedLock lock(*this);
    if (!VertFlipBuf(m_buffer.Buffer(), m_buffer.WidthBytes(), static_cast<unsigned>(Height()), &m_errorCode))
        return false;
    m_editState.FlipVertical();
    m_bVectorDirty = true;
    OnImageModified();
    return true;
}

void CImage::Invert()
{
    ScopedLock lock(*this);
    if (!IsValid())
        return;
    const int bytes = BytesPerPixel();
    // Three colour bytes per pixel: pictures of 8 or 16 bits are not inverted (nor marked so).
    if (m_fileType != kImageTypeWMF && bytes < 3)
        return;
    if (m_fileType != kImageTypeWMF)
    {
        for (int r = 0; r < Height(); ++r)
        {
            unsigned char* p = m_buffer.Buffer() + static_cast<size_t>(r) * m_buffer.WidthBytes();
            for (int x = 0; x < Width(); ++x, p += bytes)
            {
                p[0] = static_cast<unsigned char>(255 - p[0]);
                p[1] = static_cast<unsigned char>(255 - p[1]);
                p[2] = static_cast<unsigned char>(255 - p[2]);
            }
        }
        OnImageModified();
    }
    m_bDirty = true;
    m_editState.Invert();
    m_bVectorDirty = true;
    if (m_pColorTable)
    {
        const CColorTable copy(*m_pColorTable);
        m_pColorTable->Reset();
        for (unsigned i = 0; i < copy.NumColors(); ++i)
            m_pColorTable->AddColor(copy.GetColor(i) ^ 0xFFFFFF);
    }
    if (m_pVector)
        m_pVector->Invert();
}

bool CImage::MakeGrayScale(bool red, bool green, bool blue, double w1, double w2, double w3, unsigned char* pixels,
                           unsigned width, unsigned rowBytes, unsigned rows, unsigned bytesPerPixel, int* errorCode)
{
    if (!pixels)
    {
        if (errorCode)
            *errorCode = kErrorNoPixels;
        return false;
    }
    if (bytesPerPixel < 3)
    {
        if (errorCode)
            *errorCode = kErrorDecode;
        return false;
    }
    for (unsigned r = 0; r < rows; ++r)
    {
        unsigned char* p = pixels + static_cast<size_t>(r) * rowBytes;
        for (unsigned x = 0; x < width; ++x, p += bytesPerPixel)
        {
            const unsigned char grey = static_cast<unsigned char>(static_cast<int>(w1 * p[0] + w2 * p[1] + w3 * p[2]));
            if (red)
                p[2] = grey;
            if (green)
                p[1] = grey;
            if (blue)
                p[0] = grey;
        }
    }
    return true;
}

bool CImage::MakeGrayScale(bool red, bool green, bool blue, double w1, double w2, double w3)
{
    ScopedLock lock(*this);
    if (m_fileType != kImageTypeWMF)
    {
        if (!MakeGrayScale(red, green, blue, w1, w2, w3, m_buffer.Buffer(), static_cast<unsigned>(Width()),
                           m_buffer.WidthBytes(), static_cast<unsigned>(Height()),
                           static_cast<unsigned>(BytesPerPixel()), &m_errorCode))
            return false;
    }
    m_editState.SetGrayScale(true);
    m_bVectorDirty = true;
    OnImageModified();
    if (m_pColorTable)
    {
        const CColorTable copy(*m_pColorTable);
        m_pColorTable->Reset();
        for (unsigned i = 0; i < copy.NumColors(); ++i)
        {
            const COLORREF c = copy.GetColor(i);
            const BYTE grey = static_cast<BYTE>(
                static_cast<int>(0.114 * GetBValue(c) + 0.587 * GetGValue(c) + 0.299 * GetRValue(c)));
            m_pColorTable->AddColor(RGB(red ? grey : GetRValue(c), green ? grey : GetGValue(c),
                                        blue ? grey : GetBValue(c)));
        }
    }
    if (m_fileType == kImageTypeWMF && m_pVector)
        m_pVector->MakeGrayScale();
    return true;
}

void CImage::ChangeBrightness(int red, int green, int blue)
{
    ScopedLock lock(*this);
    if (BitsPerPixel() < 24 || (red == 0 && green == 0 && blue == 0))
        return;
    auto clamp = [](int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); };
    if (m_fileType != kImageTypeWMF)
    {
        const int bytes = BytesPerPixel();
        for (int r = 0; r < Height(); ++r)
        {
            unsigned char* p = m_buffer.Buffer() + static_cast<size_t>(r) * m_buffer.WidthBytes();
            for (int x = 0; x < Width(); ++x, p += bytes)
            {
                p[0] = clamp(p[0] + blue);
                p[1] = clamp(p[1] + green);
                p[2] = clamp(p[2] + red);
            }
        }
        OnImageModified();
    }
    m_bDirty = true;
    if (red == green && green == blue)
    {
        m_editState.IncrementBrightness(red);
        m_bVectorDirty = true;
    }
    if (m_pColorTable)
    {
        const CColorTable copy(*m_pColorTable);
        m_pColorTable->Reset();
        for (unsigned i = 0; i < copy.NumColors(); ++i)
        {
            const COLORREF c = copy.GetColor(i);
            m_pColorTable->AddColor(
                RGB(clamp(GetRValue(c) + red), clamp(GetGValue(c) + green), clamp(GetBValue(c) + blue)));
        }
    }
    if (m_pVector)
        m_pVector->ChangeBrightness(red, green, blue);
}

void CImage::ApplyImageEdits(const CImageEditState& state)
{
    ScopedLock lock(*this);
    if (!IsValid())
        return;
    const CImageEditState saved = m_editState;
    const bool vector = m_fileType == kImageTypeWMF;
    const unsigned long flags = state.EditFlags();
    if (flags & CImageEditState::kFlippedVertically)
        FlipVertical();
    if (flags & CImageEditState::kFlippedHorizontally)
        FlipHorizontal();
    if (state.RotationAngle() != 0)
        Rotate(state.RotationAngle());
    if ((flags & CImageEditState::kGrayScale) && !vector)
        MakeGrayScale(true, true, true, 0.114, 0.587, 0.299);
    if (state.Brightness() != 0 && !vector)
        ChangeBrightness(state.Brightness(), state.Brightness(), state.Brightness());
    bool stop = false;
    if (flags & CImageEditState::kInverted)
    {
        if (vector)
            stop = true;
        else
            Invert();
    }
    if (!stop && !vector)
        MakeFirstPixelTransparent((flags & CImageEditState::kBackgroundTransparent) != 0);
    m_editState = saved;
    m_bVectorDirty = false;
}

bool CImage::Rotate90(int degrees)
{
    ScopedLock lock(*this);
    if (degrees == -90)
        degrees = 270;
    if (degrees != 90 && degrees != 180 && degrees != 270)
    {
        m_errorCode = kErrorRotation;
        return false;
    }
    const int w = Width(), h = Height(), bpp = BitsPerPixel();
    if (!m_buffer.Buffer() || !m_buffer.BMI() || bpp < 8 || w == 0 || h == 0 ||
        static_cast<long long>(m_buffer.WidthBytes()) < static_cast<long long>(w) * bpp / 8)
    {
        m_errorCode = kErrorRotation;
        return false;
    }
    const bool swap = degrees != 180;
    CImage work(swap ? h : w, swap ? w : h, bpp);
    if (!work.Buffer())
    {
        m_errorCode = kErrorMemory;
        return false;
    }
    work.SetDeleteBuffersFlag(false);
    const int bytes = bpp / 8;
    const unsigned srcStride = m_buffer.WidthBytes(), dstStride = work.m_buffer.WidthBytes();
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
        {
            int dr, dc;
            if (degrees == 90)
            {
                dr = w - 1 - col;
                dc = row;
            }
            else if (degrees == 180)
            {
                dr = h - 1 - row;
                dc = w - 1 - col;
            }
            else
            {
                dr = col;
                dc = h - 1 - row;
            }
            std::memcpy(work.m_buffer.Buffer() + static_cast<size_t>(dr) * dstStride + static_cast<size_t>(dc) * bytes,
                        m_buffer.Buffer() + static_cast<size_t>(row) * srcStride + static_cast<size_t>(col) * bytes,
                        static_cast<size_t>(bytes));
        }
    m_buffer.CopyPointers(&work.m_buffer);
    m_buffer.SetDeleteBuffersFlag(true);
    return true;
}

namespace
{
// Skews a line of n pixels into a line of m pixels by offset o (three-shear rotation).
void SkewLine(const unsigned char* src, std::ptrdiff_t srcStep, int n, unsigned char* dst, std::ptrdiff_t dstStep, int m,
              double o, int bytes)
{
    const double fl = std::floor(o);
    const int k = static_cast<int>(fl);
    const double w = o - fl;
    unsigned char carry[4] = {0, 0, 0, 0};
    for (int i = 0; i < k && i < m; ++i)
        std::memset(dst + i * dstStep, 0, static_cast<size_t>(bytes));
    for (int i = 0; i < n; ++i)
    {
        const unsigned char* p = src + i * srcStep;
        unsigned char left[4];
        unsigned char out[4];
        for (int b = 0; b < bytes; ++b)
        {
            left[b] = static_cast<unsigned char>(static_cast<int>(p[b] * w));
            out[b] = static_cast<unsigned char>(p[b] - left[b] + carry[b]);
        }
        const int at = k + i;
        if (at >= 0 && at < m)
            std::memcpy(dst + at * dstStep, out, static_cast<size_t>(bytes));
        std::memcpy(carry, left, static_cast<size_t>(bytes));
    }
    if (k + n >= 0 && k + n < m)
        std::memcpy(dst + (k + n) * dstStep, carry, static_cast<size_t>(bytes));
    for (int i = std::max(k + n + 1, 0); i < m; ++i)
        std::memset(dst + i * dstStep, 0, static_cast<size_t>(bytes));
}

// Address of pixel (x, y) with y counted in buffer rows, from the picture's bottom.
// Counting rows from the bottom makes the quarter turns and the shear passes turn
// clockwise for positive angles, in the same sense as Rotate90.
unsigned char* At(CImageBuffer& b, int x, int y)
{
    return b.Buffer() + static_cast<size_t>(y) * b.WidthBytes() +
           static_cast<size_t>(x) * static_cast<size_t>(b.BytesPerPixel());
}
}

bool CImage::ShearRotate(int c)
{
    const int W = Width(), H = Height(), bpp = BitsPerPixel(), bytes = bpp / 8;
    // The shear passes mix neighbouring bytes: palette indices and packed 16-bit pixels cannot be mixed.
    if (bytes < 3 || bytes > 4)
        return false;
    std::unique_ptr<CImage> turned;
    int residual = c;
    // Quarter turn first: (x, y) goes to at(x, y) in a picture of the given size.
    auto quarter = [&](int newWidth, int newHeight, auto at) {
        turned = std::make_unique<CImage>();
        if (!turned->SetSize(newWidth, newHeight, bpp, true))
            return false;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                const POINT to = at(x, y);
                std::memcpy(At(turned->m_buffer, to.x, to.y), At(m_buffer, x, y), static_cast<size_t>(bytes));
            }
        return true;
    };
    if (c > 45 && c <= 135)
    {
        if (!quarter(H, W, [&](int x, int y) { return POINT{y, W - 1 - x}; }))
            return false;
        residual = c - 90;
    }
    else if (c > 135 && c <= 225)
    {
        if (!quarter(W, H, [&](int x, int y) { return POINT{W - 1 - x, H - 1 - y}; }))
            return false;
        residual = c - 180;
    }
    else if (c > 225 && c <= 315)
    {
        if (!quarter(H, W, [&](int x, int y) { return POINT{H - 1 - y, x}; }))
            return false;
        residual = c - 270;
    }
    else if (c > 315)
        residual = c - 360;
    CImage& pic = turned ? *turned : *this;
    const int w = pic.Width(), h = pic.Height();
    const double theta = residual * 3.141592653589793 / 180.0;
    const double s = std::sin(theta), t = std::tan(theta / 2), cs = std::cos(theta);

    const int W1 = static_cast<int>(std::fabs(t) * h) + w;
    CImage a;
    if (!a.SetSize(W1, h, bpp, true))
        return false;
    a.ClearToColor(0, 0, 0, true);
    for (int y = 0; y < h; ++y)
    {
        const double o = t >= 0 ? (y + 0.5) * t : (y - h + 0.5) * t;
        SkewLine(At(pic.m_buffer, 0, y), bytes, w, At(a.m_buffer, 0, y), bytes, W1, o, bytes);
    }
    const int H2 = static_cast<int>(std::fabs(s) * w + cs * h) + 1;
    CImage b;
    if (!b.SetSize(W1, H2, bpp, true))
        return false;
    b.ClearToColor(0, 0, 0, true);
    const double start = s > 0 ? (w - 1) * s : (w - W1) * (-s);
    for (int x = 0; x < W1; ++x)
    {
        const double o = start - x * s;
        SkewLine(At(a.m_buffer, x, 0), static_cast<std::ptrdiff_t>(a.m_buffer.WidthBytes()), h, At(b.m_buffer, x, 0),
                 static_cast<std::ptrdiff_t>(b.m_buffer.WidthBytes()), H2, o, bytes);
    }
    const int W3 = static_cast<int>(std::fabs(s) * h + cs * w) + 1;
    auto result = std::make_unique<CImage>();
    if (!result->SetSize(W3, H2, bpp, true))
        return false;
    result->ClearToColor(0, 0, 0, true);
    const double start3 = s >= 0 ? -(w - 1) * s * t : (1 - H2 - (w - 1) * s) * t;
    for (int y = 0; y < H2; ++y)
    {
        const double o = start3 + y * t;
        SkewLine(At(b.m_buffer, 0, y), bytes, W1, At(result->m_buffer, 0, y), bytes, W3, o, bytes);
    }
    turned.reset();
    if (FileName())
        result->SetFileName(FileName());
    *this = *result;
    return true;
}

bool CImage::Rotate(int degrees)
{
    ScopedLock lock(*this);
    if (!m_buffer.Buffer() || !m_buffer.BMI())
        return false;
    int a = degrees;
    if (a < 0)
        a = a + 360 * (1 + (-a - 1) / 360);
    else if (a > 360)
        a = ((a - 361) % 360) + 1;
    if (a == 0 || a == 360)
        return true;
    if (a % 90 == 0)
    {
        if (!Rotate90(a))
            return false;
        OnImageModified();
        m_editState.IncrementRotationAngle(a);
        m_bVectorDirty = true;
        return true;
    }
    if (!ShearRotate(a))
        return false;
    OnImageModified();
    m_editState.IncrementRotationAngle(a);
    m_bVectorDirty = true;
    return true;
}

bool CImage::CreateBitmapMask(unsigned char blue, unsigned char green, unsigned char red)
{
    ScopedLock lock(*this);
    if (!IsValid())
        return false;
    const int w = Width(), h = Height(), bytes = BytesPerPixel();
    if (!m_mask.SetSize(w, h, 1, true) || !m_mask.Buffer())
    {
        m_errorCode = kErrorMemory;
        return false;
    }
    BITMAPINFO* bmi = m_mask.BMI();
    bmi->bmiHeader.biClrUsed = 2;
    bmi->bmiHeader.biClrImportant = 2;
    bmi->bmiColors[0] = {0, 0, 0, 0};
    (&bmi->bmiColors[0])[1] = {255, 255, 255, 0};
    if (bytes < 3)
        return true;
    for (int r = 0; r < h; ++r)
    {
        const unsigned char* p = m_buffer.Buffer() + static_cast<size_t>(r) * m_buffer.WidthBytes();
        unsigned char* m = m_mask.Buffer() + static_cast<size_t>(r) * m_mask.WidthBytes();
        for (int x = 0; x < w; ++x, p += bytes)
            if (p[0] == blue && p[1] == green && p[2] == red)
                m[x >> 3] = static_cast<unsigned char>(m[x >> 3] | (0x80 >> (x & 7)));
    }
    return true;
}

void CImage::MakeFirstPixelTransparent(bool on)
{
    ScopedLock lock(*this);
    if (!IsValid())
        return;
    if (on)
    {
        m_transparency = kTransparencyFirstPixel;
        const unsigned char* p = m_buffer.Buffer() + static_cast<size_t>(Height() - 1) * m_buffer.WidthBytes();
        if (BytesPerPixel() >= 3)
            CreateBitmapMask(p[0], p[1], p[2]);
    }
    else if (m_fileType != kImageTypeWMF)
    {
        m_transparency = kTransparencyNone;
        m_mask.Delete(true);
    }
}

void CImage::MakeTransparent(unsigned char red, unsigned char green, unsigned char blue, bool setType, bool useRuns)
{
    ScopedLock lock(*this);
    const bool ok = useRuns ? m_buffer.CreateRLETable(RGB(red, green, blue), false)
                            : CreateBitmapMask(blue, green, red);
    if (ok && setType)
    {
        m_transparency = kTransparencyColor;
        m_transparentColor = RGB(red, green, blue);
    }
}
