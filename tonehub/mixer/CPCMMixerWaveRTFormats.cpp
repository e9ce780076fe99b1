// WaveRT format negotiation: which formats, periods and latencies an endpoint
// offers (probed with ALSA's parameter tests, never streamed), the accepted
// format closest to a wished one, and the per-device cache of probed lists.
#include "tonehub/mixer/CPCMMixer.h"

#include "DeviceFormats.h"
#include "MixerDeviceState.h"
#include "fileutil/Log.h"
#include "platform/audio/pcm.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
const unsigned kCandidateRates[] = {192000, 96000, 88200, 48000, 44100, 32000, 22050, 11025, 8000};

struct SampleKind
{
    WORD tag;
    unsigned bytes;
};
const SampleKind kSampleKinds[] = {{WAVE_FORMAT_IEEE_FLOAT, 4}, {WAVE_FORMAT_PCM, 4}, {WAVE_FORMAT_PCM, 3}, {WAVE_FORMAT_PCM, 2}};

bool EndpointId(int device, bool playback, std::string& id)
{
    const auto devices = pv::audio::ListPcmDevices(!playback);
    if (devices.empty())
    {
        Log("No WaveRT endpoints found.\n");
        return false;
    }
    if (device < 0 || static_cast<size_t>(device) >= devices.size())
        return false;
    id = devices[static_cast<size_t>(device)].id;
    return true;
}

void AddHead(CMyList* list, const WAVEFORMATEX& format)
{
    if (list)
        list->InsertNewHead(new WAVEFORMATEX(format), 0);
}

// Probes every candidate (channels 1 and 2, each kind, each rate); accepted
// formats go to the head of the list.
void ProbeCandidates(const std::string& id, bool playback, bool exclusive, unsigned mixRate, bool quiet, CMyList* list)
{
    std::vector<unsigned> rates(std::begin(kCandidateRates), std::end(kCandidateRates));
    bool known = false;
    for (unsigned r : rates)
        known = known || r == mixRate;
    if (!known && mixRate != 0)
        rates.push_back(mixRate);
    for (WORD channels = 1; channels <= 2; ++channels)
        for (const SampleKind& kind : kSampleKinds)
            for (unsigned rate : rates)
            {
                pv::audio::PcmFormat pcm;
                pcm.rate = rate;
                pcm.channels = channels;
                pcm.containerBytes = kind.bytes;
                pcm.validBits = kind.bytes * 8;
                pcm.isFloat = kind.tag == WAVE_FORMAT_IEEE_FLOAT;
                if (!pv::audio::TestPcmFormat(id, !playback, exclusive, pcm))
                    continue;
                const WAVEFORMATEX f = devfmt::Make(kind.tag, channels, rate, static_cast<WORD>(kind.bytes * 8));
                if (!quiet)
                    LogFmtA("Format supported: %i hZ @ %i bits%s %i channels, %s", static_cast<int>(rate), f.wBitsPerSample,
                            pcm.isFloat ? " float" : "", channels, exclusive ? "exclusive mode" : "shared mode");
                AddHead(list, f);
            }
}
} // namespace

bool CPCMMixer::GetAvailWaveRTFormat(int device, bool playback, bool exclusive, WAVEFORMATEX* mixFormat, CMyList* list)
{
    std::string id;
    if (!EndpointId(device, playback, id))
        return false;
    pv::audio::PcmFormat mix;
    if (!pv::audio::GetPcmMixFormat(id, !playback, mix))
    {
        Log("Error: Failed to get default device format.");
        return false;
    }
    const WAVEFORMATEX mixWave = devfmt::FromPcm(mix);
    if (mixFormat)
        *mixFormat = mixWave;
    const bool quiet = Devices().logOnce;
    if (exclusive)
        ProbeCandidates(id, playback, true, mix.rate, quiet, list);
    else
    {
        AddHead(list, mixWave);
        if (!quiet)
            LogFmtA("GetAvailWaveRTFormat Device %i - format supported: %i hZ @ %i bits%s %i channels", device,
                    static_cast<int>(mix.rate), mixWave.wBitsPerSample, mix.isFloat ? " float" : "",
                    static_cast<int>(mix.channels));
    }
    return true;
}

bool CPCMMixer::GetAvailWaveRT10Format(int device, bool playback, bool exclusive, WAVEFORMATEX* mixFormat,
                                       CMyList* list)
{
    std::string id;
    if (!EndpointId(device, playback, id))
        return false;
    pv::audio::PcmFormat mix;
    if (!pv::audio::GetPcmMixFormat(id, !playback, mix))
    {
        Log("Error: Failed to get default device format.");
        return false;
    }
    if (mixFormat)
        *mixFormat = devfmt::FromPcm(mix);
    ProbeCandidates(id, playback, exclusive, mix.rate, Devices().logOnce, list);
    return true;
}

bool CPCMMixer::GetAvailWaveRTLatency(int device, bool playback, bool exclusive, double& latency)
{
    std::string id;
    if (!EndpointId(device, playback, id))
        return false;
    pv::audio::PcmFormat mix;
    pv::audio::PcmPeriods periods;
    if (!pv::audio::GetPcmMixFormat(id, !playback, mix) || !pv::audio::GetPcmPeriods(id, !playback, exclusive, mix, periods))
        return false;
    const double defaultPeriod = periods.preferred * 10000000.0 / mix.rate; // 100-ns units
    const double minimumPeriod = periods.minimum * 10000000.0 / mix.rate;
    latency = exclusive ? minimumPeriod * 0.0001 : defaultPeriod * 0.0002;
    return true;
}

