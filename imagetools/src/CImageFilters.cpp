// Neighbourhood filters (3x3 matrices, kernels of any odd size, box blur,
// running-sum blur), opaque pixel counts, the distance map with the feathering
// built on it, and drop shadows with their angle helpers.
#include "imagetools/CImage.h"

#include "imagetools/DropShadow.h"
#include "ImageLog.h"
#include "PixelArea.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

using imgarea::ClampByte;

namespace
{
// A working copy of the same size and depth holding the image's pixels.
bool MakePassCopy(CImage& work, CImage& image)
{
    const RECT whole{0, 0, image.Width() - 1, image.Height() - 1};
    return work.IsValid() && work.CopySection(&image, whole, 0, 0, 100, false);
}
}

void CImage::ApplyMatrix(const int matrix[3][3], int passes, RECT* rect, bool opacityOnly)
{
    if (!IsValid() || passes < 1 || !matrix)
        return;
    int divisor = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            divisor += matrix[r][c];
    if (divisor == 0)
        return;
    const int bytes = BytesPerPixel();
    const int firstByte = opacityOnly ? 3 : 0;
    if (firstByte >= bytes)
        return;
    const int w = Width(), h = Height();
    const imgarea::Area a = imgarea::FromRectCopy(m_buffer, rect);
    CImage work;
    work.SetSize(w, h, BitsPerPixel(), true);
    if (!work.IsValid())
        return;
    for (int pass = 0; pass < passes; ++pass)
    {
        if (!MakePassCopy(work, *this))
            return;
        int changed = 0;
        for (LONG y = std::max<LONG>(a.top, 1); y <= std::min<LONG>(a.bottom, h - 2); ++y)
            for (LONG x = std::max<LONG>(a.left, 1); x <= std::min<LONG>(a.right, w - 2); ++x)
            {
                unsigned char* out = imgarea::Pixel(m_buffer, y, x);
                for (int b = firstByte; b < bytes; ++b)
                {
                    int sum = 0;
                    for (int r = 0; r < 3; ++r)
                    {
                        const unsigned char* in = imgarea::Pixel(work.m_buffer, y - 1 + r, x - 1);
                        for (int c = 0; c < 3; ++c)
                            sum += matrix[r][c] * in[c * bytes + b];
                    }
                    // Results outside a byte's range are clamped to 0..255.
                    const unsigned char v = ClampByte(sum / divisor);
                    if (v != out[b])
                        ++changed;
                    out[b] = v;
                }
            }
        imglog::LogFmt("CImage::ApplyMatrix: changed %d pixels", changed);
    }
}

bool CImage::ApplyVarLenMatrix(int* coefficients, int columns, int rows, RECT* rect, bool opacityOnly)
{
    if (!IsValid() || !coefficients || columns < 3 || rows < 3 || columns % 2 == 0 || rows % 2 == 0)
        return false;
    const int bytes = BytesPerPixel();
    if (opacityOnly && bytes < 4)
        return false;
    const int w = Width(), h = Height();
    std::unique_ptr<const int*[]> table(new (std::nothrow) const int*[static_cast<size_t>(rows)]);
    if (!table)
        return false;
    for (int k = 0; k < rows; ++k)
        table[static_cast<size_t>(k)] = coefficients + static_cast<size_t>(k) * static_cast<size_t>(columns);
    CImage work;
    work.SetSize(w, h, BitsPerPixel(), true);
    if (!MakePassCopy(work, *this))
        return false;
    const imgarea::Area a = imgarea::FromRectCopy(m_buffer, rect);
    const int firstByte = opacityOnly ? 3 : 0;
    for (LONG y = a.top; y <= a.bottom; ++y)
        for (LONG x = a.left; x <= a.right; ++x)
        {
            unsigned char* out = imgarea::Pixel(m_buffer, y, x);
            for (int b = firstByte; b < bytes; ++b)
            {
                long long S = 0, C = 0;
                for (int k = 0; k < rows; ++k)
                {
                    const LONG row = y - rows / 2 + k;
                    if (row < 0 || row >= h)
                        continue;
                    const int* coef = table[static_cast<size_t>(k)];
                    const unsigned char* in = imgarea::Row(work.m_buffer, row);
                    for (int j = 0; j < columns; ++j)
                    {
                        const LONG col = x - columns / 2 + j;
                        if (col < 0)
                            continue;
                        if (col >= w)
                            break;
                        if (coef[j] == 0)
                            continue;
                        S += static_cast<long long>(coef[j]) * in[col * bytes + b];
                        C += coef[j];
                    }
                }
                if (C > 0)
                    out[b] = static_cast<unsigned char>(std::min<long long>(std::llabs(S) / C, 255));
            }
        }
    return true;
}

