// A most-recently-used list of files kept in the registry as numbered string
// values: for entry N (from 1) "<prefix>.N" holds the path,
// "<prefix>-last-length.N" the caller's length value in decimal and
// "<prefix>-last-time.N" the time it was added (FILETIME as a decimal number).
// Path values after the last entry are blanked; a stored list ends at the
// first missing or empty path value. Files that no longer exist are skipped
// when the list is loaded and when it is saved.
#pragma once

#include "platform/registry.h"
#include "platform/wintypes.h"
#include "utilities/CDynArray.h"

struct _MRUData
{
    char path[260];
    FILETIME lastTime;   // 100-ns units since 1601-01-01 (UTC)
    DWORD lastLength;    // supplied by the caller of AddFile
    bool exists;         // whether the path named a file when the entry was made
};

class CMRUList
{
public:
    CMRUList();
    explicit CMRUList(const char* prefix);
    ~CMRUList();
    CMRUList(const CMRUList&) = delete;
    CMRUList& operator=(const CMRUList&) = delete;

    void Init(HKEY root, const char* keyPath);
    bool Initialized() const { return m_initialized; }
    // Appends the entries stored under another key and saves under this list's own.
    void LoadFrom(HKEY root, const char* keyPath);
    void AddFile(const char* path, DWORD length);
    void MoveFileToTop(const char* path, DWORD length) { AddFile(path, length); }
    void RemoveFile(unsigned index, bool save);
    void ClearMRUList(bool save);
    unsigned NumMRUFiles() const { return m_entries.GetCount(); }
    const char* GetFileWithPath(unsigned index) const;
    const char* GetFileNameOnly(unsigned index) const;
    // A copy with its exists flag recomputed; all zero out of range.
    _MRUData GetMRUItem(unsigned index) const;
    bool Contains(const char* path) const;
    int IndexOf(const char* path) const;

private:
    void SaveList();
    void LoadEntries(HKEY root, const char* keyPath);

    CDynArray<_MRUData> m_entries{8};
    HKEY m_root = nullptr;
    char* m_keyPath = nullptr;
    char m_pathFormat[128] = {};
    char m_lengthFormat[128] = {};
    char m_timeFormat[128] = {};
    bool m_initialized = false;
};
