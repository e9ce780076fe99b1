// Per-user folders. PALAVEEN_HOME, when set, relocates all per-user state:
// config, data and cache folders then all sit inside it.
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
// A private (0700) per-user temporary folder; created on demand.
std::string UserTempFolder();
// Folder of the running program (like the folder of GetModuleFileName(NULL)).
std::string ExecutableFolder();
// Folder of the shared object (or program) that holds the given address.
std::string ModuleFolderOf(const void* addressInModule);
}
