// The audio track's life: construction and copying, clips on and off the
// track, the notifications it handles, duplication, deletion and
// restoration, its state record and undo record, the tuner.
#include "CAudioTrack.h"
#include "TrackEffectEdits.h"

#include "AudioArmInputs.h"
#include "CAudioTrackClips.h"

#include "AudioTrackServices.h"
#include "CLane.h"
#include "IAutomationLane.h"
#include "ITrackMixerStrip.h"
#include "TrackServices.h"

#include "CProject.h"
#include "UndoSets.h"

#include "controls/GuiButton.h"
#include "menus/CButtonRowComponent.h"
#include "menus/CMenuComponentContainerBase.h"
#include "valuecontrols/CSlidevil.h"

#include "fileutil/Log.h"
#include "tonehub/effects/GuitarTuner.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CMyArrayList.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
IAudioTrackClip* AudioClipOf(ITrackClip* clip)
{
    return dynamic_cast<IAudioTrackClip*>(clip);
}

double TempoAdjusted(double realTime)
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr && mixer->GetTempoMap() != nullptr ? mixer->GetTempoMap()->GetTempoAdjustedTime(realTime)
                                                                : realTime;
}

bool IsLoading()
{
    ITrackProjectServices* services = Tracks().projectServices;
    return services != nullptr && services->IsLoading();
}

// The track hears the project's broadcasts (1147 among them).
void ObserveProject(CAudioTrack* track, bool observe)
{
    if (CProject* project = Tracks().project)
    {
        if (observe)
            project->AddObserver(track);
        else
            project->RemoveObserver(track);
    }
}
} // namespace

// ---- construction ----

void CAudioTrack::InitMembers()
{
    recordingSound = nullptr;
    recordingClip = nullptr;
    armedFlag = false;
    inputDriverType = 0;
    inputDevice = -1;
    inputChannel = 2;
    beforeState = TAudioTrackState{};
}

void CAudioTrack::MakeEngineTrack()
{
    CPCMMixer* mixer = GetCurrentMixer();
    AttachEngineTrack(mixer != nullptr ? mixer->AddTrack() : nullptr);
    if (engineTrack != nullptr && volumeSlider != nullptr)
        engineTrack->AddObserver(volumeSlider);
}

CAudioTrack::CAudioTrack() : CPCMAudTrack(kTrackAudio, true)
{
    InitMembers();
    SetColour(GetDefaultColour(), false);
    CreateTrackGui();
    MakeEngineTrack();
    SetName(name, false);
    if (mixerStrip != nullptr)
        mixerStrip->Refresh();
    if (GetAutomationLaneCount() > 0)
        SetAutomationLaneTarget(0, GetAutomationLane(0)->GetTarget(), false, true);
    // The first take lane, with its performance-panel column.
    if (GetLaneCount() == 0)
        InsertLane(false, false, -1, false, -1, true, true);
    inputLevel = 1.0;
    inputLevelReadable = true;
    ObserveProject(this, true);
    SaveUndoState();
}

CAudioTrack::CAudioTrack(const CAudioTrack& source) : CPCMAudTrack(source)
{
    InitMembers();
    CreateTrackGui();
    MakeEngineTrack();
    CopyEngineStateFrom(source, true);
    volumeLocked = source.volumeLocked;
    panLocked = source.panLocked;
    SetName(name, false);
    SetColour(source.colour, false);
    if (source.engineTrack != nullptr)
        SetMonitorImage(source.engineTrack->IsMonitoring() != 0);
    armedFlag = source.armedFlag;
    inputDriverType = source.inputDriverType;
    inputDevice = source.inputDevice;
    inputChannel = source.inputChannel;
    recordFromEffect = source.recordFromEffect;
    recordEffectID = source.recordEffectID;
    inputLevel = source.inputLevel;
    inputLevelReadable = source.inputLevelReadable;
    if (source.IsTunerShown())
        SetTunerShown(true, false);

    // Take lanes up to the source's count with their MIDI channel values.
    IPerformancePanelLanes* panel = Tracks().performancePanel;
    for (int i = GetLaneCount(); i < source.GetLaneCount(); ++i)
    {
        const CLane* from = source.GetLane(i);
        const bool column = panel != nullptr && from != nullptr && panel->HasColumnForLane(from->laneID);
        InsertLane(false, false, i, false, -1, column, column && !IsLoading());
    }
    for (int i = 0; i < GetLaneCount() && i < source.GetLaneCount(); ++i)
        if (CLane* to = GetLane(i))
            to->midiChannel = source.GetLane(i)->midiChannel;

    // The clips, last to first, each copied whole into the lane of its source.
    for (int i = source.GetClipCount() - 1; i >= 0; --i)
    {
        ITrackClip* from = source.GetClip(i);
        IAudioTrackClip* audio = AudioClipOf(from);
        if (audio == nullptr || audio->IsRecordingClip())
            continue;
        IAudioTrackClip* copy = audio->CopyWhole();
        if (copy == nullptr)
            continue;
        const int laneIndex = std::max(0, source.FindLaneIndex(from->GetLaneID()));
        copy->AddReference();
        AddClip(copy->AsTrackClip(), from->GetStartTime(false), false, laneIndex);
        // The track's own reference is the one AddClip took.
        copy->ReleaseReference();
    }
    ObserveProject(this, true);
    SaveUndoState();
}

