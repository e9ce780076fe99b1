#include "platform/audio/pcm.h"

#include "NullPcmStream.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pv::audio
{
namespace
{
NullDeviceMode InitialMode()
{
    const char* env = std::getenv("PALAVEEN_AUDIO");
    return env != nullptr && std::strcmp(env, "null") == 0 ? NullDeviceMode::Always : NullDeviceMode::Auto;
}

std::atomic<NullDeviceMode>& Mode()
{
    static std::atomic<NullDeviceMode> mode{InitialMode()};
    return mode;
}

std::vector<PcmDeviceInfo> AlsaDevices(bool capture)
{
    std::vector<PcmDeviceInfo> devices;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || hints == nullptr)
        return devices;
    for (void** hint = hints; *hint != nullptr; ++hint)
    {
        char* name = snd_device_name_get_hint(*hint, "NAME");
        char* desc = snd_device_name_get_hint(*hint, "DESC");
        char* ioid = snd_device_name_get_hint(*hint, "IOID");
        const bool wanted = ioid == nullptr || std::strcmp(ioid, capture ? "Input" : "Output") == 0;
        // ALSA's own "null" keeps no time; the clocked null device stands for it.
        if (wanted && name != nullptr && std::strcmp(name, "null") != 0)
        {
            // The description's lines joined by ", ".
            std::string shown;
            for (const char* c = desc != nullptr ? desc : name; *c; ++c)
                shown += *c == '\n' ? std::string(", ") : std::string(1, *c);
            devices.push_back({name, shown});
        }
        std::free(name);
        std::free(desc);
        std::free(ioid);
    }
    snd_device_name_free_hint(hints);
    return devices;
}

bool IsNull(const std::string& id)
{
    return id == kNullPcmId;
}

bool ToAlsaFormat(const PcmFormat& format, snd_pcm_format_t& out)
{
    if (format.isFloat)
    {
        if (format.containerBytes == 4)
            out = SND_PCM_FORMAT_FLOAT_LE;
        else if (format.containerBytes == 8)
            out = SND_PCM_FORMAT_FLOAT64_LE;
        else
            return false;
        return true;
    }
    switch (format.containerBytes)
    {
    case 1:
        out = SND_PCM_FORMAT_U8;
        return true;
    case 2:
        out = SND_PCM_FORMAT_S16_LE;
        return true;
    case 3:
        out = SND_PCM_FORMAT_S24_3LE;
        return true;
    case 4: // 24 valid bits in 32-bit containers are left-justified
        out = SND_PCM_FORMAT_S32_LE;
        return true;
    default:
        return false;
    }
}

// An unstreamed handle for parameter tests.
class ProbeHandle
{
public:
    ProbeHandle(const std::string& id, bool capture, bool exclusive)
    {
        const int flags = SND_PCM_NONBLOCK | (exclusive ? SND_PCM_NO_AUTO_RESAMPLE | SND_PCM_NO_AUTO_CHANNELS |
                                                              SND_PCM_NO_AUTO_FORMAT
                                                        : 0);
        error = snd_pcm_open(&pcm, DeviceIdForMode(id, exclusive).c_str(),
                             capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, flags);
        if (error < 0)
        {
            pcm = nullptr;
            return;
        }
        snd_pcm_hw_params_malloc(&params);
        error = snd_pcm_hw_params_any(pcm, params);
        if (error >= 0)
            error = snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED);
    }
    ~ProbeHandle()
    {
        if (params)
            snd_pcm_hw_params_free(params);
        if (pcm)
            snd_pcm_close(pcm);
    }
    bool ok() const { return pcm != nullptr && error >= 0; }

    // Narrows the configuration space to the format; false when refused.
    bool Restrict(const PcmFormat& format)
    {
        snd_pcm_format_t alsa;
        if (!ToAlsaFormat(format, alsa))
        {
            error = -EINVAL;
            return false;
        }
        if ((error = snd_pcm_hw_params_set_format(pcm, params, alsa)) < 0)
            return false;
        if ((error = snd_pcm_hw_params_set_channels(pcm, params, format.channels)) < 0)
            return false;
        if ((error = snd_pcm_hw_params_set_rate(pcm, params, format.rate, 0)) < 0)
            return false;
        return true;
    }

    snd_pcm_t* pcm = nullptr;
    snd_pcm_hw_params_t* params = nullptr;
    int error = 0;
};

class AlsaPcmStream : public PcmStream
{
public:
    ~AlsaPcmStream() override
    {
        if (mPcm)
        {
            snd_pcm_drop(mPcm);
            snd_pcm_close(mPcm);
        }
    }

