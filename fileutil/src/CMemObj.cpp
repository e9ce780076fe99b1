#include "fileutil/CMemObj.h"

#include "platform/resources.h"

#include <algorithm>
#include <cstring>
#include <new>

CMemObj::CMemObj() = default;

CMemObj::~CMemObj()
{
    FreeBlocks();
}

void CMemObj::FreeBlocks()
{
    for (_zeDataBlock* block : m_blocks)
    {
        delete[] block->data;
        delete block;
    }
    m_blocks.clear();
    m_allocated = 0;
}

int CMemObj::AddDataBlock(DWORD size)
{
    // Stream offsets are 32-bit: the blocks together stay below 4 GiB.
    if (static_cast<std::uint64_t>(m_allocated) + size > 0xFFFFFFFFull)
        return 0;
    auto* data = new (std::nothrow) unsigned char[size == 0 ? 1 : size];
    if (data == nullptr)
        return 0;
    auto* block = new (std::nothrow) _zeDataBlock{data, size, m_allocated};
    if (block == nullptr)
    {
        delete[] data;
        return 0;
    }
    try
    {
        m_blocks.push_back(block);
    }
    catch (const std::bad_alloc&)
    {
        delete[] data;
        delete block;
        return 0;
    }
    m_allocated += size;
    return 1;
}

_zeDataBlock* CMemObj::GetDataBlockFromOffset(DWORD offset)
{
    if (offset >= m_allocated || m_blocks.empty())
        return nullptr;
    // The last block that starts at or before offset.
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), offset,
                               [](DWORD value, const _zeDataBlock* block) { return value < block->start; });
    if (it == m_blocks.begin())
        return nullptr;
    _zeDataBlock* block = *(it - 1);
    return offset - block->start < block->size ? block : nullptr;
}

CRefObj* CMemObj::Copy()
{
    auto* copy = new (std::nothrow) CMemObj();
    if (copy == nullptr)
        return nullptr;
    if (m_allocated > 0)
    {
        if (!copy->AddDataBlock(m_allocated))
        {
            delete copy;
            return nullptr;
        }
        unsigned char* out = copy->m_blocks.front()->data;
        for (const _zeDataBlock* block : m_blocks)
            std::memcpy(out + block->start, block->data, block->size);
    }
    copy->m_type = m_type;
    copy->m_size = m_size;
    copy->m_dataStart = m_dataStart;
    copy->m_dataEnd = m_dataEnd;
    copy->m_virtualStart = m_virtualStart;
    return copy;
}

int CMemObj::IsOpen()
{
    return m_type != REFOBJ_TYPE_BASE ? 1 : 0;
}

void CMemObj::Close()
{
    FreeBlocks();
    m_type = REFOBJ_TYPE_BASE;
    m_size = 0;
    m_position = 0;
}

int CMemObj::Read(void* buffer, int count)
{
    if (count < 1 || buffer == nullptr || m_position < 0)
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    int done = 0;
    while (done < count && m_position < m_allocated)
    {
        const _zeDataBlock* block = GetDataBlockFromOffset(static_cast<DWORD>(m_position));
        if (block == nullptr)
            break;
        const DWORD inBlock = static_cast<DWORD>(m_position) - block->start;
        const int n = static_cast<int>(std::min<std::int64_t>(count - done, block->size - inBlock));
        std::memcpy(out + done, block->data + inBlock, static_cast<size_t>(n));
        m_position += n;
        done += n;
    }
    return done;
}

int CMemObj::Write(const void* buffer, int count)
{
    if (count < 1 || buffer == nullptr)
        return 0;
    const auto* in = static_cast<const unsigned char*>(buffer);
    int done = 0;
    while (done < count)
    {
        // Only inside the blocks or right at their end: never leave a gap.
        if (m_position < 0 || m_position > m_allocated)
            break;
        _zeDataBlock* block = GetDataBlockFromOffset(static_cast<DWORD>(m_position));
        if (block == nullptr)
        {
            if (!AddDataBlock(static_cast<DWORD>(count - done)))
                break;
            block = GetDataBlockFromOffset(static_cast<DWORD>(m_position));
            if (block == nullptr)
                break;
        }
        const DWORD inBlock = static_cast<DWORD>(m_position) - block->start;
        const int n = static_cast<int>(std::min<std::int64_t>(count - done, block->size - inBlock));
        std::memcpy(block->data + inBlock, in + done, static_cast<size_t>(n));
        done += n;
        m_position += n;
        if (m_position > m_size)
            m_size = m_position;
    }
    return done;
}

