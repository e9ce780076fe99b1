#include "tonehub/tempo/TempoMap.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Both directions of the conversion at one point.
void expectConversion(TempoMap& map, double real, double adjusted, const std::string& what)
{
    EXPECT_NEAR(map.GetTempoAdjustedTime(real), adjusted, 1e-9) << what << ": real " << real;
    EXPECT_NEAR(map.GetRealTime(adjusted), real, 1e-9) << what << ": adjusted " << adjusted;
}

struct Position
{
    int measure, beat;
    double fraction;
};

Position at(TempoMap& map, double real)
{
    Position p{};
    int n = 0, d = 0;
    map.GetMeasureAndBeat(real, &p.measure, &p.beat, &p.fraction, &n, &d);
    return p;
}

int addTempo(TempoMap& map, double time, double tempo)
{
    return map.AddTempoEvent(time, true, tempo, false, 0, false, 0, 0, 0, false, -1, palScaleChromatic);
}

int addSignature(TempoMap& map, double time, int numerator, int denominator)
{
    return map.AddTempoEvent(time, false, 0, false, 0, true, numerator, denominator, 1, false, -1,
                             palScaleChromatic);
}
} // namespace

TEST(TempoMap, NewMapIs120In44)
{
    TempoMap map;
    EXPECT_EQ(map.GetNumberOfTempoEvents(), 1);
    double tempo = 0;
    EXPECT_TRUE(map.GetTempoAtTime(123456.0, &tempo));
    EXPECT_EQ(tempo, 120.0);
    expectConversion(map, 1234.5, 1234.5, "120 bpm");
    const Position zero = at(map, 0), two = at(map, 2000);
    EXPECT_EQ(zero.measure, 1);
    EXPECT_EQ(zero.beat, 1);
    EXPECT_EQ(zero.fraction, 0.0);
    EXPECT_EQ(two.measure, 2);
    EXPECT_EQ(two.beat, 1);
    EXPECT_EQ(map.GetLastTempoChange_CRC_ID(), 1u);
    EXPECT_EQ(map.GetLastKeyChange_CRC_ID(), 1u);
    EXPECT_TRUE(map.SanityCheckList());
    TempoEvent first{};
    ASSERT_TRUE(map.GetTempoEvent(0, first));
    EXPECT_EQ(first.ID, 1);
    EXPECT_EQ(first.Numerator, 4);
    EXPECT_EQ(first.Denominator, 4);
}

TEST(TempoMap, ConversionsAcrossTempoChanges)
{
    TempoMap single;
    single.ChangeTempoEvent(0, 0.0, true, 60.0, true, 0, true, 4, 4, 1, palScaleChromatic);
    expectConversion(single, 1000, 2000, "60 bpm only");

    TempoMap map;
    addTempo(map, 4000, 60);
    expectConversion(map, 2000, 2000, "first segment");
    expectConversion(map, 4000, 4000, "segment boundary");
    expectConversion(map, 5000, 6000, "second segment, 60 bpm");
    addTempo(map, 8000, 240);
    expectConversion(map, 8000, 12000, "third boundary");
    expectConversion(map, 10000, 13000, "third segment, 240 bpm");
    double tempo = 0;
    map.GetTempoAtTime(4500, &tempo);
    EXPECT_EQ(tempo, 60.0);
    map.GetTempoAtTime(-50, &tempo);
    EXPECT_EQ(tempo, 120.0);
    EXPECT_DOUBLE_EQ(map.GetTempoRatio(60.0), 2.0);
    EXPECT_TRUE(map.HasTempoEventInRange(3000, 4001));
    EXPECT_FALSE(map.HasTempoEventInRange(4001, 7999));
}

