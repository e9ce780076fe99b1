// The device volume controls over a card's level controls; the card here is a
// stand-in that the tests describe control by control.
#include "DeviceTestSupport.h"
#include "platform/audio/mixerdevice.h"
#include "tonehub/mixer/PlaybackMixerControl.h"
#include "tonehub/mixer/RecordMixerControl.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// A card of controls; stereo controls that refuse two-channel writes can be asked for.
struct FakeCard
{
    std::vector<pv::audio::MixerElement> elements;
    std::map<int, std::vector<unsigned>> volumes;
    std::map<int, bool> switches;
    std::map<int, unsigned> items;
    bool refuseStereoWrites = false;
    int setVolumeCalls = 0;
};
FakeCard* gCard = nullptr;

class FakeMixerDevice : public pv::audio::MixerDevice
{
public:
    std::string Name() override { return "Test Card"; }
    const std::vector<pv::audio::MixerElement>& Elements() override { return gCard->elements; }
    bool GetVolume(int e, std::vector<unsigned>& values) override
    {
        if (!gCard->volumes.count(e))
            return false;
        values = gCard->volumes[e];
        return true;
    }
    bool SetVolume(int e, const std::vector<unsigned>& values) override
    {
        ++gCard->setVolumeCalls;
        if (!gCard->volumes.count(e) || (gCard->refuseStereoWrites && values.size() > 1))
            return false;
        for (size_t c = 0; c < gCard->volumes[e].size(); ++c)
            gCard->volumes[e][c] = values[std::min(c, values.size() - 1)];
        return true;
    }
    bool GetSwitch(int e, bool& on) override
    {
        if (!gCard->switches.count(e))
            return false;
        on = gCard->switches[e];
        return true;
    }
    bool SetSwitch(int e, bool on) override
    {
        gCard->switches[e] = on;
        return true;
    }
    bool GetItem(int e, unsigned& item) override
    {
        if (!gCard->items.count(e))
            return false;
        item = gCard->items[e];
        return true;
    }
    bool SetItem(int e, unsigned item) override
    {
        gCard->items[e] = item;
        return true;
    }
};

std::unique_ptr<pv::audio::MixerDevice> OpenFake(const std::string&)
{
    if (gCard == nullptr)
        return nullptr;
    return std::make_unique<FakeMixerDevice>();
}

pv::audio::MixerElement Element(const char* name, bool capture, unsigned channels, bool volume, bool sw,
                                std::vector<std::string> items = {})
{
    pv::audio::MixerElement e;
    e.name = name;
    e.capture = capture;
    e.channels = channels;
    e.hasVolume = volume;
    e.hasSwitch = sw;
    e.items = std::move(items);
    return e;
}

class MixerControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gCard = &card;
        pv::audio::SetMixerDeviceFactory(&OpenFake);
    }
    void TearDown() override
    {
        pv::audio::SetMixerDeviceFactory(nullptr);
        gCard = nullptr;
    }
    devicetest::NullDevicesOnly nullDevices;
    FakeCard card;
};
} // namespace

TEST_F(MixerControls, AMasterCaptureVolumeIsTheOneActiveRecord)
{
    card.elements = {Element("Master", false, 2, true, true), Element("Capture", true, 2, true, true),
                     Element("Input Source", true, 1, false, false, {"Mic", "Line"})};
    card.volumes[1] = {1000, 2000};
    RecordMixerControl control(0, nullptr);
    ASSERT_EQ(control.NumRecords(), 1);
    EXPECT_STREQ(control.Record(0)->name, "Capture");
    EXPECT_TRUE(control.Record(0)->active);
    EXPECT_EQ(control.GetActiveInput(), static_cast<int>(control.Record(0)->faderControlID));
    int left = -1;
    int right = -1;
    ASSERT_TRUE(control.GetVolumes(control.GetActiveInput(), &left, &right));
    EXPECT_EQ(left, 1000);
    EXPECT_EQ(right, 2000);
}

