#include "valuecontrols/ValueDragModels.h"

#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
std::string Local(const char* key)
{
    char text[257];
    MyLoadString(key, text, static_cast<int>(sizeof text));
    return text;
}
} // namespace

TEST(SliderValue, ClampRoundAndRange)
{
    SliderValueModel s(0.0, 1.0);
    s.SetValue(1.5);
    EXPECT_EQ(s.GetValue(), 1.0);
    s.SetValue(-0.5);
    EXPECT_EQ(s.GetValue(), 0.0);

    SliderValueModel i(1.0, 100.0);
    i.integerMode = true;
    i.SetValue(2.5);
    EXPECT_EQ(i.GetValue(), 3.0);
    i.SetValue(49.5);
    EXPECT_EQ(i.GetValue(), 50.0);

    SliderValueModel r(0.0, 1.0);
    r.SetRange(1.0, 100.0);
    EXPECT_EQ(r.GetValue(), 1.0);
    EXPECT_EQ(r.GetCentre(), 50.5);
}

TEST(SliderValue, DragTableAroundTheCentre)
{
    // 0..1 over a travel of 100 pixels: one pixel is 0.01.
    struct Case
    {
        double start;
        bool fine;
        int pixels;
        double expected;
    };
    const Case cases[] = {
        {0.5, false, 3, 0.5},   {0.5, false, -3, 0.5},  {0.5, false, 10, 0.57}, {0.5, false, -10, 0.43},
        {0.3, false, 10, 0.4},  {0.3, false, 20, 0.5},  {0.3, false, 27, 0.5},  {0.3, false, 30, 0.53},
        {0.7, false, -20, 0.5}, {0.7, false, -27, 0.5}, {0.7, false, -30, 0.47}, {0.7, false, -5, 0.65},
        {0.2, true, 5, 0.21},   {0.2, true, 50, 0.3},   {0.9, false, 50, 1.0},
    };
    for (const Case& c : cases)
    {
        SliderValueModel s(0.0, 1.0);
        s.SetValue(c.start);
        s.BeginDrag(c.fine);
        EXPECT_NEAR(s.DragTo(c.pixels, 100), c.expected, 1e-9) << c.start << " + " << c.pixels << "px";
    }
    SliderValueModel free(0.0, 1.0);
    free.snapToCentre = false;
    free.SetValue(0.5);
    free.BeginDrag(false);
    EXPECT_NEAR(free.DragTo(2, 100), 0.52, 1e-9);
}

TEST(SliderValue, PageStepsDoubleClickAndTooltip)
{
    SliderValueModel s(0.0, 1.0);
    s.SetValue(0.5);
    s.PageStep(1, 200);
    EXPECT_NEAR(s.GetValue(), 0.52, 1e-12);
    s.PageStep(-1, 200);
    EXPECT_NEAR(s.GetValue(), 0.5, 1e-12);

    SliderValueModel i(1.0, 100.0);
    i.integerMode = true;
    i.SetValue(40.0);
    i.PageStep(1, 50);
    EXPECT_EQ(i.GetValue(), 41.0);
    i.DoubleClick(false, 1, 50);   // (100 - 1) * 4 / 50 = 7.92, rounded
    EXPECT_EQ(i.GetValue(), 49.0);

    s.SetValue(0.8);
    s.DoubleClick(true, 0, 100);
    EXPECT_EQ(s.GetValue(), 0.5);

    std::string text;
    s.SetValue(0.999);
    EXPECT_TRUE(s.GetTooltipText(text));
    EXPECT_EQ(text, "99%");
    s.SetValue(0.505);
    s.GetTooltipText(text);
    EXPECT_EQ(text, "50%");
    s.tooltipText = "Speed";
    s.GetTooltipText(text);
    EXPECT_EQ(text, "Speed");
    s.tooltipsShown = false;
    EXPECT_FALSE(s.GetTooltipText(text));
    EXPECT_TRUE(text.empty());
}

