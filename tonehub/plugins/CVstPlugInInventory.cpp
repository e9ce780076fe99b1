#include "tonehub/plugins/CVstPlugInInventory.h"

#include "InventoryStore.h"
#include "../effects/PresetFileHelpers.h"
#include "fileutil/CRegKey.h"
#include "fileutil/Log.h"
#include "platform/folders.h"
#include "tonehub/effects/EffectDescription.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/CSmartLock.h"
#include "utilities/CStringList.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

std::int32_t gVSTID = 0;

namespace pluginhost
{
juce::String FromNarrow(const char* text)
{
    return text ? juce::String::fromUTF8(text) : juce::String();
}

std::string ToNarrow(const juce::String& text)
{
    return text.toStdString();
}

void CopyText(char* out, size_t size, const char* text)
{
    if (out == nullptr || size == 0)
        return;
    size_t n = text ? std::strlen(text) : 0;
    if (n >= size)
        n = size - 1;
    if (n)
        std::memcpy(out, text, n);
    out[n] = 0;
}

void CopyText(char* out, size_t size, const juce::String& text)
{
    CopyText(out, size, text.toRawUTF8());
}

GUID GuidFromUniqueID(std::int32_t id)
{
    GUID guid{};
    guid.Data1 = static_cast<DWORD>(id);
    return guid;
}

juce::String DashedUuid(const GUID& guid)
{
    return presetfiles::UuidFromGUID(guid).toDashedString();
}

std::string BracedGUID(const GUID& g)
{
    char text[64];
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

bool IsNullGUID(const GUID& guid)
{
    return guid == GUID{};
}

std::string BaseName(const std::string& path, const char* extension)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t ext = extension ? std::strlen(extension) : 0;
    if (ext && name.size() > ext && strcasecmp(name.c_str() + name.size() - ext, extension) == 0)
        name.resize(name.size() - ext);
    return name;
}

juce::Uuid ParseUuid(const juce::String& text)
{
    const juce::String digits = text.trim().removeCharacters("{}-");
    if (digits.length() != 32 || !digits.containsOnly("0123456789abcdefABCDEF"))
        return juce::Uuid::null();
    return juce::Uuid(digits);
}

EffectDescription* NewEffectDescription()
{
    auto* d = new EffectDescription();
    std::memset(static_cast<void*>(d), 0, sizeof(EffectDescription));
    d->inputs = -1;
    d->outputs = -1;
    return d;
}

void FinishProbe(bool prepareLoad, bool failed, bool sortLists)
{
    EffectsFactory* factory = EffectsFactory::GetInstance();
    if (sortLists)
    {
        factory->SortEffects();
        factory->SortInstruments();
    }
    if (prepareLoad && !failed)
        factory->FinishEffectLoad();
    else
        SendMixerNotification(kMixerGuardedLoadEnd, nullptr);
}

void SendMixerNotification(int code, void* data)
{
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->SendNotification(code, data);
}
} // namespace pluginhost

using namespace pluginhost;

void TVstPlugInEntry::CopyFrom(const TVstPlugInEntry& other)
{
    guid = other.guid;
    instrument = other.instrument;
    bits = other.bits;
    if (other.path[0])
        CopyText(path, sizeof(path), other.path);
    if (other.name[0])
        CopyText(name, sizeof(name), other.name);
    if (other.pluginName[0])
        CopyText(pluginName, sizeof(pluginName), other.pluginName);
}

CVstPlugInInventory::CVstPlugInInventory() : mStore(std::make_unique<Store>())
{
    mStore->juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}

CVstPlugInInventory::~CVstPlugInInventory()
{
    SaveDirtyInOrder();
    mStore->formatManager.reset();
    mStore->juceInit.reset();
}

// --- Wrapper maps ----------------------------------------------------------------------

void CVstPlugInInventory::AddEffect(void* wrapper, vst2::AEffect* effect)
{
    CSmartLock guard(&mStore->lock);
    mStore->effectMap.emplace_back(wrapper, effect);
}

void CVstPlugInInventory::AddEffectID(void* wrapper, long id)
{
    if (wrapper == nullptr)
        return;
    CSmartLock guard(&mStore->lock);
    auto& ids = mStore->idMap;
    auto at = std::upper_bound(ids.begin(), ids.end(), id,
                               [](long v, const std::pair<long, void*>& e) { return v < e.first; });
    ids.insert(at, {id, wrapper});
}

VSTHostWrapper* CVstPlugInInventory::MapEffect(vst2::AEffect* effect)
{
    CSmartLock guard(&mStore->lock);
    for (const auto& [wrapper, plugin] : mStore->effectMap)
        if (plugin == effect)
            return static_cast<VSTHostWrapper*>(wrapper);
    return nullptr;
}

VSTHostWrapper* CVstPlugInInventory::MapEffectID(long id) const
{
    CSmartLock guard(&mStore->lock);
    const auto& ids = mStore->idMap;
    auto at = std::lower_bound(ids.begin(), ids.end(), id,
                               [](const std::pair<long, void*>& e, long v) { return e.first < v; });
    return at != ids.end() && at->first == id ? static_cast<VSTHostWrapper*>(at->second) : nullptr;
}

