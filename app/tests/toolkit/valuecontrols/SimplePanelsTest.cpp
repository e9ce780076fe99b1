#include "valuecontrols/SimplePanels.h"

#include <gtest/gtest.h>

namespace
{
struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
};
} // namespace

TEST(LovelyPanel, DragSnapsToTheNearestWidthWithinLimits)
{
    LovelyPanel panel(1, 200, 400);
    panel.draggable = true;
    panel.snapWidths = {250, 300};
    panel.SetSize(240, 100);
    ChangeCounter counter;
    panel.addChangeListener(&counter);

    EXPECT_EQ(panel.DraggedWidth(240, 40), 300);   // 20 from 300 beats 30 from 250
    EXPECT_TRUE(panel.DragBy(240, 40));
    EXPECT_EQ(panel.GetWidth(), 300);
    EXPECT_FALSE(panel.DragBy(240, 50));            // raw 290 keeps 300
    EXPECT_EQ(panel.DraggedWidth(240, 35), 250);    // 275: equally near, the first wins
    panel.dispatchPendingMessages();
    EXPECT_EQ(counter.count, 1);

    panel.snapWidths.clear();
    EXPECT_EQ(panel.DraggedWidth(240, 500), 400);
    EXPECT_EQ(panel.DraggedWidth(240, -100), 200);
    panel.SetSize(50, 100);
    EXPECT_EQ(panel.GetWidth(), 200);

    panel.SetSize(300, 100);
    panel.TrackPointer(296);
    EXPECT_TRUE(panel.IsDragging());
    panel.TrackPointer(294);
    EXPECT_FALSE(panel.IsDragging());
    LovelyPanel fixed(1, 200, 200);
    fixed.draggable = true;
    fixed.SetSize(200, 50);
    fixed.TrackPointer(199);
    EXPECT_FALSE(fixed.IsDragging());
    panel.removeChangeListener(&counter);
}

TEST(LovelyPanel, ContentPlacement)
{
    LovelyPanel panel(1, 100, 500);
    KYRGuiObject content(10, 10);
    panel.contentObject = &content;
    panel.headerHeight = 20;
    panel.leftInset = 4;
    panel.SetSize(300, 200);
    EXPECT_EQ(content.GetX(), 9);
    EXPECT_EQ(content.GetY(), 30);
    EXPECT_EQ(content.GetWidth(), 300 - 4 - 10 - 5);
    EXPECT_EQ(content.GetHeight(), 200 - 30 - 10);
    panel.SetStyle(2);
    EXPECT_EQ(content.GetWidth(), 300 - 4 - 10);
}

TEST(CAlphaRect, PaintsItsColourAtItsOpacity)
{
    CAlphaRect rect(RGB(255, 0, 0), 65);
    rect.SetSize(4, 4);
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        rect.paint(g);
    }
    const juce::Colour c = image.getPixelAt(2, 2);
    EXPECT_EQ(c.getRed(), 255);
    EXPECT_NEAR(c.getGreen(), 255 - 65, 2);   // a quarter of red over white
}

TEST(CBorderDrawer, LinesFollowTheFlags)
{
    CBorderDrawer body(CBorderDrawer::kTrackBody);
    KYRGuiObject track(40, 10);
    auto rowsDrawn = [&](int flags) {
        body.SetFlags(flags);
        juce::Image image(juce::Image::ARGB, 40, 10, true);
        {
            juce::Graphics g(image);
            body.Draw(track, g);
        }
        std::vector<int> rows;
        for (int y = 0; y < 10; ++y)
            if (image.getPixelAt(20, y).getAlpha() > 0)
                rows.push_back(y);
        return rows;
    };
    EXPECT_EQ(rowsDrawn(10), (std::vector<int>{0, 9}));
    EXPECT_EQ(rowsDrawn(0), (std::vector<int>{}));
    EXPECT_EQ(rowsDrawn(16), (std::vector<int>{1, 8}));
    EXPECT_EQ(rowsDrawn(32), (std::vector<int>{}));   // the fifth colour is transparent
}
