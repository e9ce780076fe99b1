// Snapping real times: every setting family in one table (down, nearest, up),
// times already on a line staying there, measures in 4/4 and 6/8, the grid
// with its extra snap point, and snap lengths.
#include "SnapSettings.h"

#include "tonehub/tempo/TempoMap.h"

#include <gtest/gtest.h>

namespace
{
void Meter(TempoMap& map, int numerator, int denominator, double bpm = 120.0)
{
    map.AddTempoEvent(0.0, true, bpm, false, 0, true, numerator, denominator, 0, true, -1, palScaleChromatic);
}

std::vector<TGridLine> Lines(std::initializer_list<double> times)
{
    std::vector<TGridLine> lines;
    for (double t : times)
    {
        TGridLine line;
        line.time = t;
        lines.push_back(line);
    }
    return lines;
}

struct SnapCase
{
    const char* what;
    int setting;
    double time, down, nearest, up;
};
} // namespace

TEST(Snapping, TableOverEverySettingFamilyIn44)
{
    TempoMap map;
    Meter(map, 4, 4);
    const auto grid = Lines({0, 1000, 2000});
    const SnapCase cases[] = {
        {"zero", 9, 0.0, 0, 0, 0},
        {"negative", 5, -40.0, 0, 0, 0},
        {"off keeps the time", 0, 777.7, 777.7, 777.7, 777.7},
        {"quarter: exactly half a step", 9, 750.0, 500, 500, 1000},
        {"quarter: past half", 9, 751.0, 500, 1000, 1000},
        {"quarter: on a line", 9, 1000.0, 1000, 1000, 1000},
        {"eighth", 10, 260.0, 250, 250, 500},
        {"1/64", 13, 40.0, 31.25, 31.25, 62.5},
        {"quarter triplet on a line", 14, 1000.0, 1000, 1000, 1000},
        {"eighth triplet on its 7th line", 15, 7 * 2000.0 / 12, 7 * 2000.0 / 12, 7 * 2000.0 / 12, 7 * 2000.0 / 12},
        {"1/64 triplet inside", 18, 25.0, 2000.0 / 96, 2000.0 / 96, 2 * 2000.0 / 96},
        {"4 measures: inside measure 6", 5, 10500.0, 8000, 8000, 16000},
        {"4 measures: 8.5 beats in", 5, 12250.0, 8000, 16000, 16000},
        {"4 measures: exactly half stays down", 5, 12000.0, 8000, 8000, 16000},
        {"4 measures: on the group start", 5, 8000.0, 8000, 8000, 8000},
        {"8 measures", 4, 3000.0, 0, 0, 16000},
        {"2 measures", 6, 5000.0, 4000, 4000, 8000},
        {"1 measure: on a bar line", 7, 6000.0, 6000, 6000, 6000},
        {"1 measure: inside", 7, 6100.0, 6000, 6000, 8000},
        {"grid: half way goes up", 1, 1500.0, 1000, 2000, 2000},
        {"grid: on a line stays", 1, 1000.0, 1000, 1000, 1000},
        {"grid: past the last line", 1, 2500.0, 2500, 2500, 2500},
        {"grid triplets use the same lines", 2, 400.0, 0, 0, 1000},
    };
    for (const SnapCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(snap::SnapRealTime(map, c.time, c.setting, snap::kSnapDown, grid, false, 0), c.down, 1e-9);
        EXPECT_NEAR(snap::SnapRealTime(map, c.time, c.setting, snap::kSnapNearest, grid, false, 0), c.nearest, 1e-9);
        EXPECT_NEAR(snap::SnapRealTime(map, c.time, c.setting, snap::kSnapUp, grid, false, 0), c.up, 1e-9);
        // Any other mode rounds down.
        EXPECT_NEAR(snap::SnapRealTime(map, c.time, c.setting, 7, grid, false, 0), c.down, 1e-9);
    }
}

