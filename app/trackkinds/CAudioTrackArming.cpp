// The audio track's input: choosing and resolving it, arming and disarming
// (from any thread: the view steps go to the message thread by the track's
// id), monitoring, the input level and the input's name.
#include "CAudioTrack.h"

#include "AudioArmInputs.h"

#include "AudioTrackServices.h"
#include "IAutomationLane.h"
#include "ITrackMixerStrip.h"
#include "TrackServices.h"

#include "CProject.h"

#include "controls/GuiButton.h"
#include "valuecontrols/CSlidevil.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/KeyText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
bool OnMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

bool ProjectLoading()
{
    ITrackProjectServices* services = Tracks().projectServices;
    return services != nullptr && services->IsLoading();
}

void ShowMessage(const char* body, const char* title, int icon)
{
    if (IAudioArmMessages* messages = AudioArm().messages)
        messages->ShowMessage(body, title, icon);
    else
        LogFmtA("%s: %s", title, LoadKeyText(body).c_str());
}

// Runs a view step now on the message thread, else posts it by the track's id.
void OnViewThread(CAudioTrack& track, std::function<void(CAudioTrack&)> step)
{
    if (OnMessageThread())
    {
        step(track);
        return;
    }
    CPCMAudTrack::PostToMessageThread(track.GetTrackID(), [step = std::move(step)](CPCMAudTrack& t) {
        if (auto* audio = dynamic_cast<CAudioTrack*>(&t))
            step(*audio);
    });
}
} // namespace

double MonitoringLatencyMs(int bufferCount, std::uint32_t bufferSize, std::uint32_t bytesPerSecond)
{
    if (bytesPerSecond == 0 || bufferCount <= 0)
        return 0.0;
    return static_cast<double>(bufferCount) * static_cast<double>(bufferSize) * 1000.0 /
           static_cast<double>(bytesPerSecond);
}

std::string CAudioTrack::ChannelWord(int channel) const
{
    return LoadKeyText(channel == 0 ? "ARM_LEFT" : channel == 1 ? "ARM_RIGHT" : "ARM_STEREO");
}

// ---- resolving the input ----

bool CAudioTrack::ResolveInput(int& device, int& channel)
{
    IAudioArmInputs* inputs = AudioArm().inputs;
    if (inputs == nullptr)
        return false;
    const int count = inputs->GetDeviceCount();
    if (count <= 0)
        return false;
    const int driver = inputs->GetDriverType();
    if (!recordFromEffect && inputDriverType == driver && inputDevice >= 0)
    {
        if (inputDevice >= count)
            inputDevice = 0;
        device = inputDevice;
        channel = inputChannel;
        return true;
    }
    if (driver != 0 && driver != 1 && driver != 2)
        return false;
    int preferred = AudioArm().preferences.defaultDevice[driver];
    if (preferred < 0)
        preferred = AudioArm().preferences.defaultDevice[driver] = 0;
    std::string name;
    int channels = 0;
    inputs->GetDeviceInfo(preferred, name, channels);
    device = preferred;
    // One channel records its only channel; every other device both.
    channel = channels == 1 ? 0 : 2;
    return true;
}

// ---- arming ----