int CMemObj::Seek(std::int64_t offset, int origin)
{
    switch (origin)
    {
    case 0: m_position = offset; break;
    case 1: m_position += offset; break;
    case 2: m_position = m_size + offset; break;
    default: break;
    }
    return (m_position >= 0 && m_position <= m_size) ? 1 : 0;
}

std::int64_t CMemObj::Tell()
{
    return m_position;
}

std::int64_t CMemObj::Size()
{
    return m_size;
}

int CMemObj::Type()
{
    return m_type;
}

int CMemObj::SetDataOffsets(std::uint32_t start, std::int64_t end)
{
    if (static_cast<std::int64_t>(start) == end)
    {
        m_virtualStart = 0;
        return 0;
    }
    int result = 0;
    if (static_cast<std::int32_t>(start) < m_size)
    {
        m_dataStart = static_cast<std::int32_t>(start);
        result = 1;
    }
    if (static_cast<std::int32_t>(end) <= m_size && end >= 1)
    {
        m_dataEnd = end;
        m_virtualStart = 0;
        return result;
    }
    m_virtualStart = 0;
    return 0;
}

int CMemObj::GetDataStart()
{
    return m_dataStart;
}

std::int64_t CMemObj::GetDataEnd()
{
    return m_dataEnd;
}

int CMemObj::GetVirtualStart()
{
    return static_cast<int>(static_cast<std::uint32_t>(m_virtualStart & 0xFFFFFFFF));
}

int CMemObj::SetVirtualStart(std::int64_t offset)
{
    if (offset < 0 || offset > DataSize())
        return 0;
    m_virtualStart = offset;
    return 1;
}

std::int64_t CMemObj::DataSize()
{
    return m_dataEnd - m_dataStart;
}

int CMemObj::SeekToData(std::int64_t offset)
{
    const std::int64_t regionSize = m_dataEnd - m_dataStart;
    if (regionSize <= 0)
        return 0;
    const std::int64_t r = (m_virtualStart + offset) % regionSize;
    return Seek(m_dataStart + r, 0);
}

int CMemObj::ReadData(void* buffer, int count)
{
    if (m_dataMode != 1)
    {
        std::int64_t n = count;
        if (m_position + count > m_dataEnd)
            n = static_cast<int>(m_dataEnd - m_position);
        if (n < 1)
            return 0;
        return Read(buffer, static_cast<int>(n));
    }

    // Looping: a read that reaches the data end exactly goes on from the data start.
    if (count < 1)
        return 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    int done = 0;
    while (done < count)
    {
        if (m_position == m_dataEnd && !Seek(m_dataStart, 0))
            break;
        const std::int64_t n = std::min<std::int64_t>(count - done, m_dataEnd - m_position);
        const int got = n > 0 ? Read(bytes + done, static_cast<int>(n)) : 0;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

int CMemObj::WriteData(const void* buffer, int count, int append)
{
    if (m_writeMode == 0)
        return -1;
    if (append != 0)
    {
        if (!Seek(m_dataEnd, 0))
            return -1;
        const int n = Write(buffer, count);
        m_dataEnd += n;
        return n;
    }
    std::int64_t n = count;
    if (m_position + count > m_dataEnd)
        n = static_cast<int>(m_dataEnd - m_position);
    if (n < 0)
        return 0;
    return Write(buffer, static_cast<int>(n));
}

int CMemObj::Open(const void* bytes, DWORD size)
{
    if (bytes == nullptr && size > 0)
        return 0;
    FreeBlocks();
    m_position = 0;
    if (size > 0)
    {
        if (!AddDataBlock(size))
            return 0;
        std::memcpy(m_blocks.front()->data, bytes, size);
    }
    m_type = REFOBJ_TYPE_MEMORY;
    m_size = size;
    m_dataStart = 0;
    return 1;
}

int CMemObj::OpenResource(HMODULE module, const char* name)
{
    if (name == nullptr)
        return 0;
    const HRSRC found = FindResourceA(module, name, "WAVE");
    if (found == nullptr)
        return 0;
    const DWORD size = SizeofResource(module, found);
    const void* bytes = LockResource(LoadResource(module, found));
    if (size == 0 || bytes == nullptr)
        return 0;

    FreeBlocks();
    m_position = 0;
    if (!AddDataBlock(size))
        return 0;
    std::memcpy(m_blocks.front()->data, bytes, size);
    m_type = REFOBJ_TYPE_RESOURCE;
    m_size = size;
    m_dataStart = 0;
    return 1;
}

int CMemObj::Create()
{
    m_type = REFOBJ_TYPE_MEMORY;
    m_writeMode = 1;
    return 1;
}
