// The decoder object of MPEG audio files (layers 1 to 3, also MPEG audio in
// RIFF WAVE or RMP3): decodes through mpg123 on a file handle of its own,
// gapless, into 16-bit PCM at the stream's rate and channel count.
#pragma once

#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CStreamDecoderBuffer.h"

#include <cstdint>
#include <cstdio>

struct mpg123_handle_struct;

class MP3Object : public ACMObject
{
public:
    MP3Object(const WAVEFORMATEX* format, DWORD callerValue);
    // A new decoder on the other's path, taking its seek index (no new scan).
    MP3Object(const MP3Object& other);
    ~MP3Object() override;

    ACMObject* Copy() override;
    int IsACM() override { return 0; }
    int SuggestPCMFormat() override { return 1; }
    int EnableStream(int) override { return 1; }
    int SetDestFormat(const WAVEFORMATEX* format) override;
    int GetSrcFormatStr(char* text, LONG maxLength) override;
    double GetConvertedBufferSize(LONG) override { return 4096; }
    LONG GetSourceBufferSize(DWORD) override { return 4096; }
    LONG BlockSize(const WAVEFORMATEX*) override { return 4096; }
    void ParseScanAndBuild(CRefObj* stream, CSeekMap*& seekMap, NewPeaks*& peaks, double* length, LONG* processed,
                           LONG dataStart, LONG dataEnd, int cancelled, int decoderOption, int makePeaks,
                           int unused1, LONG unused2, int makeBeatMap, IBeatMap*& beatMap, int unused3,
                           int peaksForPCM, int peaksNotStored, TScanCallback callback, void* user) override;
    void Sleep(bool asleep) override;
    void Sleep() { Sleep(true); }
    bool MoveFilePath(const char* newPath) override;
    CACMBuffer* NewBuffer(CACMBuffer& other) override;
    CACMBuffer* NewBuffer(CSeekMap* seekMap) override;

    bool Open(const char* path, MP3Object* other);
    bool Open(CRefObj* stream);
    bool LoadInfo(CRefObj* stream);
    int Read(BYTE* destination, DWORD bytes);
    int Seek(std::uint64_t pcmBytePosition);
    bool Close();
    std::int32_t GetBitRate();
    std::int64_t GetByteOffset();
    bool IsEOF() const { return mEndOfStream != 0; }
    bool IsOpen() const { return mOpen != 0; }
    bool OpenedByWidePath() const { return mWidePathUsed != 0; }

private:
    void Wake();

    mpg123_handle_struct* mHandle = nullptr;
    char mPath[260] = {};
    char16_t mWidePath[260] = {};
    std::FILE* mFile = nullptr;
    std::uint8_t mWidePathUsed = 0;
    std::uint8_t mEndOfStream = 0;
    std::uint8_t mOpen = 0;
    BYTE mScanBuffer[4096] = {};
    std::uint8_t mAsleep = 0;
    std::int64_t mSleepPosition = 0;
};

class MP3Buffer : public CStreamDecoderBuffer<MP3Object>
{
public:
    using CStreamDecoderBuffer<MP3Object>::CStreamDecoderBuffer;
    CPCMBuffer* Copy() override { return new (std::nothrow) MP3Buffer(*this); }
};
