// Delay memory of the delay-line effects: interleaved stereo frames, made
// anew (zeroed) off the audio thread and swapped in under the effect's lock,
// so that processing never sees a buffer being freed.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace fxframe
{
// Replaces buffer by a zeroed one of max(capacity, needed) frames; underLock
// runs while the lock is held, after the swap. False when memory ran out
// (nothing changes then).
template <typename UnderLock>
bool RenewDelayMemory(std::mutex& lock, float*& buffer, int& capacity, int needed, UnderLock&& underLock)
{
    const int frames = std::max({capacity, needed, 1});
    auto* fresh = static_cast<float*>(std::calloc(static_cast<size_t>(frames) * 2, sizeof(float)));
    if (fresh == nullptr)
        return false;
    float* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        old = buffer;
        buffer = fresh;
        capacity = frames;
        underLock();
    }
    std::free(old);
    return true;
}

// x modulo n in 0 .. n-1 for any sign of x (n > 0).
inline int Wrap(int x, int n)
{
    const int r = x % n;
    return r < 0 ? r + n : r;
}
} // namespace fxframe
