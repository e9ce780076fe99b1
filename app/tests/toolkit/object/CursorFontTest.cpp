// Cursors from the vector files at the display's scale, and the font search.
#include "ObjectTestSupport.h"

#include "TestEnv.h"
#include "skin/CursorManager.h"
#include "skin/GuiFonts.h"
#include "windows/KYRGuiWindowBase.h"

#include <gtest/gtest.h>

TEST(Cursors, RenderedAtTheScaleUnderTheMouse)
{
    CursorManager manager;
    float scale = 1.5f;
    manager.SetScaleSource([&scale] { return scale; });
    ASSERT_EQ(manager.LoadCursorsFrom(objtest::DataFolder()), CursorManager::kNumCursors);

    const TCursorEntry* entry = manager.GetEntry(18);
    ASSERT_NE(entry, nullptr);
    auto* composite = dynamic_cast<juce::DrawableComposite*>(entry->drawable.get());
    ASSERT_NE(composite, nullptr);
    const auto bounds = composite->getContentArea(); // the file's view box, 21 x 23
    EXPECT_EQ(bounds.getWidth(), 21.0f);
    EXPECT_EQ(bounds.getHeight(), 23.0f);
    const HCURSOR first = manager.GetCursor(18);
    EXPECT_EQ(entry->image.getWidth(), static_cast<int>(bounds.getWidth() * 1.5f));
    EXPECT_EQ(entry->image.getHeight(), static_cast<int>(bounds.getHeight() * 1.5f));
    POINT hotspot{};
    ASSERT_TRUE(GetImageCursorHotspot(first, hotspot));
    EXPECT_EQ(hotspot.x, 15);
    EXPECT_EQ(hotspot.y, 17);
    // The picture has something drawn in it.
    EXPECT_GT(entry->image.getPixelAt(entry->image.getWidth() / 2, entry->image.getHeight() / 2).getAlpha(), 0);

    // Same display: same handle, no new rendering.
    const int renders = manager.GetRenderCount();
    EXPECT_EQ(manager.GetCursor(18), first);
    EXPECT_EQ(manager.GetRenderCount(), renders);
    // Another display scale renders it anew.
    scale = 2.0f;
    const HCURSOR second = manager.GetCursor(18);
    EXPECT_EQ(manager.GetRenderCount(), renders + 1);
    EXPECT_EQ(manager.GetEntry(18)->image.getWidth(), static_cast<int>(bounds.getWidth() * 2.0f));
    ASSERT_TRUE(GetImageCursorHotspot(second, hotspot));
    EXPECT_EQ(hotspot.x, 21);
    EXPECT_EQ(hotspot.y, 23);
    EXPECT_FALSE(IsImageCursor(first) && first != second); // the old handle was destroyed
    EXPECT_TRUE(IsImageCursor(second));

    // Unknown ids give the system arrow.
    EXPECT_EQ(manager.GetCursor(33), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(manager.GetCursor(-1), LoadCursorA(nullptr, IDC_ARROW));
    // Every cursor makes a JUCE cursor (the X server takes it).
    for (int id = 0; id < CursorManager::kNumCursors; ++id)
        EXPECT_NE(MouseCursorFromHandle(manager.GetCursor(id)), juce::MouseCursor()) << id;
    EXPECT_EQ(MouseCursorFromHandle(LoadCursorA(nullptr, IDC_SIZEWE)),
              juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor));
}

