#include "ControlsTestSupport.h"

#include "lookandfeel/KyrGuiLookAndFeel.h"
#include "skin/GuiScrollbar.h"

#include <gtest/gtest.h>

namespace
{
// The skin's "flat-scroll" colours.
const juce::Colour kBackground(27, 28, 31);
const juce::Colour kThumbNormal(70, 74, 82);
const juce::Colour kThumbHover(96, 101, 112);
const juce::Colour kThumbPushed(74, 143, 224);
const juce::Colour kThumbBorder(20, 21, 24);

juce::Image DrawBar(KyrGuiLookAndFeel& laf, bool vertical, bool over, bool down)
{
    juce::ScrollBar bar(vertical);
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    juce::Graphics g(image);
    laf.drawScrollbar(g, bar, 0, 0, 40, 40, vertical, 10, 20, over, down);
    return image;
}

juce::Image DrawButton(KyrGuiLookAndFeel& laf, juce::ScrollBar& bar, int direction, bool over, bool down)
{
    juce::Image image(juce::Image::ARGB, 16, 16, true);
    juce::Graphics g(image);
    laf.drawScrollbarButton(g, bar, 16, 16, direction, bar.isVertical(), over, down);
    return image;
}

bool SameImage(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}
}

TEST(KyrGuiLookAndFeel, ElementNameAndTemplates)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    KyrGuiLookAndFeel laf;
    EXPECT_EQ(laf.GetScrollBarElement(), "flat-scroll");
    GuiScrollbar* vertical = laf.GetVerticalTemplate();
    ASSERT_NE(vertical, nullptr);
    EXPECT_TRUE(vertical->IsVertical());
    EXPECT_FALSE(laf.GetHorizontalTemplate()->IsVertical());
    EXPECT_EQ(laf.findColour(juce::ScrollBar::backgroundColourId), kBackground);
    EXPECT_EQ(laf.findColour(juce::ScrollBar::trackColourId), kBackground);

    laf.SetScrollBarElement("");
    EXPECT_EQ(laf.GetScrollBarElement(), "flat-scroll") << "an empty name changes nothing";
    EXPECT_EQ(laf.GetVerticalTemplate(), vertical);
    laf.SetScrollBarElement("textured-scroll");
    EXPECT_EQ(laf.GetScrollBarElement(), "textured-scroll");
    EXPECT_EQ(laf.GetVerticalTemplate(), vertical) << "rebuilt in place";
    EXPECT_EQ(laf.getMinimumScrollbarThumbSize(*std::make_unique<juce::ScrollBar>(true)), 10);
    EXPECT_TRUE(laf.areScrollbarButtonsVisible());
}

TEST(KyrGuiLookAndFeel, ScrollBarsInTheSkinColours)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    KyrGuiLookAndFeel laf;
    struct Case
    {
        bool vertical, over, down;
        juce::Colour thumb;
    };
    // Horizontal bars take the vertical template's colours too.
    for (const Case& c : {Case{true, false, false, kThumbNormal}, Case{true, true, false, kThumbHover},
                          Case{true, true, true, kThumbPushed}, Case{false, false, false, kThumbNormal},
                          Case{false, true, true, kThumbPushed}})
    {
        const juce::Image image = DrawBar(laf, c.vertical, c.over, c.down);
        // Vertical thumb: (1, 10, 38, 20); horizontal: (10, 1, 20, 38).
        EXPECT_EQ(image.getPixelAt(20, 20), c.thumb) << c.vertical << c.over << c.down;
        EXPECT_EQ(image.getPixelAt(c.vertical ? 20 : 35, c.vertical ? 35 : 20), kBackground);
        EXPECT_EQ(image.getPixelAt(c.vertical ? 1 : 10, c.vertical ? 10 : 1), kThumbBorder) << "thumb outline";
    }
}

TEST(KyrGuiLookAndFeel, ArrowButtonsFromTheTemplateImages)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    KyrGuiLookAndFeel laf;
    juce::ScrollBar vertical(true);
    const juce::Image up = DrawButton(laf, vertical, 0, false, false);
    const juce::Image upHover = DrawButton(laf, vertical, 0, true, false);
    const juce::Image upPushed = DrawButton(laf, vertical, 0, true, true);
    const juce::Image down = DrawButton(laf, vertical, 2, false, false);
    bool drawn = false;
    for (int y = 0; y < 16 && !drawn; ++y)
        for (int x = 0; x < 16 && !drawn; ++x)
            drawn = up.getPixelAt(x, y).getAlpha() > 0;
    EXPECT_TRUE(drawn);
    EXPECT_FALSE(SameImage(up, upHover)) << "hover image";
    EXPECT_FALSE(SameImage(up, upPushed)) << "pushed image";
    EXPECT_FALSE(SameImage(up, down)) << "the two ends point the other way";

    vertical.setEnabled(false);
    EXPECT_TRUE(SameImage(up, DrawButton(laf, vertical, 0, true, true))) << "disabled: the normal image";
}
