// The stored metafile records: their values and what they do when played.
// Parameters are 16-bit words in the reverse order of the drawing call's
// arguments; "word k" counts from 1 at the first parameter.
#include "wmf/WmfRecords.h"

#include "imagetools/CColorTable.h"
#include "platform/win32/dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>


namespace
{
class Params
{
public:
    Params(const uint8_t* p, uint32_t size) : m_p(p), m_size(size) {}
    bool Has(uint32_t words) const { return m_p && m_size >= words; }
    uint16_t U(int k) const { return static_cast<uint16_t>(m_p[2 * (k - 1)] | (m_p[2 * (k - 1) + 1] << 8)); }
    int16_t S(int k) const { return static_cast<int16_t>(U(k)); }
    uint32_t D(int k) const { return static_cast<uint32_t>(U(k)) | (static_cast<uint32_t>(U(k + 1)) << 16); }
    const uint8_t* At(int k) const { return m_p + 2 * (k - 1); }
    uint32_t Size() const { return m_size; }
    // Parameter words the record holds.
    uint32_t Words() const { return m_size >= 3 ? m_size - 3 : 0; }

private:
    const uint8_t* m_p;
    uint32_t m_size;
};

void AddColour(CColorTable* colors, COLORREF colour)
{
    if (!colors)
        return;
    colour &= 0xFFFFFF;
    colors->AddColorToHashIndex(colour, CColorTable::BucketOf(colour));
}

POINT Transform(const CVectorBuffer* buffer, int x, int y)
{
    buffer->TransformPoint(x, y, false);
    return POINT{x, y};
}

int TransformSize(const CVectorBuffer* buffer, int v)
{
    int other = 0;
    buffer->TransformPoint(v, other, true);
    return v;
}

// The first empty slot of the play pass's object table, or -1.
int FreeSlot(HGDIOBJ* objects, uint16_t count)
{
    if (!objects)
        return -1;
    for (int i = 0; i < count; ++i)
        if (!objects[i])
            return i;
    return -1;
}

// Records with nothing or a few plain values.
class CWmfSaveDC : public CWmfRecord
{
public:
    bool Parse(const uint8_t*, uint32_t size, CVectorBuffer*, CColorTable*) override { return size >= 3; }
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ*, uint16_t) override
    {
        if (dc)
            SaveDC(dc);
    }
};

class CWmfRealizePalette : public CWmfRecord
{
public:
    bool Parse(const uint8_t*, uint32_t size, CVectorBuffer*, CColorTable*) override { return size >= 3; }
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ*, uint16_t) override
    {
        if (dc)
            RealizePalette(dc);
    }
};

class CWmfCreatePalette : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(5))
            return false;
        m_version = p.U(1);
        const uint32_t count = std::min<uint32_t>(p.U(2), (size - 5) / 2);
        m_entries.resize(count);
        if (count)
            std::memcpy(m_entries.data(), p.At(3), count * sizeof(PALETTEENTRY));
        return true;
    }
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ* objects, uint16_t count) override
    {
        if (!dc || m_entries.empty())
            return;
        const int slot = FreeSlot(objects, count);
        if (slot < 0)
            return;
        std::vector<unsigned char> block(sizeof(LOGPALETTE) + m_entries.size() * sizeof(PALETTEENTRY));
        auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
        log->palVersion = m_version;
        log->palNumEntries = static_cast<WORD>(m_entries.size());
        std::memcpy(log->palPalEntry, m_entries.data(), m_entries.size() * sizeof(PALETTEENTRY));
        objects[slot] = CreatePalette(log);
    }

private:
    uint16_t m_version = 0;
    std::vector<PALETTEENTRY> m_entries;
};

// A record whose single value is word 1.
class CWmfOneValue : public CWmfRecord
{
public:
    explicit CWmfOneValue(int value = 0) : m_value(value) {}
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(4))
            return false;
        m_value = Read(p);
        return true;
    }

protected:
    virtual int Read(const Params& p) const { return p.U(1); }
    int m_value;
};

class CWmfBkMode : public CWmfOneValue
{
public:
    CWmfBkMode() : CWmfOneValue(OPAQUE) {}
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ*, uint16_t) override
    {
        if (dc && (m_value == TRANSPARENT || m_value == OPAQUE))
            SetBkMode(dc, m_value);
    }
};

class CWmfSetMapMode : public CWmfOneValue
{
protected:
    int Read(const Params& p) const override { return p.U(1) == MM_ISOTROPIC ? MM_ANISOTROPIC : p.U(1); }

public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || m_value < MM_TEXT || m_value > MM_ANISOTROPIC)
            return;
        SetMapMode(dc, m_value);
        if (m_value != MM_ISOTROPIC && m_value != MM_ANISOTROPIC && buffer)
            buffer->windowMapping = false;
    }
};

