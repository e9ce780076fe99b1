// The scan drivers that walk the plug-in folders, the rescan of one known
// plug-in, and the creation of running plug-ins from the GUID table.
#include "tonehub/plugins/CVstPlugInInventory.h"

#include "InventoryStore.h"
#include "../effects/ModuleLoader.h"
#include "fileutil/Log.h"
#include "tonehub/effects/EffectDescription.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/plugins/VST3HostWrapper.h"
#include "tonehub/plugins/VSTHostWrapper.h"
#include "utilities/FileSystemHelpers.h"

#include <cfenv>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

using namespace pluginhost;

namespace
{
bool ScanCancelled()
{
    return EffectsFactory::GetInstance()->CanceledEffectScan();
}

std::string FolderWithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool HasFileExtension(const std::string& name, const char* ext)
{
    const size_t n = std::strlen(ext);
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, ext) == 0;
}

// A plug-in file of either system: Linux ".so" modules, and Windows ".dll"
// files, which the probe recognises and refuses.
bool IsPluginFileName(const std::string& name)
{
    return HasFileExtension(name, ".so") || HasFileExtension(name, ".dll");
}

// Entries of a folder in name order, split into files and folders (links not followed).
void ListFolderEntries(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& folders)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (dirent* e = readdir(dir))
    {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st{};
        if (lstat((folder + name).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            folders.push_back(name);
        else if (S_ISREG(st.st_mode))
            files.push_back(name);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
}

class ScopedPluginLoading
{
public:
    ScopedPluginLoading(PluginLoadingCallback cb, GUID guid) : mCallback(cb), mGuid(guid)
    {
        if (mCallback)
            mCallback(mGuid, false);
    }
    ~ScopedPluginLoading()
    {
        gVSTID = 0; // never left set, whatever way creation ends
        if (mCallback)
            mCallback(mGuid, true);
    }

private:
    PluginLoadingCallback mCallback;
    GUID mGuid;
};
} // namespace

int CVstPlugInInventory::EnumPlugIns(int localOnly, bool clearTable)
{
    if (clearTable)
        mStore->guidTable.clear();
    Log("Scanning VST effects.");
    juce::StringArray folders;
    LoadVSTDirectories(folders);
    for (const auto& f : DefaultVST2Folders())
        if (!folders.contains(f, true) && juce::File(f).isDirectory())
            folders.add(f);
    if (!mStore->extraFolder.empty())
        folders.add(FromNarrow(mStore->extraFolder.c_str()));
    for (int i = 0; i < folders.size(); ++i)
        LogFmtA("Search Path #%i: %s", i, folders[i].toRawUTF8());
    char local[260] = {};
    GetLocalEffectsPath(local);
    int total = 0;
    if (local[0])
    {
        LogFmtA("Local Search Path: %s", local);
        CountDLLs(local, total);
    }
    if (!localOnly)
        for (const auto& f : folders)
        {
            const std::string folder = FolderWithSlash(ToNarrow(f));
            if (IsRootFolder(folder.c_str()))
            {
                Log("Root folder found.  Skipping.");
                continue;
            }
            const juce::uint32 start = juce::Time::getMillisecondCounter();
            CountDLLs(folder, total);
            LogFmtA("Took %u ms to count DLLs in path %s, cumulative count %d", juce::Time::getMillisecondCounter() - start,
                    folder.c_str(), total);
        }
    SendMixerNotification(12, reinterpret_cast<void*>(static_cast<std::intptr_t>(total)));
    if (local[0])
    {
        const juce::uint32 start = juce::Time::getMillisecondCounter();
        EnumPlugInDirectory(FolderWithSlash(local), false);
        LogFmtA("EnumPluginDirectory took %u ms for path %s", juce::Time::getMillisecondCounter() - start, local);
    }
    if (!localOnly)
    {
        juce::StringArray walked;
        walked.add(FolderWithSlash(local).c_str());
        for (const auto& f : folders)
        {
            if (ScanCancelled())
                break;
            const std::string folder = FolderWithSlash(ToNarrow(f));
            if (walked.contains(FromNarrow(folder.c_str()), true))
            {
                LogFmtA("Skipping %s, duplicate.", folder.c_str());
                continue;
            }
            walked.add(FromNarrow(folder.c_str()));
            if (IsRootFolder(folder.c_str()))
            {
                Log("Root folder found.  Skipping.");
                continue;
            }
            const juce::uint32 start = juce::Time::getMillisecondCounter();
            EnumPlugInDirectory(folder, true);
            LogFmtA("EnumPluginDirectory took %u ms for path %s", juce::Time::getMillisecondCounter() - start,
                    folder.c_str());
        }
    }
    SendMixerNotification(kMixerModuleScanEnd, nullptr);
    return 0;
}

void CVstPlugInInventory::EnumPlugInDirectory(const std::string& folderIn, bool prepareLoad)
{
    const std::string folder = FolderWithSlash(folderIn);
    if (folder.size() >= 4096)
    {
        LogFmtA("EnumPlugInDirectory: MAX_PATH exceeded, aborting: %s", folder.c_str());
        return;
    }
    LogFmtA("-> %s", folder.c_str());
    std::vector<std::string> files, folders;
    ListFolderEntries(folder, files, folders);
    for (const auto& name : files)
    {
        if (ScanCancelled())
            return;
        if (!IsPluginFileName(name))
            continue;
        std::string path = folder + name;
        if (FileShouldNotBeLoaded(path.c_str()))
        {
            SendMixerNotification(13, nullptr);
            LogFmtA("VST Effect %s ignored.", path.c_str());
            continue;
        }
        LoadEffectModule(path.data(), prepareLoad, nullptr, nullptr, false);
    }
    for (const auto& name : folders)
    {
        if (ScanCancelled())
            return;
        if (HasFileExtension(name, ".vst3"))
            continue; // VST 3 bundles are the other scan's
        EnumPlugInDirectory(folder + name + "/", prepareLoad);
    }
}

void CVstPlugInInventory::CountDLLs(const std::string& folderIn, int& counter)
{
    const std::string folder = FolderWithSlash(folderIn);
    if (folder.size() >= 4096)
    {
        LogFmtA("CountDLLs: MAX_PATH exceeded, aborting: %s", folder.c_str());
        return;
    }
    std::vector<std::string> files, folders;
    ListFolderEntries(folder, files, folders);
    for (const auto& name : files)
    {
        if (ScanCancelled())
            return;
        if (IsPluginFileName(name))
            ++counter;
    }
    for (const auto& name : folders)
        if (!HasFileExtension(name, ".vst3"))
            CountDLLs(folder + name + "/", counter);
}

namespace
{
// ".vst3" bundles (folders) and files below a folder, not descending into bundles.
void FindVST3Modules(const juce::File& folder, juce::Array<juce::File>& out)
{
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const juce::File f = entry.getFile();
        if (f.getFileExtension().equalsIgnoreCase(".vst3"))
            out.add(f);
        else if (entry.isDirectory() && !f.isSymbolicLink())
            FindVST3Modules(f, out);
    }
}
} // namespace

