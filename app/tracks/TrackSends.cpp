// Sends and the output destination of an audio-path track: levels, tap
// points, their displays and undo records, and what happens when a send,
// sub-mix or output track goes away.
#include "CPCMAudTrack.h"

#include "AudioTrackServices.h"
#include "IAutomationLane.h"
#include "TrackRoutingUndo.h"
#include "TrackServices.h"

#include "CProject.h"
#include "UndoSets.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/FXSend.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
CPCMTrack* EngineOf(CTrack* track)
{
    auto* audio = dynamic_cast<CPCMAudTrack*>(track);
    return audio != nullptr ? audio->GetEngineTrack() : nullptr;
}

int SendNumberOf(CTrack* sendTrack)
{
    auto* audio = dynamic_cast<CPCMAudTrack*>(sendTrack);
    return audio != nullptr ? audio->GetSendNumber() : -1;
}

// The level is read by the mixing threads: one atomic store.
void StoreSendLevel(FXSend* send, double level)
{
    std::atomic_ref<double>(send->level).store(level, std::memory_order_relaxed);
}

double LoadSendLevel(const FXSend* send)
{
    return std::atomic_ref<double>(const_cast<FXSend*>(send)->level).load(std::memory_order_relaxed);
}


const char* TapPointUndoKey(int tap)
{
    switch (tap)
    {
    case kSendDry:
        return "UNDO_SendDry";
    case kSendWet:
        return "UNDO_SendWet";
    default:
        return "UNDO_SendPost";
    }
}
} // namespace

int GetSendTapPoint(CPCMTrack* source, CPCMTrack* sendEngineTrack)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || source == nullptr || sendEngineTrack == nullptr)
        return kSendNone;
    return static_cast<int>(mixer->GetSendAutomationReaderType(source, sendEngineTrack));
}

FXSend* CPCMAudTrack::GetSend(CTrack* sendTrack, bool create) const
{
    CPCMMixer* mixer = GetCurrentMixer();
    CPCMTrack* bus = EngineOf(sendTrack);
    if (mixer == nullptr || engineTrack == nullptr || bus == nullptr)
        return nullptr;
    FXSend* send = mixer->GetSendInfo(engineTrack, bus);
    if (send == nullptr && create)
        send = mixer->CreateSendInfo(engineTrack, bus, kReaderPostFader);
    return send;
}

double CPCMAudTrack::GetSendLevel(CTrack* sendTrack) const
{
    const FXSend* send = GetSend(sendTrack, false);
    return send != nullptr ? LoadSendLevel(send) : 0.0;
}

void CPCMAudTrack::SetSendLevel(double level, bool withUndo, CTrack* sendTrack)
{
    IAudioTrackProject* project = AudioTracks().project;
    if (sendTrack == nullptr)
    {
        const std::vector<CTrack*> sends = project != nullptr ? project->GetSendTracks() : std::vector<CTrack*>();
        if (sends.empty())
            return;
        sendTrack = sends.front();
    }
    FXSend* send = GetSend(sendTrack, true);
    if (send == nullptr)
        return;
    StoreSendLevel(send, level);
    if (withUndo)
    {
        const int tap = GetSendTapPoint(engineTrack, EngineOf(sendTrack));
        TrackUndoManager().AddUndoNode(new CTrackSendUndo(this, sendTrack, sendLevelAtDragStart, tap, level, tap));
    }
    RefreshSendDisplay(sendTrack, false);
}

