#include "CommandArguments.h"

#include "CommandDispatch.h"

namespace pvcmd
{
int DetailsPageOfShowCommand(int id)
{
    switch (id)
    {
    case 17034:
        return 3;
    case 17035:
        return 1;
    case 17036:
        return 2;
    case 17037:
        return 0;
    default:
        return -1;
    }
}

int TrackHeightOfCommand(int id)
{
    static const int kHeights[] = {30, 50, 135, 256};
    return id >= 14048 && id <= 14051 ? kHeights[id - 14048] : 0;
}

int CycleTrackHeightCommand(int height)
{
    if (height <= 49)
        return 14049;
    if (height <= 134)
        return 14050;
    if (height < 256)
        return 14051;
    return 14048;
}

int SnapLevelOfCommand(int id)
{
    static const int kLevels[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    return id >= 17008 && id <= 17025 ? kLevels[id - 17008] : -1;
}

int PerformanceCueOfCommand(int id, bool editorHasClip)
{
    static const int kCues[] = {0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    if (id < 19001 || id > 19014)
        return -1;
    return editorHasClip ? kCues[id - 19001] : 7;
}

int EnvelopeAmountOfCommand(int id)
{
    static const int kAmounts[] = {5, 10, 25, 50, -5, -10, -25, -50};
    return id >= 15037 && id <= 15044 ? kAmounts[id - 15037] : 0;
}

std::string WebPageOfHelpCommand(int id, const HelpPages& pages)
{
    const std::string* page = id == 18001   ? &pages.videoTutorials
                              : id == 18011 ? &pages.support
                              : id == 18006 ? &pages.loops
                              : id == 18007 ? &pages.sounds
                              : id == 18008 ? &pages.effects
                                            : nullptr;
    return page != nullptr && IsWebAddress(*page) ? *page : std::string();
}
}