TEST(Cursors, MissingFilesLeaveNoEntry)
{
    pvtest::TempDir dir;
    const juce::File folder(dir.path());
    folder.getChildFile("PalRez/Cursors").createDirectory();
    // One file, written with other case: found without regard to case.
    objtest::DataFolder().getChildFile("palrez/cursors/cursor-hand.svg")
        .copyFileTo(folder.getChildFile("PalRez/Cursors/Cursor-Hand.SVG"));
    CursorManager manager;
    manager.SetScaleSource([] { return 1.0f; });
    EXPECT_EQ(manager.LoadCursorsFrom(folder), 1);
    EXPECT_TRUE(manager.HasCursor(7));
    EXPECT_FALSE(manager.HasCursor(18));
    EXPECT_EQ(manager.GetCursor(18), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_NE(manager.GetCursor(7), LoadCursorA(nullptr, IDC_ARROW));
}

TEST(Fonts, NonFreeFacesFallBackToFreeOnes)
{
    GuiFontCache cache;
    const juce::Font bold = cache.Make("Arial", 12.0f, true, false, false, 0.0f);
    EXPECT_EQ(bold.getTypefaceName(), "Liberation Sans");
    EXPECT_TRUE(bold.getTypefaceStyle().containsIgnoreCase("Bold") || bold.isBold());
    EXPECT_FLOAT_EQ(bold.getHeight(), 12.0f);
    EXPECT_EQ(ResolveGuiTypefaceName("DejaVu Sans"), "DejaVu Sans");
    EXPECT_EQ(ResolveGuiTypefaceName("Segoe UI"), "DejaVu Sans");

    // A second identical request is a copy of the made font.
    const int made = cache.NumMadeFonts();
    const juce::Font again = cache.Make("Arial", 12.0f, true, false, false, 0.0f);
    EXPECT_EQ(cache.NumMadeFonts(), made);
    EXPECT_EQ(again.getTypefaceName(), bold.getTypefaceName());
}

TEST(Fonts, EmbeddedStyleFaceWins)
{
    GuiFontCache cache;
    ASSERT_TRUE(cache.AddEmbeddedFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
    const juce::Font font = cache.Make("DejaVu Sans", 12.0f, true, false, false, 0.0f);
    EXPECT_EQ(cache.NumMadeFonts(), 0);
    EXPECT_FLOAT_EQ(font.getHeight(), 12.0f);
    EXPECT_TRUE(font.getTypefaceStyle().containsIgnoreCase("Bold"));

    pvtest::TempDir dir;
    pvtest::writeFile(dir.file("empty.ttf"), "");
    EXPECT_FALSE(cache.AddEmbeddedFont(juce::String(dir.file("empty.ttf"))));
    EXPECT_FALSE(cache.AddEmbeddedFont(juce::String(dir.file("none.ttf"))));
    pvtest::writeFile(dir.file("junk.ttf"), "not a font at all");
    EXPECT_FALSE(cache.AddEmbeddedFont(juce::String(dir.file("junk.ttf"))));
    EXPECT_EQ(cache.NumEmbeddedFonts(), 1);
}

TEST(Fonts, HandlesAreSharedPerLogFont)
{
    GuiFontCache cache;
    HFONT a = cache.GetHFont("DejaVu Sans", 11, 400, 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.GetHFont("DejaVu Sans", 11, 400, 0, 0), a);
    EXPECT_EQ(cache.GetHandleUseCount(a), 2);
    EXPECT_NE(cache.GetHFont("DejaVu Sans", 11, 700, 0, 0), a);
    EXPECT_EQ(cache.GetHandleLogFont(a)->lfHeight, -11);

    const std::string longName(40, 'x');
    HFONT b = cache.GetHFont(longName.c_str(), 10, 400, 0, 1);
    ASSERT_NE(b, nullptr);
    const LOGFONTW* lf = cache.GetHandleLogFont(b);
    int length = 0;
    while (length < 32 && lf->lfFaceName[length])
        ++length;
    EXPECT_EQ(length, 31);
    EXPECT_EQ(lf->lfHeight, -11);
    EXPECT_EQ(lf->lfQuality, 6);
}

TEST(Cursors, PicturesMatchImageMagicksRendering)
{
    if (!pvtest::haveTool("/usr/bin/convert"))
        GTEST_SKIP() << "ImageMagick missing";
    CursorManager manager;
    manager.SetScaleSource([] { return 1.5f; });
    ASSERT_EQ(manager.LoadCursorsFrom(objtest::DataFolder()), CursorManager::kNumCursors);
    pvtest::TempDir dir;
    for (int id : {3, 7, 18, 26})
    {
        const TCursorTableRow& row = CursorManager::kCursorTable[id];
        const juce::File svg = objtest::DataFolder().getChildFile(juce::String(row.file).replaceCharacter('\\', '/'));
        const std::string png = dir.file("cursor" + std::to_string(id) + ".png");
        ASSERT_EQ(pvtest::run("/usr/bin/convert -background none -density 144 '" + svg.getFullPathName().toStdString() +
                              "' PNG32:'" + png + "'"),
                  0);
        const juce::Image reference = juce::ImageFileFormat::loadFrom(juce::File(png));
        ASSERT_TRUE(reference.isValid());
        manager.GetCursor(id);
        const juce::Image& ours = manager.GetEntry(id)->image;
        ASSERT_EQ(ours.getWidth(), reference.getWidth()) << id;
        ASSERT_EQ(ours.getHeight(), reference.getHeight()) << id;
        int agree = 0;
        for (int y = 0; y < ours.getHeight(); ++y)
            for (int x = 0; x < ours.getWidth(); ++x)
                agree += (ours.getPixelAt(x, y).getAlpha() > 127) == (reference.getPixelAt(x, y).getAlpha() > 127);
        EXPECT_GT(agree, ours.getWidth() * ours.getHeight() * 9 / 10) << id;
    }
}
