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

CBrushCache::CBrushCache() : GdiObjectCache(CreateBrushIndirect, SameBrush) {}

HBRUSH CBrushCache::GetSolidBrush(COLORREF colour)
{
    LOGBRUSH brush{};
    brush.lbStyle = BS_SOLID;
    brush.lbColor = colour;
    brush.lbHatch = 0;
    return GetBrush(brush);
}

CPenCache::CPenCache() : GdiObjectCache(CreatePenIndirect, SamePen) {}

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
