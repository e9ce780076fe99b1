// The decoder object of a sound whose file does not hold plain PCM: the
// file's own (source) format, the PCM (destination) format it decodes to, the
// conversion of source bytes into PCM bytes, the one-time scan of the file
// (length, peak file, beat map) and the decoded buffer it plays through.
// This class converts through the codec layer (compressed WAV data); the
// library-based readers derive from it with decoders of their own.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/sounds/SoundTypes.h"

#include <cstdint>
#include <memory>

class CACMBuffer;
class CRefObj;
class CSeekMap;
class IBeatMap;
class NewPeaks;

namespace acm
{
class Stream;
}

class ACMObject
{
public:
    // Copies 18 + cbSize bytes of the format as the source format.
    ACMObject(const WAVEFORMATEX* format, DWORD callerValue);
    // Both formats and the rates; no open stream.
    ACMObject(const ACMObject& other);
    ACMObject& operator=(const ACMObject&) = delete;

    virtual ~ACMObject();
    virtual ACMObject* Copy();
    virtual int IsACM();
    virtual int ACMDriverInstalled();
    virtual int ActivateDriver(int on);
    // Makes the destination the PCM format the codec produces; 0 while a
    // stream is open or when no codec decodes the source.
    virtual int SuggestPCMFormat();
    virtual int SetDestFormat(const WAVEFORMATEX* format);
    virtual int GetSrcFormatStr(char* text, LONG maxLength);
    virtual int EnableStream(int on);
    // Destination bytes for that many source bytes (fractional for small counts).
    virtual double GetConvertedBufferSize(LONG sourceBytes);
    // Source bytes that yield that many destination bytes.
    virtual LONG GetSourceBufferSize(DWORD destinationBytes);
    virtual LONG BlockSize(const WAVEFORMATEX* format);
    virtual void ParseScanAndBuild(CRefObj* stream, CSeekMap*& seekMap, NewPeaks*& peaks, double* length,
                                   LONG* processed, LONG dataStart, LONG dataEnd, int cancelled, int decoderOption,
                                   int makePeaks, int unused1, LONG unused2, int makeBeatMap, IBeatMap*& beatMap,
                                   int unused3, int peaksForPCM, int peaksNotStored, TScanCallback callback,
                                   void* user);
    // One conversion into at most capacity bytes at destination; sourceCount
    // becomes the source bytes consumed. Returns the bytes produced.
    virtual LONG Convert(BYTE* source, LONG& sourceCount, BYTE*& destination, LONG capacity, TConversionFlag flag);
    virtual int FirstFrameDecodesToCDQuality();
    virtual void CheckMinimumSrcSize(DWORD& sourceBytes);
    virtual int GetInitialNumOffsetsInRev();
    virtual void AdjustSrcOffset(DWORD& offset);
    virtual bool Resume();
    virtual bool Pause();
    virtual void Sleep(bool asleep);
    virtual bool MoveFilePath(const char* newPath);
    virtual CACMBuffer* NewBuffer(CACMBuffer& other);
    virtual CACMBuffer* NewBuffer(CSeekMap* seekMap);

    WAVEFORMATEX* GetSrcFormat() const { return mSourceFormat; }
    WAVEFORMATEX* GetDestFormat() const { return mDestFormat; }
    LONG GetBitRate() const { return mBitRate; }
    void SetBitRate(LONG rate)
    {
        mBitRate = rate;
        mBestBitRate = rate;
    }
    LONG GetBestBitRate() const { return mBestBitRate; }
    void SetBestBitRate(LONG rate) { mBestBitRate = rate; }
    LONG GetFrequency() const { return mFrequency; }
    void SetFrequency(LONG rate) { mFrequency = rate; }
    int IsVBR() const { return mVBR; }
    void SetVBR(int on) { mVBR = on; }
    DWORD GetCallerValue() const { return mCallerValue; }
    bool StreamOpen() const { return mStream != nullptr; }

protected:
    // A heap copy of 18 + cbSize bytes of a format (the cbSize bytes must follow it).
    static WAVEFORMATEX* CopyFormat(const WAVEFORMATEX* format);
    static void FreeFormat(WAVEFORMATEX*& format);

    std::uintptr_t mDriverId = 0;
    std::unique_ptr<acm::Stream> mStream;
    DWORD mCallerValue = 0;
    std::int32_t mDriverInstalled = 1;
    WAVEFORMATEX* mSourceFormat = nullptr;
    WAVEFORMATEX* mDestFormat = nullptr;
    std::int32_t mBitRate = 0;
    std::int32_t mFrequency = 0;
    std::int32_t mBestBitRate = 0;
    std::int32_t mVBR = 0;
};
