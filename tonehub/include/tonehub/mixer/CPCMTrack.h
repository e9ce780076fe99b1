// The sound engine's track: one node of the mixer's routing graph. Audio and
// MIDI tracks, send (effects return), submix, ReWire, instrument output and
// MIDI output tracks, output busses, the preview track and the master output
// are all CPCMTrack. The track carries its kind, fader and mute/solo state,
// its routing (one destination, the tracks that feed it, its sends), its
// automation, its track buffer with the effect chains, the four readers
// through which its signal is taken and the per-channel MIDI state of scale
// snapping. Tracks are reference counted and released through Destroy.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/effects/CAudioEffectV3.h" // TAudioReaderType
#include "tonehub/tempo/PalScales.h"
#include "utilities/CLock.h"
#include "utilities/CMyArrayList.h"
#include "utilities/CMyList.h"
#include "utilities/Observable.h"

#include <cstdint>
#include <string>

class AudioTrackReader;
class CAudioAtom;
class CAudioEffect;
class CClipAudioBuffer;
class CEffectChain;
class CStack;
class CTrackAudioBuffer;
class CTrackEnvelope;
class MidiTrackReader;
struct MidiReader;
struct CAutomation;
struct FXSend;

// A point from which a muted track resumes (mixer-owned).
struct TrackResumeRecord
{
    double resumeTime = 0.0;
    std::uint8_t active = 0;
};

// One sound that plays on the track now.
struct PlayingSoundEntry
{
    CAudioAtom* sound = nullptr;
    std::int32_t kind = 0; // 1 active, 2 finished (a delayed stop), 0 not rendered
    double delay = 0.0;    // start delay (active) or ms left (delayed stop)
};

class CPCMTrack : public Observable, public CLock
{
public:
    CPCMTrack();

    // Reference counting (main thread only).
    void AddReference();
    void Destroy();
    std::int32_t GetReferenceCount() const { return mReferenceCount; }

    // Identity and kind.
    std::uint32_t GetTrackID() const { return mTrackID; }
    void ForcePCMTrackID(std::uint32_t id);
    static std::uint32_t GetNextTrackID() { return sNextTrackID; }
    std::int32_t GetTrackNumber() const { return mTrackNumber; }
    void SetTrackNumber(std::int32_t number) { mTrackNumber = number; }
    void SetTrackName(const char* name);
    const char* GetTrackName() const { return mName.c_str(); }
    void SetTrackColor(int red, int green, int blue);
    void GetTrackColor(int& red, int& green, int& blue) const;
    void SetSelected(bool selected);
    bool GetSelected() const { return mSelected; }
    bool IsAudioTrack() const;
    bool IsMidiTrack() const { return mIsMidiTrack; }
    bool IsMidiOutputTrack() const { return mIsMidiOutputTrack; }
    bool IsSendTrack() const { return mIsSendTrack; }
    bool IsSubmixTrack() const { return mIsSubmixTrack; }
    bool IsReWireTrack() const { return mIsReWireTrack; }
    bool IsOutputBus() const { return mIsOutputBus; }
    // The kind is fixed by the mixer when it makes the track.
    void SetIsMidiOutputTrack(bool on) { mIsMidiOutputTrack = on; }
    void SetIsSendTrack(bool on) { mIsSendTrack = on; }
    void SetIsSubmixTrack(bool on) { mIsSubmixTrack = on; }
    void SetIsReWireTrack(bool on) { mIsReWireTrack = on; }
    void SetIsOutputBus(bool on) { mIsOutputBus = on; }
    void SetToMidiTrack();
    bool IsFrozen() const { return mFrozen; }
    void SetFrozen(bool frozen) { mFrozen = frozen; }

    // The track buffer (owned; attached by the mixer).
    CTrackAudioBuffer* GetTrackBuffer() const { return mTrackBuffer; }
    void SetTrackBuffer(CTrackAudioBuffer* buffer) { mTrackBuffer = buffer; }
    CClipAudioBuffer* GetMonitorBuffer() const { return mMonitorBuffer; }

    // Routing.
    void SetDestination(CPCMTrack* destination, bool rescan);
    CPCMTrack* GetDestination() const { return mDestination; }
    int AddSource(CPCMTrack* source);
    int RemoveSource(CPCMTrack* source);
    int IsSource(CPCMTrack* track);
    int IsDestination(CPCMTrack* track) const { return track != nullptr && track == mDestination ? 1 : 0; }
    CMyList* GetSourceList() { return &mSources; }
    int GetTrackDepth() const;
    std::int32_t GetOutputPair() const { return mOutputPair; }
    void SetOutputPair(std::int32_t pair) { mOutputPair = pair; }
    // Sends from this track and, on a send track, the sends that feed it
    // (FXSend*, edited by the mixer under this track's lock).
    CMyList* GetSendsOut() { return &mSendsOut; }
    CMyList* GetSendsIn() { return &mSendsIn; }

