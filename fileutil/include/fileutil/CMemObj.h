// A stream over memory: data in a list of blocks that grows with the writes,
// with the same reading, seeking and data region as a disk file.
#pragma once

#include "fileutil/CRefObj.h"

#include <cstdint>
#include <vector>

// One block of a memory stream.
struct _zeDataBlock
{
    unsigned char* data;
    DWORD size;
    DWORD start; // stream offset of the first byte
};

class CMemObj : public CRefObj
{
public:
    CMemObj();
    // Two objects would own one set of blocks; Copy() duplicates instead.
    CMemObj(const CMemObj&) = delete;
    CMemObj& operator=(const CMemObj&) = delete;

    ~CMemObj() override;
    using CRefObj::Copy;
    CRefObj* Copy() override;
    int IsOpen() override;
    // Frees the data; the stream then holds nothing (type 0).
    void Close() override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int Seek(std::int64_t offset, int origin) override;
    std::int64_t Tell() override;
    std::int64_t Size() override;
    int Type() override;
    int SetDataOffsets(std::uint32_t start, std::int64_t end) override;
    int GetDataStart() override;
    std::int64_t GetDataEnd() override;
    int GetVirtualStart() override;
    int SetVirtualStart(std::int64_t offset) override;
    std::int64_t DataSize() override;
    int SeekToData(std::int64_t offset) override;
    int ReadData(void* buffer, int count) override;
    int WriteData(const void* buffer, int count, int append) override;

    // Holds a copy of size bytes (type 2).
    int Open(const void* bytes, DWORD size);
    // Holds a copy of the "WAVE" resource of that name in module (type 3).
    int OpenResource(HMODULE module, const char* name);
    // Empty and writable (type 2).
    int Create();

private:
    int AddDataBlock(DWORD size);
    _zeDataBlock* GetDataBlockFromOffset(DWORD offset);
    void FreeBlocks();

    int m_type = REFOBJ_TYPE_BASE;
    std::vector<_zeDataBlock*> m_blocks; // in stream order, without gaps
    DWORD m_allocated = 0;
    std::int64_t m_position = 0;
    std::int64_t m_size = 0;
    int m_dataStart = -1;
    std::int64_t m_dataEnd = -1;
    std::int64_t m_virtualStart = 0;
};
