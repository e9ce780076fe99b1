// The engine's mixer object: the process-wide current mixer, the engine lock,
// the mixing format, the track graph, the settings and state accessors that
// the main program and the engine read, and the Observable that sends the
// mixer notifications. The mix pass, devices, transport and recording build
// on this object; their operations are virtual here so that they can be
// provided by the mix pass (and by tests).
#pragma once

#include "platform/wintypes.h"
#include "tonehub/effects/CAudioEffectV3.h" // TAudioReaderType
#include "tonehub/mixer/BufferType.h"
#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/mixer/InputMetering.h"
#include "tonehub/mixer/InstrumentMidiEvents.h"
#include "tonehub/mixer/MixerDeviceTypes.h"
#include "tonehub/mixer/RecordingList.h"
#include "tonehub/sounds/SoundTypes.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CLock.h"
#include "utilities/CMyArrayList.h"
#include "utilities/CMyList.h"
#include "utilities/Observable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CAudioAtom;
class CAudioEffect;
class CAudioEffectV2;
class CAudioEffectV3;
class AudioMetering;
class AudioMeteringCallback;
class CMidiSound;
class CPCMSound;
class CAuxTrackAudioBuffer;
class CSoundGroup;
class CVideoManager;
struct HWND__;
struct SoundMixerLinks;
class COutputAudioBuffer;
class CPCMTrack;
class ExternalControllerProcessor;
class HardwarePermissionInterface;
class RecordWriteThread;
class TempoEnvelope;
struct ARAFactory;
struct ARADocumentControllerInstance;
struct ARAMusicalContextRefMarkupType;
struct CAutomation;
struct FXSend;
struct IRtwqAsyncResult;

// A playback set-up as the main program passes it.
struct _tInitMixer
{
    DWORD device;
    DWORD bufferCount;
    DWORD bufferSize; // bytes of one mixer buffer in the format below
    WAVEFORMATEX format;
};
static_assert(sizeof(_tInitMixer) == 32);

// What ParameterAutomated receives: an effect moved one of its parameters.
struct FXAutomationEvent
{
    CAudioEffect* effect;
    std::int32_t parameter;
    float value;
};
static_assert(sizeof(FXAutomationEvent) == 16);

// The main program's receiver of effect events.
class FXCallbackClass
{
public:
    virtual void EffectNotice(void* data) = 0;
    virtual void ParameterAutomated(FXAutomationEvent* event) = 0;
    virtual void EffectChanged(CAudioEffect* effect, int value1, int value2) = 0;
    virtual void ShellNotice(int id) = 0;

protected:
    ~FXCallbackClass() = default;
};

// A MIDI message reported to the main program.
struct MixCallbackMidiMessage
{
    std::uint32_t message;
    std::int32_t source;
    std::int32_t reserved;
};

// The main program's transport bar, told of played time, track activity,
// automation moves and MIDI traffic.
class MixCallbackClass
{
public:
    virtual void AddPlayedTime(double ms) = 0;
    virtual void AddElapsedTime(double ms) = 0;
    virtual void TrackActivity(CPCMTrack* track) = 0;
    virtual void VolumeAutomated(CPCMTrack* track) = 0;
    virtual void PanAutomated(CPCMTrack* track) = 0;
    virtual void SendAutomated(CPCMTrack* track, FXSend* send) = 0;
    virtual void MuteSoloAutomated(CPCMTrack* track, bool mute, bool solo) = 0;
    virtual void EffectAutomated(CPCMTrack* track, CAutomation* automation) = 0;
    virtual void MidiMessage(MixCallbackMidiMessage* message) = 0;
    virtual void MidiInActivity() = 0;
    virtual void MidiOutActivity() = 0;
    virtual void EngineResetRequest() = 0;
    virtual int FeedPreview(float* stereo, int frames, int threadIndex) = 0;
    virtual const char* GetTrackName(CPCMTrack* track) = 0;
    virtual const char* GetTrackLabel(CPCMTrack* track) = 0;
    virtual int GetProjectFlag() = 0;
    virtual const char* GetCrashFolder() = 0;
    virtual void MelodyneRefreshView(std::intptr_t a, std::intptr_t b, std::intptr_t c) = 0;
    virtual void MelodyneNotice(std::intptr_t a, std::intptr_t b, std::intptr_t c) = 0;
    virtual void MelodyneSetPosition(std::intptr_t a, std::intptr_t b, std::intptr_t c) = 0;
    virtual double GetMelodyneTime() = 0;

protected:
    ~MixCallbackClass() = default;
};

// The COM-style interfaces of the real-time work queue's callback.
class IUnknownLite
{
public:
    virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknownLite() = default;
};

class IRtwqAsyncCallback : public IUnknownLite
{
public:
    virtual HRESULT GetParameters(DWORD* flags, DWORD* queue) = 0;
    virtual HRESULT Invoke(IRtwqAsyncResult* result) = 0;

protected:
    ~IRtwqAsyncCallback() = default;
};

constexpr GUID IID_IUnknownLite = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID IID_IRtwqAsyncCallback = {0xA27003CF, 0x2354, 0x4F2A, {0x8D, 0x6A, 0xAB, 0x7C, 0xFF, 0x15, 0x43, 0x7E}};

// How the mixer reaches the video engine, which lives above the sound engine:
// the program that links both installs these (CPCMMixer::SetVideoLinks).
struct MixerVideoLinks
{
    void (*setMasterClock)(CVideoManager* manager, DWORD (*clock)(void* context), void* context) = nullptr;
    void (*play)(CVideoManager* manager, DWORD ms) = nullptr;
    void (*stop)(CVideoManager* manager, DWORD timeoutMs) = nullptr;
};

// Notification numbers the mixer sends to its observers.
enum TMixerNotification
{
    kMixerPlaybackStarted = 0,
    kMixerPlaybackRestarted = 1,
    kMixerStopped = 4,
    kMixerFormatChanged = 7,
    kMixerResetAllEffects = 8,
    kMixerResetDelayCompensation = 9,
    kMixerAllNotesOff = 10,
    kMixerModuleScanStart = 12,
    kMixerModuleProbed = 15,
    kMixerModuleScanEnd = 16,
    kMixerGuardedLoadStart = 17,
    kMixerGuardedLoadEnd = 18,
    kMixerEffectCreated = 20,
    kMixerEffectRemoving = 21,
    kMixerPluginRemovedNotDeleted = 22,
    kMixerEffectsSwapped = 28,
    kMixerPrimedWithLeadIn = 42,
};

// Options of a stems mixdown.
enum MixdownFlags : std::int32_t
{
    kMixdownMuteTrackEffects = 0,
    kMixdownIgnoreTrackAutomation = 1,
    kMixdownIgnoreTrackEffectAutomation = 2,
    kMixdownIgnoreClipAutomation = 3,
};

// The device back end.
enum MixerDriverType : std::int32_t
{
    kMixerDriverMME = 0,
    kMixerDriverASIO = 1,
    kMixerDriverWaveRT = 2,
};

// --- Mix pass: what a device path hands to CPCMMixer::Mix ---------------------
struct MixRequest
{
    std::int32_t kind;   // 0 wave-out buffer, 1 ASIO channel pair, 2 WaveRT buffer
    std::int32_t device; // -1: the mixer's main device
    BYTE* left;          // ASIO left channel (kind 1)
    BYTE* right;         // ASIO right channel (kind 1)
    BYTE* buffer;        // destination in the device format (kinds 0 and 2)
};

struct _pcm_mix_buffer
{
    BYTE* buffer;
};

// A data sink's answer: anything but DATAWRITE_Continue ends the render.
enum TDataWriteCode : std::int32_t
{
    DATAWRITE_Continue = 0,
    DATAWRITE_Stop = 1,
};

using AutomationEffectType = std::int32_t;
class CSoundGroup;
class CTrackEnvelope;
class CTrackAudioBuffer;
struct ThreadPoolData;
struct FillThreadData;

