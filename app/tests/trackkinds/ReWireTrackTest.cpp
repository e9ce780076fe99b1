// ReWire tracks on a system without ReWire: a project's ReWire track loads
// as a placeholder, the missing device is listed once per device text however
// many tracks use it, and a save writes the track's chunks back unchanged.
#include "MixTrackTestSupport.h"

#include "ReWireTrack.h"

#include <gtest/gtest.h>

using mixkinds::MixWorld;
using mixkinds::MemoryRiff;

TEST(ReWireTrackCommands, NoDuplicateFreezeOrBounce)
{
    for (int id : {11, 12, 13, 14068, 14069, 14070, 14071})
        EXPECT_FALSE(CReWireTrack::SupportsCommand(true, id)) << id;
    EXPECT_TRUE(CReWireTrack::SupportsCommand(true, 14014));
    EXPECT_TRUE(CReWireTrack::SupportsCommand(false, 30));
    EXPECT_TRUE(CReWireTrack::SupportsCommand(false, 15000));
    EXPECT_FALSE(CReWireTrack::SupportsCommand(false, 15));
}

TEST(ReWireTrackChunk, AMissingDeviceIsListedOnceAndTheChunksAreKept)
{
    MixWorld w;
    TrackLoadErrorList errorList;
    TrackLoadErrorLog() = &errorList;
    const std::vector<std::uint8_t> file = mixkinds::ReadFile(mixkinds::Fixtures() / "rewi_13.riff");
    std::vector<std::uint8_t> saved;
    for (int i = 0; i < 2; ++i)
    {
        CReWireTrack& t = w.Make<CReWireTrack>();
        MemoryRiff riff(file);
        ASSERT_TRUE(riff.opened);
        ASSERT_TRUE(t.Load(&riff.reader));
        EXPECT_TRUE(t.IsPlaceholder());
        EXPECT_EQ("Rack Device", t.GetDeviceName());
        EXPECT_STREQ("Rack (ReWire)", t.GetName());
        EXPECT_EQ(7171u, t.GetTrackID());
        // The reader stops at the next track's chunk.
        _chunkInfo master;
        _subChunk current;
        riff.reader.GetCurrentChunkInfo(&master, &current);
        EXPECT_EQ(MakeChunkID('F', 'X', 'S', 'D'), current.chunkID);
        saved = MemoryRiff::Write([&](CRIFF& writer) { ASSERT_TRUE(t.Save(&writer)); });
    }
    TrackLoadErrorLog() = nullptr;
    const std::vector<std::string>& errors = errorList.Messages();
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("Rack Device"));

    // The save holds the record, the send record and the chain exactly as read.
    const juce::var parsed = mixkinds::ReadWithPython(saved, "rewi");
    ASSERT_EQ(3, parsed["chunks"].size());
    EXPECT_EQ(juce::String("REWI"), parsed["chunks"][0].toString());
    EXPECT_EQ(juce::String("SenI"), parsed["chunks"][1].toString());
    EXPECT_EQ(juce::String("LIST"), parsed["chunks"][2].toString());
    // Byte for byte: the file up to the next track chunk, after the form header.
    const std::size_t runEnd = file.size() - (8 + 856);
    ASSERT_EQ(runEnd, saved.size());
    EXPECT_TRUE(std::equal(file.begin() + 12, file.begin() + static_cast<long>(runEnd), saved.begin() + 12));
    EXPECT_EQ(928, static_cast<int>(parsed["size"]));
}

TEST(ReWireTrackChunk, AnotherChunkOrATruncatedRecordFails)
{
    MixWorld w;
    CReWireTrack& t = w.Make<CReWireTrack>();
    MemoryRiff other(mixkinds::ReadFile(mixkinds::Fixtures() / "msta_13.riff"));
    EXPECT_FALSE(t.Load(&other.reader));
    std::vector<std::uint8_t> file = mixkinds::ReadFile(mixkinds::Fixtures() / "rewi_13.riff");
    file.resize(600);
    MemoryRiff cut(file);
    EXPECT_FALSE(t.Load(&cut.reader));
    EXPECT_FALSE(t.IsPlaceholder());
}
