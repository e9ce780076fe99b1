// The output bus track: its device choice among the open device's channel
// pairs (menu, caption, undo), deletion and restoration, and the chunk "OPTA".
#include "OutputTrack.h"
#include "MixTrackHeaders.h"
#include "TrackEffectEdits.h"

#include "FXSendTrack.h"
#include "FXSendTrackRecord.h"
#include "IAutomationLane.h"
#include "TrackNotices.h"
#include "TrackServices.h"

#include "CProject.h"
#include "SaveLoad.h"
#include "UndoSets.h"
#include "menus/VyoPopupMenu.h"
#include "text/GuiUtilities.h"
#include "valuecontrols/CSlidevil.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr double kOutputVersion = 1.6;

std::string Text(const char* key, const char* fallback)
{
    char text[128] = {};
    MyLoadString(key, text, sizeof text);
    return text[0] != 0 ? text : fallback;
}

int BusNumber(CPCMMixer* mixer, CPCMTrack* bus)
{
    for (int i = 0; mixer != nullptr && i < mixer->GetNumberOfOutputBusses(); ++i)
        if (mixer->GetOutputBus(i) == bus)
            return i;
    return -1;
}
} // namespace

bool COutputTrack::SupportsCommand(bool baseAnswer, int id)
{
    if (baseAnswer)
        return id != 12 && id != 13 && id != 17 && id != 29 && id != 12007 && id != 14068 && id != 14070 &&
               id != 14071;
    return id == 15 || id == 17 || id == 30 || id == 15000;
}

bool COutputTrack::DecodeMenuId(int id, int& device, double& pan)
{
    if (id < 1)
        return false;
    if (id == 1)
    {
        device = -1;
        pan = 0.0;
        return true;
    }
    if (id < 10)
        return false;
    const int g = id - 10;
    device = g / 10;
    pan = g % 10 == 1 ? -1.0 : (g % 10 == 2 ? 1.0 : 0.0);
    return true;
}

// ---- the devices: channel pairs of the open device ----

int COutputTrack::GetDeviceCount()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return 0;
    const int channels = mixer->GetOutputFormat().nChannels;
    return channels >= 2 ? channels / 2 : (channels == 1 ? 1 : 0);
}

std::string COutputTrack::GetDeviceName(int device)
{
    if (device < 0 || device >= GetDeviceCount())
        return {};
    char format[128] = {};
    LoadCheckedFormat("OUTPUT_ChannelPair", "dd", "Outputs %d+%d", format, sizeof format);
    char text[128] = {};
    std::snprintf(text, sizeof text, format, 2 * device + 1, 2 * device + 2);
    return text;
}

// ---- construction ----

COutputTrack::COutputTrack() : CPCMAudTrack(kTrackOutput, true)
{
    char text[260] = {};
    MyLoadString("DEF_OUTPUT_Name", text, sizeof text);
    SetName(text, false);
    std::fill(std::begin(imageName), std::end(imageName), 0);
    MyLoadString("DEF_OUTPUT_ICON", imageName, sizeof imageName);
    colour = GetDefaultColour();
    CreateTrackGui();
    CPCMMixer* mixer = GetCurrentMixer();
    BindEngineBus(*this, mixer != nullptr ? mixer->AddOutputBus() : nullptr);
    RetargetAutomationLanes();
    SetHeight(96, true);
    ObserveProject(*this, true);
    midiInputTrackIndex = -1;
    extraHelpEntries.push_back({"appendix-3-nifty-uses-for-output-bus-tracks", "", "help.outputTrackUses"});
    UpdateDeviceCaption();
    SnapshotState();
}

COutputTrack::COutputTrack(LoadingTag) : CPCMAudTrack(kTrackOutput, true)
{
    char text[260] = {};
    MyLoadString("DEF_OUTPUT_Name", text, sizeof text);
    SetName(text, false);
    std::fill(std::begin(imageName), std::end(imageName), 0);
    MyLoadString("DEF_OUTPUT_ICON", imageName, sizeof imageName);
    colour = GetDefaultColour();
    CreateTrackGui();
    SetHeight(96, true);
    ObserveProject(*this, true);
    midiInputTrackIndex = -1;
    extraHelpEntries.push_back({"appendix-3-nifty-uses-for-output-bus-tracks", "", "help.outputTrackUses"});
}

