// The base of every item the engine places in time and plays (audio-file
// sounds, MIDI sounds, groups): name, track, place on the timeline, loop
// points, media length, states, the group that holds it, a reference count,
// a lock of its own, and the "atom" chunk that opens its part of a project.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/sounds/SoundTypes.h"
#include "utilities/CLock.h"

#include <cstdint>

class CRIFF;

// The item's name: a zero-terminated string of at most 511 characters.
struct _infoStruct
{
    char name[512];
};
static_assert(sizeof(_infoStruct) == 512);

// Bits through which an item tells the mixer of changes.
constexpr DWORD kMixerFlagMembership = 0x01;
constexpr DWORD kMixerFlagLength = 0x04;
constexpr DWORD kMixerFlagRestart = 0x10;
constexpr DWORD kMixerFlagStopRequested = 0x20;

// Persistent state bits.
constexpr DWORD kChunkFlagMuted = 0x1;
constexpr DWORD kChunkFlagLocked = 0x2;

// Item kinds returned by Type (tested as a mask).
constexpr int kAtomTypeAtom = 1;
constexpr int kAtomTypeGroup = 2;
constexpr int kAtomTypePCMSound = 4;
constexpr int kAtomTypeMidiSound = 8;

// Bytes of the "atom" chunk as written, and of the older layout.
constexpr DWORD kAtomChunkSize = 552;
constexpr DWORD kAtomChunkOldSize = 584;

class CAudioAtom
{
public:
    CAudioAtom();
    CAudioAtom(const CAudioAtom& other);
    // Behaves as the copy constructor; the range is for the subclasses.
    CAudioAtom(CAudioAtom& other, double from, double to);
    CAudioAtom& operator=(const CAudioAtom& other);

    virtual CAudioAtom* Copy(double from, double to);
    virtual CAudioAtom* Copy();
    virtual ~CAudioAtom();
    virtual int Type();
    virtual LONG DecReference();
    virtual void NotifyAtom(TSoundStateCode code, LONG value);
    virtual int Load(CRIFF* riff, int a, int b, int c, int d, int e, TScanCallback callback, void* user);
    virtual int Save(CRIFF* riff, int flags);
    virtual DWORD SaveSize(int flags);
    virtual int PreSave(CRIFF* riff);
    virtual int PostSave(CRIFF* riff);
    virtual int PreLoad(CRIFF* riff);
    virtual int PostLoad(CRIFF* riff);
    virtual int Play(LONG from);
    virtual LONG CurrentPlayOffset();
    virtual int Playing();
    virtual int Stop();
    virtual void NotifyOfNewPosition();
    virtual void NotifyOfNewLength();
    virtual void NotifyOfNewChildLength(CAudioAtom* child);
    virtual void Mute(int on);
    virtual void SetPlayMode(int mode, LONG value);
    virtual void SetVirtualTimeStart(double start, int setEnd, int flag);
    virtual double GetVirtualTimeStart();
    virtual double Length(int tempoAdjusted, double from, int unused);
    virtual void SetVirtualLength(double length, int force, int flag);
    virtual void Scale(double factor);
    virtual void SetLoopStart(double start);
    virtual double GetLoopStart();
    virtual void SetLoopEnd(double end);
    virtual double GetLoopEnd();
    virtual void SetMediaLength(double length);
    virtual double GetMediaLength();
    virtual bool GetObeyTempoMap();
    virtual void NotifyOfMemberChange();
    virtual CAudioAtom* Add(CAudioAtom* group, double offset);
    virtual CAudioAtom* Move(double offset);
    virtual CAudioAtom* Remove();
    virtual double AbsoluteOffset();
    virtual CAudioAtom* AddSubAtom(CAudioAtom* child, double offset, int a, int b);
    virtual CAudioAtom* RemoveSubAtom(CAudioAtom* child, int a, int b);
    virtual CAudioAtom* MoveSubAtom(CAudioAtom* child, double offset, int a, int b);
    virtual CAudioAtom* Resize(CAudioAtom* child);
    virtual void SetPlayOnceMode(int mode);
    virtual int GetPlayOnceMode();
    virtual int FinishedWithPlayOnce();
    virtual void SetEnvelopeStart(float start, int setEnd, int flag);
    virtual float GetEnvelopeStart();
    virtual void SetEnvelopeEnd(float end, int flag);
    virtual float GetEnvelopeEnd();
    virtual void ResetEnvelopes();

