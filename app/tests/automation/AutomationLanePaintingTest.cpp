// Lane painting rendered off-screen with the default skin: the level line of
// an empty envelope, no markers on an untouched one, markers on points, the
// staircase of a stepped envelope and the tint of selected ranges. The
// pictures are kept as PNG images in the test output.
#include "AutomationLaneTestSupport.h"

#include "skin/CSkin.h"
#include "skin/DataPaths.h"

#include <gtest/gtest.h>

using namespace lanetest;

namespace
{
const juce::Colour kBackground(0xff1e1e1e);
const juce::Colour kLine(120, 200, 255);
const juce::Colour kBlend(40, 70, 95);
const juce::Colour kPoint(200, 230, 255);

class Painting : public ::testing::Test, public LaneFixture
{
protected:
    Painting()
    {
        const juce::File skin =
            juce::File(juce::String(GetProgramFolder())).getChildFile("palrez/skins/dark/palskin.ini");
        skinLoaded = GetGlobalSkin().LoadSkin(skin.getFullPathName().toRawUTF8(), nullptr);
        Body().activeOverride = true;
        Body().setSize(400, 100);
    }
    juce::Image Render(const char* name)
    {
        juce::Image image(juce::Image::ARGB, 400, 100, true);
        {
            juce::Graphics g(image);
            Body().PaintLane(g, {0, 0, 400, 100});
        }
        SaveTestPicture(image, name);
        return image;
    }
    static bool Same(juce::Colour a, juce::Colour b) { return a.getARGB() == b.getARGB(); }
    bool skinLoaded = false;
};
} // namespace

TEST_F(Painting, AnEmptyEnvelopeIsALevelLineWithTheBlendUnderIt)
{
    ASSERT_TRUE(skinLoaded);
    track->volume.RemoveAll();
    Body().initialValue = kNoInitialValue;
    const juce::Image image = Render("lane-empty");
    // Start value 1 of 0..2: the line on row 50, the blend from row 52 down.
    for (int x : {5, 200, 395})
    {
        EXPECT_TRUE(Same(image.getPixelAt(x, 50), kLine)) << x;
        EXPECT_TRUE(Same(image.getPixelAt(x, 40), kBackground)) << x;
        EXPECT_TRUE(Same(image.getPixelAt(x, 70), kBlend)) << x;
    }
}

TEST_F(Painting, MarkersOnlyOnEditedEnvelopes)
{
    // Untouched: one point at the default value, no marker at the left edge.
    const juce::Image untouched = Render("lane-untouched");
    EXPECT_FALSE(Same(untouched.getPixelAt(4, 50), kPoint));
    EXPECT_TRUE(Same(untouched.getPixelAt(200, 50), kLine));

    for (auto [t, v] : {std::pair{1000.0, 0.5}, {2000.0, 1.5}, {3000.0, 1.0}})
        track->volume.Insert(t, v, TrackEnvLineLinear, 0.5, 0.5, -1);
    const juce::Image points = Render("lane-with-points");
    // The point at 2000 ms sits at column 200, row 25.
    EXPECT_TRUE(Same(points.getPixelAt(201, 25), kPoint));
    EXPECT_TRUE(Same(points.getPixelAt(101, 75), kPoint));
    EXPECT_TRUE(Same(points.getPixelAt(150, 90), kBlend)) << "under the line";
    EXPECT_TRUE(Same(points.getPixelAt(150, 20), kBackground)) << "above the line";
    EXPECT_TRUE(Same(points.getPixelAt(350, 50), kLine)) << "the tail continues the last value";
}

TEST_F(Painting, SteppedEnvelopesDrawStaircases)
{
    CTrackEnvelope& mute = track->mute;
    lane->SetTarget({kAutoMute, 0, 0});
    lane->AttachEnvelope(&mute);
    mute.Insert(1000.0, 1.0, TrackEnvLineLinear, 0.5, 0.5, -1);
    mute.Insert(2000.0, 0.0, TrackEnvLineLinear, 0.5, 0.5, -1);
    const juce::Image image = Render("lane-stepped");
    // Off (row 100, clamped) until 1000 ms, on (row 0) until 2000 ms: no diagonal.
    EXPECT_FALSE(Same(image.getPixelAt(50, 50), kLine)) << "no slope between the steps";
    EXPECT_TRUE(Same(image.getPixelAt(150, 3), kLine)) << "the upper step";
    EXPECT_TRUE(Same(image.getPixelAt(150, 60), kBlend)) << "the block under the upper step";
}

TEST_F(Painting, SelectedRangesAreTintedWhenWideEnough)
{
    AutomationSelection().AddOrRemoveSpan(*track, *lane, 1000.0, 2000.0, false);
    AutomationSelection().AddOrRemoveSpan(*track, *lane, 3000.0, 3040.0, false);
    const juce::Image image = Render("lane-selected-range");
    EXPECT_FALSE(Same(image.getPixelAt(150, 20), kBackground)) << "100 columns: tinted";
    EXPECT_TRUE(Same(image.getPixelAt(302, 20), kBackground)) << "4 columns: not tinted";
}

TEST_F(Painting, DraggedRangesMoveAsPicturesUntilTheRelease)
{
    for (auto [t, v] : {std::pair{1000.0, 0.5}, {2000.0, 1.5}, {3000.0, 1.0}})
        track->volume.Insert(t, v, TrackEnvLineLinear, 0.5, 0.5, -1);
    AutomationSelection().AddOrRemoveSpan(*track, *lane, 1000.0, 2000.0, false);
    const juce::Image still = Render("lane-range-before-drag");
    ASSERT_EQ(Body().HitTestEnvelope({150, 90}).kind, kHitSelectedRange);

    Body().OnMouse(kLaneMouseDown, {150, 90}, 0);
    ASSERT_EQ(Body().GetSnapshots().size(), 1u);
    EXPECT_EQ(Body().GetSnapshots()[0].image.getWidth(), 100);
    Body().OnMouse(kLaneMouseMove, {200, 90}, 0);
    EXPECT_EQ(Body().snapshotOffsetX, 50);
    Body().OnMouse(kLaneMouseMove, {-400, 90}, 0);
    EXPECT_EQ(Body().snapshotOffsetX, -100) << "never left of column 0";
    Body().OnMouse(kLaneMouseMove, {200, 90}, 0);
    const juce::Image dragged = Render("lane-range-dragged");
    // The envelope under the picture's new place is cut out; the picture holds
    // the range's envelope without background or tint.
    EXPECT_TRUE(Same(still.getPixelAt(220, 35), kBlend));
    EXPECT_TRUE(Same(dragged.getPixelAt(220, 35), kBackground)) << "above the moved line";
    EXPECT_TRUE(Same(dragged.getPixelAt(172, 70), kBlend)) << "under the moved line";
    EXPECT_TRUE(Same(dragged.getPixelAt(120, 70), kBlend)) << "the points stay until the release; no tint while dragging";

    Body().OnMouse(kLaneMouseUp, {200, 90}, 0);
    EXPECT_TRUE(Body().GetSnapshots().empty());
    EXPECT_FALSE(Body().hasSnapshots);
}
