// The thumbnail disk cache: file layout, reading every storage type, damage
// handling, stale entries and free-block reuse, pairs and two threads.
#include "imagebrowser/CThumbnail.h"
#include "imagebrowser/CThumbnailCache.h"
#include "imagebrowser/ThumbnailCacheFormat.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <fstream>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>

using namespace thumbcache;

namespace
{
std::vector<unsigned char> Bytes(const std::string& path)
{
    const std::string text = pvtest::readFile(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    pvtest::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

juce::Image Gradient(int width, int height, juce::Image::PixelFormat format = juce::Image::RGB)
{
    juce::Image image(format, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt(x, y, juce::Colour(static_cast<juce::uint8>(x * 4), static_cast<juce::uint8>(y * 6),
                                                static_cast<juce::uint8>(200 - x - y)));
    return image;
}

juce::Image Solid(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::RGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

// Writes a real PNG file so the image has a last-write time.
void WritePng(const std::string& path, const juce::Image& image)
{
    juce::File file(path);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    juce::PNGImageFormat().writeImageToStream(image, out);
}

// ARGB images keep premultiplied pixels: a partly transparent pixel may come
// back a step or two off per channel (premultiplied twice), so those compare
// with a small tolerance.
void ExpectSamePixels(const juce::Image& expected, const juce::Image& actual, int tolerance = 0)
{
    ASSERT_TRUE(actual.isValid());
    ASSERT_EQ(expected.getWidth(), actual.getWidth());
    ASSERT_EQ(expected.getHeight(), actual.getHeight());
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            const juce::Colour e = expected.getPixelAt(x, y);
            const juce::Colour a = actual.getPixelAt(x, y);
            ASSERT_EQ(e.getAlpha(), a.getAlpha()) << x << "," << y;
            ASSERT_NEAR(e.getRed(), a.getRed(), tolerance) << x << "," << y;
            ASSERT_NEAR(e.getGreen(), a.getGreen(), tolerance) << x << "," << y;
            ASSERT_NEAR(e.getBlue(), a.getBlue(), tolerance) << x << "," << y;
        }
}

bool Store(CThumbnailCache& cache, const std::string& path, const juce::Image& image)
{
    CThumbnail thumbnail;
    thumbnail.SetPath(path);
    thumbnail.SetImage(image);
    return cache.AddThumbnail(&thumbnail, image.getWidth() * 10, image.getHeight() * 10);
}

juce::Image ReadBack(CThumbnailCache& cache, const std::string& path)
{
    CThumbnail thumbnail;
    thumbnail.SetPath(path);
    if (!cache.ReadThumbnail(thumbnail) || thumbnail.GetImage() == nullptr)
        return {};
    return *thumbnail.GetImage();
}

class ThumbnailCache : public ::testing::Test
{
protected:
    pvtest::IsolatedHome home;
    pvtest::TempDir images;
    std::string folder = images.path() + "/cache";
};
}

TEST(ThumbnailRunLength, TokensRowsAndRefusals)
{
    const auto stream = [](std::initializer_list<unsigned char> tokens) {
        std::vector<unsigned char> s = {0x11, 0x0E, 0x01, 0x0C};
        s.insert(s.end(), tokens);
        return s;
    };
    struct Case
    {
        const char* what;
        std::vector<unsigned char> data;
        int width, rows;
        bool ok;
    };
    const Case cases[] = {
        {"2x1 one run of 2", stream({0xFB, 2, 1, 2, 3}), 2, 1, true},
        {"2x1 run of 3 crosses the row end", stream({0xFB, 3, 1, 2, 3}), 2, 1, false},
        {"2x2 ends after the first row", stream({0xFB, 2, 1, 2, 3}), 2, 2, false},
        {"2x2 one run per row", stream({0xFB, 2, 1, 2, 3, 0xFB, 2, 4, 5, 6}), 2, 2, true},
        {"literal then blue 0xFB as a run of 1", stream({9, 8, 7, 0xFB, 1, 0xFB, 0, 0}), 2, 1, true},
        {"a run of 0 stands for no pixel", stream({0xFB, 0, 1, 1, 1, 9, 8, 7}), 1, 1, true},
        {"token cut short", stream({0xFB, 2, 1}), 2, 1, false},
        {"literal cut short", stream({9, 8}), 1, 1, false},
        {"wrong magic", {0x11, 0x0E, 0x01, 0x0D, 1, 2, 3}, 1, 1, false},
        {"magic only", stream({}), 1, 1, false},
        {"three bytes", {0x11, 0x0E, 0x01}, 1, 1, false},
    };
    for (const Case& c : cases)
    {
        const std::uint32_t stride = RowStride(c.width, 24);
        std::vector<unsigned char> pixels(stride * static_cast<std::uint32_t>(c.rows), 0xEE);
        EXPECT_EQ(c.ok, UnpackRunLength(c.data.data(), static_cast<std::uint32_t>(c.data.size()), pixels.data(),
                                        static_cast<std::uint32_t>(pixels.size()), c.rows, c.width, stride))
            << c.what;
        if (c.ok)
        {
            EXPECT_EQ(0xEE, pixels[static_cast<std::size_t>(c.width) * 3]) << c.what << ": row padding is not written";
        }
    }
    // Second row starts one stride further on; 0xFB literal decodes to its colour.
    const auto twoRows = stream({0xFB, 2, 1, 2, 3, 0xFB, 2, 4, 5, 6});
    std::vector<unsigned char> pixels(16, 0);
    ASSERT_TRUE(UnpackRunLength(twoRows.data(), static_cast<std::uint32_t>(twoRows.size()), pixels.data(), 16, 2, 2, 8));
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 1, 2, 3, 0, 0, 4, 5, 6, 4, 5, 6, 0, 0}), pixels);
    std::vector<unsigned char> small(7, 0);
    EXPECT_FALSE(UnpackRunLength(twoRows.data(), static_cast<std::uint32_t>(twoRows.size()), small.data(), 7, 2, 2, 8));
    EXPECT_FALSE(UnpackRunLength(nullptr, 10, pixels.data(), 16, 2, 2, 8));
}

