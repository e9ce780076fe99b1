#include "PluginTestSupport.h"

#include "fixtures/FakeVstConfig.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace plugintest
{
std::string FixturePath(const char* name)
{
    return std::string(PLUGIN_FIXTURE_DIR) + "/" + name;
}

std::string TestGainVST3()
{
    return TESTGAIN_VST3;
}

namespace
{
FakeVstConfig gDefaults;
FakeVstConfig* gConfig = nullptr;
} // namespace

FakeVstConfig& FakeConfig()
{
    if (gConfig == nullptr)
    {
        // Loaded once and kept: the inventory's own loads share this object.
        void* module = dlopen(FixturePath("fakevst.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        gConfig = module ? static_cast<FakeVstConfig*>(dlsym(module, "fakevst_config")) : nullptr;
        if (gConfig == nullptr)
            std::abort();
        gDefaults = *gConfig;
    }
    return *gConfig;
}

void ResetFakeConfig()
{
    FakeConfig() = gDefaults;
}

std::vector<float> SoxTone(int rate, double seconds)
{
    const juce::File file = juce::File::createTempFile(".f32");
    const juce::String command = "sox -n -r " + juce::String(rate) + " -c 2 -b 32 -e floating-point -t raw " +
                                 file.getFullPathName().quoted() + " synth " + juce::String(seconds) +
                                 " sine 440 sine 660 gain -6";
    if (std::system(command.toRawUTF8()) != 0)
        return {};
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    file.deleteFile();
    std::vector<float> frames(data.getSize() / sizeof(float));
    std::memcpy(frames.data(), data.getData(), frames.size() * sizeof(float));
    return frames;
}

std::vector<float> RunProcessV2(CAudioEffectV2* effect, const std::vector<float>& input, int block)
{
    std::vector<float> output;
    InterlacedAudioBuffer buffer;
    const int frames = static_cast<int>(input.size() / 2);
    for (int at = 0; at < frames; at += block)
    {
        const int n = std::min(block, frames - at);
        buffer.Reset();
        buffer.AddSamples(input.data() + 2 * at, n);
        effect->ProcessV2(&buffer);
        const int got = buffer.GetNumSamples();
        std::vector<float> out(static_cast<size_t>(got) * 2);
        buffer.ReadSamples(out.data(), got);
        output.insert(output.end(), out.begin(), out.end());
    }
    return output;
}

namespace
{
std::intptr_t MinimalCallback(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    if (opcode == vst2::audioMasterVersion)
        return 2300;
    if (opcode == vst2::audioMasterGetSampleRate)
        return 44100;
    if (opcode == vst2::audioMasterGetBlockSize)
        return 512;
    return 0;
}
} // namespace

MinimalHost::MinimalHost(const std::string& path, double rate, int block, int maxBlock) : mBlock(block)
{
    mModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mModule == nullptr)
        return;
    auto entry = reinterpret_cast<vst2::EntryProc>(dlsym(mModule, "VSTPluginMain"));
    if (entry == nullptr)
        entry = reinterpret_cast<vst2::EntryProc>(dlsym(mModule, "main"));
    effect = entry ? entry(&MinimalCallback) : nullptr;
    if (effect == nullptr)
        return;
    effect->dispatcher(effect, vst2::effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    effect->dispatcher(effect, vst2::effSetBlockSize, 0, maxBlock > 0 ? maxBlock : block, nullptr, 0.0f);
    effect->dispatcher(effect, vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
}

MinimalHost::~MinimalHost()
{
    if (effect)
    {
        effect->dispatcher(effect, vst2::effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
    }
    if (mModule)
        dlclose(mModule);
}

std::vector<float> MinimalHost::Process(const std::vector<float>& input)
{
    const int frames = static_cast<int>(input.size() / 2);
    const int ins = std::max(2, effect->numInputs), outs = std::max(2, effect->numOutputs);
    std::vector<std::vector<float>> in(static_cast<size_t>(ins), std::vector<float>(static_cast<size_t>(mBlock)));
    std::vector<std::vector<float>> out(static_cast<size_t>(outs), std::vector<float>(static_cast<size_t>(mBlock)));
    std::vector<float*> inPtr, outPtr;
    for (auto& c : in)
        inPtr.push_back(c.data());
    for (auto& c : out)
        outPtr.push_back(c.data());
    std::vector<float> result;
    for (int at = 0; at < frames; at += mBlock)
    {
        const int n = std::min(mBlock, frames - at);
        for (auto& c : in)
            std::fill(c.begin(), c.end(), 0.0f);
        for (int i = 0; i < n; ++i)
        {
            in[0][static_cast<size_t>(i)] = input[2 * (at + i)];
            in[1][static_cast<size_t>(i)] = input[2 * (at + i) + 1];
        }
        for (auto& c : out)
            std::fill(c.begin(), c.end(), 0.0f);
        effect->processReplacing(effect, inPtr.data(), outPtr.data(), n);
        for (int i = 0; i < n; ++i)
        {
            result.push_back(out[0][static_cast<size_t>(i)]);
            result.push_back(effect->numOutputs >= 2 ? out[1][static_cast<size_t>(i)] : out[0][static_cast<size_t>(i)]);
        }
    }
    return result;
}

void* MinimalHost::Chunk(int& size)
{
    void* data = nullptr;
    size = static_cast<int>(effect->dispatcher(effect, vst2::effGetChunk, 0, 0, &data, 0.0f));
    return data;
}

void MinimalHost::ApplySettings(const std::vector<unsigned char>& blob)
{
    if (blob.size() < 24)
        return;
    std::int32_t program = 0, n = 0;
    std::memcpy(&program, blob.data() + 12, 4);
    std::memcpy(&n, blob.data() + 16, 4);
    std::vector<unsigned char> data(blob.begin() + 20, blob.begin() + 20 + n);
    effect->dispatcher(effect, vst2::effSetProgram, 0, program, nullptr, 0.0f);
    if (blob[8] == 1)
        effect->dispatcher(effect, vst2::effSetChunk, 0, n, data.data(), 0.0f);
    else
        for (int i = 0; i < n / 4; ++i)
        {
            float v;
            std::memcpy(&v, data.data() + 4 * i, 4);
            effect->setParameter(effect, i, v);
        }
    effect->dispatcher(effect, vst2::effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
}

void PluginTest::SetUp()
{
    root = juce::File::createTempFile("pluginhost");
    root.createDirectory();
    setenv("PALAVEEN_HOME", root.getChildFile("home").getFullPathName().toRawUTF8(), 1);
    setenv("PALAVEEN_AUDIO", "null", 1);
    root.getChildFile("home").createDirectory();
    EffectsFactory::DestroyInstance();
    ignoreFolder = root.getChildFile("ignore").getFullPathName().toStdString() + "/";
    juce::File(ignoreFolder).createDirectory();
    EffectsFactory* factory = EffectsFactory::GetInstance();
    factory->SetEffectIgnorePath(ignoreFolder.c_str());
    const std::string presets = root.getChildFile("presets").getFullPathName().toStdString() + "/";
    factory->SetOrvendaleUserPresetPath(presets.c_str());
    factory->SetOrvendaleEffectsPath((root.getChildFile("fx").getFullPathName().toStdString() + "/").c_str());
    Inventory().SetLocalEffectsPath((root.getChildFile("localvst").getFullPathName().toStdString() + "/").c_str());
    ResetFakeConfig();
}

void PluginTest::TearDown()
{
    EffectsFactory::DestroyInstance();
    root.deleteRecursively();
}

CVstPlugInInventory& PluginTest::Inventory()
{
    return *EffectsFactory::GetInstance()->GetVSTPlugInInventory();
}
} // namespace plugintest
