#include "tonehub/mixer/FormatConversion.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
WAVEFORMATEX makeFormat(WORD tag, WORD channels, WORD bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.nChannels = channels;
    f.nSamplesPerSec = 44100;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
    return f;
}

std::vector<unsigned char> toFormat(const std::vector<float>& stereo, const WAVEFORMATEX& f)
{
    const int frames = static_cast<int>(stereo.size() / 2);
    std::vector<unsigned char> out(static_cast<size_t>(frames) * f.nBlockAlign, 0xCD);
    ConvertFloatsToFormat(stereo.data(), frames, &f, out.data());
    return out;
}

std::string hex(const std::vector<unsigned char>& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (unsigned char b : bytes)
    {
        if (!s.empty())
            s += ' ';
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

struct OutputCase
{
    const char* name;
    WORD tag;
    WORD channels;
    WORD bits;
    std::vector<float> input; // interleaved stereo
    const char* expected;     // bytes
};
} // namespace

TEST(FormatConversion, OutputSamplesTable)
{
    const float nan = std::nanf("");
    const std::vector<OutputCase> cases = {
        {"16-bit full scale and truncation", 1, 2, 16, {1.0f, -1.0f, 1.5f, 0.5f, -0.5f, 0.0f},
         "FF 7F 00 80 FF 7F FF 3F 00 C0 00 00"},
        {"8-bit", 1, 2, 8, {0.0f, 1.0f, -1.0f, -0.5f}, "80 FF 00 40"},
        {"24-bit", 1, 2, 24, {1.0f, -1.0f}, "FF FF 7F 00 00 80"},
        {"mono 16-bit averages", 1, 1, 16, {1.0f, 0.0f}, "FF 3F"},
        {"NaN clamps to -1", 1, 2, 16, {nan, 0.0f}, "00 80 00 00"},
        {"32-bit integer", 1, 2, 32, {1.0f, -1.0f}, "FF FF FF 7F 00 00 00 80"},
        {"64-bit integer saturates at full scale", 1, 2, 64, {1.0f, -1.0f},
         "FF FF FF FF FF FF FF 7F 00 00 00 00 00 00 00 80"},
        {"three channels write nothing", 1, 3, 16, {1.0f, 1.0f}, "CD CD CD CD CD CD"},
        {"12-bit writes nothing", 1, 2, 12, {1.0f, 1.0f}, "CD CD CD"},
        {"32-bit with an unknown tag writes nothing", 2, 2, 32, {1.0f, 1.0f},
         "CD CD CD CD CD CD CD CD"},
    };
    for (const OutputCase& c : cases)
    {
        const WAVEFORMATEX f = makeFormat(c.tag, c.channels, c.bits);
        // Sized to the expected bytes so that writes past them would show.
        std::vector<unsigned char> out((std::strlen(c.expected) + 1) / 3, 0xCD);
        ConvertFloatsToFormat(c.input.data(), static_cast<int>(c.input.size() / 2), &f, out.data());
        EXPECT_EQ(hex(out), c.expected) << c.name;
    }
}

TEST(FormatConversion, FloatFormatsKeepValuesBeyondFullScale)
{
    const std::vector<float> in = {1.5f, -2.25f, 0.125f, -0.5f};
    const WAVEFORMATEX f32 = makeFormat(WAVE_FORMAT_IEEE_FLOAT, 2, 32);
    const auto b32 = toFormat(in, f32);
    EXPECT_EQ(std::memcmp(b32.data(), in.data(), b32.size()), 0);

    // 64-bit float blocks hold real doubles.
    const WAVEFORMATEX f64 = makeFormat(WAVE_FORMAT_IEEE_FLOAT, 2, 64);
    const auto b64 = toFormat(in, f64);
    ASSERT_EQ(b64.size(), 32u);
    double d[4];
    std::memcpy(d, b64.data(), sizeof(d));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d[i], static_cast<double>(in[i]));

    std::vector<float> back(4, 0.0f);
    ConvertFormatToFloats(b64.data(), 2, &f64, back.data());
    EXPECT_EQ(back, in);
}