void CVstPlugInInventory::RemoveEffect(void* wrapper)
{
    CSmartLock guard(&mStore->lock);
    auto& map = mStore->effectMap;
    map.erase(std::remove_if(map.begin(), map.end(), [wrapper](const auto& e) { return e.first == wrapper; }),
              map.end());
}

void CVstPlugInInventory::RemoveEffectID(void* wrapper)
{
    CSmartLock guard(&mStore->lock);
    auto& ids = mStore->idMap;
    ids.erase(std::remove_if(ids.begin(), ids.end(), [wrapper](const auto& e) { return e.second == wrapper; }),
              ids.end());
}

void CVstPlugInInventory::ClearAllPluginMappings()
{
    CSmartLock guard(&mStore->lock);
    mStore->idMap.clear();
    mStore->effectMap.clear();
}

// --- Start-up and paths -------------------------------------------------------------------

void CVstPlugInInventory::InitializePluginLists()
{
    if (!mStore->arraysLoaded)
    {
        LoadPluginDataArrays();
        mStore->arraysLoaded = true;
    }
    if (!mStore->initializedFromArrays)
        InitializeFromPluginDataArrays();
}

bool CVstPlugInInventory::HaveLoadedPluginArrays() const
{
    return mStore->arraysLoaded;
}

bool CVstPlugInInventory::HaveInitializedFromPluginArrays() const
{
    return mStore->initializedFromArrays;
}

bool CVstPlugInInventory::GetRegistryEffectsPath(char* out) const
{
    CRegKey root(HKEY_LOCAL_MACHINE);
    CRegKey* key = root.GetSubKey("SOFTWARE\\VST");
    if (key == nullptr)
        return false;
    bool found = false;
    if (const char* value = key->GetKeyString("VSTPluginsPath"); value && *value)
    {
        std::string path = value;
        if (path.back() != '\\' && path.back() != '/')
            path += '\\';
        CopyText(out, 260, path.c_str());
        found = true;
    }
    DeleteRegKey(&key);
    return found;
}

void CVstPlugInInventory::GetEffectsPath(char* out) const
{
    if (!GetRegistryEffectsPath(out))
        CopyText(out, 260, (pv::ExecutableFolder() + "/").c_str());
}

void CVstPlugInInventory::GetLocalEffectsPath(char* out) const
{
    if (mStore->localFolderSet)
        CopyText(out, 260, mStore->localFolder.c_str());
    else
        CopyText(out, 260, (pv::ExecutableFolder() + "/VST/").c_str());
}

void CVstPlugInInventory::SetLocalEffectsPath(const char* path)
{
    mStore->localFolder = path ? std::string(path).substr(0, 259) : std::string();
    mStore->localFolderSet = true;
}

void CVstPlugInInventory::SetExtraEffectsPath(const char* path)
{
    mStore->extraFolder = path ? std::string(path).substr(0, 259) : std::string();
}

void CVstPlugInInventory::SetIgnoreFolder(const std::string& folder)
{
    std::string f = folder;
    if (!f.empty() && f.back() != '/')
        f += '/';
    if (f != mStore->ignoreFolder)
    {
        mStore->ignoreFolder = f;
        mStore->exclusionLoaded = false; // the lists of the new folder are read on next use
        mStore->ignoreList.clear();
        mStore->nonPluginList.clear();
    }
}

const std::string& CVstPlugInInventory::GetIgnoreFolder() const
{
    return mStore->ignoreFolder;
}

namespace
{
// A folder as a prefix: it must end with a separator, so "…/VST" never
// matches "…/VST-old".
juce::String AsFolderPrefix(juce::String folder)
{
    if (folder.isNotEmpty() && !folder.endsWithChar('/') && !folder.endsWithChar('\\'))
        folder << '/';
    return folder;
}

bool StartsWithFolder(const juce::String& path, const juce::String& folder)
{
    return folder.isNotEmpty() && path.startsWithIgnoreCase(AsFolderPrefix(folder));
}

juce::File PluginFoldersFile()
{
    return juce::File(juce::String(pv::UserDataFolder())).getChildFile("pluginFolders.xml");
}
} // namespace

bool CVstPlugInInventory::IsAnOfficialEffectsPath(const juce::String& path)
{
    char folder[260] = {};
    if (mStore->localFolderSet && StartsWithFolder(path, FromNarrow(mStore->localFolder.c_str())))
        return true;
    if (EffectsFactory* factory = EffectsFactory::GetInstance())
    {
        factory->GetLocalEffectsPath(folder);
        if (StartsWithFolder(path, FromNarrow(folder)))
            return true;
        if (StartsWithFolder(path, FromNarrow(factory->GetExtraEffectsPath())))
            return true;
    }
    juce::StringArray folders;
    LoadVSTDirectories(folders);
    for (const auto& f : folders)
        if (StartsWithFolder(path, f))
            return true;
    return false;
}

