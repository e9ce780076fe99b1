// Starting and ending a recording of the armed audio tracks, and loop
// recording: at each loop pass the engine thread swaps in the next pass's
// sound, whose file a worker thread made ahead of time; the finished passes
// become takes on the message thread.
#pragma once

#include "CMixMasterBar.h"
#include "EngineEventQueue.h"
#include "RecordingRules.h"

#include "platform/wintypes.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CPCMMixer;
class CPCMSound;
class CMidiSound;
class CPCMTrack;
class CUndoMgr;
class CConv2FileObj;

namespace transport
{
// What a recording asks of an armed track of either kind (the track kinds
// implement it; their clips come from the clips subsystem).
class IRecordingTrackBase
{
public:
    virtual ~IRecordingTrackBase() = default;
    // Place in the track list (the file name uses index + 1) and name.
    virtual int GetTrackIndex() = 0;
    virtual std::string GetTrackName() = 0;
    // Armed to record into the arrangement (not into the performance panel).
    virtual bool IsArmedForArrangement() = 0;
    // Recording modes 0 Takes, 1 Overdub, 2 Replace.
    virtual int GetRecordMode() = 0;
    virtual CPCMTrack* GetEngineTrack() = 0;
    virtual int GetRecordingLane() = 0;
    virtual void SetRecordingLane(int lane) = 0;
    virtual int GetLaneCount() = 0;
    // A frozen track is not armed for a recording on its own.
    virtual bool IsFrozen() = 0;
    // Arms the track as its arm button does, as one undo step (the track
    // reports a missing input itself); false when it stays unarmed.
    virtual bool ArmForRecording() = 0;
    // Takes back the arming of ArmForRecording when the recording ends.
    virtual void DisarmAfterRecording() = 0;
};

// An audio-path track recording into a sound with a file.
class IRecordingTrack : public IRecordingTrackBase
{
public:
    // Above 0: the track records the output of this effect.
    virtual int GetRecordedEffectID() = 0;
    // A clip that shows the growing sound at a real time on a lane.
    virtual bool AddRecordingClip(CPCMSound* sound, double startReal, int lane) = 0;
    // The recording clip of this sound ended with its file kept: it becomes a
    // normal clip of the track (with undo), muted when asked. The track takes
    // over the sound.
    virtual bool FinishRecordingClip(CPCMSound* sound, double lengthMs, bool mute) = 0;
    // The recording clip of this sound goes away without a trace.
    virtual void RemoveRecordingClip(CPCMSound* sound) = 0;
    // The recording clip of this sound grew to this length.
    virtual void ResizeRecordingClip(CPCMSound* sound, double lengthMs) = 0;
};

// A MIDI track recording into a MIDI sound.
class IRecordingMidiTrack : public IRecordingTrackBase
{
public:
    virtual bool AddRecordingClip(CMidiSound* sound, double startReal, int lane) = 0;
    // The recorded notes become a normal clip (with undo); the track takes over the sound.
    virtual bool FinishRecordingClip(CMidiSound* sound, double lengthMs, bool mute) = 0;
    virtual void RemoveRecordingClip(CMidiSound* sound) = 0;
};

// What a recording asks of the project.
class IRecordingProject
{
public:
    virtual ~IRecordingProject() = default;
    // The audio-path tracks and the MIDI tracks of the track list, in list order.
    virtual std::vector<IRecordingTrack*> GetAudioTracks() = 0;
    virtual std::vector<IRecordingMidiTrack*> GetMidiTracks() = 0;
    virtual std::string GetRecordingFolder() = 0;
    // Whether the track list has any track at all.
    virtual bool HasTracks() = 0;
    // The project's current track when it is an audio or MIDI track, else null.
    virtual IRecordingTrackBase* GetCurrentRecordingTrack() = 0;
    // Whether the project has a current track (of any kind) that is not frozen.
    virtual bool HasUnfrozenCurrentTrack()
    {
        IRecordingTrackBase* current = GetCurrentRecordingTrack();
        return current != nullptr && !current->IsFrozen();
    }
    // A message box by string-table keys; arg fills the body's %s when given.
    virtual void ShowMessage(const char* bodyKey, const char* titleKey, const std::string& arg) = 0;
    // The project's list of recorded files (newest first).
    virtual void AddRecordedFile(const std::string& path) = 0;
};

// A cell of the performance panel as its own recording sees it (the live
// view implements it). The cell records from one armed audio or MIDI track.
class IRecordingSlot
{
public:
    virtual ~IRecordingSlot() = default;
    // The track the cell records from (an IRecordingTrack or an
    // IRecordingMidiTrack); null when it has none.
    virtual IRecordingTrackBase* GetSlotTrack() = 0;
    // Whether the panel as a whole is armed for recording (an ended cell then
    // leaves the engine's recording running for the others).
    virtual bool PanelArmedForRecording() = 0;
    // The cell shows a clip of this name around the growing sound.
    virtual bool SetRecordingClip(CPCMSound* sound, const std::string& name) = 0;
    virtual bool SetRecordingClip(CMidiSound* sound, const std::string& name) = 0;
    // The recording ended with something kept: the clip takes the tempo map's
    // settings at its start and becomes the cell's playing clip; the cell
    // takes over the sound. False when no clip could be made of it.
    virtual bool FinishRecordingClip(CPCMSound* sound, double lengthMs) = 0;
    virtual bool FinishRecordingClip(CMidiSound* sound, double lengthMs) = 0;
    // The recording ended with nothing kept: the cell has no clip.
    virtual void RemoveRecordingClip() = 0;
};

// Preferences a recording reads.
struct RecordingPreferences
{
    int recordingFileType = kRecordWav;
    int oggVorbisRecordQuality = 60;
    int flacCompression = 5;
    // bLimitFrameRate: the recording timer runs every 500 ms instead of 50.
    bool limitFrameRate = false;
    // bRecordCountIn, recordCountInMeasures (1 to 8): measures counted in
    // before a recording that starts the transport.
    bool recordCountIn = false;
    int recordCountInMeasures = 1;
    // The recording timer: the recording ends by itself after this many
    // milliseconds when it is on.
    bool recordTimerOn = false;
    double recordTimerMs = 0.0;
};

class RecordingSession : public ILoopPassHandler, private juce::AsyncUpdater, private juce::Timer
{
public:
    RecordingSession(CPCMMixer& mixer, CMixMasterBar& bar, IRecordingProject& project, CUndoMgr& undo);
    ~RecordingSession() override;
    RecordingSession(const RecordingSession&) = delete;
    RecordingSession& operator=(const RecordingSession&) = delete;

