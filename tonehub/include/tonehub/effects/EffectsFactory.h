// The engine's registry of everything that can go into an effect chain: the
// effect modules ("*.fx") of the effects folder, the plug-ins the inventory
// knows, the main program's own entries and the engine-made effects. It
// creates instances by GUID, keeps the live ones by identifier and destroys
// them again, unloading modules with their last instance.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/plugins/CVstPlugInInventory.h"
#include "tonehub/effects/EffectDescription.h"
#include "tonehub/effects/EffectTypes.h"
#include "utilities/CMyArrayList.h"

#include <cstdint>
#include <string>
#include <vector>

class CAudioEffect;

// The main program's provider of its own instruments and effects.
class InternalEffectPlugInInterface
{
public:
    virtual CAudioEffect* CreateInternalEffect(GUID guid) = 0;
    // Adds the main program's entries after a scan (through AddInternalVST).
    virtual void RegisterInternalEffects() = 0;

protected:
    ~InternalEffectPlugInInterface() = default;
};

// Loads guarded by the ignore file.
enum effectType : std::int32_t
{
    kEffectLoadUnguarded = 0,
    kEffectLoadGuarded1 = 1,
    kEffectLoadGuarded2 = 2,
};

using ScanProgressCallback = void (*)(int, int);

// GUIDs of the effects the engine makes itself.
extern const GUID kMidiPlayerGUID;
extern const GUID kReWirePlayerGUID;
extern const GUID kMidiRouterGUID;

class EffectsFactory : public COrvendaleEffectCallback
{
public:
    static EffectsFactory* GetInstance();
    static void DestroyInstance();

    void Automate(CAudioEffect* effect, int parameter, float value) override;
    virtual ~EffectsFactory();
    EffectsFactory(const EffectsFactory&) = delete;
    EffectsFactory& operator=(const EffectsFactory&) = delete;

    // Scanning.
    void ScanAvailableEffects(int flags, ScanProgressCallback progress, bool rescan);
    void CancelScanEffects() { mScanCancelled = true; }
    bool CanceledEffectScan() const { return mScanCancelled; }
    void LoadEffectModule(char* path);
    void ForceScanEffect(char* path);

    // Instances.
    CAudioEffect* LoadEffect(GUID guid, bool instrument);
    int DeleteEffect(CAudioEffect* effect);
    void AddInstance(CAudioEffect* effect);
    CAudioEffect* FindByID(int id);
    bool ForceID(CAudioEffect* effect, int id, bool updateCounter);
    CAudioEffect* GetEffectInUse(int index) const;
    int NumEffectsInUse() const { return mEffectsInUse.NumNodes(); }

    // Descriptions.
    EffectDescription* GetEffectDescription(GUID guid) const;
    int IndexFromGuid(GUID guid) const;
    GUID FindEffect(const char* name) const;
    GUID FindInstrument(const char* name) const;
    EffectDescription* FindPluginByFileName(const char* fileName) const;
    EffectDescription* FindPluginByFileNameAndPath(const char* path) const;
    CMyArrayList* GetAvailableInstruments() { return &mAvailableInstruments; }
    CMyArrayList* GetAvailableEffects() { return &mEffects; }
    EffectDescription* AddInternalVST(const char* name, GUID guid, bool instrument);
    void SortEffects();
    void SortInstruments();

    // The crash guard of plug-in loading.
    void PrepareEffectLoad(effectType type, const char* file);
    void FinishEffectLoad();
    bool AddFileToIgnoreList(const char* file);

    // Folders (copied into the caller's buffer of at least 260 bytes).
    void GetEffectsPath(char* out) const;
    void GetExtraEffectsPath(char* out) const;
    const char* GetExtraEffectsPath() const { return mExtraEffectsPath; }
    void GetUserPresetPath(char* out) const;
    void GetFactoryPresetPath(char* out) const;
    void GetLocalEffectsPath(char* out) const;
    void SetOrvendaleEffectsPath(const char* path);
    void SetOrvendaleUserPresetPath(const char* path);
    void SetOrvendaleFactoryPresetPath(const char* path);
    void SetEffectIgnorePath(const char* path);
    void SetExtraEffectsPath(const char* path);
    void SetEffectMaxSampleRateFilePath(const char* path);
    void SetPalaveen6Path(const char* path);
    char* GetEffectIgnorePath() { return mEffectIgnorePath; }
    char* GetEffectMaxSampleRateFilePath() { return mMaxSampleRateFilePath; }
    char* GetPalaveen6Path() { return mPalaveen6Path; }

    void SetInternalEffectInterface(InternalEffectPlugInInterface* provider) { mInternalInterface = provider; }
    CVstPlugInInventory* GetVSTPlugInInventory() { return &mInventory; }
    int NumPluginsScanned() const { return mInventory.NumPluginsScanned(); }

    // Per-plug-in compatibility lists (GUIDs sorted as unsigned bytes).
    void SetSafeModePlugins(const std::vector<GUID>& guids, bool allVst2, bool allVst3);
    void SetReleaseOnResetPluginsArray(const std::vector<GUID>& guids);
    void SetNoVST3QueryViewCapabilitiesArray(const std::vector<GUID>& guids);
    bool ShouldRunInSafeMode(GUID guid, bool vst3) const;
    bool ShouldReleaseOnReset(GUID guid) const;
    bool ShouldSkipQueryViewCapabilities(GUID guid) const;

    void SetDoDeepScanOfShellPlugins(bool on) { mDeepScanShellPlugins = on; }
    bool ShouldDoDeepScanOfShellPlugins() const { return mDeepScanShellPlugins; }
    void SetMaxSampleRatesArray(const CMyArrayList& rates) { mMaxSampleRates.Copy(rates); }
    CMyArrayList* GetMaxSampleRatesArray() { return &mMaxSampleRates; }
    void SetShouldEnableLoggingInVSTShellApps(bool on) { mLoggingInShellApps = on; }
    bool ShouldEnableLoggingInVSTShellApps() const { return mLoggingInShellApps; }

private:
    EffectsFactory();
    void PopulateOrvendaleEffectsPath();
    void SendToMixer(int message, void* data);
    EffectDescription* DescriptionIn(const CMyArrayList& list, GUID guid) const;
    void ClearDescriptions(CMyArrayList& list, bool keepLive);
    void RemoveFromInUse(CAudioEffect* effect);
    void Unload(EffectDescription* description, HMODULE module);

    static EffectsFactory* mInstance;

    CMyArrayList mEffects;
    CMyArrayList mAvailableInstruments;
    CMyArrayList mEffectsInUse;
    CVstPlugInInventory mInventory;
    std::int32_t mPendingLoadType = 0;
    std::string mPendingLoadPath;
    char mEffectsPath[260] = {};
    char mExtraEffectsPath[260] = {};
    char mUserPresetPath[260] = {};
    char mFactoryPresetPath[260] = {};
    char mEffectIgnorePath[260] = {};
    char mMaxSampleRateFilePath[260] = {};
    InternalEffectPlugInInterface* mInternalInterface = nullptr;
    bool mScanCancelled = false;
    std::vector<GUID> mSafeModePlugins;
    std::vector<GUID> mReleaseOnResetPlugins;
    std::vector<GUID> mNoViewQueryPlugins;
    char mPalaveen6Path[260] = {};
    bool mDeepScanShellPlugins = false;
    CMyArrayList mMaxSampleRates;
    bool mAllVst2SafeMode = false;
    bool mAllVst3SafeMode = false;
    bool mLoggingInShellApps = false;
};
