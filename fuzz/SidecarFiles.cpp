// The files the engine keeps beside a sound: peak files, seek maps and ".mbt"
// beat maps (the first byte picks the reader).
#include "FuzzSupport.h"

#include "tonehub/sounds/CSeekMap.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/tempo/BeatMap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int kind = fuzz::TakeKind(data, size, 3);
    if (kind < 0)
        return 0;
    fuzz::StartSoundEngine();
    switch (kind)
    {
    case 0:
    {
        const std::string path = fuzz::WriteInput("input.mpk", data, size);
        NewPeaks peaks;
        if (peaks.OpenPeakFile(path.c_str()))
        {
            peaks.SetScale(10.0);
            peaks.Seek(0.0);
            peaks.ReadPeaks(64, false, PEAK_CHANNELS_MAX);
            peaks.ReadStereoPeaks(64, true);
            peaks.SetScale(0.01);
            peaks.Seek(peaks.GetLengthOfSound() / 2);
            peaks.ReadPeaks(16, false, PEAK_CHANNELS_RIGHT);
            BYTE extra = 0;
            peaks.CalculatePeak(peaks.NumPeaks() > 0 ? peaks.NumPeaks() - 1 : 0, PEAK_CHANNELS_BOTH, &extra);
        }
        break;
    }
    case 1:
    {
        const std::string path = fuzz::WriteInput("input.isk", data, size);
        CSeekMap* map = new CSeekMap();
        if (map->LoadMapFile(path.c_str()))
        {
            DWORD offset = 0;
            int index = 0;
            for (int i = 0; i < map->NumEntries() && i < 8; ++i)
                map->FindEntry(map->PositionAt(i), &offset, &index, 1);
            map->FindEntry(0xFFFFFFFFu, &offset, &index, 0);
        }
        CSeekMap::Release(map);
        break;
    }
    default:
    {
        const std::string path = fuzz::WriteInput("input.mbt", data, size);
        BeatMap beats;
        if (beats.LoadBeatMap(path.c_str()))
        {
            BeatData beat{};
            TransientData transient{};
            beats.GetBeatData(0, &beat);
            beats.GetBeatData(beats.GetNumBeats() - 1, &beat);
            beats.GetTransientData(beats.GetNumTransients() / 2, &transient);
            beats.GetBeatIndex(1000.0, true, &beat);
            beats.GetTransientIndex(500.0, false, &transient);
            beats.FirstBeatTime(&beat);
            beats.LastBeatTime(&beat);
            beats.MilsPerBeat();
            char key[64];
            GetKeyStr(key, beats.GetKey(), beats.IsMajor(), true);
            beats.CloseBeatMap();
        }
        break;
    }
    }
    return 0;
}
