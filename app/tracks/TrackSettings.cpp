// Capturing an audio-path track's undoable settings into one record and
// making the track match a record again (undo and redo of state records).
#include "CPCMAudTrack.h"

#include "AudioTrackServices.h"
#include "IAutomationLane.h"
#include "TrackServices.h"

#include "CProject.h"

#include "controls/GuiButton.h"

#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
std::uint32_t SwapRedBlue(std::uint32_t rgb)
{
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

CPCMTrack* EngineOf(CTrack* track)
{
    auto* audio = dynamic_cast<CPCMAudTrack*>(track);
    return audio != nullptr ? audio->GetEngineTrack() : nullptr;
}

// The parametric EQ fields of the record by value index 0..11.
double* ParametricField(TrackSettings& s, int index)
{
    double* fields[] = {&s.peqLowGain,       &s.peqLowFrequency,  nullptr,          &s.peqMid1Gain,
                        &s.peqMid1Frequency, &s.peqMid1Q,         &s.peqMid2Gain,   &s.peqMid2Frequency,
                        &s.peqMid2Q,         &s.peqHighGain,      &s.peqHighFrequency, nullptr};
    return index >= 0 && index < 12 ? fields[index] : nullptr;
}
} // namespace

void CPCMAudTrack::CaptureSettings(TrackSettings& s) const
{
    if (engineTrack == nullptr)
        return;
    std::snprintf(s.name, sizeof s.name, "%s", name);
    std::snprintf(s.imageName, sizeof s.imageName, "%s", imageName);
    s.nameChanged = nameSetByUser;
    s.imageSetByUser = imageSetByUser;
    s.volume = GetVolume();
    s.pan = GetPan();
    s.muted = EngineMuted();
    s.soloed = EngineSoloed();
    s.armed = engineTrack->IsArmed() != 0;
    s.takeLaneValue = activeLane;
    s.inputDevice = engineTrack->GetInputDevice();
    s.inputChannels = engineTrack->GetInputChannels();
    s.recordFromEffect = recordFromEffect;
    s.recordEffectID = recordEffectID;
    s.colour = SwapRedBlue(colour.getARGB() & 0xFFFFFFu);
    s.frozen = frozen;
    s.selected = selected;
    s.automationShown = automationShown;
    s.automationShare = automationShare;
    if (mixerStrip != nullptr)
    {
        s.eqLow = 2.0 * mixerStrip->GetEQBand(0) - 1.0;
        s.eqMid = 2.0 * mixerStrip->GetEQBand(1) - 1.0;
        s.eqHigh = 2.0 * mixerStrip->GetEQBand(2) - 1.0;
        s.peqActive = mixerStrip->IsParametricEQActive();
        for (int i = 0; i < 12; ++i)
            if (double* field = ParametricField(s, i))
                *field = mixerStrip->GetParametricEQValue(i);
        s.peqLowShelf = mixerStrip->GetParametricEQValue(2) >= 0.5;
        s.peqHighShelf = mixerStrip->GetParametricEQValue(11) >= 0.5;
        s.gain = mixerStrip->GetGain();
        s.preampActive = mixerStrip->IsPreampActive();
        s.preampDrive = mixerStrip->GetPreampDrive();
        s.compressorActive = mixerStrip->IsCompressorActive();
        s.compressorPeakReduction = mixerStrip->GetCompressorPeakReduction();
        s.channels = GetChannelsState();
    }
    s.destinationKind = kDestinationMaster;
    s.destinationTrackID = 0;
    CPCMMixer* mixer = GetCurrentMixer();
    CPCMTrack* destination = engineTrack->GetDestination();
    IAudioTrackProject* project = AudioTracks().project;
    if (destination != nullptr && mixer != nullptr && destination != mixer->GetOutputPCMTrack())
    {
        CTrack* owner = project != nullptr ? project->FindTrackByEngineTrack(destination) : nullptr;
        if (destination->IsSubmixTrack())
            s.destinationKind = kDestinationSubMix;
        else if (destination->IsOutputBus())
            s.destinationKind = kDestinationOutput;
        else
            s.destinationKind = kDestinationInstrumentBus;
        s.destinationTrackID = owner != nullptr ? owner->GetTrackID() : 0;
        if (owner == nullptr)
            s.destinationKind = kDestinationMaster;
    }
    s.midiInputTrackID = midiInputTrack != nullptr ? midiInputTrack->GetTrackID() : 0;
    s.hiddenInMixer = hiddenInMixer;
    s.panLocked = panLocked;
    s.volumeLocked = volumeLocked;
    CTrackAudioBuffer* buffer = engineTrack->GetTrackBuffer();
    CEffectChain* chain = buffer != nullptr ? buffer->GetEffectsChain() : nullptr;
    s.effectsChainActive = chain == nullptr || chain->IsActive();
    s.groupID = groupID;
    s.armedForPerformance = armedForPerformance;
}