CAudioTrack::~CAudioTrack()
{
    Log("Deleting CAudioTrack track");
    ObserveProject(this, false);
    // Clips still on the track lose the track's reference.
    std::vector<ITrackClip*> held(clips.begin(), clips.end());
    for (ITrackClip* clip : held)
        if (IAudioTrackClip* audio = AudioClipOf(clip))
        {
            clip->SetTrack(nullptr);
            audio->ReleaseReference();
        }
    if (IsTunerShown())
        SetTunerShown(false, false);
    monitorButton.reset();
    tunerButton.reset();
}

void CAudioTrack::CreateTrackGui()
{
    CPCMAudTrack::CreateTrackGui();
    if (header == nullptr || monitorButton != nullptr)
        return;
    monitorButton = std::make_unique<GuiButton>(kMonitorButtonID, "monitor-button", "", "TDTip_Monitor", 1001, 0, 33, true);
    tunerButton = std::make_unique<GuiButton>(kTunerButtonID, "tuner-button", "", "Tuner", 1001, 0, 34, true);
    for (GuiButton* button : {monitorButton.get(), tunerButton.get()})
    {
        header->addChildComponent(button);
        button->AddObserver(this);
        button->setVisible(false);
    }
    if (muteButton != nullptr)
    {
        const int monitorX = muteButton->getX() - (monitorButton->getWidth() + 3);
        const int monitorY = muteButton->getY() + (muteButton->getHeight() - monitorButton->getHeight()) / 2;
        monitorButton->setTopLeftPosition(monitorX, monitorY);
        tunerButton->setTopLeftPosition(monitorX - tunerButton->getWidth(), monitorY);
        if (linkButton != nullptr)
            linkButton->setTopLeftPosition(tunerButton->getX() - linkButton->getWidth() - 2,
                                           tunerButton->getY() + tunerButton->getHeight() / 2 -
                                               linkButton->getHeight() / 2);
    }
}

void CAudioTrack::SetMonitorImage(bool monitoring)
{
    if (monitorButton != nullptr)
        monitorButton->LoadSkin(monitoring ? "monitor-button-pushed" : "monitor-button");
}

void CAudioTrack::SetHeight(int height, bool force)
{
    if (!force && body != nullptr && body->getHeight() == height)
        return;
    CPCMAudTrack::SetHeight(height, force);
    if (soloButton == nullptr || monitorButton == nullptr)
        return;
    const bool soloShown = soloButton->isVisible();
    if (soloShown != monitorButton->isVisible())
        ShowArmButtons(soloShown);
}

void CAudioTrack::ShowArmButtons(bool show)
{
    if (monitorButton != nullptr)
        monitorButton->setVisible(show);
    if (tunerButton != nullptr)
        tunerButton->setVisible(show);
}

// ---- duplication ----