class CPCMMixer : public Observable
{
public:
    // Makes itself the current mixer, takes the set-up, makes the preview track
    // and, unless single processor, the mixing and fill pools.
    CPCMMixer(_tInitMixer* setup, bool singleProcessor = false);
    ~CPCMMixer() override;
    CPCMMixer(const CPCMMixer&) = delete;
    CPCMMixer& operator=(const CPCMMixer&) = delete;

    // The one engine lock (recursive for its owner), whatever mixer it is called on.
    // Both do nothing before SoundEngineStartup and after the shut-down.
    void Lock();
    void Unlock();

    // --- Engine life (SoundEngineStartup.cpp, CPCMMixer.cpp) ---------------------
    // One cycle of the mixing thread, under the engine lock; returns the next wait (ms).
    int MixThreadCycle();
    // Points the sound items' links (play, stop, track numbers) at the current mixer.
    static void InstallSoundLinks(SoundMixerLinks& links);
    void SetHwndApp(HWND__* window) { mHwndApp = window; }
    HWND__* GetHwndApp() const { return mHwndApp; }
    // Logical processors the pools were made for (1: no pools).
    int GetProcessorCount() const { return mProcessorCount; }
    // The output device operations the transport and the mixing thread call
    // (bodies in CPCMMixerDevices.cpp).
    virtual int Open();
    virtual void Close();
    virtual int IsOpen();
    virtual LONG Latency();
    virtual void MixWaveBuffers();

    // Checks and takes the playback set-up (nothing while the device is open),
    // makes the master output track and the device buffer when they are missing.
    virtual int InitPlayback(_tInitMixer* setup);

    WAVEFORMATEX& GetFormat() { return mSetup.format; }
    // Stores a usable format and sends notification 7 with it; 0 when refused.
    virtual int SetFormat(WAVEFORMATEX* format);
    _tInitMixer* GetMixerInit() { return &mSetup; }
    _tInitMixer* GetOutputMixerInit() { return &mOutputSetup; }
    WAVEFORMATEX& GetOutputFormat() { return mOutputSetup.format; }
    int GetOutputBufferSize() const { return static_cast<int>(mOutputSetup.bufferSize); }
    int GetCurrentBufferSize() const { return static_cast<int>(mSetup.bufferSize); }
    void SetCurrentBufferSize(int bytes) { mSetup.bufferSize = bytes > 0 ? static_cast<DWORD>(bytes) : 0; }
    // Frames of one mixer buffer (buffer size / frame size of the format).
    int GetFramesPerBuffer() const;

    // --- Track graph ---------------------------------------------------------
    // Engine tracks in project order; -1 is the preview track.
    int GetNumberOfTracks() const { return mTracks.NumNodes(); }
    CPCMTrack* GetTrack(int index);
    CPCMTrack* AddTrack();
    void AddTrack(CPCMTrack* track, int index);
    CPCMTrack* AddMidiTrack();
    CPCMTrack* AddFXSend();
    CPCMTrack* AddSubMixTrack();
    CPCMTrack* AddOutputBus();
    int GetNumberOfFXSends() const { return mFXSends.NumNodes(); }
    CPCMTrack* GetFXSend(int index) const;
    int GetNumberOfSubMixTracks() const { return mSubmixTracks.NumNodes(); }
    CPCMTrack* GetSubMixTrack(int index) const;
    int GetNumberOfOutputBusses() const { return mOutputBusses.NumNodes(); }
    CPCMTrack* GetOutputBus(int index) const;
    int GetNumberOfReWireTracks() const { return mReWireTracks.NumNodes(); }
    CPCMTrack* GetReWireTrack(int index) const;
    int GetNumberOfInstrumentOutputTracks() const { return mInstrumentOutputTracks.NumNodes(); }
    CPCMTrack* GetInstrumentOutputTrack(int index) const;
    CPCMTrack* GetTrackByID(std::uint32_t id);
    void ReNumberTracks();
    void ReNumberSubMixTracks();
    void ReNumberFXSends();
    void ReNumberOutputBusses();
    CPCMTrack* AddInstrumentOutputTrack(CPCMTrack* instrumentTrack);
    // The index of the track whose buffer is `buffer`; 0xFFFFFFFF when none.
    unsigned GetSubMixTrackNumber(CAuxTrackAudioBuffer* buffer) const;
    unsigned GetInstrumentOutputTrackNumber(CAuxTrackAudioBuffer* buffer) const;
    unsigned GetFXSendNumber(CAuxTrackAudioBuffer* buffer) const;
    unsigned GetOutputBusNumber(CAuxTrackAudioBuffer* buffer) const;
    bool IsTrackRoutedToOutput(CPCMTrack* track) const;
    bool IsTrackRoutedToSubMix(CPCMTrack* track) const;
    // Releases and unlists every track; the caller holds the engine lock.
    virtual void DeleteAllTracks();
    // Releases the mixer's reference and takes the track out of every list.
    virtual void DeleteTrack(CPCMTrack* track);
    // Releases one reference; the track is deleted at zero.
    virtual void DecRefTrack(CPCMTrack* track);
    void DeleteAutomationObject(CAutomation* automation);

    CPCMTrack* GetOutputPCMTrack() const { return mOutputTrack; }
    double GetOutputVolume() const;
    CAuxTrackAudioBuffer* GetOutputAudioBuffer() const { return mOutputAudioBuffer; }
    COutputAudioBuffer* GetDeviceBuffer() const { return mDeviceBuffer; }
    CPCMTrack* GetPreviewTrack() const { return mPreviewTrack; }
    std::uint32_t PreviewTrackID() const;
    CMyArrayList* GetAutomationList();

    // Sends (the mixer's records; Part of the track graph).
    FXSend* CreateSendInfo(CPCMTrack* source, CPCMTrack* destination, TAudioReaderType type);
    bool DeleteSendInfo(CPCMTrack* source, FXSend* send);

    // Track time, solo and monitoring.
    void IncrementTrackTime(CPCMTrack* track, double amount);
    void CheckIfMonitoring();
    // Recomputes every track's effective mute from the solo states; the solo
    // rules belong to the mix pass.
    virtual void ReScanForSolo();
    int IsSoloActive() const { return mSoloActive; }

    // --- Dry mixes of one track (mix pass) -----------------------------------
    // Each fills `frames` interleaved stereo frames with the track's dry
    // signal of its kind and returns the frames delivered; fewer than asked
    // means no signal for this block.
    virtual int MixDryAudio(CPCMTrack* track, float* stereo, int frames, int flags);
    virtual int MixDryMidiAudio(CPCMTrack* track, float* stereo, int frames, int flags);
    virtual int MixDrySubmixAudio(CPCMTrack* track, float* stereo, int frames, int flags);
    virtual int MixDrySendAudio(CPCMTrack* track, float* stereo, int frames, int flags);
    virtual int MixDryOutputAudio(CPCMTrack* track, float* stereo, int frames, int flags);
    virtual int MixDryPreviewTrack(CPCMTrack* track, float* stereo, int frames, int flags);
    virtual int MixDryRewireTrack(CPCMTrack* track, float* stereo, int frames, int flags);

    // --- Effects and fader of one track (wet and post-fader readers) --------
    // frames when `out` holds the processed block, 0 when the chain gave no
    // output yet, -1 when the track is not heard.
    virtual int ProcessTrackEffects(CPCMTrack* track, float* in, float* out, int frames, double ms, int thread);
    virtual bool SkipTrackEffects(CPCMTrack* track, int frames, double ms, int thread);
    virtual int ProcessInstrumentEffects(CPCMTrack* track, float* in, float* out, int frames, double ms,
                                         int thread);
    virtual int ProcessInstrumentEnvelopes(CPCMTrack* track, float* frames, int count, bool skip);
    // 1 when the fader was applied, 0 when the track is not heard.
    virtual int ProcessVolumePan(CPCMTrack* track, float* stereo, int frames);
    // A block of silence at least as long as one mixer buffer (read only).
    const float* GetSilenceBuffer(int frames);
    // A track that is neither muted (unless soloed) nor safe to skip.
    static bool IsTrackAudible(CPCMTrack* track);

