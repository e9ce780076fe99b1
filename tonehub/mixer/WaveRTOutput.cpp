#include "tonehub/mixer/WaveRTOutput.h"

#include "DeviceFormats.h"
#include "fileutil/Log.h"
#include "platform/audio/pcm.h"
#include "tonehub/mixer/CPCMMixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kMixerDeviceBufferDone = 3;
constexpr int kMixerDeviceError = 5;

// A device period in 100-nanosecond units.
long long HundredNs(unsigned frames, unsigned rate)
{
    return rate == 0 ? 0 : static_cast<long long>(frames) * 10000000LL / rate;
}
} // namespace

WaveRTOutput::WaveRTOutput() = default;

WaveRTOutput::~WaveRTOutput()
{
    if (mStarted)
        Stop();
    JoinFinishedWorkers(true);
    mStream.reset();
    Log("WaveRTOutput shutdown.");
}

void WaveRTOutput::MakeExtensible(const WAVEFORMATEX& plain, void* extensible40)
{
    const WAVEFORMATEXTENSIBLE e = devfmt::Extensible(plain);
    std::memcpy(extensible40, &e, sizeof(e));
}

bool WaveRTOutput::OpenDevice(int endpoint)
{
    if (!mDeviceId.empty())
        return true;
    if (CPCMMixer* mixer = GetCurrentMixer())
    {
        char name[128] = {};
        mixer->QueryPlaybackDeviceInfo(kMixerDriverWaveRT, endpoint, name, sizeof(name));
        LogFmtA("Attempting to open WaveRT device %s", name);
    }
    mEndpoint = endpoint;
    const std::vector<pv::audio::PcmDeviceInfo> devices = pv::audio::ListPcmDevices(false);
    if (devices.empty())
    {
        Log("No WaveRT endpoints found.\n");
        return false;
    }
    if (endpoint < 0 || static_cast<size_t>(endpoint) >= devices.size())
        return false;
    mDeviceId = devices[static_cast<size_t>(endpoint)].id;
    LogFmtA("WaveRT output device %i successfully opened.", endpoint);
    return true;
}

bool WaveRTOutput::IsDeviceOpen()
{
    return !mDeviceId.empty();
}

bool WaveRTOutput::CloseDevice()
{
    if (mStarted)
        Stop();
    JoinFinishedWorkers(true);
    mStream.reset();
    mDeviceId.clear();
    mFramesPerPeriod = 0;
    return true;
}

bool WaveRTOutput::InitializeStream(const pv::audio::PcmFormat& format, bool exclusive, unsigned periodFrames,
                                    unsigned periods, int* error)
{
    mStream = pv::audio::OpenPcmStream(mDeviceId, false, exclusive, format, periodFrames, periods, error);
    return mStream != nullptr;
}