void CPCMAudTrack::OnSendKnob(int phase, double knobValue, CTrack* sendTrack)
{
    if (sendTrack == nullptr)
        return;
    FXSend* send = GetSend(sendTrack, true);
    if (send == nullptr)
        return;
    if (phase == 1)
        sendLevelAtGestureStart = LoadSendLevel(send);
    const double level = 2.0 * knobValue;
    StoreSendLevel(send, level);
    if (phase == 3 && level != sendLevelAtGestureStart)
    {
        const int tap = GetSendTapPoint(engineTrack, EngineOf(sendTrack));
        CPCMMixer* mixer = GetCurrentMixer();
        CUndoMgr& undo = TrackUndoManager();
        if (mixer == nullptr || mixer->Recording() == 0)
            NewUndoSet(undo, "UNDO_SendVol");
        undo.AddUndoNode(new CTrackSendUndo(this, sendTrack, sendLevelAtGestureStart, tap, level, tap));
    }
    RefreshSendDisplay(sendTrack, false);
    ApplyLinkedSendLevel(level - sendLevelAtGestureStart, phase, false, sendTrack);
}

void CPCMAudTrack::SetSendLevelFromSlider(int position, double level)
{
    IAudioTrackProject* project = AudioTracks().project;
    const std::vector<CTrack*> sends = project != nullptr ? project->GetSendTracks() : std::vector<CTrack*>();
    if (position < 0 || position >= static_cast<int>(sends.size()) || sends[static_cast<size_t>(position)] == nullptr)
        return;
    CTrack* sendTrack = sends[static_cast<size_t>(position)];
    FXSend* send = GetSend(sendTrack, true);
    if (send == nullptr)
        return;
    CUndoMgr& undo = TrackUndoManager();
    const auto sendID = static_cast<std::int32_t>(sendTrack->GetTrackID());
    int phase = 1;
    if (sendEditMerge.Continues(undo.CurrentUndoID(), GestureStamp(), sendID))
    {
        StoreSendLevel(send, level);
        if (auto* record = dynamic_cast<CTrackSendUndo*>(undo.GetUndoNodeByID(sendEditMerge.recordID)))
            record->SetNewLevel(level);
        phase = 2;
    }
    else
    {
        const double old = LoadSendLevel(send);
        sendLevelAtGestureStart = old;
        StoreSendLevel(send, level);
        if (level != old)
        {
            NewUndoSet(undo, "UNDO_SendVol");
            const int tap = GetSendTapPoint(engineTrack, EngineOf(sendTrack));
            undo.AddUndoNode(new CTrackSendUndo(this, sendTrack, old, tap, level, tap));
            sendEditMerge.undoSet = undo.CurrentUndoID();
            sendEditMerge.gestureStamp = GestureStamp();
            sendEditMerge.recordID = undo.LastUndoNodeID();
            sendEditMerge.index = sendID;
        }
    }
    RefreshSendDisplay(sendTrack, false);
    if (selected)
        ApplyLinkedSendLevel(level - sendLevelAtGestureStart, phase, true, sendTrack);
}

void CPCMAudTrack::RefreshSendDisplay(CTrack* sendTrack, bool fromUser)
{
    FXSend* send = GetSend(sendTrack, false);
    if (send == nullptr)
        return;
    double shown = LoadSendLevel(send);
    const std::int32_t sendID = static_cast<std::int32_t>(sendTrack->GetTrackID());
    bool first = true;
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* lane = GetAutomationLane(i);
        if (lane == nullptr || lane->GetTarget().type != kAutoSend || lane->GetTarget().parameter != sendID)
            continue;
        UpdateAutomationLaneHeader(i);
        if (first && !fromUser)
            ShowValueInLanes({kAutoSend, 0, sendID}, shown);
        first = false;
    }
    if (mixerStrip != nullptr)
        mixerStrip->ShowSendLevel(shown, sendTrack);
    TrackSendNotice notice{trackNumber, sendTrack, shown};
    if (CProject* project = Tracks().project)
        project->SendNotification(fromUser ? 1144 : 1139, &notice);
}

// ---- send lanes and tap points ----

bool CPCMAudTrack::IsSendLanePreFader(int laneIndex) const
{
    const int tap = GetSendLaneTapPoint(laneIndex);
    return tap == kSendDry || tap == kSendWet;
}

