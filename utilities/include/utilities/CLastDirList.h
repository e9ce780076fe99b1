// Recently used folders with a time stamp each, most recent first. Paths are
// compared without regard to case and must be shorter than 264 bytes (longer
// ones are cut).
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <list>

struct _lastDirList
{
    char path[264];
    std::int64_t time;   // seconds since 1 January 1970
    std::int32_t value;  // carried along for the caller
};

class CLastDirList
{
public:
    CLastDirList();
    ~CLastDirList();
    CLastDirList(const CLastDirList&) = delete;
    CLastDirList& operator=(const CLastDirList&) = delete;

    // A new entry before the first entry with an older time, else at the end; returns 1.
    int Add(const char* path, std::int64_t time, int value, int unused);
    // The list takes over an entry made with new: before the first older entry
    // when sorted is nonzero, else at the end. 0 for null, else 1.
    int AddPtr(_lastDirList* entry, int sorted);
    // Updates the entry of the path (moving it to its place by time when resort
    // is nonzero), or adds one; returns 1.
    int UpdateOrAdd(const char* path, std::int64_t time, int value, int resort);
    // Moves the path to the front with the current time, keeping its value
    // (1000 for a new entry); returns 1, or 0 when no memory.
    int MoveOrAddToTop(const char* path);

    _lastDirList* ContainsDir(const char* path) const;
    _lastDirList* Index(int index) const;
    LONG Count() const { return static_cast<LONG>(m_entries.size()); }
    void DeleteIndex(int index);
    void DeletePath(const char* path);
    void DeleteAll();
    // Most recent first; returns 1.
    int Sort();

private:
    void InsertByTime(_lastDirList* entry);
    std::list<_lastDirList*>::iterator Find(const char* path);

    std::list<_lastDirList*> m_entries;
};
