#include "tonehub/mixer/EngineStringFile.h"

#include "platform/folders.h"

#include <mutex>
#include <string>

namespace
{
std::mutex gLock;
std::string gPath;
} // namespace

const char* GetEngineStringFilePath()
{
    std::lock_guard<std::mutex> guard(gLock);
    if (gPath.empty())
        gPath = pv::ExecutableFolder() + "/tonehub-strings.ini";
    return gPath.c_str();
}

void SetEngineStringFilePath(const char* path)
{
    std::lock_guard<std::mutex> guard(gLock);
    gPath = path ? path : "";
}
