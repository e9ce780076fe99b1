// Small helpers the video track's and video clip's chunks share: fields at
// byte offsets of a record, the project file a RIFF writes or reads, and one
// chunk read whole within the stream.
#pragma once

#include "fileutil/CFileObj.h"
#include "fileutil/CRIFF.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace videochunks
{
// A chunk the video track keeps is never larger than this.
constexpr DWORD kMaxChunk = 64u << 20;

template <typename T>
void Put(std::vector<std::uint8_t>& r, int offset, T value)
{
    std::memcpy(r.data() + offset, &value, sizeof value);
}

template <typename T>
T Get(const std::vector<std::uint8_t>& r, int offset)
{
    T value{};
    std::memcpy(&value, r.data() + offset, sizeof value);
    return value;
}

inline std::string ProjectFilePathOf(CRIFF* riff)
{
    auto* file = riff != nullptr ? dynamic_cast<CFileObj*>(riff->GetRefObj()) : nullptr;
    return file != nullptr ? std::string(file->FilePath()) : std::string();
}

// The chunk at the reader (of that id unless id is 0), read whole; the reader
// then stands on the next chunk, or atEnd is set when it was the level's
// last. False for another id, a chunk past the stream or a short read.
inline bool ReadChunkAtReader(CRIFF* riff, DWORD id, DWORD& readID, std::vector<std::uint8_t>& data, bool& atEnd)
{
    if (atEnd)
        return false;
    _subChunk current{};
    riff->GetCurrentChunkInfo(nullptr, &current);
    if ((id != 0 && current.chunkID != id) || current.chunkSize > kMaxChunk)
        return false;
    CRefObj* stream = riff->GetRefObj();
    const std::int64_t end = riff->GetCurrentSubChunkOffset() + 8 + static_cast<std::int64_t>(current.chunkSize);
    if (stream == nullptr || end > stream->Size())
        return false;
    data.assign(current.chunkSize, 0);
    if (current.chunkSize > 0 &&
        riff->ReadCurrentSubChunk(data.data(), static_cast<int>(data.size())) != static_cast<int>(data.size()))
        return false;
    readID = current.chunkID;
    atEnd = riff->SeekToNextChunk() == 0;
    return true;
}
} // namespace videochunks
