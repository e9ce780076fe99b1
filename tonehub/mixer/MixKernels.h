// The mix pass's inner loops on float samples, four at a time. Each sample
// goes through the same float operation as the plain loop, so the results are
// identical.
#pragma once

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace mixkernels
{
// dst[i] += src[i] for i < n.
inline void addSamples(float* dst, const float* src, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        _mm_storeu_ps(dst + i, _mm_add_ps(_mm_loadu_ps(dst + i), _mm_loadu_ps(src + i)));
        _mm_storeu_ps(dst + i + 4, _mm_add_ps(_mm_loadu_ps(dst + i + 4), _mm_loadu_ps(src + i + 4)));
    }
    for (; i < n; ++i)
        dst[i] += src[i];
}

// data[i] *= gain for i < n.
inline void scaleSamples(float* data, float gain, int n)
{
    const __m128 g = _mm_set1_ps(gain);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(data + i, _mm_mul_ps(_mm_loadu_ps(data + i), g));
    for (; i < n; ++i)
        data[i] *= gain;
}

// The running peaks of the left and right samples of `frames` interleaved
// frames: left = max(left, |l|) frame by frame, and the same for right. A NaN
// sample leaves a peak as it is, as std::max does.
inline void peakPairs(const float* stereo, int frames, float& left, float& right)
{
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 peaks = _mm_setr_ps(left, right, left, right);
    const int samples = 2 * frames;
    int i = 0;
    for (; i + 4 <= samples; i += 4)
        peaks = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(stereo + i), absMask), peaks);
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, peaks);
    float l = lanes[0] < lanes[2] ? lanes[2] : lanes[0];
    float r = lanes[1] < lanes[3] ? lanes[3] : lanes[1];
    for (; i < samples; i += 2)
    {
        l = std::max(l, std::fabs(stereo[i]));
        r = std::max(r, std::fabs(stereo[i + 1]));
    }
    left = l;
    right = r;
}
} // namespace mixkernels
