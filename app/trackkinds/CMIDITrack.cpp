// The MIDI track's life: construction and copying, clips on and off the
// track, the state record and its undo record, selection, monitoring, solo
// and mute (with the instruments silenced), freeze and bounce (refused for
// instruments that cannot render), take-lane channels, commands, deletion and
// restoration, and the notifications it handles.
#include "CMIDITrack.h"
#include "TrackEffectEdits.h"

#include "AudioArmInputs.h"
#include "MidiArmInputs.h"

#include "AudioTrackServices.h"
#include "CLane.h"
#include "IAutomationLane.h"
#include "ITrackMixerStrip.h"
#include "TrackServices.h"

#include "CMIDIClip.h"
#include "CProject.h"
#include "UndoSets.h"

#include "controls/GuiButton.h"
#include "menus/CButtonRowComponent.h"
#include "menus/CMenuComponentContainerBase.h"
#include "text/GuiUtilities.h"
#include "valuecontrols/CSlidevil.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CMyArrayList.h"
#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
bool IsLoading()
{
    ITrackProjectServices* services = Tracks().projectServices;
    return services != nullptr && services->IsLoading();
}

void ObserveProject(CMIDITrack* track, bool observe)
{
    if (CProject* project = Tracks().project)
    {
        if (observe)
            project->AddObserver(track);
        else
            project->RemoveObserver(track);
    }
}

void CopyText(char* out, std::size_t size, const std::string& text)
{
    std::snprintf(out, size, "%s", text.c_str());
}

double TempoAdjusted(double realTime)
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr && mixer->GetTempoMap() != nullptr ? mixer->GetTempoMap()->GetTempoAdjustedTime(realTime)
                                                                : realTime;
}

// Each effect of the chain, under the chain's lock.
template <typename F>
void ForEachEffect(CEffectChain* chain, F&& f)
{
    if (chain == nullptr)
        return;
    CEffectChainLock& chainLock = *chain;
    chainLock.Lock();
    for (int i = 0; i < chain->NumEffects(); ++i)
        if (CAudioEffect* effect = chain->GetEffect(i, false))
            f(i, effect);
    chainLock.Unlock();
}
} // namespace

// ---- construction ----

void CMIDITrack::InitOwnDefaults()
{
    CopyText(presetCategory, sizeof presetCategory, LoadKeyText("CSLVSP_AllPresetsCat"));
    presetName[0] = '\0';
    presetSourceKind = 0;
    presetLocationKind = 0;
    chooserOpen = false;
    chooserRect = TTrackRect{};
    chooserSplit = 0.55;
    chooserViewMode = 0;
    chooserSearch.clear();
    chooserStateKept = false;
    midiInputDevice = -1;
    midiInputChannel = -1;
    inputIsEffect = false;
    inputEffectID = 0;
    recordQuantize = 0;
    lastRecordQuantize = 0;
    scaleSnap = false;
    carriedValue = 0;
    drumMapIndex = -1;
    recordingClipOpen = false;
}

void CMIDITrack::InitEngineTrack()
{
    recordingClipOpen = false;
    CPCMMixer* mixer = GetCurrentMixer();
    AttachEngineTrack(mixer != nullptr ? mixer->AddMidiTrack() : nullptr);
    if (engineTrack == nullptr)
        return;
    engineTrackID = static_cast<std::int32_t>(engineTrack->GetTrackID());
    if (volumeSlider != nullptr)
        engineTrack->AddObserver(volumeSlider);
    midiInputDevice = -1;
    inputIsEffect = false;
    // The remembered default input device, while it still exists.
    MidiArmEnvironment& env = MidiArm();
    const int count = env.inputs != nullptr ? env.inputs->GetDeviceCount() : 0;
    if (env.defaultDevice >= 0 && env.defaultDevice < count)
    {
        midiInputDevice = env.defaultDevice;
        engineTrack->SetArmed(0, midiInputDevice, midiInputChannel);
    }
    else
    {
        env.defaultDevice = -1;
        // No input: the engine track says so too, not the engine's own default.
        engineTrack->SetArmed(0, midiInputDevice, midiInputChannel);
    }
}

CMIDITrack::CMIDITrack() : CPCMAudTrack(kTrackMIDI, true)
{
    InitOwnDefaults();
    recordMode = std::clamp(MidiArm().recordModeDefault, 0, 2);
    CreateTrackGui();
    InitEngineTrack();
    SetName(LoadKeyText("DEF_MIDI_Name").c_str(), false);
    if (mixerStrip != nullptr)
        mixerStrip->Refresh();
    SetIcon(nullptr, false);
    SetColour(GetDefaultColour(), false);
    if (GetAutomationLaneCount() > 0)
        SetAutomationLaneTarget(0, GetAutomationLane(0)->GetTarget(), false, true);
    ObserveProject(this, true);
    if (GetLaneCount() == 0)
        InsertLane(false, false, -1, false, -1, true, !IsLoading());
    if (ITrackProjectServices* services = Tracks().projectServices)
        if (services->GetCaretTrack() == this)
            services->ReplaceCaret();
    SaveUndoState();
}

