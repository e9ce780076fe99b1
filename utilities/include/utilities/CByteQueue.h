// A thread-safe first-in, first-out queue of bytes kept in a chain of heap
// buffers. Emptied buffers of 32,000 to 1,000,000 bytes are kept and filled
// again (recycled), so a producer of large blocks stops allocating.
#pragma once

#include "platform/winsync.h"
#include "utilities/CDynArray.h"

class CByteQueue
{
public:
    CByteQueue();
    CByteQueue(const CByteQueue& other);
    CByteQueue& operator=(const CByteQueue& other);
    ~CByteQueue();

    // False for null data, zero length, or when memory runs out.
    bool AddData(const unsigned char* data, DWORD length);
    // Takes out up to length bytes, oldest first; returns how many were copied.
    DWORD GetData(unsigned char* dest, DWORD length);
    DWORD TotalBytesAvailable();
    // Frees every buffer, recycled ones included.
    void RemoveEverything();

    bool RecycleBuffers();
    // Takes effect only while the queue holds no buffers at all.
    void SetRecycleBuffers(bool recycle);
    DWORD MinRecycleBufferSize() const { return m_minRecycleSize; }
    DWORD MaxRecycleBufferSize() const { return m_maxRecycleSize; }
    // The limits are fixed: these change nothing.
    void SetMinRecycleBufferSize(DWORD) {}
    void SetMaxRecycleBufferSize(DWORD) {}

    // Group several calls (the lock is recursive).
    void Lock() { EnterCriticalSection(&m_lock); }
    void Unlock() { LeaveCriticalSection(&m_lock); }

private:
    friend class CByteQueueInspector;   // tests look at the buffer chain


    struct Buffer
    {
        unsigned char* block;
        unsigned char* readPosition;   // first unread byte; null when nothing is unread
        DWORD unread;
        DWORD size;
        DWORD freeBytes;               // not yet written, at the end of the block
    };
    DWORD AddDataToRecycledBuffers(const unsigned char* data, DWORD length);
    void FreeBuffers();
    void CopyBuffersFrom(const CByteQueue& other);

    CDynArray<Buffer*> m_buffers;
    CRITICAL_SECTION m_lock;
    bool m_recycle;
    DWORD m_minRecycleSize;
    DWORD m_maxRecycleSize;
};
