// The mixer's services that the sound items call: playing, recording and
// stopping items, the record-write thread, the track list and the engine's
// state flags. The mixer installs them at start-up; a service that is not
// installed answers as an engine that is not running would.
#pragma once

#include "platform/wintypes.h"

class CAudioAtom;
class CConv2FileObj;
class CPCMSound;
class CRIFF;
class NewPeaks;

struct SoundMixerLinks
{
    // 1 while the engine runs (SoundEngineStartup to shut-down).
    int (*engineStarted)() = nullptr;
    // 1 when the Windows Media reader can be used.
    int (*windowsMediaAvailable)() = nullptr;
    // The number of the engine track with that ID, -1 when there is none.
    int (*trackNumberByID)(int trackID) = nullptr;
    // CPCMMixer::Play(item, from, 0.0, value, 0).
    int (*play)(CAudioAtom* item, double from, double unused, double value, int flags) = nullptr;
    // CPCMMixer::Record and RecordQueue.
    int (*record)(CPCMSound* sound, WAVEFORMATEX* format, int devices) = nullptr;
    int (*recordQueue)(CPCMSound* sound, WAVEFORMATEX* format, int a, int b, int c, bool flag) = nullptr;
    // CPCMMixer::QueryNumRecordingDevices for the current device.
    int (*numRecordingDevices)() = nullptr;
    // CPCMMixer::StopAtom.
    void (*stopAtom)(CAudioAtom* item, int flags) = nullptr;
    // The mixer's record-write thread: true when it exists and took the block.
    bool (*queueRecordWrite)(CRIFF* writer, CConv2FileObj* external, const void* data, DWORD bytes,
                             NewPeaks* peaks, void* context) = nullptr;
    // True when the mixer writes recordings on its record-write thread.
    bool (*hasRecordWriteThread)() = nullptr;
};

void SetSoundMixerLinks(const SoundMixerLinks& links);
const SoundMixerLinks& GetSoundMixerLinks();

// Helpers over the installed links.
bool SoundEngineStarted();
bool SoundWindowsMediaAvailable();
