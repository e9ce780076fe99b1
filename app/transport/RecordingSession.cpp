#include "RecordingSession.h"
#include "RecordingSounds.h"

#include "UndoSets.h"

#include "fileutil/Log.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/RecordWriteThread.h"
#include "tonehub/mixer/RecordingList.h"
#include "tonehub/mixer/WaveRTRecordingFormat.h"
#include "tonehub/sounds/CConv2FLAC.h"
#include "tonehub/sounds/CConv2FileFormat.h"
#include "tonehub/sounds/CConv2Ogg.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"
#include "utilities/FileSystemHelpers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace transport
{
RecordingSession::RecordingSession(CPCMMixer& mixer, CMixMasterBar& bar, IRecordingProject& project, CUndoMgr& undo)
    : m_mixer(mixer), m_bar(bar), m_project(project), m_undo(undo)
{
    m_bar.SetLoopPassHandler(this);
}

RecordingSession::~RecordingSession()
{
    m_bar.SetLoopPassHandler(nullptr);
    if (IsRecording())
        StopRecording(1);
    StopWorker();
}

// --- Files --------------------------------------------------------------------------

CConv2FileObj* RecordingSession::CreateWriter(const std::string& path, const WAVEFORMATEX& format)
{
    CConv2FileFormat target(1);
    std::memcpy(&target.wfx, &format, sizeof(WAVEFORMATEX));
    CConv2FileObj* writer = nullptr;
    if (m_prefs.recordingFileType == kRecordOgg)
    {
        target.variableBitRate = 1;
        target.averageBitRate = 0;
        target.vbrQuality = std::clamp(m_prefs.oggVorbisRecordQuality, 0, 100);
        writer = new CConv2Ogg();
    }
    else
    {
        target.compressionQuality = std::clamp(m_prefs.flacCompression, 0, 8);
        writer = new CConv2FLAC();
    }
    WAVEFORMATEX source = format;
    if (writer->Create(path.c_str(), &target, &source, nullptr) == 0)
    {
        LogFmtA(m_prefs.recordingFileType == kRecordOgg
                    ? "CMixMasterBar::StartRecording Could not create Ogg file '%s' to record."
                    : "CMixMasterBar::StartRecording Could not create FLAC file '%s' to record.",
                path.c_str());
        DeleteRefObject(&writer);
        std::remove(path.c_str());
        return nullptr;
    }
    return writer;
}

CPCMSound* RecordingSession::CreateRecordingSound(TrackRecording& r, std::string& path, bool& ok)
{
    ok = false;
    RecordingNameError error = RecordingNameError::None;
    if (!MakeRecordingFileName(m_folder, r.index, r.name, m_prefs.recordingFileType, path, &error))
    {
        Log("Recording: Unable to generate recording file name.");
        return nullptr;
    }
    CConv2FileObj* writer = nullptr;
    if (m_prefs.recordingFileType != kRecordWav)
    {
        writer = CreateWriter(path, r.format);
        if (!writer)
            return nullptr;
    }
    auto* sound = new CPCMSound();
    WAVEFORMATEX format = r.format;
    if (sound->Record(kRecordStart, &format, path.c_str(), 1, 0, false, writer) == 0)
    {
        LogFmtA("CMixMasterBar::LoopRecordingsAudioDevice failed to create recording file %s", path.c_str());
        ReleaseSound(sound);
        std::remove(path.c_str());
        return nullptr;
    }
    ok = true;
    return sound;
}

bool RecordingSession::EndSoundFile(TrackRecording& /*r*/, CPCMSound* sound, double& lengthMs)
{
    lengthMs = 0.0;
    if (RecordWriteThread* thread = m_mixer.GetRecordWriteThread())
        thread->FlushEvents();
    m_mixer.Lock();
    const int ended = sound->Record(kRecordFinish, nullptr, nullptr, 1, 20, true, nullptr);
    lengthMs = sound->DataLength();
    m_mixer.Unlock();
    return ended != 0;
}

void RecordingSession::FinishTake(TrackRecording& r, CPCMSound* sound, const std::string& path, bool place, bool mute)
{
    double length = 0.0;
    const bool endedOk = EndSoundFile(r, sound, length);
    if (!endedOk)
    {
        LogFmtA("Record(RECORD_END) Failed! Removing recording clip 0x%p to track %i", static_cast<void*>(sound), r.index);
        r.track->RemoveRecordingClip(sound);
        ReleaseSound(sound);
        return;
    }
    if (length < kMinimumRecordingMs)
    {
        Log("Recording is less than minimum allowed length.  Deleting clip.");
        r.track->RemoveRecordingClip(sound);
        ReleaseSound(sound);
        DeleteRecordingFile(path);
        return;
    }
    if (!place)
        return;
    m_undo.NextUndoSet();
    if (!r.track->FinishRecordingClip(sound, length, mute))
    {
        LogFmtA("Error - failed to create new clip of recorded sound %s", path.c_str());
        return;
    }
    m_project.AddRecordedFile(path);
}

// --- Start --------------------------------------------------------------------------

bool RecordingSession::SetRecordingWindow(double x)
{
    RecordingWindow window;
    if (!ComputeRecordingWindow(x, m_loopOn, m_loopStartAdj, m_loopEndAdj, m_punchOn, m_punchStartAdj, m_punchEndAdj,
                                window))
        return false;
    m_mixer.SetRecordingDelay(window.delay);
    m_mixer.SetRecordingLength(window.length);
    m_mixer.SetRecordingLeadOut(window.leadOut);
    return true;
}

void RecordingSession::AbandonStart(size_t upTo, bool deleteFiles)
{
    for (auto& m : m_midiTracks)
    {
        CMidiSound* sound = m->sound.exchange(nullptr);
        ReleaseSound(sound);
    }
    for (size_t i = 0; i < upTo && i < m_tracks.size(); ++i)
    {
        TrackRecording& r = *m_tracks[i];
        CPCMSound* sound = r.sound.exchange(nullptr);
        if (!sound)
            continue;
        sound->Record(kRecordFinish, nullptr, nullptr, 1, 20, true, nullptr);
        ReleaseSound(sound);
        if (deleteFiles)
            std::remove(r.path.c_str());
    }
}

WAVEFORMATEX RecordingSession::InputFormatFor(TrackRecording& r, const WAVEFORMATEX& baseFormat)
{
    if (r.sourceType == ArmedSourceEffect || m_mixer.GetMixerDriverType() != kMixerDriverWaveRT)
        return baseFormat;
    // A WaveRT input delivers the device's own format: the file takes it.
    WAVEFORMATEX input{};
    if (!waverec::DeliveredFormat(m_mixer, r.device < 0 ? 0 : r.device, input))
        return baseFormat;
    LogFmtA("Starting WaveRT recording.  Device %i recorded with sample rate %i", r.device,
            static_cast<int>(input.nSamplesPerSec));
    // A one-channel device gives one channel whatever the track asks for.
    if (input.nChannels == 1)
        r.channels = 0;
    return input;
}

bool RecordingSession::PrepareRecordingFolder(std::string& folder)
{
    folder = NormaliseRecordingFolder(m_project.GetRecordingFolder());
    const bool made = !folder.empty() && (CreateMultiLevelDir(folder.c_str()) != 0 || IsValidDirectory(folder.c_str()));
    LogFmtA("Recording directory = %s", folder.c_str());
    if (made && IsValidDirectory(folder.c_str()))
        return true;
    m_project.ShowMessage("RecFolderMissing_Body", "RecFolderMissing_Title", {});
    return false;
}

std::unique_ptr<RecordingSession::TrackRecording> RecordingSession::DescribeTrack(IRecordingTrack& track,
                                                                                  const WAVEFORMATEX& baseFormat)
{
    auto r = std::make_unique<TrackRecording>();
    r->track = &track;
    r->engineTrack = track.GetEngineTrack();
    r->device = r->engineTrack->GetInputDevice();
    r->sourceType = r->engineTrack->GetInputSourceType();
    r->channels = r->engineTrack->GetInputChannels();
    r->effectID = track.GetRecordedEffectID();
    r->name = track.GetTrackName();
    r->index = track.GetTrackIndex();
    r->mode = track.GetRecordMode();
    const WAVEFORMATEX trackBase = InputFormatFor(*r, baseFormat);
    r->format = BuildRecordingFormat(r->sourceType == ArmedSourceEffect, m_mixer.GetFormat().nSamplesPerSec, trackBase,
                                     r->channels);
    return r;
}

std::unique_ptr<RecordingSession::MidiRecording> RecordingSession::DescribeTrack(IRecordingMidiTrack& track)
{
    auto r = std::make_unique<MidiRecording>();
    r->track = &track;
    CPCMTrack* engineTrack = track.GetEngineTrack();
    r->engineTrackID = engineTrack->GetTrackID();
    r->device = engineTrack->GetInputDevice();
    r->sourceType = engineTrack->GetInputSourceType();
    r->channel = engineTrack->GetInputChannels();
    r->mode = track.GetRecordMode();
    return r;
}

bool RecordingSession::StartRecording(const RecordingPreferences& preferences, double startAdj,
                                      const WAVEFORMATEX& baseFormat)
{
    Log("CMixMasterBar::StartRecording() - Enter");
    if (m_recording)
        return false;
    m_prefs = preferences;
    m_tracks.clear();
    m_midiTracks.clear();

    // 1. The recording folder, made when missing.
    if (!PrepareRecordingFolder(m_folder))
        return false;

    // 2. Punch and loop as they stand now; the engine thread reads only these copies.
    m_loopOn = m_bar.IsLoopOn();
    m_loopStartAdj = m_bar.GetLoopStart();
    m_loopEndAdj = m_bar.GetLoopEnd();
    m_punchOn = m_bar.IsPunchOn();
    m_punchStartAdj = m_punchOn ? m_bar.GetPunchStart() : 0.0;
    m_punchEndAdj = m_punchOn ? m_bar.GetPunchEnd() : 0.0;
    if (m_punchOn && m_punchEndAdj <= startAdj && !m_loopOn)
    {
        Log("StartRecording: with punch in/out on...but recording start is after the punch.");
        m_project.ShowMessage("RecordAfterPunchIn_Body", "RecordAfterPunchIn_Title", {});
        return false;
    }
    if (preferences.recordingFileType < kRecordWav || preferences.recordingFileType > kRecordFlac)
    {
        m_project.ShowMessage("Err_RecordFileProblem", "Err_RecordFileProblemTitle", "");
        return false;
    }

    // 3. One undo set for the whole recording.
    NewUndoSet(m_undo, "UNDO_Recording");
    m_undo.FreezeUndoSet();
    auto refuse = [&] {
        if (m_autoArmed)
            m_autoArmed->DisarmAfterRecording();
        m_autoArmed = nullptr;
        if (m_undo.GetUndoSetFreezeCount() > 0)
            m_undo.UnfreezeUndoSet();
        m_tracks.clear();
        m_midiTracks.clear();
        return false;
    };

    if (m_loopOn)
        m_mixer.SetLoopPlaybackMode(m_loopStartAdj, m_loopEndAdj);

    const auto collectArmed = [&] {
        for (IRecordingTrack* track : m_project.GetAudioTracks())
        {
            if (!track || !track->IsArmedForArrangement() || !track->GetEngineTrack())
                continue;
            auto r = DescribeTrack(*track, baseFormat);
            LogFmtA("CMixMasterBar::StartRecording() Recording Audio Track (%d) '%s' mode= %d", r->index,
                    r->name.c_str(), r->mode);
            m_tracks.push_back(std::move(r));
        }
        for (IRecordingMidiTrack* track : m_project.GetMidiTracks())
        {
            if (!track || !track->IsArmedForArrangement() || !track->GetEngineTrack())
                continue;
            auto r = DescribeTrack(*track);
            LogFmtA("CMixMasterBar::StartRecording() Recording MIDI Track (%d) '%s' mode= %d", track->GetTrackIndex(),
                    track->GetTrackName().c_str(), r->mode);
            m_midiTracks.push_back(std::move(r));
        }
    };
    collectArmed();
    // Nothing armed: the current audio or MIDI track is armed for this
    // recording, and disarmed again when it ends.
    m_autoArmed = nullptr;
    if (m_tracks.empty() && m_midiTracks.empty())
    {
        // No track, no current track or a frozen one: nothing to arm, and nothing is said.
        if (!m_project.HasTracks() || !m_project.HasUnfrozenCurrentTrack())
            return refuse();
        IRecordingTrackBase* current = m_project.GetCurrentRecordingTrack();
        if (current && !current->IsArmedForArrangement() && current->ArmForRecording())
        {
            m_autoArmed = current;
            collectArmed();
        }
    }
    if (m_tracks.empty() && m_midiTracks.empty())
    {
        Log("Start Recording: Nothing to record! Exiting.");
        m_project.ShowMessage("Record_ErrorNothingArmedBody", "Record_ErrorNothingArmedTitle", {});
        return refuse();
    }

    // 4. A file and a queue entry per track; any failure refuses the whole start.
    m_mixer.Lock();
    const bool wasPlaying = m_mixer.Playing() != 0;
    m_wasPlaying = wasPlaying;
    double leadIn = 0.0;
    if (!wasPlaying && m_prefs.recordCountIn && m_prefs.recordCountInMeasures >= 1)
        leadIn = ComputeCountInLeadIn(*m_mixer.GetTempoMap(), startAdj, m_loopOn, m_loopStartAdj, m_loopEndAdj,
                                      std::clamp(m_prefs.recordCountInMeasures, 1, 8));
    m_mixer.SetLeadInTime(leadIn);
    for (size_t i = 0; i < m_tracks.size(); ++i)
    {
        TrackRecording& r = *m_tracks[i];
        bool ok = false;
        CPCMSound* sound = CreateRecordingSound(r, r.path, ok);
        WAVEFORMATEX format = r.format;
        if (ok && m_mixer.RecordQueue(sound, &format, r.device, r.sourceType, r.channels, false) == 0)
            ok = false;
        if (!ok)
        {
            ReleaseSound(sound);
            if (!r.path.empty())
                std::remove(r.path.c_str());
            AbandonStart(i, true);
            m_mixer.CancelRecordingQueue();
            m_mixer.SetLeadInTime(0.0);
            m_mixer.Unlock();
            m_project.ShowMessage("Err_RecordFileProblem", "Err_RecordFileProblemTitle",
                                  r.path.empty() ? r.name : r.path);
            return refuse();
        }
        LogFmtA("Recording new file: %s", r.path.c_str());
        r.sound.store(sound);
        {
            std::lock_guard<std::mutex> guard(m_workerLock);
            m_soundPaths[sound] = r.path;
        }
        // Not playing yet: the recording starts with the first mix pass of the playback below.
        if (!wasPlaying)
        {
            Log("gMixer->SetSyncRecording(); ");
            m_mixer.SetSyncRecording();
        }
    }

    for (auto& m : m_midiTracks)
    {
        CMidiSound* sound = NewMidiSound(*m, m_mixer.GetTempoMap()->GetRealTime(startAdj));
        if (m_mixer.RecordMidiQueue(sound, m->device, m->sourceType, m->channel, false) == 0)
        {
            ReleaseSound(sound);
            AbandonStart(m_tracks.size(), true);
            m_mixer.CancelRecordingQueue();
            m_mixer.SetLeadInTime(0.0);
            m_mixer.Unlock();
            m_project.ShowMessage("Err_RecordFileProblem", "Err_RecordFileProblemTitle", m->track->GetTrackName());
            return refuse();
        }
        m->sound.store(sound);
        if (!wasPlaying)
            m_mixer.SetSyncRecording();
    }

    // 5. Where the recording starts and what the engine records of it.
    m_recordStartTime = startAdj;
    if (m_loopOn && (startAdj < m_loopStartAdj || startAdj >= m_loopEndAdj))
        m_recordStartTime = m_loopStartAdj;
    if (!SetRecordingWindow(m_recordStartTime))
    {
        LogFmtA("Not a legal recording? mRecordStartTime=%d", static_cast<int>(m_recordStartTime));
        AbandonStart(m_tracks.size(), true);
        m_mixer.CancelRecordingQueue();
        m_mixer.EndRecording();
        m_mixer.SetLeadInTime(0.0);
        m_mixer.Unlock();
        return refuse();
    }
    if (m_loopOn && m_punchOn && m_punchEndAdj <= m_recordStartTime)
        m_recordStartTime = m_punchStartAdj;

    WAVEFORMATEX mixFormat = m_mixer.GetFormat();
    if (m_mixer.StartQueueRecording(&mixFormat, m_mixer.GetNumRecordingDevices(), false, true) == 0)
    {
        AbandonStart(m_tracks.size(), true);
        m_mixer.CancelRecordingQueue();
        m_mixer.EndRecording();
        m_mixer.SetLeadInTime(0.0);
        m_mixer.Unlock();
        return refuse();
    }
    m_recording = true;
    m_bar.SetRecording(true);

    // 6. The clips that show the growing recordings, under the same lock hold.
    TempoMap& tempo = *m_mixer.GetTempoMap();
    double clipStart = tempo.GetRealTime(m_recordStartTime);
    if (m_punchOn)
        clipStart = std::max(clipStart, tempo.GetRealTime(m_punchStartAdj));
    if (m_loopOn)
        clipStart = std::max(clipStart, tempo.GetRealTime(m_loopStartAdj));
    for (auto& r : m_tracks)
    {
        const int lanes = std::max(1, r->track->GetLaneCount());
        const int lane = std::clamp(r->track->GetRecordingLane(), 0, lanes - 1);
        r->track->SetRecordingLane(lane);
        r->track->AddRecordingClip(r->sound.load(), clipStart, lane);
    }
    for (auto& m : m_midiTracks)
    {
        const int lanes = std::max(1, m->track->GetLaneCount());
        const int lane = std::clamp(m->track->GetRecordingLane(), 0, lanes - 1);
        m->track->SetRecordingLane(lane);
        m->track->AddRecordingClip(m->sound.load(), clipStart, lane);
    }
    m_mixer.Unlock();
    if (!wasPlaying)
        m_bar.PlayFrom(m_recordStartTime, 0.0);

    if (m_loopOn)
        StartWorker();
    m_timerStart = std::chrono::steady_clock::now();
    if (m_prefs.recordTimerOn)
        LogFmtA("**RECORDING TIMER IS ON FOR %d mils", static_cast<int>(m_prefs.recordTimerMs));
    startTimer(m_prefs.limitFrameRate ? 500 : 50);
    Log("CMixMasterBar::StartRecording() - EXIT");
    return true;
}

// --- Loop passes: engine thread -------------------------------------------------------

namespace
{
// Swaps the prepared next pass in for the running one and hands the finished
// pass over. Without a prepared pass, or when the engine or the hand-over
// refuses, the engine goes on into the running take (still open, so nothing
// recorded is lost) and the prepared pass waits for the next loop end.
template <typename Sound, typename Recording, typename Queue, typename Entry, typename Swap, typename BeforeSwap>
bool SwapInNextPass(Recording& r, Queue& passes, const Entry& entryOf, Swap swap, std::atomic<int>& missed,
                    std::atomic<int>& dropped, BeforeSwap beforeSwap)
{
    Sound* old = r.sound.load();
    Sound* next = r.prepared.exchange(nullptr);
    if (!old || !next)
    {
        missed.fetch_add(1);
        if (next)
            r.prepared.store(next);
        return false;
    }
    beforeSwap(next);
    if (swap(old, next) == 0)
    {
        r.prepared.store(next);
        missed.fetch_add(1);
        return false;
    }
    if (!passes.Push(entryOf(old, next)))
    {
        swap(next, old);
        r.prepared.store(next);
        dropped.fetch_add(1);
        return false;
    }
    r.sound.store(next);
    return true;
}
} // namespace

void RecordingSession::OnLoopPass(int kind, int id)
{
    if (!m_recording)
        return;
    bool swapped = false;
    if (kind == kLoopPassMidi)
    {
        for (auto& m : m_midiTracks)
        {
            MidiRecording* rec = m.get();
            swapped |= SwapInNextPass<CMidiSound>(
                *rec, m_midiPasses, [rec](CMidiSound* old, CMidiSound* next) { return MidiPassEntry{rec, old, next}; },
                [this](CMidiSound* a, CMidiSound* b) { return m_mixer.SwapRecordMidiQueueEntry(a, b); },
                m_missedPasses, m_droppedPasses, [](CMidiSound*) {});
        }
        SetRecordingWindow(m_loopStartAdj);
        m_mixer.InitMIDILeadInRecordingLengthSamples(false);
    }
    else
    {
        const bool device = kind == kLoopPassDevice;
        int sampleRate = static_cast<int>(m_mixer.GetFormat().nSamplesPerSec);
        for (auto& r : m_tracks)
        {
            const bool matches = device ? (r->sourceType != ArmedSourceEffect && r->device == id)
                                        : (r->sourceType == ArmedSourceEffect && r->effectID == id);
            if (!matches)
                continue;
            sampleRate = static_cast<int>(r->format.nSamplesPerSec);
            TrackRecording* rec = r.get();
            swapped |= SwapInNextPass<CPCMSound>(
                *rec, m_passes, [rec](CPCMSound* old, CPCMSound* next) { return PassEntry{rec, old, next}; },
                [this](CPCMSound* a, CPCMSound* b) { return m_mixer.SwapRecordQueueEntry(a, b); }, m_missedPasses,
                m_droppedPasses, [](CPCMSound* next) { next->ForceRecording(true); });
        }
        SetRecordingWindow(m_loopStartAdj);
        if (device)
            m_mixer.InitLeadInRecordingLengthSamples(id, sampleRate, false);
        else
            m_mixer.InitRecordableSourceLeadInRecordingLengthSamples(false, id);
    }
    if (swapped)
    {
        m_prepareRequests.fetch_add(1);
        m_workerWake.notify_one();
        m_passPending.store(true);
        triggerAsyncUpdate();
    }
}

// --- Loop passes: message thread -------------------------------------------------------

void RecordingSession::handleAsyncUpdate() { FinishQueuedPasses(); }

void RecordingSession::FinishQueuedPasses()
{
    m_passPending.store(false);
    if (const int dropped = m_droppedPasses.exchange(0))
        LogFmtA("Recording: %d loop passes went on into their take (hand-over full)", dropped);
    if (const int missed = m_missedPasses.load())
        LogFmtA("Recording: %d loop passes went on into their take (next file not ready)", missed);
    PassEntry entry{};
    while (m_passes.Pop(entry))
    {
        TrackRecording& r = *entry.recording;
        std::string finishedPath, nextPath;
        {
            std::lock_guard<std::mutex> guard(m_workerLock);
            finishedPath = m_soundPaths[entry.finished];
            nextPath = m_soundPaths[entry.next];
        }
        const bool mute = r.mode != 1; // Takes and Replace mute the earlier passes
        const int lane = r.track->GetRecordingLane();
        FinishTake(r, entry.finished, finishedPath, true, mute);
        const int nextLane = r.mode == 2 ? lane : lane + 1;
        r.track->SetRecordingLane(nextLane);
        NewUndoSet(m_undo, "UNDO_Recording");
        r.track->AddRecordingClip(entry.next, NextPassStartReal(), nextLane);
        r.path = nextPath;
    }
    MidiPassEntry midi{};
    while (m_midiPasses.Pop(midi))
    {
        MidiRecording& r = *midi.recording;
        const int lane = r.track->GetRecordingLane();
        FinishMidiTake(r, midi.finished, true, r.mode != 1);
        const int nextLane = r.mode == 2 ? lane : lane + 1;
        r.track->SetRecordingLane(nextLane);
        NewUndoSet(m_undo, "UNDO_Recording");
        r.track->AddRecordingClip(midi.next, NextPassStartReal(), nextLane);
    }
}

double RecordingSession::NextPassStartReal()
{
    // The loop start, or the punch start when punching in later in the loop.
    const double start = m_punchOn && m_loopStartAdj <= m_punchStartAdj ? m_punchStartAdj : m_loopStartAdj;
    return m_mixer.GetTempoMap()->GetRealTime(start);
}

CMidiSound* RecordingSession::NewMidiSound(const MidiRecording& r, double absoluteOffsetReal)
{
    auto* sound = new CMidiSound();
    sound->SetTrackIDWithoutLocking(static_cast<int>(r.engineTrackID));
    sound->SetAbsoluteOffset(absoluteOffsetReal);
    return sound;
}

void RecordingSession::FinishMidiTake(MidiRecording& r, CMidiSound* sound, bool loopPass, bool mute)
{
    const double rate = m_mixer.GetFormat().nSamplesPerSec;
    const double length = rate > 0 ? sound->GetTotalSamplesRecorded() * 1000.0 / rate : 0.0;
    m_undo.NextUndoSet();
    const bool finished = sound->FinishRecording(length);
    const double minimum = loopPass ? 0.0 : 1.0;
    if (!finished || !(sound->GetMediaLength() > minimum) || !sound->HasMIDIEvents())
    {
        // A MIDI recording without notes goes without a message.
        r.track->RemoveRecordingClip(sound);
        ReleaseSound(sound);
        return;
    }
    r.track->FinishRecordingClip(sound, length, mute);
}

// --- The worker that makes the next pass's file ------------------------------------------

void RecordingSession::StartWorker()
{
    StopWorker();
    {
        std::lock_guard<std::mutex> guard(m_workerLock);
        m_workerStop = false;
    }
    m_prepareRequests.fetch_add(1);
    m_worker = std::thread([this] { WorkerLoop(); });
}

void RecordingSession::StopWorker()
{
    {
        std::lock_guard<std::mutex> guard(m_workerLock);
        m_workerStop = true;
    }
    m_workerWake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void RecordingSession::WorkerLoop()
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_workerLock);
            m_workerWake.wait_for(lock, std::chrono::milliseconds(200),
                                  [this] { return m_workerStop || m_prepareRequests.load() > 0; });
            if (m_workerStop)
                return;
            m_prepareRequests.store(0);
        }
        for (auto& r : m_tracks)
        {
            if (r->prepared.load())
                continue;
            std::string path;
            bool ok = false;
            CPCMSound* sound = CreateRecordingSound(*r, path, ok);
            if (!ok)
                continue;
            {
                std::lock_guard<std::mutex> guard(m_workerLock);
                m_soundPaths[sound] = path;
                if (m_workerStop)
                {
                    // Stopping: the file is not needed.
                    sound->Record(kRecordFinish, nullptr, nullptr, 1, 20, true, nullptr);
                    ReleaseSound(sound);
                    std::remove(path.c_str());
                    return;
                }
            }
            r->prepared.store(sound);
        }
        for (auto& m : m_midiTracks)
        {
            if (m->prepared.load())
                continue;
            m->prepared.store(NewMidiSound(*m, NextPassStartReal()));
        }
        m_workerDone.notify_all();
    }
}

