// The loop and punch ranges of a project with a tempo change: the ruler keeps
// real times, the file's header tempo-adjusted ones (read here from the bytes
// by the project tests' independent reader), and a save and a load bring the
// ranges back where they were.
#include "ProgramModelTestSupport.h"
#include "TestEnv.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace
{
struct HeaderRanges
{
    int loopOn = -1, punchOn = -1;
    std::int32_t loopStart = 0, loopEnd = 0, punchIn = 0, punchOut = 0;
};

// The range fields of the saved header, from the bytes of its chunk.
HeaderRanges ReadHeaderRanges(const std::string& path)
{
    const juce::var walked =
        juce::JSON::parse(juce::String(pvtest::capture("python3 '" PV_PROJECT_FIXTURES "' walk '" + path + "'")));
    HeaderRanges r;
    const juce::Array<juce::var>* chunks = walked["chunks"].getArray();
    if (chunks == nullptr)
        return r;
    for (const juce::var& c : *chunks)
    {
        if (c["id"].toString() != "PROJ")
            continue;
        juce::MemoryBlock bytes;
        bytes.loadFromHexString(c["hex"].toString());
        if (bytes.getSize() < 2764)
            return r;
        const auto* data = static_cast<const unsigned char*>(bytes.getData());
        auto int32At = [data](std::size_t offset) {
            std::int32_t v = 0;
            std::memcpy(&v, data + offset, sizeof v);
            return v;
        };
        r.loopOn = data[2670];
        r.loopStart = int32At(2672);
        r.loopEnd = int32At(2676);
        r.punchOn = data[2752];
        r.punchIn = int32At(2756);
        r.punchOut = int32At(2760);
    }
    return r;
}

class ProgramStoredRangesTest : public modeltest::ModelFixture
{
protected:
    // From 1000 ms on the project plays at 60 BPM: an adjusted millisecond is half a real one.
    void SlowDownAtOneSecond()
    {
        CRulerMarkers* markers = model->RulerMarkers();
        ASSERT_NE(nullptr, markers);
        TRulerMarkerRecord record;
        ASSERT_TRUE(markers->GetMarkerAtIndex(0, record));
        record.event.ID = 0;
        record.event.Time = 1000.0;
        record.event.IsTempoChange = true;
        record.event.Tempo = 60.0;
        record.event.IsKeyChange = record.event.IsTimeSigChange = false;
        std::snprintf(record.data.name, sizeof record.data.name, "%s", "Slow");
        record.data.time = 1000.0;
        ASSERT_GE(markers->AddTempoMarker(record, false, false, false, true, false), 0);
        ASSERT_NEAR(3000.0, mixer->GetTempoMap()->GetTempoAdjustedTime(2000.0), 1e-9);
    }
};
} // namespace

TEST_F(ProgramStoredRangesTest, RangesAfterATempoChangeSaveAdjustedAndLoadWhereTheyWere)
{
    MakeProject();
    SlowDownAtOneSecond();
    model->LoopRange().SetRange(2000.0, 6000.0);
    model->LoopRange().Show(true);
    model->PunchRange().SetRange(500.0, 2500.0);
    model->PunchRange().Show(true);
    const std::string first = Save("Tempo.plv10");

    const HeaderRanges header = ReadHeaderRanges(first);
    EXPECT_EQ(1, header.loopOn);
    EXPECT_EQ(3000, header.loopStart);
    EXPECT_EQ(11000, header.loopEnd);
    EXPECT_EQ(1, header.punchOn);
    EXPECT_EQ(500, header.punchIn);
    EXPECT_EQ(4000, header.punchOut);

    model->NewProject();
    EXPECT_FALSE(model->LoopRange().IsShown());
    Load(first);
    EXPECT_TRUE(model->LoopRange().IsShown());
    EXPECT_NEAR(2000.0, model->LoopRange().GetStart(), 1e-6);
    EXPECT_NEAR(6000.0, model->LoopRange().GetEnd(), 1e-6);
    EXPECT_TRUE(model->PunchRange().IsShown());
    EXPECT_NEAR(500.0, model->PunchRange().GetStart(), 1e-6);
    EXPECT_NEAR(2500.0, model->PunchRange().GetEnd(), 1e-6);

    // Saved again unchanged: the same ranges, and the same bytes from then on.
    const std::string second = Save("Tempo again.plv10");
    const HeaderRanges again = ReadHeaderRanges(second);
    EXPECT_EQ(std::make_tuple(1, 3000, 11000, 1, 500, 4000),
              std::make_tuple(again.loopOn, again.loopStart, again.loopEnd, again.punchOn, again.punchIn,
                              again.punchOut));
    Load(second);
    const std::string third = Save("Tempo third.plv10");
    EXPECT_EQ(modeltest::Bytes(second), modeltest::Bytes(third));
}

TEST_F(ProgramStoredRangesTest, AHiddenLoopKeepsItsRangeAndAMovedOneIsStoredAnew)
{
    MakeProject();
    SlowDownAtOneSecond();
    model->LoopRange().SetRange(2000.0, 6000.0);
    model->LoopRange().Show(false);
    const std::string first = Save("Hidden.plv10");
    HeaderRanges header = ReadHeaderRanges(first);
    EXPECT_EQ(0, header.loopOn);
    EXPECT_EQ(3000, header.loopStart);
    EXPECT_EQ(11000, header.loopEnd);

    model->NewProject();
    Load(first);
    EXPECT_FALSE(model->LoopRange().IsShown());
    model->LoopRange().SetRange(1500.0, 2500.0);
    model->LoopRange().Show(true);
    const std::string moved = Save("Moved.plv10");
    header = ReadHeaderRanges(moved);
    EXPECT_EQ(1, header.loopOn);
    EXPECT_EQ(2000, header.loopStart);
    EXPECT_EQ(4000, header.loopEnd);
}
