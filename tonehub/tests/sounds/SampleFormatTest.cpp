// Sample format helpers: validation, peak levels, planar copies and the
// converting, mixing copy between PCM formats.
#include "tonehub/sounds/SampleFormat.h"

#include "support/WaveFormats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using enginetest::waveFormat;

TEST(SampleFormat, ValidateFormat)
{
    WAVEFORMATEX f = waveFormat(1, 2, 48000, 24);
    f.nBlockAlign = 99;
    EXPECT_EQ(ValidateFormat(&f, 1), 1);
    EXPECT_EQ(f.nBlockAlign, 6);
    EXPECT_EQ(f.nAvgBytesPerSec, 288000u);
    WAVEFORMATEX floating = waveFormat(3, 2, 48000, 32);
    EXPECT_EQ(ValidateFormat(&floating, 1), 1);
    WAVEFORMATEX twelve = waveFormat(1, 2, 48000, 12);
    EXPECT_EQ(ValidateFormat(&twelve, 1), 0);
    WAVEFORMATEX three = waveFormat(1, 3, 48000, 16);
    EXPECT_EQ(ValidateFormat(&three, 1), 0);
    WAVEFORMATEX still = waveFormat(1, 2, 0, 16);
    EXPECT_EQ(ValidateFormat(&still, 1), 0);
    EXPECT_EQ(ValidateFormat(nullptr, 1), 0);
    WAVEFORMATEX pcm = waveFormat(1, 2, 44100, 16);
    EXPECT_EQ(ValidateFormat(&pcm, 3), 0);
}

TEST(SampleFormat, MaxSampleLevels)
{
    WAVEFORMATEX mono8 = waveFormat(1, 1, 8000, 8);
    unsigned char bytes8[] = {128, 0, 200};
    LONG left = 0;
    LONG right = 0;
    GetMaxSample(reinterpret_cast<char*>(bytes8), reinterpret_cast<char*>(bytes8) + 3, &mono8, left, right);
    EXPECT_EQ(left, 32768);
    EXPECT_EQ(right, left);

    WAVEFORMATEX stereo16 = waveFormat(1, 2, 8000, 16);
    std::int16_t samples[] = {100, -2000, -300, 40};
    left = 50;
    right = 5000; // kept: the values are only raised
    GetMaxSample(reinterpret_cast<char*>(samples), reinterpret_cast<char*>(samples + 4), &stereo16, left, right);
    EXPECT_EQ(left, 300);
    EXPECT_EQ(right, 5000);

    WAVEFORMATEX floats = waveFormat(3, 1, 8000, 32);
    float f[] = {0.5f, -0.75f};
    left = right = 0;
    GetMaxSample(reinterpret_cast<char*>(f), reinterpret_cast<char*>(f + 2), &floats, left, right);
    EXPECT_EQ(left, static_cast<LONG>(0.75 * 32767));

    WAVEFORMATEX s24 = waveFormat(1, 1, 8000, 24);
    unsigned char b24[] = {0xFF, 0x34, 0x92}; // top byte -110, middle 0x34
    left = right = 0;
    GetMaxSample(reinterpret_cast<char*>(b24), reinterpret_cast<char*>(b24 + 3), &s24, left, right);
    EXPECT_EQ(left, -(256 * -110 + 0x34));
}

TEST(SampleFormat, PlanarCopies)
{
    WAVEFORMATEX f = waveFormat(1, 2, 44100, 16);
    std::vector<std::int16_t> interleaved(2000);
    for (size_t i = 0; i < interleaved.size(); ++i)
        interleaved[i] = static_cast<std::int16_t>(i % 2 == 0 ? i : -static_cast<int>(i));
    _bufferType* block =
        CopyToNewBuffer(&f, reinterpret_cast<char*>(interleaved.data()), 4000, kPrecisionFloatPlanes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->frameCount, 1000u);
    EXPECT_EQ(block->planeByteLength, 4000);
    EXPECT_EQ(block->format->wBitsPerSample, 32);
    EXPECT_EQ(block->format->nBlockAlign, 4);
    const float* left = static_cast<const float*>(block->data);
    const float* right = static_cast<const float*>(block->secondData);
    EXPECT_EQ(left[10], 20.0f);
    EXPECT_EQ(right[10], -21.0f);

    _bufferType* copy = CopyToNewBuffer(block);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->data, block->data);
    EXPECT_EQ(std::memcmp(copy->data, block->data, block->byteLength), 0);
    EXPECT_EQ(copy->format, block->format);
    DeleteBufferPtr(copy);
    DeleteBufferPtr(block);
    EXPECT_EQ(block, nullptr);
    _bufferType* none = nullptr;
    DeleteBufferPtr(none);

    WAVEFORMATEX mono8 = waveFormat(1, 1, 8000, 8);
    unsigned char bytes8[] = {0, 128, 255};
    _bufferType* ints = CopyToNewBuffer(&mono8, reinterpret_cast<char*>(bytes8), 3, kPrecisionInt16Planes);
    ASSERT_NE(ints, nullptr);
    const auto* plane = static_cast<const std::int16_t*>(ints->data);
    EXPECT_EQ(plane[0], -32768);
    EXPECT_EQ(plane[1], 0);
    EXPECT_EQ(plane[2], 127 * 256);
    EXPECT_EQ(ints->secondData, nullptr);
    DeleteBufferPtr(ints);
}

