// What beat analysis found in one audio sound: tempo, beats, transients, the
// first downbeat, beats per measure, key and mode. The sound readers build it
// while they first scan a sound file; it is kept in a ".mbt" file in the
// engine's temporary folder, and queries read one 16-byte record from it.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/sounds/IBeatMap.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class BeatTracker;
class CFileObj;
class CRefObj;
class InterlacedAudioBuffer;
class KeyDetector;

#pragma pack(push, 1)
struct BeatData
{
    double time; // ms from the start of the sound
    float tempo; // beats per minute at the beat
    float accuracy;
};
struct TransientData
{
    double time; // ms
    float strength;
    std::uint32_t unused;
};
#pragma pack(pop)
static_assert(sizeof(BeatData) == 16 && sizeof(TransientData) == 16);

// The ".mbt" header; records follow it (transients, then beats).
constexpr int kBeatMapHeaderSize = 36;

class BeatMap : public IBeatMap
{
public:
    BeatMap();
    // Shares the other map's file and, when it is loaded, its values.
    BeatMap(BeatMap& other);
    ~BeatMap() override;
    BeatMap& operator=(const BeatMap&) = delete;

    BeatMap* Copy() override;

    // Generation, in this order, by one thread.
    bool StartBeatMapGeneration(CRefObj* sound, WAVEFORMATEX format) override;
    void AddBeatMapAudio(const void* pcm, int frames) override;
    void AddBeatMapAudio(unsigned char* pcm, int frames);
    bool EndBeatMapGeneration() override;

    // The ".mbt" path of the sound's file in the temporary folder; always true.
    bool GenerateBeatFileName(CFileObj* sound, char* out) override;
    bool LoadBeatMap(const char* path) override;
    bool OpenBeatMap();
    void CloseBeatMap();
    void Close() { CloseBeatMap(); }
    bool IsOpen() const { return mReader != nullptr; }

    bool GetBeatData(int index, BeatData* out);
    bool GetTransientData(int index, TransientData* out);
    // The first record at or after time (ms), the one before it with before.
    int GetBeatIndex(double time, bool before, BeatData* out);
    int GetTransientIndex(double time, bool before, TransientData* out);
    // -1 when there is no beat.
    double FirstBeatTime(BeatData* out);
    double LastBeatTime(BeatData* out);
    double MilsPerBeat();

    bool MoveBeatFile(const char* newPath) override;
    void DeleteBeatMapFile();

    char* GetBeatMapFileName() { return mFilePath; }
    double GetTempo() override { return mTempo; }
    int GetNumBeats() const { return mBeatCount; }
    int GetNumTransients() const { return mTransientCount; }
    int GetFirstDownBeat() const { return mFirstDownbeat; }
    int GetNumBeatsPerMeasure() const { return mBeatsPerMeasure; }
    float GetPercentBeatAccuracy() const { return mBeatAccuracy; }
    float GetPercentKeyAccuracy() override { return mKeyAccuracy; }
    char GetKey() override { return static_cast<char>(mKey); }
    bool IsMajor() override { return mIsMajor; }
    bool HasKey() const { return mKeyAccuracy > 0.0f; }
    bool IsLoaded() const { return mLoaded; }

private:
    void ProcessAudioData(bool final);
    // One record at a file offset, through the open reader or one opened for it.
    bool ReadRecord(std::int64_t offset, void* out);
    int SearchRecords(double time, bool before, void* out, int count, std::int64_t firstOffset);
    void DestroyAnalysis();

    char mFilePath[264] = {};
    FILE* mWriter = nullptr;
    WAVEFORMATEX mFormat{};
    std::unique_ptr<BeatTracker> mTracker;
    std::unique_ptr<KeyDetector> mKeyDetector;
    std::vector<float> mConverted; // the last block as interleaved stereo floats
    std::unique_ptr<InterlacedAudioBuffer> mStaging;
    bool mKeyAnalysisFinished = false;
    double mSecondsAnalysedForKey = 0.0;
    FILE* mReader = nullptr;
    double mTempo = 0.0;
    std::int32_t mBeatCount = 0;
    std::int32_t mTransientCount = 0;
    std::int32_t mFirstDownbeat = 0;
    float mBeatAccuracy = 0.0f;
    std::uint8_t mKey = 0;
    bool mIsMajor = true;
    float mKeyAccuracy = 0.0f;
    std::int32_t mBeatsPerMeasure = 0;
    double mMilsPerBeat = 0.0;
    std::int64_t mReadPosition = 0;
    bool mLoaded = false;
    bool mBeatsFound = false;

    // Scratch of one analysis block.
    float mLeft[1024];
    float mRight[1024];
    float mInterleaved[2048];
};

// The key's name ("A", "Bb", ... "Ab"), with the localised mode word when
// asked; out holds at least 35 bytes.
void GetKeyStr(char* out, int key, bool major, bool withMode);
// A key name at the start of the text (sharps, flats or naturals, any case).
bool ParseKeyStr(const char* text, int& key, bool exact);
