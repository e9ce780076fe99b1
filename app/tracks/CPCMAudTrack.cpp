// The audio-path track's life: construction, the copy of a source's engine
// state, deletion and destruction, performance arming, the state undo
// record, posting to the message thread and the overrides that pass name,
// colour and layout on.
#include "CPCMAudTrack.h"

#include "AudioTrackServices.h"
#include "IAutomationLane.h"
#include "IAutomationLaneControls.h"
#include "ITrackViews.h"
#include "TrackEngineStrip.h"
#include "TrackRoutingUndo.h"
#include "TrackServices.h"

#include "CProject.h"
#include "UndoSets.h"

#include "controls/GuiButton.h"
#include "valuecontrols/CSlidevil.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectAudioControl.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/mixer/CAutomation.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/FXSend.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <cstring>

AudioTrackEnvironment& AudioTracks()
{
    static AudioTrackEnvironment environment;
    return environment;
}

CPCMAudTrack::CPCMAudTrack(int trackKind, bool makeDefaultLane) : CTrack(makeDefaultLane)
{
    kind = trackKind;
    kindWord = 1;
    mixerStrip = std::make_unique<TrackEngineStrip>(*this);
}

CPCMAudTrack::CPCMAudTrack(const CPCMAudTrack& source)
    : CTrack(source), juce::AsyncUpdater(), handVolume(source.handVolume), handPan(source.handPan)
{
    // The copy takes the source's MIDI input with its engine state (CopyEngineStateFrom).
    armedForPerformance = source.armedForPerformance;
    kindWord = 1;
    auto strip = std::make_unique<TrackEngineStrip>(*this);
    if (source.mixerStrip != nullptr)
        CopyStripSwitches(*source.mixerStrip, *strip);
    mixerStrip = std::move(strip);
    // The source's automation-lane layout: one lane per source lane with its
    // height, target and record state.
    for (int i = 0; i < source.GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* from = source.GetAutomationLane(i);
        IAutomationLane* to = i < GetAutomationLaneCount()
                                  ? GetAutomationLane(i)
                                  : AddAutomationLaneAfter(GetAutomationLaneCount() > 0
                                                               ? GetAutomationLane(GetAutomationLaneCount() - 1)->GetLaneID()
                                                               : -1,
                                                           -1, false, false);
        if (from == nullptr || to == nullptr)
            continue;
        to->SetTarget(from->GetTarget());
        to->SetArmed(from->IsArmed());
        if (i > 0)
            to->SetHeight(from->GetHeight());
    }
}

CPCMAudTrack::~CPCMAudTrack()
{
    cancelPendingUpdate();
    delete effectsChainView;
    effectsChainView = nullptr;
    if (engineTrack != nullptr && volumeSlider != nullptr)
        engineTrack->RemoveObserver(volumeSlider);
    mixerStrip.reset();
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr && engineTrack != nullptr)
    {
        // The envelopes go with the engine track.
        for (IAutomationLane* lane : automationLanes)
            if (lane != nullptr)
                lane->AttachEnvelope(nullptr);
        mixer->DeleteTrack(engineTrack);
    }
    engineTrack = nullptr;
    controlSurfaceChannelCache.clear();
}

void CPCMAudTrack::AttachEngineTrack(CPCMTrack* track)
{
    engineTrack = track;
    engineTrackID = track != nullptr ? static_cast<std::int32_t>(track->GetTrackID()) : 0;
    if (engineTrack == nullptr)
        return;
    engineTrack->SetTrackName(name);
    engineTrack->SetTrackColor(colour.getRed(), colour.getGreen(), colour.getBlue());
    NameAndColourToEffects();
}

void CPCMAudTrack::SetMixerTrack(std::unique_ptr<ITrackMixerStrip> strip)
{
    if (strip == nullptr)
        strip = std::make_unique<TrackEngineStrip>(*this);
    // The switches go with the values, which stay in the engine.
    if (mixerStrip != nullptr)
        CopyStripSwitches(*mixerStrip, *strip);
    mixerStrip = std::move(strip);
}

