#include "tonehub/sounds/IBeatMap.h"
#include "tonehub/sounds/IClipAudioBuffer.h"
#include "tonehub/sounds/SoundMixerLinks.h"

#include <atomic>

namespace
{
std::atomic<ClipAudioBufferFactory> gClipFactory{nullptr};
std::atomic<BeatMapFactory> gBeatMapFactory{nullptr};
SoundMixerLinks gLinks;
}

void SetClipAudioBufferFactory(ClipAudioBufferFactory factory)
{
    gClipFactory = factory;
}

ClipAudioBufferFactory GetClipAudioBufferFactory()
{
    return gClipFactory;
}

IClipAudioBuffer* NewClipAudioBuffer(int frames, double envelopeSpan, int sizeType, bool simple)
{
    const ClipAudioBufferFactory factory = gClipFactory;
    return factory != nullptr ? factory(frames, envelopeSpan, sizeType, simple) : nullptr;
}

void SetBeatMapFactory(BeatMapFactory factory)
{
    gBeatMapFactory = factory;
}

bool BeatMapAvailable()
{
    return gBeatMapFactory.load() != nullptr;
}

IBeatMap* NewBeatMap()
{
    const BeatMapFactory factory = gBeatMapFactory;
    return factory != nullptr ? factory() : nullptr;
}

// Set on the main program's thread at start-up, before any sound is used.
void SetSoundMixerLinks(const SoundMixerLinks& links)
{
    gLinks = links;
}

const SoundMixerLinks& GetSoundMixerLinks()
{
    return gLinks;
}

bool SoundEngineStarted()
{
    return gLinks.engineStarted != nullptr && gLinks.engineStarted() != 0;
}

bool SoundWindowsMediaAvailable()
{
    return gLinks.windowsMediaAvailable != nullptr && gLinks.windowsMediaAvailable() != 0;
}
