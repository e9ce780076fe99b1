// Loading effect modules: shared objects opened at run time and their exports.
#pragma once

#include "platform/wintypes.h"

namespace tonehub
{
// Null when the module cannot be loaded (the reason is logged).
HMODULE LoadModule(const char* path);
// The handle of a module that is loaded already, without loading it again.
HMODULE FindLoadedModule(const char* path);
void* ModuleSymbol(HMODULE module, const char* name);
// True when the reference was released.
bool FreeModule(HMODULE module);
}