juce::StringArray CVstPlugInInventory::DefaultVST2Folders()
{
    const juce::String home = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName();
    return {home + "/.vst/", home + "/.lxvst/", "/usr/lib/vst/", "/usr/lib/lxvst/", "/usr/local/lib/vst/",
            "/usr/local/lib/lxvst/"};
}

juce::StringArray CVstPlugInInventory::DefaultVST3Folders()
{
    const juce::String home = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName();
    return {home + "/.vst3/", "/usr/lib/vst3/", "/usr/local/lib/vst3/"};
}

void CVstPlugInInventory::LoadVSTDirectories(juce::StringArray& folders)
{
    const juce::File file = PluginFoldersFile();
    if (auto xml = juce::XmlDocument::parse(file))
    {
        for (auto* child : xml->getChildIterator())
        {
            const juce::String path = child->getStringAttribute("path");
            if (path.isNotEmpty() && !folders.contains(path, true))
                folders.add(path);
        }
        return;
    }
    // The older registry store, read once and moved into the file.
    CRegKey root(HKEY_CURRENT_USER);
    CRegKey* key = root.GetSubKey("SOFTWARE\\Orvendale\\VST");
    if (key == nullptr)
        return;
    bool added = false;
    if (key->GetKeyData("NumVSTFolders", nullptr) != nullptr)
    {
        const DWORD count = key->GetKeyNum("NumVSTFolders");
        for (DWORD i = 0; i < count && i < 4096; ++i)
        {
            const std::string name = "VSTFolder" + std::to_string(i);
            const char* value = key->GetKeyString(name.c_str());
            if (value == nullptr)
                continue;
            const juce::String folder = FromNarrow(value);
            if (folder.isNotEmpty() && !folders.contains(folder, true))
            {
                folders.add(folder);
                added = true;
            }
        }
    }
    DeleteRegKey(&key);
    if (added)
        SaveVSTDirectories(folders);
}

void CVstPlugInInventory::LoadVSTDirectories(CStringList& folders)
{
    juce::StringArray list;
    LoadVSTDirectories(list);
    for (const auto& f : list)
    {
        char text[520];
        CopyText(text, sizeof(text), f);
        folders.PushBackList(text);
    }
}

void CVstPlugInInventory::SaveVSTDirectories(const juce::StringArray& folders)
{
    juce::ValueTree tree("pluginFolders");
    tree.setProperty("vst-folders", folders.size(), nullptr);
    for (int i = 0; i < folders.size(); ++i)
    {
        if (folders[i].isEmpty())
            continue;
        juce::ValueTree child("path-" + juce::String(i + 1));
        child.setProperty("path", folders[i], nullptr);
        tree.appendChild(child, nullptr);
    }
    if (auto xml = tree.createXml())
    {
        const juce::File file = PluginFoldersFile();
        presetfiles::WriteAtomically(file, [&](juce::OutputStream& out) {
            xml->writeTo(out);
            return true;
        });
    }
}

juce::AudioPluginFormatManager* CVstPlugInInventory::GetVST3FormatManager()
{
    if (!mStore->formatManager)
    {
        mStore->formatManager = std::make_unique<juce::AudioPluginFormatManager>();
        mStore->formatManager->addDefaultFormats();
    }
    return mStore->formatManager.get();
}

const char* CVstPlugInInventory::stristr(const char* text, const char* pattern)
{
    if (text == nullptr || pattern == nullptr || *pattern == 0)
        return text;
    std::string t(text), p(pattern);
    for (auto& c : t)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& c : p)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = t.find(p);
    return at == std::string::npos ? nullptr : text + at;
}

void CVstPlugInInventory::SetPluginLoadingCallback(PluginLoadingCallback callback)
{
    mStore->loadingCallback = callback;
}

void CVstPlugInInventory::SetPluginHostProcesses(PluginHostProcesses* hosts)
{
    mStore->hosts = hosts;
}

PluginHostProcesses* CVstPlugInInventory::GetPluginHostProcesses() const
{
    return mStore->hosts;
}

const std::vector<TVstPlugInEntry>& CVstPlugInInventory::GetPluginGUIDTable() const
{
    return mStore->guidTable;
}

void CVstPlugInInventory::SetPluginCustomComModels(const std::vector<TPluginComModel>& models)
{
    mStore->comModels = models;
}

std::vector<TPluginComModel> CVstPlugInInventory::GetPluginCustomComModels() const
{
    return mStore->comModels;
}

int CVstPlugInInventory::NumPluginsScanned() const
{
    return mStore->scanned;
}

void CVstPlugInInventory::EraseFirstTableEntry(GUID guid)
{
    auto& table = mStore->guidTable;
    auto it = std::find_if(table.begin(), table.end(), [&](const TVstPlugInEntry& e) { return e.guid == guid; });
    if (it != table.end())
        table.erase(it);
}