CTrack* CAudioTrack::Duplicate(int position, CTrack* parent)
{
    Log("CAudioTrack::Duplicate() ENTER");
    auto* copy = dynamic_cast<CAudioTrack*>(CTrack::Duplicate(position, parent));
    if (copy == nullptr)
    {
        Log("CAudioTrack::Duplicate() EXIT");
        return nullptr;
    }
    for (int i = 0; i < copy->GetClipCount(); ++i)
        if (IAudioTrackClip* audio = AudioClipOf(copy->GetClip(i)))
            audio->AddUndoSnapshot();
    if (!AudioArm().preferences.exclusiveInputArming && armedFlag)
        copy->ToggleArm();

    if (frozen)
    {
        copy->frozenFilePath[0] = '\0';
        if (frozenFilePath[0] != '\0' && fs::exists(frozenFilePath))
        {
            const std::string target = copy->MakeFrozenPath();
            if (target.empty())
                LogFmtA("Error: Could not create unique filename %s when duplicating frozen track.", frozenFilePath);
            else
            {
                std::error_code error;
                if (!fs::copy_file(frozenFilePath, target, fs::copy_options::none, error))
                    LogFmtA("Error: Failed to copy frozen file from %s to %s", frozenFilePath, target.c_str());
                else
                {
                    std::snprintf(copy->frozenFilePath, sizeof copy->frozenFilePath, "%s", target.c_str());
                    copy->Chill(false);
                    if (IAudioTrackProject* project = AudioTracks().project)
                        project->AddRenderedFile(target);
                }
            }
        }
        else
            LogFmtA("Error: Original Frozen file %s does not exist when duplicating frozen track.", frozenFilePath);
    }
    Log("CAudioTrack::Duplicate() EXIT");
    return copy;
}

// ---- clips ----

bool CAudioTrack::AddClip(ITrackClip* clip, double startTime, bool withUndo, int laneIndex)
{
    IAudioTrackClip* audio = AudioClipOf(clip);
    if (clip == nullptr || engineTrack == nullptr || audio == nullptr)
        return false;
    if (audio->GetClipKind() == 1)
    {
        Log("WARNING: a MIDI clip was added to an audio track; refused.");
        return false;
    }
    CPCMSound* sound = audio->GetSound();
    if (sound == nullptr)
        return false;
    const bool recording = audio->IsRecordingClip();
    if (recording)
        LogFmtA("Adding recording clip 0x%x to track %i", static_cast<unsigned>(audio->AsTrackClip()->GetClipID()),
                trackNumber);
    else if (!audio->IsAudioLoaded())
        return false;

    CPCMMixer* mixer = GetCurrentMixer();
    IAudioTrackProject* project = AudioTracks().project;
    CSoundGroup* root = project != nullptr ? project->GetRootGroup(true) : nullptr;
    const bool wasOnTrack = clip->GetTrack() != nullptr && clip->GetPlacement() == kClipOnTrack;
    if (mixer != nullptr)
        mixer->Lock();
    if (CAudioAtom* parentGroup = sound->Parent())
        parentGroup->RemoveSubAtom(sound, 0, 0);
    sound->SetTrackIDWithoutLocking(static_cast<int>(engineTrack->GetTrackID()));
    if (recording)
        sound->SetAbsoluteOffset(startTime);
    else if (root != nullptr)
        root->AddSubAtom(sound, startTime, 0, 0);
    // One reference while the clip lies on a track; a move keeps it.
    if (!wasOnTrack)
        audio->AddReference();
    if (mixer != nullptr)
        mixer->Unlock();

    const bool ok = CTrack::AddClip(clip, startTime, withUndo, laneIndex);
    if (withUndo)
        audio->RecordAddRemoveUndo(true);
    return ok;
}

void CAudioTrack::RemoveClip(ITrackClip* clip, bool withUndo)
{
    IAudioTrackClip* audio = AudioClipOf(clip);
    if (clip == nullptr || audio == nullptr)
        return;
    const bool wasOnTrack = clip->GetTrack() == this;
    if (withUndo)
        audio->RecordAddRemoveUndo(false);
    audio->StopPreviewAndPeaks();
    if (CPCMSound* sound = audio->GetSound())
    {
        CPCMMixer* mixer = GetCurrentMixer();
        if (mixer != nullptr)
        {
            mixer->Lock();
            mixer->StopAtom(sound, 1);
        }
        if (CAudioAtom* parentGroup = sound->Parent())
            parentGroup->RemoveSubAtom(sound, 0, 0);
        if (mixer != nullptr)
            mixer->Unlock();
    }
    CTrack::RemoveClip(clip, withUndo);
    if (wasOnTrack)
        audio->ReleaseReference();
}

