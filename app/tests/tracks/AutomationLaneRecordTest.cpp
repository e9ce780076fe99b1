// "ALnI" lane records: the stored layout, a round trip through a RIFF stream,
// effects found again by id or dropped through the effect map, and records of
// the wrong size skipped.
#include "AutomationTestSupport.h"

#include "AutomationLaneRecord.h"

#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "tonehub/effects/CChannels.h"
#include "tonehub/effects/CGain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace automationtest;

namespace
{
std::int32_t IntAt(const BYTE* block, int offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, block + offset, 4);
    return value;
}

// A RIFF stream in memory: chunks written by `write`, then opened for reading.
class MemoryRiff
{
public:
    template <typename Writer>
    explicit MemoryRiff(Writer write)
    {
        stream = new CMemObj();
        stream->Create();
        CRIFF writer;
        writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T'));
        write(writer);
        writer.Close();
        stream->Seek(0, 0);
        _chunkInfo header;
        opened = reader.Open(stream, &header) == 1;
    }
    ~MemoryRiff()
    {
        reader.Close();
        CRefObj* holder = stream;
        DeleteRefObject(&holder);
    }
    CMemObj* stream;
    CRIFF reader;
    bool opened = false;
};

class LaneRecords : public ::testing::Test
{
protected:
    std::unique_ptr<CPCMMixer> mixer = MakeMixer();
    LaneFactoryScope lanes;
};
} // namespace

TEST(LaneRecordLayout, FieldsAtTheirOffsets)
{
    TAutomationLaneRecord record;
    record.position = 3;
    record.type = kAutoEffect;
    record.effectIndex = 2;
    record.parameter = 7;
    record.armed = true;
    record.hasEffectId = true;
    record.effectId = 4242;
    BYTE block[kLaneRecordSize];
    std::memset(block, 0xCC, sizeof block);
    record.Encode(block);
    EXPECT_EQ(IntAt(block, 0), 3);
    EXPECT_EQ(IntAt(block, 4), 2);
    EXPECT_EQ(IntAt(block, 8), 2);
    EXPECT_EQ(IntAt(block, 12), 7);
    EXPECT_EQ(block[16], 1);
    EXPECT_EQ(block[17] | block[18] | block[19], 0);
    EXPECT_EQ(IntAt(block, 20), 1);
    EXPECT_EQ(IntAt(block, 24), 4242);
    for (int i = 28; i < kLaneRecordSize; ++i)
        EXPECT_EQ(block[i], 0) << "reserved byte " << i;

    // Without an effect id the flag and the id are zero.
    record.hasEffectId = false;
    record.Encode(block);
    EXPECT_EQ(IntAt(block, 20), 0);
    EXPECT_EQ(IntAt(block, 24), 0);
    const TAutomationLaneRecord back = TAutomationLaneRecord::Decode(block, kLaneRecordSize);
    EXPECT_EQ(back.type, kAutoEffect);
    EXPECT_EQ(back.parameter, 7);
    EXPECT_TRUE(back.armed);
    EXPECT_FALSE(back.hasEffectId);
}

TEST(LaneRecordLayout, EffectMapDropsEffectsNotRestored)
{
    TLaneEffectMap map;
    map.chains[0] = {11, 12, 13, -1, -1};
    map.chains[1] = {-1};
    struct Case
    {
        int type;
        int index;
        int expected;
    } cases[] = {
        {kAutoEffect, 4, -1},          // the effect at 4 was not restored
        {kAutoEffect, 1, 1},           // restored
        {kAutoEffect, 9, 9},           // outside the table: kept
        {kAutoInstrument, 0, -1},      // the instrument chain's table
        {kAutoInstrumentEffect, 0, 0}, // an empty table
        {kAutoVolume, 4, 4},           // not an effect lane
    };
    for (const Case& c : cases)
    {
        TAutomationLaneRecord record;
        record.type = c.type;
        record.effectIndex = c.index;
        EXPECT_EQ(MapStoredEffectIndex(record, &map), c.expected) << c.type << "/" << c.index;
        EXPECT_EQ(MapStoredEffectIndex(record, nullptr), c.index);
    }
}

