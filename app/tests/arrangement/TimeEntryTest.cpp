// The time fields: clock and measure display, reading back with limits, and
// the carries and borrows of spin steps in both modes.
#include "TimeEntryControl.h"

#include "tonehub/tempo/TempoMap.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
const int kFields[3] = {1347, 1349, 1350};
const int kSpins[3] = {1375, 1376, 1377};

// The three fields as plain numbers instead of dialog items.
class Fields : public CTimeControlInterface
{
public:
    Fields(TempoMap& tempo, int mode) : CTimeControlInterface(tempo, mode, nullptr, nullptr, kFields, kSpins) {}
    int ReadField(int index) override { return values[static_cast<size_t>(index)]; }
    void WriteField(int index, int value) override { values[static_cast<size_t>(index)] = value; }
    std::array<int, 3> values{0, 0, 0};
};

void Meter(TempoMap& map, int numerator, int denominator)
{
    map.AddTempoEvent(0.0, true, 120.0, false, 0, true, numerator, denominator, 0, true, -1, palScaleChromatic);
}

struct StepCase
{
    const char* what;
    std::array<int, 3> before;
    int field; // 0..2
    int delta; // the spin's delta: the field's value minus this
    std::array<int, 3> after;
};
} // namespace

TEST(TimeEntry, ClockFieldsShowAndReadBack)
{
    TempoMap map;
    Meter(map, 4, 4);
    Fields f(map, 1);
    f.SetTime(61234.6);
    EXPECT_EQ(f.values, (std::array<int, 3>{1, 1, 235}));
    EXPECT_DOUBLE_EQ(f.GetTime(), 61235.0);
    f.values = {2, 75, 1500};
    EXPECT_DOUBLE_EQ(f.GetTime(), 2 * 60000.0 + 59000.0 + 999.0) << "seconds and milliseconds limited";
    int measure = 0, beat = 0, thousandths = 0;
    f.values = {0, 2, 250};
    f.GetFields(measure, beat, thousandths);
    EXPECT_EQ(measure, 2);
    EXPECT_EQ(beat, 1);
    EXPECT_EQ(thousandths, 500);
}

TEST(TimeEntry, ClockStepsCarryAndBorrow)
{
    TempoMap map;
    Meter(map, 4, 4);
    const StepCase cases[] = {
        {"seconds below 0 borrow a minute", {2, 0, 0}, 1, 1, {1, 59, 0}},
        {"seconds below 0 at 0 minutes stay 0", {0, 0, 500}, 1, 1, {0, 0, 500}},
        {"60 seconds carry", {0, 59, 10}, 1, -1, {1, 0, 10}},
        {"milliseconds at 0:00.000 stay 0", {0, 0, 0}, 2, 1, {0, 0, 0}},
        {"milliseconds borrow a second", {0, 5, 0}, 2, 1, {0, 4, 999}},
        {"milliseconds borrow through a minute", {1, 0, 0}, 2, 1, {0, 59, 999}},
        {"1000 milliseconds carry", {0, 4, 999}, 2, -1, {0, 5, 0}},
        {"1000 milliseconds carry through 60 seconds", {0, 59, 999}, 2, -1, {1, 0, 0}},
        {"minutes not below 0", {0, 3, 3}, 0, 1, {0, 3, 3}},
        {"a plain step", {3, 3, 3}, 0, -2, {5, 3, 3}},
    };
    for (const StepCase& c : cases)
    {
        Fields f(map, 1);
        f.values = c.before;
        EXPECT_TRUE(f.OnFieldChanged(nullptr, kSpins[c.field], c.delta)) << c.what;
        EXPECT_EQ(f.values, c.after) << c.what;
    }
    Fields f(map, 1);
    EXPECT_FALSE(f.OnFieldChanged(nullptr, 1, 1)) << "other controls are ignored";
}

TEST(TimeEntry, MeasureStepsCarryAndBorrowIn34)
{
    TempoMap map;
    Meter(map, 3, 4);
    const StepCase cases[] = {
        {"beat below 1 goes to the last beat before", {3, 1, 0}, 1, 1, {2, 3, 0}},
        {"beat below 1 in measure 1 stays", {1, 1, 40}, 1, 1, {1, 1, 40}},
        {"beat past the measure carries", {2, 3, 7}, 1, -1, {3, 1, 7}},
        {"thousandths below 0 go back a beat", {2, 2, 0}, 2, 1, {2, 1, 999}},
        {"thousandths below 0 on beat 1 go to the measure before", {2, 1, 0}, 2, 1, {1, 3, 999}},
        {"thousandths at 1.1.000 stay 0", {1, 1, 0}, 2, 1, {1, 1, 0}},
        {"1000 thousandths go on a beat", {2, 2, 999}, 2, -1, {2, 3, 0}},
        {"1000 thousandths past the last beat", {2, 3, 999}, 2, -1, {3, 1, 0}},
        {"measure not below 1", {1, 2, 0}, 0, 1, {1, 2, 0}},
    };
    for (const StepCase& c : cases)
    {
        Fields f(map, 0);
        f.values = c.before;
        f.OnFieldChanged(nullptr, kFields[c.field], c.delta);
        EXPECT_EQ(f.values, c.after) << c.what;
    }
}

TEST(TimeEntry, MeasureFieldsShowAndReadBack)
{
    TempoMap map;
    map.AddTempoEvent(0.0, true, 60.0, false, 0, true, 3, 4, 0, true, -1, palScaleChromatic);
    Fields f(map, 0);
    // 60 BPM: played 4500 is real 2250, measure 2 beat 2 and a half.
    f.SetTime(4500.0);
    EXPECT_EQ(f.values, (std::array<int, 3>{2, 2, 500}));
    EXPECT_NEAR(f.GetTime(), 4500.0, 1e-6);
    f.values = {2, 7, 1500};
    int measure = 0, beat = 0, thousandths = 0;
    f.GetFields(measure, beat, thousandths);
    EXPECT_EQ(beat, 3);
    EXPECT_EQ(thousandths, 999);
}
