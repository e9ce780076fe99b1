#include "tonehub/mixer/EngineStringFile.h"

#include "platform/folders.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
std::mutex gLock;
std::string gPath;

std::string currentPath()
{
    std::lock_guard<std::mutex> guard(gLock);
    if (gPath.empty())
        gPath = pv::ExecutableFolder() + "/tonehub-strings.ini";
    return gPath;
}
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

int SndEngLoadString(const char* key, char* out, int size)
{
    if (out == nullptr || size <= 0)
        return 0;
    out[0] = 0;
    if (key == nullptr || key[0] == 0)
        return 0;
    std::string file = currentPath();
    // A missing key comes back as the key itself.
    const int length = MyLoadString(key, out, size, file.data());
    const size_t shown = std::min(std::strlen(key), static_cast<size_t>(size - 1));
    const bool isKey = std::strlen(out) == shown && std::strncmp(out, key, shown) == 0;
    return length > 0 && !isKey ? 1 : 0;
}
