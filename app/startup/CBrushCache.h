// Brushes and pens made once per distinct description and shared by all
// drawing code; deleted when the cache goes (at process end).
#pragma once

#include "platform/win32/wingdi.h"

#include <vector>

class CBrushCache
{
public:
    CBrushCache() = default;
    ~CBrushCache();
    CBrushCache(const CBrushCache&) = delete;
    CBrushCache& operator=(const CBrushCache&) = delete;

    // The cached brush of that description, made on first use; null when it
    // cannot be made (nothing is cached then). The caller never deletes it.
    HBRUSH GetBrush(const LOGBRUSH& brush);
    HBRUSH GetSolidBrush(COLORREF colour);
    int Count() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry
    {
        HBRUSH handle;
        LOGBRUSH key;
    };
    std::vector<Entry> m_entries;
};

class CPenCache
{
public:
    CPenCache() = default;
    ~CPenCache();
    CPenCache(const CPenCache&) = delete;
    CPenCache& operator=(const CPenCache&) = delete;

    HPEN GetPen(const LOGPEN& pen);
    int Count() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry
    {
        HPEN handle;
        LOGPEN key;
    };
    std::vector<Entry> m_entries;
};

// The program's caches.
CBrushCache& GetBrushCache();
CPenCache& GetPenCache();
