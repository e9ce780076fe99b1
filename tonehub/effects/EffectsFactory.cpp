#include "tonehub/effects/EffectsFactory.h"

#include "ModuleLoader.h"
#include "fileutil/CRegKey.h"
#include "fileutil/Log.h"
#include "fileutil/PathHelpers.h"
#include "platform/folders.h"
#include "utilities/FileSystemHelpers.h"
#include "platform/paths.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/midi/MIDIPlayer.h"
#include "tonehub/midi/MIDIRouter.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/EngineStringFile.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

namespace fs = std::filesystem;

const GUID kMidiPlayerGUID = {0xde3486df, 0xb205, 0x4773, {0x88, 0x0e, 0x19, 0xd2, 0xc1, 0xac, 0x4f, 0xea}};
const GUID kReWirePlayerGUID = {0xef8de722, 0x9378, 0x4d07, {0xb1, 0xc6, 0x90, 0x9f, 0x29, 0xc8, 0x41, 0x99}};
const GUID kMidiRouterGUID = {0x0854cecb, 0xa611, 0x4ab6, {0x84, 0x99, 0x5b, 0x3d, 0x1e, 0x67, 0xce, 0x37}};

EffectsFactory* EffectsFactory::mInstance = nullptr;

namespace
{
using CreateInstanceFn = CAudioEffect* (*)();
using DeleteInstanceFn = void (*)(CAudioEffect*);

void copyText(char* dst, size_t size, const char* src)
{
    if (dst == nullptr || size == 0)
        return;
    std::snprintf(dst, size, "%s", src ? src : "");
}

std::string withTrailingSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

bool lessGUID(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) < 0;
}

bool containsGUID(const std::vector<GUID>& sorted, const GUID& g)
{
    return std::binary_search(sorted.begin(), sorted.end(), g, lessGUID);
}

std::vector<GUID> sortedGUIDs(std::vector<GUID> guids)
{
    std::sort(guids.begin(), guids.end(), lessGUID);
    return guids;
}

// Deletes an effect through its virtual destructor, logging what it throws.
void destroy(CAudioEffect* effect, const char* what)
{
    try
    {
        delete effect;
    }
    catch (const std::exception& e)
    {
        LogFmtA("Exception {%s} caught deleting %s.", e.what(), what);
    }
    catch (...)
    {
        LogFmtA("Unknown Exception caught deleting %s.", what);
    }
}

bool hasFxExtension(const fs::path& p)
{
    return strcasecmp(p.extension().string().c_str(), ".fx") == 0;
}
} // namespace

EffectDescription::EffectDescription()
{
    std::memset(this, 0, sizeof(*this));
    inputs = -1;
    outputs = -1;
}

// --- Life cycle ----------------------------------------------------------------------

EffectsFactory* EffectsFactory::GetInstance()
{
    if (mInstance == nullptr)
        mInstance = new EffectsFactory();
    return mInstance;
}

void EffectsFactory::DestroyInstance()
{
    delete mInstance;
    mInstance = nullptr;
}

namespace
{
std::string programFolder()
{
    char folder[260] = {};
    if (!GetExeDirectory(folder, sizeof(folder), nullptr))
        return withTrailingSlash(pv::ExecutableFolder());
    return withTrailingSlash(folder);
}
} // namespace

EffectsFactory::EffectsFactory() : mEffects(10), mAvailableInstruments(10), mEffectsInUse(10), mMaxSampleRates(10)
{
    PopulateOrvendaleEffectsPath();
    copyText(mEffectIgnorePath, sizeof(mEffectIgnorePath), programFolder().c_str());
    mInventory.SetIgnoreFolder(mEffectIgnorePath);
}

void EffectsFactory::PopulateOrvendaleEffectsPath()
{
    std::string path;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    {
        CRegKey key(root);
        CRegKey* sub = key.GetSubKey("SOFTWARE\\Orvendale");
        if (sub == nullptr)
            continue;
        const char* value = sub->GetKeyString("Effects Location");
        if (value && *value)
            path = value;
        DeleteRegKey(&sub);
        if (!path.empty())
            break;
    }
    if (path.empty())
        path = programFolder();
    // Stored values may carry Windows separators.
    path = withTrailingSlash(pv::ToNativePath(path));
    copyText(mEffectsPath, sizeof(mEffectsPath), path.c_str());
    copyText(mUserPresetPath, sizeof(mUserPresetPath), mEffectsPath);
}

