#include "tonehub/sounds/CSeekMap.h"

#include "platform/text.h"

#include <cstdint>
#include <cstdio>

namespace
{
void* asItem(DWORD sourceOffset)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(sourceOffset));
}

DWORD asOffset(void* item)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(item));
}

void put32(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

DWORD get32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}
}

CSeekMap::CSeekMap() = default;

CSeekMap::~CSeekMap()
{
    mEntries.RemoveAll();
}

void CSeekMap::Release(CSeekMap*& map)
{
    if (map == nullptr)
        return;
    if (--map->mReferences < 1)
        delete map;
    map = nullptr;
}

void CSeekMap::AddEntry(DWORD sourceOffset, DWORD decodedPosition)
{
    mEntries.AppendToTail(asItem(sourceOffset), decodedPosition);
}

DWORD CSeekMap::PositionAt(int index) const
{
    const int count = mEntries.NumNodes();
    if (count == 0)
        return 0;
    if (index < 0)
        index = 0;
    if (index > count - 1)
        index = count - 1;
    std::int64_t value = 0;
    mEntries.Index(index, &value);
    return static_cast<DWORD>(value);
}

DWORD CSeekMap::FindEntry(DWORD position, DWORD* sourceOffset, int* index, int step) const
{
    const int count = mEntries.NumNodes();
    int at = 0;
    if (count == 0)
    {
        if (sourceOffset != nullptr)
            *sourceOffset = 0;
        if (index != nullptr)
            *index = 0;
        return 0;
    }
    if (mEntries.PrevElemBySortValue(position, &at) == nullptr)
        at = 0;
    at += step;
    if (at < 0)
        at = 0;
    if (at > count - 1)
        at = count - 1;
    std::int64_t value = 0;
    void* item = mEntries.Index(at, &value);
    if (sourceOffset != nullptr)
        *sourceOffset = asOffset(item);
    if (index != nullptr)
        *index = at;
    return static_cast<DWORD>(value);
}

bool CSeekMap::LoadMapFile(const char* path)
{
    if (path == nullptr)
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    mLastPosition = 0;
    bool whole = true;
    BYTE record[8];
    for (;;)
    {
        const size_t got = std::fread(record, 1, sizeof(record), file);
        if (got == 0)
            break;
        if (got != sizeof(record))
        {
            whole = false;
            break;
        }
        const DWORD source = get32(record);
        const DWORD position = get32(record + 4);
        if (position < mLastPosition)
        {
            mEntries.AddSorted(asItem(source), position);
            mOutOfOrder = 1;
        }
        else
        {
            mEntries.AppendToTail(asItem(source), position);
        }
        mLastPosition = position;
    }
    std::fclose(file);
    return whole;
}

bool CSeekMap::SaveMapFile(const char* path)
{
    if (path == nullptr)
        return false;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    bool ok = true;
    BYTE record[8];
    for (int i = 0; i < mEntries.NumNodes() && ok; ++i)
    {
        std::int64_t value = 0;
        void* item = mEntries.Index(i, &value);
        put32(record, asOffset(item));
        put32(record + 4, static_cast<DWORD>(value));
        ok = std::fwrite(record, 1, sizeof(record), file) == sizeof(record);
    }
    if (std::fclose(file) != 0)
        ok = false;
    pv::CopyBounded(mFilePath, sizeof(mFilePath), path);
    return ok;
}

void CSeekMap::DeleteMapFile()
{
    if (mFilePath[0] == 0)
        return;
    std::remove(mFilePath);
    mFilePath[0] = 0;
}
