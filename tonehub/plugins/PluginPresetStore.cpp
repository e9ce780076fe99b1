#include "PluginPresetStore.h"

#include "InventoryStore.h"
#include "../effects/PresetFileHelpers.h"
#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/effects/CEffectPresetPersistance.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/effects/InstPresetManager.h"
#include "tonehub/effects/PluginPresetLocations.h"

#include <algorithm>
#include <cstring>

using namespace pluginhost;

GUID NewPresetGUID()
{
    return presetfiles::GUIDFromUuid(juce::Uuid());
}

PluginPresetStore::PluginPresetStore(CAudioEffect& effect, CEffectPresetPersistance& persistance,
                                     juce::String dataPrefix)
    : mEffect(effect), mPersistance(persistance), mDataPrefix(std::move(dataPrefix))
{
}

std::vector<PresetDescription>& PluginPresetStore::UserPresets()
{
    if (!mLoaded)
        DoUserPresetsInitialLoad();
    return mUserPresets;
}

juce::String PluginPresetStore::UserFolder() const
{
    juce::String folder = FromNarrow(mPersistance.GetUserPresetDirectory());
    if (folder.isNotEmpty() && !folder.endsWithChar('/'))
        folder << '/';
    return folder;
}

juce::String PluginPresetStore::PluginFolder() const
{
    return GetUserPresetDirectory(UserFolder(), mEffect.GetEffectGUID(), FromNarrow(mEffect.GetEffectName()));
}

juce::String PluginPresetStore::DataPropertyName() const
{
    return mDataPrefix + presetfiles::UuidFromGUID(mEffect.GetEffectGUID()).toDashedString();
}

void PluginPresetStore::SortByName()
{
    std::stable_sort(mUserPresets.begin(), mUserPresets.end(), [](const PresetDescription& a, const PresetDescription& b) {
        return std::strncmp(a.name, b.name, sizeof(a.name)) < 0;
    });
}

void PluginPresetStore::DoUserPresetsInitialLoad()
{
    mLoaded = true;
    mUserPresets.clear();
    juce::Array<PresetDescription> loaded;
    const juce::String listFile = FromNarrow(mPersistance.GetPresetsFilePath());
    if (listFile.isNotEmpty() && juce::File(listFile).existsAsFile() && LoadPresetDescriptionsFromFile(loaded, listFile))
        mUserPresets.assign(loaded.begin(), loaded.end());
    else
        mUserPresets = ReadV1List();
    for (auto& p : mUserPresets)
        p.name[sizeof(p.name) - 1] = 0;
    std::sort(mUserPresets.begin(), mUserPresets.end(), [](const PresetDescription& a, const PresetDescription& b) {
        return std::memcmp(&a.guid, &b.guid, 16) < 0;
    });
    juce::Array<juce::File> files;
    juce::File(PluginFolder()).findChildFiles(files, juce::File::findFiles, true, "*.presetv2");
    std::vector<PresetDescription> found;
    for (const auto& file : files)
    {
        const juce::String stem = file.getFileNameWithoutExtension();
        if (stem.length() < 32)
            continue;
        const GUID guid = GetGUIDFromString(stem.getLastCharacters(32));
        const bool known = std::binary_search(
            mUserPresets.begin(), mUserPresets.end(), PresetDescription{{}, guid},
            [](const PresetDescription& a, const PresetDescription& b) { return std::memcmp(&a.guid, &b.guid, 16) < 0; });
        if (known || guid == GUID{})
            continue;
        juce::String name = stem.dropLastCharacters(32);
        if (name.endsWithChar('_'))
            name = name.dropLastCharacters(1);
        name = DeconvertValidFileName(name).trim().substring(0, 127);
        found.push_back({{}, guid});
        CopyText(found.back().name, sizeof(found.back().name), name);
    }
    for (const auto& p : found)
        AddPresetToPresetsPersistance(p.guid, p.name);
    SortByName();
}