EffectsFactory::~EffectsFactory()
{
    // A module whose instances still live stays loaded: unloading it would
    // leave those objects without their code.
    for (CMyArrayList* list : {&mEffects, &mAvailableInstruments})
        for (int i = 0; i < list->NumNodes(); ++i)
        {
            auto* d = static_cast<EffectDescription*>(list->Index(i));
            if (d->instanceCount > 0 && d->path[0] && tonehub::FindLoadedModule(d->path))
                LogFmtA("Effect module %s still has %d instances; it stays loaded.", d->path, d->instanceCount);
        }
    ClearDescriptions(mEffects, false);
    ClearDescriptions(mAvailableInstruments, false);
    mEffectsInUse.RemoveAll();
    mMaxSampleRates.RemoveAll();
}

void EffectsFactory::SendToMixer(int message, void* data)
{
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->SendNotification(message, data);
}

void EffectsFactory::ClearDescriptions(CMyArrayList& list, bool keepLive)
{
    for (int i = list.NumNodes() - 1; i >= 0; --i)
    {
        auto* d = static_cast<EffectDescription*>(list.Index(i));
        if (keepLive && d->instanceCount > 0)
            continue;
        list.RemoveByIndex(i);
        delete d;
    }
}

// --- Scanning -------------------------------------------------------------------------

void EffectsFactory::ScanAvailableEffects(int flags, ScanProgressCallback progress, bool rescan)
{
    if (rescan)
    {
        mInventory.ClearPluginDataArrays();
        mScanCancelled = false;
        // Entries with live instances stay: DeleteEffect still needs them to
        // unload their modules, and the live effects stay in the in-use list.
        ClearDescriptions(mEffects, true);
        ClearDescriptions(mAvailableInstruments, true);
    }
    else
    {
        if (!mInventory.HaveLoadedPluginArrays())
            mInventory.LoadPluginDataArrays();
        mScanCancelled = false;
    }

    Log("Scanning Orvendale effects.");
    std::vector<std::string> modules;
    std::error_code ec;
    for (fs::directory_iterator it(mEffectsPath, ec), end; !ec && it != end; it.increment(ec))
        if (hasFxExtension(it->path()) && it->is_regular_file(ec))
            modules.push_back(it->path().string());
    SendToMixer(kMixerModuleScanStart, reinterpret_cast<void*>(static_cast<std::intptr_t>(modules.size())));

    for (size_t i = 0; i < modules.size() && !mScanCancelled; ++i)
    {
        if (i > 0)
            LogFmtA("Scanning DLL: %s.", modules[i].c_str());
        if (mInventory.FileShouldNotBeLoaded(modules[i].c_str()))
            continue;
        LoadEffectModule(modules[i].data());
    }

    if (mExtraEffectsPath[0])
        mInventory.SetExtraEffectsPath(mExtraEffectsPath);
    if (!mInventory.HaveInitializedFromPluginArrays())
        mInventory.InitializeFromPluginDataArrays();

    if (flags & 2)
    {
        if (progress)
            progress(2, 0);
        Log("Scanning VST3 effects.");
        mInventory.EnumVST3PlugIns(0, rescan);
        Log("Scanning VST effects.");
        mInventory.EnumPlugIns(0, false);
        if (progress)
            progress(2, 1);
    }
    else
    {
        if (progress)
            progress(2, 0);
        mInventory.EnumPlugIns(1, false);
        mInventory.EnumVST3PlugIns(1, false);
        if (progress)
            progress(2, 1);
    }

    if (mInternalInterface)
        mInternalInterface->RegisterInternalEffects();
    SortEffects();
    SortInstruments();
    mInventory.SaveDirtyPluginDataArrays();
    SendToMixer(kMixerModuleScanEnd, nullptr);
}

