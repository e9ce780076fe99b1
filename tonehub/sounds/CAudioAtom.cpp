#include "tonehub/sounds/CAudioAtom.h"

#include "fileutil/CRIFF.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/SoundMixerLinks.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr DWORD kSmapID = MakeChunkID('s', 'm', 'a', 'p');
constexpr DWORD kAtomID = MakeChunkID('a', 't', 'o', 'm');
constexpr DWORD kOldMarkerStart = 0x12345678;
constexpr DWORD kOldMarkerStartAndFlags = 0x12345679;

std::int32_t getI32(const BYTE* p)
{
    return static_cast<std::int32_t>(static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
                                     (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24));
}

double getDouble(const BYTE* p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

void putI32(BYTE* p, std::int32_t v)
{
    const auto u = static_cast<DWORD>(v);
    p[0] = static_cast<BYTE>(u);
    p[1] = static_cast<BYTE>(u >> 8);
    p[2] = static_cast<BYTE>(u >> 16);
    p[3] = static_cast<BYTE>(u >> 24);
}

void putDouble(BYTE* p, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<BYTE>(bits >> (8 * i));
}

// Truncation toward zero into the stored 32-bit field, saturating.
std::int32_t truncToI32(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return static_cast<std::int32_t>(-2147483647 - 1);
    return static_cast<std::int32_t>(v);
}
}

CAudioAtom::CAudioAtom() = default;

CAudioAtom::CAudioAtom(const CAudioAtom& other)
    : mLoopStart(other.mLoopStart),
      mLoopEnd(other.mLoopEnd),
      mMediaLength(other.mMediaLength),
      mTrackID(other.mTrackID),
      mChunkFlags(other.mChunkFlags & kChunkFlagMuted),
      mName(other.mName),
      mAbsoluteOffset(other.mAbsoluteOffset),
      mLastRateLength(other.mLastRateLength),
      mVirtualDataStart(other.mVirtualDataStart)
{
}

CAudioAtom::CAudioAtom(CAudioAtom& other, double, double) : CAudioAtom(static_cast<const CAudioAtom&>(other))
{
}

CAudioAtom& CAudioAtom::operator=(const CAudioAtom& other)
{
    if (this == &other)
        return *this;
    // Member-wise, as the exported interface promises; the lock stays this item's own.
    mLoopStart = other.mLoopStart;
    mLoopEnd = other.mLoopEnd;
    mMediaLength = other.mMediaLength;
    mTrackID = other.mTrackID;
    mReferences = other.mReferences;
    mLevelsDeep = other.mLevelsDeep;
    mMixerFlags = other.mMixerFlags;
    mChunkFlags = other.mChunkFlags;
    mPlaying = other.mPlaying;
    mPlayOnceMode = other.mPlayOnceMode;
    mName = other.mName;
    mParent = other.mParent;
    mAbsoluteOffset = other.mAbsoluteOffset;
    LengthInputsChanged();
    mPrivateData = other.mPrivateData;
    mLastRateLength = other.mLastRateLength;
    mVirtualDataStart = other.mVirtualDataStart;
    mSoundSource = other.mSoundSource;
    return *this;
}

CAudioAtom* CAudioAtom::Copy(double from, double to)
{
    return new (std::nothrow) CAudioAtom(*this, from, to);
}

CAudioAtom* CAudioAtom::Copy()
{
    return new (std::nothrow) CAudioAtom(*this);
}

CAudioAtom::~CAudioAtom()
{
    if (mParent != nullptr)
    {
        SetMixerFlag(kMixerFlagMembership);
        mParent->RemoveSubAtom(this, 1, 1);
    }
}

int CAudioAtom::Type()
{
    return kAtomTypeAtom;
}

LONG CAudioAtom::DecReference()
{
    return --mReferences;
}

void CAudioAtom::NotifyAtom(TSoundStateCode, LONG)
{
}

