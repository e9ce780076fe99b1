// The vector buffer of a metafile image: the parsed records, the window extent,
// the bounds of what the records draw, the fitting transform and the pen and
// brush caches used while the records are played.
#pragma once

#include "platform/win32/winuser.h"
#include "imagetools/GdiTypes.h"

#include <cstdint>

class CColorTable;
class CVectorBuffer;

// Base of every metafile record class.
class CWmfRecord
{
public:
    virtual ~CWmfRecord() = default;
    // Takes the record's values from its parameters (the bytes after its 6-byte
    // header); sizeInWords is the whole record's size. False when too short.
    virtual bool Parse(const uint8_t* params, uint32_t sizeInWords, CVectorBuffer* buffer, CColorTable* colors) = 0;
    virtual void Play(HDC dc, CVectorBuffer* buffer, HGDIOBJ* objects, uint16_t objectCount) = 0;
    virtual unsigned NumColors() const { return 0; }
    virtual COLORREF GetColor(unsigned) const { return 0; }
    virtual void SetColor(unsigned, COLORREF) {}
    virtual void RestoreColor() {}
};

class CVectorBuffer
{
public:
    static constexpr int kBrushCacheSize = 12;
    static constexpr int kPenCacheSize = 24;

    CVectorBuffer() = default;
    ~CVectorBuffer();
    CVectorBuffer(const CVectorBuffer&) = delete;
    CVectorBuffer& operator=(const CVectorBuffer&) = delete;

    void AddToBounds(int x, int y);
    void TransformPoint(int& x, int& y, bool isSize) const;
    HGDIOBJ FindCachedBrush(HGDIOBJ handle, const ::LOGBRUSH* logBrush) const;
    HGDIOBJ FindCachedPen(HGDIOBJ handle, const ::LOGPEN* logPen) const;
    bool AddCachedBrush(HGDIOBJ handle, const ::LOGBRUSH* logBrush);
    bool AddCachedPen(HGDIOBJ handle, const ::LOGPEN* logPen);
    void ClearObjectCaches();
    // True when the handle is held by the pen or brush cache.
    bool IsCached(HGDIOBJ handle) const;

    void Invert();
    void MakeGrayScale();
    void ChangeBrightness(int red, int green, int blue);

    // The record list owns its records; false (and the record destroyed) when it cannot grow.
    bool AddRecord(CWmfRecord* record);
    unsigned RecordCount() const { return m_recordCount; }
    CWmfRecord* Record(unsigned index) const { return m_records[index]; }

    uint32_t dataLength = 0;
    int32_t windowExtX = 0;
    int32_t windowExtY = 0;
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    int32_t minX = 0;
    int32_t minY = 0;
    int32_t maxX = 0;
    int32_t maxY = 0;
    bool boundsValid = false;
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    double fitScale = 1.0;
    uint16_t objectCount = 0;

    int32_t windowOrgX = 0;
    int32_t windowOrgY = 0;
    int32_t contentOrgX = 0;
    int32_t contentOrgY = 0;
    bool windowMapping = false;

private:
    CWmfRecord** m_records = nullptr;
    unsigned m_recordCount = 0;
    unsigned m_recordCapacity = 0;
    unsigned m_growBy = 8;

    struct BrushEntry
    {
        HGDIOBJ handle = nullptr;
        ::LOGBRUSH log{};
    };
    struct PenEntry
    {
        HGDIOBJ handle = nullptr;
        ::LOGPEN log{};
    };
    BrushEntry m_brushes[kBrushCacheSize];
    int m_brushCount = 0;
    PenEntry m_pens[kPenCacheSize];
    int m_penCount = 0;
};
