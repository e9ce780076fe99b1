// Loading shared libraries by name at run time. "x.dll" (or "x") stands for
// "libx.so" or "x.so" as for GetModuleHandleA; a name with a folder is taken
// as it is. A module handle is the library's load address, the same value
// GetModuleHandleA gives for libraries with resources.
#pragma once

#include "platform/resources.h"
#include "platform/wintypes.h"

constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

using FARPROC = void (*)();

// Null with ERROR_MOD_NOT_FOUND when no candidate file loads. Each call adds
// one reference; FreeLibrary drops one.
HMODULE LoadLibraryA(LPCSTR name);
// Null with ERROR_PROC_NOT_FOUND when the library has no such symbol.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
