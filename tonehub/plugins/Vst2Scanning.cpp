// Probing one VST 2 plug-in file, the host callback every VST 2 plug-in
// receives, and the table of maximum sample rates.
#include "tonehub/plugins/CVstPlugInInventory.h"

#include "InventoryStore.h"
#include "../effects/ModuleLoader.h"
#include "../effects/PresetFileHelpers.h"
#include "fileutil/Log.h"
#include "platform/win32/juce_bridge.h"
#include "tonehub/effects/EffectDescription.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/plugins/VSTHostWrapper.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CDelimitedTextFile.h"

#include <cfenv>
#include <cstring>
#include <strings.h>

using namespace pluginhost;

namespace
{
void ResetFloatingPointUnit()
{
    std::fesetenv(FE_DFL_ENV);
}

juce::Time PluginFileTime(const char* path)
{
    return juce::File(FromNarrow(path)).getLastModificationTime();
}

juce::int64 PluginFileSize(const char* path)
{
    return juce::File(FromNarrow(path)).getSize();
}

EffectDescription* FindDescriptionByGuid(CMyArrayList* list, const GUID& guid, int* index)
{
    for (int i = 0; i < list->NumNodes(); ++i)
    {
        auto* d = static_cast<EffectDescription*>(list->Index(i));
        if (d && d->guid == guid)
        {
            if (index)
                *index = i;
            return d;
        }
    }
    return nullptr;
}

vst2::EntryProc FindPluginEntryPoint(HMODULE module)
{
    for (const char* name : {"VSTPluginMain", "VstPluginMain", "main"})
        if (void* p = tonehub::ModuleSymbol(module, name))
            return reinterpret_cast<vst2::EntryProc>(p);
    return nullptr;
}
} // namespace

// --- Host callback -------------------------------------------------------------------------

std::intptr_t CVstPlugInInventory::audioMaster(vst2::AEffect* effect, std::int32_t opcode, std::int32_t index,
                                               std::intptr_t value, void* ptr, float opt)
{
    (void)opt;
    try
    {
        CVstPlugInInventory* inventory = EffectsFactory::GetInstance()->GetVSTPlugInInventory();
        VSTHostWrapper* wrapper = effect ? inventory->MapEffect(effect) : nullptr;
        CPCMMixer* mixer = GetCurrentMixer();
        switch (opcode)
        {
        case vst2::audioMasterAutomate:
            if (wrapper && mixer && mixer->GetFXCallback())
            {
                FXAutomationEvent event{wrapper, index, opt};
                mixer->GetFXCallback()->ParameterAutomated(&event);
            }
            return 0;
        case vst2::audioMasterVersion:
            return 2300;
        case vst2::audioMasterCurrentId:
            return gVSTID;
        case vst2::audioMasterIdle:
            // Pending timer and paint work of the calling thread (the message thread only).
            if (juce::MessageManager::existsAndIsCurrentThread())
                pv::win32::PumpMessages();
            return 0;
        case vst2::audioMasterPinConnected:
            if (wrapper)
                return wrapper->IsPinConnected(index) ? 0 : -1;
            return index <= 1 ? 0 : -1;
        case vst2::audioMasterWantMidi:
            if (wrapper)
                wrapper->SetWantMIDI(true);
            return 1;
        case vst2::audioMasterGetTime:
            return reinterpret_cast<std::intptr_t>(wrapper ? FillTimeInfo(wrapper, static_cast<std::int32_t>(value))
                                                           : nullptr);
        case vst2::audioMasterProcessEvents:
            if (wrapper)
                wrapper->ProcessReturnedMIDIEvents(static_cast<vst2::VstEvents*>(ptr));
            return 1;
        case vst2::audioMasterTempoAt:
            return mixer ? static_cast<std::intptr_t>(mixer->GetMixingTempo() * 10000.0) : 1200000;
        case vst2::audioMasterNeedIdle:
            if (wrapper)
                wrapper->SetNeedsIdle(true);
            else
                SendMixerNotification(30, effect);
            return 1;
        case vst2::audioMasterSizeWindow:
            if (wrapper && mixer && mixer->GetFXCallback())
                mixer->GetFXCallback()->EffectChanged(wrapper, index, static_cast<int>(value));
            return 1;
        case vst2::audioMasterGetSampleRate:
            return static_cast<std::intptr_t>(SampleRateFor(effect, wrapper));
        case vst2::audioMasterGetBlockSize:
            return mixer ? mixer->GetCurrentBufferSize() : 0;
        case vst2::audioMasterGetInputLatency:
        case vst2::audioMasterGetOutputLatency:
            return 0;
        case vst2::audioMasterGetCurrentProcessLevel:
            return mixer && mixer->IsOpen() ? vst2::kVstProcessLevelRealtime : vst2::kVstProcessLevelOffline;
        case vst2::audioMasterGetVendorString:
            if (ptr)
                std::strcpy(static_cast<char*>(ptr), "Orvendale");
            return 1;
        case vst2::audioMasterGetProductString:
            if (ptr)
                std::strcpy(static_cast<char*>(ptr), "Orvendale Sound Engine");
            return 1;
        case vst2::audioMasterCanDo:
        {
            if (ptr == nullptr)
                return 0;
            static const char* const yes[] = {"sendVstEvents",    "sendVstMidiEvent",   "sendVstTimeInfo",
                                              "receiveVstEvents", "receiveVstMidiEvent", "supplyIdle",
                                              "shellCategory",    "sizeWindow"};
            for (const char* text : yes)
                if (std::strcmp(static_cast<const char*>(ptr), text) == 0)
                    return 1;
            return 0;
        }
        case vst2::audioMasterUpdateDisplay:
            if (wrapper)
                wrapper->Notify(29, effect, nullptr);
            return 1;
        case vst2::audioMasterBeginEdit:
        case vst2::audioMasterEndEdit:
            return 1;
        default:
            return 0;
        }
    }
    catch (const std::exception& e)
    {
        LogFmtA("VST Exception {%s} caught in call to audioMaster().", e.what());
    }
    catch (...)
    {
        Log("VST Exception caught in call to audioMaster().");
    }
    LogFmtA("VST Exception audioMaster details:  opcode %i requested.", opcode);
    return 0;
}

