// Shared set-up of the plug-in hosting tests: a private per-user folder, the
// effects factory pointed at temporary folders, paths of the fixtures, a tone
// made by sox, and a minimal VST 2 host loop of the tests' own.
#pragma once

#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/plugins/CVstPlugInInventory.h"
#include "tonehub/plugins/VstAbi.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

class CAudioEffectV2;
struct FakeVstConfig;

namespace plugintest
{
std::string FixturePath(const char* name);
std::string TestGainVST3();
// The configuration object of the loaded fakevst.so (loaded on first use).
FakeVstConfig& FakeConfig();
void ResetFakeConfig();

// Interleaved stereo float frames of a sox-made tone (two sines).
std::vector<float> SoxTone(int rate, double seconds);
// Runs interleaved stereo frames through ProcessV2 in blocks of frames.
std::vector<float> RunProcessV2(CAudioEffectV2* effect, const std::vector<float>& input, int block);

// The smallest host that can run a plug-in: load, entry point, open, rate,
// block size, resume, then processReplacing per block. No latency trimming.
class MinimalHost
{
public:
    // maxBlock: the block size announced to the plug-in (default: block).
    MinimalHost(const std::string& path, double rate, int block, int maxBlock = 0);
    ~MinimalHost();
    vst2::AEffect* effect = nullptr;
    std::vector<float> Process(const std::vector<float>& input);
    void* Chunk(int& size);
    // Puts the plug-in in the state a 1.1 settings blob holds (program, then
    // chunk or parameter values), as a host would from its project.
    void ApplySettings(const std::vector<unsigned char>& blob);

private:
    void* mModule = nullptr;
    int mBlock;
};

// A fresh temporary folder tree for one test, the factory re-made over it.
class PluginTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    CVstPlugInInventory& Inventory();
    juce::File root;
    std::string ignoreFolder;
};
} // namespace plugintest
