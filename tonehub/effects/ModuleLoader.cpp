#include "ModuleLoader.h"

#include "fileutil/Log.h"

#include <dlfcn.h>

namespace tonehub
{
HMODULE LoadModule(const char* path)
{
    if (path == nullptr || *path == 0)
        return nullptr;
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        LogFmtA("Could not load module %s: %s", path, reason ? reason : "unknown reason");
    }
    return static_cast<HMODULE>(handle);
}

HMODULE FindLoadedModule(const char* path)
{
    if (path == nullptr || *path == 0)
        return nullptr;
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle); // only asked whether it is loaded: keep the count as it was
    return static_cast<HMODULE>(handle);
}

void* ModuleSymbol(HMODULE module, const char* name)
{
    if (module == nullptr || name == nullptr)
        return nullptr;
    return dlsym(static_cast<void*>(module), name);
}

bool FreeModule(HMODULE module)
{
    return module != nullptr && dlclose(static_cast<void*>(module)) == 0;
}
}
