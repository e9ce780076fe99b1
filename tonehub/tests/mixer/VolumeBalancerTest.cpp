#include "tonehub/mixer/VolumeBalancer.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
WAVEFORMATEX format16(DWORD rate, WORD channels = 2)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.wBitsPerSample = 16;
    f.nSamplesPerSec = rate;
    f.nBlockAlign = static_cast<WORD>(channels * 2);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// Music-like test audio: two tones and noise under a slow swell, so that the
// loudness windows spread over the histogram.
std::vector<std::int16_t> testAudio(int rate, int frames, double level)
{
    std::vector<std::int16_t> samples(static_cast<size_t>(frames) * 2);
    std::uint32_t seed = 12345;
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        const double swell = 0.55 + 0.45 * std::sin(2 * M_PI * 0.7 * t);
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.2;
        const double l = level * swell * (0.6 * std::sin(2 * M_PI * 440 * t) + 0.25 * std::sin(2 * M_PI * 3100 * t) + noise);
        const double r = level * swell * (0.5 * std::sin(2 * M_PI * 660 * t) + 0.3 * std::sin(2 * M_PI * 1250 * t) - noise);
        samples[2 * i] = static_cast<std::int16_t>(std::lround(l * 32767));
        samples[2 * i + 1] = static_cast<std::int16_t>(std::lround(r * 32767));
    }
    return samples;
}

std::vector<std::int16_t> sine(int rate, int frames, double hz, double level)
{
    std::vector<std::int16_t> samples(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] =
            static_cast<std::int16_t>(std::lround(level * 32767 * std::sin(2 * M_PI * hz * i / rate)));
    return samples;
}

// Title gain in dB as the track gain factor encodes it (factor = 10^((gain + 3) / 20)).
double titleGainOf(float factor)
{
    return 20.0 * std::log10(factor) - 3.0;
}

float trackGain(const std::vector<std::int16_t>& samples, DWORD rate, int pieceFrames)
{
    VolumeBalancer balancer;
    const WAVEFORMATEX f = format16(rate);
    EXPECT_EQ(balancer.Init(&f), 1);
    const int frames = static_cast<int>(samples.size() / 2);
    for (int at = 0; at < frames; at += pieceFrames)
        EXPECT_EQ(balancer.AddVolumeBalancerAudio(samples.data() + 2 * at, std::min(pieceFrames, frames - at)), 1);
    return balancer.GetTrackGain();
}

double parseGainTag(const std::string& text, const std::string& tag)
{
    const size_t at = text.find(tag + "=");
    if (at == std::string::npos)
        return std::nan("");
    return std::strtod(text.c_str() + at + tag.size() + 1, nullptr);
}

void writeRaw(const std::string& path, const std::vector<std::int16_t>& samples)
{
    pvtest::writeFile(path, std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
}
} // namespace

TEST(VolumeBalancer, TrackGainAgreesWithMetaflac)
{
    if (!pvtest::haveTool("flac") || !pvtest::haveTool("metaflac"))
        GTEST_SKIP() << "flac tools missing";
    pvtest::TempDir dir;
    for (const int rate : {44100, 48000, 22050})
    {
        const int frames = 30 * VolumeBalancer::kChunkFrames; // whole chunks
        const auto samples = testAudio(rate, frames, 0.7);
        const std::string raw = dir.file("a.raw");
        const std::string flac = dir.file("a" + std::to_string(rate) + ".flac");
        writeRaw(raw, samples);
        ASSERT_EQ(pvtest::run("flac -s -f --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 "
                              "--sample-rate=" + std::to_string(rate) + " -o '" + flac + "' '" + raw + "'"),
                  0);
        ASSERT_EQ(pvtest::run("metaflac --add-replay-gain '" + flac + "'"), 0);
        const double expected = parseGainTag(
            pvtest::capture("metaflac --show-tag=REPLAYGAIN_TRACK_GAIN '" + flac + "'"), "REPLAYGAIN_TRACK_GAIN");
        ASSERT_FALSE(std::isnan(expected));

        // Fed in pieces that do not line up with the chunks: the same result.
        const double ours = titleGainOf(trackGain(samples, rate, 4410));
        EXPECT_NEAR(ours, expected, 0.01 + 0.005) << rate << " Hz"; // metaflac prints two decimals
    }
}

