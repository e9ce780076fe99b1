#include "tonehub/effects/MetaPresets.h"

#include "PresetFileHelpers.h"
#include "fileutil/Log.h"
#include "platform/text.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/FileSystemHelpers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

char MetaPresets::mMetaEffectsPath[260] = {};

namespace
{
std::mutex gBlocksLock;
std::unordered_map<const void*, std::int64_t> gBlockSizes;

template <typename T>
T Read(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T>
void Write(unsigned char* p, const T& v)
{
    std::memcpy(p, &v, sizeof(T));
}

// The engine lock of the current mixer, then the chain's own lock.
class ChainRebuild
{
public:
    explicit ChainRebuild(CEffectChain* chain) : mMixer(GetCurrentMixer()), mChain(chain)
    {
        if (mMixer)
            mMixer->Lock();
        static_cast<CEffectChainLock*>(mChain)->Lock();
    }
    ~ChainRebuild()
    {
        static_cast<CEffectChainLock*>(mChain)->Unlock();
        if (mMixer)
            mMixer->Unlock();
    }
    ChainRebuild(const ChainRebuild&) = delete;
    ChainRebuild& operator=(const ChainRebuild&) = delete;

private:
    CPCMMixer* mMixer;
    CEffectChain* mChain;
};

void RemoveAllEffects(CEffectChain* chain)
{
    for (int n = chain->NumEffects(); n > 0; --n)
        chain->Remove(0, true, true);
}

std::vector<juce::File> FilesWithExtension(const juce::String& folder, const char* extension)
{
    std::vector<juce::File> out;
    for (const juce::File& file : presetfiles::ListFolder(presetfiles::FileAt(folder), false))
        if (file.getFileExtension().equalsIgnoreCase(extension))
            out.push_back(file);
    return out;
}

std::string SortKey(const MetaPresetStorage& entry)
{
    if (entry.preset)
    {
        char name[129] = {};
        std::memcpy(name, entry.preset->name, 128);
        return name;
    }
    std::string name = entry.presetV2 ? presetfiles::ToNarrow(entry.presetV2->name) : std::string();
    if (name.size() > 259)
        name.resize(259);
    return name;
}
} // namespace

// --- Blocks --------------------------------------------------------------------------------

void* MetaPresets::Allocate(int size)
{
    if (size <= 0)
        return nullptr;
    void* block = std::calloc(static_cast<size_t>(size), 1);
    if (block)
    {
        std::lock_guard<std::mutex> guard(gBlocksLock);
        gBlockSizes[block] = size;
    }
    return block;
}

void MetaPresets::Destroy(void* block)
{
    if (block == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(gBlocksLock);
        gBlockSizes.erase(block);
    }
    std::free(block);
}

void MetaPresets::Destroy(AIList<MetaPresetStorage>* list)
{
    delete list;
}

std::int64_t MetaPresets::BlockSize(const void* block)
{
    std::lock_guard<std::mutex> guard(gBlocksLock);
    const auto it = gBlockSizes.find(block);
    return it == gBlockSizes.end() ? -1 : it->second;
}

// --- Creating --------------------------------------------------------------------------------

MetaPreset* MetaPresets::CreateVersion1MetaPreset(CEffectChain* chain, const char* name, GUID guid, int* size)
{
    if (chain == nullptr)
        return nullptr;
    struct Record
    {
        GUID guid;
        bool on;
        GUID lastPreset;
        std::vector<unsigned char> settings;
    };
    std::vector<Record> records;
    static_cast<CEffectChainLock*>(chain)->Lock();
    for (int i = 0; i < chain->NumEffects(); ++i)
    {
        CAudioEffect* effect = chain->GetEffect(i, true);
        if (effect == nullptr)
            continue;
        // Each effect's settings are read once, so that the block and its
        // records agree even when an effect's settings change size meanwhile.
        int n = 0;
        void* settings = effect->RetrieveCurrentSettings(n);
        Record r{effect->GetEffectGUID(), effect->isActive(), effect->GetLastPreset(), {}};
        if (settings && n > 0)
            r.settings.assign(static_cast<unsigned char*>(settings), static_cast<unsigned char*>(settings) + n);
        records.push_back(std::move(r));
    }
    static_cast<CEffectChainLock*>(chain)->Unlock();
    if (records.empty())
        return nullptr;

    size_t total = sizeof(MetaPreset);
    for (const Record& r : records)
        total += kMetaPresetRecordHeaderV1 + r.settings.size();
    if (total > static_cast<size_t>(INT32_MAX))
        return nullptr;
    auto* block = static_cast<unsigned char*>(Allocate(static_cast<int>(total)));
    if (block == nullptr)
        return nullptr;
    if (size)
        *size = static_cast<int>(total);
    auto* head = reinterpret_cast<MetaPreset*>(block);
    std::snprintf(head->name, sizeof(head->name), "%s", name ? name : "");
    head->guid = guid;
    head->count = static_cast<std::int32_t>(records.size());
    unsigned char* p = block + sizeof(MetaPreset);
    for (const Record& r : records)
    {
        Write<float>(p, 1.0f);
        Write<GUID>(p + 4, r.guid);
        p[20] = r.on ? 1 : 0;
        Write<GUID>(p + 24, r.lastPreset);
        Write<std::int32_t>(p + 40, static_cast<std::int32_t>(r.settings.size()));
        if (!r.settings.empty())
            std::memcpy(p + kMetaPresetRecordHeaderV1, r.settings.data(), r.settings.size());
        p += kMetaPresetRecordHeaderV1 + r.settings.size();
    }
    return head;
}

MetaPresetV2* MetaPresets::CreateMetaPreset(CEffectChain* chain, juce::String name, GUID guid,
                                            juce::Array<juce::ValueTree>* controllerSets)
{
    if (chain == nullptr || name.isEmpty())
        return nullptr;
    auto* preset = new MetaPresetV2();
    preset->name = name;
    preset->guid = guid;
    static_cast<CEffectChainLock*>(chain)->Lock();
    for (int i = 0; i < chain->NumEffects(); ++i)
    {
        CAudioEffect* effect = chain->GetEffect(i, false);
        if (effect == nullptr)
            continue;
        MetaPresetEntry entry;
        entry.version = 1.0f;
        entry.switchedOn = effect->isActive();
        int n = 0;
        void* settings = effect->RetrieveCurrentSettings(n);
        if (settings && n > 0)
            entry.settings.replaceAll(settings, static_cast<size_t>(n));
        entry.pluginGUID = effect->GetEffectGUID();
        entry.lastPreset = effect->GetLastPreset();
        entry.controllers = juce::ValueTree("controllers");
        const auto address = static_cast<juce::int64>(reinterpret_cast<std::intptr_t>(effect));
        if (controllerSets)
            for (const juce::ValueTree& set : *controllerSets)
                for (int k = 0; k < set.getNumChildren(); ++k)
                {
                    const juce::ValueTree child = set.getChild(k);
                    if (child.hasProperty("CAudioEffectPtr") &&
                        static_cast<juce::int64>(child.getProperty("CAudioEffectPtr")) == address)
                        entry.controllers.appendChild(child.createCopy(), nullptr);
                }
        preset->effects.add(entry);
    }
    static_cast<CEffectChainLock*>(chain)->Unlock();
    return preset;
}

// --- Loading ---------------------------------------------------------------------------------

bool MetaPresets::LoadMetaPreset(MetaPresetV2* preset, CEffectChain* chain, bool& failed, CPCMTrack* track,
                                 MetaPresetControllerCallback callback)
{
    if (preset == nullptr || chain == nullptr)
        return false;
    ChainRebuild locks(chain);
    failed = false;
    RemoveAllEffects(chain);
    for (int i = 0; i < preset->effects.size(); ++i)
    {
        const MetaPresetEntry& entry = preset->effects.getReference(i);
        CAudioEffect* effect = EffectsFactory::GetInstance()->LoadEffect(entry.pluginGUID, false);
        if (effect == nullptr)
        {
            LogFmtA("Failed to load effect %i.", i);
            failed = true;
            continue;
        }
        chain->Insert(effect);
        LogFmtA("Loading Effect %s", effect->GetEffectName());
        effect->setActive(entry.switchedOn);
        effect->SetLastPreset(entry.lastPreset);
        if (entry.settings.getSize() > 0 && entry.settings.getSize() <= static_cast<size_t>(INT32_MAX))
            effect->RestoreSettings(const_cast<void*>(entry.settings.getData()),
                                    static_cast<int>(entry.settings.getSize()));
        effect->Reset(true);
        if (callback && track && entry.controllers.isValid())
            callback(dynamic_cast<CAudioEffectV2*>(effect), track, entry.controllers);
    }
    return true;
}

bool MetaPresets::LoadVersion1MetaPreset(MetaPreset* preset, CEffectChain* chain, bool& failed)
{
    if (preset == nullptr || chain == nullptr)
        return false;
    // The records are checked against the size of the block that holds them.
    const std::int64_t size = BlockSize(preset);
    if (size < 0)
    {
        Log("LoadVersion1MetaPreset: the preset block is not one of the engine's; not loaded.");
        return false;
    }
    ChainRebuild locks(chain);
    failed = false;
    RemoveAllEffects(chain);
    if (size < static_cast<std::int64_t>(sizeof(MetaPreset)) || preset->count <= 0)
        return false;
    char name[129] = {};
    std::memcpy(name, preset->name, 128);
    LogFmtA("Loading Preset %s", name);

    const auto* block = reinterpret_cast<const unsigned char*>(preset);
    std::int64_t offset = sizeof(MetaPreset);
    for (int i = 0; i < preset->count; ++i)
    {
        // Version 1 starts with the float 1.0 (or a value that is not a number).
        bool version1 = false;
        if (offset + 4 <= size)
        {
            const float marker = Read<float>(block + offset);
            version1 = marker == 1.0f || std::isnan(marker);
        }
        const std::int64_t header = version1 ? kMetaPresetRecordHeaderV1 : kMetaPresetRecordHeaderV0;
        if (offset + header > size)
        {
            LogFmtA("LoadVersion1MetaPreset: record %i lies beyond the preset.", i);
            break;
        }
        const unsigned char* record = block + offset;
        const GUID guid = Read<GUID>(record + (version1 ? 4 : 0));
        const std::int32_t settingsSize = Read<std::int32_t>(record + header - 4);
        if (settingsSize < 0 || offset + header + settingsSize > size)
        {
            LogFmtA("LoadVersion1MetaPreset: record %i lies beyond the preset.", i);
            break;
        }
        CAudioEffect* effect = EffectsFactory::GetInstance()->LoadEffect(guid, false);
        if (effect == nullptr)
        {
            LogFmtA("Failed to load effect %i.", i);
            failed = true;
        }
        else
        {
            chain->Insert(effect);
            LogFmtA("Loading Effect %s", effect->GetEffectName());
            if (version1)
            {
                effect->setActive(record[20] != 0);
                effect->SetLastPreset(Read<GUID>(record + 24));
            }
            effect->RestoreSettings(const_cast<unsigned char*>(record + header), settingsSize);
            effect->Reset(true);
        }
        offset += header + settingsSize;
    }
    return true;
}

// --- Listing ---------------------------------------------------------------------------------

AIList<MetaPresetStorage>* MetaPresets::EnumMetaEffects(char* folder)
{
    auto* list = new AIList<MetaPresetStorage>();
    char path[260] = {};
    if (folder && folder[0])
        std::snprintf(path, sizeof(path), "%s", folder);
    else if (!GetMetaEffectsPath(path))
    {
        Log("EnumMetaEffects: ERROR, could not get MetaEffects path.");
        return list;
    }
    const std::string withSeparator = presetfiles::ToNarrow(presetfiles::WithSeparator(presetfiles::FromNarrow(path)));
    std::snprintf(path, sizeof(path), "%s", withSeparator.c_str());
    if (EnumMetaEffects(path, list))
        EnumVersion1MetaEffects(path, list);
    Log("Sorting entries..");
    for (int i = 0; i < list->used; ++i)
        for (int j = i + 1; j < list->used; ++j)
            if (std::strcmp(SortKey(list->elements[i]).c_str(), SortKey(list->elements[j]).c_str()) > 0)
                std::swap(list->elements[i], list->elements[j]);
    Log("Done sorting entries.");
    return list;
}

bool MetaPresets::EnumMetaEffects(char* folder, AIList<MetaPresetStorage>* list)
{
    if (list == nullptr || folder == nullptr)
        return false;
    const std::vector<juce::File> files = FilesWithExtension(presetfiles::FromNarrow(folder), ".presetv2");
    LogFmtA("%i Effect Chains found.", static_cast<int>(files.size()));
    for (const juce::File& file : files)
    {
        juce::ValueTree root;
        {
            juce::FileInputStream in(file);
            if (!in.openedOk())
                continue;
            root = juce::ValueTree::readFromStream(in);
        }
        if (!root.isValid() || root.getProperty("name").toString().isEmpty())
            continue;
        auto* preset = new MetaPresetV2();
        preset->name = root.getProperty("name").toString();
        preset->guid = presetfiles::GUIDFromText(root.getProperty("uuid").toString());
        for (int i = 0; i < root.getNumChildren(); ++i)
        {
            const juce::ValueTree child = root.getChild(i);
            if (!child.getType().toString().startsWith("plugin:"))
                continue;
            MetaPresetEntry entry;
            entry.version = static_cast<float>(static_cast<double>(child.getProperty("version", 1.0)));
            entry.pluginGUID = presetfiles::GUIDFromText(child.getProperty("pluginUUID").toString());
            entry.switchedOn = static_cast<bool>(child.getProperty("isActive", true));
            entry.lastPreset = presetfiles::GUIDFromText(child.getProperty("presetUUID").toString());
            if (const juce::MemoryBlock* data = child.getProperty("data").getBinaryData())
                entry.settings = *data;
            for (int k = 0; k < child.getNumChildren(); ++k)
                if (child.getChild(k).getType().toString().startsWith("controllers"))
                    entry.controllers = child.getChild(k).createCopy();
            preset->effects.add(entry);
        }
        MetaPresetStorage storage{};
        presetfiles::CopyToNarrow(file.getFullPathName(), storage.path, sizeof(storage.path));
        storage.presetV2 = preset;
        list->Add(storage);
    }
    return true;
}

bool MetaPresets::EnumVersion1MetaEffects(char* folder, AIList<MetaPresetStorage>* list)
{
    if (list == nullptr || folder == nullptr)
        return false;
    Log("Scanning V1 Effect Chains.");
    const std::vector<juce::File> files = FilesWithExtension(presetfiles::FromNarrow(folder), ".preset");
    LogFmtA("%i V1 Effect Chains found.", static_cast<int>(files.size()));
    constexpr std::int64_t kSmallest = sizeof(MetaPreset) + kMetaPresetRecordHeaderV1;
    for (const juce::File& file : files)
    {
        juce::FileInputStream in(file);
        if (!in.openedOk())
            continue;
        const std::int64_t length = in.getTotalLength();
        if (length < kSmallest || length > INT32_MAX)
            continue;
        auto* block = static_cast<MetaPreset*>(Allocate(static_cast<int>(length)));
        if (block == nullptr)
            continue;
        if (in.read(block, static_cast<int>(length)) != static_cast<int>(length))
        {
            Destroy(block);
            continue;
        }
        presetfiles::CopyToNarrow(file.getFileNameWithoutExtension(), block->name, 128);
        MetaPresetStorage storage{};
        presetfiles::CopyToNarrow(file.getFullPathName(), storage.path, sizeof(storage.path));
        storage.size = static_cast<std::int32_t>(length);
        storage.preset = block;
        list->Add(storage);
    }
    return true;
}

AIList<MetaPresetStorage>* MetaPresets::GetAIListEnumMetaEffects(char* folder)
{
    auto* list = new AIList<MetaPresetStorage>();
    EnumMetaEffects(folder, list);
    return list;
}

void MetaPresets::ClearMetaEffectsList(AIList<MetaPresetStorage>* list)
{
    if (list == nullptr)
        return;
    for (int i = 0; i < list->used; ++i)
    {
        Destroy(list->elements[i].preset);
        delete list->elements[i].presetV2;
    }
    delete[] list->elements;
    list->elements = nullptr;
    list->used = 0;
    list->allocated = 0;
}

// --- Paths -----------------------------------------------------------------------------------

void MetaPresets::SetMetaEffectsPath(char* folder)
{
    std::snprintf(mMetaEffectsPath, sizeof(mMetaEffectsPath), "%s", folder ? folder : "");
}

bool MetaPresets::GetMetaEffectsPath(char* out)
{
    if (out == nullptr)
        return false;
    if (mMetaEffectsPath[0])
    {
        std::snprintf(out, 260, "%s", mMetaEffectsPath);
        return true;
    }
    char folder[260] = {};
    if (!GetExeDirectory(folder, sizeof(folder), nullptr))
        return false;
    const size_t n = std::strlen(folder);
    const bool separator = n > 0 && (folder[n - 1] == '/' || folder[n - 1] == '\\');
    const std::string path = std::string(folder) + (separator ? "" : "/") + "presets/";
    pv::CopyBounded(out, 260, path);
    return true;
}

void MetaPresets::CreateUniqueMetaPresetName(char* out)
{
    if (out == nullptr)
        return;
    char folder[260] = {};
    GetMetaEffectsPath(folder);
    const std::string base = presetfiles::ToNarrow(presetfiles::WithSeparator(presetfiles::FromNarrow(folder)));
    for (int n = 1;; ++n)
    {
        char candidate[260];
        std::snprintf(candidate, sizeof(candidate), "%spreset%d.preset", base.c_str(), n);
        if (!presetfiles::FileAt(presetfiles::FromNarrow(candidate)).exists())
        {
            std::snprintf(out, 260, "%s", candidate);
            break;
        }
    }
    LogFmtA("Created unique name '%s'", out);
}
