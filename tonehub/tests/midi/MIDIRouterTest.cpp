#include "tonehub/midi/MIDIRouter.h"
#include "tonehub/mixer/CPCMTrack.h"

#include "MidiTestSupport.h"
#include "support/EngineTestSupport.h"

#include <cstring>

namespace
{
using Pair = std::pair<std::uint32_t, std::int64_t>;

std::vector<Pair> contents(CMyList* list)
{
    std::vector<Pair> out;
    for (int i = 0; list && i < list->NumNodes(); ++i)
    {
        std::int64_t frame = 0;
        const auto message = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(list->Index(i, &frame)));
        out.emplace_back(message, frame);
    }
    return out;
}

void fill(CMyList& list, const std::vector<Pair>& items)
{
    list.RemoveAll();
    for (const auto& [message, frame] : items)
        list.AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(message)), frame);
}

// Hands a block to the router as the host track's chain does and reads it at the destination.
std::vector<Pair> route(MIDIRouter& router, const std::vector<Pair>& items)
{
    CMyList events;
    fill(events, items);
    router.SetMidiEvents(&events);
    router.ProcessV2(nullptr);
    return contents(router.Read(0));
}

class RouterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mixer = miditest::makeMixer();
        host = mixer->AddTrack();
        destination = mixer->AddTrack();
    }
    std::unique_ptr<miditest::TestMixer> mixer;
    CPCMTrack* host = nullptr;
    CPCMTrack* destination = nullptr;
};
} // namespace

TEST_F(RouterTest, RegistersWithItsDestinationForItsLifetime)
{
    enginetest::NotificationRecorder recorder({kMixerRouterRegistered});
    mixer->AddObserver(&recorder);
    {
        MIDIRouter router(host->GetTrackID(), destination->GetTrackID());
        EXPECT_TRUE(router.IsRegistered());
        EXPECT_EQ(destination->GetRoutedMidi()->NumNodes(), 1);
        EXPECT_EQ(destination->GetRoutedMidi()->Index(0), &router);
        EXPECT_EQ(recorder.count(kMixerRouterRegistered), 1);
        EXPECT_STREQ(router.GetEffectName(), "MIDI ROUTER");
    }
    EXPECT_EQ(destination->GetRoutedMidi()->NumNodes(), 0);
    EXPECT_EQ(recorder.count(kMixerRouterRegistered), 2);
    mixer->RemoveObserver(&recorder);
}

TEST_F(RouterTest, FilterForcesTheChannelBeforeTheRangesAndTransposes)
{
    MIDIRouter router(host->GetTrackID(), destination->GetTrackID());
    VirtualInstrumentSettings settings;
    settings.lowNote = 10;
    settings.highNote = 127;
    settings.lowVelocity = 20;
    settings.highVelocity = 120;
    settings.transposition = 5;
    router.SetInstrumentSettings(settings);
    router.Read(0); // the settings change asked for notes-off; take them
    ASSERT_TRUE(router.LoadPreset(GUID{0x58465844, 1, 0, {0, 0, 0, 0, 3, 0, 0, 0}}));
    EXPECT_EQ(router.GetChannel(), 3);
    router.Read(0);

    const std::vector<Pair> sent = route(router, {
                                                     {0x643C90, 5},  // note-on ch 1 -> ch 3, note 65
                                                     {0x0A3C90, 6},  // velocity 10: below the range
                                                     {0x053C80, 7},  // note-off, velocity 5: passes
                                                     {0x647D90, 8},  // note 125 + 5 -> 127
                                                     {0x640590, 9},  // note 5: below the key range
                                                     {0x7F07B0, 10}, // a controller, ch 3
                                                 });
    const std::vector<Pair> expected = {
        {0x644192, 5}, {0x054182, 7}, {0x647F92, 8}, {0x7F07B2, 10},
    };
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(contents(router.Read(0)).empty());
}

