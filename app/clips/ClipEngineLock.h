// The engine lock held for a scope (nothing while no mixer exists).
#pragma once

#include "tonehub/mixer/CPCMMixer.h"

class ClipEngineLock
{
public:
    ClipEngineLock() : mixer(GetCurrentMixer())
    {
        if (mixer != nullptr)
            mixer->Lock();
    }
    ~ClipEngineLock()
    {
        if (mixer != nullptr)
            mixer->Unlock();
    }
    ClipEngineLock(const ClipEngineLock&) = delete;
    ClipEngineLock& operator=(const ClipEngineLock&) = delete;

private:
    CPCMMixer* mixer;
};
