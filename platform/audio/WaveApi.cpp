#include "platform/audio/waveapi.h"

#include "platform/audio/pcm.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace pv::audio
{
bool PcmFormatFromWave(const WAVEFORMATEX* format, PcmFormat& out)
{
    if (format == nullptr || format->nChannels == 0 || format->nSamplesPerSec == 0 || format->wBitsPerSample == 0 ||
        format->wBitsPerSample % 8 != 0)
        return false;
    PcmFormat pcm;
    pcm.rate = format->nSamplesPerSec;
    pcm.channels = format->nChannels;
    pcm.containerBytes = format->wBitsPerSample / 8u;
    pcm.validBits = format->wBitsPerSample;
    switch (format->wFormatTag)
    {
    case WAVE_FORMAT_PCM:
        pcm.isFloat = false;
        break;
    case WAVE_FORMAT_IEEE_FLOAT:
        pcm.isFloat = true;
        break;
    case WAVE_FORMAT_EXTENSIBLE:
    {
        if (format->cbSize < 22)
            return false;
        WAVEFORMATEXTENSIBLE ext;
        std::memcpy(&ext, format, sizeof(ext));
        if (std::memcmp(&ext.SubFormat, &KSDATAFORMAT_SUBTYPE_PCM, sizeof(GUID)) == 0)
            pcm.isFloat = false;
        else if (std::memcmp(&ext.SubFormat, &KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, sizeof(GUID)) == 0)
            pcm.isFloat = true;
        else
            return false;
        if (ext.Samples.wValidBitsPerSample != 0)
            pcm.validBits = std::min<unsigned>(ext.Samples.wValidBitsPerSample, pcm.validBits);
        break;
    }
    default:
        return false;
    }
    if (format->nBlockAlign != pcm.FrameBytes())
        return false;
    out = pcm;
    return true;
}
} // namespace pv::audio

namespace
{
using pv::audio::PcmFormat;
using pv::audio::PcmStream;

// One open wave device and the thread that streams its headers.
struct WaveDevice
{
    bool capture = false;
    UINT device = 0;
    std::unique_ptr<PcmStream> stream;
    DWORD_PTR callback = 0;
    DWORD_PTR instance = 0;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable acknowledged;
    std::deque<WAVEHDR*> queue;
    bool quit = false;
    bool started = false; // capture: waveInStart was called
    enum class Request
    {
        None,
        Reset,
        Stop
    } request = Request::None;
    std::thread thread;

    void Notify(UINT message, WAVEHDR* header)
    {
        if (callback == 0)
            return;
        if (capture)
            reinterpret_cast<WaveInProc>(callback)(reinterpret_cast<HWAVEIN>(this), message, instance,
                                                   reinterpret_cast<DWORD_PTR>(header), 0);
        else
            reinterpret_cast<WaveOutProc>(callback)(reinterpret_cast<HWAVEOUT>(this), message, instance,
                                                    reinterpret_cast<DWORD_PTR>(header), 0);
    }

    // On the device thread, under `lock`: carries out a pending request.
    bool ServeRequest(std::unique_lock<std::mutex>& guard)
    {
        if (request == Request::None)
            return false;
        guard.unlock();
        stream->Stop();
        guard.lock();
        request = Request::None;
        acknowledged.notify_all();
        return true;
    }

    // Asks the device thread to stop the stream and waits until it has.
    void Ask(std::unique_lock<std::mutex>& guard, Request what)
    {
        request = what;
        wake.notify_all();
        acknowledged.wait(guard, [this] { return request == Request::None; });
    }

