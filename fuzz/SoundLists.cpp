// Sound groups ("sgrp"), the "sndc" lists a sound is stored in and "smap"
// event maps, read from a RIFF tree (the first byte picks the reader).
#include "FuzzSupport.h"

#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "tonehub/sounds/CMap.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSoundGroup.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int kind = fuzz::TakeKind(data, size, 3);
    if (kind < 0)
        return 0;
    fuzz::StartSoundEngine();
    auto* mem = new CMemObj();
    if (mem->Open(data, static_cast<DWORD>(size)) != 0)
    {
        CRIFF riff;
        if (riff.Open(mem, nullptr) != 0)
        {
            if (kind == 0)
            {
                CSoundGroup group;
                if (group.Load(&riff, 0, 0, 0, 0, 0, nullptr, nullptr) != 0)
                    group.Length(1, 0.0, 0);
            }
            else if (kind == 1)
            {
                CPCMSound sound;
                sound.Load(&riff, 0, 0, 0, 0, 0, nullptr, nullptr);
            }
            else
            {
                CMap map;
                if (map.ReadMap(&riff) != 0)
                {
                    for (int type = 0; type < 4; ++type)
                    {
                        map.NumEvents(type);
                        map.GetSimpleValueAtTime(1000, type);
                    }
                }
            }
            riff.Close();
        }
    }
    DeleteRefObject(&mem);
    return 0;
}
