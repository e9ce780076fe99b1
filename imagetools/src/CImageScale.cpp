// Scaling: the area-average resampler (shrinking and enlarging), the
// interpolating scaler (nearest, linear and cubic modes, through JUCE's image
// resampling) and the halftone stretch for a size that grows one way and
// shrinks the other. Vector images are rendered again instead.
#include "imagetools/CImage.h"

#include "platform/win32/winuser.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr float kEpsilon = 0.0001f;
// Guards the truncation against the single-precision weights summing a hair below the whole.
constexpr double kRounding = 0.001;

// Nearest-neighbour copy for pictures of one byte per pixel (palette indexes
// must not be averaged).
void NearestData(const unsigned char* source, int sw, int sh, unsigned sourceStride, unsigned char* destination, int dw,
                 int dh, unsigned destinationStride, int bytes)
{
    for (int y = 0; y < dh; ++y)
    {
        const int sy = static_cast<int>((y + 0.5) * sh / dh);
        for (int x = 0; x < dw; ++x)
        {
            const int sx = static_cast<int>((x + 0.5) * sw / dw);
            std::memcpy(destination + static_cast<size_t>(y) * destinationStride + static_cast<size_t>(x) * bytes,
                        source + static_cast<size_t>(sy) * sourceStride + static_cast<size_t>(sx) * bytes,
                        static_cast<size_t>(bytes));
        }
    }
}
}

float* CImage::CreateCoeff(int count, int other, bool shrinking)
{
    if (count <= 0 || other <= 0)
        return nullptr;
    float* table = new (std::nothrow) float[static_cast<size_t>(count) * 2];
    if (!table)
        return nullptr;
    const float x = static_cast<float>(shrinking ? count : other);
    int carry = 0;
    for (int i = 0; i < count; ++i)
    {
        const int c = carry + other;
        float& first = table[2 * i];
        float& second = table[2 * i + 1];
        if (c > count)
        {
            first = static_cast<float>(count - carry) / x;
            second = static_cast<float>(c - count) / x;
            carry = c - count;
        }
        else
        {
            first = shrinking ? static_cast<float>(other) / static_cast<float>(count) : 1.0f;
            if (c == count)
            {
                second = -1.0f;
                carry = 0;
            }
            else
            {
                second = 0.0f;
                carry = c;
            }
        }
    }
    return table;
}

void CImage::ShrinkData(const unsigned char* source, unsigned short sourceWidth, unsigned short sourceHeight,
                        unsigned char* destination, unsigned short destinationWidth, unsigned short destinationHeight,
                        int b)
{
    if (b != 3 && b != 4)
        return;
    std::unique_ptr<float[]> h(CreateCoeff(sourceWidth, destinationWidth, true));
    std::unique_ptr<float[]> v(CreateCoeff(sourceHeight, destinationHeight, true));
    const size_t rowFloats = static_cast<size_t>(b) * destinationWidth;
    // Sums are kept in double precision, so that full coverage adds up to the whole value.
    std::unique_ptr<double[]> rowA(new (std::nothrow) double[rowFloats]());
    std::unique_ptr<double[]> rowB(new (std::nothrow) double[rowFloats]());
    if (!h || !v || !rowA || !rowB)
        return;
    double* current = rowA.get();
    double* next = rowB.get();
    const unsigned sourceStride = ((static_cast<unsigned>(sourceWidth) * b * 8 + 31) / 32) * 4;
    const unsigned destStride = ((static_cast<unsigned>(destinationWidth) * b * 8 + 31) / 32) * 4;
    int written = 0;
    for (int sy = 0; sy < sourceHeight && written < destinationHeight; ++sy)
    {
        const float vf = v[2 * sy], vs = v[2 * sy + 1];
        const unsigned char* s = source + static_cast<size_t>(sy) * sourceStride;
        int d = 0;
        for (int sx = 0; sx < sourceWidth; ++sx, s += b)
        {
            const float hf = h[2 * sx], hs = h[2 * sx + 1];
            const bool right = hs > kEpsilon && d + 1 < destinationWidth;
            const bool below = vs > kEpsilon;
            if (d < destinationWidth)
                for (int c = 0; c < b; ++c)
                {
                    const double value = s[c];
                    current[d * b + c] += value * hf * vf;
                    if (right)
                        current[(d + 1) * b + c] += value * hs * vf;
                    if (below)
                    {
                        next[d * b + c] += value * hf * vs;
                        if (right)
                            next[(d + 1) * b + c] += value * vs * hs;
                    }
                }
            if (std::fabs(hs) > kEpsilon)
                ++d;
        }
        if (std::fabs(vs) > kEpsilon)
        {
            unsigned char* out = destination + static_cast<size_t>(written) * destStride;
            for (size_t i = 0; i < rowFloats; ++i)
                out[i] = static_cast<unsigned char>(std::clamp(static_cast<int>(current[i] + kRounding), 0, 255));
            std::fill(current, current + rowFloats, 0.0);
            std::swap(current, next);
            ++written;
        }
    }
}

