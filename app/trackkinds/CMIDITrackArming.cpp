// The MIDI track's input: arming on a device and channel or on an effect
// (from any thread: the view steps go to the message thread by the track's
// id), the arm button's text, the arm menu and its choices, the input's
// name, record quantisation (deferred when asked off the message thread) and
// scale snap.
#include "CMIDITrack.h"

#include "MidiArmInputs.h"
#include "TrackChunkRecord.h"

#include "AudioTrackServices.h"
#include "ITrackMixerStrip.h"
#include "TrackServices.h"

#include "CProject.h"
#include "UndoSets.h"

#include "controls/GuiButton.h"
#include "menus/CButtonRowComponent.h"
#include "menus/CMenuComponentContainerBase.h"
#include "menus/VyoPopupMenu.h"
#include "object/KYRGuiObject.h"
#include "skin/CSkin.h"
#include "text/GuiUtilities.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"

#include <algorithm>
#include <cstdio>

namespace
{
bool OnMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

// A localised format with one %d, checked before use.
std::string FormatNumber(const char* key, const char* fallback, int value)
{
    char format[256] = {};
    LoadCheckedFormat(key, "d", fallback, format, sizeof format);
    char out[300] = {};
    std::snprintf(out, sizeof out, format, value);
    return out;
}

std::string FormatNumberAndText(const char* key, const char* fallback, int value, const std::string& text)
{
    char format[256] = {};
    LoadCheckedFormat(key, "ds", fallback, format, sizeof format);
    char out[600] = {};
    std::snprintf(out, sizeof out, format, value, text.c_str());
    return out;
}

void OnViewThread(CMIDITrack& track, std::function<void(CMIDITrack&)> step)
{
    if (OnMessageThread())
    {
        step(track);
        return;
    }
    CPCMAudTrack::PostToMessageThread(track.GetTrackID(), [step = std::move(step)](CPCMAudTrack& t) {
        if (auto* midi = dynamic_cast<CMIDITrack*>(&t))
            step(*midi);
    });
}

void SendProjectNotice(int code, void* data)
{
    if (CProject* project = Tracks().project)
        project->SendNotification(code, data);
}

// Opens a page of the online manual (nothing while no manual address is set).
void OpenManualPage(const char* page)
{
    const juce::String base = GetOnlineManualAddress();
    if (base.isNotEmpty())
        juce::URL(base + "/" + page).launchInDefaultBrowser();
}

struct QuantizeRow
{
    int level;
    int command;
    const char* armKey;
    const char* menuKey;
};
constexpr QuantizeRow kQuantizeRows[] = {
    {0, 14072, "SS_Off", "SS_Off"},
    {9, 14073, "SS_1_4_Note", "QTZ_Level3"},
    {10, 14074, "SS_1_8_Note", "QTZ_Level4"},
    {11, 14075, "SS_1_16_Note", "QTZ_Level5"},
    {12, 14076, "SS_1_32_Note", "QTZ_Level6"},
    {14, 14077, "SS_1_4_Trip_Note", "QTZ_Level8"},
    {15, 14078, "SS_1_8_Trip_Note", "QTZ_Level9"},
    {16, 14079, "SS_1_16_Trip_Note", "QTZ_Level10"},
};

constexpr int kDeviceDropdownID = 22037;
constexpr int kAllDevicesID = 28000;
constexpr int kEffectHeadingID = 631450;
constexpr int kFirstEffectID = 29001;
constexpr int kChannelRow1 = 27800;
constexpr int kChannelRow2 = 27801;
constexpr int kAllChannelsButton = 22015;
constexpr int kQuantizeDropdownID = 14082;
constexpr int kScaleSnapID = 14081;
} // namespace

// ---- quantize levels ----

int CMIDITrack::QuantizeLevelOfCommand(int commandID)
{
    for (const QuantizeRow& row : kQuantizeRows)
        if (row.command == commandID)
            return row.level;
    return 0;
}

int CMIDITrack::CommandOfQuantizeLevel(int level)
{
    for (const QuantizeRow& row : kQuantizeRows)
        if (row.level == level)
            return row.command;
    return 14072;
}

// ---- arming ----

