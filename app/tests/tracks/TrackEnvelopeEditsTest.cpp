// Cutting project time out of an envelope and moving points when time is
// inserted, case by case, with the edit records each change leaves.
#include "AudioTrackTestSupport.h"
#include "TrackEnvelopeEdits.h"

#include "tonehub/tempo/CTrackEnvelope.h"
#include "UndoSets.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Points = std::vector<std::pair<double, double>>;

std::unique_ptr<CTrackEnvelope> Envelope(const Points& points)
{
    auto envelope = std::make_unique<CTrackEnvelope>(0.0, 2.0, 1.0);
    envelope->RemoveAll();
    for (const auto& [t, v] : points)
        envelope->Insert(t, v, TrackEnvLineLinear, 0.5, 0.5, -1);
    return envelope;
}

Points PointsOf(const CTrackEnvelope& envelope)
{
    Points out;
    for (int i = 0; i < envelope.GetNumPoints(); ++i)
        out.emplace_back(envelope.GetPointAtIndex(i)->Time, envelope.GetPointAtIndex(i)->Value);
    return out;
}

struct Record
{
    int op;
    double oldTime;
    double newTime;
};

EnvelopePointEditSink Recorder(std::vector<Record>& records)
{
    return [&records](int op, const CTrackEnvelopePoint* o, const CTrackEnvelopePoint* n) {
        records.push_back({op, o != nullptr ? o->Time : -1.0, n != nullptr ? n->Time : -1.0});
    };
}
} // namespace

TEST(TrackEnvelopeEdits, RemoveEnvelopeTimeCases)
{
    struct Case
    {
        const char* what;
        Points before;
        double start;
        double length;
        Points after;
    };
    const Case cases[] = {
        {"one point: nothing", {{0.0, 0.5}}, 100.0, 200.0, {{0.0, 0.5}}},
        {"a range from 0 leaves at 0 the value found at its end",
         {{0.0, 0.0}, {1000.0, 1.0}, {2000.0, 1.0}},
         0.0,
         500.0,
         {{0.0, 0.5}, {500.0, 1.0}, {1500.0, 1.0}}},
        {"inner points go, later points move back",
         {{0.0, 0.0}, {200.0, 1.0}, {400.0, 2.0}, {1000.0, 0.0}},
         100.0,
         400.0,
         {{0.0, 0.0}, {100.0, 0.5}, {101.0, 2.0 - 2.0 * 101.0 / 600.0}, {600.0, 0.0}}},
        {"a cut after the last point keeps the shape",
         {{0.0, 1.0}, {100.0, 0.0}},
         500.0,
         100.0,
         {{0.0, 1.0}, {100.0, 0.0}, {500.0, 0.0}, {501.0, 0.0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto envelope = Envelope(c.before);
        std::vector<Record> records;
        RemoveEnvelopeTimeFrom(envelope.get(), c.start, c.length, Recorder(records));
        const Points got = PointsOf(*envelope);
        ASSERT_EQ(c.after.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(c.after[i].first, got[i].first) << i;
            EXPECT_NEAR(c.after[i].second, got[i].second, 1e-9) << i;
        }
        if (c.before.size() == 1)
        {
            EXPECT_TRUE(records.empty());
        }
    }

    // A default envelope and a missing one change nothing.
    CTrackEnvelope plain(0.0, 2.0, 1.0);
    plain.ResetEnvelope();
    std::vector<Record> records;
    EXPECT_FALSE(RemoveEnvelopeTimeFrom(&plain, 0.0, 100.0, Recorder(records)));
    EXPECT_FALSE(RemoveEnvelopeTimeFrom(nullptr, 0.0, 100.0, Recorder(records)));
    EXPECT_TRUE(records.empty());
}

TEST(TrackEnvelopeEdits, InsertedTimeMovesAllButTheFirstPoint)
{
    auto envelope = Envelope({{0.0, 0.0}, {100.0, 1.0}, {300.0, 0.5}, {50.0, 0.2}});
    std::vector<Record> records;
    ShiftEnvelopePointsFrom(envelope.get(), 100.0, 250.0, Recorder(records));
    const Points expected = {{0.0, 0.0}, {50.0, 0.2}, {350.0, 1.0}, {550.0, 0.5}};
    EXPECT_EQ(expected, PointsOf(*envelope));
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(2, records[0].op);
    EXPECT_DOUBLE_EQ(300.0, records[0].oldTime);
    EXPECT_DOUBLE_EQ(550.0, records[0].newTime);

    // Inserting before every point moves all but the first.
    auto all = Envelope({{0.0, 0.3}, {10.0, 1.0}});
    ShiftEnvelopePointsFrom(all.get(), 0.0, 5.0, nullptr);
    EXPECT_EQ((Points{{0.0, 0.3}, {15.0, 1.0}}), PointsOf(*all));
}

TEST(TrackEnvelopeEdits, RemovedTimeOnATrackIsUndone)
{
    audiotest::World w;
    audiotest::AudioTrack& a = w.Add(kTrackAudio);
    CTrackEnvelope* volume = w.mixer->CreateVolumeAutomation(a.GetEngineTrack());
    ASSERT_NE(nullptr, volume);
    volume->RemoveAll();
    for (const auto& [t, v] : Points{{0.0, 1.0}, {200.0, 0.2}, {800.0, 1.6}})
        volume->Insert(t, v, TrackEnvLineLinear, 0.5, 0.5, -1);
    const Points before = PointsOf(*volume);
    NewUndoSet(w.undo, "UNDO_RemoveTime");
    struct
    {
        double start;
        double length;
    } range{100.0, 300.0};
    a.Notify(1046, &range, nullptr);
    EXPECT_NE(before, PointsOf(*volume));
    EXPECT_DOUBLE_EQ(1.6, volume->GetPointAtIndex(volume->GetNumPoints() - 1)->Value);
    EXPECT_DOUBLE_EQ(500.0, volume->GetPointAtIndex(volume->GetNumPoints() - 1)->Time);
    w.undo.Undo();
    EXPECT_EQ(before, PointsOf(*volume));
}