int CAudioAtom::Load(CRIFF* riff, int, int, int, int, int, TScanCallback, void*)
{
    if (riff == nullptr)
        return 0;
    _chunkInfo master;
    _subChunk current;
    riff->GetCurrentChunkInfo(&master, &current);

    int result = 1;
    if (current.chunkSize == kAtomChunkOldSize)
    {
        BYTE record[kAtomChunkOldSize] = {};
        if (riff->ReadCurrentSubChunk(record, kAtomChunkOldSize) == static_cast<int>(kAtomChunkOldSize))
        {
            const auto marker = static_cast<DWORD>(getI32(record + 520));
            mVirtualDataStart = 0;
            mChunkFlags = 0;
            mAbsoluteOffset = getI32(record + 4);
            LengthInputsChanged();
            if (marker == kOldMarkerStart || marker == kOldMarkerStartAndFlags)
                mVirtualDataStart = getI32(record + 524);
            if (marker == kOldMarkerStartAndFlags)
                mChunkFlags = static_cast<DWORD>(getI32(record + 528));
            SetVirtualLength(getI32(record), 1, 1);
            std::memcpy(mName.name, record + 8, sizeof(mName.name));
            mName.name[sizeof(mName.name) - 1] = 0;
        }
        else
        {
            result = 0;
        }
    }
    else if (current.chunkSize >= kAtomChunkSize)
    {
        BYTE record[kAtomChunkSize] = {};
        if (riff->ReadCurrentSubChunk(record, kAtomChunkSize) == static_cast<int>(kAtomChunkSize))
        {
            mVirtualDataStart = getI32(record + 544);
            mChunkFlags = static_cast<DWORD>(getI32(record + 548));
            mAbsoluteOffset = getI32(record + 12);
            LengthInputsChanged();
            SetVirtualLength(getI32(record + 8), 1, 1);
            std::memcpy(mName.name, record + 16, sizeof(mName.name));
            mName.name[sizeof(mName.name) - 1] = 0;
            SetLoopStart(getDouble(record + 528));
            SetLoopEnd(getDouble(record + 536));
        }
        else
        {
            result = 0;
        }
    }
    else
    {
        // Never written by the system: refused, the fields stay as they were.
        result = 0;
    }
    riff->SeekToNextChunk();

    riff->GetCurrentChunkInfo(&master, &current);
    if (current.chunkID == kSmapID)
        riff->SeekToNextChunk();
    return result;
}

int CAudioAtom::Save(CRIFF* riff, int)
{
    if (riff == nullptr)
        return 0;
    BYTE record[kAtomChunkSize] = {};
    putDouble(record, 1.0);
    putI32(record + 8, truncToI32(Length(0, 0.0, 0)));
    putI32(record + 12, truncToI32(AbsoluteOffset()));
    std::memcpy(record + 16, mName.name, sizeof(mName.name));
    putDouble(record + 528, GetLoopStart());
    putDouble(record + 536, GetLoopEnd());
    putI32(record + 544, mVirtualDataStart);
    putI32(record + 548, static_cast<std::int32_t>(mChunkFlags));
    return riff->WriteSubChunk(kAtomID, record, kAtomChunkSize) != 0 ? 1 : 0;
}

DWORD CAudioAtom::SaveSize(int)
{
    return kAtomChunkSize;
}

int CAudioAtom::PreSave(CRIFF*)
{
    return 0;
}

int CAudioAtom::PostSave(CRIFF*)
{
    return 0;
}

int CAudioAtom::PreLoad(CRIFF*)
{
    return 0;
}

int CAudioAtom::PostLoad(CRIFF*)
{
    return 0;
}

int CAudioAtom::Play(LONG)
{
    return 0;
}

LONG CAudioAtom::CurrentPlayOffset()
{
    return 0;
}

int CAudioAtom::Playing()
{
    return mPlaying;
}

int CAudioAtom::Stop()
{
    return 0;
}

void CAudioAtom::NotifyOfNewPosition()
{
}

