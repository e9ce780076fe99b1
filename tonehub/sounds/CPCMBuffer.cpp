#include "tonehub/sounds/CPCMBuffer.h"

#include "fileutil/CRefObj.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/AiffTools.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CShareData.h"
#include "tonehub/sounds/IClipAudioBuffer.h"
#include "utilities/CMyList.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>

namespace
{
DWORD truncToDword(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<DWORD>(v);
}

void debugOutput(const char* text)
{
    std::fputs(text, stderr);
}
}

CPCMBuffer::CPCMBuffer() = default;

CPCMBuffer::CPCMBuffer(const CPCMBuffer& source)
    : mFormat(source.mFormat),
      mParent(source.mParent),
      mBufferSize(source.mBufferSize),
      mFillPercent(source.mFillPercent),
      mRateRatio(source.mRateRatio),
      mRateStep(source.mRateStep),
      mInMemory(source.mInMemory),
      mInitialized(1),
      mVirtualStart(source.mVirtualStart),
      mBigEndian(source.mBigEndian),
      mSimpleSound(source.mSimpleSound)
{
    if (source.mInMemory != 0 && source.mShared != nullptr)
    {
        mShared = source.mShared;
        mShared->AddRef();
    }
    const int frames = mFormat.nBlockAlign > 0 ? static_cast<int>(mBufferSize / mFormat.nBlockAlign) : 0;
    const double span = source.mClip != nullptr ? source.mClip->GetEnvelopeEnd() : 0.0;
    mClip = NewClipAudioBuffer(frames, span, 1, mSimpleSound);
    if (mClip != nullptr && source.mClip != nullptr)
    {
        mClip->SetRate(source.mClip->GetRate());
        mClip->SetRatePitchCorrect(source.mClip->GetRatePitchCorrect());
        mClip->SetPitchShift(source.mClip->GetPitchShift());
        mClip->SetEnvelopeStart(source.mClip->GetEnvelopeStart(), 0, 0);
        mClip->SetEnvelopeEnd(source.mClip->GetEnvelopeEnd(), 0);
        mClip->CopyEnvelopes(source.mClip);
    }
}

CPCMBuffer::~CPCMBuffer()
{
    mTotalToRead = 0;
    mTotalRead = 0;
    mFramesHanded = 0;
    delete mClip;
    mClip = nullptr;
    DropSharedBlock();
    std::free(mReadBuffer);
    mReadBuffer = nullptr;
}

void CPCMBuffer::DropSharedBlock()
{
    if (mShared != nullptr)
        mShared->Release();
    mShared = nullptr;
}

CPCMBuffer* CPCMBuffer::Copy()
{
    return new (std::nothrow) CPCMBuffer(*this);
}

ACMObject* CPCMBuffer::GetACMObject()
{
    return nullptr;
}

void CPCMBuffer::SetAudioBuffer(IClipAudioBuffer* clip)
{
    mClip = clip;
}

double CPCMBuffer::MixerRate()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr && mixer->GetFormat().nSamplesPerSec > 0)
        return mixer->GetFormat().nSamplesPerSec;
    return 44100.0;
}

double CPCMBuffer::TempoScaled(double duration) const
{
    if (mParent == nullptr)
        return duration;
    if (mParent->GetObeyTempoMap())
    {
        const double tempo = mParent->GetSoundTempo(true, false);
        if (tempo > 0.0)
            return duration * 120.0 / tempo;
    }
    const double rate = mParent->Rate();
    return rate != 0.0 ? duration / rate : duration;
}

int CPCMBuffer::Init(CRefObj* stream, DWORD bufferSize, int inMemory, int fillPercent)
{
    if (mParent == nullptr)
        return 0;
    mInMemory = inMemory;
    mStream = stream;
    mBufferSize = bufferSize;
    mFillPercent = static_cast<DWORD>(fillPercent);
    if (mFormat.nSamplesPerSec == 0 || mFormat.nBlockAlign == 0)
        return 0;
    mRateRatio = MixerRate() / mFormat.nSamplesPerSec;
    const double frames = std::trunc(bufferSize * mRateRatio / mFormat.nBlockAlign);
    if (!(frames >= 1.0) || frames > 2147483647.0)
        return 0;
    delete mClip;
    mClip = NewClipAudioBuffer(static_cast<int>(frames), 1000.0, 1, false);
    if (mClip == nullptr)
        return 0;
    mNewData = 0;
    mTotalRead = 0;
    mMsHanded = 0.0;
    mFramesHanded = 0;
    mPassStartTime = 0;
    mStartOffset = 0;
    mFinished = 0;
    mDataExhausted = 0;
    mInitialized = 1;
    return 1;
}

