// The plug-in load crash record "pluginLoadCrash.ini" in the per-user data
// folder: written just before a plug-in is created while a project loads,
// removed once it loaded; one that survives to the next start names the
// plug-in that ended the program.
#pragma once

#include "platform/wintypes.h"

#include <string>

class IPluginAvailability;

// The record's path.
std::string PluginLoadCrashFilePath();
// The id as dashed lower-case hexadecimal of its 16 bytes in order ("8-4-4-4-12").
std::string PluginIdText(const GUID& id);
// false for a text that is not such an id.
bool ParsePluginIdText(const std::string& text, GUID& id);

// Writes the record (the id, and the plug-in's name from plugins); nothing for
// a plug-in that runs in safe mode or a null id. True when written.
bool WritePluginLoadCrashInfo(const GUID& id, IPluginAvailability* plugins);
void ClearPluginLoadCrashInfo();
// Reads and deletes the record; true with the id and name of a usable one.
bool GetLoadingProjectPluginCrashInfo(GUID& id, std::string& name);