CMIDITrack::CMIDITrack(const CMIDITrack& source) : CPCMAudTrack(source)
{
    InitOwnDefaults();
    carriedValue = source.carriedValue;
    drumMapIndex = source.drumMapIndex;
    CreateTrackGui();
    InitEngineTrack();
    CopyEngineStateFrom(source, true);
    volumeLocked = source.volumeLocked;
    panLocked = source.panLocked;
    SetName(source.name, false);
    SetColour(source.colour, false);
    midiInputDevice = source.midiInputDevice;
    midiInputChannel = source.midiInputChannel;
    inputIsEffect = source.inputIsEffect;
    inputEffectID = source.inputEffectID;
    storedDeviceName = source.storedDeviceName;
    std::memcpy(presetCategory, source.presetCategory, sizeof presetCategory);
    std::memcpy(presetName, source.presetName, sizeof presetName);
    presetSourceKind = source.presetSourceKind;
    presetLocationKind = source.presetLocationKind;
    if (engineTrack != nullptr)
        engineTrack->SetArmed(0, midiInputDevice, midiInputChannel);

    // Both instrument chains, effect by effect, with their controls and automation.
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr && engineTrack != nullptr)
    {
        mixer->Lock();
        const CEffectChain* pairs[2][2] = {{source.GetInstrumentChain(), GetInstrumentChain()},
                                            {source.GetInstrumentEffectsChain(), GetInstrumentEffectsChain()}};
        for (auto& pair : pairs)
        {
            auto* from = const_cast<CEffectChain*>(pair[0]);
            auto* to = const_cast<CEffectChain*>(pair[1]);
            if (from == nullptr || to == nullptr)
                continue;
            to->CopyChain(from);
            for (int i = 0; i < to->NumEffects() && i < from->NumEffects(); ++i)
            {
                CAudioEffect* copy = to->GetEffect(i);
                if (auto* v3 = dynamic_cast<CAudioEffectV3*>(copy); v3 != nullptr && copy->GetEffectMajorVersion() > 2)
                    v3->SetPCMTrack(engineTrack);
            }
        }
        mixer->Unlock();
        for (auto& pair : pairs)
        {
            auto* from = const_cast<CEffectChain*>(pair[0]);
            auto* to = const_cast<CEffectChain*>(pair[1]);
            if (from == nullptr || to == nullptr)
                continue;
            for (int i = 0; i < to->NumEffects() && i < from->NumEffects(); ++i)
            {
                CAudioEffect* a = from->GetEffect(i);
                CAudioEffect* b = to->GetEffect(i);
                if (a == nullptr || b == nullptr)
                    continue;
                CopyEffectControls(this, const_cast<CMIDITrack*>(&source), a, b);
                if (a->GetEffectMajorVersion() > 1)
                    CopyEffectAutomation(this, const_cast<CMIDITrack*>(&source), a->ID(), b->ID());
            }
        }
    }

    // Take lanes up to the source's count with their channels.
    IPerformancePanelLanes* panel = Tracks().performancePanel;
    if (GetLaneCount() == 0)
        InsertLane(false, false, -1, false, -1, true, !IsLoading());
    for (int i = GetLaneCount(); i < source.GetLaneCount(); ++i)
    {
        const CLane* from = source.GetLane(i);
        const bool column = panel != nullptr && from != nullptr && panel->HasColumnForLane(from->laneID);
        InsertLane(false, false, i, false, -1, column, column && !IsLoading());
    }
    for (int i = 0; i < GetLaneCount() && i < source.GetLaneCount(); ++i)
        SetLaneChannel(i, source.GetLane(i)->midiChannel, false);

    // The clips, last to first, into the lane of the same index.
    for (int i = source.GetClipCount() - 1; i >= 0; --i)
    {
        auto* from = dynamic_cast<CMIDIClip*>(source.GetClip(i));
        if (from == nullptr || from->IsRecording())
            continue;
        auto* copy = new CMIDIClip(*from);
        const int laneIndex = std::max(0, source.FindLaneIndex(from->GetLaneID()));
        copy->IncrementRefCount();
        if (!AddClip(copy, from->GetStartTime(false), false, laneIndex))
            Log("CMIDITrack: a copied clip could not be placed.");
        DeleteMyObject(copy);
    }

    chooserSplit = source.chooserSplit;
    chooserRect = source.chooserRect;
    chooserViewMode = source.chooserViewMode;
    recordQuantize = source.recordQuantize;
    lastRecordQuantize = source.lastRecordQuantize;
    chooserSearch = source.chooserSearch;
    SetScaleSnap(source.scaleSnap, false);
    ObserveProject(this, true);
    UpdateArmDisplay(engineTrack != nullptr && engineTrack->IsArmed() != 0, armButton, armChooserButton, false);
    SaveUndoState();
}

