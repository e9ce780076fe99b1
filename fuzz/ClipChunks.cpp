// Clip chunks: the first byte picks the reader (0 the audio clip's 'ClpA',
// 1 its old form, 2 the MIDI clip's LIST 'ClpM'); the rest is a RIFF form
// the clip reads from its start.
#include "AppWorld.h"

#include "ByteStreams.h"
#include "CAudioClip.h"
#include "CMIDIClip.h"

#include "fileutil/CRIFF.h"

#include <cstddef>
#include <cstdint>

namespace
{
template <class Clip, class Read>
void LoadClip(const std::uint8_t* data, std::size_t size, Read read)
{
    Clip* clip = new Clip();
    clip->IncrementRefCount();
    auto* stream = new CByteViewStream(data, size);
    {
        CRIFF riff;
        _chunkInfo info{};
        if (riff.Open(stream, &info) != 0)
            read(*clip, riff);
        riff.Close();
    }
    DeleteRefObject(&stream);
    DeleteMyObject(clip);
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int kind = fuzz::TakeKind(data, size, 3);
    if (kind < 0)
        return 0;
    fuzz::StartClips();
    if (kind == 0)
        LoadClip<CAudioClip>(data, size, [](CAudioClip& clip, CRIFF& riff) { clip.Load(&riff); });
    else if (kind == 1)
        LoadClip<CAudioClip>(data, size, [](CAudioClip& clip, CRIFF& riff) { clip.LegacyLoad(&riff); });
    else
        LoadClip<CMIDIClip>(data, size, [](CMIDIClip& clip, CRIFF& riff) { clip.Load(&riff); });
    return 0;
}
