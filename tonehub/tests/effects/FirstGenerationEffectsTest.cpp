#include "tonehub/effects/CLowPass.h"
#include "tonehub/mixer/BufferType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
WAVEFORMATEX pcmFormat(WORD channels, WORD bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = 44100;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    return f;
}

_bufferType block(WAVEFORMATEX* format, void* data, size_t bytes)
{
    _bufferType b;
    b.format = format;
    b.data = data;
    b.byteLength = static_cast<DWORD>(bytes);
    return b;
}
} // namespace

TEST(FirstGenerationEffects, FilterArithmeticTable)
{
    WAVEFORMATEX s16 = pcmFormat(2, 16);
    struct Case
    {
        const char* name;
        std::vector<double> coefficients;
        std::vector<std::int16_t> in;
        std::vector<std::int16_t> expected;
    };
    const Case cases[] = {
        {"one tap of 1.0 passes through", {1.0}, {100, -200, 32767, -32768}, {100, -200, 32767, -32768}},
        {"gain clips at 16 bits", {2.0}, {20000, -20000, 10, -10}, {32767, -32768, 20, -20}},
        {"two taps average with the previous frame", {0.5, 0.5}, {100, 10, 300, 30}, {50, 5, 200, 20}},
        {"truncation toward zero", {0.5}, {3, -3, 1, -1}, {1, -1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        CFilter filter(static_cast<int>(c.coefficients.size()), 1);
        filter.SetCoefficients(static_cast<int>(c.coefficients.size()), c.coefficients.data(), 1);
        std::vector<std::int16_t> data = c.in;
        _bufferType in = block(&s16, data.data(), data.size() * 2);
        EXPECT_EQ(filter.Work(&in, nullptr), 1);
        EXPECT_EQ(data, c.expected) << c.name;
    }
}

TEST(FirstGenerationEffects, BlockBoundariesAndEightBitSamples)
{
    // A stereo 16-bit block of 8 bytes is two frames; a shorter output ends the work.
    WAVEFORMATEX s16 = pcmFormat(2, 16);
    const double one = 1.0;
    CFilter filter(1, 1);
    filter.SetCoefficients(1, &one, 1);
    std::vector<std::int16_t> src = {1, 2, 3, 4, 5, 6};
    std::vector<std::int16_t> dst(6, 77);
    _bufferType in = block(&s16, src.data(), 8);
    _bufferType out = block(&s16, dst.data(), 12);
    filter.Work(&in, &out);
    EXPECT_EQ(dst, (std::vector<std::int16_t>{1, 2, 3, 4, 77, 77}));
    out.byteLength = 4;
    in.byteLength = 12;
    std::fill(dst.begin(), dst.end(), 77);
    filter.Work(&in, &out);
    EXPECT_EQ(dst, (std::vector<std::int16_t>{1, 2, 77, 77, 77, 77}));

    // 8-bit samples go through the 16-bit scale and back.
    WAVEFORMATEX u8 = pcmFormat(1, 8);
    CFilter mono(1, 0);
    const double half = 0.5;
    mono.SetCoefficients(1, &half, 0);
    std::vector<unsigned char> bytes = {128, 255, 0, 200};
    _bufferType b8 = block(&u8, bytes.data(), bytes.size());
    mono.Work(&b8, nullptr);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{128, 191, 64, 164}));
    const double big = 4.0;
    mono.SetCoefficients(1, &big, 0);
    bytes = {255, 0, 129};
    b8 = block(&u8, bytes.data(), bytes.size());
    mono.Work(&b8, nullptr);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{255, 0, 132}));
}

TEST(FirstGenerationEffects, FilterWithoutCoefficientsPassesTheBlockThrough)
{
    WAVEFORMATEX s16 = pcmFormat(1, 16);
    CFilter empty(8, 0);
    std::vector<std::int16_t> src = {5, -6, 7};
    std::vector<std::int16_t> dst(3, 0);
    _bufferType in = block(&s16, src.data(), 6);
    _bufferType out = block(&s16, dst.data(), 6);
    EXPECT_EQ(empty.Work(&in, &out), 1);
    EXPECT_EQ(dst, src);
    EXPECT_EQ(empty.Work(&in, nullptr), 1);
    EXPECT_EQ(src, (std::vector<std::int16_t>{5, -6, 7}));
}

TEST(FirstGenerationEffects, LowPassDesignCopyAndHistories)
{
    CLowPass lp(32, 1, 44100, 2000);
    EXPECT_EQ(lp.Type(), kEffectTypeLowPass);
    const double wc = 2.0 * M_PI * 2000.0 / 44100.0;
    ASSERT_NE(lp.GetCoefficients(), nullptr);
    EXPECT_DOUBLE_EQ(lp.GetCoefficients()[16], wc / M_PI); // centre tap of an even length
    double dc = 0.0;
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_TRUE(std::isfinite(lp.GetCoefficients()[i]));
        dc += lp.GetCoefficients()[i];
    }
    EXPECT_NEAR(dc, 1.0, 0.05); // the window is not normalised: near unity at DC

    // A DC block settles at its level; Nyquist is removed.
    WAVEFORMATEX s16 = pcmFormat(2, 16);
    std::vector<std::int16_t> dcBlock(2 * 200, 10000);
    _bufferType b = block(&s16, dcBlock.data(), dcBlock.size() * 2);
    lp.Work(&b, nullptr);
    EXPECT_NEAR(dcBlock[2 * 199], 10000 * dc, 1.0);
    lp.Flush();
    std::vector<std::int16_t> nyquist(2 * 200);
    for (size_t i = 0; i < nyquist.size(); ++i)
        nyquist[i] = (i / 2) % 2 ? 10000 : -10000;
    b.data = nyquist.data();
    lp.Work(&b, nullptr);
    EXPECT_LT(std::abs(nyquist[2 * 199]), 200);

    // The copy of a low-pass is a plain filter with the same coefficients.
    std::unique_ptr<CEffect> copy(lp.Copy());
    auto* filter = dynamic_cast<CFilter*>(copy.get());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(dynamic_cast<CLowPass*>(copy.get()), nullptr);
    EXPECT_EQ(filter->Type(), kEffectTypeFilter);
    EXPECT_EQ(std::memcmp(filter->GetCoefficients(), lp.GetCoefficients(), 32 * sizeof(double)), 0);

    // Mono after stereo drops the right history; Flush then clears the left one.
    const double c[2] = {0.5, 0.5};
    lp.SetCoefficients(2, c, 0);
    EXPECT_FALSE(lp.HasRightHistory());
    WAVEFORMATEX m16 = pcmFormat(1, 16);
    std::vector<std::int16_t> mono = {1000, 1000};
    b = block(&m16, mono.data(), 4);
    lp.Work(&b, nullptr);
    EXPECT_EQ(lp.GetLeftHistory()[0], 1000);
    lp.Flush();
    EXPECT_EQ(lp.GetLeftHistory()[0], 0);
    EXPECT_EQ(lp.GetLeftHistory()[1], 0);

    CEffect base;
    EXPECT_EQ(base.LengthChange(123), 123);
    EXPECT_EQ(base.NumSamplesChanged(-4), -4);
    EXPECT_EQ(base.Work(nullptr, nullptr, 0), 1);
}