bool CPCMAudTrack::HasPreFaderSendAutomation() const
{
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
        if (IsSendLanePreFader(i))
            return true;
    return false;
}

int CPCMAudTrack::GetSendLaneTapPoint(int laneIndex) const
{
    ITrackProjectServices* services = Tracks().projectServices;
    if ((services != nullptr && services->IsLoading()) || laneIndex < 0 || laneIndex >= GetAutomationLaneCount())
        return kSendNone;
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    if (lane == nullptr || lane->GetTarget().type != kAutoSend)
        return kSendNone;
    CTrack* sendTrack = CTrack::FindByTrackID(static_cast<std::uint32_t>(lane->GetTarget().parameter));
    if (sendTrack == nullptr || sendTrack->GetKind() != kTrackSend)
        return kSendNone;
    return GetSendTapPoint(engineTrack, EngineOf(sendTrack));
}

void CPCMAudTrack::SetSendLaneTapPoint(int tapPoint, int laneIndex, bool withUndo)
{
    if (laneIndex < 0 || laneIndex >= GetAutomationLaneCount() || GetAutomationLane(laneIndex) == nullptr)
        return;
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    CTrack* sendTrack = lane->GetTarget().type == kAutoSend
                            ? CTrack::FindByTrackID(static_cast<std::uint32_t>(lane->GetTarget().parameter))
                            : nullptr;
    CPCMMixer* mixer = GetCurrentMixer();
    const int sendNumber = SendNumberOf(sendTrack);
    if (mixer != nullptr && sendTrack != nullptr && sendTrack->GetKind() == kTrackSend && sendNumber >= 0 &&
        engineTrack != nullptr)
    {
        const int old = static_cast<int>(mixer->GetSendAutomationReaderType(engineTrack, sendNumber));
        mixer->SetSendAutomationReaderType(engineTrack, sendNumber, static_cast<TAudioReaderType>(tapPoint));
        RefreshSendDisplay(sendTrack, false);
        if (withUndo)
        {
            NewUndoSet(TrackUndoManager(), TapPointUndoKey(tapPoint));
            TEnvPointInfo before;
            before.ownerTrackID = trackID;
            before.type = lane->GetTarget().type;
            before.effectIndex = lane->GetTarget().effectIndex;
            before.parameter = lane->GetTarget().parameter;
            before.sendReaderType = old;
            before.laneIndex = laneIndex;
            before.laneID = lane->GetLaneID();
            TEnvPointInfo after = before;
            after.sendReaderType = tapPoint;
            AddAutomationChangeUndo(4, before, after);
        }
    }
    UpdateAutomationButton();
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
        UpdateAutomationLaneHeader(i);
}

bool CPCMAudTrack::OnAutomationCommand(int laneIndex, int commandID)
{
    if (CTrack::OnAutomationCommand(laneIndex, commandID))
        return true;
    if (commandID < 14088 || commandID > 14090 || GetSendLaneTapPoint(laneIndex) == kSendNone)
        return false;
    const int tap = commandID - 14088 + kSendDry;
    if (GetSendLaneTapPoint(laneIndex) != tap)
        SetSendLaneTapPoint(tap, laneIndex, true);
    return true;
}

// ---- the send undo record ----

void CPCMAudTrack::RecordSendLevelForUndo(std::uint32_t sendTrackID, double level)
{
    CTrack* sendTrack = CTrack::FindByTrackID(sendTrackID);
    CPCMTrack* bus = EngineOf(sendTrack);
    if (engineTrack == nullptr || bus == nullptr)
        return;
    const int tap = GetSendTapPoint(engineTrack, bus);
    TrackUndoManager().AddUndoNode(new CTrackSendUndo(this, sendTrack, level, tap, level, tap));
}