    // Message thread. Starts a recording of every armed audio track at the
    // tempo-adjusted time; false (nothing left behind) when it cannot.
    bool StartRecording(const RecordingPreferences& preferences, double startAdj, const WAVEFORMATEX& baseFormat);
    // Message thread. Ends the recording: queued loop passes first, then each
    // track's last take. reason 1: a forced stop (files kept, no clips placed).
    bool StopRecording(int reason);
    // A recording of the armed tracks or of at least one cell runs.
    bool IsRecording() const { return m_recording || !m_slots.empty(); }
    bool IsTrackRecording() const { return m_recording; }

    // Message thread. Starts the recording of one cell at the tempo-adjusted
    // time, alongside whatever else records; false (nothing left behind and
    // no other recording touched) when it cannot.
    bool StartSlotRecording(IRecordingSlot& slot, double startAdj, const RecordingPreferences& preferences,
                            const WAVEFORMATEX& baseFormat);
    // Message thread. Ends the recording of one cell; true when its clip was kept.
    bool StopSlotRecording(IRecordingSlot& slot);
    bool IsSlotRecording(const IRecordingSlot& slot) const { return m_slots.count(&slot) != 0; }
    int SlotRecordingCount() const { return static_cast<int>(m_slots.size()); }
    // Milliseconds recorded so far on the first track recording audio; 0
    // when no recording runs (takes the engine lock).
    int GetRecordedLength();
    // Where the latest recording started (tempo-adjusted; kept after its end).
    double GetRecordStartTime() const { return m_recordStartTime; }

    // Message thread: turns finished loop passes into takes (the bar's
    // asynchronous update calls it; tests call it directly).
    void FinishQueuedPasses();
    // Waits until every track has its next pass prepared (tests, bounded).
    bool WaitForPreparedPasses(int timeoutMs);
    // Passes the engine went on recording into the same take because no next
    // file was ready.
    int MissedPassCount() const { return m_missedPasses.load(); }

    // The recording timer's work: grows the recording clips, ends a timed
    // recording when its time is up and stops a WAV recording five seconds
    // before the 4 GiB limit (message "RecordingTooLarge"). Both ends go
    // through the bar when it drives this session (MN_STOP_RECORDING). True
    // when it stopped the recording.
    bool RecordingTimerTick();
    // The file size the WAV guard keeps five seconds away from (tests make it small).
    void SetWavByteLimit(std::uint64_t bytes) { m_wavByteLimit = bytes; }

    // Engine thread: a recording passed the loop end.
    void OnLoopPass(int kind, int id) override;

