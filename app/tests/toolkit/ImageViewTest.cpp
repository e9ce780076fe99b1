#include "ToolkitTestSupport.h"

#include "win32/CImageViewWdo.h"
#include "win32/CWindowRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
RECT WorkArea()
{
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// A 24-bit picture whose pixel (x, y) is RGB(x % 256, y % 256, 90).
void FillPattern(CImage& picture, int width, int height)
{
    ASSERT_TRUE(picture.SetSize(width, height, 24, false));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetRGBA(static_cast<unsigned>(x), static_cast<unsigned>(y),
                            static_cast<unsigned long>((x % 256) << 16 | (y % 256) << 8 | 90));
}

std::string Title(HWND window)
{
    char text[600] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The colour the window shows at a point of its client area.
COLORREF ClientPixel(HWND window, int x, int y)
{
    const juce::Image shot = pv::win32::SnapshotWindow(window);
    RECT outer{};
    GetWindowRect(window, &outer);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return tktest::PixelOf(shot, origin.x - outer.left + x, origin.y - outer.top + y);
}
}

TEST(ImageView, PictureLargerThanTheWorkAreaGetsMaximizeBoxBarsAndClampedSize)
{
    const RECT work = WorkArea();
    const int workWidth = work.right - work.left + 1, workHeight = work.bottom - work.top + 1;
    auto* view = new CImageViewWdo();
    FillPattern(view->Picture(), workWidth + 100, workHeight + 80);
    ASSERT_TRUE(view->Create(nullptr, nullptr, "%s x %s (%d bits)", ',', "/pictures/big one.bmp", true, true));
    HWND window = view->GetHwnd();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_TRUE(view->GetStyle() & WS_MAXIMIZEBOX);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, workWidth - 64);
    EXPECT_EQ(r.bottom - r.top, workHeight - 64);
    EXPECT_TRUE(view->HorizontalBarNeeded());
    EXPECT_TRUE(view->VerticalBarNeeded());
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
    EXPECT_TRUE(style & WS_HSCROLL);
    EXPECT_TRUE(style & WS_VSCROLL);

    char width[32], height[32];
    std::snprintf(width, sizeof width, "%d", workWidth + 100);
    std::snprintf(height, sizeof height, "%d", workHeight + 80);
    auto grouped = [](std::string digits) {
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<size_t>(i), ",");
        return digits;
    };
    EXPECT_EQ(Title(window), "big one.bmp: " + grouped(width) + " x " + grouped(height) + " (24 bits)");

    // Dragging the frame cannot make the window larger than the framed picture plus one bar.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, view->GetStyle(), FALSE, 0);
    const int frameWidth = view->Picture().Width() + (frame.right - frame.left + 1);
    const int frameHeight = view->Picture().Height() + (frame.bottom - frame.top + 1);
    RECT drag{0, 0, frameWidth + 500, frameHeight + 500};
    EXPECT_EQ(SendMessageA(window, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&drag)), 1);
    EXPECT_EQ(drag.right - drag.left + 1, frameWidth);
    EXPECT_EQ(drag.bottom - drag.top + 1, frameHeight);
    RECT narrow{0, 0, frameWidth - 100, frameHeight + 500};
    SendMessageA(window, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&narrow));
    EXPECT_EQ(narrow.bottom - narrow.top + 1, frameHeight + GetSystemMetrics(SM_CYHSCROLL))
        << "a horizontal bar needs its own height";

    const int id = view->GetRegistryId();
    DestroyWindow(window);
    EXPECT_EQ(CWindowRegistry::Instance()->Find(id), nullptr) << "the view deleted itself";
}

