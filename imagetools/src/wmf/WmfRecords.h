// The metafile record classes: one per stored record type. Each takes its
// values from the record's parameters (Parse) and performs itself on a device
// context (Play).
#pragma once

#include "wmf/CVectorBuffer.h"

#include <string>
#include <vector>

// A new record object for a function number, with its constructor defaults;
// null for a record type that is not stored.
CWmfRecord* MakeWmfRecord(uint16_t function);

// Function numbers the record walk counts.
constexpr uint16_t kWmfSetWindowExt = 0x020C;
constexpr uint16_t kWmfScaleWindowExt = 0x0410;
constexpr uint16_t kWmfSetWindowOrg = 0x020B;
constexpr uint16_t kWmfOffsetWindowOrg = 0x020F;
constexpr uint16_t kWmfTextOut = 0x0521;
constexpr uint16_t kWmfExtTextOut = 0x0A32;

// Records that carry a colour: the current one (drawn, changed by the colour
// edits) and the one read from the file.
class CWmfColorRecord : public CWmfRecord
{
public:
    unsigned NumColors() const override { return 1; }
    COLORREF GetColor(unsigned) const override { return Current(); }
    void SetColor(unsigned, COLORREF colour) override { SetCurrent(colour); }
    void RestoreColor() override { SetCurrent(m_fileColour); }

protected:
    virtual COLORREF Current() const { return m_colour; }
    virtual void SetCurrent(COLORREF colour) { m_colour = colour; }
    // Stores the colour read from the file and enters it in the colour table.
    void TakeColour(COLORREF colour, CColorTable* colors);

    COLORREF m_colour = 0;
    COLORREF m_fileColour = 0;
};

class CWmfPolygonBase : public CWmfRecord
{
public:
    bool Parse(const uint8_t* params, uint32_t sizeInWords, CVectorBuffer* buffer, CColorTable* colors) override;

protected:
    std::vector<POINT> TransformedPoints(const CVectorBuffer* buffer) const;
    std::vector<POINT> m_points;
};

class CWmfPolygon : public CWmfPolygonBase
{
public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ* objects, uint16_t objectCount) override;
};

class CWmfPolyline : public CWmfPolygonBase
{
public:
    void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ* objects, uint16_t objectCount) override;
};
