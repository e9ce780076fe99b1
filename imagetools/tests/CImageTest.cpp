#include "ImageTestSupport.h"

#include "imagetools/CImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(CImage, PixelAccessFollowsTheBottomUpLayout)
{
    CImage image;
    ASSERT_TRUE(image.SetSize(4, 3, 24, true));
    image.SetRGBA(0, 0, 0x00112233);
    // The top-left pixel is the first pixel of the last buffer row.
    const unsigned char* lastRow = image.Buffer() + 2 * image.ImageBuffer().WidthBytes();
    EXPECT_EQ(lastRow[0], 0x33);
    EXPECT_EQ(lastRow[2], 0x11);
    EXPECT_EQ(image.GetRGB(0, 0), 0x00332211ul);
    EXPECT_EQ(image.GetRGBA(0, 0) >> 24, 0ul) << "24-bit raw values have a zero top byte";
    EXPECT_EQ(image.GetAlphaValue(0, 0), 255);
    EXPECT_EQ(image.GetRGB(4, 0), 0ul) << "outside";

    CImage eight;
    ASSERT_TRUE(eight.SetSize(4, 3, 8, true));
    eight.Buffer()[0] = 200;
    EXPECT_EQ(eight.GetRGB(0, 2), 0ul) << "fewer than 24 bits read as 0";

    CImage alpha;
    ASSERT_TRUE(alpha.SetSize(2, 2, 32, true));
    alpha.SetRGBA(1, 1, 0x80010203);
    EXPECT_EQ(alpha.GetAlphaValue(1, 1), 0x80);
}

TEST(CImage, EditStateKeepsTheAngleInOneTurn)
{
    CImageEditState s;
    s.SetRotationAngle(-90);
    EXPECT_EQ(s.RotationAngle(), 270);
    s.SetRotationAngle(720);
    EXPECT_EQ(s.RotationAngle(), 0);
    s.IncrementRotationAngle(-450);
    EXPECT_EQ(s.RotationAngle(), 270);
    s.Invert();
    EXPECT_TRUE(s.IsInverted());
    EXPECT_TRUE(s.HasColorChanges());
    s.Reset();
    EXPECT_TRUE(s.IsUnedited());
}

TEST(CImage, SizedConstructionAndDeletion)
{
    CImage empty(0, 0, 24);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.AspectRatio(), 0.0);

    CImage sized(64, 64, 24);
    sized.SetFileName("/tmp/some/picture.png");
    sized.SetTransparencyType(kTransparencyColor);
    sized.SetOriginalColorDepth(8);
    sized.Delete(true, true, true, true);
    EXPECT_TRUE(sized.IsValid()) << "an image that does not own its buffers keeps them";
    EXPECT_EQ(sized.OriginalColorDepth(), 24u);
    EXPECT_EQ(sized.TransparencyType(), kTransparencyNone);
    EXPECT_EQ(sized.FileName(), nullptr);
}

TEST(CImage, AssignmentCopiesPixelsAndStateButNotToItself)
{
    CImage a;
    ASSERT_TRUE(a.SetSize(5, 4, 24, true));
    imgtest::FillPattern(a);
    a.SetBackgroundColor(0x123456);
    a.ImageEditState().SetRotationAngle(90);
    CImage b;
    b = a;
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(std::memcmp(a.Buffer(), b.Buffer(), a.BufferSize()), 0);
    EXPECT_NE(a.Buffer(), b.Buffer());
    EXPECT_EQ(b.BackgroundColor(), 0x123456ul);
    EXPECT_EQ(b.ImageEditState().RotationAngle(), 90);
    const unsigned char* before = a.Buffer();
    a = a;
    EXPECT_EQ(a.Buffer(), before);
    CImage c(a);
    EXPECT_EQ(c.GetRGB(3, 2), a.GetRGB(3, 2));
}

TEST(CImage, CopyPointersThenClearedOwnershipKeepsThePixels)
{
    CImage target;
    {
        CImage other;
        ASSERT_TRUE(other.SetSize(6, 6, 24, true));
        other.SetRGBA(2, 2, 0x00ABCDEF);
        target.CopyPointers(&other);
        other.SetDeleteBuffersFlag(false);
    }
    ASSERT_TRUE(target.IsValid());
    EXPECT_EQ(target.GetRGBA(2, 2), 0x00ABCDEFul);
}

