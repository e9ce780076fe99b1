#include "ProjectTrackFactory.h"

#include "CAudioTrack.h"
#include "CMIDITrack.h"
#include "FXSendTrack.h"
#include "FXSendTrackRecord.h"
#include "InstrumentOutputTrack.h"
#include "MasterTrack.h"
#include "OutputTrack.h"
#include "ProjectFile.h"
#include "ReWireTrack.h"
#include "SubMixTrack.h"

#include <iterator>

namespace
{
struct KindMaker
{
    DWORD id;
    SaveLoad* (*make)();
};

// Kinds bound to an engine object get their loader constructor: Load binds them.
const KindMaker kMakers[] = {
    {MakeChunkID('T', 'r', 'k', 'A'), [] { return static_cast<SaveLoad*>(new CAudioTrack()); }},
    {MakeChunkID('T', 'r', 'k', 'M'), [] { return static_cast<SaveLoad*>(new CMIDITrack()); }},
    {FOURCC_FXSEND_TRACK, [] { return static_cast<SaveLoad*>(new CFXSendTrack(CFXSendTrack::LoadingTag{})); }},
    {FOURCC_SUBMIX_TRACK, [] { return static_cast<SaveLoad*>(new CSubMixTrack(CSubMixTrack::LoadingTag{})); }},
    {FOURCC_INSTRUMENT_OUTPUT_TRACK,
     [] { return static_cast<SaveLoad*>(new CInstrumentOutputTrack(CInstrumentOutputTrack::LoadingTag{})); }},
    {FOURCC_OUTPUT_TRACK, [] { return static_cast<SaveLoad*>(new COutputTrack(COutputTrack::LoadingTag{})); }},
    {FOURCC_REWIRE_TRACK, [] { return static_cast<SaveLoad*>(new CReWireTrack()); }},
    {FOURCC_MASTER_TRACK, [] { return static_cast<SaveLoad*>(new CMasterTrack()); }},
};
} // namespace

SaveLoad* ProjectTrackFactory::CreateTrackForChunk(unsigned chunkID)
{
    for (const KindMaker& k : kMakers)
        if (k.id == chunkID)
            return k.make();
    return nullptr;
}