    int Open(const std::string& id, bool capture, bool exclusive, const PcmFormat& format, unsigned periodFrames,
             unsigned periods)
    {
        mCapture = capture;
        const int flags = exclusive ? SND_PCM_NO_AUTO_RESAMPLE | SND_PCM_NO_AUTO_CHANNELS | SND_PCM_NO_AUTO_FORMAT : 0;
        int err = snd_pcm_open(&mPcm, DeviceIdForMode(id, exclusive).c_str(),
                               capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, flags | SND_PCM_NONBLOCK);
        if (err < 0)
        {
            mPcm = nullptr;
            return err;
        }
        snd_pcm_nonblock(mPcm, 0);
        snd_pcm_format_t alsa;
        if (!ToAlsaFormat(format, alsa))
            return -EINVAL;
        snd_pcm_hw_params_t* hw = nullptr;
        snd_pcm_hw_params_alloca(&hw);
        unsigned rate = format.rate;
        snd_pcm_uframes_t period = std::max(16u, periodFrames);
        snd_pcm_uframes_t buffer = period * std::max(2u, periods);
        if ((err = snd_pcm_hw_params_any(mPcm, hw)) < 0 ||
            (err = snd_pcm_hw_params_set_access(mPcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
            (err = snd_pcm_hw_params_set_format(mPcm, hw, alsa)) < 0 ||
            (err = snd_pcm_hw_params_set_channels(mPcm, hw, format.channels)) < 0 ||
            (err = snd_pcm_hw_params_set_rate(mPcm, hw, rate, 0)) < 0 ||
            (err = snd_pcm_hw_params_set_period_size_near(mPcm, hw, &period, nullptr)) < 0 ||
            (err = snd_pcm_hw_params_set_buffer_size_near(mPcm, hw, &buffer)) < 0 || (err = snd_pcm_hw_params(mPcm, hw)) < 0)
            return err;
        snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
        snd_pcm_hw_params_get_buffer_size(hw, &buffer);
        snd_pcm_sw_params_t* sw = nullptr;
        snd_pcm_sw_params_alloca(&sw);
        snd_pcm_sw_params_current(mPcm, sw);
        snd_pcm_sw_params_set_avail_min(mPcm, sw, period);
        // Playback starts once a period is queued; capture starts on Start.
        snd_pcm_sw_params_set_start_threshold(mPcm, sw, capture ? buffer * 2 : period);
        if ((err = snd_pcm_sw_params(mPcm, sw)) < 0)
            return err;
        mFormat = format;
        mBufferFrames = static_cast<unsigned>(buffer);
        mPeriodFrames = static_cast<unsigned>(period);
        return 0;
    }

    bool Start() override
    {
        if (snd_pcm_state(mPcm) == SND_PCM_STATE_SETUP)
            snd_pcm_prepare(mPcm);
        if (mCapture && snd_pcm_state(mPcm) == SND_PCM_STATE_PREPARED)
            return snd_pcm_start(mPcm) >= 0;
        return true;
    }

    void Stop() override
    {
        snd_pcm_drop(mPcm);
        snd_pcm_prepare(mPcm);
    }

    int Wait(int timeoutMs) override
    {
        if (!mCapture && snd_pcm_state(mPcm) == SND_PCM_STATE_PREPARED)
            return 1; // not started: the buffer has room
        const int r = snd_pcm_wait(mPcm, timeoutMs);
        if (r < 0)
            return Recover(r) ? 1 : r;
        return r;
    }

    long Avail() override
    {
        snd_pcm_sframes_t n = snd_pcm_avail_update(mPcm);
        if (n < 0)
        {
            if (!Recover(static_cast<int>(n)))
                return n;
            n = snd_pcm_avail_update(mPcm);
        }
        return n;
    }

    long Write(const void* data, unsigned frames) override
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        unsigned done = 0;
        while (done < frames)
        {
            const snd_pcm_sframes_t n = snd_pcm_writei(mPcm, bytes + done * mFormat.FrameBytes(), frames - done);
            if (n < 0)
            {
                if (!Recover(static_cast<int>(n)))
                    return n;
                continue;
            }
            done += static_cast<unsigned>(n);
        }
        return done;
    }

    long Read(void* data, unsigned frames) override
    {
        for (;;)
        {
            const snd_pcm_sframes_t n = snd_pcm_readi(mPcm, data, frames);
            if (n >= 0)
                return n;
            if (!Recover(static_cast<int>(n)))
                return n;
            if (mCapture)
                snd_pcm_start(mPcm);
        }
    }

private:
    bool Recover(int error)
    {
        if (error == -EINTR || error == -EPIPE || error == -ESTRPIPE)
            return snd_pcm_recover(mPcm, error, 1) >= 0;
        return false;
    }

    snd_pcm_t* mPcm = nullptr;
    bool mCapture = false;
};
} // namespace

void SetNullDeviceMode(NullDeviceMode mode)
{
    Mode().store(mode);
}

NullDeviceMode GetNullDeviceMode()
{
    return Mode().load();
}

std::vector<PcmDeviceInfo> ListPcmDevices(bool capture)
{
    const NullDeviceMode mode = GetNullDeviceMode();
    std::vector<PcmDeviceInfo> devices;
    if (mode != NullDeviceMode::Always)
        devices = AlsaDevices(capture);
    if (mode == NullDeviceMode::Always || (mode == NullDeviceMode::Auto && devices.empty()))
        devices.push_back({kNullPcmId, capture ? "Null Input" : "Null Output"});
    return devices;
}

