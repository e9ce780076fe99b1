// Turning the stored records into the effects factory's lists at start-up,
// with the rules that decide between two files of one plug-in.
#include "tonehub/plugins/CVstPlugInInventory.h"

#include "InventoryStore.h"
#include "../effects/PresetFileHelpers.h"
#include "fileutil/Log.h"
#include "tonehub/effects/EffectDescription.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMMixer.h"

#include <cstring>

using namespace pluginhost;

namespace
{
EffectDescription* FirstWithGuid(CMyArrayList* list, const GUID& guid, int* index)
{
    for (int i = 0; i < list->NumNodes(); ++i)
    {
        auto* d = static_cast<EffectDescription*>(list->Index(i));
        if (d && d->guid == guid)
        {
            *index = i;
            return d;
        }
    }
    return nullptr;
}

enum class Outcome
{
    Replace,
    Duplicate
};
} // namespace

namespace pluginhost
{
// The duplicate rules: does the new record N (path, bits) replace the listed E?
Outcome DecideDuplicate(CVstPlugInInventory& inventory, const std::string& localFolder, const EffectDescription& e,
                        const char* newPath, int newBits, bool vst3)
{
    if (e.versionNumber < newBits)
    {
        LogFmtA(vst3 ? "Update: %s was %i bits, this version (%s) is %i bits."
                     : "Overwriting duplicate VST: %s was %i bits, this version (%s) is %i bits.",
                e.path, e.versionNumber, newPath, newBits);
        return Outcome::Replace;
    }
    if (!localFolder.empty() && std::strncmp(newPath, localFolder.c_str(), localFolder.size()) == 0 &&
        std::strncmp(e.path, localFolder.c_str(), localFolder.size()) != 0)
        return Outcome::Replace;
    if (inventory.IsAnOfficialEffectsPath(FromNarrow(newPath)) && !inventory.IsAnOfficialEffectsPath(FromNarrow(e.path)))
        return Outcome::Replace;
    const juce::File a(FromNarrow(newPath)), b(FromNarrow(e.path));
    if (a.exists() && b.exists() && a.getLastModificationTime() > b.getLastModificationTime())
    {
        LogFmtA(vst3 ? "Update: %s was newer than %s" : "Overwriting duplicate VST: %s was newer than %s", newPath,
                e.path);
        return Outcome::Replace;
    }
    return Outcome::Duplicate;
}
} // namespace pluginhost

void CVstPlugInInventory::InitializeFromPluginDataArrays()
{
    const auto vst3 = mStore->vst3;
    for (const auto& r : vst3)
        InitializeVST3PluginStorageFromStruct(r, false, nullptr, nullptr);
    const auto vst2 = mStore->vst2;
    for (const auto& r : vst2)
        InitializeVST2PluginStorageFromStruct(r, false, nullptr, nullptr);
    const auto shells = mStore->vst2Shell;
    for (const auto& r : shells)
        InitializeVST2PluginStorageFromStruct(r, true, nullptr, nullptr);
    mStore->initializedFromArrays = true;
}

bool CVstPlugInInventory::InitializeVST2PluginStorageFromStruct(VstRegistryData2 record, bool shell, bool* duplicate,
                                                                bool* instrument)
{
    char path[1040];
    CopyText(path, sizeof(path), record.dll);
    if (!juce::File(record.dll).existsAsFile())
        return false;
    // Only plug-ins recorded as an effect or an instrument, with an identity,
    // are listed: shells and files that could not be loaded are not plug-ins.
    if ((record.type != kRecordEffect && record.type != kRecordInstrument) || record.guid.isNull())
        return false;
    if (std::strlen(path) >= 260)
        return false;
    EffectDescription* d = NewEffectDescription();
    CopyText(d->name, sizeof(d->name), BaseName(path, ".so").substr(0, 127).c_str());
    CopyText(d->path, sizeof(d->path), path);
    d->versionNumber = record.bits;
    if (IsInDisabledList(record.guid))
    {
        delete d;
        return false;
    }
    d->guid = presetfiles::GUIDFromUuid(record.guid);
    d->type = kEffectVST2;
    d->inputs = record.numInputs;
    d->outputs = record.numOutputs;
    d->majorVersion = record.version;
    d->pluginCategory = record.category;
    if (record.fileVersion.isNotEmpty())
        CopyText(d->text2, sizeof(d->text2), record.fileVersion);
    LogFmtA("%s guid = %s", path, BracedGUID(d->guid).c_str());
    if (record.description.isNotEmpty())
        CopyText(d->description, sizeof(d->description), record.description);
    if (record.manufacturer.isNotEmpty())
        CopyText(d->manufacturer, sizeof(d->manufacturer), record.manufacturer);
    if (record.name.isNotEmpty())
        CopyText(d->name, sizeof(d->name), record.name);
    const bool isInstrument = record.type == kRecordInstrument;
    EffectsFactory* factory = EffectsFactory::GetInstance();
    CMyArrayList* list = isInstrument ? factory->GetAvailableInstruments() : factory->GetAvailableEffects();
    int index = -1;
    EffectDescription* existing = FirstWithGuid(list, d->guid, &index);
    if (instrument && isInstrument)
        *instrument = true;
    if (existing)
    {
        const Outcome o = DecideDuplicate(*this, mStore->localFolder, *existing, path, record.bits, false);
        if (o == Outcome::Duplicate || existing->instanceCount > 0)
        {
            LogFmtA(isInstrument ? "Duplicate VST Instrument: %s (UUID %s) is duplicate of %s (%s)"
                                 : "Duplicate VST Effect: %s (UUID %s) is duplicate of %s (%s)",
                    path, record.guid.toDashedString().toRawUTF8(), existing->name, existing->path);
            if (duplicate)
                *duplicate = true;
            delete d;
            return true;
        }
        list->RemoveByIndex(index);
        EraseFirstTableEntry(existing->guid);
        delete existing;
    }
    list->AppendToTail(d, 0);
    AppendTableEntry(d, isInstrument, d->name);
    if (record.lastModTime.toMilliseconds() == 0)
    {
        record.lastModTime = juce::File(record.dll).getLastModificationTime();
        if (shell)
        {
            for (auto& r : mStore->vst2Shell)
                if (r.guid == record.guid)
                {
                    r = record;
                    break;
                }
            mStore->vst2ShellDirty = true;
        }
        else
        {
            for (auto& r : mStore->vst2)
                if (r.dll.equalsIgnoreCase(record.dll))
                {
                    r = record;
                    break;
                }
            mStore->vst2Dirty = true;
        }
    }
    SendMixerNotification(kMixerModuleProbed, d->name);
    return true;
}