    void AddReference() { ++mReferences; }
    LONG References() const { return mReferences; }

    void Lock() { mItemLock.Lock(); }
    void Unlock() { mItemLock.Unlock(); }
    // True when the lock was taken without waiting.
    bool TryLock() { return mItemLock.TryToLock() != 0; }

    void SetLock(int on);
    DWORD Locked() const { return mChunkFlags & kChunkFlagLocked; }
    DWORD Muted() const { return mChunkFlags & kChunkFlagMuted; }
    DWORD GetChunkFlags() const { return mChunkFlags; }

    void SetMixerFlag(DWORD bits) { mMixerFlags |= bits; }
    void ClearMixerFlag(DWORD bits) { mMixerFlags &= ~bits; }
    DWORD GetFlag(DWORD bits) const { return mMixerFlags & bits; }
    DWORD MixerFlags() const { return mMixerFlags; }

    int GetTrackID() const { return mTrackID; }
    // Stores the ID under the engine lock (the mixing threads read it).
    void SetTrackID(int id);
    void SetTrackIDWithoutLocking(int id) { mTrackID = id; }
    // The number of the engine track with the item's ID, -1 when there is none.
    int GetTrackNumber();

    // Negative values and NaN become 0.
    void SetAbsoluteOffset(double offset);
    // A counter that every change to what a group's length is made of moves on
    // (membership, offsets, lengths, tempo following of any atom); groups keep
    // their length while it stands still.
    static std::uint32_t LengthRevision();
    static void LengthInputsChanged();
    LONG OffsetInParent();

    void SetAtomName(const char* name);
    // "Outer : Inner : Name", at most levels (and 10) ancestors, within maxLen characters.
    void GetNestedName(char* out, LONG maxLen, int levels);

    void* GetPrivateData() const { return mPrivateData; }
    void SetPrivateData(void* data) { mPrivateData = data; }
    TSoundSource GetSoundSource() const { return mSoundSource; }
    void SetSoundSource(TSoundSource source) { mSoundSource = source; }
    LONG GetVirtualDataStart() const { return mVirtualDataStart; }
    void SetVirtualDataStart(LONG start) { mVirtualDataStart = start; }
    int InPlayOnceMode() const { return mPlayOnceMode; }
    int LevelsDeep() const { return mLevelsDeep; }
    CAudioAtom* Parent() const { return mParent; }
    void SetParent(CAudioAtom* parent) { mParent = parent; }
    double GetLastRateLength() const { return mLastRateLength; }
    _infoStruct* GetInfo() { return &mName; }
    char* AtomName() { return mName.name; }

protected:
    double mLoopStart = 0.0;
    double mLoopEnd = 0.0;
    double mMediaLength = 0.0;
    std::int32_t mTrackID = 0;
    CLock mItemLock;
    std::int32_t mReferences = 1;
    std::int32_t mLevelsDeep = 0;
    DWORD mMixerFlags = 0;
    DWORD mChunkFlags = 0;
    std::int32_t mPlaying = 0;
    std::int32_t mPlayOnceMode = 0;
    _infoStruct mName = {};
    CAudioAtom* mParent = nullptr;
    double mAbsoluteOffset = 0.0;
    void* mPrivateData = nullptr;
    double mLastRateLength = 0.0;
    std::int32_t mVirtualDataStart = 0;
    TSoundSource mSoundSource = kSoundSourceArrangement;
};

// Releases one reference of *item and, with the last one, takes the item out
// of its group, destroys it and sets *item to null.
void DeleteAtom(CAudioAtom** item);
