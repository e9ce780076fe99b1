// Icon and cursor files read through LoadImageA: DIB and PNG images as
// ImageMagick writes them, and PNG images whose header claims more than an
// icon may have (testdata/platform/), refused before they are decoded.
#include "TestEnv.h"

#include "platform/lasterror.h"
#include "platform/win32/wingdi.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The icon drawn at its own size over white; the colour inside its last
// pixel and whether the pixel just outside it stayed white.
struct Drawn
{
    COLORREF last = 0;
    bool outsideWhite = false;
};

Drawn DrawAtOwnSize(HICON icon, int side)
{
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = side + 8;
    info.bmiHeader.biHeight = side + 8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, side + 8, side + 8};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, 0);
    Drawn d;
    d.last = GetPixel(dc, side - 1, side - 1);
    d.outsideWhite = GetPixel(dc, side, side) == RGB(255, 255, 255);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return d;
}
}

TEST(IconFiles, DibAndPngImagesLoadAtTheirSize)
{
    struct Case
    {
        const char* size;
        const char* colour;
        int side;
        COLORREF expected;
    };
    const Case cases[] = {
        {"16x16", "blue", 16, RGB(0, 0, 255)},   // a DIB with its mask
        {"256x256", "red", 256, RGB(255, 0, 0)}, // a PNG image
    };
    pvtest::TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        const std::string path = dir.file(std::string(c.size) + ".ico");
        ASSERT_EQ(pvtest::run("convert -size " + std::string(c.size) + " xc:" + c.colour + " '" + path + "'"), 0);
        HANDLE icon = LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE);
        ASSERT_NE(icon, nullptr);
        const Drawn d = DrawAtOwnSize(static_cast<HICON>(icon), c.side);
        EXPECT_EQ(d.last, c.expected);
        EXPECT_TRUE(d.outsideWhite);
        DestroyIcon(static_cast<HICON>(icon));
    }
}

TEST(IconFiles, OversizedPngImagesAreRefused)
{
    struct Case
    {
        const char* file;
        UINT type;
    };
    const Case cases[] = {
        // A PNG header of 40000 x 40000 pixels in 69 bytes, as icon and as cursor.
        {"icon-png-huge.ico", IMAGE_ICON},
        {"cursor-png-huge.cur", IMAGE_CURSOR},
        // A whole, valid 1024 x 1024 PNG: larger than any icon.
        {"icon-png-1024.ico", IMAGE_ICON},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string path = pvtest::testDataDir() + "/platform/" + c.file;
        ASSERT_FALSE(pvtest::readFile(path).empty());
        SetLastError(0);
        EXPECT_EQ(LoadImageA(nullptr, path.c_str(), c.type, 0, 0, LR_LOADFROMFILE), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    // A PNG cut inside its header.
    pvtest::TempDir dir;
    std::string cut = pvtest::readFile(pvtest::testDataDir() + "/platform/icon-png-1024.ico").substr(0, 22 + 20);
    cut[14] = 20; // the entry's length: what is left
    cut[15] = cut[16] = cut[17] = 0;
    pvtest::writeFile(dir.file("cut.ico"), cut);
    EXPECT_EQ(LoadImageA(nullptr, dir.file("cut.ico").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
}