CTrackSendUndo::CTrackSendUndo(CTrack* source, CTrack* sendTrack, double oldLevel, int oldTapPoint, double newLevel,
                               int newTapPoint)
    : m_sourceID(source != nullptr ? source->GetTrackID() : 0),
      m_sendTrackID(sendTrack != nullptr ? sendTrack->GetTrackID() : 0), m_oldLevel(oldLevel), m_oldTap(oldTapPoint),
      m_newLevel(newLevel), m_newTap(newTapPoint)
{
}

void CTrackSendUndo::Apply(bool redo)
{
    auto* source = dynamic_cast<CPCMAudTrack*>(CTrack::FindByTrackID(m_sourceID));
    CTrack* sendTrack = CTrack::FindByTrackID(m_sendTrackID);
    CPCMMixer* mixer = GetCurrentMixer();
    if (source == nullptr || sendTrack == nullptr || mixer == nullptr)
        return;
    mixer->Lock();
    FXSend* send = source->GetSend(sendTrack, true);
    if (send != nullptr)
    {
        StoreSendLevel(send, redo ? m_newLevel : m_oldLevel);
        // The tap point comes back as it was (dry stays dry).
        const int tap = redo ? m_newTap : m_oldTap;
        const int number = SendNumberOf(sendTrack);
        if (number >= 0 && (tap == kSendDry || tap == kSendWet || tap == kSendPostFader))
            mixer->SetSendAutomationReaderType(source->GetEngineTrack(), number, static_cast<TAudioReaderType>(tap));
    }
    mixer->Unlock();
    if (ITrackMixerStrip* strip = source->GetMixerTrack())
        strip->Refresh();
    source->RefreshSendDisplay(sendTrack, false);
}

// ---- a send track goes away ----

void CPCMAudTrack::OnSendTrackDeleted(CTrack* sendTrack, bool withLaneCleanup)
{
    CPCMMixer* mixer = GetCurrentMixer();
    CPCMTrack* bus = EngineOf(sendTrack);
    if (mixer == nullptr || engineTrack == nullptr || bus == nullptr)
        return;
    FXSend* send = mixer->GetSendInfo(engineTrack, bus);
    if (send == nullptr)
        return;
    const std::int32_t sendID = static_cast<std::int32_t>(sendTrack->GetTrackID());
    const TAutomationTarget sendTarget{kAutoSend, 0, sendID};
    const TAutomationTarget defaultTarget{GetDefaultAutomationType(), 0, 0};
    IAutomationLane* first = GetAutomationLaneCount() > 0 ? GetAutomationLane(0) : nullptr;
    const TAutomationTarget remembered = first != nullptr ? first->GetTarget() : defaultTarget;
    if (CTrackEnvelope* envelope = mixer->GetSendAutomation(engineTrack, bus))
    {
        if (withLaneCleanup && first != nullptr)
        {
            SetAutomationLaneTarget(0, sendTarget, false);
            for (int i = envelope->GetNumPoints() - 1; i >= 0; --i)
                AddEnvelopePointUndo(1, sendTarget, envelope->GetPointAtIndex(i), nullptr);
        }
        for (IAutomationLane* lane : automationLanes)
            if (lane != nullptr && lane->GetEnvelope() == envelope)
                lane->AttachEnvelope(nullptr);
        mixer->DeleteAutomation(engineTrack, envelope);
        if (first != nullptr)
            SetAutomationLaneTarget(0, remembered == sendTarget ? defaultTarget : remembered, false);
    }
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
        if (GetAutomationLane(i) != nullptr && GetAutomationLane(i)->GetTarget() == sendTarget)
            SetAutomationLaneTarget(i, defaultTarget, false);
    if (engineTrack->GetDestination() == bus)
        SendDestinationToMaster(sendTrack, true, true, false);
    IAudioTrackProject* project = AudioTracks().project;
    if (project != nullptr && project->FindSendTrack(SendNumberOf(sendTrack)) == sendTrack)
    {
        const int tap = GetSendTapPoint(engineTrack, bus);
        const double level = LoadSendLevel(send);
        TrackUndoManager().AddUndoNode(new CTrackSendUndo(this, sendTrack, level, tap, level, tap));
    }
    mixer->DeleteSendInfo(engineTrack, send);
}

