#include "tonehub/effects/CFilter.h"

#include "tonehub/mixer/BufferType.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
std::int32_t* copyArray(const std::int32_t* source, int count)
{
    if (source == nullptr || count <= 0)
        return nullptr;
    auto* copy = new (std::nothrow) std::int32_t[static_cast<size_t>(count)];
    if (copy)
        std::memcpy(copy, source, sizeof(std::int32_t) * static_cast<size_t>(count));
    return copy;
}

std::int32_t* zeroedArray(int count)
{
    if (count <= 0)
        return nullptr;
    return new (std::nothrow) std::int32_t[static_cast<size_t>(count)]();
}

inline std::int32_t readSample(const unsigned char* p, bool sixteen)
{
    if (sixteen)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    return (static_cast<std::int32_t>(p[0]) - 128) * 256;
}

inline void writeSample(unsigned char* p, double y, bool sixteen)
{
    if (sixteen)
    {
        std::int32_t s;
        if (y >= 32767.0)
            s = 32767;
        else if (y <= -32768.0)
            s = -32768;
        else
            s = static_cast<std::int32_t>(y);
        const auto u = static_cast<std::uint16_t>(s);
        p[0] = static_cast<unsigned char>(u & 0xFF);
        p[1] = static_cast<unsigned char>(u >> 8);
        return;
    }
    if (y >= 32768.0)
        *p = 255;
    else if (y < -32768.0)
        *p = 0;
    else
        *p = static_cast<unsigned char>((static_cast<std::int32_t>(y) >> 8) + 128);
}

double convolve(const std::int32_t* history, const double* c, int n)
{
    double y = 0.0;
    for (int i = 0; i < n; ++i)
        y += history[n - 1 - i] * c[i];
    return y;
}
} // namespace

CFilter::CFilter(int taps, int stereo) : mStereo(stereo), mTaps(taps)
{
}

CFilter::CFilter(const CFilter& other) : CEffect(other), mStereo(other.mStereo), mTaps(other.mTaps)
{
    if (other.mCoefficients && mTaps > 0)
    {
        mCoefficients = new (std::nothrow) double[static_cast<size_t>(mTaps)];
        if (mCoefficients)
            std::memcpy(mCoefficients, other.mCoefficients, sizeof(double) * static_cast<size_t>(mTaps));
    }
    mRightHistory = copyArray(other.mRightHistory, mTaps);
    mLeftHistory = copyArray(other.mLeftHistory, mTaps);
}

CFilter::~CFilter()
{
    delete[] mCoefficients;
    delete[] mRightHistory;
    delete[] mLeftHistory;
}

CEffect* CFilter::Copy()
{
    return new CFilter(*this);
}

void CFilter::Flush()
{
    if (mLeftHistory)
        std::fill(mLeftHistory, mLeftHistory + mTaps, 0);
    if (mRightHistory)
        std::fill(mRightHistory, mRightHistory + mTaps, 0);
}

void CFilter::SetCoefficients(int count, const double* coefficients, int stereo, long)
{
    if (count <= 0 || coefficients == nullptr)
        return;
    auto* c = new (std::nothrow) double[static_cast<size_t>(count)];
    if (c == nullptr)
        return;
    std::memcpy(c, coefficients, sizeof(double) * static_cast<size_t>(count));
    delete[] mCoefficients;
    mCoefficients = c;
    mTaps = count;
    delete[] mLeftHistory;
    mLeftHistory = zeroedArray(count);
    delete[] mRightHistory;
    mRightHistory = stereo ? zeroedArray(count) : nullptr;
    mStereo = stereo;
}

void CFilter::UpdateFilterSettings(int taps, int stereo, long sampleRate, long cutoff, long)
{
    if (taps <= 0 || sampleRate <= 0)
        return;
    const double pi = 3.14159265358979323846;
    const double wc = 2.0 * pi * static_cast<double>(cutoff) / static_cast<double>(sampleRate);
    double* c = new (std::nothrow) double[static_cast<size_t>(taps)];
    if (c == nullptr)
        return;
    for (int i = 0; i < taps; ++i)
    {
        const double f = i - taps / 2.0;
        if (f == 0.0)
            c[i] = wc / pi;
        else
        {
            const double w = 0.54 + 0.46 * std::cos(2.0 * pi * f / taps);
            c[i] = w * std::sin(f * wc) / (pi * f);
        }
    }
    SetCoefficients(taps, c, stereo);
    delete[] c;
}

int CFilter::Work(_bufferType* in, _bufferType* out)
{
    if (in == nullptr || in->data == nullptr)
        return 1;
    _bufferType* target = out ? out : in;
    if (target->data == nullptr)
        return 1;

    // A filter without coefficients passes the block through.
    if (mCoefficients == nullptr || mLeftHistory == nullptr || mTaps <= 0 || (mStereo && mRightHistory == nullptr))
    {
        if (target != in)
            std::memmove(target->data, in->data, std::min(in->byteLength, target->byteLength));
        return 1;
    }

    const bool sixteen = in->format != nullptr && in->format->wBitsPerSample == 16;
    const size_t sampleBytes = sixteen ? 2 : 1;
    const size_t frameBytes = sampleBytes * (mStereo ? 2 : 1);
    const auto* src = static_cast<const unsigned char*>(in->data);
    auto* dst = static_cast<unsigned char*>(target->data);
    const size_t frames = std::min(in->byteLength, target->byteLength) / frameBytes;
    const int n = mTaps;

    for (size_t f = 0; f < frames; ++f)
    {
        const unsigned char* s = src + f * frameBytes;
        unsigned char* d = dst + f * frameBytes;
        mLeftHistory[n - 1] = readSample(s, sixteen);
        if (mStereo)
            mRightHistory[n - 1] = readSample(s + sampleBytes, sixteen);

        const double left = convolve(mLeftHistory, mCoefficients, n);
        const double right = mStereo ? convolve(mRightHistory, mCoefficients, n) : 0.0;
        writeSample(d, left, sixteen);
        if (mStereo)
            writeSample(d + sampleBytes, right, sixteen);

        std::memmove(mLeftHistory, mLeftHistory + 1, sizeof(std::int32_t) * static_cast<size_t>(n - 1));
        if (mStereo)
            std::memmove(mRightHistory, mRightHistory + 1, sizeof(std::int32_t) * static_cast<size_t>(n - 1));
    }
    return 1;
}