bool WaveRTOutput::OpenPlayback(WAVEFORMATEX* format, bool exclusive, double latencyMs, int periodFrames, bool extra,
                                int frames)
{
    if (mDeviceId.empty() || format == nullptr)
        return false;
    const DWORD requestedRate = format->nSamplesPerSec;
    pv::audio::PcmFormat mix;
    if (!pv::audio::GetPcmMixFormat(mDeviceId, false, mix))
    {
        Log("WaveRTOutput::OpenPlayback failed to get format!");
        return false;
    }
    const WAVEFORMATEX mixFormat = devfmt::FromPcm(mix);
    pv::audio::PcmPeriods periods;
    pv::audio::GetPcmPeriods(mDeviceId, false, false, mix, periods);
    const long long defaultPeriod = HundredNs(periods.preferred, mix.rate);
    LogFmtA("Default period is %d", static_cast<int>(defaultPeriod));
    LogFmtA("Minimum device period is %d", static_cast<int>(HundredNs(periods.minimum, mix.rate)));
    devfmt::LogFormat("Shared WaveFormatEx", mixFormat);

    long long duration = static_cast<long long>(std::trunc(latencyMs)) * 10000;
    long long periodicity = exclusive ? duration : 0;
    if (exclusive && extra && requestedRate > 0)
        duration = periodicity = static_cast<long long>(frames * 10000000.0 / requestedRate + 0.5);
    LogFmtA("Share Mode: %i", exclusive ? 1 : 0);
    devfmt::LogFormat("Opening WaveRT device with WaveFormatEx", *format);

    if (!exclusive && mix.rate != requestedRate)
    {
        Log("Warning: mix format differs from requested format.");
        if (extra)
        {
            Log("Requested sample rate must match, and is incompatible.  WaveRT Output failed to open.");
            return false;
        }
    }

    // Shared streams run 10 ms periods in a buffer of the requested latency.
    const unsigned sharedPeriod = std::max(periods.preferred, 16u);
    auto periodsFor = [&](unsigned rate, unsigned period) {
        const double bufferFrames = duration / 10000000.0 * rate;
        return std::max(3u, static_cast<unsigned>(std::ceil(bufferFrames / std::max(1u, period))));
    };
    bool ok = false;
    bool padded = false;
    int error = 0;
    WAVEFORMATEX obtained = *format;
    if (!exclusive)
    {
        ok = InitializeStream(mix, false, sharedPeriod, periodsFor(mix.rate, sharedPeriod), &error);
        if (ok)
            obtained = mixFormat;
        else
            LogFmtA("Initialization attempt #1 (extensible) failed.  hr = %i", error);
    }
    if (!ok)
    {
        // The extensible form of F; 24 bits first in 32-bit containers.
        pv::audio::PcmFormat wanted;
        if (!devfmt::ToPcm(*format, wanted))
        {
            Log("Failed to initialize WaveRT device for playback.");
            return false;
        }
        if (format->wBitsPerSample == 24)
        {
            Log("24-bit exclusive mode, attempting to pad to 32 bits.");
            wanted.containerBytes = 4;
            wanted.validBits = 24;
            padded = true;
        }
        const unsigned exclusivePeriod =
            std::max(16u, static_cast<unsigned>(periodicity * static_cast<long long>(format->nSamplesPerSec) / 10000000));
        for (;;)
        {
            LogFmtA("Initializing WaveRT Device with periodicity of %llu hundred-nanoseconds.\n",
                    static_cast<unsigned long long>(periodicity));
            const unsigned period = exclusive ? exclusivePeriod : sharedPeriod;
            ok = InitializeStream(wanted, exclusive, period, exclusive ? 2 : periodsFor(wanted.rate, period), &error);
            if (ok)
                break;
            LogFmtA("Initialization attempt #2 (deviceFormat) failed.  hr = 0x%08x", static_cast<unsigned>(error));
            if (padded)
            {
                Log("Failed to open at 24 bits padded to 32 bits.  Attempting to open at just 24 bits.");
                wanted.containerBytes = 3;
                padded = false;
                continue;
            }
            pv::audio::PcmFormat plain;
            if (devfmt::ToPcm(*format, plain))
                ok = InitializeStream(plain, exclusive, period, exclusive ? 2 : periodsFor(plain.rate, period), &error);
            if (!ok)
                LogFmtA("Initialization attempt #3 (wfx) failed.  hr = 0x%08x", static_cast<unsigned>(error));
            break;
        }
        if (ok)
        {
            obtained = *format;
            if (padded)
            {
                obtained.wBitsPerSample = 24; // padded below
            }
        }
    }
    if (!ok)
    {
        mStream.reset();
        Log("Failed to initialize WaveRT device for playback.");
        return false;
    }
    *format = obtained;
    if (extra && format->nSamplesPerSec != requestedRate)
    {
        mStream.reset();
        Log("Requested sample rate must match, and is incompatible.  WaveRT Output failed to open.");
        return false;
    }
    // Exclusive streams are woken once a period; the device buffer is what one wake fills.
    const unsigned bufferFrames = exclusive ? mStream->PeriodFrames() : mStream->BufferFrames();
    unsigned perPeriod = bufferFrames;
    if (!exclusive)
    {
        const auto wholeMs = static_cast<unsigned>(defaultPeriod / 10000);
        perPeriod = static_cast<unsigned>(format->nSamplesPerSec * 0.001 * wholeMs);
    }
    mBufferFrames = bufferFrames;
    if (!FinishOpen(format, padded, exclusive, extra, frames, latencyMs, perPeriod, "WaveRTOutput"))
        return false;
    return true;
}

