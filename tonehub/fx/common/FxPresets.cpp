// Presets of the built-in effects: the first-generation store of records, the
// ".presetv2" files of the user preset folder and the list of their names.
#include "FxFrame.h"

#include "tonehub/effects/CEffectPresetPersistance.h"
#include "tonehub/effects/InstPresetManager.h"
#include "tonehub/effects/PluginPresetLocations.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace fxframe
{
namespace
{
bool NameLess(const PresetDescription& a, const PresetDescription& b)
{
    return std::strncmp(a.name, b.name, kNameBytes) < 0; // bytes compared unsigned
}

bool GUIDLess(const PresetDescription& a, const PresetDescription& b)
{
    return std::memcmp(&a.guid, &b.guid, sizeof(GUID)) < 0;
}

PresetDescription MakeDescription(const char* name, GUID guid)
{
    PresetDescription d{};
    if (name)
        std::memcpy(d.name, name, strnlen(name, kNameBytes - 1));
    d.guid = guid;
    return d;
}

// The records the store really holds: never more than its bytes allow.
struct V1Records
{
    unsigned char* data = nullptr;
    int count = 0;

    V1Records(CEffectPresetPersistance* store, int recordSize)
    {
        float version = 0.0f;
        int bytes = 0;
        if (store == nullptr || !store->ReadPresets(version, count, data, &bytes) || data == nullptr)
            count = 0;
        count = std::max(0, std::min(count, bytes / recordSize));
    }
    ~V1Records() { CEffectPresetPersistance::DeleteMemory(data); }
    V1Records(const V1Records&) = delete;
    V1Records& operator=(const V1Records&) = delete;
    const SettingsHeader* header(int i, int recordSize) const
    {
        return reinterpret_cast<const SettingsHeader*>(data + static_cast<size_t>(i) * recordSize);
    }
};

int CountControllers(const juce::ValueTree& root)
{
    const juce::ValueTree controllers = root.getChildWithName("controllers");
    int n = 0;
    for (int i = 0; i < controllers.getNumChildren(); ++i)
    {
        const juce::String type = controllers.getChild(i).getType().toString();
        n += type.startsWith("MIDIController:") || type.startsWith("AudioController:") ||
             type.startsWith("LFOController:");
    }
    return n;
}

juce::ValueTree ReadTree(const juce::File& file)
{
    if (!file.existsAsFile())
        return {};
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return {};
    return juce::ValueTree::readFromStream(in);
}
} // namespace

void CBuiltInEffect::SortPresetsByName(PresetDescription* list, int first, int last, bool stable)
{
    if (list == nullptr || first >= last)
        return;
    if (stable)
        std::stable_sort(list + first, list + last + 1, NameLess);
    else
        std::sort(list + first, list + last + 1, NameLess);
}

void CBuiltInEffect::SortPresetsByGUID(PresetDescription* list, int first, int last, bool stable)
{
    if (list == nullptr || first >= last)
        return;
    if (stable)
        std::stable_sort(list + first, list + last + 1, GUIDLess);
    else
        std::sort(list + first, list + last + 1, GUIDLess);
}

juce::String CBuiltInEffect::UserPresetFolder()
{
    return GetUserPresetDirectory(AnsiToString(mPresetStore->GetUserPresetDirectory()), mInfo.guid,
                                  AnsiToString(GetEffectName()));
}

juce::File CBuiltInEffect::V2PresetFile(GUID preset)
{
    const juce::String path = GetSourceFilePathForPluginPreset(preset, mInfo.guid,
                                                               AnsiToString(mPresetStore->GetUserPresetDirectory()));
    return path.isEmpty() ? juce::File() : juce::File(path);
}

// --- Lists ------------------------------------------------------------------------------------------

void CBuiltInEffect::LoadV1Presets()
{
    mFactoryPresets.clear();
    mFactoryPresets.push_back(MakeDescription("Default", kDefaultPresetGUID));
    V1Records records(mPresetStore, mInfo.recordSize);
    for (int i = 0; i < records.count; ++i)
    {
        const SettingsHeader* h = records.header(i, mInfo.recordSize);
        char name[kNameBytes] = {};
        std::memcpy(name, h->name, kNameBytes - 1);
        mFactoryPresets.push_back(MakeDescription(name, h->guid));
    }
}

namespace
{
// Adds the ".presetv2" files of the folder that the list does not know yet.
int ScanUserFolder(CBuiltInEffect& effect, juce::Array<PresetDescription>& list, int nameLimit)
{
    const juce::File folder(effect.UserPresetFolder());
    if (!folder.isDirectory())
        return 0;
    CBuiltInEffect::SortPresetsByGUID(list.getRawDataPointer(), 0, list.size() - 1, false);
    int added = 0;
    for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, true, "*.presetv2"))
    {
        const juce::String stem = file.getFileNameWithoutExtension();
        if (stem.length() <= 33)
            continue;
        const GUID guid = GetGUIDFromString(stem.getLastCharacters(32));
        if (IsNullGUID(guid))
            continue;
        bool known = false;
        for (const PresetDescription& d : list)
            known = known || d.guid == guid;
        if (known)
            continue;
        char name[256] = {};
        StringToAnsi(DeconvertValidFileName(stem.dropLastCharacters(33)).trim(), name, nameLimit + 1);
        if (name[0] == 0)
            continue;
        list.add(MakeDescription(name, guid));
        ++added;
    }
    return added;
}
} // namespace