void PluginPresetStore::AddPresetToPresetsPersistance(GUID preset, const char* name)
{
    const juce::String listFile = FromNarrow(mPersistance.GetPresetsFilePath());
    if (name == nullptr || *name == 0 || listFile.isEmpty())
        return;
    if (!mLoaded)
        DoUserPresetsInitialLoad();
    const juce::String n = FromNarrow(name);
    mUserPresets.erase(std::remove_if(mUserPresets.begin(), mUserPresets.end(),
                                      [&](const PresetDescription& p) { return FromNarrow(p.name).equalsIgnoreCase(n); }),
                       mUserPresets.end());
    PresetDescription record{};
    CopyText(record.name, sizeof(record.name), name);
    record.guid = preset;
    mUserPresets.push_back(record);
    SortByName();
    juce::Array<PresetDescription> list;
    for (const auto& p : mUserPresets)
        list.add(p);
    SavePresetDescriptionsToFile(list, listFile);
}

// --- V1 ------------------------------------------------------------------------------------------

namespace
{
juce::String V1FileName(GUID preset)
{
    return GetStringFromGUID(preset) + ".preset";
}
} // namespace

bool PluginPresetStore::ReadV1(GUID preset, std::vector<unsigned char>& bytes) const
{
    juce::File file(UserFolder() + V1FileName(preset));
    if (!file.existsAsFile())
    {
        const char* old = mPersistance.GetPalaveen6Directory();
        if (old == nullptr || *old == 0)
            return false;
        juce::String folder = FromNarrow(old);
        if (!folder.endsWithChar('/'))
            folder << '/';
        file = juce::File(folder + "FX/" + V1FileName(preset));
        if (!file.existsAsFile())
            return false;
    }
    juce::MemoryBlock block;
    if (!file.loadFileAsData(block) || block.getSize() == 0)
        return false;
    bytes.assign(static_cast<const unsigned char*>(block.getData()),
                 static_cast<const unsigned char*>(block.getData()) + block.getSize());
    return true;
}

bool PluginPresetStore::WriteV1(GUID preset, const void* blob, int size) const
{
    if (blob == nullptr || size <= 0)
        return false;
    const juce::File file(UserFolder() + V1FileName(preset));
    file.getParentDirectory().createDirectory();
    return presetfiles::WriteAtomically(file, [&](juce::OutputStream& out) { return out.write(blob, static_cast<size_t>(size)); });
}

std::vector<PresetDescription> PluginPresetStore::ReadV1List() const
{
    std::vector<PresetDescription> list;
    float version = 0.0f;
    int count = 0;
    unsigned char* data = nullptr;
    int bytes = 0;
    if (mPersistance.ReadPresets(version, count, data, &bytes) && data)
    {
        const int n = std::min(count, bytes / static_cast<int>(sizeof(PresetDescription)));
        for (int i = 0; i < n; ++i)
        {
            PresetDescription p{};
            std::memcpy(&p, data + i * static_cast<int>(sizeof(PresetDescription)), sizeof(p));
            p.name[sizeof(p.name) - 1] = 0;
            list.push_back(p);
        }
    }
    CEffectPresetPersistance::DeleteMemory(data);
    return list;
}

bool PluginPresetStore::WriteV1List(const std::vector<PresetDescription>& list) const
{
    return mPersistance.PersistPresets(const_cast<PresetDescription*>(list.data()), sizeof(PresetDescription),
                                       static_cast<int>(list.size()));
}

bool PluginPresetStore::IsV1Preset(GUID preset) const
{
    for (const auto& p : ReadV1List())
        if (p.guid == preset)
            return true;
    return false;
}

bool PluginPresetStore::AppendToV1List(GUID preset, const char* name)
{
    auto list = ReadV1List();
    PresetDescription p{};
    CopyText(p.name, sizeof(p.name), name ? name : "");
    p.guid = preset;
    list.push_back(p);
    return WriteV1List(list);
}

bool PluginPresetStore::DeleteV1Preset(GUID preset)
{
    auto list = ReadV1List();
    auto it = std::find_if(list.begin(), list.end(), [&](const PresetDescription& p) { return p.guid == preset; });
    if (it == list.end())
        return false;
    juce::File(UserFolder() + V1FileName(preset)).deleteFile();
    list.erase(it);
    WriteV1List(list);
    return true;
}