int CVstPlugInInventory::EnumVST3PlugIns(int localOnly, bool clearTable)
{
    juce::StringArray locations = DefaultVST3Folders();
    if (!mStore->extraFolder.empty() && !locations.contains(FromNarrow(mStore->extraFolder.c_str())))
        locations.add(FromNarrow(mStore->extraFolder.c_str()));
    if (clearTable)
        mStore->guidTable.clear();
    Log("Scanning VST3 effects.");
    char local[260] = {};
    GetLocalEffectsPath(local);
    juce::Array<juce::File> localFiles, otherFiles;
    if (local[0])
    {
        LogFmtA("Local Search Path: %s", local);
        if (juce::File(FromNarrow(local)).isDirectory())
            FindVST3Modules(juce::File(FromNarrow(local)), localFiles);
    }
    if (!localOnly)
        for (const auto& l : locations)
            if (juce::File(l).isDirectory())
                FindVST3Modules(juce::File(l), otherFiles);
    SendMixerNotification(12, reinterpret_cast<void*>(static_cast<std::intptr_t>(localFiles.size() + otherFiles.size())));
    for (const auto& f : localFiles)
    {
        if (ScanCancelled())
            break;
        const std::string path = ToNarrow(f.getFullPathName());
        if (IsInIgnoreList(path.c_str()) || IsInNonPluginDLLList(path.c_str()))
        {
            SendMixerNotification(13, nullptr);
            LogFmtA("VST3 Effect %s ignored.", path.c_str());
            continue;
        }
        LoadVST3Module(path.c_str(), false, nullptr, nullptr, false);
    }
    if (!localOnly)
    {
        for (int i = 0; i < otherFiles.size(); ++i)
        {
            if (ScanCancelled())
                break;
            const std::string path = ToNarrow(otherFiles[i].getFullPathName());
            if (path.size() >= 1024)
            {
                // A path that does not fit is skipped, never probed cut short.
                LogFmtA("VST3 String->TChar failed for %s", path.c_str());
                continue;
            }
            if (IsInIgnoreList(path.c_str()) || IsInNonPluginDLLList(path.c_str()))
            {
                SendMixerNotification(13, nullptr);
                LogFmtA("VST3 Effect %s ignored.", path.c_str());
                LogFmtA("VST3 scan failed for %s", path.c_str());
            }
            else if (!LoadVST3Module(path.c_str(), true, nullptr, nullptr, false))
                LogFmtA("VST3 scan failed for %s", path.c_str());
            if (i % 15 == 0 && mStore->hosts)
                mStore->hosts->ResetVST3ScanHost();
        }
        if (mStore->hosts)
            mStore->hosts->ResetVST3ScanHost();
    }
    SendMixerNotification(kMixerModuleScanEnd, nullptr);
    return 0;
}

