// The engine's mixer object: the process-wide current mixer, the engine lock,
// the mixing format, the track graph, the settings and state accessors that
// the main program and the engine read, and the Observable that sends the
// mixer notifications. The mix pass, devices, transport and recording build
// on this object; their operations are virtual here so that they can be
// provided by the mix pass (and by tests).
#pragma once

#include "platform/wintypes.h"
#include "tonehub/effects/CAudioEffectV3.h" // TAudioReaderType
#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/sounds/SoundTypes.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CLock.h"
#include "utilities/CMyArrayList.h"
#include "utilities/CMyList.h"
#include "utilities/Observable.h"

#include <cstdint>

class CAudioAtom;
class CAudioEffect;
class CAudioEffectV2;
class CAuxTrackAudioBuffer;
class COutputAudioBuffer;
class CPCMTrack;
class ExternalControllerProcessor;
class HardwarePermissionInterface;
class RecordingList;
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

// Notification numbers the mixer sends to its observers.
enum TMixerNotification
{
    kMixerPlaybackStarted = 0,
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

class CPCMMixer : public Observable
{
public:
    // Makes itself the current mixer; the graph buffer pool observes it.
    CPCMMixer(_tInitMixer* setup, bool singleProcessor = false);
    ~CPCMMixer() override;
    CPCMMixer(const CPCMMixer&) = delete;
    CPCMMixer& operator=(const CPCMMixer&) = delete;

    // The one engine lock (recursive for its owner), whatever mixer it is called on.
    void Lock();
    void Unlock();

    // Checks and takes the playback set-up, makes the master output track,
    // the device buffer and the preview track when they are missing.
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
    int IsPlayingGroup() const { return mPlaying; }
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
    int InLoopPlaybackMode() const { return mLoopPlaybackMode; }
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
    MixCallbackClass* GetMixCallback() const { return mMixCallback; }
    void SetMixCallback(MixCallbackClass* callback) { mMixCallback = callback; }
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

    TempoMap mTempoMap;
    TempoEnvelope* mTempoAutomation = nullptr;
    CMyArrayList mInputMeters;
    ExternalControllerProcessor* mExternalController = nullptr;
    HardwarePermissionInterface* mHardwarePermission = nullptr;
    MixCallbackClass* mMixCallback = nullptr;
    FXCallbackClass* mFXCallback = nullptr;
};

// The mixer the engine serves; null before one exists. Read without the lock.
CPCMMixer* GetCurrentMixer();
// Stored under the engine lock.
void SetCurrentMixer(CPCMMixer* mixer);