void CBuiltInEffect::LoadV2Presets(bool scan)
{
    mUserPresets.clear();
    mUserListLoaded = true;
    const juce::String listPath = AnsiToString(mPresetStore->GetPresetsFilePath());
    if (listPath.isNotEmpty() && juce::File(listPath).existsAsFile())
        LoadPresetDescriptionsFromFile(mUserPresets, listPath);
    if (scan && ScanUserFolder(*this, mUserPresets, 127) > 0 && listPath.isNotEmpty())
        SavePresetDescriptionsToFile(mUserPresets, listPath);
    SortPresetsByName(mUserPresets.getRawDataPointer(), 0, mUserPresets.size() - 1, false);
}

void CBuiltInEffect::DoUserPresetsInitialLoad()
{
    mUserPresets.clear();
    mUserListLoaded = true;
    const juce::String listPath = AnsiToString(mPresetStore->GetPresetsFilePath());
    if (listPath.isNotEmpty() && juce::File(listPath).existsAsFile())
        LoadPresetDescriptionsFromFile(mUserPresets, listPath);
    else
    {
        V1Records records(mPresetStore, mInfo.recordSize);
        for (int i = 0; i < records.count; ++i)
        {
            const SettingsHeader* h = records.header(i, mInfo.recordSize);
            char name[kNameBytes] = {};
            std::memcpy(name, h->name, kNameBytes - 1);
            mUserPresets.add(MakeDescription(name, h->guid));
        }
    }
    ScanUserFolder(*this, mUserPresets, 127);
    SortPresetsByName(mUserPresets.getRawDataPointer(), 0, mUserPresets.size() - 1, false);
}

void CBuiltInEffect::PopulatePresets()
{
    LoadV1Presets();
    LoadV2Presets(!mUserListLoaded);
}

std::vector<PresetDescription>* CBuiltInEffect::GetPresetDescriptions()
{
    PopulatePresets();
    auto* list = new std::vector<PresetDescription>(mFactoryPresets);
    list->insert(list->end(), mUserPresets.begin(), mUserPresets.end());
    if (!list->empty())
        SortPresetsByName(list->data(), 0, static_cast<int>(list->size()) - 1, false);
    return list;
}

void CBuiltInEffect::DeletePresetDescriptions(std::vector<PresetDescription>* list)
{
    delete list;
}

PresetDescription* CBuiltInEffect::GetPresetList(int& count)
{
    count = 0;
    std::vector<PresetDescription>* list = GetPresetDescriptions();
    PresetDescription* array = nullptr;
    if (list && !list->empty())
    {
        array = new PresetDescription[list->size()];
        std::copy(list->begin(), list->end(), array);
        count = static_cast<int>(list->size());
    }
    DeletePresetDescriptions(list);
    return array;
}

