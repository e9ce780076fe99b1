// The sample-format conversion layer behind ACMObject: what the Windows audio
// codec manager did for compressed WAV data (ADPCM, mu-law, A-law, GSM and the
// other formats WAV files carry), over FFmpeg's decoders and libswresample.
// A format tag counts as installed when FFmpeg decodes it and its source
// blocks map linearly onto time.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace acm
{
// The PCM format the codec of source naturally produces (tag 1, same rate and
// channels); false when no installed codec decodes it or it has more than two
// channels.
bool FormatSuggest(const WAVEFORMATEX* source, WAVEFORMATEX* pcm);
// The codec's name for the tag; false when none decodes it.
bool FormatTagName(WORD tag, std::string& name);

// One open conversion from a source format to a PCM destination.
class Stream
{
public:
    // Null when the source cannot be decoded into the destination.
    static std::unique_ptr<Stream> Open(const WAVEFORMATEX* source, const WAVEFORMATEX* destination);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Destination bytes that source bytes give (whole source blocks only).
    DWORD SizeFromSource(DWORD sourceBytes) const;
    // Source bytes (whole blocks) needed for destination bytes.
    DWORD SizeFromDestination(DWORD destinationBytes) const;

    // Converts whole source blocks into at most capacity destination bytes;
    // start resets the codec (first block after an open or a seek), end
    // drains it. Returns the bytes produced; sourceUsed receives the source
    // bytes consumed. Output that did not fit is kept for the next call.
    DWORD Convert(const BYTE* source, DWORD sourceBytes, DWORD* sourceUsed, BYTE* destination, DWORD capacity,
                  bool start, bool end);

    // An identifier of the codec serving the stream.
    std::uintptr_t DriverId() const;
    WORD SourceTag() const;
    // PCM frames one source block decodes into.
    int SamplesPerBlock() const;

private:
    struct Impl;
    explicit Stream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};
}