TEST(SampleFormat, ConvertAndMix)
{
    WAVEFORMATEX source = waveFormat(1, 1, 44100, 16);
    WAVEFORMATEX half = waveFormat(1, 1, 22050, 16);
    std::vector<std::int16_t> in(100, 1000);
    std::vector<std::int16_t> out(100, 0);
    const int bytes = ConvertAndMixPCM(reinterpret_cast<unsigned char*>(in.data()), 200, &source, out.data(), 200, &half);
    // One target frame for every two source frames.
    EXPECT_GE(bytes / 2, 49);
    EXPECT_LE(bytes / 2, 50);
    EXPECT_EQ(out[10], 1000);

    WAVEFORMATEX stereo = waveFormat(1, 2, 44100, 16);
    std::vector<std::int16_t> pairs(200, 0);
    ConvertAndMixPCM(reinterpret_cast<unsigned char*>(in.data()), 200, &source, pairs.data(), 400, &stereo);
    EXPECT_EQ(pairs[20], 1000);
    EXPECT_EQ(pairs[21], 1000);

    // Saturation: full scale added to 30000.
    std::vector<std::int16_t> loud(10, 32767);
    std::vector<std::int16_t> existing(10, 30000);
    ConvertAndMixPCM(reinterpret_cast<unsigned char*>(loud.data()), 20, &source, existing.data(), 20, &source);
    EXPECT_EQ(existing[3], 32767);

    // Stereo to mono halves each side.
    std::vector<std::int16_t> sides = {1000, 3000, 1000, 3000, 1000, 3000, 1000, 3000};
    std::vector<std::int16_t> mono(4, 0);
    ConvertAndMixPCM(reinterpret_cast<unsigned char*>(sides.data()), 16, &stereo, mono.data(), 8, &source);
    EXPECT_EQ(mono[0], 2000);
}

TEST(SampleFormat, Descriptions)
{
    WAVEFORMATEX f = waveFormat(1, 2, 44100, 16);
    char text[128];
    SoundFormatToString(&f, text, sizeof(text), nullptr);
    EXPECT_STREQ(text, "PCM 44.100 kHz, 16 Bit, Stereo");
    WAVEFORMATEX g = waveFormat(3, 1, 22050, 32);
    SoundFormatToString(&g, text, sizeof(text), "Float");
    EXPECT_STREQ(text, "Float 22.050 kHz, 32 Bit Float, Mono");
    // A pattern from the language file must take the expected arguments.
    EXPECT_FALSE(SetSoundFormatLabels(nullptr, nullptr, "%s %s %s %n", nullptr, nullptr));
    SoundFormatToString(&f, text, sizeof(text), nullptr);
    EXPECT_STREQ(text, "PCM 44.100 kHz, 16 Bit, Stereo");
    EXPECT_TRUE(SetSoundFormatLabels("St", "Mo", "%s|%i|%03d|%d|%s", nullptr, nullptr));
    SoundFormatToString(&f, text, sizeof(text), nullptr);
    EXPECT_STREQ(text, "PCM|44|100|16|St");
    SetSoundFormatLabels("Stereo", "Mono", "%s %d.%03d kHz, %d Bit, %s", nullptr, nullptr);
    EXPECT_EQ(BlockSize(&f, nullptr), 4);
    EXPECT_EQ(IsPCMOrACM(nullptr), 1);
}