bool CMIDITrack::ArmTrack(int device, int channel)
{
    IMidiArmInputs* inputs = MidiArm().inputs;
    if (frozen || engineTrack == nullptr || inputs == nullptr)
        return false;
    const bool ok = inputs->ArmEngineTrack(engineTrack, device, channel);
    if (ok)
    {
        MidiTrackArmedNotice notice{trackNumber, device, channel};
        SendProjectNotice(1149, &notice);
        midiInputDevice = device;
        inputIsEffect = false;
        inputEffectID = 0;
    }
    ArmDisplaySteps(ok);
    return ok;
}

bool CMIDITrack::ArmForEffect(std::int32_t effectID, int channel, bool search)
{
    IMidiArmInputs* inputs = MidiArm().inputs;
    if (frozen || engineTrack == nullptr || inputs == nullptr)
        return false;
    if (search)
    {
        const auto effects = inputs->GetRecordableEffects(engineTrack);
        if (std::none_of(effects.begin(), effects.end(),
                         [effectID](const MidiRecordableEffect& e) { return e.effectID == effectID; }))
            return false;
    }
    const bool ok = inputs->ArmEngineTrackForEffect(engineTrack, effectID, channel);
    if (ok)
    {
        inputEffectID = effectID;
        inputIsEffect = true;
        midiInputChannel = channel;
    }
    ArmDisplaySteps(ok);
    return ok;
}

void CMIDITrack::ArmDisplaySteps(bool ok)
{
    OnViewThread(*this, [ok](CMIDITrack& t) {
        const bool armed = t.engineTrack != nullptr && t.engineTrack->IsArmed() != 0;
        t.UpdateArmDisplay(armed, t.armButton, t.armChooserButton, true);
        if (t.mixerStrip != nullptr)
            t.mixerStrip->ShowArmed(armed);
        if (IAudioTrackProject* project = AudioTracks().project)
        {
            project->UpdatePerformanceRows(&t, armed);
            project->RefreshMixerPage();
        }
        if (ok)
        {
            if (t.armButton != nullptr)
                t.armButton->LoadSkin("recarmed");
            if (t.armChooserButton != nullptr)
                t.armChooserButton->LoadSkin("recacarmed-tri");
        }
        if (t.header != nullptr)
            t.header->repaint();
        t.RefreshVolumeLock(0);
        t.RefreshPanLock(true);
    });
}

bool CMIDITrack::DisarmTrack()
{
    IMidiArmInputs* inputs = MidiArm().inputs;
    bool ok = false;
    if (engineTrack != nullptr && inputs != nullptr)
    {
        if (engineTrack->IsArmed() != 0 && inputs->IsRecording())
            if (IAudioTrackProject* project = AudioTracks().project)
                project->StopRecording();
        ok = inputs->DisarmEngineTrack(engineTrack);
        LogFmtA("Disarmed track %s (%s)", numberText, name);
    }
    if (engineTrack != nullptr)
        engineTrack->SetArmed(0, engineTrack->GetInputDevice(), engineTrack->GetInputChannels());
    DisarmDisplaySteps();
    return ok;
}

void CMIDITrack::DisarmDisplaySteps()
{
    OnViewThread(*this, [](CMIDITrack& t) {
        if (t.armButton != nullptr)
            t.armButton->LoadSkin("recarm");
        if (t.armChooserButton != nullptr)
            t.armChooserButton->LoadSkin("recac");
        t.UpdateArmDisplay(false, t.armButton, t.armChooserButton, false);
        if (t.mixerStrip != nullptr)
            t.mixerStrip->ShowArmed(false);
        if (IAudioTrackProject* project = AudioTracks().project)
            project->UpdatePerformanceRows(&t, false);
        std::int32_t number = t.GetTrackNumber();
        SendProjectNotice(1150, &number);
        if (t.header != nullptr)
            t.header->repaint();
        t.RefreshVolumeLock(0);
        t.RefreshPanLock(true);
    });
}