    // --- Transport and state ---------------------------------------------------
    int Playing() const { return mPlaying; }
    int IsPlayingGroup() const { return mPlayingGroup; }
    int StoppingNow() const { return mStoppingNow; }
    virtual int Armed() { return mArmed; }
    virtual int Recording() { return mRecording; }
    virtual int RecordingAudio() { return mRecordingAudio; }
    virtual int Primed() { return mPrimedState; }
    int IsMonitoringInputs() const { return mMonitoringInputs; }
    // Non-zero while the mixer renders to a file (set by the render path).
    int IsRenderingToFile() const { return mRenderingToFile; }
    void SetRenderingToFile(int rendering) { mRenderingToFile = rendering; }
    int GetPercentageMixedToFile() const { return mPercentMixedToFile; }
    TempoMap* GetTempoMap() { return &mTempoMap; }
    TempoEnvelope* GetTempoAutomation() const { return mTempoAutomation; }
    double GetTickCount() const { return mTickCount; }
    void SetTickCount(double ms) { mTickCount = ms; }
    double GetCurrentLoopTime() const { return mCurrentLoopTime; }
    double GetStartMixTime() const { return mStartMixTime; }
    double GetMixingMilliseconds() const { return mMixingMilliseconds; }
    double GetPlaybackIndicatorTime() const { return mPlaybackIndicatorTime; }
    void SetPlaybackIndicatorTime(double ms) { mPlaybackIndicatorTime = ms; }
    double GetLeadInTime() const { return mLeadInTime; }
    double GetLeadInTimeRemaining() const { return mLeadInTimeRemaining; }
    double GetRecordingDelay() const { return mRecordingDelay; }
    double GetRecordingLength() const { return mRecordingLength; }
    double GetRecordingLeadOut() const { return mRecordingLeadOut; }
    std::uint32_t GetMIDIRecordingSamplesRemaining() const { return mMidiRecordingSamplesRemaining; }
    int InLoopPlaybackMode() const { return mRenderingToFile ? 0 : mLoopPlaybackMode; }
    int GetLoopMode() const { return mLoopMode; }
    double GetLoopPlaybackModeStartTime() const { return mLoopStart; }
    double GetLoopPlaybackModeEndTime() const { return mLoopEnd; }
    double GetLoopPlaybackModeRealStartTime() const { return mLoopRealStart; }
    double GetLoopPlaybackModeRealEndTime() const { return mLoopRealEnd; }
    CAudioAtom* GetPlayedAtom() const { return mPlayedAtom; }
    int IsMetronomeOn() const { return mMetronomeOn; }
    int IsRecordingMetronomeOn() const { return mRecordingMetronomeOn; }
    void SetSyncRecording() { mSyncRecording = true; }
    bool GetSyncRecording() const { return mSyncRecording; }
    TSoundSource GetPlaybackSoundSource() const { return mPlaybackSoundSource; }
    void SetPlaybackSoundSource(TSoundSource source) { mPlaybackSoundSource = source; }
    double GetDefaultRelativeVolumeAutomationValue() const { return 1.0; }
    bool GetMixdownFlag(int flag) const;
    void SetMixdownFlag(int flag, bool on);

    // --- Transport and playing sounds (CPCMMixerTransport.cpp) ---------------------
    // Play (atom), PlayAtom, StopAtom, Stop, SetPlayMode, both CleanUpPlayingSounds,
    // GetMillisecondsPlayedSoFar, GenerateMetronome, RestoreStateAllTracks,
    // SignalMixingThread and MixingThreadRuns are declared with the mix pass's
    // hooks below; their bodies are in CPCMMixerTransport.cpp,
    // CPCMMixerMetronome.cpp and SoundEngineStartup.cpp.
    // Previews a file on the preview track.
    int Play(const char* path, int flag);
    // The semitones (-5 to +6) that bring a sound rooted on `root` into `key`
    // (key indices 0 = A to 11 = A flat).
    static int PitchShiftToKey(int root, int key);
    virtual int PlayAlso(CPCMSound* sound);
    void StartMixingAtom(CAudioAtom* atom, double offset, double delay);
    void StopMixingAtom(CAudioAtom* atom);
    virtual void SetAtomPlayMode(CAudioAtom* atom, int on, LONG offset);
    virtual void StopAlso();
    void ResetTrackTimes(double time, double tempoTime);
    virtual void ResetAllTracks();
    virtual void ResetAllEffects(int reset);
    virtual void ResetAllEffectsDelayCompensation();
    virtual void ResetAllNotesOff();
    void BackupStateAllTracks(bool keepSolo);
    LONG CurrentOffset(CAudioAtom* atom);
    void SetLoopMode(CPCMSound* sound);
    void CancelLoopMode();
    bool SetLoopPlaybackMode(double start, double end);
    void EndLoopPlaybackMode() { mLoopPlaybackMode = 0; }
    void SetLeadInTime(double ms) { mLeadInTime = ms; }
    double GetMixingTempo();
    void SetOutputVolume(double volume);
    virtual void Idle();
    virtual int PreMix();
    virtual int IsPreviewTrackPlaying();
    // The video engine's master clock (context: the mixer).
    static DWORD VideoTimeCallback(void* context);
    // Registers VideoTimeCallback as the manager's master clock (through the video links).
    void SetVideoManager(CVideoManager* manager);
    CVideoManager* GetVideoManager() const { return mVideoManager; }
    static void SetVideoLinks(const MixerVideoLinks& links);
    int MixingSoundToFile(CPCMSound* sound);
    void RefreshSoundLists();
    void ReadAtomsOnRIFFList(CMyList* list, CSoundGroup* group, double from, double to, DWORD base);
    int GetAtomsStartingNumNodes(int trackIndex);
    int GetAtomsStartingNumNodes();
    int GetPlayingSoundsNumNodes(int trackIndex);
    int GetPlayingSoundsNumNodes();
    // The play argument of the last Play; the end of what Play started (ms).
    int GetPlayArgument() const { return mPlayArgument; }
    double GetEndTime() const { return mEndTime; }
    double GetNextTempoChangeTime() const { return mNextTempoChangeTime; }
    void SetNextTempoChangeTime(double time) { mNextTempoChangeTime = time; }
    std::int64_t GetLeadInSamples() const { return mLeadInFrames; }
    double GetLeadInAndRecordingDelay() const { return mLeadInAndDelay; }
    std::int64_t GetLeadInAndRecordingDelaySamples() const { return mLeadInAndDelayFrames; }
    CMyList* GetSoundsMixedToFile() { return &mSoundsMixedToFile; }
    // The position of the open output in frames (ASIO sample position, WaveRT
    // frames written); false when the device reports none (wave out).
    virtual bool GetOutputPlayPosition(std::int64_t* frames);

    // --- Metronome (CPCMMixerMetronome.cpp) -----------------------------------------
    void SetMetronome(bool on, bool recordingOn, CPCMSound* accent, CPCMSound* normal, double volume,
                      bool replaceSounds);
    // GenerateMetronome (start, length: tempo-adjusted ms) is declared with the mix pass's hooks.
    CPCMSound* GetMetronomeAccentSound() const { return mMetronomeAccent; }
    CPCMSound* GetMetronomeNormalSound() const { return mMetronomeNormal; }
    double GetMetronomeVolume() const { return mMetronomeVolume; }

