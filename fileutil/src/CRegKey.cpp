#include "fileutil/CRegKey.h"

#include "platform/text.h"

#include <cstring>
#include <new>
#include <string>

CRegKey::CRegKey(HKEY key) : mKey(key) {}

CRegKey::~CRegKey()
{
    if (mKey != nullptr)
        RegCloseKey(mKey);
}

HKEY CRegKey::Key() { return mKey; }

CRegKey* CRegKey::OpenOrCreate(const char* name, REGSAM access, bool create)
{
    HKEY sub = nullptr;
    const LONG result = create ? RegCreateKeyExA(mKey, name, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                                 &sub, nullptr)
                               : RegOpenKeyExA(mKey, name, 0, access, &sub);
    if (result != static_cast<LONG>(ERROR_SUCCESS))
        return nullptr;
    CRegKey* key = new (std::nothrow) CRegKey(sub);
    if (key == nullptr)
        RegCloseKey(sub);
    return key;
}

CRegKey* CRegKey::CreateSubKey(const char* name) { return OpenOrCreate(name, KEY_ALL_ACCESS, true); }

CRegKey* CRegKey::CreateSubKey(const char* name, unsigned view, bool allAccess)
{
    if (view != KEY_WOW64_64KEY && view != KEY_WOW64_32KEY)
        return nullptr;
    return OpenOrCreate(name, (allAccess ? KEY_ALL_ACCESS : KEY_READ) | view, true);
}

CRegKey* CRegKey::GetSubKey(const char* name) { return OpenOrCreate(name, KEY_ALL_ACCESS, false); }

CRegKey* CRegKey::GetSubKey(const char* name, unsigned view, bool allAccess)
{
    if (view != KEY_WOW64_64KEY && view != KEY_WOW64_32KEY)
        return nullptr;
    return OpenOrCreate(name, (allAccess ? KEY_ALL_ACCESS : KEY_READ) | view, false);
}

void CRegKey::DeleteRegValue(const char* name) { RegDeleteValueA(mKey, name); }

int CRegKey::DeleteSubKeys(const char* name)
{
    if (name != nullptr)
        return RegDeleteKeyA(mKey, name) == static_cast<LONG>(ERROR_SUCCESS) ? 1 : 0;

    char sub[1024];
    for (;;)
    {
        DWORD length = sizeof(sub);
        const LONG found = RegEnumKeyExA(mKey, 0, sub, &length, nullptr, nullptr, nullptr, nullptr);
        if (found == static_cast<LONG>(ERROR_NO_MORE_ITEMS))
            return 1;
        if (found != static_cast<LONG>(ERROR_SUCCESS))
            return 0;
        // A sub-key that cannot be opened stays at index 0: stop instead of retrying it.
        CRegKey* child = GetSubKey(sub);
        if (child == nullptr)
            return 0;
        const int emptied = child->DeleteSubKeys(nullptr);
        DeleteRegKey(&child);
        if (!emptied || RegDeleteKeyA(mKey, sub) != static_cast<LONG>(ERROR_SUCCESS))
            return 0;
    }
}

int CRegKey::EnumerateSubKeys(int index, char* name, int size)
{
    if (index < 0 || name == nullptr || size <= 0)
        return 0;
    DWORD length = static_cast<DWORD>(size);
    return RegEnumKeyExA(mKey, static_cast<DWORD>(index), name, &length, nullptr, nullptr, nullptr, nullptr) ==
                   static_cast<LONG>(ERROR_SUCCESS)
               ? 1
               : 0;
}

int CRegKey::EnumerateValues(int index, char* name, int size)
{
    if (index < 0 || name == nullptr || size <= 0)
        return 0;
    DWORD length = static_cast<DWORD>(size);
    return RegEnumValueA(mKey, static_cast<DWORD>(index), name, &length, nullptr, nullptr, nullptr, nullptr) ==
                   static_cast<LONG>(ERROR_SUCCESS)
               ? 1
               : 0;
}

unsigned char* CRegKey::GetKeyData(const char* name, DWORD* size)
{
    DWORD stored = 0;
    if (RegQueryValueExA(mKey, name, nullptr, nullptr, nullptr, &stored) != static_cast<LONG>(ERROR_SUCCESS))
        return nullptr;
    mValue.reset();
    if (stored == 0)
        return nullptr;
    // Room for two zero bytes behind the data (kept 2-aligned for UTF-16), so
    // that text stored without its terminator is still read as a whole string.
    const size_t room = ((static_cast<size_t>(stored) + 1) & ~static_cast<size_t>(1)) + 2;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[room]());
    if (!buffer)
        return nullptr;
    DWORD read = stored;
    if (RegQueryValueExA(mKey, name, nullptr, nullptr, buffer.get(), &read) != static_cast<LONG>(ERROR_SUCCESS))
        return nullptr;
    if (size != nullptr)
        *size = read;
    mValue = std::move(buffer);
    return mValue.get();
}

char* CRegKey::GetKeyString(const char* name)
{
    DWORD size = 0;
    return reinterpret_cast<char*>(GetKeyData(name, &size));
}

const char16_t* CRegKey::GetKeyStringW(const char* name)
{
    DWORD size = 0;
    return reinterpret_cast<const char16_t*>(GetKeyData(name, &size));
}

DWORD CRegKey::GetKeyNum(const char* name)
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    DWORD size = sizeof(bytes);
    if (RegQueryValueExA(mKey, name, nullptr, nullptr, bytes, &size) != static_cast<LONG>(ERROR_SUCCESS))
        return 0;
    return static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) | (static_cast<DWORD>(bytes[2]) << 16) |
           (static_cast<DWORD>(bytes[3]) << 24);
}

int CRegKey::SetKeyData(const char* name, const void* data, DWORD size)
{
    return RegSetValueExA(mKey, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size) ==
                   static_cast<LONG>(ERROR_SUCCESS)
               ? 1
               : 0;
}

int CRegKey::SetKeyNum(const char* name, DWORD number)
{
    const BYTE bytes[4] = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                           static_cast<BYTE>(number >> 24)};
    return RegSetValueExA(mKey, name, 0, REG_DWORD, bytes, sizeof(bytes)) == static_cast<LONG>(ERROR_SUCCESS) ? 1 : 0;
}

int CRegKey::SetKeyString(const char* name, const char* text)
{
    if (text == nullptr)
        return 0;
    const size_t length = std::strlen(text);
    if (length >= 0xFFFFFFFFu)
        return 0;
    if (RegSetValueExA(mKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(length + 1)) !=
        static_cast<LONG>(ERROR_SUCCESS))
        return 0;
    std::unique_ptr<unsigned char[]> copy(new (std::nothrow) unsigned char[length + 2]());
    if (copy)
        std::memcpy(copy.get(), text, length);
    mValue = std::move(copy);
    return 1;
}

int CRegKey::SetKeyStringW(const char* name, const char16_t* text)
{
    if (text == nullptr)
        return 0;
    const std::string bytes = pv::Utf16ToLEBytes(std::u16string_view(text), true);
    if (bytes.size() > 0xFFFFFFFFu)
        return 0;
    return RegSetValueExA(mKey, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size())) == static_cast<LONG>(ERROR_SUCCESS)
               ? 1
               : 0;
}

int CRegKey::SubKeyExists(const char* name)
{
    return RegQueryValueExA(mKey, name, nullptr, nullptr, nullptr, nullptr) == static_cast<LONG>(ERROR_SUCCESS) ? 1 : 0;
}

void DeleteRegKey(CRegKey** holder)
{
    if (holder == nullptr || *holder == nullptr)
        return;
    delete *holder;
    *holder = nullptr;
}
