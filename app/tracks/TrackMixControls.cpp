// Volume, pan, mute and solo of an audio-path track: the engine is written,
// the hand-set value kept, the controls and the mixer strip kept in step,
// observers told and undo recorded. Mute and solo may be set from other
// threads: the engine changes at once, the rest is posted to the message
// thread by track id (never by address).
#include "CPCMAudTrack.h"

#include "AudioTrackServices.h"
#include "IAutomationLane.h"
#include "TrackServices.h"

#include "CProject.h"
#include "UndoSets.h"

#include "controls/GuiButton.h"
#include "valuecontrols/CPanSlider.h"
#include "valuecontrols/CSlidevil.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>

namespace
{
bool OnMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

void SendToProject(int message, void* data)
{
    if (CProject* project = Tracks().project)
        project->SendNotification(message, data);
}

} // namespace

bool CPCMAudTrack::IsRecordingAutomationOf(int type) const
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || mixer->Playing() == 0)
        return false;
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr && lane->IsArmed() && lane->GetTarget().type == type)
            return true;
    return false;
}

bool CPCMAudTrack::IsVolumeLaneRecording() const
{
    return IsRecordingAutomationOf(kAutoVolume);
}

bool CPCMAudTrack::IsPanLaneRecording() const
{
    return IsRecordingAutomationOf(kAutoPan);
}

CTrackEnvelope* CPCMAudTrack::GetVolumeEnvelope()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr && engineTrack != nullptr ? mixer->GetVolumeAutomation(engineTrack) : nullptr;
}

CTrackEnvelope* CPCMAudTrack::GetPanEnvelope()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr && engineTrack != nullptr ? mixer->GetPanAutomation(engineTrack) : nullptr;
}

// ---- volume ----

void CPCMAudTrack::SetVolume(double volume, bool withUndo)
{
    if (!OnMessageThread())
    {
        PostToMessageThread(trackID, [volume, withUndo](CPCMAudTrack& track) { track.SetVolume(volume, withUndo); });
        return;
    }
    const double v = std::clamp(volume, 0.0, 2.0);
    const bool byHand = !IsVolumeLaneRecording();
    if (v == handVolume && byHand)
        return;
    if (withUndo)
        SnapshotState();
    if (byHand)
        handVolume = v;
    if (engineTrack != nullptr)
    {
        engineTrack->SetVolume(v);
        RefreshVolumeDisplay(false);
        if (byHand)
            ShowValueInLanes({kAutoVolume, 0, 0}, v);
    }
    if (withUndo)
        AddStateUndo(true, "UNDO_EditTrackVol", 0);
}

void CPCMAudTrack::SetVolumeFromSlider(double volume)
{
    const double v = std::clamp(volume, 0.0, 2.0);
    if (engineTrack != nullptr && v == engineTrack->GetVolume())
        return;
    const bool byHand = !IsVolumeLaneRecording();
    if (volumeLocked && byHand)
        return;
    CUndoMgr& undo = TrackUndoManager();
    const bool first = !volumeEditMerge.Continues(undo.CurrentUndoID(), GestureStamp(), 0);
    const double before = handVolume;
    if (first)
        SnapshotState();
    if (byHand)
        handVolume = v;
    if (engineTrack == nullptr)
        return;
    // The start of the drag: the volume before its first step.
    if (first)
        volumeAtGestureStart = before;
    engineTrack->SetVolume(v);
    RefreshVolumeDisplay(false);
    if (byHand)
        ShowValueInLanes({kAutoVolume, 0, 0}, v);
    if (first)
        AddMergedStateUndo("UNDO_EditTrackVol", volumeEditMerge, 0);
    else
        UpdateTrackUndo(volumeEditMerge.undoSet, volumeEditMerge.recordID);
    if (selected)
        ApplyLinkedVolume(volumeAtGestureStart > 0.0 ? v / volumeAtGestureStart : v + 1000.0, first ? 1 : 2, true);
}

// ---- pan ----

void CPCMAudTrack::SetPan(double pan, bool withUndo)
{
    if (!OnMessageThread())
    {
        PostToMessageThread(trackID, [pan, withUndo](CPCMAudTrack& track) { track.SetPan(pan, withUndo); });
        return;
    }
    const double p = std::clamp(pan, -1.0, 1.0);
    const bool byHand = !IsPanLaneRecording();
    if (withUndo)
        SnapshotState();
    if (byHand)
        handPan = p;
    if (engineTrack != nullptr)
    {
        engineTrack->SetPan(p);
        RefreshPanDisplay(false);
        if (byHand)
            ShowValueInLanes({kAutoPan, 0, 0}, p);
    }
    if (withUndo)
        AddStateUndo(true, "UNDO_EditTrackPan", 0);
}