    // Readers.
    AudioTrackReader* GetAudioTrackReader(TAudioReaderType type) const;
    MidiTrackReader* GetMidiTrackReader() const { return mMidiReader; }
    void SetMidiTrackReader(MidiTrackReader* reader) { mMidiReader = reader; }
    // Another MIDI track's notes played as this track's input, read each block
    // through a reader of that track's MIDI track reader (null: none). Swaps
    // the readers under this track's lock; false for this track itself, a
    // source without MIDI reader, or a source that takes its input from here.
    bool SetMidiInputTrack(CPCMTrack* source);
    CPCMTrack* GetMidiInputTrack() const { return mMidiInputTrack; }
    MidiTrackReader* GetMidiInputTrackReader() const { return mMidiInputTrackReader; }
    MidiReader* GetMidiInputReader() const { return mMidiInputReader; }

    // Fader, mute, solo.
    void SetVolume(double volume);
    double GetVolume() const { return mVolume; }
    void SetPan(double pan);
    double GetPan() const { return mPan; }
    void SetIsMute(int mute, int rescan);
    int IsMute() const { return mMute; }
    void SetIsSolo(int solo, int rescan);
    int IsSolo() const { return mSolo; }
    void SetIsEffectivelyMuted(int muted);
    bool IsEffectivelyMuted() const { return (mMute != 0 && mSolo == 0) || mEffectivelyMuted != 0; }
    std::int32_t GetEffectivelyMutedFlag() const { return mEffectivelyMuted; }
    std::int32_t GetEffectsDone() const { return mEffectsDone; }
    void SetEffectsDone(std::int32_t done) { mEffectsDone = done; }

    // Monitoring and recording.
    void SetIsMonitoring(int monitoring);
    int IsMonitoring() const { return mMonitoring; }
    void SetIsMonitoringLiveMIDI(int on) { mMonitoringLiveMIDI = on; }
    int IsMonitoringLiveMIDI() const { return mMonitoringLiveMIDI; }
    void SetIsPrimed(int primed);
    int IsPrimed() const { return mPrimed; }
    std::int32_t IsArmed() const { return mArmed; }
    void SetArmed(std::int32_t armed, std::int32_t device, std::int32_t channels);
    std::int32_t GetInputDevice() const { return mInputDevice; }
    std::int32_t GetInputChannels() const { return mInputChannels; }
    std::int32_t GetInputSourceType() const { return mInputSourceType; }
    void SetInputSourceType(std::int32_t type) { mInputSourceType = type; }
    int NeedsAudioData() const;
    bool SafeToSkipMixing() const;

    // Time.
    void SetTime(double time);
    void SyncTimeWithProject();
    double GetTickCount();
    double GetPreviousTickTime() const { return mPreviousTickTime; }
    double GetTickTime() const { return mTickTime; }
    double GetMixTime() const { return mMixTime; }
    // The mixer's time bookkeeping (CPCMMixer::IncrementTrackTime).
    void SetTimes(double previousTick, double tick, double mix);
    std::int32_t GetPendingSamples() const { return mPendingSamples; }
    void SetPendingSamples(std::int32_t frames) { mPendingSamples = frames; }
    double GetNextTempoChangeTime() const { return mNextTempoChangeTime; }
    void SetNextTempoChangeTime(double time) { mNextTempoChangeTime = time; }
    std::int32_t GetNextTempoChangeIndex() const { return mNextTempoChangeIndex; }
    void SetNextTempoChangeIndex(std::int32_t index) { mNextTempoChangeIndex = index; }
    CMyList* GetPlayingSounds() { return &mPlayingSounds; }
    // Per-pass state of the mix pass (mixer-owned).
    bool GetMixedFlag() const { return mMixerValues[0] != 0; }
    void SetMixedFlag(bool mixed) { mMixerValues[0] = mixed ? 1 : 0; }
    bool IsPastTheEnd() const { return mMixerValues[1] != 0; }
    void SetPastTheEnd(bool past) { mMixerValues[1] = past ? 1 : 0; }
    bool IsSounding() const { return mMixerValues[2] != 0; }
    void SetSounding(bool sounding) { mMixerValues[2] = sounding ? 1 : 0; }
    double GetTailTimeRemaining() const { return mMixerDoubleA; }
    void SetTailTimeRemaining(double ms) { mMixerDoubleA = ms; }
    // Atoms queued to start on the track (play mode 1 with the sort value as offset).
    CMyList* GetQueuedAtoms() { return &mMixerList; }

    // User state around mixer operations.
    void BackupTrackState();
    void RestoreTrackState();