int CPCMAudTrack::GetSendNumber() const
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || engineTrack == nullptr)
        return -1;
    for (int i = 0; i < mixer->GetNumberOfFXSends(); ++i)
        if (mixer->GetFXSend(i) == engineTrack)
            return i;
    return -1;
}

CAudioEffectV2* CPCMAudTrack::GetStripProcessor(int position) const
{
    CTrackAudioBuffer* buffer = engineTrack != nullptr ? engineTrack->GetTrackBuffer() : nullptr;
    CEffectChain* chain = buffer != nullptr ? buffer->GetPermanentEffectsChain() : nullptr;
    if (chain == nullptr)
        return nullptr;
    return dynamic_cast<CAudioEffectV2*>(chain->GetEffect(position));
}

bool CPCMAudTrack::EngineMuted() const
{
    if (engineTrack == nullptr)
        return false;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr)
        mixer->Lock();
    const bool muted = engineTrack->IsMute() != 0;
    if (mixer != nullptr)
        mixer->Unlock();
    return muted;
}

bool CPCMAudTrack::EngineSoloed() const
{
    if (engineTrack == nullptr)
        return false;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr)
        mixer->Lock();
    const bool soloed = engineTrack->IsSolo() != 0;
    if (mixer != nullptr)
        mixer->Unlock();
    return soloed;
}

bool CPCMAudTrack::IsArmed() const
{
    return engineTrack != nullptr && engineTrack->IsArmed() != 0;
}

bool CPCMAudTrack::IsSolo() const
{
    return EngineSoloed();
}

bool CPCMAudTrack::IsMute() const
{
    return EngineMuted();
}

bool CPCMAudTrack::IsMonitoring() const
{
    return engineTrack != nullptr && engineTrack->IsMonitoring() != 0;
}

double CPCMAudTrack::GetVolumeSliderPosition() const
{
    if (engineTrack == nullptr || volumeSlider == nullptr)
        return 0.0;
    return static_cast<CSlidevil*>(volumeSlider)->GetNormalizedValue();
}

// ---- copying a source's engine state ----

