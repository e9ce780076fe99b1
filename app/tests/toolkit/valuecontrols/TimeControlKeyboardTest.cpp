#include "valuecontrols/KeyboardLayout.h"
#include "valuecontrols/TimeControlFields.h"

#include <gtest/gtest.h>

namespace
{
std::string Shown(const TimeControlFields& f)
{
    return f.GetFieldText(0) + ":" + f.GetFieldText(1) + ":" + f.GetFieldText(2);
}

TimeControlFields Fields(bool timeMode, bool zeroBased, int a, int b, int c)
{
    TimeControlFields f;
    f.timeMode = timeMode;
    f.zeroBased = zeroBased;
    const int v[3] = {a, b, c};
    f.SetValues(v);
    return f;
}
} // namespace

TEST(TimeControl, StepTable)
{
    struct Case
    {
        bool timeMode, zeroBased;
        int a, b, c, field, delta;
        const char* expected;
    };
    const Case cases[] = {
        {true, false, 2, 59, 500, 1, 1, "3:0:500"},     // seconds wrap into minutes
        {true, false, 2, 10, 0, 2, -1, "2:9:999"},      // milliseconds wrap out of seconds
        {true, false, 2, 10, 999, 2, 1, "2:11:0"},
        {true, false, 0, 0, 0, 2, -1, "0:59:999"},      // no minute below 0
        {true, false, 0, 5, 5, 0, -1, "0:5:5"},
        {false, false, 3, 4, 100, 1, 1, "4:1:100"},     // beat 4 of 4 up: next measure
        {false, false, 3, 1, 100, 1, -1, "2:4:100"},
        {false, false, 1, 1, 0, 1, -1, "1:4:0"},        // the measure never goes below 1
        {false, false, 1, 2, 0, 0, -1, "1:2:0"},
        {false, false, 5, 2, 999, 2, 1, "5:3:0"},
        {false, true, 0, 0, 500, 1, -1, "0:3:500"},     // a length counts beats from 0
        {false, true, 0, 0, 25, 2, -1, "0:0:24"},
        {false, true, 0, 0, 20, 2, -1, "0:0:20"},       // at least 20 thousandths of nothing
    };
    for (const Case& c : cases)
    {
        TimeControlFields f = Fields(c.timeMode, c.zeroBased, c.a, c.b, c.c);
        f.Step(c.field, c.delta);
        EXPECT_EQ(Shown(f), c.expected) << c.a << ":" << c.b << ":" << c.c << " field " << c.field << " "
                                        << c.delta << (c.timeMode ? " time" : " musical");
    }
}

TEST(TimeControl, TypedValuesAreFixedAndOnlyChangesNotify)
{
    TimeControlFields f = Fields(true, false, 1, 2, 3);
    EXPECT_FALSE(f.EndEdit(0));   // nothing changed
    f.SetFieldText(1, "75");
    f.SetFieldText(2, "1500");
    EXPECT_TRUE(f.EndEdit(1));
    EXPECT_EQ(Shown(f), "1:59:999");
    EXPECT_EQ(f.GetValue(1), 59);
    f.SetFieldText(0, "");
    f.EndEdit(0);
    EXPECT_EQ(f.GetFieldText(0), "0");
    f.SetFieldText(2, "abc");
    f.EndEdit(2);
    EXPECT_EQ(f.GetFieldText(2), "0");

    TimeControlFields length = Fields(false, true, 0, 0, 5);
    length.Normalise(2);
    EXPECT_EQ(length.GetFieldText(2), "20");
    length.SetFieldText(2, "");
    length.Normalise(2);
    EXPECT_EQ(length.GetFieldText(2), "0");

    TimeControlFields masked;
    const int v[3] = {4, -1, 7};
    const char mask[3] = {1, 0, 0};
    masked.SetValues(v, mask);
    EXPECT_EQ(Shown(masked), "-:-:7");
    EXPECT_EQ(masked.GetFieldValue(0), -1);
    EXPECT_EQ(masked.GetFieldValue(3), -1);

    EXPECT_EQ(TimeControlFields::NextField(2, false), 0);
    EXPECT_EQ(TimeControlFields::NextField(0, true), 2);
}

namespace
{
// White keys 30 x 100, black keys 30 x 60 at image scale.
std::array<KeyboardLayout::ImageSize, KeyboardLayout::kKeyTypes> Images()
{
    return {{{30, 100}, {30, 60}, {30, 100}, {30, 100}, {30, 100}}};
}
} // namespace

TEST(Keyboard, OffsetsAndKeyAtPoint)
{
    KeyboardLayout k;
    k.Layout(true, 30, 60, 72, -1, false, Images(), 30);
    const std::pair<int, int> offsets[] = {{60, 0}, {61, 15}, {62, 30}, {63, 45}, {64, 60}, {65, 90}, {71, 180}, {72, 210}};
    for (auto [note, x] : offsets)
        EXPECT_EQ(k.Offset(note), x) << note;
    EXPECT_EQ(k.Height(), 100);
    EXPECT_EQ(k.Width(), 240);
    EXPECT_EQ(k.KeyType(72), KeyboardLayout::kWholeWhiteKey);
    EXPECT_EQ(k.KeyType(60), 0);

    struct Case
    {
        int x, y, note;
    };
    const Case cases[] = {{40, 10, 61}, {50, 10, 63}, {40, 80, 62}, {5, 5, 60},   {16, 59, 61}, {16, 60, 60},
                          {89, 10, 64}, {100, 10, 65}, {239, 99, 72}, {240, 10, -1}, {10, 100, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(k.GetKeyAtPoint(c.x, c.y), c.note) << c.x << "," << c.y;
}

TEST(Keyboard, VerticalDrumMapAndLabels)
{
    KeyboardLayout v;
    v.Layout(false, 15, 60, 62, -1, false, Images(), 30);
    // Half scale, turned: keys 50 across, 15 along; C at the bottom.
    EXPECT_EQ(v.Width(), 50);
    EXPECT_EQ(v.Height(), 15 + 15 + 15 - 7 - 7);
    const KeyRect c = v.GetKeyRect(60);
    EXPECT_EQ(c.bottom, v.Height());
    EXPECT_EQ(c.top, v.Height() - 15);
    EXPECT_EQ(v.GetKeyAtPoint(10, v.Height() - 10), 61);   // black key over C
    EXPECT_EQ(v.GetKeyAtPoint(10, v.Height() - 1), 60);

    KeyboardLayout drums;
    drums.Layout(true, 30, 36, 38, -1, true, Images(), 30);
    EXPECT_EQ(drums.Offset(37), 30);   // no overlaps
    EXPECT_EQ(drums.KeyType(37), KeyboardLayout::kWholeWhiteKey);
    EXPECT_EQ(drums.GetKeyAtPoint(31, 10), 37);

    EXPECT_EQ(KeyboardLayout::CLabel(0), "C-1");
    EXPECT_EQ(KeyboardLayout::CLabel(60), "C4");
    EXPECT_EQ(KeyboardLayout::CLabel(120), "C9");
    EXPECT_EQ(KeyboardLayout::CLabel(61), "");
}
