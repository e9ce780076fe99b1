// The notifications an audio-path track handles beyond the track base: its
// header buttons and sliders, mixer-strip send knobs, lane knobs, time
// inserted or removed, effect chain changes and tracks that go away.
#include "CPCMAudTrack.h"

#include "AudioTrackServices.h"
#include "IAutomationLane.h"
#include "TrackNotices.h"
#include "TrackServices.h"

#include "CProject.h"

#include "valuecontrols/CGuiKnob.h"
#include "valuecontrols/ValueDragModels.h"

#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "utilities/CUndoMgr.h"
#include "UndoSets.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The record of a selection request.
struct SelectionRequest
{
    std::int32_t trackNumber;
    std::int32_t zero;
    std::int16_t zero16;
    bool flag;
    std::int32_t laneIndex;
};

bool CtrlHeld()
{
    return juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown();
}
} // namespace

void CPCMAudTrack::NotificationsWanted(Observable* from)
{
    if (from == nullptr)
        return;
    from->RegisterObservations(this, 1008, 1007, 1009, 1001, 1043, 1044, 1098, 1095, 1096, 1112, 1045, 1046, 1101,
                               1099, 1097, 1062, 0x60000001, 1060, 1061, 1202, 1156, -1);
    CTrack::NotificationsWanted(from);
}

void CPCMAudTrack::OnVolumeSlider(int controlID, double value, int phase)
{
    if (phase == 1)
    {
        SnapshotState();
        volumeAtGestureStart = engineTrack != nullptr ? engineTrack->GetVolume() : handVolume;
    }
    if (FollowsVolumeAutomation() || controlID == 151)
    {
        // Recorded also when the set opened is the still empty current one
        // (NewUndoSet then answers false), as on a fresh history.
        const bool record = phase == 3 && !IsVolumeLaneRecording() && value != volumeAtGestureStart;
        if (record)
            NewUndoSet(TrackUndoManager(), "UNDO_EditTrackVol");
        SetVolume(value, false);
        ApplyLinkedVolume(volumeAtGestureStart > 0.0 ? value / volumeAtGestureStart : value + 1000.0, phase, false);
        if (record)
            AddStateUndo(false, nullptr, 0);
    }
}

void CPCMAudTrack::OnPanSlider(double value, int phase)
{
    if (phase == 1)
    {
        SnapshotState();
        panAtGestureStart = engineTrack != nullptr ? engineTrack->GetPan() : handPan;
    }
    if (phase == 3 && !IsPanLaneRecording())
        NewUndoSet(TrackUndoManager(), "UNDO_EditTrackPan");
    SetPan(value, false);
    if (phase == 3)
        AddStateUndo(false, nullptr, 0);
    ApplyLinkedPan(value - panAtGestureStart, phase, false);
}

