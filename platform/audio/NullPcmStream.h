// The device without hardware: a stream whose buffer drains (playback) or
// fills with silence (capture) at the format's rate, by the steady clock.
#pragma once

#include "platform/audio/pcm.h"

#include <chrono>
#include <mutex>

namespace pv::audio
{
class NullPcmStream : public PcmStream
{
public:
    explicit NullPcmStream(bool capture) : mCapture(capture) {}

    static bool Accepts(const PcmFormat& format, int* error);
    static PcmFormat MixFormat();
    static bool Periods(const PcmFormat& format, PcmPeriods& periods, int* error);

    int Open(const PcmFormat& format, unsigned periodFrames, unsigned periods);
    bool Start() override;
    void Stop() override;
    int Wait(int timeoutMs) override;
    long Avail() override;
    long Write(const void* data, unsigned frames) override;
    long Read(void* data, unsigned frames) override;

private:
    using Clock = std::chrono::steady_clock;
    // Moves the device position on to now; call under mLock.
    void Advance();
    long AvailLocked();
    bool IsRunning();
    // Time until `frames` more frames are writable or readable.
    Clock::duration TimeUntil(unsigned frames);

    const bool mCapture;
    std::mutex mLock;
    bool mRunning = false;
    Clock::time_point mLast;
    double mQueued = 0.0; // playback: frames not yet played; capture: frames ready
};
} // namespace pv::audio