TEST_F(ThumbnailCache, RawRoundTripAndFileLayout)
{
    const std::string path = images.path() + "/pics/sky.png";
    const juce::Image picture = Gradient(60, 40);
    WritePng(path, picture);
    {
        CThumbnailCache cache;
        ASSERT_TRUE(cache.SetFolder(folder.c_str()));
        ASSERT_TRUE(cache.Open(65, 65, "tiles"));
        EXPECT_EQ(folder + "/tiles04v65w65hdirs.idx", cache.DirectoryTablePath());
        EXPECT_EQ(folder + "/tiles04v0ix65w65h.idx", cache.EntryFilePath(0));
        EXPECT_EQ(folder + "/tiles04v0ix65w65h.dat", cache.PixelFilePath(0));
        EXPECT_EQ(folder + "/tiles04v65w65h.vac", cache.FreeLogPath());
        EXPECT_FALSE(cache.IsCached(path.c_str()));
        ASSERT_TRUE(Store(cache, path, picture));
        EXPECT_TRUE(cache.IsCached(path.c_str()));
        EXPECT_TRUE(Store(cache, path, picture)) << "already cached answers true";
    }
    const auto table = Bytes(folder + "/tiles04v65w65hdirs.idx");
    const std::string directory = images.path() + "/pics";
    ASSERT_EQ(Align4(20 + static_cast<std::uint32_t>(directory.size()) + 1), table.size());
    EXPECT_EQ(kDirectoryMagic, GetU32(table.data()));
    EXPECT_EQ(0, GetI32(table.data() + 4));
    EXPECT_EQ(0, GetI32(table.data() + 8));
    EXPECT_EQ(0, GetI32(table.data() + 12)) << "first entry at offset 0 of entry file 0";
    EXPECT_EQ(directory.size() + 1, GetU32(table.data() + 16));

    const auto entries = Bytes(folder + "/tiles04v0ix65w65h.idx");
    ASSERT_EQ(72u, entries.size()) << "\"sky.png\": N = 8, record padded to 72";
    EXPECT_EQ(kEntryMagic, GetU32(entries.data()));
    const TThumbHeader header = ReadHeader(entries.data() + 4);
    EXPECT_EQ(-1, header.previous);
    EXPECT_EQ(-1, header.next);
    EXPECT_EQ(60u, header.width);
    EXPECT_EQ(40u, header.height);
    EXPECT_EQ(24u, header.bitsPerPixel);
    EXPECT_EQ(600u, header.sourceWidth);
    EXPECT_EQ(RowStride(60, 24) * 40, header.dataSize);
    EXPECT_EQ(header.dataSize, header.capacity);
    std::uint64_t written = 0;
    ASSERT_TRUE(FileWriteTime(path, written));
    EXPECT_EQ(written, header.Time());

    const auto pixels = Bytes(folder + "/tiles04v0ix65w65h.dat");
    ASSERT_EQ(Align4(60 + header.dataSize), pixels.size());
    EXPECT_EQ(kPixelMagic, GetU32(pixels.data()));
    EXPECT_EQ(0, std::memcmp(pixels.data() + 4 + 8, entries.data() + 4 + 8, 48));
    // Bottom row first, B G R.
    const juce::Colour bottomLeft = picture.getPixelAt(0, 39);
    EXPECT_EQ(bottomLeft.getBlue(), pixels[60]);
    EXPECT_EQ(bottomLeft.getGreen(), pixels[61]);
    EXPECT_EQ(bottomLeft.getRed(), pixels[62]);

    CThumbnailCache again;
    ASSERT_TRUE(again.SetFolder(folder.c_str()));
    ASSERT_TRUE(again.Open(65, 65, "tiles"));
    EXPECT_TRUE(again.IsCached(path.c_str()));
    ExpectSamePixels(picture, ReadBack(again, path));
    TThumbHeader info;
    ASSERT_TRUE(again.GetEntryInfo(path.c_str(), info));
    EXPECT_EQ(400u, info.sourceHeight);

    // Another size or prefix is a different cache in the same folder.
    CThumbnailCache other;
    ASSERT_TRUE(other.SetFolder(folder.c_str()));
    ASSERT_TRUE(other.Open(64, 65, "tiles"));
    EXPECT_FALSE(other.IsCached(path.c_str()));
    EXPECT_TRUE(juce::File(folder + "/tiles04v0ix65w65h.idx").existsAsFile());
}