double CVstPlugInInventory::SampleRateFor(vst2::AEffect* effect, VSTHostWrapper* wrapper)
{
    CPCMMixer* mixer = GetCurrentMixer();
    const double r = mixer && mixer->GetFormat().nSamplesPerSec ? mixer->GetFormat().nSamplesPerSec : 44100.0;
    if (effect == nullptr)
        return r;
    const int m = EffectsFactory::GetInstance()->GetVSTPlugInInventory()->GetMaxSampleRate(effect->uniqueID);
    if (m > 0)
        return std::min<double>(m, r);
    if (m == -1 && wrapper && wrapper->GetFixedSampleRate() > 0)
        return wrapper->GetFixedSampleRate();
    return r;
}

vst2::VstTimeInfo* CVstPlugInInventory::FillTimeInfo(VSTHostWrapper* wrapper, std::int32_t requested)
{
    CPCMMixer* mixer = GetCurrentMixer();
    vst2::VstTimeInfo& info = *wrapper->GetTimeInfo();
    std::memset(&info, 0, sizeof(info));
    const double s = SampleRateFor(wrapper->GetAEffect(), wrapper);
    double p = 0.0;
    if (CPCMTrack* track = wrapper->GetPCMTrack())
        p = track->GetMixTime();
    else if (mixer)
        p = mixer->GetCurrentLoopTime();
    if (mixer)
        p -= mixer->GetLeadInTime();
    info.sampleRate = s;
    info.samplePos = p * 0.001 * s;
    std::int32_t flags = 0;
    double tempo = 0.0;
    if (requested & vst2::kVstTempoValid)
    {
        tempo = mixer ? mixer->GetMixingTempo() : 0.0;
        if (tempo == 0.0)
            tempo = 120.0;
        info.tempo = tempo;
        flags |= vst2::kVstTempoValid;
    }
    if (requested & vst2::kVstNanosValid)
    {
        info.nanoSeconds = p * 1.0e6;
        flags |= vst2::kVstNanosValid;
    }
    if (mixer && (requested & (vst2::kVstPpqPosValid | vst2::kVstBarsValid | vst2::kVstTimeSigValid)))
    {
        TempoMap* map = mixer->GetTempoMap();
        const double t = map->GetRealTime(p);
        int measure = 1, beat = 1, numerator = 4, denominator = 4;
        double fraction = 0.0;
        map->GetMeasureAndBeat(t, &measure, &beat, &fraction, &numerator, &denominator);
        int n2 = 4, d2 = 4;
        const double b = map->GetTimeAtMeasureAndBeat(measure, 1, 0.0, &n2, &d2);
        if (requested & vst2::kVstPpqPosValid)
        {
            info.ppqPos = t * 0.002;
            flags |= vst2::kVstPpqPosValid;
        }
        if (requested & vst2::kVstBarsValid)
        {
            info.barStartPos = b * 0.002;
            flags |= vst2::kVstBarsValid;
        }
        if (requested & vst2::kVstTimeSigValid)
        {
            info.timeSigNumerator = numerator;
            info.timeSigDenominator = denominator;
            flags |= vst2::kVstTimeSigValid;
        }
    }
    std::uint32_t transport = 0;
    if (mixer)
    {
        if (mixer->Recording())
            transport |= vst2::kVstTransportRecording;
        if (mixer->Playing() && mixer->IsPlayingGroup())
            transport |= vst2::kVstTransportPlaying;
        if (mixer->InLoopPlaybackMode())
        {
            transport |= vst2::kVstTransportCycleActive | vst2::kVstCyclePosValid;
            info.cycleStartPos = mixer->GetLoopPlaybackModeStartTime() * tempo / 60000.0;
            info.cycleEndPos = mixer->GetLoopPlaybackModeEndTime() * tempo / 60000.0;
        }
    }
    if (transport != wrapper->GetVstTransport())
    {
        wrapper->SetVstTransport(transport);
        transport |= vst2::kVstTransportChanged;
    }
    info.samplesToNextClock = 0;
    info.flags = flags | static_cast<std::int32_t>(transport);
    return &info;
}