TEST(ImageView, WheelAndScrollCodesMoveThePictureWithinItsRange)
{
    auto* view = new CImageViewWdo();
    FillPattern(view->Picture(), 900, 700);
    ASSERT_TRUE(view->Create(nullptr, nullptr, nullptr, ',', "pattern.bmp", true, false));
    HWND window = view->GetHwnd();
    MoveWindow(window, 20, 20, 300, 240, TRUE);
    ASSERT_TRUE(view->VerticalBarNeeded());
    RECT client{};
    GetClientRect(window, &client);

    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(view->VerticalOffset(), 32) << "a negative wheel delta scrolls down";
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 0);
    EXPECT_EQ(view->VerticalOffset(), 64) << "so does a zero delta";
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(view->VerticalOffset(), 32);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 32);
    EXPECT_EQ(ClientPixel(window, 5, 0), RGB(5, 32, 90)) << "the picture is drawn from its offset";

    SendMessageA(window, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(view->VerticalOffset(), 700 - (client.bottom - client.top) + 1);
    SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(view->VerticalOffset(), 700 - (client.bottom - client.top) + 1) << "never past the maximum";
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 150), 0);
    EXPECT_EQ(view->HorizontalOffset(), 150);
    SendMessageA(window, WM_HSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(view->HorizontalOffset(), 0) << "raised to 0";
    SendMessageA(window, WM_HSCROLL, SB_ENDSCROLL, 0);
    EXPECT_EQ(view->HorizontalOffset(), 0);
    DestroyWindow(window);
}

TEST(ImageView, TransparencyIsFlattenedByBrightness)
{
    struct Case
    {
        unsigned long first, second;
        COLORREF expected;
    } cases[] = {
        {0xFF000000u, 0xFFFFFFFFu, RGB(255, 255, 255)}, // brightness exactly 0.5: onto white
        {0xFFFFFFFFu, 0xFFFFFFFFu, RGB(0, 0, 0)},       // bright: onto black
        {0xFF000000u, 0xFF000000u, RGB(255, 255, 255)}, // dark: onto white
    };
    for (const Case& c : cases)
    {
        auto* view = new CImageViewWdo();
        CImage& picture = view->Picture();
        ASSERT_TRUE(picture.SetSize(3, 1, 32, false));
        picture.SetRGBA(0, 0, c.first);
        picture.SetRGBA(1, 0, c.second);
        picture.SetRGBA(2, 0, 0x00123456u); // fully transparent: takes the background
        ASSERT_TRUE(view->Create(nullptr, nullptr, nullptr, ',', "alpha.png", true, true));
        EXPECT_EQ(picture.BitsPerPixel(), 24);
        EXPECT_EQ(picture.GetRGB(2, 0), c.expected);
        DestroyWindow(view->GetHwnd());
    }
}

TEST(ImageView, OpenAndShowReadsTheFileAndBadTitleFormatsStayHarmless)
{
    auto* missing = new CImageViewWdo();
    EXPECT_FALSE(missing->OpenAndShow(nullptr, nullptr, "/nonexistent/picture.png", "%s x %s", ','));
    EXPECT_EQ(missing->GetHwnd(), nullptr);
    delete missing;

    juce::TemporaryFile temp(".png");
    {
        juce::Image image(juce::Image::RGB, 40, 30, true);
        image.clear(image.getBounds(), juce::Colours::orange);
        juce::FileOutputStream out(temp.getFile());
        ASSERT_TRUE(out.openedOk());
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    const std::string path = temp.getFile().getFullPathName().toStdString();
    const std::string name = temp.getFile().getFileName().toStdString();
    auto* view = new CImageViewWdo();
    ASSERT_TRUE(view->OpenAndShow(nullptr, nullptr, path.c_str(), "%s x %s %n %s %d", '.'));
    HWND window = view->GetHwnd();
    EXPECT_FALSE(view->GetStyle() & WS_MAXIMIZEBOX);
    EXPECT_EQ(Title(window), name + ": 40 x 30 %n %s " + std::to_string(view->Picture().BitsPerPixel()))
        << "only two texts and one number are filled in";
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, 40);
    EXPECT_EQ(client.bottom - client.top, 30);
    EXPECT_EQ(ClientPixel(window, 10, 10), RGB(255, 165, 0));
    DestroyWindow(window);
}