std::vector<std::pair<double, ITrackClip*>> CAudioTrack::GetClipsInRange(double from, double to, bool includeMuted)
{
    std::vector<std::pair<double, ITrackClip*>> out;
    if (frozen)
    {
        for (ITrackClip* clip : clips)
            out.emplace_back(clip->GetStartTime(false), clip);
        return out;
    }
    IAudioTrackProject* project = AudioTracks().project;
    CSoundGroup* root = project != nullptr ? project->GetRootGroup(false) : nullptr;
    CPCMMixer* mixer = GetCurrentMixer();
    if (root == nullptr || engineTrack == nullptr)
        return out;
    CMyArrayList atoms(16);
    if (mixer != nullptr)
        mixer->Lock();
    root->GetAtomListInTimeRange(atoms, engineTrack->GetTrackID(), from, to, TempoAdjusted(from), TempoAdjusted(to));
    if (mixer != nullptr)
        mixer->Unlock();
    for (int i = 0; i < atoms.NumNodes(); ++i)
    {
        auto* atom = static_cast<CAudioAtom*>(atoms.FastIndex(i));
        for (ITrackClip* clip : clips)
        {
            IAudioTrackClip* audio = AudioClipOf(clip);
            if (audio == nullptr || static_cast<CAudioAtom*>(audio->GetSound()) != atom)
                continue;
            if (includeMuted || !clip->IsMuted())
                out.emplace_back(clip->GetStartTime(false), clip);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

std::vector<ITrackClip*> CAudioTrack::GetClipsInRange(double from, double to)
{
    std::vector<ITrackClip*> out;
    for (const auto& [start, clip] : GetClipsInRange(from, to, true))
        out.push_back(clip);
    return out;
}

// ---- notifications ----

void CAudioTrack::NotificationsWanted(Observable* from)
{
    if (from != nullptr)
        from->RegisterObservations(this, 1001, 1007, 1147, -1);
    CPCMAudTrack::NotificationsWanted(from);
}

void CAudioTrack::Notify(int message, void* data, Observable* from)
{
    CPCMAudTrack::Notify(message, data, from);
    switch (message)
    {
    case 1001:
    {
        const auto button = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
        if (button != kMonitorButtonID && button != kTunerButtonID)
            return;
        if (!selected)
            if (ITrackProjectServices* services = Tracks().projectServices)
                services->SelectTrack(trackNumber);
        // The selected tracks follow this one (this one alone without a selection).
        if (button == kMonitorButtonID)
            SetMonitoringOn(SelectedAudioTracksWithThis(), !IsMonitoring());
        else
            ShowTunerOn(SelectedAudioTracksWithThis(), !IsTunerShown());
        return;
    }
    case 1007:
    {
        const auto* notice = static_cast<const TrackControlNotice*>(data);
        if (notice != nullptr && volumeSlider != nullptr && notice->controlID == CSlidevil::kControlId &&
            !IsFaderOnVolume())
            SetRecordingInputLevel(notice->level, false);
        return;
    }
    case 1147:
    {
        const auto* notice = static_cast<const TrackArmedNotice*>(data);
        if (notice == nullptr || GetCurrentMixer() == nullptr || engineTrack == nullptr)
            return;
        if (notice->trackNumber == trackNumber || engineTrack->IsArmed() == 0 || recordFromEffect)
            return;
        if (engineTrack->GetInputDevice() != notice->device)
            return;
        const int mine = engineTrack->GetInputChannels();
        if (mine != 2 && notice->channel != 2 && mine != notice->channel)
            return;
        SaveUndoState();
        DisarmTrack();
        AddUndo(true, "UNDO_DisarmTrack", false);
        return;
    }
    default:
        return;
    }
}

// ---- commands ----

bool CAudioTrack::IsCommandAvailable(int commandID)
{
    static constexpr int kCommands[] = {2,     5,     6,     8,     15,    16,    17,    30,    36,
                                        14021, 14022, 14057, 14058, 14062, 14066, 15000, 19032};
    if (std::find(std::begin(kCommands), std::end(kCommands), commandID) != std::end(kCommands))
        return true;
    if (commandID >= 27002 && commandID <= 27007)
        return true;
    return CPCMAudTrack::IsCommandAvailable(commandID);
}

bool CAudioTrack::OnCommand(int commandID)
{
    std::vector<CPCMAudTrack*> selectedTracks;
    if (IAudioTrackProject* project = AudioTracks().project)
        for (std::uint32_t id : project->GetSelectedTrackIDs())
            if (auto* t = dynamic_cast<CPCMAudTrack*>(CTrack::FindByTrackID(id)))
                selectedTracks.push_back(t);
    if (selectedTracks.empty())
        selectedTracks.push_back(this);
    if (commandID == 14062)
    {
        ShowTunerOn(SelectedAudioTracksWithThis(), !IsTunerShown());
        return true;
    }
    if (commandID == 19032)
    {
        const bool on = !armedForPerformance;
        for (CPCMAudTrack* t : selectedTracks)
            t->SetArmedForPerformance(on, true);
        return true;
    }
    return CPCMAudTrack::OnCommand(commandID);
}

// ---- state and undo ----

TAudioTrackState CAudioTrack::CaptureState() const
{
    TAudioTrackState state;
    CaptureSettings(state.track);
    if (engineTrack != nullptr && engineTrack->IsArmed() != 0)
        if (IAudioArmInputs* inputs = AudioArm().inputs)
            state.driverType = inputs->GetDriverType();
    state.monitoring = engineTrack != nullptr && engineTrack->IsMonitoring() != 0;
    state.tunerShown = IsTunerShown();
    state.inputDevice = inputDevice;
    state.inputChannel = inputChannel;
    return state;
}

void CAudioTrack::SaveUndoState()
{
    beforeState = CaptureState();
    CaptureSettings(snapshot);
}

bool CAudioTrack::AddUndo(bool newSet, const char* undoKey, bool force)
{
    if (engineTrack == nullptr)
        return false;
    const TAudioTrackState now = CaptureState();
    if (!force && now == beforeState)
        return false;
    CUndoMgr& undo = TrackUndoManager();
    if (newSet)
        NewUndoSet(undo, undoKey);
    return undo.AddUndoNode(new CAudioTrackUndo(trackID, beforeState, now)) >= 0;
}

void CAudioTrack::UpdateUndoAfterState(std::int64_t recordID)
{
    auto* record = dynamic_cast<CAudioTrackUndo*>(TrackUndoManager().GetUndoNodeByID(recordID));
    if (record == nullptr || record->GetTrackID() != trackID)
        return;
    const TAudioTrackState now = CaptureState();
    if (!(now == record->After()))
        record->SetAfter(now);
}

void CAudioTrack::UpdateTrackUndo(std::int64_t undoSet, std::int64_t recordID)
{
    auto* record = dynamic_cast<CAudioTrackUndo*>(TrackUndoManager().GetUndoNodeByID(recordID));
    if (record == nullptr || record->GetUndoSetID() != undoSet)
        return;
    UpdateUndoAfterState(recordID);
}

void CAudioTrackUndo::Apply(bool redo)
{
    if (auto* track = dynamic_cast<CAudioTrack*>(CTrack::FindByTrackID(m_trackID)))
        track->ApplyState(redo ? m_after : m_before);
}

void CAudioTrack::ApplyState(const TAudioTrackState& state)
{
    if (engineTrack == nullptr)
        return;
    if (mixerStrip != nullptr)
        mixerStrip->BeginUpdate();

    if ((engineTrack->IsMonitoring() != 0) != state.monitoring)
        SwitchMonitoring(state.monitoring);

    // A frozen file that is gone is rendered anew under a new name in the
    // project's folder, never at a path taken from a file.
    if (state.track.frozen && !frozen && frozenFilePath[0] != '\0' && !fs::exists(frozenFilePath))
    {
        IAudioTrackProject* project = AudioTracks().project;
        const std::string beside = project != nullptr
                                       ? project->GetProjectFolder() + fs::path(frozenFilePath).filename().string()
                                       : std::string();
        if (!beside.empty() && fs::exists(beside) && beside.size() < sizeof frozenFilePath)
            std::snprintf(frozenFilePath, sizeof frozenFilePath, "%s", beside.c_str());
        else
            frozenFilePath[0] = '\0';
    }

    const bool engineArmed = engineTrack->IsArmed() != 0;
    if (engineArmed && !state.track.armed)
        DisarmTrack();
    else if (engineArmed != state.track.armed || inputDevice != state.inputDevice ||
             inputChannel != state.inputChannel || engineTrack->GetInputDevice() != state.track.inputDevice ||
             engineTrack->GetInputChannels() != state.track.inputChannels ||
             recordFromEffect != state.track.recordFromEffect || recordEffectID != state.track.recordEffectID)
    {
        inputDevice = state.inputDevice;
        inputChannel = state.inputChannel;
        recordEffectID = state.track.recordEffectID;
        recordFromEffect = state.track.recordFromEffect;
        if (!state.track.recordFromEffect)
        {
            if (state.track.armed)
                ArmTrack(state.track.inputDevice, state.track.inputChannels);
            if (CPCMMixer* mixer = GetCurrentMixer())
            {
                mixer->Lock();
                engineTrack->SetArmed(engineTrack->IsArmed(), state.track.inputDevice, state.track.inputChannels);
                mixer->Unlock();
            }
        }
        else if (state.track.armed)
        {
            if (IsLoading())
            {
                pendingRearm = true;
                pendingRearmChannels = state.track.inputChannels;
            }
            else
                ArmForEffect(state.track.recordEffectID, state.track.inputChannels, false);
        }
        if (mixerStrip != nullptr)
            mixerStrip->Refresh();
    }

    ApplySettings(state.track);
    if (engineTrack->IsArmed() == 0 && volumeSlider != nullptr)
        volumeSlider->SetValue(engineTrack->GetVolume());
    if (state.tunerShown != IsTunerShown())
        SetTunerShown(state.tunerShown, false);
    if (header != nullptr)
        header->repaint();
    if (mixerStrip != nullptr)
        mixerStrip->EndUpdate();
}

// ---- deletion ----

void CAudioTrack::OnDelete(bool withUndo)
{
    if (!IsLoading())
        SaveUndoState();
    if (engineTrack != nullptr && engineTrack->IsArmed() != 0)
        DisarmTrack();
    if (IsTunerShown())
        SetTunerShown(false, false);
    CPCMAudTrack::OnDelete(withUndo);
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr && engineTrack != nullptr)
    {
        for (IAutomationLane* lane : automationLanes)
            if (lane != nullptr)
                lane->AttachEnvelope(nullptr);
        mixer->DeleteTrack(engineTrack);
    }
    engineTrack = nullptr;
    ObserveProject(this, false);
}

void CAudioTrack::OnUnDelete()
{
    CTrack::OnUnDelete();
    handVolume = beforeState.track.volume;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return;
    const std::int32_t keptID = engineTrackID;
    AttachEngineTrack(mixer->AddTrack());
    if (engineTrack == nullptr)
        return;
    engineTrack->ForcePCMTrackID(static_cast<std::uint32_t>(keptID));
    engineTrackID = keptID;
    if (volumeSlider != nullptr)
        engineTrack->AddObserver(volumeSlider);
    if (mixerStrip != nullptr)
        mixerStrip->Refresh();
    if (beforeState.track.frozen)
        frozen = false;
    ApplyState(beforeState);
    ObserveProject(this, true);
}

// ---- freeze and tuner ----

bool CAudioTrack::Chill(bool withUndo)
{
    const bool ok = CPCMAudTrack::Chill(withUndo);
    if (!ok)
        return false;
    if (IsTunerShown())
        SetTunerShown(false, withUndo);
    if (IsMonitoring())
        SetMonitoring(false, withUndo);
    return true;
}

bool CAudioTrack::IsTunerShown() const
{
    if (volumeSlider != nullptr)
        return volumeSlider->GetTuner() != nullptr;
    return tunerWithoutFader;
}

void CAudioTrack::SetTunerShown(bool on, bool withUndo)
{
    if (withUndo)
        SaveUndoState();
    CPCMMixer* mixer = GetCurrentMixer();
    if (on)
    {
        if (volumeSlider != nullptr && volumeSlider->GetTuner() == nullptr)
        {
            const int rate = mixer != nullptr ? static_cast<int>(mixer->GetFormat().nSamplesPerSec) : 44100;
            auto tuner = std::make_unique<GuitarTuner>(rate > 0 ? rate : 44100);
            if (mixer != nullptr)
                mixer->Lock();
            volumeSlider->AttachTuner(std::move(tuner));
            if (mixer != nullptr)
                mixer->Unlock();
            volumeSlider->repaint();
        }
        tunerWithoutFader = true;
        if (tunerButton != nullptr)
            tunerButton->LoadSkin("tuner-button-pushed");
    }
    else
    {
        if (tunerButton != nullptr)
            tunerButton->LoadSkin("tuner-button");
        if (volumeSlider != nullptr && volumeSlider->GetTuner() != nullptr)
        {
            if (mixer != nullptr)
                mixer->Lock();
            volumeSlider->RemoveTuner();
            if (mixer != nullptr)
                mixer->Unlock();
            volumeSlider->repaint();
        }
        tunerWithoutFader = false;
    }
    if (engineTrack != nullptr)
        engineTrack->SetIsPrimed(on ? 1 : 0);
    if (withUndo)
        AddUndo(true, on ? "UNDO_ActivateTuner" : "UNDO_DeactivateTuner", false);
    if (on && !recordFromEffect && engineTrack != nullptr)
    {
        if (engineTrack->IsArmed() == 0 && engineTrack->IsMonitoring() == 0)
            GiveInputToEngine();
        if (IAudioArmInputs* inputs = AudioArm().inputs)
            inputs->OpenArmedTracks(AudioArm().preferences);
    }
}

void CAudioTrack::AddEffectsUndo() { RecordEffectUndos(*this); }