    void PlayLoop()
    {
        std::unique_lock<std::mutex> guard(lock);
        const unsigned frameBytes = stream->Format().FrameBytes();
        const unsigned chunk = std::max(1u, stream->PeriodFrames());
        while (!quit)
        {
            ServeRequest(guard);
            if (queue.empty())
            {
                wake.wait(guard, [this] { return quit || !queue.empty() || request != Request::None; });
                continue;
            }
            WAVEHDR* header = queue.front();
            const unsigned frames = header->dwBufferLength / frameBytes;
            bool abandoned = false;
            for (unsigned done = 0; done < frames && !abandoned;)
            {
                const unsigned n = std::min(chunk, frames - done);
                guard.unlock();
                const long written = stream->Write(header->lpData + static_cast<size_t>(done) * frameBytes, n);
                guard.lock();
                done += n;
                abandoned = quit || request != Request::None || written < 0;
            }
            if (abandoned || queue.empty() || queue.front() != header)
                continue;
            queue.pop_front();
            SetWaveHeaderFlags(*header, (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE);
            guard.unlock();
            Notify(WOM_DONE, header);
            guard.lock();
        }
    }

    void CaptureLoop()
    {
        std::unique_lock<std::mutex> guard(lock);
        const unsigned frameBytes = stream->Format().FrameBytes();
        bool running = false;
        while (!quit)
        {
            if (ServeRequest(guard))
                running = false;
            if (!started || queue.empty())
            {
                wake.wait(guard, [this] { return quit || request != Request::None || (started && !queue.empty()); });
                continue;
            }
            if (!running)
                running = stream->Start();
            WAVEHDR* header = queue.front();
            const unsigned room = (header->dwBufferLength - header->dwBytesRecorded) / frameBytes;
            guard.unlock();
            const long got = room > 0 ? stream->Read(header->lpData + header->dwBytesRecorded,
                                                     std::min(room, std::max(1u, stream->PeriodFrames())))
                                      : 0;
            guard.lock();
            if (got > 0 && !queue.empty() && queue.front() == header)
                header->dwBytesRecorded += static_cast<DWORD>(got) * frameBytes;
            if (queue.empty() || queue.front() != header)
                continue;
            if ((header->dwBufferLength - header->dwBytesRecorded) / frameBytes == 0)
            {
                queue.pop_front();
                SetWaveHeaderFlags(*header, (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE);
                guard.unlock();
                Notify(WIM_DATA, header);
                guard.lock();
            }
        }
    }

    // Hands back the queued headers as done: all of them, or (a stopped
    // capture) only the partly filled first one while the empty ones stay queued.
    void ReturnHeaders(std::unique_lock<std::mutex>& guard, bool all)
    {
        std::deque<WAVEHDR*> back;
        if (all)
            back.swap(queue);
        else if (!queue.empty() && queue.front()->dwBytesRecorded > 0)
        {
            back.push_back(queue.front());
            queue.pop_front();
        }
        for (WAVEHDR* header : back)
            SetWaveHeaderFlags(*header, (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE);
        guard.unlock();
        for (WAVEHDR* header : back)
            Notify(capture ? WIM_DATA : WOM_DONE, header);
        guard.lock();
    }
};

std::mutex gDevicesLock;
std::set<WaveDevice*> gDevices;

WaveDevice* Find(void* handle, bool capture)
{
    std::lock_guard<std::mutex> guard(gDevicesLock);
    auto* device = static_cast<WaveDevice*>(handle);
    return gDevices.count(device) && device->capture == capture ? device : nullptr;
}

UINT NumDevices(bool capture)
{
    return static_cast<UINT>(pv::audio::ListPcmDevices(capture).size());
}

MMRESULT Caps(bool capture, UINT_PTR device, char* name, WORD& channels)
{
    const auto devices = pv::audio::ListPcmDevices(capture);
    if (device >= devices.size())
        return MMSYSERR_BADDEVICEID;
    std::strncpy(name, devices[device].name.c_str(), 31);
    name[31] = 0;
    const unsigned most = pv::audio::GetPcmMaxChannels(devices[device].id, capture);
    channels = static_cast<WORD>(most == 0 ? 2 : std::min(2u, most));
    return MMSYSERR_NOERROR;
}

MMRESULT Open(bool capture, void** out, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback,
              DWORD_PTR instance, DWORD flags)
{
    const bool query = (flags & WAVE_FORMAT_QUERY) != 0;
    if (out == nullptr && !query)
        return MMSYSERR_INVALPARAM;
    if (out)
        *out = nullptr;
    const auto devices = pv::audio::ListPcmDevices(capture);
    if (device >= devices.size())
        return MMSYSERR_BADDEVICEID;
    PcmFormat pcm;
    if (!pv::audio::PcmFormatFromWave(format, pcm))
        return WAVERR_BADFORMAT;
    if (query)
        return pv::audio::TestPcmFormat(devices[device].id, capture, false, pcm) ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
    int error = 0;
    auto stream = pv::audio::OpenPcmStream(devices[device].id, capture, false, pcm, std::max(64u, pcm.rate / 100), 4,
                                           &error);
    if (!stream)
        return pv::audio::TestPcmFormat(devices[device].id, capture, false, pcm) ? MMSYSERR_ALLOCATED
                                                                                  : WAVERR_BADFORMAT;
    auto wave = std::make_unique<WaveDevice>();
    wave->capture = capture;
    wave->device = device;
    wave->stream = std::move(stream);
    if ((flags & CALLBACK_FUNCTION) == CALLBACK_FUNCTION)
    {
        wave->callback = callback;
        wave->instance = instance;
    }
    WaveDevice* raw = wave.get();
    raw->thread = std::thread([raw] { raw->capture ? raw->CaptureLoop() : raw->PlayLoop(); });
    {
        std::lock_guard<std::mutex> guard(gDevicesLock);
        gDevices.insert(raw);
    }
    *out = wave.release();
    raw->Notify(capture ? WIM_OPEN : WOM_OPEN, nullptr);
    return MMSYSERR_NOERROR;
}

MMRESULT Close(bool capture, void* handle)
{
    WaveDevice* device = Find(handle, capture);
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> guard(device->lock);
        if (!device->queue.empty())
            return WAVERR_STILLPLAYING;
        device->quit = true;
        device->wake.notify_all();
    }
    device->thread.join();
    {
        std::lock_guard<std::mutex> guard(gDevicesLock);
        gDevices.erase(device);
    }
    device->stream->Stop();
    device->Notify(capture ? WIM_CLOSE : WOM_CLOSE, nullptr);
    delete device;
    return MMSYSERR_NOERROR;
}

MMRESULT Prepare(bool capture, void* handle, WAVEHDR* header, UINT size)
{
    if (Find(handle, capture) == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR) || header->lpData == nullptr)
        return MMSYSERR_INVALPARAM;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT Unprepare(bool capture, void* handle, WAVEHDR* header, UINT size)
{
    WaveDevice* device = Find(handle, capture);
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> guard(device->lock);
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT Queue(bool capture, void* handle, WAVEHDR* header, UINT size)
{
    WaveDevice* device = Find(handle, capture);
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> guard(device->lock);
    if (!(header->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    if (capture)
        header->dwBytesRecorded = 0;
    device->queue.push_back(header);
    device->wake.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT Reset(bool capture, void* handle, bool all)
{
    WaveDevice* device = Find(handle, capture);
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    std::unique_lock<std::mutex> guard(device->lock);
    device->started = false;
    device->Ask(guard, all ? WaveDevice::Request::Reset : WaveDevice::Request::Stop);
    device->ReturnHeaders(guard, all);
    return MMSYSERR_NOERROR;
}
} // namespace

UINT waveOutGetNumDevs()
{
    return NumDevices(false);
}

MMRESULT waveOutGetDevCapsA(UINT_PTR device, WAVEOUTCAPSA* caps, UINT size)
{
    if (caps == nullptr || size < sizeof(WAVEOUTCAPSA))
        return MMSYSERR_INVALPARAM;
    std::memset(caps, 0, sizeof(*caps));
    caps->vDriverVersion = 0x0100;
    return Caps(false, device, caps->szPname, caps->wChannels);
}

MMRESULT waveOutOpen(HWAVEOUT* out, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags)
{
    return Open(false, reinterpret_cast<void**>(out), device, format, callback, instance, flags);
}

MMRESULT waveOutClose(HWAVEOUT out)
{
    return Close(false, out);
}

MMRESULT waveOutPrepareHeader(HWAVEOUT out, WAVEHDR* header, UINT size)
{
    return Prepare(false, out, header, size);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT out, WAVEHDR* header, UINT size)
{
    return Unprepare(false, out, header, size);
}

MMRESULT waveOutWrite(HWAVEOUT out, WAVEHDR* header, UINT size)
{
    return Queue(false, out, header, size);
}

MMRESULT waveOutReset(HWAVEOUT out)
{
    return Reset(false, out, true);
}

UINT waveInGetNumDevs()
{
    return NumDevices(true);
}

MMRESULT waveInGetDevCapsA(UINT_PTR device, WAVEINCAPSA* caps, UINT size)
{
    if (caps == nullptr || size < sizeof(WAVEINCAPSA))
        return MMSYSERR_INVALPARAM;
    std::memset(caps, 0, sizeof(*caps));
    caps->vDriverVersion = 0x0100;
    return Caps(true, device, caps->szPname, caps->wChannels);
}

MMRESULT waveInOpen(HWAVEIN* in, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags)
{
    return Open(true, reinterpret_cast<void**>(in), device, format, callback, instance, flags);
}

MMRESULT waveInClose(HWAVEIN in)
{
    return Close(true, in);
}

MMRESULT waveInPrepareHeader(HWAVEIN in, WAVEHDR* header, UINT size)
{
    return Prepare(true, in, header, size);
}

MMRESULT waveInUnprepareHeader(HWAVEIN in, WAVEHDR* header, UINT size)
{
    return Unprepare(true, in, header, size);
}

MMRESULT waveInAddBuffer(HWAVEIN in, WAVEHDR* header, UINT size)
{
    return Queue(true, in, header, size);
}

MMRESULT mixerGetID(void* handle, UINT* id, DWORD flags)
{
    if (id == nullptr)
        return MMSYSERR_INVALPARAM;
    if (flags != MIXER_OBJECTF_HWAVEOUT && flags != MIXER_OBJECTF_HWAVEIN)
        return MMSYSERR_INVALPARAM;
    WaveDevice* device = Find(handle, flags == MIXER_OBJECTF_HWAVEIN);
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    *id = device->device;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStart(HWAVEIN in)
{
    WaveDevice* device = Find(in, true);
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> guard(device->lock);
    device->started = true;
    device->wake.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStop(HWAVEIN in)
{
    return Reset(true, in, false);
}

MMRESULT waveInReset(HWAVEIN in)
{
    return Reset(true, in, true);
}