TEST(VolumeBalancer, TrackGainAgreesWithVorbisgain)
{
    if (!pvtest::haveTool("oggenc") || !pvtest::haveTool("vorbisgain") || !pvtest::haveTool("oggdec"))
        GTEST_SKIP() << "vorbis tools missing";
    pvtest::TempDir dir;
    const int rate = 44100;
    const auto samples = testAudio(rate, 20 * VolumeBalancer::kChunkFrames, 0.5);
    const std::string raw = dir.file("b.raw");
    writeRaw(raw, samples);
    ASSERT_EQ(pvtest::run("oggenc -Q -q 8 -r -B 16 -C 2 -R 44100 --raw-endianness 0 -o '" + dir.file("b.ogg") + "' '" +
                          raw + "'"),
              0);
    ASSERT_EQ(pvtest::run("vorbisgain -q '" + dir.file("b.ogg") + "' >/dev/null 2>&1"), 0);
    const double expected = parseGainTag(pvtest::capture("vorbiscomment -l '" + dir.file("b.ogg") + "'"),
                                         "REPLAYGAIN_TRACK_GAIN");
    ASSERT_FALSE(std::isnan(expected));
    // The encoded file is lossy: compare with its decoded audio.
    ASSERT_EQ(pvtest::run("oggdec -Q -R -b 16 -e 0 -s 1 -o '" + dir.file("d.raw") + "' '" + dir.file("b.ogg") + "'"), 0);
    const std::string decoded = pvtest::readFile(dir.file("d.raw"));
    std::vector<std::int16_t> back(decoded.size() / 2);
    std::memcpy(back.data(), decoded.data(), back.size() * 2);
    EXPECT_NEAR(titleGainOf(trackGain(back, rate, 10000)), expected, 0.02);
}

TEST(VolumeBalancer, LoudQuietAndEmptyTracks)
{
    // A full-scale 1 kHz sine is loud: the factor turns it down.
    const float loud = trackGain(sine(44100, 5 * VolumeBalancer::kChunkFrames, 1000, 1.0), 44100, 10000);
    EXPECT_LT(loud, 1.0f);
    EXPECT_GT(loud, 0.0f);
    // A quieter copy gets a larger factor, by the level difference.
    const float quiet = trackGain(sine(44100, 5 * VolumeBalancer::kChunkFrames, 1000, 0.25), 44100, 10000);
    EXPECT_NEAR(20 * std::log10(quiet / loud), 12.04, 0.05);

    // Digital silence lies at the lowest step: beyond the 51 dB limit, so unity.
    EXPECT_EQ(trackGain(std::vector<std::int16_t>(2 * 30000, 0), 44100, 30000), 1.0f);

    VolumeBalancer balancer;
    const WAVEFORMATEX f = format16(44100);
    ASSERT_EQ(balancer.Init(&f), 1);
    EXPECT_EQ(balancer.GetTrackGain(), 1.0f); // nothing analysed
}

TEST(VolumeBalancer, APartialChunkBelongsToItsOwnTrack)
{
    VolumeBalancer balancer;
    const WAVEFORMATEX f = format16(44100);
    ASSERT_EQ(balancer.Init(&f), 1);
    const auto tone = sine(44100, 9999, 1000, 1.0);
    EXPECT_EQ(balancer.AddVolumeBalancerAudio(tone.data(), 9999), 1);
    const float first = balancer.GetTrackGain();
    EXPECT_LT(first, 1.0f) << "the 9999 frames short of a chunk are analysed";
    // The histogram moved on with the track: the next track starts empty.
    EXPECT_EQ(balancer.GetTrackGain(), 1.0f);
    // And the same audio again gives the same gain.
    EXPECT_EQ(balancer.AddVolumeBalancerAudio(tone.data(), 9999), 1);
    EXPECT_FLOAT_EQ(balancer.GetTrackGain(), first);
}

TEST(VolumeBalancer, UnsupportedRatesAreResampledTo44100)
{
    const float at48 = trackGain(testAudio(48000, 200000, 0.7), 48000, 10000);
    const float at96 = trackGain(testAudio(96000, 400000, 0.7), 96000, 10000);
    EXPECT_NEAR(titleGainOf(at96), titleGainOf(at48), 0.1);

    VolumeBalancer balancer;
    EXPECT_EQ(balancer.Init(nullptr), 0);
    const WAVEFORMATEX surround = format16(48000, 6);
    EXPECT_EQ(balancer.Init(&surround), 0);
    WAVEFORMATEX mono = format16(22050, 1);
    ASSERT_EQ(balancer.Init(&mono), 1);
    const auto tone = sine(22050, 30000, 1000, 1.0);
    std::vector<std::int16_t> left(30000);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = tone[2 * i];
    EXPECT_EQ(balancer.AddVolumeBalancerAudio(left.data(), 30000), 1);
    EXPECT_LT(balancer.GetTrackGain(), 1.0f);
}
