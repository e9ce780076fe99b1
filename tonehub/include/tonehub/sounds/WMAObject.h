// The decoder object of Windows Media Audio files: decodes through the
// synchronous reader into PCM, reads duration, bit rate and the descriptive
// attributes into the music information, and presents the file to the
// decoder framework as a virtual compressed stream at its nominal bit rate.
#pragma once

#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CACMBuffer.h"

#include <cstdint>

class IWMHeaderInfo;
class IWMSyncReader;
struct TMusicInfo;

// Last errors of the reader.
constexpr DWORD WMA_ERR_NO_AUDIO = 0x2000010E;
constexpr DWORD WMA_ERR_OPEN = 0x20000112;
constexpr DWORD WMA_ERR_NO_LIBRARY = 0x20000114;
constexpr DWORD WMA_ERR_LOAD_INFO = 0x20000119;
constexpr DWORD WMA_ERR_NO_MEMORY = 0x20000001;

class WMAObject : public ACMObject
{
public:
    WMAObject(const WAVEFORMATEX* format, DWORD callerValue);
    // Not opened and nothing started.
    WMAObject(const WMAObject& other);
    ~WMAObject() override;

    ACMObject* Copy() override;
    int IsACM() override { return 0; }
    int SetDestFormat(const WAVEFORMATEX* format) override;
    int GetSrcFormatStr(char* text, LONG maxLength) override;
    int EnableStream(int on) override;
    double GetConvertedBufferSize(LONG sourceBytes) override;
    LONG GetSourceBufferSize(DWORD destinationBytes) override;
    LONG BlockSize(const WAVEFORMATEX* format) override;
    void ParseScanAndBuild(CRefObj* stream, CSeekMap*& seekMap, NewPeaks*& peaks, double* length, LONG* processed,
                           LONG dataStart, LONG dataEnd, int cancelled, int decoderOption, int makePeaks,
                           int unused1, LONG unused2, int makeBeatMap, IBeatMap*& beatMap, int unused3,
                           int peaksForPCM, int peaksNotStored, TScanCallback callback, void* user) override;
    LONG Convert(BYTE* source, LONG& sourceCount, BYTE*& destination, LONG capacity, TConversionFlag flag) override;
    void CheckMinimumSrcSize(DWORD& sourceBytes) override;
    int GetInitialNumOffsetsInRev() override { return -2; }
    void AdjustSrcOffset(DWORD& offset) override;
    bool MoveFilePath(const char* newPath) override;
    CACMBuffer* NewBuffer(CACMBuffer& other) override;
    CACMBuffer* NewBuffer(CSeekMap* seekMap) override;
    virtual bool Seek(double milliseconds);

    bool Open(CRefObj* stream);
    bool LoadInfo(CRefObj* stream, TMusicInfo* music);
    bool Close();
    HRESULT Start(std::uint64_t position);
    HRESULT Stop();
    DWORD GetDataSize() const;
    DWORD GetDuration() const { return static_cast<DWORD>(mDuration / 10000); }
    bool IsEOF() const { return mEndOfStream != 0; }
    bool IsOpen() const { return mOpen != 0; }
    bool IsStarted() const { return mStarted != 0; }

    // 1 when a is greater, -1 when smaller, 0 when equal, without case.
    static int CompareWideStringsIgnoreCase(const char16_t* a, const char16_t* b);

private:
    bool _open(CRefObj* stream, int purpose);
    // UTF-16 text into the current code page, "." for what has no equivalent;
    // out is always terminated.
    static bool GetString(char* out, WORD outSize, const char16_t* text, WORD textLength);
    void FreeSampleRest();

    char16_t mPath[260] = {};
    std::uint64_t mDuration = 0;
    WORD mAttributeStream = 0;
    std::uint8_t mStarted = 0;
    IWMSyncReader* mReader = nullptr;
    IWMHeaderInfo* mHeaderInfo = nullptr;
    BYTE* mSampleRest = nullptr;
    std::int32_t mSampleRestCount = 0;
    std::int32_t mSampleRestCapacity = 0;
    std::uint8_t mEndOfStream = 0;
    std::uint8_t mOpen = 0;
};

class CWMABuffer : public CACMBuffer
{
public:
    explicit CWMABuffer(CSeekMap* seekMap = nullptr) : CACMBuffer(seekMap) {}
    CWMABuffer(CWMABuffer& other);
    ~CWMABuffer() override;

    CPCMBuffer* Copy() override;
    int FillShareBuffer(int bytes) override;
    BYTE* ReadAudioData(int wanted, int& given) override;
    int Seek(std::uint64_t position) override;

private:
    WMAObject* Reader() const;
};
