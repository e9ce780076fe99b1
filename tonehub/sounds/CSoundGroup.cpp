#include "tonehub/sounds/CSoundGroup.h"

#include "fileutil/CRIFF.h"
#include "fileutil/CRefObj.h"
#include "platform/lasterror.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/SoundItemUtils.h"
#include "tonehub/sounds/SoundMixerLinks.h"
#include "tonehub/tempo/CTimeSliceList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr DWORD kAtomChunkID = MakeChunkID('a', 't', 'o', 'm');

// Timeline time mapped through the current mixer's tempo map.
double TempoAdjusted(double t)
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetTempoMap()->GetTempoAdjustedTime(t) : t;
}

std::int64_t SortValue(double offset)
{
    if (!std::isfinite(offset))
        return 0;
    return static_cast<std::int64_t>(offset);
}

std::int32_t Trunc32(double v)
{
    if (!std::isfinite(v) || v >= 2147483647.0 || v <= -2147483648.0)
        return v > 0 ? INT32_MAX : (v < 0 ? INT32_MIN : 0);
    return static_cast<std::int32_t>(v);
}

std::int32_t ReadI32(const BYTE* p)
{
    return static_cast<std::int32_t>(static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
                                     (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24));
}

void WriteI32(BYTE* p, std::int32_t v)
{
    const auto u = static_cast<DWORD>(v);
    p[0] = static_cast<BYTE>(u);
    p[1] = static_cast<BYTE>(u >> 8);
    p[2] = static_cast<BYTE>(u >> 16);
    p[3] = static_cast<BYTE>(u >> 24);
}

// Reads the current chunk into a block of fixed size: a short chunk leaves
// the rest zero instead of reading the chunks after it.
bool ReadFixedChunk(CRIFF* riff, void* out, DWORD size)
{
    _subChunk current;
    riff->GetCurrentChunkInfo(nullptr, &current);
    std::memset(out, 0, size);
    const DWORD wanted = current.chunkSize < size ? current.chunkSize : size;
    return riff->ReadCurrentSubChunk(out, static_cast<int>(wanted)) == static_cast<int>(wanted);
}

bool ItemIsGroup(CAudioAtom* item)
{
    return item != nullptr && (item->Type() & kAtomTypeGroup) != 0;
}
} // namespace

// ---- construction ----

CSoundGroup::CSoundGroup()
{
    ResetInfo();
}

CSoundGroup::CSoundGroup(CSoundGroup& other) : CAudioAtom(other)
{
    ResetInfo();
    other.Lock();
    const int count = other.mItems.NumNodes();
    for (int i = 0; i < count; ++i)
    {
        auto* item = static_cast<CAudioAtom*>(other.mItems.FastIndex(i));
        CAudioAtom* copy = item->Copy();
        if (copy == nullptr)
            continue;
        AddSubAtom(copy, item->OffsetInParent(), 0, 0);
        copy->DecReference();
    }
    other.Unlock();
    Resize(nullptr);
}

CSoundGroup::CSoundGroup(CSoundGroup& other, LONG from, LONG to) : CAudioAtom(other)
{
    ResetInfo();
    mLastSavedNumAtoms = other.mLastSavedNumAtoms;
    const double sourceStart = other.AbsoluteOffset();
    double start = sourceStart;
    bool added = false;

    other.Lock();
    const int count = other.mItems.NumNodes();
    for (int i = 0; i < count; ++i)
    {
        auto* item = static_cast<CAudioAtom*>(other.mItems.FastIndex(i));
        const LONG off = item->OffsetInParent();
        const LONG end = off + Trunc32(item->Length(0, 0.0, 0));
        const bool group = ItemIsGroup(item);
        CAudioAtom* copy = nullptr;
        double at = 0.0;
        // A nested group is cut with its own range copy so it stays a group.
        auto cut = [&](LONG a, LONG b) -> CAudioAtom* {
            if (group)
                return static_cast<CSoundGroup*>(item)->Copy(a, b);
            return item->Copy(static_cast<double>(a), static_cast<double>(b));
        };
        if (off <= from && from < end)
        {
            copy = end < to ? cut(from - off, end - off) : cut(from - off, to - off);
            at = 0.0;
            if (copy != nullptr)
                start = sourceStart;
        }
        else if (from <= off && end <= to)
        {
            copy = item->Copy();
            at = off - from;
        }
        else if (off < to && to < end)
        {
            copy = cut(0, to - off);
            at = off - from;
        }
        else
        {
            continue;
        }
        if (copy == nullptr)
            continue;
        if (!added && at != 0.0)
            start = sourceStart + at;
        added = true;
        AddSubAtom(copy, at, 0, 0);
        copy->DecReference();
    }
    other.Unlock();

    SetAbsoluteOffset(start);
    OffsetSubordinates(Trunc32(sourceStart - start), 0, 0);
    Resize(nullptr);
    NotifyOfNewLength();
}

