// The four record arrays of the inventory and their XML data files.
#include "tonehub/plugins/CVstPlugInInventory.h"

#include "InventoryStore.h"
#include "../effects/PresetFileHelpers.h"
#include "fileutil/CRegKey.h"
#include "fileutil/Log.h"
#include "tonehub/effects/EffectDescription.h"

#include <algorithm>

using namespace pluginhost;

namespace
{
constexpr const char* kVST2File = "vst2PluginData.xml";
constexpr const char* kVST2ShellFile = "vst2ShellPluginData.xml";
constexpr const char* kVST3File = "vst3PluginData.xml";
constexpr const char* kVST3ShellFile = "vst3ShellPluginData.xml";

juce::Time TimeFromMs(juce::int64 ms)
{
    return juce::Time(ms);
}

int ReadType(const juce::ValueTree& tree)
{
    if (!tree.hasProperty("type"))
        return kRecordUnknown;
    const int type = static_cast<int>(tree.getProperty("type"));
    return type >= 0 && type <= 4 ? type : kRecordUnknown;
}

juce::Uuid ReadUuid(const juce::ValueTree& tree)
{
    if (!tree.hasProperty("guid"))
        return juce::Uuid::null();
    return ParseUuid(tree.getProperty("guid").toString());
}

// Keys of the arrays.
int CompareDll(const juce::String& a, const juce::String& b)
{
    return a.compareIgnoreCase(b);
}

template <typename Record>
int CompareGuid(const Record& a, const Record& b)
{
    return a.guid < b.guid ? -1 : (b.guid < a.guid ? 1 : 0);
}

template <typename Record>
int FindByDll(const juce::Array<Record>& array, const juce::String& dll)
{
    int lo = 0, hi = array.size();
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        const int c = CompareDll(array.getReference(mid).dll, dll);
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

template <typename Record>
int FindByGuid(const juce::Array<Record>& array, const juce::Uuid& guid)
{
    int lo = 0, hi = array.size();
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        const juce::Uuid& g = array.getReference(mid).guid;
        if (g == guid)
            return mid;
        if (g < guid)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

// Sorted insertion after every record whose key is less than or equal.
template <typename Record>
void InsertByDll(juce::Array<Record>& array, const Record& record)
{
    int at = 0;
    while (at < array.size() && CompareDll(array.getReference(at).dll, record.dll) <= 0)
        ++at;
    array.insert(at, record);
}

template <typename Record>
void InsertByGuid(juce::Array<Record>& array, const Record& record)
{
    int at = 0;
    while (at < array.size() && !(record.guid < array.getReference(at).guid))
        ++at;
    array.insert(at, record);
}

template <typename Record>
void AddByDll(juce::Array<Record>& array, const Record& record)
{
    const int found = FindByDll(array, record.dll);
    if (found >= 0)
        array.remove(found);
    InsertByDll(array, record);
}

template <typename Record>
void AddByGuid(juce::Array<Record>& array, const Record& record)
{
    const int found = FindByGuid(array, record.guid);
    if (found >= 0)
        array.remove(found);
    InsertByGuid(array, record);
}

juce::String ChildName(int index, const juce::Uuid& guid)
{
    return "VST-" + juce::String(index) + "-" + guid.toDashedString();
}

template <typename Record>
bool WriteArray(const juce::Array<Record>& array, const char* root, const juce::File& file)
{
    juce::ValueTree tree{juce::Identifier(root)};
    for (int i = 0; i < array.size(); ++i)
    {
        juce::ValueTree child{juce::Identifier(ChildName(i, array.getReference(i).guid))};
        array.getReference(i).WriteToValueTree(child);
        tree.appendChild(child, nullptr);
    }
    auto xml = tree.createXml();
    if (!xml)
        return false;
    // Written in full beside the data file first; the old file becomes the
    // ".bak" only once the new one is complete.
    const juce::File fresh(file.getFullPathName() + ".new");
    const juce::File backup(file.getFullPathName() + ".bak");
    fresh.deleteFile();
    {
        juce::FileOutputStream out(fresh);
        if (!out.openedOk())
            return false;
        xml->writeTo(out);
        out.flush();
        if (out.getStatus().failed())
        {
            fresh.deleteFile();
            return false;
        }
    }
    if (file.existsAsFile() && !file.moveFileTo(backup))
        return false;
    if (!fresh.moveFileTo(file))
        return false; // the ".bak" stays and is restored by the next load
    backup.deleteFile();
    return true;
}

std::unique_ptr<juce::XmlElement> ReadDataFile(const juce::File& file)
{
    const juce::File backup(file.getFullPathName() + ".bak");
    if (!file.existsAsFile() && backup.existsAsFile())
        backup.copyFileTo(file);
    if (!file.existsAsFile())
        return nullptr;
    auto xml = juce::XmlDocument::parse(file);
    if (!xml && backup.existsAsFile())
    {
        // A damaged file (a write cut short) falls back to the backup copy.
        Log("Plug-in data file damaged; reading its backup copy.");
        xml = juce::XmlDocument::parse(backup);
    }
    return xml;
}
} // namespace

// --- Records ------------------------------------------------------------------------------

void VstRegistryData2::SetFromDescription(const EffectDescription* d)
{
    if (d == nullptr)
        return;
    guid = presetfiles::UuidFromGUID(d->guid);
    category = d->pluginCategory;
    numInputs = d->inputs;
    numOutputs = d->outputs;
    version = d->majorVersion;
    if (d->versionNumber != 0)
        bits = d->versionNumber;
    if (d->description[0])
        description = FromNarrow(d->description);
    if (d->manufacturer[0])
        manufacturer = FromNarrow(d->manufacturer);
    if (d->name[0])
        name = FromNarrow(d->name);
    if (d->text2[0])
        fileVersion = FromNarrow(d->text2);
}

void VstRegistryData2::ReadFromValueTree(const juce::ValueTree& t)
{
    name = t.getProperty("name", name).toString();
    description = t.getProperty("description", description).toString();
    manufacturer = t.getProperty("manufacturer", manufacturer).toString();
    dll = t.getProperty("dll", dll).toString();
    type = ReadType(t);
    guid = ReadUuid(t);
    filesize = static_cast<juce::int64>(t.getProperty("filesize", filesize));
    bits = static_cast<int>(t.getProperty("bits", bits));
    category = static_cast<int>(t.getProperty("category", category));
    numInputs = static_cast<int>(t.getProperty("numInputs", numInputs));
    numOutputs = static_cast<int>(t.getProperty("numOutputs", numOutputs));
    version = static_cast<int>(t.getProperty("version", version));
    fileVersion = t.getProperty("fileVersion", fileVersion).toString();
    if (t.hasProperty("dateAdded"))
        dateAdded = juce::Time::fromISO8601(t.getProperty("dateAdded").toString());
    if (t.hasProperty("lastModTimeMs"))
        lastModTime = TimeFromMs(static_cast<juce::int64>(t.getProperty("lastModTimeMs")));
    else if (t.hasProperty("lastModTime"))
        lastModTime = juce::Time::fromISO8601(t.getProperty("lastModTime").toString());
}

void VstRegistryData2::WriteToValueTree(juce::ValueTree& t) const
{
    t.setProperty("name", name, nullptr);
    t.setProperty("description", description, nullptr);
    t.setProperty("manufacturer", manufacturer, nullptr);
    t.setProperty("dll", dll, nullptr);
    t.setProperty("type", type, nullptr);
    t.setProperty("guid", guid.toDashedString(), nullptr);
    t.setProperty("filesize", filesize, nullptr);
    t.setProperty("bits", bits, nullptr);
    t.setProperty("category", category, nullptr);
    if (numInputs >= 0)
        t.setProperty("numInputs", numInputs, nullptr);
    if (numOutputs >= 0)
        t.setProperty("numOutputs", numOutputs, nullptr);
    t.setProperty("version", version, nullptr);
    t.setProperty("fileVersion", fileVersion, nullptr);
    t.setProperty("dateAdded", dateAdded.toISO8601(true), nullptr);
    if (lastModTime.toMilliseconds() != 0)
    {
        t.setProperty("lastModTime", lastModTime.toISO8601(true), nullptr);
        t.setProperty("lastModTimeMs", lastModTime.toMilliseconds(), nullptr);
    }
}

void Vst3RegistryDataV2::ReadFromValueTree(const juce::ValueTree& t)
{
    name = t.getProperty("name", name).toString();
    description = t.getProperty("description", description).toString();
    manufacturer = t.getProperty("manufacturer", manufacturer).toString();
    category = t.getProperty("category", category).toString();
    dll = t.getProperty("dll", dll).toString();
    pluginVersion = t.getProperty("pluginVersion", pluginVersion).toString();
    fileVersion = t.getProperty("fileVersion", fileVersion).toString();
    type = ReadType(t);
    guid = ReadUuid(t);
    filesize = static_cast<juce::int64>(t.getProperty("filesize", filesize));
    bits = static_cast<int>(t.getProperty("bits", bits));
    numInputs = static_cast<int>(t.getProperty("numInputs", numInputs));
    numOutputs = static_cast<int>(t.getProperty("numOutputs", numOutputs));
    version = static_cast<float>(static_cast<double>(t.getProperty("version", version)));
    if (t.hasProperty("dateAdded"))
        dateAdded = juce::Time::fromISO8601(t.getProperty("dateAdded").toString());
    if (t.hasProperty("lastModDateMs"))
        lastModDate = TimeFromMs(static_cast<juce::int64>(t.getProperty("lastModDateMs")));
    else if (t.hasProperty("lastModDate"))
        lastModDate = juce::Time::fromISO8601(t.getProperty("lastModDate").toString());
}

void Vst3RegistryDataV2::WriteToValueTree(juce::ValueTree& t) const
{
    t.setProperty("name", name, nullptr);
    t.setProperty("description", description, nullptr);
    t.setProperty("manufacturer", manufacturer, nullptr);
    t.setProperty("category", category, nullptr);
    t.setProperty("dll", dll, nullptr);
    t.setProperty("pluginVersion", pluginVersion, nullptr);
    t.setProperty("fileVersion", fileVersion, nullptr);
    t.setProperty("type", type, nullptr);
    t.setProperty("guid", guid.toDashedString(), nullptr);
    t.setProperty("filesize", filesize, nullptr);
    t.setProperty("bits", bits, nullptr);
    if (numInputs >= 0)
        t.setProperty("numInputs", numInputs, nullptr);
    if (numOutputs >= 0)
        t.setProperty("numOutputs", numOutputs, nullptr);
    t.setProperty("version", static_cast<double>(version), nullptr);
    t.setProperty("dateAdded", dateAdded.toISO8601(true), nullptr);
    if (lastModDate.toMilliseconds() != 0)
    {
        t.setProperty("lastModDate", lastModDate.toISO8601(true), nullptr);
        t.setProperty("lastModDateMs", lastModDate.toMilliseconds(), nullptr);
    }
}

// --- Adding and looking up ---------------------------------------------------------------

void CVstPlugInInventory::AddVST2PluginData(const VstRegistryData2& record, bool saveNow)
{
    AddByDll(mStore->vst2, record);
    mStore->vst2Dirty = true;
    if (saveNow)
        SaveDirtyInOrder();
}

void CVstPlugInInventory::AddVST2ShellPluginData(const VstRegistryData2& record)
{
    AddByGuid(mStore->vst2Shell, record);
    mStore->vst2ShellDirty = true;
    SaveDirtyInOrder();
}

void CVstPlugInInventory::AddVST3PluginData(const Vst3RegistryDataV2& record, bool saveNow)
{
    AddByDll(mStore->vst3, record);
    mStore->vst3Dirty = true;
    if (saveNow)
        SaveDirtyInOrder();
}

void CVstPlugInInventory::AddVST3ShellPluginData(const Vst3RegistryDataV2& record, bool saveNow)
{
    AddByGuid(mStore->vst3Shell, record);
    mStore->vst3ShellDirty = true;
    if (saveNow)
        SaveDirtyInOrder();
}

bool CVstPlugInInventory::GetVST2PluginData(VstRegistryData2& record, const char* path) const
{
    const int at = FindByDll(mStore->vst2, FromNarrow(path));
    if (at < 0)
        return false;
    record = mStore->vst2.getReference(at);
    return true;
}

bool CVstPlugInInventory::GetVST3PluginData(Vst3RegistryDataV2& record, const char* path) const
{
    const int at = FindByDll(mStore->vst3, FromNarrow(path));
    if (at < 0)
        return false;
    record = mStore->vst3.getReference(at);
    return true;
}

bool CVstPlugInInventory::GetVST2ShellPluginData(VstRegistryData2& record, const juce::Uuid& guid) const
{
    const int at = FindByGuid(mStore->vst2Shell, guid);
    if (at < 0)
        return false;
    record = mStore->vst2Shell.getReference(at);
    return true;
}

bool CVstPlugInInventory::GetVST3ShellPluginData(Vst3RegistryDataV2& record, const juce::Uuid& guid) const
{
    const int at = FindByGuid(mStore->vst3Shell, guid);
    if (at < 0)
        return false;
    record = mStore->vst3Shell.getReference(at);
    return true;
}

int CVstPlugInInventory::NumVST2Records() const { return mStore->vst2.size(); }
int CVstPlugInInventory::NumVST2ShellRecords() const { return mStore->vst2Shell.size(); }
int CVstPlugInInventory::NumVST3Records() const { return mStore->vst3.size(); }
int CVstPlugInInventory::NumVST3ShellRecords() const { return mStore->vst3Shell.size(); }

// --- Files ----------------------------------------------------------------------------------

juce::String CVstPlugInInventory::DataFilePath(const char* name) const
{
    return FromNarrow(mStore->ignoreFolder.c_str()) + name;
}

void CVstPlugInInventory::LoadPluginDataArrays()
{
    LoadVST2PluginDataArray();
    LoadVST2ShellPluginDataArray();
    LoadVST3PluginDataArray();
    LoadVST3ShellPluginDataArray();
    mStore->arraysLoaded = true;
}

namespace
{
// A plain array (keyed by "dll"): records without a file path, and records
// without identity unless recorded as not loadable, are dropped; the first of
// two records of one file is kept.
template <typename Record>
void LoadPlainArray(juce::Array<Record>& array, const juce::File& file)
{
    array.clearQuick();
    array.minimiseStorageOverheads();
    auto xml = ReadDataFile(file);
    if (!xml)
        return;
    const juce::ValueTree tree = juce::ValueTree::fromXml(*xml);
    for (const auto& child : tree)
    {
        Record r;
        r.ReadFromValueTree(child);
        if (r.dll.isEmpty() || (r.guid.isNull() && r.type != kRecordUnknown))
            continue;
        if (FindByDll(array, r.dll) >= 0)
            continue;
        InsertByDll(array, r);
    }
}
} // namespace

void CVstPlugInInventory::LoadVST2PluginDataArray()
{
    LoadPlainArray(mStore->vst2, juce::File(DataFilePath(kVST2File)));
}

void CVstPlugInInventory::LoadVST2ShellPluginDataArray()
{
    auto& array = mStore->vst2Shell;
    array.clearQuick();
    array.minimiseStorageOverheads();
    auto xml = ReadDataFile(juce::File(DataFilePath(kVST2ShellFile)));
    if (!xml)
        return;
    const juce::ValueTree tree = juce::ValueTree::fromXml(*xml);
    std::vector<VstRegistryData2> records;
    for (const auto& child : tree)
    {
        VstRegistryData2 r;
        r.ReadFromValueTree(child);
        records.push_back(r);
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const VstRegistryData2& a, const VstRegistryData2& b) { return a.guid < b.guid; });
    for (const auto& r : records)
        array.add(r);
}

void CVstPlugInInventory::LoadVST3PluginDataArray()
{
    LoadPlainArray(mStore->vst3, juce::File(DataFilePath(kVST3File)));
}

void CVstPlugInInventory::LoadVST3ShellPluginDataArray()
{
    auto& array = mStore->vst3Shell;
    array.clearQuick();
    array.minimiseStorageOverheads();
    auto xml = ReadDataFile(juce::File(DataFilePath(kVST3ShellFile)));
    if (!xml)
        return;
    const juce::ValueTree tree = juce::ValueTree::fromXml(*xml);
    for (const auto& child : tree)
    {
        Vst3RegistryDataV2 r;
        r.ReadFromValueTree(child);
        if (r.dll.isEmpty() || r.guid.isNull())
            continue;
        if (FindByGuid(array, r.guid) >= 0)
            continue;
        InsertByGuid(array, r);
    }
}

namespace
{
template <typename Record>
void SaveOne(const juce::Array<Record>& array, const char* root, const juce::String& path, bool& dirty)
{
    if (WriteArray(array, root, juce::File(path)))
        dirty = false;
    else
        LogFmtA("Could not write plug-in data file %s; it stays marked for saving.", path.toRawUTF8());
}
} // namespace

void CVstPlugInInventory::SaveVST2PluginDataArray()
{
    SaveOne(mStore->vst2, "vst2PluginData", DataFilePath(kVST2File), mStore->vst2Dirty);
}

void CVstPlugInInventory::SaveVST2ShellPluginDataArray()
{
    SaveOne(mStore->vst2Shell, "vst2ShellPluginData", DataFilePath(kVST2ShellFile), mStore->vst2ShellDirty);
}

void CVstPlugInInventory::SaveVST3PluginDataArray()
{
    SaveOne(mStore->vst3, "vst3PluginData", DataFilePath(kVST3File), mStore->vst3Dirty);
}

void CVstPlugInInventory::SaveVST3ShellPluginDataArray()
{
    SaveOne(mStore->vst3Shell, "vst3ShellPluginData", DataFilePath(kVST3ShellFile), mStore->vst3ShellDirty);
}

void CVstPlugInInventory::SaveDirtyInOrder()
{
    if (mStore->ignoreFolder.empty())
        return;
    if (mStore->vst2Dirty)
        SaveVST2PluginDataArray();
    if (mStore->vst2ShellDirty)
        SaveVST2ShellPluginDataArray();
    if (mStore->vst3Dirty)
        SaveVST3PluginDataArray();
    if (mStore->vst3ShellDirty)
        SaveVST3ShellPluginDataArray();
}

void CVstPlugInInventory::SaveDirtyPluginDataArrays()
{
    SaveDirtyInOrder();
}

void CVstPlugInInventory::ClearPluginDataArrays()
{
    for (auto* a : {&mStore->vst2, &mStore->vst2Shell})
    {
        a->clear();
        a->minimiseStorageOverheads();
    }
    for (auto* a : {&mStore->vst3, &mStore->vst3Shell})
    {
        a->clear();
        a->minimiseStorageOverheads();
    }
}

void CVstPlugInInventory::EraseVSTPluginDataFiles()
{
    for (const char* name : {kVST2File, kVST2ShellFile, kVST3File, kVST3ShellFile})
    {
        const juce::File file(DataFilePath(name));
        if (file.existsAsFile())
            file.deleteFile();
    }
}

void CVstPlugInInventory::EraseVSTEffectsRegistry()
{
    CRegKey root(HKEY_CURRENT_USER);
    for (const char* path : {"SOFTWARE\\Orvendale\\VST-v2", "SOFTWARE\\Orvendale\\VST3-v2"})
    {
        CRegKey* key = root.GetSubKey(path);
        if (key == nullptr)
            continue;
        std::vector<std::string> values;
        char name[1024];
        for (int i = 0; key->EnumerateValues(i, name, sizeof(name)); ++i)
            values.emplace_back(name);
        for (int i = static_cast<int>(values.size()) - 1; i >= 0; --i)
            if (values[static_cast<size_t>(i)].find('\\') != std::string::npos)
                key->DeleteRegValue(values[static_cast<size_t>(i)].c_str());
        key->DeleteSubKeys(nullptr); // every sub-key with its whole tree
        DeleteRegKey(&key);
    }
}
