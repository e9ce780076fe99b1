// The lane body's geometry (rows with the tempo taper, marker rectangles kept
// inside), drag limits, hit test and value labels.
#include "AutomationLaneTestSupport.h"

#include "CEditEnvPointDlg.h"

#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace lanetest;

namespace
{
class LaneBody : public ::testing::Test, public LaneFixture
{
protected:
    std::string Key(const char* key)
    {
        char text[256] = {};
        MyLoadString(key, text, sizeof text);
        return text;
    }
};
} // namespace

TEST_F(LaneBody, RowsAndValuesMapBothWaysWithTheTempoTaper)
{
    CAutomationBody& b = Body();
    // Volume 0..2 over 100 rows: row 0 is the maximum.
    EXPECT_EQ(b.ValueToRow(2.0), 0);
    EXPECT_EQ(b.ValueToRow(1.0), 50);
    EXPECT_EQ(b.ValueToRow(0.0), 100);
    EXPECT_DOUBLE_EQ(b.ValueFromY(50), 1.0);
    EXPECT_DOUBLE_EQ(b.ValueFromY(-20), 2.0) << "clamped to the range";
    EXPECT_DOUBLE_EQ(b.ValueFromY(130), 0.0);

    // The tempo lane places v at (v - 1)^3 + 1: 0.5 lies where 0.875 would.
    CTrackEnvelope tempo(0.0, 1.0, 0.5);
    b.SetEnvelope(&tempo, kAutoTempo, track.get());
    EXPECT_EQ(b.ValueToRow(0.5), static_cast<int>((1.0 - 0.875) * 100));
    b.setSize(b.getWidth(), 80); // 0.875 falls on row 10 exactly
    EXPECT_EQ(b.ValueToRow(0.5), 10);
    EXPECT_NEAR(b.ValueFromY(10), 0.5, 1e-12);
    b.setSize(b.getWidth(), 100);
    EXPECT_NEAR(b.ValueFromY(100), 0.0, 1e-12) << "the cube root of a negative argument";

    // Marker rectangles stay inside the body.
    b.SetEnvelope(&track->volume, kAutoVolume, track.get());
    EXPECT_EQ(b.GetPointRect(0.0, 2.0).getY(), 0);
    EXPECT_EQ(b.GetPointRect(0.0, 0.0).getBottom(), 100);
    EXPECT_EQ(b.GetPointRect(0.0, 1.0).getX(), 0);
    EXPECT_EQ(b.GetPointRect(1000.0, 1.0), juce::Rectangle<int>(96, 47, 7, 7)) << "x = 1000 ms / 10";
}