CAudioAtom* CSoundGroup::Copy()
{
    return new (std::nothrow) CSoundGroup(*this);
}

CAudioAtom* CSoundGroup::Copy(LONG from, LONG to)
{
    return new (std::nothrow) CSoundGroup(*this, from, to);
}

CSoundGroup::~CSoundGroup()
{
    Lock();
    FreeSliceIndex(mTempoSlices);
    FreeSliceIndex(mOtherSlices);
    mNonObeyItems.RemoveAll();
    CAudioAtom* previous = nullptr;
    while (mItems.NumNodes() > 0)
    {
        auto* first = static_cast<CAudioAtom*>(mItems.FastIndex(0));
        if (first == previous)
            break;
        previous = first;
        RemoveSubAtom(first, 0, 0);
    }
    Unlock();
}

void CSoundGroup::ResetInfo()
{
    std::memset(&mInfo, 0, sizeof(mInfo));
    GetCurrentTimeString(mInfo.creationTime);
    mInfo.creationTime[sizeof(mInfo.creationTime) - 1] = 0;
}

int CSoundGroup::Type()
{
    return kAtomTypeGroup;
}

void CSoundGroup::SubAtomMapsUpdated(TMapType)
{
}

void CSoundGroup::Scale(double)
{
}

// ---- the time index ----

CTimeSliceList* CSoundGroup::SliceFromTrackID(unsigned trackID, bool create, bool tempoFollowing)
{
    CMyArrayList& index = tempoFollowing ? mTempoSlices : mOtherSlices;
    auto* slices = static_cast<CTimeSliceList*>(index.ElemBySortValue(static_cast<std::int64_t>(trackID)));
    if (slices != nullptr || !create)
        return slices;
    slices = new (std::nothrow) CTimeSliceList();
    if (slices == nullptr)
        return nullptr;
    if (index.AddSorted(slices, static_cast<std::int64_t>(trackID)) < 0)
    {
        delete slices;
        return nullptr;
    }
    return slices;
}

void CSoundGroup::FileInTimeIndex(CAudioAtom* item)
{
    const bool follows = item->GetObeyTempoMap();
    CTimeSliceList* slices = SliceFromTrackID(static_cast<unsigned>(item->GetTrackID()), true, follows);
    double key = item->AbsoluteOffset();
    if (!follows)
    {
        key = TempoAdjusted(key);
        mNonObeyItems.AddSorted(item, key);
    }
    if (slices != nullptr)
        slices->AddObject(item, key, key + item->Length(0, 0.0, 0));
}

void CSoundGroup::TakeOutOfTimeIndex(CAudioAtom* item)
{
    const bool follows = item->GetObeyTempoMap();
    const unsigned track = static_cast<unsigned>(item->GetTrackID());
    double key = item->AbsoluteOffset();
    if (!follows)
    {
        key = TempoAdjusted(key);
        mNonObeyItems.Remove(item, key, false);
    }
    CMyArrayList& index = follows ? mTempoSlices : mOtherSlices;
    CTimeSliceList* slices = SliceFromTrackID(track, false, follows);
    if (slices == nullptr)
        return;
    slices->RemoveObject(item, key);
    if (slices->NumObjects() == 0)
    {
        index.Remove(slices, static_cast<std::int64_t>(track));
        delete slices;
    }
}

void CSoundGroup::FreeSliceIndex(CMyArrayList& index)
{
    for (int i = 0; i < index.NumNodes(); ++i)
        delete static_cast<CTimeSliceList*>(index.FastIndex(i));
    index.RemoveAll();
}

// ---- membership ----