void CImage::EnlargeData(const unsigned char* source, unsigned short sourceWidth, unsigned short sourceHeight,
                         unsigned char* destination, unsigned short destinationWidth, unsigned short destinationHeight,
                         int b)
{
    if (b <= 0)
        return;
    std::unique_ptr<float[]> h(CreateCoeff(destinationWidth, sourceWidth, false));
    std::unique_ptr<float[]> v(CreateCoeff(destinationHeight, sourceHeight, false));
    if (!h || !v)
        return;
    const unsigned sourceStride = ((static_cast<unsigned>(sourceWidth) * b * 8 + 31) / 32) * 4;
    const unsigned destStride = ((static_cast<unsigned>(destinationWidth) * b * 8 + 31) / 32) * 4;
    int r0 = 0;
    for (int dy = 0; dy < destinationHeight && r0 < sourceHeight; ++dy)
    {
        const float vf = v[2 * dy], vs = v[2 * dy + 1];
        const int r1 = std::min<int>(r0 + 1, sourceHeight - 1);
        const unsigned char* row0 = source + static_cast<size_t>(r0) * sourceStride;
        const unsigned char* row1 = source + static_cast<size_t>(r1) * sourceStride;
        unsigned char* out = destination + static_cast<size_t>(dy) * destStride;
        int c0 = 0;
        for (int dx = 0; dx < destinationWidth && c0 < sourceWidth; ++dx)
        {
            const float hf = h[2 * dx], hs = h[2 * dx + 1];
            const int c1 = std::min<int>(c0 + 1, sourceWidth - 1);
            for (int k = 0; k < b; ++k)
            {
                double value = static_cast<double>(row0[c0 * b + k]) * hf * vf;
                if (hs > kEpsilon)
                    value += row0[c1 * b + k] * hs * vf;
                if (vs > kEpsilon)
                {
                    value += row1[c0 * b + k] * hf * vs;
                    if (hs > kEpsilon)
                        value += row1[c1 * b + k] * hs * vs;
                }
                out[dx * b + k] = static_cast<unsigned char>(std::clamp(static_cast<int>(value + kRounding), 0, 255));
            }
            if (std::fabs(hs) > kEpsilon)
                ++c0;
        }
        if (std::fabs(vs) > kEpsilon)
            ++r0;
    }
}

bool CImage::ScaleDataWIC(const unsigned char* source, unsigned short sourceWidth, unsigned short sourceHeight,
                          unsigned char* destination, unsigned short destinationWidth, unsigned short destinationHeight,
                          int bytesPerPixel, TScaleAlgorithm algorithm)
{
    // No component apartment to keep apart here: the scaler runs on the caller's thread.
    return ScaleDataWICThreaded(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight,
                                bytesPerPixel, algorithm);
}

bool CImage::ScaleDataWICThreaded(const unsigned char* source, unsigned short sourceWidth,
                                  unsigned short sourceHeight, unsigned char* destination,
                                  unsigned short destinationWidth, unsigned short destinationHeight, int bytesPerPixel,
                                  TScaleAlgorithm algorithm)
{
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) || algorithm < kScaleNearestNeighbor ||
        algorithm > kScaleHighQualityCubic || !source || !destination || !sourceWidth || !sourceHeight ||
        !destinationWidth || !destinationHeight)
        return false;
    const bool alpha = bytesPerPixel == 4;
    const juce::Image::PixelFormat format = alpha ? juce::Image::ARGB : juce::Image::RGB;
    juce::Image from(format, sourceWidth, sourceHeight, false, juce::SoftwareImageType());
    const unsigned sourceStride = ((static_cast<unsigned>(sourceWidth) * bytesPerPixel * 8 + 31) / 32) * 4;
    const unsigned destStride = ((static_cast<unsigned>(destinationWidth) * bytesPerPixel * 8 + 31) / 32) * 4;
    {
        juce::Image::BitmapData data(from, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < sourceHeight; ++y)
        {
            const unsigned char* s = source + static_cast<size_t>(y) * sourceStride;
            for (int x = 0; x < sourceWidth; ++x, s += bytesPerPixel)
                data.setPixelColour(x, y, juce::Colour(s[2], s[1], s[0], alpha ? s[3] : static_cast<juce::uint8>(255)));
        }
    }
    const auto quality = algorithm == kScaleNearestNeighbor ? juce::Graphics::lowResamplingQuality
                         : algorithm == kScaleLinear          ? juce::Graphics::mediumResamplingQuality
                                                              : juce::Graphics::highResamplingQuality;
    const juce::Image to = from.rescaled(destinationWidth, destinationHeight, quality);
    if (to.getWidth() != destinationWidth || to.getHeight() != destinationHeight)
        return false;
    const juce::Image::BitmapData data(to, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < destinationHeight; ++y)
    {
        unsigned char* d = destination + static_cast<size_t>(y) * destStride;
        for (int x = 0; x < destinationWidth; ++x, d += bytesPerPixel)
        {
            const juce::Colour c = data.getPixelColour(x, y);
            d[0] = c.getBlue();
            d[1] = c.getGreen();
            d[2] = c.getRed();
            if (alpha)
                d[3] = c.getAlpha();
        }
    }
    return true;
}

