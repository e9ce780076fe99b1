// RIFF chunk trees: walks every level, reads every chunk and moves back and forth.
#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
void walk(CRIFF& riff, int depth)
{
    std::vector<unsigned char> bytes(256);
    for (int i = 0; i < 64 && riff.NoMoreChunks() == 0; ++i)
    {
        _chunkInfo master{};
        _subChunk current{};
        riff.GetCurrentChunkInfo(&master, &current);
        riff.ReadCurrentSubChunk(bytes.data(), static_cast<int>(bytes.size()));
        riff.SeekWithinCurrentChunk(4);
        riff.Read(bytes.data(), 8);
        if ((current.chunkID == 0x5453494C || current.chunkID == 0x46464952) && depth < 8 && riff.Descend() != 0)
        {
            walk(riff, depth + 1);
            riff.Ascend();
        }
        if (riff.SeekToNextChunk() == 0)
            break;
    }
    riff.SeekToLevelBeginning();
    riff.SeekToChunk(0x61746164, 0, 1); // "data"
    riff.SeekToPreviousChunk();
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto* mem = new CMemObj();
    if (mem->Open(data, static_cast<DWORD>(size)) != 0)
    {
        CRIFF riff;
        _chunkInfo head{};
        if (riff.Open(mem, &head) != 0)
            walk(riff, 0);
    }
    DeleteRefObject(&mem);
    return 0;
}
