// The image object: a device-independent bitmap in memory (normally 24 bits
// per pixel, 32 with an alpha channel), optionally backed by a DIB section,
// with the state that travels with the picture: file name and type, size and
// depth as loaded, transparency, background colour, edit state, colour table
// and, for Windows metafiles, the vector buffer from which it is rendered.
//
// Pixel layout: rows bottom-up, padded to four bytes; bytes blue, green, red
// (and alpha). Colours cross the interface as COLORREF (red in the low byte).
// Every operation that changes the image holds the image's own recursive lock.
#pragma once

#include "imagetools/CImageBuffer.h"
#include "imagetools/GdiTypes.h"
#include "imagetools/Gradients.h"
#include "imagetools/ImageTypes.h"
#include "platform/winsync.h"

#include <cstdio>

class CColorTable;
class CVectorBuffer;
struct TDropShadowProperties;

class CImage
{
public:
    // Error codes (ErrorCode).
    enum : int
    {
        kErrorNone = 0,
        kErrorMemory = 2,
        kErrorCannotRead = 3,
        kErrorPcxShort = 4,
        kErrorDecode = 6,
        kErrorDataEnded = 8,
        kErrorEmptySection = 8,
        kErrorNoPixels = 9,
        kErrorNoDC = 10,
        kErrorUnsupported = 11,
        kErrorRotation = 14,
        kErrorScaling = 15,
    };

    CImage();
    CImage(int width, int height, int bitsPerPixel);
    CImage(const CImage& source);
    virtual ~CImage();
    virtual CImage& operator=(const CImage& source);

    void CopyPointers(CImage* source);
    bool InitializeShallowFromBuffer(BITMAPINFOHEADER& header, unsigned char* bits, int rowBytes);
    static unsigned char* MakeDwordAlignedBuf(unsigned char* src, unsigned int width, unsigned int rows,
                                              unsigned int* rowBytesOut, unsigned int bitsPerPixel, int* errorOut);

    // Deletion.
    void Delete(bool headers, bool fileNames, bool vector, bool colorTable);
    void DeleteImageBuffers() { Delete(true, false, true, true); }
    void DeleteVectorBuffers();

    // Size and validity.
    bool SetSize(long width, long height, long bitsPerPixel, bool dibSection);
    bool IsValid() const;
    bool MaskIsValid() const;

    // Pixel access (24 and 32 bits; x from the left, y from the top; no lock).
    unsigned long GetRGB(unsigned x, unsigned y) const;
    unsigned long GetRGBA(unsigned x, unsigned y) const;
    void SetRGBA(unsigned x, unsigned y, unsigned long raw);
    unsigned char GetAlphaValue(unsigned x, unsigned y) const;
    static unsigned long DWORDFromRGB(unsigned long colour)
    {
        return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    }

    // Drawing.
    bool Draw(HDC dc, const POINT& at);
    bool Draw(HDC dc, int x, int y);
    bool Draw(HDC dc, const POINT& at, int width, int height);
    bool DrawSection(HDC dc, const RECT& destRect, const RECT& sourceRect);
    HDC GetDCForDrawing();
    void ReleaseDrawingDC();
    static void OnQueryNewPalette(HWND window);
    static HPALETTE GlobalPalette();
    static int ScreenBitsPerPixel();
    unsigned int NumColors();

    // Scaling.
    bool Scale(unsigned short width, unsigned short height, TScaleAlgorithm algorithm);
    bool ScaleFromExternalImage(unsigned short width, unsigned short height, const CImage& source,
                                TScaleAlgorithm algorithm);
    bool ScaleInternal(unsigned short width, unsigned short height, const CImageBuffer* source,
                       TScaleAlgorithm algorithm);
    bool ScaleByStretchBlit(unsigned short width, unsigned short height);
    SIZE GetDimensionsToFixMaxSize(int maxWidth, int maxHeight) const;
    void ScaleDownToMaxSize(const POINT& max);
    bool ScaleDownToMaxSize(int maxWidth, int maxHeight);