bool CImage::Blur(int passes, RECT* rect, bool opacityOnly)
{
    if (!IsValid() || passes < 1)
        return false;
    const int w = Width(), h = Height(), bytes = BytesPerPixel();
    const int firstByte = opacityOnly ? 3 : 0;
    const imgarea::Area a = imgarea::FromRectCopy(m_buffer, rect);
    CImage work;
    work.SetSize(w, h, BitsPerPixel(), true);
    if (!work.IsValid())
        return false;
    for (int pass = 0; pass < passes; ++pass)
    {
        if (!MakePassCopy(work, *this))
            return false;
        auto at = [&](LONG row, LONG col, int b) { return static_cast<int>(imgarea::Pixel(work.m_buffer, row, col)[b]); };
        auto block = [&](LONG r0, LONG r1, LONG c0, LONG c1, int b) {
            int sum = 0;
            for (LONG r = r0; r <= r1; ++r)
                for (LONG c = c0; c <= c1; ++c)
                    sum += at(r, c, b);
            return sum;
        };
        for (LONG y = a.top; y <= a.bottom; ++y)
            for (LONG x = a.left; x <= a.right; ++x)
            {
                const bool bottom = y == 0, top = y == h - 1, left = x == 0, right = x == w - 1;
                if ((bottom || top) && (left || right))
                    continue; // corners keep their values
                unsigned char* out = imgarea::Pixel(m_buffer, y, x);
                for (int b = firstByte; b < bytes; ++b)
                {
                    if (!bottom && !top && !left && !right)
                        out[b] = static_cast<unsigned char>(block(y - 1, y + 1, x - 1, x + 1, b) / 9);
                    else if (bottom && h > 1)
                        out[b] = static_cast<unsigned char>(block(0, 1, x - 1, x + 1, b) / 6);
                    else if (top && h > 1)
                        out[b] = static_cast<unsigned char>(block(h - 2, h - 1, x - 1, x + 1, b) / 6);
                    else if (left && w > 1 && !bottom && !top)
                        out[b] = static_cast<unsigned char>(block(y - 1, y + 1, 0, 1, b) / 6);
                    else if (right && w > 1 && !bottom && !top)
                        out[b] = static_cast<unsigned char>(block(y - 1, y + 1, w - 2, w - 1, b) / 6);
                }
            }
    }
    return true;
}

namespace
{
// Sliding window sums along one run of n values (stride apart): out = sum x (1 / (2r + 1)).
inline unsigned char Scaled(int sum, float inverse)
{
    const int v = static_cast<int>(static_cast<float>(sum) * inverse);
    return static_cast<unsigned char>(v > 255 ? 255 : v);
}
}