void CMIDITrack::ToggleArm()
{
    if (engineTrack == nullptr)
        return;
    if (engineTrack->IsArmed() != 0)
        DisarmTrack();
    else if (inputIsEffect)
        ArmForEffect(inputEffectID, midiInputChannel, true);
    else
        ArmTrack(midiInputDevice, midiInputChannel);
    OnViewThread(*this, [](CMIDITrack& t) {
        if (t.mixerStrip != nullptr)
            t.mixerStrip->ShowArmed(t.engineTrack != nullptr && t.engineTrack->IsArmed() != 0);
        if (t.IsArmedForPerformance())
            SendProjectNotice(1164, &t);
        if (t.header != nullptr)
            t.header->repaint();
    });
}

// ---- the arm button's texts ----

std::string CMIDITrack::SourceText() const
{
    if (inputIsEffect)
    {
        if (IMidiArmInputs* inputs = MidiArm().inputs)
            for (const MidiRecordableEffect& e : inputs->GetRecordableEffects(engineTrack))
                if (e.effectID == inputEffectID)
                    return e.name;
        return {};
    }
    if (midiInputDevice < 0)
        return LoadKeyText("ARM_AllDevices");
    std::string device;
    if (IMidiArmInputs* inputs = MidiArm().inputs)
        inputs->GetDeviceName(midiInputDevice, device);
    return device.substr(0, 127);
}

std::string CMIDITrack::ChannelText() const
{
    if (midiInputChannel < 0)
        return LoadKeyText("ARM_MidiAllChannels");
    return FormatNumber("ARM_MidiChannel", "Channel %d", midiInputChannel + 1);
}

void CMIDITrack::UpdateArmDisplay(bool armed, GuiButton* armBtn, GuiButton* chooserBtn, bool log)
{
    armSuffix.clear();
    if (recordQuantize != 0)
    {
        char key[32] = {};
        std::snprintf(key, sizeof key, "SSS%d", recordQuantize);
        armSuffix = " [** " + LoadKeyText("TrackMenu:RecAutoQuantization") + " " + LoadKeyText(key) + " **]";
        armCaptionColour = juce::Colour(0xFF000000u | SwapRedBlue(GetSkinElementColour("arm-midi-armed-color", 0xFFFFFF)));
    }
    else
        armCaptionColour = juce::Colour(0xFFFFFFFF);
    if (armed)
    {
        armTooltip = SourceText() + " [" + ChannelText() + "]" + armSuffix;
        if (armBtn != nullptr)
        {
            armBtn->SetTextColor(armCaptionColour, recordQuantize != 0 ? 4 : 3, false);
            armBtn->SetTooltipText(armTooltip.c_str());
            armBtn->repaint();
        }
        if (log)
            LogFmtA("Armed MIDI track %s (%s) for input %s", numberText, name, armTooltip.c_str());
        return;
    }
    armTooltip = LoadKeyText("T_TT_Arm");
    if (chooserBtn != nullptr)
        chooserBtn->SetTooltipText(LoadKeyText("T_TT_ArmChoose").c_str());
    if (armBtn != nullptr)
    {
        armBtn->SetTextColor(armCaptionColour, recordQuantize != 0 ? 4 : 3, false);
        armBtn->SetTooltipText(armTooltip.c_str());
    }
}

void CMIDITrack::GetInputName(char* buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return;
    IMidiArmInputs* inputs = MidiArm().inputs;
    std::string out;
    if (inputIsEffect && inputs != nullptr)
        for (const MidiRecordableEffect& e : inputs->GetRecordableEffects(engineTrack))
            if (e.effectID == inputEffectID)
            {
                std::snprintf(buffer, static_cast<std::size_t>(size), "[%s] %s",
                              e.onMaster ? LoadKeyText("TH_MasterTrack").c_str() : e.ownerLabel.c_str(), e.name.c_str());
                return;
            }
    auto* self = const_cast<CMIDITrack*>(this);
    const int count = inputs != nullptr ? inputs->GetDeviceCount() : 0;
    if (count <= 0 || midiInputDevice >= count)
        self->midiInputDevice = -1;
    if (midiInputDevice >= 0)
    {
        std::string device;
        if (inputs != nullptr)
            inputs->GetDeviceName(midiInputDevice, device);
        out = midiInputChannel < 0 ? device
                                   : FormatNumberAndText("MIDI_Source_Channel_Device", "Ch %d %s", midiInputChannel + 1,
                                                         device);
    }
    else
        out = midiInputChannel < 0 ? LoadKeyText("MIDI_Source_All")
                                   : FormatNumber("MIDI_Source_Channel", "All Inputs Ch %d", midiInputChannel + 1);
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", out.c_str());
}

