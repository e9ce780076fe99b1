#include "SoundClipSupport.h"

#include "CAudioClip.h"
#include "CTrack.h"

namespace windowtest
{
bool AddSoundClip(CTrack& track, const std::string& path, double startMs)
{
    auto* clip = new CAudioClip();
    if (!clip->LoadFromFile(path.c_str(), false, false, true) || !track.AddClip(clip, startMs, false, 0))
    {
        DeleteMyObject(clip);
        return false;
    }
    return true;
}
}