CMIDITrack::~CMIDITrack()
{
    Log("Deleting MIDI track");
    cancelPendingUpdate();
    ObserveProject(this, false);
    if (chooserOpen)
        ShowChangeInstrumentDialog(false, 0);
    // The clips' own track references and the header's buttons go with the base.
}

juce::Colour CMIDITrack::GetDefaultColour() const
{
    const juce::Colour base = CTrack::GetDefaultColour();
    const COLORREF ref = static_cast<COLORREF>(base.getRed()) | (static_cast<COLORREF>(base.getGreen()) << 8) |
                         (static_cast<COLORREF>(base.getBlue()) << 16);
    const COLORREF nearest = GetNearestPaletteColour(ref);
    return juce::Colour(static_cast<juce::uint8>(nearest & 0xFF), static_cast<juce::uint8>((nearest >> 8) & 0xFF),
                        static_cast<juce::uint8>((nearest >> 16) & 0xFF));
}

// ---- engine ----

CEffectChain* CMIDITrack::GetInstrumentChain() const
{
    auto* buffer = engineTrack != nullptr ? dynamic_cast<CMidiTrackAudioBuffer*>(engineTrack->GetTrackBuffer()) : nullptr;
    return buffer != nullptr ? buffer->GetInstrumentChain() : nullptr;
}

CEffectChain* CMIDITrack::GetInstrumentEffectsChain() const
{
    auto* buffer = engineTrack != nullptr ? dynamic_cast<CMidiTrackAudioBuffer*>(engineTrack->GetTrackBuffer()) : nullptr;
    return buffer != nullptr ? buffer->GetInstrumentEffectsChain() : nullptr;
}

void CMIDITrack::SilenceInstruments()
{
    if (engineTrack == nullptr)
        return;
    if (CTrackAudioBuffer* buffer = engineTrack->GetTrackBuffer())
        buffer->Notify(7, nullptr, nullptr);
    engineTrack->ResetVelocities();
    ForEachEffect(GetInstrumentChain(), [](int, CAudioEffect* effect) {
        if (auto* v2 = dynamic_cast<CAudioEffectV2*>(effect))
            v2->OnMute();
    });
}

void CMIDITrack::RaiseEngineFlag(bool on)
{
    if (on && engineTrack != nullptr)
        engineTrack->SetFrozen(true);
}

void CMIDITrack::LowerEngineFlag(bool on)
{
    if (on && engineTrack != nullptr)
        engineTrack->SetFrozen(false);
}

bool CMIDITrack::HasUnrenderableInstrument() const
{
    bool found = false;
    ForEachEffect(GetInstrumentChain(), [&found](int, CAudioEffect* effect) {
        if (auto* v2 = dynamic_cast<CAudioEffectV2*>(effect); v2 != nullptr && !v2->CanBeRendered())
            found = true;
    });
    return found;
}

// ---- duplication ----

CTrack* CMIDITrack::Duplicate(int position, CTrack* parent)
{
    Log("CMIDITrack::Duplicate() ENTER");
    auto* copy = dynamic_cast<CMIDITrack*>(CTrack::Duplicate(position, parent));
    if (copy == nullptr)
    {
        Log("CMIDITrack::Duplicate() EXIT");
        return nullptr;
    }
    for (int i = 0; i < copy->GetClipCount(); ++i)
        if (auto* clip = dynamic_cast<CMIDIClip*>(copy->GetClip(i)))
            clip->AddUndoSnapshot();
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
                    CopyText(copy->frozenFilePath, sizeof copy->frozenFilePath, target);
                    copy->Chill(false);
                    if (IAudioTrackProject* project = AudioTracks().project)
                        project->AddRenderedFile(target);
                }
            }
        }
        else
            LogFmtA("Error: Original Frozen file %s does not exist when duplicating frozen track.", frozenFilePath);
    }
    Log("CMIDITrack::Duplicate() EXIT");
    return copy;
}

// ---- clips ----