bool CImage::DoHorizontalBlur(int radius, bool opacityOnly)
{
    if (!IsValid() || (opacityOnly && BitsPerPixel() < 32) || radius < 1)
        return false;
    const CImage copy(*this);
    if (!copy.IsValid() || copy.Width() != Width() || copy.Height() != Height())
        return false;
    const int w = Width(), h = Height(), bytes = BytesPerPixel();
    const int r = std::min(radius, w - 1);
    const float inverse = 1.0f / static_cast<float>(2 * r + 1);
    const int firstByte = opacityOnly ? 3 : 0;
    for (int y = 0; y < h; ++y)
    {
        const unsigned char* in = imgarea::Row(copy.m_buffer, y);
        unsigned char* out = imgarea::Row(m_buffer, y);
        for (int b = firstByte; b < bytes; ++b)
        {
            int sum = 0;
            for (int i = 0; i <= r; ++i)
                sum += in[i * bytes + b];
            int x = 0;
            // Left end: values enter, none leave yet.
            for (; x < w && x - r <= 0; ++x)
            {
                out[x * bytes + b] = Scaled(sum, inverse);
                if (x + r + 1 < w)
                    sum += in[(x + r + 1) * bytes + b];
                if (x - r >= 0)
                    sum -= in[(x - r) * bytes + b];
            }
            // Middle: one enters and one leaves per step.
            const int middleEnd = w - r - 1;
            for (; x < middleEnd; ++x)
            {
                out[x * bytes + b] = Scaled(sum, inverse);
                sum += in[(x + r + 1) * bytes + b] - in[(x - r) * bytes + b];
            }
            for (; x < w; ++x)
            {
                out[x * bytes + b] = Scaled(sum, inverse);
                if (x + r + 1 < w)
                    sum += in[(x + r + 1) * bytes + b];
                if (x - r >= 0)
                    sum -= in[(x - r) * bytes + b];
            }
        }
    }
    return true;
}

bool CImage::DoVerticalBlur(int radius, bool opacityOnly)
{
    if (!IsValid() || (opacityOnly && BitsPerPixel() < 32) || radius < 1)
        return false;
    const CImage copy(*this);
    if (!copy.IsValid() || copy.Width() != Width() || copy.Height() != Height())
        return false;
    const int w = Width(), h = Height(), bytes = BytesPerPixel();
    const int r = std::min(radius, h - 1);
    const float inverse = 1.0f / static_cast<float>(2 * r + 1);
    const int firstByte = opacityOnly ? 3 : 0;
    const size_t span = static_cast<size_t>(w) * static_cast<size_t>(bytes);
    // One running sum per byte of a row, moved up the picture a row at a time.
    std::vector<int> sums(span, 0);
    auto add = [&](int row, int sign) {
        const unsigned char* in = imgarea::Row(copy.m_buffer, row);
        for (size_t i = static_cast<size_t>(firstByte); i < span; i += static_cast<size_t>(opacityOnly ? bytes : 1))
            sums[i] += sign * in[i];
    };
    for (int i = 0; i <= r; ++i)
        add(i, 1);
    const size_t step = static_cast<size_t>(opacityOnly ? bytes : 1);
    for (int y = 0; y < h; ++y)
    {
        unsigned char* out = imgarea::Row(m_buffer, y);
        for (size_t i = static_cast<size_t>(firstByte); i < span; i += step)
            out[i] = Scaled(sums[i], inverse);
        if (y + r + 1 < h)
            add(y + r + 1, 1);
        if (y - r >= 0)
            add(y - r, -1);
    }
    return true;
}

int CImage::CountNumOpaquePixels(unsigned char threshold)
{
    if (!IsValid())
        return 0;
    if (BitsPerPixel() < 32)
        return Width() * Height();
    int count = 0;
    for (int y = 0; y < Height(); ++y)
    {
        const unsigned char* p = imgarea::Row(m_buffer, y);
        for (int x = 0; x < Width(); ++x)
            if (p[x * 4 + 3] > threshold)
                ++count;
    }
    return count;
}

