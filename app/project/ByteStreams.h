// Streams over bytes in memory for the RIFF reader and writer: a read-only
// view of bytes the caller holds, and a growable buffer a writer fills.
#pragma once

#include "fileutil/CRefObj.h"
#include "platform/wintypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// A read-only stream over bytes held by the caller (no copy).
class CByteViewStream : public CRefObj
{
public:
    CByteViewStream(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}
    int IsOpen() override { return 1; }
    int Read(void* buffer, int count) override
    {
        if (count < 1 || m_position >= m_size)
            return 0;
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), m_size - m_position);
        std::memcpy(buffer, m_data + m_position, n);
        m_position += n;
        return static_cast<int>(n);
    }
    int Write(const void*, int) override { return 0; }
    int Seek(std::int64_t offset, int origin) override
    {
        const std::int64_t base = origin == 1 ? static_cast<std::int64_t>(m_position)
                                              : (origin == 2 ? static_cast<std::int64_t>(m_size) : 0);
        const std::int64_t to = base + offset;
        if (to < 0 || to > static_cast<std::int64_t>(m_size))
            return 0;
        m_position = static_cast<std::size_t>(to);
        return 1;
    }
    std::int64_t Tell() override { return static_cast<std::int64_t>(m_position); }
    std::int64_t Size() override { return static_cast<std::int64_t>(m_size); }
    int Type() override { return REFOBJ_TYPE_MEMORY; }

private:
    const BYTE* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// A growable in-memory stream the writer builds the file in.
class CByteVectorStream : public CRefObj
{
public:
    std::vector<BYTE> bytes;

    int IsOpen() override { return 1; }
    int Read(void* buffer, int count) override
    {
        if (count < 1 || m_position >= bytes.size())
            return 0;
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), bytes.size() - m_position);
        std::memcpy(buffer, bytes.data() + m_position, n);
        m_position += n;
        return static_cast<int>(n);
    }
    int Write(const void* buffer, int count) override
    {
        if (count < 1)
            return 0;
        const std::size_t end = m_position + static_cast<std::size_t>(count);
        if (end > bytes.size())
            bytes.resize(end);
        std::memcpy(bytes.data() + m_position, buffer, static_cast<std::size_t>(count));
        m_position = end;
        return count;
    }
    int Seek(std::int64_t offset, int origin) override
    {
        const std::int64_t base = origin == 1 ? static_cast<std::int64_t>(m_position)
                                              : (origin == 2 ? static_cast<std::int64_t>(bytes.size()) : 0);
        const std::int64_t to = base + offset;
        if (to < 0 || to > static_cast<std::int64_t>(bytes.size()))
            return 0;
        m_position = static_cast<std::size_t>(to);
        return 1;
    }
    std::int64_t Tell() override { return static_cast<std::int64_t>(m_position); }
    std::int64_t Size() override { return static_cast<std::int64_t>(bytes.size()); }
    int Type() override { return REFOBJ_TYPE_MEMORY; }

private:
    std::size_t m_position = 0;
};
