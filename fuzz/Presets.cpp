// Effect chains ("EfxD" records in an "EfxL" list), instrument preset files
// (the first-generation RIFF and the XML kind) and meta presets of both
// generations (the first byte picks the reader).
#include "FuzzSupport.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CRIFF.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/effects/InstPresetManager.h"
#include "tonehub/effects/MetaPresets.h"
#include "utilities/CMyArrayList.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace
{
class PresetFiles : public InstPresetManager
{
public:
    using InstPresetManager::LoadPresetFileV1;
    using InstPresetManager::LoadPresetFileV2;
};

void loadChain(const std::string& path)
{
    auto* file = new CFileObj();
    if (file->Open(path.c_str(), 0, 0) != 0)
    {
        CRIFF riff;
        _chunkInfo info{};
        if (riff.Open(file, &info) != 0)
        {
            CEffectChain chain(0);
            CMyArrayList automation;
            chain.LoadInternal(&riff, &automation, 0, nullptr, MakeChunkID('E', 'f', 'x', 'L'), false, nullptr);
            riff.Close();
        }
    }
    DeleteRefObject(&file);
}

void loadMetaPresets(const std::string& folder)
{
    std::string writable = folder;
    AIList<MetaPresetStorage>* list = MetaPresets::EnumMetaEffects(writable.data());
    if (list == nullptr)
        return;
    for (int i = 0; i < list->Count(); ++i)
    {
        MetaPresetStorage& entry = (*list)[i];
        CEffectChain chain(0);
        bool failed = false;
        if (entry.presetV2 != nullptr)
            MetaPresets::LoadMetaPreset(entry.presetV2, &chain, failed, nullptr, nullptr);
        else if (entry.preset != nullptr)
            MetaPresets::LoadVersion1MetaPreset(entry.preset, &chain, failed);
    }
    MetaPresets::ClearMetaEffectsList(list);
    MetaPresets::Destroy(list);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartSoundEngine();
    EffectsFactory::GetInstance()->ScanAvailableEffects(0, nullptr, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int kind = fuzz::TakeKind(data, size, 5);
    if (kind < 0)
        return 0;
    switch (kind)
    {
    case 0:
        loadChain(fuzz::WriteInput("chain.efx", data, size));
        break;
    case 1:
    case 2:
    {
        const std::string path = fuzz::WriteInput(kind == 1 ? "preset.ipk" : "preset.xml", data, size);
        PresetFiles presets;
        CEffectChain instruments(1);
        CEffectChain effects(0);
        char icon[260] = {};
        if (kind == 1)
            presets.LoadPresetFileV1(path.c_str(), "cat", "name", &instruments, &effects, icon, nullptr);
        else
            presets.LoadPresetFileV2(juce::String(path), "cat", "name", &instruments, &effects, icon, nullptr, nullptr);
        break;
    }
    default:
    {
        const std::string folder = fuzz::Scratch() + "/files/meta";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        fuzz::WriteInput(kind == 3 ? "meta/one.preset" : "meta/one.presetv2", data, size);
        loadMetaPresets(folder);
        break;
    }
    }
    return 0;
}