bool CVstPlugInInventory::InitializeVST3PluginStorageFromStruct(Vst3RegistryDataV2 record, bool shell,
                                                                bool* duplicate, bool* instrument)
{
    if (record.type == kRecordShell)
        return false;
    char path[1040];
    CopyText(path, sizeof(path), record.dll);
    const std::string fileName = BaseName(path, nullptr);
    if (record.guid.isNull())
    {
        LogFmtA("%s VST3 is in the registry but does not have a valid GUID.", fileName.c_str());
        return false;
    }
    if (!juce::File(record.dll).exists())
    {
        LogFmtA("%s VST3 is in the registry but file no longer exists.", fileName.c_str());
        return false;
    }
    if ((record.type != kRecordEffect && record.type != kRecordInstrument) || std::strlen(path) >= 260)
        return false;
    EffectDescription* d = NewEffectDescription();
    CopyText(d->text1, sizeof(d->text1), record.name);
    const juce::String suffix = " (VST3)";
    CopyText(d->name, sizeof(d->name) - static_cast<size_t>(suffix.length()), record.name);
    std::strcat(d->name, suffix.toRawUTF8());
    CopyText(d->category, sizeof(d->category), record.category);
    CopyText(d->description, sizeof(d->description), record.description);
    CopyText(d->manufacturer, sizeof(d->manufacturer), record.manufacturer);
    if (record.pluginVersion.isNotEmpty())
        CopyText(d->reportedVersion, sizeof(d->reportedVersion), record.pluginVersion);
    if (record.fileVersion.isNotEmpty())
        CopyText(d->text2, sizeof(d->text2), record.fileVersion);
    CopyText(d->path, sizeof(d->path), path);
    d->versionNumber = record.bits;
    d->guid = presetfiles::GUIDFromUuid(record.guid);
    d->type = kEffectVST3;
    d->inputs = record.numInputs;
    d->outputs = record.numOutputs;
    LogFmtA("%s guid = %s", path, BracedGUID(d->guid).c_str());
    const bool isInstrument = record.type == kRecordInstrument;
    EffectsFactory* factory = EffectsFactory::GetInstance();
    CMyArrayList* list = isInstrument ? factory->GetAvailableInstruments() : factory->GetAvailableEffects();
    int index = -1;
    EffectDescription* existing = FirstWithGuid(list, d->guid, &index);
    bool dropped = false;
    if (existing)
    {
        const Outcome o = DecideDuplicate(*this, mStore->localFolder, *existing, path, record.bits, true);
        if (o == Outcome::Duplicate || existing->instanceCount > 0)
        {
            LogFmtA(isInstrument ? "Duplicate VST3 Instrument: %s (GUID %s, %d bits) is duplicate of %s (%s)"
                                 : "Duplicate VST3 Effect: %s (GUID %s, %d bits) is duplicate of %s (%s)",
                    path, record.guid.toDashedString().toRawUTF8(), record.bits, existing->name, existing->path);
            if (duplicate)
                *duplicate = true;
            delete d;
            dropped = true;
        }
        else
        {
            list->RemoveByIndex(index);
            EraseFirstTableEntry(existing->guid);
            delete existing;
        }
    }
    if (!dropped)
    {
        list->AppendToTail(d, 0);
        AppendTableEntry(d, isInstrument, record.name.toRawUTF8());
        if (instrument && isInstrument)
            *instrument = true;
        LogFmtA("Successfully scanned VST3 %s", path);
    }
    if (record.lastModDate.toMilliseconds() == 0)
    {
        record.lastModDate = VST3ModuleTime(path);
        if (shell)
            AddVST3ShellPluginData(record, false);
        else
            AddVST3PluginData(record, false);
    }
    return true;
}