bool WaveRTOutput::FinishOpen(WAVEFORMATEX* format, bool padded, bool exclusive, bool extra, int frames,
                              double latencyMs, unsigned framesPerPeriod, const char* className)
{
    const double actual = format->nSamplesPerSec ? mBufferFrames * 1000.0 / format->nSamplesPerSec : 0.0;
    Log("Successfully initialized WaveRT device for playback.");
    LogFmtA("Sample Rate: %i  Bit Depth: %i  Number of channels: %i", static_cast<int>(format->nSamplesPerSec),
            padded ? 24 : format->wBitsPerSample, format->nChannels);
    LogFmtA("Requested mils latency: %f, actual mils latency: %f", latencyMs, actual);
    if (std::strcmp(className, "WaveRTOutput") == 0)
        LogFmtA("Device buffer size is %i", static_cast<int>(mBufferFrames));
    LogFmtA("Buffer size of %i for %f mils latency.", static_cast<int>(framesPerPeriod), actual);
    if (!exclusive && (framesPerPeriod & 1u) != 0)
    {
        --framesPerPeriod;
        LogFmtA("Adjusted buffer size is now %i", static_cast<int>(framesPerPeriod));
    }
    if (extra && frames != static_cast<int>(framesPerPeriod))
    {
        mStream.reset();
        Log("Requested buffer size must match, and is incompatible.  WaveRT Output failed to open.");
        return false;
    }
    mFramesPerPeriod = framesPerPeriod;
    mExclusive = exclusive;
    if (padded)
    {
        format->wBitsPerSample = 32;
        format->nBlockAlign = static_cast<WORD>(format->nChannels * 4);
        format->nAvgBytesPerSec = format->nBlockAlign * format->nSamplesPerSec;
    }
    format->cbSize = 0;
    mFormat = *format;
    mScratch.assign(static_cast<size_t>(mFramesPerPeriod) * mStream->Format().FrameBytes(), 0);
    if (CPCMMixer* mixer = GetCurrentMixer())
    {
        const DWORD bytes = static_cast<DWORD>(format->nBlockAlign) * mFramesPerPeriod;
        mixer->GetMixerInit()->bufferSize = bytes;
        mixer->GetOutputMixerInit()->bufferSize = bytes;
        mixer->GetMixerInit()->format = *format;
        mixer->GetOutputMixerInit()->format = *format;
    }
    return true;
}

void WaveRTOutput::JoinFinishedWorkers(bool all)
{
    for (auto it = mWorkers.begin(); it != mWorkers.end();)
    {
        Worker& w = **it;
        if (all || w.finished)
        {
            w.stop = true;
            if (w.thread.joinable() && w.thread.get_id() != std::this_thread::get_id())
                w.thread.join();
            else if (w.thread.joinable())
                w.thread.detach();
            it = mWorkers.erase(it);
        }
        else
            ++it;
    }
}

bool WaveRTOutput::Start()
{
    if (!mStream)
        return false;
    if (mStarted)
        return true;
    JoinFinishedWorkers(false);
    // Pre-roll one silent period.
    std::fill(mScratch.begin(), mScratch.end(), 0);
    mStream->Write(mScratch.data(), mFramesPerPeriod);
    mFramesWritten = 0;
    if (!mStream->Start())
    {
        Stop();
        return false;
    }
    auto worker = std::make_unique<Worker>();
    worker->output = this;
    Worker* raw = worker.get();
    mStarted = true;
    try
    {
        raw->thread = std::thread(&WaveRTOutput::WaveRTOutputThreadWorker, raw);
    }
    catch (...)
    {
        mStarted = false;
        mStream->Stop();
        return false;
    }
    mWorkers.push_back(std::move(worker));
    return true;
}

bool WaveRTOutput::Stop()
{
    if (!mStream)
        return false;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer)
        mixer->Lock();
    mStream->Stop();
    for (auto& worker : mWorkers)
        worker->stop = true;
    mStarted = false;
    if (mixer)
        mixer->Unlock();
    return true;
}

bool WaveRTOutput::MixPeriods()
{
    CPCMMixer* mixer = GetCurrentMixer();
    const unsigned frameBytes = mStream->Format().FrameBytes();
    MixRequest request{};
    request.kind = 2;
    request.device = mEndpoint;
    request.buffer = mScratch.data();
    int rounds = mExclusive ? 1 : 2;
    while (rounds-- > 0)
    {
        const long avail = mStream->Avail();
        if (avail < 0)
        {
            if (mExclusive)
                LogFmtA("Error: Failed to get WaveRT buffer - Requested %i", static_cast<int>(mFramesPerPeriod));
            else
                LogFmtA("Error: Failed to get WaveRT buffer - Requested %i Avail %i", static_cast<int>(mFramesPerPeriod),
                        static_cast<int>(avail));
            return false;
        }
        if (static_cast<unsigned long>(avail) < mFramesPerPeriod)
            break;
        if (mixer)
        {
            mixer->SendNotification(kMixerDeviceBufferDone, nullptr);
            mixer->Mix(&request, false);
        }
        else
            std::memset(mScratch.data(), 0, static_cast<size_t>(mFramesPerPeriod) * frameBytes);
        const long written = mStream->Write(mScratch.data(), mFramesPerPeriod);
        if (written < 0)
            return false;
        mFramesWritten += mFramesPerPeriod;
    }
    return true;
}