class CWmfSetRop2 : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(4))
            return false;
        const uint16_t first = p.U(1);
        m_mode = (first >= 1 && first <= 16) || size <= 4 ? first : static_cast<int>(p.D(1));
        return true;
    }
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ*, uint16_t) override
    {
        if (dc)
            SetROP2(dc, m_mode);
    }

private:
    int m_mode = 0;
};

class CWmfSetPolyFillMode : public CWmfOneValue
{
public:
    CWmfSetPolyFillMode() : CWmfOneValue(ALTERNATE) {}
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ*, uint16_t) override
    {
        if (dc)
            SetPolyFillMode(dc, m_value);
    }
};

class CWmfSetStretchBltMode : public CWmfOneValue
{
public:
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ*, uint16_t) override
    {
        if (dc)
            SetStretchBltMode(dc, m_value);
    }
};

class CWmfSetTextCharExtra : public CWmfOneValue
{
public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (dc && buffer)
            SetTextCharacterExtra(dc, TransformSize(buffer, m_value));
    }
};

class CWmfRestoreDC : public CWmfOneValue
{
protected:
    int Read(const Params& p) const override { return p.S(1); }

public:
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ*, uint16_t) override
    {
        if (dc)
            RestoreDC(dc, m_value);
    }
};

class CWmfSetTextAlign : public CWmfOneValue
{
public:
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ*, uint16_t) override
    {
        if (dc)
            SetTextAlign(dc, static_cast<UINT>(m_value));
    }
};

// Records that name one object slot.
class CWmfObjectIndex : public CWmfOneValue
{
protected:
    HGDIOBJ Slot(HGDIOBJ* objects, uint16_t count, DWORD kind) const
    {
        if (!objects || m_value >= count)
            return nullptr;
        HGDIOBJ o = objects[m_value];
        return (o && (kind == 0 || GetObjectType(o) == kind)) ? o : nullptr;
    }
};

class CWmfInvertRgn : public CWmfObjectIndex
{
public:
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ* objects, uint16_t count) override
    {
        if (HGDIOBJ r = dc ? Slot(objects, count, OBJ_REGION) : nullptr)
            InvertRgn(dc, static_cast<HRGN>(r));
    }
};

class CWmfPaintRgn : public CWmfObjectIndex
{
public:
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ* objects, uint16_t count) override
    {
        if (HGDIOBJ r = dc ? Slot(objects, count, OBJ_REGION) : nullptr)
            PaintRgn(dc, static_cast<HRGN>(r));
    }
};

class CWmfSelectClipRgn : public CWmfObjectIndex
{
public:
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ* objects, uint16_t count) override
    {
        if (HGDIOBJ r = dc ? Slot(objects, count, OBJ_REGION) : nullptr)
            SelectClipRgn(dc, static_cast<HRGN>(r));
    }
};

class CWmfSelectObject : public CWmfObjectIndex
{
public:
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ* objects, uint16_t count) override
    {
        if (HGDIOBJ o = dc ? Slot(objects, count, 0) : nullptr)
        {
            if (GetObjectType(o) == OBJ_PAL)
                SelectPalette(dc, static_cast<HPALETTE>(o), FALSE);
            else
                SelectObject(dc, o);
        }
    }
};

class CWmfDeleteObject : public CWmfObjectIndex
{
public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ* objects, uint16_t count) override
    {
        if (!dc || !objects || m_value >= count)
            return;
        HGDIOBJ o = objects[m_value];
        if (o && !(buffer && buffer->IsCached(o)))
            DeleteObject(o);
        objects[m_value] = nullptr;
    }
};

class CWmfDibCreatePatternBrush : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(5))
            return false;
        m_usage = p.U(2);
        const size_t bytes = static_cast<size_t>(size) * 2 - 10;
        if (bytes)
            m_bitmap.assign(p.At(3), p.At(3) + bytes);
        return true;
    }
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ* objects, uint16_t count) override
    {
        if (!dc || m_bitmap.empty())
            return;
        const int slot = FreeSlot(objects, count);
        if (slot < 0)
            return;
        HBRUSH brush = pv::win32::CreateDIBPatternBrushSized(m_bitmap.data(), m_bitmap.size());
        objects[slot] = brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(BLACK_BRUSH);
    }

private:
    uint16_t m_usage = DIB_RGB_COLORS;
    std::vector<uint8_t> m_bitmap;
};

class CWmfBkColor : public CWmfColorRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable* colors) override
    {
        const Params p(params, size);
        if (!p.Has(5))
            return false;
        TakeColour(p.D(1), colors);
        return true;
    }
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ*, uint16_t) override
    {
        if (dc)
            SetBkColor(dc, m_colour);
    }
};

