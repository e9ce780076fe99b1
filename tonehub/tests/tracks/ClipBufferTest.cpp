#include "tonehub/mixer/BufferedResampler.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CopulaTimeStretch.h"
#include "tonehub/mixer/FormatConversion.h"
#include "tonehub/tempo/CEnvelope.h"

#include "TrackTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr DWORD kRate = 44100;
constexpr int kMixerFrames = 441; // one mixer buffer; a clip holds eight

WAVEFORMATEX floatFormat(DWORD rate)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    f.nChannels = 2;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 32;
    f.nBlockAlign = 8;
    f.nAvgBytesPerSec = rate * 8;
    return f;
}

std::vector<float> constant(int frames, float left, float right)
{
    std::vector<float> v(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        v[2 * static_cast<size_t>(i)] = left;
        v[2 * static_cast<size_t>(i) + 1] = right;
    }
    return v;
}

std::vector<float> sine(int frames, double hz, double rate, int offset = 0)
{
    std::vector<float> v(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        const float s = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * (i + offset) / rate));
        v[2 * static_cast<size_t>(i)] = s;
        v[2 * static_cast<size_t>(i) + 1] = s;
    }
    return v;
}

int add(CClipAudioBuffer& clip, const std::vector<float>& frames, DWORD rate = kRate)
{
    return clip.AddRawData(floatFormat(rate), reinterpret_cast<const char*>(frames.data()),
                           static_cast<int>(frames.size() / 2));
}

// Frames waiting in the clip's ring (not scaled by its rate).
int ringFrames(CClipAudioBuffer& clip)
{
    return clip.CAudioBuffer::GetNumReadableSamples();
}

// Frames of a read as one vector; empty for a null read.
std::vector<float> collect(TAudioBufferSet* set)
{
    std::vector<float> out;
    if (set == nullptr)
        return out;
    for (int i = 0; i < set->count; ++i)
        if (set->buffers[i] && set->buffers[i]->data)
            out.insert(out.end(), set->buffers[i]->data, set->buffers[i]->data + 2 * set->buffers[i]->frames);
    return out;
}

class ClipBuffers : public ::testing::Test
{
protected:
    ClipBuffers() : mixer(kRate, kMixerFrames), clip(0, 10000.0, kBufferSizeFrames, false)
    {
        clip.InitializeTimeVariables(0.0, 0.0, 10000.0, 1.0);
    }

    tracktest::TestMixer mixer;
    CClipAudioBuffer clip;
};
} // namespace

TEST_F(ClipBuffers, HoldsEightMixerBuffersAndReadsOneToOneAtRateOne)
{
    EXPECT_EQ(clip.GetMaxBufferSamples(), 8 * kMixerFrames);
    const std::vector<float> in = sine(1000, 440.0, kRate);
    EXPECT_EQ(add(clip, in), 1000);
    const std::vector<float> out = collect(clip.Read(300, 0));
    ASSERT_EQ(out.size(), 600u);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], in[i]) << i;
    EXPECT_EQ(ringFrames(clip), 700);
    EXPECT_FALSE(clip.IsTimeOrPitchStretching());
}

TEST_F(ClipBuffers, PlainRateChangesConsumeAndProduceByTheRate)
{
    struct Case
    {
        double rate;
        int asked, consumed;
    } cases[] = {
        {0.5, 256, 512}, // half rate: twice the source frames, resampled down
        {2.0, 256, 128},
    };
    for (const Case& c : cases)
    {
        CClipAudioBuffer clip(0, 10000.0, kBufferSizeFrames, false);
        clip.SetRate(c.rate);
        add(clip, sine(2000, 300.0, kRate));
        EXPECT_EQ(clip.GetNumReadableSamples(), static_cast<int>(2000 * c.rate));
        for (int block = 0; block < 3; ++block)
        {
            const int before = ringFrames(clip);
            const std::vector<float> out = collect(clip.Read(c.asked, 0));
            EXPECT_EQ(out.size(), 2u * c.asked) << c.rate;
            EXPECT_EQ(before - ringFrames(clip), c.consumed) << c.rate;
        }
        EXPECT_FALSE(clip.IsTimeOrPitchStretching());
    }
}

