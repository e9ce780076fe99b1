// One entry of the effects factory's effect and instrument lists.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

// Values of EffectDescription::type.
enum TEffectDescriptionType : std::int32_t
{
    kEffectModule = 0,
    kEffectVST2 = 2,
    kEffectVST3 = 3,
};

struct EffectDescription
{
    char path[260];          // module or plug-in file; empty for the main program's entries
    std::int32_t instanceCount;
    GUID guid;
    char name[128];          // display name and sort key
    char text1[128];         // filled by the plug-in inventory
    char description[128];
    char manufacturer[64];
    char category[128];      // parts separated by "|"
    char reportedVersion[128];
    char text2[128];         // filled by the plug-in inventory
    std::int32_t pluginCategory;
    std::int32_t majorVersion;
    std::int32_t minorVersion;
    std::int32_t type;       // TEffectDescriptionType
    std::int32_t versionNumber;
    std::int32_t inputs;
    std::int32_t outputs;
    std::int32_t flags;

    EffectDescription();
};
