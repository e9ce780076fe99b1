// The master track: master volume and its undo steps (a fader drag is one
// step, none when it ends where it began), the repair of tempo envelope links,
// and the "MSTA" chunk from the Python writer's fixtures and round-tripped.
#include "MixTrackTestSupport.h"

#include "MasterTrack.h"
#include "TrackNotices.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/tempo/TempoEnvelope.h"
#include "tonehub/tempo/TempoMap.h"

#include <gtest/gtest.h>

using mixkinds::MixWorld;
using mixkinds::MemoryRiff;

namespace
{
void Drag(CMasterTrack& master, std::initializer_list<double> values)
{
    int phase = 1;
    std::size_t i = 0;
    for (double v : values)
    {
        phase = i == 0 ? 1 : (i + 1 == values.size() ? 3 : 2);
        SliderNotice notice{0, v, phase};
        master.Notify(1007, &notice, nullptr);
        ++i;
    }
}
} // namespace

TEST(MasterTrackVolume, SetVolumeRecordsOneStepAndNothingForTheSameValue)
{
    MixWorld w;
    CMasterTrack& master = w.Make<CMasterTrack>();
    EXPECT_EQ(w.mixer->GetOutputPCMTrack(), master.GetEngineTrack());
    master.SetVolume(0.5, true);
    EXPECT_DOUBLE_EQ(0.5, w.mixer->GetOutputVolume());
    const int steps = w.undo.CanUndo();
    master.SetVolume(0.5, true);
    EXPECT_EQ(steps, w.undo.CanUndo());
    w.undo.Undo();
    EXPECT_DOUBLE_EQ(1.0, w.mixer->GetOutputVolume());
    w.undo.Redo();
    EXPECT_DOUBLE_EQ(0.5, w.mixer->GetOutputVolume());
}

TEST(MasterTrackVolume, ADragIsOneUndoStepFromItsStart)
{
    MixWorld w;
    CMasterTrack& master = w.Make<CMasterTrack>();
    master.SetVolume(0.8, false);
    // Ending where it began: no step.
    const int before = w.undo.CanUndo();
    Drag(master, {0.8, 1.2, 0.8});
    EXPECT_EQ(before, w.undo.CanUndo());
    Drag(master, {0.8, 1.0, 1.1, 1.4});
    EXPECT_DOUBLE_EQ(1.4, w.mixer->GetOutputVolume());
    w.undo.Undo();
    EXPECT_DOUBLE_EQ(0.8, w.mixer->GetOutputVolume());
}

TEST(MasterTrackCommands, TableGivenTheBaseAnswer)
{
    for (int id : {11, 12, 13, 17, 29, 12000, 12001, 12007, 14014, 14068, 14069, 14070, 14071})
        EXPECT_FALSE(CMasterTrack::SupportsCommand(true, id)) << id;
    for (int id : {15, 30, 14015, 14025, 15000})
        EXPECT_TRUE(CMasterTrack::SupportsCommand(false, id)) << id;
    EXPECT_TRUE(CMasterTrack::SupportsCommand(true, 14021));
    EXPECT_FALSE(CMasterTrack::SupportsCommand(false, 14021));
}