unsigned short* CImage::CreateNearestTransparentPixelMap(unsigned char threshold)
{
    if (!IsValid())
        return nullptr;
    const int w = Width(), h = Height();
    auto* map = new (std::nothrow) unsigned short[static_cast<size_t>(w) * static_cast<size_t>(h)];
    if (!map)
        return nullptr;
    const bool alpha = BitsPerPixel() == 32;
    auto at = [&](int row, int col) -> unsigned short& { return map[static_cast<size_t>(row) * w + col]; };
    for (int row = 0; row < h; ++row)
    {
        const unsigned char* p = imgarea::Row(m_buffer, row);
        const int rowDistance = row < h / 2 ? row + 1 : h - row;
        for (int col = 0; col < w; ++col)
        {
            if (alpha && p[col * 4 + 3] <= threshold)
                at(row, col) = 0;
            else
            {
                const int colDistance = col < w / 2 ? col + 1 : w - col;
                at(row, col) = static_cast<unsigned short>(std::min({rowDistance, colDistance, 65535}));
            }
        }
    }
    if (!alpha)
        return map;
    auto inside = [&](int row, int col) {
        return imgarea::Row(m_buffer, row)[col * 4 + 3] > threshold;
    };
    for (int row = 1; row <= h - 2; ++row)
        for (int col = 1; col <= w - 2; ++col)
            if (inside(row, col))
                at(row, col) = std::min({at(row, col), static_cast<unsigned short>(at(row, col - 1) + 1),
                                         static_cast<unsigned short>(at(row - 1, col) + 1)});
    for (int row = h - 2; row >= 1; --row)
        for (int col = w - 2; col >= 1; --col)
            if (inside(row, col))
                at(row, col) = std::min({at(row, col), static_cast<unsigned short>(at(row, col + 1) + 1),
                                         static_cast<unsigned short>(at(row + 1, col) + 1)});
    return map;
}

bool CImage::FeatherTransparency(int width)
{
    if (!IsValid() || BitsPerPixel() != 32)
        return false;
    std::unique_ptr<unsigned short[]> map(CreateNearestTransparentPixelMap(0));
    if (!map)
        return false;
    const int w = Width(), h = Height();
    for (int row = 0; row < h; ++row)
    {
        unsigned char* p = imgarea::Row(m_buffer, row);
        for (int col = 0; col < w; ++col)
        {
            unsigned char& a = p[col * 4 + 3];
            const int d = map[static_cast<size_t>(row) * w + col];
            if (a != 0 && d <= width && width > 0)
                a = static_cast<unsigned char>(static_cast<int>(static_cast<double>(d) / width * a));
        }
    }
    return true;
}

// --- drop shadows ---

int CImage::RoundOff(double value)
{
    const double whole = std::trunc(value);
    const double fraction = value - whole;
    int result = static_cast<int>(whole);
    // Halves go away from zero, so that mirrored values round alike.
    if (fraction >= 0.5)
        ++result;
    else if (fraction <= -0.5)
        --result;
    return result;
}

double GetDisplayAngleFromInternalAngle(int internalAngle)
{
    const int shifted = (internalAngle > 0 ? internalAngle : internalAngle + 3600) + 900;
    return (((shifted % 3600) + 3600) % 3600) / 10.0;
}

int GetInternalAngleFromDisplayAngle(double displayAngle)
{
    const int r = CImage::RoundOff(displayAngle * 10.0);
    int m = r % 3600;
    if (m < 0)
        m += 3600;
    return m - 900 <= 1800 ? m - 900 : m - 4500;
}

POINT GetOffsetsFromLightSourceAngle(const TDropShadowProperties& properties)
{
    int e = GetInternalAngleFromDisplayAngle(properties.angle);
    const int D = properties.distance;
    if (D == 0)
        return {0, 0};
    if (e < -1800)
        e = 1799 - ((-e - 1801) % 3600);
    else if (e > 1800)
        e = ((e - 1801) % 3600) - 1799;
    const int d = std::abs(D);
    if (e == 0)
        return {0, d};
    if (e == 1800 || e == -1800)
        return {0, -d};
    if (e == 900)
        return {d, 0};
    if (e == -900)
        return {-d, 0};
    const int t = std::abs(e) <= 900 ? e : 1800 - std::abs(e);
    const double a = t * 3.1415926 / 1800.0;
    int x = std::abs(CImage::RoundOff(std::sin(a) * D));
    int y = std::abs(CImage::RoundOff(std::cos(a) * D));
    if (e < 0)
        x = -x;
    if (std::abs(e) > 900)
        y = -y;
    return {x, y};
}