    // --- Preferences -----------------------------------------------------------
    int GetAsioOpen() const { return mAsioOpen; }
    void SetAsioOpen(bool open) { mAsioOpen = open ? 1 : 0; }
    int GetAsioBigEndian() const { return mAsioBigEndian; }
    void SetAsioUsePreferredSettings(int on) { mAsioUsePreferredSettings = on; }
    int GetAsioUsePreferredSettings() const { return mAsioUsePreferredSettings; }
    bool IgnoringASIOResetMessages() const { return mIgnoreAsioResetMessages; }
    void SetIgnoreASIOResetMessages(bool on) { mIgnoreAsioResetMessages = on; }
    int GetAutoMuteSilentTracks() const { return mAutoMuteSilentTracks; }
    void SetAutoMuteSilentTracks(bool on) { mAutoMuteSilentTracks = on ? 1 : 0; }
    int GetDoNotRenderTails() const { return mDoNotRenderTails; }
    void SetDoNotRenderTails(int on) { mDoNotRenderTails = on; }
    void SetCheckAllSamplesForNaN(bool on) { mCheckAllSamplesForNaN = on; }
    bool GetCheckAllSamplesForNaN() const { return mCheckAllSamplesForNaN; }
    bool GetMidiChase() const { return mMidiChase; }
    void SetMidiChase(bool on) { mMidiChase = on; }
    bool GetMidiClipEndSustain() const { return mMidiClipEndSustain; }
    void SetMidiClipEndSustain(bool on) { mMidiClipEndSustain = on; }
    bool GetMidiEndSustain() const { return mMidiEndSustain; }
    void SetMidiEndSustain(bool on) { mMidiEndSustain = on; }
    bool GetMidiEndModWheel() const { return mMidiEndModWheel; }
    void SetMidiEndModWheel(bool on) { mMidiEndModWheel = on; }
    void SetResetPluginsOnChange(bool on) { mResetPluginsOnChange = on; }
    bool GetResetPluginsOnChange() const { return mResetPluginsOnChange; }
    void SetUseHighPrecisionMIDITiming(bool on) { mHighPrecisionMidiTiming = on; }
    bool GetUseHighPrecisionMIDITiming() const { return mHighPrecisionMidiTiming; }
    void EnableMIDIMonitoringForEffectsForAllArmedEffects(bool on) { mMidiMonitorAllArmedEffects = on; }
    bool ShouldMIDIMonitorAllArmedEffects() const { return mMidiMonitorAllArmedEffects; }
    bool MonitoringAllInputs() const { return mMonitoringAllInputs; }
    int MaxOutputsForPlugins() const { return mMaxOutputsForPlugins; }
    void SetMaxOutputsForPlugins(int outputs) { mMaxOutputsForPlugins = outputs; }
    void DisableReWire() { mReWireDisabled = true; }
    bool IsReWireDisabled() const { return mReWireDisabled; }
    bool IsReWireOpen() const { return mReWireOpen; }
    bool HasMelodyne() const { return mHasMelodyne; }
    bool IsMelodyneLoading() const { return mMelodyneLoading; }
    float GetMelodyneAnalysisProgress() const { return mMelodyneProgress; }
    void SetMelodyneAnalysisProgress(float progress) { mMelodyneProgress = progress; }
    HINSTANCE GetMelodyneLibrary() const { return mMelodyneLibrary; }
    const ARAFactory* GetMelodyneFactory() const { return mMelodyneFactory; }
    const ARADocumentControllerInstance* GetMelodyneDocumentControllerInstance() const
    {
        return mMelodyneDocumentController;
    }
    ARAMusicalContextRefMarkupType* GetMelodyneMusicalContextRef() const { return mMelodyneMusicalContext; }
    MixerDriverType GetMixerDriverType() const { return mDriverType; }
    virtual void SetAppThreadID(DWORD id) { mAppThreadID = id; }
    DWORD GetAppThreadID() const { return mAppThreadID; }
    virtual void SetBuildNumber(int build);
    static int GetBuildNumber();

    // --- Objects the mixer holds -----------------------------------------------
    CMyArrayList* GetInputMeters() { return &mInputMeters; }
    RecordingList* GetRecordingList() const { return mRecordingList; }
    RecordingList* GetMidiRecordingList() const { return mMidiRecordingList; }
    RecordWriteThread* GetRecordWriteThread() const { return mRecordWriteThread; }
    CLock* GetMidiOutLock() { return &mMidiOutLock; }
    CLock* GetTrackCriticalSection() { return &mTrackLock; }
    ExternalControllerProcessor* GetExternalControllerProcessor() const { return mExternalController; }
    void SetExternalControllerProcessor(ExternalControllerProcessor* p) { mExternalController = p; }
    HardwarePermissionInterface* GetHardwarePermissionInterface() const { return mHardwarePermission; }
    void SetHardwarePermissionInterface(HardwarePermissionInterface* p) { mHardwarePermission = p; }
    // Set on the message thread while the engine's threads read it.
    MixCallbackClass* GetMixCallback() const { return mMixCallback.load(std::memory_order_acquire); }
    void SetMixCallback(MixCallbackClass* callback) { mMixCallback.store(callback, std::memory_order_release); }
    FXCallbackClass* GetFXCallback() const { return mFXCallback; }
    void SetFXCallback(FXCallbackClass* callback) { mFXCallback = callback; }
    // Tells the mix callback that a MIDI message went out.
    void OnMidiOut();

    // The start value of a new automation envelope: the parameter's current value.
    double GetDefaultAutomationValue(CAudioEffectV2* effect, unsigned parameter);

    // The real-time work queue's callback object (never registered here).
    class CallbackTimeToMix : public IRtwqAsyncCallback
    {
    public:
        CallbackTimeToMix(CPCMMixer* mixer, DWORD queue) : mMixer(mixer), mQueue(queue) {}
        HRESULT QueryInterface(const GUID& iid, void** object) override;
        ULONG AddRef() override { return 0; }
        ULONG Release() override { return 0; }
        HRESULT GetParameters(DWORD* flags, DWORD* queue) override;
        HRESULT Invoke(IRtwqAsyncResult* result) override;
        DWORD GetQueue() const { return mQueue; }

    private:
        CPCMMixer* mMixer;
        DWORD mQueue;
    };
    CallbackTimeToMix* GetTimeToMixCallback() { return &mTimeToMix; }
    // One work item of the mixing pool (the mix pass provides it).
    virtual void OnTimeToMix(IRtwqAsyncResult* result);

    // The lists of the mixer's MIDI mixing, one a mixing thread.
    static CMyList mMidiMixingLists[64];

    // --- Mix pass (CPCMMixerMix.cpp, CPCMMixerAutomation.cpp, CPCMMixerRender.cpp,
    // CPCMMixerPools.cpp; the dry mixes and effect steps above belong here too) ---
    // One pass for a device request, or a pre-mix pass (request ignored); 0.
    virtual int Mix(MixRequest* request, bool preMix);
    // The stages of one pass; device -1 is the main device.
    void MixIntoBuffer(_pcm_mix_buffer* destination, double ms, int preMix, int device);
    void MixTimeWindow(CSoundGroup* group, double until, CPCMTrack* track);
    void IncrementTimeWindow(double ms, CPCMTrack* track);
    int MixTrack(CPCMTrack* track, int frames, int soloActive, int* result1, int* result2, int thread);
    void SkipTrack(CPCMTrack* track, int frames, int thread);
    // Exported for the main program; no mixing path calls them.
    int MixFXSendTrack(CPCMTrack* track, double ms, int frames);
    int MixInstrumentChildTrack(CPCMTrack* track, float* stereo, int frames, int thread);
    int MixMidiTrack(CPCMTrack* track, int frames, int thread);
    bool IsPreMixed() const { return mPreMixed; }
    double GetBufferDuration() const { return mBufferDuration; }
    double GetAdjustedMixingMilliseconds() const { return mCurrentLoopTime; }
    std::int64_t GetAsioOutputFrames() const { return mAsioOutputFrames; }

    // Automation, volume and solo in the mix (CPCMMixerAutomation.cpp).
    void ProcessAutomation(CPCMTrack* track, double realTime, bool withSends, bool allTypes);
    void ProcessTrackFXAutomation(CPCMTrack* track, double realTime, AutomationEffectType type);
    void ProcessMuteSoloAutomation(CPCMTrack* track, double realTime);
    void ProcessMuteSoloAutomation();
    void SetAutomationOnAllTracks(double realTime);
    virtual void ReScanForSoloEffectivelyMuteAllChildren(CPCMTrack* parent);
    virtual void ReScanForSoloProcessInstrumentTrack(CPCMTrack* track);
    virtual void ReScanForSoloProcessSubmixTrack(CPCMTrack* submix);

