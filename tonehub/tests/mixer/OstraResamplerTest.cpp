#include "tonehub/mixer/OstraResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Linear interpolation of the sequence {0, x0, x1, ...} at position p: the
// converter's output runs one input sample behind its input.
double laggedReference(const std::vector<float>& x, double p)
{
    const auto at = [&](long i) { return i <= 0 ? 0.0 : static_cast<double>(x[static_cast<size_t>(i - 1)]); };
    const long i = static_cast<long>(std::floor(p));
    return at(i) + (at(i + 1) - at(i)) * (p - i);
}
} // namespace

TEST(OstraResampler, TenBlocksOf441Give4800FramesWithoutSeams)
{
    const int in = 441, out = 480, blocks = 10;
    std::vector<float> left(in * blocks), right(in * blocks);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = static_cast<float>(std::sin(i * 2.0 * M_PI * 440.0 / 44100.0));
        right[i] = static_cast<float>(std::cos(i * 2.0 * M_PI * 1000.0 / 44100.0));
    }

    OstraResampler r;
    std::vector<float> produced;
    for (int b = 0; b < blocks; ++b)
    {
        std::vector<float> block(2 * in), result(2 * out);
        for (int i = 0; i < in; ++i)
        {
            block[2 * i] = left[b * in + i];
            block[2 * i + 1] = right[b * in + i];
        }
        r.ResampleENGINE_TYPEStereo(block.data(), in, result.data(), out);
        produced.insert(produced.end(), result.begin(), result.end());
    }
    ASSERT_EQ(produced.size() / 2, 4800u);

    // Every frame, the seams between blocks included, equals one continuous
    // interpolation of the whole signal.
    const double step = static_cast<double>(in) / out;
    for (size_t k = 0; k < 4800; ++k)
    {
        EXPECT_NEAR(produced[2 * k], laggedReference(left, k * step), 1e-5) << "frame " << k;
        EXPECT_NEAR(produced[2 * k + 1], laggedReference(right, k * step), 1e-5) << "frame " << k;
    }
}

TEST(OstraResampler, LinearEdgeCases)
{
    // n = m: the input delayed by one sample.
    {
        OstraResampler r;
        const float first[4] = {1, 2, 3, 4}, second[4] = {5, 6, 7, 8};
        float out[4];
        r.ResampleENGINE_TYPEMono(first, 4, out, 4);
        EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0, 1, 2, 3}));
        r.ResampleENGINE_TYPEMono(second, 4, out, 4);
        EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{4, 5, 6, 7}));

        // After Reset the first output is the stored last sample, 0.
        r.Reset();
        r.ResampleENGINE_TYPEMono(second, 4, out, 4);
        EXPECT_EQ(out[0], 0.0f);
    }
    // n = 0: silence for m frames and nothing after them.
    {
        OstraResampler r;
        float out[6] = {9, 9, 9, 9, 9, 9};
        r.ResampleENGINE_TYPEMono(nullptr, 0, out, 4);
        EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{0, 0, 0, 0, 9, 9}));
    }
    // m = 0: nothing written and the state is kept.
    {
        OstraResampler r;
        const float in[2] = {3, 5};
        float out[2] = {9, 9};
        r.ResampleENGINE_TYPEMono(in, 2, out, 2);
        float untouched[2] = {9, 9};
        r.ResampleENGINE_TYPEMono(in, 2, untouched, 0);
        EXPECT_EQ(untouched[0], 9.0f);
        const float next[2] = {7, 8};
        r.ResampleENGINE_TYPEMono(next, 2, out, 2);
        EXPECT_EQ(out[0], 5.0f); // continues from the first call's last sample
    }
}

TEST(OstraResampler, CubicWithEqualLengthsReproducesTheInput)
{
    OstraResampler r;
    for (int block = 0; block < 3; ++block)
    {
        std::vector<float> in(2 * 16), out(2 * 16);
        for (int i = 0; i < 16; ++i)
        {
            in[2 * i] = static_cast<float>(std::sin((block * 16 + i) * 0.3));
            in[2 * i + 1] = static_cast<float>(i * i) - 3.0f;
        }
        r.SplineResampleENGINE_TYPEStereo(in.data(), 16, out.data(), 16);
        for (int i = 0; i < 32; ++i)
            EXPECT_NEAR(out[i], in[i], 1e-4) << "block " << block << " sample " << i;
    }
}

TEST(OstraResampler, CubicFollowsASmoothSignalAcrossBlocksAndShortBlocks)
{
    // Upsampling a slow sine 3:4 in blocks lands on the continuous curve.
    OstraResampler r;
    const int n = 48, m = 64;
    long inPos = 0;
    double worst = 0.0;
    for (int block = 0; block < 8; ++block)
    {
        std::vector<float> in(2 * n), out(2 * m);
        for (int i = 0; i < n; ++i)
            in[2 * i] = in[2 * i + 1] = static_cast<float>(std::sin((inPos + i) * 0.05));
        r.SplineResampleENGINE_TYPEStereo(in.data(), n, out.data(), m);
        if (block > 0) // the first block starts from a zero history
            for (int k = 0; k < m; ++k)
            {
                const double pos = inPos - 1 + (k + 1) * static_cast<double>(n) / m;
                worst = std::max(worst, std::fabs(out[2 * k] - std::sin(pos * 0.05)));
            }
        inPos += n;
    }
    EXPECT_LT(worst, 1e-4);

    // Blocks shorter than the four-point window stay inside their data.
    std::vector<float> tiny = {1, -1, 2, -2};
    std::vector<float> out(2 * 5, 99.0f);
    r.SplineResampleENGINE_TYPEStereo(tiny.data(), 2, out.data(), 5);
    for (float v : out)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(out[8], 2.0f);
    EXPECT_EQ(out[9], -2.0f);
}
