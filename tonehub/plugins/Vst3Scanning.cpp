// Probing one VST 3 module (a Linux ".vst3" bundle) through JUCE's VST 3
// format, in process or in the VST 3 host program.
#include "tonehub/plugins/CVstPlugInInventory.h"

#include "InventoryStore.h"
#include "../effects/PresetFileHelpers.h"
#include "fileutil/Log.h"
#include "tonehub/effects/EffectDescription.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMMixer.h"

#include <cfenv>
#include <cstring>

using namespace pluginhost;

namespace pluginhost
{
// The binary inside a bundle (or the file itself); windows is set for a
// module built for Windows, which cannot be loaded here.
juce::File VST3ModuleBinary(const juce::File& module, bool& windows)
{
    windows = false;
    if (module.isDirectory())
    {
        const juce::File linux = module.getChildFile("Contents").getChildFile("x86_64-linux");
        const juce::File named = linux.getChildFile(module.getFileNameWithoutExtension() + ".so");
        if (named.existsAsFile())
            return named;
        juce::Array<juce::File> found;
        linux.findChildFiles(found, juce::File::findFiles, false, "*.so");
        if (!found.isEmpty())
            return found.getFirst();
        const juce::File win = module.getChildFile("Contents");
        for (const char* arch : {"x86_64-win", "x86-win", "arm64-win", "arm64x-win"})
            if (win.getChildFile(arch).isDirectory())
                windows = true;
        return {};
    }
    if (module.existsAsFile())
    {
        juce::FileInputStream in(module);
        char magic[2] = {};
        if (in.openedOk() && in.read(magic, 2) == 2 && magic[0] == 'M' && magic[1] == 'Z')
        {
            windows = true;
            return {};
        }
        return module;
    }
    return {};
}

juce::int64 VST3ModuleSize(const char* path)
{
    bool windows = false;
    const juce::File binary = VST3ModuleBinary(juce::File(FromNarrow(path)), windows);
    return binary.existsAsFile() ? binary.getSize() : 0;
}

juce::Time VST3ModuleTime(const char* path)
{
    bool windows = false;
    const juce::File binary = VST3ModuleBinary(juce::File(FromNarrow(path)), windows);
    return binary.existsAsFile() ? binary.getLastModificationTime() : juce::Time();
}
} // namespace pluginhost

namespace
{
EffectDescription* DescriptionFromVST3(const juce::PluginDescription& p, const char* path, const GUID& guid,
                                       const juce::String& fileVersion)
{
    EffectDescription* d = NewEffectDescription();
    // The suffix always fits: the name is cut to leave room for it.
    const juce::String suffix = " (VST3)";
    CopyText(d->name, sizeof(d->name) - static_cast<size_t>(suffix.length()), p.name);
    std::strcat(d->name, suffix.toRawUTF8());
    CopyText(d->text1, sizeof(d->text1), p.name);
    if (p.manufacturerName.isNotEmpty())
        CopyText(d->manufacturer, sizeof(d->manufacturer), p.manufacturerName);
    if (p.descriptiveName.isNotEmpty())
        CopyText(d->description, sizeof(d->description), p.descriptiveName);
    if (p.category.isNotEmpty())
        CopyText(d->category, sizeof(d->category), p.category);
    if (p.version.isNotEmpty())
        CopyText(d->reportedVersion, sizeof(d->reportedVersion), p.version);
    if (fileVersion.isNotEmpty())
        CopyText(d->text2, sizeof(d->text2), fileVersion);
    CopyText(d->path, sizeof(d->path), path);
    d->guid = guid;
    d->type = kEffectVST3;
    d->versionNumber = 64;
    return d;
}

Vst3RegistryDataV2 RecordFromVST3(const juce::PluginDescription& p, const char* path, const GUID& guid,
                                  const juce::String& fileVersion)
{
    Vst3RegistryDataV2 r;
    r.version = 1.0f;
    r.name = p.name;
    r.category = p.category;
    r.manufacturer = p.manufacturerName;
    r.description = p.descriptiveName;
    r.pluginVersion = p.version;
    r.fileVersion = fileVersion;
    r.type = p.isInstrument ? kRecordInstrument : kRecordEffect;
    r.guid = presetfiles::UuidFromGUID(guid);
    r.filesize = VST3ModuleSize(path);
    r.bits = 64;
    r.dll = FromNarrow(path);
    r.lastModDate = VST3ModuleTime(path);
    return r;
}

EffectDescription* FindIn(CMyArrayList* list, const GUID& guid, int* index)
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
} // namespace

