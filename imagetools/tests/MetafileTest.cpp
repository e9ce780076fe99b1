// Windows metafiles: reading, sizes, the fit, object slots, colours, rendering,
// and damaged files; one drawing is also rendered by ImageMagick for comparison.
#include "ImageTestSupport.h"

#include "imagetools/CColorTable.h"

#include <gtest/gtest.h>

using imgtest::kConvert;
using imgtest::Quote;

namespace
{
// Builds a metafile record by record.
class Wmf
{
public:
    Wmf& Record(std::uint16_t function, std::initializer_list<int> words)
    {
        std::vector<std::uint8_t> r;
        imgtest::PutLE32(r, static_cast<std::uint32_t>(3 + words.size()));
        imgtest::PutLE16(r, function);
        for (int w : words)
            imgtest::PutLE16(r, static_cast<unsigned>(w) & 0xFFFF);
        m_records.insert(m_records.end(), r.begin(), r.end());
        m_maxRecord = std::max<std::uint32_t>(m_maxRecord, static_cast<std::uint32_t>(3 + words.size()));
        return *this;
    }
    Wmf& Text(int x, int y, const std::string& text)
    {
        std::vector<int> words = {static_cast<int>(text.size())};
        for (size_t i = 0; i < text.size(); i += 2)
            words.push_back(static_cast<unsigned char>(text[i]) |
                            ((i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0) << 8));
        words.push_back(y);
        words.push_back(x);
        std::vector<std::uint8_t> r;
        imgtest::PutLE32(r, static_cast<std::uint32_t>(3 + words.size()));
        imgtest::PutLE16(r, 0x0521);
        for (int w : words)
            imgtest::PutLE16(r, static_cast<unsigned>(w) & 0xFFFF);
        m_records.insert(m_records.end(), r.begin(), r.end());
        return *this;
    }
    // The whole file: placeable header (when bbox given), header, records, end record.
    std::vector<std::uint8_t> Bytes(int objects, bool placeable, int right = 1439, int bottom = 719, int inch = 1440,
                                    int type = 1) const
    {
        std::vector<std::uint8_t> body = m_records;
        const std::vector<std::uint8_t> end = {3, 0, 0, 0, 0, 0};
        body.insert(body.end(), end.begin(), end.end());
        std::vector<std::uint8_t> f;
        if (placeable)
        {
            imgtest::PutLE32(f, 0x9AC6CDD7u);
            imgtest::PutLE16(f, 0);
            imgtest::PutLE16(f, 0);
            imgtest::PutLE16(f, 0);
            imgtest::PutLE16(f, static_cast<unsigned>(right));
            imgtest::PutLE16(f, static_cast<unsigned>(bottom));
            imgtest::PutLE16(f, static_cast<unsigned>(inch));
            imgtest::PutLE32(f, 0);
            unsigned sum = 0;
            for (size_t i = 0; i < 20; i += 2)
                sum ^= f[i] | (f[i + 1] << 8);
            imgtest::PutLE16(f, sum);
        }
        imgtest::PutLE16(f, static_cast<unsigned>(type));
        imgtest::PutLE16(f, 9);
        imgtest::PutLE16(f, 0x0300);
        imgtest::PutLE32(f, static_cast<std::uint32_t>((18 + body.size()) / 2));
        imgtest::PutLE16(f, static_cast<unsigned>(objects));
        imgtest::PutLE32(f, std::max<std::uint32_t>(m_maxRecord, 3));
        imgtest::PutLE16(f, 0);
        f.insert(f.end(), body.begin(), body.end());
        return f;
    }

private:
    std::vector<std::uint8_t> m_records;
    std::uint32_t m_maxRecord = 3;
};

// Origin and extent of a 1440 x 720 window, a solid brush and pen of a colour.
Wmf RectangleDrawing(COLORREF colour, int l, int t, int r, int b)
{
    Wmf w;
    w.Record(0x020B, {0, 0})
        .Record(0x020C, {720, 1440})
        .Record(0x02FC, {0, static_cast<int>(colour & 0xFFFF), static_cast<int>(colour >> 16), 0})
        .Record(0x012D, {0})
        .Record(0x02FA, {0, 1, 0, static_cast<int>(colour & 0xFFFF), static_cast<int>(colour >> 16)})
        .Record(0x012D, {1})
        .Record(0x041B, {b, r, t, l});
    return w;
}

bool IsColour(const CImage& image, int x, int y, COLORREF c)
{
    return image.GetRGB(static_cast<unsigned>(x), static_cast<unsigned>(y)) == c;
}
}

