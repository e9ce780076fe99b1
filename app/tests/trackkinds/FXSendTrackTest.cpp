// Send tracks: default names and their renumbering on copy, the command
// table, deletion and restoration, and the "FXSD" chunk read from fixtures of
// the independent Python writer and round-tripped byte for byte.
#include "MixTrackTestSupport.h"

#include "FXSendTrack.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/FXSend.h"

#include <gtest/gtest.h>

using mixkinds::MixWorld;
using mixkinds::MemoryRiff;

TEST(FXSendTrackNames, DefaultNamesAreRecognisedByTheFormatsPrefix)
{
    struct Case
    {
        const char* name;
        bool isDefault;
    };
    const Case cases[] = {{"Send 2", true},   {"send 12", true},  {"SEND  7 ", true}, {"Send", false},
                          {"Send 0", false},  {"Send x", false},  {"Sender 2", false}, {"Reverb", false},
                          {"Send -3", false}, {"Send 2b", false}, {"", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.isDefault, CFXSendTrack::IsDefaultName(c.name));
    }
}

TEST(FXSendTrackNames, NewSendsAndCopiesCountTheSendTracks)
{
    MixWorld w;
    CFXSendTrack& first = w.Make<CFXSendTrack>();
    CFXSendTrack& second = w.Make<CFXSendTrack>();
    EXPECT_STREQ(CFXSendTrack::DefaultName(1).c_str(), first.GetName());
    EXPECT_STREQ(CFXSendTrack::DefaultName(2).c_str(), second.GetName());
    CFXSendTrack& third = w.Make<CFXSendTrack>();
    EXPECT_STREQ(CFXSendTrack::DefaultName(3).c_str(), third.GetName());

    // A default-named copy takes the next default name; a user's name stays.
    std::unique_ptr<CTrack> copy(first.Clone());
    EXPECT_STREQ(CFXSendTrack::DefaultName(4).c_str(), copy->GetName());
    second.SetName("Long Hall", false);
    std::unique_ptr<CTrack> named(second.Clone());
    EXPECT_STREQ("Long Hall", named->GetName());
    // Each copy has an engine send of its own.
    auto* copied = dynamic_cast<CPCMAudTrack*>(copy.get());
    ASSERT_NE(nullptr, copied->GetEngineTrack());
    EXPECT_NE(first.GetEngineTrack(), copied->GetEngineTrack());
}

TEST(FXSendTrackCommands, TableGivenTheBaseAnswer)
{
    struct Case
    {
        bool base;
        int id;
        bool answer;
    };
    const Case cases[] = {{true, 12, false},     {true, 13, false},     {true, 14068, false}, {true, 14070, false},
                          {true, 14071, false},  {true, 11, true},      {true, 14014, true},  {false, 15, true},
                          {false, 16, true},     {false, 17, true},     {false, 30, true},    {false, 14021, true},
                          {false, 14022, true},  {false, 15000, true},  {false, 12, false},   {false, 14068, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.answer, CFXSendTrack::SupportsCommand(c.base, c.id));
    }
}

TEST(FXSendTrackLife, DeleteRemovesTheEngineSendAndUndeleteRestoresItsSettings)
{
    MixWorld w;
    CFXSendTrack& send = w.Make<CFXSendTrack>();
    send.SetVolume(0.6, false);
    send.SetPan(-0.4, false);
    const std::uint32_t engineID = send.GetEngineTrack()->GetTrackID();
    ASSERT_EQ(1, w.mixer->GetNumberOfFXSends());

    send.OnDelete(true);
    EXPECT_EQ(nullptr, send.GetEngineTrack());
    EXPECT_EQ(0, w.mixer->GetNumberOfFXSends());

    send.OnUnDelete();
    ASSERT_NE(nullptr, send.GetEngineTrack());
    EXPECT_EQ(1, w.mixer->GetNumberOfFXSends());
    EXPECT_EQ(engineID, send.GetEngineTrack()->GetTrackID());
    EXPECT_DOUBLE_EQ(0.6, send.GetEngineTrack()->GetVolume());
    EXPECT_DOUBLE_EQ(-0.4, send.GetEngineTrack()->GetPan());
}

namespace
{
// Loads a file's bytes into a new loading track; the result and the track.
bool LoadSend(MixWorld& w, const std::vector<std::uint8_t>& bytes, CFXSendTrack*& out)
{
    out = &w.Make<CFXSendTrack>(CFXSendTrack::LoadingTag{});
    MemoryRiff riff(bytes);
    return riff.opened && out->Load(&riff.reader);
}

std::vector<std::uint8_t> SaveTrack(CTrack& track)
{
    return MemoryRiff::Write([&](CRIFF& writer) { ASSERT_TRUE(track.Save(&writer)); });
}
} // namespace

