// One pixel buffer of an image: a device-independent bitmap (a 1064-byte
// BITMAPINFO block of header and 256 colours, and the pixel rows, bottom row
// first, padded to four bytes), held as a DIB section or as plain memory,
// with an optional run table for drawing with a skip colour or alpha.
#pragma once

#include "imagetools/GdiTypes.h"
#include "imagetools/ImageTypes.h"
#include "utilities/CDynArray.h"

class CColorTable;

// Rows of the run table: one growable array of runs per buffer row.
using CSkipColorRLERow = CDynArray<TSkipColorRLE>;

class CImageBuffer
{
public:
    static constexpr unsigned kHeaderBlockSize = 1064; // 40-byte header + 256 colours

    CImageBuffer();
    CImageBuffer(const CImageBuffer& source);
    CImageBuffer& operator=(const CImageBuffer& source);
    ~CImageBuffer();

    bool SetSize(int width, int height, int bitsPerPixel, bool createSection);
    bool AllocBitmapInfo();
    void Delete(bool releaseHeader);
    void CopyPointers(const CImageBuffer* source);
    // Wraps caller-owned pixels. rowBytes is the row width in bytes of the
    // caller's rows (0 or less: the standard width for the header).
    bool InitializeShallowFromBuffer(const BITMAPINFOHEADER& header, unsigned char* bits, int rowBytes);
    void SetDeleteBuffersFlag(bool on) { m_bDeleteBuffers = on; }
    void SetVariablesFromBMI();

    // Pixel operations.
    void ClearToColor(unsigned char red, unsigned char green, unsigned char blue, bool clearAlpha);
    void ClearToColor(COLORREF colour, bool clearAlpha)
    {
        ClearToColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), clearAlpha);
    }
    void ClearToColorAndAlphaValue(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha,
                                   RECT* area);
    void ClearAlphaValues(unsigned char alpha, RECT* area);
    void FillColorTable(CColorTable* table) const;

    // Run table.
    bool CreateRLETable(COLORREF skipColour, bool alphaMode);
    void ResetTransparency(bool rebuild);

    // Rectangles: picture rows (top = 0) to buffer rows, and clamping.
    void TranslateRect(RECT& rect) const;
    void ValidateRect(RECT& rect) const;

    // Accessors.
    BITMAPINFO* BMI() { return m_pBMI; }
    const BITMAPINFO* BMI() const { return m_pBMI; }
    HBITMAP Bitmap() const { return m_hBitmap; }
    unsigned char* Buffer() { return m_pBits; }
    const unsigned char* Buffer() const { return m_pBits; }
    int Width() const { return m_pBMI ? m_pBMI->bmiHeader.biWidth : 0; }
    int Height() const;
    int BitsPerPixel() const { return m_pBMI ? m_pBMI->bmiHeader.biBitCount : 0; }
    int ColorDepth() const { return BitsPerPixel(); }
    int BytesPerPixel() const { return BitsPerPixel() / 8; }
    unsigned WidthBytes() const { return m_pBMI ? m_nWidthBytes : 0; }
    unsigned BufferSize() const { return m_pBMI ? m_pBMI->bmiHeader.biSizeImage : 0; }
    bool IsValid() const { return m_pBMI ? m_bValid : false; }
    bool UsingCustomRowWidth() const { return m_pBMI ? m_bCustomRowWidth : false; }
    bool DeletesBuffers() const { return m_bDeleteBuffers; }
    COLORREF SkipColor() const { return m_pBMI ? m_skipColor : 0; }
    bool AlphaRunMode() const { return m_bAlphaMode; }
    CSkipColorRLERow* SkipColorRLEData() const { return m_pBMI ? m_pRLE : nullptr; }
    int NumSkipColorRLERows() const { return m_pBMI ? m_nRLERows : 0; }
    bool UseRLESkipColorTable() const { return m_pBMI && m_pRLE && m_nRLERows > 0; }
    bool HasRLEAlphaData() const;

    // Standard row width of the header: ((width x bits + 31) / 32) x 4.
    unsigned CalcWidthBytes() const;
    bool CalcIsValid() const;

private:
    void ReleasePixels();
    void ReleaseHeader();
    void ReleaseRunTable();
    void ForgetBorrowed();
    void ClearSizeFields();
    int Rows() const { return Height(); }

    HBITMAP m_hBitmap = nullptr;
    unsigned char* m_pBits = nullptr;
    BITMAPINFO* m_pBMI = nullptr;
    bool m_bDeleteBuffers = true;
    int m_nHeight = 0;
    int m_nWidth = 0;
    unsigned m_nWidthBytes = 0;
    bool m_bValid = false;
    bool m_bCustomRowWidth = false;
    CSkipColorRLERow* m_pRLE = nullptr;
    int m_nRLERows = 0;
    COLORREF m_skipColor = 0;
    bool m_bAlphaMode = false;
    bool m_bOwnHeaderOfView = false; // header block made for a view of borrowed pixels
};

// Picture rows (top = 0) to buffer rows for a picture of height rows.
void TranslateRectToBufferRows(RECT& rect, int height);

// The blend table, filled when the library loads: [a][v] = (a x v) >> 8.
extern unsigned char AlphaBlendTable[256][256];
