// The master track: the engine's master output, the master volume with its
// undo record and fader drags, the tempo envelope and the repair of its links
// to tempo markers, and the chunk "MSTA".
#include "MasterTrack.h"
#include "MixTrackHeaders.h"
#include "TrackEffectEdits.h"

#include "FXSendTrackRecord.h"
#include "IAutomationLane.h"
#include "TrackNotices.h"
#include "TrackServices.h"

#include "CProject.h"
#include "SaveLoad.h"
#include "UndoSets.h"
#include "valuecontrols/CSlidevil.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/tempo/TempoEnvelope.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cstdio>

namespace
{
// The record of notification 1137.
struct MasterVolumeShownNotice
{
    std::int32_t trackNumber;
    double volume;
    double faderPosition;
};

constexpr double kMasterVersion = 1.3;

double EngineMasterVolume()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetOutputVolume() : 1.0;
}
} // namespace

bool CMasterTrack::SupportsCommand(bool baseAnswer, int id)
{
    if (baseAnswer)
    {
        static const int refused[] = {11, 12, 13, 17, 29, 12000, 12001, 12007, 14014, 14068, 14069, 14070, 14071};
        return std::find(std::begin(refused), std::end(refused), id) == std::end(refused);
    }
    return id == 15 || id == 30 || id == 14015 || id == 14025 || id == 15000;
}

// ---- construction ----

CMasterTrack::CMasterTrack() : CPCMAudTrack(kTrackMaster, true)
{
    char text[260] = {};
    MyLoadString("DEF_MASTER_Name", text, sizeof text);
    SetName(text, false);
    std::fill(std::begin(imageName), std::end(imageName), 0);
    MyLoadString("DEF_MASTER_ICON", imageName, sizeof imageName);
    colour = GetDefaultColour();
    CreateTrackGui();
    BindMasterOutput();
    RetargetAutomationLanes();
    SetHeight(80, true);
    trackNumber = -1;
    midiInputTrackIndex = -1;
    if (Tracks().project != nullptr)
        Tracks().project->AddObserver(this);
    SnapshotState();
}

CMasterTrack::CMasterTrack(const CMasterTrack& source) : CPCMAudTrack(source)
{
    kind = kTrackMaster;
    CreateTrackGui();
    BindMasterOutput();
    volumeLocked = source.volumeLocked;
    panLocked = source.panLocked;
    RetargetAutomationLanes();
    SetHeight(80, true);
    midiInputTrackIndex = -1;
    if (Tracks().project != nullptr)
        Tracks().project->AddObserver(this);
    SnapshotState();
}

CMasterTrack::~CMasterTrack()
{
    Log("Deleting the Master Track.");
    if (engineTrack != nullptr)
    {
        for (IAutomationLane* lane : automationLanes)
            if (lane != nullptr)
                lane->AttachEnvelope(nullptr);
        if (volumeSlider != nullptr)
            engineTrack->RemoveObserver(volumeSlider);
    }
    // The engine's master output outlives every master track.
    engineTrack = nullptr;
}

void CMasterTrack::BindMasterOutput()
{
    CPCMMixer* mixer = GetCurrentMixer();
    CPCMTrack* output = mixer != nullptr ? mixer->GetOutputPCMTrack() : nullptr;
    engineTrack = output;
    engineTrackID = output != nullptr ? static_cast<std::int32_t>(output->GetTrackID()) : 0;
    if (output != nullptr && volumeSlider != nullptr)
        output->AddObserver(volumeSlider);
    handVolume = EngineMasterVolume();
}

bool CMasterTrack::IsCommandAvailable(int commandID)
{
    return SupportsCommand(CPCMAudTrack::IsCommandAvailable(commandID), commandID);
}

// ---- master volume ----

double CMasterTrack::GetVolume() const
{
    return EngineMasterVolume();
}

bool CMasterTrack::WriteAutomationValue(double value, int automationKind)
{
    if (automationKind != kAutoVolume)
        return false;
    CPCMMixer* mixer = GetCurrentMixer();
    const bool recording = mixer != nullptr && mixer->Recording() != 0;
    if (!volumeLocked && !recording)
        return false;
    return ShowValueInLanes({kAutoVolume, 0, 0}, value);
}

