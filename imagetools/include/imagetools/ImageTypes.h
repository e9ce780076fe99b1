// Enumerations and small records shared by the image library's classes.
#pragma once

#include "platform/wintypes.h"

class CImage;

// File type of an image (`CImage::ImageFileType`).
enum TImageTypes : int
{
    kImageTypeNone = 0,
    kImageTypeJPEG = 1,
    kImageTypeBMP = 2,
    kImageTypePCX = 3,
    kImageTypePNG = 4,
    kImageTypeWMF = 5,
    kImageTypeTIFF = 6,
    kImageTypeGIF = 7,
    kImageTypeRAW = 8,
};

// How an image is transparent.
enum TTransparency : int
{
    kTransparencyNone = 0,
    kTransparencyFirstPixel = 1,
    kTransparencyColor = 2,
    kTransparencyAlpha = 3,
};

// Resampling choice of `CImage::ScaleInternal`.
enum TScaleAlgorithm : int
{
    kScaleAutomatic = 0,
    kScaleAreaAverage = 1,
    kScaleNearestNeighbor = 2,
    kScaleLinear = 3,
    kScaleCubic = 4,
    kScaleFant = 5,
    kScaleHighQualityCubic = 6,
};

// Shapes of `CImage::DrawShape`.
enum TShape : int
{
    kShapeRectangle = 0,
    kShapeEllipse = 1,
    kShapeEllipse2 = 2,
    kShapeRectangle2 = 3,
    kShapeDiamond = 4,
    kShapeHeart = 5,
    kShapeStar = 6,
    kShapeTriangle = 7,
    kShapeOctagon = 8,
    kShapeHalfEllipse = 9,
};

enum TShapeStyle : int
{
    kShapeStyleRegular = 0,
    kShapeStyleInverted = 1,
    kShapeStyleOutline = 2,
};

// Source type of a picture wrapped in a nested clip-art file.
enum TOrvendaleImageSourceType : int
{
    kOrvendaleSourceNone = -1,
    kOrvendaleSourceJPEG = 0,
    kOrvendaleSourcePNG = 1,
    kOrvendaleSourceWMF = 2,
};

enum TSaveAsOrvendaleImageResult : int
{
    kSaveOrvendaleOK = 0,
    kSaveOrvendaleBadSource = 1,
    kSaveOrvendaleBadExtension = 2,
    kSaveOrvendaleCannotOpenSource = 3,
    kSaveOrvendaleEmptySource = 4,
    kSaveOrvendaleOutOfMemory = 5,
    kSaveOrvendaleTargetExists = 6,
    kSaveOrvendaleCannotCreateTarget = 7,
    kSaveOrvendaleWriteFailed = 8,
};

// One run of a transparency run-table row.
struct TSkipColorRLE
{
    int length = 0;
    int kind = 1; // 0 skip, 1 opaque, 2 partly transparent
    unsigned char* block = nullptr; // owned by the run; freed with it
};

// Edits done to (or to be replayed on) a picture.
class CImageEditState
{
public:
    enum : unsigned long
    {
        kGrayScale = 0x01,
        kInverted = 0x02,
        kFlippedVertically = 0x04,
        kFlippedHorizontally = 0x08,
        kTiled = 0x10,
        kBackgroundTransparent = 0x20,
    };

    CImageEditState() = default;
    CImageEditState(const CImageEditState&) = default;
    CImageEditState& operator=(const CImageEditState&) = default;

    int RotationAngle() const { return mRotation; }
    void SetRotationAngle(int angle);
    void IncrementRotationAngle(int delta) { SetRotationAngle(mRotation + delta); }

    int Brightness() const { return mBrightness; }
    void SetBrightness(int value) { mBrightness = value; }
    void IncrementBrightness(int delta) { mBrightness += delta; }

    unsigned long EditFlags() const { return mFlags; }
    void SetEditFlags(unsigned long flags) { mFlags = flags; }

    bool IsGrayScale() const { return (mFlags & kGrayScale) != 0; }
    void SetGrayScale(bool on) { SetFlag(kGrayScale, on); }
    bool IsInverted() const { return (mFlags & kInverted) != 0; }
    void Invert() { mFlags ^= kInverted; }
    bool IsVertFlipped() const { return (mFlags & kFlippedVertically) != 0; }
    void FlipVertical() { mFlags ^= kFlippedVertically; }
    bool IsHorzFlipped() const { return (mFlags & kFlippedHorizontally) != 0; }
    void FlipHorizontal() { mFlags ^= kFlippedHorizontally; }
    bool IsTiled() const { return (mFlags & kTiled) != 0; }
    void SetTiled(bool on) { SetFlag(kTiled, on); }
    bool IsBGTransparent() const { return (mFlags & kBackgroundTransparent) != 0; }
    void SetBackgroundTransparent(bool on) { SetFlag(kBackgroundTransparent, on); }

    bool HasColorChanges() const { return mBrightness != 0 || IsGrayScale() || IsInverted(); }
    bool IsUnedited() const { return mRotation == 0 && mBrightness == 0 && mFlags == 0; }
    void Reset() { mRotation = 0; mBrightness = 0; mFlags = 0; }

private:
    void SetFlag(unsigned long flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }

    int mRotation = 0;
    int mBrightness = 0;
    unsigned long mFlags = 0;
};

// Arrangements of `CImage::SetAsWallpaper`.
enum TWallpaperTypes : int
{
    kWallpaperTiled = 0,
    kWallpaperTiledHalfSize = 1,
    kWallpaperCentered = 2,
    kWallpaperStretched = 3,
    kWallpaperFill = 4,
    kWallpaperFit = 5,
};

// How `CImage::CopyOpaquePixelsFromImage` puts a taken pixel down.
enum TBlendMode : int
{
    kBlendReplace = 0,
    kBlendComposite = 1,
    kBlendKeepHigherAlpha = 2,
};

// Comparison of `CImage::FillWithColorByAlphaValue`: a pixel is filled when its alpha is ...
enum TLogicOperator : int
{
    kLogicEqual = 0,
    kLogicNotEqual = 1,
    kLogicGreater = 2,
    kLogicLess = 3,
};

// Arguments of `CImage::CopySectionTransparent` as one record.
struct TCopySectionProps
{
    CImage* source = nullptr;
    RECT sourceRect{0, 0, -1, -1};
    int x = 0;
    int y = 0;
    COLORREF key = 0;
    bool yFromTop = true;
    bool rectFromTop = true;
    bool invert = false;
};