void CPCMAudTrack::CopyEngineStateFrom(const CPCMAudTrack& source, bool copyDestination)
{
    CPCMTrack* e = engineTrack;
    CPCMTrack* s = source.engineTrack;
    CPCMMixer* mixer = GetCurrentMixer();
    if (e == nullptr || s == nullptr || mixer == nullptr)
        return;
    e->SetIsMute(s->IsMute(), 1);
    e->SetIsSolo(s->IsSolo(), 1);
    if (kind == kTrackAudio)
        e->SetIsMonitoring(s->IsMonitoring());
    ShowStateButtons();
    e->SetPan(s->GetPan());
    e->SetVolume(s->GetVolume());
    e->SetArmed(e->IsArmed(), s->GetInputDevice(), s->GetInputChannels());
    e->SetInputSourceType(s->GetInputSourceType());
    if (source.midiInputTrack != nullptr)
        SetMIDIInput(source.midiInputTrack, false);
    if (volumeSlider != nullptr)
        static_cast<CSlidevil*>(volumeSlider)->SetValue(e->GetVolume());

    mixer->Lock();
    CTrackAudioBuffer* eb = e->GetTrackBuffer();
    CTrackAudioBuffer* sb = s->GetTrackBuffer();
    CEffectChain* ec = eb != nullptr ? eb->GetEffectsChain() : nullptr;
    CEffectChain* sc = sb != nullptr ? sb->GetEffectsChain() : nullptr;
    if (ec != nullptr && sc != nullptr && ec->CopyChain(sc))
    {
        for (int i = 0; i < ec->NumEffects(); ++i)
        {
            CAudioEffect* effect = ec->GetEffect(i);
            CAudioEffect* from = sc->GetEffect(i);
            if (effect == nullptr)
                continue;
            if (auto* v3 = dynamic_cast<CAudioEffectV3*>(effect))
                v3->SetPCMTrack(e);
            auto* v2 = dynamic_cast<CAudioEffectV2*>(effect);
            bool active = true;
            if (source.frozen)
                active = i < source.frozenEffectStates.NumNodes() &&
                         reinterpret_cast<std::intptr_t>(source.frozenEffectStates.Index(i)) != 0;
            else if (auto* fromV2 = dynamic_cast<CAudioEffectV2*>(from))
                active = fromV2->isActive();
            if (v2 != nullptr)
                v2->SetActive(active);
            auto* fromV2 = dynamic_cast<CAudioEffectV2*>(from);
            if (v2 == nullptr || fromV2 == nullptr)
                continue;
            for (int p = 0; p < fromV2->GetNumAutoParameters(); ++p)
                if (CTrackEnvelope* envelope = mixer->GetAutomation(s, fromV2, static_cast<unsigned>(p)))
                    if (CTrackEnvelope* copy = mixer->CreateAutomation(
                            e, v2, 2, static_cast<unsigned>(p), envelope->GetStartValue()))
                        copy->CopyEnvelope(envelope);
            // Audio-control items fed by the new track's own engine track read the effect's own track.
            ResetAudioControlSources(v2, e->GetTrackID());
        }
    }
    if (CTrackEnvelope* volume = mixer->GetVolumeAutomation(s))
        if (CTrackEnvelope* copy = mixer->CreateVolumeAutomation(e))
            copy->CopyEnvelope(volume);
    if (CTrackEnvelope* pan = mixer->GetPanAutomation(s))
        if (CTrackEnvelope* copy = mixer->CreatePanAutomation(e))
            copy->CopyEnvelope(pan);
    // Sends to the same send tracks with the same tap, level and state.
    CMyList* sends = s->GetSendsOut();
    for (int i = 0; i < sends->NumNodes(); ++i)
    {
        auto* send = static_cast<FXSend*>(sends->Index(i));
        if (send == nullptr || send->destination == nullptr)
            continue;
        if (FXSend* copy = mixer->CreateSendInfo(e, send->destination, send->type))
        {
            copy->level = send->level;
            copy->currentLevel = send->currentLevel;
            copy->flag = send->flag;
        }
        if (CTrackEnvelope* envelope = mixer->GetSendAutomation(s, send->destination))
            if (CTrackEnvelope* copy = mixer->CreateSendAutomation(e, send->destination))
                copy->CopyEnvelope(envelope);
    }
    // The strip chain, parameter by parameter.
    for (int position = 0; position <= kStripParametricEQ; ++position)
    {
        CAudioEffectV2* to = GetStripProcessor(position);
        CAudioEffectV2* from = source.GetStripProcessor(position);
        if (to == nullptr || from == nullptr)
            continue;
        for (int p = 0; p < from->GetNumAutoParameters(); ++p)
            to->SetAutoParameter(p, from->GetAutoParameterValue(p));
    }
    if (copyDestination && s->GetDestination() != nullptr && s->GetDestination() != e->GetDestination())
        e->SetDestination(s->GetDestination(), true);
    e->SetOutputPair(s->GetOutputPair());
    mixer->Unlock();

    UpdateEffectsButton();
    if (source.bodyFrame != nullptr)
        SetHeight(source.GetBodyFrameHeight(), true);
}

// ---- performance arming ----

void CPCMAudTrack::SetArmedForPerformance(bool armed, bool withUndo)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        PostToMessageThread(trackID, [armed, withUndo](CPCMAudTrack& track) {
            track.SetArmedForPerformance(armed, withUndo);
        });
        return;
    }
    if (armedForPerformance == armed)
        return;
    if (withUndo)
        SnapshotState();
    armedForPerformance = armed;
    if (IAudioTrackProject* project = AudioTracks().project)
        project->UpdatePerformanceRows(this, armed);
    if (withUndo)
        AddStateUndo(true, armed ? "UNDO_TrackArmForPP" : "UNDO_TrackDisarmForPP", 0);
    IAudioTrackProject* project = AudioTracks().project;
    if (Tracks().project != nullptr && (project == nullptr || !project->IsPerformancePanelBusy()))
        Tracks().project->SendNotification(1164, this);
}

// ---- deletion ----

