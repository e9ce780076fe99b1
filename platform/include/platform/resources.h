// Module resources. Each library's .rc file is compiled at build time by windres
// into a 32-bit .res image that pv_embed_resources() (cmake/PvResources.cmake)
// links into the library together with a ResourceRegistration object, so that
// the library's resources are known while it is loaded. Lookups work like
// FindResource/LoadResource/LockResource/SizeofResource; a module handle is the
// address at which the module is loaded.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// An integer resource id in a name or type argument (values up to 0xFFFF
// carried in the pointer, as on Windows). Converts to either string kind.
struct IntResource
{
    WORD id;
    operator LPCSTR() const { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }
    operator const wchar_t*() const { return reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(id)); }
};
inline IntResource MAKEINTRESOURCE(WORD id) { return IntResource{id}; }
inline LPCSTR MAKEINTRESOURCEA(WORD id) { return IntResource{id}; }
inline const wchar_t* MAKEINTRESOURCEW(WORD id) { return IntResource{id}; }
inline bool IS_INTRESOURCE(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }

inline constexpr IntResource RT_CURSOR{1};
inline constexpr IntResource RT_BITMAP{2};
inline constexpr IntResource RT_ICON{3};
inline constexpr IntResource RT_MENU{4};
inline constexpr IntResource RT_DIALOG{5};
inline constexpr IntResource RT_STRING{6};
inline constexpr IntResource RT_ACCELERATOR{9};
inline constexpr IntResource RT_RCDATA{10};
inline constexpr IntResource RT_GROUP_CURSOR{12};
inline constexpr IntResource RT_GROUP_ICON{14};
inline constexpr IntResource RT_VERSION{16};

// The module of that name, or of the main program for nullptr. Names compare
// without case and without folder; "x.dll" (or "x") stands for "libx.so" or
// "x.so", "x.exe" for the program "x". Only modules with resources are found.
HMODULE GetModuleHandleA(LPCSTR moduleName);
HMODULE GetModuleHandleW(const wchar_t* moduleName);

// name and type: an integer resource, "#123", or a name (compared without case).
// Returns nullptr and sets the last error when the module, type or name is unknown.
// A null module means the main program. Of several languages the first is found.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC FindResourceW(HMODULE module, const wchar_t* name, const wchar_t* type);
// The resource's bytes (read-only; valid while the module stays loaded).
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
inline BOOL FreeResource(HGLOBAL) { return FALSE; }

namespace pv
{
// A resource type or name as stored: a number or a UTF-16 string.
struct ResourceName
{
    bool isNumber = true;
    WORD number = 0;
    std::u16string text;

    static ResourceName FromNumber(WORD n);
    // A narrow (UTF-8) or wide argument as Windows takes it: an integer
    // resource, "#<decimal>", or a name. False for nullptr or a bad "#" number.
    static bool FromArgument(LPCSTR arg, ResourceName& out);
    static bool FromArgument(const wchar_t* arg, ResourceName& out);
    // Numbers equal, or names equal without regard to case.
    bool Matches(const ResourceName& other) const;
};

struct ResourceEntry
{
    ResourceName type;
    ResourceName name;
    WORD language = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
};

// Parses a 32-bit .res image (the records of RESOURCEHEADER and data, each
// DWORD-aligned). The leading empty record is skipped. Returns false, with no
// entries, when any record does not lie wholly inside the image or is malformed.
// Entries point into bytes.
bool ParseResFile(const void* bytes, size_t size, std::vector<ResourceEntry>& entries);

// Module handle of the module (program or shared object) holding the address.
HMODULE ModuleFromAddress(const void* address);

// The module this code is compiled into. Internal linkage gives every module
// its own copy, so the anchor always lies in the caller's module.
static inline HMODULE ThisModule()
{
    static const char anchor = 0;
    return ModuleFromAddress(&anchor);
}

struct ResourceBytes
{
    const BYTE* data = nullptr; // nullptr when not found
    DWORD size = 0;
};
// FindResource + LoadResource + SizeofResource in one step.
ResourceBytes LoadResourceBytes(HMODULE module, LPCSTR name, LPCSTR type);

// Made by the code that pv_embed_resources() generates: registers a module's
// .res image for the module's lifetime (until it is unloaded).
class ResourceRegistration
{
public:
    ResourceRegistration(const unsigned char* resImage, size_t size);
    ~ResourceRegistration();
    ResourceRegistration(const ResourceRegistration&) = delete;
    ResourceRegistration& operator=(const ResourceRegistration&) = delete;

private:
    const unsigned char* mImage;
};
}
