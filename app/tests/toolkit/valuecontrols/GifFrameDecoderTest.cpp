#include "valuecontrols/GifFrameDecoder.h"
#include "valuecontrols/GuiAnimation.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

namespace
{
juce::Array<juce::Image> Decode(const std::string& path, bool* ok = nullptr)
{
    juce::FileInputStream in{juce::File(path)};
    juce::Array<juce::Image> frames;
    GifFrameDecoder decoder(in);
    const bool decoded = decoder.DecodeAllFrames(frames);
    if (ok)
        *ok = decoded;
    return frames;
}

// ImageMagick's coalesced frames as RGBA images.
juce::Array<juce::Image> References(const std::string& gif, int count)
{
    juce::Array<juce::Image> refs;
    const std::string pattern = gif + "-ref-%d.png";
    if (pvtest::run("/usr/bin/convert '" + gif + "' -coalesce PNG32:'" + pattern + "'") != 0)
        return refs;
    for (int i = 0; i < count; ++i)
    {
        const std::string png = count == 1 && !juce::File(gif + "-ref-0.png").existsAsFile() ? gif + "-ref.png"
                                                                                              : gif + "-ref-" + std::to_string(i) + ".png";
        refs.add(juce::ImageFileFormat::loadFrom(juce::File(png)));
    }
    return refs;
}

// Pixels that differ; fully transparent pixels compare equal whatever their colour.
int Differences(const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return -1;
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const juce::Colour p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            if (p.getAlpha() == 0 && q.getAlpha() == 0)
                continue;
            if (p.getARGB() != q.getARGB())
                ++n;
        }
    return n;
}

void CompareWithImageMagick(const std::string& gif, int expectedFrames)
{
    const auto frames = Decode(gif);
    ASSERT_EQ(frames.size(), expectedFrames) << gif;
    const auto refs = References(gif, expectedFrames);
    ASSERT_EQ(refs.size(), expectedFrames);
    for (int i = 0; i < expectedFrames; ++i)
    {
        const juce::Image& ref = refs.getReference(i);
        ASSERT_TRUE(ref.isValid()) << gif << " frame " << i;
        EXPECT_EQ(Differences(frames[i].convertedToFormat(juce::Image::ARGB), ref), 0) << gif << " frame " << i;
    }
}
} // namespace

