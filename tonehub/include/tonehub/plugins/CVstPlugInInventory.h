// The engine's store of knowledge about plug-ins of other makers: which VST 2
// and VST 3 plug-ins exist (four record arrays and their data files), which
// files are ignored or disabled, where plug-ins are looked for, and which
// live host wrapper belongs to which plug-in instance. Scanning fills it,
// registration turns its records into the effects factory's lists, and the
// creation calls make running plug-ins from a GUID or a file path.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/plugins/VstAbi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAudioEffectV3;
class VSTHostWrapper;
class VST3HostWrapper;
class CStringList;
struct EffectDescription;
struct VstRegistryData2;
struct Vst3RegistryDataV2;
struct TPluginComModel;

namespace juce
{
class String;
class StringArray;
class Uuid;
class AudioPluginFormatManager;
class PluginDescription;
class AudioPluginInstance;
} // namespace juce

// One plug-in registered in the effects factory's lists.
struct TVstPlugInEntry
{
    GUID guid{};
    bool instrument = true;
    char path[260] = {};
    char name[64] = {};
    char pluginName[64] = {};
    int bits = 64;

    // Copies the GUID, flag and bits, and each text only when the source's is not empty.
    void CopyFrom(const TVstPlugInEntry& other);
};

// The plug-in host processes (the VST 2 bridge and the VST 3 host program),
// supplied by the engine's side of their protocols. Without one, plug-ins
// that must run in a host process cannot be created or probed there.
class PluginHostProcesses
{
public:
    // Opens a VST 2 plug-in in a bridge process; the returned proxy behaves as
    // an AEffect until ReleaseVST2 (also after a failed open: host may be set).
    virtual vst2::AEffect* OpenVST2(bool is32Bit, bool scanning, const char* path, GUID guid,
                                    vst2::HostCallback callback, void** host) = 0;
    virtual void ReleaseVST2(void* host, bool failed) = 0;
    // Ties a created wrapper to its bridge (engine effect identifier, shell host).
    virtual void AttachVST2Wrapper(void* host, VSTHostWrapper* wrapper) = 0;
    // Lists a VST 3 module's classes from the host program; false when the host failed.
    virtual bool ScanVST3(const juce::String& path, void* descriptionsOut) = 0;
    // A VST 3 plug-in running in the host program, wrapped for the engine; null on failure.
    virtual CAudioEffectV3* CreateVST3(GUID guid, const juce::PluginDescription& description, double sampleRate) = 0;
    // Ends the scanning host program (a new one starts with the next scan).
    virtual void ResetVST3ScanHost() = 0;

protected:
    ~PluginHostProcesses() = default;
};

using PluginLoadingCallback = void (*)(GUID guid, bool finished);

class CVstPlugInInventory
{
public:
    CVstPlugInInventory();
    virtual ~CVstPlugInInventory();
    CVstPlugInInventory(const CVstPlugInInventory&) = delete;
    CVstPlugInInventory& operator=(const CVstPlugInInventory&) = delete;

    // --- Wrapper maps (guarded by the inventory's lock) ---------------------------------
    void AddEffect(void* wrapper, vst2::AEffect* effect);
    void AddEffectID(void* wrapper, long id);
    VSTHostWrapper* MapEffect(vst2::AEffect* effect);
    VSTHostWrapper* MapEffectID(long id) const;
    void RemoveEffect(void* wrapper);
    void RemoveEffectID(void* wrapper);
    void ClearAllPluginMappings();

    // --- Start-up and paths -----------------------------------------------------------------
    void InitializePluginLists();
    bool GetRegistryEffectsPath(char* out) const;
    void GetEffectsPath(char* out) const;
    void GetLocalEffectsPath(char* out) const;
    void SetLocalEffectsPath(const char* path);
    void SetExtraEffectsPath(const char* path);
    bool IsAnOfficialEffectsPath(const juce::String& path);
    // Folder of the ignore lists and data files (ends with '/').
    void SetIgnoreFolder(const std::string& folder);
    const std::string& GetIgnoreFolder() const;

