#include "tonehub/effects/CNoiseReductionInternal.h"
#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"

#include "support/DspTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
constexpr int kN = CNoiseReductionInternal::kFrameSize;

std::vector<float> noise(int frames, float level, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<float> d(0.0f, level);
    std::vector<float> v(2 * static_cast<size_t>(frames));
    for (float& x : v)
        x = d(gen);
    return v;
}

// Runs the first-generation form over the signal in blocks of the given sizes, cycling.
std::vector<float> runSet(CNoiseReductionInternal& nr, std::vector<float> frames, std::vector<int> sizes)
{
    const int total = static_cast<int>(frames.size() / 2);
    size_t next = 0;
    for (int pos = 0; pos < total;)
    {
        const int n = std::min(sizes[next++ % sizes.size()], total - pos);
        _tabuffer piece{frames.data() + 2 * pos, n};
        std::vector<_tabuffer*> set{&piece};
        nr.Process(set, 0.0f, 0.0f);
        pos += n;
    }
    return frames;
}

std::vector<float> constant(int frames, float value)
{
    return std::vector<float>(2 * static_cast<size_t>(frames), value);
}
} // namespace

TEST(CNoiseReductionInternal, WithoutPrintAudioComesOutUnchanged8192Late)
{
    CNoiseReductionInternal nr;
    EXPECT_EQ(nr.GetLatencySamples(), 8192);
    EXPECT_FALSE(nr.AddToNoisePrint(noise(4096, 0.1f, 1).data(), 4096));
    EXPECT_FALSE(nr.IsNoisePrintValid());

    const std::vector<float> in = noise(40000, 0.3f, 2);
    const std::vector<float> out = runSet(nr, in, {1000, 5000, 333, 4096, 8200});
    for (int i = 0; i < kN; ++i)
        ASSERT_EQ(out[2 * i], 0.0f) << i;
    for (int i = kN; i < 40000; ++i)
    {
        ASSERT_NEAR(out[2 * i], in[2 * (i - kN)], 1e-6f) << i;
        ASSERT_NEAR(out[2 * i + 1], in[2 * (i - kN) + 1], 1e-6f) << i;
    }
}

TEST(CNoiseReductionInternal, ShrinksEachBinByAmountTimesThePrint)
{
    // A steady DC level c: the unwindowed print holds c*N in bin 0; a windowed
    // frame holds c*N/2 there. Amount 0.25 takes c*N/4 off: half the level stays.
    const float c = 0.25f;
    const struct
    {
        double amount;
        float expected;
    } cases[] = {{0.0, c}, {0.25, c / 2}, {0.5, 0.0f}};
    for (const auto& k : cases)
    {
        CNoiseReductionInternal nr;
        ASSERT_TRUE(nr.AddToNoisePrint(constant(kN, c).data(), kN));
        EXPECT_TRUE(nr.IsNoisePrintValid());
        EXPECT_NEAR(nr.GetNoisePrint(0)[0], c * kN, 1e-2);
        nr.SetReductionAmount(k.amount);
        const std::vector<float> out = runSet(nr, constant(5 * kN, c), {4096});
        EXPECT_NEAR(out[2 * (4 * kN)], k.expected, 1e-4) << "amount " << k.amount;
        EXPECT_NEAR(out.back(), k.expected, 1e-4) << "amount " << k.amount;
    }
}

TEST(CNoiseReductionInternal, RemovesLearnedNoiseAndKeepsATone)
{
    const int rate = 44100;
    CNoiseReductionInternal nr;
    nr.SetReductionAmount(1.0);
    for (unsigned s = 0; s < 4; ++s)
        ASSERT_TRUE(nr.AddToNoisePrint(noise(kN, 0.02f, 10 + s).data(), kN));

    const int frames = 12 * kN;
    std::vector<float> noisy = noise(frames, 0.02f, 99);
    const std::vector<float> onlyNoise = runSet(nr, noisy, {4096});
    const double before = dsptest::rms(noisy, 0, 2 * kN, frames - kN);
    const double after = dsptest::rms(onlyNoise, 0, 3 * kN, frames);
    EXPECT_LT(after, before * 0.3);

    nr.ResetState();
    std::vector<float> tone = dsptest::stereoSine(1000.0, rate, frames, 0.5);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] += noisy[i];
    const std::vector<float> cleaned = runSet(nr, tone, {4096});
    const double toneIn = dsptest::rms(tone, 0, 2 * kN, frames - kN);
    const double toneOut = dsptest::rms(cleaned, 0, 3 * kN, frames);
    EXPECT_NEAR(toneOut / toneIn, 1.0, 0.05);

    // A cleared print passes the audio untouched again; a copied one applies.
    CNoiseReductionInternal copy;
    copy.SetReductionAmount(1.0);
    copy.CopyNoisePrint(&nr);
    EXPECT_TRUE(copy.IsNoisePrintValid());
    EXPECT_LT(dsptest::rms(runSet(copy, noisy, {4096}), 0, 3 * kN, frames), before * 0.3);
    nr.ResetNoisePrint();
    nr.ResetState();
    EXPECT_FALSE(nr.IsNoisePrintValid());
    const std::vector<float> passed = runSet(nr, noisy, {4096});
    for (int i = kN; i < frames; i += 997)
        EXPECT_NEAR(passed[2 * i], noisy[2 * (i - kN)], 1e-6f);
}

TEST(CNoiseReductionInternal, ProcessV2HandsBackWholeBlocksAfterTwoDropped)
{
    CNoiseReductionInternal nr;
    const std::vector<float> in = noise(30000, 0.2f, 5);
    InterlacedAudioBuffer buffer;
    std::vector<float> out;
    int fed = 0;
    for (int pos = 0; pos + 1000 <= 30000; pos += 1000)
    {
        buffer.Reset();
        buffer.AddSamples(in.data() + 2 * pos, 1000);
        nr.ProcessV2(&buffer);
        fed += 1000;
        const int got = buffer.GetNumSamples();
        if (fed < 3 * 4096)
        {
            EXPECT_EQ(got, 0) << "after " << fed;
        }
        EXPECT_EQ(got % 4096, 0);
        if (got > 0)
            out.insert(out.end(), buffer.GetInternalBuffer(), buffer.GetInternalBuffer() + 2 * got);
    }
    ASSERT_EQ(out.size(), 2u * 4096 * 5); // 30000 frames: 7 blocks, 2 dropped
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], in[i], 1e-6f) << i;

    // Inactive: the caller's frames stay where they are.
    nr.setActive(false);
    buffer.Reset();
    buffer.AddSamples(in.data(), 10);
    nr.ProcessV2(&buffer);
    EXPECT_EQ(buffer.GetNumSamples(), 10);
}