TEST_F(RouterTest, MuteEndsEverySoundingNoteAtTheNextRead)
{
    MIDIRouter router(host->GetTrackID(), destination->GetTrackID());
    router.Read(0);
    route(router, {{0x643C90, 0}, {0x644094, 1}, {0x644090, 2}, {0x004090, 3}});
    router.OnMute();
    const std::vector<Pair> expected = {{0x40B0, 0}, {0x40B4, 0}, {0x7F3C80, 0}, {0x7F4084, 0}, {0x123456, 0}};
    std::vector<Pair> sent = route(router, {{0x123456, 0}});
    // The last pair shows that the block itself follows; its message is not MIDI and passes untouched.
    EXPECT_EQ(sent, expected);
}

TEST_F(RouterTest, BypassedRouterPassesNothing)
{
    MIDIRouter router(host->GetTrackID(), destination->GetTrackID());
    router.Read(0);
    router.setActive(false);
    CMyList events;
    fill(events, {{0x643C90, 0}});
    EXPECT_TRUE(router.SetMidiEvents(&events));
    router.ProcessV2(nullptr);
    EXPECT_TRUE(contents(router.Read(0)).empty());
}

TEST_F(RouterTest, SettingsRecordsRoundTripAndShortRecordsAreRefused)
{
    MIDIRouter router(host->GetTrackID(), destination->GetTrackID());
    router.LoadPreset(GUID{0x58465844, 1, 0, {0, 0, 0, 0, 9, 0, 0, 0}});
    int size = 0;
    const auto* record = static_cast<unsigned char*>(router.RetrieveCurrentSettings(size));
    ASSERT_EQ(size, 24);
    double version = 0.0;
    std::int32_t channel = 0, hostID = 0, destinationID = 0;
    std::memcpy(&version, record, 8);
    std::memcpy(&channel, record + 8, 4);
    std::memcpy(&hostID, record + 12, 4);
    std::memcpy(&destinationID, record + 16, 4);
    EXPECT_EQ(version, 1.0);
    EXPECT_EQ(channel, 9);
    EXPECT_EQ(static_cast<std::uint32_t>(hostID), host->GetTrackID());
    EXPECT_EQ(static_cast<std::uint32_t>(destinationID), destination->GetTrackID());
    std::vector<unsigned char> saved(record, record + size);

    // A registered router keeps its settings.
    EXPECT_FALSE(router.RestoreSettings(saved.data(), 24));

    MIDIRouter loaded;
    EXPECT_FALSE(loaded.RestoreSettings(saved.data(), 19));
    EXPECT_FALSE(loaded.RestoreSettings(nullptr, 24));
    ASSERT_TRUE(loaded.RestoreSettings(saved.data(), 24));
    EXPECT_EQ(loaded.GetChannel(), 9);
    EXPECT_EQ(loaded.GetHostPCMTrackID(), host->GetTrackID());
    EXPECT_EQ(loaded.GetDestinationPCMTrackID(), destination->GetTrackID());
    EXPECT_FALSE(loaded.IsRegistered());
    // The routers' look-up registers it with the restored destination.
    mixer->SendNotification(kMixerRoutersLookUpTracks, nullptr);
    EXPECT_TRUE(loaded.IsRegistered());
    EXPECT_EQ(destination->GetRoutedMidi()->NumNodes(), 2);
}

TEST_F(RouterTest, ChannelPresetsListAllChannelsThenEach)
{
    MIDIRouter router(host->GetTrackID(), destination->GetTrackID());
    int count = 0;
    PresetDescription* list = router.GetPresetList(count);
    ASSERT_EQ(count, 17);
    for (int n = 0; n < 17; ++n)
    {
        EXPECT_EQ(list[n].guid.Data1, 0x58465844u);
        EXPECT_EQ(list[n].guid.Data2, 1);
        std::int32_t channel = -1;
        std::memcpy(&channel, list[n].guid.Data4 + 4, 4);
        EXPECT_EQ(channel, n);
    }
    EXPECT_STREQ(list[0].name, "MIDI_AllChannels");
    EXPECT_EQ(router.GetLastPreset(), list[0].guid);
    router.DeletePresetList(list);
    EXPECT_FALSE(router.LoadPreset(GUID{}));
}
