#include "NullPcmStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace pv::audio
{
bool NullPcmStream::Accepts(const PcmFormat& format, int* error)
{
    const bool bytesOk = format.isFloat ? (format.containerBytes == 4 || format.containerBytes == 8)
                                        : (format.containerBytes >= 1 && format.containerBytes <= 4);
    const bool ok = bytesOk && format.rate >= 8000 && format.rate <= 384000 && format.channels >= 1 &&
                    format.channels <= 8 && format.validBits >= 8 && format.validBits <= format.containerBytes * 8;
    if (error)
        *error = ok ? 0 : -EINVAL;
    return ok;
}

PcmFormat NullPcmStream::MixFormat()
{
    PcmFormat format;
    format.rate = 48000;
    format.channels = 2;
    format.containerBytes = 4;
    format.validBits = 32;
    format.isFloat = true;
    return format;
}

bool NullPcmStream::Periods(const PcmFormat& format, PcmPeriods& periods, int* error)
{
    if (!Accepts(format, error))
        return false;
    periods.minimum = 32;
    periods.maximum = 65536;
    periods.granularity = 1;
    periods.preferred = std::clamp(format.rate / 100, periods.minimum, periods.maximum);
    return true;
}

int NullPcmStream::Open(const PcmFormat& format, unsigned periodFrames, unsigned periods)
{
    int error = 0;
    if (!Accepts(format, &error))
        return error;
    mFormat = format;
    mPeriodFrames = std::clamp(periodFrames, 32u, 65536u);
    mBufferFrames = mPeriodFrames * std::max(2u, periods);
    return 0;
}

bool NullPcmStream::Start()
{
    std::lock_guard<std::mutex> guard(mLock);
    if (!mRunning)
    {
        mRunning = true;
        mLast = Clock::now();
    }
    return true;
}

void NullPcmStream::Stop()
{
    std::lock_guard<std::mutex> guard(mLock);
    mRunning = false;
    mQueued = 0.0;
}

void NullPcmStream::Advance()
{
    if (!mRunning)
        return;
    const Clock::time_point now = Clock::now();
    const double frames = std::chrono::duration<double>(now - mLast).count() * mFormat.rate;
    mLast = now;
    if (mCapture)
        mQueued = std::min<double>(mQueued + frames, mBufferFrames); // an overrun drops the oldest
    else
        mQueued = std::max(0.0, mQueued - frames); // an underrun plays silence
}

long NullPcmStream::AvailLocked()
{
    Advance();
    const auto queued = static_cast<long>(mQueued);
    return mCapture ? queued : static_cast<long>(mBufferFrames) - static_cast<long>(mQueued + 0.999999);
}

long NullPcmStream::Avail()
{
    std::lock_guard<std::mutex> guard(mLock);
    return AvailLocked();
}

bool NullPcmStream::IsRunning()
{
    std::lock_guard<std::mutex> guard(mLock);
    return mRunning;
}

NullPcmStream::Clock::duration NullPcmStream::TimeUntil(unsigned frames)
{
    std::lock_guard<std::mutex> guard(mLock);
    const long avail = AvailLocked();
    if (avail >= static_cast<long>(frames) || !mRunning)
        return Clock::duration::zero();
    const double seconds = (static_cast<double>(frames) - static_cast<double>(avail)) / mFormat.rate;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)) +
           std::chrono::microseconds(50);
}

int NullPcmStream::Wait(int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;)
    {
        // A stopped capture stream gets no frames: the wait times out, as a
        // device's does, rather than answering ready to a reader that spins.
        if (mCapture && !IsRunning())
        {
            const Clock::time_point now = Clock::now();
            if (now >= deadline)
                return 0;
            std::this_thread::sleep_for(std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(5)));
            continue;
        }
        const Clock::duration wait = TimeUntil(mPeriodFrames);
        if (wait == Clock::duration::zero())
            return 1;
        if (Clock::now() + wait > deadline)
        {
            std::this_thread::sleep_until(deadline);
            return TimeUntil(mPeriodFrames) == Clock::duration::zero() ? 1 : 0;
        }
        std::this_thread::sleep_for(wait);
    }
}

long NullPcmStream::Write(const void*, unsigned frames)
{
    unsigned done = 0;
    while (done < frames)
    {
        long room = 0;
        {
            std::lock_guard<std::mutex> guard(mLock);
            room = AvailLocked();
            if (room > 0)
            {
                const unsigned n = std::min<unsigned>(static_cast<unsigned>(room), frames - done);
                mQueued += n;
                done += n;
                // Playback starts once a period is queued.
                if (!mRunning && mQueued >= mPeriodFrames)
                {
                    mRunning = true;
                    mLast = Clock::now();
                }
                continue;
            }
        }
        std::this_thread::sleep_for(TimeUntil(std::min(mPeriodFrames, frames - done)));
    }
    return done;
}

long NullPcmStream::Read(void* data, unsigned frames)
{
    for (;;)
    {
        {
            std::lock_guard<std::mutex> guard(mLock);
            const long ready = AvailLocked();
            if (ready > 0 || !mRunning)
            {
                const unsigned n = std::min<unsigned>(static_cast<unsigned>(std::max(0L, ready)), frames);
                std::memset(data, 0, static_cast<size_t>(n) * mFormat.FrameBytes());
                mQueued -= n;
                return n;
            }
        }
        std::this_thread::sleep_for(TimeUntil(1));
    }
}
} // namespace pv::audio