bool CPCMMixer::GetAvailWaveRT10SharedLatency(int device, bool playback, WAVEFORMATEX format, int& minimum,
                                              int& maximum, int& fundamental)
{
    std::string id;
    if (!EndpointId(device, playback, id))
        return false;
    pv::audio::PcmFormat pcm;
    pv::audio::PcmPeriods periods;
    if (!devfmt::ToPcm(format, pcm) || !pv::audio::GetPcmPeriods(id, !playback, false, pcm, periods))
    {
        LogFmtA("Warning: GetSharedModeEnginePeriod() failed, %i hz", static_cast<int>(format.nSamplesPerSec));
        return false;
    }
    minimum = static_cast<int>(periods.minimum);
    maximum = static_cast<int>(periods.maximum);
    fundamental = static_cast<int>(periods.granularity);
    return true;
}

WAVEFORMATEX CPCMMixer::GetClosestWaveRTFormat(int device, WAVEFORMATEX wished, bool playback, bool exclusive)
{
    CMyList list;
    if (!GetSampleFormatsForDevice(device, playback, exclusive, &list))
    {
        if (IsWindows10Mode())
            GetAvailWaveRT10Format(device, playback, exclusive, nullptr, &list);
        else
            GetAvailWaveRTFormat(device, playback, exclusive, nullptr, &list);
        SaveSampleFormatsForDevice(device, playback, exclusive, &list, kMixerDriverWaveRT);
    }
    WAVEFORMATEX result = wished;
    const int count = list.NumNodes();
    if (count == 1)
        result = *static_cast<WAVEFORMATEX*>(list.Index(0));
    else if (count > 1)
    {
        DWORD bestRate = 0;
        WORD bestBits = 0;
        WORD bestChannels = 0;
        int chosen = 0;
        for (int i = 0; i < count; ++i)
        {
            const WAVEFORMATEX& e = *static_cast<WAVEFORMATEX*>(list.Index(i));
            if (e.nSamplesPerSec == wished.nSamplesPerSec && e.wBitsPerSample == wished.wBitsPerSample &&
                e.nChannels == wished.nChannels)
            {
                chosen = i;
                break;
            }
            if (e.nSamplesPerSec < bestRate || bestRate > wished.nSamplesPerSec)
                continue;
            if (e.nSamplesPerSec > bestRate)
                chosen = i;
            bestRate = std::max(bestRate, e.nSamplesPerSec);
            if (e.wBitsPerSample > bestBits && bestBits <= wished.wBitsPerSample)
            {
                bestBits = e.wBitsPerSample;
                chosen = i;
            }
            else if (e.wBitsPerSample == bestBits && e.wFormatTag == wished.wFormatTag)
                chosen = i;
            if (e.nChannels > bestChannels && e.nChannels <= wished.nChannels)
            {
                bestChannels = e.nChannels;
                chosen = i;
            }
        }
        result = *static_cast<WAVEFORMATEX*>(list.Index(chosen));
    }
    FreeWaveRTExclusiveFormatList(&list);
    return result;
}

void CPCMMixer::FreeWaveRTExclusiveFormatList(CMyList* list)
{
    if (list == nullptr)
        return;
    for (int i = 0; i < list->NumNodes(); ++i)
        delete static_cast<WAVEFORMATEX*>(list->Index(i));
    list->RemoveAll();
}

namespace
{
std::string CacheKey(const char* name, bool playback, bool exclusive)
{
    return std::string(playback ? "play/" : "rec/") + (exclusive ? "exclusive/" : "shared/") + name;
}
} // namespace

bool CPCMMixer::GetSampleFormatsForDevice(int device, bool playback, bool exclusive, CMyList* list)
{
    DeviceState& d = Devices();
    char name[256] = {};
    const bool named = playback ? QueryPlaybackDeviceInfo(mDriverType, device, name, sizeof(name))
                                : GetRecordingDeviceInfo(device, name, sizeof(name), nullptr, mDriverType);
    if (!named || !d.formatCacheMade || list == nullptr)
        return false;
    const std::vector<WAVEFORMATEX>& formats = d.formatCache[CacheKey(name, playback, exclusive)];
    for (const WAVEFORMATEX& f : formats)
        list->AppendToTail(new WAVEFORMATEX(f), 0);
    return !formats.empty();
}

void CPCMMixer::SaveSampleFormatsForDevice(int device, bool playback, bool exclusive, CMyList* list,
                                           MixerDriverType type)
{
    DeviceState& d = Devices();
    char name[256] = {};
    const bool named = playback ? QueryPlaybackDeviceInfo(type, device, name, sizeof(name))
                                : GetRecordingDeviceInfo(device, name, sizeof(name), nullptr, type);
    if (!named)
    {
        LogFmtA("Unable to GetRecordingDeviceInfo() for device ID:%d driverType=%d", device, static_cast<int>(type));
        return;
    }
    d.formatCacheMade = true;
    std::vector<WAVEFORMATEX>& formats = d.formatCache[CacheKey(name, playback, exclusive)];
    formats.clear();
    for (int i = 0; list && i < list->NumNodes(); ++i)
        formats.push_back(*static_cast<WAVEFORMATEX*>(list->Index(i)));
}
