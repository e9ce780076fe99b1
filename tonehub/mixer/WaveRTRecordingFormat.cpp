#include "tonehub/mixer/WaveRTRecordingFormat.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/WaveRTInput.h"

namespace waverec
{
WAVEFORMATEX RequestedFormat(const WAVEFORMATEX& mixerFormat)
{
    WAVEFORMATEX desired = mixerFormat;
    if (desired.nChannels == 1)
    {
        desired.nChannels = 2;
        desired.nBlockAlign = static_cast<WORD>(2 * (desired.wBitsPerSample / 8));
        desired.nAvgBytesPerSec = desired.nBlockAlign * desired.nSamplesPerSec;
    }
    return desired;
}

WaveRTInput* OpenRecordingObject(CPCMMixer& mixer, int device, WAVEFORMATEX* format)
{
    if (format == nullptr || device < 0)
        return nullptr;
    auto* input = new WaveRTInput;
    if (!input->OpenDevice(device))
    {
        input->Destroy();
        return nullptr;
    }
    const bool exclusive = mixer.GetWaveRTExclusive();
    WAVEFORMATEX closest = mixer.GetClosestWaveRTFormat(device, *format, false, exclusive);
    LogFmtA("WAVERT: Closest available format is %i sample rate, %i bit depth, %i channels",
            static_cast<int>(closest.nSamplesPerSec), static_cast<int>(closest.wBitsPerSample),
            static_cast<int>(closest.nChannels));
    if (closest.nSamplesPerSec == 0)
        closest = *format;
    if (!input->OpenRecording(&closest, exclusive, mixer.GetWaveRTLatency(), mixer.GetWaveRTPeriod()))
    {
        input->Destroy();
        return nullptr;
    }
    *format = input->GetFormat();
    return input;
}

bool DeliveredFormat(CPCMMixer& mixer, int device, WAVEFORMATEX& format)
{
    if (mixer.GetMixerDriverType() != kMixerDriverWaveRT || device < 0)
        return false;
    WAVEFORMATEX current{};
    mixer.Lock();
    const bool open =
        mixer.GetCurrentWaveRTInputFormat(device, current) && current.nSamplesPerSec != 0 && current.nBlockAlign != 0;
    mixer.Unlock();
    if (open)
    {
        format = current;
        return true;
    }
    // Opened the way a recording opens it, so the answer is what the recording gets.
    WAVEFORMATEX obtained = RequestedFormat(mixer.GetFormat());
    WaveRTInput* probe = OpenRecordingObject(mixer, device, &obtained);
    if (probe == nullptr)
        return false;
    probe->Destroy();
    if (obtained.nSamplesPerSec == 0 || obtained.nBlockAlign == 0)
        return false;
    format = obtained;
    return true;
}
} // namespace waverec