    // Automation.
    CTrackEnvelope* VolumeAutomationEnvelope() const { return mVolumeEnvelope; }
    CTrackEnvelope* PanAutomationEnvelope() const { return mPanEnvelope; }
    CTrackEnvelope* MuteAutomationEnvelope() const { return mMuteEnvelope; }
    CTrackEnvelope* SoloAutomationEnvelope() const { return mSoloEnvelope; }
    // Takes ownership; a replaced envelope goes to the envelope garbage.
    void SetVolumeAutomationEnvelope(CTrackEnvelope* envelope);
    void SetPanAutomationEnvelope(CTrackEnvelope* envelope);
    void SetMuteAutomationEnvelope(CTrackEnvelope* envelope);
    void SetSoloAutomationEnvelope(CTrackEnvelope* envelope);
    CMyArrayList* GetAutomationList() { return &mEffectAutomation; }
    CMyArrayList* GetSendAutomationList() { return &mSendAutomation; }
    std::int32_t GetAutomationBypass() const { return mAutomationBypass; }
    void SetAutomationBypass(std::int32_t bypass) { mAutomationBypass = bypass; }
    void ResetAutomation();
    // Discarded records and envelopes wait here at least 1000 ms.
    void DiscardAutomation(CAutomation* automation);
    void DiscardEnvelope(CTrackEnvelope* envelope);
    void TakeOutAutomationGarbage(bool onlyOld);
    int NumAutomationGarbage() const { return mAutomationGarbage.NumNodes() + mEnvelopeGarbage.NumNodes(); }

    // MIDI state.
    void ResetVelocities();
    std::uint8_t GetNoteVelocity(int channel, int note) const;
    void SetNoteVelocity(int channel, int note, std::uint8_t velocity);
    std::int32_t GetOutputMidiChannel() const { return mOutputMidiChannel; }
    void SetOutputMidiChannel(std::int32_t channel) { mOutputMidiChannel = channel; }
    CMyList* GetRoutedMidi() { return &mRoutedMidi; }
    // The instrument whose extra output this track carries and the lock held
    // while its output is read (mixer-owned).
    CAudioEffect* GetInstrumentSource() const { return mInstrumentSource; }
    void SetInstrumentSource(CAudioEffect* instrument, CLock* outputLock);
    CLock* GetInstrumentOutputLock() const { return mInstrumentOutputLock; }
    CStack* GetMidiInputStream() const { return mMidiInputStream; }
    void SetMidiInputStream(CStack* stream) { mMidiInputStream = stream; }
    void SetMidiScaleSnapOn(bool on);
    bool IsMidiScaleSnapOn() const { return mScaleSnapOn; }
    void ForceScaleSnapScale(bool on, _pal_Scales scale, int key);
    bool IsForceScaleSnapOn() const { return mForceScaleSnap; }
    void SetMidiScale(int key, _pal_Scales scale);
    _pal_Scales GetMidiScale() const { return mScale; }
    int GetMidiKey() const { return mKeyRoot; }
    void ResetMidiScaleSnap();
    // The snapped copy of `messages` (owned by the track, refilled by the next
    // call); null when snapping is off or no list is given.
    CMyList* ProcessMidiScaleSnap(CMyList* messages);
    CMyList* GetScaleSnapOutput() const { return mScaleSnapOutput; }

    // Feedback: would taking `candidate`'s signal at `type` into this track
    // close a loop?
    bool TestForFeedback(CPCMTrack* candidate, TAudioReaderType type);
    bool TestForMIDIFeedback(CPCMTrack* candidate);

    void DebugPrintConnections(int depth);

    // Resume records (mixer-owned).
    TrackResumeRecord* GetResumeRecord(int index) const { return index == 0 ? mResume[0] : mResume[1]; }
    void SetResumeRecord(int index, TrackResumeRecord* record) { mResume[index == 0 ? 0 : 1] = record; }

private:
    // Tracks are destroyed through their reference count only.
    virtual ~CPCMTrack();
    CPCMTrack(const CPCMTrack&) = delete;
    CPCMTrack& operator=(const CPCMTrack&) = delete;

    // Algorithm steps shared by mute, solo and effective mute.
    void Silence();
    void Wake();
    void StopPlayingSounds();
    bool TrackHasMultipleReaders() const;
    void EnsureScaleSnapOutput();
    // Leaves no other track, send or side chain pointing at this track.
    void DetachFromGraph();

    struct FeedbackVisit;
    static bool TestForFeedbackRecursive(CPCMTrack* track, TAudioReaderType type, CPCMTrack* origin,
                                         FeedbackVisit& visited);
    static bool TestEffectChainForFeedbackRecursive(CEffectChain* chain, CPCMTrack* origin,
                                                    FeedbackVisit& visited);
    static bool TestForMidiFeedbackRecursive(CPCMTrack* track, CPCMTrack* origin, FeedbackVisit& visited);

