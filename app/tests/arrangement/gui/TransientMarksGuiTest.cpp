// Transient and beat marks: thinning by zoom, the nearest mark within a
// pixel distance (beats only when strictly nearer), and one mark in view
// drawing its line.
#include "ArrangementGuiSupport.h"

#include "TimeEntryControl.h"

#include "tonehub/tempo/BeatMap.h"

namespace
{
struct Source : ITransientClip
{
    std::vector<TransientData> transients;
    std::vector<BeatData> beats;
    bool HasBeatMap() override { return true; }
    int GetNumTransients() override { return static_cast<int>(transients.size()); }
    bool GetTransient(int i, TransientData& out) override
    {
        out = transients[static_cast<size_t>(i)];
        return true;
    }
    int GetNumBeats() override { return static_cast<int>(beats.size()); }
    bool GetBeat(int i, BeatData& out) override
    {
        out = beats[static_cast<size_t>(i)];
        return true;
    }
    // The sound plays at half speed in the clip.
    double SoundToClipTime(double t) override { return 2.0 * t; }
};
} // namespace

TEST(TransientMarksGui, ThinningFollowsTheZoom)
{
    const std::pair<double, int> table[] = {{0.5, 1}, {5, 1}, {19.8, 1}, {19.9, 2}, {20, 2}, {50, 8}, {100, 16}, {1000, 128}};
    for (auto [z, step] : table)
        EXPECT_EQ(CVisualTransients::ThinningStep(z), step) << z;

    Source source;
    for (int i = 0; i < 32; ++i)
        source.transients.push_back({100.0 * i, i == 8 ? -1.0f : 0.5f, 0});
    CVisualTransients marks(400, 60, juce::Colours::red, juce::Colours::blue);
    marks.SetSource(&source);
    marks.SetTimePerPixel(5);
    EXPECT_EQ(marks.GetTransientMarks().size(), 31u) << "all kept but the negative one";
    marks.SetTimePerPixel(50);
    ASSERT_EQ(marks.GetTransientMarks().size(), 3u) << "every eighth: 0, 16, 24 (8 is negative)";
    EXPECT_DOUBLE_EQ(marks.GetTransientMarks()[1].clipTime, 3200.0);
}

TEST(TransientMarksGui, NearestMarkPrefersStrictlyNearerBeats)
{
    Source source;
    source.transients = {{100, 1, 0}, {300, 1, 0}};   // clip times 200, 600
    source.beats = {{240, 120, 0.9f}, {500, 120, 0.0f}}; // 480 (the second has no second value)
    CVisualTransients marks(400, 60, juce::Colours::red, juce::Colours::blue);
    marks.SetSource(&source);
    marks.SetShow(true, true, false);
    marks.SetTimePerPixel(10);
    ASSERT_EQ(marks.GetBeatMarks().size(), 1u);
    EXPECT_DOUBLE_EQ(marks.FindNearestMark(230, 5), 200.0);
    EXPECT_DOUBLE_EQ(marks.FindNearestMark(470, 5), 480.0) << "the beat is nearer";
    EXPECT_DOUBLE_EQ(marks.FindNearestMark(540, 5), 540.0) << "equally near: transient 600 is 6 px away, too far";
    EXPECT_DOUBLE_EQ(marks.FindNearestMark(590, 5), 600.0);
    EXPECT_DOUBLE_EQ(marks.FindNearestMark(400, 5), 400.0) << "nothing within 5 pixels";
    EXPECT_DOUBLE_EQ(marks.FindNearestMark(140, 5), 140.0);
    EXPECT_DOUBLE_EQ(marks.FindNearestMark(160, 5), 200.0) << "no mark before: the first one";
}

TEST(TransientMarksGui, OneTransientInViewDrawsItsLine)
{
    Source source;
    source.transients = {{500, 1, 0}}; // clip time 1000: pixel 100 at 10 ms a pixel
    CVisualTransients marks(400, 60, juce::Colours::red, juce::Colours::blue);
    marks.setBounds(0, 0, 400, 60);
    marks.SetSource(&source);
    marks.SetTimePerPixel(10);
    const juce::Image image = marks.createComponentSnapshot(marks.getLocalBounds());
    arrgui::SavePng(image, "arrangement-transient-marks.png");
    EXPECT_EQ(image.getPixelAt(100, 30), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(101, 30).getAlpha(), 0);
    marks.ClearMarks();
    EXPECT_TRUE(marks.GetTransientMarks().empty());
}