TEST(FormatConversion, InputFullScaleMapsToUnity)
{
    struct InputCase
    {
        const char* name;
        WORD bits;
        std::vector<unsigned char> bytes; // mono samples
        std::vector<float> expected;
    };
    const std::vector<InputCase> cases = {
        {"16-bit", 16, {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00}, {-1.0f, 1.0f, 0.0f}},
        {"8-bit", 8, {0x00, 0xFF, 0x80}, {-1.0f, 1.0f, 0.0f}},
        {"24-bit", 24, {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x40}, {-1.0f, 1.0f, 0.5f}},
        {"32-bit", 32, {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F}, {-1.0f, 1.0f}},
        {"64-bit", 64, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, {-1.0f, 1.0f}},
    };
    for (const InputCase& c : cases)
    {
        const WAVEFORMATEX f = makeFormat(WAVE_FORMAT_PCM, 1, c.bits);
        std::vector<float> out(c.expected.size() * 2, 99.0f);
        ConvertFormatToFloats(c.bytes.data(), static_cast<int>(c.expected.size()), &f, out.data());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_FLOAT_EQ(out[2 * i], c.expected[i]) << c.name << " frame " << i;
            EXPECT_FLOAT_EQ(out[2 * i + 1], c.expected[i]) << c.name << " frame " << i;
        }
    }

    const WAVEFORMATEX three = makeFormat(WAVE_FORMAT_PCM, 3, 16);
    const unsigned char bytes[6] = {0, 0x80, 0, 0x80, 0, 0x80};
    float untouched[2] = {7.0f, 7.0f};
    ConvertFormatToFloats(bytes, 1, &three, untouched);
    EXPECT_EQ(untouched[0], 7.0f);
    EXPECT_EQ(untouched[1], 7.0f);
}

// The same WAV decoded by ffmpeg and by our conversion, for every sample
// format ffmpeg writes (24- and 32-bit integer files carry extensible headers).
namespace
{
struct Wav
{
    std::vector<unsigned char> fmt;
    std::vector<unsigned char> data;
};

Wav parseWav(const std::string& bytes)
{
    Wav wav;
    size_t pos = 12;
    while (pos + 8 <= bytes.size())
    {
        const std::string id = bytes.substr(pos, 4);
        std::uint32_t size;
        std::memcpy(&size, bytes.data() + pos + 4, 4);
        const size_t start = pos + 8;
        const size_t end = std::min(bytes.size(), start + size);
        std::vector<unsigned char> chunk(bytes.begin() + static_cast<long>(start), bytes.begin() + static_cast<long>(end));
        if (id == "fmt ")
            wav.fmt = chunk;
        else if (id == "data")
            wav.data = chunk;
        pos = start + size + (size & 1);
    }
    return wav;
}

std::vector<float> readFloats(const std::string& path)
{
    const std::string raw = pvtest::readFile(path);
    std::vector<float> v(raw.size() / 4);
    std::memcpy(v.data(), raw.data(), v.size() * 4);
    return v;
}

// Our scale is 1/(2^(b-1) - 1) above zero, ffmpeg's 1/2^(b-1): allow that
// difference and one float rounding step.
double tolerance(double reference, int bits)
{
    const double p = std::ldexp(1.0, bits - 1);
    return std::fabs(reference) / (p - 1.0) + 1.2e-7;
}
} // namespace

