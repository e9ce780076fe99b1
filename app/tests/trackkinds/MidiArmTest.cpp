// The MIDI track's input: the quantize table, the arm button's tooltip and
// caption, arm-menu choices (device, channel, effect source) with their undo
// steps, a failed re-arm that keeps the previous input, the input's name, the
// quantize change from another thread, and the arm menu's entries.
#include "MidiTrackTestSupport.h"

#include "controls/GuiButton.h"
#include "menus/VyoPopupMenu.h"
#include "skin/CSkin.h"
#include "text/GuiUtilities.h"

#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using miditest::MidiWorld;

namespace
{

// A language text used as a format with the conversions the program accepts for it.
std::string Format(const char* key, const char* conversions, const char* fallback, int number, const char* text = "")
{
    char format[256] = {};
    LoadCheckedFormat(key, conversions, fallback, format, sizeof format);
    char out[512] = {};
    if (std::string(conversions) == "ds")
        std::snprintf(out, sizeof out, format, number, text);
    else
        std::snprintf(out, sizeof out, format, number);
    return out;
}

std::string InputName(const CMIDITrack& t)
{
    char buffer[1024] = {};
    t.GetInputName(buffer, sizeof buffer);
    return buffer;
}

// Runs the message loop until the condition holds (at most about two seconds).
template <typename F>
bool WaitFor(F&& condition)
{
    for (int i = 0; i < 200 && !condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    return condition();
}
} // namespace

TEST(MidiArm, QuantizeCommandsAndLevels)
{
    const std::pair<int, int> table[] = {{14072, 0},  {14073, 9},  {14074, 10}, {14075, 11}, {14076, 12},
                                         {14077, 14}, {14078, 15}, {14079, 16}, {14080, 0},  {14071, 0}};
    for (const auto& [command, level] : table)
        EXPECT_EQ(level, CMIDITrack::QuantizeLevelOfCommand(command)) << command;
    for (int level : {0, 9, 10, 11, 12, 14, 15, 16})
        EXPECT_EQ(level, CMIDITrack::QuantizeLevelOfCommand(CMIDITrack::CommandOfQuantizeLevel(level)));
    EXPECT_EQ(14072, CMIDITrack::CommandOfQuantizeLevel(13));

    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    EXPECT_TRUE(t.SetRecordQuantizeByCommand(14075));
    EXPECT_EQ(11, t.recordQuantize);
    EXPECT_EQ(LoadKeyText("UNDO_SetMIDIRecQuantize"), w.undo.GetUndoSetName());
    EXPECT_TRUE(t.SetRecordQuantizeByCommand(14080));
    EXPECT_EQ(0, t.recordQuantize);
    EXPECT_EQ(11, t.lastRecordQuantize);
}

TEST(MidiArm, TooltipOfAnArmedTrackAndTheQuantizeSuffix)
{
    MidiWorld w;
    w.midiInputs.devices = {"A", "B", "Keystation 49"};
    CMIDITrack& t = w.AddMidi();
    GuiButton arm(1, "recarm", "", "T_TT_Arm", 1001, 0, -1, true);
    t.midiInputChannel = 4;
    ASSERT_TRUE(t.ArmTrack(2, 4));
    t.UpdateArmDisplay(true, &arm, nullptr, false);
    const std::string channel = Format("ARM_MidiChannel", "d", "Channel %d", 5);
    EXPECT_EQ("Keystation 49 [" + channel + "]", t.GetArmTooltip());
    EXPECT_TRUE(t.GetArmSuffix().empty());

    t.recordQuantize = 11;
    t.UpdateArmDisplay(true, &arm, nullptr, false);
    const std::string suffix = " [** " + LoadKeyText("TrackMenu:RecAutoQuantization") + " " + LoadKeyText("SSS11") + " **]";
    EXPECT_EQ(suffix, t.GetArmSuffix());
    EXPECT_EQ("Keystation 49 [" + channel + "]" + suffix, t.GetArmTooltip());
    const COLORREF skin = GetSkinElementColour("arm-midi-armed-color", 0xFFFFFF);
    EXPECT_EQ(juce::Colour(0xFF000000u | ((skin & 0xFF) << 16) | (skin & 0xFF00) | ((skin >> 16) & 0xFF)),
              t.GetArmCaptionColour());

    // All devices, all channels.
    t.midiInputDevice = -1;
    t.midiInputChannel = -1;
    t.recordQuantize = 0;
    t.UpdateArmDisplay(true, &arm, nullptr, false);
    EXPECT_EQ(LoadKeyText("ARM_AllDevices") + " [" + LoadKeyText("ARM_MidiAllChannels") + "]", t.GetArmTooltip());
    t.UpdateArmDisplay(false, &arm, nullptr, false);
    EXPECT_EQ(LoadKeyText("T_TT_Arm"), t.GetArmTooltip());
}

TEST(MidiArm, ChannelButtonWhileArmedReArmsAsOneUndoStep)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    ASSERT_TRUE(t.ArmTrack(1, -1));
    const int nodes = w.undo.NumUndoNodes();
    // Button "9" is channel 8.
    EXPECT_TRUE(t.ProcessArmMenuItem(22024, true, false));
    EXPECT_EQ(1, w.midiInputs.disarms);
    ASSERT_FALSE(w.midiInputs.armCalls.empty());
    EXPECT_EQ(std::make_pair(1, 8), w.midiInputs.armCalls.back());
    EXPECT_EQ(8, t.GetInputChannel());
    EXPECT_TRUE(t.IsArmed());
    EXPECT_EQ(nodes + 1, w.undo.NumUndoNodes());
    EXPECT_EQ(LoadKeyText("UNDO_ChangedTrackChannel"), w.undo.GetUndoSetName());
    w.undo.Undo();
    EXPECT_EQ(-1, t.GetInputChannel());
    EXPECT_TRUE(t.IsArmed());
}

