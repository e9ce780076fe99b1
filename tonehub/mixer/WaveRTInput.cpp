#include "tonehub/mixer/WaveRTInput.h"

#include "DeviceFormats.h"
#include "fileutil/Log.h"
#include "platform/audio/mixerdevice.h"
#include "platform/audio/pcm.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/WaveRTOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kMixerDeviceError = 5;
}

WaveRTInput::WaveRTInput() = default;

WaveRTInput::~WaveRTInput()
{
    if (mRecording || mPaused)
        Stop();
    JoinFinished(true);
    mStream.reset();
    mVolume.reset();
    Log("WaveRTInput shutdown.");
}

bool WaveRTInput::OpenDevice(int endpoint)
{
    if (!mDeviceId.empty())
        return true;
    if (CPCMMixer* mixer = GetCurrentMixer())
    {
        char name[128] = {};
        mixer->QueryRecordingDeviceInfo(kMixerDriverWaveRT, endpoint, name, sizeof(name));
        LogFmtA("Attempting to open WaveRT input device %s", name);
    }
    const std::vector<pv::audio::PcmDeviceInfo> devices = pv::audio::ListPcmDevices(true);
    if (devices.empty())
    {
        Log("No WaveRT endpoints found.\n");
        return false;
    }
    if (endpoint < 0 || static_cast<size_t>(endpoint) >= devices.size())
        return false;
    mDeviceId = devices[static_cast<size_t>(endpoint)].id;
    LogFmtA("WaveRT input device %i successfully opened.", endpoint);
    mVolume = pv::audio::OpenMixerDevice(mDeviceId);
    mVolumeElement = -1;
    if (mVolume)
    {
        const auto& elements = mVolume->Elements();
        for (size_t i = 0; i < elements.size() && mVolumeElement < 0; ++i)
            if (elements[i].capture && elements[i].hasVolume)
                mVolumeElement = static_cast<int>(i);
    }
    LogFmtA(mVolumeElement >= 0 ? "Obtained volume control for device %i." : "Failed to obtain volume control for device %i.",
            endpoint);
    mEndpoint = endpoint;
    Log("Releasing WaveRTInput enumerator.");
    Log("Releasing WaveRTInput collection.");
    return true;
}

bool WaveRTInput::IsDeviceOpen()
{
    return !mDeviceId.empty();
}

bool WaveRTInput::CloseDevice()
{
    if (mRecording || mPaused)
        Stop();
    JoinFinished(true);
    mStream.reset();
    mVolume.reset();
    mDeviceId.clear();
    return true;
}