class CWmfSetTextColor : public CWmfBkColor
{
public:
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ*, uint16_t) override
    {
        if (dc)
            SetTextColor(dc, m_colour);
    }
};

class CWmfSetTextJustification : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(5))
            return false;
        m_count = p.U(1);
        m_extra = p.U(2);
        return true;
    }
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (dc && buffer)
            SetTextJustification(dc, TransformSize(buffer, m_extra), m_count);
    }

private:
    int m_count = 0;
    int m_extra = 0;
};

// Records of one point (y, x).
class CWmfPointRecord : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer* buffer, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(5))
            return false;
        m_y = p.S(1);
        m_x = p.S(2);
        OnParsed(buffer);
        return true;
    }

protected:
    virtual void OnParsed(CVectorBuffer*) {}
    int m_x = 0;
    int m_y = 0;
};

class CWmfSetWindowOrg : public CWmfPointRecord
{
protected:
    void OnParsed(CVectorBuffer* buffer) override
    {
        if (buffer)
        {
            buffer->windowOrgX = m_x;
            buffer->windowOrgY = m_y;
        }
    }

public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc)
            return;
        SetWindowOrgEx(dc, m_x, m_y, nullptr);
        POINT origin{0, 0};
        if (buffer && GetWindowOrgEx(dc, &origin))
        {
            buffer->windowOrgX = origin.x;
            buffer->windowOrgY = origin.y;
        }
    }
};

class CWmfSetWindowExt : public CWmfPointRecord
{
protected:
    void OnParsed(CVectorBuffer* buffer) override
    {
        if (!buffer)
            return;
        if (buffer->windowExtX == 0)
            buffer->windowExtX = m_x;
        if (buffer->windowExtY == 0)
            buffer->windowExtY = m_y;
    }

public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc)
            return;
        SetWindowExtEx(dc, m_x, m_y, nullptr);
        if (buffer)
            SetViewportExtEx(dc, buffer->targetWidth, buffer->targetHeight, nullptr);
        const int mode = GetMapMode(dc);
        if (buffer && (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC))
            buffer->windowMapping = true;
    }
};

class CWmfOffsetWindowOrg : public CWmfPointRecord
{
public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc)
            return;
        OffsetWindowOrgEx(dc, m_x, m_y, nullptr);
        POINT origin{0, 0};
        if (buffer && GetWindowOrgEx(dc, &origin))
        {
            buffer->windowOrgX = origin.x;
            buffer->windowOrgY = origin.y;
        }
    }
};

class CWmfLineTo : public CWmfPointRecord
{
protected:
    void OnParsed(CVectorBuffer* buffer) override
    {
        if (buffer)
            buffer->AddToBounds(m_x, m_y);
    }

public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || !buffer)
            return;
        const POINT pt = Transform(buffer, m_x, m_y);
        LineTo(dc, pt.x, pt.y);
    }
};

class CWmfMoveTo : public CWmfLineTo
{
public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || !buffer)
            return;
        const POINT pt = Transform(buffer, m_x, m_y);
        MoveToEx(dc, pt.x, pt.y, nullptr);
    }
};

class CWmfOffsetClipRgn : public CWmfPointRecord
{
public:
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ*, uint16_t) override
    {
        if (dc)
            OffsetClipRgn(dc, m_x, m_y);
    }
};

class CWmfFillRgn : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(5))
            return false;
        m_brush = p.U(1);
        m_region = p.U(2);
        return true;
    }
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ* objects, uint16_t count) override
    {
        if (!dc || !objects || m_brush >= count || m_region >= count)
            return;
        HGDIOBJ b = objects[m_brush], r = objects[m_region];
        if (b && r && GetObjectType(b) == OBJ_BRUSH && GetObjectType(r) == OBJ_REGION)
            FillRgn(dc, static_cast<HRGN>(r), static_cast<HBRUSH>(b));
    }

private:
    int m_brush = 0;
    int m_region = 0;
};

class CWmfSelectPalette : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(4))
            return false;
        if (size >= 5)
        {
            m_force = p.U(1) != 0;
            m_index = p.U(2);
        }
        else
            m_index = p.U(1);
        return true;
    }
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ* objects, uint16_t count) override
    {
        if (!dc || !objects || m_index >= count || !objects[m_index])
            return;
        SelectPalette(dc, static_cast<HPALETTE>(objects[m_index]), m_force);
    }

private:
    bool m_force = false;
    int m_index = 0;
};