TEST(GifFrameDecoder, FramesMatchImageMagick)
{
    if (!pvtest::haveTool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::TempDir dir;
    const std::string patch = dir.file("patch.gif");
    // A red screen, then a blue 10 x 10 patch at (5, 5) with a transparent hole.
    ASSERT_EQ(pvtest::run("/usr/bin/convert -size 40x30 xc:red \\( -size 10x10 xc:blue -fill lime -draw 'rectangle 2,2 5,5' "
                          "-transparent lime -repage +5+5 \\) -dispose None -delay 10 " + patch),
              0);
    CompareWithImageMagick(patch, 2);
    const auto frames = Decode(patch);
    EXPECT_EQ(frames[1].getPixelAt(6, 6).getARGB(), 0xFF0000FFu);   // patch
    EXPECT_EQ(frames[1].getPixelAt(8, 8).getARGB(), 0xFFFF0000u);   // hole shows the first frame
    EXPECT_EQ(frames[1].getPixelAt(0, 0).getARGB(), 0xFFFF0000u);

    // Interlaced, with a gradient that needs many codes.
    const std::string interlaced = dir.file("interlaced.gif");
    ASSERT_EQ(pvtest::run("/usr/bin/convert -size 67x45 gradient:yellow-navy -colors 200 -interlace GIF " + interlaced), 0);
    CompareWithImageMagick(interlaced, 1);

    // Three frames quantised apart: local colour tables, then the global one again.
    const std::string local = dir.file("local.gif");
    ASSERT_EQ(pvtest::run("/usr/bin/convert -seed 3 -size 20x20 gradient:red-blue gradient:green-yellow plasma:fractal "
                          "-delay 5 " + local),
              0);
    CompareWithImageMagick(local, 3);
}

TEST(GifFrameDecoder, PartialFirstFrameAndRefusedHeaders)
{
    pvtest::TempDir dir;
    if (pvtest::haveTool("convert"))
    {
        const std::string part = dir.file("part.gif");
        ASSERT_EQ(pvtest::run("/usr/bin/convert -size 8x8 xc:white -repage 20x20+4+4 " + part), 0);
        const auto frames = Decode(part);
        ASSERT_EQ(frames.size(), 1);
        EXPECT_EQ(frames[0].getWidth(), 20);
        EXPECT_EQ(frames[0].getPixelAt(0, 0).getAlpha(), 0);
        EXPECT_EQ(frames[0].getPixelAt(5, 5).getARGB(), 0xFFFFFFFFu);
    }
    auto write = [&dir](const std::string& name, const std::string& bytes) {
        pvtest::writeFile(dir.file(name), bytes);
        return dir.file(name);
    };
    bool ok = true;
    EXPECT_TRUE(Decode(write("bad.gif", std::string("GIF88a\x01\x00\x01\x00\x00\x00\x00;", 14)), &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Decode(write("zero.gif", std::string("GIF89a\x00\x00\x01\x00\x00\x00\x00;", 14)), &ok).isEmpty());
    EXPECT_FALSE(ok);
    // A logical screen of 65535 x 65535 is refused rather than allocated.
    EXPECT_TRUE(Decode(write("huge.gif", std::string("GIF89a\xFF\xFF\xFF\xFF\x00\x00\x00;", 14)), &ok).isEmpty());
    EXPECT_FALSE(ok);
    // Truncated in the image data: the header is fine, the frame keeps what was read.
    const std::string truncated = write("trunc.gif", std::string("GIF89a\x02\x00\x02\x00\x80\x00\x00"
                                                                 "\x00\x00\x00\xFF\xFF\xFF"
                                                                 ",\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x44",
                                                                 32));
    const auto frames = Decode(truncated, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(frames.size(), 1);

    juce::MemoryInputStream gifHead("GIF8", 4, false), png("\x89PNG", 4, false), shortStream("GI", 2, false);
    EXPECT_TRUE(GifFrameDecoder::IsGif(gifHead));
    EXPECT_FALSE(GifFrameDecoder::IsGif(png));
    EXPECT_FALSE(GifFrameDecoder::IsGif(shortStream));
}

TEST(GifFrameDecoder, TransparencyEndsWithItsImage)
{
    // Frame 1: 2 x 1 full screen, index 1 transparent (graphic control); frame
    // 2: the same data without a graphic control extension must be opaque.
    const std::string image = std::string(",\x00\x00\x00\x00\x02\x00\x01\x00\x00", 10) +
                              std::string("\x02\x02\x44\x0A\x00", 5);   // codes: clear, 0, 1, end
    const std::string gif = std::string("GIF89a\x02\x00\x01\x00\x80\x00\x00", 13) +
                            std::string("\xFF\x00\x00\x00\x00\xFF", 6) +
                            std::string("!\xF9\x04\x01\x00\x00\x01\x00", 8) + image + image + ";";
    pvtest::TempDir dir;
    pvtest::writeFile(dir.file("t.gif"), gif);
    const auto frames = Decode(dir.file("t.gif"));
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].getPixelAt(0, 0).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(frames[0].getPixelAt(1, 0).getAlpha(), 0);
    EXPECT_EQ(frames[1].getPixelAt(1, 0).getARGB(), 0xFF0000FFu);
}

TEST(GuiAnimation, FramesFromFilesAndFrameChoice)
{
    if (!pvtest::haveTool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::TempDir dir;
    const std::string gif = dir.file("three.gif"), one = dir.file("one.png");
    ASSERT_EQ(pvtest::run("/usr/bin/convert -size 4x4 xc:red xc:lime xc:blue -delay 5 " + gif), 0);
    ASSERT_EQ(pvtest::run("/usr/bin/convert -size 4x4 xc:white " + one), 0);

    GuiAnimation animated(true, "anim");
    GuiAnimation still(false, "still");
    animated.LoadImageFile(juce::File(gif));
    still.LoadImageFile(juce::File(gif));
    ASSERT_EQ(animated.GetFrameCount(), 3);
    animated.SetFrame(7);
    EXPECT_EQ(animated.GetCurrentFrame(), 2);
    animated.SetFrame(-4);
    EXPECT_EQ(animated.GetCurrentFrame(), 0);

    // Current frame 1, then a one-frame file: the animated object shows
    // nothing, the other its first frame.
    animated.SetFrame(1);
    still.SetFrame(1);
    animated.ClearFrames();
    still.ClearFrames();
    animated.LoadImageFile(juce::File(one));
    still.LoadImageFile(juce::File(one));
    EXPECT_EQ(animated.GetFrameCount(), 1);
    EXPECT_EQ(animated.GetShownFrame(), nullptr);
    EXPECT_NE(still.GetShownFrame(), nullptr);

    animated.LoadImageFile(juce::File(dir.file("missing.gif")));
    EXPECT_EQ(animated.GetFrameCount(), 1);
}
