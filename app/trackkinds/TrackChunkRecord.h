// The fixed record every track kind stores under its chunk id: a double
// format version first, then little-endian fields at fixed offsets, texts as
// zero-terminated arrays and flags as single bytes. Readers take the chunk
// into a zeroed buffer of at least the current record size, so that fields a
// shorter (older) record lacks read as zero, and take each field only from
// the version that introduced it. Also the load-error list the track loaders
// add their messages to.
#pragma once

#include "fileutil/CRIFF.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A record being written: zero-filled at its full size.
class TrackChunkWriter
{
public:
    TrackChunkWriter(DWORD chunkID, std::size_t size, double version);

    void PutDouble(std::size_t offset, double value);
    void PutI32(std::size_t offset, std::int32_t value);
    void PutU32(std::size_t offset, std::uint32_t value);
    void PutU8(std::size_t offset, std::uint8_t value);
    void PutFlag(std::size_t offset, bool value) { PutU8(offset, value ? 1 : 0); }
    void PutU64(std::size_t offset, std::uint64_t value);
    // At most width - 1 bytes, cut on a UTF-8 character boundary, zero-terminated.
    void PutText(std::size_t offset, std::size_t width, const char* text);
    void PutBytes(std::size_t offset, const void* data, std::size_t size);

    // Writes the record as one sub-chunk; false when the writer fails.
    bool Write(CRIFF* riff) const;
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    DWORD m_id;
    std::vector<BYTE> m_bytes;
};

// A record that was read.
class TrackChunkRecord
{
public:
    enum class ReadResult
    {
        Ok,
        NotFound,  // no chunk of the id at the reader's level
        WrongChunk, // another id, or shorter than the version
        ShortRead, // the stream ended inside the chunk
    };

    // Seeks the chunk with the id from the reader's position and reads it into
    // a zeroed buffer of at least currentSize bytes (a longer chunk is read
    // whole, up to maxSize). The reader stays on the chunk.
    ReadResult Read(CRIFF* riff, DWORD chunkID, std::size_t currentSize, std::size_t maxSize = 1u << 20);
    // The same from bytes (tests, raw placeholders).
    ReadResult ReadBytes(const BYTE* data, std::size_t size, std::size_t currentSize);

    double Version() const { return m_version; }
    // Whether the record is of that version or later.
    bool HasVersion(double version) const { return m_version >= version - 1e-9; }
    std::size_t StoredSize() const { return m_storedSize; }

    double GetDouble(std::size_t offset) const;
    std::int32_t GetI32(std::size_t offset) const;
    std::uint32_t GetU32(std::size_t offset) const;
    std::uint8_t GetU8(std::size_t offset) const;
    bool GetFlag(std::size_t offset) const { return GetU8(offset) != 0; }
    // A height in pixels: a negative or absurd one reads as 0, so that
    // heights add up without overflow.
    std::int32_t GetHeight(std::size_t offset) const
    {
        const std::int32_t height = GetI32(offset);
        return height >= 0 && height <= kLargestHeight ? height : 0;
    }
    static constexpr std::int32_t kLargestHeight = 1 << 20;
    std::uint64_t GetU64(std::size_t offset) const;
    // The text of a fixed array: up to its first zero, never past width.
    std::string GetText(std::size_t offset, std::size_t width) const;
    void GetBytes(std::size_t offset, void* out, std::size_t size) const;

private:
    // A little-endian field (zero past the buffer).
    template <typename T>
    T Value(std::size_t offset) const
    {
        T v{};
        GetBytes(offset, &v, sizeof v);
        return v;
    }

    std::vector<BYTE> m_bytes;
    std::size_t m_storedSize = 0;
    double m_version = 0.0;
};

// A count read from a record, bounded: negative counts give 0, counts above
// the limit give the limit.
int BoundedCount(std::int32_t stored, int limit);

// The next sub-chunk with that id at the reader's level is read into out
// when its size is exactly `size`; the reader moves past it either way.
// False when none is found or its size differs.
bool ReadFixedSubChunk(CRIFF* riff, DWORD chunkID, void* out, std::size_t size);

// The strip block of the audio and MIDI track records: parametric EQ values,
// shelves, the compressor, pre-amp and EQ switches, and the gain as dB at +96.
struct TrackSettings;
void PutStripBlock(TrackChunkWriter& w, std::size_t at, const TrackSettings& s);
void GetStripBlock(const TrackChunkRecord& r, std::size_t at, TrackSettings& s);
// What a record older than the block gives: knobs 0.5, both shelves on, switches off.
void DefaultStripBlock(TrackSettings& s);

// Colours: the track keeps 0x00RRGGBB, files hold Windows' 0x00BBGGRR.
std::uint32_t SwapRedBlue(std::uint32_t colour);

// The project's list of load errors: one entry per distinct text. The
// project loader registers its list; without one the texts are only logged.
class ITrackLoadErrorLog
{
public:
    virtual void AddMessage(const std::string& text) = 0;

protected:
    ~ITrackLoadErrorLog() = default;
};
ITrackLoadErrorLog*& TrackLoadErrorLog();
// Adds the text of a language key to the registered list.
void AddTrackLoadError(const char* key);

// A list that keeps one entry per distinct text (the loader's, and tests').
class TrackLoadErrorList : public ITrackLoadErrorLog
{
public:
    void AddMessage(const std::string& text) override;
    const std::vector<std::string>& Messages() const { return m_messages; }

private:
    std::vector<std::string> m_messages;
};
