// The picture component: fitting sizes, loading once, border colour.
#include "imagebrowser/KYRImageContainer.h"

#include "../controls/ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST(ImageContainer, CalcFitSizeKeepsTheAspectRatio)
{
    KYRImageContainer box(200, 200);
    struct Case
    {
        int maxW, maxH, w, h;
    };
    for (const Case c : {Case{100, 50, 50, 50}, Case{300, 300, 200, 200}, Case{100, 300, 100, 100}, Case{0, 10, 0, 0}})
    {
        const auto [w, h] = box.CalcFitSize(c.maxW, c.maxH);
        EXPECT_EQ(w, c.w) << c.maxW << "x" << c.maxH;
        EXPECT_EQ(h, c.h) << c.maxW << "x" << c.maxH;
    }
}

TEST(ImageContainer, LoadsAFileOnceAndSharesItWithTheManager)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    const juce::File images = ctltest::DataFolder().getChildFile("palrez/skins/dark/images");
    const juce::String first = images.getChildFile("listview-knob.png").getFullPathName();
    const juce::String second = images.getChildFile("listview-delete.png").getFullPathName();
    KYRImageContainer box(36, 36);
    EXPECT_FALSE(box.LoadImageFile("/no/such/file.png", 1));
    ASSERT_TRUE(box.LoadImageFile(first.toRawUTF8(), 1));
    const juce::Drawable* shown = box.GetPicture();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(box.LoadImageFile(second.toRawUTF8(), 1)) << "a second file is not loaded";
    EXPECT_EQ(box.GetPicture(), shown);
    EXPECT_TRUE(box.SetSizeWithin(18, 100));
    EXPECT_EQ(box.GetWidth(), 18);
    EXPECT_EQ(box.GetHeight(), 18);
}

TEST(ImageContainer, BorderIsDrawnOnlyWhileShownAndRotateByZeroChangesNothing)
{
    KYRImageContainer box(10, 10);
    box.SetBorder(1, 0x0000FF);
    juce::Image shown(juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g(shown);
        box.paint(g);
    }
    EXPECT_EQ(shown.getPixelAt(0, 5).getRed(), 255);
    box.SetBorder(0, 0x00FF00);
    juce::Image hidden(juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g(hidden);
        box.paint(g);
    }
    EXPECT_EQ(hidden.getPixelAt(0, 5).getAlpha(), 0);
    box.Rotate(0, 1);
    EXPECT_TRUE(box.GetKeptTransform().isIdentity());
}
}