TEST_F(ThumbnailCache, NamePaddingAndLinkedRecords)
{
    CThumbnailCache cache;
    ASSERT_TRUE(cache.SetFolder(folder.c_str()));
    ASSERT_TRUE(cache.Open(16, 16, ""));
    const std::string dir = images.path() + "/d";
    ASSERT_TRUE(Store(cache, dir + "/abc", Solid(2, 2, juce::Colours::red)));  // N = 4, no padding: 68
    ASSERT_TRUE(Store(cache, dir + "/abcd", Solid(2, 2, juce::Colours::blue))); // N = 5, 3 padding: 72
    ASSERT_TRUE(Store(cache, dir + "/e", Solid(2, 2, juce::Colours::green)));
    const auto entries = Bytes(cache.EntryFilePath(0));
    ASSERT_EQ(68u + 72u + 68u, entries.size());
    EXPECT_EQ(4u, GetU32(entries.data() + 60));
    EXPECT_EQ(5u, GetU32(entries.data() + 68 + 60));
    EXPECT_EQ(kEntryMagic, GetU32(entries.data() + 140));
    EXPECT_EQ(68, ReadHeader(entries.data() + 4).next);
    EXPECT_EQ(0, ReadHeader(entries.data() + 68 + 4).previous);
    EXPECT_EQ(140, ReadHeader(entries.data() + 68 + 4).next);
    EXPECT_EQ(68, ReadHeader(entries.data() + 140 + 4).previous);

    CThumbnailCache again;
    ASSERT_TRUE(again.SetFolder(folder.c_str()));
    ASSERT_TRUE(again.Open(16, 16, ""));
    ExpectSamePixels(Solid(2, 2, juce::Colours::blue), ReadBack(again, dir + "/abcd"));
    EXPECT_EQ(3, again.EntryCount(0));
}