TEST_F(ClipBuffers, HalfRateWithPitchCorrectionStretchesToTwiceTheLength)
{
    clip.SetRatePitchCorrect(true);
    clip.SetRate(0.5);
    const std::vector<float> source = sine(60000, 440.0, kRate);
    size_t fed = 0; // floats handed to the clip
    long produced = 0;
    long consumedAtWarmUp = 0;
    long producedAtWarmUp = 0;
    const auto consumed = [&] { return static_cast<long>(fed / 2) - ringFrames(clip); };
    for (int block = 0; block < 100; ++block)
    {
        // Keep the ring topped up.
        while (clip.GetNumWritableSamples() >= 512 && fed + 2048 <= source.size())
        {
            std::vector<float> piece(source.begin() + static_cast<long>(fed),
                                     source.begin() + static_cast<long>(fed + 2048));
            const int stored = add(clip, piece);
            fed += 2 * static_cast<size_t>(stored);
            if (stored == 0)
                break;
        }
        if (TAudioBufferSet* set = clip.Read(256, 0))
        {
            EXPECT_EQ(collect(set).size(), 512u);
            produced += 256;
        }
        if (block == 30)
        {
            consumedAtWarmUp = consumed();
            producedAtWarmUp = produced;
        }
    }
    ASSERT_NE(clip.GetStretcher(), nullptr);
    EXPECT_DOUBLE_EQ(clip.GetLastStretchPercent(), 200.0);
    EXPECT_DOUBLE_EQ(clip.GetLastPitchPercent(), 100.0);
    EXPECT_GT(produced, 20000);
    const long consumedAfter = consumed() - consumedAtWarmUp;
    const long producedAfter = produced - producedAtWarmUp;
    const double ratio = static_cast<double>(consumedAfter) / producedAfter;
    // Every produced frame took two source frames (within the stretcher's buffering).
    EXPECT_NEAR(ratio, 2.0, 0.1);
}

TEST_F(ClipBuffers, StretcherSettingsFollowRateAndPitch)
{
    struct Case
    {
        double rate;
        bool correct;
        double semitones;
        double stretch, pitch;
    } cases[] = {
        {2.0, true, 0.0, 50.0, 100.0},
        {1.0, false, 12.0, 100.0, 200.0},
        {1.0, false, 0.1, 100.0, 100.0}, // within 1 %: no pitch change, still stretched
        {2.0, false, 12.0, 50.0, 100.0}, // the rate takes the pitch down again
    };
    for (const Case& c : cases)
    {
        CClipAudioBuffer clip(0, 10000.0, kBufferSizeFrames, false);
        clip.SetRatePitchCorrect(c.correct);
        clip.SetRate(c.rate);
        clip.SetPitchShift(c.semitones);
        add(clip, sine(3000, 300.0, kRate));
        clip.Read(64, 0);
        ASSERT_TRUE(clip.IsTimeOrPitchStretching()) << c.rate << " " << c.semitones;
        EXPECT_NEAR(clip.GetLastStretchPercent(), c.stretch, 1e-9);
        EXPECT_NEAR(clip.GetLastPitchPercent(), c.pitch, 1e-4);
        EXPECT_NEAR(clip.GetStretcher()->GetPitch(), c.pitch, 1e-4);
    }
}

TEST_F(ClipBuffers, StopReturnsTheStretcherAndAPitchChangeReachesARunningOne)
{
    clip.SetPitchShift(12.0);
    add(clip, sine(3000, 300.0, kRate));
    clip.Read(64, 0);
    ASSERT_TRUE(clip.IsTimeOrPitchStretching());
    clip.SetPitchShift(-12.0);
    EXPECT_NEAR(clip.GetStretcher()->GetPitch(), 50.0, 1e-4);
    mixer.SendNotification(kMixerStopped, nullptr);
    EXPECT_FALSE(clip.IsTimeOrPitchStretching());
    add(clip, sine(3000, 300.0, kRate));
    clip.Read(64, 0);
    EXPECT_TRUE(clip.IsTimeOrPitchStretching());
}