void CPCMAudTrack::ApplySettings(const TrackSettings& s)
{
    if (mixerStrip != nullptr)
        mixerStrip->BeginUpdate();
    SetName(s.name, false);
    SetVolume(s.volume, false);
    SetPan(s.pan, false);
    const bool wasMuted = EngineMuted();
    SetMute(s.muted);
    if (EngineMuted() != wasMuted)
        ShowValueInLanes({kAutoMute, 0, 0}, s.muted ? 1.0 : 0.0);
    activeLane = s.takeLaneValue;
    const bool wasSoloed = EngineSoloed();
    SetSolo(s.soloed, false, false);
    if (engineTrack != nullptr)
        RefreshPanDisplay(false);

    CPCMMixer* mixer = GetCurrentMixer();
    if (kind != kTrackInstrumentOutput && engineTrack != nullptr && mixer != nullptr)
    {
        CPCMTrack* target = nullptr;
        if (s.destinationKind == kDestinationMaster)
            target = mixer->GetOutputPCMTrack();
        else if (s.destinationTrackID != 0)
            target = EngineOf(CTrack::FindByTrackID(s.destinationTrackID));
        if (target != nullptr && target != engineTrack && target != engineTrack->GetDestination())
        {
            mixer->Lock();
            engineTrack->SetDestination(target, true);
            mixer->Unlock();
        }
    }
    auto* midiSource = dynamic_cast<CPCMAudTrack*>(CTrack::FindByTrackID(s.midiInputTrackID));
    if (midiSource != midiInputTrack)
        SetMIDIInput(midiSource, false);
    recordFromEffect = s.recordFromEffect;
    recordEffectID = s.recordEffectID;

    if (mixerStrip != nullptr)
    {
        mixerStrip->ShowMute(EngineMuted());
        mixerStrip->ShowSolo(EngineSoloed());
        mixerStrip->ShowArmed(IsArmed());
        if (engineTrack != nullptr)
            mixerStrip->ShowPan(engineTrack->GetPan());
        mixerStrip->SetEQBand(0, (s.eqLow + 1.0) * 0.5);
        mixerStrip->SetEQBand(1, (s.eqMid + 1.0) * 0.5);
        mixerStrip->SetEQBand(2, (s.eqHigh + 1.0) * 0.5);
        mixerStrip->SetParametricEQActive(s.peqActive);
        TrackSettings copy = s;
        for (int i = 0; i < 12; ++i)
            if (double* field = ParametricField(copy, i))
                mixerStrip->SetParametricEQValue(i, *field);
        mixerStrip->SetParametricEQValue(2, s.peqLowShelf ? 1.0 : 0.0);
        mixerStrip->SetParametricEQValue(11, s.peqHighShelf ? 1.0 : 0.0);
        mixerStrip->SetGain(s.gain);
        mixerStrip->SetPreampActive(s.preampActive);
        mixerStrip->SetPreampDrive(s.preampDrive);
        mixerStrip->SetCompressorActive(s.compressorActive);
        mixerStrip->SetCompressorPeakReduction(s.compressorPeakReduction);
        SetChannelsState(s.channels);
    }
    if (armButton != nullptr)
        armButton->LoadSkin(s.armed ? "recarmed" : "recarm");
    if (armChooserButton != nullptr)
        armChooserButton->LoadSkin(s.armed ? "recacarmed-tri" : "recac");
    ShowStateButtons();

    const std::uint32_t rgb = SwapRedBlue(s.colour);
    if ((colour.getARGB() & 0xFFFFFFu) != rgb)
        SetColour(juce::Colour(0xFF000000u | rgb), false);
    if (std::strcmp(imageName, s.imageName) != 0)
        SetIcon(s.imageName, false);
    nameSetByUser = s.nameChanged;
    imageSetByUser = s.imageSetByUser;
    if (groupID != s.groupID)
        SetGroupID(s.groupID);

    if (automationShown == s.automationShown)
    {
        if (automationShare != s.automationShare)
        {
            automationShare = s.automationShare;
            SetHeight(GetBodyFrameHeight(), true);
        }
    }
    else
    {
        automationShare = s.automationShare;
        automationShown = s.automationShown;
        if (automationShown)
            for (int i = 0; i < GetAutomationLaneCount(); ++i)
                if (IAutomationLane* lane = GetAutomationLane(i))
                    lane->AttachEnvelope(GetLaneEnvelope(i));
        UpdateAutomationButton();
        if (ITrackList* list = Tracks().trackList)
            list->ResizeTrack(trackNumber, GetBodyFrameHeight(), true, false, true, GetBodyFrameHeight());
        UpdateAutomationLaneHeader(0);
    }

    if (selected != s.selected)
        if (IAudioTrackProject* project = AudioTracks().project)
        {
            if (selected)
                project->DeselectTrack(trackNumber);
            else
                project->SelectTrack(trackNumber, false);
        }
    if (EngineSoloed() != wasSoloed)
        ShowValueInLanes({kAutoSolo, 0, 0}, EngineSoloed() ? 1.0 : 0.0);

    if (!s.frozen && frozen)
        ThawOut(false, false);
    else if (s.frozen && !frozen && !chillInProgress)
        Chill(false, false);

    volumeLocked = s.volumeLocked;
    panLocked = s.panLocked;

    CTrackAudioBuffer* buffer = engineTrack != nullptr ? engineTrack->GetTrackBuffer() : nullptr;
    if (CEffectChain* chain = buffer != nullptr ? buffer->GetEffectsChain() : nullptr)
        if (chain->IsActive() != s.effectsChainActive)
        {
            chain->SetIsActive(s.effectsChainActive);
            if (CProject* project = Tracks().project)
                if (auto* notice = static_cast<EffectChainChangedNotice*>(std::malloc(sizeof(EffectChainChangedNotice))))
                {
                    notice->track = this;
                    notice->quiet = false;
                    project->QueueDeferredEvent(1062, notice, true, false);
                }
        }
    if (armedForPerformance != s.armedForPerformance)
        armedForPerformance = s.armedForPerformance;
    if (mixerStrip != nullptr)
    {
        mixerStrip->EndUpdate();
        if (mixerStrip->GetUpdateCount() == 0)
            mixerStrip->Refresh();
    }
    if (hiddenInMixer != s.hiddenInMixer)
    {
        hiddenInMixer = s.hiddenInMixer;
        if (IAudioTrackProject* project = AudioTracks().project)
            project->RefreshMixerPage();
    }
}