bool CMIDITrack::AddClip(ITrackClip* clip, double startTime, bool withUndo, int laneIndex)
{
    if (clip == nullptr)
        return false;
    auto* midi = dynamic_cast<CMIDIClip*>(clip);
    if (midi == nullptr)
    {
        Log("WARNING: a clip that is not a MIDI clip was added to a MIDI track; refused.");
        return false;
    }
    CMidiSound* sound = midi->GetSound();
    if (sound == nullptr || engineTrack == nullptr)
        return false;
    const bool recording = midi->IsRecording();
    if (recording)
        LogFmtA("Adding MIDI recording clip 0x%x to MIDI track %i", static_cast<unsigned>(midi->GetClipID()), trackNumber);

    CPCMMixer* mixer = GetCurrentMixer();
    IAudioTrackProject* project = AudioTracks().project;
    CSoundGroup* root = project != nullptr ? project->GetRootGroup(true) : nullptr;
    if (mixer != nullptr)
        mixer->Lock();
    if (CAudioAtom* group = sound->Parent())
    {
        if (mixer != nullptr && sound->Playing() != 0)
        {
            SilenceInstruments();
            mixer->StopAtom(sound, 1);
        }
        group->RemoveSubAtom(sound, 0, 0);
    }
    sound->SetTrackIDWithoutLocking(static_cast<int>(engineTrack->GetTrackID()));
    if (recording)
        sound->SetAbsoluteOffset(startTime);
    else if (root != nullptr)
        root->AddSubAtom(sound, startTime, 0, 0);
    if (mixer != nullptr)
        mixer->Unlock();

    // The clip takes the track's one reference itself while it lies on the track.
    const bool ok = CTrack::AddClip(clip, startTime, withUndo, laneIndex);
    if (IMidiVoiceSet* voices = midi->GetVoices())
    {
        CMidiSound* s = midi->GetSound();
        const int count = s != nullptr ? s->GetMidiEventList()->NumNodes() : 0;
        for (int i = 0; i < count; ++i)
            if (const _tMIDIEvent* event = s->GetMidiEventByIndex(i);
                event != nullptr && (event->message & 0xF0u) == 0x90u && ((event->message >> 16) & 0x7Fu) != 0)
            {
                const int note = static_cast<int>((event->message >> 8) & 0x7F);
                if (voices->IsHidden(note))
                    voices->AddVoice(note, -1, withUndo);
            }
    }
    if (withUndo)
        midi->AddUndoSnapshot();
    return ok;
}

void CMIDITrack::RemoveClip(ITrackClip* clip, bool withUndo)
{
    auto* midi = dynamic_cast<CMIDIClip*>(clip);
    if (midi == nullptr)
        return;
    // The record's own reference keeps the clip for undo.
    if (withUndo)
    {
        TMIDIClipState state;
        if (midi->GetUndoState(state))
        {
            auto* record = new CMIDIClipUndo(1, midi, state);
            if (TrackUndoManager().AddUndoNode(record) < 0)
                delete record;
        }
    }
    if (CMidiSound* sound = midi->GetSound())
    {
        CPCMMixer* mixer = GetCurrentMixer();
        if (mixer != nullptr)
        {
            mixer->Lock();
            if (sound->Playing() != 0)
            {
                SilenceInstruments();
                mixer->StopAtom(sound, 1);
            }
        }
        midi->CleanUpPreviewSound();
        if (CAudioAtom* group = sound->Parent())
            group->RemoveSubAtom(sound, 0, 0);
        if (mixer != nullptr)
            mixer->Unlock();
    }
    CTrack::RemoveClip(clip, true);
}

std::vector<std::pair<double, ITrackClip*>> CMIDITrack::GetClipsInRange(double from, double to, bool includeMuted)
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
            if (auto* midi = dynamic_cast<CMIDIClip*>(clip);
                midi != nullptr && static_cast<CAudioAtom*>(midi->GetSound()) == atom &&
                (includeMuted || !clip->IsMuted()))
                out.emplace_back(clip->GetStartTime(false), clip);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

std::vector<ITrackClip*> CMIDITrack::GetClipsInRange(double from, double to)
{
    std::vector<ITrackClip*> out;
    for (const auto& [start, clip] : GetClipsInRange(from, to, true))
        out.push_back(clip);
    return out;
}

// ---- state and undo ----

TMIDITrackState CMIDITrack::CaptureState() const
{
    TMIDITrackState state;
    CaptureSettings(state.track);
    // The input as the track knows it (the engine keeps it only while armed).
    state.track.inputDevice = midiInputDevice;
    state.track.inputChannels = midiInputChannel;
    state.track.recordFromEffect = inputIsEffect;
    state.track.recordEffectID = inputEffectID;
    state.carriedValue = carriedValue;
    CEffectChain* fx = GetInstrumentEffectsChain();
    state.instrumentEffectsActive = fx == nullptr || fx->IsActive();
    state.recordQuantize = recordQuantize;
    state.scaleSnap = scaleSnap;
    return state;
}