TEST(MidiArm, FailedReArmKeepsThePreviousInputAndRecordsNothing)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    ASSERT_TRUE(t.ArmTrack(0, 3));
    t.midiInputChannel = 3;
    const int nodes = w.undo.NumUndoNodes();
    w.midiInputs.failArms = 1;
    EXPECT_TRUE(t.ProcessArmMenuItem(22016 + 9, true, false));
    EXPECT_EQ(3, t.GetInputChannel());
    EXPECT_TRUE(t.IsArmed());
    EXPECT_EQ(3, t.GetEngineTrack()->GetInputChannels());
    EXPECT_EQ(nodes, w.undo.NumUndoNodes());
}

TEST(MidiArm, DeviceAndEffectChoicesOnADisarmedTrack)
{
    MidiWorld w;
    w.midiInputs.effects = {{901, "Arp", "3", false}, {902, "Seq", "", true}};
    CMIDITrack& t = w.AddMidi();
    EXPECT_TRUE(t.ProcessArmMenuItem(28002, false, false));
    EXPECT_EQ(1, t.GetInputDevice());
    EXPECT_FALSE(t.IsArmed());
    EXPECT_TRUE(w.midiInputs.armCalls.empty());
    EXPECT_EQ(LoadKeyText("UNDO_ChangedTrackDevice"), w.undo.GetUndoSetName());

    EXPECT_TRUE(t.ProcessArmMenuItem(29002, false, false));
    EXPECT_TRUE(t.inputIsEffect);
    EXPECT_EQ(902, t.inputEffectID);
    EXPECT_FALSE(t.IsArmed());
    EXPECT_EQ("[" + LoadKeyText("TH_MasterTrack") + "] Seq", InputName(t));

    // Arming now arms the effect.
    t.ToggleArm();
    EXPECT_TRUE(t.IsArmed());
    ASSERT_EQ(1u, w.midiInputs.effectArmCalls.size());
    EXPECT_EQ(902, w.midiInputs.effectArmCalls[0].first);

    // A frozen track is never armed.
    t.ToggleArm();
    t.frozen = true;
    EXPECT_FALSE(t.ArmTrack(0, -1));
    EXPECT_FALSE(t.IsArmed());
    t.frozen = false;
}

TEST(MidiArm, InputNames)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    struct Case
    {
        int device;
        int channel;
        std::string expected;
        int deviceAfter;
    };
    const std::string allChannel3 = Format("MIDI_Source_Channel", "d", "All Inputs Ch %d", 3);
    const std::string padsChannel10 = Format("MIDI_Source_Channel_Device", "ds", "Ch %d %s", 10, "Drum Pads");
    const Case cases[] = {
        {-1, -1, LoadKeyText("MIDI_Source_All"), -1},
        {-1, 2, allChannel3, -1},
        {1, -1, "Drum Pads", 1},
        {1, 9, padsChannel10, 1},
        {5, -1, LoadKeyText("MIDI_Source_All"), -1}, // past the devices: all of them
        {5, 2, allChannel3, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.device << "/" << c.channel);
        t.midiInputDevice = c.device;
        t.midiInputChannel = c.channel;
        EXPECT_EQ(c.expected, InputName(t));
        EXPECT_EQ(c.deviceAfter, t.GetInputDevice());
    }
}

