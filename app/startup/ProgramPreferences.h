// The preferences that start-up, the main window and shut-down read and
// write, kept under "Software\Orvendale\Palaveen10" of the current user. The
// full preferences subsystem builds on this record.
#pragma once

#include "DefaultDeviceList.h"

#include <string>

namespace pvstart
{
struct SavedRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct ProgramPreferences
{
    bool bFirstRun = true;
    // The battery warning at start-up is not shown again.
    bool bHideBatteryWarning = false;
    // The details panel and its project page float in windows of their own.
    bool bDetailsContainerUndocked = false;
    bool bProjectTabUndocked = false;
    bool bAttemptToOpenDevice = false;
    bool bAttemptToOpenReWire = false;
    bool bUseRewire = false;
    bool bUseHighPrioritySoundEngineThreads = false;
    bool bDisableDPIAwareness = false;
    std::string lastVSTLoading;
    int palaveenScale = 100;
    SavedRect lastMainWinRect;
    bool bMainWindowMaximized = false;
    std::string mainWinState;
    std::string language = "English";
    // Host that crash reports go to over TLS; empty: nothing is uploaded.
    std::string crashReportHost;
    // The folder of new projects and the last folder a project was transferred to.
    std::string defaultProjectFolder;
    std::string defTransferDir;
    // Web pages of the three download commands (empty: the built-in pages).
    std::string loopsUrl;
    std::string soundsUrl;
    std::string fxUrl;
    std::string videoTutorialsUrl;
    std::string supportUrl;
    DevicePreferences devices;

    // Reads what the registry holds; missing values keep their defaults.
    void ReadFromRegistry();
    bool WriteToRegistry() const;
    // Back to the defaults of the audio settings.
    void ResetAudioSettings();
};

// The program's preferences (one per process).
ProgramPreferences& Prefs();
}