bool CAudioTrack::ArmTrack(int device, int channel)
{
    IAudioArmInputs* inputs = AudioArm().inputs;
    if (inputs == nullptr || GetCurrentMixer() == nullptr || engineTrack == nullptr || frozen)
        return false;
    std::string deviceName;
    int channels = 0;
    if (inputs->GetDeviceInfo(device, deviceName, channels) && channels == 1)
        channel = 0;

    bool ok = inputs->ArmEngineTrack(engineTrack, device, channel);
    bool reopenFailed = false;
    if (ok && engineTrack->IsMonitoring() == 0)
    {
        ok = inputs->OpenArmedTracks(AudioArm().preferences);
        reopenFailed = !ok;
    }
    if (ok)
    {
        armedFlag = true;
        inputDriverType = inputs->GetDriverType();
        inputDevice = device;
        inputChannel = channel;
        recordFromEffect = false;
        const double level = GetRecordingInputLevel(device, channel);
        const bool readable = inputLevelReadable;
        if (!readable)
            inputLevel = 1.0;
        if (AudioArm().preferences.exclusiveInputArming)
        {
            TrackArmedNotice notice{trackNumber, device, channel};
            if (CProject* project = Tracks().project)
                project->SendNotification(1147, &notice);
            else if (ITrackList* list = Tracks().trackList)
                for (int i = 0; i < list->GetTrackCount(); ++i)
                    if (CTrack* other = list->GetTrack(i); other != nullptr && other != this)
                        other->Notify(1147, &notice, nullptr);
        }
        armTooltip = deviceName.substr(0, 63) + " [" + ChannelWord(channel) + "]";
        LogFmtA("Armed track %s (%s) for input %s [%s]", numberText, name, deviceName.c_str(),
                ChannelWord(channel).c_str());
        OnViewThread(*this, [level, readable](CAudioTrack& t) {
            if (t.volumeSlider != nullptr)
                t.volumeSlider->SetInputLevelMode(!readable, readable ? level : 1.0);
            if (t.armButton != nullptr)
                t.armButton->SetTooltipText(t.armTooltip.c_str());
            if (t.soloButton != nullptr && t.soloButton->isVisible())
                t.ShowArmButtons(true);
            if (IAudioTrackProject* project = AudioTracks().project)
                project->UpdatePerformanceRows(&t, true);
        });
    }
    else
    {
        if (reopenFailed)
        {
            inputs->DisarmEngineTrack(engineTrack);
            LogFmtA("CAudioTrack::ArmTrack failed to open armed tracks so we disarmed track %s (%s)", numberText, name);
        }
        else
            LogFmtA("CAudioTrack::ArmTrack failed to arm track %s (%s)", numberText, name);
        armedFlag = false;
        if (!ProjectLoading())
            ShowMessage("ARM_Error_DeviceProb", "ARM_Error_DeviceProbTitle", 0);
        OnViewThread(*this, [](CAudioTrack& t) { t.ShowArmButtons(false); });
    }
    AfterArm(ok, false);
    return ok;
}

void CAudioTrack::AfterArm(bool ok, bool /*fromEffect*/)
{
    OnViewThread(*this, [ok](CAudioTrack& t) {
        if (t.mixerStrip != nullptr)
            t.mixerStrip->ShowArmed(t.engineTrack != nullptr && t.engineTrack->IsArmed() != 0);
        if (IAudioTrackProject* project = AudioTracks().project)
            project->RefreshMixerPage();
        if (ok)
        {
            if (t.armButton != nullptr)
                t.armButton->LoadSkin("recarmed");
            if (t.armChooserButton != nullptr)
                t.armChooserButton->LoadSkin("recacarmed-tri");
        }
        if (t.header != nullptr)
            t.header->repaint();
    });
}

bool CAudioTrack::ArmForEffect(std::int32_t effectID, int channel, bool search)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || engineTrack == nullptr || frozen)
        return false;
    CAudioEffectV3* effect = nullptr;
    if (search)
    {
        CMyArrayList list = mixer->GetEffectListForRecording(engineTrack);
        for (int i = 0; i < list.NumNodes() && effect == nullptr; ++i)
        {
            auto* candidate = static_cast<CAudioEffect*>(list.FastIndex(i));
            if (candidate != nullptr && candidate->ID() == effectID)
                effect = dynamic_cast<CAudioEffectV3*>(candidate);
        }
    }
    else
        if (EffectsFactory* factory = EffectsFactory::GetInstance())
            effect = dynamic_cast<CAudioEffectV3*>(factory->FindByID(effectID));
    if (effect == nullptr)
        return false;
    const bool ok = mixer->SetTrackUpForRecordingEffect(engineTrack, effect, channel);
    if (ok)
    {
        recordEffectID = effectID;
        recordFromEffect = true;
        inputChannel = channel;
        recordEffectName = EffectDisplayName(effect);
        armTooltip = recordEffectName + " [" + ChannelWord(channel) + "]";
        LogFmtA("Armed track %s (%s) for effect recording %s [%s]", numberText, name, recordEffectName.c_str(),
                ChannelWord(channel).c_str());
        OnViewThread(*this, [](CAudioTrack& t) {
            if (t.soloButton != nullptr && t.soloButton->isVisible())
                t.ShowArmButtons(true);
            if (t.volumeSlider != nullptr)
                t.volumeSlider->SetInputLevelMode(true, 1.0);
            if (t.armButton != nullptr)
                t.armButton->SetTooltipText(t.armTooltip.c_str());
            if (IAudioTrackProject* project = AudioTracks().project)
                project->UpdatePerformanceRows(&t, true);
        });
    }
    armedFlag = ok;
    AfterArm(ok, true);
    if (IAudioArmInputs* inputs = AudioArm().inputs)
        inputs->OpenArmedTracks(AudioArm().preferences);
    return ok;
}