class CWmfCreatePenIndirect : public CWmfColorRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable* colors) override
    {
        const Params p(params, size);
        if (!p.Has(8))
            return false;
        m_pen.lopnStyle = p.U(1);
        m_pen.lopnWidth = {static_cast<LONG>(p.U(2)), 0};
        TakeColour(p.D(4), colors);
        return true;
    }
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ* objects, uint16_t count) override
    {
        if (!dc || !buffer)
            return;
        const int slot = FreeSlot(objects, count);
        HGDIOBJ pen = buffer->FindCachedPen(nullptr, &m_pen);
        if (pen)
        {
            if (slot >= 0)
                objects[slot] = pen;
            return;
        }
        pen = CreatePenIndirect(&m_pen);
        if (!pen)
            return;
        if (slot < 0)
        {
            DeleteObject(pen);
            return;
        }
        objects[slot] = pen;
        buffer->AddCachedPen(pen, &m_pen);
    }

protected:
    COLORREF Current() const override { return m_pen.lopnColor; }
    void SetCurrent(COLORREF colour) override { m_pen.lopnColor = colour; }

private:
    LOGPEN m_pen{PS_SOLID, {0, 0}, 0};
};

class CWmfCreateBrushIndirect : public CWmfColorRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable* colors) override
    {
        const Params p(params, size);
        if (!p.Has(7))
            return false;
        m_brush.lbStyle = p.U(1);
        TakeColour(p.D(2), colors);
        m_brush.lbHatch = p.U(4);
        return true;
    }
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ* objects, uint16_t count) override
    {
        if (!dc || !buffer)
            return;
        const int slot = FreeSlot(objects, count);
        HGDIOBJ brush = buffer->FindCachedBrush(nullptr, &m_brush);
        if (brush)
        {
            if (slot >= 0)
                objects[slot] = brush;
            return;
        }
        brush = CreateBrushIndirect(&m_brush);
        if (!brush)
            return;
        if (slot < 0)
        {
            DeleteObject(brush);
            return;
        }
        objects[slot] = brush;
        buffer->AddCachedBrush(brush, &m_brush);
    }

protected:
    COLORREF Current() const override { return m_brush.lbColor; }
    void SetCurrent(COLORREF colour) override { m_brush.lbColor = colour; }

private:
    LOGBRUSH m_brush{BS_SOLID, 0, 0};
};

class CWmfCreateFontIndirect : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable*) override
    {
        const Params p(params, size);
        std::memset(&m_font, 0, sizeof m_font);
        if (!p.Has(12))
            return false;
        m_font.lfHeight = p.S(1);
        m_font.lfWidth = p.S(2);
        m_font.lfEscapement = p.S(3);
        m_font.lfOrientation = p.S(4);
        m_font.lfWeight = p.S(5);
        m_font.lfItalic = static_cast<BYTE>(p.U(6) & 0xFF);
        m_font.lfUnderline = static_cast<BYTE>(p.U(6) >> 8);
        m_font.lfStrikeOut = static_cast<BYTE>(p.U(7) & 0xFF);
        m_font.lfCharSet = static_cast<BYTE>(p.U(7) >> 8);
        m_font.lfOutPrecision = static_cast<BYTE>(p.U(8) & 0xFF);
        m_font.lfClipPrecision = static_cast<BYTE>(p.U(8) >> 8);
        m_font.lfQuality = static_cast<BYTE>(p.U(9) & 0xFF);
        m_font.lfPitchAndFamily = static_cast<BYTE>(p.U(9) >> 8);
        const size_t available = (static_cast<size_t>(size) - 12) * 2;
        const size_t n = std::min<size_t>(available, 31);
        const char* face = reinterpret_cast<const char*>(p.At(10));
        size_t len = 0;
        while (len < n && face[len])
            ++len;
        std::memcpy(m_font.lfFaceName, face, len);
        m_font.lfFaceName[len] = 0;
        return true;
    }
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ* objects, uint16_t count) override
    {
        if (!dc || !buffer)
            return;
        const int slot = FreeSlot(objects, count);
        if (slot < 0)
            return;
        LOGFONTA font = m_font;
        if (buffer->naturalHeight > 0 && !buffer->windowMapping)
            font.lfHeight = static_cast<LONG>(font.lfHeight * (std::abs(static_cast<double>(buffer->targetHeight)) /
                                                               std::abs(static_cast<double>(buffer->naturalHeight))));
        objects[slot] = CreateFontIndirectA(&font);
    }

private:
    LOGFONTA m_font{};
};

// Records of a rectangle (bottom, right, top, left), drawn with both corners as points.
class CWmfBoxRecord : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer* buffer, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(7))
            return false;
        m_bottom = p.S(1);
        m_right = p.S(2);
        m_top = p.S(3);
        m_left = p.S(4);
        if (buffer && Bounds())
        {
            buffer->AddToBounds(m_left, m_top);
            buffer->AddToBounds(m_right, m_bottom);
        }
        return true;
    }

protected:
    virtual bool Bounds() const { return true; }
    void Corners(const CVectorBuffer* buffer, POINT& a, POINT& b) const
    {
        a = Transform(buffer, m_left, m_top);
        b = Transform(buffer, m_right, m_bottom);
    }
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};

