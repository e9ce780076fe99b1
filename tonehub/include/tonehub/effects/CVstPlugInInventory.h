// The plug-in inventory as the effects factory uses it: the map from engine
// effect identifiers to plug-in instances and the crash guard's ignore list.
// Scanning and hosting VST plug-ins belong to the plug-in hosting subsystem;
// until it is built in, those calls log that hosting is not available and
// find or create nothing.
#pragma once

#include "platform/wintypes.h"

#include <map>
#include <string>

class CAudioEffectV3;
class VSTHostWrapper;

class CVstPlugInInventory
{
public:
    CVstPlugInInventory() = default;
    CVstPlugInInventory(const CVstPlugInInventory&) = delete;
    CVstPlugInInventory& operator=(const CVstPlugInInventory&) = delete;

    // VST 3 plug-ins are scanned in their own process unless the user says otherwise.
    bool ShouldScanVST3sInSafeModeByDefault() const { return true; }

    // Identifier map.
    VSTHostWrapper* MapEffectID(long id) const;
    void AddEffectID(void* instance, long id);
    void RemoveEffectID(void* instance);

    // True for a file whose path or name stands in the ignore file (a load
    // that crashed the process left it there).
    bool FileShouldNotBeLoaded(const char* path) const;
    bool IsInDisabledList(GUID guid) const;
    // Folder of the ignore file "VSTIgnore7.ini".
    void SetIgnoreFolder(const std::string& folder) { mIgnoreFolder = folder; }

    // Plug-in hosting.
    void ClearPluginDataArrays();
    void LoadPluginDataArrays();
    void LoadVST2PluginDataArray();
    void LoadVST2ShellPluginDataArray();
    void LoadVST3PluginDataArray();
    void LoadVST3ShellPluginDataArray();
    bool HaveLoadedPluginArrays() const { return mLoadedArrays; }
    bool HaveInitializedFromPluginArrays() const { return mInitializedFromArrays; }
    void InitializeFromPluginDataArrays();
    void SaveDirtyPluginDataArrays();
    void EnumPlugIns(int mode, bool flag);
    void EnumVST3PlugIns(int mode, bool rescan);
    bool LoadEffectModule(char* path, bool flag, bool* a, bool* b, bool last);
    // The hosted plug-in (a CAudioEffectV3 wrapper), out of process in safe mode.
    CAudioEffectV3* CreatePlugIn(GUID guid, bool instrument, bool safeMode);
    CAudioEffectV3* CreateVST3PlugIn(GUID guid, bool instrument, bool safeMode);
    int NumPluginsScanned() const { return mScanned; }
    void SetExtraEffectsPath(char* path) { mExtraPath = path ? path : ""; }

private:
    void ReportHostingMissing(const char* what);

    std::map<long, void*> mIDs;
    std::string mIgnoreFolder;
    std::string mExtraPath;
    bool mLoadedArrays = false;
    bool mInitializedFromArrays = false;
    int mScanned = 0;
};