    // The recording window the engine gets for a start at x (tempo-adjusted).
    bool SetRecordingWindow(double x);

private:
    struct TrackRecording
    {
        IRecordingTrack* track = nullptr;
        CPCMTrack* engineTrack = nullptr;
        int device = 0;
        int sourceType = 0;
        int channels = 2;
        int effectID = 0;
        std::string name;
        int index = 0;
        int mode = 0;
        WAVEFORMATEX format{};
        std::atomic<CPCMSound*> sound{nullptr}; // the pass being recorded
        std::string path;
        // The next pass, made by the worker; taken by the engine thread.
        std::atomic<CPCMSound*> prepared{nullptr};
        std::string preparedPath; // written by the worker before prepared is set
    };
    struct PassEntry
    {
        TrackRecording* recording;
        CPCMSound* finished;
        CPCMSound* next;
    };
    struct MidiRecording
    {
        IRecordingMidiTrack* track = nullptr;
        std::uint32_t engineTrackID = 0;
        int device = -1;
        int sourceType = 0;
        int channel = -1;
        int mode = 0;
        std::atomic<CMidiSound*> sound{nullptr};
        std::atomic<CMidiSound*> prepared{nullptr};
    };
    struct MidiPassEntry
    {
        MidiRecording* recording;
        CMidiSound* finished;
        CMidiSound* next;
    };
    CMidiSound* NewMidiSound(const MidiRecording& r, double absoluteOffsetReal);
    double NextPassStartReal();
    void FinishMidiTake(MidiRecording& r, CMidiSound* sound, bool loopPass, bool mute);

    struct SlotRecording
    {
        IRecordingSlot* slot = nullptr;
        std::unique_ptr<TrackRecording> audio; // the audio side (its sound and file)
        std::unique_ptr<MidiRecording> midi;   // or the MIDI side
    };
    // The recording folder made when missing; false (message shown) when unusable.
    bool PrepareRecordingFolder(std::string& folder);
    // The recording record of an armed audio track.
    std::unique_ptr<TrackRecording> DescribeTrack(IRecordingTrack& track, const WAVEFORMATEX& baseFormat);
    std::unique_ptr<MidiRecording> DescribeTrack(IRecordingMidiTrack& track);
    // Ends one cell's recording (the engine already let go of its sound).
    bool FinishSlot(SlotRecording& s);
    // A forced end: the cell's file is ended and kept, no clip is made.
    void DropSlot(SlotRecording& s);
    void AddSelectionUndo(bool after);

    CPCMSound* CreateRecordingSound(TrackRecording& r, std::string& path, bool& ok);
    // The format the track's input delivers: the base, or with the WaveRT
    // driver the capture device's own (a one-channel device makes the track's
    // recording one channel).
    WAVEFORMATEX InputFormatFor(TrackRecording& r, const WAVEFORMATEX& baseFormat);
    CConv2FileObj* CreateWriter(const std::string& path, const WAVEFORMATEX& format);
    bool EndSoundFile(TrackRecording& r, CPCMSound* sound, double& lengthMs);
    void FinishTake(TrackRecording& r, CPCMSound* sound, const std::string& path, bool place, bool mute);
    void AbandonStart(size_t upTo, bool deleteFiles);
    void StartWorker();
    void StopWorker();
    void WorkerLoop();
    void DiscardPrepared(TrackRecording& r);
    void handleAsyncUpdate() override;
    void timerCallback() override { RecordingTimerTick(); }

    CPCMMixer& m_mixer;
    CMixMasterBar& m_bar;
    IRecordingProject& m_project;
    CUndoMgr& m_undo;
    RecordingPreferences m_prefs;
    std::string m_folder;
    std::vector<std::unique_ptr<TrackRecording>> m_tracks;
    std::atomic<bool> m_recording{false};
    double m_recordStartTime = 0.0;
    bool m_wasPlaying = false;
    // The current track armed by a start that found nothing armed; disarmed at the end.
    IRecordingTrackBase* m_autoArmed = nullptr;
    std::uint64_t m_wavByteLimit = kWavByteLimit;
    std::chrono::steady_clock::time_point m_timerStart;
    // Loop and punch as they stood at the start (tempo-adjusted); the engine
    // thread reads only these.
    bool m_loopOn = false;
    double m_loopStartAdj = 0.0;
    double m_loopEndAdj = 0.0;
    bool m_punchOn = false;
    double m_punchStartAdj = 0.0;
    double m_punchEndAdj = 0.0;

    EngineEventQueue<PassEntry> m_passes{256};
    std::vector<std::unique_ptr<MidiRecording>> m_midiTracks;
    std::map<const IRecordingSlot*, SlotRecording> m_slots;
    EngineEventQueue<MidiPassEntry> m_midiPasses{256};
    std::atomic<int> m_missedPasses{0};
    std::atomic<int> m_droppedPasses{0};
    std::atomic<bool> m_passPending{false};

    std::thread m_worker;
    std::mutex m_workerLock;
    std::condition_variable m_workerWake;
    std::condition_variable m_workerDone;
    bool m_workerStop = false;
    std::map<const CPCMSound*, std::string> m_soundPaths; // under m_workerLock
    std::atomic<int> m_prepareRequests{0};
};
} // namespace transport