class CWmfScaleWindowExt : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(7))
            return false;
        m_yDenom = p.S(1);
        m_yNum = p.S(2);
        m_xDenom = p.S(3);
        m_xNum = p.S(4);
        return true;
    }
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ*, uint16_t) override
    {
        if (dc)
            ScaleWindowExtEx(dc, m_xNum, m_xDenom, m_yNum, m_yDenom, nullptr);
    }

private:
    int m_xNum = 0, m_xDenom = 0, m_yNum = 0, m_yDenom = 0;
};

class CWmfExcludeClipRect : public CWmfBoxRecord
{
protected:
    bool Bounds() const override { return false; }

public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || !buffer)
            return;
        POINT a, b;
        Corners(buffer, a, b);
        ExcludeClipRect(dc, a.x, a.y, b.x, b.y);
    }
};

class CWmfIntersectClipRect : public CWmfBoxRecord
{
protected:
    bool Bounds() const override { return false; }

public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || !buffer)
            return;
        POINT a, b;
        Corners(buffer, a, b);
        IntersectClipRect(dc, a.x, a.y, b.x, b.y);
    }
};

class CWmfEllipse : public CWmfBoxRecord
{
public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || !buffer)
            return;
        POINT a, b;
        Corners(buffer, a, b);
        Ellipse(dc, a.x, a.y, b.x, b.y);
    }
};

class CWmfRectangle : public CWmfBoxRecord
{
public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || !buffer)
            return;
        POINT a, b;
        Corners(buffer, a, b);
        Rectangle(dc, a.x, a.y, b.x, b.y);
    }
};

// Colour, then y and x.
class CWmfFloodFill : public CWmfColorRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable* colors) override
    {
        const Params p(params, size);
        if (!p.Has(7))
            return false;
        TakeColour(p.D(1), colors);
        m_y = p.S(3);
        m_x = p.S(4);
        return true;
    }
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || !buffer)
            return;
        const POINT pt = Transform(buffer, m_x, m_y);
        FloodFill(dc, pt.x, pt.y, m_colour);
    }

protected:
    int m_x = 0, m_y = 0;
};

class CWmfSetPixel : public CWmfFloodFill
{
public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || !buffer)
            return;
        const POINT pt = Transform(buffer, m_x, m_y);
        SetPixel(dc, pt.x, pt.y, m_colour);
    }
};

class CWmfExtFloodFill : public CWmfColorRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable* colors) override
    {
        const Params p(params, size);
        if (!p.Has(8))
            return false;
        m_type = p.U(1);
        TakeColour(p.D(2), colors);
        m_y = p.S(4);
        m_x = p.S(5);
        return true;
    }
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || !buffer)
            return;
        const POINT pt = Transform(buffer, m_x, m_y);
        ExtFloodFill(dc, pt.x, pt.y, m_colour, m_type);
    }

private:
    UINT m_type = FLOODFILLBORDER;
    int m_x = 0, m_y = 0;
};

class CWmfFrameRgn : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(7))
            return false;
        m_height = p.S(1);
        m_width = p.S(2);
        m_brush = p.U(3);
        m_region = p.U(4);
        return true;
    }
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ* objects, uint16_t count) override
    {
        if (!dc || !objects || m_brush >= count || m_region >= count)
            return;
        HGDIOBJ b = objects[m_brush], r = objects[m_region];
        if (b && r && GetObjectType(b) == OBJ_BRUSH && GetObjectType(r) == OBJ_REGION)
            FrameRgn(dc, static_cast<HRGN>(r), static_cast<HBRUSH>(b), m_width, m_height);
    }

private:
    int m_height = 0, m_width = 0, m_brush = 0, m_region = 0;
};

class CWmfTextOut : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(6))
            return false;
        const size_t length = p.U(1);
        const size_t padded = (length + 1) & ~static_cast<size_t>(1);
        // The text, then y and x: all must lie inside the record.
        if (1 + padded / 2 + 2 > p.Words())
            return false;
        m_text.assign(reinterpret_cast<const char*>(p.At(2)), length);
        const int after = static_cast<int>(2 + padded / 2);
        m_y = p.S(after);
        m_x = p.S(after + 1);
        return true;
    }
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || !buffer || m_text.empty())
            return;
        const POINT pt = Transform(buffer, m_x, m_y);
        TextOutA(dc, pt.x, pt.y, m_text.data(), static_cast<int>(m_text.size()));
    }

private:
    std::string m_text;
    int m_x = 0, m_y = 0;
};