    // Folder list ("pluginFolders.xml"), plus the Linux plug-in folders.
    void LoadVSTDirectories(juce::StringArray& folders);
    void LoadVSTDirectories(CStringList& folders);
    void SaveVSTDirectories(const juce::StringArray& folders);
    // The conventional VST 2 and VST 3 folders of this system (existing or not).
    static juce::StringArray DefaultVST2Folders();
    static juce::StringArray DefaultVST3Folders();

    juce::AudioPluginFormatManager* GetVST3FormatManager();
    static const char* stristr(const char* text, const char* pattern);

    // --- Data files -------------------------------------------------------------------------
    void AddVST2PluginData(const VstRegistryData2& record, bool saveNow);
    void AddVST2ShellPluginData(const VstRegistryData2& record);
    void AddVST3PluginData(const Vst3RegistryDataV2& record, bool saveNow);
    void AddVST3ShellPluginData(const Vst3RegistryDataV2& record, bool saveNow);
    bool GetVST2PluginData(VstRegistryData2& record, const char* path) const;
    bool GetVST3PluginData(Vst3RegistryDataV2& record, const char* path) const;
    bool GetVST2ShellPluginData(VstRegistryData2& record, const juce::Uuid& guid) const;
    bool GetVST3ShellPluginData(Vst3RegistryDataV2& record, const juce::Uuid& guid) const;
    void LoadPluginDataArrays();
    void LoadVST2PluginDataArray();
    void LoadVST2ShellPluginDataArray();
    void LoadVST3PluginDataArray();
    void LoadVST3ShellPluginDataArray();
    void SaveVST2PluginDataArray();
    void SaveVST2ShellPluginDataArray();
    void SaveVST3PluginDataArray();
    void SaveVST3ShellPluginDataArray();
    void SaveDirtyPluginDataArrays();
    void ClearPluginDataArrays();
    void EraseVSTPluginDataFiles();
    void EraseVSTEffectsRegistry();
    bool HaveLoadedPluginArrays() const;
    bool HaveInitializedFromPluginArrays() const;
    int NumVST2Records() const;
    int NumVST2ShellRecords() const;
    int NumVST3Records() const;
    int NumVST3ShellRecords() const;

    // --- Exclusion, ignore and disabled lists ---------------------------------------------------
    bool IsInIgnoreList(const char* path);
    bool IsInIgnoreList(const juce::String& path);
    bool IsInNonPluginDLLList(const char* path);
    bool IsInNonPluginDLLList(const juce::String& path);
    bool FileShouldNotBeLoaded(const char* path);
    bool IsInDisabledList(const juce::Uuid& guid);
    bool IsInDisabledList(GUID guid);
    bool IsInDisabledList(const juce::String& text);
    void AddFileToIgnoreList(const char* path);
    void AddFileToNonVSTDlls(const char* path);
    void RemoveFileFromIgnoreList(const char* path);
    void SetDisabledPlugins(const std::vector<juce::Uuid>& guids, bool write);
    std::vector<juce::Uuid> GetDisabledPlugins();
    void AddPluginToNonSafeModeScanList(const juce::String& path);
    void AddPluginFileNameToNonSafeModeScanList(const juce::String& fileName);
    bool ShouldScanInSafeMode(const char* path) const;
    // The crash bracket of a probe: the path stands in "VSTIgnore7.ini" until
    // the probe finished. The file is re-read before every rewrite, so lines
    // other writers appended are kept.
    bool BeginGuardedLoad(const char* path);
    void EndGuardedLoad(const char* path);

    // --- VST 2 scanning ---------------------------------------------------------------------------
    bool LoadEffectModule(char* path, bool prepareLoad, bool* duplicateOut, bool* instrumentOut, bool sortLists);
    bool ScanVst2DLL(const char* path, bool prepareLoad, bool* duplicateOut, bool* instrumentOut, bool sortLists,
                     bool allowUpdate);
    // Code 0 for a loadable plug-in file; the examiner's codes otherwise
    // (a Windows plug-in file is recognised and refused as not loadable).
    static int ExamineVSTFile(const char* path, bool& is64, bool& windowsFile);
    static bool IsValidVSTFile(const char* path, bool& is64);
    int GetMaxSampleRate(const char* id);
    int GetMaxSampleRate(std::int32_t uniqueID);
    static std::intptr_t audioMaster(vst2::AEffect* effect, std::int32_t opcode, std::int32_t index,
                                     std::intptr_t value, void* ptr, float opt);
    static void LoadVSTDescriptorFields(EffectDescription* description, vst2::AEffect* effect);
    static bool QueryPlugInString(vst2::AEffect* effect, std::int32_t opcode, char* buffer);
    int NumPluginsScanned() const;

