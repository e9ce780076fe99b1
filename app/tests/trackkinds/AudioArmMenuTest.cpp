// The audio track's arm menu as built: the devices it lists (one or two
// channels only), the channel row's captions and states for the source, the
// input level slider's visibility, the parts that live until the menu closes,
// and the row following a new source while the menu stays open.
#include "AudioTrackTestSupport.h"
#include "MidiTrackTestSupport.h"

#include "menus/CButtonRowComponent.h"
#include "menus/CMenuComponentContainerBase.h"
#include "menus/VyoPopupMenu.h"
#include "valuecontrols/GuiSimpleMeter.h"

#include "tonehub/mixer/CPCMMixer.h"

#include "utilities/KeyText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using kindstest::KindsWorld;

namespace
{

bool Lists(const CAudioTrack::ArmMenuModel& m, int id)
{
    return std::any_of(m.sources.begin(), m.sources.end(), [id](const auto& e) { return e.id == id; });
}
} // namespace

TEST(AudioArmMenu, DevicesCaptionsAndButtonStates)
{
    KindsWorld w;
    w.inputs.devices = {{"Line In 1/2", 2}, {"Mic 3", 1}, {"Octa 1-8", 8}, {"Line In 5/6", 2}};
    CAudioTrack& t = w.AddAudio();
    t.inputDriverType = 0;
    t.inputDevice = 3;
    t.inputChannel = 1;
    CAudioTrack::ArmMenuModel m = t.DescribeArmMenu();
    EXPECT_TRUE(Lists(m, 28000));
    EXPECT_TRUE(Lists(m, 28001));
    EXPECT_FALSE(Lists(m, 28002)); // eight channels: not listed
    EXPECT_TRUE(Lists(m, 28003));
    EXPECT_EQ(28003, m.selectedID);
    EXPECT_EQ(LoadKeyText("ARM_STEREO") + " (5+6)", m.stereoCaption);
    EXPECT_EQ(LoadKeyText("ARM_LEFT") + " (5)", m.leftCaption);
    EXPECT_EQ(LoadKeyText("ARM_RIGHT") + " (6)", m.rightCaption);
    EXPECT_TRUE(m.rightTicked);
    EXPECT_FALSE(m.stereoTicked);
    EXPECT_TRUE(m.leftEnabled);
    EXPECT_TRUE(m.sliderVisible);

    // A mono device: one button, ticked, the others off.
    t.inputDevice = 1;
    t.inputChannel = 0;
    m = t.DescribeArmMenu();
    EXPECT_EQ(LoadKeyText("ARM_MONO"), m.stereoCaption);
    EXPECT_TRUE(m.stereoTicked);
    EXPECT_FALSE(m.stereoEnabled);
    EXPECT_FALSE(m.leftEnabled);
    EXPECT_FALSE(m.rightTicked);

    // ASIO hides the level slider; so does an effect source.
    w.inputs.driver = 1;
    t.inputDriverType = 1;
    EXPECT_FALSE(t.DescribeArmMenu().sliderVisible);
    w.inputs.driver = 0;
    t.inputDriverType = 0;
    t.recordFromEffect = true;
    m = t.DescribeArmMenu();
    EXPECT_FALSE(m.sliderVisible);
    EXPECT_EQ(LoadKeyText("ARM_STEREO"), m.stereoCaption);
}

TEST(AudioArmMenu, NoDeviceShowsTheDisabledItem)
{
    KindsWorld w;
    w.inputs.devices = {{"Octa 1-8", 8}};
    CAudioTrack& t = w.AddAudio();
    VyoPopupMenu menu("arm");
    t.FillArmMenu(menu);
    bool found = false;
    for (int i = 0; i < menu.NumEntries(); ++i)
        if (const TPopupMenuItem* item = menu.GetEntry(i).item; item != nullptr && item->id == 22032)
            found = !item->enabled && item->text == juce::String(LoadKeyText("ARM_ErrorNoDevicesTitle"));
    EXPECT_TRUE(found);
    EXPECT_EQ(nullptr, t.GetArmLevelSlider());
    t.ProcessArmMenu(0, true);
}