// ---- output destination ----

void CPCMAudTrack::SendDestinationToMaster(CTrack* departing, bool withUndo, bool underTrackLock, bool leaveParent)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || engineTrack == nullptr)
        return;
    if (withUndo)
        TrackUndoManager().AddUndoNode(new CTrackDestinationUndo(this, departing, nullptr));
    // The mixing threads walk the input lists: the change is made under the engine lock.
    mixer->Lock();
    if (underTrackLock)
        engineTrack->Lock();
    engineTrack->SetDestination(mixer->GetOutputPCMTrack(), true);
    if (underTrackLock)
        engineTrack->Unlock();
    mixer->Unlock();
    if (leaveParent)
        if (IAudioTrackProject* project = AudioTracks().project)
            project->SetParentTrack(this, nullptr);
}

CTrackDestinationUndo::CTrackDestinationUndo(CTrack* track, CTrack* previousDestination, CTrack* newDestination)
    : m_trackID(track != nullptr ? track->GetTrackID() : 0),
      m_previousID(previousDestination != nullptr ? previousDestination->GetTrackID() : 0),
      m_newID(newDestination != nullptr ? newDestination->GetTrackID() : 0)
{
}

void CTrackDestinationUndo::Apply(bool redo)
{
    auto* track = dynamic_cast<CPCMAudTrack*>(CTrack::FindByTrackID(m_trackID));
    CPCMMixer* mixer = GetCurrentMixer();
    if (track == nullptr || track->GetEngineTrack() == nullptr || mixer == nullptr)
        return;
    const std::uint32_t id = redo ? m_newID : m_previousID;
    IAudioTrackProject* list = AudioTracks().project;
    mixer->Lock();
    CTrack* receiver = id != 0 ? CTrack::FindByTrackID(id) : nullptr;
    CPCMTrack* destination = EngineOf(receiver);
    if (id == 0 || destination == nullptr)
    {
        track->GetEngineTrack()->SetDestination(mixer->GetOutputPCMTrack(), true);
        if (list != nullptr)
            list->SetParentTrack(track, nullptr);
    }
    else
    {
        track->GetEngineTrack()->SetDestination(destination, true);
        if (list != nullptr && receiver->CanHaveChildren())
            list->SetParentTrack(track, receiver);
    }
    mixer->Unlock();
    if (ITrackMixerStrip* strip = track->GetMixerTrack())
        strip->Refresh();
}

void CPCMAudTrack::GetOutputName(char* buffer, int size) const
{
    if (buffer == nullptr || size <= 0 || engineTrack == nullptr || engineTrack->GetDestination() == nullptr)
        return;
    CPCMMixer* mixer = GetCurrentMixer();
    CPCMTrack* destination = engineTrack->GetDestination();
    IAudioTrackProject* project = AudioTracks().project;
    const bool sendBus = destination->IsSendTrack();
    std::vector<CTrack*> candidates;
    if (project != nullptr)
    {
        if (sendBus)
            candidates = project->GetSendTracks();
        for (CTrack* t : project->GetReceivingTracks())
            candidates.push_back(t);
    }
    for (CTrack* t : candidates)
        if (EngineOf(t) == destination && (mixer == nullptr || destination != mixer->GetOutputPCMTrack()))
        {
            std::snprintf(buffer, static_cast<size_t>(size), "(%s)%s", t->numberText, t->GetName());
            return;
        }
    if (sendBus)
        return;
    ITrackList* list = Tracks().trackList;
    if (CTrack* master = list != nullptr ? list->GetMasterTrack() : nullptr)
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", master->GetName());
        return;
    }
    char text[128] = {};
    MyLoadString("mixer-master", text, sizeof text);
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
}
