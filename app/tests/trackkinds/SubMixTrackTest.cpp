// Submix tracks: names, the children they accept (a refused child changes
// nothing), routing of children with its undo, the vocoder test, and the
// "FSMD" chunk from the Python writer's fixtures and round-tripped.
#include "MixTrackTestSupport.h"

#include "FXSendTrack.h"
#include "SubMixTrack.h"

#include "UndoSets.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/FXSend.h"

#include <gtest/gtest.h>

using audiotest::AudioTrack;
using mixkinds::MixWorld;
using mixkinds::MemoryRiff;

TEST(SubMixTrackNames, NewSubmixesAndCopies)
{
    MixWorld w;
    w.Make<CSubMixTrack>();
    w.Make<CSubMixTrack>();
    CSubMixTrack& third = w.Make<CSubMixTrack>();
    EXPECT_STREQ(CSubMixTrack::DefaultName(3).c_str(), third.GetName());
    std::unique_ptr<CTrack> copy(third.Clone());
    EXPECT_STREQ(CSubMixTrack::DefaultName(4).c_str(), copy->GetName());
    third.SetName("Drums", false);
    std::unique_ptr<CTrack> named(third.Clone());
    EXPECT_STREQ("Drums", named->GetName());
}

TEST(SubMixTrackChildren, OnlyAudioMidiAndSubmixTracksAreAccepted)
{
    struct Case
    {
        int kind;
        bool accepted;
    };
    const Case cases[] = {{kTrackAudio, true},   {kTrackMIDI, true},     {kTrackSubmix, true},
                          {kTrackVideo, false},  {kTrackInstrumentOutput, false}, {kTrackSend, false},
                          {kTrackRewire, false}, {kTrackMaster, false},  {kTrackOutput, false},
                          {kTrackPreview, false}};
    MixWorld w;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        AudioTrack probe(kTrackAudio);
        probe.kind = c.kind;
        EXPECT_EQ(c.accepted, CSubMixTrack::AcceptsChildTrack(&probe));
    }
    EXPECT_FALSE(CSubMixTrack::AcceptsChildTrack(nullptr));
}

TEST(SubMixTrackChildren, ARefusedChildKeepsItsRoutingAndRecordsNoUndo)
{
    MixWorld w;
    CSubMixTrack& submix = w.Make<CSubMixTrack>();
    CFXSendTrack& send = w.Make<CFXSendTrack>();
    CPCMTrack* before = send.GetEngineTrack()->GetDestination();
    const int undoBefore = w.undo.CanUndo();
    EXPECT_FALSE(submix.AddChildTrack(&send, -1, true));
    EXPECT_EQ(before, send.GetEngineTrack()->GetDestination());
    EXPECT_EQ(undoBefore, w.undo.CanUndo());
    EXPECT_TRUE(submix.GetChildren().empty());
}

TEST(SubMixTrackChildren, AddAndRemoveRouteTheChildAndUndoRoutesItBack)
{
    MixWorld w;
    CSubMixTrack& submix = w.Make<CSubMixTrack>();
    AudioTrack& audio = w.Add(kTrackAudio);
    ASSERT_EQ(w.mixer->GetOutputPCMTrack(), audio.GetEngineTrack()->GetDestination());

    // The caller opens the undo set (as the project's commands do).
    NewUndoSet(w.undo, nullptr);
    ASSERT_TRUE(submix.AddChildTrack(&audio, -1, true));
    EXPECT_EQ(submix.GetEngineTrack(), audio.GetEngineTrack()->GetDestination());
    ASSERT_EQ(1u, submix.GetChildren().size());
    w.undo.Undo();
    EXPECT_EQ(w.mixer->GetOutputPCMTrack(), audio.GetEngineTrack()->GetDestination());
    EXPECT_TRUE(submix.GetChildren().empty());
    w.undo.Redo();
    EXPECT_EQ(submix.GetEngineTrack(), audio.GetEngineTrack()->GetDestination());

    NewUndoSet(w.undo, nullptr);
    ASSERT_TRUE(submix.RemoveChildTrack(&audio, true));
    EXPECT_EQ(w.mixer->GetOutputPCMTrack(), audio.GetEngineTrack()->GetDestination());
    w.undo.Undo();
    EXPECT_EQ(submix.GetEngineTrack(), audio.GetEngineTrack()->GetDestination());
    EXPECT_EQ(1u, submix.GetChildren().size());
}

TEST(SubMixTrackVocoder, NoVocoderWithoutTheEffectOrWithOtherChildren)
{
    MixWorld w;
    CSubMixTrack& submix = w.Make<CSubMixTrack>();
    AudioTrack& modulator = w.Add(kTrackAudio);
    AudioTrack& carrier = w.Add(kTrackAudio);
    carrier.kind = kTrackMIDI;
    EXPECT_FALSE(submix.IsVocoder()); // no children yet
    ASSERT_TRUE(submix.AddChildTrack(&modulator, -1, false));
    ASSERT_TRUE(submix.AddChildTrack(&carrier, -1, false));
    // The carrier's chain lacks the vocoder (and the inventory has none here).
    EXPECT_FALSE(submix.IsVocoder());
    EXPECT_EQ("submix-track", submix.GetHelpTopic());
    // Two audio children are no vocoder either.
    carrier.kind = kTrackAudio;
    EXPECT_FALSE(submix.IsVocoder());
}