TEST_F(ClipBuffers, ATempoEventChangesTheRateWhereItStands)
{
    clip.TempoEventPush(1000, true, 80.0, false, 0.0);
    EXPECT_EQ(clip.NumTempoEvents(), 1);
    const std::vector<float> source = sine(20000, 300.0, kRate);
    size_t fed = 0;
    for (int block = 0; block < 60 && clip.NumTempoEvents() > 0; ++block)
    {
        while (fed + 882 <= source.size() && clip.GetNumWritableSamples() >= 441)
        {
            std::vector<float> piece(source.begin() + static_cast<long>(fed), source.begin() + static_cast<long>(fed + 882));
            fed += 2 * static_cast<size_t>(add(clip, piece));
        }
        clip.Read(256, 0);
    }
    EXPECT_EQ(clip.NumTempoEvents(), 0);
    EXPECT_DOUBLE_EQ(clip.GetRate(), 1.25);
    EXPECT_DOUBLE_EQ(clip.GetTempoTimeRatio(), 1.25);
    EXPECT_NEAR(clip.GetStretcher()->GetTempo(), 80.0, 1e-9);
    // Without pitch correction the pitch goes with the tempo.
    EXPECT_NEAR(clip.GetStretcher()->GetPitch(), 80.0, 1e-9);
}

TEST_F(ClipBuffers, WarpEventsFeedASecondStretcherFirst)
{
    clip.WarpEventPush(0, 50.0);
    EXPECT_EQ(clip.NumWarpEvents(), 1);
    const std::vector<float> source = sine(20000, 300.0, kRate);
    size_t fed = 0;
    for (int block = 0; block < 30; ++block)
    {
        while (fed + 882 <= source.size() && clip.GetNumWritableSamples() >= 441)
        {
            std::vector<float> piece(source.begin() + static_cast<long>(fed), source.begin() + static_cast<long>(fed + 882));
            fed += 2 * static_cast<size_t>(add(clip, piece));
        }
        clip.Read(256, 0);
    }
    ASSERT_NE(clip.GetWarpStretcher(), nullptr);
    EXPECT_EQ(clip.NumWarpEvents(), 0);
    EXPECT_DOUBLE_EQ(clip.GetWarpFactor(), 50.0);
    EXPECT_NEAR(clip.GetWarpStretcher()->GetTempo(), 50.0, 1e-9);
    // A reset puts everything back.
    clip.Reset(0);
    EXPECT_EQ(clip.GetWarpStretcher(), nullptr);
    EXPECT_DOUBLE_EQ(clip.GetWarpFactor(), 1.0);
    EXPECT_EQ(ringFrames(clip), 0);
}

TEST_F(ClipBuffers, FadesShapeTheGainAndNeverTurnItNegative)
{
    const double step = 1000.0 / kRate;
    struct Case
    {
        const char* name;
        double position, fadeIn, fadeOut;
        bool microIn;
        double t;        // ms of the frame looked at
        double expected; // its gain
    } cases[] = {
        {"fade-in quarter", 0.0, 100.0, 0.0, false, 25.0, 0.25},
        {"micro fade-in half", 0.0, 0.0, 0.0, true, 5.0, 0.5},
        {"micro fade-in over", 0.0, 0.0, 0.0, true, 12.0, 1.0},
        {"before the clip start", -40.0, 100.0, 0.0, false, -20.0, 0.0},
        {"fade-out at the end", 9900.0, 0.0, 200.0, false, 9950.0, 0.25},
        {"past the clip end", 9990.0, 0.0, 200.0, false, 10005.0, 0.0},
    };
    for (const Case& c : cases)
    {
        CClipAudioBuffer clip(0, 10000.0, kBufferSizeFrames, false);
        clip.InitializeTimeVariables(c.position, 0.0, 10000.0, 1.0);
        clip.SetFadeInMs(static_cast<float>(c.fadeIn));
        clip.SetFadeOutMs(static_cast<float>(c.fadeOut));
        clip.SetMicroFadeIn(c.microIn);
        add(clip, constant(3000, 1.0f, 1.0f));
        const std::vector<float> out = collect(clip.Read(3000, 0));
        ASSERT_EQ(out.size(), 6000u) << c.name;
        for (float s : out)
            ASSERT_GE(s, 0.0f) << c.name;
        const auto frame = static_cast<size_t>(std::lround((c.t - c.position) / step));
        EXPECT_NEAR(out[2 * frame], c.expected, 0.002) << c.name;
    }
}

TEST_F(ClipBuffers, VolumeAndPanEnvelopesAndNormalizeApply)
{
    clip.GetVolumeEnv()->Multiply(0.5);
    clip.SetNormalizeVolume(2.0);
    add(clip, constant(1000, 0.25f, 0.25f));
    std::vector<float> out = collect(clip.Read(400, 0));
    ASSERT_EQ(out.size(), 800u);
    EXPECT_NEAR(out[700], 0.25f, 1e-6);
    // Ignoring clip automation still applies the clip's own level.
    mixer.SetMixdownFlag(kMixdownIgnoreClipAutomation, true);
    out = collect(clip.Read(400, 0));
    EXPECT_NEAR(out[700], 0.5f, 1e-6);
    mixer.SetMixdownFlag(kMixdownIgnoreClipAutomation, false);
}

