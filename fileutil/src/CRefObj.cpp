#include "fileutil/CRefObj.h"

#include <new>

CRefObj::CRefObj() = default;

CRefObj::CRefObj(const CRefObj& other)
    : m_references(1)
    , m_writeMode(other.m_writeMode)
    , m_dataMode(other.m_dataMode)
{
}

CRefObj& CRefObj::operator=(const CRefObj& other)
{
    // The count belongs to this object's holders, so it is not taken over.
    m_writeMode = other.m_writeMode;
    m_dataMode = other.m_dataMode;
    return *this;
}

CRefObj::~CRefObj() = default;

int CRefObj::Copy(CRefObj*)
{
    return 0;
}

CRefObj* CRefObj::Copy()
{
    return new (std::nothrow) CRefObj(*this);
}

int CRefObj::IsOpen()
{
    return 0;
}

void CRefObj::Close()
{
}

int CRefObj::Read(void*, int)
{
    return 0;
}

int CRefObj::Write(const void*, int)
{
    return 0;
}

int CRefObj::Seek(std::int64_t, int)
{
    return 0;
}

std::int64_t CRefObj::Tell()
{
    return 0;
}

std::int64_t CRefObj::Size()
{
    return 0;
}

int CRefObj::Type()
{
    return REFOBJ_TYPE_BASE;
}

int CRefObj::SetDataOffsets(std::uint32_t, std::int64_t)
{
    return 0;
}

int CRefObj::GetDataStart()
{
    return 0;
}

std::int64_t CRefObj::GetDataEnd()
{
    return 0;
}

int CRefObj::GetVirtualStart()
{
    return 0;
}

int CRefObj::SetVirtualStart(std::int64_t)
{
    return 0;
}

std::int64_t CRefObj::DataSize()
{
    return 0;
}

void CRefObj::SetDataMode(int mode)
{
    m_dataMode = mode;
}

int CRefObj::SeekToData(std::int64_t)
{
    return 0;
}

int CRefObj::ReadData(void*, int)
{
    return 0;
}

int CRefObj::WriteData(const void*, int, int)
{
    return 0;
}

namespace
{
bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}
}

int CRefObj::ReadNextString(char* buffer, int maxLength)
{
    if (buffer == nullptr)
        return 0;
    if (maxLength < 1)
    {
        buffer[0] = 0;
        return 0;
    }

    const std::int64_t start = Tell();
    std::int64_t consumed = 0;
    int length = 0;
    bool inLeadingRun = true;
    char block[1024];

    // Text past maxLength is consumed but not stored.
    auto keep = [&](char c) {
        if (length < maxLength)
            buffer[length++] = c;
    };

    for (;;)
    {
        const int got = Read(block, static_cast<int>(sizeof(block)));
        if (got <= 0)
            break;

        int i = 0;
        if (inLeadingRun)
        {
            while (i < got && isLineBreak(block[i]))
                keep(block[i++]);
            if (i < got)
                inLeadingRun = false;
        }
        while (i < got && !isLineBreak(block[i]))
            keep(block[i++]);

        if (i < got)
        {
            // The line ends inside this block: skip its line break and leave
            // the stream at the next line.
            while (i < got && isLineBreak(block[i]))
                ++i;
            consumed += i;
            Seek(start + consumed, 0);
            break;
        }
        consumed += got;
    }

    buffer[length] = 0;
    return length;
}

void DeleteRefObject(CRefObj** holder)
{
    if (holder == nullptr || *holder == nullptr)
        return;
    if ((*holder)->DecReference() == 0)
    {
        delete *holder;
        *holder = nullptr;
    }
}