bool CPCMBuffer::EnsureReadBuffer(int wanted)
{
    if (wanted <= 0)
        return mReadBuffer != nullptr || wanted == 0;
    if (mReadBuffer != nullptr && mReadBufferCapacity >= wanted)
        return true;
    auto* fresh = static_cast<BYTE*>(std::malloc(static_cast<size_t>(wanted)));
    if (fresh == nullptr)
        return false;
    std::free(mReadBuffer);
    mReadBuffer = fresh;
    mReadBufferCapacity = wanted;
    return true;
}

void CPCMBuffer::SwapIfBigEndian(BYTE* data, int bytes) const
{
    if (!mBigEndian || bytes <= 0)
        return;
    const int width = mFormat.wBitsPerSample / 8;
    if (width > 0)
        AiffTools::SwapBuffer(data, bytes / width, width);
}

int CPCMBuffer::FillShareBuffer(int bytes)
{
    if (bytes <= 0)
        return 0;
    if (mShared != nullptr)
    {
        mInMemory = 1;
        return 1;
    }
    auto* block = new (std::nothrow) CShareData(static_cast<DWORD>(bytes));
    if (block == nullptr || block->Data() == nullptr || mStream == nullptr)
    {
        // Without the whole sound in memory the buffer keeps streaming.
        if (block != nullptr)
            block->Release();
        return 0;
    }
    mStream->SeekToData(0);
    int filled = 0;
    const int width = mFormat.wBitsPerSample / 8;
    while (filled < bytes)
    {
        const int got = mStream->Read(block->Data() + filled, bytes - filled);
        if (got <= 0)
            break;
        if (mBigEndian && width > 0)
        {
            // Convert whole samples; a split sample is converted with the next part.
            const int start = filled - filled % width;
            const int end = (filled + got) - (filled + got) % width;
            if (end > start)
                AiffTools::SwapBuffer(block->Data() + start, (end - start) / width, width);
        }
        filled += got;
    }
    if (filled < bytes)
        std::memset(block->Data() + filled, mFormat.wBitsPerSample == 8 ? 0x80 : 0, static_cast<size_t>(bytes - filled));
    mStream->SeekToData(0);
    mShared = block;
    mMemoryPosition = 0;
    mInMemory = 1;
    return 1;
}

void CPCMBuffer::SetRefObj(CRefObj* stream)
{
    mStream = stream;
}

int CPCMBuffer::Fill()
{
    if (mParent == nullptr || mClip == nullptr)
        return 0;
    if (mResetMark != 0)
    {
        mNewData = 0;
        mStartOffset = 0;
        mFinished = 0;
        mDataExhausted = 0;
        mResetMark = 0;
    }
    auto padWithSilence = [this] {
        const int writable = mClip->GetNumWritableSamples();
        if (writable > 0)
            mClip->AddSilence(writable);
        return 1;
    };
    if (mDataExhausted != 0)
        return padWithSilence();
    const int maximum = mClip->GetMaxBufferSamples();
    if (maximum <= 0)
        return 0;
    const int writable = mClip->GetNumWritableSamples();
    if (static_cast<std::int64_t>(writable) * 100 / maximum < static_cast<std::int64_t>(mFillPercent))
        return 0;
    const int n = mClip->GetNumWritableSamples(mFormat);
    if (n <= 0)
        return 0;
    if (mFinished != 0 || mTotalToRead == 0)
        return padWithSilence();
    if (mFramesHanded >= mTotalToRead)
        return padWithSilence();
    if (n * mRateRatio + mFramesHanded >= mTotalToRead)
    {
        const DWORD m = truncToDword((mTotalToRead - mFramesHanded) / mRateRatio);
        if (m == 0)
            padWithSilence();
        else
            FillData(m * mFormat.nBlockAlign);
    }
    else
    {
        FillData(static_cast<DWORD>(n) * mFormat.nBlockAlign);
    }
    return 1;
}

void CPCMBuffer::FillData(DWORD bytes)
{
    DWORD got = ReadData(bytes);
    mNewData += got;
    while (got < bytes)
    {
        const DWORD more = ReadData(bytes - got);
        if (more == 0)
            break;
        mNewData += more;
        got += more;
    }
    if (got != bytes || got == 0)
    {
        mDataExhausted = 1;
        debugOutput("Warning: File contains less data than expected!  Shortening file length.\n");
        mTotalToRead = mFramesHanded;
    }
}

