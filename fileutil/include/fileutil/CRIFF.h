// Reads and writes RIFF chunk trees through a stream (disk file or memory).
// While writing, every call leaves the stream a complete tree: the sizes of
// all enclosing chunks are brought up to date at once.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

class CRefObj;

// A chunk id or type: the first character in the lowest byte.
constexpr DWORD MakeChunkID(char a, char b, char c, char d)
{
    return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
           (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}
constexpr DWORD FOURCC_RIFF = MakeChunkID('R', 'I', 'F', 'F');
constexpr DWORD FOURCC_RF64 = MakeChunkID('R', 'F', '6', '4');
constexpr DWORD FOURCC_LIST = MakeChunkID('L', 'I', 'S', 'T');
constexpr DWORD FOURCC_DATA = MakeChunkID('d', 'a', 't', 'a');
static_assert(FOURCC_RIFF == 0x46464952 && FOURCC_LIST == 0x5453494C && FOURCC_DATA == 0x61746164);

// Last-error codes of the chunk walk.
constexpr DWORD RIFF_ERROR_LIST_HEADER = 0x20000081;
constexpr DWORD RIFF_ERROR_NOT_OPEN = 0x20000083;
constexpr DWORD RIFF_ERROR_READ = 0x20000100;
constexpr DWORD RIFF_ERROR_NO_CHUNK = 0x20000101;
constexpr DWORD RIFF_ERROR_NOT_RIFF = 0x20000102;
constexpr DWORD RIFF_ERROR_TOO_DEEP = 0x20000103;

// The header of a RIFF chunk or list with its form or list type.
struct _chunkInfo
{
    DWORD chunkID;
    DWORD chunkSize;
    DWORD formType;
};
// The header of a chunk.
struct _subChunk
{
    DWORD chunkID;
    DWORD chunkSize;
};
static_assert(sizeof(_chunkInfo) == 12 && sizeof(_subChunk) == 8);

class CRIFF
{
public:
    static constexpr int kMaxLevels = 50;

    CRIFF();
    // A copy holds a reference of its own on the stream.
    CRIFF(const CRIFF& other);
    CRIFF& operator=(const CRIFF& other);
    virtual ~CRIFF();

    // Reads the tree that begins at the stream's position; out receives the
    // RIFF header as read. The stream is left where it was.
    int Open(CRefObj* stream, _chunkInfo* out);
    // Starts writing a tree at position 0 of a writable stream.
    int Create(CRefObj* stream, DWORD formType);
    virtual void Close();

    void GetCurrentChunkInfo(_chunkInfo* master, _subChunk* current) const;
    std::int64_t GetCurrentSubChunkOffset() const { return m_currentOffset; }
    _chunkInfo* GetMasterChunk() { return &m_masterChunk; }
    _chunkInfo* GetMasterStartChunk() { return &m_startChunk; }
    CRefObj* GetRefObj() const { return m_stream; }
    int LevelsDown() const { return m_level; }
    std::int64_t CurrentStreamDataCount() const { return m_streamCount; }
    void SetRiffChunksMustBeEven(int on) { m_chunksMustBeEven = on; }

    // Reading.
    int Descend();
    int Ascend();
    int SeekToNextChunk();
    int SeekToChunk(DWORD id, int fromNext, int keepPosition);
    int SeekToChunkAtOffset(std::int64_t offset);
    int SeekToLevelBeginning();
    int SeekToPreviousChunk();
    int SeekWithinCurrentChunk(std::int64_t offset);
    int NoMoreChunks() const;
    int Read(void* buffer, int count);
    int ReadCurrentSubChunk(void* buffer, int count);

    // Writing.
    int WriteSubChunk(DWORD id, const void* data, DWORD size);
    int WriteListChunkHeader(DWORD listType);
    int StartWriteStream(DWORD id);
    int WriteStreamData(const void* data, int count);
    int SeekWithinWriteStream(std::int64_t offset);
    int EndWriteStream();
    int Write(const void* buffer, int count);

private:
    int UpdateChunk(std::int64_t offset, std::int64_t delta);
    int UpdateAllMasterChunks(std::int64_t delta);

    void ReleaseStream();
    // Offset just past the master chunk (its header, data and size counted).
    std::int64_t MasterEnd() const;
    // Whether the walk stands past the last chunk of the level (an empty list).
    bool AtLevelEnd() const;
    void SetNoCurrentChunk(std::int64_t offset);
    bool SeekTo(std::int64_t offset);
    bool ReadHeader(_subChunk& header);
    bool ReadHeader(_chunkInfo& header);
    std::int64_t PaddedSize(DWORD size) const;
    // Whether the tree can grow by growth bytes without passing 32-bit sizes.
    bool Fits(std::int64_t growth) const;

    int m_level = -1;
    std::int64_t m_parentOffsets[kMaxLevels] = {};
    _chunkInfo m_startChunk = {};
    _chunkInfo m_masterChunk = {};
    std::int64_t m_masterOffset = 0;
    _subChunk m_currentChunk = {};
    std::int64_t m_currentOffset = 0;
    int m_writing = 0;
    int m_streamActive = 0;
    std::int64_t m_streamPosition = 0;
    std::int64_t m_streamCount = 0;
    CRefObj* m_stream = nullptr;
    int m_chunksMustBeEven = 1;
};
