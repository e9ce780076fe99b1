// Effect-chain presets ("meta presets"): a whole chain under a name and a
// GUID. Version 1 is one flat block, the content of a ".preset" file; version
// 2 an object stored as a ValueTree in a ".presetv2" file.
#pragma once

#include "platform/wintypes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

class CAudioEffectV2;
class CEffectChain;
class CPCMTrack;

// The head of a version-1 block; count effect records follow it.
struct MetaPreset
{
    char name[128];
    GUID guid;
    std::int32_t count;
};
static_assert(sizeof(MetaPreset) == 148);

constexpr int kMetaPresetRecordHeaderV1 = 44; // float 1.0, GUID, on/off, 3 zero bytes, preset GUID, size
constexpr int kMetaPresetRecordHeaderV0 = 20; // GUID, size

struct MetaPresetEntry
{
    float version = 1.0f;
    GUID pluginGUID{};
    bool switchedOn = true;
    GUID lastPreset{};
    juce::MemoryBlock settings;
    juce::ValueTree controllers{"controllers"};
};

struct MetaPresetV2
{
    juce::String name;
    GUID guid{};
    juce::Array<MetaPresetEntry> effects;
};

// One listed meta preset; exactly one of the two presets is set, owned.
struct MetaPresetStorage
{
    char path[260];
    std::int32_t size; // bytes of a version-1 file, 0 for version 2
    MetaPreset* preset;
    MetaPresetV2* presetV2;
};

// A small growable array; its destructor frees the elements' array only.
template <typename T>
class AIList
{
public:
    AIList() = default;
    virtual ~AIList() { delete[] elements; }
    AIList(const AIList&) = delete;
    AIList& operator=(const AIList&) = delete;

    void Add(const T& item)
    {
        if (used == allocated)
        {
            T* grown = new T[static_cast<size_t>(allocated + growBy)]();
            for (int i = 0; i < used; ++i)
                grown[i] = elements[i];
            delete[] elements;
            elements = grown;
            allocated += growBy;
        }
        elements[used++] = item;
    }
    int Count() const { return used; }
    T& operator[](int index) { return elements[index]; }

    std::int32_t allocated = 0;
    std::int32_t used = 0;
    std::int32_t growBy = 10;
    T* elements = nullptr;
};

using MetaPresetControllerCallback = bool (*)(CAudioEffectV2* effect, CPCMTrack* track,
                                              const juce::ValueTree& controllers);

class MetaPresets
{
public:
    // Zero-filled; the engine remembers the size of its blocks, so that a
    // block's records are checked against it when it is loaded.
    static void* Allocate(int size);
    // Releases a block from Allocate or CreateVersion1MetaPreset; null is ignored.
    static void Destroy(void* block);
    // Releases a list whose entries the caller has taken over.
    static void Destroy(AIList<MetaPresetStorage>* list);

    static MetaPresetV2* CreateMetaPreset(CEffectChain* chain, juce::String name, GUID guid,
                                          juce::Array<juce::ValueTree>* controllerSets);
    static MetaPreset* CreateVersion1MetaPreset(CEffectChain* chain, const char* name, GUID guid, int* size);
    static bool LoadMetaPreset(MetaPresetV2* preset, CEffectChain* chain, bool& failed, CPCMTrack* track,
                               MetaPresetControllerCallback callback);
    static bool LoadVersion1MetaPreset(MetaPreset* preset, CEffectChain* chain, bool& failed);

    static AIList<MetaPresetStorage>* EnumMetaEffects(char* folder);
    static AIList<MetaPresetStorage>* GetAIListEnumMetaEffects(char* folder);
    static void ClearMetaEffectsList(AIList<MetaPresetStorage>* list);
    static void SetMetaEffectsPath(char* folder);
    static bool GetMetaEffectsPath(char* out);
    static void CreateUniqueMetaPresetName(char* out);

private:
    static bool EnumMetaEffects(char* folder, AIList<MetaPresetStorage>* list);
    static bool EnumVersion1MetaEffects(char* folder, AIList<MetaPresetStorage>* list);
    // The size Allocate recorded for a block; -1 for a block it did not make.
    static std::int64_t BlockSize(const void* block);

    static char mMetaEffectsPath[260];
};