void CMIDITrack::SaveUndoState()
{
    lastState = CaptureState();
    CaptureSettings(snapshot);
}

bool CMIDITrack::AddUndo(bool newSet, const char* undoKey, bool force)
{
    if (engineTrack == nullptr)
        return false;
    const TMIDITrackState now = CaptureState();
    if (!force && now == lastState)
        return false;
    CUndoMgr& undo = TrackUndoManager();
    if (newSet)
        NewUndoSet(undo, undoKey);
    const bool ok = undo.AddUndoNode(new CMIDITrackUndo(trackID, lastState, now)) >= 0;
    lastState = now;
    return ok;
}

void CMIDITrack::UpdateUndoAfterState(std::int64_t recordID)
{
    auto* record = dynamic_cast<CMIDITrackUndo*>(TrackUndoManager().GetUndoNodeByID(recordID));
    if (record == nullptr || record->GetTrackID() != trackID)
        return;
    const TMIDITrackState now = CaptureState();
    if (!(now == record->After()))
        record->SetAfter(now);
}

void CMIDITrack::UpdateTrackUndo(std::int64_t undoSet, std::int64_t recordID)
{
    auto* record = dynamic_cast<CMIDITrackUndo*>(TrackUndoManager().GetUndoNodeByID(recordID));
    if (record == nullptr || record->GetUndoSetID() != undoSet)
        return;
    UpdateUndoAfterState(recordID);
}

void CMIDITrackUndo::Apply(bool redo)
{
    if (auto* track = dynamic_cast<CMIDITrack*>(CTrack::FindByTrackID(m_trackID)))
    {
        track->ApplyState(redo ? m_after : m_before);
        track->SaveUndoState();
    }
}

void CMIDITrack::ApplyState(const TMIDITrackState& state)
{
    if (engineTrack == nullptr)
        return;
    if (mixerStrip != nullptr)
        mixerStrip->BeginUpdate();

    const TrackSettings& s = state.track;
    const bool engineArmed = engineTrack->IsArmed() != 0;
    if (engineArmed && !s.armed)
        DisarmTrack();
    else if (engineArmed != s.armed || midiInputDevice != s.inputDevice || midiInputChannel != s.inputChannels ||
             inputIsEffect != s.recordFromEffect || inputEffectID != s.recordEffectID)
    {
        midiInputDevice = s.inputDevice;
        midiInputChannel = s.inputChannels;
        inputIsEffect = s.recordFromEffect;
        inputEffectID = s.recordEffectID;
        if (!s.armed)
        {
            if (CPCMMixer* mixer = GetCurrentMixer())
            {
                mixer->Lock();
                engineTrack->SetArmed(0, midiInputDevice, midiInputChannel);
                mixer->Unlock();
            }
        }
        else if (inputIsEffect)
        {
            if (IsLoading())
            {
                pendingEffectInput = true;
                pendingEffectChannel = midiInputChannel;
                pendingRearm = true;
                pendingRearmChannels = midiInputChannel;
            }
            else
                ArmForEffect(inputEffectID, midiInputChannel, false);
        }
        else
            ArmTrack(midiInputDevice, midiInputChannel);
        if (mixerStrip != nullptr)
            mixerStrip->Refresh();
    }

    carriedValue = state.carriedValue;
    recordQuantize = state.recordQuantize;
    if (recordQuantize != 0)
        lastRecordQuantize = recordQuantize;
    if (scaleSnap != state.scaleSnap)
    {
        scaleSnap = state.scaleSnap;
        engineTrack->SetMidiScaleSnapOn(scaleSnap);
    }
    if (CEffectChain* fx = GetInstrumentEffectsChain(); fx != nullptr && fx->IsActive() != state.instrumentEffectsActive)
        fx->SetIsActive(state.instrumentEffectsActive);

    // The base applies the mix settings; the input stays the MIDI track's.
    TrackSettings base = s;
    base.armed = engineTrack->IsArmed() != 0;
    base.inputDevice = engineTrack->GetInputDevice();
    base.inputChannels = engineTrack->GetInputChannels();
    base.recordFromEffect = recordFromEffect;
    base.recordEffectID = recordEffectID;
    ApplySettings(base);
    if (header != nullptr)
        header->repaint();
    if (mixerStrip != nullptr)
        mixerStrip->EndUpdate();
}

// ---- selection, monitoring, solo and mute ----

