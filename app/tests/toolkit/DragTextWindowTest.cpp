#include "ToolkitTestSupport.h"

#include "menus/DragTextWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
RECT Bounds(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

SIZE TextSize(const char* text)
{
    HDC screen = GetDC(nullptr);
    SIZE s{};
    GetTextExtentPoint32A(screen, text, static_cast<int>(std::strlen(text)), &s);
    ReleaseDC(nullptr, screen);
    return s;
}
}

TEST(DragTextWindow, ShortTextGetsMarginsLongTextStopsAtTheMaximumWithAPathEllipsis)
{
    DragTextWindow drag;
    HWND window = drag.Show("Kick 01.wav", 100, 120, nullptr, true, 192, 300);
    ASSERT_TRUE(IsWindow(window));
    const SIZE text = TextSize("Kick 01.wav");
    RECT r = Bounds(window);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right - r.left, text.cx + 16);
    EXPECT_EQ(r.bottom - r.top, text.cy + 8);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 192);
    EXPECT_TRUE(flags & LWA_ALPHA);
    EXPECT_TRUE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(GetParent(window), nullptr);

    const std::string longText = "/samples/drums/acoustic/very long folder name/another one/Kick Drum 01 - bright.wav";
    ASSERT_GT(TextSize(longText.c_str()).cx, 284);
    drag.SetText(longText.c_str());
    r = Bounds(window);
    EXPECT_EQ(r.right - r.left, 300);
    const int w = 300, h = r.bottom - r.top;

    // What the window shows: white, a black frame, the text shortened in the middle.
    const juce::Image shot = pv::win32::SnapshotWindow(window);
    EXPECT_EQ(tktest::PixelOf(shot, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(tktest::PixelOf(shot, w - 1, h - 1), RGB(0, 0, 0));
    EXPECT_EQ(tktest::PixelOf(shot, 3, h / 2), RGB(255, 255, 255)) << "inside the margin";
    tktest::MemoryCanvas expected(w, h, RGB(255, 255, 255));
    char shown[256];
    std::snprintf(shown, sizeof shown, "%s", longText.c_str());
    RECT area{8, 4, w - 8, h - 4};
    SetBkMode(expected.DC(), TRANSPARENT);
    DrawTextA(expected.DC(), shown, -1, &area,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS | DT_MODIFYSTRING);
    const std::string modified = shown;
    EXPECT_NE(modified.find("..."), std::string::npos);
    EXPECT_NE(modified.find("bright.wav"), std::string::npos) << "the file name part is kept";
    int differing = 0;
    for (int y = 4; y < h - 4; ++y)
        for (int x = 8; x < w - 8; ++x)
            if (tktest::PixelOf(shot, x, y) != expected.Pixel(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);
    tktest::SavePng(shot, "drag_text_window.png");
}

TEST(DragTextWindow, ShowOnAnExistingWindowOnlyChangesItsText)
{
    DragTextWindow drag;
    HWND first = drag.Show("one", 50, 60, nullptr, true, 192, 300);
    const RECT before = Bounds(first);
    HWND second = drag.Show("a somewhat longer text", 400, 400, nullptr, true, 192, 300);
    EXPECT_EQ(second, first);
    const RECT after = Bounds(first);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_GT(after.right - after.left, before.right - before.left);
    EXPECT_STREQ(drag.GetText(), "a somewhat longer text");
}

TEST(DragTextWindow, EmptyTextKeepsTheSizeAndLeavesOnlyTheFrame)
{
    DragTextWindow drag;
    HWND window = drag.Show("Snare", 70, 70, nullptr, true, 255, 300);
    const RECT before = Bounds(window);
    drag.SetText("");
    EXPECT_EQ(drag.GetText(), nullptr);
    const RECT after = Bounds(window);
    EXPECT_TRUE(EqualRect(&before, &after));
    InvalidateRect(window, nullptr, FALSE);
    const juce::Image shot = pv::win32::SnapshotWindow(window);
    const int w = after.right - after.left, h = after.bottom - after.top;
    int ink = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            if (tktest::PixelOf(shot, x, y) != RGB(255, 255, 255))
                ++ink;
    EXPECT_EQ(ink, 0);
    EXPECT_EQ(tktest::PixelOf(shot, w / 2, 0), RGB(0, 0, 0));
}

TEST(DragTextWindow, HiddenUntilShownMovesWithThePointerAndGoesAway)
{
    DragTextWindow drag;
    HWND window = drag.Show("Hat", 10, 10, nullptr, false, 192, 300);
    ASSERT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
    tktest::SetPointer(200, 150);
    drag.Move(24, 0);
    const RECT r = Bounds(window);
    EXPECT_EQ(r.left, 224);
    EXPECT_EQ(r.top, 150);
    EXPECT_FALSE(IsWindowVisible(window)) << "moving does not show it";
    drag.Destroy();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(drag.GetWindow(), nullptr);
    EXPECT_EQ(drag.GetText(), nullptr);
}