TEST(AudioArmMenu, PartsLiveUntilTheMenuClosesAndFollowANewSource)
{
    ASSERT_TRUE(miditest::LoadProgramSkin());
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    t.inputDriverType = 0;
    t.inputDevice = 0;
    t.inputChannel = 2;
    VyoPopupMenu menu("arm");
    t.FillArmMenu(menu);
    ASSERT_NE(nullptr, t.GetArmDeviceDropdown());
    ASSERT_NE(nullptr, t.GetArmChannelRow());
    ASSERT_NE(nullptr, t.GetArmRecordModeRow());
    ASSERT_NE(nullptr, t.GetArmLevelSlider());
    ASSERT_EQ(3, t.GetArmChannelRow()->NumButtons());
    EXPECT_EQ(27803, t.GetArmRecordModeRow()->GetId());
    EXPECT_EQ(28000, t.GetArmDeviceDropdown()->GetCombo().getSelectedId());
    EXPECT_EQ(juce::String(LoadKeyText("ARM_STEREO") + " (1+2)"), t.GetArmChannelRow()->FindButton(22034)->GetText());

    // The mono device chosen inside the open menu: the row follows.
    t.OnMenuComponentCommand(22037, 28001);
    EXPECT_EQ(1, t.GetInputDevice());
    EXPECT_EQ(juce::String(LoadKeyText("ARM_MONO")), t.GetArmChannelRow()->FindButton(22034)->GetText());
    EXPECT_FALSE(t.GetArmChannelRow()->FindButton(22035)->enabled);
    EXPECT_TRUE(t.GetArmChannelRow()->FindButton(22034)->toggled);

    // Closing without a choice frees the parts.
    EXPECT_FALSE(t.ProcessArmMenu(0, true));
    EXPECT_EQ(nullptr, t.GetArmDeviceDropdown());
    EXPECT_EQ(nullptr, t.GetArmChannelRow());
    EXPECT_EQ(nullptr, t.GetArmLevelSlider());
}

TEST(AudioArmMenu, InputMetersShowTheEnginesInputLevelsOnlyWhenAskedFor)
{
    ASSERT_TRUE(miditest::LoadProgramSkin());
    for (const bool meters : {true, false})
    {
        SCOPED_TRACE(meters ? "with input meters" : "without input meters");
        KindsWorld w;
        w.inputs.devices = {{"Line In 1/2", 2}, {"Mic 3", 1}};
        AudioArm().preferences.inputMetersInArmMenu = meters;
        CAudioTrack& t = w.AddAudio();
        t.inputDriverType = 0;
        t.inputDevice = 0;
        t.inputChannel = 2;
        CPCMMixer* mixer = GetCurrentMixer();
        ASSERT_NE(nullptr, mixer);
        VyoPopupMenu menu("arm");
        t.FillArmMenu(menu);
        ASSERT_NE(nullptr, t.GetArmDeviceDropdown());
        // Devices are meter entries with meters, plain entries without.
        std::vector<int> devices;
        for (juce::PopupMenu::MenuItemIterator it(*t.GetArmDeviceDropdown()->GetCombo().getRootMenu()); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.itemID < 28000 || item.itemID >= 29000)
                continue;
            devices.push_back(item.itemID);
            EXPECT_EQ(meters, item.customComponent != nullptr) << item.itemID;
        }
        EXPECT_EQ((std::vector<int>{28000, 28001}), devices);
        for (int i = 0; i < 3; ++i)
        {
            GuiSimpleMeter* meter = t.GetArmChannelMeter(i);
            EXPECT_EQ(meters, meter != nullptr) << i;
            // Each meter reads the engine's meter of the device's input.
            if (meter != nullptr)
            {
                EXPECT_EQ(mixer->GetMeteringObjectForInput(0), meter->Levels().GetSource()) << i;
            }
        }
        // A mono device chosen in the open menu: the right meter is fed no more.
        t.OnMenuComponentCommand(22037, 28001);
        if (meters)
        {
            EXPECT_EQ(mixer->GetMeteringObjectForInput(1), t.GetArmChannelMeter(0)->Levels().GetSource());
            EXPECT_EQ(nullptr, t.GetArmChannelMeter(2)->Levels().GetSource());
        }
        EXPECT_FALSE(t.ProcessArmMenu(0, true));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(nullptr, t.GetArmChannelMeter(i));
    }
}
