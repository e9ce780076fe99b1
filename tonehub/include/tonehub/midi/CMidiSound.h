// The sound item behind a MIDI clip: a CAudioAtom holding MIDI events in time
// order, the notes and controllers built from them, six automation envelopes,
// the clip's musical settings (transpose, key, scale, tempo, meter) and its
// play state. Once per mix block the track asks it for the messages of the
// block as (packed message, frame offset) pairs. Saved as "ClhM" and "CleM"
// chunks.
#pragma once

#include "fileutil/CRIFF.h"
#include "tonehub/midi/MidiEnvelopeValues.h"
#include "tonehub/midi/MidiEvent.h"
#include "tonehub/midi/MidiNote.h"
#include "tonehub/midi/MidiNoteList.h"
#include "tonehub/sounds/CAudioAtom.h"
#include "tonehub/tempo/PalScales.h"
#include "utilities/CMegaArrayList.h"
#include "utilities/CMegaList.h"

#include <cstdint>

class CEnvelope;
class CMyArrayList;
class CMyList;
class MidiController;
class MidiControllerList;
struct _TMidiControllerInfo;

// Chunk ids of a MIDI clip in a project.
constexpr DWORD FOURCC_MIDI_HEADER_CLIP = MakeChunkID('C', 'l', 'h', 'M');
constexpr DWORD FOURCC_MIDI_EVENTS_CLIP = MakeChunkID('C', 'l', 'e', 'M');
constexpr std::uint32_t kMidiClipHeaderSize = 168;
constexpr std::uint32_t kMidiClipEventSize = 16;

class CMidiSound : public CAudioAtom
{
public:
    CMidiSound();
    CMidiSound(CMidiSound& source);
    // A section [from, to) of source, as when a clip is split.
    CMidiSound(CMidiSound& source, double from, double to);

    using CAudioAtom::Load;
    using CAudioAtom::Save;

    // CAudioAtom's slots.
    CAudioAtom* Copy(double from, double to) override;
    CAudioAtom* Copy() override;
    ~CMidiSound() override;
    int Type() override { return kAtomTypeMidiSound; }
    int Play(LONG from) override;
    LONG CurrentPlayOffset() override { return 0; }
    int Stop() override;
    void NotifyOfNewLength() override;
    void SetVirtualTimeStart(double start, int setEnd, int flag) override;
    double GetVirtualTimeStart() override { return mVirtualTimeStart; }
    double Length(int tempoAdjusted, double from, int unused) override;
    void SetVirtualLength(double length, int setEnd, int flag) override;
    void Scale(double factor) override;
    void SetLoopStart(double start) override;
    double GetLoopStart() override;
    void SetLoopEnd(double end) override;
    double GetLoopEnd() override;
    void SetMediaLength(double length) override;
    double GetMediaLength() override;
    bool GetObeyTempoMap() override { return mObeyTempoMap; }
    void NotifyOfMemberChange() override {}
    int FinishedWithPlayOnce() override { return 1; }
    void SetEnvelopeStart(float start, int a, int b) override;
    float GetEnvelopeStart() override;
    void SetEnvelopeEnd(float end, int a) override;
    float GetEnvelopeEnd() override;
    void ResetEnvelopes() override;

    // This class's own slots.
    virtual int Load(double start);
    virtual bool Load(CRIFF* riff);
    virtual bool Save(CRIFF* riff);
    virtual TRenderResult Read(double offset, double duration, int frames, CMyList* output,
                               MidiEnvelopeValues* values);
    virtual void FirstRead(double offset, CMyList* output, int frame);
    virtual void FinalRead(double offset, double span, int frames, CMyList* output);
    virtual void FinalReadEasy(double time, int frame, CMyList* output);
    virtual void FinalReadNow(int frame, CMyList* output);
    virtual void NotifySoundPlaybackComplete() {}
    virtual bool FinishRecording(double length);
    virtual void Rate(double rate);
    virtual void SetTranspose(int semitones, bool allNotesOff);
    virtual void StopAllNotes() { mAllNotesOffPending = true; }
    virtual void SetMixerFlagSoundRestarting() { mRestarting = true; }
    virtual int GetNumLoopPoints(bool flag);
    virtual int GetLoopPoint(int index, bool flag);

    // Copies.
    std::int32_t CopyData(CMidiSound* source);
    void CopyEnvelopes(CMidiSound* source);

