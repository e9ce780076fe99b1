// Monitor work areas, centring, fitting and the small window tests, against
// the displays the window layer reports.
#include "Win32TestSupport.h"

#include "utilities/WindowHelpers.h"

#include "platform/win32/juce_bridge.h"

#include <gtest/gtest.h>

namespace
{
RECT PrimaryWorkArea()
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoA(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcWork;
}

HWND Popup(int x, int y, int w, int h, HWND parent = nullptr)
{
    return CreateWindowExA(0, w32test::RecordingClass(), "popup", WS_POPUP, x, y, w, h, parent, nullptr, nullptr,
                           nullptr);
}

RECT WindowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}
}

TEST(WindowHelpers, MonitorRectIsTheWorkAreaAndZeroForNoWindow)
{
    const RECT area = PrimaryWorkArea();
    ASSERT_GT(area.right - area.left, 0);
    const RECT fromPoint = GetMonitorRectFromPt({area.left + 5, area.top + 5});
    EXPECT_TRUE(EqualRect(&fromPoint, &area));
    // A point off every screen still yields the nearest monitor.
    const RECT far = GetMonitorRectFromPt({-100000, -100000});
    EXPECT_GT(far.right - far.left, 0);

    HWND w = Popup(area.left + 10, area.top + 10, 50, 40);
    const RECT ofWindow = GetMonitorRectFromWindow(w);
    EXPECT_TRUE(EqualRect(&ofWindow, &area));
    DestroyWindow(w);
    const RECT none = GetMonitorRectFromWindow(w);
    EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);
}

TEST(WindowHelpers, CentringWithoutReferenceUsesThePrimaryWorkArea)
{
    const RECT m = PrimaryWorkArea();
    HWND w = Popup(m.left + 3, m.top + 4, 200, 100);
    CenterWindow(w, nullptr, true, true, false, false);
    const RECT r = WindowRect(w);
    EXPECT_EQ(r.left, m.left + ((m.right - m.left) - 200) / 2);
    EXPECT_EQ(r.top, m.top + ((m.bottom - m.top) - 100) / 2);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 100);
    DestroyWindow(w);
}

TEST(WindowHelpers, CentringOverAReferenceAndClampingToTheMonitor)
{
    const RECT m = PrimaryWorkArea();
    HWND reference = Popup(m.left + 100, m.top + 80, 300, 200);
    HWND w = Popup(m.left, m.top, 100, 50);
    POINT p = GetCenteredCoordinates(w, reference, true, true, false, false);
    EXPECT_EQ(p.x, m.left + 100 + (300 - 100) / 2);
    EXPECT_EQ(p.y, m.top + 80 + (200 - 50) / 2);

    // A reference at the top-left corner would put the window off the area.
    HWND corner = Popup(m.left, m.top, 40, 30);
    p = GetCenteredCoordinates(w, corner, true, true, false, false);
    EXPECT_EQ(p.x, m.left);
    EXPECT_EQ(p.y, m.top);

    // Larger than the work area and centred on the monitor: at its left and top edges.
    HWND huge = Popup(m.left, m.top, (m.right - m.left) + 200, (m.bottom - m.top) + 100);
    p = GetCenteredCoordinates(huge, reference, true, true, false, true);
    EXPECT_EQ(p.x, m.left);
    EXPECT_EQ(p.y, m.top);
    for (HWND h : {reference, w, corner, huge})
        DestroyWindow(h);
}

TEST(WindowHelpers, CentringOneAxisKeepsTheOtherInReferenceClientCoordinates)
{
    const RECT m = PrimaryWorkArea();
    HWND reference = Popup(m.left + 100, m.top + 80, 300, 200);
    HWND w = Popup(m.left + 150, m.top + 120, 60, 40);
    POINT corner{m.left + 150, m.top + 120};
    ScreenToClient(reference, &corner);
    const POINT horizontal = GetCenteredCoordinates(w, reference, true, false, false, false);
    EXPECT_EQ(horizontal.x, m.left + 100 + (300 - 60) / 2);
    EXPECT_EQ(horizontal.y, corner.y);
    const POINT vertical = GetCenteredCoordinates(w, reference, false, true, false, false);
    EXPECT_EQ(vertical.x, corner.x);
    EXPECT_EQ(vertical.y, m.top + 80 + (200 - 40) / 2);
    DestroyWindow(w);
    DestroyWindow(reference);
}

