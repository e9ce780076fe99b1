// The audio track's arm menu: the drop-down of recording devices (those with
// one or two channels) and recordable effects, the stereo/left/right row with
// the channel numbers a device's name carries, live input meters from the
// engine's input metering when the preference asks for them, the input level
// slider (hidden for ASIO and for an effect source), the record-mode row and the items that
// keep the menu open. Its parts live from FillArmMenu until the menu closes;
// while it is open the track follows clicks inside them.
#include "CAudioTrack.h"

#include "AudioArmInputs.h"
#include "MidiArmInputs.h"

#include "menus/CButtonRowComponent.h"
#include "menus/CMenuComponentContainerBase.h"
#include "menus/VyoPopupMenu.h"
#include "valuecontrols/GuiSimpleMeter.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/AudioMetering.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/KeyText.h"

namespace
{
constexpr int kNoDevice = 22032;
constexpr int kLevelSlider = 22033;
constexpr int kStereoButton = 22034;
constexpr int kLeftButton = 22035;
constexpr int kRightButton = 22036;
constexpr int kDeviceDropdown = 22037;
constexpr int kChannelRow = 27800;
constexpr int kFirstDevice = 28000;
constexpr int kFirstEffect = 29001;
constexpr int kEffectHeading = 631450;

bool IsAsio()
{
    IAudioArmInputs* inputs = AudioArm().inputs;
    return inputs != nullptr && inputs->GetDriverType() == 1;
}

const char* MeterSkin(int channels) { return channels == 2 ? "menu-stereo-meter" : "menu-mono-meter"; }

// A device entry of the drop-down with the device's live input meter.
class MeterEntry : public DropdownMenuItem::Custom
{
public:
    MeterEntry(int id, const std::string& text, int channels, AudioMetering* source, bool ticked)
        : item(id, id, juce::String(text), &juce::LookAndFeel::getDefaultLookAndFeel(), MeterSkin(channels), source,
               channels == 2 ? 2 : 0)
    {
        item.ticked = ticked;
    }
    juce::PopupMenu::CustomComponent* GetComponent() override { return &item; }
    juce::String GetDisplayText() const override { return item.itemText; }
    bool IsEnabled() const override { return item.enabled; }
    void SetEnabled(bool enabled) override { item.enabled = enabled; }
    bool IsTicked() const override { return item.ticked; }
    void SetTicked(bool ticked) override { item.ticked = ticked; }

private:
    AudioMeterComboItem item;
};
} // namespace

CAudioTrack::ArmMenuModel CAudioTrack::DescribeArmMenu()
{
    ArmMenuModel m;
    IAudioArmInputs* inputs = AudioArm().inputs;
    int device = -1;
    m.channel = 2;
    if (!ResolveInput(device, m.channel))
        m.channel = 2;
    m.selectedID = 0;
    std::string currentName;
    const int count = inputs != nullptr ? inputs->GetDeviceCount() : 0;
    for (int i = 0; i < count && i < 1000; ++i)
    {
        std::string name;
        int channels = 0;
        if (!inputs->GetDeviceInfo(i, name, channels) || channels > 2 || channels < 1)
            continue;
        m.anySource = true;
        const bool selected = i == device && !recordFromEffect;
        if (selected)
        {
            m.channels = channels;
            currentName = name;
            m.selectedID = kFirstDevice + i;
        }
        m.sources.push_back({kFirstDevice + i, name, channels, selected, false, false});
    }
    const auto effects = ListRecordableEffects(engineTrack);
    if (!effects.empty())
    {
        m.sources.push_back({0, {}, 0, false, true, false});
        m.sources.push_back({kEffectHeading, LoadKeyText("ARM_PluginSource"), 0, false, false, true});
        for (std::size_t j = 0; j < effects.size() && j < 1000; ++j)
        {
            const MidiRecordableEffect& e = effects[j];
            const bool selected = recordFromEffect && e.effectID == recordEffectID;
            if (selected)
            {
                m.channels = 2;
                m.channel = inputChannel;
                m.selectedID = kFirstEffect + static_cast<int>(j);
            }
            m.sources.push_back({kFirstEffect + static_cast<int>(j),
                                 " [" + (e.onMaster ? LoadKeyText("TH_MasterTrack") : e.ownerLabel) + "] " + e.name, 2, selected,
                                 false, false});
        }
    }
    m.anySource = m.anySource || recordFromEffect;

    // Captions: the channel numbers a stereo device's name carries.
    std::string first, second;
    const bool numbered = m.channels == 2 && !recordFromEffect && ParseInputChannelPair(currentName.c_str(), first, second);
    m.stereoCaption = LoadKeyText(m.channels == 1 ? "ARM_MONO" : "ARM_STEREO") + (numbered ? " (" + first + "+" + second + ")" : "");
    m.leftCaption = LoadKeyText("ARM_LEFT") + (numbered ? " (" + first + ")" : "");
    m.rightCaption = LoadKeyText("ARM_RIGHT") + (numbered ? " (" + second + ")" : "");
    const bool two = m.channels == 2;
    m.stereoEnabled = m.leftEnabled = m.rightEnabled = two;
    m.stereoTicked = (two && m.channel == 2) || (m.channels > 0 && !two);
    m.leftTicked = two && m.channel == 0;
    m.rightTicked = two && m.channel == 1;
    m.device = recordFromEffect ? -1 : device;
    m.sliderVisible = !recordFromEffect && !IsAsio();
    m.sliderValue = device >= 0 && !recordFromEffect ? GetRecordingInputLevel(device, m.channel) * 100.0 : 0.0;
    return m;
}