void CBuiltInEffect::DeletePresetList(PresetDescription* list)
{
    delete[] list;
}

void CBuiltInEffect::AddPresetToPresetsPersistance(GUID guid, const char* name)
{
    if (name == nullptr || name[0] == 0)
        return;
    const juce::String listPath = AnsiToString(mPresetStore->GetPresetsFilePath());
    if (listPath.isEmpty())
        return;
    if (!mUserListLoaded)
        DoUserPresetsInitialLoad();
    for (int i = mUserPresets.size(); --i >= 0;)
    {
        const PresetDescription old = mUserPresets[i];
        if (strncasecmp(old.name, name, kNameBytes) != 0)
            continue;
        mUserPresets.remove(i);
        // The replaced preset's file goes too, or a later scan would list it again.
        if (!(old.guid == guid))
        {
            const juce::File file = V2PresetFile(old.guid);
            if (file.existsAsFile())
                file.deleteFile();
        }
    }
    mUserPresets.add(MakeDescription(name, guid));
    SortPresetsByName(mUserPresets.getRawDataPointer(), 0, mUserPresets.size() - 1, false);
    SavePresetDescriptionsToFile(mUserPresets, listPath);
}

// --- Load, save, delete ------------------------------------------------------------------------

bool CBuiltInEffect::LoadVersion1Preset(GUID preset)
{
    V1Records records(mPresetStore, mInfo.recordSize);
    for (int i = 0; i < records.count; ++i)
        if (records.header(i, mInfo.recordSize)->guid == preset)
            return RestoreSettings(records.data + static_cast<size_t>(i) * mInfo.recordSize, mInfo.recordSize);
    return false;
}

bool CBuiltInEffect::LoadVersion2Preset(GUID preset)
{
    const juce::File file = V2PresetFile(preset);
    if (file == juce::File())
        return false;
    const juce::ValueTree root = ReadTree(file);
    const juce::ValueTree settings = root.getChildWithName(mInfo.settingsChild);
    if (!root.isValid() || !settings.isValid() || !RestoreSettingsV2(settings))
        return false;
    juce::ValueTree controllers = root.getChildWithName("controllers");
    if (controllers.isValid() && mLoadControllers)
    {
        using LoadControllers = void (*)(CAudioEffect*, CPCMTrack*, juce::ValueTree*);
        reinterpret_cast<LoadControllers>(mLoadControllers)(this, GetPCMTrack(), &controllers);
    }
    return true;
}

bool CBuiltInEffect::LoadPreset(GUID preset)
{
    if (preset == kDefaultPresetGUID)
        return false;
    if (LoadVersion1Preset(preset))
        return true;
    return LoadVersion2Preset(preset);
}

GUID CBuiltInEffect::SavePresetV2(const char* name, const juce::ValueTree* controllers)
{
    if (name == nullptr || name[0] == 0)
        return GUID{};
    const GUID guid = GUIDFromUuid(juce::Uuid());
    const juce::File folder(UserPresetFolder());
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
        return GUID{};
    const juce::String escaped = ConvertToValidFileName(AnsiToString(name).trim());
    juce::String fileName = escaped.isEmpty() ? juce::String() : escaped + "_";
    fileName += GetStringFromGUID(guid) + ".presetv2";
    const juce::File file = folder.getChildFile(fileName);
    // The escaped name is one plain component: nothing may land outside the folder.
    if (file.getParentDirectory() != folder)
        return GUID{};

    juce::ValueTree root("preset");
    root.setProperty("presetName", AnsiToString(name), nullptr);
    juce::ValueTree settings(mInfo.settingsChild);
    if (!SaveSettings(settings, name, guid))
        return GUID{};
    root.appendChild(settings, nullptr);
    if (controllers && controllers->isValid())
        root.appendChild(controllers->createCopy(), nullptr);

    juce::TemporaryFile temp(file);
    {
        juce::FileOutputStream out(temp.getFile(), 16384);
        if (!out.openedOk())
            return GUID{};
        root.writeToStream(out);
        out.flush();
        if (out.getStatus().failed())
            return GUID{};
    }
    if (!temp.overwriteTargetFileWithTemporary())
        return GUID{};
    // Written first, listed after.
    AddPresetToPresetsPersistance(guid, name);
    return guid;
}