TEST_F(LaneRecords, RoundTripFindsEffectsByIdAndThroughTheMap)
{
    AudioTrack source(*mixer, kTrackAudio, true);
    auto* gain = new CGain();
    auto* channels = new CChannels();
    auto* third = new CGain();
    ASSERT_TRUE(source.chain.Insert(gain));
    ASSERT_TRUE(source.chain.Insert(channels));
    ASSERT_TRUE(source.chain.Insert(third));
    source.CreateAutomationLane(0, false, false, true);
    source.CreateAutomationLane(1, false, false, true);
    source.CreateAutomationLane(2, false, false, true);
    source.SetAutomationLaneTarget(1, {kAutoEffect, 2, 0}, false, false, true);
    source.SetAutomationLaneTarget(2, {kAutoPan, 0, 0}, false, false, true);
    source.SetAutomationLaneTarget(3, {kAutoEffect, 1, 3}, false, false, true);
    Lane(source, 2)->armed = true;
    ASSERT_EQ(Lane(source, 1)->GetEffectID(), third->ID());
    // The last lane's effect is known only by its place.
    Lane(source, 3)->SetEffect(nullptr, -1);

    MemoryRiff riff([&](CRIFF& writer) {
        ASSERT_TRUE(source.SaveAutomationLanes(5, &writer)); // one record past the lanes
        writer.WriteSubChunk(MakeChunkID('n', 'e', 'x', 't'), "ab", 2);
    });
    ASSERT_TRUE(riff.opened);

    // The reading track's chain holds only the third effect, now first; the
    // second effect of the file was not restored.
    AudioTrack target(*mixer, kTrackAudio, true);
    CAudioEffect* moved = source.chain.Detach(2);
    ASSERT_EQ(moved, third);
    target.chain.Insert(moved);
    TLaneEffectMap map;
    map.chains[0] = {gain->ID(), -1, third->ID()};

    ASSERT_EQ(target.LoadAutomationLanes(5, &riff.reader, &map), 5);
    ASSERT_EQ(target.GetAutomationLaneCount(), 5);
    EXPECT_EQ(target.GetAutomationLane(0)->GetTarget().type, kAutoVolume);
    EXPECT_EQ(target.GetAutomationLane(1)->GetTarget(), (TAutomationTarget{kAutoEffect, 0, 0}));
    EXPECT_EQ(Lane(target, 1)->GetEffect(), moved);
    EXPECT_EQ(target.GetAutomationLane(2)->GetTarget().type, kAutoPan);
    EXPECT_TRUE(target.GetAutomationLane(2)->IsArmed());
    // Stored by place 1, which the map marks as not restored: the default target.
    EXPECT_EQ(target.GetAutomationLane(3)->GetTarget(), target.GetDefaultAutomationTarget());
    // The record past the lanes carries the default target.
    EXPECT_EQ(target.GetAutomationLane(4)->GetTarget().type, kAutoVolume);
    // New lanes got new ids.
    EXPECT_EQ(target.GetAutomationLane(4)->GetLaneID(), 5);
}

TEST_F(LaneRecords, RecordsOfTheWrongSizeAreSkipped)
{
    auto record = [](int type) {
        TAutomationLaneRecord r;
        r.type = type;
        std::vector<BYTE> block(kLaneRecordSize);
        r.Encode(block.data());
        return block;
    };
    MemoryRiff riff([&](CRIFF& writer) {
        const auto pan = record(kAutoPan);
        const auto mute = record(kAutoMute);
        const auto solo = record(kAutoSolo);
        writer.WriteSubChunk(kLaneRecordChunkID, pan.data(), 40); // truncated
        std::vector<BYTE> oversized = mute;
        oversized.resize(56, 0);
        writer.WriteSubChunk(kLaneRecordChunkID, oversized.data(), 56); // oversized
        writer.WriteSubChunk(kLaneRecordChunkID, solo.data(), kLaneRecordSize);
    });
    ASSERT_TRUE(riff.opened);
    AudioTrack track(*mixer, kTrackAudio, true);
    track.CreateAutomationLane(0, false, false, true);
    track.CreateAutomationLane(1, false, false, true);
    track.SetAutomationLaneTarget(0, {kAutoMute, 0, 0}, false, false, true);
    EXPECT_EQ(track.LoadAutomationLanes(3, &riff.reader, nullptr), 1);
    // The skipped records' positions keep their lanes as they were; the third applies to the third.
    EXPECT_EQ(track.GetAutomationLane(0)->GetTarget().type, kAutoMute);
    EXPECT_EQ(track.GetAutomationLane(1)->GetTarget().type, kAutoVolume);
    EXPECT_EQ(track.GetAutomationLane(2)->GetTarget().type, kAutoSolo);

    // A count far beyond the records reads what is there and stops.
    MemoryRiff empty([](CRIFF&) {});
    EXPECT_EQ(track.LoadAutomationLanes(1000000, &empty.reader, nullptr), 0);
    EXPECT_EQ(track.LoadAutomationLanes(1, nullptr, nullptr), 0);
}

TEST_F(LaneRecords, LayoutOfBodyLaneTracks)
{
    for (int count : {2, 3})
    {
        AudioTrack send(*mixer, kTrackSend, true);
        MemoryRiff riff([&](CRIFF& writer) {
            for (int i = 0; i < count; ++i)
            {
                TAutomationLaneRecord r;
                r.type = i == 0 ? kAutoVolume : kAutoPan;
                BYTE block[kLaneRecordSize];
                r.Encode(block);
                writer.WriteSubChunk(kLaneRecordChunkID, block, kLaneRecordSize);
            }
        });
        send.automationShown = false;
        send.LoadAutomationLanesAndLayout(count, &riff.reader, 100, 100, nullptr);
        EXPECT_EQ(send.GetAutomationLaneCount(), count);
        EXPECT_EQ(send.automationShown, count == 3) << count;
        EXPECT_DOUBLE_EQ(send.automationShare, 0.5);
        EXPECT_EQ(send.GetAutomationLane(1)->GetHeight(), 100 / count);
    }
}
