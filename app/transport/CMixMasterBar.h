// The transport: playback from the GUI, the loop and punch ranges, the master
// volume, and the receiver of the engine's callbacks and notifications. The
// engine calls arrive on its own threads: they only push plain records into a
// lock-free queue that the message thread drains in handleAsyncUpdate.
#pragma once

#include "EngineEventQueue.h"
#include "TransportServices.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/MixerDeviceTypes.h"
#include "utilities/CUndoAtom.h"
#include "utilities/Observer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace transport
{
// Project messages the bar posts or handles.
enum TransportMessage : int
{
    MN_MIX_PLAY = 1054,
    MN_MIX_STOP = 1055,
    MN_START_RECORDING = 1056,
    MN_STOP_RECORDING = 1057,
    MN_START_PP_RECORDING = 1058,
    MN_STOP_PP_RECORDING = 1059,
    kMsgEffectAttention = 1060,
    kMsgVolumeAutomated = 1047,
    kMsgPanAutomated = 1048,
    kMsgSendAutomated = 1049,
    kMsgMuteAutomated = 1050,
    kMsgSoloAutomated = 1051,
    kMsgEffectParameterAutomated = 1052,
    kMsgLiveMidi = 1081,
    kMsgRecordedEvent = 1082,
    kMsgRecordedNote = 1083,
    kMsgMixerOpened = 1108,
    kMsgMixerClosing = 1109,
    kMsgMixerOpenDone = 1110,
    kMsgFormatChanged = 1111,
    kMsgEffectsSwapped = 1112,
    kMsgEffectRemoving = 1116,
    kMsgRelocate = 1117,
    kMsgStartRequest = 1118,
    kMsgStopRequest = 1119,
    kMsgIndicatorResend = 1121,
    kMsgMasterVolume = 1135,
    kMsgLoopSwitched = 1158,
    kMsgPunchSwitched = 1159,
    kMsgParameterChanged = 1184,
    kMsgEffectNotice = 1187,
    kMsgPluginEvent = 1188,
    kMsgShellCommand = 1189,
    kMsgMidiRoutingChanged = 1201,
};

// The record a posted send-automation message carries.
struct SendAutomatedRecord
{
    CPCMTrack* track;
    FXSend* send;
};

// A plug-in event handed to the message thread (message 1188).
struct PluginEventRecord
{
    CAudioEffect* effect;
    std::int32_t value1;
    std::int32_t value2;
};

// Mixer notifications of a recording passing the loop end.
enum LoopPassNotification : int
{
    kLoopPassDevice = 45, // an audio input (data: device index)
    kLoopPassMidi = 46,
    kLoopPassSource = 47, // a plug-in's output (data: effect id)
};

// What the loop-pass notifications are handed to; it runs on the
// engine thread that raised them and must do no file or GUI work there.
class ILoopPassHandler
{
public:
    virtual ~ILoopPassHandler() = default;
    // kind: 45 audio device (id = device index), 46 MIDI, 47 plug-in (id = effect id).
    virtual void OnLoopPass(int kind, int id) = 0;
};

class RecordingSession;
class IRecordingSlot;
struct RecordingPreferences;

class CMixMasterBar : public MixCallbackClass,
                      public FXCallbackClass,
                      public HardwarePermissionInterface,
                      public Observer,
                      private juce::AsyncUpdater
{
public:
    // mixer may be null (tests drive the engine interface alone).
    CMixMasterBar(ITransportEngine& engine, ITransportProject& project, CPCMMixer* mixer = nullptr);
    ~CMixMasterBar() override;
    CMixMasterBar(const CMixMasterBar&) = delete;
    CMixMasterBar& operator=(const CMixMasterBar&) = delete;

    // The one transport bar of the program (the newest live one).
    static CMixMasterBar* GetInstance();

    SectionRange& GetLoopSection() { return m_loopSection; }
    SectionRange& GetPunchSection() { return m_punchSection; }

    // --- Playback (message thread) -----------------------------------------
    bool PlayFrom(double timeAdj, double realTime);
    bool PlayFromCursor();
    // Stops playback unless recording.
    void Stop();
    void StopTransport();
    bool IsPlayingFromBar() const { return m_isPlayingFromBar; }
    bool IsRecording() const { return m_isRecording; }
    // A recording locks the loop and punch sections; its end unlocks them.
    void SetRecording(bool on);
    // The ruler's two section controls, locked with the ranges (null: none).
    void AttachSectionControls(ISectionLockable* loop, ISectionLockable* punch);
    void SetSectionsLocked(bool locked);

    // --- The sound tab (null when the main window has none) -----------------
    void SetSoundTab(ISoundTabTransport* tab) { m_soundTab.store(tab); }
    ISoundTabTransport* GetSoundTabTransportObject() const { return m_soundTab.load(); }

    // --- Recording (message thread) ------------------------------------------
    void SetRecordingSession(RecordingSession* session) { m_session = session; }
    RecordingSession* GetRecordingSession() const { return m_session; }
    // The record button: ends a running recording, else starts one at the
    // main indicator's time. True when a recording runs afterwards.
    bool OnRecordButton(const RecordingPreferences& preferences, const WAVEFORMATEX& baseFormat);
    // Ends a running recording (reason 1: forced by the project); sends MN_STOP_RECORDING.
    bool EndRecordingIfActive(int reason);
    // A queued cell recording of the performance panel falls due at the
    // tempo-adjusted time (the main indicator's time when the transport is
    // stopped). The first recording posts MN_START_PP_RECORDING.
    bool StartSlotRecording(IRecordingSlot& slot, double timeAdj, const RecordingPreferences& preferences,
                            const WAVEFORMATEX& baseFormat);
    // Ends one cell's recording; when it was the last recording, the
    // recording ends (MN_STOP_PP_RECORDING posted). True when the clip was kept.
    bool StopSlotRecording(IRecordingSlot& slot);
    bool IsSlotRecording() const { return m_slotRecordingCount > 0; }
    int SlotRecordingCount() const { return m_slotRecordingCount; }
    // Milliseconds recorded so far (0 when no recording runs).
    int GetRecordedLength();
    // The larger of the project's length and where the running recording has
    // got to (its start plus what it recorded).
    int GetProjectEndWithRecording();

    // --- Loop, punch, master volume (message thread) ------------------------
    void SetLoopRegion(double startAdj, double endAdj, bool enable);
    void SetLoopEnabled(bool on);
    bool IsLoopOn() const { return m_loopOn; }
    double GetLoopStart() const { return m_loopStart; }
    double GetLoopEnd() const { return m_loopEnd; }
    bool IsPunchOn() const { return m_punchSection.IsShown(); }
    void TogglePunch();
    void SetPunchEnabled(bool on);
    void SetPunchRange(double startReal, double endReal);
    double GetPunchStart();
    double GetPunchEnd();
    void ResetPunch();
    void GetPunchRecordRange(double& start, double& end);
    void SetMasterVolume(double volume, bool makeUndo);
    double GetMasterVolume();
    double GetFaderValue() const { return m_faderValue; }
    static constexpr double kFaderMinimum = 0.0;
    static constexpr double kFaderMaximum = 2.0;
    // The loop button's state as shown (images "master loop-play-on/off").
    bool LoopButtonShowsOn() const { return m_loopButtonOn.load(); }
    bool PunchButtonShowsOn() const { return m_punchButtonOn; }

    // --- Project messages the bar reacts to (message thread) ---------------
    void OnProjectMessage(int message, void* data);
    // Section controls: 1093 range changed, 1094 shown or hidden.
    void OnSectionChanged(bool loopControl);
    void OnSectionShown();

    // --- Engine side ---------------------------------------------------------
    void SetLoopPassHandler(ILoopPassHandler* handler) { m_loopPassHandler.store(handler); }
    // The names GetTrackName gives to engine threads, replaced as a whole. A
    // name handed out stays valid until the same thread asks again.
    void SetTrackNames(std::vector<std::pair<const CPCMTrack*, std::string>> names);
    // Events the queue could not take (full); logged once per drain.
    int DroppedEventCount() const { return m_dropped.load(); }
    // Drains what the engine handed over now (the asynchronous update does it too).
    void DrainEngineEvents();
    // Hooks the drain calls on the message thread.
    std::function<void(double played, double elapsed, const std::vector<CPCMTrack*>& sounded)> onLiveTimes;
    std::function<void(int effectID)> onEffectDisabled;
    std::function<void(const std::string& text)> onStatusText;
    // The transport's state changed (playback, recording, loop, punch, master
    // volume); called on the message thread only, for the bar's buttons.
    std::function<void()> onStateChanged;

    // Observer (any thread).
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // MixCallbackClass (engine threads).
    void AddPlayedTime(double ms) override;
    void AddElapsedTime(double ms) override;
    void TrackActivity(CPCMTrack* track) override;
    void VolumeAutomated(CPCMTrack* track) override;
    void PanAutomated(CPCMTrack* track) override;
    void SendAutomated(CPCMTrack* track, FXSend* send) override;
    void MuteSoloAutomated(CPCMTrack* track, bool mute, bool solo) override;
    void EffectAutomated(CPCMTrack* track, CAutomation* automation) override;
    void MidiMessage(MixCallbackMidiMessage* message) override;
    void MidiInActivity() override {}
    void MidiOutActivity() override {}
    void EngineResetRequest() override;
    int FeedPreview(float* stereo, int frames, int threadIndex) override;
    const char* GetTrackName(CPCMTrack* track) override;
    const char* GetTrackLabel(CPCMTrack* track) override;
    int GetProjectFlag() override { return 0; }
    const char* GetCrashFolder() override { return nullptr; }
    // The pitch editor of the sound tab: a refresh is posted to the message
    // thread; the position is in milliseconds (a), the time in seconds.
    void MelodyneRefreshView(std::intptr_t, std::intptr_t, std::intptr_t) override;
    void MelodyneNotice(std::intptr_t, std::intptr_t, std::intptr_t) override {}
    void MelodyneSetPosition(std::intptr_t ms, std::intptr_t, std::intptr_t) override;
    double GetMelodyneTime() override;

    // MIDI inputs the user switched off, and the devices control surfaces use
    // (always allowed); replaced as a whole, read by engine threads.
    void SetMidiDevicePermissions(std::vector<std::string> disabledInputs, std::vector<std::string> surfaceDevices);
    // HardwarePermissionInterface (any thread).
    bool MayOpenMidiDevice(int device, const char* name) override;

    // FXCallbackClass (engine threads).
    void EffectNotice(void* data) override;
    void ParameterAutomated(FXAutomationEvent* event) override;
    void EffectChanged(CAudioEffect* effect, int value1, int value2) override;
    void ShellNotice(int id) override;

private:
    enum class EventKind : std::int32_t
    {
        PostMessage,     // a project message with data a and b
        Sounded,         // a track sounded (a)
        Attention,       // an effect asked for attention (id)
        Disabled,        // an effect was disabled (id)
        PluginEvent,     // effect a, values id and id2
        RecordedEvent,   // an eight-byte MIDI event in a, kind id
        ParameterEvent,  // 16 bytes of a parameter change
        EngineReset,
        MixerStopped,    // notification 4: 1121 then 1055
        PitchEditorRefresh,
        HardwareError,   // notification 5: logged and stopped on the message thread
    };
    struct EngineEvent
    {
        EventKind kind;
        std::int32_t message;
        std::int32_t id;
        std::int32_t id2;
        std::uintptr_t a;
        std::uintptr_t b;
        unsigned char bytes[16];
    };

    void Push(const EngineEvent& event);
    void PostMessage(int message, std::uintptr_t a = 0, std::uintptr_t b = 0);
    void handleAsyncUpdate() override;
    void RestartInsideLoop();
    void UpdateLoopButton();
    void UpdatePunchButton();
    void OnMixPlay(bool group);
    void OnMixStop();
    void StateChanged();

    ITransportEngine& m_engine;
    ITransportProject& m_project;
    CPCMMixer* m_mixer;
    RecordingSession* m_session = nullptr;
    std::atomic<ISoundTabTransport*> m_soundTab{nullptr};
    ISectionLockable* m_loopControl = nullptr;
    ISectionLockable* m_punchControl = nullptr;

    SectionRange m_loopSection;
    SectionRange m_punchSection;
    bool m_loopOn = false;
    double m_loopStart = 0.0; // tempo-adjusted
    double m_loopEnd = 0.0;
    std::atomic<bool> m_loopButtonOn{false};
    bool m_punchButtonOn = false;
    double m_faderValue = 1.0;

    bool m_isPlayingFromBar = false;
    bool m_isRecording = false;
    int m_slotRecordingCount = 0;
    bool m_stopPressed = false;
    bool m_returnToStartPending = false;
    double m_playStartTime = 0.0;
    double m_playStartRealTime = 0.0;
    bool m_inPlayFromCursor = false;

    EngineEventQueue<EngineEvent> m_events{4096};
    std::atomic<int> m_dropped{0};
    std::atomic<double> m_playedTime{0.0};
    std::atomic<double> m_elapsedTime{0.0};
    std::atomic<ILoopPassHandler*> m_loopPassHandler{nullptr};
    std::atomic<bool> m_alive{true};

    // Names for engine threads: an immutable list swapped in whole.
    using NameList = std::vector<std::pair<const CPCMTrack*, std::string>>;
    std::shared_ptr<const NameList> m_names;
    struct MidiPermissions
    {
        std::vector<std::string> disabled;
        std::vector<std::string> surfaces;
    };
    std::shared_ptr<const MidiPermissions> m_midiPermissions;
};

// The undo record of a master volume edit.
class CMasterVolUndo : public CUndoAtom
{
public:
    CMasterVolUndo(double oldVolume, double newVolume) : oldVolume(oldVolume), newVolume(newVolume) {}
    CUndoAtom* Clone() override { return new CMasterVolUndo(oldVolume, newVolume); }
    void Apply(bool redo) override;

    double oldVolume;
    double newVolume;
};
} // namespace transport