void CVstPlugInInventory::AppendTableEntry(const EffectDescription* d, bool instrument, const char* pluginName)
{
    TVstPlugInEntry entry;
    entry.guid = d->guid;
    entry.instrument = instrument;
    CopyText(entry.path, sizeof(entry.path), d->path);
    CopyText(entry.name, sizeof(entry.name), d->name);
    CopyText(entry.pluginName, sizeof(entry.pluginName), pluginName);
    entry.bits = d->versionNumber;
    mStore->guidTable.push_back(entry);
}

bool CVstPlugInInventory::LoadVST3Module(const char* path, bool prepareLoad, bool* duplicateOut, bool* instrumentOut,
                                         bool sortLists)
{
    if (path == nullptr || *path == 0)
        return false;
    const bool inHost = ShouldScanInSafeMode(path) && mStore->hosts != nullptr;
    LogFmtA("Looking up VST3: %s", path);
    const std::string baseName = BaseName(BaseName(path, nullptr), ".vst3");
    SendMixerNotification(13, const_cast<char*>(baseName.c_str()));
    const juce::int64 size = VST3ModuleSize(path);
    if (size == 0)
    {
        LogFmtA("Scanning failed, file size 0 for %s", path);
        return false;
    }
    Vst3RegistryDataV2 record;
    if (!GetVST3PluginData(record, path) || (record.guid.isNull() && record.type != kRecordUnknown))
    {
        LogFmtA("Scanning VST3: %s", path);
        return ScanVST3Module(path, prepareLoad, duplicateOut, instrumentOut, sortLists, false, inHost);
    }
    const juce::Time modified = VST3ModuleTime(path);
    if (record.filesize != size || (record.lastModDate.toMilliseconds() != 0 && record.lastModDate != modified))
    {
        LogFmtA("Scanning VST3: %s", path);
        return ScanVST3Module(path, prepareLoad, duplicateOut, instrumentOut, sortLists, true, inHost);
    }
    const std::string fileName = BaseName(path, nullptr);
    switch (record.type)
    {
    case kRecordEffect:
    case kRecordInstrument:
    {
        char name[512];
        CopyText(name, sizeof(name), record.name);
        SendMixerNotification(kMixerModuleProbed, name);
        return true;
    }
    case kRecordShell:
    {
        LogFmtA("%s VST3 is in the registry as a SHELL.", fileName.c_str());
        if (record.guid.isNull())
        {
            LogFmtA("%s VST3 is in the registry but does not have a valid GUID.", fileName.c_str());
            return ScanVST3Module(path, prepareLoad, duplicateOut, instrumentOut, sortLists, false, inHost);
        }
        if (record.lastModDate.toMilliseconds() == 0)
        {
            record.lastModDate = modified;
            AddVST3PluginData(record, false);
        }
        EffectsFactory* factory = EffectsFactory::GetInstance();
        const auto shellRecords = mStore->vst3Shell; // registration may refile records
        for (const auto& sub : shellRecords)
        {
            if (!sub.dll.equalsIgnoreCase(record.dll) || sub.filesize != size || sub.guid.isNull() ||
                (sub.type != kRecordEffect && sub.type != kRecordInstrument))
                continue;
            juce::PluginDescription p;
            p.name = sub.name;
            p.category = sub.category;
            p.manufacturerName = sub.manufacturer;
            p.descriptiveName = sub.description;
            p.version = sub.pluginVersion;
            const GUID guid = presetfiles::GUIDFromUuid(sub.guid);
            EffectDescription* d = DescriptionFromVST3(p, path, guid, sub.fileVersion);
            d->versionNumber = sub.bits == 0 ? 32 : sub.bits;
            d->inputs = sub.numInputs;
            d->outputs = sub.numOutputs;
            const bool instrument = sub.type == kRecordInstrument;
            CMyArrayList* list = instrument ? factory->GetAvailableInstruments() : factory->GetAvailableEffects();
            int index = -1;
            EffectDescription* listed = FindIn(list, guid, &index);
            const std::string dashed = ToNarrow(sub.guid.toDashedString());
            if (listed && (listed->versionNumber >= d->versionNumber || listed->instanceCount > 0))
            {
                LogFmtA(instrument ? "Duplicate VST3 Shell Instrument: %s (GUID %s, %d bits), duplicate of %s (%s)"
                                   : "Duplicate VST3 Shell Effect: %s (GUID %s, %d bits), duplicate of %s (%s)",
                        path, dashed.c_str(), d->versionNumber, listed->name, listed->path);
                SendMixerNotification(kMixerModuleProbed, d->name);
                delete d;
                continue;
            }
            if (listed)
            {
                LogFmtA("Update: Was %i bits, this version is %i bits.", listed->versionNumber, d->versionNumber);
                list->RemoveByIndex(index);
                EraseFirstTableEntry(guid);
                delete listed;
                if (duplicateOut)
                    *duplicateOut = false;
            }
            list->AppendToTail(d, 0);
            AppendTableEntry(d, instrument, sub.name.toRawUTF8());
            LogFmtA(instrument ? "Loaded VST3 Shell Instrument %s from file %s guid = %s"
                               : "Loaded VST3 Shell Effect %s from file %s, guid = %s",
                    d->name, path, dashed.c_str());
            SendMixerNotification(kMixerModuleProbed, d->name);
        }
        if (factory->ShouldDoDeepScanOfShellPlugins())
            return ScanVST3Module(path, prepareLoad, duplicateOut, instrumentOut, sortLists, false, inHost);
        return true;
    }
    case kRecordUnknown:
        LogFmtA("%s VST3 is in the registry as type UNKNOWN.", fileName.c_str());
        if (record.guid.isNull())
            return ScanVST3Module(path, prepareLoad, duplicateOut, instrumentOut, sortLists, false, inHost);
        return false;
    default:
        SendMixerNotification(kMixerModuleProbed, nullptr);
        return false;
    }
}