// ---- the arm menu ----

std::vector<CMIDITrack::ArmMenuEntry> CMIDITrack::BuildArmMenuEntries(bool withQuantize, bool withRecordMode,
                                                                      bool withPerformance) const
{
    std::vector<ArmMenuEntry> out;
    IMidiArmInputs* inputs = MidiArm().inputs;
    auto heading = [&out](int id, const std::string& text) { out.push_back({id, text, false, false, true}); };
    auto item = [&out](int id, const std::string& text, bool ticked) { out.push_back({id, text, ticked, false, false}); };
    auto separator = [&out]() { out.push_back({0, {}, false, true, false}); };

    heading(0, LoadKeyText("ARM_MidiDevice"));
    item(kAllDevicesID, LoadKeyText("ARM_AllDevices"), !inputIsEffect && midiInputDevice < 0);
    const int count = inputs != nullptr ? inputs->GetDeviceCount() : 0;
    for (int i = 0; i < count; ++i)
    {
        std::string device;
        if (!inputs->GetDeviceName(i, device) || MidiArm().IsDeviceDisabled(device))
            continue;
        item(kAllDevicesID + 1 + i, device.substr(0, 127), !inputIsEffect && i == midiInputDevice);
    }
    const auto effects = inputs != nullptr ? inputs->GetRecordableEffects(engineTrack) : std::vector<MidiRecordableEffect>{};
    if (!effects.empty())
    {
        separator();
        heading(kEffectHeadingID, LoadKeyText("ARM_PluginSource"));
        for (std::size_t i = 0; i < effects.size(); ++i)
        {
            const MidiRecordableEffect& e = effects[i];
            item(kFirstEffectID + static_cast<int>(i),
                 " [" + (e.onMaster ? LoadKeyText("TH_MasterTrack") : e.ownerLabel) + "] " + e.name,
                 inputIsEffect && e.effectID == inputEffectID);
        }
    }
    separator();
    heading(0, LoadKeyText("ARM_MidiChannelJ"));
    item(kAllChannelsButton, LoadKeyText("ARM_MidiAll"), midiInputChannel < 0);
    for (int c = 0; c < 16; ++c)
        item(kAllChannelsButton + 1 + c, std::to_string(c + 1), midiInputChannel == c);
    separator();
    if (withRecordMode)
    {
        heading(0, LoadKeyText("MENUC_Track_Rec_ModeSubMenu"));
        item(14059, LoadKeyText("MENUC_Track_Rec_Mode_Takes"), recordMode == 0);
        item(14060, LoadKeyText("MENUC_Track_Rec_Mode_Overdub"), recordMode == 1);
        item(14061, LoadKeyText("MENUC_Track_Rec_Mode_Replace"), recordMode == 2);
        separator();
    }
    if (withQuantize)
        for (const QuantizeRow& row : kQuantizeRows)
            item(row.command, LoadKeyText(row.armKey), row.level == recordQuantize ||
                                                    (row.command == 14072 && CommandOfQuantizeLevel(recordQuantize) == 14072));
    item(kScaleSnapID, LoadKeyText("TrackMenu:ScaleSnap"), scaleSnap);
    if (withPerformance)
        item(19032, LoadKeyText("PerfPanel_ArmTrackTT"), armedForPerformance);
    separator();
    item(14057, LoadKeyText("T_TT_Arm"), false);
    separator();
    item(40000, LoadKeyText("Help"), false);
    return out;
}

void CMIDITrack::FreeArmMenuParts()
{
    armDeviceDropdown.reset();
    armChannelRow1.reset();
    armChannelRow2.reset();
    armRecordModeRow.reset();
    armQuantizeDropdown.reset();
}