    // Automation and send records (CPCMMixerAutomation.cpp); a null track means the master.
    CTrackEnvelope* CreateVolumeAutomation(CPCMTrack* track);
    CTrackEnvelope* CreatePanAutomation(CPCMTrack* track);
    CTrackEnvelope* CreateMuteAutomation(CPCMTrack* track);
    CTrackEnvelope* CreateSoloAutomation(CPCMTrack* track);
    CTrackEnvelope* CreateAutomation(CPCMTrack* track, CAudioEffectV2* effect, AutomationEffectType type,
                                     unsigned parameter, double defaultValue);
    CAutomation* CreateAutomationObject();
    CTrackEnvelope* CreateSendAutomation(CPCMTrack* track, CPCMTrack* destination);
    CTrackEnvelope* CreateSendAutomation(CPCMTrack* track, int fxSendIndex);
    bool DeleteVolumeAutomation(CPCMTrack* track);
    bool DeletePanAutomation(CPCMTrack* track);
    bool DeleteMuteAutomation(CPCMTrack* track);
    bool DeleteSoloAutomation(CPCMTrack* track);
    bool DeleteAutomation(CPCMTrack* track, CTrackEnvelope* envelope);
    CTrackEnvelope* GetVolumeAutomation(CPCMTrack* track);
    CTrackEnvelope* GetPanAutomation(CPCMTrack* track);
    CTrackEnvelope* GetMuteAutomation(CPCMTrack* track);
    CTrackEnvelope* GetSoloAutomation(CPCMTrack* track);
    CTrackEnvelope* GetAutomation(CPCMTrack* track, CAudioEffectV2* effect, unsigned parameter);
    CAutomation* GetAutomationByTrack(CPCMTrack* track, int index);
    int NumAutomations(CPCMTrack* track);
    CTrackEnvelope* GetSendAutomation(CPCMTrack* track, CPCMTrack* destination);
    CTrackEnvelope* GetSendAutomation(CPCMTrack* track, int fxSendIndex);
    FXSend* CreateFXSendObject();
    FXSend* CreateSendInfo(CPCMTrack* source, int fxSendIndex, TAudioReaderType type);
    FXSend* GetSendInfo(CPCMTrack* source, CPCMTrack* destination);
    FXSend* GetSendInfo(CPCMTrack* source, int fxSendIndex);
    void SetSendType(FXSend* send, TAudioReaderType type);
    TAudioReaderType GetSendAutomationReaderType(CPCMTrack* source, CPCMTrack* destination);
    TAudioReaderType GetSendAutomationReaderType(CPCMTrack* source, int fxSendIndex);
    void SetSendAutomationReaderType(CPCMTrack* source, int fxSendIndex, TAudioReaderType type);
    int IsSendAutomationPreFader(CPCMTrack* source, int fxSendIndex);

    // Rendering through a data sink (CPCMMixerRender.cpp). Blocks until the render ends; 1.
    int MixToDataSink(CSoundGroup* group, TDataWriteCode (*sink)(char*, LONG&, void*), void* user,
                      tWAVEFORMATEX* format, double endTime, LONG bytesPerBuffer, int endWithoutTails,
                      DWORD trackID, double startTime, int dryStem);
    void GetMidiEvents(int frames);
    void RenderMidiEvents(CPCMTrack* track, int unused, double start, double length, CMyList* events,
                          CSoundGroup* group, int sampleRate, bool envelopes);
    LONG GetProjectTailTime();
    bool HasSoundAtTime(double time, CPCMTrack* track);
    // Live MIDI input of the coming buffer (sort value: arrival ms since the last buffer), under GetLiveInputLock.
    CMyList* GetIncomingMidiEvents() { return &mIncomingMidi; }
    // The current buffer's live MIDI (sort value: frame offset).
    CMyList* GetBufferMidiEvents() { return &mBufferMidi; }
    CLock* GetLiveInputLock() { return &mLiveInputLock; }
    bool IsSingleTrackRender() const { return mSingleTrackRender; }

    // Mixing and fill pools (CPCMMixerPools.cpp): one thread each a logical
    // processor up to 64, none below two. Made by the constructor; their
    // threads end when mPools goes (DestroyMixingPools or the destructor).
    void CreateMixingPools(int threads);
    void DestroyMixingPools();
    int GetPoolSize() const;
    void StartMixingThreads(int items, int frames, int soloActive, int* result1, int* result2, int preMix,
                            CAudioBufferType stage, double realTime);
    // Reads ahead the sound data of every track (the idle pass's fill step).
    void FillTracks();
    // Flush-to-zero and denormals-are-zero for this thread.
    static void SetMixingFloatingPoint();
    static std::atomic<int> mMultiMixCount;
    static std::atomic<int> mMultiMixNextIndex;
    static std::atomic<int> mMultiFillCount;
    static HANDLE mMultiMixEvent;
    static HANDLE mMultiFillEvent;

    // Transport and engine hooks the mix pass calls (bodies with the transport,
    // the metronome and the engine's mixing thread).
    virtual int Play(CAudioAtom* atom, double start, double length, double offset, int playArgument);
    virtual int PlayAtom(CAudioAtom* atom, double offset, double delay);
    virtual void StopAtom(CAudioAtom* atom, int force);
    virtual void Stop(int unused);
    virtual void SetPlayMode(int playing);
    virtual void CleanUpPlayingSounds(int stopAll);
    virtual void CleanUpPlayingSounds(CPCMTrack* track, double ms, int stopAll);
    virtual double GetMillisecondsPlayedSoFar();
    virtual void GenerateMetronome(double from, double length);
    virtual void RestoreStateAllTracks();
    // Wakes the engine's mixing thread for its idle work.
    virtual void SignalMixingThread();
    // True while the engine's mixing thread drives the passes of a render.
    virtual bool MixingThreadRuns();

    // --- Recording: arming, input devices, recording queues, incoming audio
    // and MIDI, input metering (CPCMMixerRecording.cpp, CPCMMixerIncoming.cpp,
    // CPCMMixerMidiRecording.cpp, CPCMMixerInputMetering.cpp) ---------------
    virtual int InitRecording(_tInitMixer* setup);
    virtual int Record(CPCMSound* sound, WAVEFORMATEX* format, int deviceCount);
    // device -2: the recording set-up's device.
    virtual int RecordQueue(CPCMSound* sound, WAVEFORMATEX* format, int device, int sourceType, int channels,
                            bool endRunning);
    virtual int RecordMidiQueue(CMidiSound* sound, int device, int sourceType, int channel, bool endRunning);
    virtual int SwapRecordQueueEntry(CAudioAtom* oldSound, CAudioAtom* newSound);
    virtual int SwapRecordMidiQueueEntry(CAudioAtom* oldSound, CAudioAtom* newSound);
    virtual int StartQueueRecording(WAVEFORMATEX* format, int deviceCount, bool startEvenIfEmpty, bool addLeadIn);
    virtual int UpdateQueueRecording(WAVEFORMATEX* format);
    virtual void CancelRecordingQueue();
    virtual void InitLeadInRecordingLengthSamples(int device, int sampleRate, bool addLeadIn);
    virtual void InitMIDILeadInRecordingLengthSamples(bool addLeadIn);
    virtual void InitRecordableSourceLeadInRecordingLengthSamples(bool addLeadIn, int effectID);
    virtual CPCMSound* GetRecordingSound(int index);
    virtual bool OpenArmedTracks(WAVEFORMATEX* format, int bufferCount, unsigned bufferSize);
    virtual void CloseArmedTracks();
    virtual int StartWaveRecording(WAVEFORMATEX* format, int bufferCount, unsigned bufferSize, bool addLeadIn);
    virtual int StartWaveRTRecording(bool addLeadIn);
    virtual void ContinueRecording();
    virtual void ProcessIncomingAudio(bufferType* buffer);
    virtual void EndRecording();
    virtual int EndSingleRecording(CAudioAtom* sound, bool endAllWhenEmpty);
    bool ArmTrack(int trackNumber, int device, int channels);
    bool DisarmTrack(int trackNumber);
    bool IsTrackArmed(int trackNumber, int* device, int* channels);
    bool SetTrackUpForRecordingEffect(CPCMTrack* track, CAudioEffectV3* effect, int channels);
    bool IsEffectSetToRecordOnAnyTrack(CAudioEffectV3* effect);
    CMyArrayList GetEffectListForRecording(CPCMTrack* exclude);
    void SetRecordingDelay(double ms) { mRecordingDelay = ms; }
    void SetRecordingLength(double ms) { mRecordingLength = ms; }
    void SetRecordingLeadOut(double ms) { mRecordingLeadOut = ms; }
    // The three frame counters (lead-in, length, lead-out) of an input device; false outside the array.
    bool GetDeviceRecordingCounters(int device, std::uint32_t& leadIn, std::uint32_t& length,
                                    std::uint32_t& leadOut) const;
    void SetDeviceRecordingCounters(int device, std::uint32_t leadIn, std::uint32_t length, std::uint32_t leadOut);
    void GetMIDIRecordingCounters(std::uint32_t& leadIn, std::uint32_t& length, std::uint32_t& leadOut) const;
    void SetMIDIRecordingCounters(std::uint32_t leadIn, std::uint32_t length, std::uint32_t leadOut);
    int GetRecordingStartTime() const { return mRecordingStartTime; }
    // Recordable sources armed on some track (CRecordableSource*), under the engine lock.
    CMyArrayList* GetArmedRecordableSources() { return &mArmedRecordableSources; }
    // True when recorded blocks of that sound could not be written (kept after the recording ended).
    bool RecordingWriteFailed(CAudioAtom* sound);