TEST(CImage, DwordAlignedRowsAndTheChannelTable)
{
    unsigned char packed[9 * 2] = {};
    unsigned rowBytes = 0;
    int error = 0;
    unsigned char* block = CImage::MakeDwordAlignedBuf(packed, 3, 2, &rowBytes, 24, &error);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(rowBytes, 12u);
    std::free(block);
    EXPECT_EQ(CImage::MakeDwordAlignedBuf(nullptr, 3, 2, &rowBytes, 24, &error), nullptr);
    EXPECT_EQ(error, CImage::kErrorNoPixels);

    EXPECT_DOUBLE_EQ(CImage::pRGBtoDoubleTable[1], 0.0039);
    EXPECT_DOUBLE_EQ(CImage::pRGBtoDoubleTable[128], 0.502);
    EXPECT_DOUBLE_EQ(CImage::pRGBtoDoubleTable[109], 0.427451);
    EXPECT_DOUBLE_EQ(CImage::pRGBtoDoubleTable[164], 0.643137);
    EXPECT_DOUBLE_EQ(CImage::pRGBtoDoubleTable[182], 0.713725);
    EXPECT_DOUBLE_EQ(CImage::pRGBtoDoubleTable[255], 1.0);
}

TEST(CImageFiles, ExtensionTables)
{
    EXPECT_TRUE(IsRecognizedImageFileType(".JPG"));
    EXPECT_TRUE(IsRecognizedImageFileType("jpg"));
    EXPECT_TRUE(IsRecognizedImageFileType(".tiff"));
    EXPECT_FALSE(IsRecognizedImageFileType(".aum"));
    EXPECT_FALSE(IsRecognizedImageFileType(".svg"));
    EXPECT_FALSE(IsRecognizedImageFileType(""));
    EXPECT_FALSE(IsRecognizedImageFileType(nullptr));
    EXPECT_TRUE(IsRecognizedImageFileTypeW(L".Png"));
    EXPECT_TRUE(IsUnsupportedImageFileType(".PSD"));
    EXPECT_FALSE(IsUnsupportedImageFileType(".png"));
    EXPECT_TRUE(CImage::FileHasRawExtensionA("/photos/IMG_1.CR2"));
    EXPECT_TRUE(CImage::FileHasRawExtensionW(L"/photos/a.nef"));
    EXPECT_FALSE(CImage::FileHasRawExtensionA("/photos/raw"));
}

TEST(CImageFiles, FileNameIsCutAndItsExtensionSetsTheType)
{
    CImage image;
    const std::string longPath = "/" + std::string(299, 'a');
    image.SetFileName(longPath.c_str());
    ASSERT_NE(image.FileName(), nullptr);
    EXPECT_EQ(std::strlen(image.FileName()), 259u);
    image.SetFileName("/some/folder/picture.GIF");
    EXPECT_EQ(image.ImageFileType(), kImageTypeGIF);
    EXPECT_STREQ(image.Name(), "picture.GIF");
    EXPECT_STREQ(image.FileNameW(), L"/some/folder/picture.GIF");
}

TEST(CImageFiles, ShortPathsAreRefusedWithError3)
{
    CImage image;
    EXPECT_FALSE(image.Open("a.pn", nullptr, true));
    EXPECT_EQ(image.ErrorCode(), CImage::kErrorCannotRead);
    EXPECT_FALSE(image.Open(nullptr, nullptr, true));
    EXPECT_FALSE(image.Open("/does/not/exist.png", nullptr, true));
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.FileName(), nullptr) << "a failed open leaves no file name";
}

TEST(CImageFiles, FittingSizesAndResolution)
{
    struct Case
    {
        int w, h;
        LONG fw, fh;
    };
    for (const Case& c : {Case{400, 200, 100, 50}, Case{200, 400, 50, 100}, Case{50, 50, 50, 50}})
    {
        CImage image;
        ASSERT_TRUE(image.SetSize(c.w, c.h, 24, true));
        const SIZE s = image.GetDimensionsToFixMaxSize(100, 100);
        EXPECT_EQ(s.cx, c.fw) << c.w << "x" << c.h;
        EXPECT_EQ(s.cy, c.fh) << c.w << "x" << c.h;
    }
    CImage wide;
    ASSERT_TRUE(wide.SetSize(300, 101, 24, true));
    wide.ScaleDownToMaxSize(POINT{100, 100});
    EXPECT_EQ(wide.Width(), 100);
    EXPECT_EQ(wide.Height(), 34);

    CImage dpi;
    ASSERT_TRUE(dpi.SetSize(2, 2, 24, true));
    dpi.SetImageDPI(96);
    EXPECT_EQ(dpi.BitmapInfoHeader()->biXPelsPerMeter, 3780);
    dpi.SetImageDPI(72);
    EXPECT_EQ(dpi.BitmapInfoHeader()->biYPelsPerMeter, 2835);
}
