#include "tonehub/sounds/NewPeaks.h"

#include "fileutil/CFileObj.h"
#include "fileutil/Log.h"
#include "platform/text.h"
#include "tonehub/mixer/FormatConversion.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/EngineTempFolder.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// The peak at a time (ms); times past any peak index give the largest one.
std::uint64_t PeakIndexAt(double ms, double scale)
{
    if (!(scale > 0.0) || !(ms > 0.0))
        return 0;
    const double index = ms / scale + 0.5;
    return index < 1.8e19 ? static_cast<std::uint64_t>(index) : UINT64_MAX;
}
}

PeakDataManager NewPeaks::mPeakDataManager;

namespace
{
void put32(BYTE* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

void put64(BYTE* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

void putFloat(BYTE* p, float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    put32(p, u);
}

void putDouble(BYTE* p, double d)
{
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    put64(p, u);
}

void buildHeader(BYTE* h, double lengthMs, std::uint64_t frames, std::uint64_t peaks, bool stereo, float maxLeft,
                 float maxRight)
{
    std::memset(h, 0, kPeakHeaderSize);
    put32(h, 0xFFFFFFFFu);
    putFloat(h + 4, 1.0f);
    putDouble(h + 8, lengthMs);
    put64(h + 16, frames);
    put64(h + 24, peaks);
    put32(h + 32, stereo ? 1 : 0);
    putFloat(h + 36, maxLeft);
    putFloat(h + 40, maxRight);
}

BYTE peakByte(float level)
{
    if (!(level > 0.0f))
        return 0;
    if (level > 1.0f)
        level = 1.0f;
    return static_cast<BYTE>(level * 255.0f);
}
}

NewPeaks::NewPeaks() = default;

NewPeaks::NewPeaks(const NewPeaks& other)
    : CLock(),
      mLength(other.mLength),
      mPeakCount(other.mPeakCount),
      mChannels(other.mChannels),
      mMaxLeft(other.mMaxLeft),
      mMaxRight(other.mMaxRight),
      mFlag(other.mFlag),
      mScale(other.mScale),
      mLoopStart(other.mLoopStart),
      mLoopEnd(other.mLoopEnd),
      mSound(other.mSound)
{
    std::memcpy(mPath, other.mPath, sizeof(mPath));
    mScaledCount = mScale > 0.0 ? static_cast<std::uint64_t>(static_cast<double>(mPeakCount) / mScale) : 0;
}

NewPeaks::~NewPeaks()
{
    ReleaseData();
    std::free(mOutput);
    mOutput = nullptr;
    if (mWriting)
        CancelWrite();
    if (mFile != nullptr)
    {
        std::fclose(mFile);
        mFile = nullptr;
    }
}

bool NewPeaks::GeneratePeakFileName(CFileObj* file, char* out)
{
    if (out == nullptr)
        return false;
    std::string name = file != nullptr ? std::string(file->FilePath()) : std::string();
    name += ".mpk";
    MakeTempPath2(name.c_str(), out, MAX_PATH, 1);
    return true;
}

void NewPeaks::ReleaseData()
{
    if (mData != nullptr)
        mPeakDataManager.Release(mData);
    mData = nullptr;
    mDataCount = 0;
    mLoaded = false;
}

bool NewPeaks::AcquireData()
{
    PeakFileInfo info;
    const BYTE* data = mPeakDataManager.Acquire(mPath, mWriting, info);
    if (data == nullptr)
        return false;
    mData = data;
    mDataCount = info.peakCount;
    mLoaded = true;
    if (mWriting)
        mPeakCount = info.peakCount;
    return true;
}

void NewPeaks::Sleep()
{
    Lock();
    ReleaseData();
    Unlock();
}

bool NewPeaks::CreatePeakFile(const char* path, WAVEFORMATEX format)
{
    if (path == nullptr)
        return false;
    Lock();
    mSourceFormat = format;
    if (mFile != nullptr)
    {
        std::fclose(mFile);
        mFile = nullptr;
    }
    std::remove(path);
    mFile = std::fopen(path, "w+b");
    if (mFile == nullptr)
    {
        LogFmtA("NewPeaks: CreateFile failed with extended error code %i for file '%s'", errno, path);
        Unlock();
        return false;
    }
    mPeakDataManager.Forget(path);
    ReleaseData();
    mWriting = true;
    pv::CopyBounded(mPath, sizeof(mPath), path);
    mChannels = format.nChannels == 2 ? 2 : 1;
    BYTE header[kPeakHeaderSize];
    buildHeader(header, 0.0, 0, 0, mChannels == 2, 0.0f, 0.0f);
    std::fwrite(header, 1, sizeof(header), mFile);
    std::fflush(mFile);
    mPeaksWritten = 0;
    mCurrentPeak = mCurrentLeft = mCurrentRight = 0.0f;
    mLargestLeft = mLargestRight = 0.0f;
    mAccumulator = 0.0;
    mFramesWritten = 0;
    Unlock();
    return true;
}

void NewPeaks::AddPeak(float left, float right)
{
    mPending.push_back(peakByte(left));
    if (mChannels == 2)
        mPending.push_back(peakByte(right));
    ++mPeaksWritten;
}

void NewPeaks::FlushPendingPeaks()
{
    if (!mPending.empty() && mFile != nullptr)
    {
        std::fwrite(mPending.data(), 1, mPending.size(), mFile);
        std::fflush(mFile);
    }
    mPending.clear();
}

void NewPeaks::WritePeakData(const void* bytes, DWORD count)
{
    Lock();
    if (!mWriting || mFile == nullptr || bytes == nullptr || mSourceFormat.nBlockAlign == 0 ||
        mSourceFormat.nSamplesPerSec == 0)
    {
        Unlock();
        return;
    }
    // The next read maps the grown file afresh.
    ReleaseData();

    const int frames = static_cast<int>(count / mSourceFormat.nBlockAlign);
    const double step = 1000.0 / mSourceFormat.nSamplesPerSec;
    const auto* in = static_cast<const BYTE*>(bytes);
    constexpr int kBatch = 8192;
    for (int done = 0; done < frames;)
    {
        const int n = frames - done < kBatch ? frames - done : kBatch;
        mPairs.resize(static_cast<size_t>(n) * 2);
        std::fill(mPairs.begin(), mPairs.end(), 0.0f);
        ConvertFormatToFloats(in + static_cast<size_t>(done) * mSourceFormat.nBlockAlign, n, &mSourceFormat,
                              mPairs.data());
        for (int i = 0; i < n; ++i)
        {
            const float left = std::fabs(mPairs[2 * i]);
            const float right = std::fabs(mPairs[2 * i + 1]);
            if (mChannels == 2)
            {
                if (left > mCurrentLeft)
                    mCurrentLeft = left;
                if (right > mCurrentRight)
                    mCurrentRight = right;
                if (left > mLargestLeft)
                    mLargestLeft = left;
                if (right > mLargestRight)
                    mLargestRight = right;
            }
            else
            {
                if (left > mCurrentPeak)
                    mCurrentPeak = left;
                if (left > mLargestLeft)
                    mLargestLeft = left;
                mLargestRight = mLargestLeft;
            }
            mAccumulator += step;
            if (mAccumulator >= 1.0)
            {
                if (mChannels == 2)
                    AddPeak(mCurrentLeft, mCurrentRight);
                else
                    AddPeak(mCurrentPeak, 0.0f);
                mAccumulator -= 1.0;
                mCurrentPeak = mCurrentLeft = mCurrentRight = 0.0f;
            }
            ++mFramesWritten;
        }
        done += n;
    }
    FlushPendingPeaks();
    mPeakCount = mPeaksWritten;
    mLength = static_cast<double>(mPeaksWritten);
    mLoopEnd = mLength;
    Unlock();
}

void NewPeaks::FinishPeakFile()
{
    Lock();
    mWriting = false;
    if (mFile == nullptr)
    {
        Unlock();
        return;
    }
    if (mAccumulator > 0.0)
    {
        if (mChannels == 2)
            AddPeak(mCurrentLeft, mCurrentRight);
        else
            AddPeak(mCurrentPeak, 0.0f);
        FlushPendingPeaks();
    }
    const double rate = mSourceFormat.nSamplesPerSec > 0 ? mSourceFormat.nSamplesPerSec : 1;
    const double length = static_cast<double>(mFramesWritten) / rate * 1000.0;
    const float maxRight = mChannels == 2 ? mLargestRight : mLargestLeft;
    BYTE header[kPeakHeaderSize];
    buildHeader(header, length, mFramesWritten, mPeaksWritten, mChannels == 2, mLargestLeft, maxRight);
    std::fseek(mFile, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof(header), mFile);
    std::fclose(mFile);
    mFile = nullptr;
    ReleaseData();
    mLength = length;
    mPeakCount = mPeaksWritten;
    mMaxLeft = mLargestLeft;
    mMaxRight = maxRight;
    mScaledCount = mScale > 0.0 ? static_cast<std::uint64_t>(static_cast<double>(mPeakCount) / mScale) : 0;
    Unlock();
}

void NewPeaks::CancelWrite()
{
    Lock();
    mWriting = false;
    if (mFile != nullptr)
    {
        std::fclose(mFile);
        mFile = nullptr;
        std::remove(mPath);
    }
    mPending.clear();
    Unlock();
}

bool NewPeaks::OpenPeakFile(const char* path)
{
    if (path == nullptr)
        return false;
    Lock();
    ReleaseData();
    PeakFileInfo info;
    const BYTE* data = mPeakDataManager.Acquire(path, false, info);
    if (data == nullptr)
    {
        mLoaded = false;
        Unlock();
        return false;
    }
    mData = data;
    mDataCount = info.peakCount;
    pv::CopyBounded(mPath, sizeof(mPath), path);
    mLength = info.lengthMs;
    mLoopEnd = info.lengthMs;
    mChannels = info.stereo ? 2 : 1;
    mScale = 1.0;
    mPeakCount = info.peakCount;
    mLoopStart = 0.0;
    mMaxLeft = info.maxLeft;
    mMaxRight = info.maxRight;
    mPosition = 0.0;
    mIndex = 0;
    mLoaded = true;
    mScaledCount = mPeakCount;
    Unlock();
    return true;
}

bool NewPeaks::MovePeakFile(const char* newPath)
{
    if (newPath == nullptr)
        return false;
    Lock();
    ReleaseData();
    std::error_code error;
    if (!std::filesystem::exists(newPath, error))
    {
        if (!std::filesystem::copy_file(mPath, newPath, error))
        {
            Unlock();
            return false;
        }
        std::remove(mPath);
    }
    pv::CopyBounded(mPath, sizeof(mPath), newPath);
    Unlock();
    return true;
}

BYTE NewPeaks::CalculatePeak(std::uint64_t index, PEAK_CHANNELS channels, BYTE* extra)
{
    double from = static_cast<double>(index) * mScale;
    double to = from + mScale;
    if (mSound != nullptr)
    {
        from = mSound->WarpTime(from);
        to = mSound->WarpTime(to);
    }
    const std::uint64_t available = mDataCount < mPeakCount ? mDataCount : mPeakCount;
    std::uint64_t first = from > 0.0 ? static_cast<std::uint64_t>(from) : 0;
    std::uint64_t last = to > 0.0 ? static_cast<std::uint64_t>(to) : 0;
    if (last <= first)
        last = first + 1;
    if (last > available)
        last = available;

    if (extra != nullptr)
        *extra = 0;
    if (mData == nullptr || first >= last)
        return 0;
    if (mChannels != 2)
    {
        BYTE peak = 0;
        for (std::uint64_t i = first; i < last; ++i)
            if (mData[i] > peak)
                peak = mData[i];
        return peak;
    }
    BYTE left = 0;
    BYTE right = 0;
    for (std::uint64_t i = first; i < last; ++i)
    {
        if (mData[2 * i] > left)
            left = mData[2 * i];
        if (mData[2 * i + 1] > right)
            right = mData[2 * i + 1];
    }
    switch (channels)
    {
    case PEAK_CHANNELS_LEFT:
        return left;
    case PEAK_CHANNELS_RIGHT:
        return right;
    case PEAK_CHANNELS_BOTH:
        if (extra != nullptr)
            *extra = right;
        return left;
    default:
        return left > right ? left : right;
    }
}

BYTE* NewPeaks::ReadPeaks(int count, bool loop, PEAK_CHANNELS channels)
{
    if (channels == PEAK_CHANNELS_BOTH)
        return ReadStereoPeaks(count, loop);
    if (count <= 0)
        return nullptr;
    Lock();
    if (!mLoaded && !AcquireData())
    {
        Unlock();
        return nullptr;
    }
    if (mOutputSize < count)
    {
        auto* grown = static_cast<BYTE*>(std::realloc(mOutput, static_cast<size_t>(count)));
        if (grown == nullptr)
        {
            Unlock();
            return nullptr;
        }
        mOutput = grown;
        mOutputSize = count;
    }
    const bool looping = loop && mLoopEnd > 0.0 && mLoopEnd > mLoopStart;
    for (int i = 0; i < count; ++i)
    {
        mOutput[i] = CalculatePeak(mIndex, channels, nullptr);
        ++mIndex;
        mPosition += mScale;
        if (looping && mPosition >= mLoopEnd)
        {
            // Back by whole loop lengths until inside the loop again.
            const double length = mLoopEnd - mLoopStart;
            mPosition -= (std::floor((mPosition - mLoopEnd) / length) + 1.0) * length;
            mIndex = PeakIndexAt(mPosition, mScale);
        }
    }
    BYTE* result = mOutput;
    Unlock();
    return result;
}

BYTE* NewPeaks::ReadStereoPeaks(int count, bool loop)
{
    if (count <= 0 || mChannels != 2)
        return nullptr;
    Lock();
    if (!mLoaded && !AcquireData())
    {
        Unlock();
        return nullptr;
    }
    if (mChannels != 2)
    {
        Unlock();
        return nullptr;
    }
    const int bytes = 2 * count;
    if (mOutputSize < bytes)
    {
        auto* grown = static_cast<BYTE*>(std::realloc(mOutput, static_cast<size_t>(bytes)));
        if (grown == nullptr)
        {
            Unlock();
            return nullptr;
        }
        mOutput = grown;
        mOutputSize = bytes;
    }
    const bool looping = loop && mLoopEnd > 0.0 && mLoopEnd > mLoopStart;
    for (int i = 0; i < count; ++i)
    {
        mOutput[2 * i] = CalculatePeak(mIndex, PEAK_CHANNELS_BOTH, &mOutput[2 * i + 1]);
        ++mIndex;
        mPosition += mScale;
        if (looping && mPosition >= mLoopEnd)
        {
            // Back by whole loop lengths until inside the loop again.
            const double length = mLoopEnd - mLoopStart;
            mPosition -= (std::floor((mPosition - mLoopEnd) / length) + 1.0) * length;
            mIndex = PeakIndexAt(mPosition, mScale);
        }
    }
    BYTE* result = mOutput;
    Unlock();
    return result;
}

void NewPeaks::Seek(double ms)
{
    mPosition = ms;
    mIndex = PeakIndexAt(ms, mScale);
}

void NewPeaks::SetScale(double msPerPoint)
{
    // A scale of 0 or less would make every point the same and the counts infinite.
    if (!(msPerPoint > 0.0))
        return;
    mScale = msPerPoint;
    mScaledCount = static_cast<std::uint64_t>(static_cast<double>(mPeakCount) / mScale);
}

void NewPeaks::SetPCMSound(CPCMSound* sound)
{
    mSound = sound;
    Seek(mPosition);
}
