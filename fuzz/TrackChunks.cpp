// Track chunks: the first byte picks a kind ('TrkA', 'TrkM', 'FXSD', 'FSMD',
// 'FIOT', 'OPTA', 'REWI', 'MSTA'); the rest is a RIFF form whose chunks that
// kind's Load reads, in a world with an offline mixer as the program has.
#include "FuzzSupport.h"

#include "../app/tests/trackkinds/MixTrackTestSupport.h"

#include "FXSendTrackRecord.h"
#include "ProjectFile.h"
#include "ProjectTrackFactory.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
const DWORD kKinds[] = {
    MakeChunkID('T', 'r', 'k', 'A'), MakeChunkID('T', 'r', 'k', 'M'), FOURCC_FXSEND_TRACK, FOURCC_SUBMIX_TRACK,
    FOURCC_INSTRUMENT_OUTPUT_TRACK, FOURCC_OUTPUT_TRACK, FOURCC_REWIRE_TRACK, FOURCC_MASTER_TRACK,
};

mixkinds::MixWorld& World()
{
    // Lives for the process: the engine's send bus first, as a loaded project has.
    static mixkinds::MixWorld* world = [] {
        fuzz::Scratch();
        auto* w = new mixkinds::MixWorld();
        w->mixer->AddFXSend();
        return w;
    }();
    return *world;
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int kind = fuzz::TakeKind(data, size, static_cast<int>(std::size(kKinds)));
    if (kind < 0)
        return 0;
    mixkinds::MixWorld& w = World();
    ProjectTrackFactory factory;
    std::unique_ptr<SaveLoad> track(factory.CreateTrackForChunk(kKinds[kind]));
    if (track == nullptr)
        return 0;
    {
        mixkinds::MemoryRiff riff(std::vector<std::uint8_t>(data, data + size));
        if (riff.opened)
            track->Load(&riff.reader);
    }
    std::erase(w.project.list.tracks, dynamic_cast<CTrack*>(track.get()));
    return 0;
}