TEST(MidiArm, QuantizeFromAnotherThreadLandsAsItsOwnUndoSet)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    t.SetScaleSnap(true, true);
    bool result = true;
    std::thread surface([&] { result = t.SetRecordQuantize(10); });
    surface.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(0, t.recordQuantize);
    ASSERT_TRUE(WaitFor([&] { return t.recordQuantize == 10; }));
    EXPECT_EQ(LoadKeyText("UNDO_MIDIPostRecordQuantize"), w.undo.GetUndoSetName());
    w.undo.Undo();
    EXPECT_EQ(0, t.recordQuantize);
    EXPECT_EQ(LoadKeyText("UNDO_SetMIDIRecScaleSnap"), w.undo.GetUndoSetName());
    EXPECT_TRUE(t.scaleSnap);
}

TEST(MidiArm, ArmingFromAnotherThreadShowsOnTheMessageThread)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    bool ok = false;
    std::thread engine([&] { ok = t.ArmTrack(2, 0); });
    engine.join();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(t.IsArmed());
    EXPECT_TRUE(WaitFor([&] { return !t.GetArmTooltip().empty() && t.GetArmTooltip() != LoadKeyText("T_TT_Arm"); }));
    EXPECT_EQ(0u, t.GetArmTooltip().find("Wind Controller"));
}

TEST(MidiArm, MenuEntries)
{
    MidiWorld w;
    w.midiInputs.effects = {{901, "Arp", "3", false}};
    MidiArm().disabledDevices = {"Drum Pads"};
    CMIDITrack& t = w.AddMidi();
    t.midiInputDevice = 2;
    t.midiInputChannel = 4;
    t.recordQuantize = 15;
    const auto entries = t.BuildArmMenuEntries(true, true, true);
    auto find = [&](int id) {
        return std::find_if(entries.begin(), entries.end(), [id](const auto& e) { return e.id == id && !e.separator; });
    };
    EXPECT_NE(entries.end(), find(28001));
    EXPECT_EQ(entries.end(), find(28002)); // the disabled device
    ASSERT_NE(entries.end(), find(28003));
    EXPECT_TRUE(find(28003)->ticked);
    EXPECT_FALSE(find(28000)->ticked);
    ASSERT_NE(entries.end(), find(631450));
    ASSERT_NE(entries.end(), find(29001));
    EXPECT_EQ(" [3] Arp", find(29001)->text);
    EXPECT_TRUE(find(22015 + 5)->ticked); // channel 4 is button "5"
    EXPECT_TRUE(find(14078)->ticked);
    for (int id : {14059, 14060, 14061, 14081, 19032, 14057, 40000})
        EXPECT_NE(entries.end(), find(id)) << id;
    const auto noQuantize = t.BuildArmMenuEntries(false, false, false);
    for (int id : {14072, 14059, 19032})
        EXPECT_TRUE(std::none_of(noQuantize.begin(), noQuantize.end(), [id](const auto& e) { return e.id == id; })) << id;

    // The real menu: the drop-downs and rows live until the menu is done.
    ASSERT_TRUE(miditest::LoadProgramSkin());
    VyoPopupMenu menu("arm");
    t.FillArmMenu(menu);
    ASSERT_NE(nullptr, t.GetArmDeviceDropdown());
    EXPECT_EQ(28003, t.GetArmDeviceDropdown()->GetCombo().getSelectedId());
    ASSERT_NE(nullptr, t.GetArmQuantizeDropdown());
    EXPECT_EQ(14078, t.GetArmQuantizeDropdown()->GetCombo().getSelectedId());
    ASSERT_NE(nullptr, t.GetArmChannelRow(0));
    EXPECT_EQ(9, t.GetArmChannelRow(0)->NumButtons());
    EXPECT_EQ(8, t.GetArmChannelRow(1)->NumButtons());
    EXPECT_FALSE(t.ProcessArmMenu(0, false, true));
    EXPECT_EQ(nullptr, t.GetArmDeviceDropdown());
}