    // Incoming audio and MIDI (device threads, under the engine lock).
    virtual int WriteIncomingBuffer(bufferType* buffer, int device, ArmedSourceType sourceType);
    virtual int WriteIncomingMidi(int frames);
    virtual int WriteIncomingMidi(int frames, CMyList* events, int effectID, ArmedSourceType sourceType);
    void WriteMidiFromInstrument(void* plugin, MidiEvent* event);
    void WriteMidiFromInstrument(void* plugin, MidiEvents* events);

    // Input metering.
    bool StartInputMetering();
    bool EndInputMetering();
    AudioMetering* AddMeteringClientForInputDevice(AudioMeteringCallback* callback, int device);
    void RemoveMeteringClient(AudioMeteringCallback* callback);
    _AudioInputMetering* GetInputMeterInfoDevice(int device);
    AudioMetering* GetMeteringObjectForInput(int device);

    // Input device layer. The device back ends (MME capture, WaveRT inputs,
    // ASIO) override these; until they exist no input opens here.
    // Capture devices of the current driver.
    virtual int RecordingInputCount();
    // Channels of a capture device, 0 when its information cannot be read.
    virtual int RecordingInputChannels(int device);
    // Opens a capture device in the format (MME: buffers of the count and
    // size); starts it when asked. Finished blocks go to WriteIncomingBuffer.
    virtual bool OpenRecordingInput(int device, WAVEFORMATEX* format, int bufferCount, unsigned bufferSize,
                                    bool start);
    virtual bool StartRecordingInput(int device);
    virtual void PauseRecordingInput(int device);
    // The format an open input delivers; false when it is not open.
    virtual bool GetRecordingInputFormat(int device, WAVEFORMATEX* format);
    // Stops every input, hands over what it recorded and closes it.
    virtual void CloseRecordingInputs();
    // MME: hands the finished capture buffers to WriteIncomingBuffer (mixing thread).
    virtual void CollectRecordingInputs();
    // ASIO: closes and reopens ASIO mixing so that the inputs follow the armed tracks.
    virtual void RestartAsioForRecording();
    // ASIO: whether a driver list exists.
    virtual bool HasAsioDriverList();
    // Starts the open MME and WaveRT inputs of a synchronized recording (the first mix pass calls it).
    void StartPrimedRecordingInputs();
    // Starts every open input (logging beforeEach, when given, ahead of each); the
    // first that fails ends the recording and the answer is false.
    bool StartOpenRecordingInputs(bool waveRT, const char* beforeEach);

    // --- Exported accessors -----------------------------------------------------
    // The value a relative pan automation starts from: the centre.
    double GetDefaultRelativePanAutomationValue() const { return 0.0; }

    // --- Devices (CPCMMixerDevices.cpp, CPCMMixerCatalogue.cpp, CPCMMixerWaveRTFormats.cpp,
    // CPCMMixerAsio.cpp, CPCMMixerMidi.cpp) -------------------------------------------------
    // Catalogue; driver type 1 ASIO, 2 WaveRT, any other value MME.
    int QueryNumPlaybackDevices(MixerDriverType type);
    int QueryNumRecordingDevices(MixerDriverType type);
    int GetNumRecordingDevices();
    bool QueryPlaybackDeviceInfo(MixerDriverType type, int device, char* name, int size);
    bool QueryRecordingDeviceInfo(MixerDriverType type, int device, char* name, int size);
    int FindPlaybackDevice(MixerDriverType type, char* name, int hint, bool partial);
    int FindRecordingDevice(MixerDriverType type, char* name, int hint, bool partial);
    // Driver type 3: the mixer's own.
    bool GetRecordingDeviceInfo(int device, char* name, int size, int* channels, MixerDriverType type);
    virtual WAVEFORMATEX GetMaxPlaybackFormat(int device);
    virtual WAVEFORMATEX GetMaxRecordingFormat(int device);
    virtual int FullDuplexTest(unsigned device, WAVEFORMATEX* recordFormat, WAVEFORMATEX* playFormat);
    int GetPlaybackMixerID(HWAVEOUT__* handle);
    int GetPlaybackMixerID();
    int GetRecordingMixerID(HWAVEIN__* handle);
    int GetRecordingMixerID();
    int GetDefaultWaveRTPlaybackDevice();
    virtual bool GetCurrentWaveRTInputFormat(int input, WAVEFORMATEX& format);
    bool GetWaveRTInputVolume(int input, double& left, double& right);
    void SetWaveRTInputVolume(int input, double left, double right);
    // The WaveRT input table (the recording side opens and fills it).
    int GetWaveRTInputCount() const;
    WaveRTInput* GetWaveRTInput(int input) const;
    // Takes ownership; a null input empties the slot (destroying what was there).
    void SetWaveRTInput(int input, WaveRTInput* object);
    // MME output handles (null where a device is not open).
    HWAVEOUT__* GetWaveOutHandle(int device) const;
    // MME input handles, kept here for the recording side (null where none).
    HWAVEIN__* GetWaveInHandle(int device) const;
    void SetWaveInHandle(int device, HWAVEIN__* handle);

    // Opening and running the output device.
    bool SetMixerDriverType(MixerDriverType type, int device, double latencyMs, bool exclusive, int periodFrames,
                            bool open);
    double SoundDeviceLatency();
    double GetWaveRTLatency() const;
    bool GetWaveRTExclusive() const;
    int GetWaveRTPeriod() const;
    bool IsWindows10Mode() const;
    int GetOpenCount() const;
    // Meter peaks of the tracks the mix pass mixes (CAudioBufferMixCallback).
    void MixCallback(float* stereo, int frames, void* track);
    void MixCallback(TAudioBufferSet* set, void* track);
    void MixCallbackSilence(int frames, CPCMTrack* track);
    // Audio thread: the track's meter counts frames (null stereo: silence).
    void MeterTrackFrames(CPCMTrack* track, const float* stereo, int frames);
    // The interface to hand to CAudioBuffer::MixTo; it forwards to MixCallback.
    CAudioBufferMixCallback* GetMeterCallback();
    // Stops and closes whatever device is open (the destructor's first step).
    void ShutDownDevices();
    // Frames the open output has taken since it started (ASIO: the driver's
    // sample position; WaveRT: frames handed to the main endpoint); false for MME.
    bool GetDevicePlayPosition(std::int64_t* frames);

    // WaveRT format negotiation.
    virtual bool GetAvailWaveRTFormat(int device, bool playback, bool exclusive, WAVEFORMATEX* mixFormat,
                                      CMyList* list);
    virtual bool GetAvailWaveRT10Format(int device, bool playback, bool exclusive, WAVEFORMATEX* mixFormat,
                                        CMyList* list);
    virtual bool GetAvailWaveRTLatency(int device, bool playback, bool exclusive, double& latency);
    virtual bool GetAvailWaveRT10SharedLatency(int device, bool playback, WAVEFORMATEX format, int& minimum,
                                               int& maximum, int& fundamental);
    virtual WAVEFORMATEX GetClosestWaveRTFormat(int device, WAVEFORMATEX wished, bool playback, bool exclusive);
    virtual void FreeWaveRTExclusiveFormatList(CMyList* list);