TEST(FormatConversion, MatchesFfmpegDecodeOfTheSameWav)
{
    if (!pvtest::haveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg not installed";
    pvtest::TempDir dir;
    struct Codec
    {
        const char* name;
        int bits;
        WORD expectedTag;
    };
    const Codec codecs[] = {{"pcm_u8", 8, 1},      {"pcm_s16le", 16, 1}, {"pcm_s24le", 24, 0xFFFE},
                            {"pcm_s32le", 32, 0xFFFE}, {"pcm_f32le", 32, 0xFFFE}, {"pcm_f64le", 64, 0xFFFE}};
    for (const Codec& c : codecs)
    {
        for (int channels : {1, 2})
        {
            const std::string wavPath = dir.file(std::string(c.name) + std::to_string(channels) + ".wav");
            const std::string rawPath = wavPath + ".f32";
            // Full-scale peaks of both signs, a sweep between them.
            const std::string src = "aevalsrc='0.999*sin(2*PI*997*t)|-sin(2*PI*331*t)':s=44100:d=0.05";
            ASSERT_EQ(pvtest::run("ffmpeg -v error -y -f lavfi -i \"" + src + "\" -ac " + std::to_string(channels) +
                                  " -c:a " + c.name + " '" + wavPath + "'"),
                      0);
            ASSERT_EQ(pvtest::run("ffmpeg -v error -y -i '" + wavPath + "' -f f32le '" + rawPath + "'"), 0);

            const Wav wav = parseWav(pvtest::readFile(wavPath));
            ASSERT_GE(wav.fmt.size(), 16u) << c.name;
            std::vector<unsigned char> fmtBytes(wav.fmt);
            fmtBytes.resize(std::max<size_t>(fmtBytes.size(), sizeof(WAVEFORMATEX)), 0);
            const auto* f = reinterpret_cast<const WAVEFORMATEX*>(fmtBytes.data());
            EXPECT_EQ(f->wFormatTag, c.expectedTag) << c.name;
            EXPECT_EQ(f->wBitsPerSample, c.bits) << c.name;

            const int frames = static_cast<int>(wav.data.size() / f->nBlockAlign);
            // ffmpeg decodes in the file's channel count; a mono sample belongs to both sides.
            const std::vector<float> decoded = readFloats(rawPath);
            ASSERT_EQ(decoded.size(), static_cast<size_t>(frames * channels)) << c.name;
            std::vector<float> reference(static_cast<size_t>(frames) * 2);
            for (int i = 0; i < frames * 2; ++i)
                reference[static_cast<size_t>(i)] = decoded[static_cast<size_t>(channels == 2 ? i : i / 2)];
            std::vector<float> ours(reference.size(), 0.0f);
            ConvertFormatToFloats(wav.data.data(), frames, f, ours.data());
            const bool isFloat = std::string(c.name).find("_f") != std::string::npos;
            for (size_t i = 0; i < ours.size(); ++i)
            {
                const double allowed = isFloat ? 0.0 : tolerance(reference[i], c.bits);
                const double diff = std::fabs(static_cast<double>(ours[i]) - reference[i]);
                ASSERT_LE(diff, allowed) << c.name << " channels " << channels << " sample " << i;
            }
        }
    }
}

TEST(FormatConversion, OutputDecodesBackThroughFfmpeg)
{
    if (!pvtest::haveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg not installed";
    pvtest::TempDir dir;
    std::vector<float> signal(2 * 2000);
    for (size_t i = 0; i < signal.size() / 2; ++i)
    {
        signal[2 * i] = static_cast<float>(std::sin(i * 0.05));
        signal[2 * i + 1] = -static_cast<float>(std::cos(i * 0.031));
    }
    signal[0] = 1.0f;
    signal[1] = -1.0f;
    struct Target
    {
        const char* rawFormat;
        WORD tag;
        WORD bits;
    };
    const Target targets[] = {{"u8", 1, 8},    {"s16le", 1, 16}, {"s24le", 1, 24},
                              {"s32le", 1, 32}, {"f32le", 3, 32}, {"f64le", 3, 64}};
    for (const Target& t : targets)
    {
        const WAVEFORMATEX f = makeFormat(t.tag, 2, t.bits);
        const auto bytes = toFormat(signal, f);
        const std::string raw = dir.file(std::string("out.") + t.rawFormat);
        pvtest::writeFile(raw, std::string(bytes.begin(), bytes.end()));
        const std::string decoded = raw + ".f32";
        ASSERT_EQ(pvtest::run(std::string("ffmpeg -v error -y -f ") + t.rawFormat + " -ar 44100 -ac 2 -i '" + raw +
                              "' -f f32le '" + decoded + "'"),
                  0);
        const std::vector<float> back = readFloats(decoded);
        ASSERT_EQ(back.size(), signal.size()) << t.rawFormat;
        const double step = t.tag == 3 ? 0.0 : 2.0 / std::ldexp(1.0, t.bits - 1);
        for (size_t i = 0; i < signal.size(); ++i)
            ASSERT_NEAR(back[i], signal[i], step + 1.2e-7) << t.rawFormat << " sample " << i;
    }
}
