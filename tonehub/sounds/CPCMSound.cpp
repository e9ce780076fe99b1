#include "tonehub/sounds/CPCMSound.h"

#include "CPCMSoundRecording.h"
#include "fileutil/CFileObj.h"
#include "fileutil/CRIFF.h"
#include "fileutil/Log.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CACMBuffer.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/CPCMBuffer.h"
#include "tonehub/sounds/CSoundLoaded.h"
#include "tonehub/sounds/IBeatMap.h"
#include "tonehub/sounds/IClipAudioBuffer.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

DWORD CPCMSound::mNextWarpMarkerID = 1;

void FreeRecordingState(CPCMSound::RecordingState*& state)
{
    if (state == nullptr)
        return;
    delete state->writer;
    if (state->external != nullptr)
        DeleteRefObject(&state->external);
    delete state;
    state = nullptr;
}

void CPCMSound::InitFields()
{
    mMusicalScale = palScaleChromatic;
    mQuickFadeIn = false;
    mQuickFadeOut = false;
    SetLastError(0);
}

CPCMSound::CPCMSound()
{
    InitFields();
    AddTheSound(this);
}

CPCMSound::CPCMSound(const char* path, int quick)
{
    InitFields();
    auto* file = new (std::nothrow) CFileObj();
    if (file == nullptr || file->Open(path, 0, 0) == 0)
    {
        if (file != nullptr)
            DeleteRefObject(&file);
        SetLastError(SND_ERR_FILE_NOT_OPEN);
        return;
    }
    const int full = quick == 0 ? 1 : 0;
    if (InitialLoad(file, 2000, full, full, full, full, 1, nullptr, nullptr, 0, 0, 0) != 0)
        AddTheSound(this);
    else
        SetLastError(SND_ERR_LOAD_FAILED);
    DeleteRefObject(&file);
    SleepAfterConstruction();
}

CPCMSound::CPCMSound(const CPCMSound& source) : CAudioAtom(source)
{
    InitFields();
    if (CopyData(const_cast<CPCMSound*>(&source), 0.0) != 0)
        AddTheSound(this);
    SleepAfterConstruction();
}

CPCMSound::CPCMSound(CPCMSound& source, double from, double to) : CAudioAtom(source, from, to)
{
    InitFields();
    const double length = to == 2147483647.0 ? 0.0 : to - from;
    mVirtualLength = length;
    LengthInputsChanged();
    mNotedLength = length;
    if (CopyData(&source, source.GetVirtualTimeStart() + from) != 0)
        AddTheSound(this);
    SleepAfterConstruction();
}

void CPCMSound::SleepAfterConstruction()
{
    Sleep(false);
}

CPCMSound::~CPCMSound()
{
    Unload();
}

