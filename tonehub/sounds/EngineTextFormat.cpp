#include "tonehub/sounds/EngineTextFormat.h"

#include "ReaderScan.h"
#include "utilities/TextHelpers.h"

#include <cstdio>

bool EnginePatternMatches(const char* pattern, const char* conversions)
{
    return PrintfPatternMatches(pattern, conversions);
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
