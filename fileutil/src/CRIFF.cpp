#include "fileutil/CRIFF.h"

#include "fileutil/CRefObj.h"
#include "platform/lasterror.h"

#include <algorithm>
#include <iterator>

namespace
{
// Sizes in a RIFF tree are 32-bit.
constexpr std::int64_t kMaxChunkSize = 0xFFFFFFFFll;

DWORD readDword(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

void writeDword(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

DWORD clampSize(std::int64_t size)
{
    return static_cast<DWORD>(std::clamp<std::int64_t>(size, 0, kMaxChunkSize));
}
}

CRIFF::CRIFF() = default;

CRIFF::CRIFF(const CRIFF& other)
{
    *this = other;
}

CRIFF& CRIFF::operator=(const CRIFF& other)
{
    if (this == &other)
        return *this;
    if (other.m_stream != nullptr)
        other.m_stream->AddReference();
    DeleteRefObject(&m_stream);

    m_level = other.m_level;
    std::copy(std::begin(other.m_parentOffsets), std::end(other.m_parentOffsets), std::begin(m_parentOffsets));
    m_startChunk = other.m_startChunk;
    m_masterChunk = other.m_masterChunk;
    m_masterOffset = other.m_masterOffset;
    m_currentChunk = other.m_currentChunk;
    m_currentOffset = other.m_currentOffset;
    m_writing = other.m_writing;
    m_streamActive = other.m_streamActive;
    m_streamPosition = other.m_streamPosition;
    m_streamCount = other.m_streamCount;
    m_stream = other.m_stream;
    m_chunksMustBeEven = other.m_chunksMustBeEven;
    return *this;
}

CRIFF::~CRIFF()
{
    ReleaseStream();
}

void CRIFF::ReleaseStream()
{
    DeleteRefObject(&m_stream);
    m_stream = nullptr;
    m_level = -1;
    m_streamActive = 0;
}

void CRIFF::Close()
{
    ReleaseStream();
}

// ---- helpers ----

std::int64_t CRIFF::MasterEnd() const
{
    return m_masterOffset + 8 + static_cast<std::int64_t>(m_masterChunk.chunkSize);
}

bool CRIFF::AtLevelEnd() const
{
    return m_currentOffset + 8 > MasterEnd();
}

void CRIFF::SetNoCurrentChunk(std::int64_t offset)
{
    m_currentChunk = {0, 0};
    m_currentOffset = offset;
}

std::int64_t CRIFF::PaddedSize(DWORD size) const
{
    return static_cast<std::int64_t>(size) + ((m_chunksMustBeEven != 0 && (size & 1) != 0) ? 1 : 0);
}

bool CRIFF::SeekTo(std::int64_t offset)
{
    return m_stream->Seek(offset, 0) != 0;
}

bool CRIFF::ReadHeader(_subChunk& header)
{
    BYTE bytes[8];
    if (m_stream->Read(bytes, 8) != 8)
        return false;
    header.chunkID = readDword(bytes);
    header.chunkSize = readDword(bytes + 4);
    return true;
}

bool CRIFF::ReadHeader(_chunkInfo& header)
{
    BYTE bytes[12];
    if (m_stream->Read(bytes, 12) != 12)
        return false;
    header.chunkID = readDword(bytes);
    header.chunkSize = readDword(bytes + 4);
    header.formType = readDword(bytes + 8);
    return true;
}

bool CRIFF::Fits(std::int64_t growth) const
{
    return static_cast<std::int64_t>(m_startChunk.chunkSize) + growth <= kMaxChunkSize;
}

// ---- setup ----

int CRIFF::Open(CRefObj* stream, _chunkInfo* out)
{
    // Hold the new stream while the old one is released: they may be the same.
    if (stream != nullptr)
        stream->AddReference();
    ReleaseStream();
    m_stream = stream;
    auto fail = [this](DWORD code) {
        if (code != 0)
            SetLastError(code);
        ReleaseStream();
        return 0;
    };
    if (stream == nullptr || !stream->IsOpen())
        return fail(RIFF_ERROR_NOT_OPEN);

    m_streamCount = 0;
    m_writing = 0;
    m_masterOffset = stream->Tell();

    _chunkInfo start;
    if (!ReadHeader(start))
        return fail(0);
    if (start.chunkID != FOURCC_RIFF && start.chunkID != FOURCC_RF64)
        return fail(RIFF_ERROR_NOT_RIFF);

    if (out != nullptr)
        *out = start;
    m_startChunk = start;
    m_masterChunk = start;
    if (start.chunkSize == 0)
    {
        // A tree whose size was never written reaches up to the end of the stream.
        const DWORD size = clampSize(stream->Size() - m_masterOffset - 8);
        m_startChunk.chunkSize = size;
        m_masterChunk.chunkSize = size;
    }

    m_currentOffset = stream->Tell();
    _subChunk first;
    if (!ReadHeader(first))
        return fail(RIFF_ERROR_READ);
    m_currentChunk = first;

    SetLastError(0);
    m_level = 0;
    stream->Seek(m_masterOffset, 0);
    return 1;
}

int CRIFF::Create(CRefObj* stream, DWORD formType)
{
    if (stream != nullptr)
        stream->AddReference();
    ReleaseStream();
    m_stream = stream;
    if (stream == nullptr || !stream->IsOpen() || stream->WriteMode() == 0)
    {
        SetLastError(RIFF_ERROR_NOT_OPEN);
        ReleaseStream();
        return 0;
    }

    m_writing = 1;
    m_streamCount = 0;
    m_startChunk = {FOURCC_RIFF, 4, formType};
    m_masterChunk = m_startChunk;

    BYTE header[12];
    writeDword(header, FOURCC_RIFF);
    writeDword(header + 4, 4);
    writeDword(header + 8, formType);
    if (!SeekTo(0) || m_stream->Write(header, 12) != 12)
        return 0;

    m_masterOffset = 0;
    m_currentOffset = 12;
    m_currentChunk = {0, 0};
    SetLastError(0);
    m_level = 0;
    return 1;
}

void CRIFF::GetCurrentChunkInfo(_chunkInfo* master, _subChunk* current) const
{
    if (master != nullptr)
        *master = m_masterChunk;
    if (current != nullptr)
        *current = m_currentChunk;
}

// ---- reading ----

int CRIFF::Descend()
{
    if (m_stream == nullptr || m_level < 0)
        return 0;
    if (m_currentChunk.chunkID != FOURCC_LIST)
        return 0;
    if (m_level >= kMaxLevels - 1)
    {
        SetLastError(RIFF_ERROR_TOO_DEEP);
        return 0;
    }
    if (!SeekTo(m_currentOffset))
        return 0;

    const std::int64_t oldMasterOffset = m_masterOffset;
    const _chunkInfo oldMaster = m_masterChunk;
    _chunkInfo list;
    if (!ReadHeader(list))
    {
        SetLastError(RIFF_ERROR_LIST_HEADER);
        return 0;
    }
    m_parentOffsets[m_level] = m_masterOffset;
    m_masterOffset = m_currentOffset;
    m_masterChunk = list;
    const std::int64_t first = m_stream->Tell();

    if (m_writing == 0)
    {
        if (first + 8 > MasterEnd())
        {
            // An empty list: there is no current chunk until one is written.
            SetNoCurrentChunk(first);
        }
        else
        {
            _subChunk child;
            if (!ReadHeader(child))
            {
                SetLastError(RIFF_ERROR_READ);
                m_masterOffset = oldMasterOffset;
                m_masterChunk = oldMaster;
                return 0;
            }
            m_currentChunk = child;
            m_currentOffset = first;
        }
    }
    else
    {
        m_currentOffset = first;
    }

    SetLastError(0);
    ++m_level;
    return 1;
}

int CRIFF::Ascend()
{
    if (m_stream == nullptr || m_level < 1)
        return 0;
    if (!SeekTo(m_parentOffsets[m_level - 1]))
        return 0;
    _chunkInfo parent;
    if (!ReadHeader(parent))
    {
        SetLastError(RIFF_ERROR_LIST_HEADER);
        return 0;
    }

    m_currentOffset = m_masterOffset;
    m_currentChunk = {m_masterChunk.chunkID, m_masterChunk.chunkSize};
    --m_level;
    m_masterOffset = m_parentOffsets[m_level];
    // Back at the top of a tree read with a RIFF size of 0: keep reading to the end.
    if (m_level == 0 && m_writing == 0 && parent.chunkSize == 0)
        parent.chunkSize = m_startChunk.chunkSize;
    m_masterChunk = parent;
    SetLastError(0);
    return 1;
}

int CRIFF::SeekToNextChunk()
{
    if (m_stream == nullptr || m_level < 0 || AtLevelEnd())
        return 0;
    const std::int64_t end = MasterEnd();
    const std::int64_t next = m_currentOffset + 8 + PaddedSize(m_currentChunk.chunkSize);
    if (next == end)
        return 0;
    if (next + 8 > end)
    {
        SetLastError(RIFF_ERROR_NO_CHUNK);
        return 0;
    }
    _subChunk header;
    if (!SeekTo(next) || !ReadHeader(header))
    {
        SetLastError(RIFF_ERROR_READ);
        return 0;
    }
    m_currentChunk = header;
    m_currentOffset = next;
    SetLastError(0);
    return 1;
}

int CRIFF::SeekToChunk(DWORD id, int fromNext, int keepPosition)
{
    if (m_stream == nullptr || m_level < 0)
        return 0;
    const std::int64_t remembered = m_stream->Tell();
    auto giveUp = [&](DWORD code) {
        if (keepPosition != 0)
            m_stream->Seek(remembered, 0);
        SetLastError(code);
        return 0;
    };

    if (AtLevelEnd())
        return 0;
    if (fromNext == 0 && m_currentChunk.chunkID == id)
    {
        SetLastError(0);
        return 1;
    }

    const std::int64_t end = MasterEnd();
    std::int64_t pos = m_currentOffset + 8 + PaddedSize(m_currentChunk.chunkSize);
    // Any chunk whose header fits inside the level counts, however small.
    if (pos + 8 > end)
        return 0;

    do
    {
        _subChunk header;
        if (!SeekTo(pos) || !ReadHeader(header))
            return giveUp(RIFF_ERROR_READ);
        if (keepPosition == 0)
        {
            m_currentChunk = header;
            m_currentOffset = pos;
        }
        if (header.chunkID == id)
        {
            m_currentChunk = header;
            m_currentOffset = pos;
            // A wave file whose data chunk was never closed: it runs to the end.
            if (header.chunkSize == 0 && id == FOURCC_DATA)
                m_currentChunk.chunkSize = clampSize(m_stream->Size() - 8 - pos);
            SetLastError(0);
            return 1;
        }
        pos += 8 + PaddedSize(header.chunkSize);
    } while (pos + 8 <= end);

    return giveUp(RIFF_ERROR_NO_CHUNK);
}

int CRIFF::SeekToChunkAtOffset(std::int64_t offset)
{
    if (m_stream == nullptr || m_level < 0)
        return 0;
    if (offset < m_masterOffset || offset >= MasterEnd())
    {
        SetLastError(RIFF_ERROR_NO_CHUNK);
        return 0;
    }
    const std::int64_t remembered = m_stream->Tell();
    if (!SeekTo(offset))
    {
        SetLastError(RIFF_ERROR_NO_CHUNK);
        return 0;
    }
    _subChunk header;
    if (!ReadHeader(header))
    {
        SetLastError(RIFF_ERROR_NO_CHUNK);
        m_stream->Seek(remembered, 0);
        return 0;
    }
    m_currentChunk = header;
    m_currentOffset = offset;
    return 1;
}

int CRIFF::SeekToLevelBeginning()
{
    if (m_stream == nullptr || m_level < 0)
        return 0;
    const std::int64_t first = m_masterOffset + 12;
    if (!SeekTo(first))
        return 0;
    if (first + 8 > MasterEnd())
    {
        SetNoCurrentChunk(first);
        SetLastError(0);
        return 1;
    }
    _subChunk header;
    if (!ReadHeader(header))
    {
        SetLastError(RIFF_ERROR_LIST_HEADER);
        return 0;
    }
    m_currentChunk = header;
    m_currentOffset = first;
    SetLastError(0);
    return 1;
}

int CRIFF::SeekToPreviousChunk()
{
    if (m_stream == nullptr || m_level < 0)
        return 0;
    const std::int64_t first = m_masterOffset + 12;
    const std::int64_t end = MasterEnd();
    if (m_currentOffset <= first)
    {
        SetLastError(RIFF_ERROR_NO_CHUNK);
        return 0;
    }

    // Walk the level from its first chunk up to the current one.
    std::int64_t pos = first;
    std::int64_t previous = -1;
    _subChunk previousHeader = {0, 0};
    while (pos < m_currentOffset && pos + 8 <= end)
    {
        _subChunk header;
        if (!SeekTo(pos) || !ReadHeader(header))
        {
            SeekTo(m_currentOffset);
            SetLastError(RIFF_ERROR_READ);
            return 0;
        }
        previous = pos;
        previousHeader = header;
        pos += 8 + PaddedSize(header.chunkSize);
    }
    if (previous < 0)
    {
        SetLastError(RIFF_ERROR_NO_CHUNK);
        return 0;
    }
    m_currentChunk = previousHeader;
    m_currentOffset = previous;
    SeekTo(previous + 8);
    SetLastError(0);
    return 1;
}

int CRIFF::SeekWithinCurrentChunk(std::int64_t offset)
{
    if (m_stream == nullptr)
        return 0;
    return m_stream->Seek(m_currentOffset + 8 + offset, 0);
}

int CRIFF::NoMoreChunks() const
{
    if (AtLevelEnd())
        return 1;
    return (m_currentOffset + m_currentChunk.chunkSize == m_masterOffset + m_masterChunk.chunkSize) ? 1 : 0;
}

int CRIFF::Read(void* buffer, int count)
{
    if (m_stream == nullptr)
        return 0;
    const int got = m_stream->Read(buffer, count);
    if (got < count)
        SetLastError(RIFF_ERROR_READ);
    return got;
}

int CRIFF::ReadCurrentSubChunk(void* buffer, int count)
{
    if (m_stream == nullptr || !SeekTo(m_currentOffset + 8))
        return -1;
    const int got = m_stream->Read(buffer, count);
    if (static_cast<std::int64_t>(got) != static_cast<std::int64_t>(m_currentChunk.chunkSize))
        SetLastError(RIFF_ERROR_READ);
    return got;
}

// ---- writing ----

int CRIFF::UpdateChunk(std::int64_t offset, std::int64_t delta)
{
    if (!SeekTo(offset))
        return 0;
    _subChunk header;
    if (!ReadHeader(header))
        return 0;
    if (!SeekTo(offset))
        return 0;
    const std::int64_t size = static_cast<std::int64_t>(header.chunkSize) + delta;
    if (size < 0 || size > kMaxChunkSize)
        return 0;
    BYTE bytes[8];
    writeDword(bytes, header.chunkID);
    writeDword(bytes + 4, static_cast<DWORD>(size));
    return m_stream->Write(bytes, 8) == 8 ? 1 : 0;
}

int CRIFF::UpdateAllMasterChunks(std::int64_t delta)
{
    if (!Fits(delta))
        return 0;
    for (int i = m_level - 1; i >= 1; --i)
        if (!UpdateChunk(m_parentOffsets[i], delta))
            return 0;
    m_startChunk.chunkSize = static_cast<DWORD>(m_startChunk.chunkSize + delta);
    m_masterChunk.chunkSize = static_cast<DWORD>(m_masterChunk.chunkSize + delta);
    if (m_masterOffset != 0 && !UpdateChunk(m_masterOffset, delta))
        return 0;
    return UpdateChunk(0, delta);
}

int CRIFF::WriteSubChunk(DWORD id, const void* data, DWORD size)
{
    if (m_stream == nullptr || (data == nullptr && size > 0))
        return 0;
    const int pad = (m_chunksMustBeEven != 0 && (size & 1) != 0) ? 1 : 0;
    const std::int64_t total = 8 + static_cast<std::int64_t>(size) + pad;
    if (size > 0x7FFFFFFF || !Fits(total))
        return 0;
    if (!SeekTo(static_cast<std::int64_t>(m_startChunk.chunkSize) + 8))
        return 0;

    BYTE header[8];
    writeDword(header, id);
    writeDword(header + 4, size);
    if (m_stream->Write(header, 8) != 8)
        return 0;
    if (size > 0 && m_stream->Write(data, static_cast<int>(size)) != static_cast<int>(size))
        return 0;
    if (pad != 0)
    {
        const BYTE zero = 0;
        if (m_stream->Write(&zero, 1) != 1)
            return 0;
    }
    m_currentOffset += total;
    return UpdateAllMasterChunks(total);
}

int CRIFF::WriteListChunkHeader(DWORD listType)
{
    if (m_stream == nullptr || !Fits(12))
        return 0;
    const std::int64_t at = static_cast<std::int64_t>(m_startChunk.chunkSize) + 8;
    if (!SeekTo(at))
        return 0;
    BYTE header[12];
    writeDword(header, FOURCC_LIST);
    writeDword(header + 4, 4);
    writeDword(header + 8, listType);
    if (m_stream->Write(header, 12) != 12)
        return 0;
    m_currentChunk = {FOURCC_LIST, 4};
    m_currentOffset = at;
    return UpdateAllMasterChunks(12);
}

int CRIFF::StartWriteStream(DWORD id)
{
    if (m_stream == nullptr)
        return 0;
    m_streamPosition = 0;
    m_currentOffset = static_cast<std::int64_t>(m_startChunk.chunkSize) + 8;
    m_streamCount = 0;
    if (!Fits(8) || !SeekTo(m_currentOffset))
        return 0;
    BYTE header[8];
    writeDword(header, id);
    writeDword(header + 4, 0);
    if (m_stream->Write(header, 8) != 8)
        return 0;
    m_streamActive = 1;
    return 1;
}

int CRIFF::WriteStreamData(const void* data, int count)
{
    if (m_stream == nullptr)
        return 0;
    // The finished chunk (header, data, pad byte) must still fit in 32-bit sizes.
    if (count > 0 && !Fits(8 + 1 + std::max(m_streamCount, m_streamPosition + count)))
        return 0;
    const int written = m_stream->Write(data, count);
    if (written > 0)
    {
        m_streamPosition += written;
        m_streamCount = std::max(m_streamCount, m_streamPosition);
    }
    return written;
}

int CRIFF::SeekWithinWriteStream(std::int64_t offset)
{
    if (m_stream == nullptr)
        return 0;
    const int result = m_stream->Seek(m_currentOffset + 8 + offset, 0);
    if (result != 0)
        m_streamPosition = offset;
    return result;
}

int CRIFF::EndWriteStream()
{
    if (m_stream == nullptr || m_streamActive == 0)
        return 0;
    m_streamActive = 0;
    const std::int64_t count = m_streamCount;
    const int pad = (m_chunksMustBeEven != 0 && (count & 1) != 0) ? 1 : 0;
    if (!UpdateChunk(m_currentOffset, count))
        return 0;
    if (pad != 0)
    {
        const BYTE zero = 0;
        if (!SeekTo(m_currentOffset + 8 + count) || m_stream->Write(&zero, 1) != 1)
            return 0;
    }
    const int result = UpdateAllMasterChunks(count + 8 + pad);
    m_currentOffset += count + 8 + pad;
    m_streamCount = 0;
    return result;
}

int CRIFF::Write(const void* buffer, int count)
{
    if (m_stream == nullptr || (count > 0 && !Fits(count)))
        return 0;
    const int written = m_stream->Write(buffer, count);
    if (written <= 0)
        return written;
    m_currentOffset += written;
    // The bytes are in the stream but the tree's sizes do not say so.
    if (!UpdateAllMasterChunks(written))
        return 0;
    return written;
}