void CMIDITrack::FillArmMenu(VyoPopupMenu& menu)
{
    if (engineTrack == nullptr)
        return;
    FreeArmMenuParts();
    const auto entries = BuildArmMenuEntries(true, true, true);
    std::size_t i = 0;

    // Devices and effect sources: one drop-down.
    menu.AddSectionHeader(entries[i++].text);
    armDeviceDropdown = std::make_unique<CDropdownMenuComponent>(kDeviceDropdownID, "", "");
    armDeviceDropdown->AddListener(this);
    std::vector<DropdownMenuItem> items;
    int selectedID = kAllDevicesID;
    for (; i < entries.size() && entries[i].text != LoadKeyText("ARM_MidiChannelJ"); ++i)
    {
        const ArmMenuEntry& e = entries[i];
        DropdownMenuItem d;
        d.kind = e.separator ? DropdownMenuItem::kSeparator : e.heading ? DropdownMenuItem::kHeading : DropdownMenuItem::kItem;
        d.text = e.text;
        d.id = e.id;
        d.flag = e.ticked;
        if (e.ticked)
            selectedID = e.id;
        items.push_back(d);
    }
    // The trailing separator of the device section goes after the drop-down.
    if (!items.empty() && items.back().kind == DropdownMenuItem::kSeparator)
        items.pop_back();
    armDeviceDropdown->SetItems(items, true);
    armDeviceDropdown->SetSelectedId(selectedID);
    menu.AddDropdown(armDeviceDropdown.get());
    menu.AddSeparator();

    // Channels: two rows of buttons, the second under the first's numbers.
    menu.AddSectionHeader(entries[i++].text);
    armChannelRow1 = std::make_unique<CButtonRowComponent>(kChannelRow1);
    armChannelRow2 = std::make_unique<CButtonRowComponent>(kChannelRow2);
    armChannelRow2->m_leftMargin = 49;
    for (int c = -1; c < 16; ++c)
    {
        CButtonRowComponent& row = c < 8 ? *armChannelRow1 : *armChannelRow2;
        const juce::String caption = c < 0 ? juce::String(LoadKeyText("ARM_MidiAll")) : juce::String(c + 1);
        row.AddImageButton(kAllChannelsButton + 1 + c, "menu button: num mini 2", caption, true, midiInputChannel == c,
                           "", "", 0, "", true, 1, nullptr);
    }
    for (CButtonRowComponent* row : {armChannelRow1.get(), armChannelRow2.get()})
    {
        row->SetMinimumWidth(200);
        row->AddListener(this);
        menu.AddCustomComponent(row);
    }
    menu.AddSeparator();

    armRecordModeRow = std::make_unique<CButtonRowComponent>(kChannelRow1 + armChannelRow1->NumButtons() +
                                                             armChannelRow2->NumButtons());
    menu.AddSectionHeader(LoadKeyText("MENUC_Track_Rec_ModeSubMenu"));
    armRecordModeRow->AddCommandButton(14059, "menu button: med", LoadKeyText("MENUC_Track_Rec_Mode_Takes"), false, "", "", 0,
                                       "menu icon: takes", false, 0, nullptr);
    armRecordModeRow->AddCommandButton(14060, "menu button: med", LoadKeyText("MENUC_Track_Rec_Mode_Overdub"), false, "", "",
                                       0, "menu icon: overdub", false, 0, nullptr);
    armRecordModeRow->AddCommandButton(14061, "menu button: med", LoadKeyText("MENUC_Track_Rec_Mode_Replace"), false, "", "",
                                       0, "menu icon: replace", false, 0, nullptr);
    armRecordModeRow->SetMinimumWidth(200);
    armRecordModeRow->AddListener(this);
    menu.AddCustomComponent(armRecordModeRow.get());
    menu.AddSeparator();

    // Record quantize: a drop-down of the levels.
    armQuantizeDropdown =
        std::make_unique<CDropdownMenuComponent>(kQuantizeDropdownID, LoadKeyText("TrackMenu:RecAutoQuantization") + ":", "");
    armQuantizeDropdown->AddListener(this);
    std::vector<DropdownMenuItem> levels;
    for (const QuantizeRow& row : kQuantizeRows)
    {
        if (row.command == 14073 || row.command == 14077)
            levels.push_back(DropdownMenuItem{DropdownMenuItem::kSeparator});
        DropdownMenuItem d;
        d.text = LoadKeyText(row.armKey);
        d.id = row.command;
        levels.push_back(d);
    }
    armQuantizeDropdown->SetItems(levels, true);
    armQuantizeDropdown->SetSelectedId(CommandOfQuantizeLevel(recordQuantize));
    menu.AddDropdown(armQuantizeDropdown.get());

    menu.AddItem(kScaleSnapID, LoadKeyText("TrackMenu:ScaleSnap"), "", true, scaleSnap);
    menu.AddItem(19032, LoadKeyText("PerfPanel_ArmTrackTT"), "", true, armedForPerformance);
    menu.AddSeparator();
    menu.AddItem(14057, LoadKeyText("T_TT_Arm"), "", true, false);
    menu.AddSeparator();
    menu.AddItem(40000, LoadKeyText("Help"), "", true, false);
}

