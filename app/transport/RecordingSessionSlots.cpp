// Recordings of single cells of the performance panel: each cell records from
// its armed track into a sound of its own, alongside the arrangement's
// recording or alone, and ends on its own.
#include "RecordingSession.h"
#include "RecordingSounds.h"

#include "UndoSets.h"
#include "valuecontrols/CSelectedItemsUndo.h"

#include "fileutil/Log.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/RecordWriteThread.h"
#include "tonehub/sounds/CPCMSound.h"
#include "utilities/CUndoMgr.h"

#include <cstdio>

namespace transport
{
namespace
{
// "%02d %s": the track's number and its name made fit for a file name.
std::string CellClipName(IRecordingTrackBase& track)
{
    char number[16];
    std::snprintf(number, sizeof number, "%02d", track.GetTrackIndex() + 1);
    return std::string(number) + " " + CleanTrackNameForFile(track.GetTrackName());
}
} // namespace

void RecordingSession::AddSelectionUndo(bool after)
{
    if (ISelectionUndoProject* selection = GetSelectionUndoProject())
        m_undo.AddUndoNode(
            new CSelectedItemsUndo(after ? CSelectedItemsUndo::kClipsAfter : CSelectedItemsUndo::kClipsBefore, selection));
}

bool RecordingSession::StartSlotRecording(IRecordingSlot& slot, double startAdj, const RecordingPreferences& preferences,
                                          const WAVEFORMATEX& baseFormat)
{
    Log("CMixMasterBar::StartSlotRecording() - Enter");
    if (m_slots.count(&slot))
        return false;
    IRecordingTrackBase* track = slot.GetSlotTrack();
    auto* audioTrack = dynamic_cast<IRecordingTrack*>(track);
    auto* midiTrack = dynamic_cast<IRecordingMidiTrack*>(track);
    CPCMTrack* engineTrack = track ? track->GetEngineTrack() : nullptr;
    if (!engineTrack || !engineTrack->IsArmed() || (!audioTrack && !midiTrack))
    {
        Log("CMixMasterBar::StartSlotRecording() - the cell's track is not armed");
        return false;
    }
    // The folder and the preferences stay those of a recording already
    // running (its loop passes make their files from them).
    const bool othersRecording = IsRecording();
    std::string folder;
    if (!PrepareRecordingFolder(folder))
        return false;
    if (!othersRecording)
    {
        if (preferences.recordingFileType < kRecordWav || preferences.recordingFileType > kRecordFlac)
        {
            m_project.ShowMessage("Err_RecordFileProblem", "Err_RecordFileProblemTitle", track->GetTrackName());
            return false;
        }
        m_prefs = preferences;
        m_folder = folder;
    }

    NewUndoSet(m_undo, "UNDO_Recording");
    m_undo.FreezeUndoSet();
    AddSelectionUndo(false);
    const auto refuse = [&] {
        if (m_undo.GetUndoSetFreezeCount() > 0)
            m_undo.UnfreezeUndoSet();
        return false;
    };
    if (!m_mixer.Recording() && m_mixer.IsPreviewTrackPlaying())
        m_mixer.StopAlso();

    SlotRecording recording;
    recording.slot = &slot;
    m_mixer.Lock();
    if (audioTrack)
    {
        recording.audio = DescribeTrack(*audioTrack, baseFormat);
        TrackRecording& r = *recording.audio;
        bool ok = false;
        CPCMSound* sound = CreateRecordingSound(r, r.path, ok);
        WAVEFORMATEX format = r.format;
        if (ok && m_mixer.RecordQueue(sound, &format, r.device, r.sourceType, r.channels, false) == 0)
            ok = false;
        if (!ok)
        {
            // Only this cell's attempt goes; other recordings run on.
            ReleaseSound(sound);
            if (!r.path.empty())
                std::remove(r.path.c_str());
            m_mixer.Unlock();
            m_project.ShowMessage("Err_RecordFileProblem", "Err_RecordFileProblemTitle",
                                  r.path.empty() ? r.name : r.path);
            return refuse();
        }
        sound->SetTrackIDWithoutLocking(static_cast<int>(engineTrack->GetTrackID()));
        r.sound.store(sound);
    }
    else
    {
        recording.midi = DescribeTrack(*midiTrack);
        MidiRecording& m = *recording.midi;
        CMidiSound* sound = NewMidiSound(m, m_mixer.GetTempoMap()->GetRealTime(startAdj));
        if (m_mixer.RecordMidiQueue(sound, m.device, m.sourceType, m.channel, false) == 0)
        {
            ReleaseSound(sound);
            m_mixer.Unlock();
            m_project.ShowMessage("Err_RecordFileProblem", "Err_RecordFileProblemTitle", midiTrack->GetTrackName());
            return refuse();
        }
        m_mixer.SetSyncRecording();
        m.sound.store(sound);
    }

    WAVEFORMATEX mixFormat = m_mixer.GetFormat();
    const bool engineRecording = m_mixer.Recording() != 0;
    const int started = engineRecording
                            ? m_mixer.UpdateQueueRecording(&mixFormat)
                            : m_mixer.StartQueueRecording(&mixFormat, m_mixer.GetNumRecordingDevices(), false, true);
    if (started == 0)
    {
        CAudioAtom* queued = recording.audio ? static_cast<CAudioAtom*>(recording.audio->sound.load())
                                             : static_cast<CAudioAtom*>(recording.midi->sound.load());
        if (engineRecording)
            m_mixer.EndSingleRecording(queued, false);
        else
        {
            m_mixer.CancelRecordingQueue();
            m_mixer.SetLeadInTime(0.0);
        }
        if (recording.audio)
        {
            CPCMSound* sound = recording.audio->sound.exchange(nullptr);
            sound->Record(kRecordFinish, nullptr, nullptr, 1, 20, true, nullptr);
            ReleaseSound(sound);
            std::remove(recording.audio->path.c_str());
        }
        else
        {
            CMidiSound* sound = recording.midi->sound.exchange(nullptr);
            ReleaseSound(sound);
        }
        m_mixer.Unlock();
        return refuse();
    }
    if (!othersRecording)
    {
        m_recordStartTime = startAdj;
        m_timerStart = std::chrono::steady_clock::now();
    }

    // The cell's clip around the growing recording, under the same lock hold.
    if (recording.audio)
        slot.SetRecordingClip(recording.audio->sound.load(), recording.audio->name);
    else
        slot.SetRecordingClip(recording.midi->sound.load(), CellClipName(*midiTrack));
    m_mixer.Unlock();
    LogFmtA("Recording new cell file: %s", recording.audio ? recording.audio->path.c_str() : "(MIDI)");
    m_slots.emplace(&slot, std::move(recording));
    if (!isTimerRunning())
        startTimer(m_prefs.limitFrameRate ? 500 : 50);
    Log("CMixMasterBar::StartSlotRecording() - Exit");
    return true;
}

bool RecordingSession::StopSlotRecording(IRecordingSlot& slot)
{
    const auto it = m_slots.find(&slot);
    if (it == m_slots.end())
        return false;
    SlotRecording& s = it->second;
    CAudioAtom* sound = s.audio ? static_cast<CAudioAtom*>(s.audio->sound.load())
                                : static_cast<CAudioAtom*>(s.midi->sound.load());
    if (sound)
        m_mixer.EndSingleRecording(sound, !slot.PanelArmedForRecording());
    m_undo.NextUndoSet();
    Log("Stopping recording...");
    if (m_loopOn)
        m_undo.NextUndoSet();
    const bool kept = FinishSlot(s);
    m_slots.erase(it);
    AddSelectionUndo(true);
    if (m_undo.GetUndoSetFreezeCount() > 0)
        m_undo.UnfreezeUndoSet();
    m_undo.NextUndoSet();
    if (!IsRecording())
        stopTimer();
    return kept;
}

bool RecordingSession::FinishSlot(SlotRecording& s)
{
    IRecordingSlot& slot = *s.slot;
    if (s.audio)
    {
        TrackRecording& r = *s.audio;
        CPCMSound* sound = r.sound.exchange(nullptr);
        if (!sound)
        {
            LogFmtA("Blank clip with no file!  Removing recording clip 0x%p to track %i", static_cast<void*>(&slot),
                    r.index);
            slot.RemoveRecordingClip();
            return false;
        }
        double length = 0.0;
        if (!EndSoundFile(r, sound, length))
        {
            LogFmtA("Record(RECORD_END) Failed!  Removing recording clip 0x%p to track %i", static_cast<void*>(&slot),
                    r.index);
            slot.RemoveRecordingClip();
            ReleaseSound(sound);
            return false;
        }
        if (length < kMinimumRecordingMs)
        {
            Log("Recording is less than minimum allowed length.  Deleting clip.");
            slot.RemoveRecordingClip();
            ReleaseSound(sound);
            DeleteRecordingFile(r.path);
            return false;
        }
        if (!slot.FinishRecordingClip(sound, length))
        {
            LogFmtA("Error - failed to create new clip of recorded sound %s", r.path.c_str());
            slot.RemoveRecordingClip();
            ReleaseSound(sound);
            return false;
        }
        m_project.AddRecordedFile(r.path);
        return true;
    }
    CMidiSound* sound = s.midi->sound.exchange(nullptr);
    if (!sound)
    {
        Log("ALERT!  Should not be here.  No way to cancel a midi recording.");
        slot.RemoveRecordingClip();
        return false;
    }
    const double rate = m_mixer.GetFormat().nSamplesPerSec;
    const double length = rate > 0 ? sound->GetTotalSamplesRecorded() * 1000.0 / rate : 0.0;
    const bool finished = length > 0.0 && sound->FinishRecording(length);
    if (!finished || !(sound->GetMediaLength() > 0.0) || !sound->HasMIDIEvents() || !slot.FinishRecordingClip(sound, length))
    {
        slot.RemoveRecordingClip();
        ReleaseSound(sound);
        return false;
    }
    return true;
}

void RecordingSession::DropSlot(SlotRecording& s)
{
    if (s.audio)
    {
        if (CPCMSound* sound = s.audio->sound.exchange(nullptr))
        {
            double length = 0.0;
            EndSoundFile(*s.audio, sound, length);
            ReleaseSound(sound);
        }
    }
    else if (CMidiSound* sound = s.midi->sound.exchange(nullptr))
        ReleaseSound(sound);
    s.slot->RemoveRecordingClip();
}
} // namespace transport