    // ASIO.
    bool LoadASIODevice(int driver, HWND__* window);
    bool AsioLoadDevice(int driver, HWND__* window);
    bool AsioUnloadDevice();
    bool AsioMixingOpen();
    void AsioMixingStart();
    void AsioMixingStop();
    void AsioMixingClose();
    bool AsioOpenControlPanel();
    int AsioQueryNumDevices();
    int QueryNumASIODevices() { return AsioQueryNumDevices(); }
    bool AsioQueryDeviceInfo(int driver, int length, char* name);
    bool QueryASIODeviceInfo(int driver, char* name, int length) { return AsioQueryDeviceInfo(driver, length, name); }
    int FindASIODevice(char* name, int hint, bool partial);
    int AsioQueryNumPlayChannels();
    int AsioQueryNumRecChannels();
    bool AsioQueryPlayChannelInfo(int pair, int length, char* name);
    bool AsioQueryRecChannelInfo(int pair, int length, char* name);
    int AsioQueryBitDepth();
    bool AsioQueryBufferSizes(int& minimum, int& maximum, int& granularity, bool& powerOfTwo);
    int AsioQueryPreferredBufferSize();
    int AsioQueryPreferredSampleRate();
    bool AsioQuerySupportsSampleRate(int rate);
    bool AsioSetSampleRate(int rate);
    void ASIOResetRequest();
    void ASIOReset();
    int GetAsioDeviceNumber() const;
    bool IsAsioResetPending() const;
    // The driver information cache that ASIOHost::CopyInfoToCache fills.
    AsioDriverCache* GetAsioCache();
    std::int64_t GetAsioStartPosition() const;
    std::int64_t GetAsioSampleOffset() const;
    void SetAsioSampleOffset(std::int64_t offset);

    // MIDI devices and live MIDI.
    virtual bool OpenMidiDevice(int device);
    virtual bool CloseMidiDevices();
    int QueryNumMidiInDevices();
    int QueryNumMidiOutDevices();
    bool QueryMidiInDeviceInfo(int device, char* name, int size);
    bool QueryMidiOutDeviceInfo(int device, char* name, int size);
    int FindMidiInDevice(char* name, int hint);
    int FindMidiOutDevice(char* name, int hint);
    HMIDIOUT__* GetMidiOutHandle(int device);
    void FreeMidiOutHandle(HMIDIOUT__* handle, bool drop);
    void MidiMessageNow(unsigned message, MidiSourceType source);
    void MidiNoteOnNow(unsigned char note, unsigned char velocity, int channel, MidiSourceType source);
    void MidiNoteOffNow(unsigned char note, unsigned char velocity, int channel, MidiSourceType source);
    void MidiAllNotesOffNow(int channel, MidiSourceType source);
    void MidiModWheelNow(double value, int channel, MidiSourceType source);
    void MidiPitchBendNow(double value, int channel, MidiSourceType source);
    void MidiSustainNow(int on, int channel, MidiSourceType source);
    void ProcessLiveMidiMessage(CPCMTrack* track, unsigned message);
    CAudioEffect* CreateMidiPlayer(int device);
    CAudioEffect* CreateMidiRouter(unsigned first, unsigned second);
    int NumOpenMidiInputs() const;
    // The input ports' callback (their own thread; takes only the MIDI lock).
    void OnMidiInShortMessage(HMIDIIN__* in, std::uint32_t message);
    void OnMidiInLongMessage(HMIDIIN__* in, MIDIHDR* header);
    // An output port closed (its callback): its records go.
    void OnMidiOutClosed(HMIDIOUT__* out);
    // Milliseconds since the cycle time base (never negative), and resetting the base.
    std::int64_t MidiTimestamp();
    void ResetMidiTimeBase();

    // The device members (private to the device files).
    struct DeviceState;

protected:
    struct DeviceStateDeleter
    {
        void operator()(DeviceState* state) const;
    };
    // Made on first use; every device member lives there.
    DeviceState& Devices();
    std::unique_ptr<DeviceState, DeviceStateDeleter> mDeviceState;
    std::atomic<bool> mDeviceStateMade{false};
    // The format cache, keyed by direction, share mode and the device's name.
    bool GetSampleFormatsForDevice(int device, bool playback, bool exclusive, CMyList* list);
    void SaveSampleFormatsForDevice(int device, bool playback, bool exclusive, CMyList* list, MixerDriverType type);

protected:
    // Makes a track with a buffer of the given kind (5 aux, 6 output bus, 2 track).
    CPCMTrack* NewTrack(CAudioBufferType bufferType);
    static CPCMTrack* TrackIn(const CMyArrayList& list, int index);
    void RemoveFromList(CMyArrayList& list, CPCMTrack* track);
    static void ReNumber(CMyArrayList& list);

    _tInitMixer mSetup;
    _tInitMixer mOutputSetup;
    CLock mMidiOutLock;
    CLock mTrackLock;
    CallbackTimeToMix mTimeToMix;
    DWORD mAppThreadID = 0;
    CMyArrayList mTracks;
    CPCMTrack* mPreviewTrack = nullptr;
    CMyArrayList mSubmixTracks;
    CMyArrayList mInstrumentOutputTracks;
    CMyArrayList mReWireTracks;
    CMyArrayList mFXSends;
    CMyArrayList mOutputBusses;
    CPCMTrack* mOutputTrack = nullptr;
    CAuxTrackAudioBuffer* mOutputAudioBuffer = nullptr;
    COutputAudioBuffer* mDeviceBuffer = nullptr;
    int mFramesPerBuffer = 0;
    double mBufferDuration = 0.0;
    float* mSilence = nullptr;
    int mSilenceFrames = 0;

    // Transport and recording state.
    int mPlaying = 0;
    int mStoppingNow = 0;
    int mArmed = 0;
    int mMonitoringInputs = 0;
    int mRecording = 0;
    int mRecordingAudio = 0;
    int mPrimedState = 0;
    int mSoloActive = 0;
    int mRenderingToFile = 0;
    int mPercentMixedToFile = 0;
    int mDoNotRenderTails = 0;
    int mAutoMuteSilentTracks = 1;
    double mTickCount = 0.0;
    double mCurrentLoopTime = 0.0;
    double mStartMixTime = 0.0;
    double mMixingMilliseconds = 0.0;
    double mPlaybackIndicatorTime = 0.0;
    double mLeadInTime = 0.0;
    double mLeadInTimeRemaining = 0.0;
    double mRecordingDelay = 0.0;
    double mRecordingLength = -1.0;
    double mRecordingLeadOut = 0.0;
    std::uint32_t mMidiRecordingSamplesRemaining = 0;
    int mLoopMode = 0;
    int mLoopPlaybackMode = 0;
    double mLoopStart = 0.0;
    double mLoopEnd = 0.0;
    double mLoopRealStart = 0.0;
    double mLoopRealEnd = 0.0;
    CAudioAtom* mPlayedAtom = nullptr;
    int mMetronomeOn = 0;
    int mRecordingMetronomeOn = 0;
    bool mSyncRecording = false;
    TSoundSource mPlaybackSoundSource = static_cast<TSoundSource>(2);
    bool mMixdown[4] = {false, false, false, false};
    RecordingList* mRecordingList = nullptr;
    RecordingList* mMidiRecordingList = nullptr;
    RecordWriteThread* mRecordWriteThread = nullptr;

