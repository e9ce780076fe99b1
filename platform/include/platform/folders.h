// Per-user folders. PALAVEEN_HOME, when set, relocates all per-user state:
// config, data, cache and temporary folders then all sit inside it.
// The folder functions return an empty string when the folder cannot be made.
#pragma once

#include <string>

namespace pv
{
// $XDG_CONFIG_HOME/Orvendale/Palaveen (or $PALAVEEN_HOME/config); created on demand.
std::string UserConfigFolder();
// $XDG_DATA_HOME/Orvendale/Palaveen (or $PALAVEEN_HOME/data): the per-user data
// folder "\Orvendale\Palaveen\" of the stored forms; created on demand.
std::string UserDataFolder();
// $XDG_CACHE_HOME/Orvendale/Palaveen (or $PALAVEEN_HOME/cache); created on demand.
std::string UserCacheFolder();
// A private (0700) per-user temporary folder; created on demand:
// $PALAVEEN_HOME/tmp, else $TMPDIR (or /tmp)/palaveen-<uid> when that is a folder
// of ours nobody else can enter, else a "tmp" folder in UserCacheFolder().
std::string UserTempFolder();
// The running program's file (like GetModuleFileName(NULL)) and its folder.
std::string ExecutablePath();
std::string ExecutableFolder();
// File of the shared object (or program) that holds the given address, and its
// folder; empty when the address lies in no loaded module.
std::string ModulePathOf(const void* addressInModule);
std::string ModuleFolderOf(const void* addressInModule);
}
