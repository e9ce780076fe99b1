// The ruler's grid lines at several zooms: clock lines with their labels and
// subdivisions, measure lines with measure, beat and subdivision labels, the
// snap/other split, a change of time signature and a slower tempo, and the
// clock label granularity.
#include "TimeRulerLines.h"

#include "tonehub/tempo/TempoMap.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using ruler::TRulerLines;

void Meter(TempoMap& map, double at, int numerator, int denominator, double bpm = 120.0)
{
    map.AddTempoEvent(at, true, bpm, false, 0, true, numerator, denominator, 0, true, -1, palScaleChromatic);
}

const TGridLine* At(const std::vector<TGridLine>& lines, int x)
{
    for (const TGridLine& l : lines)
        if (l.x == x)
            return &l;
    return nullptr;
}

std::map<int, std::string> Labels(const TRulerLines& lines)
{
    std::map<int, std::string> out;
    for (const auto* list : {&lines.snapLines, &lines.otherLines})
        for (const TGridLine& l : *list)
            if (!l.label.empty())
                out[l.x] = l.label;
    return out;
}

bool Sorted(const std::vector<TGridLine>& lines)
{
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i].time < lines[i - 1].time)
            return false;
    return true;
}

int NoWidth(const std::string&) { return 0; }
} // namespace

TEST(RulerLines, LabelGranularityByZoom)
{
    const std::pair<double, int> table[] = {{1, 3}, {5, 3}, {6, 2}, {100, 2}, {750, 1}, {5000, 1}, {9000, 0}};
    for (auto [z, g] : table)
        EXPECT_EQ(ruler::TimeLabelGranularity(z, ruler::kModeClock), g) << z;
    EXPECT_EQ(ruler::TimeLabelGranularity(1, ruler::kModeMeasures), 4);
}

TEST(RulerLines, ClockLinesAtFinestZoomShowMilliseconds)
{
    TempoMap map;
    Meter(map, 0, 4, 4);
    TRulerLines lines;
    // 1 ms per pixel: 100-ms steps of 100 pixels, 5 subdivisions of 20 pixels.
    ruler::BuildClockGridLines(map, 1.0, 0, 400, 3, lines);
    EXPECT_TRUE(lines.otherLines.empty());
    ASSERT_EQ(lines.snapLines.size(), 20u);
    EXPECT_EQ(At(lines.snapLines, 100)->label, "00:00:100");
    EXPECT_EQ(At(lines.snapLines, 100)->height, 10);
    EXPECT_EQ(At(lines.snapLines, 120)->height, 3);
    EXPECT_EQ(At(lines.snapLines, 140)->height, 8);
    EXPECT_TRUE(At(lines.snapLines, 120)->label.empty());
    EXPECT_DOUBLE_EQ(At(lines.snapLines, 340)->time, 340.0);
    EXPECT_TRUE(Sorted(lines.snapLines));
}

TEST(RulerLines, ClockLinesInSecondsAndPastAnHour)
{
    TempoMap map;
    Meter(map, 0, 4, 4, 60.0); // real time is half the played time
    TRulerLines seconds;
    ruler::BuildClockGridLines(map, 10.0, 0, 400, 2, seconds);
    EXPECT_EQ(Labels(seconds), (std::map<int, std::string>{{0, "00:00"}, {100, "00:01"}, {200, "00:02"}, {300, "00:03"}}));
    EXPECT_EQ(At(seconds.snapLines, 25)->height, 3);
    EXPECT_EQ(At(seconds.snapLines, 50)->height, 8);
    EXPECT_DOUBLE_EQ(At(seconds.snapLines, 100)->time, 500.0);

    TRulerLines hours;
    ruler::BuildClockGridLines(map, 5000.0, 700, 800, 1, hours);
    EXPECT_EQ(Labels(hours), (std::map<int, std::string>{{600, "50:00"}, {720, "01:00:00"}}));
}

TEST(RulerLines, MeasureLinesAtThreeZooms)
{
    TempoMap map;
    Meter(map, 0, 4, 4);
    {
        // 10 ms/px: sixteenth lines; measures labelled; eighth setting files every other line as snap.
        TRulerLines lines;
        ruler::BuildMeasureGridLines(map, 10.0, 0, 420, 10, NoWidth, lines);
        EXPECT_EQ(Labels(lines), (std::map<int, std::string>{{0, "1"}, {200, "2"}, {400, "3"}}));
        EXPECT_EQ(At(lines.snapLines, 200)->height, 10);
        EXPECT_EQ(At(lines.snapLines, 50)->height, 8);  // a beat
        EXPECT_EQ(At(lines.snapLines, 25)->height, 3);  // an eighth
        ASSERT_NE(At(lines.otherLines, 12), nullptr);   // a sixteenth, off the eighth grid
        EXPECT_EQ(At(lines.snapLines, 12), nullptr);
        EXPECT_TRUE(Sorted(lines.snapLines));
        EXPECT_TRUE(Sorted(lines.otherLines));
    }
    {
        // 1 ms/px: beats split in four, labels down to the subdivision.
        TRulerLines lines;
        ruler::BuildMeasureGridLines(map, 1.0, 0, 700, 11, NoWidth, lines);
        const auto labels = Labels(lines);
        EXPECT_EQ(labels.at(0), "1");
        EXPECT_EQ(labels.at(125), "1.1.2");
        EXPECT_EQ(labels.at(500), "1.2");
        EXPECT_EQ(labels.at(625), "1.2.2");
    }
    {
        // 100 ms/px: a line a measure, labels every two measures.
        TRulerLines lines;
        ruler::BuildMeasureGridLines(map, 100.0, 0, 200, 9, NoWidth, lines);
        EXPECT_EQ(Labels(lines), (std::map<int, std::string>{{0, "1"}, {40, "3"}, {80, "5"}, {120, "7"}, {160, "9"}}));
        EXPECT_EQ(At(lines.snapLines, 20)->height, 8);
        EXPECT_EQ(At(lines.snapLines, 40)->height, 10);
    }
}

TEST(RulerLines, LabelsThatWouldOverlapAreDropped)
{
    TempoMap map;
    Meter(map, 0, 4, 4);
    TRulerLines lines;
    ruler::BuildMeasureGridLines(map, 100.0, 0, 200, 9, [](const std::string&) { return 30; }, lines);
    // Kept at 0 (ends at 29); 40 < 29 + 30 - 1 is dropped; 80 stays.
    EXPECT_EQ(Labels(lines), (std::map<int, std::string>{{0, "1"}, {80, "5"}, {160, "9"}}));
}

TEST(RulerLines, TimeSignatureChangeAndSlowerTempo)
{
    TempoMap map;
    Meter(map, 0, 4, 4);
    Meter(map, 8000, 3, 4, 60.0); // measure 5 on: 3/4 at 60 BPM
    TRulerLines lines;
    // Played time: 8000 up to measure 5, then twice the real time.
    ruler::BuildMeasureGridLines(map, 20.0, 0, 1000, 9, NoWidth, lines);
    const auto labels = Labels(lines);
    EXPECT_EQ(labels.at(400), "5");
    EXPECT_EQ(labels.at(550), "6"); // 8000 + 1500 real = 8000 + 3000 played
    EXPECT_EQ(labels.at(700), "7");
    EXPECT_EQ(At(lines.snapLines, 450)->height, 8); // a beat of 3/4
}
