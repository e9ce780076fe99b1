// The mixer notifications that recording and rendering send.
#pragma once

namespace recnotify
{
enum : int
{
    kStopped = 4,
    kMixerOpened = 6,
    kFirstIncoming = 43,
    kRecordingEnded = 44,
    kDeviceLoopPass = 45,
    kMidiLoopPass = 46,
    kSourceLoopPass = 47,
    kTrackInputLevels = 11, // sent by a track
};
} // namespace recnotify
