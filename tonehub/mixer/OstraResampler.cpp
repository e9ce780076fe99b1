#include "tonehub/mixer/OstraResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

OstraResampler::OstraResampler()
{
    Reset();
}

void OstraResampler::Reset()
{
    mLastLeft = 0.0f;
    mLastRight = 0.0f;
    mCarry = 0.0;
    std::fill(std::begin(mLeftHistory), std::end(mLeftHistory), 0.0f);
    std::fill(std::begin(mRightHistory), std::end(mRightHistory), 0.0f);
}

void OstraResampler::ResampleENGINE_TYPEMono(const float* input, int inFrames, float* output, int outFrames)
{
    linear(input, inFrames, output, outFrames, 1);
}

void OstraResampler::ResampleENGINE_TYPEStereo(const float* input, int inFrames, float* output, int outFrames)
{
    linear(input, inFrames, output, outFrames, 2);
}

void OstraResampler::linear(const float* input, int n, float* output, int m, int channels)
{
    if (n <= 0)
    {
        if (m > 0)
            std::memset(output, 0, sizeof(float) * static_cast<size_t>(m) * static_cast<size_t>(channels));
        return;
    }
    if (m <= 0)
        return;

    const double step = static_cast<double>(n) / m;
    double xEnd = mCarry;
    for (int ch = 0; ch < channels; ++ch)
    {
        const float last = ch == 0 ? mLastLeft : mLastRight;
        double x = mCarry;
        for (int k = 0; k < m; ++k)
        {
            int i = static_cast<int>(x);
            // Rounding of x over many steps must never index past the block.
            if (i >= n)
                i = n - 1;
            const float cur = input[i * channels + ch];
            const float prev = i > 0 ? input[(i - 1) * channels + ch] : last;
            output[k * channels + ch] = static_cast<float>((cur - prev) * (x - i) + prev);
            x += step;
        }
        xEnd = x;
    }
    mCarry = std::max(0.0, xEnd - n);
    mLastLeft = input[(n - 1) * channels];
    if (channels == 2)
        mLastRight = input[(n - 1) * channels + 1];
}

namespace
{
// Cubic through y0..y3 at 0, 1, 2, 3, evaluated at t.
inline float cubicAt(float y0, float y1, float y2, float y3, float t)
{
    const float a = y3 * 0.1666667f - y2 * 0.5f + y1 * 0.5f - y0 * 0.1666667f;
    const float b = 2.0f * y2 - y3 * 0.5f - 2.5f * y1 + y0;
    const float c = y3 * 0.3333333f - 1.5f * y2 + 3.0f * y1 - 1.833333f * y0;
    return ((a * t + b) * t + c) * t + y0;
}
} // namespace

// One channel of the cubic fit. The samples are seen as one sequence e: the
// four history samples followed by the block (e[4 + j] = s[j]); the previous
// block's last sample sits at position 0, so position p is e[p + 3]. The four
// points for position c start at e[floor(c) + 2], kept inside the sequence.
void OstraResampler::spline(float* h, const float* s, int n, float* out, int m)
{
    const auto e = [&](int k) { return k < 4 ? h[k] : s[(k - 4) * 2]; };
    const float r = (1.0f / static_cast<float>(m)) * static_cast<float>(n);
    for (int k = 0; k < m - 1; ++k)
    {
        const float c = static_cast<float>(k + 1) * r;
        int start = static_cast<int>(std::floor(c)) + 2;
        start = std::clamp(start, 0, n);
        const float t = c + 3.0f - static_cast<float>(start);
        out[k * 2] = cubicAt(e(start), e(start + 1), e(start + 2), e(start + 3), t);
    }
    out[(m - 1) * 2] = s[(n - 1) * 2];

    float next[4];
    for (int i = 0; i < 4; ++i)
        next[i] = e(n + i);
    std::memcpy(h, next, sizeof(next));
}

void OstraResampler::SplineResampleENGINE_TYPEStereo(const float* input, int n, float* output, int m)
{
    if (n <= 0)
    {
        if (m > 0)
            std::memset(output, 0, sizeof(float) * 2 * static_cast<size_t>(m));
        return;
    }
    if (m <= 0)
        return;
    spline(mLeftHistory, input, n, output, m);
    spline(mRightHistory, input + 1, n, output + 1, m);
}