    // --- VST 3 scanning ---------------------------------------------------------------------------
    bool LoadVST3Module(const char* path, bool prepareLoad, bool* duplicateOut, bool* instrumentOut, bool sortLists);
    bool ScanVST3Module(const char* path, bool prepareLoad, bool* duplicateOut, bool* instrumentOut, bool sortLists,
                        bool allowUpdate, bool inHostProgram);
    bool ScanVST3Plugin(const char* path, bool prepareLoad);

    // --- Scan drivers and creation --------------------------------------------------------------
    int EnumPlugIns(int localOnly, bool clearTable);
    int EnumVST3PlugIns(int localOnly, bool clearTable);
    void EnumPlugInDirectory(const std::string& folder, bool prepareLoad);
    void CountDLLs(const std::string& folder, int& counter);
    EffectDescription* RescanVSTFile(GUID guid, bool prepareLoad);
    CAudioEffectV3* CreatePlugIn(GUID guid, bool isInstrument, bool inBridge);
    CAudioEffectV3* CreatePlugIn(const char* path, bool isInstrument, bool inBridge);
    CAudioEffectV3* CreateVST3PlugIn(GUID guid, bool isInstrument, bool inHostProgram);
    CAudioEffectV3* CreateVST3PlugIn(const char* path, bool isInstrument, bool inHostProgram);
    int GetVST2ShellPluginCount(const char* path);
    int GetVST3ShellPluginCount(const char* path);
    void SetPluginLoadingCallback(PluginLoadingCallback callback);
    void SetPluginHostProcesses(PluginHostProcesses* hosts);
    PluginHostProcesses* GetPluginHostProcesses() const;
    const std::vector<TVstPlugInEntry>& GetPluginGUIDTable() const;

    // --- Registration -----------------------------------------------------------------------------
    void InitializeFromPluginDataArrays();
    bool InitializeVST2PluginStorageFromStruct(VstRegistryData2 record, bool shell, bool* duplicate,
                                               bool* instrument);
    bool InitializeVST3PluginStorageFromStruct(Vst3RegistryDataV2 record, bool shell, bool* duplicate,
                                               bool* instrument);

    void SetPluginCustomComModels(const std::vector<TPluginComModel>& models);
    std::vector<TPluginComModel> GetPluginCustomComModels() const;

    // VST 3 plug-ins are scanned in their own process unless the user says otherwise.
    bool ShouldScanVST3sInSafeModeByDefault() const { return true; }

private:
    struct Store;
    bool LoadExclusionFiles();
    void AddFileToList(const char* path, juce::StringArray& list, const char* fileName);
    void WriteListToFile(const juce::StringArray& list, const char* fileName, const juce::String& folder);
    void WriteDisabledPluginsToFile();
    juce::String GetDisabledPluginsPath() const;
    juce::String DataFilePath(const char* name) const;
    void SaveDirtyInOrder();
    bool RegisterVST2Description(EffectDescription* description, bool instrument, bool allowUpdate,
                                 bool* duplicateOut, const char* logPath);
    void EraseFirstTableEntry(GUID guid);
    bool FindTableEntry(GUID guid, bool isInstrument, TVstPlugInEntry& entry) const;
    const TVstPlugInEntry* EntryOfPath(const char* path) const;
    static double SampleRateFor(vst2::AEffect* effect, VSTHostWrapper* wrapper);
    static vst2::VstTimeInfo* FillTimeInfo(VSTHostWrapper* wrapper, std::int32_t requested);
    void AppendTableEntry(const EffectDescription* description, bool instrument, const char* pluginName);

    std::unique_ptr<Store> mStore;
};

// The unique ID the host callback answers to audioMasterCurrentId while a
// shell plug-in is created (it picks the wanted sub-plug-in); 0 otherwise.
extern std::int32_t gVSTID;
