// The sample buffer of an audio-file sound: reads sample bytes of the sound's
// format from its stream (or from a block holding the whole sound) and pushes
// them ahead of playback into the sound's clip buffer, keeping the
// bookkeeping of a play pass (frames to deliver, handed on and consumed, the
// play position and the wrap from the loop end to the loop start).
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

class ACMObject;
class ARAHostWrapper;
class CMidiSound;
class CPCMSound;
class MelodyneSampleReader;
struct ARAAudioModificationRefMarkupType;
class CRefObj;
class CShareData;
class IClipAudioBuffer;

class CPCMBuffer
{
public:
    CPCMBuffer();
    // Shares the source's block when it is in memory; its own clip buffer;
    // no stream; every counter at 0.
    CPCMBuffer(const CPCMBuffer& source);
    CPCMBuffer& operator=(const CPCMBuffer&) = delete;

    virtual ~CPCMBuffer();
    virtual CPCMBuffer* Copy();
    virtual ACMObject* GetACMObject();
    virtual int Init(CRefObj* stream, DWORD bufferSize, int inMemory, int fillPercent);
    // Loads the whole sound into memory.
    virtual int FillShareBuffer(int bytes);
    virtual void SetRefObj(CRefObj* stream);
    virtual int Fill();
    virtual void LowActivityMode();
    virtual int SetReadVariables(DWORD start, double length, DWORD count, double from);
    virtual int AdjustLength(double length);
    virtual int Lock(void** first, DWORD* firstLength, void** second, DWORD* secondLength);
    virtual int Unlock();
    virtual void UpdateReadOffset(DWORD frames);
    virtual int SamplesLeftToRead(DWORD* out);
    virtual int BufferFinished();
    virtual void MarkAsFinished();
    virtual bool WarningFileTooLarge();
    virtual int Seek(std::uint64_t position);
    virtual void FillData(DWORD bytes);
    virtual DWORD ReadData(DWORD bytes);
    virtual BYTE* ReadAudioData(int wanted, int& given);
    virtual BYTE* ReadAudioDataFromMemory(int wanted, int& given);
    virtual int SeekPlaybackPosition(std::uint64_t position);

    // Pitch-editor hooks. The pitch editor is an ARA plug-in that does not
    // exist on this platform: the hooks report it absent (InitializeMelodyne
    // and ReInitializeMelodyne fail, nothing becomes active), keep the
    // identifiers a project stored for the sound's pitch edits so that they
    // are saved back unchanged, and serve the sample reads of a reader.
    bool InitializeMelodyne(CPCMBuffer* source, unsigned mediaID, unsigned modificationID);
    bool ReInitializeMelodyne(MelodyneSampleReader* reader, ARAAudioModificationRefMarkupType* modification);
    // Without keep, stored identifiers are dropped too. False when nothing was active.
    bool DestroyMelodyne(bool keepForUndo);
    void MelodyneFinishLoad();
    // Frames first .. first + count of the file as floats per channel (one
    // or two channel buffers as the format has); seeks only when the request
    // does not continue the last one. False when no sample could be read.
    bool MelodyneRead(std::int64_t first, std::int64_t count, float* const* channels);
    bool GetMelodyneNoteData(CMidiSound* target, float tempo);
    bool UpdateMelodyneTrim();
    bool UpdateMelodyneTempoTimeSignature();
    bool ResetMelodyne();
    // The audio source and modification of the sound's pitch edits kept from
    // a stored project; 0 without any.
    unsigned GetMelodyneAudioSourceID() const;
    unsigned GetMelodyneModificationID() const;
    bool IsMelodyne() const { return mMelodyneActive; }
    ARAHostWrapper* GetMelodyne() const { return mMelodyneWrapper; }

    // The process-wide counters of new modification and audio source IDs
    // (restored with a project). Take hands out the next one; 0 is skipped.
    static unsigned GetNextMelodyneModificationID();
    static void SetNextMelodyneModificationID(unsigned id);
    static unsigned TakeNextMelodyneModificationID();
    static unsigned GetNextMelodyneAudioSourceID();
    static void SetNextMelodyneAudioSourceID(unsigned id);
    static unsigned TakeNextMelodyneAudioSourceID();

    BYTE* ReadRawSamples(int wanted, int& given) { return ReadAudioData(wanted, given); }
    void PrepareStreamingBuffer();

