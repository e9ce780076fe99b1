// A GUID as the inventory's rules hold it (its text form read as a Uuid).
#pragma once

#include "platform/wintypes.h"

#include <juce_core/juce_core.h>

#include <cstdio>

inline juce::Uuid UuidOfGuid(const GUID& g)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(g.Data1),
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                  g.Data4[6], g.Data4[7]);
    return juce::Uuid(juce::String(text));
}