bool CAudioTrack::DisarmTrack()
{
    IAudioArmInputs* inputs = AudioArm().inputs;
    if (inputs == nullptr || engineTrack == nullptr)
        return false;
    if (inputs->IsRecording())
        if (IAudioTrackProject* project = AudioTracks().project)
            project->StopRecording();
    const bool ok = inputs->DisarmEngineTrack(engineTrack);
    if (ok)
    {
        armedFlag = false;
        armTooltip.clear();
        if (engineTrack->IsMonitoring() == 0)
            inputs->OpenArmedTracks(AudioArm().preferences);
        LogFmtA("Disarmed track %s (%s)", numberText, name);
    }
    AfterDisarm(ok);
    return ok;
}

void CAudioTrack::AfterDisarm(bool ok)
{
    OnViewThread(*this, [ok](CAudioTrack& t) {
        if (ok)
        {
            if (t.volumeSlider != nullptr && t.engineTrack != nullptr)
                t.volumeSlider->SetValue(t.engineTrack->GetVolume());
            if (t.armButton != nullptr)
            {
                t.armButton->SetTooltipText(LoadKeyText("T_TT_Arm").c_str());
                t.armButton->LoadSkin("recarm");
            }
            if (t.armChooserButton != nullptr)
                t.armChooserButton->LoadSkin("recac");
        }
        if (t.mixerStrip != nullptr)
            t.mixerStrip->ShowArmed(false);
        std::int32_t number = t.trackNumber;
        if (CProject* project = Tracks().project)
            project->SendNotification(1148, &number);
        if (IAudioTrackProject* project = AudioTracks().project)
            project->UpdatePerformanceRows(&t, false);
        t.RefreshVolumeLock(2);
        if (t.header != nullptr)
            t.header->repaint();
    });
}

void CAudioTrack::ToggleArm()
{
    if (engineTrack != nullptr && engineTrack->IsArmed() != 0)
        DisarmTrack();
    else if (recordFromEffect)
        ArmForEffect(recordEffectID, inputChannel, true);
    else
    {
        int device = -1;
        int channel = 2;
        if (!ResolveInput(device, channel))
        {
            ShowMessage("ARM_ErrorNoDevices", "ARM_ErrorNoDevicesTitle", 1);
            return;
        }
        ArmTrack(device, channel);
    }
    OnViewThread(*this, [](CAudioTrack& t) {
        if (t.mixerStrip != nullptr)
            t.mixerStrip->ShowArmed(t.IsArmed());
        IAudioTrackProject* project = AudioTracks().project;
        if (t.armedForPerformance && Tracks().project != nullptr &&
            (project == nullptr || !project->IsPerformancePanelBusy()))
            Tracks().project->SendNotification(1164, &t);
        if (t.header != nullptr)
            t.header->repaint();
        if (project != nullptr)
            project->RefreshMixerPage();
    });
}

// ---- monitoring ----

void CAudioTrack::SwitchMonitoring(bool on)
{
    if (CPCMMixer* mixer = GetCurrentMixer())
    {
        mixer->Lock();
        engineTrack->SetIsMonitoring(on ? 1 : 0);
        mixer->Unlock();
    }
    else
        engineTrack->SetIsMonitoring(on ? 1 : 0);
    SetMonitorImage(on);
    if (mixerStrip != nullptr)
        mixerStrip->Refresh();
}

void CAudioTrack::GiveInputToEngine()
{
    int device = -1;
    int channel = 2;
    CPCMMixer* mixer = GetCurrentMixer();
    if (engineTrack == nullptr || engineTrack->IsArmed() != 0 || engineTrack->IsPrimed() != 0 ||
        !ResolveInput(device, channel))
        return;
    // The engine reads these fields from its threads.
    if (mixer != nullptr)
        mixer->Lock();
    engineTrack->SetArmed(0, device, channel);
    if (mixer != nullptr)
        mixer->Unlock();
}

void CAudioTrack::SetMonitoring(bool on, bool withUndo)
{
    if (engineTrack == nullptr)
        return;
    IAudioArmInputs* inputs = AudioArm().inputs;
    RecordingPreferences& preferences = AudioArm().preferences;
    if ((engineTrack->IsMonitoring() != 0) != on)
    {
        if (withUndo)
            SaveUndoState();
        if (on && preferences.monitorLatencyWarning && inputs != nullptr && inputs->GetDriverType() == 0)
        {
            const double ms = MonitoringLatencyMs(preferences.mmeBufferCount, preferences.mmeBufferSize,
                                                  preferences.recordingFormat.nAvgBytesPerSec);
            if (ms > 80.0)
            {
                IAudioArmMessages* messages = AudioArm().messages;
                if (messages != nullptr && messages->ShowLatencyWarning(static_cast<int>(ms)))
                    preferences.monitorLatencyWarning = false;
                if (messages == nullptr)
                    LogFmtA("Monitoring latency %d ms", static_cast<int>(ms));
            }
        }
        SwitchMonitoring(on);
        if (withUndo)
            AddUndo(true, on ? "UNDO_MonitorOn" : "UNDO_MonitorOff", false);
    }
    if (mixerStrip != nullptr)
        mixerStrip->Refresh();
    if (on && !recordFromEffect)
    {
        GiveInputToEngine();
        if (engineTrack->IsArmed() == 0 && inputs != nullptr)
            inputs->OpenArmedTracks(preferences);
    }
}