TEST(FXSendTrackChunk, FixturesOfEachVersionLoadTheirFields)
{
    mixkinds::PaletteScope palette;
    struct Case
    {
        const char* file;
        bool exactColour;
        bool channels;
    };
    for (const Case& c : {Case{"fxsd_13.riff", false, false}, Case{"fxsd_14.riff", true, true}})
    {
        SCOPED_TRACE(c.file);
        // One world per file: a loaded send binds the engine send of its number.
        MixWorld w;
        w.mixer->AddFXSend();
        w.mixer->AddOutputBus();
        w.mixer->AddOutputBus();
        CFXSendTrack* t = nullptr;
        ASSERT_TRUE(LoadSend(w, mixkinds::ReadFile(mixkinds::Fixtures() / c.file), t));
        EXPECT_STREQ("Reverb Bus", t->GetName());
        EXPECT_EQ(4242u, t->GetTrackID());
        EXPECT_GT(CTrack::PeekNextTrackID(), 4242u);
        EXPECT_DOUBLE_EQ(0.8, t->GetEngineTrack()->GetVolume());
        EXPECT_DOUBLE_EQ(-0.25, t->GetEngineTrack()->GetPan());
        EXPECT_TRUE(t->IsMute());
        EXPECT_TRUE(t->hiddenInMixer);
        EXPECT_TRUE(t->volumeLocked);
        EXPECT_EQ(77u, t->GetGroupID());
        // Routed to output bus 1, which exists.
        EXPECT_EQ(w.mixer->GetOutputBus(1), t->GetEngineTrack()->GetDestination());
        TrackSettings s;
        t->CaptureSettings(s);
        // 0x00123456 is no palette colour: 1.3 snaps it, 1.4 keeps it.
        EXPECT_EQ(c.exactColour, s.colour == 0x00123456u);
        EXPECT_EQ(c.channels, s.channels.swap);
        EXPECT_DOUBLE_EQ(c.channels ? 0.5 : 1.0, s.channels.width);
        EXPECT_NEAR(0.3, s.preampDrive, 1e-6);
        EXPECT_TRUE(s.preampActive);
        EXPECT_NEAR(6.0 / 30.0 + 0.5, s.gain, 1e-6);
    }
}

TEST(FXSendTrackChunk, AnOutputBusThatIsNotThereLeavesTheDestination)
{
    MixWorld w;
    w.mixer->AddFXSend();
    w.mixer->AddOutputBus(); // only bus 0: the record asks for bus 1
    CFXSendTrack* t = nullptr;
    ASSERT_TRUE(LoadSend(w, mixkinds::ReadFile(mixkinds::Fixtures() / "fxsd_14.riff"), t));
    EXPECT_EQ(w.mixer->GetOutputPCMTrack(), t->GetEngineTrack()->GetDestination());
}

TEST(FXSendTrackChunk, DamagedRecordsAndMissingSendsFailWithoutHarm)
{
    MixWorld w;
    CFXSendTrack* t = nullptr;
    // No engine send with the record's number.
    EXPECT_FALSE(LoadSend(w, mixkinds::ReadFile(mixkinds::Fixtures() / "fxsd_14.riff"), t));
    w.mixer->AddFXSend();
    // A record cut to 300 bytes reads zeros past its end: version 1.4, no send number problem.
    EXPECT_TRUE(LoadSend(w, mixkinds::ReadFile(mixkinds::Fixtures() / "fxsd_short.riff"), t));
    EXPECT_STREQ("Cut", t->GetName());
    // A chunk that claims more than the file holds.
    EXPECT_FALSE(LoadSend(w, mixkinds::ReadFile(mixkinds::Fixtures() / "fxsd_truncated.riff"), t));
    // Another chunk id.
    EXPECT_FALSE(LoadSend(w, mixkinds::ReadFile(mixkinds::Fixtures() / "msta_13.riff"), t));
}

TEST(FXSendTrackChunk, SaveLoadSaveIsByteIdenticalAndReadsInPython)
{
    std::vector<std::uint8_t> first;
    std::uint32_t savedID = 0;
    {
        MixWorld w;
        CFXSendTrack& send = w.Make<CFXSendTrack>();
        send.SetName("Plate", false);
        send.SetVolume(0.7, false);
        send.SetPan(0.3, false);
        send.SetMute(true);
        w.mixer->AddOutputBus();
        send.GetEngineTrack()->SetDestination(w.mixer->GetOutputBus(0), true);
        first = SaveTrack(send);
        savedID = send.GetTrackID();
    }
    {
        // A new project: its send and bus exist before the tracks load.
        MixWorld w;
        w.mixer->AddFXSend();
        w.mixer->AddOutputBus();
        CFXSendTrack* loaded = nullptr;
        ASSERT_TRUE(LoadSend(w, first, loaded));
        EXPECT_EQ(w.mixer->GetOutputBus(0), loaded->GetEngineTrack()->GetDestination());
        EXPECT_EQ(first, SaveTrack(*loaded));
    }

    const juce::var parsed = mixkinds::ReadWithPython(first, "fxsd");
    const juce::var record = parsed["record"];
    ASSERT_TRUE(record.isObject());
    EXPECT_EQ(856, static_cast<int>(parsed["size"]));
    EXPECT_DOUBLE_EQ(1.4, static_cast<double>(record["version"]));
    EXPECT_EQ(juce::String("Plate"), record["name"].toString());
    EXPECT_DOUBLE_EQ(0.7, static_cast<double>(record["volume"]));
    EXPECT_DOUBLE_EQ(0.3, static_cast<double>(record["pan"]));
    EXPECT_EQ(1, static_cast<int>(record["muted"]));
    EXPECT_EQ(3, static_cast<int>(record["dest_kind"]));
    EXPECT_EQ(0, static_cast<int>(record["dest_number"]));
    EXPECT_EQ(static_cast<int>(savedID), static_cast<int>(record["track_id"]));
    EXPECT_EQ(0, parsed["unlisted_nonzero"].size());
    // The record, then the effect chain list.
    ASSERT_GE(parsed["chunks"].size(), 2);
    EXPECT_EQ(juce::String("LIST"), parsed["chunks"][1].toString());
}
