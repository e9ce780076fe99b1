// What the recording tests share: a mixer whose capture devices are
// stand-ins, 16-bit stereo ramps, a reader of WAV sample data and a WAV
// writer whose disk fills up.
#pragma once

#include "../support/WaveFormats.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/RecordWriteThread.h"
#include "tonehub/sounds/CConv2WaveFile.h"
#include "tonehub/sounds/SoundMixerLinks.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace rectest
{
inline WAVEFORMATEX Pcm16(int channels, int rate = 44100)
{
    return enginetest::waveFormat(WAVE_FORMAT_PCM, static_cast<WORD>(channels), static_cast<DWORD>(rate), 16);
}

inline _tInitMixer MixerSetup(int rate = 44100)
{
    _tInitMixer setup{};
    setup.device = 0;
    setup.bufferCount = 4;
    setup.bufferSize = 441 * 4;
    setup.format = Pcm16(2, rate);
    return setup;
}

// The sample of frame i, channel c of the test source (distinct per frame and channel).
inline std::int16_t RampSample(int frame, int channel)
{
    return static_cast<std::int16_t>(channel == 0 ? (frame % 30000) : -(frame % 30000) - 1);
}

inline std::vector<std::int16_t> Ramp(int firstFrame, int frames)
{
    std::vector<std::int16_t> data(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
    {
        data[2 * static_cast<size_t>(i)] = RampSample(firstFrame + i, 0);
        data[2 * static_cast<size_t>(i) + 1] = RampSample(firstFrame + i, 1);
    }
    return data;
}

// Capture devices that open and start whatever is asked.
class StandInInputMixer : public CPCMMixer
{
public:
    explicit StandInInputMixer(_tInitMixer* setup) : CPCMMixer(setup) {}
    // What the first mix pass of a primed recording does.
    using CPCMMixer::StartSynchronizedRecording;
    int RecordingInputCount() override { return 2; }
    int RecordingInputChannels(int) override { return 2; }
    bool OpenRecordingInput(int device, WAVEFORMATEX* format, int, unsigned, bool) override
    {
        opened.push_back(device);
        lastFormat = *format;
        if (refuseExtensible && format->wFormatTag == WAVE_FORMAT_EXTENSIBLE)
            return false;
        return failDevice != device;
    }
    bool StartRecordingInput(int device) override
    {
        started.push_back(device);
        return true;
    }
    bool GetRecordingInputFormat(int, WAVEFORMATEX* format) override
    {
        *format = lastFormat;
        return true;
    }
    std::vector<int> opened;
    std::vector<int> started;
    WAVEFORMATEX lastFormat{};
    int failDevice = -1;
    bool refuseExtensible = false;
};

// The sounds reach the record write thread through these links.
inline void InstallRecordWriteLinks()
{
    SoundMixerLinks links = GetSoundMixerLinks();
    links.queueRecordWrite = &RecordWriteThread::QueueForCurrentMixer;
    links.hasRecordWriteThread = &RecordWriteThread::CurrentMixerHasThread;
    SetSoundMixerLinks(links);
}

inline void RemoveRecordWriteLinks()
{
    SoundMixerLinks links = GetSoundMixerLinks();
    links.queueRecordWrite = nullptr;
    links.hasRecordWriteThread = nullptr;
    SetSoundMixerLinks(links);
}

// The "data" chunk of a WAV file as 16-bit samples.
inline std::vector<std::int16_t> ReadWavSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples;
    size_t at = 12;
    while (at + 8 <= bytes.size())
    {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0)
        {
            const size_t count = std::min<size_t>(size, bytes.size() - at - 8) / 2;
            samples.resize(count);
            if (count > 0)
                std::memcpy(samples.data(), bytes.data() + at + 8, count * 2);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

// A WAV writer whose disk fills up after a number of bytes.
class FillingWaveWriter : public CConv2WaveFile
{
public:
    explicit FillingWaveWriter(DWORD limit) : mLimit(limit) {}
    LONG WriteStreamData(void* data, DWORD bytes, DWORD* consumed) override
    {
        if (mWritten + bytes > mLimit)
            return -1;
        mWritten += bytes;
        return CConv2WaveFile::WriteStreamData(data, bytes, consumed);
    }

private:
    DWORD mLimit;
    DWORD mWritten = 0;
};
} // namespace rectest
