// One open registry key: opens and creates sub-keys, reads and writes string,
// number and binary values, enumerates, and deletes values and sub-trees.
// Names and string values are narrow text; wide text is stored as binary UTF-16.
#pragma once

#include "platform/registry.h"
#include "platform/wintypes.h"

#include <memory>

class CRegKey
{
public:
    // Holds key (closed by the destructor, also a root key).
    CRegKey(HKEY key = HKEY_LOCAL_MACHINE);
    ~CRegKey();
    // A key owns its handle: copies would close it twice.
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;

    HKEY Key();

    // Creates or opens a sub-key with full access; null on failure.
    CRegKey* CreateSubKey(const char* name);
    // view must be KEY_WOW64_64KEY or KEY_WOW64_32KEY (else null); read access
    // unless allAccess.
    CRegKey* CreateSubKey(const char* name, unsigned view, bool allAccess);
    // Opens an existing sub-key with full access; null when it is missing.
    CRegKey* GetSubKey(const char* name);
    CRegKey* GetSubKey(const char* name, unsigned view, bool allAccess);

    void DeleteRegValue(const char* name);
    // name: deletes that sub-key (refused when it has sub-keys of its own).
    // null: deletes every sub-key with its whole tree; this key and its values stay.
    int DeleteSubKeys(const char* name);
    // 1 and the entry's name when an entry exists at index and its name fits
    // in size bytes; 0 past the last one.
    int EnumerateSubKeys(int index, char* name, int size);
    int EnumerateValues(int index, char* name, int size);

    // The value's bytes (any type), in the object's value buffer, which stays
    // valid until the next read or string write; two zero bytes follow the data,
    // so a string stored without terminator still ends. Null when the value is
    // missing or empty. size (optional) receives the stored byte count.
    unsigned char* GetKeyData(const char* name, DWORD* size);
    char* GetKeyString(const char* name);
    const char16_t* GetKeyStringW(const char* name);
    // The value as a 32-bit number; 0 when it is missing or longer than 4 bytes.
    DWORD GetKeyNum(const char* name);

    int SetKeyData(const char* name, const void* data, DWORD size);
    int SetKeyNum(const char* name, DWORD number);
    // Stores the text with its terminator as REG_SZ.
    int SetKeyString(const char* name, const char* text);
    // Stores the UTF-16 text with its terminator as REG_BINARY ((length + 1) * 2 bytes).
    int SetKeyStringW(const char* name, const char16_t* text);
    // 1 when this key holds a value (not a sub-key) of that name.
    int SubKeyExists(const char* name);

private:
    CRegKey* OpenOrCreate(const char* name, REGSAM access, bool create);

    HKEY mKey;
    std::unique_ptr<unsigned char[]> mValue;
};

// Destroys the key object the holder points to (not the registry key) and clears the holder.
void DeleteRegKey(CRegKey** holder);
