// The registry store's files: a root key's file of any content is read back
// and its whole tree walked.
#include "FuzzSupport.h"

#include "platform/registry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace
{
void walk(HKEY key, int depth)
{
    char name[300];
    BYTE value[512];
    for (DWORD i = 0; i < 64; ++i)
    {
        DWORD nameLength = sizeof(name);
        DWORD type = 0;
        DWORD valueSize = sizeof(value);
        if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, value, &valueSize) != ERROR_SUCCESS)
            break;
        DWORD size = sizeof(value);
        RegQueryValueExA(key, name, nullptr, &type, value, &size);
    }
    for (DWORD i = 0; i < 64 && depth < 16; ++i)
    {
        DWORD nameLength = sizeof(name);
        if (RegEnumKeyExA(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS)
        {
            walk(sub, depth + 1);
            RegCloseKey(sub);
        }
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Scratch();
    const std::string file = pv::RegistryHiveFile(HKEY_CURRENT_USER);
    if (file.empty())
        return 0;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (FILE* f = std::fopen(file.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    walk(HKEY_CURRENT_USER, 0);
    // A write over what was read: the tree is written back whole.
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS)
    {
        const BYTE one[4] = {1, 0, 0, 0};
        RegSetValueExA(key, "One", 0, REG_DWORD, one, sizeof(one));
        RegCloseKey(key);
    }
    return 0;
}