    // Files.
    bool Open(const char* path, POINT* maxSize, bool dibSection);
    bool OpenW(const wchar_t* path, POINT* maxSize, bool dibSection);
    bool Open();
    bool LoadJpegFromFilePointer(FILE* stream, POINT* maxSize);
    bool LoadJpegFromMemoryBuffer(unsigned char* bytes, int length, POINT* maxSize);
    bool LoadPNGFromMemoryBuffer(unsigned char* bytes, int length);
    bool LoadWMFFromMemoryBuffer(unsigned char* bytes, int length);
    bool SaveAsA(const char* path, int quality, int dpi);
    bool SaveAs(const char* path, int quality, int dpi) { return SaveAsA(path, quality, dpi); }
    bool SaveAsW(const wchar_t* path, int quality, int dpi);
    // Encodes the picture into the library's JPEG memory buffer and returns its
    // blocks (16384 bytes each); the caller reads them, then calls
    // ReleaseJpegCompressedBuffer on the same thread.
    const CDynArray<unsigned char*>* SaveAsJpegCompressedBuffer(int quality, int& size, int& blockSize) const;
    void ReleaseJpegCompressedBuffer() const;
    static bool FileHasRawExtensionA(const char* path);
    static bool FileHasRawExtensionW(const wchar_t* path);

    // File name and resolution.
    void SetFileName(const char* path);
    void SetFileNameW(const wchar_t* path);
    void UpdateWideFileName();
    void SetImageDPI(int dpi);
    void ConvertVectorToRaster(unsigned long fillColour);

    // Line drawing, pixel counting and alpha channel.
    bool DrawLine(int x1, int y1, int x2, int y2, COLORREF colour, int width, unsigned char alpha);
    int NumOpaquePixels(unsigned char threshold, RECT* rect);
    bool InvertAlphaChannel();

    // Shapes.
    bool DrawShape(TShape shape, int width, int height, int rotation, COLORREF colour, TShapeStyle style,
                   RECT* margins, int lineWidth, int drawingSize);

    // Metafiles.
    bool UpdateVectorBuffer(int width, int height, CImage* target);

