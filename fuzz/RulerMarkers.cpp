// The ruler markers' 'Mark' chunk: a RIFF form in which the markers find
// their chunk, read into a tempo map with a transport stand-in.
#include "FuzzSupport.h"

#include "../app/tests/arrangement/RulerMarkerTestSupport.h"

#include "ByteStreams.h"

#include "fileutil/CRIFF.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Scratch();
    rulertest::MarkerEnvironment w;
    auto* stream = new CByteViewStream(data, size);
    {
        CRIFF riff;
        _chunkInfo info{};
        if (riff.Open(stream, &info) != 0)
            w.markers.Load(&riff);
        riff.Close();
    }
    DeleteRefObject(&stream);
    return 0;
}
