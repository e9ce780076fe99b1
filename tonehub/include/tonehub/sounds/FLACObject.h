// The decoder object of FLAC files: libFLAC++ decodes frames from the
// reader's own file handle; the write callback interleaves them into a
// staging buffer of little-endian PCM (8-bit unsigned) that Read hands out.
#pragma once

#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CStreamDecoderBuffer.h"

#include <FLAC++/decoder.h>

#include <cstdint>
#include <cstdio>
#include <vector>

class FLACObject : public ACMObject, public FLAC::Decoder::Stream
{
public:
    FLACObject(const WAVEFORMATEX* format, DWORD callerValue);
    // A new reader opened on the other's path.
    FLACObject(const FLACObject& other);
    ~FLACObject() override;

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

    bool Open(const char* path, FLACObject* unused);
    bool Open(CRefObj* stream);
    bool LoadInfo(CRefObj* stream);
    int Read(BYTE* destination, DWORD bytes);
    int Seek(std::uint64_t pcmBytePosition);
    bool Close();
    std::int64_t GetByteOffset();
    bool IsEOF() const { return mEndOfStream != 0; }
    bool IsOpen() const { return mOpen != 0; }
    std::uint32_t StagedBytes() const { return static_cast<std::uint32_t>(mStaging.size() - mStagingStart); }

protected:
    FLAC__StreamDecoderReadStatus read_callback(FLAC__byte buffer[], size_t* bytes) override;
    FLAC__StreamDecoderSeekStatus seek_callback(FLAC__uint64 offset) override;
    FLAC__StreamDecoderTellStatus tell_callback(FLAC__uint64* offset) override;
    FLAC__StreamDecoderLengthStatus length_callback(FLAC__uint64* length) override;
    bool eof_callback() override;
    FLAC__StreamDecoderWriteStatus write_callback(const FLAC__Frame* frame,
                                                  const FLAC__int32* const buffer[]) override;
    void metadata_callback(const FLAC__StreamMetadata* metadata) override;
    void error_callback(FLAC__StreamDecoderErrorStatus status) override;

private:
    void Wake();
    // True when the decoder can make no further progress.
    bool Finished();
    void Unstage(size_t bytes);

    char mPath[260] = {};
    std::FILE* mFile = nullptr;
    std::uint8_t mEndOfStream = 0;
    std::uint8_t mOpen = 0;
    std::uint8_t mAsleep = 0;
    std::int64_t mSleepPosition = 0;
    std::uint32_t mSampleRate = 0;
    std::int32_t mBitsPerSample = 0;
    std::int32_t mChannels = 0;
    std::vector<BYTE> mStaging;
    size_t mStagingStart = 0;
};

class FLACBuffer : public CStreamDecoderBuffer<FLACObject>
{
public:
    using CStreamDecoderBuffer<FLACObject>::CStreamDecoderBuffer;
    CPCMBuffer* Copy() override { return new (std::nothrow) FLACBuffer(*this); }
};