    // Events (under the lock). The index of the new event, -1 for a message
    // that is not a MIDI short message. With ordering, note-offs go before
    // and everything else after events of equal time; without, after.
    std::int32_t AddMidiEvent(std::uint32_t message, double time, bool ordering, _tMIDIEvent** out);
    std::int32_t AppendMidiEvent(std::uint32_t message, double time, _tMIDIEvent** out);
    bool RemoveMidiEvent(_tMIDIEvent* event);
    bool RemoveMidiEventByIndex(int index);
    _tMIDIEvent* GetMidiEventByIndex(int index) const;
    int GetIndexOfMidiEvent(_tMIDIEvent* event) const;
    CMegaArrayList* GetMidiEventList() { return &mEvents; }
    bool HasMIDIEvents() const { return mEvents.NumNodes() > 0; }
    double GetLastEventTime() const;
    void SortAllEvents(bool partial);
    void DebugPrintNotes();

    // Notes (under the lock).
    MidiNote* AddMidiNote(int note, int channel, int velocity, int offVelocity, double start, double end,
                          std::int32_t id);
    MidiNote* AddMidiNote(TMidiSndNoteData data);
    MidiNote* AddMidiNoteWithID(TMidiSndNoteData data, std::uint32_t id);
    bool RemoveMidiNote(MidiNote* note);
    bool RemoveMidiNoteByID(std::uint32_t id);
    void RemoveAllMidiNotes();
    MidiNote* GetNoteByID(std::uint32_t id);
    MidiNoteList* GetMidiNoteList() { return &mNotes; }
    std::int32_t GetNotes(double from, double to, CMyArrayList& output, bool clear);
    std::int32_t HighestNote() const { return mNotes.HighestNote(); }
    std::int32_t LowestNote() const { return mNotes.LowestNote(); }
    std::int32_t NumberAtNoteValue(std::int32_t value) const { return mNotes.NumberAtNoteValue(value); }
    bool IsNotePlaying(int channel, int note) const;

    // Controllers: numbers 0-127 continuous controllers, 128 polyphonic
    // pressure, 129 program change, 130 channel pressure, 131 pitch bend.
    std::int32_t AddController(std::int32_t number, std::uint32_t value, double time, std::int32_t channel,
                               std::int32_t note, std::uint32_t id);
    std::int32_t EditControllerByID(std::int32_t number, std::uint32_t id, _TMidiControllerInfo& info);
    std::int32_t GetControllerByID(std::int32_t number, std::uint32_t id);
    MidiController* GetControllerByIndex(std::int32_t number, int index);
    MidiControllerList* GetMidiControllerList(std::int32_t number);
    bool GetLastControllerValue(std::int32_t number, std::int32_t channel, std::uint32_t* value);
    // The controller stays alive; its events go.
    bool RemoveController(std::int32_t number, MidiController* controller);
    bool RemoveController(std::int32_t number, int index);

    // Settings.
    void ForceKey(int key);
    void ForceSoundTempo(double tempo);
    double GetSoundTempo() const { return mTempo; }
    double GetTempoRatio() const { return mTempoRatio; }
    void SetMusicalScale(_pal_Scales scale);
    _pal_Scales GetMusicalScale() const { return mScale; }
    void SetSoundIsMajor(bool major) { mIsMinor = !major; }
    bool GetSoundIsMajor() const { return !mIsMinor; }
    void SetSoundMeterNumerator(int n) { mMeterNumerator = n; }
    void SetSoundMeterDenominator(int d) { mMeterDenominator = d; }
    int GetSoundMeterNumerator() const { return mMeterNumerator; }
    int GetSoundMeterDenominator() const { return mMeterDenominator; }
    int GetSoundRootNote() const { return mRootNote; }
    // A MIDI sound always has a root note.
    bool GetSoundHasRootNote() const { return true; }
    void SetMIDIChannel(int channel) { mMidiChannel = channel; }
    int GetMIDIChannel() const { return mMidiChannel; }
    void ObeyKeyMap(bool obey) { mObeyKeyMap = obey; }
    bool GetObeyKeyMap() const { return mObeyKeyMap; }
    double Rate() const { return mRate; }
    int GetTranspose() const { return mTranspose; }
    void ObeyTempoMap(bool obey);