COutputTrack::COutputTrack(const COutputTrack& source) : CPCMAudTrack(source)
{
    kind = kTrackOutput;
    CreateTrackGui();
    CPCMMixer* mixer = GetCurrentMixer();
    BindEngineBus(*this, mixer != nullptr ? mixer->AddOutputBus() : nullptr);
    CopyEngineStateFrom(source, true);
    if (engineTrack != nullptr && source.engineTrack != nullptr)
        engineTrack->SetOutputPair(source.engineTrack->GetOutputPair());
    volumeLocked = source.volumeLocked;
    panLocked = source.panLocked;
    extraHelpEntries = source.extraHelpEntries;
    RetargetAutomationLanes();
    SetHeight(96, true);
    ObserveProject(*this, true);
    midiInputTrackIndex = -1;
    UpdateDeviceCaption();
    SnapshotState();
}

COutputTrack::~COutputTrack() = default;

bool COutputTrack::IsCommandAvailable(int commandID)
{
    return SupportsCommand(CPCMAudTrack::IsCommandAvailable(commandID), commandID);
}

void COutputTrack::Notify(int message, void* data, Observable* from)
{
    CPCMAudTrack::Notify(message, data, from);
    if (message == 1001 && data != nullptr && *static_cast<int*>(data) == 9)
    {
        VyoPopupMenu menu("outputtrack_bus");
        if (FillDeviceMenu(menu))
        {
            const int chosen = menu.ShowMenu(nullptr, nullptr);
            if (chosen > 0)
                ChooseDeviceFromMenu(chosen);
        }
    }
    else if (message == 1068 && engineTrack != nullptr)
    {
        engineTrack->SetOutputPair(-1);
        UpdateDeviceCaption();
    }
}

// ---- state and undo ----

int COutputTrack::GetDeviceIndex() const
{
    return engineTrack != nullptr ? engineTrack->GetOutputPair() : -1;
}

double COutputTrack::GetPan() const
{
    return engineTrack != nullptr ? engineTrack->GetPan() : 0.0;
}

void COutputTrack::CaptureOutputState(TOutputState& state) const
{
    state = TOutputState{};
    CPCMMixer* mixer = GetCurrentMixer();
    if (engineTrack != nullptr && mixer != nullptr)
    {
        state.driverModel = static_cast<std::int32_t>(mixer->GetMixerDriverType());
        state.deviceIndex = engineTrack->GetOutputPair();
    }
    CaptureSettings(state.settings);
}

void COutputTrack::SnapshotState()
{
    CPCMAudTrack::SnapshotState();
    CaptureOutputState(before);
}

bool COutputTrack::AddStateUndo(bool newSet, const char* undoKey, int force)
{
    if (engineTrack == nullptr)
        return false;
    TOutputState after;
    CaptureOutputState(after);
    return PushTrackStateUndo<COutputTrackUndo>(trackID, before, after, newSet, undoKey, force);
}

void COutputTrack::ApplyOutputState(const TOutputState& state)
{
    ApplySettings(state.settings);
    SetOutputDevice(state.driverModel, state.deviceIndex, state.settings.pan);
}

void COutputTrackUndo::Apply(bool redo)
{
    CAudioTrackStateUndo::Apply(redo);
    if (auto* track = dynamic_cast<COutputTrack*>(CTrack::FindByTrackID(GetTrackID())))
    {
        const TOutputState& s = redo ? m_after : m_before;
        track->SetOutputDevice(s.driverModel, s.deviceIndex, s.settings.pan);
    }
}

void COutputTrack::SetPan(double pan, bool withUndo)
{
    if (withUndo)
        SnapshotState();
    if (engineTrack != nullptr)
    {
        engineTrack->SetPan(std::clamp(pan, -1.0, 1.0));
        handPan = engineTrack->GetPan();
        RefreshPanDisplay(false);
    }
    if (withUndo)
        AddStateUndo(true, "UNDO_EditTrackPan", 0);
}

void COutputTrack::SetOutputDevice(int driverModel, int device, double pan)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || engineTrack == nullptr || driverModel != static_cast<int>(mixer->GetMixerDriverType()))
        return;
    if (pan == engineTrack->GetPan() && device == engineTrack->GetOutputPair())
        return;
    if (device != engineTrack->GetOutputPair())
    {
        // One device stays open: the bus moves to another of its pairs.
        const int pair = device >= 0 && device < GetDeviceCount() ? device : -1;
        mixer->Lock();
        engineTrack->SetOutputPair(pair);
        mixer->Unlock();
    }
    SetPan(pan, false);
    UpdateDeviceCaption();
}

// ---- the device menu ----