void CAudioAtom::NotifyOfNewLength()
{
    LengthInputsChanged();
    SetMixerFlag(kMixerFlagLength);
    if (mParent != nullptr)
        mParent->NotifyOfNewChildLength(this);
}

void CAudioAtom::NotifyOfNewChildLength(CAudioAtom*)
{
}

void CAudioAtom::Mute(int on)
{
    if (on != 0)
        mChunkFlags |= kChunkFlagMuted;
    else
        mChunkFlags &= ~kChunkFlagMuted;
    NotifyAtom(on != 0 ? kSoundStateMuted : kSoundStateUnmuted, 0);
}

void CAudioAtom::SetPlayMode(int mode, LONG value)
{
    mPlaying = mode;
    NotifyAtom(mode != 0 ? kSoundStatePlaying : kSoundStateEnded, value);
}

void CAudioAtom::SetVirtualTimeStart(double, int, int)
{
}

double CAudioAtom::GetVirtualTimeStart()
{
    return 0.0;
}

double CAudioAtom::Length(int, double, int)
{
    return 0.0;
}

void CAudioAtom::SetVirtualLength(double, int, int)
{
    NotifyOfNewLength();
}

void CAudioAtom::Scale(double factor)
{
    const double length = static_cast<double>(truncToI32(Length(0, 0.0, 0) * factor));
    SetVirtualLength(length, 1, 1);
    if (mParent != nullptr)
        mParent->Resize(this);
}

void CAudioAtom::SetLoopStart(double start)
{
    mLoopStart = start;
}

double CAudioAtom::GetLoopStart()
{
    return mLoopStart;
}

void CAudioAtom::SetLoopEnd(double end)
{
    mLoopEnd = end;
}

double CAudioAtom::GetLoopEnd()
{
    return mLoopEnd;
}

void CAudioAtom::SetMediaLength(double length)
{
    mMediaLength = length;
}

double CAudioAtom::GetMediaLength()
{
    return mMediaLength;
}

bool CAudioAtom::GetObeyTempoMap()
{
    return false;
}

void CAudioAtom::NotifyOfMemberChange()
{
}

CAudioAtom* CAudioAtom::Add(CAudioAtom* group, double offset)
{
    if (group == nullptr)
        return nullptr;
    CAudioAtom* result = group->AddSubAtom(this, offset, 1, 1);
    SetMixerFlag(kMixerFlagMembership);
    return result;
}

CAudioAtom* CAudioAtom::Move(double offset)
{
    SetMixerFlag(kMixerFlagMembership);
    // Callers move only items that sit in a group.
    return mParent != nullptr ? mParent->MoveSubAtom(this, offset, 1, 1) : nullptr;
}

CAudioAtom* CAudioAtom::Remove()
{
    if (Playing() != 0)
        Stop();
    SetMixerFlag(kMixerFlagMembership);
    if (mParent != nullptr)
        mParent->RemoveSubAtom(this, 1, 1);
    return nullptr;
}

double CAudioAtom::AbsoluteOffset()
{
    return mAbsoluteOffset;
}

CAudioAtom* CAudioAtom::AddSubAtom(CAudioAtom* child, double, int, int)
{
    if (child != nullptr)
        child->mLevelsDeep = mLevelsDeep + 1;
    return this;
}

CAudioAtom* CAudioAtom::RemoveSubAtom(CAudioAtom* child, int, int)
{
    if (child != nullptr)
        child->mLevelsDeep = 0;
    return this;
}

CAudioAtom* CAudioAtom::MoveSubAtom(CAudioAtom*, double, int, int)
{
    return this;
}

CAudioAtom* CAudioAtom::Resize(CAudioAtom* child)
{
    return child;
}

void CAudioAtom::SetPlayOnceMode(int mode)
{
    mPlayOnceMode = mode;
}

int CAudioAtom::GetPlayOnceMode()
{
    return mPlayOnceMode;
}

int CAudioAtom::FinishedWithPlayOnce()
{
    return 1;
}

void CAudioAtom::SetEnvelopeStart(float, int, int)
{
}