void EffectsFactory::LoadEffectModule(char* path)
{
    HMODULE module = nullptr;
    try
    {
        module = tonehub::LoadModule(path);
    }
    catch (const std::exception& e)
    {
        LogFmtA("Orvendale Exception {%s} caught in LoadLibrary.", e.what());
    }
    catch (...)
    {
        Log("Orvendale Unknown Exception caught in LoadLibrary.");
    }
    if (module == nullptr)
    {
        SendToMixer(kMixerModuleProbed, nullptr);
        return;
    }
    auto create = reinterpret_cast<CreateInstanceFn>(tonehub::ModuleSymbol(module, "CreateInstance"));
    auto remove = reinterpret_cast<DeleteInstanceFn>(tonehub::ModuleSymbol(module, "DeleteInstance"));
    if (create == nullptr || remove == nullptr)
    {
        SendToMixer(kMixerModuleProbed, nullptr);
        tonehub::FreeModule(module);
        return;
    }

    CAudioEffect* probe = nullptr;
    try
    {
        probe = create();
    }
    catch (...)
    {
        LogFmtA("Orvendale Unknown Exception caught in CreateInstance of %s.", path);
    }
    if (probe == nullptr)
    {
        tonehub::FreeModule(module);
        return;
    }
    const GUID guid = probe->GetEffectGUID();
    if (mInventory.IsInDisabledList(guid))
    {
        remove(probe);
        tonehub::FreeModule(module);
        return;
    }
    if (probe->GetEffectMajorVersion() >= 2)
        if (auto* v2 = dynamic_cast<CAudioEffectV2*>(probe))
            v2->SetOverrideStringFile(const_cast<char*>(GetEngineStringFilePath()));

    EffectDescription* d = nullptr;
    for (int i = 0; i < mEffects.NumNodes() && !d; ++i)
    {
        auto* existing = static_cast<EffectDescription*>(mEffects.Index(i));
        if (existing->guid == guid && std::strcmp(existing->path, path) == 0)
            d = existing; // kept through a rescan because instances live
    }
    if (d == nullptr)
    {
        d = new EffectDescription();
        copyText(d->path, sizeof(d->path), path);
        d->guid = guid;
        copyText(d->name, sizeof(d->name), probe->GetEffectName());
        if (const char* text = probe->GetEffectDescription(); text && *text)
            copyText(d->description, sizeof(d->description), text);
        if (const char* text = probe->GetEffectManufacturer(); text && *text)
            copyText(d->manufacturer, sizeof(d->manufacturer), text);
        d->majorVersion = probe->GetEffectMajorVersion();
        d->minorVersion = probe->GetEffectMinorVersion();
        d->type = kEffectModule;
        d->versionNumber = 64;
        d->inputs = probe->GetNumInputs();
        d->outputs = probe->GetNumOutputs();
        mEffects.AppendToTail(d, 0);
    }
    LogFmtA("Loading Orvendale Effect: %s (%s) ID:%d", d->name, path, probe->ID());
    SendToMixer(kMixerModuleProbed, d->name);
    remove(probe);
    tonehub::FreeModule(module);
}

void EffectsFactory::ForceScanEffect(char* path)
{
    LoadEffectModule(path);
    mInventory.LoadEffectModule(path, true, nullptr, nullptr, false);
}

// --- Instances ------------------------------------------------------------------------