TEST(FaderTaper, SinePositionsAndInverse)
{
    EXPECT_NEAR(FaderGainToPosition(2.0, true), 1.2928932188, 1e-9);
    EXPECT_NEAR(FaderGainToPosition(1.0, true), 1.0, 1e-9);
    EXPECT_EQ(FaderPositionToGain(1.0, true), 1.0);
    EXPECT_NEAR(FaderGainToPosition(0.5, true), 0.7071067812, 1e-6);
    EXPECT_EQ(FaderGainToPosition(0.0, true), 0.0);
    EXPECT_EQ(FaderGainToPosition(1.5, false), 1.5);
    for (double gain : {0.0, 0.1, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0})
    {
        // The taper's sine is an approximation: the round trip keeps the gain within 0.002 dB.
        EXPECT_NEAR(FaderPositionToGain(FaderGainToPosition(gain, true), true), gain, 1e-4 * (gain + 1e-3)) << gain;
        EXPECT_EQ(FaderPositionToGain(FaderGainToPosition(gain, false), false), gain);
    }
    // Beyond the top of the travel the gain never exceeds 2.
    EXPECT_LE(FaderPositionToGain(1.3, true), kFaderMaxGain);
}

TEST(VolumeSlider, DisplayValueFollowsTheTaper)
{
    VolumeSliderModel v(true);
    v.SetValue(1.0);
    EXPECT_NEAR(v.GetPosition(), 1.0, 1e-9);
    EXPECT_NEAR(v.GetDisplayValue(), 77.35, 0.01);
    v.SetDecibelDisplay(false);
    EXPECT_EQ(v.GetPosition(), 1.0);
    EXPECT_EQ(v.GetGain(), 1.0);
    EXPECT_NEAR(v.GetDisplayValue(), 50.0, 1e-12);
    // An unclamped gain is kept; only the drawn position is held in range.
    v.SetValue(3.0);
    EXPECT_EQ(v.GetGain(), 3.0);
    EXPECT_EQ(v.ClampedPosition(), 2.0);
    EXPECT_EQ(v.ThumbOffset(200), 200);
}

TEST(VolumeSlider, DragTableWithSnapZone)
{
    // Linear taper, travel 200 over positions 0..2: 100 pixels per unit.
    struct Case
    {
        double start;
        bool fine;
        int pixels;
        double expected;
    };
    const Case cases[] = {
        {0.5, false, 49, 0.99}, {0.5, false, 50, 1.0},  {0.5, false, 57, 1.0},  {0.5, false, 60, 1.03},
        {1.0, false, -3, 1.0},  {1.0, false, 3, 1.0},   {1.0, false, -4, 0.99}, {1.0, false, 10, 1.07},
        {1.5, false, -50, 1.0}, {1.5, false, -57, 1.0}, {1.5, false, -60, 0.97},
        {0.5, true, 20, 0.51},  {0.95, true, 100, 1.0}, {1.9, false, 50, 2.0},  {0.1, false, -50, 0.0},
    };
    for (const Case& c : cases)
    {
        VolumeSliderModel v(false);
        v.SetValue(c.start);
        v.BeginDrag(c.fine);
        EXPECT_NEAR(v.DragTo(c.pixels, 200), c.expected, 1e-9) << c.start << " + " << c.pixels << "px";
    }
    // A fine drag never snaps: 0.95 + 5 px / 20 / 100.
    VolumeSliderModel fine(false);
    fine.SetValue(0.95);
    fine.BeginDrag(true);
    EXPECT_NEAR(fine.DragTo(100, 200), 1.0, 1e-9);
    EXPECT_NEAR(fine.DragTo(102, 200), 1.001, 1e-9);
}