TEST(WindowHelpers, RectangleOnScreenAndFitting)
{
    RECT m = PrimaryWorkArea();
    EXPECT_EQ(IsRectOnTheScreen(nullptr), 0);
    EXPECT_EQ(IsRectOnTheScreen(&m), 1);
    struct Case
    {
        const char* name;
        int dl, dt, dr, db;
    } outside[] = {{"left", -1, 0, 0, 0}, {"top", 0, -1, 0, 0}, {"right", 0, 0, 1, 0}, {"bottom", 0, 0, 0, 1}};
    for (const auto& c : outside)
    {
        RECT r{m.left + c.dl, m.top + c.dt, m.right + c.dr, m.bottom + c.db};
        EXPECT_EQ(IsRectOnTheScreen(&r), 0) << c.name;
    }

    // Fitting with margins of 10 and 20 pixels.
    struct Fit
    {
        const char* name;
        RECT in;
        RECT expected;
    } fits[] = {
        {"above", {m.left + 50, m.top - 30, m.left + 150, m.top + 70}, {m.left + 50, m.top + 20, m.left + 150, m.top + 120}},
        {"below", {m.left + 50, m.bottom - 40, m.left + 150, m.bottom + 60},
         {m.left + 50, m.bottom - 120, m.left + 150, m.bottom - 20}},
        {"left", {m.left - 30, m.top + 50, m.left + 70, m.top + 150}, {m.left + 10, m.top + 50, m.left + 110, m.top + 150}},
        {"right", {m.right - 50, m.top + 50, m.right + 50, m.top + 150},
         {m.right - 110, m.top + 50, m.right - 10, m.top + 150}},
        {"taller than the area", {m.left + 5, m.top + 5, m.left + 50, m.bottom + 500},
         {m.left + 10, m.top + 20, m.left + 55, m.bottom - 20}},
        {"inside", {m.left + 50, m.top + 50, m.left + 60, m.top + 60}, {m.left + 50, m.top + 50, m.left + 60, m.top + 60}},
    };
    for (auto& f : fits)
    {
        RECT r = f.in;
        AdjustRectToFitOnScreen(r, 10, 20);
        EXPECT_TRUE(EqualRect(&r, &f.expected))
            << f.name << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(WindowHelpers, HitTestsParentsAndDescendants)
{
    const RECT m = PrimaryWorkArea();
    HWND top = CreateWindowExA(0, w32test::RecordingClass(), "top", WS_POPUP | WS_VISIBLE, m.left + 40, m.top + 30,
                               200, 150, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, w32test::RecordingClass(), "child", WS_CHILD | WS_VISIBLE, 20, 10, 50, 40, top,
                                 nullptr, nullptr, nullptr);
    HWND grandChild = CreateWindowExA(0, w32test::RecordingClass(), "grand", WS_CHILD | WS_VISIBLE, 5, 5, 10, 10,
                                      child, nullptr, nullptr, nullptr);
    const RECT r = WindowRect(top);
    EXPECT_TRUE(WindowContainsPoint(top, r.left, r.top));
    EXPECT_FALSE(WindowContainsPoint(top, r.right, r.top));
    EXPECT_FALSE(WindowContainsPoint(top, r.left, r.bottom));
    EXPECT_TRUE(WindowContainsPoint(top, r.right - 1, r.bottom - 1));
    EXPECT_FALSE(WindowContainsPoint(nullptr, 0, 0));

    EXPECT_TRUE(IsDescendant(top, grandChild));
    EXPECT_TRUE(IsDescendant(child, grandChild));
    EXPECT_FALSE(IsDescendant(grandChild, top));
    EXPECT_FALSE(IsDescendant(grandChild, grandChild));

    const RECT relative = GetWindowCoordsRelativeToParent(child);
    EXPECT_EQ(relative.left, 20);
    EXPECT_EQ(relative.top, 10);
    EXPECT_EQ(relative.right, 70);
    EXPECT_EQ(relative.bottom, 50);
    const RECT none = GetWindowCoordsRelativeToParent(top);
    EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);
    EXPECT_TRUE(WindowVisibleOnDesktop(top));

    // The control's rectangle in the dialog's coordinates (bottom frame counted as client).
    RECT dialogRect = WindowRect(top), client{};
    GetClientRect(top, &client);
    const RECT c = WindowRect(child);
    const int left = c.left - dialogRect.left, ctrlTop = c.top - (dialogRect.bottom - client.bottom);
    SetWindowLongPtrA(child, GWLP_ID, 77);
    EXPECT_EQ(MouseOverDialogControl(top, 77, {left, ctrlTop}), 1);
    EXPECT_EQ(MouseOverDialogControl(top, 77, {left + 50, ctrlTop}), 0);
    EXPECT_EQ(MouseOverDialogControl(top, 78, {left, ctrlTop}), 0);
    DestroyWindow(top);
}

TEST(WindowHelpers, ControlGroupsAndListBoxExtent)
{
    HWND dialog = CreateWindowExA(0, w32test::RecordingClass(), "dialog", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND a = CreateWindowExA(0, "Button", "a", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, dialog,
                             reinterpret_cast<HMENU>(101), nullptr, nullptr);
    HWND b = CreateWindowExA(0, "Button", "b", WS_CHILD | WS_VISIBLE, 50, 0, 40, 20, dialog,
                             reinterpret_cast<HMENU>(102), nullptr, nullptr);
    int ids[] = {101, 102};
    EnableZeControls(dialog, ids, 2, 0);
    EXPECT_FALSE(IsWindowEnabled(a));
    EXPECT_FALSE(IsWindowEnabled(b));
    EnableZeControls(dialog, ids, 1, 1);
    EXPECT_TRUE(IsWindowEnabled(a));
    EXPECT_FALSE(IsWindowEnabled(b));
    ShowZeControls(dialog, ids, 2, 0);
    EXPECT_FALSE(IsWindowVisible(a) || IsWindowVisible(b));

    HWND list = CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE, 0, 30, 80, 100, dialog,
                                reinterpret_cast<HMENU>(103), nullptr, nullptr);
    SetListBoxHorzScroll(list);
    EXPECT_EQ(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0), 0) << "an empty list keeps its extent";
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("short"));
    SetListBoxHorzScroll(list);
    EXPECT_EQ(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0), 0) << "a narrow item fits";
    const char* wide = "a much wider item than the list box can show in its client area";
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
    SetListBoxHorzScroll(list);
    const LRESULT extent = SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0);
    EXPECT_GT(extent, 80);
    HDC dc = GetDC(list);
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0))
                         ? reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0))
                         : GetStockObject(SYSTEM_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, wide, static_cast<int>(strlen(wide)), &size);
    ReleaseDC(list, dc);
    EXPECT_EQ(extent, size.cx + 4 * GetSystemMetrics(SM_CXEDGE));
    DestroyWindow(dialog);
}

TEST(WindowHelpers, TransparencyAndFileDropping)
{
    HWND w = Popup(0, 0, 50, 50);
    SetWindowTransparency(w, 128);
    EXPECT_NE(GetWindowLongPtrA(w, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(w, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, LWA_ALPHA);
    EXPECT_TRUE(EnableFileDropping(w));
    EXPECT_NE(GetWindowLongPtrA(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    DestroyWindow(w);
}