bool CVstPlugInInventory::ScanVST3Module(const char* path, bool prepareLoad, bool* duplicateOut, bool* instrumentOut,
                                         bool sortLists, bool allowUpdate, bool inHostProgram)
{
    if (path == nullptr || *path == 0)
        return false;
    LogFmtA("ScanVST3Module: Loading VST3 %s", path);
    ++mStore->scanned;
    EffectsFactory* factory = EffectsFactory::GetInstance();
    if (prepareLoad)
        factory->PrepareEffectLoad(kEffectLoadGuarded2, path);

    juce::OwnedArray<juce::PluginDescription> found;
    bool windows = false;
    VST3ModuleBinary(juce::File(FromNarrow(path)), windows);
    if (windows)
        LogFmtA("%s is a Windows plug-in module; it cannot be loaded on this system.", path);
    else
    {
        try
        {
            std::fesetenv(FE_DFL_ENV);
            if (inHostProgram && mStore->hosts)
            {
                if (!mStore->hosts->ScanVST3(FromNarrow(path), &found))
                    mStore->hosts->ResetVST3ScanHost();
            }
            else
            {
                juce::VST3PluginFormat format;
                format.findAllTypesForFile(found, FromNarrow(path));
            }
        }
        catch (const std::exception& e)
        {
            LogFmtA("VST3 Exception {%s} caught in LoadLibrary.", e.what());
        }
        catch (...)
        {
            Log("VST3 Unknown Exception caught in LoadLibrary.");
        }
    }
    LogFmtA(found.isEmpty() ? "VST3 Load FAILED on %s" : "VST3 Load Successful on %s", path);
    bool result = false;
    bool failed = found.isEmpty();
    const juce::String fileVersion = juce::File(FromNarrow(path)).getVersion();
    const int n = found.size();
    for (int i = 0; i < n; ++i)
    {
        const juce::PluginDescription& p = *found[i];
        if (p.deprecatedUid == 0 || p.name.isEmpty())
        {
            LogFmtA("Invalid VST3 description, name is \"%s\", UID is %i, file %s desc# %d of %d", p.name.toRawUTF8(),
                    p.deprecatedUid, path, i, n);
            continue;
        }
        const GUID guid = GuidFromUniqueID(p.deprecatedUid);
        EffectDescription* d = DescriptionFromVST3(p, path, guid, fileVersion);
        const std::string braced = BracedGUID(guid);
        if (p.isInstrument)
        {
            LogFmtA("VST3 storing in instrument list, plugin %s file %s, desc# %d of %d, guid = %s", p.name.toRawUTF8(),
                    path, i, n, braced.c_str());
            if (instrumentOut)
                *instrumentOut = true;
        }
        else
            LogFmtA("VST3 storing in effect list, plugin %s file %s, desc# %d of %d, guid = %s", p.name.toRawUTF8(),
                    path, i, n, braced.c_str());
        CMyArrayList* list = p.isInstrument ? factory->GetAvailableInstruments() : factory->GetAvailableEffects();
        int index = -1;
        EffectDescription* listed = FindIn(list, guid, &index);
        bool duplicate = false;
        if (listed)
        {
            if ((listed->versionNumber < 64 || allowUpdate) && listed->instanceCount == 0)
            {
                LogFmtA("Update: Was %i bits, this version is %i bits.", listed->versionNumber, 64);
                list->RemoveByIndex(index);
                EraseFirstTableEntry(guid);
                delete listed;
            }
            else
            {
                LogFmtA("Duplicate VST3 Found: %s in file %s, duplicate of %s", p.name.toRawUTF8(), path, listed->path);
                duplicate = true;
                if (duplicateOut)
                    *duplicateOut = true;
            }
        }
        const std::string name = d->name;
        if (duplicate)
            delete d;
        else
        {
            list->AppendToTail(d, 0);
            AppendTableEntry(d, p.isInstrument, p.name.toRawUTF8());
            LogFmtA("Scanned new VST3: %s in file %s", p.name.toRawUTF8(), path);
        }
        if (i == 0)
            SendMixerNotification(kMixerModuleProbed, const_cast<char*>(name.c_str()));
        Vst3RegistryDataV2 record = RecordFromVST3(p, path, guid, fileVersion);
        if (n == 1)
            AddVST3PluginData(record, false);
        else
        {
            const juce::String text =
                juce::String::formatted("(%i/%i) ", i + 1, n) + p.name.substring(0, 63);
            LogFmtA("Shell Effect (%i/%i): %s", i + 1, n, p.name.substring(0, 63).toRawUTF8());
            SendMixerNotification(14, const_cast<char*>(text.toRawUTF8()));
            if (i == 0)
            {
                Vst3RegistryDataV2 shell = record;
                shell.type = kRecordShell;
                AddVST3PluginData(shell, false);
            }
            Vst3RegistryDataV2 stored;
            const bool same = GetVST3ShellPluginData(stored, record.guid) && stored.name == record.name &&
                              stored.manufacturer == record.manufacturer && stored.description == record.description &&
                              stored.category == record.category && stored.pluginVersion == record.pluginVersion &&
                              stored.dll == record.dll && stored.lastModDate == record.lastModDate &&
                              stored.bits == record.bits && stored.numInputs == record.numInputs &&
                              stored.numOutputs == record.numOutputs;
            if (!same)
                AddVST3ShellPluginData(record, false);
        }
        SaveDirtyInOrder();
        result = true;
    }
    if (!result)
    {
        Log("VST3 does not return any valid descriptions. Adding to unable-to-load list.");
        failed = true;
    }
    FinishProbe(prepareLoad, failed, sortLists);
    return result;
}

bool CVstPlugInInventory::ScanVST3Plugin(const char* path, bool prepareLoad)
{
    if (IsInIgnoreList(path) || IsInNonPluginDLLList(path))
    {
        SendMixerNotification(13, nullptr);
        LogFmtA("VST3 Effect %s ignored.", path ? path : "");
        return false;
    }
    return LoadVST3Module(path, prepareLoad, nullptr, nullptr, false);
}

int CVstPlugInInventory::GetVST3ShellPluginCount(const char* path)
{
    juce::OwnedArray<juce::PluginDescription> found;
    try
    {
        std::fesetenv(FE_DFL_ENV);
        juce::VST3PluginFormat format;
        format.findAllTypesForFile(found, FromNarrow(path));
    }
    catch (const std::exception& e)
    {
        LogFmtA("VST3 Exception {%s} caught in LoadLibrary querying for VST3 shell count.", e.what());
    }
    catch (...)
    {
        Log("VST3 Unknown Exception caught in LoadLibrary querying for VST3 shell count.");
    }
    return found.size();
}
