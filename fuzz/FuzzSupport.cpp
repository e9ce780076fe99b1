#include "FuzzSupport.h"

#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSoundLoaded.h"
#include "tonehub/sounds/EngineTempFolder.h"
#include "tonehub/sounds/IClipAudioBuffer.h"
#include "tonehub/sounds/SoundMixerLinks.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fuzz
{
const std::string& Scratch()
{
    // Never destroyed: the clean-up at exit still reads it.
    static const std::string* folder = [] {
        auto* base = new std::string(std::filesystem::temp_directory_path().string() + "/pvfuzz-" +
                                     std::to_string(::getpid()));
        std::filesystem::create_directories(*base + "/home");
        std::filesystem::create_directories(*base + "/files");
        ::setenv("PALAVEEN_HOME", (*base + "/home").c_str(), 1);
        ::setenv("PALAVEEN_AUDIO", "null", 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Scratch(), ec);
        });
        return base;
    }();
    return *folder;
}

std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = Scratch() + "/files/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb"))
    {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

int TakeKind(const std::uint8_t*& data, std::size_t& size, int kinds)
{
    if (size == 0)
        return -1;
    const int kind = data[0] % kinds;
    ++data;
    --size;
    return kind;
}

std::string AsText(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

namespace
{
// Takes every frame handed to it and drops it.
class SinkClip : public IClipAudioBuffer
{
public:
    explicit SinkClip(int frames) : mCapacity(frames > 0 ? frames : 4096) {}
    CAudioBuffer* GetNode() override { return nullptr; }
    int GetMaxBufferSamples() override { return mCapacity; }
    int GetNumWritableSamples() override { return mCapacity - mBuffered; }
    int GetNumWritableSamples(WAVEFORMATEX) override { return mCapacity - mBuffered; }
    int GetNumReadableSamples() override { return mBuffered; }
    int AddSilence(int frames) override
    {
        const int n = frames < mCapacity - mBuffered ? frames : mCapacity - mBuffered;
        mBuffered += n;
        ++silences;
        return n;
    }
    int AddRawData(WAVEFORMATEX, const char*, int frames) override
    {
        mBuffered += frames;
        return frames;
    }
    WAVEFORMATEX GetInternalFormat() override
    {
        WAVEFORMATEX f{};
        f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        f.nChannels = 2;
        f.nSamplesPerSec = 44100;
        f.wBitsPerSample = 32;
        f.nBlockAlign = 8;
        f.nAvgBytesPerSec = 44100 * 8;
        return f;
    }
    void Reset(int) override { mBuffered = 0; }
    void NotifySoundPlaybackComplete() override {}
    void InitializeTimeVariables(double, double, double, double) override {}
    void WarpEventPush(std::uint64_t, double) override {}
    void TempoEventPush(std::uint64_t, bool, double, bool, double) override {}
    bool IsTimeOrPitchStretching() override { return false; }
    double GetRate() override { return 1.0; }
    void SetRate(double) override {}
    bool GetRatePitchCorrect() override { return false; }
    void SetRatePitchCorrect(bool) override {}
    double GetPitchShift() override { return 0.0; }
    void SetPitchShift(double) override {}
    bool GetPreserveFormants() override { return false; }
    void SetPreserveFormants(bool) override {}
    void SetTempoFactor(double) override {}
    void Scale(double) override {}
    void SetEnvelopeStart(float, int, int) override {}
    float GetEnvelopeStart() override { return 0.0f; }
    void SetEnvelopeEnd(float, int) override {}
    float GetEnvelopeEnd() override { return 0.0f; }
    void ResetEnvelopes() override {}
    void CopyEnvelopes(IClipAudioBuffer*) override {}
    void OffsetEnvelopes(double) override {}
    CEnvelope* GetPitchEnvelope(bool) override { return nullptr; }
    void TurnOnNoiseReduction() override {}
    void TurnOffNoiseReduction() override {}
    bool IsNoiseReductionOn() override { return false; }
    void SetNoiseReductionAmount(double) override {}
    double GetNoiseReductionAmount() override { return 0.0; }
    void ResetNoiseReductionNoisePrint() override {}
    void CopyNoisePrint(IClipAudioBuffer*) override {}
    bool IsVocalReducerOn() override { return false; }
    void SetVocalReducer(bool) override {}
    void SetNormalizeVolume(double) override {}
    double GetNormalizeVolume() override { return 1.0; }
    LONG GetChannelFlags() override { return 0; }
    void SetChannelFlags(LONG) override {}
    void SetMicroFadeIn(bool) override {}
    void SetMicroFadeOut(bool) override {}

    void ConsumeAll() { mBuffered = 0; }
    int silences = 0;

private:
    int mCapacity;
    int mBuffered = 0;
};

IClipAudioBuffer* makeClip(int frames, double, int, bool)
{
    return new SinkClip(frames);
}

int engineRunning()
{
    return 1;
}
}

void StartSoundEngine()
{
    static const bool started = [] {
        const std::string temp = Scratch() + "/enginetmp";
        std::filesystem::create_directories(temp);
        SetTempSndPath(temp.c_str());
        SetClipAudioBufferFactory(&makeClip);
        SoundMixerLinks links;
        links.engineStarted = &engineRunning;
        SetSoundMixerLinks(links);
        CreateSoundRegistry();
        return true;
    }();
    (void)started;
}

void LoadAndPlaySound(const std::string& path)
{
    StartSoundEngine();
    CPCMSound sound;
    if (sound.EasyLoad(path.c_str(), 0, 0) == 0)
        return;
    auto* clip = static_cast<SinkClip*>(sound.GetClipBuffer());
    if (clip == nullptr || sound.Load(0.0) == 0)
        return;
    // A bounded number of fills: enough to decode the first seconds.
    for (int turn = 0; turn < 64; ++turn)
    {
        clip->ConsumeAll();
        const int before = clip->silences;
        sound.Idle(nullptr);
        if (clip->silences > before)
            break;
    }
}
}