TEST(Metafile, SizesFromThePlaceableHeaderOrADefault)
{
    const auto drawing = RectangleDrawing(RGB(255, 0, 0), 360, 180, 1080, 540);
    auto withHeader = drawing.Bytes(2, true);
    CImage image;
    ASSERT_TRUE(image.LoadWMFFromMemoryBuffer(withHeader.data(), static_cast<int>(withHeader.size())));
    EXPECT_TRUE(image.IsVectorImage());
    EXPECT_EQ(image.Width(), 96);
    EXPECT_EQ(image.Height(), 48);
    EXPECT_EQ(image.VectorWidth(), 96);
    EXPECT_EQ(image.Buffer(), nullptr) << "no pixels until rendered";

    auto plain = drawing.Bytes(2, false);
    ASSERT_TRUE(image.LoadWMFFromMemoryBuffer(plain.data(), static_cast<int>(plain.size())));
    EXPECT_EQ(image.Width(), 100);
    EXPECT_EQ(image.Height(), 100);

    // A header of type 2 opens only behind a placeable header; an inside-out box is 100 x 100.
    auto type2 = drawing.Bytes(2, false, 1439, 719, 1440, 2);
    EXPECT_FALSE(image.LoadWMFFromMemoryBuffer(type2.data(), static_cast<int>(type2.size())));
    EXPECT_EQ(image.VectorBuffer(), nullptr) << "a failed open leaves no vector buffer";
    auto inverted = drawing.Bytes(2, true, -40, -40);
    ASSERT_TRUE(image.LoadWMFFromMemoryBuffer(inverted.data(), static_cast<int>(inverted.size())));
    EXPECT_EQ(image.Width(), 100);
}

TEST(Metafile, TheFitFillsTheWindowUnlessTextIsDrawn)
{
    auto fitted = RectangleDrawing(RGB(255, 0, 0), 360, 180, 1080, 540).Bytes(2, true);
    CImage image;
    ASSERT_TRUE(image.LoadWMFFromMemoryBuffer(fitted.data(), static_cast<int>(fitted.size())));
    ASSERT_TRUE(image.UpdateVectorBuffer(96, 48, nullptr));
    ASSERT_TRUE(image.IsValid());
    EXPECT_TRUE(IsColour(image, 48, 24, RGB(255, 0, 0)));
    EXPECT_TRUE(IsColour(image, 2, 2, RGB(255, 0, 0))) << "stretched to fill";

    auto withText = RectangleDrawing(RGB(255, 0, 0), 360, 180, 1080, 540).Text(0, 0, "").Bytes(2, true);
    ASSERT_TRUE(image.LoadWMFFromMemoryBuffer(withText.data(), static_cast<int>(withText.size())));
    ASSERT_TRUE(image.UpdateVectorBuffer(96, 48, nullptr));
    EXPECT_TRUE(IsColour(image, 48, 24, RGB(255, 0, 0)));
    EXPECT_FALSE(IsColour(image, 2, 2, RGB(255, 0, 0))) << "left at its place and size";
    EXPECT_EQ(image.TransparencyType(), kTransparencyColor);
    EXPECT_EQ(image.TransparentColor(), 0xFFFFFFul) << "white is unused: the background and key";

    // Rendered at two shapes, the window stretches to each.
    ASSERT_TRUE(image.UpdateVectorBuffer(200, 100, nullptr));
    EXPECT_EQ(image.Width(), 200);
    EXPECT_TRUE(IsColour(image, 100, 50, RGB(255, 0, 0)));
    EXPECT_FALSE(IsColour(image, 40, 50, RGB(255, 0, 0)));
    ASSERT_TRUE(image.UpdateVectorBuffer(100, 200, nullptr));
    EXPECT_EQ(image.Height(), 200);
    EXPECT_TRUE(IsColour(image, 50, 100, RGB(255, 0, 0)));
    EXPECT_FALSE(IsColour(image, 50, 40, RGB(255, 0, 0)));

    // With a rotation edit of 90 degrees, 200 x 100 renders at 100 x 200 and turns.
    image.ImageEditState().SetRotationAngle(90);
    ASSERT_TRUE(image.UpdateVectorBuffer(200, 100, nullptr));
    EXPECT_EQ(image.Width(), 200);
    EXPECT_EQ(image.Height(), 100);
}