bool WaveRTInput::OpenRecording(WAVEFORMATEX* format, bool exclusive, double latencyMs, int)
{
    if (mDeviceId.empty() || format == nullptr)
        return false;
    if (mStream)
    {
        // Already initialized: the client keeps its format.
        *format = mFormat;
        return true;
    }
    int error = 0;
    pv::audio::PcmFormat mix;
    if (!pv::audio::GetPcmMixFormat(mDeviceId, true, mix, &error))
    {
        LogFmtA("Error: GetMixFormat returned NULL.  hresult = %i", error);
        return false;
    }
    pv::audio::PcmPeriods periods;
    pv::audio::GetPcmPeriods(mDeviceId, true, false, mix, periods);
    const long long defaultPeriod = mix.rate ? static_cast<long long>(periods.preferred) * 10000000LL / mix.rate : 0;
    LogFmtA("Default period is %d", static_cast<int>(defaultPeriod));
    devfmt::LogFormat("Shared WaveFormatEx", devfmt::FromPcm(mix));
    LogFmtA("Share Mode: %i", exclusive ? 1 : 0);
    if (format->nSamplesPerSec != mix.rate)
        Log("Warning: mix format differs from requested format.");
    if (mix.channels == 1)
        Log("Mono device - 1 channel.");
    else if (mix.channels > 2)
    {
        LogFmtA("Device channels are %i, truncating to 2.", static_cast<int>(mix.channels));
        mix.channels = 2;
    }
    const double bufferMs = std::max(20.0, std::trunc(latencyMs));
    const unsigned sharedPeriod = std::max(16u, periods.preferred);
    bool ok = false;
    bool padded = false;
    WAVEFORMATEX obtained = *format;
    if (!exclusive)
    {
        const auto count = static_cast<unsigned>(std::ceil(bufferMs * mix.rate / 1000.0 / sharedPeriod));
        mStream = pv::audio::OpenPcmStream(mDeviceId, true, false, mix, sharedPeriod, std::max(3u, count), &error);
        ok = mStream != nullptr;
        if (ok)
            obtained = devfmt::FromPcm(mix);
        else
            LogFmtA("Initialization attempt #1 (extensible) failed.  hr = %i", error);
    }
    if (!ok)
    {
        devfmt::LogFormat("Opening device with WaveFormatEx", *format);
        pv::audio::PcmFormat wanted;
        if (!devfmt::ToPcm(*format, wanted))
        {
            Log("Failed to initialize WaveRT device for recording.");
            return false;
        }
        if (format->wBitsPerSample == 24)
        {
            Log("24-bit exclusive mode, attempting to pad to 32 bits.");
            wanted.containerBytes = 4;
            wanted.validBits = 24;
            padded = true;
        }
        const unsigned period = exclusive ? std::max(16u, static_cast<unsigned>(bufferMs * format->nSamplesPerSec / 1000))
                                          : sharedPeriod;
        for (;;)
        {
            mStream = pv::audio::OpenPcmStream(mDeviceId, true, exclusive, wanted, period, exclusive ? 2 : 4, &error);
            if ((ok = mStream != nullptr))
                break;
            LogFmtA("Initialization attempt #2 (deviceFormat) failed.  hr = %i", error);
            if (padded)
            {
                Log("Failed to open at 24 bits padded to 32 bits.  Attempting to open at just 24 bits.");
                wanted.containerBytes = 3;
                padded = false;
                continue;
            }
            break;
        }
        if (!ok)
        {
            LogFmtA("Initialization attempt #3 (wfx) failed.  hr = %i", error);
            Log("Failed to initialize WaveRT device for recording.");
            return false;
        }
        obtained = *format;
    }
    mBufferFrames = mStream->BufferFrames();
    LogFmtA("Successfully initialized WaveRT device for recording @ %d Hz, %d bits, %d channels, with buffer size of %i "
            "for %f mils latency.",
            static_cast<int>(obtained.nSamplesPerSec), obtained.wBitsPerSample, obtained.nChannels,
            static_cast<int>(mBufferFrames), obtained.nSamplesPerSec ? mBufferFrames * 1000.0 / obtained.nSamplesPerSec : 0.0);
    mExclusive = exclusive;
    mFramesPerPeriod = exclusive ? mStream->PeriodFrames()
                                 : static_cast<unsigned>(obtained.nSamplesPerSec * 0.001 * (defaultPeriod / 10000));
    if (mFramesPerPeriod == 0)
        mFramesPerPeriod = mStream->PeriodFrames();
    if (padded)
    {
        obtained.wBitsPerSample = 32;
        obtained.nBlockAlign = static_cast<WORD>(obtained.nChannels * 4);
        obtained.nAvgBytesPerSec = obtained.nBlockAlign * obtained.nSamplesPerSec;
    }
    obtained.cbSize = 0;
    mFormat = obtained;
    *format = obtained;
    mPacket.assign(static_cast<size_t>(std::max(mFramesPerPeriod, mStream->PeriodFrames())) * mStream->Format().FrameBytes(),
                   0);
    return true;
}

void WaveRTInput::JoinFinished(bool all)
{
    for (auto it = mCaptures.begin(); it != mCaptures.end();)
    {
        Capture& c = **it;
        if (all || c.finished)
        {
            c.stop = true;
            if (c.thread.joinable())
            {
                if (c.thread.get_id() != std::this_thread::get_id())
                    c.thread.join();
                else
                    c.thread.detach();
            }
            it = mCaptures.erase(it);
        }
        else
            ++it;
    }
}