// --- Maximum sample rates ------------------------------------------------------------------------

int CVstPlugInInventory::GetMaxSampleRate(std::int32_t uniqueID)
{
    if (!mStore->maxRatesLoaded)
    {
        mStore->maxRatesLoaded = true;
        EffectsFactory* factory = EffectsFactory::GetInstance();
        CMyArrayList* table = factory->GetMaxSampleRatesArray();
        if (table->NumNodes() > 0)
        {
            for (int i = 0; i < table->NumNodes(); ++i)
            {
                std::int64_t key = 0;
                const auto rate = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(table->Index(i, &key)));
                mStore->maxRates.emplace_back(static_cast<std::int32_t>(key), rate);
            }
        }
        else
        {
            Log("CVstPlugInInventory::GetMaxSampleRate(char *id) - Enter");
            const char* path = factory->GetEffectMaxSampleRateFilePath();
            if (path && *path && juce::File(FromNarrow(path)).existsAsFile())
            {
                LogFmtA("CVstPlugInInventory::GetMaxSampleRate() %s - Exists", path);
                juce::StringArray lines;
                juce::File(FromNarrow(path)).readLines(lines);
                int fields = -1;
                for (const auto& line : lines)
                {
                    if (line.trim().isEmpty())
                        continue;
                    juce::StringArray cells;
                    cells.addTokens(line, ",", "\"");
                    if (fields < 0)
                    {
                        fields = cells.size(); // the header line
                        continue;
                    }
                    if (cells.size() != fields || cells.size() < 3)
                        continue;
                    const std::string id = cells[0].trim().toStdString();
                    if (id.size() < 4)
                        continue; // an ID must have its four characters
                    std::int32_t key = 0;
                    std::memcpy(&key, id.data(), 4);
                    const int rate = cells[2].trim().getIntValue();
                    LogFmtA("CVstPlugInInventory::GetMaxSampleRate() - %s (%s) max sample rate of %d",
                            cells[1].toRawUTF8(), id.c_str(), rate);
                    if (rate != 0)
                        mStore->maxRates.emplace_back(key, rate);
                }
            }
            else if (path && *path)
                LogFmtA("CVstPlugInInventory::GetMaxSampleRate() %s - does not exist!", path);
        }
        std::sort(mStore->maxRates.begin(), mStore->maxRates.end());
    }
    for (const auto& [key, rate] : mStore->maxRates)
        if (key == uniqueID)
            return rate;
    return 0;
}