void CMIDITrack::SetSelected(bool isSelected)
{
    if (isSelected == selected)
        return;
    CTrack::SetSelected(isSelected);
    struct
    {
        std::int32_t trackNumber;
        bool selected;
    } notice{trackNumber, isSelected};
    if (CProject* project = Tracks().project)
        project->SendNotification(1151, &notice);
    if (engineTrack != nullptr)
        engineTrack->SetSelected(isSelected);
    if (mixerStrip != nullptr)
        mixerStrip->Refresh();
}

void CMIDITrack::SetMonitoring(bool on, bool /*withUndo*/)
{
    if (engineTrack == nullptr)
        return;
    CPCMMixer* mixer = GetCurrentMixer();
    if (on)
    {
        engineTrack->SetIsMonitoring(1);
        engineTrack->SetTailTimeRemaining(0.0);
        return;
    }
    if (mixer != nullptr)
        mixer->Lock();
    if (engineTrack->IsMonitoring() != 0)
        engineTrack->SetTailTimeRemaining(kEffectTailMs);
    engineTrack->SetIsMonitoring(0);
    if (CTrackAudioBuffer* buffer = engineTrack->GetTrackBuffer())
        buffer->Notify(7, nullptr, nullptr);
    engineTrack->ResetVelocities();
    if (mixer != nullptr)
        mixer->Unlock();
}

void CMIDITrack::SetSolo(bool on, bool followParent, bool withUndo)
{
    if (on == IsSolo())
        return;
    CPCMAudTrack::SetSolo(on, followParent, withUndo);
    if (on)
    {
        // The other MIDI tracks fall silent at once.
        if (ITrackList* list = Tracks().trackList)
            for (int i = 0; i < list->GetTrackCount(); ++i)
                if (auto* other = dynamic_cast<CMIDITrack*>(list->GetTrack(i)); other != nullptr && other != this &&
                                                                                 !other->IsSolo())
                    other->SilenceInstruments();
    }
    else if (IsMute())
        SilenceInstruments();
}

void CMIDITrack::SetMute(bool on)
{
    if (on && !IsSolo())
        SilenceInstruments();
    CPCMAudTrack::SetMute(on);
}

void CMIDITrack::SetIcon(const char* image, bool withUndo)
{
    const std::string icon = image == nullptr || image[0] == '\0' ? LoadKeyText("DEF_MIDI_ICON") : std::string(image);
    CTrack::SetIcon(icon.c_str(), withUndo);
}

// ---- freeze and bounce ----

void CMIDITrack::SaveFrozenStates()
{
    frozenInstrumentStates.clear();
    frozenInstrumentEffectStates.clear();
    ForEachEffect(GetInstrumentChain(), [this](int, CAudioEffect* effect) {
        frozenInstrumentStates.push_back(effect->isActive());
        effect->setActive(false);
    });
    ForEachEffect(GetInstrumentEffectsChain(), [this](int, CAudioEffect* effect) {
        frozenInstrumentEffectStates.push_back(effect->isActive());
        effect->setActive(false);
    });
}

void CMIDITrack::RestoreFrozenStates()
{
    ForEachEffect(GetInstrumentChain(), [this](int i, CAudioEffect* effect) {
        effect->setActive(i < static_cast<int>(frozenInstrumentStates.size()) ? frozenInstrumentStates[i] : true);
    });
    ForEachEffect(GetInstrumentEffectsChain(), [this](int i, CAudioEffect* effect) {
        effect->setActive(i < static_cast<int>(frozenInstrumentEffectStates.size()) ? frozenInstrumentEffectStates[i]
                                                                                  : true);
    });
}

bool CMIDITrack::Chill(bool withUndo)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (HasUnrenderableInstrument())
    {
        if (IAudioArmMessages* messages = AudioArm().messages)
            messages->ShowMessage("Err_ExtMIDIFreeze_Body", "Err_ExtMIDIFreeze_Title", 1);
        else
            Log(LoadKeyText("Err_ExtMIDIFreeze_Body").c_str());
        if (mixer != nullptr)
            mixer->CheckIfMonitoring();
        return false;
    }
    const bool ok = CPCMAudTrack::Chill(withUndo);
    if (ok)
    {
        SaveFrozenStates();
        if (chooserOpen)
            ShowChangeInstrumentDialog(false, 0);
        RaiseEngineFlag(true);
        for (GuiButton* button : {instrumentButton, instrumentArrowButton})
            if (button != nullptr)
                button->setEnabled(false);
    }
    if (mixer != nullptr)
        mixer->CheckIfMonitoring();
    return ok;
}