EffectDescription* CVstPlugInInventory::RescanVSTFile(GUID guid, bool prepareLoad)
{
    EffectsFactory* factory = EffectsFactory::GetInstance();
    EffectDescription* d = factory->GetEffectDescription(guid);
    if (d == nullptr)
        return nullptr;
    const std::string path = d->path;
    if (HasFileExtension(path, ".vst3"))
        ScanVST3Module(path.c_str(), prepareLoad, nullptr, nullptr, false, true, mStore->hosts != nullptr);
    else
        ScanVst2DLL(path.c_str(), prepareLoad, nullptr, nullptr, false, true);
    return factory->GetEffectDescription(guid);
}

// --- Creation ----------------------------------------------------------------------------------------

bool CVstPlugInInventory::FindTableEntry(GUID guid, bool isInstrument, TVstPlugInEntry& entry) const
{
    for (const auto& e : mStore->guidTable)
        if (e.guid == guid && e.instrument == isInstrument)
        {
            entry = e;
            LogFmtA("VSTInventory - found GUID, isInstrument = %i, DLL is %s, bits is %i", isInstrument ? 1 : 0,
                    entry.path, entry.bits);
            return true;
        }
    return false;
}

const TVstPlugInEntry* CVstPlugInInventory::EntryOfPath(const char* path) const
{
    if (path == nullptr)
        return nullptr;
    for (const auto& e : mStore->guidTable)
        if (strcasecmp(e.path, path) == 0)
            return &e;
    return nullptr;
}

CAudioEffectV3* CVstPlugInInventory::CreatePlugIn(GUID guid, bool isInstrument, bool inBridge)
{
    TVstPlugInEntry entry;
    if (!FindTableEntry(guid, isInstrument, entry))
        return nullptr;
    ScopedPluginLoading loading(mStore->loadingCallback, guid);
    std::fesetenv(FE_DFL_ENV);
    gVSTID = static_cast<std::int32_t>(guid.Data1);
    LogFmtA("gVSTID set to %i", gVSTID);

    bool windows = false, is64 = false;
    if (ExamineVSTFile(entry.path, is64, windows) != 0)
    {
        LogFmtA(windows ? "%s is a Windows plug-in file; it cannot be loaded on this system."
                        : "%s is not a loadable VST plug-in file.",
                entry.path);
        return nullptr;
    }

    vst2::AEffect* effect = nullptr;
    HMODULE module = nullptr;
    void* host = nullptr;
    const bool bridge = entry.bits == 32 || inBridge;
    if (bridge)
    {
        LogFmtA("Loading %i-bit VST via shell: %s", entry.bits == 32 ? 32 : 64, entry.path);
        if (mStore->hosts)
            effect = mStore->hosts->OpenVST2(entry.bits == 32, false, entry.path, guid, &CVstPlugInInventory::audioMaster,
                                             &host);
        if (effect == nullptr)
        {
            LogFmtA("Failed to load effect via %i-bit shell.", entry.bits == 32 ? 32 : 64);
            if (host && mStore->hosts)
                mStore->hosts->ReleaseVST2(host, true);
            return nullptr;
        }
    }
    else
    {
        LogFmtA("Loading VST: %s", entry.path);
        try
        {
            module = tonehub::LoadModule(entry.path);
        }
        catch (const std::exception& e)
        {
            LogFmtA("VST Exception {%s} caught in LoadLibrary.", e.what());
        }
        catch (...)
        {
            Log("VST Unknown Exception caught in LoadLibrary.");
        }
        Log("Loaded VST.");
        if (module == nullptr)
            return nullptr;
        vst2::EntryProc main = nullptr;
        for (const char* name : {"VSTPluginMain", "VstPluginMain", "main"})
            if (!main)
                main = reinterpret_cast<vst2::EntryProc>(tonehub::ModuleSymbol(module, name));
        if (main)
        {
            try
            {
                effect = main(&CVstPlugInInventory::audioMaster);
            }
            catch (const std::exception& e)
            {
                LogFmtA("VST Exception {%s} caught in Main function creating VST effect.", e.what());
            }
            catch (...)
            {
                Log("VST Unknown Exception caught in Main function creating VST effect.");
            }
        }
        if (effect == nullptr || effect->magic != vst2::kEffectMagic)
        {
            tonehub::FreeModule(module);
            return nullptr;
        }
    }
    gVSTID = 0;
    VSTHostWrapper* wrapper = nullptr;
    try
    {
        wrapper = new VSTHostWrapper(effect, entry.name, bridge);
        wrapper->SetHMODULE(module);
    }
    catch (const std::exception& e)
    {
        LogFmtA("VST Exception {%s} caught creating wrapper for VST effect.", e.what());
        wrapper = nullptr;
    }
    catch (...)
    {
        Log("VST Unknown Exception caught creating wrapper for VST effect.");
        wrapper = nullptr;
    }
    if (wrapper)
    {
        if (bridge)
        {
            wrapper->SetShellHost(host, entry.bits == 32);
            mStore->hosts->AttachVST2Wrapper(host, wrapper);
        }
        return wrapper;
    }
    try
    {
        effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
    }
    catch (...)
    {
        Log("VST Unknown Exception caught closing VST effect.");
    }
    if (module)
        tonehub::FreeModule(module);
    if (host && mStore->hosts)
        mStore->hosts->ReleaseVST2(host, true);
    return nullptr;
}