CAudioEffect* EffectsFactory::LoadEffect(GUID guid, bool instrument)
{
    LogFmtA("Loading Effect GUID {%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}, isInstrument = %i\n",
            guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
            guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7], instrument ? 1 : 0);
    EffectDescription* d = DescriptionIn(instrument ? mAvailableInstruments : mEffects, guid);
    if (d == nullptr)
    {
        // The engine-made effects are constructed directly, without log lines or notifications.
        CAudioEffect* made = nullptr;
        if (guid == kMidiPlayerGUID)
            made = new MIDIPlayer(0);
        else if (guid == kMidiRouterGUID)
            made = new MIDIRouter();
        else if (guid == kReWirePlayerGUID)
            Log("The ReWire player is not available on this system.");
        AddInstance(made);
        return made;
    }

    if (mInternalInterface)
    {
        if (CAudioEffect* effect = mInternalInterface->CreateInternalEffect(guid))
        {
            ++d->instanceCount;
            AddInstance(effect);
            SendToMixer(kMixerEffectCreated, effect);
            return effect;
        }
    }

    LogFmtA("Loading effect %s", d->name);
    if (d->type == kEffectModule)
    {
        LogFmtA("Loading Orvendale Effect: %s", d->path);
        HMODULE module = tonehub::LoadModule(d->path);
        auto create = reinterpret_cast<CreateInstanceFn>(tonehub::ModuleSymbol(module, "CreateInstance"));
        CAudioEffect* effect = nullptr;
        if (create)
        {
            try
            {
                effect = create();
            }
            catch (...)
            {
                LogFmtA("Unknown Exception caught in CreateInstance of %s.", d->path);
            }
        }
        if (effect == nullptr)
        {
            Log("Failed to load effect.");
            tonehub::FreeModule(module);
            return nullptr;
        }
        effect->SetHMODULE(module);
        if (effect->GetEffectMajorVersion() >= 2)
            if (auto* v2 = dynamic_cast<CAudioEffectV2*>(effect))
            {
                v2->SetOverrideStringFile(const_cast<char*>(GetEngineStringFilePath()));
                v2->SetCallbackFunction(this);
            }
        LogFmtA("Effect %s ID: %d", d->name, effect->ID());
        SendToMixer(kMixerEffectCreated, effect);
        ++d->instanceCount;
        AddInstance(effect);
        LogFmtA("Successfully loaded Orvendale effect %s. (ID = %d)", d->name, effect->ID());
        LogCurrentMemory();
        return effect;
    }

    if (d->type == kEffectVST2 || d->type == kEffectVST3)
    {
        const bool vst3 = d->type == kEffectVST3;
        CAudioEffect* plugin = vst3 ? mInventory.CreateVST3PlugIn(guid, instrument, ShouldRunInSafeMode(guid, true))
                                    : mInventory.CreatePlugIn(guid, instrument, ShouldRunInSafeMode(guid, false));
        if (plugin == nullptr)
        {
            Log("Failed to load effect.");
            return nullptr;
        }
        SendToMixer(kMixerEffectCreated, plugin);
        ++d->instanceCount;
        AddInstance(plugin);
        std::string line = std::string("Successfully loaded effect ") + d->name;
        if (d->reportedVersion[0])
            line += std::string(",VST/VST3 reported version ") + d->reportedVersion;
        std::error_code ec;
        if (d->path[0] && fs::exists(d->path, ec))
        {
            const auto modified = fs::last_write_time(d->path, ec);
            if (!ec)
            {
                const auto sys = std::chrono::file_clock::to_sys(modified);
                const std::time_t t = std::chrono::system_clock::to_time_t(sys);
                char stamp[32];
                std::strftime(stamp, sizeof(stamp), "%Y-%m-%dT%H:%M:%S", std::localtime(&t));
                line += std::string(", file mod time ") + stamp;
            }
        }
        line += ", effectID = " + std::to_string(plugin->ID());
        if (line.size() < 2048)
            Log(line.c_str());
        else
            LogFmtA("Successfully loaded effect %s.", d->name);
        LogCurrentMemory();
        return plugin;
    }

    Log("Failed to load effect.");
    return nullptr;
}

void EffectsFactory::AddInstance(CAudioEffect* effect)
{
    if (effect && !effect->IsBuiltInEffect())
        mEffectsInUse.AddSorted(effect, effect->ID());
}

void EffectsFactory::RemoveFromInUse(CAudioEffect* effect)
{
    int index = -1;
    if (mEffectsInUse.FirstOfValue(effect->ID(), &index) == effect && index >= 0)
        mEffectsInUse.RemoveByIndex(index);
}