void CPCMAudTrack::OnDelete(bool withUndo)
{
    if (Tracks().project != nullptr)
        Tracks().project->SendNotification(1097, this);
    CPCMMixer* mixer = GetCurrentMixer();
    const TAutomationTarget defaultTarget{GetDefaultAutomationType(), 0, 0};
    if (withUndo && GetAutomationLaneCount() > 0)
        SetAutomationLaneTarget(0, defaultTarget, true);
    if (mixer != nullptr && engineTrack != nullptr)
    {
        auto clearEnvelope = [&](CTrackEnvelope* envelope, const TAutomationTarget& target) {
            if (envelope == nullptr)
                return;
            if (withUndo && GetAutomationLaneCount() > 0)
            {
                SetAutomationLaneTarget(0, target, false);
                // Every point goes into the undo set.
                for (int i = envelope->GetNumPoints() - 1; i >= 0; --i)
                    AddEnvelopePointUndo(1, target, envelope->GetPointAtIndex(i), nullptr);
            }
            if (GetAutomationLaneCount() > 0 && GetAutomationLane(0)->GetEnvelope() == envelope)
                GetAutomationLane(0)->AttachEnvelope(nullptr);
            mixer->DeleteAutomation(engineTrack, envelope);
        };
        clearEnvelope(mixer->GetVolumeAutomation(engineTrack), {kAutoVolume, 0, 0});
        clearEnvelope(mixer->GetPanAutomation(engineTrack), {kAutoPan, 0, 0});
        for (int n = 0; n < mixer->GetNumberOfFXSends(); ++n)
        {
            CPCMTrack* bus = mixer->GetFXSend(n);
            FXSend* send = mixer->GetSendInfo(engineTrack, bus);
            IAudioTrackProject* project = AudioTracks().project;
            CTrack* sendTrack = project != nullptr ? project->FindSendTrack(n) : nullptr;
            const int tap = GetSendTapPoint(engineTrack, bus);
            if (send != nullptr && withUndo && sendTrack != nullptr)
                TrackUndoManager().AddUndoNode(
                    new CTrackSendUndo(this, sendTrack, send->level, tap, send->level, tap));
            if (CTrackEnvelope* envelope = mixer->GetSendAutomation(engineTrack, bus))
            {
                const TAutomationTarget target{kAutoSend, 0,
                                               sendTrack != nullptr ? static_cast<std::int32_t>(sendTrack->GetTrackID()) : 0};
                if (withUndo && tap != kSendPostFader && send != nullptr && sendTrack != nullptr)
                    RecordSendLevelForUndo(sendTrack->GetTrackID(), envelope->GetValueAtRealTimeOffset(0.0));
                clearEnvelope(envelope, target);
            }
            if (send != nullptr)
                mixer->DeleteSendInfo(engineTrack, send);
        }
    }
    if (withUndo && GetAutomationLaneCount() > 0)
        GetAutomationLane(0)->SetTarget(defaultTarget);
    if (mixerStrip != nullptr && mixerStrip->IsInMixerView())
        mixerStrip->RemoveFromMixerView();
    handVolume = -1.0;
    CTrack::OnDelete(withUndo);
}

// ---- the state undo record ----

CAudioTrackStateUndo::CAudioTrackStateUndo(std::uint32_t trackID, const TrackSettings& before,
                                           const TrackSettings& after)
    : m_trackID(trackID), m_before(before), m_after(after)
{
}

void CAudioTrackStateUndo::Apply(bool redo)
{
    auto* track = dynamic_cast<CPCMAudTrack*>(CTrack::FindByTrackID(m_trackID));
    if (track != nullptr)
        track->ApplySettings(redo ? m_after : m_before);
}

void CPCMAudTrack::SnapshotState()
{
    CaptureSettings(snapshot);
}

bool CPCMAudTrack::AddStateUndo(bool newSet, const char* undoKey, int force)
{
    if (engineTrack == nullptr)
        return false;
    TrackSettings after = snapshot;
    CaptureSettings(after);
    if (force == 0 && after == snapshot)
        return false;
    CUndoMgr& undo = TrackUndoManager();
    if (newSet)
        NewUndoSet(undo, undoKey);
    return undo.AddUndoNode(new CAudioTrackStateUndo(trackID, snapshot, after)) >= 0;
}

