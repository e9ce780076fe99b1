// The region strip drawn with the default skin: muted lines at 4, 8 and 12,
// the overlay over the grouped tracks while a region is selected.
#include "../TrackRegionsTestSupport.h"
#include "../../toolkit/controls/ControlsTestSupport.h"

#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"

#include <gtest/gtest.h>

using namespace regiontest;

TEST(TrackRegionsPaint, MutedLinesAndTheOverlay)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    Group g;
    g.Clip(1)->muted = true;
    g.Clip(2)->muted = true;
    g.strip->setSize(400, TrackRegionContainer::kHeight);
    g.strip->RefreshSelection();
    TrackRegion* muted = g.strip->GetRegion(0);
    ASSERT_TRUE(muted->IsMuted());

    const juce::Image image = g.strip->createComponentSnapshot(g.strip->getLocalBounds());
    const juce::Colour lines = ColourFromCOLORREF(GetSkinElementColour("muted group line color", 0xFFFFFF));
    const juce::Colour fill = ColourFromCOLORREF(GetSkinElementColour("muted group color", 0xFFFFFF));
    for (int y : {4, 8, 12})
        EXPECT_EQ(image.getPixelAt(100, y).getARGB(), lines.getARGB()) << "line at " << y;
    for (int y : {3, 6, 10})
        EXPECT_EQ(image.getPixelAt(100, y).getARGB(), fill.getARGB()) << "fill at " << y;
    EXPECT_NE(image.getPixelAt(250, 4).getARGB(), lines.getARGB()) << "the second region plays";

    // Selected: an overlay over the grouped tracks in the body container.
    g.strip->SetBodyContainer(g.env.list.GetBodyContainer());
    g.env.list.GetBodyContainer()->setSize(400, 300);
    g.env.list.GetBodyContainer()->addAndMakeVisible(g.strip.get());
    muted->Select(true);
    ASSERT_NE(muted->GetOverlay(), nullptr);
    EXPECT_EQ(muted->GetOverlay()->getParentComponent(), g.env.list.GetBodyContainer());
    EXPECT_EQ(muted->GetOverlay()->getWidth(), 200);
    EXPECT_EQ(muted->GetOverlay()->getBottom(), 200) << "down to the last grouped track";
    muted->Deselect();
    EXPECT_EQ(muted->GetOverlay(), nullptr);

    juce::File file = ctltest::OutputFolder().getChildFile("arrangement-track-regions.png");
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out(file);
    out.setPosition(0);
    out.truncate();
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image.rescaled(800, 26), out));
}