class CWmfPolyPolygon : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer* buffer, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(4))
            return false;
        const int n = p.S(1);
        if (n <= 0 || static_cast<uint32_t>(n) + 4 > size)
            return false;
        std::vector<INT> counts;
        long long total = 0;
        for (int i = 0; i < n; ++i)
        {
            const int c = p.S(2 + i);
            if (c < 0)
                return false;
            counts.push_back(c);
            total += c;
        }
        if (total < 2 || 1 + static_cast<long long>(n) + 2 * total > p.Words())
            return false;
        m_counts = counts;
        m_points.clear();
        for (long long i = 0; i < total; ++i)
        {
            const int at = static_cast<int>(2 + n + 2 * i);
            m_points.push_back(POINT{p.S(at), p.S(at + 1)});
            if (buffer)
                buffer->AddToBounds(m_points.back().x, m_points.back().y);
        }
        return true;
    }
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || !buffer || m_counts.empty())
            return;
        std::vector<POINT> pts;
        for (const POINT& q : m_points)
            pts.push_back(Transform(buffer, q.x, q.y));
        PolyPolygon(dc, pts.data(), m_counts.data(), static_cast<int>(m_counts.size()));
    }

private:
    std::vector<INT> m_counts;
    std::vector<POINT> m_points;
};

class CWmfRoundRect : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer* buffer, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(9))
            return false;
        m_cornerHeight = p.S(1);
        m_cornerWidth = p.S(2);
        m_bottom = p.S(3);
        m_right = p.S(4);
        m_top = p.S(5);
        m_left = p.S(6);
        if (buffer)
        {
            buffer->AddToBounds(m_left, m_top);
            buffer->AddToBounds(m_right, m_bottom);
        }
        return true;
    }
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || !buffer)
            return;
        const POINT a = Transform(buffer, m_left, m_top), b = Transform(buffer, m_right, m_bottom);
        int w = m_cornerWidth, h = m_cornerHeight;
        buffer->TransformPoint(w, h, true);
        RoundRect(dc, a.x, a.y, b.x, b.y, w, h);
    }

private:
    int m_cornerHeight = 0, m_cornerWidth = 0, m_bottom = 0, m_right = 0, m_top = 0, m_left = 0;
};

class CWmfPatBlt : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer* buffer, CColorTable* colors) override
    {
        const Params p(params, size);
        if (!p.Has(9))
            return false;
        m_rop = p.D(1);
        m_height = p.S(3);
        m_width = p.S(4);
        m_y = p.S(5);
        m_x = p.S(6);
        if (buffer)
        {
            buffer->AddToBounds(m_x + m_width, m_y + m_height);
            buffer->AddToBounds(m_x, m_y);
        }
        if (colors && m_rop == BLACKNESS)
            colors->AddColorToHashIndex(0x000000, 0);
        if (colors && m_rop == WHITENESS)
            colors->AddColorToHashIndex(0xFFFFFF, 63);
        return true;
    }
    void Play(HDC dc, CVectorBuffer*, HGDIOBJ*, uint16_t) override
    {
        if (dc && (m_rop == PATCOPY || m_rop == PATINVERT || m_rop == DSTINVERT || m_rop == BLACKNESS ||
                   m_rop == WHITENESS))
            PatBlt(dc, m_x, m_y, m_width, m_height, m_rop);
    }

private:
    DWORD m_rop = 0;
    int m_height = 0, m_width = 0, m_y = 0, m_x = 0;
};

// The region object's bounding rectangle gives the corners of a rectangular region.
class CWmfCreateRegion : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer*, CColorTable*) override
    {
        const Params p(params, size);
        // nextInChain, type, count (2 words), size, scan count, max scan, then the bounds.
        if (!p.Has(3 + 11))
            return false;
        m_left = p.S(8);
        m_top = p.S(9);
        m_right = p.S(10);
        m_bottom = p.S(11);
        return true;
    }
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ* objects, uint16_t count) override
    {
        if (!dc || !buffer)
            return;
        const int slot = FreeSlot(objects, count);
        if (slot < 0)
            return;
        const POINT a = Transform(buffer, m_left, m_top), b = Transform(buffer, m_right, m_bottom);
        objects[slot] = CreateRectRgn(a.x, a.y, b.x, b.y);
    }

private:
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};

enum class WmfArcKind
{
    Arc,
    Pie,
    Chord
};

