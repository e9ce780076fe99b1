// The user presets of one hosted plug-in (both plug-in kinds): the
// description list, the V1 preset files and list, the V2 ".presetv2" files
// with their settings blob and controller assignments.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/effects/EffectTypes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class CAudioEffect;
class CEffectPresetPersistance;

class PluginPresetStore
{
public:
    // dataPrefix: "dataVST2:" or "dataVST3:".
    PluginPresetStore(CAudioEffect& effect, CEffectPresetPersistance& persistance, juce::String dataPrefix);

    std::vector<PresetDescription>& UserPresets();
    void DoUserPresetsInitialLoad();
    void AddPresetToPresetsPersistance(GUID preset, const char* name);

    // U and P of the preset folders.
    juce::String UserFolder() const;
    juce::String PluginFolder() const;
    juce::String DataPropertyName() const;

    // V1: the blob alone in U + 32 hex digits + ".preset".
    bool ReadV1(GUID preset, std::vector<unsigned char>& bytes) const;
    bool WriteV1(GUID preset, const void* blob, int size) const;
    bool IsV1Preset(GUID preset) const;
    bool AppendToV1List(GUID preset, const char* name);
    bool DeleteV1Preset(GUID preset);

    // V2: a "preset" tree; written through a temporary file.
    bool WriteV2(GUID preset, const char* name, const void* blob, int size, void* controllers);
    // The blob and the "controllers" child (invalid when missing) of a V2 file.
    bool ReadV2(GUID preset, juce::MemoryBlock& blob, juce::ValueTree& controllers) const;
    bool DeleteV2Preset(GUID preset);
    int GetNumControllersInPreset(GUID preset, bool requireV2Suffix) const;

private:
    std::vector<PresetDescription> ReadV1List() const;
    bool WriteV1List(const std::vector<PresetDescription>& list) const;
    void SortByName();

    CAudioEffect& mEffect;
    CEffectPresetPersistance& mPersistance;
    juce::String mDataPrefix;
    std::vector<PresetDescription> mUserPresets;
    bool mLoaded = false;
};

// A fresh GUID for a user preset.
GUID NewPresetGUID();