void CPCMAudTrack::SetPanFromSlider(double pan)
{
    const bool byHand = !IsPanLaneRecording();
    if (panLocked && byHand)
        return;
    CUndoMgr& undo = TrackUndoManager();
    const bool first = !panEditMerge.Continues(undo.CurrentUndoID(), GestureStamp(), 0);
    const double before = handPan;
    if (first)
        SnapshotState();
    if (byHand)
        handPan = pan;
    if (engineTrack == nullptr)
        return;
    if (first)
        panAtGestureStart = before;
    engineTrack->SetPan(pan);
    RefreshPanDisplay(false);
    if (byHand)
        ShowValueInLanes({kAutoPan, 0, 0}, pan);
    if (first)
        AddMergedStateUndo("UNDO_EditTrackPan", panEditMerge, 0);
    else
        UpdateTrackUndo(panEditMerge.undoSet, panEditMerge.recordID);
    if (selected)
        ApplyLinkedPan(pan - panAtGestureStart, first ? 1 : 2, true);
}

// ---- solo and mute ----

void CPCMAudTrack::ToggleSolo(bool withUndo)
{
    if (engineTrack == nullptr || HasSoloAutomation())
        return;
    const bool on = !EngineSoloed();
    ShowValueInLanes({kAutoSolo, 0, 0}, on ? 1.0 : 0.0);
    SetSolo(on, true, withUndo);
}

void CPCMAudTrack::ToggleMute(bool withUndo)
{
    if (engineTrack == nullptr || HasMuteAutomation())
        return;
    const bool muted = EngineMuted();
    if (withUndo)
        SnapshotState();
    ShowValueInLanes({kAutoMute, 0, 0}, muted ? 0.0 : 1.0);
    SetMute(!muted);
    if (withUndo)
        AddStateUndo(false, nullptr, 0);
}

void CPCMAudTrack::SetSolo(bool on, bool followParent, bool withUndo)
{
    if (engineTrack == nullptr || EngineSoloed() == on)
        return;
    if (!OnMessageThread())
    {
        // The engine changes now; the undo record and the views on the message thread.
        engineTrack->SetIsSolo(on ? 1 : 0, 1);
        PostToMessageThread(trackID, [on, followParent, withUndo](CPCMAudTrack& track) {
            if (withUndo)
            {
                TrackSettings after;
                track.CaptureSettings(after);
                TrackSettings before = after;
                before.soloed = !on;
                TrackUndoManager().AddUndoNode(new CAudioTrackStateUndo(track.trackID, before, after));
            }
            track.ShowSoloState(on, false);
            if (followParent)
                track.FollowSoloToParent(on, withUndo);
        });
        return;
    }
    if (withUndo)
    {
        SnapshotState();
        engineTrack->SetIsSolo(on ? 1 : 0, 1);
        AddStateUndo(false, nullptr, 0);
    }
    else
        engineTrack->SetIsSolo(on ? 1 : 0, 1);
    ShowSoloState(on, false);
    if (followParent)
        FollowSoloToParent(on, withUndo);
}

void CPCMAudTrack::FollowSoloToParent(bool on, bool withUndo)
{
    IAudioTrackProject* project = AudioTracks().project;
    if (project == nullptr || !project->SoloParentTracks())
        return;
    CTrack* parentTrack = GetParentTrack(this);
    auto* parent = dynamic_cast<CPCMAudTrack*>(parentTrack);
    if (parent == nullptr)
        return;
    ITrackList* list = Tracks().trackList;
    if (list != nullptr && GetChildTrackCount(parentTrack) > 1)
        for (int i = 0; i < list->GetTrackCount(); ++i)
        {
            auto* sibling = dynamic_cast<CPCMAudTrack*>(list->GetTrack(i));
            if (sibling != nullptr && sibling != this && GetParentTrack(sibling) == parentTrack &&
                sibling->EngineSoloed())
                return;
        }
    parent->SetSolo(on, true, withUndo);
}

void CPCMAudTrack::SetMute(bool on)
{
    if (engineTrack == nullptr)
        return;
    engineTrack->SetIsMute(on ? 1 : 0, 1);
    if (OnMessageThread())
        ShowMuteState(on, false);
    else
        PostToMessageThread(trackID, [on](CPCMAudTrack& track) { track.ShowMuteState(on, false); });
}

