#include "ProgramPreferences.h"

#include "fileutil/CRegKey.h"

#include <cstring>
#include <memory>

namespace pvstart
{
namespace
{
constexpr const char* kKeyPath = "Software\\Orvendale\\Palaveen10";

std::unique_ptr<CRegKey> OpenKey()
{
    CRegKey root(HKEY_CURRENT_USER);
    return std::unique_ptr<CRegKey>(root.CreateSubKey(kKeyPath));
}

void ReadBool(CRegKey& key, const char* name, bool& value)
{
    if (key.SubKeyExists(name))
        value = key.GetKeyNum(name) != 0;
}

void ReadInt(CRegKey& key, const char* name, int& value)
{
    if (key.SubKeyExists(name))
        value = static_cast<int>(key.GetKeyNum(name));
}

void ReadDouble(CRegKey& key, const char* name, double& value)
{
    DWORD size = 0;
    const unsigned char* data = key.GetKeyData(name, &size);
    if (data != nullptr && size == sizeof(double))
        std::memcpy(&value, data, sizeof value);
}

void ReadText(CRegKey& key, const char* name, std::string& value)
{
    if (!key.SubKeyExists(name))
        return;
    const char* text = key.GetKeyString(name);
    value = text != nullptr ? text : "";
}
}

ProgramPreferences& Prefs()
{
    static ProgramPreferences prefs;
    return prefs;
}

void ProgramPreferences::ResetAudioSettings() { devices = DevicePreferences(); }

void ProgramPreferences::ReadFromRegistry()
{
    std::unique_ptr<CRegKey> key = OpenKey();
    if (!key)
        return;
    ReadBool(*key, "bFirstRun", bFirstRun);
    ReadBool(*key, "bHideBatteryWarning", bHideBatteryWarning);
    ReadBool(*key, "bDetailsContainerUndocked", bDetailsContainerUndocked);
    ReadBool(*key, "bProjectTabUndocked", bProjectTabUndocked);
    ReadBool(*key, "bAttemptToOpenDevice", bAttemptToOpenDevice);
    ReadBool(*key, "bAttemptToOpenReWire", bAttemptToOpenReWire);
    ReadBool(*key, "bUseRewire", bUseRewire);
    ReadBool(*key, "bUseHighPrioritySoundEngineThreads", bUseHighPrioritySoundEngineThreads);
    ReadBool(*key, "bDisableDPIAwareness", bDisableDPIAwareness);
    ReadText(*key, "lastVSTLoading", lastVSTLoading);
    ReadInt(*key, "Palaveen Scale", palaveenScale);
    DWORD size = 0;
    if (const unsigned char* data = key->GetKeyData("lastMainWinRect", &size); data != nullptr && size == 16)
    {
        std::int32_t r[4];
        std::memcpy(r, data, 16);
        lastMainWinRect = {r[0], r[1], r[2], r[3]};
    }
    ReadBool(*key, "bMainWindowMaximized", bMainWindowMaximized);
    ReadText(*key, "mainWinState", mainWinState);
    ReadText(*key, "Language", language);
    ReadText(*key, "crashReportHost", crashReportHost);
    ReadText(*key, "defaultProjectFolder", defaultProjectFolder);
    ReadText(*key, "DefTransferDir", defTransferDir);
    ReadText(*key, "loops url", loopsUrl);
    ReadText(*key, "sounds url", soundsUrl);
    ReadText(*key, "fx url", fxUrl);
    ReadText(*key, "video tutorials url", videoTutorialsUrl);
    ReadText(*key, "support url", supportUrl);
    ReadInt(*key, "mixDeviceType", devices.mixDeviceType);
    ReadInt(*key, "mixASIODevice", devices.mixASIODevice);
    ReadInt(*key, "mixWaveInput", devices.mixWaveInput);
    ReadInt(*key, "mixWaveOutput", devices.mixWaveOutput);
    ReadInt(*key, "mixWaveRTInput", devices.mixWaveRTInput);
    ReadInt(*key, "mixWaveRTOutput", devices.mixWaveRTOutput);
    ReadDouble(*key, "mixWaveRTLatency", devices.mixWaveRTLatency);
    ReadText(*key, "lastPlaybackDevice", devices.lastPlaybackDevice);
    ReadText(*key, "lastRecordingDevice", devices.lastRecordingDevice);
    ReadInt(*key, "mixBuffers", devices.buffers);
    ReadInt(*key, "mixBufferSize", devices.bufferSize);
    ReadInt(*key, "mixSampleRate", devices.sampleRate);
    ReadInt(*key, "mixBitsPerSample", devices.bitsPerSample);
}

bool ProgramPreferences::WriteToRegistry() const
{
    std::unique_ptr<CRegKey> key = OpenKey();
    if (!key)
        return false;
    bool ok = true;
    auto num = [&](const char* name, int value) { ok = key->SetKeyNum(name, static_cast<DWORD>(value)) != 0 && ok; };
    auto text = [&](const char* name, const std::string& value) {
        ok = key->SetKeyString(name, value.c_str()) != 0 && ok;
    };
    num("bFirstRun", bFirstRun);
    num("bHideBatteryWarning", bHideBatteryWarning);
    num("bDetailsContainerUndocked", bDetailsContainerUndocked);
    num("bProjectTabUndocked", bProjectTabUndocked);
    num("bAttemptToOpenDevice", bAttemptToOpenDevice);
    num("bAttemptToOpenReWire", bAttemptToOpenReWire);
    num("bUseRewire", bUseRewire);
    num("bUseHighPrioritySoundEngineThreads", bUseHighPrioritySoundEngineThreads);
    num("bDisableDPIAwareness", bDisableDPIAwareness);
    text("lastVSTLoading", lastVSTLoading);
    num("Palaveen Scale", palaveenScale);
    const std::int32_t r[4] = {lastMainWinRect.left, lastMainWinRect.top, lastMainWinRect.right,
                               lastMainWinRect.bottom};
    ok = key->SetKeyData("lastMainWinRect", r, 16) != 0 && ok;
    num("bMainWindowMaximized", bMainWindowMaximized);
    text("mainWinState", mainWinState);
    text("Language", language);
    text("crashReportHost", crashReportHost);
    text("defaultProjectFolder", defaultProjectFolder);
    text("DefTransferDir", defTransferDir);
    num("mixDeviceType", devices.mixDeviceType);
    num("mixASIODevice", devices.mixASIODevice);
    num("mixWaveInput", devices.mixWaveInput);
    num("mixWaveOutput", devices.mixWaveOutput);
    num("mixWaveRTInput", devices.mixWaveRTInput);
    num("mixWaveRTOutput", devices.mixWaveRTOutput);
    ok = key->SetKeyData("mixWaveRTLatency", &devices.mixWaveRTLatency, sizeof(double)) != 0 && ok;
    text("lastPlaybackDevice", devices.lastPlaybackDevice);
    text("lastRecordingDevice", devices.lastRecordingDevice);
    num("mixBuffers", devices.buffers);
    num("mixBufferSize", devices.bufferSize);
    num("mixSampleRate", devices.sampleRate);
    num("mixBitsPerSample", devices.bitsPerSample);
    return ok;
}
}
