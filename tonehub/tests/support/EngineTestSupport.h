// Helpers of the engine tests: a current mixer and a recorder of the
// notifications it sends.
#pragma once

#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/Observer.h"

#include <memory>
#include <utility>
#include <vector>

namespace enginetest
{
// The set-up of a mixer of `rate` Hz, 16-bit stereo, two buffers of `frames` frames.
inline _tInitMixer mixerSetup16(DWORD rate, int frames)
{
    _tInitMixer setup{};
    setup.bufferCount = 2;
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = 2;
    setup.format.nSamplesPerSec = rate;
    setup.format.wBitsPerSample = 16;
    setup.format.nBlockAlign = 4;
    setup.format.nAvgBytesPerSec = rate * 4;
    setup.bufferSize = static_cast<DWORD>(frames * 4);
    return setup;
}

// A mixer of `rate` Hz, 16-bit stereo, whose buffer holds `frames` frames.
inline std::unique_ptr<CPCMMixer> makeMixer(DWORD rate = 48000, int frames = 1000)
{
    _tInitMixer setup = mixerSetup16(rate, frames);
    return std::make_unique<CPCMMixer>(&setup);
}

// Records (message, data) of the notifications it asked for.
class NotificationRecorder : public Observer
{
public:
    explicit NotificationRecorder(std::vector<int> wanted) : mWanted(std::move(wanted)) {}
    ~NotificationRecorder() = default;

    void Notify(int message, void* data, Observable*) override { received.emplace_back(message, data); }
    void NotificationsWanted(Observable* from) override
    {
        for (int code : mWanted)
            from->RegisterObservations(this, code, -1);
    }
    int count(int message) const
    {
        int n = 0;
        for (const auto& r : received)
            n += r.first == message;
        return n;
    }

    std::vector<std::pair<int, void*>> received;

private:
    std::vector<int> mWanted;
};
}