CAudioAtom* CSoundGroup::AddSubAtom(CAudioAtom* item, double offset, int notify, int resize)
{
    if (item == nullptr)
        return nullptr;
    Lock();
    mItems.AddSorted(item, SortValue(offset));
    LengthInputsChanged();
    CAudioAtom::AddSubAtom(item, offset, 0, 0); // levels deep
    item->SetAbsoluteOffset(AbsoluteOffset() + offset);
    item->SetParent(this);
    item->AddReference();
    FileInTimeIndex(item);
    item->NotifyOfNewPosition();
    if (ItemIsGroup(item))
        static_cast<CSoundGroup*>(item)->UpdateSubAtomAbsoluteOffsets();

    CAudioAtom* result = item;
    if (resize != 0)
    {
        CAudioAtom* resized = Resize(item);
        if (resized != nullptr && resized->LevelsDeep() < item->LevelsDeep())
            result = resized;
    }
    if (notify != 0)
        NotifyOfMemberChange();
    Unlock();
    return result;
}

CAudioAtom* CSoundGroup::RemoveSubAtom(CAudioAtom* item, int notify, int resize)
{
    if (item == nullptr)
        return nullptr;
    Lock();
    if (mItems.MemberIndex(item, -1) < 0)
    {
        Unlock();
        return nullptr;
    }
    TakeOutOfTimeIndex(item);
    CAudioAtom::RemoveSubAtom(item, 0, 0); // levels deep 0
    mItems.Remove(item, -1);
    LengthInputsChanged();
    item->SetParent(nullptr);
    item->NotifyOfNewPosition();

    CAudioAtom* result = item;
    DeleteAtom(&result);
    if (resize != 0 && result != nullptr)
        result = Resize(result);
    if (notify != 0)
        NotifyOfMemberChange();
    Unlock();
    return result;
}

CAudioAtom* CSoundGroup::MoveSubAtom(CAudioAtom* item, double offset, int notify, int resize)
{
    if (item == nullptr)
        return nullptr;
    // Keep the item alive while it is out of the group.
    item->AddReference();
    RemoveSubAtom(item, notify, resize);
    CAudioAtom* result = AddSubAtom(item, offset, notify, resize);
    item->DecReference();
    return result;
}

CAudioAtom* CSoundGroup::Resize(CAudioAtom* item)
{
    const std::int32_t before = Trunc32(Length(0, 0.0, 0));
    mCachedLengthValid = 0;
    mLengthCache.valid = false;
    const std::int32_t after = Trunc32(Length(0, 0.0, 0));
    if (before == after)
        return item;
    NotifyOfNewLength();
    if (Parent() != nullptr)
        Parent()->Resize(this);
    return this;
}

CAudioAtom* CSoundGroup::OffsetSubordinates(LONG delta, int notify, int resize)
{
    if (delta == 0)
        return this;
    Lock();
    CAudioAtom* best = this;
    auto keepShallowest = [&best](CAudioAtom* candidate) {
        if (candidate != nullptr && candidate->LevelsDeep() < best->LevelsDeep())
            best = candidate;
    };
    CMyArrayList snapshot(mItems);
    for (int i = 0; i < snapshot.NumNodes(); ++i)
    {
        std::int64_t oldOffset = 0;
        auto* item = static_cast<CAudioAtom*>(snapshot.Index(i, &oldOffset));
        // Re-filed at the new offset: the index entry goes with the list entry.
        TakeOutOfTimeIndex(item);
        item->DecReference();
        mItems.Remove(item, -1);
        LengthInputsChanged();
        keepShallowest(AddSubAtom(item, static_cast<double>(oldOffset + delta), notify, 0));
    }
    if (resize != 0)
        keepShallowest(Resize(this));
    Unlock();
    return best;
}

void CSoundGroup::UpdateSubAtomAbsoluteOffsets()
{
    Lock();
    for (int i = 0; i < mItems.NumNodes(); ++i)
    {
        std::int64_t offset = 0;
        auto* item = static_cast<CAudioAtom*>(mItems.Index(i, &offset));
        item->SetAbsoluteOffset(AbsoluteOffset() + static_cast<double>(offset));
        item->NotifyOfNewPosition();
        if (ItemIsGroup(item))
            static_cast<CSoundGroup*>(item)->UpdateSubAtomAbsoluteOffsets();
    }
    Unlock();
}

void CSoundGroup::UpdateNonObeyAtomsForTempoChange()
{
    Lock();
    FreeSliceIndex(mOtherSlices);
    CMegaArrayList items(mNonObeyItems);
    mNonObeyItems.RemoveAll();
    for (int i = 0; i < items.NumNodes(); ++i)
        FileInTimeIndex(static_cast<CAudioAtom*>(items.FastIndex(i)));
    Unlock();
}