bool RecordingSession::WaitForPreparedPasses(int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(m_workerLock);
    return m_workerDone.wait_until(lock, until, [this] {
        return std::all_of(m_tracks.begin(), m_tracks.end(), [](const auto& r) { return r->prepared.load() != nullptr; }) &&
               std::all_of(m_midiTracks.begin(), m_midiTracks.end(),
                           [](const auto& r) { return r->prepared.load() != nullptr; });
    });
}

void RecordingSession::DiscardPrepared(TrackRecording& r)
{
    CPCMSound* sound = r.prepared.exchange(nullptr);
    if (!sound)
        return;
    std::string path;
    {
        std::lock_guard<std::mutex> guard(m_workerLock);
        path = m_soundPaths[sound];
        m_soundPaths.erase(sound);
    }
    sound->Record(kRecordFinish, nullptr, nullptr, 1, 20, true, nullptr);
    ReleaseSound(sound);
    if (!path.empty())
        std::remove(path.c_str());
}

// --- The recording timer ------------------------------------------------------------------

bool RecordingSession::RecordingTimerTick()
{
    if (!IsRecording())
        return false;
    bool tooLarge = false;
    std::vector<std::pair<TrackRecording*, double>> lengths;
    m_mixer.Lock();
    for (auto& r : m_tracks)
    {
        CPCMSound* sound = r->sound.load();
        if (!sound)
            continue;
        const double length = sound->DataLength();
        lengths.emplace_back(r.get(), length);
        if (m_prefs.recordingFileType == kRecordWav &&
            WavRecordingTooLarge(r->format.nBlockAlign, static_cast<int>(r->format.nSamplesPerSec), length,
                                 m_wavByteLimit))
            tooLarge = true;
    }
    for (auto& [slot, recording] : m_slots)
    {
        const TrackRecording* r = recording.audio.get();
        CPCMSound* sound = r ? r->sound.load() : nullptr;
        if (sound && m_prefs.recordingFileType == kRecordWav &&
            WavRecordingTooLarge(r->format.nBlockAlign, static_cast<int>(r->format.nSamplesPerSec),
                                 sound->DataLength(), m_wavByteLimit))
            tooLarge = true;
    }
    m_mixer.Unlock();
    // The clips grow after the engine lock is released.
    for (const auto& [r, length] : lengths)
        if (CPCMSound* sound = r->sound.load())
            r->track->ResizeRecordingClip(sound, length);
    const bool timeUp =
        m_prefs.recordTimerOn &&
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_timerStart).count() >=
            m_prefs.recordTimerMs;
    if (!tooLarge && !timeUp)
        return false;
    Log(tooLarge ? "CMixMasterBar::OnTimer -> File too big. Stopping recording."
                 : "CMixMasterBar::OnTimer -> recording timer done. Stopping recording.");
    // The bar tells the project (MN_STOP_RECORDING) and updates its buttons.
    if (m_bar.GetRecordingSession() == this)
        m_bar.EndRecordingIfActive(0);
    else
        StopRecording(0);
    if (tooLarge)
        m_project.ShowMessage("RecordingTooLarge_Body", "RecordingTooLarge_Title", {});
    return true;
}