TEST(Metafile, WhiteDrawingsRenderOnAnUnusedGrey)
{
    auto white = RectangleDrawing(RGB(255, 255, 255), 360, 180, 1080, 540).Text(0, 0, "").Bytes(2, true);
    CImage image;
    ASSERT_TRUE(image.LoadWMFFromMemoryBuffer(white.data(), static_cast<int>(white.size())));
    ASSERT_NE(image.ColorTable(), nullptr);
    EXPECT_TRUE(image.ColorTable()->ColorIsInTable(RGB(255, 255, 255)));
    ASSERT_TRUE(image.UpdateVectorBuffer(96, 48, nullptr));
    EXPECT_TRUE(IsColour(image, 48, 24, RGB(255, 255, 255)));
    EXPECT_TRUE(IsColour(image, 1, 1, RGB(254, 254, 254)));
    EXPECT_EQ(image.TransparentColor(), static_cast<unsigned long>(RGB(254, 254, 254)));

    CImage withBackground;
    ASSERT_TRUE(withBackground.LoadWMFFromMemoryBuffer(white.data(), static_cast<int>(white.size())));
    withBackground.SetBackgroundColor(RGB(0, 0, 90));
    ASSERT_TRUE(withBackground.UpdateVectorBuffer(96, 48, nullptr));
    EXPECT_TRUE(IsColour(withBackground, 1, 1, RGB(0, 0, 90)));
    EXPECT_FALSE(withBackground.Transparent()) << "a background colour makes the key count as opaque";
}

TEST(Metafile, ObjectSlotsCachesAndColourEdits)
{
    // Two identical brushes, the first deleted: the second still paints.
    Wmf w;
    w.Record(0x020C, {720, 1440})
        .Record(0x02FC, {0, 0x00FF, 0, 0})
        .Record(0x02FC, {0, 0x00FF, 0, 0})
        .Record(0x01F0, {0})
        .Record(0x012D, {1})
        .Record(0x02FC, {0, 0xFF00, 0, 0}) // a third creation finds no free slot once the first is refilled
        .Record(0x02FC, {0, 0xFF00, 0, 0})
        .Record(0x012D, {2}) // index beyond the two slots: nothing
        .Record(0x041B, {540, 1080, 180, 360})
        .Text(0, 0, "");
    auto bytes = w.Bytes(2, true);
    CImage image;
    ASSERT_TRUE(image.LoadWMFFromMemoryBuffer(bytes.data(), static_cast<int>(bytes.size())));
    ASSERT_TRUE(image.UpdateVectorBuffer(96, 48, nullptr));
    EXPECT_TRUE(IsColour(image, 48, 24, RGB(255, 0, 0)));

    // Inverting twice gives the colours back; brightness +300 saturates.
    auto red = RectangleDrawing(RGB(200, 10, 10), 360, 180, 1080, 540).Text(0, 0, "").Bytes(2, true);
    ASSERT_TRUE(image.LoadWMFFromMemoryBuffer(red.data(), static_cast<int>(red.size())));
    ASSERT_TRUE(image.UpdateVectorBuffer(96, 48, nullptr));
    EXPECT_TRUE(IsColour(image, 48, 24, RGB(200, 10, 10)));
    image.Invert();
    ASSERT_TRUE(image.UpdateVectorBuffer(96, 48, nullptr));
    EXPECT_TRUE(IsColour(image, 48, 24, RGB(55, 245, 245)));
    image.Invert();
    ASSERT_TRUE(image.UpdateVectorBuffer(96, 48, nullptr));
    EXPECT_TRUE(IsColour(image, 48, 24, RGB(200, 10, 10)));
    image.ChangeBrightness(300, 0, 0);
    ASSERT_TRUE(image.UpdateVectorBuffer(96, 48, nullptr));
    EXPECT_TRUE(IsColour(image, 48, 24, RGB(255, 10, 10)));

    // A header that declares no object slots renders as the background alone.
    auto none = RectangleDrawing(RGB(255, 0, 0), 360, 180, 1080, 540).Bytes(0, true);
    ASSERT_TRUE(image.LoadWMFFromMemoryBuffer(none.data(), static_cast<int>(none.size())));
    ASSERT_TRUE(image.UpdateVectorBuffer(20, 10, nullptr));
    EXPECT_TRUE(IsColour(image, 10, 5, image.TransparentColor()));
}