    // The format of the bytes this buffer reads (set by the owning sound).
    WAVEFORMATEX& Format() { return mFormat; }
    void SetFormat(const WAVEFORMATEX& format) { mFormat = format; }

    CRefObj* GetReferenceObject() const { return mStream; }
    void SetParentPCMSound(CPCMSound* sound) { mParent = sound; }
    CPCMSound* GetParentPCMSound() const { return mParent; }
    void SetAudioBuffer(IClipAudioBuffer* clip);
    IClipAudioBuffer* GetAudioBuffer() const { return mClip; }
    CShareData* GetShareData() const { return mShared; }

    DWORD BufferSize() const { return mBufferSize; }
    DWORD FillPercent() const { return mFillPercent; }
    DWORD StartOffset() const { return mStartOffset; }
    DWORD TotalSamplesToRead() const { return mTotalToRead; }
    DWORD TotalSamplesRead() const { return mTotalRead; }
    DWORD NewDataInBuffer() const { return mNewData; }
    DWORD GetVirtualStart() const { return mVirtualStart; }
    void SetVirtualStart(DWORD start) { mVirtualStart = start; }
    int IsLoadedOnce() const { return mInMemory; }
    int Streaming() const { return mInMemory == 0 ? 1 : 0; }
    int Initialized() const { return mInitialized; }
    void SetInitialized(int on) { mInitialized = on; }
    bool GetSimpleSound() const { return mSimpleSound; }
    void SetSimpleSound(bool on) { mSimpleSound = on; }
    void SetBigEndian(bool on) { mBigEndian = on; }
    bool BigEndian() const { return mBigEndian; }
    double PlayPosition() const { return mPlayPosition; }
    double RateRatio() const { return mRateRatio; }
    DWORD RateStep() const { return mRateStep; }
    int DataExhausted() const { return mDataExhausted; }
    DWORD FramesHanded() const { return mFramesHanded; }
    double MillisecondsHanded() const { return mMsHanded; }
    int Reading() const { return mReading; }
    std::int32_t MemoryPosition() const { return mMemoryPosition; }

protected:
    // The current mixer's rate, 44100 without a mixer.
    static double MixerRate();
    // A duration in sound time scaled by the sound's tempo or rate.
    double TempoScaled(double duration) const;
    // Makes the read buffer hold at least wanted bytes; false when it cannot.
    bool EnsureReadBuffer(int wanted);
    // Reverses the bytes of each sample when the data is big-endian.
    void SwapIfBigEndian(BYTE* data, int bytes) const;
    void DropSharedBlock();

    WAVEFORMATEX mFormat = {};
    CPCMSound* mParent = nullptr;
    IClipAudioBuffer* mClip = nullptr;
    CRefObj* mStream = nullptr;
    DWORD mBufferSize = 0;
    DWORD mFillPercent = 50;
    DWORD mStartOffset = 0;
    BYTE* mReadBuffer = nullptr;
    std::int32_t mReadBufferCapacity = 0;
    DWORD mTotalToRead = 0;
    DWORD mTotalRead = 0;
    double mMsHanded = 0.0;
    DWORD mFramesHanded = 0;
    DWORD mPassStartTime = 0;
    double mRateRatio = 0.0;
    DWORD mRateStep = 0;
    std::int32_t mInMemory = 0;
    std::int32_t mInitialized = 0;
    std::int32_t mResetMark = 0;
    std::int32_t mFinished = 0;
    std::int32_t mDataExhausted = 0;
    std::int32_t mReading = 0;
    DWORD mNewData = 0;
    DWORD mVirtualStart = 0;
    double mPlayPosition = 0.0;
    CShareData* mShared = nullptr;
    std::int32_t mMemoryPosition = 0;
    bool mBigEndian = false;
    bool mSimpleSound = false;

    // Pitch-editor hooks.
    bool mMelodyneActive = false;
    ARAHostWrapper* mMelodyneWrapper = nullptr;
    std::int64_t mNextReaderFrame = -1; // where the reader's next request is expected (-1: seek first)
    // Identifiers of pitch edits stored with a project, kept while no editor exists.
    std::uint32_t mKeptAudioSourceID = 0;
    std::uint32_t mKeptModificationID = 0;
};
