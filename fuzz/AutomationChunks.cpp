// Automation chunks: the first byte picks the reader (0 a clip's own
// envelopes, 'Env4' or the oldest 'Envl'; 1 the MIDI-learn mappings,
// "MLSH" and its "MLSD" records); the rest is a RIFF form read from its start.
#include "AppWorld.h"
#include "MappingWorld.h"

#include "ByteStreams.h"
#include "CAudioClip.h"
#include "ClipEnvelopeChunks.h"
#include "ClipEnvelopeEditorStore.h"

#include "fileutil/CRIFF.h"

#include <cstddef>
#include <cstdint>

namespace
{
void LoadEnvelopes(CRIFF& riff)
{
    fuzz::StartClips();
    auto* clip = new CAudioClip();
    clip->IncrementRefCount();
    {
        CClipEnvelopeHost host(*clip);
        LoadClipEnvelopes(&riff, host, false);
    }
    DeleteMyObject(clip);
}

void LoadMappings(CRIFF& riff)
{
    fuzz::DataMappingProvider provider;
    MIDIMappingManager manager(&provider);
    manager.Load(&riff);
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int kind = fuzz::TakeKind(data, size, 2);
    if (kind < 0)
        return 0;
    fuzz::Scratch();
    auto* stream = new CByteViewStream(data, size);
    {
        CRIFF riff;
        _chunkInfo info{};
        if (riff.Open(stream, &info) != 0)
        {
            if (kind == 0)
                LoadEnvelopes(riff);
            else
                LoadMappings(riff);
        }
        riff.Close();
    }
    DeleteRefObject(&stream);
    return 0;
}
