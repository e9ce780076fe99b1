// Seek points of a compressed sound file: pairs of a source byte offset and
// the decoded (PCM byte) position it starts, sorted by decoded position, with
// their cache file (".isk": 8-byte records {source offset, decoded position},
// both 32-bit little-endian). Shared by reference count.
#pragma once

#include "platform/wintypes.h"
#include "utilities/CMyArrayList.h"

class CSeekMap
{
public:
    CSeekMap();
    CSeekMap(const CSeekMap&) = delete;
    CSeekMap& operator=(const CSeekMap&) = delete;

    int AddReference() { return ++mReferences; }
    // Drops one reference; the holder that brings the count below 1 deletes the map.
    static void Release(CSeekMap*& map);
    int References() const { return mReferences; }

    // Appends an entry (decoded positions are expected in ascending order).
    void AddEntry(DWORD sourceOffset, DWORD decodedPosition);
    int NumEntries() const { return mEntries.NumNodes(); }
    // The decoded position of the entry at the index, clamped to the first and last.
    DWORD PositionAt(int index) const;
    // The entry with the greatest decoded position not above position, moved by
    // step entries and clamped; returns its decoded position and writes its
    // source offset and index. 0 (and zeros) for an empty map.
    DWORD FindEntry(DWORD position, DWORD* sourceOffset, int* index, int step) const;

    // Reads the records of a file; an entry that falls back is inserted in
    // order and sets the out-of-order flag. True when every record was read
    // whole (an empty file included). The path is not remembered.
    bool LoadMapFile(const char* path);
    // Writes every entry and remembers the path; false when a write fails.
    bool SaveMapFile(const char* path);
    // Deletes the remembered file and forgets its path.
    void DeleteMapFile();

    const char* FilePath() const { return mFilePath; }
    int OutOfOrder() const { return mOutOfOrder; }

protected:
    virtual ~CSeekMap();

private:
    int mReferences = 1;
    CMyArrayList mEntries{10};
    char mFilePath[MAX_PATH] = {};
    DWORD mLastPosition = 0;
    int mOutOfOrder = 0;
};
