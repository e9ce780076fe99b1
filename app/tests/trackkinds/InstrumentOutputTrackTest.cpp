// Instrument output tracks over a test instrument with three output busses on
// a MIDI track: binding, a copy that never shares the bus, deletion and undo
// bringing the bus back, and "FIOT" records that bind again, find a bus in
// use, or name another instrument (unbound, reported, chunks kept).
#include "MixTrackTestSupport.h"

#include "InstrumentOutputTrack.h"

#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"

#include <gtest/gtest.h>

using mixkinds::MixWorld;
using mixkinds::MemoryRiff;

namespace
{
// A virtual instrument with output busses made and removed by index.
class MultiOut : public CAudioEffectV3
{
public:
    explicit MultiOut(std::uint32_t tag) : m_tag(tag)
    {
        mVirtualInstrument = true;
        CreateSubTracks(3);
    }
    GUID GetEffectGUID() override { return GUID{m_tag, 1, 2, {3}}; }
    const char* GetEffectName() override { return "MultiOut"; }
    const char* GetEffectTipName() override { return "MultiOut"; }
    const char* GetEffectDescription() override { return ""; }
    const char* GetEffectManufacturer() override { return ""; }
    int GetEffectMajorVersion() override { return 3; }
    int GetEffectMinorVersion() override { return 0; }
    PresetDescription* GetPresetList(int& count) override
    {
        count = 0;
        return nullptr;
    }
    void DeletePresetList(PresetDescription* list) override { delete[] list; }
    void ProcessV2(InterlacedAudioBuffer*) override {}
    CPCMTrack* AddOutputBus(int index) override { return AttachOutputBus(index); }
    bool DeleteOutputBus(int index, bool deleteTrack) override { return DetachOutputBus(index, deleteTrack); }

private:
    std::uint32_t m_tag;
};

// A MIDI track's engine side: an engine MIDI track whose instrument chain holds the instrument.
class MidiParent : public CPCMAudTrack
{
public:
    MidiParent() : CPCMAudTrack(kTrackMIDI, true) { AttachEngineTrack(GetCurrentMixer()->AddMidiTrack()); }
    CTrack* Clone() const override { return nullptr; }
};

struct Rig
{
    explicit Rig(MixWorld& w, std::uint32_t tag = 0x4D4F5554)
        : parent(w.Make<MidiParent>()), instrument(new MultiOut(tag))
    {
        CEffectChain* chain = parent.GetEffectChainByType(1);
        EXPECT_NE(nullptr, chain);
        if (chain != nullptr)
            chain->Insert(instrument);
    }
    MidiParent& parent;
    MultiOut* instrument;
};
} // namespace

TEST(InstrumentOutputTrackCommands, TableGivenTheBaseAnswer)
{
    for (int id : {11, 12, 13, 17, 29, 12000, 12001, 12007, 14068, 14069, 14070, 14071})
        EXPECT_FALSE(CInstrumentOutputTrack::SupportsCommand(true, id)) << id;
    EXPECT_TRUE(CInstrumentOutputTrack::SupportsCommand(true, 14021));
    EXPECT_TRUE(CInstrumentOutputTrack::SupportsCommand(false, 15000));
    EXPECT_FALSE(CInstrumentOutputTrack::SupportsCommand(false, 15));
}

TEST(InstrumentOutputTrackLife, ACopyNeverSharesTheBusAndUndoOfADeleteBringsTheBusBack)
{
    MixWorld w;
    Rig rig(w);
    ASSERT_EQ(3, rig.instrument->GetNumSubTracks());
    CPCMTrack* bus = rig.instrument->GetSubTrack(1);
    ASSERT_NE(nullptr, bus);
    CInstrumentOutputTrack& out = w.Make<CInstrumentOutputTrack>(bus, rig.instrument, &rig.parent, 1);
    EXPECT_TRUE(out.IsBound());
    EXPECT_TRUE(CInstrumentOutputTrack::IsBusInUse(bus));
    EXPECT_FALSE(out.Chill(true));

    std::unique_ptr<CTrack> copy(out.Clone());
    auto* copied = dynamic_cast<CInstrumentOutputTrack*>(copy.get());
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(nullptr, copied->GetEngineTrack());
    copy.reset();
    EXPECT_EQ(bus, rig.instrument->GetSubTrack(1)); // the source's bus survives the copy

    out.SetVolume(0.4, false);
    const std::uint32_t engineID = bus->GetTrackID();
    out.OnDelete(true);
    EXPECT_EQ(nullptr, rig.instrument->GetSubTrack(1));
    EXPECT_FALSE(out.IsBound());
    out.OnUnDelete();
    ASSERT_TRUE(out.IsBound());
    ASSERT_NE(nullptr, rig.instrument->GetSubTrack(1));
    EXPECT_EQ(rig.instrument->GetSubTrack(1), out.GetEngineTrack());
    EXPECT_EQ(engineID, out.GetEngineTrack()->GetTrackID());
    EXPECT_DOUBLE_EQ(0.4, out.GetEngineTrack()->GetVolume());
}

