// The members of the plug-in inventory (kept out of its public header so that
// the effects factory's users need no JUCE headers).
#pragma once

#include "tonehub/plugins/CVstPlugInInventory.h"
#include "tonehub/plugins/PluginDataRecords.h"
#include "utilities/CLock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

struct EffectDescription;

struct CVstPlugInInventory::Store
{
    mutable CLock lock; // the two wrapper maps only
    std::vector<TVstPlugInEntry> guidTable;
    std::vector<std::pair<void*, vst2::AEffect*>> effectMap;
    std::vector<std::pair<long, void*>> idMap; // sorted by identifier
    std::vector<std::pair<std::int32_t, std::int32_t>> maxRates; // sorted by unique ID
    bool maxRatesLoaded = false;
    std::unique_ptr<juce::AudioPluginFormatManager> formatManager;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
    bool localFolderSet = false;
    std::string localFolder;
    std::string extraFolder;
    std::string ignoreFolder;
    juce::StringArray ignoreList;
    juce::StringArray nonPluginList;
    juce::Array<juce::Uuid> disabled;
    bool exclusionLoaded = false;
    juce::Array<VstRegistryData2> vst2;
    juce::Array<VstRegistryData2> vst2Shell;
    juce::Array<Vst3RegistryDataV2> vst3;
    juce::Array<Vst3RegistryDataV2> vst3Shell;
    bool vst2Dirty = false;
    bool vst2ShellDirty = false;
    bool vst3Dirty = false;
    bool vst3ShellDirty = false;
    juce::Array<juce::String> nonSafePaths;
    juce::Array<juce::String> nonSafeNames;
    int scanned = 0;
    std::vector<TPluginComModel> comModels;
    PluginLoadingCallback loadingCallback = nullptr;
    PluginHostProcesses* hosts = nullptr;
    bool initializedFromArrays = false;
    bool arraysLoaded = false;
};

namespace pluginhost
{
// Text of the process code page (UTF-8 here) and back.
juce::String FromNarrow(const char* text);
std::string ToNarrow(const juce::String& text);
void CopyText(char* out, size_t size, const char* text);
void CopyText(char* out, size_t size, const juce::String& text);
GUID GuidFromUniqueID(std::int32_t id);
juce::String DashedUuid(const GUID& guid);
// "{%08X-%04X-...}" as the logs show GUIDs.
std::string BracedGUID(const GUID& guid);
bool IsNullGUID(const GUID& guid);
// The file name without folder and without a final extension (compared without case).
std::string BaseName(const std::string& path, const char* extension);
void SendMixerNotification(int code, void* data);
// An identifier written as 32 hexadecimal digits (dashes and braces allowed);
// the null identifier for any other text.
juce::Uuid ParseUuid(const juce::String& text);
// A description as a probe starts it: empty texts, zero GUID, unknown counts.
EffectDescription* NewEffectDescription();
// The end of a probe: re-sorted lists when asked, and the crash bracket
// closed only after a probe that did not fail.
void FinishProbe(bool prepareLoad, bool failed, bool sortLists);
// A VST 3 module's binary: the ".so" inside a Linux bundle, or the file
// itself; windows is set for a module built for Windows (never loaded).
juce::File VST3ModuleBinary(const juce::File& module, bool& windows);
juce::int64 VST3ModuleSize(const char* path);
juce::Time VST3ModuleTime(const char* path);
} // namespace pluginhost
