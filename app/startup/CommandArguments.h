// The arguments the view, track, snap, performance and help commands hand to
// the objects that carry them out, by command id.
#pragma once

#include <string>

namespace pvcmd
{
// 17034 ShowLibrary .. 17037 ShowProjectDetails: details pages 3, 1, 2, 0; -1 for other ids.
int DetailsPageOfShowCommand(int id);
// 14048 .. 14051: 30, 50, 135, 256 pixels; 0 for other ids.
int TrackHeightOfCommand(int id);
// CycleTrackHeight: the height command that follows a track of height h.
int CycleTrackHeightCommand(int height);
// 17008 .. 17025: the snap levels 0, 1, 2, 4 .. 18; -1 for other ids.
int SnapLevelOfCommand(int id);
// 19001 .. 19014: the launch cue; 7 for all of them when no clip is in the editor; -1 for other ids.
int PerformanceCueOfCommand(int id, bool editorHasClip);
// 15037 .. 15044: +5, +10, +25, +50, -5, -10, -25, -50 per cent; 0 for other ids.
int EnvelopeAmountOfCommand(int id);

// The web pages of the help commands (settings; empty when none is set).
struct HelpPages
{
    std::string videoTutorials;
    std::string support;
    std::string loops;
    std::string sounds;
    std::string effects;
};
// The page of 18001, 18011, 18006, 18007 or 18008; only http and https
// addresses, else empty.
std::string WebPageOfHelpCommand(int id, const HelpPages& pages);
}
