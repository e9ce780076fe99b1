#include "tonehub/tempo/TempoEnvelope.h"
#include "tonehub/tempo/TempoMap.h"

#include "support/EngineTestSupport.h"
#include "support/RiffFiles.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr DWORD kForm = MakeChunkID('T', 'E', 'S', 'T');
constexpr DWORD kChunk = MakeChunkID('T', 'm', 'p', 'E');

// The map's transitionary events: (real start, tempo) of every hidden segment.
std::vector<std::pair<double, double>> hiddenSegments(TempoMap& map)
{
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < map.GetNumTempoEventsIncludingHiddenOnes(); ++i)
    {
        double tempo = 0.0;
        const double start = map.GetTempoEventTimeIncludingHiddenOnes(i, tempo);
        if (start > 0.0)
            out.emplace_back(start, tempo);
    }
    return out;
}

int addTempoEvent(TempoMap& map, double time, double tempo)
{
    return map.AddTempoEvent(time, true, tempo, false, 0, false, 4, 4, 0, false, -1, palScaleChromatic);
}

template <typename T>
void put(std::vector<unsigned char>& b, size_t offset, T v)
{
    std::memcpy(b.data() + offset, &v, sizeof(T));
}

template <typename T>
T get(const std::vector<unsigned char>& b, size_t offset)
{
    T v;
    std::memcpy(&v, b.data() + offset, sizeof(T));
    return v;
}
} // namespace

TEST(TempoEnvelope, ValuesMapLinearlyOntoTwentyToFourHundred)
{
    EXPECT_DOUBLE_EQ(TempoEnvelope::TempoFromValue(0.5), 210.0);
    EXPECT_DOUBLE_EQ(TempoEnvelope::TempoFromValue(0.2631578947368421), 120.0);
    EXPECT_DOUBLE_EQ(TempoEnvelope::ValueFromTempo(500.0), 1.0);
    EXPECT_DOUBLE_EQ(TempoEnvelope::ValueFromTempo(10.0), 0.0);
    EXPECT_NEAR(TempoEnvelope::ValueFromTempo(120.0), 0.2631578947368421, 1e-15);
}

TEST(TempoEnvelope, NewEnvelopeHoldsOneTempoPointAt120AndNoRamps)
{
    TempoMap map;
    TempoEnvelope env(&map);
    ASSERT_EQ(env.GetNumPoints(), 1);
    EXPECT_EQ(env.GetPointAtIndex(0)->Time, 0.0);
    EXPECT_EQ(env.GetPointAtIndex(0)->Value, 0.2631578947368421);
    EXPECT_NE(dynamic_cast<CTempoTrackEnvelopePoint*>(env.GetPointAtIndex(0)), nullptr);
    EXPECT_TRUE(hiddenSegments(map).empty());
}

TEST(TempoEnvelope, RampBecomesTransitionaryEventsEveryHundredMilliseconds)
{
    TempoMap map;
    TempoEnvelope env(&map);
    env.Insert(4000.0, TempoEnvelope::ValueFromTempo(60.0), TrackEnvLineLinear, 0.5, 0.5, -1);

    const auto hidden = hiddenSegments(map);
    ASSERT_EQ(hidden.size(), 40u);
    for (int k = 1; k <= 39; ++k)
    {
        EXPECT_EQ(hidden[k - 1].first, 100.0 * k);
        EXPECT_NEAR(hidden[k - 1].second, 120.0 - 60.0 * (100.0 * k) / 4000.0, 1e-6) << k;
    }
    EXPECT_EQ(hidden.back().first, 4000.0);
    EXPECT_NEAR(hidden.back().second, 60.0, 1e-9);
    double tempo = 0.0;
    ASSERT_TRUE(map.GetTempoAtTime(2050.0, &tempo));
    EXPECT_NEAR(tempo, 90.0, 1e-6);

    // A flat segment makes no steps; removing the ramp's end removes them all.
    env.Insert(6000.0, TempoEnvelope::ValueFromTempo(60.0), TrackEnvLineLinear, 0.5, 0.5, -1);
    EXPECT_EQ(hiddenSegments(map).size(), 40u);
    EXPECT_TRUE(env.Remove(4000.0));
    EXPECT_TRUE(env.Remove(6000.0));
    EXPECT_TRUE(hiddenSegments(map).empty());
}

TEST(TempoEnvelope, PointsLessThanAMillisecondApartStillTerminate)
{
    TempoMap map;
    TempoEnvelope env(&map);
    env.Insert(0.4, TempoEnvelope::ValueFromTempo(200.0), TrackEnvLineLinear, 0.5, 0.5, -1);
    env.Insert(0.9, TempoEnvelope::ValueFromTempo(80.0), TrackEnvLineLinear, 0.5, 0.5, -1);
    EXPECT_EQ(env.GetNumPoints(), 3);
    EXPECT_LE(hiddenSegments(map).size(), 2u);
}

