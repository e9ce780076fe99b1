#include "AppWorld.h"
#include "MappingWorld.h"

#include "fileutil/CMemObj.h"

namespace fuzz
{
std::vector<std::uint8_t> MappingSeedBytes()
{
    DataMappingProvider provider;
    MIDIMappingManager manager(&provider);
    manager.GetMIDILearnSurface();
    auto* stream = new CMemObj();
    stream->Create();
    bool saved = false;
    {
        CRIFF writer;
        if (writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T')) != 0)
        {
            saved = manager.Save(&writer);
            writer.Close();
        }
    }
    std::vector<std::uint8_t> bytes;
    if (saved)
    {
        bytes.resize(static_cast<std::size_t>(stream->Size()));
        stream->Seek(0, 0);
        stream->Read(bytes.data(), static_cast<int>(bytes.size()));
    }
    DeleteRefObject(&stream);
    return bytes;
}
}