int CVstPlugInInventory::GetMaxSampleRate(const char* id)
{
    if (id == nullptr)
        return 0;
    std::int32_t key = 0;
    std::memcpy(&key, id, 4);
    return GetMaxSampleRate(key);
}

// --- Descriptor fields -----------------------------------------------------------------------------

bool CVstPlugInInventory::QueryPlugInString(vst2::AEffect* effect, std::int32_t opcode, char* buffer)
{
    if (effect == nullptr || buffer == nullptr)
        return false;
    buffer[0] = 0;
    try
    {
        return effect->dispatcher(effect, opcode, 0, 0, buffer, 0.0f) != 0;
    }
    catch (...)
    {
        buffer[0] = 0;
        return false;
    }
}

void CVstPlugInInventory::LoadVSTDescriptorFields(EffectDescription* d, vst2::AEffect* effect)
{
    if (d == nullptr || effect == nullptr)
        return;
    d->inputs = effect->numInputs;
    d->outputs = effect->numOutputs;
    char text[1024];
    Log("LoadVSTDescriptorFields: query name");
    std::memset(text, 0, sizeof(text));
    QueryPlugInString(effect, vst2::effGetEffectName, text);
    text[31] = 0;
    if (text[0])
    {
        CopyText(d->name, sizeof(d->name), text);
        CopyText(d->text1, sizeof(d->text1), text);
    }
    Log("LoadVSTDescriptorFields: query description");
    std::memset(text, 0, sizeof(text));
    QueryPlugInString(effect, vst2::effGetProductString, text);
    text[63] = 0;
    if (text[0])
    {
        CopyText(d->description, sizeof(d->description), text);
        if (std::strlen(d->name) == 31 && std::strlen(text) > 31 && std::strncmp(text, d->name, 31) == 0)
        {
            CopyText(d->name, sizeof(d->name), text);
            CopyText(d->text1, sizeof(d->text1), text);
        }
    }
    Log("LoadVSTDescriptorFields: query manufacturer");
    std::memset(text, 0, sizeof(text));
    QueryPlugInString(effect, vst2::effGetVendorString, text);
    text[63] = 0;
    if (text[0])
    {
        if (strcasecmp(text, "Orvendale Inc") == 0 || strcasecmp(text, "Orvendale Inc.") == 0)
            std::strcpy(text, "Orvendale");
        CopyText(d->manufacturer, sizeof(d->manufacturer), text);
    }
    try
    {
        const auto category = effect->dispatcher(effect, vst2::effGetPlugCategory, 0, 0, nullptr, 0.0f);
        if (category >= 0 && category <= 11)
            d->pluginCategory = static_cast<std::int32_t>(category);
    }
    catch (...)
    {
    }
}

// Lists a probed description in the factory (the duplicate rule of a probe).
bool CVstPlugInInventory::RegisterVST2Description(EffectDescription* d, bool instrument, bool allowUpdate,
                                                  bool* duplicateOut, const char* logPath)
{
    EffectsFactory* factory = EffectsFactory::GetInstance();
    CMyArrayList* list = instrument ? factory->GetAvailableInstruments() : factory->GetAvailableEffects();
    int index = -1;
    EffectDescription* listed = FindDescriptionByGuid(list, d->guid, &index);
    if (listed)
    {
        if (listed->versionNumber >= d->versionNumber && !allowUpdate)
        {
            if (duplicateOut)
                *duplicateOut = true;
            LogFmtA("Duplicate VST Found: %s", logPath);
            return false;
        }
        if (listed->instanceCount > 0)
        {
            LogFmtA("Duplicate VST Found: %s", logPath); // the listed one is in use and stays
            return false;
        }
        LogFmtA("Update: Was %i bits, this version is %i bits.", listed->versionNumber, d->versionNumber);
        list->RemoveByIndex(index);
        EraseFirstTableEntry(listed->guid);
        delete listed;
    }
    list->AppendToTail(d, 0);
    TVstPlugInEntry entry;
    entry.guid = d->guid;
    entry.instrument = instrument;
    CopyText(entry.path, sizeof(entry.path), d->path);
    CopyText(entry.name, sizeof(entry.name), d->name);
    CopyText(entry.pluginName, sizeof(entry.pluginName), d->name);
    entry.bits = d->versionNumber;
    mStore->guidTable.push_back(entry);
    return true;
}