float CAudioAtom::GetEnvelopeStart()
{
    return 0.0f;
}

void CAudioAtom::SetEnvelopeEnd(float, int)
{
}

float CAudioAtom::GetEnvelopeEnd()
{
    return 0.0f;
}

void CAudioAtom::ResetEnvelopes()
{
}

void CAudioAtom::SetLock(int on)
{
    if (on != 0)
        mChunkFlags |= kChunkFlagLocked;
    else
        mChunkFlags &= ~kChunkFlagLocked;
    NotifyAtom(on != 0 ? kSoundStateLocked : kSoundStateUnlocked, 0);
}

void CAudioAtom::SetTrackID(int id)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr)
        mixer->Lock();
    mTrackID = id;
    if (mixer != nullptr)
        mixer->Unlock();
}

int CAudioAtom::GetTrackNumber()
{
    const SoundMixerLinks& links = GetSoundMixerLinks();
    if (links.trackNumberByID == nullptr)
        return -1;
    return links.trackNumberByID(mTrackID);
}

void CAudioAtom::SetAbsoluteOffset(double offset)
{
    const double value = (offset >= 0.0) ? offset : 0.0;
    if (value != mAbsoluteOffset)
        LengthInputsChanged();
    mAbsoluteOffset = value;
}

namespace
{
std::atomic<std::uint32_t>& lengthRevision()
{
    static std::atomic<std::uint32_t> revision{1};
    return revision;
}
} // namespace

std::uint32_t CAudioAtom::LengthRevision()
{
    return lengthRevision().load(std::memory_order_acquire);
}

void CAudioAtom::LengthInputsChanged()
{
    lengthRevision().fetch_add(1, std::memory_order_acq_rel);
}

LONG CAudioAtom::OffsetInParent()
{
    double offset = AbsoluteOffset();
    if (mParent != nullptr)
        offset -= mParent->AbsoluteOffset();
    return truncToI32(offset);
}

void CAudioAtom::SetAtomName(const char* name)
{
    if (name == nullptr)
    {
        mName.name[0] = 0;
        return;
    }
    const size_t length = strnlen(name, sizeof(mName.name) - 1);
    std::memcpy(mName.name, name, length);
    mName.name[length] = 0;
}

void CAudioAtom::GetNestedName(char* out, LONG maxLen, int levels)
{
    if (out == nullptr)
        return;
    out[0] = 0;
    constexpr int kMaxAncestors = 10;
    CAudioAtom* ancestors[kMaxAncestors];
    int count = 0;
    const int wanted = levels < kMaxAncestors ? levels : kMaxAncestors;
    for (CAudioAtom* p = mParent; p != nullptr && count < wanted; p = p->mParent)
        ancestors[count++] = p;

    static const char kSeparator[] = " : ";
    LONG used = 0;
    size_t length = 0;
    for (int i = count - 1; i >= 0; --i)
    {
        const char* name = ancestors[i]->mName.name;
        const size_t nameLength = strnlen(name, sizeof(ancestors[i]->mName.name));
        used += static_cast<LONG>(nameLength);
        if (used > maxLen)
            return;
        std::memcpy(out + length, name, nameLength);
        length += nameLength;
        out[length] = 0;
        used += 3;
        if (used > maxLen)
            return;
        std::memcpy(out + length, kSeparator, 3);
        length += 3;
        out[length] = 0;
    }
    const size_t ownLength = strnlen(mName.name, sizeof(mName.name));
    if (used + static_cast<LONG>(ownLength) <= maxLen)
    {
        std::memcpy(out + length, mName.name, ownLength);
        out[length + ownLength] = 0;
    }
}

void DeleteAtom(CAudioAtom** item)
{
    if (item == nullptr || *item == nullptr || (*item)->References() == 0)
        return;
    CAudioAtom* atom = *item;
    if (atom->DecReference() != 0)
        return;
    if (atom->Parent() != nullptr)
        atom->Remove();
    delete atom;
    *item = nullptr;
}