DWORD CPCMBuffer::ReadData(DWORD bytes)
{
    if (mParent == nullptr || mClip == nullptr || mFormat.nBlockAlign == 0 || mFormat.nSamplesPerSec == 0)
        return 0;
    const double rate = mFormat.nSamplesPerSec;
    const DWORD block = mFormat.nBlockAlign;
    const double loopEnd = mParent->WarpTime(mParent->GetLoopEnd());
    const bool warping = mParent->GetUseWarpMarkers() && mParent->NumWarpMarkers() > 0;

    DWORD remaining = bytes;
    DWORD handed = 0;
    int idleWraps = 0;
    while (remaining > 0)
    {
        const double frames = static_cast<double>(remaining / block);
        double span = frames / rate * 1000.0;
        bool wrap = false;
        std::int64_t count = remaining;
        if (loopEnd < mPlayPosition + span)
        {
            span = loopEnd - mPlayPosition;
            count = static_cast<std::int64_t>(block) * static_cast<std::int64_t>(std::trunc(rate * span * 0.001));
            wrap = true;
        }
        else if (loopEnd == mPlayPosition + span)
        {
            wrap = true;
        }
        if (count < 0 || (count == 0 && !wrap))
            break;
        if (count > remaining)
            count = remaining;

        if (count > 0)
        {
            idleWraps = 0;
            int given = 0;
            BYTE* data = mInMemory != 0 ? ReadAudioDataFromMemory(static_cast<int>(count), given)
                                        : ReadAudioData(static_cast<int>(count), given);
            if (data == nullptr || given <= 0)
                break;
            given -= given % static_cast<int>(block);
            if (given <= 0)
                break;
            count = given;
            mClip->AddRawData(mFormat, reinterpret_cast<const char*>(data), static_cast<int>(count / block));

            const double readMs = static_cast<double>(count / block) / rate * 1000.0;
            if (warping)
            {
                CMyList markers;
                mParent->GetWarpMarkersInTimeRange(mPlayPosition, mPlayPosition + readMs, markers);
                const double internalRate = mClip->GetInternalFormat().nSamplesPerSec;
                for (int i = 0; i < markers.NumNodes(); ++i)
                {
                    auto* marker = static_cast<WarpMarker*>(markers.Index(i));
                    if (marker == nullptr || marker->rate == 0.0)
                        continue;
                    const double at = internalRate * (marker->originalTime - mPlayPosition + mMsHanded) * 0.001;
                    mClip->WarpEventPush(at > 0.0 ? static_cast<std::uint64_t>(at) : 0, 100.0 / marker->rate);
                }
            }
            mMsHanded += readMs;
            const DWORD mixerFrames = truncToDword(static_cast<double>(count) * mRateRatio / block);
            mFramesHanded += mixerFrames != 0 ? mixerFrames : 1;
            remaining -= static_cast<DWORD>(count);
            mPlayPosition += readMs;
            handed += static_cast<DWORD>(count);
        }
        else if (++idleWraps > 2)
        {
            // A loop of no length: nothing can be read.
            break;
        }

        if (wrap)
        {
            mPlayPosition = mParent->WarpTime(mParent->GetLoopStart());
            const DWORD b = truncToDword(mFormat.nAvgBytesPerSec * mPlayPosition * 0.001);
            SeekPlaybackPosition(b - b % block);
            if (warping)
            {
                double segmentStart = 0.0;
                const double warpRate = mParent->GetWarpRateAtSoundTime(mPlayPosition, segmentStart);
                if (segmentStart != mPlayPosition && warpRate != 0.0)
                {
                    const double at = mClip->GetInternalFormat().nSamplesPerSec * mMsHanded * 0.001;
                    mClip->WarpEventPush(at > 0.0 ? static_cast<std::uint64_t>(at) : 0, 100.0 / warpRate);
                }
            }
        }
    }
    return handed;
}

BYTE* CPCMBuffer::ReadAudioData(int wanted, int& given)
{
    given = 0;
    if (mStream == nullptr || !EnsureReadBuffer(wanted))
        return mReadBuffer;
    given = mStream->ReadData(mReadBuffer, wanted);
    if (given < 0)
        given = 0;
    SwapIfBigEndian(mReadBuffer, given);
    return mReadBuffer;
}

BYTE* CPCMBuffer::ReadAudioDataFromMemory(int wanted, int& given)
{
    given = 0;
    if (mShared == nullptr || mShared->Data() == nullptr || !EnsureReadBuffer(wanted))
        return mReadBuffer;
    const std::int64_t size = mShared->Size();
    std::int64_t left = size - mMemoryPosition;
    if (left < 0)
        left = 0;
    const int n = static_cast<int>(wanted < left ? wanted : left);
    if (n > 0)
        std::memcpy(mReadBuffer, mShared->Data() + mMemoryPosition, static_cast<size_t>(n));
    given = n;
    mMemoryPosition += n;
    return mReadBuffer;
}

void CPCMBuffer::LowActivityMode()
{
    mResetMark = 1;
}

void CPCMBuffer::PrepareStreamingBuffer()
{
    mNewData = 0;
    mStartOffset = 0;
    mFinished = 0;
    mDataExhausted = 0;
}

