// Output bus tracks: menu ids, the device menu over the open device's channel
// pairs, choosing a pair and channel as one undo step, the caption, and the
// "OPTA" chunk of projects saved elsewhere (other driver models, devices that
// are not here, a device found again by name) and round-tripped.
#include "MixTrackTestSupport.h"

#include "OutputTrack.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"

#include <gtest/gtest.h>

using mixkinds::MixWorld;
using mixkinds::MemoryRiff;

TEST(OutputTrackMenu, IdsDecodeToDeviceAndChannel)
{
    struct Case
    {
        int id;
        bool valid;
        int device;
        double pan;
    };
    const Case cases[] = {{1, true, -1, 0.0},  {10, true, 0, 0.0}, {21, true, 1, -1.0}, {32, true, 2, 1.0},
                          {11, true, 0, -1.0}, {0, false, 0, 0.0}, {-4, false, 0, 0.0}, {5, false, 0, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        int device = 99;
        double pan = 99.0;
        EXPECT_EQ(c.valid, COutputTrack::DecodeMenuId(c.id, device, pan));
        if (c.valid)
        {
            EXPECT_EQ(c.device, device);
            EXPECT_DOUBLE_EQ(c.pan, pan);
        }
    }
}

TEST(OutputTrackMenu, ThePairsOfTheOpenDeviceAreTheDevices)
{
    MixWorld w;
    COutputTrack& output = w.Make<COutputTrack>();
    const int pairs = COutputTrack::GetDeviceCount();
    ASSERT_EQ(std::max(1, static_cast<int>(w.mixer->GetOutputFormat().nChannels) / 2), pairs);
    const std::vector<TOutputMenuItem> menu = output.BuildDeviceMenu();
    ASSERT_EQ(static_cast<std::size_t>(1 + pairs), menu.size());
    EXPECT_EQ(1, menu[0].id);
    EXPECT_TRUE(menu[0].ticked); // a new bus plays on the default device
    ASSERT_EQ(3u, menu[1].items.size());
    EXPECT_EQ(10, menu[1].items[0].id);
    EXPECT_EQ(11, menu[1].items[1].id);
    EXPECT_EQ(12, menu[1].items[2].id);
    EXPECT_FALSE(menu[1].ticked);
}

TEST(OutputTrackMenu, ChoosingAChannelIsOneUndoStepAndTheSameChoiceNone)
{
    MixWorld w;
    COutputTrack& output = w.Make<COutputTrack>();
    const std::string defaultCaption = output.GetDeviceCaption();
    const int before = w.undo.CanUndo();
    output.ChooseDeviceFromMenu(11); // pair 0, left
    EXPECT_EQ(0, output.GetDeviceIndex());
    EXPECT_DOUBLE_EQ(-1.0, output.GetPan());
    EXPECT_EQ("(L)" + COutputTrack::GetDeviceName(0), output.GetDeviceCaption());
    const std::vector<TOutputMenuItem> menu = output.BuildDeviceMenu();
    EXPECT_TRUE(menu[1].ticked);
    EXPECT_TRUE(menu[1].items[1].ticked);
    EXPECT_FALSE(menu[1].items[0].ticked);
    const int after = w.undo.CanUndo();
    EXPECT_GT(after, before);
    output.ChooseDeviceFromMenu(11);
    EXPECT_EQ(after, w.undo.CanUndo());

    w.undo.Undo();
    EXPECT_EQ(-1, output.GetDeviceIndex());
    EXPECT_DOUBLE_EQ(0.0, output.GetPan());
    EXPECT_EQ(defaultCaption, output.GetDeviceCaption());
    w.undo.Redo();
    EXPECT_EQ(0, output.GetDeviceIndex());
    EXPECT_DOUBLE_EQ(-1.0, output.GetPan());
}

namespace
{
bool LoadOutput(MixWorld& w, const std::vector<std::uint8_t>& bytes, COutputTrack*& out)
{
    out = &w.Make<COutputTrack>(COutputTrack::LoadingTag{});
    MemoryRiff riff(bytes);
    return riff.opened && out->Load(&riff.reader);
}
} // namespace

TEST(OutputTrackChunk, ProjectsFromElsewhereLoadOnTheDefaultOrFindTheirPairByName)
{
    for (int driver : {0, 1, 2})
    {
        SCOPED_TRACE(driver);
        for (const char* tag : {"gone", "named"})
        {
            SCOPED_TRACE(tag);
            MixWorld w;
            w.mixer->AddOutputBus();
            const bool sameModel = driver == static_cast<int>(w.mixer->GetMixerDriverType());
            COutputTrack* t = nullptr;
            const std::string file = std::string("opta_") + tag + "_" + std::to_string(driver) + ".riff";
            ASSERT_TRUE(LoadOutput(w, mixkinds::ReadFile(mixkinds::Fixtures() / file), t));
            EXPECT_STREQ("Monitors", t->GetName());
            EXPECT_EQ(8181u, t->GetTrackID());
            EXPECT_DOUBLE_EQ(0.5, t->GetEngineTrack()->GetVolume());
            // Only a pair found by its name under the same driver model binds, with its channel.
            const bool bound = sameModel && std::string(tag) == "named";
            EXPECT_EQ(bound ? 0 : -1, t->GetDeviceIndex());
            EXPECT_DOUBLE_EQ(bound ? -1.0 : 0.0, t->GetPan());
        }
    }
}

TEST(OutputTrackChunk, SaveLoadSaveIsByteIdentical)
{
    std::vector<std::uint8_t> first;
    std::string pairName;
    {
        MixWorld w;
        pairName = COutputTrack::GetDeviceName(0);
        COutputTrack& output = w.Make<COutputTrack>();
        output.SetName("Headphones", false);
        output.SetVolume(0.75, false);
        output.ChooseDeviceFromMenu(12);
        first = MemoryRiff::Write([&](CRIFF& writer) { ASSERT_TRUE(output.Save(&writer)); });
    }
    {
        MixWorld w;
        w.mixer->AddOutputBus();
        COutputTrack* loaded = nullptr;
        ASSERT_TRUE(LoadOutput(w, first, loaded));
        EXPECT_EQ(0, loaded->GetDeviceIndex());
        EXPECT_DOUBLE_EQ(1.0, loaded->GetPan());
        const auto second = MemoryRiff::Write([&](CRIFF& writer) { ASSERT_TRUE(loaded->Save(&writer)); });
        EXPECT_EQ(first, second);
    }
    const juce::var parsed = mixkinds::ReadWithPython(first, "opta");
    const juce::var record = parsed["record"];
    ASSERT_TRUE(record.isObject());
    EXPECT_EQ(1008, static_cast<int>(parsed["size"]));
    EXPECT_DOUBLE_EQ(1.6, static_cast<double>(record["version"]));
    EXPECT_EQ(0, static_cast<int>(record["device"]));
    EXPECT_DOUBLE_EQ(1.0, static_cast<double>(record["pan"]));
    EXPECT_EQ(juce::String(pairName), record["device_name"].toString());
}
