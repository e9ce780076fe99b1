// A sound file of one kind (its extension set by the build) loaded and played
// as the program does: WAV/RF64 with their chunks, AIFF, MP3, FLAC, Ogg Vorbis, WMA.
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::LoadAndPlaySound(fuzz::WriteInput("input" FUZZ_SOUND_EXTENSION, data, size));
    return 0;
}