int EffectsFactory::DeleteEffect(CAudioEffect* effect)
{
    if (effect == nullptr)
        return 0;
    if (effect->DecrementRefCount() > 0)
        return 0;
    if (!effect->IsBuiltInEffect())
    {
        LogFmtA("Deleting effect %s ID:%d", effect->GetEffectName(), effect->ID());
        RemoveFromInUse(effect);
    }

    const GUID guid = effect->GetEffectGUID();
    bool instrument = false;
    if (effect->GetEffectMajorVersion() >= 2)
        if (auto* v2 = dynamic_cast<CAudioEffectV2*>(effect))
            instrument = v2->IsVirtualInstrument();
    EffectDescription* d = DescriptionIn(instrument ? mAvailableInstruments : mEffects, guid);
    if (d == nullptr)
        d = DescriptionIn(mEffects, guid);
    if (d == nullptr)
        d = DescriptionIn(mAvailableInstruments, guid);

    if (d == nullptr)
    {
        destroy(effect, "plug-in instance");
        return 1;
    }
    if (d->type != kEffectModule && d->type != kEffectVST2)
    {
        destroy(effect, "plug-in instance");
        d->instanceCount = std::max(0, d->instanceCount - 1);
        Log(d->type == kEffectVST3 ? "Successfully deleted VST3." : "Successfully deleted unknown effect type.");
        return 0;
    }
    if (d->path[0] == 0)
    {
        destroy(effect, "plug-in instance");
        return 1;
    }
    HMODULE module = effect->GetHMODULE();
    if (module == nullptr)
        module = tonehub::FindLoadedModule(d->path);
    if (module == nullptr)
    {
        destroy(effect, "VSTHostWrapper instance");
        d->instanceCount = std::max(0, d->instanceCount - 1);
        LogFmtA("Deleted 32-bit or ext process hosted VST plug-in: %s", d->path);
        return 0;
    }
    if (auto remove = reinterpret_cast<DeleteInstanceFn>(tonehub::ModuleSymbol(module, "DeleteInstance")))
    {
        try
        {
            remove(effect);
        }
        catch (const std::exception& e)
        {
            LogFmtA("Exception {%s} caught deleting plug-in instance.", e.what());
        }
        catch (...)
        {
            Log("Unknown Exception caught deleting plug-in instance.");
        }
    }
    else
        destroy(effect, "VSTHostWrapper instance");
    Unload(d, module);
    return 1;
}

void EffectsFactory::Unload(EffectDescription* d, HMODULE module)
{
    LogFmtA("Attemping to call FreeLibrary on %s", d->path);
    bool freed = false;
    try
    {
        freed = tonehub::FreeModule(module);
    }
    catch (const std::exception& e)
    {
        LogFmtA("Exception {%s} caught freeing plug-in DLL.", e.what());
    }
    catch (...)
    {
        Log("VST Unknown Exception caught freeing plug-in DLL.");
    }
    if (freed)
    {
        d->instanceCount = std::max(0, d->instanceCount - 1);
        Log("Successfully deleted effect and unloaded effect module.");
    }
    else
        Log("Successfully deleted effect BUT FAILED to unload effect module.");
}

CAudioEffect* EffectsFactory::FindByID(int id)
{
    try
    {
        return static_cast<CAudioEffect*>(mEffectsInUse.FirstOfValue(id));
    }
    catch (const std::exception& e)
    {
        LogFmtA("Orvendale Exception {%s} caught in EffectsFactory::FindByID.", e.what());
    }
    catch (...)
    {
        Log("Orvendale Unknown Exception caught in EffectsFactory::FindByID.");
    }
    return nullptr;
}

bool EffectsFactory::ForceID(CAudioEffect* effect, int id, bool updateCounter)
{
    if (effect == nullptr || mEffectsInUse.MemberIndex(effect, -1) < 0)
        return false;
    auto* holder = static_cast<CAudioEffect*>(mEffectsInUse.FirstOfValue(id));
    if (holder == nullptr)
    {
        mEffectsInUse.Remove(effect, -1);
        effect->ForceID(id, updateCounter);
        mEffectsInUse.AddSorted(effect, effect->ID());
    }
    else if (holder != effect)
        LogFmtA("EffectsFactory::ForceID Error! We gots a problem. Effect (aef) = %p and found effect = %p. Same ID "
                "which is: %d",
                static_cast<void*>(effect), static_cast<void*>(holder), id);
    return true;
}

CAudioEffect* EffectsFactory::GetEffectInUse(int index) const
{
    return static_cast<CAudioEffect*>(mEffectsInUse.Index(index));
}

// --- Descriptions -----------------------------------------------------------------------

EffectDescription* EffectsFactory::DescriptionIn(const CMyArrayList& list, GUID guid) const
{
    for (int i = 0; i < list.NumNodes(); ++i)
    {
        auto* d = static_cast<EffectDescription*>(list.Index(i));
        if (d->guid == guid)
            return d;
    }
    return nullptr;
}