    // Clearing, flips, rotation, colour edits, transparency and section copies.
    void ClearToColor(unsigned char red, unsigned char green, unsigned char blue, bool clearAlpha);
    void ClearToColor(unsigned long colour, bool clearAlpha)
    {
        ClearToColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), clearAlpha);
    }
    void ClearToColorAndAlphaValue(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha,
                                   RECT* area);
    bool FlipHorizontal();
    bool FlipVertical();
    static bool HorzFlipBuf(unsigned char* bits, unsigned int width, unsigned int rowBytes, unsigned int rows,
                            unsigned int bytesPerPixel, int* error);
    static bool VertFlipBuf(unsigned char* bits, unsigned int rowBytes, unsigned int rows, int* error);
    void Invert();
    bool Rotate(int degrees);
    bool MakeGrayScale(bool red, bool green, bool blue, double w1, double w2, double w3);
    static bool MakeGrayScale(bool red, bool green, bool blue, double w1, double w2, double w3,
                              unsigned char* pixels, unsigned width, unsigned rowBytes, unsigned rows,
                              unsigned bytesPerPixel, int* errorCode);
    void ChangeBrightness(int red, int green, int blue);
    void ApplyImageEdits(const CImageEditState& state);
    void MakeFirstPixelTransparent(bool on);
    void MakeTransparent(unsigned char red, unsigned char green, unsigned char blue, bool setType, bool useRuns);
    void ValidateRects(RECT& dest, const CImage& source, RECT& sourceRect) const;
    bool CopySection(const CImage* source, const RECT& sourceRect, int x, int y, int percent, bool unused);

    // Single pixel values (bytes 0-2 handled alike, byte 3 of the result 0; no image, no lock).
    static void InvertPixel(unsigned long& value, bool invert0, bool invert1, bool invert2);
    static void MakePixelGrayScale(unsigned long& value, bool set0, bool set1, bool set2, double weight0,
                                   double weight1, double weight2);
    static unsigned long MultiplyColors(unsigned long a, unsigned long b);
    // Multiplies the pixels of area (picture rows, turned into buffer rows in
    // place; null: all) by a COLORREF. No lock, no after-edit step.
    bool MultiplyByColor(unsigned long colour, RECT* area);
    bool MakeSepia();
    bool MoveTowardColor(unsigned long& colour, int amount);
    bool SetToColorShade(unsigned long& colour, bool keepLightness, bool scaleLightness);

    // Colour and tone. Rectangles: picture rows, inclusive; null means the whole picture.
    static void AdjustPixelBrightness(COLORREF& colour, int red, int green, int blue);
    void ChangeBrightnessWithCutoff(int delta, int cutoff);
    bool ChangeContrast(int amount, bool red, bool green, bool blue);
    float AverageBrightness(RECT* rect) const;
    bool ConvertToHue(COLORREF colour, RECT* rect);
    bool ConvertToSaturation(COLORREF colour, RECT* rect);
    bool ConvertToLightness(COLORREF colour, RECT* rect);
    bool ConvertToLightScribeColor(COLORREF colour, RECT* rect, double w1, double w2, double w3);
    bool MoveTowardColor(unsigned char red, unsigned char green, unsigned char blue, int percent);
    bool ScaleColors(float red, float green, float blue);
    bool SetToColorShade(unsigned char red, unsigned char green, unsigned char blue, bool keepLightness,
                         bool scaleLightness);
    bool BlendEdges(int horizontalPercent, int verticalPercent, int horizontalStrength, int verticalStrength);
    int CountNumPixelsWithColor(COLORREF colour) const;
    void PrepareRGBForAlphaBlend();

    // Transparency and alpha channel.
    bool AddAlphaLayer(CImage* alphaSource);
    bool AddAlphaLayer(const char* path);
    void ConvertGrayScaleToAlpha(COLORREF colour);
    bool ConvertSkipColorToAlphaChannel();
    void ConvertAlphaPixelsToAlphaValues(COLORREF foreground, COLORREF background, COLORREF newBackground,
                                         COLORREF* third);
    void ConvertAntiAliasedPixelsToColor(COLORREF colour, COLORREF keep);
    void ClearTransparentPixelsToColor(COLORREF colour);
    void FlattenAlphaChannel(COLORREF background);
    bool RemoveAlphaPixels();
    COLORREF GetColorOfFirstOpaquePixel() const;
    int CopyImageToOpaquePixels(const CImage& source, const RECT& sourceRect, const RECT& destRect, int percent,
                                bool useAlpha);
    int CopyOpaquePixelsFromImage(const CImage& source, const RECT& sourceRect, const RECT& destRect, int percent,
                                  TBlendMode mode, bool useKeyColour, COLORREF key);
    bool AlphaBlendColoredRECT(const RECT& rect, COLORREF colour, int alpha);
    bool AlphaBlendColoredRECTLegacy(const RECT& rect, COLORREF colour, int percent);
    bool CreateAlphaChannelBitmapWithText(const char* text, HFONT font, COLORREF colour);
    bool DrawTextOnAlphaChannelBitmap(const char* text, HFONT font, COLORREF colour, int x, int y, int format);
    bool LogAlphaValues() const;

    // Sections, fills and text.
    // A new image of the rectangle (rows taken as buffer rows); the caller deletes it.
    CImage* CopySection(const RECT& rect);
    bool CopySectionTransparent(CImage* source, const RECT& sourceRect, int x, int y, COLORREF key, bool yFromTop,
                                bool rectFromTop, bool invert);
    bool CopySectionTransparent(TCopySectionProps& props);
    static bool CopySectionBufferToBufferTransparent(unsigned char* sourceBits, unsigned char* destBits,
                                                     int sourceBufferSize, int destBufferSize, SIZE sourceSize,
                                                     SIZE destSize, int sourceBytesPerPixel, int destBytesPerPixel,
                                                     int sourceRowBytes, int destRowBytes,
                                                     const CSkipColorRLERow* runs, int runRows, bool useAlpha,
                                                     const RECT& sourceRect, int x, int y, COLORREF unusedKey,
                                                     bool yFromTop, bool rectFromTop, unsigned char opacity,
                                                     bool invert);
    void CopySectionRLE(const RECT& destRect, const RECT& sourceRect, CImage& dest);
    void FillWithColor(COLORREF colour, const RECT& rect, unsigned char alpha, bool inside);
    void FillWithColorByAlphaValue(COLORREF colour, const RECT* rect, unsigned char value, TLogicOperator op);
    bool DrawTextA(const char* text, int x, int y, HFONT font, COLORREF colour);
    bool GetTextExtent(const char* text, int length, HFONT font, SIZE* size);

    // Palettised copy for palette displays (the 8-bit buffer).
    bool CreatePalettizedBuffer();

    // Gradients.
    void MakeColorGradient(const TColorGradientProperties& properties);
    void MakeMultiLayerColorGradient(const CDynArray<TGradientLayer*>* layers, int layerLimit);
    void CopyWithGradient(const CImage& source, const RECT& destRect, const RECT& sourceRect,
                          const TGradientOptions& options, int opacity, const CDynArray<TExtraGradientPoint>* points);
    bool AlphaBlendImage(const CImage& source, const RECT& destRect, const RECT& sourceRect, int opacity);
    bool AlphaBlendImage(const CImage& source, const POINT& at, const RECT& sourceRect, int opacity);

    // Neighbourhood filters and drop shadows (no lock, no after-edit step, except DrawDropShadow's lock).
    void ApplyMatrix(const int matrix[3][3], int passes, RECT* rect, bool opacityOnly);
    bool ApplyVarLenMatrix(int* coefficients, int columns, int rows, RECT* rect, bool opacityOnly);
    bool Blur(int passes, RECT* rect, bool opacityOnly);
    bool DoHorizontalBlur(int radius, bool opacityOnly);
    bool DoVerticalBlur(int radius, bool opacityOnly);
    bool DoHorizontalBlurAlpha(int radius) { return DoHorizontalBlur(radius, true); }
    bool DoVerticalBlurAlpha(int radius) { return DoVerticalBlur(radius, true); }
    int CountNumOpaquePixels(unsigned char threshold);
    bool FeatherTransparency(int width);
    bool DrawDropShadow(POINT position, POINT* size, const CImage* shape, const TDropShadowProperties& properties,
                        bool replaceImage);
    // Nearest whole number, halves away from zero.
    static int RoundOff(double value);

    // Geometry.
    bool Crop(const RECT& rect);
    // Widths cut from the left, top, right and bottom (all 0: nothing cut).
    RECT CropTransparentEdges();
    void FitToDimensions(int width, int height, COLORREF fill);
    bool TileImage(const CImage& tile, const RECT& rect);
    bool TileImageTransparent(CImage& tile, const RECT& rect);
    bool RenderOntoBuffer(unsigned char* bits, const POINT& at, const RECT* sourceRect,
                          const BITMAPINFOHEADER& header, unsigned long keyColour, bool useKeyColour,
                          unsigned char opacity, bool lastFlag);
    bool RotateFast(int tenths, CImage& destination, unsigned long background);
    void RotateTextQuality(double angle, unsigned long background);

    // Pictures from outside the file readers, and the desktop wallpaper.
    bool LoadFromHandle(HBITMAP bitmap);
    bool LoadFromResource(unsigned int id, HINSTANCE module);
    bool LoadFromBuffer(const unsigned char* pixels, int width, int height, int sourceBytesPerPixel,
                        int sourceRowBytes, int targetBytesPerPixel);
    bool CreateFromClipboard();
    bool GetWindowPixels(HWND window, bool clientOnly);
    bool CaptureScreen() { return GetWindowPixels(nullptr, false); }
    bool GetWindowClientPixelsSubset(HWND window, RECT area);
    void SetAsWallpaper(TWallpaperTypes arrangement, const char* folder);

    // Edit state.
    const CImageEditState& ImageEditState() const { return m_editState; }
    CImageEditState& ImageEditState() { return m_editState; }
    void SetImageEditState(const CImageEditState& state) { m_editState = state; }

    // Accessors (no lock).
    CImageBuffer& ImageBuffer() { return m_buffer; }
    const CImageBuffer& ImageBuffer() const { return m_buffer; }
    CImageBuffer& EightBitImage() { return m_eightBit; }
    CImageBuffer& MaskBuffer() { return m_mask; }
    HBITMAP Bitmap() const { return m_buffer.Bitmap(); }
    unsigned char* Buffer() { return m_buffer.Buffer(); }
    const unsigned char* Buffer() const { return m_buffer.Buffer(); }
    BITMAPINFO* BitmapInfo() { return m_buffer.BMI(); }
    const BITMAPINFO* BitmapInfo() const { return m_buffer.BMI(); }
    BITMAPINFOHEADER* BitmapInfoHeader() { return m_buffer.BMI() ? &m_buffer.BMI()->bmiHeader : nullptr; }
    const BITMAPINFOHEADER* BitmapInfoHeader() const { return m_buffer.BMI() ? &m_buffer.BMI()->bmiHeader : nullptr; }
    int Width() const { return m_buffer.Width(); }
    int Height() const { return m_buffer.Height(); }
    int BitsPerPixel() const { return m_buffer.BitsPerPixel(); }
    int ColorDepth() const { return m_buffer.BitsPerPixel(); }
    int BytesPerPixel() const { return m_buffer.BitsPerPixel() / 8; }
    unsigned WidthBytes() const { return m_buffer.CalcWidthBytes(); }
    unsigned BufferSize() const { return WidthBytes() * static_cast<unsigned>(Height()); }
    double AspectRatio() const { return Height() ? static_cast<double>(Width()) / Height() : 0.0; }
    bool HasAlphaChannel() const { return BitsPerPixel() == 32; }
    int ErrorCode() const { return m_errorCode; }
    void SetErrorCode(int code) { m_errorCode = code; }
    TImageTypes ImageFileType() const { return m_fileType; }
    void SetImageType(TImageTypes type) { m_fileType = type; }
    bool IsVectorImage() const { return m_fileType == kImageTypeWMF; }
    const char* FileName() const { return (m_pFileName && m_pFileName[0]) ? m_pFileName : nullptr; }
    const wchar_t* FileNameW();
    const char* Name() const { return m_pName; }
    unsigned FileSize() const { return m_fileSize; }
    FILETIME LastWriteTime() const { return m_lastWriteTime; }
    bool Dirty() const { return m_bDirty; }
    void MarkVectorDirty(bool dirty) { m_bVectorDirty = dirty; }
    bool VectorDirty() const { return m_bVectorDirty; }
    unsigned OriginalColorDepth() const { return m_originalDepth; }
    void SetOriginalColorDepth(unsigned depth) { m_originalDepth = depth; }
    int OriginalWidth() const { return m_originalWidth; }
    int OriginalHeight() const { return m_originalHeight; }
    void SetOriginalWidth(long w) { m_originalWidth = static_cast<int>(w); }
    void SetOriginalHeight(long h) { m_originalHeight = static_cast<int>(h); }
    void SetOriginalSize(long w, long h) { SetOriginalWidth(w); SetOriginalHeight(h); }
    int VectorWidth() const { return m_vectorWidth; }
    int VectorHeight() const { return m_vectorHeight; }
    unsigned long BackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(unsigned long colour) { m_backgroundColor = colour; m_bHasBackgroundColor = true; }
    bool HasBackgroundColor() const { return m_bHasBackgroundColor; }
    void SetHasBackgroundColor(bool on) { m_bHasBackgroundColor = on; }
    TTransparency TransparencyType() const { return m_transparency; }
    void SetTransparencyType(TTransparency type) { m_transparency = type; }
    bool HasSkipColorTransparency() const
    {
        return m_transparency == kTransparencyFirstPixel || m_transparency == kTransparencyColor;
    }
    bool Transparent() const { return (HasSkipColorTransparency() && !m_bHasBackgroundColor) || BitsPerPixel() == 32; }
    unsigned long TransparentColor() const
    {
        return m_transparency == kTransparencyFirstPixel ? GetRGB(0, 0) : m_transparentColor;
    }
    bool UseRLESkipColorTable() const { return Transparent() && m_buffer.UseRLESkipColorTable(); }
    CSkipColorRLERow* SkipColorRLEData() const { return m_buffer.SkipColorRLEData(); }
    int NumSkipColorRLERows() const { return m_buffer.NumSkipColorRLERows(); }
    bool HasRLEAlphaData() const { return m_buffer.HasRLEAlphaData(); }
    bool CreateAlphaChannelRLETable() { return m_buffer.CreateRLETable(0, true); }
    bool CreateSkipColorRLETable(unsigned long colour) { return m_buffer.CreateRLETable(colour, false); }
    void ResetTransparency(bool rebuild);
    void ClearAlphaValues(unsigned char alpha, RECT* area) { m_buffer.ClearAlphaValues(alpha, area); }
    bool AllowAlphaBlending() const { return m_bAllowAlphaBlending; }
    void EnableAlphaBlending(bool on) { m_bAllowAlphaBlending = on; }
    HPALETTE hPalette() const { return m_hPalette; }
    void SetPalette(HPALETTE palette) { m_hPalette = palette; }
    void SetDeleteBuffersFlag(bool on)
    {
        m_bOwnsBuffers = on;
        m_buffer.SetDeleteBuffersFlag(on);
    }
    CColorTable* ColorTable() const { return m_pColorTable; }
    CVectorBuffer* VectorBuffer() const { return m_pVector; }

    // Per-channel fractions: entry i is i / 255 to four decimals (three entries to six).
    static const double* pRGBtoDoubleTable;
    // Gates the per-file log lines of the readers.
    static bool bLogLoadingMessages;