bool WaveRTInput::Record()
{
    Log("WAVERTIN: Record() Enter ");
    if (!mStream)
        return false;
    if (mPaused)
    {
        if (!mCaptures.empty())
            mCaptures.back()->packetsToDrop = 4;
        mStream->Start();
        mRecording = true;
        mPaused = false;
        return true;
    }
    if (mRecording)
        return true;
    Log("WAVERTIN: Record() Check 1 ");
    JoinFinished(false);
    auto capture = std::make_unique<Capture>();
    capture->input = this;
    Capture* raw = capture.get();
    try
    {
        raw->thread = std::thread(&WaveRTInput::WaveRTInputThreadWorker, raw);
    }
    catch (...)
    {
        return false;
    }
    mCaptures.push_back(std::move(capture));
    mCounter = 0;
    mStream->Start();
    Log("WAVERTIN: Record() Check 2 ");
    const long pending = mStream->Avail();
    LogFmtA("WAVERTIN: Amount to flush: %i", static_cast<int>(pending));
    if (pending < 0)
    {
        Stop();
        return false;
    }
    mRecording = true;
    Log("WAVERTIN: Record() EXIT ");
    return true;
}

bool WaveRTInput::Pause()
{
    if (mPaused || !mStream)
        return false;
    mStream->Stop();
    mRecording = false;
    mPaused = true;
    return true;
}

bool WaveRTInput::Stop()
{
    if (!mStream || mCaptures.empty())
        return false;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer)
        mixer->Lock();
    mStream->Stop();
    for (auto& capture : mCaptures)
        capture->stop = true;
    mRecording = false;
    mPaused = false;
    if (mixer)
        mixer->Unlock();
    return true;
}

bool WaveRTInput::GetVolume(double& left, double& right)
{
    left = right = -1.0;
    if (!mVolume || mVolumeElement < 0)
        return false;
    std::vector<unsigned> values;
    if (!mVolume->GetVolume(mVolumeElement, values) || values.empty())
        return false;
    left = values[0] / 65535.0;
    right = (values.size() > 1 ? values[1] : values[0]) / 65535.0;
    return true;
}

void WaveRTInput::SetVolume(double left, double right)
{
    if (!mVolume || mVolumeElement < 0)
        return;
    auto level = [](double v) { return static_cast<unsigned>(std::clamp(static_cast<float>(v), 0.0f, 1.0f) * 65535.0f); };
    const unsigned channels = mVolume->Elements()[static_cast<size_t>(mVolumeElement)].channels;
    std::vector<unsigned> values{level(left)};
    if (channels > 1)
        values.push_back(level(right));
    mVolume->SetVolume(mVolumeElement, values);
}

void WaveRTInput::DeliverPacket(CPCMMixer* mixer, WAVEFORMATEX* format, void* data, unsigned frames, bool silent,
                                int endpoint, std::vector<unsigned char>& zeros)
{
    if (mixer == nullptr || format == nullptr || frames == 0)
        return;
    bufferType buffer{};
    buffer.format = format;
    buffer.byteLength = frames * format->nBlockAlign;
    buffer.frameCount = frames;
    buffer.data = data;
    if (silent)
    {
        if (zeros.size() < buffer.byteLength)
            zeros.resize(buffer.byteLength); // the capture path allocates only here
        std::memset(zeros.data(), 0, buffer.byteLength);
        buffer.data = zeros.data();
    }
    mixer->ProcessIncomingAudio(&buffer);
    mixer->WriteIncomingBuffer(&buffer, endpoint, ArmedSourceInputDevice);
}

