// The sound item that holds other items (audio-file sounds, MIDI sounds and
// further groups): a list sorted by offset, a per-track time index for window
// queries, length from the members, and the "sgrp" list chunk of a project.
#pragma once

#include "fileutil/CRIFF.h"
#include "tonehub/sounds/CAudioAtom.h"
#include "utilities/CMegaArrayList.h"
#include "utilities/CMyArrayList.h"

#include <cstddef>
#include <cstdint>

class CTimeSliceList;

enum TMapType : std::int32_t;

// Layout markers of the group info block.
constexpr DWORD kGroupInfoMarker = 0x1234567b;
constexpr DWORD kGroupInfoOldMarker = 0x1234567a;

// The "sgif" block, held in memory as stored.
struct TSoundGroupInfo
{
    char comments[1024];
    char creationTime[64];
    DWORD marker;
    DWORD reserved1;
    double dataSize;
    std::int32_t showMixInfo;
    BYTE reserved2[1044];
};
static_assert(sizeof(TSoundGroupInfo) == 2152);
static_assert(offsetof(TSoundGroupInfo, marker) == 1088 && offsetof(TSoundGroupInfo, dataSize) == 1096 &&
              offsetof(TSoundGroupInfo, showMixInfo) == 1104 && offsetof(TSoundGroupInfo, reserved2) == 1108);

constexpr DWORD kSoundGroupFormType = MakeChunkID('s', 'g', 'r', 'p');
constexpr DWORD kSoundGroupDataID = MakeChunkID('s', 'g', 'd', 't');
constexpr DWORD kSoundGroupInfoID = MakeChunkID('s', 'g', 'i', 'f');
constexpr DWORD kSoundChunkFormType = MakeChunkID('s', 'n', 'd', 'c');

// Last errors after which loading a group's items stops.
constexpr DWORD kGroupLoadStopReopen = 0x200000bf;
constexpr DWORD kGroupLoadStopCancel = 0x20000401;

class CSoundGroup : public CAudioAtom
{
public:
    CSoundGroup();
    CSoundGroup(CSoundGroup& other);
    // from and to are relative to the source group's start.
    CSoundGroup(CSoundGroup& other, LONG from, LONG to);
    CSoundGroup& operator=(const CSoundGroup&) = delete;

    using CAudioAtom::Copy;
    CAudioAtom* Copy() override;
    ~CSoundGroup() override;
    int Type() override;
    int Load(CRIFF* riff, int a, int b, int c, int d, int e, TScanCallback callback, void* user) override;
    int Save(CRIFF* riff, int flags) override;
    DWORD SaveSize(int flags) override;
    int PreSave(CRIFF* riff) override;
    int PostSave(CRIFF* riff) override;
    int PreLoad(CRIFF* riff) override;
    int PostLoad(CRIFF* riff) override;
    int Play(LONG from) override;
    int Stop() override;
    void NotifyOfNewChildLength(CAudioAtom* item) override;
    void Mute(int on) override;
    double Length(int first, double from, int skipSilent) override;
    void Scale(double factor) override;
    CAudioAtom* AddSubAtom(CAudioAtom* item, double offset, int notify, int resize) override;
    CAudioAtom* RemoveSubAtom(CAudioAtom* item, int notify, int resize) override;
    CAudioAtom* MoveSubAtom(CAudioAtom* item, double offset, int notify, int resize) override;
    CAudioAtom* Resize(CAudioAtom* item) override;
    void SetPlayOnceMode(int mode) override;
    int FinishedWithPlayOnce() override;

    // Slots the group adds.
    virtual CAudioAtom* Copy(LONG from, LONG to);
    virtual void SubAtomMapsUpdated(TMapType type);
    virtual int LoadSubAtom(CRIFF* riff, DWORD formType, int a, int b, int c, int d, int e,
                            TScanCallback callback, void* user);

    CAudioAtom* GetAtom(int index, LONG* offset);
    CAudioAtom* GetAtomBefore(LONG offset, int& index, LONG& itemOffset);
    int NumAtoms(int = 0, int = 0);
    int IsMember(CAudioAtom* item);
    int IsChildOf(CAudioAtom* item) { return IsMember(item); }
    bool HasAtoms(unsigned trackID);
    int GetAtomListInTimeRange(CMyArrayList& out, unsigned trackID, double from, double to, double adjustedFrom,
                               double adjustedTo);
    double GetEndTimeForTrack(unsigned trackID);
    void UpdateNonObeyAtomsForTempoChange();
    void UpdateSubAtomAbsoluteOffsets();
    CAudioAtom* OffsetSubordinates(LONG delta, int notify, int resize);
    double DataSizeOfSubGroups();
    // The stored data size of the group list the reader stands on.
    double GetSavedSize(CRIFF* riff);

    void SetComments(const char* text);
    const char* GetComments() const { return mInfo.comments; }
    const char* GetCreationTime() const { return mInfo.creationTime; }
    double LastSavedDataSize() const { return mInfo.dataSize; }
    int LastSavedNumAtoms() const { return mLastSavedNumAtoms; }
    int GetLoadTrackOffset() const { return mLoadTrackOffset; }
    void SetLoadTrackOffset(int offset) { mLoadTrackOffset = offset; }
    int GetShowMixInfo() const { return mInfo.showMixInfo; }
    void SetShowMixInfo(int on) { mInfo.showMixInfo = on; }

protected:
    // Cache of Length(0, ...), for subclasses that answer from it.
    std::int32_t mCachedLength = 0;
    std::int32_t mCachedLengthValid = 0;

private:
    // Length(0, ..., 0) as last computed, and what it was computed from.
    struct LengthCache
    {
        bool valid = false;
        double length = 0.0;
        std::uint32_t atomRevision = 0;
        const void* mixer = nullptr;
        const void* tempoMap = nullptr;
        std::uint32_t tempoRevision = 0;
    };

    CTimeSliceList* SliceFromTrackID(unsigned trackID, bool create, bool tempoFollowing);
    void FileInTimeIndex(CAudioAtom* item);
    void TakeOutOfTimeIndex(CAudioAtom* item);
    void FreeSliceIndex(CMyArrayList& index);
    void ResetInfo();

    CMyArrayList mItems{10};
    TSoundGroupInfo mInfo = {};
    std::int32_t mLastSavedNumAtoms = -1;
    std::int32_t mLoadTrackOffset = 0;
    CMyArrayList mTempoSlices{10};
    CMyArrayList mOtherSlices{10};
    CMegaArrayList mNonObeyItems;
    LengthCache mLengthCache;
};