std::vector<TOutputMenuItem> COutputTrack::BuildDeviceMenu() const
{
    std::vector<TOutputMenuItem> menu;
    const int n = GetDeviceCount();
    if (n == 0)
        return menu;
    const int current = GetDeviceIndex();
    const double pan = GetPan();
    menu.push_back({1, Text("OUTPUT_DefaultPlaybackDevice", "Default Playback Device"), current == -1, {}});
    for (int i = 0; i < n; ++i)
    {
        const std::string name = GetDeviceName(i);
        if (name.empty())
            continue;
        TOutputMenuItem device{0, name, current == i, {}};
        device.items.push_back({10 + 10 * i, Text("ARM_STEREO", "Stereo"), current == i && pan == 0.0, {}});
        device.items.push_back({11 + 10 * i, Text("ARM_LEFT", "Left"), current == i && pan == -1.0, {}});
        device.items.push_back({12 + 10 * i, Text("ARM_RIGHT", "Right"), current == i && pan == 1.0, {}});
        menu.push_back(std::move(device));
    }
    return menu;
}

bool COutputTrack::FillDeviceMenu(VyoPopupMenu& menu)
{
    const std::vector<TOutputMenuItem> items = BuildDeviceMenu();
    if (items.empty())
    {
        ShowMessageBoxByKey("OUTPUT_ErrorNoPlaybackDevices", "OUTPUT_ErrorNoPlaybackDevicesTitle", 48, nullptr);
        return false;
    }
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const TOutputMenuItem& item = items[i];
        if (item.id != 0)
        {
            menu.AddItem(item.id, item.text, {}, true, item.ticked);
            if (i == 0)
                menu.AddSeparator();
            continue;
        }
        VyoPopupMenu sub("outputTrack_sub");
        for (const TOutputMenuItem& channel : item.items)
            sub.AddItem(channel.id, channel.text, {}, true, channel.ticked);
        menu.AddSubMenu(item.text, &sub, {}, true, item.ticked, true, juce::Uuid());
    }
    return true;
}

void COutputTrack::ChooseDeviceFromMenu(int id)
{
    int device = -1;
    double pan = 0.0;
    if (!DecodeMenuId(id, device, pan) || engineTrack == nullptr)
        return;
    if (device != GetDeviceIndex() || pan != GetPan())
    {
        CPCMMixer* mixer = GetCurrentMixer();
        CUndoMgr& undo = TrackUndoManager();
        NewUndoSet(undo, "UNDO_SetOutputDevice");
        SnapshotState();
        if (mixer != nullptr)
        {
            mixer->Lock();
            engineTrack->SetOutputPair(device >= 0 && device < GetDeviceCount() ? device : -1);
            mixer->Unlock();
        }
        SetPan(pan, false);
        AddStateUndo(false, "UNDO_SetOutputDevice", 0);
    }
    UpdateDeviceCaption();
}

std::string COutputTrack::GetDeviceCaption() const
{
    const int device = GetDeviceIndex();
    if (device < 0)
        return Text("OUTPUT_DefaultPlaybackDevice", "Default Playback Device");
    const std::string name = GetDeviceName(device);
    if (name.empty())
        return caption;
    const double pan = GetPan();
    if (pan == -1.0)
        return "(L)" + name;
    if (pan == 1.0)
        return "(R)" + name;
    return name;
}

void COutputTrack::UpdateDeviceCaption()
{
    if (engineTrack == nullptr)
        return;
    caption = GetDeviceCaption();
}

// ---- deletion ----

void COutputTrack::OnDelete(bool withUndo)
{
    ITrackProjectServices* services = Tracks().projectServices;
    if (services == nullptr || !services->IsLoading())
        SnapshotState();
    CPCMAudTrack::OnDelete(withUndo);
    // Tracks routed into this bus go back to the master.
    DeleteEngineBus(*this, [this, withUndo] {
        OutputGoneNotice notice{this, withUndo};
        if (Tracks().project != nullptr)
            Tracks().project->SendNotification(1101, &notice);
    });
    ObserveProject(*this, false);
}

void COutputTrack::OnUnDelete()
{
    CTrack::OnUnDelete();
    CPCMMixer* mixer = GetCurrentMixer();
    if (RebindEngineBus(*this, mixer != nullptr ? mixer->AddOutputBus() : nullptr))
        ApplyOutputState(before);
    ObserveProject(*this, true);
    RetargetAutomationLanes();
}

// ---- the "OPTA" chunk ----

