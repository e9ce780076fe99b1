// The decoder object of Ogg Vorbis files: decodes through vorbisfile from a
// file handle of its own into 16-bit signed little-endian PCM, and reads the
// stream's comments into the music information and its loop comments into
// OggLoopData.
#pragma once

#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CStreamDecoderBuffer.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>

struct TMusicInfo;

struct OggLoopData
{
    std::uint8_t loop = 0;
    double tempo = 0.0;
    std::int32_t beats = 0;
    std::uint8_t hasKey = 0;
    std::int32_t key = 0;
    std::uint8_t isMajor = 0;
    std::int32_t timeSigNumerator = 0;
    std::int32_t timeSigDenominator = 0;
    char genre[64] = {};
    char instrument[64] = {};
    char mood1[64] = {};
    char mood2[64] = {};
    std::int32_t loopId = 0;
    char url[64] = {};
};

class OGGObject : public ACMObject
{
public:
    OGGObject(const WAVEFORMATEX* format, DWORD callerValue);
    // Opened on the other's path; open only when the decoder state opened.
    OGGObject(const OGGObject& other);
    ~OGGObject() override;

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
    bool MoveFilePath(const char* newPath) override;
    CACMBuffer* NewBuffer(CACMBuffer& other) override;
    CACMBuffer* NewBuffer(CSeekMap* seekMap) override;

    bool Open(CRefObj* stream);
    bool Open(const char* path);
    bool LoadInfo(CRefObj* stream, TMusicInfo* music);
    void GetComments(TMusicInfo* music);
    int Read(BYTE* destination, DWORD bytes);
    int Seek(std::uint64_t pcmBytePosition);
    bool Close();
    std::int32_t GetBitRate();
    std::int64_t GetByteOffset();
    OggLoopData* GetLoopData() { return &mLoopData; }
    bool IsEOF() const { return mEndOfStream != 0; }
    bool IsOpen() const { return mOpen != 0; }

private:
    OggVorbis_File mState{};
    char mPath[260] = {};
    std::uint8_t mEndOfStream = 0;
    std::uint8_t mOpen = 0;
    char mScanBuffer[4096] = {};
    OggLoopData mLoopData;
    std::uint8_t mAsleep = 0;
    std::int64_t mSleepPosition = 0;
};

class OGGBuffer : public CStreamDecoderBuffer<OGGObject>
{
public:
    using CStreamDecoderBuffer<OGGObject>::CStreamDecoderBuffer;
    CPCMBuffer* Copy() override { return new (std::nothrow) OGGBuffer(*this); }
};
