// The sound item that plays an audio file (or a recording in progress): its
// file object and decoder, the sample buffer that reads ahead into the clip
// buffer, the file's tags, peaks and beat map, its musical description, warp
// markers, and the rate and pitch changes that keep it in step with the
// project's tempo and key.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/sounds/CAudioAtom.h"
#include "tonehub/sounds/SoundTypes.h"
#include "tonehub/tempo/PalScales.h"
#include "utilities/CMegaArrayList.h"
#include "utilities/CMyArrayList.h"

#include <cstdint>
#include <vector>

class ACMObject;
class CAudioBuffer;
class CConv2FileObj;
class CEnvelope;
class CMyList;
class CPCMBuffer;
class CRIFF;
class CRefObj;
class IBeatMap;
class IClipAudioBuffer;
class NewPeaks;
struct TMusicInfo;
struct TrackInfo;
struct _bufferType;

// One warp marker: the original time pinned to a warped time, and the rate of
// the segment that starts at it.
struct WarpMarker
{
    DWORD ID;
    double originalTime;
    double warpedTime;
    double rate;
};

// A rate change of the sound along the timeline.
struct RateChangeEntry
{
    double adjustedTime;
    double offset;
    double rate;
    double tempo;
};

// A pitch change of the sound along the timeline.
struct PitchChangeEntry
{
    double adjustedTime;
    double offset;
    double pitch;
};

class CPCMSound : public CAudioAtom
{
public:
    CPCMSound();
    // Opens and loads the file (quick leaves out the analyses).
    CPCMSound(const char* path, int quick);
    CPCMSound(const CPCMSound& source);
    // The part from..to of the source (to = 2147483647.0 for the whole sound).
    CPCMSound(CPCMSound& source, double from, double to);
    // A member-wise copy would share the owned buffer, decoder and files.
    CPCMSound& operator=(const CPCMSound& other) = delete;

    // Overrides of the item base.
    CAudioAtom* Copy(double from, double to) override;
    CAudioAtom* Copy() override;
    ~CPCMSound() override;
    int Type() override;
    int PreLoad(CRIFF* riff) override;
    int PostLoad(CRIFF* riff) override;
    // Stores the sound as a "sndc" list (the layout Load reads): "atom",
    // "sref" with the file's path, the "envl" envelopes and "pcmc". 0 when the
    // sound has no file or its path does not fit the 260-byte field.
    int Save(CRIFF* riff, int flags) override;
    DWORD SaveSize(int flags) override;
    int PreSave(CRIFF* riff) override;
    int PostSave(CRIFF* riff) override;
    LONG CurrentPlayOffset() override;
    int Stop() override;
    void NotifyOfNewLength() override;
    void SetPlayMode(int mode, LONG value) override;
    void SetVirtualTimeStart(double start, int setEnd, int flag) override;
    double GetVirtualTimeStart() override;
    double Length(int tempoAdjusted, double from, int unused) override;
    void SetVirtualLength(double length, int force, int flag) override;
    bool GetObeyTempoMap() override;
    CAudioAtom* Add(CAudioAtom* group, double offset) override;
    CAudioAtom* Move(double offset) override;
    CAudioAtom* Resize(CAudioAtom* child) override;
    int FinishedWithPlayOnce() override;
    void SetEnvelopeStart(float start, int setEnd, int flag) override;
    float GetEnvelopeStart() override;
    void SetEnvelopeEnd(float end, int flag) override;
    float GetEnvelopeEnd() override;
    void ResetEnvelopes() override;

    using CAudioAtom::AddSubAtom;
    using CAudioAtom::Load;
    using CAudioAtom::MoveSubAtom;
    using CAudioAtom::Play;
    using CAudioAtom::RemoveSubAtom;