bool CMIDITrack::ThawOut(bool withUndo, bool deleteFile)
{
    const bool ok = CPCMAudTrack::ThawOut(withUndo, deleteFile);
    if (ok)
    {
        RestoreFrozenStates();
        LowerEngineFlag(true);
        for (GuiButton* button : {instrumentButton, instrumentArrowButton})
            if (button != nullptr)
                button->setEnabled(true);
    }
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->CheckIfMonitoring();
    return ok;
}

int CMIDITrack::Bounce(int withUndo)
{
    if (HasUnrenderableInstrument())
    {
        if (IAudioArmMessages* messages = AudioArm().messages)
            messages->ShowMessage("Err_ExtMIDIBounce_Body", "Err_ExtMIDIBounce_Title", 1);
        else
            Log(LoadKeyText("Err_ExtMIDIBounce_Body").c_str());
        return -1;
    }
    return CPCMAudTrack::Bounce(withUndo);
}

// ---- deletion ----

void CMIDITrack::OnDelete(bool withUndo)
{
    if (!IsLoading())
        SaveUndoState();
    CPCMAudTrack::OnDelete(withUndo);
    if (chooserOpen)
        ShowChangeInstrumentDialog(false, 0);
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr && engineTrack != nullptr)
    {
        // Instruments, instrument effects and track effects go, each recorded for undo when asked.
        for (CEffectChain* chain : {GetInstrumentChain(), GetInstrumentEffectsChain(), GetEffectChain()})
        {
            if (chain == nullptr)
                continue;
            for (int i = chain->NumEffects() - 1; i >= 0; --i)
                if (auto* v2 = dynamic_cast<CAudioEffectV2*>(chain->GetEffect(i)))
                    OnEffectDelete(v2, withUndo);
        }
        mixer->Lock();
        if (engineTrack->IsArmed() != 0)
            DisarmTrack();
        for (IAutomationLane* lane : automationLanes)
            if (lane != nullptr)
                lane->AttachEnvelope(nullptr);
        mixer->DeleteTrack(engineTrack);
        mixer->Unlock();
    }
    engineTrack = nullptr;
    ObserveProject(this, false);
}

void CMIDITrack::OnUnDelete()
{
    CTrack::OnUnDelete();
    handVolume = lastState.track.volume;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return;
    const std::int32_t keptID = engineTrackID;
    AttachEngineTrack(mixer->AddMidiTrack());
    if (engineTrack == nullptr)
        return;
    engineTrack->ForcePCMTrackID(static_cast<std::uint32_t>(keptID));
    engineTrackID = keptID;
    if (volumeSlider != nullptr)
        engineTrack->AddObserver(volumeSlider);
    if (mixerStrip != nullptr)
        mixerStrip->Refresh();
    if (lastState.track.frozen)
        frozen = false;
    // Apply the whole state to the new engine track: its input starts unset.
    midiInputDevice = -2;
    ApplyState(lastState);
    ObserveProject(this, true);
}

bool CMIDITrack::CanAdoptChild(const CTrack* child) const
{
    return child != nullptr && child->GetKind() == kTrackInstrumentOutput;
}

// ---- take lanes ----

void CMIDITrack::SetLaneChannel(int laneIndex, int channel, bool withUndo)
{
    CLane* lane = GetLane(laneIndex);
    if (lane == nullptr)
        return;
    if (lane->midiChannel != channel)
        CTrack::SetLaneMidiChannel(laneIndex, channel, withUndo);
    if (laneIndex == currentLane)
        SetCurrentLane(laneIndex);
}

void CMIDITrack::SetLaneMidiChannel(int index, int channel, bool withUndo)
{
    SetLaneChannel(index, channel, withUndo);
}

void CMIDITrack::SetActiveLane(int lane)
{
    CTrack::SetActiveLane(lane);
    SetCurrentLane(lane);
}

void CMIDITrack::SetCurrentLane(int index)
{
    currentLane = index;
    if (index < 0 || engineTrack == nullptr)
        return;
    const CLane* lane = GetLane(index);
    int channel = lane != nullptr ? lane->midiChannel : -1;
    if (channel < 0 || channel > 15)
        channel = -1;
    if (channel == engineTrack->GetOutputMidiChannel())
        return;
    engineTrack->Lock();
    engineTrack->SetOutputMidiChannel(channel);
    engineTrack->Unlock();
    SilenceInstruments();
}

int CMIDITrack::GetEngineLaneChannel() const
{
    return engineTrack != nullptr ? engineTrack->GetOutputMidiChannel() : -1;
}

// ---- commands ----