void CPCMAudTrack::UpdateTrackUndo(std::int64_t undoSet, std::int64_t recordID)
{
    CUndoMgr& undo = TrackUndoManager();
    auto* record = dynamic_cast<CAudioTrackStateUndo*>(undo.GetUndoNodeByID(recordID));
    if (record == nullptr || record->GetUndoSetID() != undoSet || record->GetTrackID() != trackID)
        return;
    TrackSettings after = record->After();
    CaptureSettings(after);
    if (!(after == record->After()))
        record->SetAfter(after);
}

std::uint64_t CPCMAudTrack::GestureStamp()
{
    IAudioTrackProject* project = AudioTracks().project;
    return project != nullptr ? project->GetGestureStamp() : 0;
}

std::int64_t CPCMAudTrack::AddMergedStateUndo(const char* undoKey, TrackEditMerge& merge, std::int32_t index,
                                              bool newSet)
{
    CUndoMgr& undo = TrackUndoManager();
    if (!AddStateUndo(newSet, undoKey, 1))
        return -1;
    merge.undoSet = undo.CurrentUndoID();
    merge.recordID = undo.LastUndoNodeID();
    merge.index = index;
    merge.gestureStamp = GestureStamp();
    return merge.recordID;
}

// ---- posting ----

void CPCMAudTrack::PostToMessageThread(std::uint32_t id, std::function<void(CPCMAudTrack&)> job)
{
    auto run = [id, job = std::move(job)]() {
        auto* track = dynamic_cast<CPCMAudTrack*>(CTrack::FindByTrackID(id));
        if (track != nullptr && !track->IsDeleted())
            job(*track);
    };
    if (juce::MessageManager::existsAndIsCurrentThread())
        run();
    else
        juce::MessageManager::callAsync(std::move(run));
}

// ---- overrides that pass name, colour and layout on ----

void CPCMAudTrack::CreateTrackGui()
{
    CTrack::CreateTrackGui();
    // Lanes are built showing the plain volume name; the master names its own.
    TAutomationTarget volume;
    volume.type = kAutoVolume;
    char text[512];
    GetAutomationTargetName(text, sizeof text, volume, false, false);
    const juce::String volumeName = juce::String::fromUTF8(text);
    for (IAutomationLane* lane : automationLanes)
    {
        IAutomationLaneControls* controls = LaneControls(lane);
        if (lane != nullptr && controls != nullptr && controls->HasTargetDropdown() && lane->GetTarget().type == kAutoVolume)
            controls->SetTargetText(volumeName);
    }
}

void CPCMAudTrack::SetTrackNumber(int number)
{
    controlSurfaceChannelCache.clear();
    CTrack::SetTrackNumber(number);
}

void CPCMAudTrack::NameAndColourToEffects()
{
    juce::String text(name);
    juce::Colour shade = colour;
    const int count = GetEffectCountAcrossChains();
    for (int i = 0; i < count; ++i)
        if (CAudioEffect* effect = GetEffectAcrossChains(i))
            effect->SetTrackProperties(&text, &shade);
}

void CPCMAudTrack::SetName(const char* newName, bool withUndo)
{
    CTrack::SetName(newName, withUndo);
    if (mixerStrip != nullptr)
        mixerStrip->Refresh();
    if (kind == kTrackSend)
        if (IAudioTrackProject* project = AudioTracks().project)
            project->RefreshMixerPage();
    if (engineTrack != nullptr)
        engineTrack->SetTrackName(name);
    NameAndColourToEffects();
}

void CPCMAudTrack::SetColour(juce::Colour newColour, bool withUndo, bool newSet, bool snapToPalette)
{
    CTrack::SetColour(newColour, withUndo, newSet, snapToPalette);
    if (engineTrack != nullptr)
        engineTrack->SetTrackColor(colour.getRed(), colour.getGreen(), colour.getBlue());
    NameAndColourToEffects();
}

void CPCMAudTrack::UpdateEffectsButton()
{
    CTrack::UpdateEffectsButton();
    if (mixerStrip != nullptr)
        mixerStrip->UpdateEffectsButton();
}

void CPCMAudTrack::SetHeaderWidth(int width)
{
    CTrack::SetHeaderWidth(width);
    RefreshEffectsChainView();
}

