// Playing a clip from its play button and launching it from a performance
// slot: the launch settings, the play button's look, play and stop, the
// live-performance feedback and the play position.
#include "CClip.h"
#include "ClipServices.h"
#include "ClipViewServices.h"
#include "CTrack.h"
#include "TrackServices.h"
#include "UndoSets.h"

#include "controls/GuiButton.h"
#include "text/GuiUtilities.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>

namespace
{
constexpr int kLaunchSnapCounts[] = {0, 0, 1, 2, 4, 8, 12, 16, 32, 64};
constexpr int kFlashImageState = 3;
constexpr int kFlashPeriodMs = 500;
constexpr unsigned kMessageBoxExclamation = 0x30;
}

int CClip::GetLaunchSnapCount(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kLaunchSnapCounts)))
        return 0;
    return kLaunchSnapCounts[index];
}

void CClip::SetTriggerMode(std::int32_t mode, bool withUndo)
{
    if (mode == triggerMode)
        return;
    if (withUndo)
        SaveUndoState();
    triggerMode = mode;
    if (withUndo)
        AddUndo(false, nullptr, false);
}

void CClip::SetSnap(std::int32_t interval, bool useGlobal, bool withUndo)
{
    if (useGlobal == useGlobalSnap && (useGlobal || interval == snapInterval))
        return;
    if (withUndo)
        SaveUndoState();
    snapInterval = interval;
    useGlobalSnap = useGlobal;
    if (withUndo)
        AddUndo(false, nullptr, false);
}

void CClip::SetControlMode(std::int32_t mode, bool withUndo)
{
    if (mode == controlMode)
        return;
    if (withUndo)
        SaveUndoState();
    controlMode = mode;
    if (withUndo)
        AddUndo(false, nullptr, false);
}

void CClip::SetPlayOnce(bool value, bool withUndo)
{
    if (loop == !value)
        return;
    if (withUndo)
        SaveUndoState();
    loop = !value;
    if (withUndo)
        AddUndo(false, nullptr, false);
}

int CClip::GetEffectiveSnap() const
{
    if (useGlobalSnap)
        return ClipViews().live != nullptr ? ClipViews().live->GetGlobalLaunchSnap() : 0;
    return snapInterval;
}

void CClip::SetPlayButtonImage(const char* imageName)
{
    playButtonImage = imageName != nullptr ? imageName : "";
    if (playButton != nullptr && imageName != nullptr)
        playButton->SetSkinName(imageName);
}

namespace
{
void SetPlayTooltip(GuiButton* button, const char* key)
{
    if (button == nullptr)
        return;
    char text[256] = {};
    button->LoadTooltipByKey(key, text, sizeof(text));
}

void SetFlashing(GuiButton* button, bool on)
{
    if (button != nullptr)
        button->SetFlashing(on, kFlashImageState, kFlashPeriodMs, 0);
}
}

bool CClip::Play(bool forceGlobalSnap, bool select, double position)
{
    if (!HasPlayButton())
        return true;
    IClipLiveManager* live = ClipViews().live;
    if (slot == nullptr)
    {
        SetPlayButtonImage("clipStop");
        SetPlayTooltip(playButton, "Clip_TT_Stop");
        Invalidate();
    }
    else
    {
        if (track == nullptr || track->IsFrozen())
        {
            ShowMessageBoxByKey("Clip_Cant_Play_On_Frozen_Track_Body", "Clip_Cant_Play_On_Frozen_Track_Title",
                                kMessageBoxExclamation, GetMainWindowHandle());
            return false;
        }
        CClip* slotClip = slot->GetClip();
        const bool busy = live != nullptr && slotClip != nullptr
                          && (live->IsSlotQueued(*slot) || live->IsSoundPlaying(*slotClip));
        if (busy && triggerMode == 1)
            return true;
        SetPlayButtonImage("pp-active-play");
        Invalidate();
        int snap = live != nullptr ? live->GetGlobalLaunchSnap() : 0;
        if (!forceGlobalSnap && !useGlobalSnap)
            snap = snapInterval;
        if (live == nullptr || live->IsSlotRecording(*slot) || live->IsSlotRecordingQueued(*slot))
            return false;
        bool launched = false;
        if (slotClip != nullptr && (slotClip->triggerMode != 1 || !live->IsSoundPlaying(*slotClip)))
        {
            launched = live->QueueSound(*slotClip, snap, slotClip->triggerMode == 2, position);
            if (launched)
                live->SlotLaunched(*slot);
        }
        if (!launched)
            return false;
        playButtonFlashing = true;
        SetFlashing(playButton, true);
    }
    if (Clips().transport != nullptr && !Clips().transport->HoldsPlayingClip(this))
        Clips().transport->AddPlayingClip(this);
    if (select && ClipViews().project != nullptr)
        ClipViews().project->SelectClipAlone(*this, false);
    return true;
}

bool CClip::Stop(bool /*forceGlobalSnap*/, bool immediately, double /*position*/)
{
    IClipLiveManager* live = ClipViews().live;
    if (HasPlayButton())
    {
        if (slot == nullptr)
        {
            playCursorX = -1;
            if (Clips().transport != nullptr)
                Clips().transport->RemovePlayingClip(this);
            SetPlayButtonImage("clipPlay");
            SetPlayTooltip(playButton, "Clip_TT_Play");
            Invalidate();
        }
        if (playButtonFlashing)
        {
            playButtonFlashing = false;
            SetFlashing(playButton, false);
        }
    }
    if (slot == nullptr || live == nullptr)
        return true;
    CClip* slotClip = slot->GetClip();
    if (slotClip != nullptr && (live->IsSlotQueued(*slot) || live->IsSoundPlaying(*slotClip)))
    {
        const int snap = useGlobalSnap ? live->GetGlobalLaunchSnap() : snapInterval;
        live->StopClip(*slotClip, immediately ? 0 : snap);
        if (immediately)
            OnLaunchStopped();
        return true;
    }
    const bool queuedRecording = live->IsSlotRecordingQueued(*slot);
    if (live->IsSlotRecording(*slot) || queuedRecording)
    {
        const int snap = immediately || queuedRecording ? 0 : (useGlobalSnap ? live->GetGlobalLaunchSnap() : snapInterval);
        live->StopSlotRecording(*slot, snap);
        if (immediately)
            OnLaunchStopped();
    }
    return true;
}