TEST(InstrumentOutputTrackChunk, RecordsBindAgainOrStayUnboundAndKeepTheirChunks)
{
    MixWorld w;
    Rig rig(w);
    std::vector<std::uint8_t> saved;
    {
        CInstrumentOutputTrack out(rig.instrument->GetSubTrack(2), rig.instrument, &rig.parent, 2);
        out.SetName("Kit 3", false);
        saved = MemoryRiff::Write([&](CRIFF& writer) { ASSERT_TRUE(out.Save(&writer)); });
    }
    TrackLoadErrorList errors;
    TrackLoadErrorLog() = &errors;
    // Binds bus 2 again (the track that held it is gone).
    CInstrumentOutputTrack& first = w.Make<CInstrumentOutputTrack>(CInstrumentOutputTrack::LoadingTag{});
    {
        MemoryRiff riff(saved);
        ASSERT_TRUE(first.Load(&riff.reader));
    }
    EXPECT_TRUE(first.IsBound());
    EXPECT_EQ(2, first.GetBusIndex());
    EXPECT_EQ(rig.instrument->GetSubTrack(2), first.GetEngineTrack());
    EXPECT_STREQ("Kit 3", first.GetName());
    // A second record naming the same bus finds it in use: unbound, reported, kept.
    CInstrumentOutputTrack& second = w.Make<CInstrumentOutputTrack>(CInstrumentOutputTrack::LoadingTag{});
    {
        MemoryRiff riff(saved);
        ASSERT_TRUE(second.Load(&riff.reader));
    }
    EXPECT_FALSE(second.IsBound());
    ASSERT_EQ(1u, errors.Messages().size());
    EXPECT_NE(std::string::npos, errors.Messages()[0].find("Kit 3"));
    const auto rewritten = MemoryRiff::Write([&](CRIFF& writer) { ASSERT_TRUE(second.Save(&writer)); });
    EXPECT_EQ(saved, rewritten);
    TrackLoadErrorLog() = nullptr;

    const juce::var parsed = mixkinds::ReadWithPython(saved, "fiot");
    EXPECT_EQ(904, static_cast<int>(parsed["size"]));
    EXPECT_EQ(rig.instrument->ID(), static_cast<int>(parsed["record"]["effect_id"]));
    EXPECT_EQ(2, static_cast<int>(parsed["record"]["bus_index"]));
    EXPECT_EQ(static_cast<int>(rig.parent.GetTrackID()), static_cast<int>(parsed["record"]["parent_id"]));
    EXPECT_EQ(4, static_cast<int>(parsed["record"]["always_4"]));
}

TEST(InstrumentOutputTrackChunk, AnotherInstrumentLeavesTheTrackUnbound)
{
    std::vector<std::uint8_t> saved;
    std::uint32_t parentID = 0;
    {
        MixWorld w;
        Rig rig(w);
        CInstrumentOutputTrack out(rig.instrument->GetSubTrack(0), rig.instrument, &rig.parent, 0);
        saved = MemoryRiff::Write([&](CRIFF& writer) { ASSERT_TRUE(out.Save(&writer)); });
        parentID = rig.parent.GetTrackID();
    }
    MixWorld w;
    Rig rig(w, 0x4F544852); // another plug-in
    std::vector<std::uint8_t> patched = saved;
    // The record names its parent by id: point it at this world's MIDI track.
    const std::size_t at = 12 + 8 + 700;
    const std::uint32_t id = rig.parent.GetTrackID();
    std::memcpy(patched.data() + at, &id, 4);
    // And its instrument by effect id: found, but the GUID is another plug-in's.
    const std::int32_t effectID = rig.instrument->ID();
    std::memcpy(patched.data() + 12 + 8 + 664, &effectID, 4);
    ASSERT_NE(parentID, 0u);
    CInstrumentOutputTrack& t = w.Make<CInstrumentOutputTrack>(CInstrumentOutputTrack::LoadingTag{});
    MemoryRiff riff(patched);
    ASSERT_TRUE(t.Load(&riff.reader));
    EXPECT_FALSE(t.IsBound());
}