TEST_F(ClipBuffers, ChannelFlagsAndPhaseShapeStereoSources)
{
    struct Case
    {
        LONG channels;
        std::int32_t invert;
        float left, right;
    } cases[] = {
        {3, 0, 0.5f, -0.25f}, {1, 0, 0.5f, 0.5f}, {2, 0, -0.25f, -0.25f}, {3, 2, 0.5f, 0.25f}, {3, 3, -0.5f, 0.25f},
    };
    for (const Case& c : cases)
    {
        CClipAudioBuffer clip(0, 10000.0, kBufferSizeFrames, true);
        clip.SetChannelFlags(c.channels);
        clip.SetInvertPhase(c.invert);
        add(clip, constant(100, 0.5f, -0.25f));
        const std::vector<float> out = collect(clip.Read(100, 0));
        ASSERT_EQ(out.size(), 200u);
        EXPECT_FLOAT_EQ(out[10], c.left) << c.channels << "/" << c.invert;
        EXPECT_FLOAT_EQ(out[11], c.right) << c.channels << "/" << c.invert;
    }
}

TEST_F(ClipBuffers, DownsamplingFiltersOnlyBelowNinetyFivePercent)
{
    struct Case
    {
        DWORD sourceRate;
        bool filtered;
    } cases[] = {{48000, true}, {46000, false}};
    for (const Case& c : cases)
    {
        CClipAudioBuffer clip(0, 10000.0, kBufferSizeFrames, false);
        const std::vector<float> in = sine(1000, 21000.0, c.sourceRate);
        const int stored = add(clip, in, c.sourceRate);
        BufferedResampler plain;
        plain.AddSamples(in.data(), 1000, static_cast<double>(kRate) / c.sourceRate);
        ASSERT_EQ(stored, plain.NumSamplesAvailable());
        std::vector<float> expected(2 * static_cast<size_t>(stored));
        plain.ReadSamples(expected.data(), stored);
        const std::vector<float> out = collect(clip.Read(stored, 0));
        double difference = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
            difference = std::max(difference, static_cast<double>(std::fabs(out[i] - expected[i])));
        if (c.filtered)
            EXPECT_GT(difference, 0.05) << c.sourceRate;
        else
            EXPECT_EQ(difference, 0.0) << c.sourceRate;
    }
}

TEST_F(ClipBuffers, SixteenBitStereoReadsAsTheFormatConversionGivesForEveryValue)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = kRate * 4;
    // Every value once in whole runs of eight samples, then every value again
    // in a run whose last samples are converted one by one.
    for (const int chunk : {1000, 1001})
        for (int first = -32768; first < 32768; first += 2 * chunk)
        {
            std::vector<std::int16_t> samples(2 * static_cast<size_t>(chunk));
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<std::int16_t>(std::min(first + static_cast<int>(i), 32767));
            std::vector<float> expected(samples.size());
            ConvertFormatToFloats(samples.data(), chunk, &format, expected.data());
            ASSERT_EQ(clip.AddRawData(format, reinterpret_cast<const char*>(samples.data()), chunk), chunk);
            const std::vector<float> out = collect(clip.Read(chunk, 0));
            ASSERT_EQ(out.size(), expected.size());
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], expected[i]) << samples[i];
        }
}

TEST(ClipBufferFactory, TheSoundsGetRealClipBuffers)
{
    tracktest::TestMixer mixer(kRate, kMixerFrames);
    const ClipAudioBufferFactory previous = GetClipAudioBufferFactory();
    SetClipAudioBufferFactory(&CClipAudioBuffer::Create);
    std::unique_ptr<IClipAudioBuffer> clip(NewClipAudioBuffer(2048, 1000.0, 1, false));
    ASSERT_NE(clip, nullptr);
    EXPECT_NE(dynamic_cast<CClipAudioBuffer*>(clip->GetNode()), nullptr);
    EXPECT_EQ(clip->GetMaxBufferSamples(), 8 * kMixerFrames);
    EXPECT_EQ(clip->GetInternalFormat().nSamplesPerSec, kRate);
    SetClipAudioBufferFactory(previous);
}
