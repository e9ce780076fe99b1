// The waveform overview of a sound: one byte per millisecond and channel (the
// largest absolute level of that millisecond times 255), written to a peak
// file (".mpk") in the engine's temporary folder while the sound is scanned,
// decoded or recorded, and read at any zoom by the displays.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/sounds/PeakDataManager.h"
#include "utilities/CLock.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class CFileObj;
class CPCMSound;

// Which channel a display point shows; any other value shows the larger one.
enum PEAK_CHANNELS : std::int32_t
{
    PEAK_CHANNELS_MAX = 0,
    PEAK_CHANNELS_LEFT = 1,
    PEAK_CHANNELS_RIGHT = 2,
    PEAK_CHANNELS_BOTH = 3,
};

// Bytes of the peak file header.
constexpr int kPeakHeaderSize = 112;

class NewPeaks : public CLock
{
public:
    NewPeaks();
    NewPeaks(const NewPeaks& other);
    NewPeaks& operator=(const NewPeaks& other) = delete;
    virtual ~NewPeaks();

    // The file's path with ".mpk", mirrored into the temporary folder (folders created).
    static bool GeneratePeakFileName(CFileObj* file, char* out);

    bool CreatePeakFile(const char* path, WAVEFORMATEX format);
    void WritePeakData(const void* bytes, DWORD count);
    void FinishPeakFile();
    void CancelWrite();

    bool OpenPeakFile(const char* path);
    bool MovePeakFile(const char* newPath);

    // Display points from the current position; valid until the next read.
    BYTE* ReadPeaks(int count, bool loop, PEAK_CHANNELS channels);
    BYTE* ReadStereoPeaks(int count, bool loop);
    BYTE CalculatePeak(std::uint64_t index, PEAK_CHANNELS channels, BYTE* extra);

    void Seek(double ms);
    void SetScale(double msPerPoint);
    void SetPCMSound(CPCMSound* sound);
    void SetLoopStart(double ms) { mLoopStart = ms; }
    void SetLoopEnd(double ms) { mLoopEnd = ms; }
    // Gives the shared data back; the next read takes it again.
    void Sleep();

    double GetLengthOfSound() const { return mLength; }
    float GetMaxLeft() const { return mMaxLeft; }
    float GetMaxRight() const { return mMaxRight; }
    const char* GetPeakFileName() const { return mPath; }
    std::uint64_t NumPeaks() const { return mPeakCount; }
    std::uint64_t NumScalePeaks() const { return mScaledCount; }
    bool IsStereo() const { return mChannels == 2; }
    bool IsEOF() const { return mPosition >= mLength; }
    bool IsLoaded() const { return mLoaded; }
    bool IsWriting() const { return mWriting; }

    static PeakDataManager mPeakDataManager;

private:
    void ReleaseData();
    bool AcquireData();
    void FlushPendingPeaks();
    void AddPeak(float left, float right);

    char mPath[MAX_PATH] = {};
    double mLength = 0.0;
    std::uint64_t mPeakCount = 0;
    const BYTE* mData = nullptr;
    std::int32_t mChannels = 0;
    float mMaxLeft = 0.0f;
    float mMaxRight = 0.0f;
    bool mLoaded = false;
    bool mFlag = false;
    double mScale = 1.0;
    double mPosition = 0.0;
    std::uint64_t mIndex = 0;
    std::uint64_t mScaledCount = 0;
    BYTE* mOutput = nullptr;
    std::int32_t mOutputSize = 0;
    double mLoopStart = 0.0;
    double mLoopEnd = 0.0;
    CPCMSound* mSound = nullptr;
    std::FILE* mFile = nullptr;
    bool mWriting = false;
    WAVEFORMATEX mSourceFormat = {};
    std::uint64_t mPeaksWritten = 0;
    float mCurrentPeak = 0.0f;
    float mCurrentLeft = 0.0f;
    float mCurrentRight = 0.0f;
    float mLargestLeft = 0.0f;
    float mLargestRight = 0.0f;
    double mAccumulator = 0.0;
    std::uint64_t mFramesWritten = 0;

    // Peaks held by the data in use (bounds every read).
    std::uint64_t mDataCount = 0;
    // Work areas of WritePeakData.
    std::vector<float> mPairs;
    std::vector<BYTE> mPending;
};
