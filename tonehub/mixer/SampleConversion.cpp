#include "tonehub/mixer/SampleConversion.h"

#include <cmath>
#include <limits>

namespace
{
// Truncation toward zero to 32 bits as the processor's conversion does: values
// outside the range (and not-a-number) give the "integer indefinite" value.
inline std::int32_t truncateToInt32(double x)
{
    if (!(x > -2147483649.0 && x < 2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

inline std::int16_t low16(std::int32_t v)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu));
}

template <typename T>
void interleave(const T* left, const T* right, T* destination, int frames)
{
    if (left == nullptr || right == nullptr || destination == nullptr)
        return;
    for (int i = 0; i < frames; ++i)
    {
        destination[2 * i] = left[i];
        destination[2 * i + 1] = right[i];
    }
}

template <typename T>
void split(const T* source, T* left, T* right, int values)
{
    if (source == nullptr || left == nullptr || right == nullptr)
        return;
    const int frames = values / 2;
    for (int i = 0; i < frames; ++i)
    {
        left[i] = source[2 * i];
        right[i] = source[2 * i + 1];
    }
}
} // namespace

void convert16_to_32(const std::int16_t* source, float* destination, int count)
{
    constexpr double kScale = 1.0 / 32767.0;
    for (int i = 0; i < count; ++i)
        destination[i] = static_cast<float>(source[i] * kScale);
}

void convert16_to_64(const std::int16_t* source, double* destination, int count)
{
    constexpr double kScale = 1.0 / 32767.0;
    for (int i = 0; i < count; ++i)
        destination[i] = source[i] * kScale;
}

void convert16_to_8(const std::int16_t* source, std::uint8_t* destination, int count)
{
    for (int i = 0; i < count; ++i)
        destination[i] = static_cast<std::uint8_t>((source[i] >> 8) + 128);
}

void convert8_to_16(const std::uint8_t* source, std::int16_t* destination, int count)
{
    for (int i = 0; i < count; ++i)
        destination[i] = static_cast<std::int16_t>((source[i] - 128) * 256);
}

void convert8_to_32(const std::uint8_t* source, float* destination, int count)
{
    for (int i = 0; i < count; ++i)
        destination[i] = static_cast<float>(source[i] - 128) / 127.0f;
}

void convert32_to_16(const float* source, std::int16_t* destination, int count)
{
    for (int i = 0; i < count; ++i)
        destination[i] = low16(truncateToInt32(source[i] * 32767.0f));
}

void convert64_to_16(const double* source, std::int16_t* destination, int count)
{
    for (int i = 0; i < count; ++i)
        destination[i] = low16(truncateToInt32(source[i] * 32767.0));
}

void convert64_to_32(const double* source, float* destination, int count)
{
    for (int i = 0; i < count; ++i)
        destination[i] = static_cast<float>(source[i]);
}

void convertFromShort(int bits, const std::int16_t* source, void* destination, int count)
{
    if (source == nullptr || destination == nullptr)
        return;
    switch (bits)
    {
    case 8: convert16_to_8(source, static_cast<std::uint8_t*>(destination), count); break;
    case 32: convert16_to_32(source, static_cast<float*>(destination), count); break;
    case 64: convert16_to_64(source, static_cast<double*>(destination), count); break;
    default: break;
    }
}

void convertToShort(int bits, const void* source, std::int16_t* destination, int count)
{
    if (source == nullptr || destination == nullptr)
        return;
    switch (bits)
    {
    case 8: convert8_to_16(static_cast<const std::uint8_t*>(source), destination, count); break;
    case 32: convert32_to_16(static_cast<const float*>(source), destination, count); break;
    case 64: convert64_to_16(static_cast<const double*>(source), destination, count); break;
    default: break;
    }
}

double doclip_double(double x)
{
    if (!(x >= -1.0))
        return -1.0;
    return x > 1.0 ? 1.0 : x;
}

float doclip_float(double x)
{
    return static_cast<float>(doclip_double(x));
}

std::int16_t doclip_short(double x)
{
    if (!(x >= -32768.0))
        return -32768;
    if (x > 32767.0)
        return 32767;
    return static_cast<std::int16_t>(x);
}

std::uint8_t doclip_uchar(double x)
{
    if (!(x >= 0.0))
        return 0;
    if (x > 255.0)
        return 255;
    return static_cast<std::uint8_t>(x);
}

int round_int(double x)
{
    if (!(x > static_cast<double>(std::numeric_limits<int>::min()) - 0.5))
        return std::numeric_limits<int>::min();
    if (!(x < static_cast<double>(std::numeric_limits<int>::max()) + 0.5))
        return std::numeric_limits<int>::max();
    const double t = std::trunc(x);
    int r = static_cast<int>(t);
    if (x - t >= 0.5)
        ++r;
    else if (x - t <= -0.5)
        --r;
    return r;
}

void stereo_interl(const std::uint8_t* l, const std::uint8_t* r, std::uint8_t* d, int frames) { interleave(l, r, d, frames); }
void stereo_interl(const std::int16_t* l, const std::int16_t* r, std::int16_t* d, int frames) { interleave(l, r, d, frames); }
void stereo_interl(const float* l, const float* r, float* d, int frames) { interleave(l, r, d, frames); }
void stereo_interl(const double* l, const double* r, double* d, int frames) { interleave(l, r, d, frames); }

void stereo_split(const std::uint8_t* s, std::uint8_t* l, std::uint8_t* r, int values) { split(s, l, r, values); }
void stereo_split(const std::int16_t* s, std::int16_t* l, std::int16_t* r, int values) { split(s, l, r, values); }
void stereo_split(const float* s, float* l, float* r, int values) { split(s, l, r, values); }
void stereo_split(const double* s, double* l, double* r, int values) { split(s, l, r, values); }
