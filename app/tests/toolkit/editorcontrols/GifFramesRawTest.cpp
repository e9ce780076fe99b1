// The GIF decoder's frames checked frame by frame against ImageMagick's raw
// RGBA of each frame as stored (not coalesced): a frame that covers the whole
// screen must equal it, transparent pixels included; a partial frame must
// equal it where it is opaque and the previous frame everywhere else.
#include "valuecontrols/GifFrameDecoder.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

namespace
{
struct StoredFrame
{
    int x = 0, y = 0, w = 0, h = 0;
    juce::MemoryBlock rgba;
};

std::vector<StoredFrame> StoredFrames(const pvtest::TempDir& dir, const std::string& gif)
{
    std::vector<StoredFrame> frames;
    const std::string list = dir.file("geometry.txt");
    if (pvtest::run("/usr/bin/identify -format '%X %Y %w %h\\n' '" + gif + "' > '" + list + "'") != 0)
        return frames;
    juce::StringArray lines;
    juce::File(list).readLines(lines);
    for (const juce::String& line : lines)
    {
        juce::StringArray parts;
        parts.addTokens(line, " ", "");
        if (parts.size() != 4)
            continue;
        StoredFrame f;
        f.x = parts[0].getIntValue(), f.y = parts[1].getIntValue(), f.w = parts[2].getIntValue(), f.h = parts[3].getIntValue();
        const std::string raw = dir.file("frame.rgba");
        const std::string index = std::to_string(frames.size());
        if (pvtest::run("/usr/bin/convert '" + gif + "[" + index + "]' -depth 8 rgba:'" + raw + "'") != 0)
            return {};
        juce::File(raw).loadFileAsData(f.rgba);
        frames.push_back(std::move(f));
    }
    return frames;
}

juce::Colour StoredPixel(const StoredFrame& f, int x, int y)
{
    const auto* p = static_cast<const std::uint8_t*>(f.rgba.getData()) + 4 * (static_cast<size_t>(y) * f.w + x);
    return juce::Colour(p[0], p[1], p[2], p[3]);
}

bool SamePixel(juce::Colour a, juce::Colour b)
{
    return (a.getAlpha() == 0 && b.getAlpha() == 0) || a.getARGB() == b.getARGB();
}

void CompareFrameByFrame(const pvtest::TempDir& dir, const std::string& gif, int expectedFrames)
{
    juce::FileInputStream in{juce::File(gif)};
    juce::Array<juce::Image> ours;
    GifFrameDecoder decoder(in);
    ASSERT_TRUE(decoder.DecodeAllFrames(ours)) << gif;
    const std::vector<StoredFrame> stored = StoredFrames(dir, gif);
    ASSERT_EQ(ours.size(), expectedFrames) << gif;
    ASSERT_EQ(stored.size(), static_cast<size_t>(expectedFrames)) << gif;
    juce::Image previous;
    for (int i = 0; i < expectedFrames; ++i)
    {
        const StoredFrame& f = stored[static_cast<size_t>(i)];
        ASSERT_EQ(f.rgba.getSize(), static_cast<size_t>(f.w) * f.h * 4) << gif << " frame " << i;
        const juce::Image frame = ours[i].convertedToFormat(juce::Image::ARGB);
        const bool whole = f.x == 0 && f.y == 0 && f.w == frame.getWidth() && f.h == frame.getHeight();
        int differences = 0;
        for (int y = 0; y < frame.getHeight(); ++y)
            for (int x = 0; x < frame.getWidth(); ++x)
            {
                const bool inside = x >= f.x && y >= f.y && x < f.x + f.w && y < f.y + f.h;
                juce::Colour expected = previous.isValid() ? previous.getPixelAt(x, y) : juce::Colour();
                if (inside)
                {
                    const juce::Colour s = StoredPixel(f, x - f.x, y - f.y);
                    if (whole || s.getAlpha() != 0)
                        expected = s;
                }
                differences += !SamePixel(frame.getPixelAt(x, y), expected);
            }
        EXPECT_EQ(differences, 0) << gif << " frame " << i;
        previous = frame;
    }
}
} // namespace

TEST(GifFramesRaw, EqualImageMagicksStoredFrames)
{
    if (!pvtest::haveTool("convert") || !pvtest::haveTool("identify"))
        GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::TempDir dir;
    struct Case
    {
        const char* name;
        const char* make;
        int frames;
    } cases[] = {
        // A partial second frame with a transparent hole.
        {"patch.gif", "-size 40x30 xc:red ( -size 10x10 xc:blue -fill lime -draw 'rectangle 2,2 5,5' -transparent lime "
                      "-repage +5+5 ) -dispose None -delay 10", 2},
        // A whole-screen second frame with transparent pixels: they stay transparent.
        {"whole.gif", "-size 20x20 xc:red ( -size 20x20 xc:blue -fill lime -draw 'rectangle 2,2 9,9' -transparent lime "
                      ") -dispose None -delay 10", 2},
        {"interlaced.gif", "-size 67x45 gradient:yellow-navy -colors 200 -interlace GIF", 1},
        // Local colour tables, then the global one again.
        {"local.gif", "-seed 3 -size 20x20 gradient:red-blue gradient:green-yellow plasma:fractal -delay 5", 3},
        // A partial first frame over a transparent screen.
        {"part.gif", "-size 8x8 xc:white -repage 20x20+4+4", 1},
    };
    for (const Case& c : cases)
    {
        const std::string gif = dir.file(c.name);
        std::string make = c.make;
        for (size_t at = make.find('('); at != std::string::npos; at = make.find('(', at + 2))
            make.replace(at, 1, "\\(");
        for (size_t at = make.find(')'); at != std::string::npos; at = make.find(')', at + 2))
            make.replace(at, 1, "\\)");
        ASSERT_EQ(pvtest::run("/usr/bin/convert " + make + " " + gif), 0) << c.name;
        CompareFrameByFrame(dir, gif, c.frames);
    }
}

TEST(GifFramesRaw, ManyFramesStopAtThePixelBudget)
{
    // A 100 x 100 screen and 20 one-pixel images: each frame is a whole
    // canvas, so a budget of 3.5 canvases keeps the first three frames.
    std::string gif = std::string("GIF89a\x64\x00\x64\x00\x80\x00\x00", 13) + std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
    const std::string image = std::string(",\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10) + std::string("\x02\x02\x44\x01\x00", 5);
    for (int i = 0; i < 20; ++i)
        gif += image;
    gif += ";";
    juce::MemoryInputStream in(gif.data(), gif.size(), false);
    juce::Array<juce::Image> frames;
    GifFrameDecoder decoder(in, 35000);
    EXPECT_TRUE(decoder.DecodeAllFrames(frames));
    EXPECT_EQ(frames.size(), 3);
    juce::MemoryInputStream again(gif.data(), gif.size(), false);
    juce::Array<juce::Image> all;
    GifFrameDecoder unbounded(again);
    EXPECT_TRUE(unbounded.DecodeAllFrames(all));
    EXPECT_EQ(all.size(), 20);
}