TEST_F(MixerControls, ASelectorOfInputsGivesOneFaderEachAndTheSelectedIsActive)
{
    card.elements = {Element("Mic", true, 1, true, false), Element("Line", true, 2, true, false),
                     Element("CD", true, 2, true, false),
                     Element("Capture Source", true, 1, false, false, {"Mic", "Line", "CD"})};
    card.volumes = {{0, {100}}, {1, {200, 300}}, {2, {0, 0}}};
    card.items[3] = 1;
    RecordMixerControl control(0, nullptr);
    ASSERT_EQ(control.NumRecords(), 3);
    EXPECT_EQ(control.GetActiveInput(), static_cast<int>(control.Record(1)->faderControlID));
    EXPECT_STREQ(control.Record(1)->name, "Line");

    control.SetActiveInput(static_cast<int>(control.Record(2)->faderControlID));
    EXPECT_EQ(card.items[3], 2u);
    EXPECT_EQ(control.NumRecords(), 3) << "read again, not added twice";
    EXPECT_EQ(control.GetActiveInput(), static_cast<int>(control.Record(2)->faderControlID));
    control.SetActiveInput(static_cast<int>(control.Record(2)->faderControlID));
    EXPECT_EQ(control.NumRecords(), 3);

    const unsigned before = card.items[3];
    control.SetActiveInput(12345); // "ID not found, exiting."
    EXPECT_EQ(card.items[3], before);
}

TEST_F(MixerControls, SetVolumesLimitsAndFallsBackToOneChannel)
{
    card.elements = {Element("Capture", true, 2, true, false), Element("Mono Mic", true, 1, true, false)};
    card.volumes = {{0, {0, 0}}, {1, {0}}};
    RecordMixerControl control(0, nullptr);
    const int stereo = static_cast<int>(control.Record(0)->faderControlID);
    ASSERT_TRUE(control.SetVolumes(stereo, 70000, 100));
    EXPECT_EQ(card.volumes[0], (std::vector<unsigned>{65535, 100}));

    card.refuseStereoWrites = true;
    ASSERT_TRUE(control.SetVolumes(stereo, 500, 900));
    EXPECT_EQ(card.volumes[0], (std::vector<unsigned>{500, 500})) << "the one-channel retry";

    int left = 0;
    int right = 0;
    EXPECT_FALSE(control.GetVolumes(99999, &left, &right));
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(control.SetVolumes(99999, 1, 1));
}

TEST_F(MixerControls, ACardWithoutControlsGivesNoRecords)
{
    gCard = nullptr;
    RecordMixerControl record(0, nullptr);
    EXPECT_EQ(record.NumRecords(), 0);
    EXPECT_EQ(record.GetActiveInput(), -1);
    int left = 7;
    int right = 7;
    EXPECT_FALSE(record.GetVolumes(1, &left, &right));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
    PlaybackMixerControl playback(0, nullptr);
    EXPECT_EQ(playback.NumRecords(), 0);
    bool muted = false;
    EXPECT_FALSE(playback.GetMute(2, &muted));
}

TEST_F(MixerControls, PlaybackSourcesWithFadersAndMutes)
{
    card.elements = {Element("Master", false, 2, true, true), Element("PCM", false, 2, true, false),
                     Element("Capture", true, 2, true, true), Element("Beep", false, 1, false, true)};
    card.volumes = {{0, {40000, 40000}}, {1, {65535, 0}}};
    card.switches[0] = true;
    PlaybackMixerControl control(0, nullptr);
    ASSERT_EQ(control.NumRecords(), 2);
    EXPECT_STREQ(control.Record(0)->name, "Master");
    EXPECT_NE(control.Record(0)->muteControlID, 0u);
    EXPECT_EQ(control.Record(1)->muteControlID, 0u);
    bool muted = true;
    ASSERT_TRUE(control.GetMute(static_cast<int>(control.Record(0)->muteControlID), &muted));
    EXPECT_FALSE(muted);
    ASSERT_TRUE(control.SetMute(static_cast<int>(control.Record(0)->muteControlID), true));
    EXPECT_FALSE(card.switches[0]) << "muted means the switch is off";
    int left = 0;
    int right = 0;
    ASSERT_TRUE(control.GetVolumes(static_cast<int>(control.Record(1)->faderControlID), &left, &right));
    EXPECT_EQ(left, 65535);
    EXPECT_EQ(right, 0);
}