void CMasterTrack::SetVolume(double value, bool withUndo)
{
    value = std::clamp(value, 0.0, 2.0);
    const double old = EngineMasterVolume();
    const bool laneActive = IsVolumeLaneRecording();
    if (value == old && !laneActive)
        return;
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->SetOutputVolume(value);
    handVolume = value;
    if (withUndo)
    {
        CUndoMgr& undo = TrackUndoManager();
        NewUndoSet(undo, "UNDO_EditMasterVol");
        undo.AddUndoNode(new CMasterVolUndo(old, value));
    }
    if (!laneActive)
        WriteAutomationValue(value, kAutoVolume);
    RefreshVolumeDisplay(false);
    if (CProject* project = Tracks().project)
    {
        MasterVolumeNotice notice{value, std::min(1.0, value), 0};
        project->SendNotification(1135, &notice);
        MasterVolumeShownNotice shown{trackNumber, value, GetVolumeSliderPosition()};
        project->SendNotification(1137, &shown);
    }
}

void CMasterTrack::Notify(int message, void* data, Observable* from)
{
    if (message == 1007)
    {
        if (auto* notice = static_cast<SliderNotice*>(data))
            FollowVolumeDrag(*this, notice->phase, notice->value, dragStartVolume, IsVolumeLaneRecording(),
                             "UNDO_EditMasterVol", [] { return EngineMasterVolume(); },
                             [](double from, double to) { return new CMasterVolUndo(from, to); });
        return;
    }
    if (message == 1135)
    {
        auto* notice = static_cast<MasterVolumeNotice*>(data);
        if (notice != nullptr && notice->source == 0 && from != nullptr && from != this)
        {
            RefreshVolumeDisplay(false);
            WriteAutomationValue(notice->volume, kAutoVolume);
        }
        return;
    }
    CPCMAudTrack::Notify(message, data, from);
}

void FollowVolumeDrag(CPCMAudTrack& track, int phase, double value, double& dragStart, bool laneRecording,
                      const char* undoKey, const std::function<double()>& volume,
                      const std::function<CUndoAtom*(double, double)>& makeRecord)
{
    if (phase == 1)
        dragStart = volume();
    const bool record = phase == 3 && !laneRecording && value != dragStart;
    if (record)
        NewUndoSet(TrackUndoManager(), undoKey);
    track.SetVolume(value, false);
    track.ApplyLinkedVolume(dragStart > 0.0 ? value / dragStart : value + 1000.0, phase, false);
    if (record)
        TrackUndoManager().AddUndoNode(makeRecord(dragStart, volume()));
}

void CMasterVolUndo::Apply(bool redo)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr)
        mixer->SetOutputVolume(redo ? m_new : m_old);
}

// ---- tempo links ----

int CMasterTrack::RepairTempoEnvelopeLinks(TempoEnvelope* envelope, TempoMap* map)
{
    if (envelope == nullptr)
        return 0;
    int repaired = 0;
    for (int i = 0; i < envelope->GetNumPoints(); ++i)
    {
        auto* point = dynamic_cast<CTempoTrackEnvelopePoint*>(envelope->GetPointAtIndex(i));
        if (point == nullptr)
            continue;
        if (point->MarkerID != 0)
        {
            TempoEvent event{};
            const bool found = map != nullptr && map->GetTempoEventByID(static_cast<int>(point->MarkerID), event) >= 0;
            char line[256] = {};
            if (!found)
                std::snprintf(line, sizeof line,
                              "Found a tempo envelope point @ time%f that references a missing tempo marker.  Setting it to 0.",
                              point->Time);
            else if (!event.IsTempoChange)
                std::snprintf(line, sizeof line,
                              "Found a tempo envelope point @ time%f that references a tempo marker that is not a tempo change.  Setting it to 0.",
                              point->Time);
            if (found && event.IsTempoChange)
                continue;
            Log(line);
            point->MarkerID = 0;
            ++repaired;
        }
        // The flags go with the reference, in the same pass.
        point->IsMarkerPoint = false;
        point->IsMarkerEndPoint = false;
    }
    return repaired;
}

int CMasterTrack::RepairTempoEnvelopeLinks()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? RepairTempoEnvelopeLinks(mixer->GetTempoAutomation(), mixer->GetTempoMap()) : 0;
}

// ---- deletion: the master output itself stays ----

void CMasterTrack::OnDelete(bool withUndo)
{
    ITrackProjectServices* services = Tracks().projectServices;
    if (services == nullptr || !services->IsLoading())
        SnapshotState();
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr)
            lane->AttachEnvelope(nullptr);
    if (GetAutomationLaneCount() > 0)
        SetAutomationLaneTarget(0, GetDefaultAutomationTarget(), false, true);
    CTrack::OnDelete(withUndo);
}

void CMasterTrack::OnUnDelete()
{
    CTrack::OnUnDelete();
    if (engineTrack != nullptr && engineTrackID != 0)
        engineTrack->ForcePCMTrackID(static_cast<std::uint32_t>(engineTrackID));
    RetargetAutomationLanes();
}

// ---- the "MSTA" chunk ----

