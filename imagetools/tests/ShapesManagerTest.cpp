// Shape bitmaps and the image manager.
#include "ImageTestSupport.h"

#include "imagetools/CImageManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

#include <gtest/gtest.h>

TEST(Shapes, FilledEllipseIsSmoothedIntoAnAlphaChannel)
{
    CImage image;
    ASSERT_TRUE(image.DrawShape(kShapeEllipse, 100, 50, 0, RGB(255, 0, 0), kShapeStyleRegular, nullptr, 1, -1));
    ASSERT_EQ(image.Width(), 100);
    ASSERT_EQ(image.Height(), 50);
    EXPECT_EQ(image.BitsPerPixel(), 32);
    EXPECT_EQ(image.TransparencyType(), kTransparencyAlpha);
    EXPECT_EQ(image.GetRGB(50, 25), static_cast<unsigned long>(RGB(255, 0, 0)));
    EXPECT_EQ(image.GetRGB(0, 0), static_cast<unsigned long>(RGB(255, 0, 0))) << "the colour everywhere";
    EXPECT_EQ(image.GetAlphaValue(50, 25), 255);
    EXPECT_EQ(image.GetAlphaValue(0, 0), 0);
    EXPECT_EQ(image.GetAlphaValue(99, 49), 0);
    int partial = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const int a = image.GetAlphaValue(static_cast<unsigned>(x), static_cast<unsigned>(y));
            if (a > 0 && a < 255)
                ++partial;
        }
    EXPECT_GT(partial, 0) << "the edge is smoothed by the reduction";
    EXPECT_NE(image.SkipColorRLEData(), nullptr);
}

TEST(Shapes, KindsStylesAndRejections)
{
    CImage a, b;
    ASSERT_TRUE(a.DrawShape(kShapeEllipse, 40, 30, 0, RGB(0, 0, 255), kShapeStyleRegular, nullptr, 1, -1));
    ASSERT_TRUE(b.DrawShape(kShapeEllipse2, 40, 30, 0, RGB(0, 0, 255), kShapeStyleRegular, nullptr, 1, -1));
    EXPECT_EQ(std::memcmp(a.Buffer(), b.Buffer(), a.BufferSize()), 0) << "shapes 1 and 2 are drawn alike";

    CImage rect;
    ASSERT_TRUE(rect.DrawShape(kShapeRectangle, 30, 20, 0, RGB(0, 200, 0), kShapeStyleRegular, nullptr, 1, -1));
    EXPECT_EQ(rect.Width(), 30) << "rectangles are drawn at their own size";
    EXPECT_EQ(rect.GetAlphaValue(0, 0), 255);
    EXPECT_EQ(rect.GetAlphaValue(29, 19), 255);

    CImage inverted;
    ASSERT_TRUE(inverted.DrawShape(kShapeEllipse, 60, 60, 0, RGB(9, 9, 9), kShapeStyleInverted, nullptr, 1, -1));
    EXPECT_EQ(inverted.GetAlphaValue(30, 30), 0);
    EXPECT_EQ(inverted.GetAlphaValue(0, 0), 255);

    CImage outline;
    ASSERT_TRUE(outline.DrawShape(kShapeRectangle, 40, 40, 0, RGB(1, 2, 3), kShapeStyleOutline, nullptr, 6, -1));
    EXPECT_EQ(outline.GetAlphaValue(20, 20), 0) << "hollow inside";
    EXPECT_EQ(outline.GetAlphaValue(3, 20), 255) << "the line, inset by 3";

    for (TShape shape : {kShapeDiamond, kShapeHeart, kShapeStar, kShapeTriangle, kShapeOctagon, kShapeHalfEllipse})
    {
        CImage s;
        ASSERT_TRUE(s.DrawShape(shape, 48, 48, 90, RGB(100, 50, 0), kShapeStyleRegular, nullptr, 1, -1)) << shape;
        EXPECT_EQ(s.Width(), 48);
        EXPECT_GT(s.NumOpaquePixels(128, nullptr), 48 * 48 / 5) << shape;
        EXPECT_LT(s.NumOpaquePixels(128, nullptr), 48 * 48) << shape;
    }
    RECT margins{10, 4, 2, 2};
    CImage heart;
    ASSERT_TRUE(heart.DrawShape(kShapeHeart, 300, 300, 0, RGB(200, 0, 0), kShapeStyleRegular, &margins, 1, -1));
    EXPECT_EQ(heart.GetAlphaValue(5, 150), 0) << "nothing inside the left margin";
    EXPECT_GT(heart.NumOpaquePixels(128, nullptr), 10000);

    CImage untouched;
    ASSERT_TRUE(untouched.SetSize(5, 5, 24, true));
    EXPECT_FALSE(untouched.DrawShape(kShapeEllipse, 0, 10, 0, 0, kShapeStyleRegular, nullptr, 1, -1));
    EXPECT_FALSE(untouched.DrawShape(static_cast<TShape>(10), 10, 10, 0, 0, kShapeStyleRegular, nullptr, 1, -1));
    EXPECT_EQ(untouched.Width(), 5);
}