TEST(TempoMap, MeasuresAndBeatsAcrossMetreChanges)
{
    TempoMap map;
    EXPECT_DOUBLE_EQ(map.GetTimeAtMeasureAndBeat(3, 1, 0, nullptr, nullptr), 4000);
    addSignature(map, 4000, 3, 4);
    EXPECT_DOUBLE_EQ(map.GetTimeAtMeasureAndBeat(3, 1, 0, nullptr, nullptr), 4000);
    int n = 0, d = 0;
    EXPECT_DOUBLE_EQ(map.GetTimeAtMeasureAndBeat(4, 1, 0, &n, &d), 5500);
    EXPECT_EQ(n, 3);
    const Position p = at(map, 5500);
    EXPECT_EQ(p.measure, 4);
    EXPECT_EQ(p.beat, 1);
    // 6/8: beats of 250 ms, six to the measure.
    addSignature(map, 8500, 6, 8);
    const Position q = at(map, 8500 + 1500 + 250);
    EXPECT_EQ(q.measure, 7);
    EXPECT_EQ(q.beat, 2);
    EXPECT_DOUBLE_EQ(map.GetTimeAtMeasureAndBeat(7, 2, 0, nullptr, nullptr), 10250);

    // A time that computes to beat 2.9999999999 rounds to beat 3; at the last
    // beat of a measure it carries into the next measure.
    TempoMap plain;
    const Position r = at(plain, 1499.99999999);
    EXPECT_EQ(r.beat, 4);
    EXPECT_EQ(r.fraction, 0.0);
    const Position s = at(plain, 999.9999999999);
    EXPECT_EQ(s.measure, 1);
    EXPECT_EQ(s.beat, 3);
    const Position t = at(plain, 1999.9999999999);
    EXPECT_EQ(t.measure, 2);
    EXPECT_EQ(t.beat, 1);

    int measure = 0, beat = 0;
    double fraction = 0;
    TempoMap::GetMeasureAndBeatAtTempo(2750, 120, 4, 4, &measure, &beat, &fraction);
    EXPECT_EQ(measure, 2);
    EXPECT_EQ(beat, 2);
    EXPECT_DOUBLE_EQ(fraction, 0.5);
}

TEST(TempoMap, MidiClockIs24PerQuarterNoteInEveryMetre)
{
    struct Case
    {
        const char* name;
        int numerator, denominator;
        double tempo;
    };
    const Case cases[] = {{"4/4 at 120", 4, 4, 120}, {"6/8 at 120", 6, 8, 120}, {"3/2 at 90", 3, 2, 90},
                          {"7/16 at 150", 7, 16, 150}};
    for (const Case& c : cases)
    {
        TempoMap map;
        map.ChangeTempoEvent(0, 0.0, true, c.tempo, true, 0, true, c.numerator, c.denominator, 1,
                             palScaleChromatic);
        const double quarter = 60000.0 / c.tempo; // adjusted ms
        EXPECT_NEAR(map.GetNumberOfTicksAtTime(quarter), 24.0, 1e-9) << c.name;
        EXPECT_NEAR(map.GetNumberOfTicksAtTime(10 * quarter), 240.0, 1e-9) << c.name;
    }

    // Across a tempo change: the clock continues from the first segment's count.
    TempoMap map;
    addTempo(map, 4000, 60);
    EXPECT_NEAR(map.GetNumberOfTicksAtTime(4000), 8 * 24.0, 1e-9);
    EXPECT_NEAR(map.GetNumberOfTicksAtTime(4000 + 1000), 8 * 24.0 + 24.0, 1e-9);
    TempoEvent second{};
    map.GetTempoEvent(1, second);
    EXPECT_NEAR(second.TicksAtStart, 192.0, 1e-9);
}

