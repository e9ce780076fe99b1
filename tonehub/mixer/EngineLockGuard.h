// Holds the engine lock of the current mixer for a scope (nothing while no
// mixer exists).
#pragma once

#include "tonehub/mixer/CPCMMixer.h"

class EngineLockGuard
{
public:
    EngineLockGuard() : mMixer(GetCurrentMixer())
    {
        if (mMixer)
            mMixer->Lock();
    }
    ~EngineLockGuard()
    {
        if (mMixer)
            mMixer->Unlock();
    }
    EngineLockGuard(const EngineLockGuard&) = delete;
    EngineLockGuard& operator=(const EngineLockGuard&) = delete;

private:
    CPCMMixer* mMixer;
};