EffectDescription* EffectsFactory::GetEffectDescription(GUID guid) const
{
    if (EffectDescription* d = DescriptionIn(mEffects, guid))
        return d;
    return DescriptionIn(mAvailableInstruments, guid);
}

int EffectsFactory::IndexFromGuid(GUID guid) const
{
    for (int i = 0; i < mEffects.NumNodes(); ++i)
        if (static_cast<EffectDescription*>(mEffects.Index(i))->guid == guid)
            return i;
    return 0;
}

GUID EffectsFactory::FindEffect(const char* name) const
{
    for (int i = 0; name && i < mEffects.NumNodes(); ++i)
    {
        auto* d = static_cast<EffectDescription*>(mEffects.Index(i));
        if (std::strcmp(d->name, name) == 0)
            return d->guid;
    }
    return GUID{};
}

GUID EffectsFactory::FindInstrument(const char* name) const
{
    for (int i = 0; name && i < mAvailableInstruments.NumNodes(); ++i)
    {
        auto* d = static_cast<EffectDescription*>(mAvailableInstruments.Index(i));
        if (std::strcmp(d->name, name) == 0)
            return d->guid;
    }
    return GUID{};
}

EffectDescription* EffectsFactory::FindPluginByFileName(const char* fileName) const
{
    if (fileName == nullptr)
        return nullptr;
    for (const CMyArrayList* list : {&mEffects, &mAvailableInstruments})
        for (int i = 0; i < list->NumNodes(); ++i)
        {
            auto* d = static_cast<EffectDescription*>(list->Index(i));
            char name[260];
            ExtractFileName(d->path, name, true);
            if (std::strcmp(name, fileName) == 0)
                return d;
        }
    return nullptr;
}

EffectDescription* EffectsFactory::FindPluginByFileNameAndPath(const char* path) const
{
    if (path == nullptr || *path == 0)
        return nullptr;
    for (const CMyArrayList* list : {&mEffects, &mAvailableInstruments})
        for (int i = 0; i < list->NumNodes(); ++i)
        {
            auto* d = static_cast<EffectDescription*>(list->Index(i));
            if (strcasecmp(d->path, path) == 0)
                return d;
        }
    return nullptr;
}

EffectDescription* EffectsFactory::AddInternalVST(const char* name, GUID guid, bool instrument)
{
    auto* d = new EffectDescription();
    copyText(d->name, sizeof(d->name), name);
    d->guid = guid;
    d->type = kEffectVST2;
    d->versionNumber = 64;
    (instrument ? mAvailableInstruments : mEffects).AppendToTail(d, 0);
    return d;
}

namespace
{
void sortByName(CMyArrayList& list)
{
    std::vector<EffectDescription*> entries;
    for (int i = 0; i < list.NumNodes(); ++i)
        entries.push_back(static_cast<EffectDescription*>(list.Index(i)));
    std::stable_sort(entries.begin(), entries.end(), [](const EffectDescription* a, const EffectDescription* b) {
        return strcasecmp(a->name, b->name) < 0;
    });
    list.RemoveAllButLeaveAllocation();
    for (EffectDescription* d : entries)
        list.AppendToTail(d, 0);
}
} // namespace

void EffectsFactory::SortEffects()
{
    sortByName(mEffects);
}

void EffectsFactory::SortInstruments()
{
    sortByName(mAvailableInstruments);
}

// --- Load guard --------------------------------------------------------------------------

bool EffectsFactory::AddFileToIgnoreList(const char* file)
{
    if (file == nullptr || *file == 0 || mEffectIgnorePath[0] == 0)
        return false;
    // The inventory owns "VSTIgnore7.ini": it merges the file's lines before
    // every rewrite, so no entry written by another writer is lost.
    mInventory.AddFileToIgnoreList(file);
    return true;
}

void EffectsFactory::PrepareEffectLoad(effectType type, const char* file)
{
    SendToMixer(kMixerGuardedLoadStart, const_cast<char*>(file));
    mPendingLoadPath.clear();
    if ((type == kEffectLoadGuarded1 || type == kEffectLoadGuarded2) && file && mInventory.BeginGuardedLoad(file))
    {
        mPendingLoadType = type;
        mPendingLoadPath = file;
    }
    else
        mPendingLoadType = 0;
}