    // Devices and preferences.
    MixerDriverType mDriverType = kMixerDriverMME;
    int mAsioOpen = 0;
    int mAsioBigEndian = 0;
    int mAsioUsePreferredSettings = 0;
    bool mIgnoreAsioResetMessages = false;
    bool mCheckAllSamplesForNaN = false;
    bool mMidiChase = true;
    bool mMidiClipEndSustain = true;
    bool mMidiEndSustain = true;
    bool mMidiEndModWheel = false;
    bool mResetPluginsOnChange = true;
    bool mHighPrecisionMidiTiming = true;
    bool mMidiMonitorAllArmedEffects = false;
    bool mMonitoringAllInputs = false;
    int mMaxOutputsForPlugins = -1;
    bool mReWireOpen = false;
    bool mReWireDisabled = false;
    bool mHasMelodyne = false;
    bool mMelodyneLoading = false;
    float mMelodyneProgress = 0.0f;
    HINSTANCE mMelodyneLibrary = nullptr;
    const ARAFactory* mMelodyneFactory = nullptr;
    const ARADocumentControllerInstance* mMelodyneDocumentController = nullptr;
    ARAMusicalContextRefMarkupType* mMelodyneMusicalContext = nullptr;

    // --- Engine life, transport, metronome ------------------------------------------
    // The track an atom's records live on: the preview track for a group.
    CPCMTrack* TrackOfAtom(CAudioAtom* atom);
    bool IsAtomInPlayMode(CAudioAtom* atom);
    // Starts a click copy of `sound`, at most `limit` ms long, `delay` ms into the window.
    void StartClick(CPCMSound* sound, double limit, double delay);
    HWND__* mHwndApp = nullptr;
    int mProcessorCount = 1;
    int mPlayingGroup = 0;
    double mEndTime = 0.0;
    double mStartPosition = 0.0;
    double mNextTempoChangeTime = 0.0;
    std::int64_t mLeadInFrames = 0;
    double mLeadInAndDelay = 0.0;
    std::int64_t mLeadInAndDelayFrames = 0;
    std::int64_t mDeviceStartPosition = 0;
    double mLastDevicePosition = 0.0;
    double mDeviceWrapOffset = 0.0;
    CPCMSound* mLoopSound = nullptr;
    int mLoopSavedPlayOnce = 0;
    double mLoopLength = 0.0;
    CMyList mSoundsMixedToFile;
    CVideoManager* mVideoManager = nullptr;
    bool mVideoStarted = false;
    CPCMSound* mMetronomeAccent = nullptr;
    CPCMSound* mMetronomeNormal = nullptr;
    double mMetronomeVolume = 1.0;

    TempoMap mTempoMap;
    TempoEnvelope* mTempoAutomation = nullptr;
    CMyArrayList mInputMeters;
    ExternalControllerProcessor* mExternalController = nullptr;
    HardwarePermissionInterface* mHardwarePermission = nullptr;
    std::atomic<MixCallbackClass*> mMixCallback{nullptr};
    FXCallbackClass* mFXCallback = nullptr;

    // --- Mix pass ------------------------------------------------------------
    // The track rule of the tracks stage (shared with the pool).
    void MixOrSkipTrackForPass(CPCMTrack* track, int frames, int preMix, int thread);
    // Tail count-down after a track's post-fader reader was advanced.
    void CountDownTail(CPCMTrack* track, double ms);
    // Advances the post-fader reader of a send, bus or master by one pass.
    void AdvanceAuxTrack(CPCMTrack* track, int frames, int thread);
    // Reads the master and the busses of a device into the device buffer and converts.
    void OutputDeviceBuffer(char* destination, int frames, double ms, int device, bool allBusses, long outFrames,
                            int* complete);
    // The common frame of the dry mixes of tracks with sources.
    int CopyReadable(CTrackAudioBuffer* buffer, float* stereo, int frames, int thread);
    void AdvanceSourceTrackTimes(CPCMTrack* track, double ms);
    double RealTimeOfTrack(CPCMTrack* track);
    bool ChainsDone(CPCMTrack* track);
    void RunStageAndWait(int items, int frames, int preMix, CAudioBufferType stage, double realTime, int firstIndex);
    // Runs one pool item of a stage (thread procedures and work items).
    void RunPoolStage(int threadIndex, int items, int frames, int preMix, CAudioBufferType stage, bool playing);
    void ReScanForSoloTopLevel(CPCMTrack* track, bool soloActive);
    CTrackEnvelope* NewTrackEnvelope(double minValue, double maxValue, double defaultValue, int discrete);
    CPCMTrack* TrackOrMaster(CPCMTrack* track) const { return track ? track : mOutputTrack; }
    bool InLoopPlaybackModeActive() const;
    bool ChainsDoneForTails();
    bool BusPlaysOnDevice(CPCMTrack* bus, int device) const;
    // A device number as the mix passes use it: -1 for the main output.
    int MixDeviceOf(int device) const;
    double FramesToMs(int frames) const;
    void RestartTrackAtLoopStart(CPCMTrack* track, bool report);
    void RenderPlayingSounds(CPCMTrack* track, CTrackAudioBuffer* buffer, int span, double h, int thread);
    CAutomation* FindSendAutomation(CPCMTrack* source, CTrackAudioBuffer* key);
    // A synchronized recording request starts with this buffer (MME and WaveRT inputs start here).
    virtual void StartSynchronizedRecording();
    struct SourceMixFrame;
    friend int TrackMixingThreadProc(ThreadPoolData* data);
    friend int FillThreadProc(FillThreadData* data);

    struct MixingPools;
    struct MixingPoolsDeleter
    {
        void operator()(MixingPools* pools) const;
    };
    std::unique_ptr<MixingPools, MixingPoolsDeleter> mPools;
    bool mPreMixed = false;
    bool mStopAfterPreMix = false;
    int mPlayArgument = 0;
    std::int64_t mAsioOutputFrames = 0;
    char* mAsioScratch = nullptr;
    int mAsioScratchBytes = 0;
    // Rendering through a data sink.
    char* mRenderBuffer = nullptr;
    LONG mRenderBufferBytes = 0;
    double mRenderEndTime = 0.0;
    int mEndWithoutTails = 0;
    TDataWriteCode (*mDataSink)(char*, LONG&, void*) = nullptr;
    void* mDataSinkUser = nullptr;
    bool mSingleTrackRender = false;
    DWORD mRenderTrackID = 0;
    // Live MIDI.
    CLock mLiveInputLock;
    CMyList mIncomingMidi;
    CMyList mBufferMidi;
    std::uint64_t mBufferStartTickMs = 0;
    // Per mixing thread: live and effect events and whether they are handed on.
    CMyList mThreadLiveEvents[64];
    CMyList mThreadFXEvents[64];
    bool mThreadLiveFlag[64] = {};
    bool mThreadFXFlag[64] = {};

    // --- Recording ---------------------------------------------------------
    bool OpenWaveDeviceForInput(int device, WAVEFORMATEX* format, int bufferCount, unsigned bufferSize);
    void ResetRecordingDevices();
    void ProcessForInputMetering(float left, float right, int frames, int sampleRate, int device);
    void InitRecordingState();
    void FreeRecordingState();
    void EndRecordingLocked(int notificationData, bool stoppedNotification);
    void FinishRecordWriteThread(RecordWriteThread* thread);
    bool EnsureInputTable();
    int RecordMidiCycle(int frames, CMyList* events, int effectID, ArmedSourceType sourceType);

    _tInitMixer mRecordingSetup[2] = {};
    std::uint32_t* mDeviceCounters[3] = {nullptr, nullptr, nullptr}; // lead-in, length, lead-out per device
    int mDeviceCounterCount = 0;
    std::uint32_t mMidiRecordingLeadIn = 0;
    std::uint32_t mMidiRecordingLeadOut = 0;
    bool mStartNotification = false;
    int mRecordingStartTime = 0;
    // Open inputs of the current driver (MME or WaveRT), one flag a device; empty when none is open.
    std::vector<char> mInputOpen;
    bool mInputTableExists = false;
    CMyArrayList mArmedRecordableSources{10};
    std::vector<const void*> mFailedRecordings;
    // The open MME capture devices with their buffers (CPCMMixerRecordingInputs.cpp).
    struct RecordingInputState;
    RecordingInputState* mRecordingInputs = nullptr;
};

// The mixer the engine serves; null before one exists. Read without the lock.
CPCMMixer* GetCurrentMixer();
// Stored under the engine lock.
void SetCurrentMixer(CPCMMixer* mixer);