void CPCMAudTrack::Notify(int message, void* data, Observable* from)
{
    CTrack::Notify(message, data, from);
    auto selectionRequest = [this]() {
        if (selected)
            return;
        SelectionRequest request{trackNumber, 0, 0, false, -1};
        SendNotification(1013, &request);
    };
    IAudioTrackProject* project = AudioTracks().project;
    switch (message)
    {
    case 1001:
    {
        const auto id = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
        if (id == 4 || id == 6 || id == 5 || id == 7)
        {
            const bool solo = id == 4 || id == 6;
            selectionRequest();
            if (IsRecordingAutomationOf(solo ? kAutoSolo : kAutoMute))
            {
                if (solo)
                    UpdateSoloFromAutomation();
                else
                    UpdateMuteFromAutomation();
            }
            else if (!(solo ? HasSoloAutomation() : HasMuteAutomation()) && project != nullptr)
            {
                if (solo)
                    project->SetTracksSoloed(!IsSolo(), groupID);
                else
                    project->SetTracksMuted(!IsMute(), groupID);
            }
        }
        else if (id == 8)
        {
            selectionRequest();
            if (project != nullptr)
                project->UngroupSelectedTracks();
        }
        else if (id == 14)
        {
            selectionRequest();
            if (project != nullptr)
                project->SetSelectedTracksArmed(!IsArmed());
        }
        break;
    }
    case 1003:
    {
        const auto id = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
        if (id == 12)
        {
            if (CtrlHeld())
                CloseEffectDialogs();
            else
                OpenEffectDialogs();
        }
        break;
    }
    case 1007:
        if (auto* notice = static_cast<SliderNotice*>(data))
            OnVolumeSlider(notice->controlID, notice->value, notice->phase);
        selectionRequest();
        break;
    case 1008:
        if (auto* notice = static_cast<SliderNotice*>(data))
            OnPanSlider(notice->value, notice->phase);
        selectionRequest();
        break;
    case 1009:
        if (auto* notice = static_cast<SendKnobNotice*>(data))
            OnSendKnob(notice->phase, notice->knobValue, notice->sendTrack);
        selectionRequest();
        break;
    case 1045:
    case 1046:
        if (auto* notice = static_cast<TimeRangeNotice*>(data))
            OnTimeChanged(message == 1045, notice->start, notice->length);
        break;
    case 1060:
        for (IAutomationLane* lane : automationLanes)
            if (lane != nullptr)
                lane->RefreshViews();
        break;
    case 1061:
        RefreshEffectsChainView();
        break;
    case 1062:
    {
        auto* notice = static_cast<EffectChainChangedNotice*>(data);
        if (notice == nullptr || !(notice->track == this || (notice->track == nullptr && kind == kTrackMaster)))
            break;
        CEffectChain* chain = GetEffectChain();
        if (recordFromEffect && chain != nullptr && chain->GetEffectByID(recordEffectID) != nullptr)
        {
            if (!notice->quiet)
                SnapshotState();
            DisarmTrack();
            recordFromEffect = false;
            recordEffectID = 0;
            if (!notice->quiet)
                AddStateUndo(true, "UNDO_DisarmTrack", 0);
        }
        const int shortfall = RebuildEffectsView();
        // A strip that grew past a header showing effects makes the track taller.
        IAudioTrackProject* project = AudioTracks().project;
        if (!notice->quiet && shortfall > 0 && project != nullptr && project->ShowEffectsOnHeaders())
            if (ITrackList* list = Tracks().trackList)
            {
                const int excess = automationShown ? shortfall * (GetAutomationLaneCount() + 1) : shortfall;
                list->ResizeTrack(trackNumber, GetBodyFrameHeight() + excess + 1, true, false, true, -1);
            }
        break;
    }
    case 1095:
    {
        // The knob's record: its id, its position 0..1, its value and the phase.
        auto* notice = static_cast<TSliderNotification*>(data);
        if (notice == nullptr || notice->controlId < 500000 || notice->controlId > 599999)
            break;
        const int index = FindAutomationLaneIndex(notice->controlId - 500000);
        IAutomationLane* lane = index >= 0 ? GetAutomationLane(index) : nullptr;
        if (lane == nullptr || lane->GetTarget().type != kAutoSend)
            break;
        CTrack* sendTrack = CTrack::FindByTrackID(static_cast<std::uint32_t>(lane->GetTarget().parameter));
        if (sendTrack == nullptr || sendTrack->GetKind() != kTrackSend)
            break;
        SendKnobNotice send{notice->phase, notice->firstValue, sendTrack};
        Notify(1009, &send, from);
        break;
    }
    case 1096:
    {
        // A lane's knob was right-clicked: that lane becomes the one the menu acts on.
        auto* notice = static_cast<TKnobRightClick*>(data);
        const int index = notice != nullptr ? FindAutomationLaneIndex(notice->controlId - 500000) : -1;
        if (index >= 0)
        {
            SelectionRequest request{0, 0, 0, false, index};
            SendNotification(1013, &request);
        }
        break;
    }
    case 1097:
    {
        auto* gone = static_cast<CPCMAudTrack*>(static_cast<CTrack*>(data));
        auto* other = dynamic_cast<CPCMAudTrack*>(static_cast<CTrack*>(data));
        if (gone == nullptr || other == nullptr || other == this)
            break;
        // A track that took its MIDI input from the deleted one keeps no pointer to it.
        if (other == midiInputTrack)
            SetMIDIInput(nullptr, false);
        if (other->engineTrack == nullptr)
            break;
        DetachSidechainSource(GetEffectChain(), 0, other, other->GetTrackID());
        if (kind == kTrackMIDI)
        {
            DetachSidechainSource(GetEffectChainByType(1), 1, other, other->GetTrackID());
            DetachSidechainSource(GetEffectChainByType(2), 2, other, other->GetTrackID());
        }
        break;
    }
    case 1098:
        if (auto* notice = static_cast<SendTrackGoneNotice*>(data))
            OnSendTrackDeleted(notice->sendTrack, notice->withLaneCleanup);
        break;
    case 1099:
    {
        auto* notice = static_cast<SubMixGoneNotice*>(data);
        auto* subMix = notice != nullptr ? dynamic_cast<CPCMAudTrack*>(notice->subMixTrack) : nullptr;
        if (subMix != nullptr && notice->applies && engineTrack != nullptr &&
            engineTrack->GetDestination() == subMix->engineTrack)
            SendDestinationToMaster(subMix, notice->makeUndo, false, true);
        break;
    }
    case 1101:
    {
        auto* notice = static_cast<OutputGoneNotice*>(data);
        auto* output = notice != nullptr ? dynamic_cast<CPCMAudTrack*>(notice->outputTrack) : nullptr;
        if (output != nullptr && engineTrack != nullptr && engineTrack->GetDestination() == output->engineTrack)
            SendDestinationToMaster(output, notice->makeUndo, false, false);
        break;
    }
    case 1112:
    {
        auto* swap = static_cast<EffectSwapInfo*>(data);
        if (swap == nullptr || swap->chain != GetEffectChain())
            break;
        for (IAutomationLane* lane : automationLanes)
        {
            if (lane == nullptr || lane->GetTarget().type != kAutoEffect)
                continue;
            TAutomationTarget target = lane->GetTarget();
            if (target.effectIndex == swap->first)
                target.effectIndex = swap->second;
            else if (target.effectIndex == swap->second)
                target.effectIndex = swap->first;
            lane->SetTarget(target);
        }
        break;
    }
    case 1156:
        controlSurfaceChannelCache.clear();
        break;
    case 1202:
        if (pendingRearm)
        {
            pendingRearm = false;
            ArmTrackFromEffect(recordEffectID, pendingRearmChannels, true);
        }
        break;
    default:
        break;
    }
}
