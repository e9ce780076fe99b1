// Helpers of the mix-pass tests: a mixer that mixes without a device, WAV
// clips written by the test, projects of clips on tracks and the two ways of
// driving the pass offline (live Mix requests and MixToDataSink).
#pragma once

#include "../support/EngineTestSupport.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/sounds/CAudioAtom.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSoundGroup.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mixpass
{
// A mixer whose output "device" opens without hardware: the test calls Mix.
class OfflineMixer : public CPCMMixer
{
public:
    OfflineMixer(_tInitMixer* setup, bool singleProcessor) : CPCMMixer(setup, singleProcessor) {}
    int Open() override
    {
        mOpen = true;
        return 1;
    }
    int IsOpen() override { return mOpen ? 1 : 0; }

    bool mOpen = false;
};

inline _tInitMixer setup16(DWORD rate, int frames)
{
    return enginetest::mixerSetup16(rate, frames);
}

inline void put16(std::string& s, unsigned v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void put32(std::string& s, std::uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A stereo 16-bit WAV file whose frame i holds sample(i) on both channels.
inline bool writeWave(const std::string& path, DWORD rate, int frames, const std::function<int(int)>& sample)
{
    std::string data;
    data.reserve(static_cast<size_t>(frames) * 4);
    for (int i = 0; i < frames; ++i)
    {
        const auto v = static_cast<unsigned>(static_cast<std::uint16_t>(static_cast<std::int16_t>(sample(i))));
        put16(data, v);
        put16(data, v);
    }
    std::string file = "RIFF";
    put32(file, static_cast<std::uint32_t>(36 + data.size()));
    file += "WAVEfmt ";
    put32(file, 16);
    put16(file, 1);
    put16(file, 2);
    put32(file, rate);
    put32(file, rate * 4);
    put16(file, 4);
    put16(file, 16);
    file += "data";
    put32(file, static_cast<std::uint32_t>(data.size()));
    file += data;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

// A project: a root group holding clips placed on engine tracks.
class Project
{
public:
    Project() : mGroup(new CSoundGroup()) {}
    ~Project() { DeleteAtom(reinterpret_cast<CAudioAtom**>(&mGroup)); }
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    // Places the WAV file at `offsetMs` on the track; null when it does not load.
    CPCMSound* addClip(const std::string& path, CPCMTrack* track, double offsetMs)
    {
        auto* sound = new CPCMSound();
        if (sound->EasyLoad(path.c_str(), 1, 0) != 1)
        {
            CAudioAtom* atom = sound;
            DeleteAtom(&atom);
            return nullptr;
        }
        sound->SetTrackIDWithoutLocking(static_cast<int>(track->GetTrackID()));
        mGroup->AddSubAtom(sound, offsetMs, 0, 0);
        sound->DecReference();
        return sound;
    }
    CSoundGroup* group() const { return mGroup; }

private:
    CSoundGroup* mGroup;
};

// Renders the group through MixToDataSink into 16-bit stereo at the mixer's rate.
inline std::vector<std::int16_t> renderToSink(CPCMMixer& mixer, CSoundGroup* group, double endMs, LONG bytesPerBuffer,
                                              DWORD trackID = 0, int dryStem = 0)
{
    struct Sink
    {
        std::vector<std::int16_t> samples;
        static TDataWriteCode write(char* data, LONG& bytes, void* user)
        {
            auto* sink = static_cast<Sink*>(user);
            const size_t n = static_cast<size_t>(bytes) / 2;
            const size_t at = sink->samples.size();
            sink->samples.resize(at + n);
            std::memcpy(sink->samples.data() + at, data, n * 2);
            return DATAWRITE_Continue;
        }
    } sink;
    WAVEFORMATEX format = mixer.GetFormat();
    mixer.MixToDataSink(group, &Sink::write, &sink, &format, endMs, bytesPerBuffer, 1, trackID, 0.0, dryStem);
    return sink.samples;
}

// Plays the group and mixes `passes` device buffers through Mix requests (kind 0).
inline std::vector<std::int16_t> mixLive(CPCMMixer& mixer, CSoundGroup* group, int passes)
{
    std::vector<std::int16_t> out;
    std::vector<BYTE> buffer(static_cast<size_t>(mixer.GetOutputBufferSize()));
    mixer.Play(group, 0.0, 0.0, 0.0, 0);
    MixRequest request{0, -1, nullptr, nullptr, buffer.data()};
    for (int i = 0; i < passes; ++i)
    {
        mixer.Mix(&request, false);
        const size_t at = out.size();
        out.resize(at + buffer.size() / 2);
        std::memcpy(out.data() + at, buffer.data(), buffer.size());
    }
    mixer.Stop(0);
    return out;
}
} // namespace mixpass