bool CMIDITrack::ProcessArmMenuItem(int id, bool armed, bool cleanUp)
{
    bool handled = false;
    if (id == kDeviceDropdownID && armDeviceDropdown != nullptr)
        id = armDeviceDropdown->GetCombo().getSelectedId();
    if (id == 19032)
    {
        OnCommand(19032);
        handled = true;
    }
    else if (id >= 14059 && id <= 14061)
        handled = SetRecordModeForSelectedTracks(id);
    else if (id == kScaleSnapID)
    {
        SaveUndoState();
        scaleSnap = !scaleSnap;
        if (engineTrack != nullptr)
            engineTrack->SetMidiScaleSnapOn(scaleSnap);
        AddUndo(true, "UNDO_SetMIDIRecScaleSnap", false);
        handled = true;
    }
    else if (id == kQuantizeDropdownID || (id >= 14072 && id <= 14079))
    {
        if (id == kQuantizeDropdownID)
            id = armQuantizeDropdown != nullptr ? armQuantizeDropdown->GetCombo().getSelectedId() : 14072;
        else if (armQuantizeDropdown != nullptr)
            armQuantizeDropdown->SetSelectedId(id);
        handled = SetRecordQuantizeByCommand(id);
    }
    else if (id >= kAllDevicesID && id <= 28999)
    {
        const int device = id == kAllDevicesID ? -1 : id - (kAllDevicesID + 1);
        SaveUndoState();
        if (!armed)
        {
            midiInputDevice = device;
            inputIsEffect = false;
            inputEffectID = 0;
            storedDeviceName.clear();
            if (engineTrack != nullptr)
                engineTrack->SetArmed(0, device, midiInputChannel);
            AddUndo(true, "UNDO_ChangedTrackDevice", false);
        }
        else if (ArmTrack(device, midiInputChannel))
        {
            storedDeviceName.clear();
            AddUndo(true, "UNDO_ChangedTrackDevice", false);
        }
        handled = true;
    }
    else if (id >= kFirstEffectID && id <= 30000)
    {
        IMidiArmInputs* inputs = MidiArm().inputs;
        const auto effects = inputs != nullptr ? inputs->GetRecordableEffects(engineTrack) : std::vector<MidiRecordableEffect>{};
        const std::size_t index = static_cast<std::size_t>(id - kFirstEffectID);
        const std::int32_t effectID = index < effects.size() ? effects[index].effectID : 0;
        SaveUndoState();
        if (!armed || ArmForEffect(effectID, midiInputChannel, true))
        {
            inputIsEffect = true;
            inputEffectID = effectID;
            AddUndo(true, "UNDO_ChangedTrackDevice", false);
        }
        handled = true;
    }
    else if (id >= kAllChannelsButton && id <= kAllChannelsButton + 16)
    {
        const int channel = id == kAllChannelsButton ? -1 : id - (kAllChannelsButton + 1);
        SaveUndoState();
        if (!armed)
        {
            midiInputChannel = channel;
            if (engineTrack != nullptr)
                engineTrack->SetArmed(0, engineTrack->GetInputDevice(), channel);
            AddUndo(true, "UNDO_ChangedTrackChannel", false);
        }
        else
        {
            const int previous = midiInputChannel;
            if (engineTrack != nullptr && engineTrack->IsArmed() != 0)
                DisarmTrack();
            const bool ok = inputIsEffect ? ArmForEffect(inputEffectID, channel, true) : ArmTrack(midiInputDevice, channel);
            if (ok)
            {
                midiInputChannel = channel;
                AddUndo(true, "UNDO_ChangedTrackChannel", false);
            }
            // A failed re-arm leaves the track armed on its previous source.
            else if (!(inputIsEffect ? ArmForEffect(inputEffectID, previous, true) : ArmTrack(midiInputDevice, previous)))
                LogFmtA("CMIDITrack: track %s (%s) could not be armed again on its previous input.", numberText, name);
        }
        handled = true;
    }
    else if (id == 40000)
    {
        OpenManualPage("recording-midi-tracks");
    }
    if (cleanUp)
        FreeArmMenuParts();
    return handled;
}