bool CAudioTrack::IsFaderOnVolume() const
{
    if (engineTrack == nullptr || engineTrack->IsArmed() == 0)
        return true;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || mixer->Recording() == 0)
        return false;
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr && lane->GetTarget().type == kAutoVolume && lane->IsArmed())
            return true;
    return false;
}

// ---- input level ----

double CAudioTrack::GetRecordingInputLevel(int device, int channel)
{
    IAudioArmInputs* inputs = AudioArm().inputs;
    double left = 0.0;
    double right = 0.0;
    if (inputs == nullptr || inputs->GetDriverType() == 1 || !inputs->GetInputVolume(device, left, right))
    {
        if (inputs != nullptr && inputs->GetDriverType() != 1)
        {
            Log("GetRecordingInputLevel() -> Failed!");
            inputLevelReadable = false;
        }
        return inputLevel;
    }
    inputLevel = channel == 1 ? right : left;
    inputLevelReadable = true;
    return inputLevel;
}

void CAudioTrack::SetRecordingInputLevel(double level, bool updateFader)
{
    IAudioArmInputs* inputs = AudioArm().inputs;
    level = std::clamp(level, 0.0, 1.0);
    if (inputs != nullptr && inputs->GetDriverType() != 1 && engineTrack != nullptr)
    {
        const int device = engineTrack->GetInputDevice();
        double left = 0.0;
        double right = 0.0;
        if (inputs->GetInputVolume(device, left, right))
        {
            const int channel = engineTrack->GetInputChannels();
            if (channel == 0)
                left = level;
            else if (channel == 1)
                right = level;
            else
                left = right = level;
            if (inputs->SetInputVolume(device, left, right))
                inputLevel = level;
        }
    }
    if (updateFader && volumeSlider != nullptr && engineTrack != nullptr && engineTrack->IsArmed() != 0)
    {
        volumeSlider->SetInputLevelMode(false, level);
        volumeSlider->repaint();
    }
}

// ---- the input's name ----

void CAudioTrack::GetInputName(char* buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return;
    buffer[0] = '\0';
    CPCMMixer* mixer = GetCurrentMixer();
    if (recordFromEffect && mixer != nullptr && engineTrack != nullptr)
    {
        CMyArrayList list = mixer->GetEffectListForRecording(engineTrack);
        for (int i = 0; i < list.NumNodes(); ++i)
        {
            auto* effect = static_cast<CAudioEffect*>(list.FastIndex(i));
            if (effect == nullptr || effect->ID() != recordEffectID)
                continue;
            std::string holder = LoadKeyText("TH_MasterTrack");
            auto* v3 = dynamic_cast<CAudioEffectV3*>(effect);
            if (IAudioTrackProject* project = AudioTracks().project; project != nullptr && v3 != nullptr)
                if (const CTrack* owner = project->FindTrackByEngineTrack(v3->GetPCMTrack()))
                    holder = owner->numberText;
            std::snprintf(buffer, static_cast<std::size_t>(size), "[%s] %s", holder.c_str(),
                          EffectDisplayName(effect).c_str());
            return;
        }
    }
    IAudioArmInputs* inputs = AudioArm().inputs;
    if (inputs == nullptr || inputs->GetDeviceCount() <= 0)
        return;
    const int driver = inputs->GetDriverType();
    int device = 0;
    if (!recordFromEffect && inputDriverType == driver && inputDevice >= 0)
        device = inputDevice;
    else if (driver >= 0 && driver <= 2)
        device = AudioArm().preferences.defaultDevice[driver];
    if (device < 0)
        return;
    std::string deviceName;
    int channels = 0;
    if (!inputs->GetDeviceInfo(device, deviceName, channels))
        return;
    if ((inputChannel == 0 || inputChannel == 1) && channels > 1)
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s%s", inputChannel == 0 ? "(L)" : "(R)",
                      deviceName.substr(0, 127).c_str());
    else
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s", deviceName.c_str());
}