// --- V2 ---------------------------------------------------------------------------------------------

bool PluginPresetStore::WriteV2(GUID preset, const char* name, const void* blob, int size, void* controllers)
{
    if (blob == nullptr || size <= 0)
        return false;
    const juce::File folder(PluginFolder());
    if (!folder.isDirectory() && !folder.createDirectory())
        return false;
    juce::String valid = name ? ConvertToValidFileName(FromNarrow(name)).trim() : juce::String();
    const juce::String fileName = (valid.isNotEmpty() ? valid + "_" : juce::String()) + GetStringFromGUID(preset) + ".presetv2";
    juce::ValueTree tree("preset");
    if (name && *name)
        tree.setProperty("presetName", FromNarrow(name), nullptr);
    tree.setProperty(juce::Identifier(DataPropertyName()), juce::var(juce::MemoryBlock(blob, static_cast<size_t>(size))), nullptr);
    if (controllers)
        tree.appendChild(static_cast<juce::ValueTree*>(controllers)->createCopy(), nullptr);
    // Written to a temporary file first; the old preset file is replaced only
    // when the new one is complete.
    return presetfiles::WriteAtomically(folder.getChildFile(fileName), [&](juce::OutputStream& out) {
        tree.writeToStream(out);
        return true;
    });
}

bool PluginPresetStore::ReadV2(GUID preset, juce::MemoryBlock& blob, juce::ValueTree& controllers) const
{
    const juce::String path =
        GetSourceFilePathForPluginPreset(preset, mEffect.GetEffectGUID(), UserFolder());
    if (path.isEmpty() || !juce::File(path).existsAsFile())
        return false;
    juce::FileInputStream in{juce::File(path)};
    if (!in.openedOk())
        return false;
    const juce::ValueTree tree = juce::ValueTree::readFromStream(in);
    if (!tree.isValid())
        return false;
    const juce::var data = tree.getProperty(juce::Identifier(DataPropertyName()));
    const juce::MemoryBlock* bytes = data.getBinaryData();
    if (bytes == nullptr || bytes->getSize() == 0)
        return false;
    blob = *bytes;
    controllers = tree.getChildWithName("controllers");
    return true;
}

bool PluginPresetStore::DeleteV2Preset(GUID preset)
{
    const juce::String path = GetSourceFilePathForPluginPreset(preset, mEffect.GetEffectGUID(), UserFolder());
    if (path.isNotEmpty())
        juce::File(path).deleteFile();
    if (!mLoaded)
        DoUserPresetsInitialLoad();
    bool removed = false;
    for (auto it = mUserPresets.end(); it != mUserPresets.begin();)
    {
        --it;
        if (it->guid == preset)
        {
            mUserPresets.erase(it);
            removed = true;
            break;
        }
    }
    const juce::String listFile = FromNarrow(mPersistance.GetPresetsFilePath());
    if (removed && listFile.isNotEmpty())
    {
        juce::Array<PresetDescription> list;
        for (const auto& p : mUserPresets)
            list.add(p);
        SavePresetDescriptionsToFile(list, listFile);
    }
    return removed; // true only when a preset was removed
}

int PluginPresetStore::GetNumControllersInPreset(GUID preset, bool requireV2Suffix) const
{
    const juce::String path = GetSourceFilePathForPluginPreset(preset, mEffect.GetEffectGUID(), UserFolder());
    if (path.isEmpty() || (requireV2Suffix && !path.endsWithIgnoreCase("presetv2")))
        return 0;
    juce::FileInputStream in{juce::File(path)};
    if (!in.openedOk())
        return 0;
    const juce::ValueTree tree = juce::ValueTree::readFromStream(in);
    if (!tree.isValid())
        return 0;
    int count = 0;
    for (const auto& child : tree.getChildWithName("controllers"))
    {
        const juce::String type = child.getType().toString();
        if (type.startsWith("MIDIController:") || type.startsWith("AudioController:") || type.startsWith("LFOController:"))
            ++count;
    }
    return count;
}