int RecordingSession::GetRecordedLength()
{
    if (!m_recording)
        return 0;
    double length = 0.0;
    m_mixer.Lock();
    for (auto& r : m_tracks)
        if (CPCMSound* sound = r->sound.load())
        {
            length = sound->DataLength();
            break;
        }
    m_mixer.Unlock();
    return static_cast<int>(length);
}

// --- Stop ---------------------------------------------------------------------------------

bool RecordingSession::StopRecording(int reason)
{
    if (!IsRecording())
        return false;
    const bool tracks = m_recording;
    stopTimer();
    // The engine stops first: no pass can be handed over after this.
    m_mixer.EndRecording();
    StopWorker();
    m_undo.NextUndoSet();
    Log("Stopping recording...");
    // The playback the recording started ends with it; cells record into
    // playback that the panel started.
    m_bar.SetRecording(false);
    if (tracks && !m_wasPlaying && m_slots.empty())
        m_bar.Stop();

    // Passes the engine handed over but the message thread has not finished
    // yet: their files are ended and kept, and they become takes.
    FinishQueuedPasses();

    for (auto& r : m_tracks)
    {
        DiscardPrepared(*r);
        CPCMSound* sound = r->sound.exchange(nullptr);
        if (!sound)
            continue;
        std::string path = r->path;
        {
            std::lock_guard<std::mutex> guard(m_workerLock);
            auto it = m_soundPaths.find(sound);
            if (it != m_soundPaths.end())
                path = it->second;
        }
        FinishTake(*r, sound, path, reason == 0, false);
    }
    for (auto& m : m_midiTracks)
    {
        CMidiSound* prepared = m->prepared.exchange(nullptr);
        ReleaseSound(prepared);
        CMidiSound* sound = m->sound.exchange(nullptr);
        // A forced stop leaves MIDI recordings as they are.
        if (sound && reason == 0)
            FinishMidiTake(*m, sound, false, false);
    }
    {
        std::lock_guard<std::mutex> guard(m_workerLock);
        m_soundPaths.clear();
    }
    // The cells' recordings end with the rest, each closing its own undo set.
    for (auto& [slot, recording] : m_slots)
    {
        if (reason == 0)
            FinishSlot(recording);
        else
            DropSlot(recording);
        AddSelectionUndo(true);
        if (m_undo.GetUndoSetFreezeCount() > 0)
            m_undo.UnfreezeUndoSet();
    }
    m_slots.clear();
    m_recording = false;
    m_bar.SetRecording(false);
    if (m_autoArmed)
        m_autoArmed->DisarmAfterRecording();
    m_autoArmed = nullptr;
    if (tracks && m_undo.GetUndoSetFreezeCount() > 0)
        m_undo.UnfreezeUndoSet();
    m_undo.NextUndoSet();
    m_tracks.clear();
    m_midiTracks.clear();
    return true;
}
} // namespace transport