CAudioEffectV3* CVstPlugInInventory::CreatePlugIn(const char* path, bool isInstrument, bool inBridge)
{
    const TVstPlugInEntry* e = EntryOfPath(path);
    return e ? CreatePlugIn(e->guid, isInstrument, inBridge) : nullptr;
}

CAudioEffectV3* CVstPlugInInventory::CreateVST3PlugIn(GUID guid, bool isInstrument, bool inHostProgram)
{
    TVstPlugInEntry entry;
    if (!FindTableEntry(guid, isInstrument, entry))
        return nullptr;
    juce::PluginDescription description;
    description.name = FromNarrow(entry.pluginName);
    description.pluginFormatName = "VST3";
    description.fileOrIdentifier = FromNarrow(entry.path);
    description.deprecatedUid = static_cast<int>(guid.Data1);
    description.isInstrument = entry.instrument;
    juce::AudioPluginFormatManager* manager = GetVST3FormatManager();
    CPCMMixer* mixer = GetCurrentMixer();
    const double rate = mixer && mixer->GetFormat().nSamplesPerSec ? mixer->GetFormat().nSamplesPerSec : 44100.0;
    ScopedPluginLoading loading(mStore->loadingCallback, guid);
    if (inHostProgram && mStore->hosts)
        return mStore->hosts->CreateVST3(guid, description, rate);
    std::unique_ptr<juce::AudioPluginInstance> instance;
    try
    {
        juce::String error;
        instance = manager->createPluginInstance(description, rate, 256, error);
    }
    catch (const std::exception& e)
    {
        LogFmtA("VST Exception {%s} caught in LoadLibrary.", e.what());
    }
    catch (...)
    {
        Log("VST Unknown Exception caught in LoadLibrary.");
    }
    if (!instance)
        return nullptr;
    try
    {
        return new VST3HostWrapper(instance.release());
    }
    catch (const std::exception& e)
    {
        LogFmtA("VST3 Exception {%s} caught creating wrapper for VST3 effect.", e.what());
    }
    catch (...)
    {
        Log("VST3 Unknown Exception caught creating wrapper for VST3 effect.");
    }
    return nullptr;
}

CAudioEffectV3* CVstPlugInInventory::CreateVST3PlugIn(const char* path, bool isInstrument, bool inHostProgram)
{
    const TVstPlugInEntry* e = EntryOfPath(path);
    return e ? CreateVST3PlugIn(e->guid, isInstrument, inHostProgram) : nullptr;
}

int CVstPlugInInventory::GetVST2ShellPluginCount(const char* path)
{
    bool is64 = false;
    if (!IsValidVSTFile(path, is64) || mStore->hosts == nullptr)
        return 0;
    void* host = nullptr;
    vst2::AEffect* effect = mStore->hosts->OpenVST2(false, true, path, GUID{}, &CVstPlugInInventory::audioMaster, &host);
    if (effect == nullptr)
    {
        if (host)
            mStore->hosts->ReleaseVST2(host, true);
        return 0;
    }
    Log("Successfully loaded 64-bit VST via safe mode.");
    int count = 0;
    try
    {
        if (effect->magic == vst2::kEffectMagic &&
            effect->dispatcher(effect, vst2::effGetPlugCategory, 0, 0, nullptr, 0.0f) == vst2::kPlugCategShell)
        {
            const std::string base = BaseName(path, ".so").substr(0, 127);
            SendMixerNotification(kMixerModuleProbed, const_cast<char*>(base.c_str()));
            char name[64];
            while (effect->dispatcher(effect, vst2::effShellGetNextPlugin, 0, 0, name, 0.0f) != 0)
                ++count;
        }
    }
    catch (const std::exception& e)
    {
        LogFmtA("VST Exception {%s} caught enumerating shell plugins of VST effect.", e.what());
    }
    catch (...)
    {
        Log("VST Unknown Exception caught enumerating shell plugins of VST effect.");
    }
    mStore->hosts->ReleaseVST2(host, false);
    return count;
}