TEST(MasterTrackTempo, RepairClearsDanglingReferencesWithTheirFlags)
{
    MixWorld w;
    TempoMap& map = *w.mixer->GetTempoMap();
    TempoEnvelope envelope(&map);
    // A tempo event that is a tempo change, and the id of none.
    TempoEvent event{};
    const int events = map.GetNumTempoEventsIncludingHiddenOnes();
    ASSERT_GT(events, 0);
    ASSERT_TRUE(map.GetTempoEvent(0, event));
    const int validID = event.IsTempoChange ? event.ID : -1;

    envelope.Insert(0.0, 0.5, static_cast<TrackEnvPointLineType>(0), 0.5, 0.5, 0);
    envelope.Insert(1000.0, 0.5, static_cast<TrackEnvPointLineType>(0), 0.5, 0.5, 0);
    envelope.Insert(2000.0, 0.5, static_cast<TrackEnvPointLineType>(0), 0.5, 0.5, 0);
    auto* kept = dynamic_cast<CTempoTrackEnvelopePoint*>(envelope.GetEnvelopePointAtTime(0.0));
    auto* missing = dynamic_cast<CTempoTrackEnvelopePoint*>(envelope.GetEnvelopePointAtTime(1000.0));
    auto* none = dynamic_cast<CTempoTrackEnvelopePoint*>(envelope.GetEnvelopePointAtTime(2000.0));
    ASSERT_TRUE(kept && missing && none);
    if (validID >= 0)
    {
        kept->MarkerID = static_cast<std::uint32_t>(validID);
        kept->IsMarkerPoint = true;
    }
    missing->MarkerID = 987654;
    missing->IsMarkerPoint = true;
    missing->IsMarkerEndPoint = true;
    none->MarkerID = 0;
    none->IsMarkerEndPoint = true;

    EXPECT_EQ(1, CMasterTrack::RepairTempoEnvelopeLinks(&envelope, &map));
    EXPECT_EQ(0u, missing->MarkerID);
    // The flags of a cleared reference go in the same pass.
    EXPECT_FALSE(missing->IsMarkerPoint);
    EXPECT_FALSE(missing->IsMarkerEndPoint);
    EXPECT_FALSE(none->IsMarkerEndPoint);
    if (validID >= 0)
    {
        EXPECT_EQ(static_cast<std::uint32_t>(validID), kept->MarkerID);
        EXPECT_TRUE(kept->IsMarkerPoint);
    }
    // A second pass finds nothing more.
    EXPECT_EQ(0, CMasterTrack::RepairTempoEnvelopeLinks(&envelope, &map));
}

namespace
{
bool LoadMaster(MixWorld& w, const std::vector<std::uint8_t>& bytes, CMasterTrack*& out)
{
    out = &w.Make<CMasterTrack>();
    MemoryRiff riff(bytes);
    return riff.opened && out->Load(&riff.reader);
}
} // namespace

TEST(MasterTrackChunk, VersionGates)
{
    mixkinds::PaletteScope palette;
    {
        MixWorld w;
        CMasterTrack* t = nullptr;
        const std::uint32_t counter = CTrack::PeekNextTrackID();
        ASSERT_TRUE(LoadMaster(w, mixkinds::ReadFile(mixkinds::Fixtures() / "msta_10.riff"), t));
        // 1.0 has no track id: the counter only moved for the new track itself.
        EXPECT_NE(6161u, t->GetTrackID());
        EXPECT_LE(CTrack::PeekNextTrackID(), counter + 1);
        TrackSettings s;
        t->CaptureSettings(s);
        EXPECT_NE(0x00ABCDEFu, s.colour);
    }
    {
        MixWorld w;
        CMasterTrack* t = nullptr;
        ASSERT_TRUE(LoadMaster(w, mixkinds::ReadFile(mixkinds::Fixtures() / "msta_13.riff"), t));
        EXPECT_EQ(6161u, t->GetTrackID());
        // The master keeps its own name whatever the record holds.
        EXPECT_STRNE("Some Other Name", t->GetName());
        EXPECT_TRUE(t->volumeLocked);
        EXPECT_TRUE(t->hiddenInMixer);
        TrackSettings s;
        t->CaptureSettings(s);
        EXPECT_EQ(0x00ABCDEFu, s.colour);
    }
}

TEST(MasterTrackChunk, SaveLoadSaveIsByteIdenticalAndReadsInPython)
{
    std::vector<std::uint8_t> first;
    {
        MixWorld w;
        CMasterTrack& master = w.Make<CMasterTrack>();
        master.hiddenInMixer = true;
        master.volumeLocked = true;
        first = MemoryRiff::Write([&](CRIFF& writer) { ASSERT_TRUE(master.Save(&writer)); });
    }
    {
        MixWorld w;
        CMasterTrack* loaded = nullptr;
        ASSERT_TRUE(LoadMaster(w, first, loaded));
        const auto second = MemoryRiff::Write([&](CRIFF& writer) { ASSERT_TRUE(loaded->Save(&writer)); });
        EXPECT_EQ(first, second);
    }
    const juce::var parsed = mixkinds::ReadWithPython(first, "msta");
    ASSERT_TRUE(parsed["record"].isObject());
    EXPECT_EQ(672, static_cast<int>(parsed["size"]));
    EXPECT_DOUBLE_EQ(1.3, static_cast<double>(parsed["record"]["version"]));
    EXPECT_EQ(1, static_cast<int>(parsed["record"]["hidden"]));
    EXPECT_EQ(1, static_cast<int>(parsed["record"]["volume_lock"]));
    EXPECT_EQ(0, parsed["unlisted_nonzero"].size());
    // The record, the master volume envelope and the tempo envelope.
    ASSERT_GE(parsed["chunks"].size(), 3);
    EXPECT_EQ(juce::String("TEnv"), parsed["chunks"][1].toString());
    EXPECT_EQ(juce::String("TEnv"), parsed["chunks"][2].toString());
}