    // Envelopes.
    CEnvelope* GetVolumeEnv() const { return mEnvelopes[kMidiEnvVolume]; }
    CEnvelope* GetPanEnv() const { return mEnvelopes[kMidiEnvPan]; }
    CEnvelope* GetLowPassCutOffEnvelope() const { return mEnvelopes[kMidiEnvLowPassCutoff]; }
    CEnvelope* GetLowPassResonanceEnvelope() const { return mEnvelopes[kMidiEnvLowPassResonance]; }
    CEnvelope* GetHighPassCutOffEnvelope() const { return mEnvelopes[kMidiEnvHighPassCutoff]; }
    CEnvelope* GetHighPassResonanceEnvelope() const { return mEnvelopes[kMidiEnvHighPassResonance]; }
    void OffsetEnvelopes(double ms);
    void ProcessEnvelopes(double start, double step, int leadFrames, int frames, MidiEnvelopeValues* values,
                          bool force);

    // Recording.
    void IncrementTotalSamplesRecorded(std::uint32_t frames) { mTotalSamplesRecorded += frames; }
    std::uint32_t GetTotalSamplesRecorded() const { return mTotalSamplesRecorded; }
    void SetTotalTimeToRecord(double ms) { mTotalTimeToRecord = ms; }
    double GetTotalTimeToRecord() const { return mTotalTimeToRecord; }
    void SetSkipStartRecordingTime(double ms) { mSkipStartRecordingTime = ms; }
    double GetSkipStartRecordingTime() const { return mSkipStartRecordingTime; }

    // Play state, for the track's reader.
    double GetReadPosition() const { return mReadPosition; }
    double GetLoopOffset() const { return mLoopOffset; }

    // Keeps the events in [from, to] shifted to 0, with notes sounding across
    // the edges cut there.
    void CropMIDIData(double from, double to);

private:
    // The default members of every constructor.
    void Initialise();
    MidiControllerList* ControllerList(std::int32_t number, bool create);
    void SetCurrentEvent();
    // The transposition that follows the key at a time of the tempo map.
    int TransposeForKey(int key) const;
    void ScaleMidiEvents(double factor);
    void ClearControllers();
    void DeleteAllEvents();
    int FrameOf(double ms) const;

    CMegaArrayList mEvents; // _tMIDIEvent*, owned, sort value time
    MidiNoteList mNotes;
    CMegaList mPendingNotes;
    MidiControllerList* mControllers[132] = {};
    std::int32_t mRebuildIndex = 0;
    std::int32_t mMidiChannel = -1;
    double mVirtualLength = 0.0;
    double mVirtualTimeStart = 0.0;
    bool mObeyTempoMap = true;
    bool mObeyKeyMap = true;
    double mRate = 1.0;
    std::int32_t mTranspose = 0;
    double mTempo = 120.0;
    double mTempoRatio = 1.0;
    bool mFirstReadPending = false;
    bool mAllNotesOffPending = false;
    bool mRestarting = false;
    std::int32_t mRootNote = 0;
    std::int32_t mMeterNumerator = 4;
    std::int32_t mMeterDenominator = 4;
    bool mIsMinor = false;
    _pal_Scales mScale = palScaleChromatic;
    std::int16_t mNoteTranspose[16][128] = {};
    std::int16_t mSounding[16][128] = {};
    bool mSustain[16] = {};
    bool mKeyChangePending = false;
    double mNextKeyChangeTime = 0.0;
    double mMsPerFrame = 1000.0 / 44100.0;
    CEnvelope* mEnvelopeObjects[kMidiEnvCount] = {};
    CEnvelope** mEnvelopes = mEnvelopeObjects;
    bool mTempoChangePending = false;
    double mNextTempoChangeTime = 0.0;
    std::uint32_t mNextNoteID = 1;
    std::uint32_t mNextControllerID = 1;
    double mSkipStartRecordingTime = 0.0;
    double mTotalTimeToRecord = -1.0;
    std::uint32_t mTotalSamplesRecorded = 0;
    double mReadPosition = 0.0;
    double mLoopOffset = 0.0;
    _tMIDIEvent* mCurrentEvent = nullptr;
    std::int32_t mCurrentEventIndex = -1;
    // Per-envelope stepping state of ProcessEnvelopes.
    double mEnvelopeNextTime[kMidiEnvCount] = {};
    double mEnvelopeSlope[kMidiEnvCount] = {};
    float mEnvelopeValue[kMidiEnvCount] = {};
};
