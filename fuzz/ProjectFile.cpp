// Project files: the whole "PLC3"/"PLLE"/"sess" reader with no track factory
// (track chunks stay bytes), then the effect records of the master chain and
// the markers chunk it kept.
#include "FuzzSupport.h"

#include "ProjectFile.h"
#include "ProjectFileIO.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Scratch();
    CProjectFileData project;
    std::string error;
    if (!LoadProjectBytes(data, size, nullptr, project, error))
        return 0;
    for (const CRawChunk& chunk : project.masterChain)
    {
        CEffectRecordInfo info;
        std::string why;
        ParseEffectRecord(chunk.data, info, why);
    }
    std::vector<CMarkerRecordInfo> markers;
    std::string why;
    ParseMarkers(project.markers, markers, why);
    return 0;
}
