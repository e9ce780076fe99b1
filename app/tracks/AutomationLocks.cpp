// Locking the volume slider, the pan slider and the sends of a track to their
// automation. The lock lives on the track and in the engine envelope's custom
// flag, which travels with the envelope into the project file.
#include "AutomationServices.h"
#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "IAutomationLane.h"
#include "IAutomationLaneControls.h"
#include "TrackServices.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/tempo/CTrackEnvelope.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
bool MixerRecording(CPCMMixer* mixer) { return mixer != nullptr && mixer->Recording() != 0; }
bool MixerIdle(CPCMMixer* mixer) { return mixer == nullptr || (mixer->Playing() == 0 && mixer->Recording() == 0); }

void ApplyAutomationNow(CPCMMixer* mixer)
{
    double now = 0.0;
    IAutomationServices* services = AutomationServices();
    if (mixer != nullptr && services != nullptr && services->GetCurrentTime(now))
        mixer->SetAutomationOnAllTracks(now);
}

bool LockedByLane(const TAutomationTarget& target) { return target.type == kAutoVolume || target.type == kAutoPan || target.type == kAutoSend; }
} // namespace

void CTrack::SetVolumeLocked(bool locked, bool /*ignored*/, bool withUndo, bool newSet)
{
    const bool changed = locked != volumeLocked;
    if (withUndo && changed)
        SnapshotState();
    volumeLocked = locked;
    for (IAutomationLane* lane : automationLanes)
    {
        if (lane == nullptr)
            continue;
        IAutomationLaneControls* controls = LaneControls(lane);
        const TAutomationTarget target = lane->GetTarget();
        if (target.type == kAutoVolume)
        {
            if (CTrackEnvelope* envelope = lane->GetEnvelope())
                envelope->SetCustomFlag(locked);
            if (controls != nullptr)
                controls->SetLockMirror(locked);
        }
        if (controls != nullptr && LockedByLane(target) && controls->HasLockButton())
            controls->ShowLockButton(lane->GetEnvelope() != nullptr && lane->GetEnvelope()->GetCustomFlag());
        if (juce::Component* view = lane->GetBodyView())
            view->repaint();
    }
    RefreshVolumeLock(2);
    if (withUndo && changed)
        AddStateUndo(newSet, "UNDO_TrackLockVolume", 0);
}

void CTrack::RefreshVolumeLock(int mode)
{
    CPCMMixer* mixer = GetCurrentMixer();
    const bool recording = mode == 0 ? true : mode == 1 ? false : MixerRecording(mixer);
    IAutomationViewControls* views = AutomationViewControls();
    CTrackEnvelope* envelope = GetVolumeEnvelope();
    if (volumeLocked)
    {
        if (envelope != nullptr && !envelope->HasBeenEdited() && envelope->IsDefault())
        {
            if (views != nullptr && views->HasVolumeSlider(*this))
                views->ShowVolumeOnSlider(*this, GetVolume());
            SetVolume(GetVolume(), false);
            envelope->SetCustomFlag(true);
        }
        else
        {
            const double automated = GetAutomatedVolume();
            const double shown = views != nullptr && views->HasVolumeSlider(*this) ? views->GetVolumeSliderValue(*this)
                                                                                   : automated;
            if (automated != shown && MixerIdle(mixer) && FollowsVolumeAutomation())
            {
                if (views != nullptr)
                    views->ShowVolumeOnSlider(*this, automated);
                ApplyAutomationNow(mixer);
            }
            if (envelope != nullptr)
                envelope->SetCustomFlag(true);
        }
    }
    else
    {
        SetVolume(GetVolume(), false);
        if (envelope != nullptr)
            envelope->SetCustomFlag(false);
    }
    if (views != nullptr && views->HasVolumeSlider(*this))
        views->SetSliderMarks(*this, true, volumeLocked, recording && volumeLocked);
    if (kind == kTrackAudio && IsArmed())
    {
        if (recording)
            StopInputMeter();
        else
            StartInputMeter();
    }
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr && lane->GetTarget().type == kAutoVolume)
            if (IAutomationLaneControls* controls = LaneControls(lane))
                controls->ApplyVolumeLock(volumeLocked, *this);
}

void CTrack::SetPanLocked(bool locked, bool create, bool withUndo, bool newSet)
{
    const bool changed = locked != panLocked;
    if (withUndo && changed)
        SnapshotState();
    panLocked = locked;
    IAutomationViewControls* views = AutomationViewControls();
    CPCMMixer* mixer = GetCurrentMixer();
    if (views != nullptr && views->HasPanSlider(*this))
        views->SetSliderMarks(*this, false, locked, false);
    CTrackEnvelope* envelope = GetAutomationEnvelope({kAutoPan, 0, 0}, create);
    if (envelope != nullptr)
        envelope->SetCustomFlag(locked);
    if (!IsRecordingAutomation(kAutoPan) &&
        (!locked || envelope == nullptr || (!envelope->HasBeenEdited() && envelope->IsDefault())))
    {
        SetPan(GetPan(), false);
    }
    else if (views != nullptr && views->HasPanSlider(*this) && MixerIdle(mixer))
    {
        views->ShowPanOnSlider(*this, GetCurrentPan());
        ApplyAutomationNow(mixer);
    }
    if (withUndo && changed)
        AddStateUndo(newSet, "UNDO_TrackLockPan", 0);
    RefreshPanLock(false);
}