TEST(VolumeSlider, PageStepsDoubleClickAndTooltips)
{
    VolumeSliderModel v(false);
    v.SetValue(0.5);
    v.PageStep(1, 200);
    EXPECT_NEAR(v.GetPosition(), 0.52, 1e-12);
    v.DoubleClick(true, 0, 200);
    EXPECT_EQ(v.GetPosition(), 1.0);
    v.snap = false;
    v.SetValue(0.3);
    v.DoubleClick(true, 0, 200);
    EXPECT_EQ(v.GetPosition(), 1.0);   // half the 0..2 range

    v.volumeMode = true;
    v.SetValue(0.5);
    v.BeginDrag(false);
    EXPECT_EQ(v.GetTooltipText(), "50%");
    v.BeginDrag(true);
    v.SetValue(0.505);
    EXPECT_EQ(v.GetTooltipText(), "50.5%");

    VolumeSliderModel display(false);
    display.displayMinimum = -12.0;
    display.displayMaximum = 12.0;
    display.unitText = "st";
    display.SetValue(1.5);
    EXPECT_EQ(display.GetTooltipText(), "+6.0 st");
    display.SetValue(0.5);
    EXPECT_EQ(display.GetTooltipText(), "-6.0 st");
}

TEST(PanSlider, GeometryAndDragTable)
{
    PanSliderModel p;
    p.SetGeometry(100, 10);
    EXPECT_EQ(p.HalfTravel(), 45);
    const std::pair<double, int> thumbs[] = {{0.0, 45}, {-1.0, 0}, {1.0, 90}, {0.5, 67}};
    for (auto [pan, x] : thumbs)
    {
        p.pan = pan;
        EXPECT_EQ(p.ThumbX(), x) << pan;
    }
    p.pan = 0.5;
    EXPECT_EQ(p.BarEnd(), 75);
    EXPECT_EQ(p.XToPan(75), 0.5);
    EXPECT_EQ(p.XToPan(-1), -1.0);
    EXPECT_EQ(p.XToPan(100), 1.0);

    struct Case
    {
        bool fine;
        int dx;
        double expected;
    };
    // Divisors 3 (normal) and 15 (fine).
    const Case cases[] = {{false, 27, 0.2}, {false, -27, -0.2}, {false, 2, 0.0}, {false, -2, 0.0},
                          {false, 3, 3.0 / 3 / 45}, {true, 27, 0.04}, {true, 2, 2.0 / 15 / 45},
                          {false, 500, 1.0}, {false, 0, 0.0}};
    for (const Case& c : cases)
    {
        PanSliderModel d;
        d.SetGeometry(100, 10);
        d.BeginPress(c.fine);
        EXPECT_NEAR(d.DragTo(c.dx, true), c.expected, 1e-9) << c.dx << (c.fine ? " fine" : "");
    }
    PanSliderModel locked;
    locked.SetGeometry(100, 10);
    locked.BeginPress(false);
    EXPECT_EQ(locked.DragTo(27, false), 0.0);
}

TEST(PanSlider, ClicksAndTooltips)
{
    PanSliderModel p;
    p.SetGeometry(100, 10);
    p.BeginPress(false);
    p.PageStep(-1, 10);
    EXPECT_NEAR(p.pan, -4.0 / 45, 1e-12);
    p.clickJumps = true;
    p.BeginPress(false);
    p.PageStep(-1, 75);
    EXPECT_EQ(p.pan, 0.5);
    p.DoubleClick(true, 0);
    EXPECT_EQ(p.pan, 0.0);
    p.DoubleClick(false, 1);
    EXPECT_NEAR(p.pan, 4.0 / 45, 1e-12);

    PanSliderModel t;
    t.SetGeometry(100, 10);
    EXPECT_EQ(t.GetTooltipText(), Local("Center"));
    t.pan = -0.123;
    EXPECT_EQ(t.GetTooltipText(), "12.3% " + Local("Left"));   // drag divisor 1 before a press
    t.BeginPress(false);
    EXPECT_EQ(t.GetTooltipText(), "12% " + Local("Left"));
    t.pan = 0.004;
    EXPECT_EQ(t.GetTooltipText(), "1% " + Local("Right"));
}