void CSoundGroup::NotifyOfNewChildLength(CAudioAtom* item)
{
    if (item == nullptr || item->Parent() == nullptr)
        return;
    Lock();
    const bool follows = item->GetObeyTempoMap();
    CTimeSliceList* slices = SliceFromTrackID(static_cast<unsigned>(item->GetTrackID()), false, follows);
    if (slices != nullptr)
    {
        double key = item->AbsoluteOffset();
        if (!follows)
            key = TempoAdjusted(key);
        slices->ResizeObject(item, key, key + item->Length(0, 0.0, 0));
    }
    Unlock();
}

// ---- queries ----

CAudioAtom* CSoundGroup::GetAtom(int index, LONG* offset)
{
    Lock();
    std::int64_t value = 0;
    auto* item = static_cast<CAudioAtom*>(mItems.Index(index, &value));
    if (item != nullptr && offset != nullptr)
        *offset = static_cast<LONG>(value);
    Unlock();
    return item;
}

CAudioAtom* CSoundGroup::GetAtomBefore(LONG offset, int& index, LONG& itemOffset)
{
    Lock();
    std::int64_t value = 0;
    auto* item = static_cast<CAudioAtom*>(mItems.PrevElemBySortValue(offset, &index, &value));
    if (item != nullptr)
        itemOffset = static_cast<LONG>(value);
    Unlock();
    return item;
}

int CSoundGroup::NumAtoms(int, int)
{
    Lock();
    const int count = mItems.NumNodes();
    Unlock();
    return count;
}

int CSoundGroup::IsMember(CAudioAtom* item)
{
    Lock();
    const int member = mItems.MemberIndex(item, -1) >= 0 ? 1 : 0;
    Unlock();
    return member;
}

bool CSoundGroup::HasAtoms(unsigned trackID)
{
    Lock();
    const bool has = SliceFromTrackID(trackID, false, true) != nullptr || SliceFromTrackID(trackID, false, false) != nullptr;
    Unlock();
    return has;
}

int CSoundGroup::GetAtomListInTimeRange(CMyArrayList& out, unsigned trackID, double from, double to,
                                        double adjustedFrom, double adjustedTo)
{
    Lock();
    int added = 0;
    if (CTimeSliceList* slices = SliceFromTrackID(trackID, false, true))
    {
        // Keeps the list's storage: the mix pass asks once a buffer.
        out.RemoveAllButLeaveAllocation();
        added += slices->GetObjects(from, to, out, false);
    }
    if (CTimeSliceList* slices = SliceFromTrackID(trackID, false, false))
    {
        if (adjustedFrom < 0.0)
            adjustedFrom = TempoAdjusted(from);
        if (adjustedTo < 0.0)
            adjustedTo = TempoAdjusted(to);
        added += slices->GetObjects(adjustedFrom, adjustedTo, out, false);
    }
    Unlock();
    return added;
}

double CSoundGroup::GetEndTimeForTrack(unsigned trackID)
{
    Lock();
    double end = 0.0;
    if (CTimeSliceList* slices = SliceFromTrackID(trackID, false, true))
        end = TempoAdjusted(slices->EndTime());
    if (CTimeSliceList* slices = SliceFromTrackID(trackID, false, false))
        end = std::max(end, slices->EndTime());
    Unlock();
    return end;
}

