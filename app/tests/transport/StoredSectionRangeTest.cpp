// The loop and punch ranges between the sections (real times) and the project
// file (tempo-adjusted whole milliseconds).
#include "StoredSectionRange.h"
#include "TransportServices.h"

#include "tonehub/tempo/TempoMap.h"

#include <gtest/gtest.h>

using namespace transport;

namespace
{
// 120 BPM up to 1000 ms real, then 60 BPM: after 1000 ms an adjusted
// millisecond is half a real one.
void SlowDownAtOneSecond(TempoMap& tempo)
{
    tempo.AddTempoEvent(1000.0, true, 60.0, false, 0, false, 4, 4, 0, true, -1, palScaleChromatic);
}
} // namespace

TEST(StoredSectionRange, ReadingGivesRealTimes)
{
    TempoMap tempo;
    SlowDownAtOneSecond(tempo);
    struct Case
    {
        const char* what;
        StoredSectionRange stored;
        bool set;
        double start, end;
    } cases[] = {
        {"before the change", {true, 200, 800}, true, 200.0, 800.0},
        {"across the change", {true, 500, 3000}, true, 500.0, 2000.0},
        {"after the change, hidden", {false, 3000, 11000}, true, 2000.0, 6000.0},
        {"empty range stays unset", {true, 3000, 3000}, false, 0.0, 0.0},
        {"reversed range stays unset", {false, 5000, 3000}, false, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SectionRange section;
        section.SetRange(123.0, 456.0);
        ReadStoredSectionRange(c.stored, &tempo, section);
        EXPECT_EQ(c.set, section.IsSet());
        EXPECT_EQ(c.stored.on, section.IsShown());
        EXPECT_NEAR(c.start, section.GetStart(), 1e-9);
        EXPECT_NEAR(c.end, section.GetEnd(), 1e-9);
    }
}

TEST(StoredSectionRange, StoringGivesTruncatedAdjustedTimes)
{
    TempoMap tempo;
    SlowDownAtOneSecond(tempo);
    struct Case
    {
        const char* what;
        double start, end;
        StoredSectionRange current, stored;
    } cases[] = {
        {"across the change", 500.0, 2000.0, {}, {true, 500, 3000}},
        {"fractions are cut off", 1000.25, 2000.7, {}, {true, 1000, 3001}},
        {"within a millisecond of the file: kept", 1999.9, 6000.2, {true, 3000, 11000}, {true, 3000, 11000}},
        {"moved: stored anew", 2500.0, 6000.0, {true, 3000, 11000}, {true, 4000, 11000}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SectionRange section;
        section.SetRange(c.start, c.end);
        section.Show(true);
        const StoredSectionRange got = StoreSectionRange(section, &tempo, c.current);
        EXPECT_EQ(c.stored.on, got.on);
        EXPECT_EQ(c.stored.start, got.start);
        EXPECT_EQ(c.stored.end, got.end);
    }
}

TEST(StoredSectionRange, AnUnsetSectionKeepsTheFilesTimesAndTakesItsShownState)
{
    TempoMap tempo;
    SectionRange section;
    const StoredSectionRange got = StoreSectionRange(section, &tempo, {true, 700, 900});
    EXPECT_FALSE(got.on);
    EXPECT_EQ(700, got.start);
    EXPECT_EQ(900, got.end);
}

TEST(StoredSectionRange, RepeatedSavesDoNotDrift)
{
    // A tempo whose conversions are not exact in binary.
    TempoMap tempo;
    tempo.AddTempoEvent(0.0, true, 97.3, false, 0, false, 4, 4, 0, true, -1, palScaleChromatic);
    StoredSectionRange stored{true, 12345, 67891};
    for (int round = 0; round < 20; ++round)
    {
        SectionRange section;
        ReadStoredSectionRange(stored, &tempo, section);
        stored = StoreSectionRange(section, &tempo, {});
    }
    EXPECT_EQ(12345, stored.start);
    EXPECT_EQ(67891, stored.end);
}

TEST(StoredSectionRange, WithoutATempoMapTimesPassUnchanged)
{
    SectionRange section;
    ReadStoredSectionRange({true, 1500, 4500}, nullptr, section);
    EXPECT_DOUBLE_EQ(1500.0, section.GetStart());
    EXPECT_DOUBLE_EQ(4500.0, section.GetEnd());
    const StoredSectionRange got = StoreSectionRange(section, nullptr, {});
    EXPECT_EQ(1500, got.start);
    EXPECT_EQ(4500, got.end);
}