bool CMIDITrack::IsCommandAvailable(int commandID)
{
    if (CPCMAudTrack::IsCommandAvailable(commandID))
        return true;
    static constexpr int kCommands[] = {2,     5,     6,     7,     8,     12,    15,    16,    17,    30,   36,
                                        14021, 14022, 14057, 14066, 14084, 15000, 15001, 19032};
    if (std::find(std::begin(kCommands), std::end(kCommands), commandID) != std::end(kCommands))
        return true;
    if (commandID >= 27002 && commandID <= 27007)
        return true;
    if (commandID == 34 || commandID == 35)
        return GetLaneCount() > 0;
    return false;
}

bool CMIDITrack::OnCommand(int commandID)
{
    if (commandID == 14084)
    {
        if (!chooserOpen)
            ShowChangeInstrumentDialog(false, 0);
        return true;
    }
    if (commandID == 19032)
    {
        std::vector<CPCMAudTrack*> targets;
        if (IAudioTrackProject* project = AudioTracks().project)
            for (std::uint32_t id : project->GetSelectedTrackIDs())
                if (auto* t = dynamic_cast<CPCMAudTrack*>(CTrack::FindByTrackID(id)))
                    targets.push_back(t);
        if (targets.empty())
            targets.push_back(this);
        const bool on = !armedForPerformance;
        for (CPCMAudTrack* t : targets)
            t->SetArmedForPerformance(on, true);
        return true;
    }
    return CPCMAudTrack::OnCommand(commandID);
}

// ---- header buttons ----

// The track base owns the buttons made here and deletes them with its views.
GuiButton* CMIDITrack::CreateInstrumentButton()
{
    auto* button = new GuiButton(kInstrumentButtonID, "instbut", "", "T_TT_Inst", 1001, 1003, -1, true);
    button->AddObserver(this);
    return button;
}

GuiButton* CMIDITrack::CreateInstrumentArrowButton()
{
    auto* button = new GuiButton(kInstrumentArrowID, "instbutarrow", "", "", 1001, 0, -1, true);
    button->AddObserver(this);
    return button;
}

void CMIDITrack::RefreshEffectNames()
{
    CPCMAudTrack::RefreshEffectNames();
}

// ---- notifications ----

void CMIDITrack::NotificationsWanted(Observable* from)
{
    if (from != nullptr)
        from->RegisterObservations(this, 1001, 1003, 1045, 1046, 1064, 1100, 1112, 1147, 1190, -1);
    CPCMAudTrack::NotificationsWanted(from);
}

void CMIDITrack::Notify(int message, void* data, Observable* from)
{
    if (message == 1043 && instrumentButton != nullptr && data != nullptr)
    {
        const auto* point = static_cast<const juce::Point<int>*>(data);
        if (instrumentButton->getScreenBounds().contains(*point))
            return;
    }
    CPCMAudTrack::Notify(message, data, from);
    switch (message)
    {
    case 1001:
    {
        const auto button = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
        if (button == kInstrumentButtonID)
        {
            if (!selected)
                if (ITrackProjectServices* services = Tracks().projectServices)
                    services->SelectTrack(trackNumber);
            ShowChangeInstrumentDialog(false, 0);
        }
        return;
    }
    case 1003:
        if (juce::ModifierKeys::currentModifiers.isCtrlDown())
        {
            CloseInstrumentEditors();
            CloseInstrumentEffectEditors();
        }
        else
        {
            ShowInstrumentEditors();
            ShowInstrumentEffectEditors();
        }
        if (ITrackProjectServices* services = Tracks().projectServices)
            services->SelectTrack(trackNumber);
        return;
    case 1100:
    {
        // A ReWire track goes: its player instruments on this track go with it.
        static const GUID kReWirePlayer = {0xEF8DE722, 0x9378, 0x4D07, {0xB1, 0xC6, 0x90, 0x9F, 0x29, 0xC8, 0x41, 0x99}};
        CEffectChain* chain = GetInstrumentChain();
        if (chain == nullptr)
            return;
        for (int i = chain->NumEffects() - 1; i >= 0; --i)
            if (CAudioEffect* effect = chain->GetEffect(i))
            {
                const GUID id = effect->GetEffectGUID();
                if (std::memcmp(&kReWirePlayer, &id, sizeof(GUID)) == 0)
                    RemoveInstrumentWithUndo(i);
            }
        return;
    }
    case 1112:
        for (IAutomationLane* lane : automationLanes)
            if (lane != nullptr)
            {
                const TAutomationTarget target = lane->GetTarget();
                if ((target.type == kAutoInstrument && data == GetInstrumentChain()) ||
                    (target.type == kAutoInstrumentEffect && data == GetInstrumentEffectsChain()))
                    UpdateAutomationLaneHeader(GetAutomationLaneIndex(lane));
            }
        return;
    default:
        return;
    }
}

void CMIDITrack::AddEffectsUndo() { RecordEffectUndos(*this); }