TEST(Knob, PositionsStepsAndDetents)
{
    KnobValueModel k;
    k.SetNormalizedValue(1.7);
    EXPECT_EQ(k.GetPosition(), 1.0);
    EXPECT_EQ(k.GetValue(), 100.0);
    EXPECT_EQ(k.GetStepIndex(), 54);
    k.SetNormalizedValue(-0.2);
    EXPECT_EQ(k.GetPosition(), 0.0);
    k.SetNormalizedValue(std::nan(""));
    EXPECT_EQ(k.GetPosition(), 0.0);

    EXPECT_FALSE(k.SetNormalizedValue(0.004));   // still step 0: no repaint
    EXPECT_EQ(k.GetStepIndex(), 0);
    KnobValueModel detent;
    detent.centreDetent = true;
    EXPECT_TRUE(detent.SetNormalizedValue(0.004));
    EXPECT_EQ(detent.GetStepIndex(), 1);

    KnobValueModel stepped;
    stepped.detentCount = 9;
    stepped.detentStep = 0.125;
    stepped.defaultDetent = 5;
    stepped.DoubleClick();
    EXPECT_EQ(stepped.GetPosition(), 0.625);
    stepped.SetNormalizedValue(0.3);
    EXPECT_EQ(stepped.GetDetentIndex(), 2);   // (0.0625 + 0.3) * 8
    EXPECT_EQ(stepped.ShownPosition(), 0.25);
    EXPECT_EQ(stepped.GetStepIndex(), static_cast<int>(2 * 0.125 * 54));
}

TEST(Knob, DragTable)
{
    struct Case
    {
        bool centre, fine;
        double start;
        int up;
        double expected;
    };
    const Case cases[] = {
        {false, false, 0.2, 60, 0.8}, {false, true, 0.2, 60, 0.32}, {false, false, 0.2, -30, 0.0},
        {true, false, 0.2, 29, 0.49}, {true, false, 0.2, 30, 0.5},  {true, false, 0.2, 37, 0.5},
        {true, false, 0.2, 47, 0.6},  {true, false, 0.5, 3, 0.5},   {true, false, 0.5, -10, 0.43},
        {true, false, 0.8, -37, 0.5}, {true, false, 0.8, -40, 0.47},
    };
    for (const Case& c : cases)
    {
        KnobValueModel k;
        k.centreDetent = c.centre;
        k.SetNormalizedValue(c.start);
        k.BeginDrag(c.fine);
        k.DragTo(c.up);
        EXPECT_NEAR(k.GetPosition(), c.expected, 1e-9) << c.start << " up " << c.up;
    }
    KnobValueModel back;
    back.defaultPosition = 0.25;
    back.SetNormalizedValue(0.9);
    back.DoubleClick();
    EXPECT_EQ(back.GetPosition(), 0.25);
}

TEST(Knob, TooltipAndRasterFrame)
{
    KnobValueModel k;
    k.minimum = -12.0;
    k.maximum = 12.0;
    k.unitText = "dB";
    k.SetNormalizedValue(0.625);
    EXPECT_EQ(k.GetTooltipText(), "+3.0 dB");
    k.SetNormalizedValue(0.375);
    EXPECT_EQ(k.GetTooltipText(), "-3.0 dB");
    KnobValueModel plain;
    plain.unitText = "dB";
    plain.SetNormalizedValue(0.03);
    EXPECT_EQ(plain.GetTooltipText(), "3.0 dB");

    // A strip of 55 frames of 40 pixels.
    EXPECT_EQ(KnobValueModel::RasterFrameX(2200, 0), 0);
    EXPECT_EQ(KnobValueModel::RasterFrameX(2200, 27), 1080);
    EXPECT_EQ(KnobValueModel::RasterFrameX(2200, 54), 2160);
    EXPECT_EQ(KnobValueModel::RasterFrameX(2200, 99), 2160);
}