double CSoundGroup::Length(int first, double, int skipSilent)
{
    Lock();
    double longest = 0.0;
    // Asked once a mix pass: the mixer and its tempo map are looked up once.
    // Without the silent-item test nothing in the walk takes another lock, so
    // the (recursive) map lock is held across it instead of taken per item.
    CPCMMixer* current = GetCurrentMixer();
    CPCMMixer* mixer = skipSilent != 0 ? current : nullptr;
    TempoMap* map = current != nullptr ? current->GetTempoMap() : nullptr;
    // The plain length stands while no atom, the tempo map or the mixer changed.
    const bool cacheable = skipSilent == 0;
    const std::uint32_t atomRevision = LengthRevision();
    const std::uint32_t tempoRevision = map != nullptr ? map->GetConversionRevision() : 0;
    if (cacheable && mLengthCache.valid && mLengthCache.atomRevision == atomRevision &&
        mLengthCache.mixer == current && mLengthCache.tempoMap == map && mLengthCache.tempoRevision == tempoRevision)
    {
        longest = mLengthCache.length;
        if (first == 0)
        {
            mCachedLength = Trunc32(longest);
            mCachedLengthValid = 1;
        }
        Unlock();
        return longest;
    }
    TempoMap* heldMap = skipSilent == 0 ? map : nullptr;
    if (heldMap != nullptr)
        heldMap->Lock();
    const int count = mItems.NumNodes();
    for (int i = 0; i < count; ++i)
    {
        std::int64_t offset = 0;
        auto* item = static_cast<CAudioAtom*>(mItems.Index(i, &offset));
        const int type = item->Type();
        if (type != kAtomTypePCMSound && type != kAtomTypeMidiSound)
            continue;
        if (skipSilent != 0)
        {
            if (item->Muted() != 0)
                continue;
            if (mixer != nullptr)
            {
                CPCMTrack* track = mixer->GetTrack(item->GetTrackNumber());
                if (track != nullptr && track->IsEffectivelyMuted())
                    continue;
            }
        }
        // The sound's own tempo only matters for a sound that follows the map.
        int adjusted = 0;
        if (item->GetObeyTempoMap())
        {
            const double tempo = type == kAtomTypePCMSound
                                     ? static_cast<CPCMSound*>(item)->GetSoundTempo(false, true)
                                     : static_cast<CMidiSound*>(item)->GetSoundTempo();
            adjusted = tempo > 0.0 ? 1 : 0;
        }
        const auto at = static_cast<double>(offset);
        const double start = map != nullptr ? map->GetTempoAdjustedTime(at) : at;
        longest = std::max(longest, start + item->Length(adjusted, 0.0, 0));
    }
    if (heldMap != nullptr)
        heldMap->Unlock();
    if (cacheable)
        mLengthCache = LengthCache{true, longest, atomRevision, current, map, tempoRevision};
    if (first == 0)
    {
        mCachedLength = Trunc32(longest);
        mCachedLengthValid = 1;
    }
    Unlock();
    return longest;
}

double CSoundGroup::DataSizeOfSubGroups()
{
    Lock();
    double total = 0.0;
    for (int i = 0; i < mItems.NumNodes(); ++i)
    {
        auto* item = static_cast<CAudioAtom*>(mItems.FastIndex(i));
        const int type = item->Type();
        if (type == kAtomTypePCMSound)
        {
            CRefObj* stream = static_cast<CPCMSound*>(item)->GetRefObj();
            if (stream != nullptr)
                total += static_cast<double>(stream->DataSize());
        }
        else if ((type & kAtomTypeGroup) != 0)
        {
            total += static_cast<CSoundGroup*>(item)->DataSizeOfSubGroups();
        }
    }
    Unlock();
    return total;
}

// ---- playing and states ----

int CSoundGroup::Play(LONG from)
{
    Lock();
    if (from > Length(0, 0.0, 0) || Playing() != 0)
    {
        Unlock();
        return 0;
    }
    Unlock();
    const SoundMixerLinks& links = GetSoundMixerLinks();
    if (links.play == nullptr)
        return 0;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr)
        mixer->Lock();
    links.play(this, from, 0.0, 0.0, 0);
    if (mixer != nullptr)
        mixer->Unlock();
    return 1;
}

int CSoundGroup::Stop()
{
    Lock();
    if (Playing() != 0)
        SetMixerFlag(kMixerFlagStopRequested);
    Unlock();
    return 1;
}

void CSoundGroup::Mute(int on)
{
    Lock();
    for (int i = 0; i < mItems.NumNodes(); ++i)
        static_cast<CAudioAtom*>(mItems.FastIndex(i))->Mute(on);
    Unlock();
    if (on != 0)
        mChunkFlags |= kChunkFlagMuted;
    else
        mChunkFlags &= ~kChunkFlagMuted;
    NotifyAtom(on != 0 ? kSoundStateMuted : kSoundStateUnmuted, 0);
}

void CSoundGroup::SetPlayOnceMode(int mode)
{
    CAudioAtom::SetPlayOnceMode(mode);
    Lock();
    for (int i = 0; i < mItems.NumNodes(); ++i)
        static_cast<CAudioAtom*>(mItems.FastIndex(i))->SetPlayOnceMode(mode);
    Unlock();
}