void EffectsFactory::FinishEffectLoad()
{
    SendToMixer(kMixerGuardedLoadEnd, nullptr);
    // Only the line this load added is taken out again.
    if (mPendingLoadType == kEffectLoadGuarded1 || mPendingLoadType == kEffectLoadGuarded2)
        mInventory.EndGuardedLoad(mPendingLoadPath.c_str());
    mPendingLoadType = 0;
    mPendingLoadPath.clear();
}

// --- Folders ------------------------------------------------------------------------------

void EffectsFactory::GetEffectsPath(char* out) const
{
    copyText(out, 260, mEffectsPath);
}

void EffectsFactory::GetExtraEffectsPath(char* out) const
{
    copyText(out, 260, mExtraEffectsPath);
}

void EffectsFactory::GetUserPresetPath(char* out) const
{
    copyText(out, 260, mUserPresetPath);
}

void EffectsFactory::GetFactoryPresetPath(char* out) const
{
    copyText(out, 260, mFactoryPresetPath);
}

void EffectsFactory::GetLocalEffectsPath(char* out) const
{
    copyText(out, 260, (pv::ExecutableFolder() + "/FX/").c_str());
}

namespace
{
void setFolder(char* member, const char* path)
{
    if (path == nullptr)
        return;
    copyText(member, 260, path);
    std::error_code ec;
    fs::create_directory(member, ec);
}
} // namespace

void EffectsFactory::SetOrvendaleEffectsPath(const char* path)
{
    setFolder(mEffectsPath, path);
}

void EffectsFactory::SetOrvendaleUserPresetPath(const char* path)
{
    setFolder(mUserPresetPath, path);
}

void EffectsFactory::SetOrvendaleFactoryPresetPath(const char* path)
{
    setFolder(mFactoryPresetPath, path);
}

void EffectsFactory::SetEffectIgnorePath(const char* path)
{
    setFolder(mEffectIgnorePath, path);
    mInventory.SetIgnoreFolder(mEffectIgnorePath);
}

void EffectsFactory::SetExtraEffectsPath(const char* path)
{
    copyText(mExtraEffectsPath, sizeof(mExtraEffectsPath), path);
}

void EffectsFactory::SetEffectMaxSampleRateFilePath(const char* path)
{
    copyText(mMaxSampleRateFilePath, sizeof(mMaxSampleRateFilePath), path);
}

void EffectsFactory::SetPalaveen6Path(const char* path)
{
    copyText(mPalaveen6Path, sizeof(mPalaveen6Path), path);
}

// --- Compatibility lists ----------------------------------------------------------------------

void EffectsFactory::SetSafeModePlugins(const std::vector<GUID>& guids, bool allVst2, bool allVst3)
{
    mSafeModePlugins = sortedGUIDs(guids);
    mAllVst2SafeMode = allVst2;
    mAllVst3SafeMode = allVst3;
}

void EffectsFactory::SetReleaseOnResetPluginsArray(const std::vector<GUID>& guids)
{
    mReleaseOnResetPlugins = sortedGUIDs(guids);
}

void EffectsFactory::SetNoVST3QueryViewCapabilitiesArray(const std::vector<GUID>& guids)
{
    mNoViewQueryPlugins = sortedGUIDs(guids);
}

bool EffectsFactory::ShouldRunInSafeMode(GUID guid, bool vst3) const
{
    if (vst3 ? mAllVst3SafeMode : mAllVst2SafeMode)
        return true;
    return containsGUID(mSafeModePlugins, guid);
}

bool EffectsFactory::ShouldReleaseOnReset(GUID guid) const
{
    return containsGUID(mReleaseOnResetPlugins, guid);
}

bool EffectsFactory::ShouldSkipQueryViewCapabilities(GUID guid) const
{
    return containsGUID(mNoViewQueryPlugins, guid);
}

void EffectsFactory::Automate(CAudioEffect* effect, int parameter, float value)
{
    CPCMMixer* mixer = GetCurrentMixer();
    FXCallbackClass* callback = mixer ? mixer->GetFXCallback() : nullptr;
    if (callback == nullptr)
        return;
    FXAutomationEvent event{effect, parameter, value};
    callback->ParameterAutomated(&event);
}
