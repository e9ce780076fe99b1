// Brushes and pens made once per distinct description and shared by all
// drawing code; deleted when the cache goes (at process end).
#pragma once

#include "platform/win32/wingdi.h"

#include <vector>

// One GDI object per distinct description, in the order of creation.
template <class Handle, class Description>
class GdiObjectCache
{
public:
    using Create = Handle (*)(const Description*);
    using Same = bool (*)(const Description&, const Description&);

    GdiObjectCache(Create create, Same same) : m_create(create), m_same(same) {}
    ~GdiObjectCache()
    {
        for (const Entry& entry : m_entries)
            DeleteObject(entry.handle);
    }
    GdiObjectCache(const GdiObjectCache&) = delete;
    GdiObjectCache& operator=(const GdiObjectCache&) = delete;

    // The cached object, made on first use; null when it cannot be made
    // (nothing is cached then). The caller never deletes it.
    Handle Get(const Description& description)
    {
        for (const Entry& entry : m_entries)
            if (entry.handle != nullptr && m_same(entry.key, description))
                return entry.handle;
        Handle handle = m_create(&description);
        if (handle == nullptr)
            return nullptr;
        m_entries.push_back({handle, description});
        return handle;
    }
    int Count() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry
    {
        Handle handle;
        Description key;
    };
    Create m_create;
    Same m_same;
    std::vector<Entry> m_entries;
};

class CBrushCache : public GdiObjectCache<HBRUSH, LOGBRUSH>
{
public:
    CBrushCache();
    HBRUSH GetBrush(const LOGBRUSH& brush) { return Get(brush); }
    HBRUSH GetSolidBrush(COLORREF colour);
};

class CPenCache : public GdiObjectCache<HPEN, LOGPEN>
{
public:
    CPenCache();
    HPEN GetPen(const LOGPEN& pen) { return Get(pen); }
};

// The program's caches.
CBrushCache& GetBrushCache();
CPenCache& GetPenCache();