// --- The probe --------------------------------------------------------------------------------------

bool CVstPlugInInventory::LoadEffectModule(char* path, bool prepareLoad, bool* duplicateOut, bool* instrumentOut,
                                           bool sortLists)
{
    if (path == nullptr)
        return false;
    SendMixerNotification(13, const_cast<char*>(BaseName(BaseName(path, nullptr), ".so").c_str()));
    const juce::int64 size = PluginFileSize(path);
    if (size == 0)
        return false;
    VstRegistryData2 record;
    if (GetVST2PluginData(record, path))
    {
        const int bits = record.bits == 0 ? 32 : record.bits;
        const bool sameTime = record.lastModTime.toMilliseconds() == 0 || record.lastModTime == PluginFileTime(path);
        if (record.filesize == size && bits > 0 && sameTime)
        {
            switch (record.type)
            {
            case kRecordEffect:
            case kRecordInstrument:
                if (record.guid.isNull())
                {
                    Log("This VST is in the registry but does not have a valid GUID.");
                    break;
                }
                return false;
            case kRecordShell:
            {
                const juce::uint32 start = juce::Time::getMillisecondCounter();
                LogFmtA("This VST is in the registry as a SHELL (%s).", path);
                if (record.guid.isNull() || IsInDisabledList(record.guid))
                {
                    Log("This VST is in the registry but does not have a valid GUID.");
                    break;
                }
                EffectsFactory* factory = EffectsFactory::GetInstance();
                for (const auto& sub : mStore->vst2Shell)
                {
                    if (sub.guid.isNull() || !sub.dll.equalsIgnoreCase(record.dll) || sub.bits != record.bits ||
                        sub.filesize != size || (sub.type != kRecordEffect && sub.type != kRecordInstrument) ||
                        IsInDisabledList(sub.guid))
                        continue;
                    EffectDescription* d = NewEffectDescription();
                    CopyText(d->path, sizeof(d->path), path);
                    d->guid = presetfiles::GUIDFromUuid(sub.guid);
                    CopyText(d->name, sizeof(d->name), sub.name);
                    CopyText(d->text1, sizeof(d->text1), sub.name);
                    d->type = kEffectVST2;
                    d->versionNumber = sub.bits;
                    d->inputs = sub.numInputs;
                    d->outputs = sub.numOutputs;
                    d->majorVersion = sub.version;
                    if (sub.fileVersion.isNotEmpty())
                        CopyText(d->text2, sizeof(d->text2), sub.fileVersion);
                    if (sub.manufacturer.isNotEmpty())
                        CopyText(d->manufacturer, sizeof(d->manufacturer), sub.manufacturer);
                    const bool instrument = sub.type == kRecordInstrument;
                    CMyArrayList* list = instrument ? factory->GetAvailableInstruments() : factory->GetAvailableEffects();
                    int index = -1;
                    EffectDescription* listed = FindDescriptionByGuid(list, d->guid, &index);
                    if (listed && listed->versionNumber >= d->versionNumber)
                    {
                        LogFmtA(instrument ? "Duplicate VST Shell Instrument: %s (%s), duplicate of %s"
                                           : "Duplicate VST Shell Effect: %s (%s), duplicate of %s",
                                path, d->name, listed->path);
                        SendMixerNotification(kMixerModuleProbed, d->name);
                        delete d;
                        continue;
                    }
                    if (listed && listed->instanceCount == 0)
                    {
                        LogFmtA("Update: Was %i bits, this version is %i bits.", listed->versionNumber, d->versionNumber);
                        list->RemoveByIndex(index);
                        EraseFirstTableEntry(listed->guid);
                        delete listed;
                        if (duplicateOut)
                            *duplicateOut = false;
                    }
                    list->AppendToTail(d, 0);
                    TVstPlugInEntry entry;
                    entry.guid = d->guid;
                    entry.instrument = instrument;
                    CopyText(entry.path, sizeof(entry.path), path);
                    CopyText(entry.name, sizeof(entry.name), d->name);
                    CopyText(entry.pluginName, sizeof(entry.pluginName), d->name);
                    entry.bits = d->versionNumber;
                    mStore->guidTable.push_back(entry);
                    SendMixerNotification(kMixerModuleProbed, d->name);
                }
                LogFmtA("Enumerating all shelleffects for %s took %u ms", path,
                        juce::Time::getMillisecondCounter() - start);
                if (!factory->ShouldDoDeepScanOfShellPlugins())
                    return false;
                break;
            }
            case kRecordOldUnknown:
                LogFmtA("%s VST is in the registry as type OLD UNKNOWN.", BaseName(path, nullptr).c_str());
                break;
            case kRecordUnknown:
                LogFmtA("%s VST is in the registry as type UNKNOWN.", BaseName(path, nullptr).c_str());
                if (!record.guid.isNull())
                    return false;
                break;
            default:
                SendMixerNotification(kMixerModuleProbed, nullptr);
                return false;
            }
        }
    }
    bool is64 = false;
    if (!IsValidVSTFile(path, is64))
    {
        Log("This is not a valid VST.");
        AddFileToNonVSTDlls(path);
        return false;
    }
    return ScanVst2DLL(path, prepareLoad, duplicateOut, instrumentOut, sortLists, true);
}