TEST(Metafile, DamagedAndTruncatedFiles)
{
    auto bytes = RectangleDrawing(RGB(255, 0, 0), 360, 180, 1080, 540).Text(0, 0, "").Bytes(2, true);
    CImage image;
    // Cut inside the last records: the file is read to its end and what is whole is kept.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 20);
    ASSERT_TRUE(image.LoadWMFFromMemoryBuffer(cut.data(), static_cast<int>(cut.size())));
    ASSERT_TRUE(image.UpdateVectorBuffer(96, 48, nullptr));

    // A record claiming more words than the file holds stops the walk; garbage sizes do not crash.
    auto broken = bytes;
    const size_t firstRecord = 22 + 18;
    broken[firstRecord + 0] = 0xFF;
    broken[firstRecord + 1] = 0xFF;
    broken[firstRecord + 2] = 0xFF;
    broken[firstRecord + 3] = 0x7F;
    ASSERT_TRUE(image.LoadWMFFromMemoryBuffer(broken.data(), static_cast<int>(broken.size())));
    ASSERT_TRUE(image.UpdateVectorBuffer(16, 16, nullptr));
    auto bigSize = bytes;
    bigSize[22 + 6] = 0xFF, bigSize[22 + 7] = 0xFF, bigSize[22 + 8] = 0xFF, bigSize[22 + 9] = 0xFF;
    ASSERT_TRUE(image.LoadWMFFromMemoryBuffer(bigSize.data(), static_cast<int>(bigSize.size())));
    EXPECT_FALSE(image.LoadWMFFromMemoryBuffer(bytes.data(), 30));
    EXPECT_FALSE(image.LoadWMFFromMemoryBuffer(nullptr, 0));

    // Short records of every stored kind keep their defaults and play safely.
    Wmf shortRecords;
    for (int f : {0x00F7, 0x0102, 0x0103, 0x0104, 0x0127, 0x012A, 0x012D, 0x0142, 0x01F0, 0x0201, 0x020A, 0x020B,
                  0x0213, 0x0228, 0x0234, 0x02FA, 0x02FB, 0x02FC, 0x0324, 0x0325, 0x0410, 0x0418, 0x0419, 0x041F,
                  0x0429, 0x0521, 0x0538, 0x0548, 0x061C, 0x061D, 0x06FF, 0x0817, 0x081A, 0x0830, 0x0A32})
        shortRecords.Record(static_cast<std::uint16_t>(f), {});
    shortRecords.Record(0x0538, {2, 5, -1}).Record(0x0A32, {10, 10, 200, 6, 0, 0, 5, 5});
    auto shortBytes = shortRecords.Bytes(4, true);
    ASSERT_TRUE(image.LoadWMFFromMemoryBuffer(shortBytes.data(), static_cast<int>(shortBytes.size())));
    EXPECT_TRUE(image.UpdateVectorBuffer(32, 16, nullptr));
}

TEST(Metafile, OpensFromAFileAndMatchesImageMagicksRendering)
{
    pvtest::TempDir dir;
    const std::string path = dir.file("shapes.wmf");
    Wmf w = RectangleDrawing(RGB(0, 0, 255), 360, 180, 1080, 540);
    w.Record(0x02FC, {0, 0x00FF, 0, 0}).Record(0x012D, {2}).Record(0x0418, {700, 300, 20, 20});
    w.Text(1400, 700, "");
    imgtest::WriteBytes(path, w.Bytes(3, true));
    CImage image;
    ASSERT_TRUE(image.Open(path.c_str(), nullptr, true));
    EXPECT_EQ(image.ImageFileType(), kImageTypeWMF);
    EXPECT_EQ(image.OriginalWidth(), 96);
    ASSERT_TRUE(image.UpdateVectorBuffer(96, 48, nullptr));

    const std::string png = dir.file("magick.png");
    imgtest::Run(kConvert + " -density 96 " + Quote(path) + " -background white -flatten -resize 96x48! " +
                 Quote(png));
    int w2 = 0, h2 = 0;
    const auto magick = imgtest::MagickRgb(png, w2, h2);
    ASSERT_EQ(w2, 96);
    // Sample points well inside each shape and in the empty corner: the colours agree.
    struct Point
    {
        int x, y;
        COLORREF colour;
    };
    for (const Point& p : {Point{48, 24, RGB(0, 0, 255)}, Point{8, 8, RGB(255, 0, 0)}, Point{90, 44, 0xFFFFFF}})
    {
        const std::uint8_t* m = &magick[(static_cast<size_t>(p.y) * 96 + p.x) * 3];
        EXPECT_EQ(RGB(m[0], m[1], m[2]), p.colour) << "ImageMagick at " << p.x << "," << p.y;
        EXPECT_EQ(image.GetRGB(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)), p.colour)
            << "ours at " << p.x << "," << p.y;
    }
    CImage raster;
    ASSERT_TRUE(raster.Open(path.c_str(), nullptr, true));
    raster.ConvertVectorToRaster(RGB(0, 255, 0));
    EXPECT_EQ(raster.ImageFileType(), kImageTypeNone);
    ASSERT_TRUE(raster.IsValid());
    EXPECT_TRUE(IsColour(raster, 90, 44, RGB(0, 255, 0))) << "the background shows the fill colour";
    EXPECT_TRUE(IsColour(raster, 48, 24, RGB(0, 0, 255)));
}
