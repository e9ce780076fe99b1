#include "utilities/CByteQueue.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
constexpr DWORD kMinRecycleSize = 32000;
constexpr DWORD kMaxRecycleSize = 1000000;
}

CByteQueue::CByteQueue() : m_buffers(8), m_recycle(true), m_minRecycleSize(kMinRecycleSize), m_maxRecycleSize(kMaxRecycleSize)
{
    InitializeCriticalSection(&m_lock);
}

CByteQueue::CByteQueue(const CByteQueue& other) : CByteQueue() { CopyBuffersFrom(other); }

CByteQueue& CByteQueue::operator=(const CByteQueue& other)
{
    if (this != &other)
        CopyBuffersFrom(other);
    return *this;
}

CByteQueue::~CByteQueue()
{
    EnterCriticalSection(&m_lock);
    FreeBuffers();
    LeaveCriticalSection(&m_lock);
    DeleteCriticalSection(&m_lock);
}

void CByteQueue::FreeBuffers()
{
    for (std::uint32_t i = 0; i < m_buffers.GetCount(); ++i)
    {
        delete[] m_buffers[i]->block;
        delete m_buffers[i];
    }
    m_buffers.Reset();
}

void CByteQueue::CopyBuffersFrom(const CByteQueue& other)
{
    CSmartLock guard(&m_lock);
    FreeBuffers();
    // The other queue is read without its lock.
    for (std::uint32_t i = 0; i < other.m_buffers.GetCount(); ++i)
    {
        const Buffer* from = other.m_buffers[i];
        if (from->unread == 0 || !from->readPosition)
            continue;
        auto* block = new (std::nothrow) unsigned char[from->unread];
        auto* copy = block ? new (std::nothrow) Buffer{block, block, from->unread, from->unread, 0} : nullptr;
        if (!copy || !m_buffers.Add(copy))
        {
            delete[] block;
            delete copy;
            break;
        }
        std::memcpy(block, from->readPosition, from->unread);
    }
    m_recycle = other.m_recycle;
    m_minRecycleSize = other.m_minRecycleSize;
    m_maxRecycleSize = other.m_maxRecycleSize;
}

DWORD CByteQueue::AddDataToRecycledBuffers(const unsigned char* data, DWORD length)
{
    DWORD stored = 0;
    for (std::uint32_t i = 0; i < m_buffers.GetCount() && stored < length; ++i)
    {
        Buffer* buffer = m_buffers[i];
        if (buffer->freeBytes == 0)
            continue;   // holds unread bytes and has no room left
        const DWORD take = length - stored < buffer->freeBytes ? length - stored : buffer->freeBytes;
        if (buffer->freeBytes == buffer->size)
        {
            // An emptied buffer: fill it from the start of its block.
            std::memcpy(buffer->block, data + stored, take);
            buffer->unread = take;
        }
        else
        {
            // Room left at the end: written right after the earlier data.
            std::memcpy(buffer->block + (buffer->size - buffer->freeBytes), data + stored, take);
            buffer->unread += take;
        }
        buffer->freeBytes -= take;
        if (!buffer->readPosition)
            buffer->readPosition = buffer->block;
        stored += take;
    }
    return stored;
}

bool CByteQueue::AddData(const unsigned char* data, DWORD length)
{
    if (!data || length == 0)
        return false;
    CSmartLock guard(&m_lock);
    DWORD stored = 0;
    if (m_recycle)
    {
        stored = AddDataToRecycledBuffers(data, length);
        if (stored == length)
            return true;
    }
    const DWORD rest = length - stored;
    auto* block = new (std::nothrow) unsigned char[rest];
    auto* buffer = block ? new (std::nothrow) Buffer{block, block, rest, rest, 0} : nullptr;
    if (!buffer || !m_buffers.Add(buffer))
    {
        delete[] block;
        delete buffer;
        return false;
    }
    std::memcpy(block, data + stored, rest);
    return true;
}

DWORD CByteQueue::GetData(unsigned char* dest, DWORD length)
{
    if (!dest || length == 0)
        return 0;
    CSmartLock guard(&m_lock);
    DWORD copied = 0;
    std::uint32_t visited = 0;
    for (std::uint32_t i = 0; i < m_buffers.GetCount() && copied < length; ++i)
    {
        Buffer* buffer = m_buffers[i];
        if (buffer->unread == 0 || !buffer->readPosition)
            break;
        const DWORD take = length - copied < buffer->unread ? length - copied : buffer->unread;
        std::memcpy(dest + copied, buffer->readPosition, take);
        copied += take;
        buffer->unread -= take;
        buffer->readPosition = buffer->unread ? buffer->readPosition + take : nullptr;
        ++visited;
    }
    // Clean up the visited buffers at the front until one still holds unread bytes.
    for (std::uint32_t n = 0; n < visited && m_buffers.GetCount() > 0; ++n)
    {
        Buffer* front = m_buffers[0];
        if (front->unread > 0)
            break;
        if (m_recycle && front->size >= m_minRecycleSize && front->size <= m_maxRecycleSize)
        {
            front->freeBytes = front->size;
            front->readPosition = nullptr;
            front->unread = 0;
            // Moved from the front to the end in place: nothing to allocate.
            std::rotate(m_buffers.GetData(), m_buffers.GetData() + 1, m_buffers.GetData() + m_buffers.GetCount());
        }
        else
        {
            if (!m_buffers.RemoveAt(0))
                break;
            delete[] front->block;
            delete front;
        }
    }
    return copied;
}

DWORD CByteQueue::TotalBytesAvailable()
{
    CSmartLock guard(&m_lock);
    DWORD total = 0;
    for (std::uint32_t i = 0; i < m_buffers.GetCount(); ++i)
        total += m_buffers[i]->unread;
    return total;
}

void CByteQueue::RemoveEverything()
{
    CSmartLock guard(&m_lock);
    FreeBuffers();
}

bool CByteQueue::RecycleBuffers()
{
    CSmartLock guard(&m_lock);
    return m_recycle;
}

void CByteQueue::SetRecycleBuffers(bool recycle)
{
    CSmartLock guard(&m_lock);
    if (m_buffers.GetCount() == 0)
        m_recycle = recycle;
}