TEST(TempoEnvelope, MarkerPointSetsItsEventsTempoAndTellsObservers)
{
    TempoMap map;
    const int index = addTempoEvent(map, 2000.0, 100.0);
    TempoEvent event{};
    ASSERT_TRUE(map.GetTempoEvent(index, event));

    TempoEnvelope env(&map);
    enginetest::NotificationRecorder recorder({kTempoEnvelopeMarkerTempoChanged});
    env.AddObserver(&recorder);

    CTempoTrackEnvelopePoint marker;
    marker.Time = 2000.0;
    marker.Value = 0.5;
    marker.IsMarkerPoint = true;
    marker.MarkerID = static_cast<std::uint32_t>(event.ID);
    ASSERT_GE(env.InsertFromPtr(&marker), 0);

    TempoEvent changed{};
    map.GetTempoEventByID(event.ID, changed);
    EXPECT_DOUBLE_EQ(changed.Tempo, 210.0);
    EXPECT_TRUE(changed.IsTempoChange);
    ASSERT_EQ(recorder.count(kTempoEnvelopeMarkerTempoChanged), 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(recorder.received[0].second), static_cast<std::uintptr_t>(event.ID));
    auto* stored = dynamic_cast<CTempoTrackEnvelopePoint*>(env.GetEnvelopePointAtTime(2000.0));
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->IsMarkerPoint);
    EXPECT_EQ(stored->MarkerID, static_cast<std::uint32_t>(event.ID));

    // With updates off the event keeps its tempo.
    env.SetUpdateTempoPointsFlag(false);
    marker.Time = 2000.0;
    marker.Value = 0.1;
    marker.UniqueID = stored->UniqueID;
    env.Edit(marker);
    map.GetTempoEventByID(event.ID, changed);
    EXPECT_DOUBLE_EQ(changed.Tempo, 210.0);
    env.RemoveObserver(&recorder);
}

TEST(TempoEnvelope, RemovingMarkerPointsClearsTempoChangesExceptOfTheFirstEvent)
{
    TempoMap map;
    addTempoEvent(map, 3000.0, 90.0);
    TempoEvent first{}, second{};
    map.GetTempoEvent(0, first);
    map.GetTempoEvent(1, second);
    TempoEnvelope env(&map);
    env.SetUpdateTempoPointsFlag(false);
    // Reset tethers the first point to the first event.
    env.ResetEnvelope();
    CTempoTrackEnvelopePoint p;
    p.Time = second.Time;
    p.Value = TempoEnvelope::ValueFromTempo(second.Tempo);
    p.IsMarkerPoint = true;
    p.MarkerID = static_cast<std::uint32_t>(second.ID);
    env.InsertFromPtr(&p);
    ASSERT_TRUE(env.IsPtTetheredToTempoMarker(0, true, false));
    ASSERT_TRUE(env.IsPtTetheredToTempoMarker(1, true, false));

    EXPECT_TRUE(env.Remove(0.0));
    TempoEvent after{};
    map.GetTempoEventByID(first.ID, after);
    EXPECT_TRUE(after.IsTempoChange);
    EXPECT_TRUE(env.Remove(3000.0));
    map.GetTempoEventByID(second.ID, after);
    EXPECT_FALSE(after.IsTempoChange);
}

TEST(TempoEnvelope, UpdatePointsForAnEventCreatesItsTetheredPair)
{
    TempoMap map;
    const int index = addTempoEvent(map, 5000.0, 150.0);
    TempoEvent event{};
    map.GetTempoEvent(index, event);
    TempoEnvelope env(&map);
    env.UpdatePtsForTempoEvent(static_cast<unsigned>(event.ID), true, true);

    const int endPoint = env.GetTetheredPtForMarker(static_cast<unsigned>(event.ID), true);
    const int markerPoint = env.GetTetheredPtForMarker(static_cast<unsigned>(event.ID), false);
    ASSERT_GE(endPoint, 0);
    ASSERT_GE(markerPoint, 0);
    EXPECT_EQ(env.GetPointAtIndex(endPoint)->Time, 4999.0);
    EXPECT_NEAR(env.GetPointAtIndex(endPoint)->Value, TempoEnvelope::ValueFromTempo(120.0), 1e-12);
    EXPECT_EQ(env.GetPointAtIndex(markerPoint)->Time, 5000.0);
    EXPECT_NEAR(env.GetPointAtIndex(markerPoint)->Value, TempoEnvelope::ValueFromTempo(150.0), 1e-12);
    EXPECT_TRUE(env.IsFlatLineAtTime(10.0, false));
    int before = -2, after = -2;
    env.GetClosestTetheredPts(endPoint, before, after);
    EXPECT_EQ(before, -1);
    EXPECT_EQ(after, markerPoint);

    // The event loses its tempo: its points go.
    event.IsTempoChange = false;
    map.ChangeTempoEvent(index, event);
    env.UpdatePtsForTempoEvent(static_cast<unsigned>(event.ID), true, false);
    EXPECT_EQ(env.GetTetheredPtForMarker(static_cast<unsigned>(event.ID), true), -1);
    EXPECT_EQ(env.GetTetheredPtForMarker(static_cast<unsigned>(event.ID), false), -1);
}