    // Slots this class adds.
    virtual int Play(LONG from, double value);
    virtual int Load(double from);
    virtual int InitialLoad(CRefObj* file, LONG bufferMs, int a, int b, int c, int d, int e, TScanCallback callback,
                            void* user, int loadWhole, int f, int g);
    virtual void Unload();
    virtual int Record(TRecordType type, tWAVEFORMATEX* format, const char* path, int makePeaks, LONG length,
                       bool start, CConv2FileObj* writer);
    virtual int RecordQueue(TRecordType type, tWAVEFORMATEX* format, int a, int b, int c, const char* path,
                            int makePeaks, LONG length, CConv2FileObj* writer, bool flag);
    virtual void ForceRecording(bool on);
    virtual int FindMissingFile(char* path, char* foundPath);
    virtual void ErrorLoadingFile(DWORD error);
    virtual int SaveAs(const char* path, void (*progress)(LONG percent, DWORD user), DWORD user);
    virtual double DataLength();
    virtual DWORD NumSamples();
    virtual double RelativeRealTime(LONG t);
    virtual int GetNumLoopPoints();
    virtual double GetLoopPoint(int index, bool tempoMapped);
    virtual double GetLoopPointReal(int index, bool tempoMapped);
    virtual double GetAdjustedLoopLength();
    virtual void Rate(double rate);
    virtual void SetPitchShift(double semitones, bool rateCorrect);
    virtual int SetEffect(TEffectType type, void* data);
    virtual int GetFormat(tWAVEFORMATEX* out);
    virtual int SetFormat(tWAVEFORMATEX* format);
    virtual void NotifySoundPlaybackComplete();
    virtual TRenderResult MixData(int frames, tWAVEFORMATEX* format, LONG& bytes, CAudioBuffer* target, int thread,
                                  double offset);
    virtual TRenderResult WriteData(_bufferType* block);
    virtual int Idle(tWAVEFORMATEX* format);
    virtual CAudioAtom* AddSubAtom(CAudioAtom* child, double offset);
    virtual CAudioAtom* RemoveSubAtom(CAudioAtom* child);
    virtual CAudioAtom* MoveSubAtom(CAudioAtom* child, double offset);
    virtual NewPeaks* GetNewPeaks();
    virtual bool Pause();
    virtual bool Resume();
    virtual int IsTotalSilence();
    virtual int IsPartialSong();
    virtual void SetAutoTrim(int on);
    virtual int IsAutoTrim();
    virtual bool WarningFileTooLarge();
    virtual LONG GetChannelFlags();
    virtual void SetChannelFlags(LONG flags);
    virtual void TurnOnNoiseReduction();
    virtual void TurnOffNoiseReduction();
    virtual bool IsNoiseReductionOn();
    virtual void SetNoiseReductionAmount(double amount);
    virtual double GetNoiseReductionAmount();
    virtual void ResetNoiseReductionNoisePrint();
    virtual bool IsVocalReducerOn();
    virtual void SetVocalReducer(bool on);
    virtual void UseWarpMarkers(bool on);
    virtual bool GetUseWarpMarkers();
    virtual DWORD AddWarpMarker(double original, double warped, DWORD id);
    virtual bool RemoveWarpMarker(int id);
    virtual int NumWarpMarkers();
    virtual bool GetWarpMarkerInfo(int index, WarpMarker* out);
    virtual bool GetWarpMarkerInfoByID(int id, WarpMarker* out);
    virtual bool AdjustWarpMarker(int id, double warped);
    virtual bool AdjustWarpMarkerOriginalTime(int id, double original);
    virtual bool ResetWarpMarker(int id);
    virtual void GetWarpMarkersInTimeRange(double from, double to, CMyList& out);
    virtual bool IsWarpListOK();
    virtual void DebugPrintWarpList();
    virtual void Sleep(bool force);
    virtual bool MoveFilePath(const char* newPath);

    // Loading and file handling.
    int EasyLoad(const char* path, int quick, int loadWhole);
    int CopyData(CPCMSound* source, double start);
    void DeleteWhenClosed(bool on);
    void DeleteAssociatedTempFiles(int unused, int seekMap);
    void ShrinkBuffer(DWORD bytes);
    bool IsMono();
    bool IsStereo();
    int GetSrcFormatString(char* out, LONG length);
    int GetDestFormatString(char* out, LONG length);
    DWORD GetSourceBytesMixedInPlayOnceMode();

    // Formats: the decoded format the engine sees, and the file's own.
    tWAVEFORMATEX* Format();
    tWAVEFORMATEX* ActualFormat() { return mFileFormat; }