bool CImage::ScaleByStretchBlit(unsigned short width, unsigned short height)
{
    if (!width || !height || !IsValid())
        return false;
    CImage temp;
    const int bits = std::max(8, BitsPerPixel() / 8 * 8);
    if (!temp.SetSize(width, height, bits, true))
        return false;
    std::memcpy(temp.m_buffer.BMI()->bmiColors, m_buffer.BMI()->bmiColors, 256 * sizeof(RGBQUAD));
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (!dc)
        return false;
    HGDIOBJ old = ::SelectObject(dc, temp.m_buffer.Bitmap());
    ::SetStretchBltMode(dc, ::HALFTONE);
    const RECT dest{0, 0, width - 1, height - 1};
    const RECT source{0, 0, Width() - 1, Height() - 1};
    const bool drawn = DrawSection(dc, dest, source);
    if (old)
        ::SelectObject(dc, old);
    ::DeleteDC(dc);
    if (!drawn)
        return false;
    Delete(true, false, true, true);
    ScopedLock lock(*this);
    temp.SetDeleteBuffersFlag(false);
    m_buffer.CopyPointers(&temp.m_buffer);
    m_buffer.SetDeleteBuffersFlag(true);
    m_eightBit.Delete(true);
    m_mask.Delete(true);
    m_bValidFull = IsValidFull();
    return true;
}

bool CImage::ScaleInternal(unsigned short width, unsigned short height, const CImageBuffer* source,
                           TScaleAlgorithm algorithm)
{
    ScopedLock lock(*this);
    if (m_fileType == kImageTypeWMF)
        return UpdateVectorBuffer(width, height, nullptr);
    if (!source)
        source = &m_buffer;
    if (source == &m_buffer && source->Width() == width && source->Height() == height)
        return true;
    if (!width || !height || !source->BMI() || !source->Width() || !source->Height() || !source->Buffer())
        return false;
    const int sw = source->Width(), sh = source->Height(), bpp = source->BitsPerPixel();
    if (sw > 65535 || sh > 65535)
    {
        m_errorCode = kErrorScaling;
        return false;
    }
    const int b = bpp / 8;
    const bool mixed = (width > sw && height < sh) || (width < sw && height > sh);
    const bool shrinking = width <= sw && height <= sh;
    CImage temp(width, height, bpp);
    if (!temp.Buffer())
    {
        m_errorCode = kErrorMemory;
        return false;
    }
    std::memcpy(temp.m_buffer.BMI()->bmiColors, source->BMI()->bmiColors, 256 * sizeof(RGBQUAD));
    temp.m_buffer.BMI()->bmiHeader.biClrUsed = source->BMI()->bmiHeader.biClrUsed;
    bool done = false;
    const bool tryInterpolating = (algorithm == kScaleAutomatic && !shrinking) ||
                                  (algorithm >= kScaleNearestNeighbor && algorithm <= kScaleHighQualityCubic);
    if (tryInterpolating)
        done = ScaleDataWIC(source->Buffer(), static_cast<unsigned short>(sw), static_cast<unsigned short>(sh),
                            temp.Buffer(), width, height, b,
                            algorithm == kScaleAutomatic ? kScaleHighQualityCubic : algorithm);
    if (!done)
    {
        if (b < 3)
        {
            if (b != 1)
            {
                m_errorCode = kErrorScaling;
                return false;
            }
            NearestData(source->Buffer(), sw, sh, source->WidthBytes(), temp.Buffer(), width, height,
                        temp.m_buffer.WidthBytes(), 1);
        }
        else if (mixed)
        {
            if (source != &m_buffer)
                m_buffer = *source;
            if (!ScaleByStretchBlit(width, height))
            {
                m_errorCode = kErrorScaling;
                return false;
            }
            return true;
        }
        else if (shrinking)
            ShrinkData(source->Buffer(), static_cast<unsigned short>(sw), static_cast<unsigned short>(sh),
                       temp.Buffer(), width, height, b);
        else
            EnlargeData(source->Buffer(), static_cast<unsigned short>(sw), static_cast<unsigned short>(sh),
                        temp.Buffer(), width, height, b);
    }
    temp.SetDeleteBuffersFlag(false);
    m_buffer.CopyPointers(&temp.m_buffer);
    m_buffer.SetDeleteBuffersFlag(true);
    m_bValidFull = IsValidFull();
    OnImageModified();
    return true;
}
