#include "tonehub/plugins/PluginSideChain.h"

#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CSmartLock.h"

#include <cstring>

bool PluginSideChain::Attach(CPCMTrack* track, TAudioReaderType type, double milliseconds)
{
    AudioTrackReader* reader = track ? track->GetAudioTrackReader(type) : nullptr;
    if (reader == nullptr)
        return false;
    mReader = reader;
    mToken = reader->GetAudioReaderToken(milliseconds, "Sidechain", false);
    return true;
}

bool PluginSideChain::Release()
{
    if (mReader == nullptr)
        return false;
    if (mToken)
        mReader->FreeAudioReaderToken(mToken);
    mToken = nullptr;
    mReader = nullptr;
    return true;
}

bool PluginSideChain::Connect(CPCMTrack* track, TAudioReaderType type, double milliseconds, CLock& lock,
                              CPCMTrack*& boundTrack, TAudioReaderType& boundType)
{
    Disconnect(lock, boundTrack);
    if (!Attach(track, type, milliseconds))
        return false;
    boundTrack = track;
    boundType = type;
    return true;
}

bool PluginSideChain::Disconnect(CLock& lock, CPCMTrack*& boundTrack)
{
    CSmartLock guard(&lock);
    if (!Release())
        return false;
    boundTrack = nullptr;
    return true;
}

void PluginSideChain::Advance(int frames, double milliseconds, int processor)
{
    if (mReader && mToken)
        mReader->AdvanceReader(mToken, frames, milliseconds, processor);
}

void PluginSideChain::ReadInto(float* first, float* second, int frames, double milliseconds, int processor)
{
    float* block = nullptr;
    if (mReader && mToken)
    {
        double tick = 0.0;
        block = mReader->Read(mToken, frames, milliseconds, processor, &tick, false);
    }
    if (block == nullptr)
    {
        std::memset(first, 0, sizeof(float) * static_cast<size_t>(frames));
        if (second)
            std::memset(second, 0, sizeof(float) * static_cast<size_t>(frames));
        return;
    }
    for (int i = 0; i < frames; ++i)
    {
        if (second == nullptr)
            first[i] = (block[2 * i] + block[2 * i + 1]) * 0.5f;
        else
        {
            first[i] = block[2 * i];
            second[i] = block[2 * i + 1];
        }
    }
    mReader->FreeBuffer(block);
}