bool COutputTrack::Save(CRIFF* riff)
{
    if (!BeginTrackSave(riff, "COutputTrack", *this))
        return false;
    CPCMMixer* mixer = GetCurrentMixer();
    TMixRecord r;
    r.version = kOutputVersion;
    CaptureMixRecord(*this, r);
    TrackChunkWriter b(FOURCC_OUTPUT_TRACK, static_cast<std::size_t>(kOutputLayout.size), r.version);
    EncodeMixRecord(kOutputLayout, r, b);
    const int device = GetDeviceIndex();
    const int driver = mixer != nullptr ? static_cast<int>(mixer->GetMixerDriverType()) : 0;
    b.PutI32(584, BusNumber(mixer, engineTrack));
    b.PutI32(588, device);
    b.PutI32(592, driver);
    if (device >= 0)
        b.PutText(824, 64, GetDeviceName(device).c_str());
    if (!b.Write(riff))
    {
        Log("COutputTrack::Save failed on WriteSubChunk(FOURCC_OUTPUT_TRACK- returning false!");
        return false;
    }
    return WriteFlaggedEnvelopes(riff, engineTrack, r, 0, 2, "COutputTrack") &&
           WriteChainAndLanes(*this, riff, "COutputTrack");
}

bool COutputTrack::Load(CRIFF* riff)
{
    if (SaveLoad::Load(riff))
        return false;
    TrackChunkRecord b;
    if (!ReadMixRecord(riff, FOURCC_OUTPUT_TRACK, kOutputLayout, b, "COutputTrack", "FOURCC_OUTPUT_TRACK"))
        return false;
    TMixRecord r = DecodeMixRecord(kOutputLayout, b);
    if (r.version < 1.0)
    {
        Log("COutputTrack::Load failed -  returning false!");
        return false;
    }
    TakeTrackID(*this, r, 1.2);
    CPCMMixer* mixer = GetCurrentMixer();
    const int busNumber = b.GetI32(584);
    CPCMTrack* bus = mixer != nullptr && busNumber >= 0 && busNumber < mixer->GetNumberOfOutputBusses()
                         ? mixer->GetOutputBus(busNumber)
                         : nullptr;
    if (bus == nullptr)
    {
        LogFmtA("COutputTrack::Load -- Error: Output Bus %i cannot be found.", busNumber);
        return false;
    }
    BindEngineBus(*this, bus);
    // The device: a pair of the open device, by name from 1.5, else by index.
    double pan = 0.0;
    int device = b.GetI32(588);
    const int driver = b.GetI32(592);
    if (driver != static_cast<int>(mixer->GetMixerDriverType()))
    {
        LogFmtA("Output Bus %i cannot be assigned to the correct output device because the driver model is different.",
                busNumber);
        device = -1;
    }
    else
    {
        const int n = GetDeviceCount();
        const std::string stored = b.GetText(824, 64);
        if (r.version >= 1.5 && !stored.empty())
            for (int i = 0; i < n; ++i)
                if (GetDeviceName(i) == stored && i != device)
                {
                    LogFmtA("COutputTrack::Load() - Device index for output track changed...adjusting from %d to %d "
                            "for %s.  No biggie.",
                            device, i, stored.c_str());
                    device = i;
                    break;
                }
        if (device < 0 || device >= n)
        {
            if (device != -1)
                LogFmtA("Output Bus %i cannot be assigned to the correct output device because the device does not "
                        "exist.",
                        busNumber);
            device = -1;
        }
        else
            pan = r.pan;
    }
    engineTrack->SetOutputPair(device);
    r.pan = pan;
    if (!ReadFlaggedEnvelopes(riff, engineTrack, r, 0, 2, "COutputTrack"))
        return false;
    ApplyFirstLane(*this, r);
    if (r.version > 1.0 && !ReadTrackEffects(riff, engineTrack))
    {
        Log("COutputTrack::Load failed to load track effects chain! Returning false!");
        return false;
    }
    ApplyMixRecord(*this, r, 1.3, 1.4, 0.0);
    engineTrack->SetPan(pan);
    handPan = pan;
    UpdateDeviceCaption();
    FinishTrackLoad(*this, riff, r);
    return true;
}

void COutputTrack::AddEffectsUndo() { RecordEffectUndos(*this); }

void COutputTrack::CreateTrackGui()
{
    CPCMAudTrack::CreateTrackGui();
    ArrangeHeader();
}

void COutputTrack::ArrangeHeader()
{
    mixheader::HideRecordingControls(*this, true);
    mixheader::HidePanMuteSolo(*this);
    mixheader::EffectsBesideFader(*this);
    mixheader::RefreshHeader(*this);
}
