#include "CBrushCache.h"

namespace
{
bool SameBrush(const LOGBRUSH& a, const LOGBRUSH& b)
{
    return a.lbStyle == b.lbStyle && a.lbColor == b.lbColor && a.lbHatch == b.lbHatch;
}

bool SamePen(const LOGPEN& a, const LOGPEN& b)
{
    return a.lopnStyle == b.lopnStyle && a.lopnWidth.x == b.lopnWidth.x && a.lopnWidth.y == b.lopnWidth.y &&
           a.lopnColor == b.lopnColor;
}
}

CBrushCache::~CBrushCache()
{
    for (const Entry& entry : m_entries)
        DeleteObject(entry.handle);
}

HBRUSH CBrushCache::GetBrush(const LOGBRUSH& brush)
{
    for (const Entry& entry : m_entries)
        if (entry.handle != nullptr && SameBrush(entry.key, brush))
            return entry.handle;
    HBRUSH handle = CreateBrushIndirect(&brush);
    if (handle == nullptr)
        return nullptr;
    m_entries.push_back({handle, brush});
    return handle;
}

HBRUSH CBrushCache::GetSolidBrush(COLORREF colour)
{
    LOGBRUSH brush{};
    brush.lbStyle = BS_SOLID;
    brush.lbColor = colour;
    brush.lbHatch = 0;
    return GetBrush(brush);
}

CPenCache::~CPenCache()
{
    for (const Entry& entry : m_entries)
        DeleteObject(entry.handle);
}

HPEN CPenCache::GetPen(const LOGPEN& pen)
{
    for (const Entry& entry : m_entries)
        if (entry.handle != nullptr && SamePen(entry.key, pen))
            return entry.handle;
    HPEN handle = CreatePenIndirect(&pen);
    if (handle == nullptr)
        return nullptr;
    m_entries.push_back({handle, pen});
    return handle;
}

CBrushCache& GetBrushCache()
{
    static CBrushCache cache;
    return cache;
}

CPenCache& GetPenCache()
{
    static CPenCache cache;
    return cache;
}