bool CMasterTrack::Save(CRIFF* riff)
{
    if (!BeginTrackSave(riff, "CMasterTrack", *this))
        return false;
    RepairTempoEnvelopeLinks();
    TMixRecord r;
    r.version = kMasterVersion;
    CaptureMixRecord(*this, r);
    TrackChunkWriter b(FOURCC_MASTER_TRACK, static_cast<std::size_t>(kMasterLayout.size), r.version);
    EncodeMixRecord(kMasterLayout, r, b);
    if (!b.Write(riff))
    {
        Log("CMasterTrack::Save failed on WriteSubChunk(FOURCC_MASTER_TRACK- returning false!");
        return false;
    }
    // The master volume and tempo envelopes always follow; a failed write fails the save.
    CPCMMixer* mixer = GetCurrentMixer();
    CTrackEnvelope* volume = mixer != nullptr ? mixer->GetVolumeAutomation(engineTrack) : nullptr;
    if (volume == nullptr && mixer != nullptr)
        volume = mixer->CreateVolumeAutomation(engineTrack);
    TempoEnvelope* tempo = mixer != nullptr ? mixer->GetTempoAutomation() : nullptr;
    if (volume == nullptr || !volume->Save(riff, 0, FOURCC_TRACK_ENVELOPE))
    {
        Log("CMasterTrack::Save failed on writing the master volume envelope - returning false!");
        return false;
    }
    if (tempo == nullptr || !tempo->Save(riff, 0, FOURCC_TRACK_ENVELOPE))
    {
        Log("CMasterTrack::Save failed on writing the tempo envelope - returning false!");
        return false;
    }
    return GetAutomationLaneCount() == 0 || SaveAutomationLanes(GetAutomationLaneCount(), riff);
}

bool CMasterTrack::Load(CRIFF* riff)
{
    if (SaveLoad::Load(riff))
        return false;
    TrackChunkRecord b;
    if (!ReadMixRecord(riff, FOURCC_MASTER_TRACK, kMasterLayout, b, "CMasterTrack", "FOURCC_MASTER_TRACK"))
        return false;
    TMixRecord r = DecodeMixRecord(kMasterLayout, b);
    TakeTrackID(*this, r, 1.1);
    // The master keeps its own name; volume and pan are the engine's.
    r.name = name;
    r.volume = EngineMasterVolume();
    r.pan = 0.0;
    r.hiddenInMixer = r.version >= 1.3 ? r.hiddenInMixer : hiddenInMixer;
    TrackSettings current;
    CaptureSettings(current);
    r.eqLow = current.eqLow;
    r.eqMid = current.eqMid;
    r.eqHigh = current.eqHigh;
    ApplyFirstLane(*this, r);
    // The strip and channel fields are not in this record: keep the track's.
    TMixRecord kept;
    CaptureMixRecord(*this, kept);
    std::copy(std::begin(kept.peq), std::end(kept.peq), r.peq);
    r.lowShelf = kept.lowShelf, r.highShelf = kept.highShelf, r.compressorOn = kept.compressorOn;
    r.preampOn = kept.preampOn, r.eqOn = kept.eqOn, r.gainDb = kept.gainDb, r.preampDrive = kept.preampDrive;
    r.compressor = kept.compressor, r.swap = kept.swap, r.invertLeft = kept.invertLeft;
    r.invertRight = kept.invertRight, r.mono = kept.mono, r.width = kept.width, r.panLock = panLocked;
    ApplyMixRecord(*this, r, 0.0, 0.0, 1.3);
    if (r.version >= 1.2)
    {
        CPCMMixer* mixer = GetCurrentMixer();
        unsigned int value = 0;
        CTrackEnvelope* volume = mixer != nullptr ? mixer->GetVolumeAutomation(engineTrack) : nullptr;
        if (volume == nullptr && mixer != nullptr)
            volume = mixer->CreateVolumeAutomation(engineTrack);
        if (volume != nullptr)
            volume->Load(riff, value, FOURCC_TRACK_ENVELOPE, 1);
        if (TempoEnvelope* tempo = mixer != nullptr ? mixer->GetTempoAutomation() : nullptr)
            tempo->Load(riff, value, FOURCC_TRACK_ENVELOPE, 1);
    }
    FinishTrackLoad(*this, riff, r);
    return true;
}

void CMasterTrack::AddEffectsUndo() { RecordEffectUndos(*this); }

void CMasterTrack::CreateTrackGui()
{
    CPCMAudTrack::CreateTrackGui();
    ArrangeHeader();
}

void CMasterTrack::ArrangeHeader()
{
    mixheader::HideRecordingControls(*this, true);
    mixheader::HidePanMuteSolo(*this);
    mixheader::EffectsBesideFader(*this);
    mixheader::LockName(*this);
    mixheader::RefreshHeader(*this);
}