void CPCMAudTrack::ShowStateButtons()
{
    const bool soloed = EngineSoloed();
    const bool muted = EngineMuted();
    if (soloButton != nullptr)
        soloButton->LoadSkin(soloed ? "soloac" : "solo");
    if (miniSoloButton != nullptr)
        miniSoloButton->LoadSkin(soloed ? "mini-ms-but-pushed" : "mini-ms-but");
    if (muteButton != nullptr)
        muteButton->LoadSkin(muted ? "mutedac" : "mute");
    if (miniMuteButton != nullptr)
        miniMuteButton->LoadSkin(muted ? "mini-ms-but-pushed" : "mini-ms-but");
}

void CPCMAudTrack::ShowMuteState(bool muted, bool fromUser)
{
    if (muteButton != nullptr)
        muteButton->LoadSkin(muted ? "mutedac" : "mute");
    if (miniMuteButton != nullptr)
        miniMuteButton->LoadSkin(muted ? "mini-ms-but-pushed" : "mini-ms-but");
    if (mixerStrip != nullptr)
        mixerStrip->ShowMute(muted);
    UpdateColors(false);
    if (CanHaveChildren())
        if (ITrackList* list = Tracks().trackList)
            for (int i = 0; i < list->GetTrackCount(); ++i)
                if (CTrack* child = list->GetTrack(i); child != nullptr && GetParentTrack(child) == this)
                    child->UpdateColors(false);
    if (mixerStrip != nullptr)
        mixerStrip->Refresh();
    TrackFlagNotice notice{trackNumber, muted};
    SendToProject(fromUser ? 1145 : 1140, &notice);
}

void CPCMAudTrack::ShowSoloState(bool soloed, bool fromUser)
{
    if (soloButton != nullptr)
        soloButton->LoadSkin(soloed ? "soloac" : "solo");
    if (miniSoloButton != nullptr)
        miniSoloButton->LoadSkin(soloed ? "mini-ms-but-pushed" : "mini-ms-but");
    if (mixerStrip != nullptr)
        mixerStrip->ShowSolo(soloed);
    SendNotification(EngineSoloed() ? 0x402 : 0x403, reinterpret_cast<void*>(static_cast<std::intptr_t>(trackNumber)));
    TrackFlagNotice notice{trackNumber, soloed};
    SendToProject(fromUser ? 1146 : 1141, &notice);
}

// ---- displays ----

void CPCMAudTrack::RefreshVolumeDisplay(bool fromUser)
{
    CPCMMixer* mixer = GetCurrentMixer();
    double volume = 1.0;
    if (engineTrack != nullptr)
        volume = engineTrack->GetVolume();
    else if (mixer != nullptr)
        volume = mixer->GetOutputVolume();
    if (volumeSlider != nullptr)
        static_cast<CSlidevil*>(volumeSlider)->SetValue(volume);
    if (mixerStrip != nullptr)
        mixerStrip->ShowVolume(volume);
    TrackVolumeNotice notice{trackNumber, volume, GetVolumeSliderPosition()};
    SendToProject(fromUser ? 1142 : 1137, &notice);
    if (fromUser && engineTrack == nullptr)
    {
        TrackMasterVolumeNotice master{volume, notice.sliderPosition, {}};
        SendToProject(1136, &master);
    }
}

void CPCMAudTrack::RefreshPanDisplay(bool fromUser)
{
    double shown = GetPan();
    CTrackEnvelope* envelope = GetPanEnvelope();
    if (engineTrack != nullptr &&
        (IsPanLaneRecording() || (panLocked && envelope != nullptr && (envelope->GetCustomFlag() || !envelope->IsDefault()))))
        shown = engineTrack->GetPan();
    if (panSlider != nullptr)
    {
        panSlider->Values().pan = shown;
        panSlider->repaint();
    }
    if (mixerStrip != nullptr)
        mixerStrip->ShowPan(shown);
    TrackPanNotice notice{trackNumber, shown};
    SendToProject(fromUser ? 1143 : 1138, &notice);
}

void CPCMAudTrack::RefreshMuteDisplay(bool fromUser)
{
    ShowMuteState(EngineMuted(), fromUser);
}

void CPCMAudTrack::RefreshSoloDisplay(bool fromUser)
{
    ShowSoloState(EngineSoloed(), fromUser);
}