TEST_F(ThumbnailCache, ReadsEveryStorageType)
{
    const std::string dir = images.path() + "/typed";
    const juce::Image picture = Gradient(5, 3);
    const std::uint32_t stride24 = RowStride(5, 24);
    const auto raw24 = [&] {
        std::vector<unsigned char> rows(stride24 * 3, 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
            {
                const juce::Colour c = picture.getPixelAt(x, y);
                unsigned char* p = rows.data() + (2 - y) * stride24 + x * 3;
                p[0] = c.getBlue(), p[1] = c.getGreen(), p[2] = c.getRed();
            }
        return rows;
    }();
    std::vector<unsigned char> rle = {0x11, 0x0E, 0x01, 0x0C};
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 5; ++x)
        {
            const unsigned char* p = raw24.data() + row * stride24 + x * 3;
            if (p[0] == kRunToken)
                rle.insert(rle.end(), {kRunToken, 1, p[0], p[1], p[2]});
            else
                rle.insert(rle.end(), {p[0], p[1], p[2]});
        }
    std::vector<unsigned char> palette(1024, 0);
    const std::uint32_t stride8 = RowStride(5, 8);
    std::vector<unsigned char> indexed = palette;
    indexed.resize(1024 + stride8 * 3, 0);
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 5; ++x)
        {
            const int index = row * 5 + x;
            std::memcpy(indexed.data() + index * 4, raw24.data() + row * stride24 + x * 3, 3);
            indexed[1024 + row * stride8 + x] = static_cast<unsigned char>(index);
        }
    juce::Image argb = Gradient(5, 3, juce::Image::ARGB);
    argb.setPixelAt(1, 1, juce::Colour::fromRGBA(10, 20, 30, 128));
    const std::uint32_t stride32 = RowStride(5, 32);
    std::vector<unsigned char> raw32(stride32 * 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            const juce::Colour c = argb.getPixelAt(x, y);
            unsigned char* p = raw32.data() + (2 - y) * stride32 + x * 4;
            p[0] = c.getBlue(), p[1] = c.getGreen(), p[2] = c.getRed(), p[3] = c.getAlpha();
        }
    juce::MemoryOutputStream jpegStream;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality(1.0f);
    ASSERT_TRUE(jpeg.writeImageToStream(picture, jpegStream));
    const auto* jpegBytes = static_cast<const unsigned char*>(jpegStream.getData());
    const std::vector<unsigned char> jpegData(jpegBytes, jpegBytes + jpegStream.getDataSize());
    const juce::Image jpegDecoded = juce::ImageFileFormat::loadFrom(jpegStream.getData(), jpegStream.getDataSize());

    struct Case
    {
        const char* name;
        std::int32_t type;
        int bitsPerPixel;
        const std::vector<unsigned char>* data;
        juce::Image expected;
    };
    const Case cases[] = {
        {"raw24.png", kStorageRaw, 24, &raw24, picture},
        {"raw32.png", kStorageRaw, 32, &raw32, argb},
        {"jpeg.jpg", kStorageJpeg, 24, &jpegData, jpegDecoded},
        {"packed.png", kStorageRunLength, 24, &rle, picture},
        {"palette.png", kStoragePalette, 8, &indexed, picture},
    };
    // Write the cache files by hand: one directory, one entry per case.
    juce::File(folder).createDirectory();
    std::vector<unsigned char> entryFile, pixelFile;
    std::int32_t previous = -1;
    for (const Case& c : cases)
    {
        TThumbHeader header;
        header.previous = previous;
        header.capacity = static_cast<std::uint32_t>(c.data->size());
        header.pixelOffset = static_cast<std::uint32_t>(pixelFile.size());
        header.SetTime(CurrentFileTime());
        header.dataSize = static_cast<std::uint32_t>(c.data->size());
        header.width = 5;
        header.height = 3;
        header.bitsPerPixel = static_cast<std::uint16_t>(c.bitsPerPixel);
        header.colourDepth = header.bitsPerPixel;
        header.storageType = c.type;
        const auto offset = static_cast<std::int32_t>(entryFile.size());
        if (previous >= 0)
            PutU32(entryFile.data() + previous + 8, static_cast<std::uint32_t>(offset));
        const auto entry = MakeEntryRecord(header, c.name);
        entryFile.insert(entryFile.end(), entry.begin(), entry.end());
        auto pixel = MakePixelRecordHead(header);
        pixel.insert(pixel.end(), c.data->begin(), c.data->end());
        pixel.resize(Align4(static_cast<std::uint32_t>(pixel.size())), 0);
        pixelFile.insert(pixelFile.end(), pixel.begin(), pixel.end());
        previous = offset;
    }
    WriteBytes(folder + "/04v8w8hdirs.idx", MakeDirectoryRecord(0, 0, 0, dir));
    WriteBytes(folder + "/04v0ix8w8h.idx", entryFile);
    WriteBytes(folder + "/04v0ix8w8h.dat", pixelFile);

    CThumbnailCache cache;
    ASSERT_TRUE(cache.SetFolder(folder.c_str()));
    ASSERT_TRUE(cache.Open(8, 8, ""));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(cache.IsCached((dir + "/" + c.name).c_str()));
        ExpectSamePixels(c.expected, ReadBack(cache, dir + "/" + c.name), c.bitsPerPixel == 32 ? 2 : 0);
    }
    EXPECT_EQ(5, cache.EntryCount(0));
}