template <WmfArcKind K>
class CWmfArcRecord : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer* buffer, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(11))
            return false;
        m_endY = p.S(1);
        m_endX = p.S(2);
        m_startY = p.S(3);
        m_startX = p.S(4);
        m_bottom = p.S(5);
        m_right = p.S(6);
        m_top = p.S(7);
        m_left = p.S(8);
        if (buffer)
        {
            buffer->AddToBounds(m_left, m_top);
            buffer->AddToBounds(m_right, m_bottom);
            buffer->AddToBounds(m_startX, m_startY);
            buffer->AddToBounds(m_endX, m_endY);
        }
        return true;
    }
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || !buffer)
            return;
        const POINT a = Transform(buffer, m_left, m_top), b = Transform(buffer, m_right, m_bottom);
        const POINT s = Transform(buffer, m_startX, m_startY), e = Transform(buffer, m_endX, m_endY);
        if (K == WmfArcKind::Arc)
            Arc(dc, a.x, a.y, b.x, b.y, s.x, s.y, e.x, e.y);
        else if (K == WmfArcKind::Pie)
            Pie(dc, a.x, a.y, b.x, b.y, s.x, s.y, e.x, e.y);
        else
            Chord(dc, a.x, a.y, b.x, b.y, s.x, s.y, e.x, e.y);
    }

private:
    int m_endY = 0, m_endX = 0, m_startY = 0, m_startX = 0, m_bottom = 0, m_right = 0, m_top = 0, m_left = 0;
};

class CWmfArc : public CWmfArcRecord<WmfArcKind::Arc>
{
};
class CWmfPie : public CWmfArcRecord<WmfArcKind::Pie>
{
};
class CWmfChord : public CWmfArcRecord<WmfArcKind::Chord>
{
};

class CWmfExtTextOut : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t size, CVectorBuffer* buffer, CColorTable*) override
    {
        const Params p(params, size);
        if (!p.Has(7))
            return false;
        m_y = p.S(1);
        m_x = p.S(2);
        if (buffer)
            buffer->AddToBounds(m_x, m_y);
        const uint32_t length = p.U(3);
        m_options = p.U(4);
        uint32_t word = 5;
        m_hasRect = (m_options & (ETO_CLIPPED | ETO_OPAQUE)) != 0;
        if (m_hasRect)
        {
            if (word + 3 > p.Words())
                return false;
            m_rect = {p.S(static_cast<int>(word)), p.S(static_cast<int>(word) + 1), p.S(static_cast<int>(word) + 2),
                      p.S(static_cast<int>(word) + 3)};
            word += 4;
            if (buffer)
            {
                buffer->AddToBounds(m_rect.left, m_rect.top);
                buffer->AddToBounds(m_rect.right, m_rect.bottom);
            }
        }
        // The text, cut to what the record holds; a zero byte ends it.
        const size_t available = p.Words() >= word - 1 ? (p.Words() - (word - 1)) * 2 : 0;
        const size_t take = std::min<size_t>(length, available);
        m_text.assign(take, '\0');
        if (take)
            std::memcpy(m_text.data(), p.At(static_cast<int>(word)), take);
        const size_t zero = m_text.find('\0');
        if (zero != std::string::npos)
            std::fill(m_text.begin() + static_cast<std::ptrdiff_t>(zero), m_text.end(), '\0');
        m_length = static_cast<UINT>(take);
        word += static_cast<uint32_t>((length + 1) / 2);
        m_spacing.clear();
        for (uint32_t w = word; w <= p.Words(); ++w)
            m_spacing.push_back(p.S(static_cast<int>(w)));
        return true;
    }
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t) override
    {
        if (!dc || !buffer)
            return;
        const POINT pt = Transform(buffer, m_x, m_y);
        RECT r{};
        if (m_hasRect)
        {
            const POINT a = Transform(buffer, m_rect.left, m_rect.top);
            const POINT b = Transform(buffer, m_rect.right, m_rect.bottom);
            r = {a.x, a.y, b.x, b.y};
        }
        const INT* dx = m_spacing.size() >= m_length && m_length ? m_spacing.data() : nullptr;
        ExtTextOutA(dc, pt.x, pt.y, m_options, m_hasRect ? &r : nullptr, m_text.data(), m_length, dx);
    }

private:
    int m_x = 0, m_y = 0;
    UINT m_options = 0;
    bool m_hasRect = false;
    RECT m_rect{};
    std::string m_text;
    UINT m_length = 0;
    std::vector<INT> m_spacing;
};
}

void CWmfColorRecord::TakeColour(COLORREF colour, CColorTable* colors)
{
    m_fileColour = colour;
    SetCurrent(colour);
    AddColour(colors, colour);
}

bool CWmfPolygonBase::Parse(const uint8_t* params, uint32_t size, CVectorBuffer* buffer, CColorTable*)
{
    const Params p(params, size);
    if (!p.Has(4))
        return false;
    const uint32_t count = std::min<uint32_t>(p.U(1), (size - 4) / 2);
    m_points.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        m_points.push_back(POINT{p.S(static_cast<int>(2 + 2 * i)), p.S(static_cast<int>(3 + 2 * i))});
        if (buffer)
            buffer->AddToBounds(m_points.back().x, m_points.back().y);
    }
    return true;
}