int CSoundGroup::FinishedWithPlayOnce()
{
    Lock();
    int answer = 0;
    for (int i = 0; i < mItems.NumNodes() && answer == 0; ++i)
        answer = static_cast<CAudioAtom*>(mItems.FastIndex(i))->FinishedWithPlayOnce();
    Unlock();
    return answer;
}

void CSoundGroup::SetComments(const char* text)
{
    if (text == nullptr)
        text = "";
    std::strncpy(mInfo.comments, text, sizeof(mInfo.comments));
    mInfo.comments[sizeof(mInfo.comments) - 1] = 0;
}

// ---- saving ----

int CSoundGroup::PreSave(CRIFF* riff)
{
    if (riff == nullptr || riff->WriteListChunkHeader(kSoundGroupFormType) == 0)
        return 0;
    return riff->Descend();
}

int CSoundGroup::PostSave(CRIFF* riff)
{
    return riff != nullptr ? riff->Ascend() : 0;
}

int CSoundGroup::Save(CRIFF* riff, int flags)
{
    if (riff == nullptr)
        return 0;
    // A list that cannot be opened would put the members beside the group.
    if (PreSave(riff) == 0)
        return 0;
    int result = CAudioAtom::Save(riff, flags);

    Lock();
    mLastSavedNumAtoms = mItems.NumNodes();
    BYTE count[4];
    WriteI32(count, mLastSavedNumAtoms);
    if (result != 0)
        result = riff->WriteSubChunk(kSoundGroupDataID, count, sizeof(count)) != 0 ? 1 : 0;
    mInfo.marker = kGroupInfoMarker;
    mInfo.dataSize = DataSizeOfSubGroups();
    if (result != 0)
        result = riff->WriteSubChunk(kSoundGroupInfoID, &mInfo, sizeof(mInfo)) != 0 ? 1 : 0;
    for (int i = 0; i < mItems.NumNodes() && result != 0; ++i)
        result = static_cast<CAudioAtom*>(mItems.FastIndex(i))->Save(riff, flags);
    Unlock();

    if (PostSave(riff) == 0)
        result = 0;
    return result;
}

DWORD CSoundGroup::SaveSize(int flags)
{
    Lock();
    DWORD size = kAtomChunkSize + 4;
    for (int i = 0; i < mItems.NumNodes(); ++i)
        size += static_cast<CAudioAtom*>(mItems.FastIndex(i))->SaveSize(flags);
    Unlock();
    return size;
}

// ---- loading ----

int CSoundGroup::PreLoad(CRIFF* riff)
{
    return riff != nullptr ? riff->Descend() : 0;
}

int CSoundGroup::PostLoad(CRIFF* riff)
{
    if (riff == nullptr || riff->Ascend() == 0)
        return 0;
    SetLastError(0);
    // The group may be the last chunk of its level: that end is no failure.
    if (riff->SeekToNextChunk() != 0)
        return 1;
    const DWORD error = GetLastError();
    return (error == RIFF_ERROR_READ || error == RIFF_ERROR_NO_CHUNK) ? 0 : 1;
}