TEST(Fader, DragTableWithUnitySnap)
{
    // Linear, 100 pixels per unit.
    struct Case
    {
        bool fine;
        double start;
        int dx;
        double expected;
    };
    const Case cases[] = {{false, 0.5, 0, 0.5},   {false, 0.5, 47, 0.97}, {false, 0.5, 48, 1.0},
                          {false, 0.5, 52, 1.0},  {false, 0.5, 53, 1.03}, {true, 0.5, 50, 0.525},
                          {true, 0.98, 20, 0.99}, {false, 1.5, 100, 2.0}, {false, 0.2, -50, 0.0}};
    for (const Case& c : cases)
    {
        FaderValueModel f(false);
        f.SetValue(c.start);
        f.BeginPress(c.fine);
        f.DragTo(c.dx, 100);
        EXPECT_NEAR(f.GetPosition(), c.expected, 1e-9) << c.start << " + " << c.dx;
    }
    FaderValueModel input(false);
    input.SetValue(0.8);
    input.SetInputLevelMode(true, 0.5);
    input.SetValue(0.3);   // only the saved gain
    EXPECT_EQ(input.GetPositionScale(), 1.0);
    EXPECT_EQ(input.GetPosition(), 0.5);
    input.BeginPress(false);
    input.DragTo(49, 100);
    EXPECT_NEAR(input.GetPosition(), 0.99, 1e-9);   // no unity snap for the input level
    input.DoubleClick(true, 0, 100);
    EXPECT_EQ(input.GetPosition(), 0.5);
    input.SetInputLevelMode(false);
    EXPECT_EQ(input.GetGain(), 0.3);
    EXPECT_EQ(input.GetPositionScale(), 2.0);
}

TEST(Fader, TaperRangeClicksAndTooltip)
{
    FaderValueModel f(true);
    EXPECT_NEAR(f.GetPositionScale(), 1.2928932188, 1e-9);
    f.SetValue(0.5);
    EXPECT_NEAR(f.GetPosition(), 0.7071067812, 1e-6);
    f.SetValue(3.0);   // ignored
    EXPECT_EQ(f.GetGain(), 0.5);
    EXPECT_EQ(f.PixelsPerUnit(140, 10), 100);
    f.BeginPress(false);
    f.PageStep(1, 100);
    EXPECT_NEAR(f.GetPosition(), 0.7071067812 + 0.04, 1e-6);
    f.DoubleClick(true, 0, 100);
    EXPECT_EQ(f.GetGain(), 1.0);

    FaderValueModel linear(false);
    linear.SetValue(0.75);
    EXPECT_EQ(linear.GetTooltipText(), "75%");
}

namespace
{
std::vector<std::pair<std::string, int>> MarkRows(int height, bool decibels)
{
    std::vector<std::pair<std::string, int>> rows;
    for (const SliderScaleMark& m : SliderScaleMarks(20, height, 20.0f, decibels))
        rows.push_back({m.text, static_cast<int>(m.tickY)});
    return rows;
}
using Rows = std::vector<std::pair<std::string, int>>;
} // namespace

TEST(SliderScaleLabel, DecibelAndPercentMarks)
{
    EXPECT_EQ(MarkRows(110, true), (Rows{{"0", 27}, {"", 105}, {"6", 50}, {"12", 75}}));
    EXPECT_EQ(MarkRows(210, true), (Rows{{"0", 50}, {"", 205}, {"6", 95}, {"9", 123}, {"15", 162}}));
    EXPECT_EQ(MarkRows(110, false), (Rows{{"100", 55}, {"200", 5}, {"0", 105}}));
    EXPECT_EQ(MarkRows(210, false), (Rows{{"100", 105}, {"200", 5}, {"150", 55}, {"50", 155}, {"0", 205}}));
    const auto tall = MarkRows(310, false);
    ASSERT_GE(tall.size(), 3u);
    EXPECT_EQ(tall[1], (std::pair<std::string, int>{"200", 5}));
    EXPECT_EQ(tall[2], (std::pair<std::string, int>{"175", 42}));
    const auto tallDb = MarkRows(310, true);
    ASSERT_GE(tallDb.size(), 4u);
    EXPECT_EQ(tallDb[0], (std::pair<std::string, int>{"0", 72}));
    EXPECT_EQ(tallDb[2], (std::pair<std::string, int>{"3", 48}));
    EXPECT_EQ(tallDb[3], (std::pair<std::string, int>{"3", 96}));
    EXPECT_TRUE(SliderScaleMarks(20, 110, 0.0f, true).empty());
}
