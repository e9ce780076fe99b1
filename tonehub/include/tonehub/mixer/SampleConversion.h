// Sample arrays between unsigned 8-bit, signed 16-bit, float and double;
// clipping and rounding of single values; interleaving of stereo arrays.
//
// Scales: 16-bit full scale is +-32767 (-32768 maps just below -1.0); 8-bit
// samples are centred on 128. The array conversions do not clip: float and
// double values outside -1.0 .. 1.0 wrap in 16-bit results (clip first with
// doclip_float / doclip_double when that matters). A count of 0 or less
// converts nothing.
#pragma once

#include <cstdint>

void convert16_to_32(const std::int16_t* source, float* destination, int count);
void convert16_to_64(const std::int16_t* source, double* destination, int count);
void convert16_to_8(const std::int16_t* source, std::uint8_t* destination, int count);
void convert8_to_16(const std::uint8_t* source, std::int16_t* destination, int count);
void convert8_to_32(const std::uint8_t* source, float* destination, int count);
void convert32_to_16(const float* source, std::int16_t* destination, int count);
void convert64_to_16(const double* source, std::int16_t* destination, int count);
void convert64_to_32(const double* source, float* destination, int count);

// From or to 16-bit by the other side's size in bits: 8, 32 (float) or 64
// (double); any other size converts nothing.
void convertFromShort(int bits, const std::int16_t* source, void* destination, int count);
void convertToShort(int bits, const void* source, std::int16_t* destination, int count);

// Clamped single values; not-a-number gives the lower bound.
double doclip_double(double x);
float doclip_float(double x);
std::int16_t doclip_short(double x);    // -32768 .. 32767, truncated toward zero
std::uint8_t doclip_uchar(double x);    // 0 .. 255, truncated toward zero
// Nearest integer, halves away from zero.
int round_int(double x);

// destination[2i] = left[i], destination[2i + 1] = right[i] for `frames` frames.
void stereo_interl(const std::uint8_t* left, const std::uint8_t* right, std::uint8_t* destination, int frames);
void stereo_interl(const std::int16_t* left, const std::int16_t* right, std::int16_t* destination, int frames);
void stereo_interl(const float* left, const float* right, float* destination, int frames);
void stereo_interl(const double* left, const double* right, double* destination, int frames);
// The reverse for `values` values (values / 2 frames).
void stereo_split(const std::uint8_t* source, std::uint8_t* left, std::uint8_t* right, int values);
void stereo_split(const std::int16_t* source, std::int16_t* left, std::int16_t* right, int values);
void stereo_split(const float* source, float* left, float* right, int values);
void stereo_split(const double* source, double* left, double* right, int values);
