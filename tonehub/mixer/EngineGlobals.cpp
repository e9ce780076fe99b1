#include "tonehub/mixer/EngineGlobals.h"

#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/sounds/SampleFormat.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<int> gCDBlockAlign{0};
std::atomic<DWORD> gSilenceThreshold{0};
std::atomic<int> gPartialSongThreshold{12};
} // namespace

void SetWaveCDBlockAlign(int align)
{
    gCDBlockAlign.store(align);
}

int GetWaveCDBlockAlign()
{
    return gCDBlockAlign.load();
}

void SetSilenceThreshold(DWORD threshold)
{
    gSilenceThreshold.store(threshold);
}

DWORD GetSilenceThreshold()
{
    return gSilenceThreshold.load();
}

void SetPartialSongThreshold(int threshold)
{
    gPartialSongThreshold.store(threshold);
}

int GetPartialSongThreshold()
{
    return gPartialSongThreshold.load();
}

void LoadSoundFormatLabels()
{
    // A key the file lacks keeps the label there is.
    char stereo[64], mono[64], wave[128], waveFloat[128], pcm[128];
    const bool haveStereo = SndEngLoadString("FS_STEREO", stereo, sizeof(stereo)) != 0;
    const bool haveMono = SndEngLoadString("FS_MONO", mono, sizeof(mono)) != 0;
    const bool haveWave = SndEngLoadString("FS_WAVE_FORMAT", wave, sizeof(wave)) != 0;
    const bool haveFloat = SndEngLoadString("FS_WAVE_FLOAT_FORMAT", waveFloat, sizeof(waveFloat)) != 0;
    const bool havePcm = SndEngLoadString("FS_MS_PCM", pcm, sizeof(pcm)) != 0;
    SetSoundFormatLabels(haveStereo ? stereo : nullptr, haveMono ? mono : nullptr, haveWave ? wave : nullptr,
                         haveFloat ? waveFloat : nullptr, havePcm ? pcm : nullptr);
}

void ConvertTMToSYSTEM(const std::tm* in, SYSTEMTIME* out)
{
    if (in == nullptr || out == nullptr)
        return;
    out->wYear = static_cast<WORD>(in->tm_year + 1900);
    out->wMonth = static_cast<WORD>(in->tm_mon + 1);
    out->wDayOfWeek = 0;
    out->wDay = static_cast<WORD>(in->tm_mday);
    out->wHour = static_cast<WORD>(in->tm_hour);
    out->wMinute = static_cast<WORD>(in->tm_min);
    out->wSecond = static_cast<WORD>(in->tm_sec);
    out->wMilliseconds = 0;
}

bool EngineCanShowWindows()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool haveDisplay = (display != nullptr && display[0] != 0) || (wayland != nullptr && wayland[0] != 0);
    return haveDisplay && juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}