TEST(ImageManager, CountedImagesAreSharedAndReleased)
{
    pvtest::TempDir dir;
    const std::string path = dir.file("Skin.png");
    imgtest::Run(imgtest::kConvert + " -size 8x6 xc:red " + imgtest::Quote(path));
    CImageManager manager;
    CImage* first = manager.AddImage(path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager.AddImage(path.c_str()), first);
    EXPECT_EQ(manager.FindImage(path.c_str()), first) << "a plain lookup takes no reference";
    std::string other = path;
    other.replace(other.find("Skin"), 4, "SKIN");
    imgtest::Run("cp " + imgtest::Quote(path) + " " + imgtest::Quote(other));
    CImage* second = manager.AddImage(other.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "names differing in case are two entries";
    EXPECT_EQ(manager.FindImage(path.c_str(), -1), first);
    EXPECT_EQ(manager.FindImage(path.c_str(), -1), nullptr) << "the last reference deletes it";
    EXPECT_EQ(manager.FindImage(path.c_str()), nullptr);
    EXPECT_EQ(manager.AddImage(dir.file("missing.png").c_str()), nullptr);
}

TEST(ImageManager, DrawablesSvgAndRasterizedImages)
{
    pvtest::TempDir dir;
    const std::string svg = dir.file("icon.svg"), commas = dir.file("commas.svg");
    pvtest::writeFile(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" width=\"48\" height=\"48\">"
                           "<rect x=\"2\" y=\"2\" width=\"20\" height=\"20\" fill=\"#00ff00\"/></svg>");
    pvtest::writeFile(commas, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0,0,24,24\">"
                              "<rect x=\"2\" y=\"2\" width=\"20\" height=\"20\" fill=\"#00ff00\"/></svg>");
    CImageManager manager;
    juce::Drawable* d = manager.AddJuceImage(svg.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getBounds(), juce::Rectangle<int>(0, 0, 24, 24));
    EXPECT_EQ(manager.AddJuceImage(juce::String(svg)), d);
    manager.RemoveJuceImage(d);
    EXPECT_EQ(manager.FindJuceImage(svg.c_str()), d);
    juce::DrawableRectangle stranger;
    manager.RemoveJuceImage(&stranger);
    EXPECT_EQ(manager.FindJuceImage(svg.c_str()), d);
    manager.RemoveJuceImage(d);
    EXPECT_EQ(manager.FindJuceImage(svg.c_str()), nullptr);
    juce::Drawable* c = manager.AddJuceImage(commas.c_str());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->getBounds(), juce::Rectangle<int>(0, 0, 24, 24)) << "a comma-separated viewBox keeps JUCE's bounds";
    manager.RemoveJuceImage(c);
    EXPECT_EQ(manager.AddJuceImage(dir.file("later.svg").c_str()), nullptr);

    EXPECT_NE(manager.AddSVGImage(svg.c_str()), nullptr);
    EXPECT_EQ(manager.AddRasterizedSVGImage(svg.c_str(), 0, 16), nullptr);
    juce::Image* big = manager.AddRasterizedSVGImage(svg.c_str(), 32, 32);
    juce::Image* small = manager.AddRasterizedSVGImage(svg.c_str(), 16, 16);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(big, small);
    EXPECT_EQ(big->getWidth(), 32);
    EXPECT_EQ(big->getPixelAt(16, 16).getGreen(), 255);
    EXPECT_EQ(manager.FindRasterizedSVGImage(svg.c_str(), 16, 16), small) << "takes a reference";
    EXPECT_EQ(manager.RemoveRasterizedSVGImage(svg.c_str(), 16, 16), small);
    EXPECT_EQ(manager.RemoveRasterizedSVGImage(svg.c_str(), 16, 16), nullptr);
}
