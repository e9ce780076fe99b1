// The choices of the audio track's arm menu: channel buttons, device and
// effect entries, the input level slider, record modes and performance-panel
// arming. Every input change is one undo step named "UNDO_ChangedTrackDevice".
#include "CAudioTrack.h"

#include "AudioArmInputs.h"

#include "AudioTrackServices.h"
#include "valuecontrols/CSlidevil.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CMyArrayList.h"

namespace
{
constexpr int kStereoButton = 22034;
constexpr int kLeftButton = 22035;
constexpr int kRightButton = 22036;
constexpr int kLevelSlider = 22033;
constexpr int kFirstDevice = 28000;
constexpr int kFirstEffect = 29001;
} // namespace

void CAudioTrack::StoreInputWithoutArming(int device, int channel)
{
    IAudioArmInputs* inputs = AudioArm().inputs;
    inputDevice = device;
    inputChannel = channel;
    if (inputs != nullptr)
        inputDriverType = inputs->GetDriverType();
    if (engineTrack == nullptr || engineTrack->IsMidiTrack())
        return;
    if (engineTrack->IsMonitoring() != 0 || engineTrack->IsPrimed() != 0 || engineTrack->IsArmed() != 0)
    {
        if (CPCMMixer* mixer = GetCurrentMixer())
        {
            mixer->Lock();
            engineTrack->SetArmed(engineTrack->IsArmed(), device, channel);
            mixer->Unlock();
        }
        if (inputs != nullptr)
            inputs->OpenArmedTracks(AudioArm().preferences);
    }
}

bool CAudioTrack::ProcessArmMenuItem(int id, double value)
{
    Log("CAudioTrack::ProcessArmMenu - enter");
    const bool armed = engineTrack != nullptr && engineTrack->IsArmed() != 0;
    bool handled = false;
    if (id == 19032)
    {
        SetArmedForPerformance(!armedForPerformance, true);
        handled = true;
    }
    else if (id >= 14059 && id <= 14061)
        handled = SetRecordModeForSelectedTracks(id);
    else if (id == kLevelSlider)
    {
        SetRecordingInputLevel(value * 0.01, false);
        if (armed && volumeSlider != nullptr)
            volumeSlider->SetInputLevelMode(false, value * 0.01);
        handled = true;
    }
    else if (id >= kStereoButton && id <= kRightButton)
    {
        const int channel = id == kStereoButton ? 2 : id == kLeftButton ? 0 : 1;
        if (channel == inputChannel && inputDevice >= 0)
            return false;
        SaveUndoState();
        if (recordFromEffect)
        {
            if (ArmForEffect(recordEffectID, channel, true))
                AddUndo(true, "UNDO_ChangedTrackDevice", false);
        }
        else
        {
            int device = -1;
            int resolvedChannel = 2;
            if (!ResolveInput(device, resolvedChannel))
                return false;
            if (armed)
                ArmTrack(device, channel);
            else
                StoreInputWithoutArming(device, channel);
            AddUndo(true, "UNDO_ChangedTrackDevice", false);
        }
        handled = true;
    }
    else if (id >= kFirstEffect && id <= 30000)
    {
        CPCMMixer* mixer = GetCurrentMixer();
        std::int32_t effectID = 0;
        if (mixer != nullptr && engineTrack != nullptr)
        {
            CMyArrayList list = mixer->GetEffectListForRecording(engineTrack);
            const int index = id - kFirstEffect;
            if (index < list.NumNodes())
                if (auto* effect = static_cast<CAudioEffect*>(list.FastIndex(index)))
                    effectID = effect->ID();
        }
        SaveUndoState();
        if (armed)
        {
            if (ArmForEffect(effectID, inputChannel, true))
                AddUndo(true, "UNDO_ChangedTrackDevice", false);
        }
        else
        {
            recordFromEffect = true;
            recordEffectID = effectID;
            AddUndo(true, "UNDO_ChangedTrackDevice", false);
        }
        handled = true;
    }
    else if (id >= kFirstDevice && id < kFirstDevice + 1000)
    {
        const int device = id - kFirstDevice;
        SaveUndoState();
        if (armed)
            ArmTrack(device, inputChannel);
        else
        {
            recordFromEffect = false;
            StoreInputWithoutArming(device, inputChannel);
        }
        AddUndo(true, "UNDO_ChangedTrackDevice", false);
        handled = true;
    }
    Log("CAudioTrack::ProcessArmMenu - exit");
    return handled;
}

bool CAudioTrack::OnArmMenuCommand(int commandID)
{
    return ProcessArmMenuItem(commandID, 0.0) || CPCMAudTrack::OnArmMenuCommand(commandID);
}