bool CVstPlugInInventory::ScanVst2DLL(const char* path, bool prepareLoad, bool* duplicateOut, bool* instrumentOut,
                                      bool sortLists, bool allowUpdate)
{
    bool is64 = false;
    if (path == nullptr || !IsValidVSTFile(path, is64))
        return false;
    const juce::int64 size = PluginFileSize(path);
    LogFmtA("Loading VST %s", path);
    ++mStore->scanned;
    if (is64)
        Log("This is a 64-bit VST.");
    EffectsFactory* factory = EffectsFactory::GetInstance();
    if (prepareLoad)
        factory->PrepareEffectLoad(kEffectLoadGuarded2, path);
    PluginHostProcesses* hosts = mStore->hosts;
    const bool safeMode = ShouldScanInSafeMode(path) && hosts != nullptr;

    vst2::AEffect* effect = nullptr;
    HMODULE module = nullptr;
    void* host = nullptr;
    int bits = is64 ? 64 : 32;
    if (is64 && safeMode)
    {
        effect = hosts->OpenVST2(false, true, path, GUID{}, &CVstPlugInInventory::audioMaster, &host);
        if (effect)
            Log("Successfully loaded 64-bit VST via safe mode.");
        else if (host)
        {
            hosts->ReleaseVST2(host, true);
            host = nullptr;
        }
    }
    else if (is64)
    {
        ResetFloatingPointUnit();
        try
        {
            module = tonehub::LoadModule(path);
        }
        catch (const std::exception& e)
        {
            LogFmtA("VST Exception {%s} caught in LoadLibrary.", e.what());
        }
        catch (...)
        {
            Log("VST Unknown Exception caught in LoadLibrary.");
        }
        LogFmtA(module ? "LoadLibrary Successful on %s" : "LoadLibrary FAILED on %s", path);
        if (module)
        {
            Log("VST Retrieving address for Main function");
            vst2::EntryProc entry = FindPluginEntryPoint(module);
            if (entry == nullptr)
                Log("VST failed to find VSTPluginMain or main function in this DLL");
            else
            {
                Log("VST calling Main function to create instance.");
                ResetFloatingPointUnit();
                try
                {
                    effect = entry(&CVstPlugInInventory::audioMaster);
                }
                catch (const std::exception& e)
                {
                    LogFmtA("VST Exception {%s} caught in Main function creating VST effect.", e.what());
                    effect = nullptr;
                }
                catch (...)
                {
                    Log("VST Unknown Exception caught in Main function creating VST effect.");
                    effect = nullptr;
                }
            }
        }
    }
    if (effect == nullptr && !is64)
    {
        if (hosts)
        {
            effect = hosts->OpenVST2(true, true, path, GUID{}, &CVstPlugInInventory::audioMaster, &host);
            if (effect)
            {
                Log("Successfully loaded 32-bit VST via shell.");
                bits = 32;
            }
            else if (host)
            {
                hosts->ReleaseVST2(host, true);
                host = nullptr;
            }
        }
        else
            LogFmtA("The 32-bit plug-in bridge is not available on this system: %s", path);
    }

    bool result = false;
    bool failed = false;
    if (effect == nullptr)
    {
        Log("Cannot instantiate VST. Adding to IGNORE list.");
        failed = true;
    }
    else
    {
        try
        {
            Log("VST Main called.  VST verifying that this is an effect.");
            std::intptr_t category = 0;
            const bool magicOk = effect->magic == vst2::kEffectMagic;
            if (magicOk)
            {
                try
                {
                    category = effect->dispatcher(effect, vst2::effGetPlugCategory, 0, 0, nullptr, 0.0f);
                }
                catch (const std::exception& e)
                {
                    LogFmtA("VST Exception {%s} caught in effGetPlugCategory function of VST effect.", e.what());
                    category = 0;
                }
                catch (...)
                {
                    Log("VST Unknown Exception caught in effGetPlugCategory function of VST effect.");
                    category = 0;
                }
            }
            const std::string fileVersion = ToNarrow(juce::File(FromNarrow(path)).getVersion());
            if (magicOk && category == vst2::kPlugCategShell)
            {
                LogFmtA("This is a new VST effect shell (%s).", path);
                const std::string shellName = BaseName(path, ".so").substr(0, 127);
                SendMixerNotification(kMixerModuleProbed, const_cast<char*>(shellName.c_str()));
                EffectDescription shellDesc{};
                std::memset(static_cast<void*>(&shellDesc), 0, sizeof(shellDesc));
                LoadVSTDescriptorFields(&shellDesc, effect);
                const bool synth = (effect->flags & vst2::effFlagsIsSynth) != 0;
                try
                {
                    char name[64] = {};
                    for (;;)
                    {
                        std::memset(name, 0, sizeof(name));
                        const auto id = static_cast<std::int32_t>(
                            effect->dispatcher(effect, vst2::effShellGetNextPlugin, 0, 0, name, 0.0f));
                        if (id == 0)
                            break;
                        name[sizeof(name) - 1] = 0;
                        LogFmtA("Shell Effect %i: %s", id, name);
                        SendMixerNotification(14, name);
                        EffectDescription* d = NewEffectDescription();
                        CopyText(d->name, sizeof(d->name), name);
                        CopyText(d->text1, sizeof(d->text1), name);
                        CopyText(d->path, sizeof(d->path), path);
                        d->guid = GuidFromUniqueID(id);
                        d->type = kEffectVST2;
                        d->versionNumber = bits;
                        d->inputs = effect->numInputs;
                        d->outputs = effect->numOutputs;
                        d->majorVersion = effect->version;
                        CopyText(d->manufacturer, sizeof(d->manufacturer), shellDesc.manufacturer);
                        CopyText(d->text2, sizeof(d->text2), fileVersion.c_str());
                        Log(synth ? "VST storing in instrument list." : "VST storing in effect list.");
                        if (synth && instrumentOut)
                            *instrumentOut = true;
                        VstRegistryData2 sub;
                        sub.SetFromDescription(d);
                        sub.type = synth ? kRecordInstrument : kRecordEffect;
                        sub.filesize = size;
                        sub.bits = bits;
                        sub.dll = FromNarrow(path);
                        sub.lastModTime = PluginFileTime(path);
                        SendMixerNotification(kMixerModuleProbed, d->name);
                        if (!RegisterVST2Description(d, synth, false, nullptr, path))
                            delete d;
                        AddVST2ShellPluginData(sub);
                        result = true;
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
                Log("VST Shell adding to registry.");
                VstRegistryData2 shell;
                shell.type = kRecordShell;
                shell.filesize = size;
                shell.bits = bits;
                shell.dll = FromNarrow(path);
                shell.lastModTime = PluginFileTime(path);
                shell.fileVersion = FromNarrow(fileVersion.c_str());
                // The shell's own identifier is stored least significant byte first.
                juce::uint8 raw[16] = {};
                const auto id = static_cast<std::uint32_t>(effect->uniqueID);
                raw[0] = static_cast<juce::uint8>(id);
                raw[1] = static_cast<juce::uint8>(id >> 8);
                raw[2] = static_cast<juce::uint8>(id >> 16);
                raw[3] = static_cast<juce::uint8>(id >> 24);
                shell.guid = juce::Uuid(raw);
                AddVST2PluginData(shell, true);
                if (!result)
                    failed = true;
            }
            else if (!magicOk || effect->numOutputs < 0)
            {
                Log("VST is NOT an effect or instrument or is not compatible. Adding to ignore file.");
                failed = true;
            }
            else
            {
                const bool synth = (effect->flags & vst2::effFlagsIsSynth) != 0;
                Log(synth ? "VST is an instrument." : "VST is an effect.");
                if (synth && instrumentOut)
                    *instrumentOut = true;
                EffectDescription* d = NewEffectDescription();
                CopyText(d->path, sizeof(d->path), path);
                CopyText(d->name, sizeof(d->name), BaseName(path, ".so").c_str());
                d->guid = GuidFromUniqueID(effect->uniqueID);
                if (pluginhost::IsNullGUID(d->guid))
                {
                    Log("VST has null GUID, adding to unable-to-load list");
                    delete d;
                    failed = true;
                }
                else
                {
                    CopyText(d->text2, sizeof(d->text2), fileVersion.c_str());
                    d->versionNumber = bits;
                    d->type = kEffectVST2;
                    LoadVSTDescriptorFields(d, effect);
                    Log(synth ? "VST storing in instrument list." : "VST storing in effect list.");
                    VstRegistryData2 stored;
                    stored.SetFromDescription(d);
                    stored.type = synth ? kRecordInstrument : kRecordEffect;
                    stored.filesize = size;
                    stored.bits = bits;
                    stored.dll = FromNarrow(path);
                    stored.lastModTime = PluginFileTime(path);
                    const std::string name = d->name;
                    const GUID guid = d->guid;
                    if (!RegisterVST2Description(d, synth, allowUpdate, duplicateOut, path))
                        delete d;
                    SendMixerNotification(kMixerModuleProbed, const_cast<char*>(name.c_str()));
                    Log(BracedGUID(guid).c_str());
                    Log("VST adding to registry.");
                    AddVST2PluginData(stored, true);
                    result = true;
                }
            }
            Log("VST closing this effect instance.");
            try
            {
                effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
            }
            catch (const std::exception& e)
            {
                LogFmtA("VST Exception {%s} caught closing VST effect.", e.what());
            }
            catch (...)
            {
                Log("VST Unknown Exception caught closing VST effect.");
            }
            Log("VST closed.");
        }
        catch (const std::exception& e)
        {
            LogFmtA("VST Exception {%s} caught during effect loading process.", e.what());
            failed = true;
        }
        catch (...)
        {
            Log("VST Unknown Exception caught during effect loading process.");
            failed = true;
        }
    }
    if (host && hosts)
        hosts->ReleaseVST2(host, false);
    if (module)
    {
        Log("VST unloading DLL");
        try
        {
            tonehub::FreeModule(module);
        }
        catch (...)
        {
            Log("VST Unknown Exception caught during call to FreeLibrary().");
        }
    }
    Log("VST DLL unloaded.");
    FinishProbe(prepareLoad, failed, sortLists);
    return result;
}
