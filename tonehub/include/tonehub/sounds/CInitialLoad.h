// The one-shot loader of a sound file: recognises the file's kind, reads its
// format and the range of its audio data, makes the decoder for compressed
// data, collects its tags and loop information, and runs the initial scan
// (peak file, beat map, length). The sound then takes the results over.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/sounds/SoundTypes.h"

#include <cstdint>

class ACMObject;
class CFileObj;
class CMP3Info;
class CRIFF;
class CRefObj;
class CSeekMap;
class IBeatMap;
class NewPeaks;
struct TMusicInfo;

// The loop information a reader found in its file.
struct SoundReaderLoopInfo
{
    bool found = false;
    float tempo = 0.0f;
    std::int32_t beats = 0;
    std::int32_t meterNumerator = 4;
    std::int32_t meterDenominator = 4;
    bool rootKnown = false;
    std::int32_t key = 0;
};

// Kinds of files read by the library readers.
enum class SoundReaderKind
{
    MP3,
    FLAC,
    Ogg,
    WMA,
};

// Makes a library reader on a provisional format and loads its file's
// information (format, tags into music, loop information); null when the file
// cannot be read. The readers' subsystem installs one maker per kind.
using SoundReaderMaker = ACMObject* (*)(const WAVEFORMATEX* format, CRefObj* stream, TMusicInfo* music,
                                         SoundReaderLoopInfo* loop);
void SetSoundReaderMaker(SoundReaderKind kind, SoundReaderMaker maker);

class CInitialLoad
{
public:
    CInitialLoad();
    CInitialLoad(const CInitialLoad&) = delete;
    CInitialLoad& operator=(const CInitialLoad&) = delete;
    virtual ~CInitialLoad();

    int DoInitialLoad(CRefObj* stream, int unused1, int decoderOption, int peaksForDecoded, int peaksForPCM,
                      LONG value, TScanCallback callback, void* user, int beatMap, int unused2);

    WAVEFORMATEX* GetWAVEFORMTEX() const { return mFormat; }
    ACMObject* GetACMObject() const { return mDecoder; }
    std::int64_t DataStart() const { return mDataStart; }
    std::int64_t DataEnd() const { return mDataEnd; }
    double GetActualLength() const { return mActualLength; }
    CSeekMap* SeekMap() const { return mSeekMap; }
    NewPeaks* GetNewPeaks() const { return mPeaks; }
    IBeatMap* GetBeatMap() const { return mBeatMap; }
    TMusicInfo* GetMusicInfo() const { return mMusicInfo; }

    WAVEFORMATEX* StealWaveFomatEx();
    ACMObject* StealACMObject();
    TMusicInfo* StealMusicInfo();
    IBeatMap* StealBeatMap();

    float GetTempo() const { return mTempo; }
    bool IsOneShot() const { return mOneShot; }
    bool RootKnown() const { return mRootKnown; }
    int BeatCount() const { return mBeatCount; }
    int Key() const { return mKey; }
    int Scale() const { return mScale; }
    int MeterNumerator() const { return mMeterNumerator; }
    int MeterDenominator() const { return mMeterDenominator; }
    bool BigEndian() const { return mBigEndian; }
    int Loaded() const { return mLoaded; }

    int ParseMP3(CRefObj* stream);
    int ParseFLAC(CRefObj* stream);
    int ParseOGG(CRefObj* stream);
    int ParseWMA(CRefObj* stream);
    int SetMusInfoFromWaveInfo(CRefObj* stream, CRIFF* riff);
    int SetMusInfoFromMP3Info(CRefObj* stream, CMP3Info* info);

    // The initial scan.
    double ParsePeaksForUncompressed(CRefObj* stream, int makePeaks, LONG value, TScanCallback callback, void* user,
                                     int makeBeatMap);
    double ParseScanAndBuildForCompressed(CRefObj* stream, int decoderOption, int makePeaks, int peaksForPCM,
                                          LONG value, TScanCallback callback, void* user, int makeBeatMap);
    void LoadPeakMap(CRefObj* stream, LONG value, int* makePeaks, int* peaksToBuild, int* unused1, int unused2,
                     int makeBeatMap, int* makeBeatMapOut);
    bool LoadBeatMap(CFileObj* file);
    void LoadSeekMap(CRefObj* stream, int* flag1, int* flag2);
    void SaveSeekMap(CRefObj* stream);

private:
    int LoadWave(CRefObj* stream, CRIFF& riff, const char* path, std::int64_t remembered, int decoderOption,
                 int peaksForDecoded, int peaksForPCM, LONG value, TScanCallback callback, void* user, int beatMap);
    int ReadAsMP3(CRefObj* stream, std::int64_t remembered, int decoderOption, int peaksForDecoded, int peaksForPCM,
                  LONG value, TScanCallback callback, void* user, int beatMap);
    int ParseLibraryReader(CRefObj* stream, SoundReaderKind kind, WORD provisionalTag);
    void ReadAcidChunk(CRIFF& riff);
    void ResetAnalyses();

    float mTempo = 0.0f;
    bool mOneShot = true;
    bool mRootKnown = false;
    std::int32_t mBeatCount = 0;
    std::int32_t mKey = 0;
    std::int32_t mScale = 0;
    std::int32_t mMeterNumerator = 4;
    std::int32_t mMeterDenominator = 4;
    bool mBigEndian = false;
    std::int32_t mLoaded = 0;
    ACMObject* mDecoder = nullptr;
    WAVEFORMATEX* mFormat = nullptr;
    std::int64_t mDataStart = -1;
    std::int64_t mDataEnd = -1;
    double mActualLength = 0.0;
    CSeekMap* mSeekMap = nullptr;
    NewPeaks* mPeaks = nullptr;
    TMusicInfo* mMusicInfo = nullptr;
    IBeatMap* mBeatMap = nullptr;
    LONG mProcessed = 0;
};
