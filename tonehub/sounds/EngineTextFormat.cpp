#include "tonehub/sounds/EngineTextFormat.h"

#include "ReaderScan.h"

#include <cstdio>
#include <cstring>

bool EnginePatternMatches(const char* pattern, const char* conversions)
{
    if (pattern == nullptr || conversions == nullptr)
        return false;
    const size_t wanted = std::strlen(conversions);
    size_t found = 0;
    for (const char* p = pattern; *p != 0; ++p)
    {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0')
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.')
        {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        const char conversion = *p == 'i' ? 'd' : *p;
        if (conversion != 'd' && conversion != 'u' && conversion != 's')
            return false;
        if (found >= wanted || conversion != conversions[found])
            return false;
        ++found;
    }
    return found == wanted;
}

void EnginePattern(const char* key, const char* conversions, const char* fallback, char* out, int size)
{
    if (out == nullptr || size <= 0)
        return;
    char text[512] = {};
    readers::EngineText(key, text, sizeof(text));
    const char* chosen = EnginePatternMatches(text, conversions) ? text : (fallback != nullptr ? fallback : "");
    std::snprintf(out, static_cast<size_t>(size), "%s", chosen);
}
