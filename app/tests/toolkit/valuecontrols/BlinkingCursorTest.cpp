#include "valuecontrols/CBlinkingCursor.h"

#include <gtest/gtest.h>

TEST(CBlinkingCursor, BlinksAndShowsAtOnceWhenMoved)
{
    CBlinkingCursor cursor(RGB(255, 0, 0), RGB(0, 0, 255));
    cursor.timePerPixel = 10.0;
    cursor.MoveTo(1234.0);
    EXPECT_EQ(cursor.GetX(), 123);
    const juce::Colour red = cursor.GetCurrentColour();
    cursor.OnTimer(CBlinkingCursor::kBlinkTimerId);
    EXPECT_NE(cursor.GetCurrentColour(), red);
    cursor.OnTimer(CBlinkingCursor::kBlinkTimerId);
    EXPECT_EQ(cursor.GetCurrentColour(), red);
    cursor.OnTimer(99);   // another timer
    EXPECT_EQ(cursor.GetCurrentColour(), red);

    cursor.onOffBlinking = true;
    cursor.OnTimer(CBlinkingCursor::kBlinkTimerId);
    EXPECT_TRUE(cursor.IsHidden());
    cursor.MoveTo(50.0);
    EXPECT_FALSE(cursor.IsHidden());
    EXPECT_EQ(cursor.GetX(), 5);

    CBlinkingCursor same(RGB(9, 9, 9), RGB(9, 9, 9));
    const juce::Colour c = same.GetCurrentColour();
    same.OnTimer(CBlinkingCursor::kBlinkTimerId);
    EXPECT_EQ(same.GetCurrentColour(), c);
}