TEST_F(ThumbnailCache, DamagedDirectoryTableResets)
{
    const std::string path = images.path() + "/a/one.png";
    for (const std::size_t extra : {std::size_t{1}, std::size_t{4}})
    {
        SCOPED_TRACE(extra);
        {
            CThumbnailCache cache;
            ASSERT_TRUE(cache.SetFolder(folder.c_str()));
            ASSERT_TRUE(cache.Open(32, 32, "x"));
            ASSERT_TRUE(Store(cache, path, Solid(4, 4, juce::Colours::orange)));
            cache.RemoveThumbnail(path.c_str()); // leaves a free-block log behind
            ASSERT_TRUE(Store(cache, path, Solid(4, 4, juce::Colours::orange)));
        }
        const std::string table = folder + "/x04v32w32hdirs.idx";
        auto bytes = Bytes(table);
        bytes.resize(bytes.size() + extra, 0);
        WriteBytes(table, bytes);

        CThumbnailCache cache;
        ASSERT_TRUE(cache.SetFolder(folder.c_str()));
        EXPECT_FALSE(cache.Open(32, 32, "x"));
        EXPECT_FALSE(juce::File(table).exists());
        EXPECT_FALSE(juce::File(cache.EntryFilePath(0)).exists());
        EXPECT_FALSE(juce::File(cache.PixelFilePath(0)).exists());
        EXPECT_FALSE(juce::File(cache.FreeLogPath()).exists());
        EXPECT_FALSE(cache.IsCached(path.c_str()));
        // The emptied cache takes thumbnails again.
        ASSERT_TRUE(Store(cache, path, Solid(4, 4, juce::Colours::orange)));
        ExpectSamePixels(Solid(4, 4, juce::Colours::orange), ReadBack(cache, path));
        cache.Reset();
    }
}

