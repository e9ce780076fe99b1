#include "tonehub/mixer/RawBitDepthConverter.h"
#include "tonehub/mixer/SampleConversion.h"

#include "support/WaveFormats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
WAVEFORMATEX pcmFormat(WORD tag, WORD channels, WORD bits, DWORD rate = 44100)
{
    return enginetest::waveFormat(tag, channels, rate, bits);
}
} // namespace

TEST(SampleConversion, SixteenBitToFloatAndBack)
{
    const struct
    {
        std::int16_t in;
        float out;
    } toFloat[] = {{32767, 1.0f}, {-32768, -1.0000305f}, {16384, 0.500015f}, {0, 0.0f}};
    for (const auto& c : toFloat)
    {
        float f = 9.0f;
        double d = 9.0;
        convert16_to_32(&c.in, &f, 1);
        convert16_to_64(&c.in, &d, 1);
        EXPECT_NEAR(f, c.out, 1e-6) << c.in;
        EXPECT_NEAR(d, c.out, 1e-6) << c.in;
    }

    // Truncation toward zero, no clipping: 1.5 wraps.
    const struct
    {
        float in;
        std::int16_t out;
    } toShort[] = {{1.0f, 32767}, {-0.99999f, -32766}, {1.5f, -16386}, {0.5f, 16383}, {-1.0f, -32767}};
    for (const auto& c : toShort)
    {
        std::int16_t s = 0;
        convert32_to_16(&c.in, &s, 1);
        EXPECT_EQ(s, c.out) << c.in;
        const double d = c.in;
        convert64_to_16(&d, &s, 1);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(SampleConversion, EightBitSamplesAreCentredOn128)
{
    const struct
    {
        std::int16_t in;
        std::uint8_t out;
    } to8[] = {{0, 128}, {32767, 255}, {-32768, 0}, {-1, 127}, {256, 129}};
    for (const auto& c : to8)
    {
        std::uint8_t b = 7;
        convert16_to_8(&c.in, &b, 1);
        EXPECT_EQ(b, c.out) << c.in;
    }
    const struct
    {
        std::uint8_t in;
        std::int16_t to16;
        float toFloat;
    } from8[] = {{0, -32768, -1.007874f}, {128, 0, 0.0f}, {255, 32512, 1.0f}, {192, 16384, 0.503937f}};
    for (const auto& c : from8)
    {
        std::int16_t s = 1;
        float f = 9.0f;
        convert8_to_16(&c.in, &s, 1);
        convert8_to_32(&c.in, &f, 1);
        EXPECT_EQ(s, c.to16) << int(c.in);
        EXPECT_NEAR(f, c.toFloat, 1e-6) << int(c.in);
    }
}

TEST(SampleConversion, DispatchersByBitsAndEmptyCounts)
{
    const std::int16_t source[3] = {32767, 0, -32768};
    std::uint8_t bytes[3] = {};
    convertFromShort(8, source, bytes, 3);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[2], 0);
    double doubles[3] = {};
    convertFromShort(64, source, doubles, 3);
    EXPECT_DOUBLE_EQ(doubles[0], 1.0);

    std::int16_t shorts[3] = {5, 5, 5};
    const float floats[3] = {0.5f, -0.5f, 0.0f};
    convertToShort(24, floats, shorts, 3); // no such size: nothing written
    EXPECT_EQ(shorts[0], 5);
    convertToShort(32, floats, shorts, 0); // no samples: nothing written
    EXPECT_EQ(shorts[0], 5);
    convertToShort(32, floats, shorts, 3);
    EXPECT_EQ(shorts[0], 16383);
    EXPECT_EQ(shorts[1], -16383);

    float f[2] = {7.0f, 7.0f};
    const double d[2] = {0.25, -2.0};
    convert64_to_32(d, f, 2);
    EXPECT_EQ(f[0], 0.25f);
    EXPECT_EQ(f[1], -2.0f);
}

TEST(SampleConversion, ClipAndRoundSingleValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double in;
        double clipDouble;
        std::int16_t clipShort;
        std::uint8_t clipByte;
    } clips[] = {
        {0.5, 0.5, 0, 0},           {1.5, 1.0, 1, 1},         {-1.5, -1.0, -1, 0},
        {40000.7, 1.0, 32767, 255}, {-12.9, -1.0, -12, 0},    {-40000.0, -1.0, -32768, 0},
        {200.9, 1.0, 200, 200},     {nan, -1.0, -32768, 0},
    };
    for (const auto& c : clips)
    {
        EXPECT_EQ(doclip_double(c.in), c.clipDouble) << c.in;
        EXPECT_EQ(doclip_float(c.in), static_cast<float>(c.clipDouble)) << c.in;
        EXPECT_EQ(doclip_short(c.in), c.clipShort) << c.in;
        EXPECT_EQ(doclip_uchar(c.in), c.clipByte) << c.in;
    }

    const struct
    {
        double in;
        int out;
    } rounds[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-0.5, -1}, {0.49, 0}, {-0.49, 0}, {7.0, 7}, {1e12, 2147483647}};
    for (const auto& c : rounds)
        EXPECT_EQ(round_int(c.in), c.out) << c.in;
}

