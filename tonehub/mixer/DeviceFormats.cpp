#include "DeviceFormats.h"

#include "fileutil/Log.h"

#include <cstring>

namespace devfmt
{
WAVEFORMATEX FromPcm(const pv::audio::PcmFormat& pcm)
{
    return Make(pcm.isFloat ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM, static_cast<WORD>(pcm.channels), pcm.rate,
                static_cast<WORD>(pcm.containerBytes * 8));
}

bool ToPcm(const WAVEFORMATEX& format, pv::audio::PcmFormat& pcm)
{
    return pv::audio::PcmFormatFromWave(&format, pcm);
}

WAVEFORMATEX Make(WORD tag, WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.cbSize = 0;
    return f;
}

WAVEFORMATEXTENSIBLE Extensible(const WAVEFORMATEX& plain)
{
    WAVEFORMATEXTENSIBLE e{};
    std::memcpy(&e.Format, &plain, 16);
    e.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    e.Format.cbSize = 22;
    e.Samples.wValidBitsPerSample = plain.wBitsPerSample;
    e.dwChannelMask = 0;
    e.SubFormat = plain.wFormatTag == WAVE_FORMAT_PCM ? KSDATAFORMAT_SUBTYPE_PCM : KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    return e;
}

bool SameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b)
{
    return a.nSamplesPerSec == b.nSamplesPerSec && a.wBitsPerSample == b.wBitsPerSample &&
           a.nChannels == b.nChannels && a.wFormatTag == b.wFormatTag;
}

void LogFormat(const char* text, const WAVEFORMATEX& f)
{
    LogFmtA("%s: %i format %i Hz %i bits %i channels %i cbSize", text, f.wFormatTag, static_cast<int>(f.nSamplesPerSec),
            f.wBitsPerSample, f.nChannels, f.cbSize);
}
} // namespace devfmt