int CSoundGroup::Load(CRIFF* riff, int a, int b, int c, int d, int e, TScanCallback callback, void* user)
{
    if (riff == nullptr)
        return 0;
    _subChunk list;
    riff->GetCurrentChunkInfo(nullptr, &list);
    if (list.chunkID != FOURCC_LIST)
    {
        SetLastError(RIFF_ERROR_LIST_HEADER);
        return 0;
    }
    // A list that claims more bytes than the stream holds is a cut-off file.
    CRefObj* stream = riff->GetRefObj();
    if (stream != nullptr &&
        riff->GetCurrentSubChunkOffset() + 8 + static_cast<std::int64_t>(list.chunkSize) > stream->Size())
    {
        SetLastError(RIFF_ERROR_READ);
        return 0;
    }
    if (PreLoad(riff) == 0)
        return 0;
    const int depth = riff->LevelsDown();
    auto fail = [&](DWORD error) {
        while (riff->LevelsDown() >= depth && riff->Ascend() != 0)
        {
        }
        SetLastError(error);
        return 0;
    };

    if (riff->SeekToChunk(kAtomChunkID, 0, 1) == 0 || CAudioAtom::Load(riff, a, b, c, d, e, callback, user) == 0)
        return fail(RIFF_ERROR_NO_CHUNK);

    BYTE countBytes[4];
    if (riff->SeekToChunk(kSoundGroupDataID, 0, 1) == 0 || !ReadFixedChunk(riff, countBytes, sizeof(countBytes)))
        return fail(RIFF_ERROR_NO_CHUNK);
    const std::int32_t count = ReadI32(countBytes);
    mLastSavedNumAtoms = count;
    bool more = riff->SeekToNextChunk() != 0;

    _subChunk current;
    riff->GetCurrentChunkInfo(nullptr, &current);
    if (more && current.chunkID == kSoundGroupInfoID)
    {
        if (!ReadFixedChunk(riff, &mInfo, sizeof(mInfo)))
            return fail(RIFF_ERROR_READ);
        mInfo.comments[sizeof(mInfo.comments) - 1] = 0;
        mInfo.creationTime[sizeof(mInfo.creationTime) - 1] = 0;
        if (mInfo.marker == kGroupInfoOldMarker)
        {
            mInfo.showMixInfo = 0;
        }
        else if (mInfo.marker == kGroupInfoMarker)
        {
            mInfo.dataSize = 0.0;
        }
        else
        {
            mInfo.dataSize = 0.0;
            mInfo.showMixInfo = 0;
        }
        more = riff->SeekToNextChunk() != 0;
    }

    // Items come from list chunks; other chunks (sounds stored as a bare
    // "atom") and lists of unknown form are passed over. Whatever an item's
    // Load leaves behind, the walk goes on after that item's list.
    int loaded = 0;
    while (more && loaded < count)
    {
        riff->GetCurrentChunkInfo(nullptr, &current);
        const std::int64_t at = riff->GetCurrentSubChunkOffset();
        if (current.chunkID == FOURCC_LIST)
        {
            if (riff->Descend() == 0)
                return fail(GetLastError() != 0 ? GetLastError() : RIFF_ERROR_LIST_HEADER);
            _chunkInfo master;
            riff->GetCurrentChunkInfo(&master, nullptr);
            riff->Ascend();
            SetLastError(0);
            const int taken = LoadSubAtom(riff, master.formType, a, b, c, d, e, callback, user);
            const DWORD error = GetLastError();
            while (riff->LevelsDown() > depth && riff->Ascend() != 0)
            {
            }
            if (riff->LevelsDown() != depth || riff->SeekToChunkAtOffset(at) == 0)
                return fail(RIFF_ERROR_READ);
            if (taken != 0)
            {
                ++loaded;
                if (error == kGroupLoadStopReopen || error == kGroupLoadStopCancel)
                    break;
            }
        }
        SetLastError(0);
        more = riff->SeekToNextChunk() != 0;
        if (!more)
        {
            const DWORD error = GetLastError();
            if (error == RIFF_ERROR_READ || error == RIFF_ERROR_NO_CHUNK)
                return fail(error);
        }
    }
    return PostLoad(riff);
}

int CSoundGroup::LoadSubAtom(CRIFF* riff, DWORD formType, int a, int b, int c, int d, int e,
                             TScanCallback callback, void* user)
{
    CAudioAtom* item = nullptr;
    if (formType == kSoundChunkFormType)
        item = new (std::nothrow) CPCMSound();
    else if (formType == kSoundGroupFormType)
        item = new (std::nothrow) CSoundGroup();
    else
        return 0;
    if (item == nullptr)
    {
        // Pass over the list so that loading goes on with the next one.
        riff->SeekToNextChunk();
        return 1;
    }
    if (item->Load(riff, a, b, c, d, e, callback, user) != 0)
    {
        item->Add(this, item->AbsoluteOffset() - AbsoluteOffset());
        item->DecReference();
    }
    else
    {
        delete item;
    }
    return 1;
}

double CSoundGroup::GetSavedSize(CRIFF* riff)
{
    if (riff == nullptr || riff->GetRefObj() == nullptr)
        return 0.0;
    CRefObj* stream = riff->GetRefObj();
    const std::int64_t remembered = stream->Tell();
    double size = 0.0;
    if (riff->Descend() != 0)
    {
        TSoundGroupInfo info;
        if (riff->SeekToChunk(kSoundGroupInfoID, 0, 0) != 0 && ReadFixedChunk(riff, &info, sizeof(info)) &&
            info.marker == kGroupInfoOldMarker)
            size = info.dataSize;
        riff->Ascend();
    }
    stream->Seek(remembered, 0);
    return size;
}