int DefaultPcmDevice(bool capture)
{
    const std::vector<PcmDeviceInfo> devices = ListPcmDevices(capture);
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].id == "default")
            return static_cast<int>(i);
    return devices.empty() ? -1 : 0;
}

std::string DeviceIdForMode(const std::string& id, bool exclusive)
{
    if (exclusive && id.rfind("plughw:", 0) == 0)
        return id.substr(4);
    return id;
}

bool TestPcmFormat(const std::string& id, bool capture, bool exclusive, const PcmFormat& format, int* error)
{
    if (IsNull(id))
        return NullPcmStream::Accepts(format, error);
    ProbeHandle probe(id, capture, exclusive);
    const bool ok = probe.ok() && probe.Restrict(format);
    if (error)
        *error = ok ? 0 : probe.error;
    return ok;
}

bool GetPcmMixFormat(const std::string& id, bool capture, PcmFormat& format, int* error)
{
    if (IsNull(id))
    {
        format = NullPcmStream::MixFormat();
        return true;
    }
    ProbeHandle probe(id, capture, false);
    if (!probe.ok())
    {
        if (error)
            *error = probe.error;
        return false;
    }
    unsigned minChannels = 0;
    unsigned maxChannels = 0;
    snd_pcm_hw_params_get_channels_min(probe.params, &minChannels);
    snd_pcm_hw_params_get_channels_max(probe.params, &maxChannels);
    const unsigned channels = std::max(minChannels, std::min(2u, maxChannels));
    unsigned rate = 48000;
    int err = snd_pcm_hw_params_set_channels(probe.pcm, probe.params, channels);
    if (err >= 0)
        err = snd_pcm_hw_params_set_rate_near(probe.pcm, probe.params, &rate, nullptr);
    if (err < 0)
    {
        if (error)
            *error = err;
        return false;
    }
    const struct
    {
        snd_pcm_format_t alsa;
        unsigned bytes;
        unsigned bits;
        bool isFloat;
    } kinds[] = {{SND_PCM_FORMAT_FLOAT_LE, 4, 32, true},
                 {SND_PCM_FORMAT_S32_LE, 4, 32, false},
                 {SND_PCM_FORMAT_S24_3LE, 3, 24, false},
                 {SND_PCM_FORMAT_S16_LE, 2, 16, false}};
    for (const auto& kind : kinds)
        if (snd_pcm_hw_params_test_format(probe.pcm, probe.params, kind.alsa) == 0)
        {
            format.rate = rate;
            format.channels = channels;
            format.containerBytes = kind.bytes;
            format.validBits = kind.bits;
            format.isFloat = kind.isFloat;
            if (error)
                *error = 0;
            return true;
        }
    if (error)
        *error = -EINVAL;
    return false;
}

bool GetPcmPeriods(const std::string& id, bool capture, bool exclusive, const PcmFormat& format, PcmPeriods& periods,
                   int* error)
{
    if (IsNull(id))
        return NullPcmStream::Periods(format, periods, error);
    ProbeHandle probe(id, capture, exclusive);
    if (!probe.ok() || !probe.Restrict(format))
    {
        if (error)
            *error = probe.error;
        return false;
    }
    snd_pcm_uframes_t minimum = 0;
    snd_pcm_uframes_t maximum = 0;
    snd_pcm_hw_params_get_period_size_min(probe.params, &minimum, nullptr);
    snd_pcm_hw_params_get_period_size_max(probe.params, &maximum, nullptr);
    periods.minimum = static_cast<unsigned>(minimum);
    periods.maximum = static_cast<unsigned>(std::min<snd_pcm_uframes_t>(maximum, 1u << 20));
    periods.granularity = 1;
    periods.preferred = std::clamp(format.rate / 100, periods.minimum, std::max(periods.minimum, periods.maximum));
    if (error)
        *error = 0;
    return true;
}

unsigned GetPcmMaxChannels(const std::string& id, bool capture)
{
    if (IsNull(id))
        return 2;
    ProbeHandle probe(id, capture, false);
    if (!probe.ok())
        return 0;
    unsigned channels = 0;
    snd_pcm_hw_params_get_channels_max(probe.params, &channels);
    return channels;
}

std::unique_ptr<PcmStream> OpenPcmStream(const std::string& id, bool capture, bool exclusive, const PcmFormat& format,
                                         unsigned periodFrames, unsigned periods, int* error)
{
    int err = 0;
    std::unique_ptr<PcmStream> stream;
    if (IsNull(id))
    {
        auto null = std::make_unique<NullPcmStream>(capture);
        err = null->Open(format, periodFrames, periods);
        stream = std::move(null);
    }
    else
    {
        auto alsa = std::make_unique<AlsaPcmStream>();
        err = alsa->Open(id, capture, exclusive, format, periodFrames, periods);
        stream = std::move(alsa);
    }
    if (error)
        *error = err;
    return err < 0 ? nullptr : std::move(stream);
}

std::string PcmErrorText(int error)
{
    return snd_strerror(error);
}
} // namespace pv::audio