TEST(SubMixTrackLife, DeleteAndUndeleteKeepTheEngineIdAndSettings)
{
    MixWorld w;
    CSubMixTrack& submix = w.Make<CSubMixTrack>();
    submix.SetVolume(1.25, false);
    const std::uint32_t id = submix.GetEngineTrack()->GetTrackID();
    submix.OnDelete(true);
    EXPECT_EQ(0, w.mixer->GetNumberOfSubMixTracks());
    submix.OnUnDelete();
    ASSERT_NE(nullptr, submix.GetEngineTrack());
    EXPECT_EQ(id, submix.GetEngineTrack()->GetTrackID());
    EXPECT_DOUBLE_EQ(1.25, submix.GetEngineTrack()->GetVolume());
}

namespace
{
bool LoadSubMix(MixWorld& w, const std::vector<std::uint8_t>& bytes, CSubMixTrack*& out)
{
    out = &w.Make<CSubMixTrack>(CSubMixTrack::LoadingTag{});
    MemoryRiff riff(bytes);
    return riff.opened && out->Load(&riff.reader);
}
} // namespace

TEST(SubMixTrackChunk, VersionGatesOfTheStripAndColour)
{
    mixkinds::PaletteScope palette;
    struct Case
    {
        const char* file;
        bool strip;
    };
    for (const Case& c : {Case{"fsmd_12.riff", false}, Case{"fsmd_14.riff", true}})
    {
        SCOPED_TRACE(c.file);
        MixWorld w;
        w.mixer->AddSubMixTrack();
        CSubMixTrack* t = nullptr;
        ASSERT_TRUE(LoadSubMix(w, mixkinds::ReadFile(mixkinds::Fixtures() / c.file), t));
        EXPECT_STREQ("Drums", t->GetName());
        EXPECT_EQ(5151u, t->GetTrackID());
        EXPECT_DOUBLE_EQ(1.5, t->GetEngineTrack()->GetVolume());
        EXPECT_TRUE(t->IsSolo());
        // The record's submix number 0 names the engine's first submix.
        EXPECT_EQ(w.mixer->GetSubMixTrack(0), t->GetEngineTrack());
        TrackSettings s;
        t->CaptureSettings(s);
        EXPECT_EQ(c.strip, s.colour == 0x00654321u);
        EXPECT_EQ(c.strip, s.preampActive);
        EXPECT_EQ(c.strip, s.compressorActive);
        // Below 1.3 both shelves are on and the gain knob sits in the middle.
        EXPECT_EQ(true, s.peqHighShelf);
        EXPECT_EQ(!c.strip, s.peqLowShelf);
        EXPECT_NEAR(c.strip ? 6.0 / 30.0 + 0.5 : 0.5, s.gain, 1e-6);
        EXPECT_NEAR(0.75, s.compressorPeakReduction, 1e-6);
        EXPECT_EQ(c.strip, s.channels.swap);
    }
}

TEST(SubMixTrackChunk, ANumberPastTheEnginesSubmixesGetsANewOne)
{
    MixWorld w;
    CSubMixTrack* t = nullptr;
    ASSERT_EQ(0, w.mixer->GetNumberOfSubMixTracks());
    ASSERT_TRUE(LoadSubMix(w, mixkinds::ReadFile(mixkinds::Fixtures() / "fsmd_14.riff"), t));
    EXPECT_EQ(1, w.mixer->GetNumberOfSubMixTracks());
    EXPECT_EQ(w.mixer->GetSubMixTrack(0), t->GetEngineTrack());
}

TEST(SubMixTrackChunk, SaveLoadSaveIsByteIdenticalAndReadsInPython)
{
    std::vector<std::uint8_t> first;
    {
        MixWorld w;
        CSubMixTrack& submix = w.Make<CSubMixTrack>();
        CFXSendTrack& send = w.Make<CFXSendTrack>();
        submix.SetName("Vox", false);
        submix.SetVolume(0.9, false);
        submix.SetPan(-0.5, false);
        submix.SetSendLevel(0.4, false, &send);
        first = mixkinds::MemoryRiff::Write([&](CRIFF& writer) { ASSERT_TRUE(submix.Save(&writer)); });
    }
    {
        MixWorld w;
        w.mixer->AddSubMixTrack();
        w.mixer->AddFXSend();
        CSubMixTrack* loaded = nullptr;
        ASSERT_TRUE(LoadSubMix(w, first, loaded));
        FXSend* sent = w.mixer->GetSendInfo(loaded->GetEngineTrack(), 0);
        ASSERT_NE(nullptr, sent);
        EXPECT_DOUBLE_EQ(0.4, sent->level);
        const auto second = mixkinds::MemoryRiff::Write([&](CRIFF& writer) { ASSERT_TRUE(loaded->Save(&writer)); });
        EXPECT_EQ(first, second);
    }
    const juce::var parsed = mixkinds::ReadWithPython(first, "fsmd");
    const juce::var record = parsed["record"];
    ASSERT_TRUE(record.isObject());
    EXPECT_EQ(912, static_cast<int>(parsed["size"]));
    EXPECT_EQ(juce::String("Vox"), record["name"].toString());
    EXPECT_DOUBLE_EQ(0.9, static_cast<double>(record["volume"]));
    EXPECT_DOUBLE_EQ(-0.5, static_cast<double>(record["pan"]));
    EXPECT_EQ(1, static_cast<int>(record["send_count"]));
    EXPECT_EQ(0, parsed["unlisted_nonzero"].size());
    // The record, the send, then the effect chain.
    ASSERT_GE(parsed["chunks"].size(), 3);
    EXPECT_EQ(juce::String("SenI"), parsed["chunks"][1].toString());
}
