// Shared by the effect tests: an isolated home with its own preset folders,
// a current mixer of a chosen rate, and helpers that run blocks of frames.
#pragma once

#include "common/FxFrame.h"
#include "support/EngineTestSupport.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CAudioBuffer.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace fxtest
{
class EffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("PALAVEEN_AUDIO", "null", 1);
        EffectsFactory::DestroyInstance();
        EffectsFactory* factory = EffectsFactory::GetInstance();
        factory->SetOrvendaleEffectsPath((std::string(FX_MODULE_DIR) + "/").c_str());
        factory->SetOrvendaleUserPresetPath((presets.path() + "/").c_str());
        factory->SetOrvendaleFactoryPresetPath((presets.path() + "/factory/").c_str());
        UseRate(44100);
    }
    void TearDown() override
    {
        mixer.reset();
        EffectsFactory::DestroyInstance();
    }
    // A new current mixer of that rate.
    void UseRate(DWORD rate)
    {
        mixer.reset();
        mixer = enginetest::makeMixer(rate, 512);
        // The null device may open at another rate: the effects read this format.
        mixer->GetFormat().nSamplesPerSec = rate;
    }

    pvtest::IsolatedHome home;
    pvtest::TempDir presets;
    std::unique_ptr<CPCMMixer> mixer;
};

// Runs the interleaved frames through the effect in blocks of `block` frames.
inline void Run(CAudioEffect& effect, std::vector<float>& frames, int block = 128)
{
    const int total = static_cast<int>(frames.size() / 2);
    for (int start = 0; start < total; start += block)
    {
        _tabuffer b{frames.data() + 2 * start, std::min(block, total - start)};
        std::vector<_tabuffer*> list{&b};
        effect.Process(list);
    }
}

// A stereo sine of `frames` frames.
inline std::vector<float> Sine(int frames, double hz, double rate, float amplitude, double phase = 0.0)
{
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
    {
        const float v = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / rate + phase));
        out[2 * i] = v;
        out[2 * i + 1] = v;
    }
    return out;
}

inline float Peak(const std::vector<float>& frames, size_t from = 0)
{
    float peak = 0.0f;
    for (size_t i = from; i < frames.size(); ++i)
        peak = std::max(peak, std::fabs(frames[i]));
    return peak;
}

inline bool AllFinite(const std::vector<float>& frames)
{
    for (float v : frames)
        if (!std::isfinite(v))
            return false;
    return true;
}
} // namespace fxtest
