#include "utilities/CMRUList.h"

#include "utilities/FileSystemHelpers.h"
#include "utilities/MbString.h"

#include "FileAccess.h"

#include "fileutil/CFileObj.h"
#include "fileutil/Log.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace
{
ULONGLONG ToValue(const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

FILETIME Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return ut::detail::ToFileTime(ut::detail::FileTimeFromUnix(now.tv_sec, now.tv_nsec));
}

// The file's last-access time, or 0 when it cannot be opened for reading.
ULONGLONG LastAccessTime(const char* path)
{
    FILE* f = ut::detail::OpenFile(path, "rb");
    if (!f)
        return 0;
    struct stat st{};
    const bool ok = ::fstat(fileno(f), &st) == 0;
    std::fclose(f);
    return ok ? ut::detail::FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec) : 0;
}

void FormatName(char* out, const char* format, unsigned number)
{
    std::snprintf(out, 128, format, number);
}
}

CMRUList::CMRUList() : CMRUList("mru") {}

CMRUList::CMRUList(const char* prefix)
{
    if (!prefix)
        prefix = "mru";
    // Each format keeps a "%u" for the entry number, so the prefix is cut to fit.
    std::snprintf(m_pathFormat, sizeof(m_pathFormat), "%.100s.%%u", prefix);
    std::snprintf(m_lengthFormat, sizeof(m_lengthFormat), "%.100s-last-length.%%u", prefix);
    std::snprintf(m_timeFormat, sizeof(m_timeFormat), "%.100s-last-time.%%u", prefix);
}

CMRUList::~CMRUList() { std::free(m_keyPath); }

void CMRUList::LoadEntries(HKEY root, const char* keyPath)
{
    char name[128];
    char text[512];
    for (unsigned n = 1;; ++n)
    {
        FormatName(name, m_pathFormat, n);
        if (!GetRegistryString(root, keyPath, name, text, sizeof(text)) || text[0] == 0)
            break;
        if (!DoesFileExist(text) || std::strlen(text) >= sizeof(_MRUData::path))
            continue;
        _MRUData entry{};
        std::strcpy(entry.path, text);

        FormatName(name, m_lengthFormat, n);
        GetRegistryString(root, keyPath, name, text, sizeof(text));
        entry.lastLength = text[0] ? static_cast<DWORD>(std::strtoul(text, nullptr, 10)) : 0;

        FormatName(name, m_timeFormat, n);
        GetRegistryString(root, keyPath, name, text, sizeof(text));
        const ULONGLONG time = text[0] ? std::strtoull(text, nullptr, 10) : LastAccessTime(entry.path);
        entry.lastTime = ut::detail::ToFileTime(time);
        entry.exists = DoesFileExist(entry.path) != 0;
        m_entries.Add(entry);
    }
}

void CMRUList::Init(HKEY root, const char* keyPath)
{
    Log("CMRUList::Init - enter");
    m_root = root;
    std::free(m_keyPath);
    m_keyPath = keyPath ? strdup(keyPath) : nullptr;
    m_entries.Reset();
    if (m_root && m_keyPath)
        LoadEntries(m_root, m_keyPath);
    m_initialized = true;
    Log("CMRUList::Init - exit");
}

void CMRUList::LoadFrom(HKEY root, const char* keyPath)
{
    if (root && keyPath)
        LoadEntries(root, keyPath);
    SaveList();
}

void CMRUList::AddFile(const char* path, DWORD length)
{
    if (!path || !DoesFileExist(path) || std::strlen(path) >= sizeof(_MRUData::path))
        return;
    _MRUData entry{};
    std::strcpy(entry.path, path);
    entry.exists = DoesFileExist(path) != 0;
    entry.lastTime = Now();
    entry.lastLength = length;
    if (!m_entries.InsertAt(entry, 0))
        return;
    for (unsigned i = m_entries.GetCount(); i-- > 1;)
        if (MbsICmp(m_entries[i].path, path) == 0)
            m_entries.RemoveAt(i);
    SaveList();
}

void CMRUList::RemoveFile(unsigned index, bool save)
{
    if (index >= m_entries.GetCount())
        return;
    m_entries.RemoveAt(index);
    if (save)
        SaveList();
}

void CMRUList::ClearMRUList(bool save)
{
    m_entries.Reset();
    // A stored list ends at its first empty path value, so blanking 1 to 5 empties it.
    if (save)
        SaveList();
}

void CMRUList::SaveList()
{
    Log("CMRUList::void CMRUList::SaveList() - enter");
    if (m_root && m_keyPath)
    {
        char name[128];
        char text[32];
        unsigned written = 0;
        for (unsigned i = 0; i < m_entries.GetCount(); ++i)
        {
            const _MRUData& entry = m_entries[i];
            if (!entry.path[0] || !DoesFileExist(entry.path))
                continue;
            ++written;
            FormatName(name, m_pathFormat, written);
            WriteRegistryString(m_root, m_keyPath, name, entry.path);
            FormatName(name, m_lengthFormat, written);
            std::snprintf(text, sizeof(text), "%d", static_cast<int>(entry.lastLength));
            WriteRegistryString(m_root, m_keyPath, name, text);
            FormatName(name, m_timeFormat, written);
            std::snprintf(text, sizeof(text), "%" PRIu64, ToValue(entry.lastTime));
            WriteRegistryString(m_root, m_keyPath, name, text);
        }
        for (unsigned k = written + 1; k <= m_entries.GetCount() + 5; ++k)
        {
            FormatName(name, m_pathFormat, k);
            WriteRegistryString(m_root, m_keyPath, name, "");
        }
    }
    Log("CMRUList::void CMRUList::SaveList() - exit");
}

const char* CMRUList::GetFileWithPath(unsigned index) const
{
    return index < m_entries.GetCount() ? m_entries[index].path : nullptr;
}

const char* CMRUList::GetFileNameOnly(unsigned index) const
{
    if (index >= m_entries.GetCount() || !m_entries[index].path[0])
        return nullptr;
    const char* path = m_entries[index].path;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

_MRUData CMRUList::GetMRUItem(unsigned index) const
{
    if (index >= m_entries.GetCount())
        return _MRUData{};
    _MRUData copy = m_entries[index];
    copy.exists = DoesFileExist(copy.path) != 0;
    return copy;
}

int CMRUList::IndexOf(const char* path) const
{
    if (!path)
        return -1;
    for (unsigned i = 0; i < m_entries.GetCount(); ++i)
        if (MbsICmp(m_entries[i].path, path) == 0)
            return static_cast<int>(i);
    return -1;
}

bool CMRUList::Contains(const char* path) const { return IndexOf(path) >= 0; }