protected:
    friend class CVectorBuffer;

    bool IsValidFull() const;
    unsigned BMISize() const { return 1068; }
    bool AllocBitmapInfo() { return m_buffer.AllocBitmapInfo(); }
    void TranslateRect(RECT& rect) const { m_buffer.TranslateRect(rect); }
    void Lock() const { EnterCriticalSection(&m_lock); }
    void Unlock() const { LeaveCriticalSection(&m_lock); }
    void OnImageModified();

    // Readers and writers.
    bool OpenBMP(const char* path, bool dibSection);
    bool LoadViaGDI(const char* path);
    bool OpenGIF(const char* path);
    bool OpenOrvendaleFormat(const char* path);
    bool OpenPNG(const char* path, bool createSection, unsigned char* data, int length);
    bool OpenPCX(const char* path, bool createSection);
    bool OpenTiff(const char* path);
    bool OpenRaw(const char* path, POINT* targetSize, bool createSection);
    bool OpenWindowsMetaFile(const char* path, unsigned char* data, int length);
    bool SaveAsBMPFile(const char* path) const;
    bool SaveAsPNGFile(const char* path) const;
    bool SaveAsPCXFile(const char* path) const;

    // Metafiles.
    unsigned char* ConvertWMFtoEMF(const char* path, int& width, int& height, unsigned char* data, int length);
    void LoadMetaFileRecords(unsigned char* data);
    int ParseMetaFileRecord(unsigned char* params, unsigned short function, unsigned int sizeInWords);
    void PlayMetaFile(HDC dc, const RECT& bounds);
    bool FindAnUnusedColor(unsigned char* red, unsigned char* green, unsigned char* blue) const;

    // Scaling internals.
    static float* CreateCoeff(int count, int other, bool shrinking);
    static void ShrinkData(const unsigned char* source, unsigned short sourceWidth, unsigned short sourceHeight,
                           unsigned char* destination, unsigned short destinationWidth,
                           unsigned short destinationHeight, int bytesPerPixel);
    static void EnlargeData(const unsigned char* source, unsigned short sourceWidth, unsigned short sourceHeight,
                            unsigned char* destination, unsigned short destinationWidth,
                            unsigned short destinationHeight, int bytesPerPixel);
    bool ScaleDataWIC(const unsigned char* source, unsigned short sourceWidth, unsigned short sourceHeight,
                      unsigned char* destination, unsigned short destinationWidth, unsigned short destinationHeight,
                      int bytesPerPixel, TScaleAlgorithm algorithm);
    bool ScaleDataWICThreaded(const unsigned char* source, unsigned short sourceWidth, unsigned short sourceHeight,
                              unsigned char* destination, unsigned short destinationWidth,
                              unsigned short destinationHeight, int bytesPerPixel, TScaleAlgorithm algorithm);

    // Shapes and alpha.
    bool TranslateMonochromeToAlphaChannel();
    void CreateRectangleBitmap(HDC dc, const RECT& r, COLORREF colour, bool outline);
    void CreateEllipseBitmap(HDC dc, const RECT& r, bool outline);
    void CreateDiamondBitmap(HDC dc, const RECT& r, bool outline);
    void CreateHeartBitmap(HDC dc, const RECT& r, COLORREF border, bool outline);
    void CreateStarBitmap(HDC dc, const RECT& r, COLORREF border, bool outline);
    void CreateTriangleBitmap(HDC dc, const RECT& r, bool outline);
    void CreateOctagonBitmap(HDC dc, const RECT& r, bool outline);
    void CreateHalfEllipseBitmap(HDC dc, const RECT& r, COLORREF border, bool outline);

    // Transparency, rotation, drawing.
    bool CreateBitmapMask(unsigned char blue, unsigned char green, unsigned char red);
    bool Rotate90(int degrees);
    void DrawSectionRLE(HDC dc, const RECT& destRect, const RECT& sourceRect);

    // Gradient steps: each fills the whole picture with one shape.
    void MakeLeftToRightColorGradient(COLORREF first, COLORREF second, const CDynArray<TExtraGradientPoint>& stops);
    void MakeTopToBottomColorGradient(COLORREF first, COLORREF second, const CDynArray<TExtraGradientPoint>& stops);
    void MakeInsideOutColorGradient(COLORREF first, COLORREF second, const CDynArray<TExtraGradientPoint>& stops,
                                    bool circular);
    void MakeInsideOutHorizontalColorGradient(COLORREF first, COLORREF second,
                                              const CDynArray<TExtraGradientPoint>& stops);
    void MakeInsideOutVerticalColorGradient(COLORREF first, COLORREF second,
                                            const CDynArray<TExtraGradientPoint>& stops);
    void MakeDiagonalColorGradient(COLORREF first, COLORREF second, const CDynArray<TExtraGradientPoint>& stops,
                                   TGradientTypes type);
    void MakeGenericColorGradient(const TColorGradientProperties& properties);
    // Weight value through the stops; the outputs take the colours of stops that become the ends.
    void CalcMultiPointPctSource(int& value, unsigned long& upper, unsigned long& lower,
                                 const CDynArray<TExtraGradientPoint>& stops) const;
    // Gradient copy forms (both pictures turned upside down, rows from the top).
    void CopyWithGradientHorizontal(const CImage& source, bool reversed, const TGradientLimits& limits, int opacity,
                                    const CDynArray<TExtraGradientPoint>* points);
    void CopyWithGradientVertical(const CImage& source, bool reversed, const TGradientLimits& limits, int opacity,
                                  const CDynArray<TExtraGradientPoint>* points);
    void CopyWithGradientInsideOut(const CImage& source, bool circular, bool centreFull, const TGradientLimits& limits,
                                   int opacity, const CDynArray<TExtraGradientPoint>* points);
    void CopyWithGradientInsideOutHorizontal(const CImage& source, bool reversed, const TGradientLimits& limits,
                                             int opacity, const CDynArray<TExtraGradientPoint>* points);
    void CopyWithGradientInsideOutVertical(const CImage& source, bool reversed, const TGradientLimits& limits,
                                           int opacity, const CDynArray<TExtraGradientPoint>* points);
    void CopyWithGradientGeneric(const CImage& source, const TGradientOptions& options, const TGradientLimits& limits,
                                 int opacity, const CDynArray<TExtraGradientPoint>* points);

    // Distance of each pixel to the nearest transparent one (buffer order); the caller delete[]s it.
    unsigned short* CreateNearestTransparentPixelMap(unsigned char threshold);

    class ScopedLock
    {
    public:
        explicit ScopedLock(const CImage& image) : m_image(image) { m_image.Lock(); }
        ~ScopedLock() { m_image.Unlock(); }
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        const CImage& m_image;
    };