GuiSimpleMeter* CAudioTrack::GetArmChannelMeter(int index) const
{
    return index >= 0 && index < 3 ? armChannelMeters[index] : nullptr;
}

void CAudioTrack::FeedArmChannelMeters(const ArmMenuModel& m)
{
    CPCMMixer* mixer = GetCurrentMixer();
    // Effects give the engine no meter of their output: their source feeds none.
    AudioMetering* source = armMenuMetering && mixer != nullptr && m.device >= 0 ? mixer->GetMeteringObjectForInput(m.device)
                                                                                 : nullptr;
    AudioMetering* sources[3] = {source, source, m.channels == 2 ? source : nullptr};
    for (int i = 0; i < 3; ++i)
        if (armChannelMeters[i] != nullptr && armChannelMeters[i]->Levels().GetSource() != sources[i])
            armChannelMeters[i]->Levels().SetSource(sources[i]);
}

void CAudioTrack::FreeArmMenuParts()
{
    // The meters go with the row that holds them, before the engine's meters end.
    for (GuiSimpleMeter*& meter : armChannelMeters)
        meter = nullptr;
    armDeviceDropdown.reset();
    armChannelRow.reset();
    armRecordModeRow.reset();
    armLevelSlider.reset();
    if (armMenuMetering)
        if (CPCMMixer* mixer = GetCurrentMixer())
            mixer->EndInputMetering();
    armMenuMetering = false;
}

void CAudioTrack::FillArmMenu(VyoPopupMenu& menu)
{
    FillArmMenu(menu, true, true, true);
}

void CAudioTrack::FillArmMenu(VyoPopupMenu& menu, bool withMonitor, bool withRecordModes, bool withPerformance)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || engineTrack == nullptr)
        return;
    Log("CAudioTrack::FillArmMenu - enter");
    FreeArmMenuParts();
    const ArmMenuModel m = DescribeArmMenu();
    menu.AddSectionHeader(LoadKeyText("ARM_Audio_Inputs"));

    if (m.anySource && AudioArm().preferences.inputMetersInArmMenu)
        armMenuMetering = mixer->StartInputMetering();
    armDeviceDropdown = std::make_unique<CDropdownMenuComponent>(kDeviceDropdown, "", "");
    armDeviceDropdown->AddListener(this);
    std::vector<DropdownMenuItem> items;
    for (const ArmMenuModel::Entry& e : m.sources)
    {
        DropdownMenuItem d;
        d.kind = e.separator ? DropdownMenuItem::kSeparator : e.heading ? DropdownMenuItem::kHeading : DropdownMenuItem::kItem;
        d.text = e.text;
        d.id = e.id;
        d.flag = e.selected;
        // With input meters a device shows its live level beside its name.
        if (armMenuMetering && d.kind == DropdownMenuItem::kItem && e.id >= kFirstDevice && e.id < kFirstDevice + 1000)
        {
            d.kind = DropdownMenuItem::kCustom;
            d.component = std::make_shared<MeterEntry>(e.id, e.text, e.channels,
                                                       mixer->GetMeteringObjectForInput(e.id - kFirstDevice), e.selected);
        }
        items.push_back(d);
    }
    armDeviceDropdown->SetItems(items, true);
    if (m.selectedID != 0)
        armDeviceDropdown->SetSelectedId(m.selectedID);
    menu.AddDropdown(armDeviceDropdown.get());

    armChannelRow = std::make_unique<CButtonRowComponent>(kChannelRow);
    if (m.anySource)
    {
        armChannelRow->AddImageButton(kStereoButton, "menu button: medium-large", m.stereoCaption, m.stereoEnabled,
                                      m.stereoTicked, "", "", 0, "", false, 1, nullptr);
        armChannelRow->AddImageButton(kLeftButton, "menu button: med", m.leftCaption, m.leftEnabled, m.leftTicked, "",
                                      "", 0, "", false, 1, nullptr);
        armChannelRow->AddImageButton(kRightButton, "menu button: med", m.rightCaption, m.rightEnabled, m.rightTicked,
                                      "", "", 0, "", false, 1, nullptr);
        if (armMenuMetering)
        {
            const int ids[3] = {kStereoButton, kLeftButton, kRightButton};
            const char* skins[3] = {MeterSkin(m.channels), "menu-mono-meter", "menu-mono-meter"};
            const int modes[3] = {2, 0, 1};
            for (int i = 0; i < 3; ++i)
                if (armChannelRow->FindButton(ids[i]) != nullptr)
                {
                    // The row's button owns its meter.
                    armChannelMeters[i] = new GuiSimpleMeter(ids[i], skins[i], false, nullptr, false, modes[i]);
                    armChannelRow->SetButtonComponent(ids[i], armChannelMeters[i], 3, 2, 3);
                }
            FeedArmChannelMeters(m);
        }
        armChannelRow->SetMinimumWidth(200);
        armChannelRow->AddListener(this);
        menu.AddCustomComponent(armChannelRow.get());
        armLevelSlider = std::make_unique<CSliderMenuComponent>(kLevelSlider, LoadKeyText("ARM_Input_Level"), false, true,
                                                                "menu icon: volume");
        armLevelSlider->SetRange(0.0, 100.0);
        armLevelSlider->SetValue(m.sliderValue);
        armLevelSlider->AddListener(this);
        armLevelSlider->setVisible(m.sliderVisible);
        menu.AddSlider(armLevelSlider.get());
        menu.AddSeparator();
    }
    else
    {
        menu.AddItem(kNoDevice, LoadKeyText("ARM_ErrorNoDevicesTitle"), "", false, false);
        menu.AddSeparator();
    }

    armRecordModeRow = std::make_unique<CButtonRowComponent>(kChannelRow + armChannelRow->NumButtons());
    if (withRecordModes)
    {
        menu.AddSectionHeader(LoadKeyText("MENUC_Track_Rec_ModeSubMenu"));
        armRecordModeRow->AddCommandButton(14059, "menu button: med", LoadKeyText("MENUC_Track_Rec_Mode_Takes"), false, "", "",
                                           0, "menu icon: takes", false, 0, nullptr);
        armRecordModeRow->AddCommandButton(14060, "menu button: med", LoadKeyText("MENUC_Track_Rec_Mode_Overdub"), false, "",
                                           "", 0, "menu icon: overdub", false, 0, nullptr);
        armRecordModeRow->AddCommandButton(14061, "menu button: med", LoadKeyText("MENUC_Track_Rec_Mode_Replace"), false, "",
                                           "", 0, "menu icon: replace", false, 0, nullptr);
        armRecordModeRow->SetMinimumWidth(200);
        armRecordModeRow->AddListener(this);
        menu.AddCustomComponent(armRecordModeRow.get());
        menu.AddSeparator();
    }
    if (withMonitor)
        menu.AddPersistentItem(14058, "", "", this);
    menu.AddPersistentItem(14062, LoadKeyText("TrackMenu:Tuner"), "", this);
    if (withPerformance)
        menu.AddPersistentItem(19032, LoadKeyText("PerfPanel_ArmTrackTT"), "", this);
    menu.AddSeparator();
    menu.AddPersistentItem(14057, LoadKeyText("T_TT_Arm"), "", this);
    menu.AddSeparator();
    menu.AddItem(40000, LoadKeyText("Help"), "", true, false);
    Log("CAudioTrack::FillArmMenu - exit");
}