void WaveRTInput::WaveRTInputThreadWorker(Capture* capture)
{
    WaveRTInput* self = capture->input;
    try
    {
        WAVEFORMATEX format = self->mFormat;
        const unsigned frameBytes = self->mStream->Format().FrameBytes();
        const unsigned packetFrames = static_cast<unsigned>(self->mPacket.size() / std::max(1u, frameBytes));
        while (!capture->stop)
        {
            const int ready = self->mStream->Wait(100);
            if (capture->stop)
                break;
            if (ready == 0)
                continue;
            CPCMMixer* mixer = GetCurrentMixer();
            if (mixer)
                mixer->Lock();
            if (capture->stop)
            {
                if (mixer)
                    mixer->Unlock();
                break;
            }
            long avail = ready < 0 ? ready : self->mStream->Avail();
            bool failed = avail < 0;
            while (!failed && avail > 0)
            {
                const unsigned want = std::min<unsigned>(static_cast<unsigned>(avail), packetFrames);
                const long got = self->mStream->Read(self->mPacket.data(), want);
                if (got < 0)
                {
                    failed = true;
                    break;
                }
                if (got == 0)
                    break;
                if (self->mExclusive || capture->packetsToDrop <= 0)
                    DeliverPacket(mixer, &format, self->mPacket.data(), static_cast<unsigned>(got), false,
                                  self->mEndpoint, self->mZeros);
                else
                    --capture->packetsToDrop;
                avail = self->mStream->Avail();
                failed = avail < 0;
            }
            if (mixer)
                mixer->Unlock();
            if (failed)
            {
                Log(self->mExclusive ? "Error: Failed to get WaveRT capture buffer."
                                     : "Error: Failed to get WaveRT capture packet size.");
                if (mixer)
                    mixer->SendNotification(kMixerDeviceError, nullptr);
                break;
            }
        }
        Log("WaveRTInput thread exited.");
    }
    catch (const std::exception& e)
    {
        LogFmtA("*** WaveRTInput::WaveRTInputThreadWorker() Fatal Exception {%s} caught.", e.what());
    }
    catch (...)
    {
        Log("*** WaveRTInput::WaveRTInputThreadWorker() Fatal Exception caught.");
    }
    capture->finished = true;
}

WaveRT10Input::~WaveRT10Input()
{
    Log("WaveRT10Input shutdown.");
}

bool WaveRT10Input::OpenRecording(WAVEFORMATEX* format, bool exclusive, double latencyMs, int periodFrames)
{
    if (mInitialized)
        return true;
    if (mDeviceId.empty() || format == nullptr)
        return false;
    if (exclusive)
        return mInitialized = WaveRTInput::OpenRecording(format, true, latencyMs, periodFrames);
    int error = 0;
    pv::audio::PcmFormat mix;
    if (!pv::audio::GetPcmMixFormat(mDeviceId, true, mix, &error))
    {
        LogFmtA("WaveRT10Input::OpenRecording failed to get format!  hresult = %i", error);
        return false;
    }
    pv::audio::PcmFormat wanted;
    if (!devfmt::ToPcm(*format, wanted))
        wanted = mix;
    wanted.channels = std::min(wanted.channels, 2u);
    pv::audio::PcmPeriods periods;
    if (!pv::audio::GetPcmPeriods(mDeviceId, true, false, wanted, periods))
    {
        Log("WaveRT10Input::GetSharedModeEnginePeriod failed.");
        return false;
    }
    LogFmtA("Default Period: %i, Period Range (%i-%i), Increment %i", static_cast<int>(periods.preferred),
            static_cast<int>(periods.minimum), static_cast<int>(periods.maximum), static_cast<int>(periods.granularity));
    const int period = WaveRT10Output::ChooseSharedPeriod(static_cast<int>(periods.minimum),
                                                          static_cast<int>(periods.maximum),
                                                          static_cast<int>(periods.granularity), periodFrames);
    mStream = pv::audio::OpenPcmStream(mDeviceId, true, false, wanted, static_cast<unsigned>(std::max(16, period)), 4,
                                       &error);
    WAVEFORMATEX obtained = *format;
    if (mStream)
        LogFmtA("Initialized shared stream with requested buffer size of %i", periodFrames);
    else
    {
        LogFmtA("Initialization attempt #1 (InitializeSharedAudioStream) failed.  hr = %i", error);
        mStream = pv::audio::OpenPcmStream(mDeviceId, true, false, mix, std::max(16u, periods.preferred), 4, &error);
        if (!mStream)
        {
            LogFmtA("Initialization attempt #3 (InitializeSharedAudioStream with default format) failed.  hr = %i", error);
            Log("Failed to initialize WaveRT device for recording.");
            return false;
        }
        obtained = devfmt::FromPcm(mix);
    }
    mBufferFrames = mStream->BufferFrames();
    mExclusive = false;
    mFramesPerPeriod = mStream->PeriodFrames();
    obtained.cbSize = 0;
    mFormat = obtained;
    *format = obtained;
    mPacket.assign(static_cast<size_t>(mFramesPerPeriod) * mStream->Format().FrameBytes(), 0);
    mInitialized = true;
    return true;
}