TEST(Snapping, MeasuresFollowTheTimeSignatureAndTempoDoesNotMatter)
{
    // 6/8 at 90 BPM: a measure is six eighths, 1500 real milliseconds.
    TempoMap map;
    Meter(map, 6, 8, 90.0);
    EXPECT_DOUBLE_EQ(snap::SnapRealTime(map, 2000.0, 7, snap::kSnapDown, {}, false, 0), 1500.0);
    EXPECT_DOUBLE_EQ(snap::SnapRealTime(map, 2000.0, 7, snap::kSnapNearest, {}, false, 0), 1500.0);
    EXPECT_DOUBLE_EQ(snap::SnapRealTime(map, 2300.0, 7, snap::kSnapNearest, {}, false, 0), 3000.0);
    EXPECT_DOUBLE_EQ(snap::SnapRealTime(map, 2000.0, 7, snap::kSnapUp, {}, false, 0), 3000.0);
    EXPECT_DOUBLE_EQ(snap::SnapRealTime(map, 3000.0, 6, snap::kSnapUp, {}, false, 0), 3000.0);
    // Note values are real time: 1/8 is 250 whatever the tempo.
    EXPECT_DOUBLE_EQ(snap::SnapRealTime(map, 260.0, 10, snap::kSnapUp, {}, false, 0), 500.0);
}

TEST(Snapping, WithoutTempoEventsTheTimeIsKept)
{
    TempoMap empty;
    while (empty.GetNumTempoEventsIncludingHiddenOnes() > 0 && empty.RemoveTempoEventByIndex(0))
    {
    }
    ASSERT_EQ(empty.GetNumberOfTempoEvents(), 0);
    EXPECT_DOUBLE_EQ(snap::SnapRealTime(empty, 760.0, 9, snap::kSnapNearest, {}, false, 0), 760.0);
    EXPECT_DOUBLE_EQ(snap::SnapRealTime(empty, 0.0, 9, snap::kSnapNearest, {}, false, 0), 0.0);
}

TEST(Snapping, ExtraSnapPointWinsOnTheGridWhenNearer)
{
    TempoMap map;
    Meter(map, 4, 4);
    const auto grid = Lines({0, 1000, 2000});
    EXPECT_DOUBLE_EQ(snap::SnapRealTime(map, 1450.0, 1, snap::kSnapNearest, grid, true, 1400.0), 1400.0);
    EXPECT_DOUBLE_EQ(snap::SnapRealTime(map, 1050.0, 1, snap::kSnapNearest, grid, true, 1400.0), 1000.0);
    // Note values ignore it.
    EXPECT_DOUBLE_EQ(snap::SnapRealTime(map, 1450.0, 9, snap::kSnapNearest, grid, true, 1400.0), 1500.0);
}

TEST(Snapping, SnapLengths)
{
    EXPECT_DOUBLE_EQ(snap::SnapLength(0, {}), 1.0);
    EXPECT_DOUBLE_EQ(snap::SnapLength(1, Lines({0})), 2000.0 / 64);
    EXPECT_DOUBLE_EQ(snap::SnapLength(2, Lines({250, 500, 1000})), 250.0);
    EXPECT_DOUBLE_EQ(snap::SnapLength(9, {}), 500.0);
    EXPECT_DOUBLE_EQ(snap::SnapLength(14, {}), 2000.0 / 6);
    EXPECT_DOUBLE_EQ(snap::SnapLength(7, {}), 2000.0);
}

TEST(Snapping, MenuCommandsMapToSettingsAndBack)
{
    const std::pair<int, int> table[] = {{17008, 0},  {17009, 1},  {17010, 2},  {17011, 4},  {17014, 7},
                                         {17015, 8},  {17020, 13}, {17021, 14}, {17025, 18}};
    for (auto [command, setting] : table)
    {
        EXPECT_EQ(snap::SettingForCommand(command), setting) << command;
        EXPECT_EQ(snap::CommandForSetting(setting), command) << setting;
    }
    EXPECT_EQ(snap::SettingForCommand(17026), -1);
    EXPECT_EQ(snap::CommandForSetting(3), -1);
    EXPECT_EQ(snap::NameKey(0), "SS0");
    EXPECT_EQ(snap::NameKey(18), "SS18");
}