bool CAudioTrack::ProcessArmMenu(int id, bool cleanUp)
{
    bool handled = false;
    if (id > 0)
    {
        if (id == kDeviceDropdown && armDeviceDropdown != nullptr)
            id = armDeviceDropdown->GetCombo().getSelectedId();
        handled = ProcessArmMenuItem(id, armLevelSlider != nullptr ? armLevelSlider->GetValue() : 0.0);
        if (!handled)
            CPCMAudTrack::OnCommand(id);
        if (cleanUp)
            FreeArmMenuParts();
        return handled;
    }
    FreeArmMenuParts();
    return false;
}

void CAudioTrack::OnMenuComponentCommand(int id, int value)
{
    if (id == kLevelSlider)
    {
        ProcessArmMenuItem(kLevelSlider, static_cast<double>(value));
        return;
    }
    const int deviceBefore = inputDevice;
    const bool effectBefore = recordFromEffect;
    const int item = id == kDeviceDropdown && value > 0 ? value : id;
    if (!ProcessArmMenuItem(item, 0.0))
        CPCMAudTrack::OnCommand(item);
    // The row and the slider follow the new source.
    const ArmMenuModel m = DescribeArmMenu();
    if (armChannelRow != nullptr && armChannelRow->NumButtons() == 3)
    {
        if (deviceBefore != inputDevice || effectBefore != recordFromEffect)
        {
            if (CMenuButtonBase* b = armChannelRow->FindButton(kStereoButton))
                b->SetText(m.stereoCaption);
            if (CMenuButtonBase* b = armChannelRow->FindButton(kLeftButton))
                b->SetText(m.leftCaption);
            if (CMenuButtonBase* b = armChannelRow->FindButton(kRightButton))
                b->SetText(m.rightCaption);
        }
        armChannelRow->SetButtonState(kStereoButton, m.stereoEnabled, m.stereoTicked);
        armChannelRow->SetButtonState(kLeftButton, m.leftEnabled, m.leftTicked);
        armChannelRow->SetButtonState(kRightButton, m.rightEnabled, m.rightTicked);
        FeedArmChannelMeters(m);
    }
    if (armLevelSlider != nullptr)
    {
        if (!recordFromEffect)
            armLevelSlider->SetValue(m.sliderValue);
        armLevelSlider->setVisible(m.sliderVisible);
    }
}