void GetMinSizeToFitDropShadow(int width, int height, const TDropShadowProperties& properties, SIZE& canvasSize,
                               POINT& shapeOrigin, RECT* margins)
{
    const POINT o = GetOffsetsFromLightSourceAngle(properties);
    const int s = properties.softness;
    canvasSize = {width + 2 * (s + std::abs(o.x)), height + 2 * (s + std::abs(o.y))};
    shapeOrigin = {std::max(s - o.x, 0), std::max(s - o.y, 0)};
    if (margins)
        *margins = {s, s, s, s};
}

bool CImage::DrawDropShadow(POINT position, POINT* size, const CImage* shape, const TDropShadowProperties& properties,
                            bool replaceImage)
{
    const bool hasShape = shape && shape->IsValid();
    if (!hasShape && (!size || size->x < 1 || size->y < 1))
        return false;
    if (!IsValid() || BitsPerPixel() < 24)
        return false;
    if (properties.opacity < 1)
        return true;
    ScopedLock lock(*this);
    const int w = hasShape ? shape->Width() : size->x;
    const int h = hasShape ? shape->Height() : size->y;
    const POINT offset = GetOffsetsFromLightSourceAngle(properties);
    const int s = std::max(properties.softness, 0);
    const int W = Width(), H = Height();
    CImage work;
    work.SetSize(W, std::max(H, s + h - 1), 32, true);
    if (!work.IsValid())
        return false;
    const int WH = work.Height();
    if (replaceImage)
        work.m_buffer.ClearToColorAndAlphaValue(GetRValue(properties.colour), GetGValue(properties.colour),
                                                GetBValue(properties.colour), 0, nullptr);
    // The mask in the fourth bytes, the shape's top-left corner at (s, s) of the working picture.
    const int opacity = properties.opacity;
    const bool shapeAlpha = hasShape && shape->BitsPerPixel() == 32;
    for (int r = 0; r < h; ++r)
    {
        const int pictureRow = s + r;
        if (pictureRow >= WH || pictureRow >= H)
            break;
        unsigned char* out = imgarea::Row(work.m_buffer, WH - 1 - pictureRow);
        for (int c = 0; c < w && s + c < W; ++c)
        {
            unsigned char& a = out[(s + c) * 4 + 3];
            if (shapeAlpha)
            {
                const int sa = static_cast<int>(shape->GetRGBA(static_cast<unsigned>(c), static_cast<unsigned>(r)) >> 24);
                if (sa != 0)
                    a = static_cast<unsigned char>(sa * opacity / 255);
            }
            else
                a = static_cast<unsigned char>(opacity & 0xFF);
        }
    }
    if (s > 0)
    {
        work.DoHorizontalBlur(s, true);
        work.DoVerticalBlur(s, true);
    }
    if (replaceImage)
    {
        TakeOverBuffer(work);
        return true;
    }
    const int left = position.x + offset.x - s, top = position.y + offset.y - s;
    const int colour[3] = {GetBValue(properties.colour), GetGValue(properties.colour), GetRValue(properties.colour)};
    const int bytes = BytesPerPixel();
    for (int wy = 0; wy < WH; ++wy)
    {
        const int dy = top + wy;
        if (dy < 0 || dy >= H)
            continue;
        const unsigned char* in = imgarea::Row(work.m_buffer, WH - 1 - wy);
        unsigned char* out = imgarea::Row(m_buffer, H - 1 - dy);
        for (int wx = 0; wx < W; ++wx)
        {
            const int dx = left + wx;
            const int a = in[wx * 4 + 3];
            if (a < 1 || dx < 0 || dx >= W)
                continue;
            unsigned char* p = out + static_cast<size_t>(dx) * bytes;
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<unsigned char>(colour[k] * a / 255 + p[k] * (255 - a) / 255);
        }
    }
    return true;
}