void CPCMAudTrack::SetHeight(int height, bool force)
{
    if (!force && headerFrame != nullptr && headerFrame->getHeight() == height)
        return;
    CTrack::SetHeight(height, force);
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
        if (GetLaneAutomationType(i) == kAutoSend)
            UpdateAutomationLaneHeader(i);
    RefreshEffectsChainView();
}

int CPCMAudTrack::FindControlSurfaceShowingTrack(int surface)
{
    if (trackNumber < 0)
        return -1;
    for (const auto& [asked, result] : controlSurfaceChannelCache)
        if (asked == surface)
            return result;
    int result = -1;
    if (kind != kTrackMaster && kind != kTrackPreview)
        if (IAudioTrackProject* project = AudioTracks().project)
            result = project->FindControlSurfaceShowing(this, surface);
    controlSurfaceChannelCache.emplace_back(surface, result);
    return result;
}

void CPCMAudTrack::SetMIDIInput(CPCMAudTrack* source, bool withUndo)
{
    if (withUndo)
        SnapshotState();
    if (source != midiInputTrack && engineTrack != nullptr)
    {
        // The engine refuses the track itself and a source that would close a loop.
        CPCMTrack* from = source != nullptr ? source->GetEngineTrack() : nullptr;
        if ((source != nullptr && from == nullptr) || !engineTrack->SetMidiInputTrack(from))
        {
            LogFmtA("CPCMAudTrack::SetMIDIInput refused track %u as the MIDI input of track %u",
                    source != nullptr ? source->GetTrackID() : 0u, GetTrackID());
            return;
        }
    }
    midiInputTrack = source;
    if (withUndo)
        AddStateUndo(true, "UNDO_SetMIDIInput", 0);
}

bool CPCMAudTrack::ArmTrack(int, int)
{
    RefreshVolumeLock(2);
    return false;
}

bool CPCMAudTrack::ArmTrackFromEffect(std::int32_t, int, bool)
{
    return false;
}

bool CPCMAudTrack::DisarmTrack()
{
    RefreshVolumeLock(2);
    return false;
}

void CPCMAudTrack::EnterAudioTrackMode(bool on)
{
    if (!on || engineTrack == nullptr)
        return;
    engineTrack->SetFrozen(true);
    if (auto* midi = dynamic_cast<CMidiTrackAudioBuffer*>(engineTrack->GetTrackBuffer()))
        midi->SetAudioTrackMode(true);
}

void CPCMAudTrack::LeaveAudioTrackMode(bool on)
{
    if (!on || engineTrack == nullptr)
        return;
    engineTrack->SetFrozen(false);
    if (auto* midi = dynamic_cast<CMidiTrackAudioBuffer*>(engineTrack->GetTrackBuffer()))
        midi->SetAudioTrackMode(false);
}

void CPCMAudTrack::ShowFrozen(bool isFrozen)
{
    UpdateColors(false);
    for (GuiButton* button : {armButton, armChooserButton, fxButton})
    {
        if (button == nullptr)
            continue;
        button->SetState(isFrozen ? 3 : 0);
        button->SetEnabled(!isFrozen);
    }
    if (isFrozen)
    {
        if (armButton != nullptr)
            armButton->LoadSkin("recarm");
        if (armChooserButton != nullptr)
            armChooserButton->LoadSkin("recac");
        if (effectsDialog != nullptr)
            ToggleEffectsDialog();
    }
    if (effectsChainView != nullptr)
        effectsChainView->setEnabled(!isFrozen);
    if (mixerStrip != nullptr)
    {
        mixerStrip->Refresh();
        mixerStrip->ShowFrozen(isFrozen);
    }
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr)
            lane->EnableArmButton(!isFrozen);
}

void CPCMAudTrack::RefreshEffectsChainView() { RebuildEffectsView(); }

int CPCMAudTrack::RebuildEffectsView()
{
    ITrackViews* views = TrackViews();
    int shortfall = 0;
    if (views != nullptr && guiBuilt)
        shortfall = views->RefreshEffectsView(*this);
    if (mixerStrip != nullptr)
        mixerStrip->Refresh();
    if (IsMasterTrack())
        if (IAudioTrackProject* project = AudioTracks().project)
            project->RefreshMasterEffectsButton();
    if (views != nullptr)
        views->UpdateEffectsButton(*this);
    return shortfall;
}