TEST_F(ThumbnailCache, DamagedEntryFilesAreRefusedSafely)
{
    const std::string dir = images.path() + "/b";
    {
        CThumbnailCache cache;
        ASSERT_TRUE(cache.SetFolder(folder.c_str()));
        ASSERT_TRUE(cache.Open(32, 32, ""));
        ASSERT_TRUE(Store(cache, dir + "/1.png", Solid(4, 4, juce::Colours::red)));
        ASSERT_TRUE(Store(cache, dir + "/2.png", Solid(4, 4, juce::Colours::red)));
    }
    const std::string entryPath = folder + "/04v0ix32w32h.idx";
    const auto good = Bytes(entryPath);
    struct Case
    {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
        bool resets;
        bool firstServed;
    };
    const Case cases[] = {
        {"next points past a record boundary", [](auto& b) { PutU32(b.data() + 4 + 4, 6); }, false, true},
        {"next points back at itself", [](auto& b) { PutU32(b.data() + 4 + 4, 0); }, false, true},
        {"width above the maximum", [](auto& b) { PutU16(b.data() + 4 + 36, 33); }, false, false},
        {"name without its NUL", [](auto& b) { b[64 + 5] = 'x'; }, false, false},
        {"huge data size", [](auto& b) { PutU32(b.data() + 4 + 32, 0xFFFFFFF0u); }, false, false},
        {"length not a multiple of 4", [](auto& b) { b.push_back(0); }, true, false},
        {"wrong magic at the start", [](auto& b) { b[0] ^= 0xFF; }, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        c.damage(bytes);
        WriteBytes(entryPath, bytes);
        CThumbnailCache cache;
        ASSERT_TRUE(cache.SetFolder(folder.c_str()));
        ASSERT_TRUE(cache.Open(32, 32, ""));
        EXPECT_EQ(c.firstServed, cache.IsCached((dir + "/1.png").c_str()));
        EXPECT_FALSE(ReadBack(cache, dir + "/2.png").isValid());
        EXPECT_EQ(!c.resets, juce::File(folder + "/04v32w32hdirs.idx").exists());
        // A new entry of the directory starts a fresh list that reads back.
        ASSERT_TRUE(Store(cache, dir + "/3.png", Solid(4, 4, juce::Colours::blue)));
        CThumbnailCache reopened;
        ASSERT_TRUE(reopened.SetFolder(folder.c_str()));
        ASSERT_TRUE(reopened.Open(32, 32, ""));
        ExpectSamePixels(Solid(4, 4, juce::Colours::blue), ReadBack(reopened, dir + "/3.png"));
        reopened.Reset();
        CThumbnailCache rebuilt;
        ASSERT_TRUE(rebuilt.SetFolder(folder.c_str()));
        ASSERT_TRUE(rebuilt.Open(32, 32, ""));
        ASSERT_TRUE(Store(rebuilt, dir + "/1.png", Solid(4, 4, juce::Colours::red)));
        ASSERT_TRUE(Store(rebuilt, dir + "/2.png", Solid(4, 4, juce::Colours::red)));
    }
}

TEST_F(ThumbnailCache, StaleEntryIsDeletedAndItsBlocksReused)
{
    const std::string path = images.path() + "/s/pic.png";
    WritePng(path, Solid(8, 8, juce::Colours::red));
    CThumbnailCache cache;
    ASSERT_TRUE(cache.SetFolder(folder.c_str()));
    ASSERT_TRUE(cache.Open(32, 32, "s"));
    ASSERT_TRUE(Store(cache, path, Solid(8, 8, juce::Colours::red)));
    const auto pixelSize = Bytes(cache.PixelFilePath(0)).size();
    const auto entrySize = Bytes(cache.EntryFilePath(0)).size();

    // The image is written again, later than the stored time.
    struct timeval later[2] = {{2000000000, 0}, {2000000000, 0}};
    ASSERT_EQ(0, ::utimes(path.c_str(), later));
    EXPECT_FALSE(cache.IsCached(path.c_str()));
    auto entries = Bytes(cache.EntryFilePath(0));
    EXPECT_EQ(1u, ReadHeader(entries.data() + 4).deleted);
    EXPECT_EQ(1u, ReadHeader(Bytes(cache.PixelFilePath(0)).data() + 4).deleted);
    EXPECT_EQ(1, cache.FreeBlockCount(kFreeEntryBlock));
    EXPECT_EQ(1, cache.FreeBlockCount(kFreePixelBlock));
    auto log = Bytes(cache.FreeLogPath());
    ASSERT_EQ(32u, log.size());
    EXPECT_EQ(kFreeEntryBlock, GetU32(log.data()));
    EXPECT_EQ(8u, GetU32(log.data() + 12)) << "name length with its NUL";
    EXPECT_EQ(kFreePixelBlock, GetU32(log.data() + 16));
    EXPECT_EQ(RowStride(8, 24) * 8, GetU32(log.data() + 28));

    // A smaller thumbnail of the same name goes into the freed blocks.
    ASSERT_TRUE(Store(cache, path, Solid(6, 6, juce::Colours::green)));
    EXPECT_EQ(pixelSize, Bytes(cache.PixelFilePath(0)).size());
    EXPECT_EQ(entrySize, Bytes(cache.EntryFilePath(0)).size());
    log = Bytes(cache.FreeLogPath());
    EXPECT_EQ(255u, GetU32(log.data() + 4));
    EXPECT_EQ(255u, GetU32(log.data() + 20));
    entries = Bytes(cache.EntryFilePath(0));
    const TThumbHeader header = ReadHeader(entries.data() + 4);
    EXPECT_EQ(0u, header.deleted);
    EXPECT_EQ(RowStride(8, 24) * 8, header.capacity) << "a reused block keeps its capacity";
    EXPECT_EQ(RowStride(6, 24) * 6, header.dataSize);
    ExpectSamePixels(Solid(6, 6, juce::Colours::green), ReadBack(cache, path));

    // An image file that has gone is still served.
    ASSERT_TRUE(juce::File(path).deleteFile());
    EXPECT_TRUE(cache.IsCached(path.c_str()));
}

TEST_F(ThumbnailCache, SameNameInTwoFoldersAndSizeLimits)
{
    CThumbnailCache cache;
    ASSERT_TRUE(cache.SetFolder(folder.c_str()));
    ASSERT_TRUE(cache.Open(20, 20, "n"));
    const std::string a = images.path() + "/one/x.png";
    const std::string b = images.path() + "/two/x.png";
    const std::string c = images.path() + "/two/X.png";
    ASSERT_TRUE(Store(cache, a, Solid(3, 3, juce::Colours::red)));
    ASSERT_TRUE(Store(cache, b, Solid(3, 3, juce::Colours::blue)));
    ASSERT_TRUE(Store(cache, c, Solid(3, 3, juce::Colours::yellow)));
    EXPECT_FALSE(Store(cache, images.path() + "/one/wide.png", Solid(21, 3, juce::Colours::red)));
    EXPECT_FALSE(Store(cache, images.path() + "/one/", Solid(3, 3, juce::Colours::red)));

    CThumbnailCache again;
    ASSERT_TRUE(again.SetFolder(folder.c_str()));
    ASSERT_TRUE(again.Open(20, 20, "n"));
    EXPECT_EQ(again.PairOfDirectory(again.GetDirectoryId((images.path() + "/one").c_str())),
              again.PairOfDirectory(again.GetDirectoryId((images.path() + "/two").c_str())));
    ExpectSamePixels(Solid(3, 3, juce::Colours::red), ReadBack(again, a));
    ExpectSamePixels(Solid(3, 3, juce::Colours::blue), ReadBack(again, b));
    ExpectSamePixels(Solid(3, 3, juce::Colours::yellow), ReadBack(again, c));
    again.RemoveThumbnail(a.c_str());
    EXPECT_FALSE(again.IsCached(a.c_str()));
    EXPECT_TRUE(again.IsCached(b.c_str()));
}

TEST_F(ThumbnailCache, TransparentThumbnailIsStoredOpaque)
{
    CThumbnailCache cache;
    ASSERT_TRUE(cache.SetFolder(folder.c_str()));
    ASSERT_TRUE(cache.Open(8, 8, ""));
    cache.SetBackgroundColour(0x00FF0000); // COLORREF blue
    juce::Image image(juce::Image::ARGB, 2, 1, true);
    image.setPixelAt(0, 0, juce::Colour::fromRGBA(200, 100, 0, 255));
    image.setPixelAt(1, 0, juce::Colour::fromRGBA(200, 100, 0, 0));
    CThumbnail thumbnail;
    thumbnail.SetPath(images.path() + "/t/a.png");
    thumbnail.SetImage(image);
    ASSERT_TRUE(cache.AddThumbnail(&thumbnail, 2, 1));
    EXPECT_EQ(24, thumbnail.GetBitsPerPixel());
    const juce::Image back = ReadBack(cache, images.path() + "/t/a.png");
    ASSERT_TRUE(back.isValid());
    EXPECT_EQ(juce::Colour(200, 100, 0).getARGB(), back.getPixelAt(0, 0).getARGB());
    EXPECT_EQ(juce::Colour(0, 0, 255).getARGB(), back.getPixelAt(1, 0).getARGB());
}

TEST_F(ThumbnailCache, FullPairSendsNewFoldersToTheNextPair)
{
    CThumbnailCache cache;
    ASSERT_TRUE(cache.SetFolder(folder.c_str()));
    ASSERT_TRUE(cache.Open(4, 4, "p"));
    const juce::Image dot = Solid(1, 1, juce::Colours::white);
    const std::string full = images.path() + "/full";
    for (int i = 0; i < kEntriesPerPair; ++i)
        ASSERT_TRUE(Store(cache, full + "/" + std::to_string(i) + ".png", dot)) << i;
    EXPECT_EQ(kEntriesPerPair, cache.EntryCount(0));
    ASSERT_TRUE(Store(cache, images.path() + "/next/a.png", dot));
    ASSERT_TRUE(Store(cache, full + "/3000.png", dot));
    EXPECT_EQ(1, cache.PairOfDirectory(cache.GetDirectoryId((images.path() + "/next").c_str())));
    EXPECT_EQ(0, cache.PairOfDirectory(cache.GetDirectoryId(full.c_str())));
    EXPECT_EQ(kEntriesPerPair + 1, cache.EntryCount(0));
    EXPECT_EQ(1, cache.EntryCount(1));
    EXPECT_TRUE(juce::File(cache.EntryFilePath(1)).existsAsFile());

    CThumbnailCache again;
    ASSERT_TRUE(again.SetFolder(folder.c_str()));
    ASSERT_TRUE(again.Open(4, 4, "p"));
    EXPECT_EQ(2, again.PairCount());
    EXPECT_TRUE(again.IsCached((images.path() + "/next/a.png").c_str()));
    EXPECT_TRUE(again.IsCached((full + "/2999.png").c_str()));
    EXPECT_EQ(kEntriesPerPair + 1, again.EntryCount(0));
}

TEST_F(ThumbnailCache, TwoThreadsLoadOnePairOnce)
{
    const std::string dir = images.path() + "/many";
    const std::string other = images.path() + "/more";
    {
        CThumbnailCache cache;
        ASSERT_TRUE(cache.SetFolder(folder.c_str()));
        ASSERT_TRUE(cache.Open(4, 4, "t"));
        for (int i = 0; i < 200; ++i)
        {
            ASSERT_TRUE(Store(cache, dir + "/" + std::to_string(i) + ".png", Solid(2, 2, juce::Colours::red)));
            ASSERT_TRUE(Store(cache, other + "/" + std::to_string(i) + ".png", Solid(2, 2, juce::Colours::red)));
        }
    }
    for (int round = 0; round < 20; ++round)
    {
        CThumbnailCache cache;
        ASSERT_TRUE(cache.SetFolder(folder.c_str()));
        ASSERT_TRUE(cache.Open(4, 4, "t"));
        std::atomic<int> ready{0};
        std::atomic<int> hits{0};
        const auto ask = [&](const std::string& path) {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            if (cache.IsCached(path.c_str()))
                ++hits;
        };
        std::thread first(ask, dir + "/5.png");
        std::thread second(ask, other + "/7.png");
        first.join();
        second.join();
        EXPECT_EQ(2, hits.load());
        ASSERT_EQ(400, cache.EntryCount(0)) << "round " << round;
    }
}

TEST_F(ThumbnailCache, DefaultFolderIsInThePerUserCache)
{
    const std::string folderPath = CThumbnailCache::DefaultFolder();
    ASSERT_FALSE(folderPath.empty());
    EXPECT_EQ(0u, folderPath.rfind(home.path(), 0)) << folderPath;
    CThumbnailCache cache;
    EXPECT_FALSE(cache.Open(8, 8, "x")) << "no folder set";
    EXPECT_FALSE(cache.SetFolder("/proc/no-such/cache"));
}

// The stored rows are a bottom-up 24-bit bitmap: given a bitmap header they must
// equal the source picture for ImageMagick too.
TEST_F(ThumbnailCache, StoredPixelsMatchTheSourceForImageMagick)
{
    if (!pvtest::haveTool("compare") || !juce::File("/usr/bin/convert").existsAsFile())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string png = images.path() + "/im/source.png";
    juce::File(images.path() + "/im").createDirectory();
    ASSERT_EQ(0, pvtest::run("/usr/bin/convert -size 60x40 gradient:red-blue -type TrueColor -depth 8 '" + png + "'"));
    const juce::Image source = juce::ImageFileFormat::loadFrom(juce::File(png));
    ASSERT_TRUE(source.isValid());
    CThumbnailCache cache;
    ASSERT_TRUE(cache.SetFolder(folder.c_str()));
    ASSERT_TRUE(cache.Open(65, 65, "im"));
    ASSERT_TRUE(Store(cache, png, source));

    const auto pixels = Bytes(cache.PixelFilePath(0));
    const TThumbHeader header = ReadHeader(pixels.data() + 4);
    std::vector<unsigned char> bmp(54, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutU32(bmp.data() + 2, 54 + header.dataSize);
    PutU32(bmp.data() + 10, 54);
    PutU32(bmp.data() + 14, 40);
    PutU32(bmp.data() + 18, header.width);
    PutU32(bmp.data() + 22, header.height);
    PutU16(bmp.data() + 26, 1);
    PutU16(bmp.data() + 28, 24);
    PutU32(bmp.data() + 34, header.dataSize);
    bmp.insert(bmp.end(), pixels.begin() + 60, pixels.begin() + 60 + header.dataSize);
    const std::string stored = images.path() + "/im/stored.bmp";
    WriteBytes(stored, bmp);
    const std::string result =
        pvtest::capture("/usr/bin/compare -metric AE '" + png + "' '" + stored + "' null: 2>&1");
    EXPECT_EQ("0", juce::String(result).trim().toStdString());
}

// Picture files made into thumbnails: read at their size; headers that claim
// more than a thumbnail's source may have are refused before the decoder
// allocates for them (testdata/toolkit/).
TEST(ThumbnailPictures, FilesLoadAtTheirSizeAndOversizedHeadersAreRefused)
{
    pvtest::TempDir dir;
    struct Made
    {
        const char* name;
        int width, height;
    };
    const Made made[] = {{"small.png", 31, 17}, {"photo.jpg", 64, 48}, {"anim.gif", 12, 40}};
    for (const Made& m : made)
    {
        SCOPED_TRACE(m.name);
        const std::string path = dir.file(m.name);
        ASSERT_EQ(pvtest::run("convert -size " + std::to_string(m.width) + "x" + std::to_string(m.height) +
                              " gradient:red-blue '" + path + "'"),
                  0);
        CThumbnail thumbnail;
        ASSERT_TRUE(thumbnail.LoadFromFile(path.c_str()));
        ASSERT_NE(thumbnail.GetImage(), nullptr);
        EXPECT_EQ(thumbnail.GetImage()->getWidth(), m.width);
        EXPECT_EQ(thumbnail.GetImage()->getHeight(), m.height);
    }
    // 40000 x 40000, 60000 x 60000 and 65535 x 65535 pixels in a few bytes each.
    for (const char* name : {"picture-huge.png", "picture-huge.jpg", "picture-huge.gif"})
    {
        SCOPED_TRACE(name);
        const std::string path = pvtest::testDataDir() + "/toolkit/" + name;
        ASSERT_FALSE(pvtest::readFile(path).empty());
        CThumbnail thumbnail;
        EXPECT_FALSE(thumbnail.LoadFromFile(path.c_str()));
        EXPECT_EQ(thumbnail.GetImage(), nullptr);
    }
}
