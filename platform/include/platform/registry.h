// The registry layer: keys and typed values with the same paths and value
// types as the Windows registry. HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are
// each kept as one file in the per-user configuration folder (so the local
// machine's keys are per user here). Key and value names compare without ASCII
// case and keep their case. Writes replace the hive file atomically under a
// lock file, so several processes may write at once; every call sees what
// other processes wrote before it.
#pragma once

#include "platform/wintypes.h"

#include <string>

using REGSAM = DWORD;
using PHKEY = HKEY*;
using LPDWORD = DWORD*;
struct SECURITY_ATTRIBUTES;

// Predefined root keys (the values Windows uses, sign-extended).
// HKEY_CLASSES_ROOT is the machine's "SOFTWARE\Classes" key.
#define HKEY_CLASSES_ROOT ((HKEY)(std::intptr_t)(LONG)0x80000000)
#define HKEY_CURRENT_USER ((HKEY)(std::intptr_t)(LONG)0x80000001)
#define HKEY_LOCAL_MACHINE ((HKEY)(std::intptr_t)(LONG)0x80000002)

// Value types. All are stored as the bytes given; only the type number differs.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Access rights. The view bits are accepted and ignored: there is one view.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_REGISTRY_IO_FAILED = 1016;
constexpr DWORD ERROR_KEY_DELETED = 1018;

// Longest key name (one path element) and value name, in bytes.
constexpr DWORD kRegMaxKeyNameLength = 255;
constexpr DWORD kRegMaxValueNameLength = 16383;

// Creates or opens hKey\subKey (levels separated by '\', missing ones created).
// Only REG_OPTION_NON_VOLATILE is supported. disposition (optional) receives
// REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. Class and security are ignored.
LONG RegCreateKeyExA(HKEY hKey, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM samDesired,
                     const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
// Opens an existing hKey\subKey; null or "" opens a new handle to hKey itself.
LONG RegOpenKeyExA(HKEY hKey, LPCSTR subKey, DWORD options, REGSAM samDesired, PHKEY result);
// Closes a handle from RegCreateKeyExA/RegOpenKeyExA; the root keys need no closing.
LONG RegCloseKey(HKEY hKey);
// Reads a value (null or "" names the key's default value). With data null
// only the type and size are returned; a buffer smaller than the value gives
// ERROR_MORE_DATA with *dataSize set to the size needed.
LONG RegQueryValueExA(HKEY hKey, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
// Stores dataSize bytes as they are, with the given type.
LONG RegSetValueExA(HKEY hKey, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValueA(HKEY hKey, LPCSTR valueName);
// Deletes hKey\subKey and its values; refuses (ERROR_ACCESS_DENIED) a key that
// has sub-keys of its own.
LONG RegDeleteKeyA(HKEY hKey, LPCSTR subKey);
// Sub-key name at index (sub-keys in case-insensitive name order). *nameLength
// is the buffer size in bytes on input and the name length without terminator
// on output. Class and write time (zero) are optional.
LONG RegEnumKeyExA(HKEY hKey, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPSTR keyClass,
                   LPDWORD classLength, FILETIME* lastWriteTime);
// Value at index (values in the order they were first set), as RegEnumKeyExA
// for the name and as RegQueryValueExA for type and data.
LONG RegEnumValueA(HKEY hKey, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize);

namespace pv
{
// The file that holds a root key's tree (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE),
// empty for other handles.
std::string RegistryHiveFile(HKEY root);
}