std::vector<POINT> CWmfPolygonBase::TransformedPoints(const CVectorBuffer* buffer) const
{
    std::vector<POINT> pts;
    for (const POINT& q : m_points)
        pts.push_back(Transform(buffer, q.x, q.y));
    return pts;
}

void CWmfPolygon::Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t)
{
    if (!dc || !buffer || m_points.empty())
        return;
    const std::vector<POINT> pts = TransformedPoints(buffer);
    Polygon(dc, pts.data(), static_cast<int>(pts.size()));
}

void CWmfPolyline::Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ*, uint16_t)
{
    if (!dc || !buffer || m_points.empty())
        return;
    const std::vector<POINT> pts = TransformedPoints(buffer);
    Polyline(dc, pts.data(), static_cast<int>(pts.size()));
}

CWmfRecord* MakeWmfRecord(uint16_t function)
{
    switch (function)
    {
    case 0x001E: return new (std::nothrow) CWmfSaveDC();
    case 0x0035: return new (std::nothrow) CWmfRealizePalette();
    case 0x00F7: return new (std::nothrow) CWmfCreatePalette();
    case 0x0102: return new (std::nothrow) CWmfBkMode();
    case 0x0103: return new (std::nothrow) CWmfSetMapMode();
    case 0x0104: return new (std::nothrow) CWmfSetRop2();
    case 0x0106: return new (std::nothrow) CWmfSetPolyFillMode();
    case 0x0107: return new (std::nothrow) CWmfSetStretchBltMode();
    case 0x0108: return new (std::nothrow) CWmfSetTextCharExtra();
    case 0x0127: return new (std::nothrow) CWmfRestoreDC();
    case 0x012A: return new (std::nothrow) CWmfInvertRgn();
    case 0x012B: return new (std::nothrow) CWmfPaintRgn();
    case 0x012C: return new (std::nothrow) CWmfSelectClipRgn();
    case 0x012D: return new (std::nothrow) CWmfSelectObject();
    case 0x012E: return new (std::nothrow) CWmfSetTextAlign();
    case 0x0142: return new (std::nothrow) CWmfDibCreatePatternBrush();
    case 0x01F0: return new (std::nothrow) CWmfDeleteObject();
    case 0x0201: return new (std::nothrow) CWmfBkColor();
    case 0x0209: return new (std::nothrow) CWmfSetTextColor();
    case 0x020A: return new (std::nothrow) CWmfSetTextJustification();
    case 0x020B: return new (std::nothrow) CWmfSetWindowOrg();
    case 0x020C: return new (std::nothrow) CWmfSetWindowExt();
    case 0x020F: return new (std::nothrow) CWmfOffsetWindowOrg();
    case 0x0213: return new (std::nothrow) CWmfLineTo();
    case 0x0214: return new (std::nothrow) CWmfMoveTo();
    case 0x0220: return new (std::nothrow) CWmfOffsetClipRgn();
    case 0x0228: return new (std::nothrow) CWmfFillRgn();
    case 0x0234: return new (std::nothrow) CWmfSelectPalette();
    case 0x02FA: return new (std::nothrow) CWmfCreatePenIndirect();
    case 0x02FB: return new (std::nothrow) CWmfCreateFontIndirect();
    case 0x02FC: return new (std::nothrow) CWmfCreateBrushIndirect();
    case 0x0324: return new (std::nothrow) CWmfPolygon();
    case 0x0325: return new (std::nothrow) CWmfPolyline();
    case 0x0410: return new (std::nothrow) CWmfScaleWindowExt();
    case 0x0415: return new (std::nothrow) CWmfExcludeClipRect();
    case 0x0416: return new (std::nothrow) CWmfIntersectClipRect();
    case 0x0418: return new (std::nothrow) CWmfEllipse();
    case 0x0419: return new (std::nothrow) CWmfFloodFill();
    case 0x041B: return new (std::nothrow) CWmfRectangle();
    case 0x041F: return new (std::nothrow) CWmfSetPixel();
    case 0x0429: return new (std::nothrow) CWmfFrameRgn();
    case 0x0521: return new (std::nothrow) CWmfTextOut();
    case 0x0538: return new (std::nothrow) CWmfPolyPolygon();
    case 0x0548: return new (std::nothrow) CWmfExtFloodFill();
    case 0x061C: return new (std::nothrow) CWmfRoundRect();
    case 0x061D: return new (std::nothrow) CWmfPatBlt();
    case 0x06FF: return new (std::nothrow) CWmfCreateRegion();
    case 0x0817: return new (std::nothrow) CWmfArc();
    case 0x081A: return new (std::nothrow) CWmfPie();
    case 0x0830: return new (std::nothrow) CWmfChord();
    case 0x0A32: return new (std::nothrow) CWmfExtTextOut();
    default: return nullptr;
    }
}