void CClip::OnLaunchStarted()
{
    if (controlMode == 2)
    {
        SetPlayButtonImage("clipStop");
        SetPlayTooltip(playButton, "Clip_TT_Stop");
    }
    else
        SetPlayTooltip(playButton, "Clip_TT_Play");
    playButtonFlashing = false;
    SetFlashing(playButton, false);
    UpdateColours();
}

void CClip::OnLaunchStopped()
{
    SetPlayButtonImage("pp-play");
    SetPlayTooltip(playButton, "Clip_TT_Play");
    playButtonFlashing = false;
    SetFlashing(playButton, false);
    if (Clips().transport != nullptr)
        Clips().transport->RemovePlayingClip(this);
    Invalidate();
    playCursorX = -1;
    UpdateColours();
}

void CClip::ResetPlayButton()
{
    playButtonFlashing = false;
    SetFlashing(playButton, false);
    SetPlayTooltip(playButton, "Clip_TT_Play");
    UpdateColours();
}

double CClip::GetPlayPosition()
{
    if (slot != nullptr && ClipViews().live != nullptr)
        return ClipViews().live->GetPlayPosition(*this);
    if (!IsPlaying() || Clips().transport == nullptr)
        return 0.0;
    const double real = Clips().transport->GetRealPlayPosition();
    double fraction = 0.0;
    if (GetObeyTempoMap())
    {
        const double length = GetLength();
        fraction = length > 0.0 ? (real - GetAbsoluteOffset(false)) / length : 0.0;
    }
    else
    {
        CPCMMixer* mixer = GetCurrentMixer();
        TempoMap* map = mixer != nullptr ? mixer->GetTempoMap() : nullptr;
        const double adjusted = map != nullptr ? map->GetTempoAdjustedTime(real) : real;
        const double length = GetTempoAdjustedLength();
        fraction = length > 0.0 ? (adjusted - GetTempoAdjustedStart()) / length : 0.0;
    }
    return std::clamp(fraction, 0.0, 1.0);
}

void CClip::SetPlayStartPosition(double position)
{
    playStartPosition = position;
    if (playStartPosition < GetLoopStart())
        playStartPosition = GetLoopStart();
    else if (playStartPosition > GetLoopEnd())
        playStartPosition = GetLoopEnd();
}

void CClip::HandlePlayButton(bool press)
{
    IClipLiveManager* live = ClipViews().live;
    IClipEditProject* project = ClipViews().project;
    if (press)
    {
        if (slot == nullptr)
            return;
        if (controlMode == 2)
        {
            const bool running = live != nullptr && (live->IsSoundPlaying(*this) || live->IsSlotQueued(*slot));
            if (running)
                Stop(false, false, 0.0);
            else
                Play(false, true, 0.0);
        }
        else
            Play(false, true, 0.0);
        return;
    }
    if (slot == nullptr)
    {
        const bool soloed = live != nullptr && live->IsSoloPlayingClipSound(*this);
        if (soloed && IsPlaying() && IsPreviewPlaying() != IsPlaying())
            Stop(false, false, 0.0);
        else
            Play(false, true, 0.0);
    }
    else if (controlMode == 1)
        Stop(false, false, 0.0);
    else
        return;
    if (project != nullptr)
        project->SelectClipAlone(*this, true);
}

// The launch-settings commands 19000 to 19021 on the selected clips.
bool ApplyLaunchCommand(CClip& clicked, int command, const std::vector<CClip*>& clips)
{
    const char* undoKey = nullptr;
    if (command == 19000)
        undoKey = "UNDO_PerfSnap";
    else if (command == 19001)
        undoKey = "UNDO_PerfSnapOff";
    else if (command >= 19002 && command <= 19014)
        undoKey = "UNDO_PerfSnapInterval";
    else if (command >= 19015 && command <= 19017)
        undoKey = "UNDO_PerfTriggerMode";
    else if (command == 19018)
        undoKey = clicked.loop ? "UNDO_SetPlayOnce" : "UNDO_UnsetPlayOnce";
    else if (command >= 19019 && command <= 19021)
        undoKey = "UNDO_PerfClipsControlMode";
    else
        return false;
    NewUndoSet(TrackUndoManager(), undoKey);
    const bool useGlobal = !clicked.useGlobalSnap;
    const std::int32_t interval = clicked.snapInterval;
    const bool playOnce = clicked.loop;
    for (CClip* clip : clips)
    {
        if (clip == nullptr)
            continue;
        if (command == 19000)
            clip->SetSnap(interval, useGlobal, true);
        else if (command == 19001)
            clip->SetSnap(0, false, true);
        else if (command <= 19014)
            clip->SetSnap(command - 18998, false, true);
        else if (command <= 19017)
            clip->SetTriggerMode(command - 19015, true);
        else if (command == 19018)
            clip->SetPlayOnce(playOnce, true);
        else
            clip->SetControlMode(command - 19019, true);
    }
    if (ClipViews().project != nullptr)
        ClipViews().project->RefreshViews();
    return true;
}