    static std::uint32_t sNextTrackID;

    // Identity and kind.
    std::uint32_t mTrackID;
    std::int32_t mTrackNumber = 0;
    std::string mName;
    std::int32_t mColor[3] = {0, 0, 0};
    bool mIsMidiTrack = false;
    bool mIsMidiOutputTrack = false;
    bool mIsSendTrack = false;
    bool mIsSubmixTrack = false;
    bool mIsReWireTrack = false;
    bool mIsOutputBus = false;
    bool mSelected = false;
    bool mFrozen = false;
    CTrackAudioBuffer* mTrackBuffer = nullptr;
    std::int32_t mMixerValueA = -1;
    std::int32_t mMixerValues[3] = {0, 0, 0};
    std::int32_t mEffectsDone = 1;
    std::int32_t mEffectivelyMuted = 0;
    double mMixerDoubleA = 0.0;

    // Playing sounds and time.
    CMyList mPlayingSounds; // PlayingSoundEntry*
    double mPreviousTickTime = 0.0;
    double mTickTime = 0.0;
    double mMixTime = 0.0;
    std::int32_t mPendingSamples = 0;
    CMyList mMixerList;
    double mNextTempoChangeTime = 0.0;
    std::int32_t mNextTempoChangeIndex = 0;
    std::int32_t mRecordedSamples[3] = {0, 0, 0};
    std::int32_t mArmed = 0;
    std::int32_t mInputSourceType = 0;
    std::int32_t mInputDevice = 0;
    std::int32_t mInputChannels = 2;
    CClipAudioBuffer* mMonitorBuffer = nullptr;

    // Automation.
    CTrackEnvelope* mVolumeEnvelope = nullptr;
    CTrackEnvelope* mPanEnvelope = nullptr;
    CTrackEnvelope* mMuteEnvelope = nullptr;
    CTrackEnvelope* mSoloEnvelope = nullptr;
    CMyArrayList mEffectAutomation; // CAutomation*
    CMyArrayList mSendAutomation;   // CAutomation*
    std::int32_t mAutomationBypass = 0;
    CMyArrayList mAutomationGarbage; // CAutomation*, sort value: discard tick count
    CMyArrayList mEnvelopeGarbage;   // CTrackEnvelope*, sort value: discard tick count

    // Readers.
    AudioTrackReader* mDryReader = nullptr;
    AudioTrackReader* mInstrumentDryReader = nullptr;
    AudioTrackReader* mWetReader = nullptr;
    AudioTrackReader* mPostFaderReader = nullptr;
    MidiTrackReader* mMidiReader = nullptr;
    CPCMTrack* mMidiInputTrack = nullptr;
    MidiTrackReader* mMidiInputTrackReader = nullptr; // the input track's
    MidiReader* mMidiInputReader = nullptr;           // owned by mMidiInputTrackReader
    TrackResumeRecord* mResume[2] = {nullptr, nullptr};

    // MIDI state.
    std::int32_t mOutputMidiChannel = -1;
    std::uint8_t mVelocities[16][128];
    CMyList mRoutedMidi; // MIDIRouter*
    CAudioEffect* mInstrumentSource = nullptr;
    CLock* mInstrumentOutputLock = nullptr;
    CStack* mMidiInputStream = nullptr;
    double mMixerDoubleB = 0.0;
    bool mScaleSnapOn = false;
    CMyList* mScaleSnapOutput = nullptr;
    std::int32_t mSoundingCount[16][128];
    std::int32_t mNoteMap[16][128];
    bool mForceScaleSnap = false;
    double mKeyLookupTime = -1.0;
    _pal_Scales mScale = palScaleChromatic;
    std::int32_t mKeyRoot = 0;

    // Sends and routing.
    CMyList mSendsOut; // FXSend*
    CMyList mSendsIn;  // FXSend*
    CPCMTrack* mDestination = nullptr;
    std::int32_t mOutputPair = -1;
    double mMixerDoubleC = 0.0;
    double mBackupVolume = 1.0;
    double mBackupPan = 0.0;
    bool mBackupMute = false;
    bool mBackupSolo = false;
    bool mBackupEffectsActive = true;
    bool mBackupAutomationBypass = false;
    std::uint8_t mMixerByte = 0;
    std::int32_t mReferenceCount = 1;
    double mVolume = 1.0;
    double mPan = 0.0;
    std::int32_t mMute = 0;
    std::int32_t mSolo = 0;
    std::int32_t mMonitoring = 0;
    std::int32_t mMonitoringLiveMIDI = 0;
    std::int32_t mPrimed = 0;
    std::uint64_t mMixerWide[2] = {0, 0};
    CMyList mSources; // CPCMTrack*
};