// The worker of one Start: waits for the device, mixes under the engine lock.
void WaveRTOutput::WaveRTOutputThreadWorker(Worker* worker)
{
    WaveRTOutput* self = worker->output;
    try
    {
        while (!worker->stop)
        {
            const int ready = self->mStream->Wait(100);
            if (worker->stop)
                break;
            if (ready == 0)
                continue;
            CPCMMixer* mixer = GetCurrentMixer();
            if (mixer)
                mixer->Lock();
            if (worker->stop)
            {
                if (mixer)
                    mixer->Unlock();
                break;
            }
            const bool ok = ready > 0 && self->MixPeriods();
            if (mixer)
                mixer->Unlock();
            if (!ok)
            {
                if (ready < 0)
                    LogFmtA("Error: Failed to get WaveRT buffer - Requested %i", static_cast<int>(self->mFramesPerPeriod));
                if (mixer)
                    mixer->SendNotification(kMixerDeviceError, nullptr);
                break;
            }
        }
        Log("WaveRTOutput thread exited.");
    }
    catch (const std::exception& e)
    {
        LogFmtA("*** WaveRTOutput::WaveRTOutputThreadWorker() Fatal Exception {%s} caught.", e.what());
    }
    catch (...)
    {
        Log("*** WaveRTOutput::WaveRTOutputThreadWorker() Fatal Exception caught.");
    }
    worker->finished = true;
}

WaveRT10Output::~WaveRT10Output()
{
    Log("WaveRT10Output shutdown.");
}

int WaveRT10Output::ChooseSharedPeriod(int minimum, int maximum, int fundamental, int requested)
{
    if (minimum > maximum || fundamental <= 0)
        return minimum;
    int best = minimum;
    for (int candidate = minimum; candidate <= maximum; candidate += fundamental)
        if (std::abs(candidate - requested) < std::abs(best - requested))
            best = candidate;
    return best;
}

bool WaveRT10Output::OpenPlayback(WAVEFORMATEX* format, bool exclusive, double latencyMs, int periodFrames, bool extra,
                                  int frames)
{
    if (exclusive)
        return WaveRTOutput::OpenPlayback(format, exclusive, latencyMs, periodFrames, extra, frames);
    if (mDeviceId.empty() || format == nullptr)
        return false;
    const DWORD requestedRate = format->nSamplesPerSec;
    pv::audio::PcmFormat mix;
    int error = 0;
    if (!pv::audio::GetPcmMixFormat(mDeviceId, false, mix, &error))
    {
        LogFmtA("WaveRT10Output::OpenPlayback failed to get format!  hresult = %i", error);
        return false;
    }
    pv::audio::PcmFormat wanted;
    if (!devfmt::ToPcm(*format, wanted))
        wanted = mix;
    pv::audio::PcmPeriods periods;
    if (!pv::audio::GetPcmPeriods(mDeviceId, false, false, wanted, periods))
    {
        Log("WaveRT10Output::GetSharedModeEnginePeriod failed.");
        return false;
    }
    LogFmtA("Default Period: %i, Period Range (%i-%i), Increment %i", static_cast<int>(periods.preferred),
            static_cast<int>(periods.minimum), static_cast<int>(periods.maximum), static_cast<int>(periods.granularity));
    devfmt::LogFormat("Shared WaveFormatEx", devfmt::FromPcm(mix));
    devfmt::LogFormat("Opening WaveRT10 device with WaveFormatEx", *format);
    int period = extra ? periodFrames
                       : ChooseSharedPeriod(static_cast<int>(periods.minimum), static_cast<int>(periods.maximum),
                                            static_cast<int>(periods.granularity), periodFrames);
    bool ok = InitializeStream(wanted, false, static_cast<unsigned>(std::max(16, period)), 3, &error);
    if (ok)
        LogFmtA("Initialized shared stream with requested buffer size of %i", periodFrames);
    else
    {
        LogFmtA("Initialization attempt #1 (InitializeSharedAudioStream) failed.  hr = %i", error);
        LogFmtA("Initialization attempt #2 (InitializeSharedAudioStream without MATCH_FORMAT) failed.  hr = %i", error);
        pv::audio::PcmPeriods mixPeriods;
        pv::audio::GetPcmPeriods(mDeviceId, false, false, mix, mixPeriods);
        ok = InitializeStream(mix, false, std::max(16u, mixPeriods.preferred), 3, &error);
        if (!ok)
        {
            LogFmtA("Initialization attempt #3 (InitializeSharedAudioStream with default format) failed.  hr = %i", error);
            Log("Failed to initialize WaveRT device for playback.");
            return false;
        }
        *format = devfmt::FromPcm(mix);
        period = static_cast<int>(mixPeriods.preferred);
        LogFmtA("Initialized default shared stream with requested default buffer size of %i", period);
    }
    if (extra && format->nSamplesPerSec != requestedRate)
    {
        mStream.reset();
        Log("Requested sample rate must match, and is incompatible.  WaveRT Output failed to open.");
        return false;
    }
    mBufferFrames = mStream->BufferFrames();
    return FinishOpen(format, false, false, extra, frames, latencyMs, static_cast<unsigned>(period), "WaveRT10Output");
}
