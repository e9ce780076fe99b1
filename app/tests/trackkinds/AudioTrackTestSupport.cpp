// The track tests' shared fixtures, compiled into this test program too.
#include "../tracks/TrackTestSupport.cpp"

#include "AudioTrackTestSupport.h"

#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"


namespace kindstest
{
namespace
{
// A memory stream whose writes fail past a byte budget.
class LimitedStream : public CMemObj
{
public:
    int Write(const void* buffer, int count) override
    {
        if (budget >= 0 && Tell() + count > budget)
            return 0;
        return CMemObj::Write(buffer, count);
    }
    std::int64_t budget = -1;
};

} // namespace

// The bytes of a track saved into a "TEST" form (empty when the save failed).
std::vector<BYTE> SavedTrack(CAudioTrack& track, bool asTemplate, std::int64_t budget)
{
    auto* stream = new LimitedStream();
    stream->Create();
    std::vector<BYTE> bytes;
    bool ok = false;
    {
        CRIFF writer;
        writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T'));
        stream->budget = budget;
        ok = track.SaveAs(&writer, asTemplate);
        writer.Close();
    }
    if (ok)
    {
        bytes.resize(static_cast<std::size_t>(stream->Size()));
        stream->Seek(0, 0);
        stream->Read(bytes.data(), static_cast<int>(bytes.size()));
    }
    CRefObj* holder = stream;
    DeleteRefObject(&holder);
    return bytes;
}

} // namespace kindstest