    // Musical time, tempo and rate.
    double GetSoundTempo(bool normalise, bool zeroIfNone);
    double Rate();
    double PitchShift();
    bool PitchRateCorrect();
    double SoundTimeToRealTime(double t);
    double RealTimeToSoundTime(double t);
    int GetSoundRootNote();
    bool GetSoundHasRootNote();
    static double KeyToPitchChange(int key, double target);
    // The settings a clip forces on its sound: following the project's tempo
    // and key maps, its own tempo (on with a tempo above 0), its root note
    // (off: key -1) and its time signature.
    void ObeyTempoMap(bool on);
    void ObeyKeyMap(bool on);
    void ForceSoundTempo(bool on, double tempo);
    void ForceKey(bool on, int key);
    void ForceTimeSig(int numerator, int denominator);
    void RecalculateRateChangeList();
    CMyArrayList* GetRateChanges();
    CMyArrayList* GetPitchChanges();

    // Warp conversions.
    double WarpTime(double t);
    double ReverseWarpTime(double t);
    double GetWarpRateAtSoundTime(double t, double& segmentStart);
    DWORD GetWarpMarkerAtSoundTime(double t, bool orBefore);
    DWORD GetWarpMarkerAtWarpTime(double t, bool orBefore);
    void RemoveAllMarkers(bool all);

    // Processing settings kept on the clip buffer.
    void SetNormalizeVolume(double factor);
    double GetNormalizeVolume();
    void SetQuickFadeIn(bool on);
    void SetQuickFadeOut(bool on);
    bool UsingQuickFadeIn() const { return mQuickFadeIn; }
    bool UsingQuickFadeOut() const { return mQuickFadeOut; }
    // Teaches the noise reduction the noise between from and to (ms of the sound).
    void FeedNoisePrint(LONG from, LONG to);
    // The factor that brings the louder channel's peak to target; 1.0 without peaks.
    double CalculateNormalizedVolume(double target);
    // Reads a "pcmc" playback-settings chunk where the reader stands; 0 on any other chunk.
    int ReadOtherData(CRIFF* reader);
    // Envelopes of older projects: the "envl" list of "envc" chunks after the
    // current chunk, and the "smap" event map of the current level.
    int ReadEnvelopesNew(CRIFF* reader);
    // Reads the "sndc" list older projects stored a sound in: common fields,
    // file reference, envelopes and playback settings.
    int Load(CRIFF* reader, int a, int b, int c, int d, int e, TScanCallback callback, void* user) override;
    int ReadEnvelopes(CRIFF* reader);

    // Track spans found at the quiet passages of the sound's peaks.
    std::vector<TrackInfo>* AutoCreateMarkersBasedOnSound(int startTime, int stopTime, int thresholdPercent,
                                                          double minTrackMinutes, int minSilence);

    // Plain accessors.
    ACMObject* GetACMObj() const { return mDecoder; }
    CPCMBuffer* GetBuffer() const { return mBuffer; }
    IClipAudioBuffer* GetClipBuffer() const;
    CRefObj* GetRefObj() const { return mFile; }
    TMusicInfo* GetMusicInfo() const { return mMusicInfo; }
    // Copies the whole record under the item lock; out stays as it was without one.
    void GetMusicInfo(TMusicInfo& out);
    IBeatMap* GetBeatMap() const { return mBeatMap; }
    void CopyBeatMap(IBeatMap* map);
    int GetChoke() const { return mChoke; }
    void SetChoke(int choke) { mChoke = choke; }
    void SetCorrectRateAdjust(int on) { mCorrectRateAdjust = on; }
    bool GetObeyKeyMap() const { return mObeyKeyMap; }
    double GetAcidTempo() const { return mFileTempo; }
    bool GetAcidHasRootNote() const { return mFileHasRootNote; }
    int GetAcidRootNote() const { return mFileRootNote; }
    bool GetSoundIsOneShot() const { return mOneShot; }
    int GetSoundNumBeats() const { return mNumBeats; }
    int GetSoundMeterNumerator() const { return mMeterNumerator; }
    int GetSoundMeterDenominator() const { return mMeterDenominator; }
    bool GetSoundIsMajor() const { return mIsMajor; }
    void SetSoundIsMajor(bool major) { mIsMajor = major; }
    _pal_Scales GetMusicalScale() const { return mMusicalScale; }
    void SetMusicalScale(_pal_Scales scale) { mMusicalScale = scale; }
    bool IsForceTempo() const { return mForceTempo; }
    double GetForceTempo() const { return mForcedTempo; }
    bool IsForceKey() const { return mForceKey; }
    int GetForceKey() const { return mForcedKey; }
    int GetAutoTrimTimeStart() const { return mAutoTrimStart; }
    int GetAutoTrimTimeEnd() const { return mAutoTrimEnd; }
    int GetSkipStartRecordingSamples() const { return mSkipStartRecordingSamples; }
    void SetSkipStartRecordingSamples(int frames) { mSkipStartRecordingSamples = frames; }
    int GetTotalSamplesToRecord() const { return mTotalSamplesToRecord; }
    void SetTotalSamplesToRecord(int frames) { mTotalSamplesToRecord = frames; }
    int RecordingArmed() const { return mRecordingArmed; }
    void SetDoNotCopyMelodyneFlag() { mDoNotCopyPitchEditing = true; }
    bool GetDoNotCopyMelodyneFlag();
    double GetSoundLength() { return DataLength(); }
    bool IsValid() const;

