#include "tonehub/effects/CVstPlugInInventory.h"

#include "fileutil/Log.h"

#include <fstream>
#include <string>
#include <strings.h>

namespace
{
std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

VSTHostWrapper* CVstPlugInInventory::MapEffectID(long id) const
{
    const auto it = mIDs.find(id);
    return it == mIDs.end() ? nullptr : static_cast<VSTHostWrapper*>(it->second);
}

void CVstPlugInInventory::AddEffectID(void* instance, long id)
{
    if (instance)
        mIDs[id] = instance;
}

void CVstPlugInInventory::RemoveEffectID(void* instance)
{
    for (auto it = mIDs.begin(); it != mIDs.end();)
        it = it->second == instance ? mIDs.erase(it) : std::next(it);
}

bool CVstPlugInInventory::FileShouldNotBeLoaded(const char* path) const
{
    if (path == nullptr || *path == 0 || mIgnoreFolder.empty())
        return false;
    std::string folder = mIgnoreFolder;
    if (folder.back() != '/')
        folder += '/';
    std::ifstream in(folder + "VSTIgnore7.ini");
    const std::string name = fileNameOf(path);
    std::string line;
    while (std::getline(in, line))
    {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (line.empty())
            continue;
        // File names compare without case, as the ignore file was written on Windows too.
        if (strcasecmp(line.c_str(), path) == 0 || strcasecmp(fileNameOf(line).c_str(), name.c_str()) == 0)
            return true;
    }
    return false;
}

bool CVstPlugInInventory::IsInDisabledList(GUID) const
{
    return false; // the disabled list is kept by plug-in hosting
}

void CVstPlugInInventory::ReportHostingMissing(const char* what)
{
    LogFmtA("CVstPlugInInventory::%s: VST plug-in hosting is not available in this build.", what);
}

void CVstPlugInInventory::ClearPluginDataArrays()
{
    mLoadedArrays = false;
    mInitializedFromArrays = false;
    mScanned = 0;
}

void CVstPlugInInventory::LoadPluginDataArrays()
{
    LoadVST2PluginDataArray();
    LoadVST2ShellPluginDataArray();
    LoadVST3PluginDataArray();
    LoadVST3ShellPluginDataArray();
}

void CVstPlugInInventory::LoadVST2PluginDataArray()
{
    mLoadedArrays = true;
}

void CVstPlugInInventory::LoadVST2ShellPluginDataArray()
{
    mLoadedArrays = true;
}

void CVstPlugInInventory::LoadVST3PluginDataArray()
{
    mLoadedArrays = true;
}

void CVstPlugInInventory::LoadVST3ShellPluginDataArray()
{
    mLoadedArrays = true;
}

void CVstPlugInInventory::InitializeFromPluginDataArrays()
{
    mInitializedFromArrays = true;
}

void CVstPlugInInventory::SaveDirtyPluginDataArrays()
{
}

void CVstPlugInInventory::EnumPlugIns(int, bool)
{
    ReportHostingMissing("EnumPlugIns");
}

void CVstPlugInInventory::EnumVST3PlugIns(int, bool)
{
    ReportHostingMissing("EnumVST3PlugIns");
}

bool CVstPlugInInventory::LoadEffectModule(char*, bool, bool*, bool*, bool)
{
    ReportHostingMissing("LoadEffectModule");
    return false;
}

CAudioEffectV3* CVstPlugInInventory::CreatePlugIn(GUID, bool, bool)
{
    ReportHostingMissing("CreatePlugIn");
    return nullptr;
}

CAudioEffectV3* CVstPlugInInventory::CreateVST3PlugIn(GUID, bool, bool)
{
    ReportHostingMissing("CreateVST3PlugIn");
    return nullptr;
}