void CTrack::RefreshPanLock(bool apply)
{
    IAutomationViewControls* views = AutomationViewControls();
    CPCMMixer* mixer = GetCurrentMixer();
    if (views != nullptr && views->HasPanSlider(*this))
    {
        const bool recording = MixerRecording(mixer);
        if (panLocked)
        {
            if (recording)
                views->SetSliderMarks(*this, false, true, true);
            else
            {
                CTrackEnvelope* envelope = GetAutomationEnvelope({kAutoPan, 0, 0}, false);
                if (envelope != nullptr && envelope->IsDefault())
                {
                    views->ShowPanOnSlider(*this, GetPan());
                    if (apply)
                        SetPan(GetPan(), false);
                }
                else
                {
                    views->ShowPanOnSlider(*this, GetCurrentPan());
                    if (apply)
                        ApplyAutomationNow(mixer);
                }
            }
        }
        else if (!recording)
        {
            views->ShowPanOnSlider(*this, GetPan());
            if (apply)
                SetPan(GetPan(), false);
        }
    }
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr && lane->GetTarget().type == kAutoPan)
            if (IAutomationLaneControls* controls = LaneControls(lane))
                controls->ApplyPanLock(panLocked, *this);
}

void CTrack::SetSendLocked(bool locked, int laneIndex)
{
    IAutomationLane* sendLane = GetAutomationLane(laneIndex);
    if (sendLane == nullptr)
        return;
    const std::int32_t sendTrackID = sendLane->GetTarget().type == kAutoSend ? sendLane->GetTarget().parameter : -1;
    const TAutomationTarget target{kAutoSend, 0, sendTrackID};
    CTrackEnvelope* existing = GetAutomationEnvelope(target, false);
    if (locked != (existing != nullptr && existing->GetCustomFlag()))
        SnapshotState();
    CTrackEnvelope* envelope = existing != nullptr ? existing : GetAutomationEnvelope(target, true);
    if (envelope != nullptr)
        envelope->SetCustomFlag(locked);
    const bool driven = IsSendLaneRecording(static_cast<std::uint32_t>(sendTrackID)) ||
                        (envelope != nullptr && envelope->GetCustomFlag());
    CPCMMixer* mixer = GetCurrentMixer();

    int handled = 0;
    double stripValue = 0.0;
    for (IAutomationLane* lane : automationLanes)
    {
        IAutomationLaneControls* controls = LaneControls(lane);
        if (lane == nullptr || controls == nullptr || lane->GetTarget().type != kAutoSend ||
            lane->GetTarget().parameter != sendTrackID || !controls->HasKnob())
            continue;
        ++handled;
        if (CTrackEnvelope* shown = lane->GetEnvelope())
            shown->SetCustomFlag(locked);
        controls->SetLockMirror(locked);
        controls->ShowLockButton(locked);
        if (driven)
        {
            if (controls->ShowsHandValue())
            {
                const double level = EngineSendLevel(static_cast<std::uint32_t>(sendTrackID), true);
                controls->ShowKnob(level / 2.0, true);
                stripValue = level / 2.0;
            }
            else
            {
                const double value = GetSendAutomationValue(static_cast<std::uint32_t>(sendTrackID), true);
                controls->ShowKnob(value, false);
                ApplyAutomationNow(mixer);
                stripValue = value;
            }
        }
        else
        {
            stripValue = EngineSendLevel(static_cast<std::uint32_t>(sendTrackID), true) / 2.0;
            controls->ShowKnob(stripValue, true);
        }
    }
    IAutomationViewControls* views = AutomationViewControls();
    if (handled > 0 && views != nullptr && views->HasMixerStrip(*this))
        views->ShowStripSend(*this, static_cast<std::uint32_t>(sendTrackID), stripValue * 2.0);
    RefreshDockPage2();
}

void CTrack::RefreshDockPage2()
{
    if (IAutomationServices* services = AutomationServices())
        services->RefreshDockPage(1);
}

void CPCMAudTrack::SyncAutomationLocks()
{
    if (engineTrack == nullptr)
        return;
    if (CTrackEnvelope* envelope = engineTrack->VolumeAutomationEnvelope())
        if (envelope->GetCustomFlag() != volumeLocked)
            SetVolumeLocked(envelope->GetCustomFlag(), false, false, false);
    if (CTrackEnvelope* envelope = engineTrack->PanAutomationEnvelope())
        if (envelope->GetCustomFlag() != panLocked)
            SetPanLocked(envelope->GetCustomFlag(), false, false, false);
}
