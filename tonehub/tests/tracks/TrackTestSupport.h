// Helpers of the engine-track tests: a mixer with a master, a preview track
// and dry mixes that produce a known signal, and small effects that show
// what the track buffer hands them.
#pragma once

#include "../support/EngineTestSupport.h"

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectAudioControl.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "utilities/CMyList.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace tracktest
{
// A mixer whose dry mixes fill blocks with a per-track constant (the track's
// ID / 1000 on the left, its negative on the right) and count the calls; its
// transport state can be set.
class TestMixer : public CPCMMixer
{
public:
    TestMixer(DWORD rate, int frames) : CPCMMixer(nullptr)
    {
        _tInitMixer setup = enginetest::mixerSetup16(rate, frames);
        InitPlayback(&setup);
    }

    void SetPlaying(int playing) { mPlaying = playing; }
    void SetLoop(double start, double end)
    {
        mLoopPlaybackMode = 1;
        mLoopStart = start;
        mLoopEnd = end;
    }

    int MixDryAudio(CPCMTrack* track, float* stereo, int frames, int) override
    {
        ++dryMixes;
        if (silentTracks.end() != std::find(silentTracks.begin(), silentTracks.end(), track))
            return 0;
        const float v = static_cast<float>(track->GetTrackID()) / 1000.0f;
        for (int i = 0; i < frames; ++i)
        {
            stereo[2 * i] = v;
            stereo[2 * i + 1] = -v;
        }
        return frames;
    }
    int MixDrySubmixAudio(CPCMTrack* track, float* stereo, int frames, int flags) override
    {
        return MixDryAudio(track, stereo, frames, flags);
    }
    int MixDrySendAudio(CPCMTrack* track, float* stereo, int frames, int flags) override
    {
        return MixDryAudio(track, stereo, frames, flags);
    }
    int MixDryOutputAudio(CPCMTrack* track, float* stereo, int frames, int flags) override
    {
        return MixDryAudio(track, stereo, frames, flags);
    }
    void ReScanForSolo() override { ++rescans; }

    int dryMixes = 0;
    int rescans = 0;
    std::vector<CPCMTrack*> silentTracks;
};

inline std::uint32_t message(std::uint32_t status, std::uint32_t d1, std::uint32_t d2)
{
    return (status & 0xFF) | ((d1 & 0xFF) << 8) | ((d2 & 0xFF) << 16);
}

inline void append(CMyList& list, std::uint32_t m, std::int64_t sortValue = 0)
{
    list.AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(m)), sortValue);
}

inline std::vector<std::uint32_t> messages(CMyList& list)
{
    std::vector<std::uint32_t> out;
    for (int i = 0; i < list.NumNodes(); ++i)
        out.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(list.Index(i))));
    return out;
}

// A third-generation effect that records the MIDI it is handed, optionally
// holds its output back one block (latency) and can read a side chain.
class ProbeEffect : public CAudioEffectV3
{
public:
    ~ProbeEffect() override
    {
        delete mAudioController;
        mAudioController = nullptr;
    }
    // The parameter controller (audio followers) of the effect.
    CEffectAudioControl* MakeController()
    {
        if (mAudioController == nullptr)
            mAudioController = new CEffectAudioControl(this);
        return mAudioController;
    }
    GUID GetEffectGUID() override { return {0x7A1E5000, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}}; }
    const char* GetEffectName() override { return "Probe"; }
    const char* GetEffectTipName() override { return "Probe"; }
    const char* GetEffectDescription() override { return "Probe"; }
    const char* GetEffectManufacturer() override { return "Tests"; }
    int GetEffectMajorVersion() override { return 3; }
    int GetEffectMinorVersion() override { return 0; }
    bool IsBuiltInEffect() override { return true; }
    PresetDescription* GetPresetList(int& count) override
    {
        count = 0;
        return nullptr;
    }
    void DeletePresetList(PresetDescription*) override {}

    void ProcessV2(InterlacedAudioBuffer* buffer) override
    {
        ++processed;
        if (gain != 1.0f)
        {
            float* p = buffer->GetInternalBuffer();
            for (int i = 0; i < 2 * buffer->GetNumSamples(); ++i)
                p[i] *= gain;
        }
        if (delayBlocks > 0)
        {
            // Hold the first blocks back: the frames come out later.
            const int n = buffer->GetNumSamples();
            std::vector<float> in(2 * static_cast<size_t>(n));
            buffer->ReadSamples(in.data(), n);
            held.AddSamples(in.data(), n);
            if (held.GetNumSamples() > delayBlocks * n)
            {
                std::vector<float> out(2 * static_cast<size_t>(n));
                held.ReadSamples(out.data(), n);
                buffer->AddSamples(out.data(), n);
            }
        }
    }
    bool SetMidiEvents(CMyList* events) override
    {
        for (std::uint32_t m : messages(*events))
            midi.push_back(m);
        return true;
    }
    bool SetLiveEvents(CMyList* events) override
    {
        for (std::uint32_t m : messages(*events))
            live.push_back(m);
        return true;
    }
    bool SetSideChain(CPCMTrack* track, TAudioReaderType type, double) override
    {
        mAcceptsSideChainAudio = true;
        mSideChainTrack = track;
        mSideChainType = type;
        return true;
    }
    bool ReleaseSideChain() override
    {
        mSideChainTrack = nullptr;
        ++releases;
        return true;
    }

    float gain = 1.0f;
    int delayBlocks = 0;
    int processed = 0;
    int releases = 0;
    std::vector<std::uint32_t> midi;
    std::vector<std::uint32_t> live;
    InterlacedAudioBuffer held;
};
} // namespace tracktest
