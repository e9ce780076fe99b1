// Test support for the sounds: a clip buffer that records what the sample
// buffer hands it, an isolated engine set-up (temporary folder, registry,
// links), and helpers that make sound files with sox and ffmpeg.
#pragma once

#include "TestEnv.h"
#include "tonehub/sounds/IClipAudioBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class CConv2FileObj;
class CPCMSound;

namespace soundtest
{
// Records the raw PCM handed to it; "plays" by Consume.
class FakeClipBuffer : public IClipAudioBuffer
{
public:
    FakeClipBuffer(int frames, double span, int sizeType, bool simple);

    CAudioBuffer* GetNode() override { return nullptr; }
    int GetMaxBufferSamples() override { return mCapacity; }
    int GetNumWritableSamples() override { return mCapacity - mBuffered; }
    int GetNumWritableSamples(WAVEFORMATEX) override { return mCapacity - mBuffered; }
    int GetNumReadableSamples() override { return mBuffered; }
    int AddSilence(int frames) override;
    int AddRawData(WAVEFORMATEX format, const char* bytes, int frames) override;
    WAVEFORMATEX GetInternalFormat() override;
    void Reset(int) override { mBuffered = 0; }
    void NotifySoundPlaybackComplete() override { ++completeCalls; }
    void InitializeTimeVariables(double start, double virtualStart, double end, double factor) override;
    void WarpEventPush(std::uint64_t frame, double ratePercent) override;
    void TempoEventPush(std::uint64_t frame, bool tempoChanged, double tempoPercent, bool pitchChanged,
                        double pitchPercent) override;
    bool IsTimeOrPitchStretching() override { return stretching; }
    double GetRate() override { return rate; }
    void SetRate(double r) override { rate = r; }
    bool GetRatePitchCorrect() override { return ratePitchCorrect; }
    void SetRatePitchCorrect(bool on) override { ratePitchCorrect = on; }
    double GetPitchShift() override { return pitchShift; }
    void SetPitchShift(double s) override { pitchShift = s; }
    bool GetPreserveFormants() override { return preserveFormants; }
    void SetPreserveFormants(bool on) override { preserveFormants = on; }
    void SetTempoFactor(double f) override { tempoFactor = f; }
    void Scale(double) override {}
    void SetEnvelopeStart(float s, int, int) override { envelopeStart = s; }
    float GetEnvelopeStart() override { return envelopeStart; }
    void SetEnvelopeEnd(float e, int) override { envelopeEnd = e; }
    float GetEnvelopeEnd() override { return envelopeEnd; }
    void ResetEnvelopes() override {}
    void CopyEnvelopes(IClipAudioBuffer*) override {}
    void OffsetEnvelopes(double offset) override { envelopeOffset += offset; }
    CEnvelope* GetPitchEnvelope(bool) override { return nullptr; }
    void TurnOnNoiseReduction() override { noiseReduction = true; }
    void TurnOffNoiseReduction() override { noiseReduction = false; }
    bool IsNoiseReductionOn() override { return noiseReduction; }
    void SetNoiseReductionAmount(double a) override { noiseAmount = a; }
    double GetNoiseReductionAmount() override { return noiseAmount; }
    void ResetNoiseReductionNoisePrint() override {}
    void CopyNoisePrint(IClipAudioBuffer*) override {}
    bool IsVocalReducerOn() override { return false; }
    void SetVocalReducer(bool) override {}
    void SetNormalizeVolume(double f) override { normalize = f; }
    double GetNormalizeVolume() override { return normalize; }
    LONG GetChannelFlags() override { return channelFlags; }
    void SetChannelFlags(LONG f) override { channelFlags = f; }
    void SetMicroFadeIn(bool) override {}
    void SetMicroFadeOut(bool) override {}

    // The mixer takes frames.
    void Consume(int frames);
    void ConsumeAll() { mBuffered = 0; }

    std::vector<char> received;
    int silenceFrames = 0;
    int addCalls = 0;
    struct Event
    {
        std::uint64_t frame;
        double value;
        double pitchPercent;
        bool tempoChanged;
        bool pitchChanged;
    };
    std::vector<Event> warpEvents;
    std::vector<Event> tempoEvents;
    double timeStart = 0.0, timeVirtualStart = 0.0, timeEnd = 0.0, timeFactor = 0.0;
    bool stretching = false;
    double rate = 1.0;
    bool ratePitchCorrect = true;
    double pitchShift = 0.0;
    bool preserveFormants = false;
    double tempoFactor = 1.0;
    float envelopeStart = 0.0f;
    float envelopeEnd = 0.0f;
    double envelopeOffset = 0.0;
    bool noiseReduction = false;
    double noiseAmount = 0.0;
    double normalize = 1.0;
    LONG channelFlags = 0;
    int completeCalls = 0;

private:
    int mCapacity;
    int mBuffered = 0;
};

// The clip buffer of a sound as the fake.
FakeClipBuffer* ClipOf(CPCMSound& sound);

// Per-test engine: isolated home, temporary folder, registry, links and the
// fake clip buffers.
class SoundEngineFixture
{
public:
    SoundEngineFixture();
    ~SoundEngineFixture();
    const pvtest::IsolatedHome& home() const { return mHome; }
    std::string file(const std::string& name) const { return mFiles.file(name); }
    std::string tempFolder() const { return mTemp; }

private:
    pvtest::IsolatedHome mHome;
    pvtest::TempDir mFiles;
    std::string mTemp;
};

// A fixture that finds the converters afresh (MP3 through libmp3lame) for
// each test and forgets them after it.
class WithConvertersFound : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// Runs a shell command and fails the test when it does not succeed.
void MustRun(const std::string& command);
std::vector<char> ReadBytes(const std::string& path);
// The decoded PCM that ffmpeg gives for a file (signed 16-bit little-endian).
std::vector<char> FfmpegPcm16(const std::string& path);
// Plays the whole sound through its sample buffer and returns the bytes it
// handed to the clip buffer (without the silence padding).
std::vector<char> PlayWhole(CPCMSound& sound, double from = 0.0);
// The played bytes equal the expected ones; at another rate than the
// mixer's, the last fill may hand on one frame more (the wrap to the loop start).
::testing::AssertionResult SamePcm(const std::vector<char>& played, const std::vector<char>& expected, int blockAlign);
// Little-endian writers for hand-made files.
void Put16(std::string& s, unsigned v);
void Put32(std::string& s, std::uint32_t v);
// A RIFF WAVE file: "fmt " with the given bytes, then the other chunks.
std::string WaveFile(const std::string& fmt, const std::vector<std::pair<std::string, std::string>>& chunks,
                     std::int64_t riffSize = -1);
std::string PcmFmt(WORD tag, WORD channels, DWORD rate, WORD bits);
// Hands `total` bytes to an open writer in blocks of `block` bytes; each
// block must be taken whole.
void WriteInBlocks(CConv2FileObj* writer, const char* bytes, size_t total, size_t block);
}
