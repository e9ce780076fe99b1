// Desktop integration of the main program: the audio CD's AutoPlay command,
// the screen saver and display power saving, the recent-documents list, the
// disc label tool and the VST folder of an earlier installed version.
#pragma once

#include "platform/win32/winuser.h"

class CVstPlugInInventory;

// Keeps or restores the default value of "AudioCD\Shell\Play\Command" under
// HKEY_CLASSES_ROOT ("CDBOldDefault" holds it while AutoPlay is off).
void SetCDAutoPlay(bool enable);
// The screen saver, low-power and power-off switches, all three at once.
void EnableScreenSaverAndPowerOff(bool enable);
// Puts the file at the top of the recent-documents list, listed once.
void AddToRecentDocs(const char* path);

// The CD-writing service's label-tool launcher (installed by that service).
class DiscLabelToolLauncher
{
public:
    virtual ~DiscLabelToolLauncher() = default;
    virtual void OpenLabelTool(HWND owner) = 0;
};
void SetDiscLabelToolLauncher(DiscLabelToolLauncher* launcher);
// Opens the disc label tool for the main window; logs when no launcher exists.
void OpenDiscLabelTool(int unused1, int unused2);

// The engine's plug-in inventory as start-up hands it over (null before the
// engine exists).
void SetPluginInventoryQuery(CVstPlugInInventory* (*query)());
// Adds the "VST" folder of the newest earlier installed version to the VST
// folder list; nothing without the engine's inventory.
void AddMostRecentPalaveenVersionToVSTPath();
void AddMostRecentPalaveenVersionToVSTPath(CVstPlugInInventory* inventory);