TEST(TempoMap, EditingEventsAndCounters)
{
    TempoMap map;
    const int index = addTempo(map, 1000, 90);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(map.GetLastTempoChange_CRC_ID(), 2u);
    addTempo(map, 1000, 100); // a second event at the same time
    EXPECT_FALSE(map.SanityCheckList());
    EXPECT_TRUE(map.RemoveTempoEvent(1000.7, true)); // whole milliseconds
    EXPECT_EQ(map.GetNumberOfTempoEvents(), 2);
    map.AddTempoEvent(1000, true, 110, false, 0, false, 0, 0, 0, true, -1, palScaleChromatic);
    EXPECT_EQ(map.GetNumberOfTempoEvents(), 2);
    EXPECT_TRUE(map.SanityCheckList());
    EXPECT_FALSE(map.RemoveTempoEvent(1234, true));

    // Key events; key 0 with scale 0 changes nothing.
    const unsigned keys = map.GetLastKeyChange_CRC_ID();
    map.AddTempoEvent(2000, false, 0, true, 0, false, 0, 0, 0, false, -1, palScaleChromatic);
    EXPECT_EQ(map.GetLastKeyChange_CRC_ID(), keys);
    map.AddTempoEvent(3000, false, 0, true, 7, false, 0, 0, 0, false, 40, palScaleMinor);
    EXPECT_EQ(map.GetLastKeyChange_CRC_ID(), keys + 1);
    int key = -1;
    _pal_Scales scale = palScaleDrums;
    map.GetKeyAtTime(2500, &key, &scale);
    EXPECT_EQ(key, 0);
    map.GetKeyAtTime(3500, &key, &scale);
    EXPECT_EQ(key, 7);
    EXPECT_EQ(scale, palScaleMinor);
    map.Transpose(-9);
    map.GetKeyAtTime(3500, &key, &scale);
    EXPECT_EQ(key, 10);

    // Ids: an explicit id moves the next id past it.
    EXPECT_EQ(map.GetTempoEventIndexByID(40), 3);
    EXPECT_EQ(map.GetTempoEventIndexByID(999), -1);
    EXPECT_EQ(map.UseNextEventID(), 41);
    // No key event at or before the time: false, the record untouched.
    TempoMap keyless;
    keyless.ChangeTempoEvent(0, 0.0, true, 120, false, 0, true, 4, 4, 1, palScaleChromatic);
    keyless.AddTempoEvent(1000, false, 0, true, 5, false, 0, 0, 0, false, -1, palScaleMajor);
    TempoEvent untouched{};
    untouched.Tempo = 77;
    EXPECT_FALSE(keyless.GetTempoEventAtTime(500, untouched, KeyChange));
    EXPECT_EQ(untouched.Tempo, 77);
    EXPECT_TRUE(keyless.GetTempoEventAtTime(1500, untouched, KeyChange));
    EXPECT_EQ(untouched.Key, 5);

    // Changing the time of an event moves it in time order.
    TempoMap moving;
    addTempo(moving, 1000, 100);
    addTempo(moving, 3000, 80);
    EXPECT_EQ(moving.ChangeTempoEvent(1, 5000, true, 100, false, 0, false, 0, 0, 0, palScaleChromatic), 2);
    EXPECT_EQ(moving.ChangeTempoEvent(7, 5000, true, 100, false, 0, false, 0, 0, 0, palScaleChromatic), -1);
    double next = 0;
    EXPECT_TRUE(moving.GetNextTempoTime(0, &next, TempoChange));
    EXPECT_EQ(next, 3000);
}

TEST(TempoMap, TransitionaryStepsShapeTheClock)
{
    TempoMap map;
    addTempo(map, 4000, 60);
    // A ramp from 120 down to 60 over the second before the marker.
    for (int i = 0; i < 10; ++i)
        map.AddTransitionaryTempoEvent(2, 3000 + i * 100, 120 - 6 * i, false);
    EXPECT_FALSE(map.AddTransitionaryTempoEvent(2, 3000, 50, false));
    map.UpdateTempoEvents();
    EXPECT_EQ(map.GetNumTempoEventsIncludingHiddenOnes(), 12);
    double tempo = 0;
    map.GetTempoAtTime(3550, &tempo);
    EXPECT_EQ(tempo, 90.0);
    double adjusted = 3000;
    for (int i = 0; i < 10; ++i)
        adjusted += 100 * 120.0 / (120 - 6 * i);
    expectConversion(map, 4000, adjusted, "after the ramp");

    map.RemoveAllTransitionaryEvents();
    map.UpdateTempoEvents();
    expectConversion(map, 5000, 6000, "without the ramp");

    // Removing one marker's run leaves the other marker's steps.
    TempoMap ramps;
    addTempo(ramps, 3000, 120);
    TempoEvent marker{};
    ramps.GetTempoEvent(1, marker);
    for (int i = 0; i < 5; ++i)
        ramps.AddTransitionaryTempoEvent(static_cast<unsigned>(marker.ID), 3000 + 100 * i, 100, false);
    ramps.AddTransitionaryTempoEvent(99, 6000, 80, true);
    EXPECT_EQ(ramps.GetNumTempoEventsIncludingHiddenOnes(), 2 + 6);
    EXPECT_TRUE(ramps.RemoveTransitionaryEventsForMarker(3000, 0));
    ramps.UpdateTempoEvents();
    EXPECT_EQ(ramps.GetNumTempoEventsIncludingHiddenOnes(), 2 + 1);
    double tempo80 = 0;
    ramps.GetTempoAtTime(6500, &tempo80);
    EXPECT_EQ(tempo80, 80.0);
}