namespace
{
// A stream that refuses writes past a size (a full disk).
class FullDisk : public CMemObj
{
public:
    explicit FullDisk(std::int64_t limit) : m_limit(limit) {}
    int Write(const void* buffer, int count) override
    {
        if (Tell() + count > m_limit)
            return 0;
        return CMemObj::Write(buffer, count);
    }

private:
    std::int64_t m_limit;
};

bool SaveOnto(CTrack& track, std::int64_t limit)
{
    auto* stream = new FullDisk(limit);
    stream->Create();
    CRIFF writer;
    writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T'));
    const bool ok = track.Save(&writer);
    writer.Close();
    CRefObj* holder = stream;
    DeleteRefObject(&holder);
    return ok;
}
} // namespace

TEST(MasterTrackChunk, ASaveFailsWhenAnEnvelopeCannotBeWritten)
{
    MixWorld w;
    CMasterTrack& master = w.Make<CMasterTrack>();
    // Room for the form and the record, not for the envelopes after it.
    EXPECT_FALSE(SaveOnto(master, 12 + 8 + 672 + 4));
    EXPECT_TRUE(SaveOnto(master, 1 << 20));
}

// Stored heights: negative or absurd ones read as 0, so that a track's height
// and its lanes' add up without overflow.
TEST(MasterTrackChunk, DamagedHeightsReadAsZero)
{
    const struct
    {
        std::int32_t stored;
        std::int32_t read;
    } cases[] = {{120, 120}, {0, 0}, {-1, 0}, {TrackChunkRecord::kLargestHeight, TrackChunkRecord::kLargestHeight},
                 {TrackChunkRecord::kLargestHeight + 1, 0}, {0x7FFFFFFF, 0}, {static_cast<std::int32_t>(0x80000000), 0}};
    for (const auto& c : cases)
    {
        TMixRecord in;
        in.version = 1.3;
        in.height = c.stored;
        in.lanesHeight = c.stored;
        TrackChunkWriter out(MakeChunkID('M', 'S', 'T', 'A'), static_cast<std::size_t>(kMasterLayout.size), in.version);
        EncodeMixRecord(kMasterLayout, in, out);
        TrackChunkRecord record;
        ASSERT_EQ(TrackChunkRecord::ReadResult::Ok,
                  record.ReadBytes(out.Bytes().data(), out.Bytes().size(), static_cast<std::size_t>(kMasterLayout.size)));
        const TMixRecord r = DecodeMixRecord(kMasterLayout, record);
        EXPECT_EQ(c.read, r.height) << c.stored;
        EXPECT_EQ(c.read, r.lanesHeight) << c.stored;
    }
    // The fuzzer's input (testdata/trackkinds/): heights near the largest int
    // with automation lanes; it loads and keeps a height of its own.
    MixWorld w;
    CMasterTrack* t = nullptr;
    const auto bytes = mixkinds::ReadFile(std::filesystem::path(std::getenv("PV_TESTDATA") != nullptr
                                                                    ? std::getenv("PV_TESTDATA")
                                                                    : "testdata") /
                                          "trackkinds/master-huge-heights.riff");
    ASSERT_FALSE(bytes.empty());
    LoadMaster(w, bytes, t);
    TrackSettings s;
    t->CaptureSettings(s);
    EXPECT_GE(s.automationShare, 0.0);
    EXPECT_LE(s.automationShare, 1.0);
}