bool CMIDITrack::ProcessArmMenu(int id, bool armed, bool cleanUp)
{
    const bool handled = ProcessArmMenuItem(id, armed, cleanUp);
    if (!handled && id > 0)
        CPCMAudTrack::OnCommand(id);
    FreeArmMenuParts();
    return handled;
}

void CMIDITrack::OnMenuComponentCommand(int id, int value)
{
    // A choice inside a drop-down arrives as the drop-down's id with the item's id.
    const int chosen = (id == kDeviceDropdownID || id == kQuantizeDropdownID) && value > 0 ? value : id;
    const bool armed = engineTrack != nullptr && engineTrack->IsArmed() != 0;
    if (!ProcessArmMenuItem(chosen, armed, false))
        CPCMAudTrack::OnCommand(chosen);
    // The channel buttons show the track's channel.
    for (CButtonRowComponent* row : {armChannelRow1.get(), armChannelRow2.get()})
        if (row != nullptr)
            for (int c = -1; c < 16; ++c)
                if (row->FindButton(kAllChannelsButton + 1 + c) != nullptr)
                    row->SetButtonState(kAllChannelsButton + 1 + c, true, midiInputChannel == c);
}

// ---- record quantize and scale snap ----

void CMIDITrack::FillRecordQuantizeMenu(VyoPopupMenu& menu)
{
    for (const QuantizeRow& row : kQuantizeRows)
    {
        if (row.command == 14073 || row.command == 14077)
            menu.AddSeparator();
        menu.AddItem(row.command, LoadKeyText(row.menuKey), "", true, row.level == recordQuantize);
    }
}

bool CMIDITrack::SetRecordQuantizeByCommand(int commandID)
{
    SetRecordQuantize(QuantizeLevelOfCommand(commandID));
    return true;
}

bool CMIDITrack::SetRecordQuantize(int level)
{
    if (level == recordQuantize)
        return false;
    if (!OnMessageThread())
    {
        deferredQuantizeLevel.store(level);
        deferredQuantizePending.store(true);
        triggerAsyncUpdate();
        return false;
    }
    SaveUndoState();
    if (level != 0)
        lastRecordQuantize = level;
    recordQuantize = level;
    UpdateArmDisplay(engineTrack != nullptr && engineTrack->IsArmed() != 0, armButton, armChooserButton, false);
    if (mixerStrip != nullptr)
        mixerStrip->ShowArmed(engineTrack != nullptr && engineTrack->IsArmed() != 0);
    return AddUndo(true, "UNDO_SetMIDIRecQuantize", false);
}

void CMIDITrack::handleAsyncUpdate()
{
    if (!deferredQuantizePending.exchange(false))
        return;
    const int level = deferredQuantizeLevel.load();
    if (level == recordQuantize)
        return;
    // One undo step, named for the post-record change.
    SaveUndoState();
    if (level != 0)
        lastRecordQuantize = level;
    recordQuantize = level;
    UpdateArmDisplay(engineTrack != nullptr && engineTrack->IsArmed() != 0, armButton, armChooserButton, false);
    AddUndo(true, "UNDO_MIDIPostRecordQuantize", false);
}

void CMIDITrack::SetScaleSnap(bool on, bool withUndo)
{
    if (on == scaleSnap)
        return;
    if (withUndo)
        SaveUndoState();
    scaleSnap = on;
    if (engineTrack != nullptr)
        engineTrack->SetMidiScaleSnapOn(on);
    if (withUndo)
        AddUndo(true, "UNDO_SetMIDIRecScaleSnap", false);
}
