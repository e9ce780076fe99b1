// The reference-counted stream interface that every reader and writer of the
// system's file formats works on (disk files, memory, RIFF trees).
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <type_traits>

// Stream type codes returned by Type().
enum : int
{
    REFOBJ_TYPE_BASE = 0,     // the base class, or a memory stream that holds nothing
    REFOBJ_TYPE_FILE = 1,     // a disk file
    REFOBJ_TYPE_MEMORY = 2,   // memory filled by its owner
    REFOBJ_TYPE_RESOURCE = 3, // memory loaded from a module resource
};

// The reference count is a plain counter: one thread uses a stream at a time.
class CRefObj
{
public:
    CRefObj();
    // A copy starts with its own count of 1 and takes both modes.
    CRefObj(const CRefObj& other);
    // Takes both modes; the count stays this object's own.
    CRefObj& operator=(const CRefObj& other);

    virtual ~CRefObj();
    virtual int Copy(CRefObj* source);
    virtual CRefObj* Copy();
    virtual int IsOpen();
    virtual void Close();
    virtual int Read(void* buffer, int count);
    virtual int Write(const void* buffer, int count);
    // origin: 0 from the beginning, 1 from the current position, 2 from the end.
    virtual int Seek(std::int64_t offset, int origin);
    virtual std::int64_t Tell();
    virtual std::int64_t Size();
    virtual int Type();
    virtual int SetDataOffsets(std::uint32_t start, std::int64_t end);
    virtual int GetDataStart();
    virtual std::int64_t GetDataEnd();
    virtual int GetVirtualStart();
    virtual int SetVirtualStart(std::int64_t offset);
    virtual std::int64_t DataSize();
    // Mode 1 makes ReadData loop over the data region.
    virtual void SetDataMode(int mode);
    virtual int SeekToData(std::int64_t offset);
    virtual int ReadData(void* buffer, int count);
    // Returns the bytes written, or -1 when the stream is not in write mode.
    virtual int WriteData(const void* buffer, int count, int append);

    void AddReference() { ++m_references; }
    WORD DecReference() { return --m_references; }
    WORD References() const { return m_references; }
    int DataMode() const { return m_dataMode; }
    void SetWriteMode(int mode) { m_writeMode = mode; }
    int WriteMode() const { return m_writeMode; }

    // Reads one text line (CR/LF separated) into buffer, which holds
    // maxLength + 1 bytes; the stream then stands at the next line.
    // Returns the length of the text stored.
    int ReadNextString(char* buffer, int maxLength);

protected:
    WORD m_references = 1;
    int m_writeMode = 0;
    int m_dataMode = 0;
};

// Lowers the count of *holder's object; the last release destroys it and
// sets *holder to null. While other holders remain, *holder keeps its value.
void DeleteRefObject(CRefObj** holder);

// The same for holders typed as a derived stream (CFileObj*, CMemObj*, ...).
template <class T, std::enable_if_t<std::is_base_of_v<CRefObj, T> && !std::is_same_v<T, CRefObj>, int> = 0>
inline void DeleteRefObject(T** holder)
{
    if (holder == nullptr)
        return;
    CRefObj* object = *holder;
    DeleteRefObject(&object);
    if (object == nullptr)
        *holder = nullptr;
}