TEST(SampleConversion, StereoInterleaveCountsFramesSplitCountsValues)
{
    const std::int16_t left[2] = {1, 3};
    const std::int16_t right[2] = {2, 4};
    std::int16_t both[4] = {};
    stereo_interl(left, right, both, 2);
    EXPECT_EQ(std::vector<std::int16_t>(both, both + 4), (std::vector<std::int16_t>{1, 2, 3, 4}));

    const float values[5] = {1, 2, 3, 4, 5};
    float l[3] = {0, 0, 9};
    float r[3] = {0, 0, 9};
    stereo_split(values, l, r, 5); // two frames
    EXPECT_EQ(std::vector<float>(l, l + 3), (std::vector<float>{1, 3, 9}));
    EXPECT_EQ(std::vector<float>(r, r + 3), (std::vector<float>{2, 4, 9}));

    std::uint8_t bytes[2] = {7, 7};
    const std::uint8_t a = 1, b = 2;
    stereo_interl(&a, &b, bytes, 0);
    EXPECT_EQ(bytes[0], 7);
}

TEST(RawBitDepthConverter, ConvertsThroughStereoFloat)
{
    const WAVEFORMATEX pcm16 = pcmFormat(WAVE_FORMAT_PCM, 2, 16);
    const WAVEFORMATEX float32 = pcmFormat(WAVE_FORMAT_IEEE_FLOAT, 2, 32);
    const WAVEFORMATEX mono16 = pcmFormat(WAVE_FORMAT_PCM, 1, 16);
    const WAVEFORMATEX mono8 = pcmFormat(WAVE_FORMAT_PCM, 1, 8);

    // 16-bit stereo to float stereo: 400 bytes become 800.
    std::vector<std::int16_t> samples(200);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(i % 2 == 0 ? 32767 : -16384);
    RawBitDepthConverter toFloat(&pcm16, &float32);
    int out = 0;
    BYTE* floats = toFloat.Resample(reinterpret_cast<BYTE*>(samples.data()), 400, &out);
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(out, 800);
    const auto* f = reinterpret_cast<const float*>(floats);
    EXPECT_FLOAT_EQ(f[0], 1.0f);
    EXPECT_FLOAT_EQ(f[1], -0.5f);
    EXPECT_EQ(toFloat.Resample(reinterpret_cast<BYTE*>(samples.data()), 400, nullptr), nullptr);

    // Float stereo to float stereo: the input itself.
    RawBitDepthConverter same(&float32, &float32);
    std::vector<float> input{0.25f, -0.25f, 0.5f, 0.5f};
    out = 0;
    EXPECT_EQ(same.Resample(reinterpret_cast<BYTE*>(input.data()), 16, &out), reinterpret_cast<BYTE*>(input.data()));
    EXPECT_EQ(out, 16);

    // Float stereo to 16-bit mono takes the mean of the channels.
    RawBitDepthConverter toMono(&float32, &mono16);
    const BYTE* mono = toMono.Resample(reinterpret_cast<BYTE*>(input.data()), 16, &out);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(out, 4);
    std::int16_t m[2];
    std::memcpy(m, mono, 4);
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[1], 16383);

    // 8-bit mono to 16-bit stereo goes to both channels.
    RawBitDepthConverter widen(&mono8, &pcm16);
    std::uint8_t bytes[2] = {255, 128};
    const BYTE* wide = widen.Resample(bytes, 2, &out);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(out, 8);
    std::int16_t w[4];
    std::memcpy(w, wide, 8);
    EXPECT_EQ(w[0], 32767);
    EXPECT_EQ(w[1], 32767);
    EXPECT_EQ(w[2], 0);

    // Formats the conversions do not handle give nothing rather than stale bytes.
    const WAVEFORMATEX surround = pcmFormat(WAVE_FORMAT_PCM, 6, 16);
    const WAVEFORMATEX odd = pcmFormat(WAVE_FORMAT_PCM, 2, 12);
    RawBitDepthConverter fromSurround(&surround, &pcm16);
    RawBitDepthConverter toOdd(&pcm16, &odd);
    out = 5;
    EXPECT_EQ(fromSurround.Resample(reinterpret_cast<BYTE*>(samples.data()), 120, &out), nullptr);
    EXPECT_EQ(toOdd.Resample(reinterpret_cast<BYTE*>(samples.data()), 400, &out), nullptr);
}