int CPCMBuffer::SetReadVariables(DWORD start, double length, DWORD, double from)
{
    if (mParent == nullptr || mFormat.nSamplesPerSec == 0 || mFormat.nBlockAlign == 0 ||
        mFormat.nAvgBytesPerSec == 0)
        return 0;
    mFinished = 0;
    mDataExhausted = 0;
    mTotalRead = 0;
    mMsHanded = 0.0;
    mFramesHanded = 0;
    mPassStartTime = truncToDword(from);
    mStartOffset = mVirtualStart + start;

    const double duration = TempoScaled(length - from);
    const double rate = mFormat.nSamplesPerSec;
    const double mixerRate = MixerRate();
    mRateRatio = mixerRate / rate;
    const auto gcd = std::gcd(mFormat.nSamplesPerSec, static_cast<DWORD>(mixerRate));
    mRateStep = gcd != 0 ? mFormat.nSamplesPerSec / gcd : 0;
    mTotalToRead = truncToDword(static_cast<double>(truncToDword(rate * duration * 0.001)) * mRateRatio);

    const double avg = mFormat.nAvgBytesPerSec;
    const double virtualStartTime = mVirtualStart / avg * 1000.0;
    double position = TempoScaled(mStartOffset / avg * 1000.0);
    double timeFactor = 1.0;
    if (GetCurrentMixer() != nullptr && mParent->GetObeyTempoMap())
    {
        const double tempo = mParent->GetSoundTempo(true, false);
        if (tempo > 0.0)
            timeFactor = 120.0 / tempo;
    }
    if (mClip != nullptr)
        mClip->InitializeTimeVariables(virtualStartTime + from, virtualStartTime,
                                       virtualStartTime + mParent->Length(0, 0.0, 0), timeFactor);

    const double loopStart = mParent->GetLoopStart();
    const double loopEnd = mParent->GetLoopEnd();
    if (position >= loopEnd && loopEnd > loopStart)
        position = loopStart + std::fmod(position - loopEnd, loopEnd - loopStart);

    mPlayPosition = position;
    if (mParent->GetUseWarpMarkers() && mParent->NumWarpMarkers() > 0)
    {
        mPlayPosition = mParent->WarpTime(position);
        double segmentStart = 0.0;
        const double warpRate = mParent->GetWarpRateAtSoundTime(mPlayPosition, segmentStart);
        if (segmentStart != mPlayPosition && mClip != nullptr && warpRate != 0.0)
            mClip->WarpEventPush(0, 100.0 / warpRate);
    }
    const DWORD b = truncToDword(avg * mPlayPosition * 0.001);
    if (SeekPlaybackPosition(b - b % mFormat.nBlockAlign) == 0)
        return 0;
    mNewData = 0;
    mReading = 1;
    return 1;
}

int CPCMBuffer::AdjustLength(double length)
{
    const double duration = TempoScaled(length - mPassStartTime);
    const double rate = mFormat.nSamplesPerSec;
    mTotalToRead = truncToDword(static_cast<double>(truncToDword(rate * duration * 0.001)) * mRateRatio);
    if (mTotalRead >= mTotalToRead)
        mFinished = 1;
    return 1;
}

int CPCMBuffer::Lock(void**, DWORD*, void**, DWORD*)
{
    return 1;
}

int CPCMBuffer::Unlock()
{
    return 1;
}

void CPCMBuffer::UpdateReadOffset(DWORD frames)
{
    mTotalRead += frames;
    std::uint64_t slack = 0;
    if (mClip != nullptr && mClip->IsTimeOrPitchStretching())
        slack = truncToDword(mFormat.nSamplesPerSec * 0.25);
    if (mParent != nullptr && mParent->IsNoiseReductionOn())
        slack += 16384;
    if (static_cast<std::uint64_t>(mTotalRead) >= static_cast<std::uint64_t>(mTotalToRead) + slack)
        mFinished = 1;
}

int CPCMBuffer::SamplesLeftToRead(DWORD* out)
{
    const DWORD left = mTotalToRead - mTotalRead;
    if (out != nullptr)
        *out = left;
    if (mTotalToRead == mTotalRead)
        mReading = 0;
    return mReading;
}

int CPCMBuffer::BufferFinished()
{
    return mFinished;
}

void CPCMBuffer::MarkAsFinished()
{
    mFinished = 1;
}

bool CPCMBuffer::WarningFileTooLarge()
{
    return false;
}

int CPCMBuffer::Seek(std::uint64_t position)
{
    if (mInMemory != 0)
    {
        mMemoryPosition = static_cast<std::int32_t>(position);
        return 1;
    }
    if (mStream == nullptr)
        return 0;
    const std::int64_t size = mStream->DataSize();
    const std::int64_t offset = size > 0 ? static_cast<std::int64_t>(position % static_cast<std::uint64_t>(size)) : 0;
    return mStream->Seek(mStream->GetDataStart() + offset, 0);
}

int CPCMBuffer::SeekPlaybackPosition(std::uint64_t position)
{
    return Seek(position);
}
