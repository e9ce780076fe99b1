#include "wmf/CVectorBuffer.h"

#include <algorithm>
#include <cstdlib>

CVectorBuffer::~CVectorBuffer()
{
    for (unsigned i = 0; i < m_recordCount; ++i)
        delete m_records[i];
    ClearObjectCaches();
    std::free(m_records);
}

bool CVectorBuffer::AddRecord(CWmfRecord* record)
{
    if (!record)
        return false;
    if (m_recordCount == m_recordCapacity)
    {
        const unsigned capacity = m_recordCapacity < m_growBy ? m_growBy : m_recordCapacity * 2;
        auto* grown = static_cast<CWmfRecord**>(std::realloc(m_records, capacity * sizeof(CWmfRecord*)));
        if (!grown)
        {
            delete record;
            return false;
        }
        m_records = grown;
        m_recordCapacity = capacity;
    }
    m_records[m_recordCount++] = record;
    return true;
}

void CVectorBuffer::AddToBounds(int x, int y)
{
    x -= windowOrgX;
    y -= windowOrgY;
    if (!boundsValid)
    {
        minX = maxX = x;
        minY = maxY = y;
        boundsValid = true;
        return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

void CVectorBuffer::TransformPoint(int& x, int& y, bool isSize) const
{
    if (isSize)
    {
        x = static_cast<int>(x * fitScale);
        y = static_cast<int>(y * fitScale);
        return;
    }
    x = static_cast<int>((x - contentOrgX - windowOrgX) * fitScale) + windowOrgX;
    y = static_cast<int>((y - contentOrgY - windowOrgY) * fitScale) + windowOrgY;
}

HGDIOBJ CVectorBuffer::FindCachedBrush(HGDIOBJ handle, const ::LOGBRUSH* log) const
{
    for (const BrushEntry& e : m_brushes)
    {
        if (!e.handle)
            break;
        if (e.handle == handle)
            return e.handle;
        if (log && e.log.lbStyle == log->lbStyle && e.log.lbHatch == log->lbHatch && e.log.lbColor == log->lbColor)
            return e.handle;
    }
    return nullptr;
}

HGDIOBJ CVectorBuffer::FindCachedPen(HGDIOBJ handle, const ::LOGPEN* log) const
{
    for (const PenEntry& e : m_pens)
    {
        if (!e.handle)
            break;
        if (e.handle == handle)
            return e.handle;
        if (log && e.log.lopnStyle == log->lopnStyle && e.log.lopnWidth.x == log->lopnWidth.x &&
            e.log.lopnColor == log->lopnColor)
            return e.handle;
    }
    return nullptr;
}

bool CVectorBuffer::AddCachedBrush(HGDIOBJ handle, const ::LOGBRUSH* log)
{
    for (BrushEntry& e : m_brushes)
        if (!e.handle)
        {
            e.handle = handle;
            if (log)
                e.log = *log;
            ++m_brushCount;
            return true;
        }
    return false;
}

bool CVectorBuffer::AddCachedPen(HGDIOBJ handle, const ::LOGPEN* log)
{
    for (PenEntry& e : m_pens)
        if (!e.handle)
        {
            e.handle = handle;
            if (log)
                e.log = *log;
            ++m_penCount;
            return true;
        }
    return false;
}

bool CVectorBuffer::IsCached(HGDIOBJ handle) const
{
    if (!handle)
        return false;
    for (const PenEntry& e : m_pens)
        if (e.handle == handle)
            return true;
    for (const BrushEntry& e : m_brushes)
        if (e.handle == handle)
            return true;
    return false;
}

void CVectorBuffer::ClearObjectCaches()
{
    for (PenEntry& e : m_pens)
    {
        if (e.handle)
            ::DeleteObject(e.handle);
        e = PenEntry{};
    }
    for (BrushEntry& e : m_brushes)
    {
        if (e.handle)
            ::DeleteObject(e.handle);
        e = BrushEntry{};
    }
    m_penCount = 0;
    m_brushCount = 0;
}

namespace
{
template <class Change>
void ForEachColour(CVectorBuffer& buffer, Change change)
{
    for (unsigned i = 0; i < buffer.RecordCount(); ++i)
    {
        CWmfRecord* record = buffer.Record(i);
        for (unsigned k = 0; k < record->NumColors(); ++k)
            record->SetColor(k, change(record->GetColor(k)) & 0xFFFFFF);
    }
}
}

void CVectorBuffer::Invert()
{
    ForEachColour(*this, [](COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); });
}

void CVectorBuffer::MakeGrayScale()
{
    // The usual luma of red, green and blue, as the image's own grey conversion uses.
    ForEachColour(*this, [](COLORREF c) {
        const BYTE g = static_cast<BYTE>(
            static_cast<int>(0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c)));
        return RGB(g, g, g);
    });
}

void CVectorBuffer::ChangeBrightness(int red, int green, int blue)
{
    auto clamp = [](int v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); };
    ForEachColour(*this, [&](COLORREF c) {
        return RGB(clamp(GetRValue(c) + red), clamp(GetGValue(c) + green), clamp(GetBValue(c) + blue));
    });
}