GUID CBuiltInEffect::SavePreset(const char* name)
{
    return SavePresetV2(name, nullptr);
}

GUID CBuiltInEffect::SavePresetWithControllers(const char* name, void* controllers)
{
    return SavePresetV2(name, static_cast<const juce::ValueTree*>(controllers));
}

GUID CBuiltInEffect::SavePresetV1(const char* name)
{
    const GUID guid = GUIDFromUuid(juce::Uuid());
    int size = 0;
    auto* current = static_cast<std::uint8_t*>(RetrieveCurrentSettings(size));
    auto* header = reinterpret_cast<SettingsHeader*>(current);
    header->guid = guid;
    std::memset(header->name, 0, kNameBytes);
    if (name)
        std::memcpy(header->name, name, strnlen(name, kNameBytes - 1));
    V1Records records(mPresetStore, mInfo.recordSize);
    std::vector<std::uint8_t> all(static_cast<size_t>(records.count + 1) * mInfo.recordSize);
    if (records.count > 0)
        std::memcpy(all.data(), records.data, static_cast<size_t>(records.count) * mInfo.recordSize);
    std::memcpy(all.data() + static_cast<size_t>(records.count) * mInfo.recordSize, current, mInfo.recordSize);
    if (!mPresetStore->PersistPresets(all.data(), mInfo.recordSize, records.count + 1))
        return GUID{};
    return guid;
}

bool CBuiltInEffect::IsV1Preset(GUID preset)
{
    V1Records records(mPresetStore, mInfo.recordSize);
    for (int i = 0; i < records.count; ++i)
        if (records.header(i, mInfo.recordSize)->guid == preset)
            return true;
    return false;
}

bool CBuiltInEffect::DeleteV1Preset(GUID preset)
{
    V1Records records(mPresetStore, mInfo.recordSize);
    std::vector<std::uint8_t> kept;
    bool found = false;
    for (int i = 0; i < records.count; ++i)
    {
        const std::uint8_t* record = records.data + static_cast<size_t>(i) * mInfo.recordSize;
        if (!found && records.header(i, mInfo.recordSize)->guid == preset)
            found = true;
        else
            kept.insert(kept.end(), record, record + mInfo.recordSize);
    }
    if (!found)
        return false;
    return mPresetStore->PersistPresets(kept.empty() ? nullptr : kept.data(), mInfo.recordSize,
                                        static_cast<int>(kept.size() / static_cast<size_t>(mInfo.recordSize)));
}

bool CBuiltInEffect::DeleteV2Preset(GUID preset)
{
    bool removed = false;
    const juce::File file = V2PresetFile(preset);
    if (file.existsAsFile())
        removed = file.deleteFile();
    if (!mUserListLoaded)
        LoadV2Presets(false);
    for (int i = mUserPresets.size(); --i >= 0;)
        if (mUserPresets[i].guid == preset)
        {
            mUserPresets.remove(i);
            removed = true;
            const juce::String listPath = AnsiToString(mPresetStore->GetPresetsFilePath());
            if (listPath.isNotEmpty())
                SavePresetDescriptionsToFile(mUserPresets, listPath);
            break;
        }
    return removed;
}

bool CBuiltInEffect::DeletePreset(GUID preset)
{
    if (DeleteV1Preset(preset))
        return true;
    return DeleteV2Preset(preset);
}

int CBuiltInEffect::GetNumControllersInPreset(GUID preset)
{
    const juce::File file = V2PresetFile(preset);
    if (file == juce::File())
        return 0;
    return CountControllers(ReadTree(file));
}
} // namespace fxframe