TEST_F(LaneBody, DragTimesHoldAtTheLimitUntilTheReleaseDistance)
{
    CAutomationBody& b = Body();
    b.dragMinTime = 1000.0;
    b.dragMaxTime = 2000.0;
    b.dragReleaseDistance = 160.0;
    const std::pair<double, double> cases[] = {
        {1500.0, 1500.0}, {999.0, 1000.0}, {841.0, 1000.0}, {839.0, 839.0},
        {2001.0, 2000.0}, {2160.0, 2000.0}, {2161.0, 2161.0},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(b.ClampDragTime(in), out) << in;
    b.dragReleaseDistance = kDragUnset;
    EXPECT_EQ(b.ClampDragTime(500.0), 1000.0);
    EXPECT_EQ(b.ClampDragTime(9000.0), 2000.0);
}

TEST_F(LaneBody, HitTestFindsPointsLinesTheLevelAndSelectedRanges)
{
    CAutomationBody& b = Body();
    CTrackEnvelope empty(0.0, 2.0, 1.0);
    empty.RemoveAll();
    ASSERT_EQ(empty.GetNumPoints(), 0);
    b.SetEnvelope(&empty, kAutoVolume, track.get());
    b.initialValue = kNoInitialValue;
    // No points: the start value's marker (time 0, row 50), grown by 2.
    TLaneHit hit = b.HitTestEnvelope({5, 51});
    EXPECT_EQ(hit.kind, kHitPoint);
    EXPECT_EQ(hit.index, -1);
    EXPECT_EQ(b.HitTestEnvelope({5, 58}).kind, kHitNothing);

    b.SetEnvelope(&track->volume, kAutoVolume, track.get());
    CTrackEnvelope& v = track->volume;
    v.Insert(1000.0, 2.0, TrackEnvLineLinear, 0.5, 0.5, -1);
    v.Insert(2000.0, 2.0, TrackEnvLineLinear, 0.5, 0.5, -1);
    struct Case
    {
        juce::Point<int> pt;
        int kind;
        int index;
    };
    // Rows: value 1 at 50, value 2 at 0 (marker top clamped to 0, centre row 3).
    const Case cases[] = {
        {{100, 3}, kHitPoint, 1},   // on the point at 1000 ms
        {{25, 40}, kHitLine, 0},    // on the rising segment, clear of its bend handle
        {{50, 26}, kHitCurveHandle, 0}, // a rising segment offers its bend handle mid-way
        {{50, 5}, kHitNothing, -1}, // well above the line
        {{150, 3}, kHitLine, 1},    // the level segment between the two maxima
        {{300, 3}, kHitLine, 2},    // the level after the last point
        {{300, 60}, kHitNothing, -1},
    };
    for (const Case& c : cases)
    {
        const TLaneHit h = b.HitTestEnvelope(c.pt);
        EXPECT_EQ(h.kind, c.kind) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(h.index, c.index) << c.pt.x << "," << c.pt.y;
    }
    AutomationSelection().AddOrRemoveSpan(*track, *lane, 2800.0, 3500.0, false);
    EXPECT_EQ(b.HitTestEnvelope({300, 60}).kind, kHitSelectedRange);
}

TEST_F(LaneBody, ValueLabelsByLaneKind)
{
    CAutomationBody& b = Body();
    SetEnvPointDecibelDisplay(true);
    EXPECT_EQ(b.FormatValue(0.0), Key("Neg_InfDB"));
    EXPECT_EQ(b.FormatValue(1.0), "+0.0 " + Key("decibels"));
    SetEnvPointDecibelDisplay(false);
    EXPECT_EQ(b.FormatValue(0.5), "50%");
    SetEnvPointDecibelDisplay(true);
    const std::string relative = " (" + Key("Relative") + ")";
    EXPECT_EQ(b.FormatRelativeChange(0.25), "+50%" + relative) << "a quarter of the height up";
    EXPECT_EQ(b.FormatRelativeChange(-0.25), "-50%" + relative);

    b.SetEnvelope(&track->pan, kAutoPan, track.get());
    EXPECT_EQ(b.FormatValue(0.0), Key("Center"));
    EXPECT_EQ(b.FormatValue(0.25), "25% " + Key("Right"));
    EXPECT_EQ(b.FormatValue(-0.5), "50% " + Key("Left"));
    EXPECT_EQ(b.FormatRelativeChange(0.0), Key("Center"));

    CTrackEnvelope param(0.0, 10.0, 0.0);
    b.SetEnvelope(&param, kAutoEffect, track.get());
    EXPECT_EQ(b.FormatValue(2.5), "2.500000");
    EXPECT_EQ(b.FormatRelativeChange(0.1), "+1.0" + relative);
    CTrackEnvelope narrow(0.0, 1.0, 0.0);
    b.SetEnvelope(&narrow, kAutoEffect, track.get());
    EXPECT_EQ(b.FormatRelativeChange(-0.1), "-0.10" + relative);

    CTrackEnvelope tempo(0.0, 1.0, 0.5);
    b.SetEnvelope(&tempo, kAutoTempo, track.get());
    EXPECT_EQ(b.FormatRelativeChange(0.5), "+160 " + Key("BPM") + relative) << "the full height is 320 BPM";
}

TEST_F(LaneBody, CursorsFollowTheHitKindAndModifiers)
{
    CAutomationBody& b = Body();
    struct Case
    {
        int kind;
        int modifiers;
        bool alt;
        int cursor;
    };
    const Case cases[] = {
        {kHitPoint, kLaneAlt, true, 24},  {kHitSelectedRange, 0, false, 31}, {kHitSectionHandle, 0, false, 21},
        {kHitLine, kLaneShift, false, 21}, {kHitLine, 0, false, 19},          {kHitPoint, 0, false, 17},
        {kHitNothing, kLaneCtrl, false, 19}, {kHitCurveHandle, 0, false, 20}, {kHitNothing, 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.CursorFor(c.kind, c.modifiers, c.alt), c.cursor) << c.kind << "/" << c.modifiers;
}

TEST_F(LaneBody, TooltipsAndTheCtrlKeyFollowWhatIsUnderThePointer)
{
    CAutomationBody& b = Body();
    CTrackEnvelope& v = track->volume;
    v.Insert(1000.0, 0.5, TrackEnvLineLinear, 0.5, 0.5, -1);
    SetEnvPointDecibelDisplay(false);
    std::string tip;
    ASSERT_TRUE(b.GetTooltipText({100, 75}, tip));
    EXPECT_EQ(tip, "50%") << "the point's value";
    ASSERT_TRUE(b.GetTooltipText({300, 75}, tip));
    EXPECT_EQ(tip, "50%") << "the level after the last point";
    EXPECT_FALSE(b.GetTooltipText({300, 10}, tip)) << "nothing under the pointer";
    SetEnvPointDecibelDisplay(true);

    // Ctrl alone over empty space counts as a point (the move-point cursor);
    // releasing Ctrl takes it back.
    b.OnMouse(kLaneMouseMove, {300, 10}, 0);
    EXPECT_EQ(b.hitKind, kHitNothing);
    EXPECT_FALSE(b.HandleKey(kLaneCtrl));
    EXPECT_EQ(b.hitKind, kHitPoint);
    EXPECT_EQ(b.lastCursor, 17);
    b.HandleKey(0);
    EXPECT_EQ(b.hitKind, kHitNothing);
    EXPECT_EQ(b.lastCursor, 0);
}