    static DWORD mNextWarpMarkerID;

    // The state of a recording in progress (private to the engine).
    struct RecordingState;

protected:
    // Writes one "envc" chunk with the envelope's points.
    int WriteSingleEnvelope(CRIFF* writer, int type, CEnvelope* envelope);
    void InitFields();
    void FreeChangeLists();
    void SleepAfterConstruction();
    // Index of the marker with that ID, -1 when there is none (under the lock).
    WarpMarker* FindWarpMarker(DWORD id);
    bool RecalculateWarpMarkers(int index);
    void InvalidateWarpCaches();
    void RemoveMarkerFromIndexes(WarpMarker* marker);
    void AddMarkerToIndexes(WarpMarker* marker);
    int RecordStart(tWAVEFORMATEX* format, const char* path, int makePeaks, bool start, CConv2FileObj* writer);
    int RecordFinish();
    // Finishes a recording into an external writer and loads the written file; under the item lock.
    int RecordFinishExternal();
    void PushTempoAndPitchEvents(double from);

    CPCMBuffer* mBuffer = nullptr;
    tWAVEFORMATEX* mFileFormat = nullptr;
    std::int32_t mRecordingArmed = 0;
    double mVirtualLength = 0.0;
    double mNotedLength = 0.0;
    double mVirtualTimeStart = 0.0;
    std::int32_t mAutoTrimStart = 0;
    std::int32_t mAutoTrimEnd = 0x7FFFFFFF;
    std::int32_t mAutoTrim = 0;
    std::int32_t mTotalSilence = 0;
    std::int32_t mPartialSong = 0;
    ACMObject* mDecoder = nullptr;
    RecordingState* mRecording = nullptr;
    CRefObj* mFile = nullptr;
    NewPeaks* mPeaks = nullptr;
    TMusicInfo* mMusicInfo = nullptr;
    IBeatMap* mBeatMap = nullptr;
    std::int32_t mChoke = 0;
    std::int32_t mCorrectRateAdjust = 0;
    bool mUseWarpMarkers = false;
    CMegaArrayList mMarkersByOriginal;
    CMegaArrayList mMarkersByWarp;
    CMyArrayList mMarkersByID{10};
    CMyArrayList mRateChanges{10};
    CMyArrayList mPitchChanges{10};
    bool mObeyTempoMap = false;
    bool mObeyKeyMap = false;
    double mFileTempo = 0.0;
    bool mOneShot = false;
    bool mFileHasRootNote = false;
    std::int32_t mNumBeats = 0;
    std::int32_t mFileRootNote = 0;
    std::int32_t mMeterNumerator = 0;
    std::int32_t mMeterDenominator = 0;
    bool mIsMajor = false;
    _pal_Scales mMusicalScale{};
    bool mForceTempo = false;
    double mForcedTempo = 0.0;
    bool mForceKey = false;
    std::int32_t mForcedKey = -1;
    struct WarpCache
    {
        bool valid = false;
        WarpMarker* marker = nullptr;
        double end = 0.0;
    };
    WarpCache mWarpToSoundCache;
    WarpCache mSoundToWarpCache;
    struct RateCache
    {
        bool valid = false;
        double rate = 1.0;
        double start = 0.0;
        double end = 0.0;
    };
    RateCache mRateCache;
    bool mDoNotCopyPitchEditing = false;
    std::int32_t mSkipStartRecordingSamples = 0;
    std::int32_t mTotalSamplesToRecord = -1;
    bool mQuickFadeIn = false;
    bool mQuickFadeOut = false;
};
