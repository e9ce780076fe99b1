#include "platform/win32/libloader.h"

#include "platform/lasterror.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
struct Loaded
{
    void* handle = nullptr;
    int references = 0;
};

std::mutex gLock;
std::map<HMODULE, Loaded>& Table()
{
    static std::map<HMODULE, Loaded> table;
    return table;
}

bool EndsWith(const std::string& s, const char* suffix)
{
    const std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

std::vector<std::string> Candidates(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return {name};
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find('.') == std::string::npos)
        lower += ".dll";
    std::vector<std::string> out;
    if (EndsWith(lower, ".dll"))
    {
        const std::string stem = lower.substr(0, lower.size() - 4);
        out.push_back("lib" + stem + ".so");
        out.push_back(stem + ".so");
    }
    else
        out.push_back(name);
    return out;
}
}

HMODULE LoadLibraryA(LPCSTR name)
{
    if (name == nullptr || *name == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    for (const std::string& candidate : Candidates(name))
    {
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            continue;
        link_map* map = nullptr;
        if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        {
            dlclose(handle);
            continue;
        }
        // The ELF header's address: the load base of a shared object.
        Dl_info info{};
        void* base = reinterpret_cast<void*>(map->l_addr);
        if (map->l_ld != nullptr && dladdr(map->l_ld, &info) != 0 && info.dli_fbase != nullptr)
            base = info.dli_fbase;
        auto module = static_cast<HMODULE>(base);
        std::lock_guard<std::mutex> guard(gLock);
        Loaded& entry = Table()[module];
        if (entry.handle != nullptr)
            dlclose(handle); // dlopen counted it already; keep one handle per module
        else
            entry.handle = handle;
        ++entry.references;
        return module;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> guard(gLock);
        auto it = Table().find(module);
        if (it != Table().end())
            handle = it->second.handle;
    }
    if (handle == nullptr || name == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr)
    {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module)
{
    std::lock_guard<std::mutex> guard(gLock);
    auto it = Table().find(module);
    if (it == Table().end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--it->second.references <= 0)
    {
        dlclose(it->second.handle);
        Table().erase(it);
    }
    return TRUE;
}