private:
    void InitFields();
    void RefreshValidity() { m_bValidFull = IsValidFull(); }
    bool OpenByExtension(const char* path, const char* extension, POINT* maxSize, bool dibSection,
                         const wchar_t* widePath);
    bool SaveByExtension(const char* extension, const char* path, const wchar_t* widePath, int quality, int dpi);
    void FinishJpegLoad(const int* sourceSize);
    bool ShearRotate(int degrees);
    // The main buffer takes over work's pixel block (work gives it up); 8-bit and mask buffers go.
    void TakeOverBuffer(CImage& work);

    CImageBuffer m_buffer;
    CImageBuffer m_eightBit;
    CImageBuffer m_mask;
    unsigned m_originalDepth = 24;
    int m_errorCode = 0;
    TTransparency m_transparency = kTransparencyNone;
    unsigned long m_transparentColor = 0;
    unsigned long m_backgroundColor = 0xFFFFFF;
    bool m_bHasBackgroundColor = false;
    HPALETTE m_hPalette = nullptr;
    bool m_bOwnsBuffers = true;
    char* m_pFileName = nullptr;
    wchar_t* m_pFileNameW = nullptr;
    const char* m_pName = nullptr;
    FILETIME m_lastWriteTime{0, 0};
    unsigned m_fileSize = 0;
    mutable CRITICAL_SECTION m_lock;
    bool m_bDirty = false;
    TImageTypes m_fileType = kImageTypeNone;
    CVectorBuffer* m_pVector = nullptr;
    CImageEditState m_editState;
    CColorTable* m_pColorTable = nullptr;
    bool m_bVectorDirty = false;
    int m_originalWidth = 0;
    int m_originalHeight = 0;
    bool m_bAllowAlphaBlending = true;
    int m_vectorWidth = 0;
    int m_vectorHeight = 0;
    HDC m_hDrawingDC = nullptr;
    HBITMAP m_hDrawingView = nullptr; // bitmap over plain-memory pixels while they are drawn on
    const unsigned char* m_pDrawingViewBits = nullptr;
    bool m_bValidFull = false;
};

// Fills the rectangle (picture rows, inclusive) of a raw bottom-up buffer of 24
// or 32 bits per pixel with a colour, blended by alpha (255: plain); the fourth
// byte of 32-bit pixels is never changed. Exclusive: everything around it.
void FillBufferWithColor(unsigned char* pixels, const BITMAPINFOHEADER& header, COLORREF colour, const RECT& rect,
                         unsigned char alpha);
void FillBufferWithColorExclusive(unsigned char* pixels, const BITMAPINFOHEADER& header, COLORREF colour,
                                  const RECT& rect, unsigned char alpha);
// Row width in bytes: ((bits per pixel x width + 31) >> 3) & ~3.
int GetImageRowWidthBytes(const BITMAPINFOHEADER& header);

// File type tests by extension (one leading dot allowed; case ignored).
bool IsRecognizedImageFileType(const char* extension);
bool IsRecognizedImageFileTypeW(const wchar_t* extension);
bool IsUnsupportedImageFileType(const char* extension);