CAudioAtom* CPCMSound::Copy(double from, double to)
{
    if (!IsValid())
        return nullptr;
    SetLastError(0);
    auto* copy = new (std::nothrow) CPCMSound(*this, from, to);
    if (copy == nullptr)
        return nullptr;
    if (GetLastError() != 0 || !copy->IsValid())
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

CAudioAtom* CPCMSound::Copy()
{
    if (!IsValid())
        return nullptr;
    SetLastError(0);
    auto* copy = new (std::nothrow) CPCMSound(*this);
    if (copy == nullptr)
        return nullptr;
    if (GetLastError() != 0 || !copy->IsValid())
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

int CPCMSound::Type()
{
    return kAtomTypePCMSound;
}

int CPCMSound::PreLoad(CRIFF* riff)
{
    return riff != nullptr ? riff->Descend() : 0;
}

int CPCMSound::PostLoad(CRIFF* riff)
{
    if (riff == nullptr)
        return 0;
    const int result = riff->Ascend();
    riff->SeekToNextChunk();
    return result;
}

int CPCMSound::Stop()
{
    Lock();
    if (Playing() != 0)
        SetMixerFlag(kMixerFlagStopRequested);
    Unlock();
    return 1;
}

void CPCMSound::SetPlayMode(int mode, LONG value)
{
    CAudioAtom::SetPlayMode(mode, value);
    if (mode == 0)
        Sleep(false);
}

bool CPCMSound::GetObeyTempoMap()
{
    return mObeyTempoMap;
}

CAudioAtom* CPCMSound::Add(CAudioAtom* group, double offset)
{
    CAudioAtom* result = CAudioAtom::Add(group, offset);
    RecalculateRateChangeList();
    return result;
}

CAudioAtom* CPCMSound::Move(double offset)
{
    CAudioAtom* result = CAudioAtom::Move(offset);
    RecalculateRateChangeList();
    return result;
}

CAudioAtom* CPCMSound::Resize(CAudioAtom* child)
{
    RecalculateRateChangeList();
    return child;
}

IClipAudioBuffer* CPCMSound::GetClipBuffer() const
{
    return mBuffer != nullptr ? mBuffer->GetAudioBuffer() : nullptr;
}

bool CPCMSound::IsValid() const
{
    return mBuffer != nullptr && mBuffer->GetAudioBuffer() != nullptr;
}

void CPCMSound::SetEnvelopeStart(float start, int setEnd, int flag)
{
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->SetEnvelopeStart(start, setEnd, flag);
}

float CPCMSound::GetEnvelopeStart()
{
    IClipAudioBuffer* clip = GetClipBuffer();
    return clip != nullptr ? clip->GetEnvelopeStart() : 0.0f;
}

void CPCMSound::SetEnvelopeEnd(float end, int flag)
{
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->SetEnvelopeEnd(end, flag);
}

float CPCMSound::GetEnvelopeEnd()
{
    IClipAudioBuffer* clip = GetClipBuffer();
    return clip != nullptr ? clip->GetEnvelopeEnd() : 0.0f;
}

void CPCMSound::ResetEnvelopes()
{
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->ResetEnvelopes();
}

int CPCMSound::CopyData(CPCMSound* source, double start)
{
    mFileFormat = nullptr;
    mFile = nullptr;
    mDecoder = nullptr;
    mBuffer = nullptr;
    mRecording = nullptr;
    mRecordingArmed = 0;
    if (source == nullptr || source->mBuffer == nullptr || source->GetClipBuffer() == nullptr)
        return 0;

    if (source->mMusicInfo != nullptr)
    {
        mMusicInfo = new (std::nothrow) TMusicInfo(*source->mMusicInfo);
    }
    mFileTempo = source->mFileTempo;
    mOneShot = source->mOneShot;
    mFileHasRootNote = source->mFileHasRootNote;
    mNumBeats = source->mNumBeats;
    mFileRootNote = source->mFileRootNote;
    mMeterNumerator = source->mMeterNumerator;
    mMeterDenominator = source->mMeterDenominator;
    mObeyTempoMap = source->mObeyTempoMap;
    mObeyKeyMap = source->mObeyKeyMap;
    mForceTempo = source->mForceTempo;
    mForcedTempo = source->mForcedTempo;
    LengthInputsChanged();
    mForceKey = source->mForceKey;
    mForcedKey = source->mForcedKey;
    mIsMajor = source->mIsMajor;
    mVirtualTimeStart = 0.0;

    mBuffer = source->mBuffer->Copy();
    if (mBuffer == nullptr)
    {
        Log("ERROR:  CopyData() source buffer copy invalid.");
        return 0;
    }
    if (mBuffer->GetAudioBuffer() == nullptr)
    {
        Log("ERROR:  CopyData() source AUDIO buffer copy NULL.");
        delete mBuffer;
        mBuffer = nullptr;
        return 0;
    }
    mBuffer->SetParentPCMSound(this);

    auto fail = [this]() {
        delete mDecoder;
        mDecoder = nullptr;
        delete mBuffer;
        mBuffer = nullptr;
        return 0;
    };
    if (source->mDecoder != nullptr)
    {
        mDecoder = source->mDecoder->Copy();
        if (mDecoder == nullptr)
            return fail();
        if (auto* decoded = dynamic_cast<CACMBuffer*>(mBuffer))
            decoded->SetACMObject(mDecoder);
        if (mBuffer->IsLoadedOnce() == 0 && mDecoder->EnableStream(1) == 0)
        {
            SetLastError(SND_ERR_DECODER_STREAM);
            return fail();
        }
    }

    if (source->mFile != nullptr)
    {
        if (mBuffer->IsLoadedOnce() != 0)
        {
            mFile = source->mFile;
            mFile->AddReference();
        }
        else
        {
            mFile = source->mFile->Copy();
        }
    }
    if (mFile == nullptr)
        return fail();
    mFile->SetDataMode(1);
    mBuffer->SetRefObj(mFile);

    if (source->mFileFormat != nullptr)
    {
        const size_t bytes = sizeof(WAVEFORMATEX) + source->mFileFormat->cbSize;
        mFileFormat = static_cast<tWAVEFORMATEX*>(std::malloc(bytes));
        if (mFileFormat != nullptr)
            std::memcpy(mFileFormat, source->mFileFormat, bytes);
    }

    const double loopLength = source->GetAdjustedLoopLength();
    if (start != 0.0)
    {
        SetVirtualTimeStart(start, 1, 1);
        if (start > loopLength && loopLength > 0.0)
        {
            const double wrap = -(std::trunc(start / loopLength) * loopLength);
            if (wrap != 0.0)
            {
                if (IClipAudioBuffer* clip = GetClipBuffer())
                    clip->OffsetEnvelopes(wrap);
                SetVirtualTimeStart(start + wrap, 1, 1);
            }
        }
    }
    else
    {
        mVirtualTimeStart = source->GetVirtualTimeStart();
    }
    SetVirtualLength(mVirtualLength != 0.0 ? mVirtualLength : source->mVirtualLength, 1, 1);
    SetMediaLength(source->GetMediaLength());

    if (source->mPeaks != nullptr)
    {
        mPeaks = new (std::nothrow) NewPeaks(*source->mPeaks);
        if (mPeaks != nullptr)
            mPeaks->SetPCMSound(this);
    }
    if (source->mBeatMap != nullptr)
        mBeatMap = source->mBeatMap->Copy();

    mAutoTrimStart = source->mAutoTrimStart;
    mAutoTrimEnd = source->mAutoTrimEnd;
    mTotalSilence = source->mTotalSilence;
    mPartialSong = source->mPartialSong;
    mChoke = source->mChoke;
    mCorrectRateAdjust = source->mCorrectRateAdjust;

    IClipAudioBuffer* from = source->GetClipBuffer();
    IClipAudioBuffer* to = GetClipBuffer();
    to->SetRate(from->GetRate());
    to->SetRatePitchCorrect(from->GetRatePitchCorrect());
    to->SetPitchShift(from->GetPitchShift());
    to->SetPreserveFormants(from->GetPreserveFormants());
    if (from->IsNoiseReductionOn())
    {
        to->TurnOnNoiseReduction();
        to->CopyNoisePrint(from);
        to->SetNoiseReductionAmount(from->GetNoiseReductionAmount());
    }
    to->SetNormalizeVolume(from->GetNormalizeVolume());
    to->SetChannelFlags(from->GetChannelFlags());
    mQuickFadeIn = source->mQuickFadeIn;
    mQuickFadeOut = source->mQuickFadeOut;
    to->SetMicroFadeIn(mQuickFadeIn);
    to->SetMicroFadeOut(mQuickFadeOut);

    mUseWarpMarkers = source->mUseWarpMarkers;
    source->Lock();
    const int count = source->mMarkersByOriginal.NumNodes();
    for (int i = 0; i < count; ++i)
    {
        auto* marker = static_cast<WarpMarker*>(source->mMarkersByOriginal.Index(i));
        if (marker != nullptr && marker->originalTime > 0.0)
        {
            const double original = marker->originalTime;
            const double warped = marker->warpedTime;
            source->Unlock();
            AddWarpMarker(original, warped, 0);
            source->Lock();
        }
    }
    source->Unlock();

    if (source->mDoNotCopyPitchEditing)
        source->mDoNotCopyPitchEditing = false;
    return 1;
}

void CPCMSound::FreeChangeLists()
{
    for (int i = 0; i < mRateChanges.NumNodes(); ++i)
        delete static_cast<RateChangeEntry*>(mRateChanges.Index(i));
    mRateChanges.RemoveAll();
    for (int i = 0; i < mPitchChanges.NumNodes(); ++i)
        delete static_cast<PitchChangeEntry*>(mPitchChanges.Index(i));
    mPitchChanges.RemoveAll();
}

void CPCMSound::Unload()
{
    RemoveTheSound(this);
    delete mBuffer;
    mBuffer = nullptr;
    if (mFile != nullptr)
        DeleteRefObject(&mFile);
    mFile = nullptr;
    std::free(mFileFormat);
    mFileFormat = nullptr;
    FreeRecordingState(mRecording);
    delete mDecoder;
    mDecoder = nullptr;
    delete mPeaks;
    mPeaks = nullptr;
    delete mBeatMap;
    mBeatMap = nullptr;
    delete mMusicInfo;
    mMusicInfo = nullptr;
    Lock();
    FreeChangeLists();
    Unlock();
    RemoveAllMarkers(true);
}

void CPCMSound::ForceRecording(bool on)
{
    mRecordingArmed = on ? 1 : 0;
}

int CPCMSound::FindMissingFile(char*, char*)
{
    return 0;
}

void CPCMSound::ErrorLoadingFile(DWORD)
{
}

int CPCMSound::SetEffect(TEffectType, void*)
{
    return 0;
}

int CPCMSound::SetFormat(tWAVEFORMATEX*)
{
    return 0;
}

CAudioAtom* CPCMSound::AddSubAtom(CAudioAtom*, double)
{
    return nullptr;
}

CAudioAtom* CPCMSound::RemoveSubAtom(CAudioAtom*)
{
    return nullptr;
}

CAudioAtom* CPCMSound::MoveSubAtom(CAudioAtom*, double)
{
    return nullptr;
}

NewPeaks* CPCMSound::GetNewPeaks()
{
    return mPeaks;
}

int CPCMSound::IsTotalSilence()
{
    return mTotalSilence;
}

int CPCMSound::IsPartialSong()
{
    return mPartialSong;
}

void CPCMSound::SetAutoTrim(int on)
{
    mAutoTrim = on;
}

int CPCMSound::IsAutoTrim()
{
    return mAutoTrim;
}

bool CPCMSound::GetDoNotCopyMelodyneFlag()
{
    const bool was = mDoNotCopyPitchEditing;
    mDoNotCopyPitchEditing = false;
    return was;
}

void CPCMSound::GetMusicInfo(TMusicInfo& out)
{
    Lock();
    if (mMusicInfo != nullptr)
        out = *mMusicInfo;
    Unlock();
}

void CPCMSound::CopyBeatMap(IBeatMap* map)
{
    if (map == nullptr)
        return;
    delete mBeatMap;
    mBeatMap = map->Copy();
}

// Processing settings: the clip buffer's own.
LONG CPCMSound::GetChannelFlags()
{
    IClipAudioBuffer* clip = GetClipBuffer();
    return clip != nullptr ? clip->GetChannelFlags() : 0;
}

void CPCMSound::SetChannelFlags(LONG flags)
{
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->SetChannelFlags(flags);
}

void CPCMSound::TurnOnNoiseReduction()
{
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->TurnOnNoiseReduction();
}

void CPCMSound::TurnOffNoiseReduction()
{
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->TurnOffNoiseReduction();
}

bool CPCMSound::IsNoiseReductionOn()
{
    IClipAudioBuffer* clip = GetClipBuffer();
    return clip != nullptr && clip->IsNoiseReductionOn();
}

void CPCMSound::SetNoiseReductionAmount(double amount)
{
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->SetNoiseReductionAmount(amount);
}

double CPCMSound::GetNoiseReductionAmount()
{
    IClipAudioBuffer* clip = GetClipBuffer();
    return clip != nullptr ? clip->GetNoiseReductionAmount() : 0.0;
}

void CPCMSound::ResetNoiseReductionNoisePrint()
{
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->ResetNoiseReductionNoisePrint();
}

bool CPCMSound::IsVocalReducerOn()
{
    IClipAudioBuffer* clip = GetClipBuffer();
    return clip != nullptr && clip->IsVocalReducerOn();
}

void CPCMSound::SetVocalReducer(bool on)
{
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->SetVocalReducer(on);
}

void CPCMSound::SetNormalizeVolume(double factor)
{
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->SetNormalizeVolume(factor);
}

double CPCMSound::GetNormalizeVolume()
{
    IClipAudioBuffer* clip = GetClipBuffer();
    return clip != nullptr ? clip->GetNormalizeVolume() : 0.0;
}

void CPCMSound::SetQuickFadeIn(bool on)
{
    if (on == mQuickFadeIn)
        return;
    mQuickFadeIn = on;
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->SetMicroFadeIn(on);
}

void CPCMSound::SetQuickFadeOut(bool on)
{
    if (on == mQuickFadeOut)
        return;
    mQuickFadeOut = on;
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->SetMicroFadeOut(on);
}
