// The 'ClpM' list of a MIDI clip in a project file: the 'CpMD' record, the
// sound's own chunks and the shown drum voices, then the envelope editor's
// chunks after the list.
#include "CMIDIClip.h"

#include "CTrack.h"
#include "ClipServices.h"
#include "TrackServices.h"

#include "fileutil/CRIFF.h"
#include "fileutil/Log.h"
#include "tonehub/midi/CMidiSound.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The editor clip the project holds, after dropping an id that no longer finds a clip.
bool IsProjectEditorClip(const CClip* clip)
{
    ITrackProjectServices* project = Tracks().projectServices;
    if (project == nullptr)
        return false;
    const std::int32_t id = project->GetEditorClipID();
    CClip* editor = CClip::FindByID(id);
    if (editor == nullptr && id != 0)
        project->SetEditorClipID(0);
    return editor == clip;
}

void StoreView(const TMidiViewLarge& from, TMidiViewLarge& to)
{
    to = from;
    std::memset(to.gap, 0, sizeof to.gap);
}

void StoreView(const TMidiViewSmall& from, TMidiViewSmall& to)
{
    to = from;
    std::memset(to.gap, 0, sizeof to.gap);
}
} // namespace

bool CMIDIClip::Save(CRIFF* riff)
{
    if (riff == nullptr)
        return false;
    IMidiClipHost* host = GetMidiClipHost();
    if (SaveLoad::Save(riff))
        return false;
    if (host != nullptr && host->IsSaveCancelled())
    {
        Log("Project Save cancelled.");
        return false;
    }
    if (sound == nullptr)
        return false;

    TMIDIClipState state;
    GetUndoState(state);
    MIDIClipSaveLoad record;
    std::memset(&record, 0, sizeof record);
    record.version = kMidiClipRecordVersion;
    record.libraryId = librarySoundID;
    CopyTextField(record.name, sizeof record.name, 255, name);
    if (GetTrack() == nullptr)
        Log("CMIDIClip::Save(CRIFF *riff) - Error!  GetTrack() returned NULL!");
    record.trackIndex = GetTrack() != nullptr ? state.trackIndex : 0;
    record.selected = selected ? 1 : 0;
    record.groupKey = GetGroup();
    record.isEditorClip = IsProjectEditorClip(this) ? 1 : 0;
    record.laneIndex = state.laneIndex;
    record.placement = placement;
    record.slotId = state.slotId;
    record.perfTriggerMode = triggerMode;
    record.perfSnapInterval = snapInterval;
    record.perfControlMode = controlMode;
    record.perfUseGlobalSnap = useGlobalSnap ? 1 : 0;
    record.playOnce = loop ? 0 : 1;
    record.snapLevel = snapLevel;
    std::string mapName;
    if (drumMapOn && drumMapId > 0 && GetMidiDrumMaps() != nullptr && GetMidiDrumMaps()->FindNameById(drumMapId, mapName))
    {
        CopyTextField(record.drumMapName, sizeof record.drumMapName, sizeof record.drumMapName, mapName.c_str());
        record.drumMapIdAtSave = drumMapId;
    }
    record.scale = musicalScale;
    StoreView(state.viewA.large, record.viewALarge);
    StoreView(viewB.large, record.viewBLarge);
    StoreView(viewC.large, record.viewCLarge);
    record.drumMapOn = drumMapOn ? 1 : 0;
    record.editorViewMode = editorViewMode;
    record.perfLoop = loop ? 1 : 0;
    record.locked = locked ? 1 : 0;
    record.colourIndex = colourIndex;
    record.useTrackColour = useTrackColour ? 1 : 0;
    record.pianoRollSetting = pianoRollSetting;
    StoreView(state.viewA.small, record.viewASmall);
    StoreView(viewC.small, record.viewCSmall);

    if (!riff->WriteListChunkHeader(FOURCC_MIDI_CLIP_LIST) || !riff->Descend())
    {
        Log("CMIDIClip::Save failed on WriteListChunkHeader(FOURCC_MIDI_CLIP_LIST) - returning false!");
        return false;
    }
    if (!riff->WriteSubChunk(FOURCC_MIDI_CLIP, &record, sizeof record))
    {
        Log("CMIDIClip::Save failed on WriteSubChunk(FOURCC_MIDI_CLIP) - returning false!");
        riff->Ascend();
        return false;
    }
    if (!sound->Save(riff))
    {
        Log("CMIDIClip::Save failed snd->Save(riff) - returning false!");
        riff->Ascend();
        return false;
    }
    const std::int32_t count = voices != nullptr ? voices->NumShown() : 0;
    if (riff->WriteSubChunk(FOURCC_MIDI_VOICE_COUNT, &count, sizeof count) && count > 0)
    {
        std::vector<std::int32_t> notes(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            notes[static_cast<size_t>(i)] = voices->ShownNoteAt(i);
        riff->WriteSubChunk(FOURCC_MIDI_VOICE_DATA, notes.data(), static_cast<DWORD>(notes.size() * sizeof(std::int32_t)));
    }
    riff->Ascend();

    bool saved = false;
    if (UsesEnvelopeEditor())
    {
        IClipEnvelopeStore* envelope = Clips().envelopes;
        saved = envelope == nullptr || envelope->SaveClipEnvelope(*this, riff);
    }
    if (!saved)
        Log("CMIDIClip::Save failed on GetEnvelope()->Save(riff) - returning false!");
    return saved;
}

bool CMIDIClip::Load(CRIFF* riff)
{
    if (riff == nullptr || SaveLoad::Load(riff))
        return false;
    if (!riff->SeekToChunk(FOURCC_LIST, 0, 0))
    {
        Log("CMIDIClip::Load - could not find FOURCC_MIDI_CLIP - returning false!");
        return false;
    }
    _chunkInfo master{};
    _subChunk current{};
    riff->GetCurrentChunkInfo(&master, &current);
    if (current.chunkID != FOURCC_LIST || !riff->Descend())
    {
        // Leave the list behind us, as after any clip.
        riff->SeekToNextChunk();
        Log("CMIDIClip::Load - returning!");
        return false;
    }

    bool result = false;
    riff->GetCurrentChunkInfo(&master, &current);
    MIDIClipSaveLoad record;
    std::memset(&record, 0, sizeof record);
    bool haveRecord = false;
    if (master.chunkID == FOURCC_LIST && master.formType == FOURCC_MIDI_CLIP_LIST &&
        riff->SeekToChunk(FOURCC_MIDI_CLIP, 0, 0))
    {
        riff->GetCurrentChunkInfo(&master, &current);
        if (current.chunkSize != sizeof record ||
            riff->ReadCurrentSubChunk(&record, sizeof record) != static_cast<int>(sizeof record))
            Log("CMIDIClip::Load - failed on FOURCC_MIDI_CLIP (readSize != sizeof(MIDIClipSaveLoad)) - returning "
                "false!");
        else
            haveRecord = true;
    }

    if (haveRecord && sound != nullptr)
        result = sound->Load(riff);

    if (result)
    {
        librarySoundID = record.libraryId;
        SetName(ReadTextField(record.name, sizeof record.name, 255).c_str(), false);

        TMIDIClipState state;
        std::memset(&state, 0, sizeof state);
        state.start = std::max(0.0, sound->AbsoluteOffset());
        state.length = sound->Length(0, 0.0, 0);
        state.cropOffset = sound->GetVirtualTimeStart();
        state.loopStart = sound->GetLoopStart();
        state.loopEnd = sound->GetLoopEnd();
        state.mediaLength = sound->GetMediaLength();
        state.timeSigNumerator = sound->GetSoundMeterNumerator();
        state.timeSigDenominator = sound->GetSoundMeterDenominator();
        state.rate = sound->Rate();
        state.transpose = sound->GetTranspose();
        state.key = sound->GetSoundRootNote();
        state.minor = !sound->GetSoundIsMajor();
        state.obeyKeyMap = sound->GetObeyKeyMap();
        state.obeyTempoMap = sound->GetObeyTempoMap();
        state.tempo = GetTempo();
        state.muted = sound->Muted() != 0;
        IMidiClipHost* host = GetMidiClipHost();
        if (GetTrack() != nullptr)
            state.trackIndex = TrackIndexOf(GetTrack());
        else
            state.trackIndex = CurrentLoadTrackIndex();

        TMidiClipRecordDefaults defaults;
        defaults.perfUseGlobalSnap = useGlobalSnap;
        defaults.colourIndex = colourIndex;
        defaults.useTrackColour = useTrackColour;
        defaults.viewBSmall = viewB.small;
        std::string drumMapName;
        ApplyMidiClipRecord(record, defaults, state, drumMapName);
        snapLevel = state.snapLevel;
        if (record.version >= 7.0)
        {
            editorViewMode = state.editorViewMode;
            if (!drumMapName.empty() && GetMidiDrumMaps() != nullptr)
                state.drumMapId = GetMidiDrumMaps()->FindIdByName(drumMapName);
        }
        else if (host != nullptr && GetMidiDrumMaps() != nullptr && state.trackIndex >= 0 &&
                 Tracks().trackList != nullptr && state.trackIndex < Tracks().trackList->GetTrackCount())
        {
            // Older files kept the drum map on the track only: carry it into the clip.
            const int index = host->GetTrackDrumMapIndex(Tracks().trackList->GetTrack(state.trackIndex));
            const int id = index >= 0 ? GetMidiDrumMaps()->FindIdByIndex(index) : 0;
            if (id > 0)
            {
                state.drumMapId = id;
                state.drumMapOn = true;
            }
        }

        // Shown drum voices: only a 4-byte count and exactly that many notes.
        // The sound's reader may have walked past them: look from the list's start.
        riff->SeekToLevelBeginning();
        if (voices != nullptr && riff->SeekToChunk(FOURCC_MIDI_VOICE_COUNT, 0, 1))
        {
            riff->GetCurrentChunkInfo(&master, &current);
            std::int32_t count = 0;
            if (current.chunkSize == sizeof count &&
                riff->ReadCurrentSubChunk(&count, sizeof count) == static_cast<int>(sizeof count) && count > 0 &&
                riff->SeekToChunk(FOURCC_MIDI_VOICE_DATA, 0, 1))
            {
                riff->GetCurrentChunkInfo(&master, &current);
                if (static_cast<std::uint64_t>(current.chunkSize) == static_cast<std::uint64_t>(count) * 4u)
                {
                    std::vector<std::int32_t> notes(static_cast<size_t>(count));
                    if (riff->ReadCurrentSubChunk(notes.data(), static_cast<int>(current.chunkSize)) ==
                        static_cast<int>(current.chunkSize))
                        ShowStoredVoices(*voices, notes.data(), count);
                }
            }
        }

        tempo = state.tempo;
        RestoreToUndoState(state);
        if (record.isEditorClip != 0 && Tracks().projectServices != nullptr)
            Tracks().projectServices->SetLastSelectedClip(this);
    }

    // Always leave the list at its end, whatever failed inside it.
    riff->Ascend();
    riff->SeekToNextChunk();
    if (IClipEnvelopeStore* envelope = Clips().envelopes; envelope != nullptr && UsesEnvelopeEditor())
    {
        if (!envelope->LoadClipEnvelope(*this, riff))
        {
            Log("CMIDIClip::Load failed to load Guienvelope! returning false!");
            return false;
        }
    }
    Log("CMIDIClip::Load - returning!");
    return result;
}
