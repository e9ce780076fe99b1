// The recording code's handling of sounds and files it made.
#pragma once

#include "fileutil/Log.h"
#include "tonehub/sounds/CAudioAtom.h"

#include <cstdio>
#include <string>

namespace transport
{
// Drops the recording's reference of a sound (CPCMSound or CMidiSound).
template <typename Sound>
void ReleaseSound(Sound*& sound)
{
    if (!sound)
        return;
    CAudioAtom* atom = sound;
    DeleteAtom(&atom);
    sound = nullptr;
}

inline void DeleteRecordingFile(const std::string& path)
{
    if (!path.empty() && std::remove(path.c_str()) != 0)
        LogFmtA("Error deleting too-short recording file %s", path.c_str());
}
} // namespace transport