TEST(TempoEnvelope, SaveWritesVersion10_5And56BytePointsAndLoadsBack)
{
    pvtest::TempDir dir;
    TempoMap map;
    TempoEnvelope env(&map);
    env.SetUpdateTempoPointsFlag(false);
    CTempoTrackEnvelopePoint p;
    p.Time = 1000.0;
    p.Value = 0.75;
    p.IsMarkerPoint = true;
    p.MarkerID = 7;
    p.IsRamp = true;
    env.InsertFromPtr(&p);

    const std::string path = dir.file("tempo.riff");
    enginetest::writeRiff(path, kForm, [&](CRIFF& riff) { ASSERT_TRUE(env.Save(&riff, 42, kChunk)); });

    std::vector<unsigned char> chunk;
    enginetest::readRiff(path, [&](CRIFF& riff) {
        ASSERT_NE(riff.SeekToChunk(kChunk, 0, 0), 0);
        _chunkInfo m{};
        _subChunk s{};
        riff.GetCurrentChunkInfo(&m, &s);
        chunk.resize(s.chunkSize);
        riff.ReadCurrentSubChunk(chunk.data(), static_cast<int>(chunk.size()));
    });
    ASSERT_EQ(chunk.size(), 80u + 2 * 56u);
    EXPECT_EQ(get<double>(chunk, 0), 10.5);
    EXPECT_EQ(get<std::int32_t>(chunk, 8), 42);
    EXPECT_EQ(get<std::int32_t>(chunk, 12), 2);
    EXPECT_EQ(get<double>(chunk, 80 + 56), 1000.0);
    EXPECT_EQ(get<double>(chunk, 80 + 56 + 8), 0.75);
    EXPECT_EQ(chunk[80 + 56 + 40], 1);
    EXPECT_EQ(chunk[80 + 56 + 41], 0);
    EXPECT_EQ(get<std::uint32_t>(chunk, 80 + 56 + 44), 7u);
    EXPECT_EQ(chunk[80 + 56 + 48], 1);

    TempoMap map2;
    TempoEnvelope loaded(&map2);
    unsigned value = 0;
    bool ok = false;
    enginetest::readRiff(path, [&](CRIFF& riff) { ok = loaded.Load(&riff, value, kChunk, 0); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(value, 42u);
    ASSERT_EQ(loaded.GetNumPoints(), 2);
    auto* back = dynamic_cast<CTempoTrackEnvelopePoint*>(loaded.GetPointAtIndex(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Time, 1000.0);
    EXPECT_EQ(back->Value, 0.75);
    EXPECT_TRUE(back->IsMarkerPoint);
    EXPECT_TRUE(back->IsRamp);
    EXPECT_EQ(back->MarkerID, 7u);
}

TEST(TempoEnvelope, LoadRescalesOldVersionsAndSkipsBadPoints)
{
    pvtest::TempDir dir;
    // Version 10.0: 48-byte points; a point at 0 with value 0, one colliding
    // with it, one beyond the declared count's reach of the chunk.
    std::vector<unsigned char> chunk(80 + 2 * 48, 0);
    put<double>(chunk, 0, 10.0);
    put<std::int32_t>(chunk, 12, 1000); // more than the chunk holds
    put<double>(chunk, 80, 0.0);
    put<double>(chunk, 88, 0.0);
    put<double>(chunk, 80 + 48, 0.0);
    put<double>(chunk, 88 + 48, 0.5);
    const std::string path = dir.file("old.riff");
    enginetest::writeRiff(path, kForm, [&](CRIFF& riff) {
        ASSERT_NE(riff.WriteSubChunk(kChunk, chunk.data(), static_cast<DWORD>(chunk.size())), 0);
    });

    TempoMap map;
    TempoEnvelope env(&map);
    unsigned value = 0;
    bool ok = false;
    enginetest::readRiff(path, [&](CRIFF& riff) { ok = env.Load(&riff, value, kChunk, 0); });
    ASSERT_TRUE(ok);
    ASSERT_EQ(env.GetNumPoints(), 1);
    EXPECT_DOUBLE_EQ(env.GetPointAtIndex(0)->Value, 0.05263157894736842);
    EXPECT_NEAR(TempoEnvelope::TempoFromValue(env.GetPointAtIndex(0)->Value), 40.0, 1e-9);

    // A chunk of 7 bytes is refused.
    const std::string shortPath = dir.file("short.riff");
    enginetest::writeRiff(shortPath, kForm, [&](CRIFF& riff) {
        ASSERT_NE(riff.WriteSubChunk(kChunk, chunk.data(), 7), 0);
    });
    enginetest::readRiff(shortPath, [&](CRIFF& riff) { ok = env.Load(&riff, value, kChunk, 0); });
    EXPECT_FALSE(ok);
}
