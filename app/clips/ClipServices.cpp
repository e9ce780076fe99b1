#include "ClipServices.h"

ClipEnvironment& Clips()
{
    static ClipEnvironment environment;
    return environment;
}

namespace
{
std::int32_t currentLoadTrackIndex = -1;
}

void SetCurrentLoadTrackIndex(std::int32_t index)
{
    currentLoadTrackIndex = index;
}

std::int32_t CurrentLoadTrackIndex()
{
    return currentLoadTrackIndex;
}
