#include "ToolkitTestSupport.h"

#include "win32/CSkinnedButton.h"
#include "win32/CVyoToolbar.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TToolbarCreateParams Params(HWND parent, int rowHeight = 24)
{
    TToolbarCreateParams p;
    p.parent = parent;
    p.rowHeight = rowHeight;
    return p;
}

int ClientWidth(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return r.right;
}

RECT InToolbar(HWND toolbar, HWND child)
{
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, toolbar, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

HWND MakeChild(HWND parent, int width, int height, int id)
{
    return CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 2, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

COLORREF ToolbarPixel(HWND toolbar, int x, int y)
{
    HWND root = GetAncestor(toolbar, GA_ROOT);
    const juce::Image shot = pv::win32::SnapshotWindow(root);
    RECT outer{};
    GetWindowRect(root, &outer);
    POINT p{x, y};
    ClientToScreen(toolbar, &p);
    return tktest::PixelOf(shot, p.x - outer.left, p.y - outer.top);
}
}

TEST(Toolbar, PacksLeftItemsFromTheMarginAndRightItemsFromTheOtherEdge)
{
    tktest::HostWindow host(420, 300);
    CVyoToolbar toolbar;
    ASSERT_TRUE(toolbar.Create(Params(host.Get())));
    ASSERT_TRUE(toolbar.AddText("Alpha", 0, 0, nullptr, kToolbarText, 0, 0));
    ASSERT_TRUE(toolbar.AddText("Beta", 0, 0, nullptr, kToolbarText, 0, 0));
    ASSERT_TRUE(toolbar.AddText("Right", 0, 0, nullptr, kToolbarText, kToolbarItemRight, 0));
    toolbar.FillParent();
    const int W = ClientWidth(toolbar.GetHwnd());
    TToolbarItem* alpha = toolbar.GetItem(0);
    TToolbarItem* beta = toolbar.GetItem(1);
    TToolbarItem* right = toolbar.GetItem(2);
    EXPECT_EQ(alpha->x, 16);
    EXPECT_EQ(beta->x, 16 + alpha->textWidth + 12);
    EXPECT_EQ(right->x + right->textWidth, W - 16);

    // Along the bottom of the parent, one row high.
    RECT hostClient{}, placed{};
    GetClientRect(host.Get(), &hostClient);
    GetWindowRect(toolbar.GetHwnd(), &placed);
    MapWindowPoints(nullptr, host.Get(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.bottom, hostClient.bottom);
    EXPECT_EQ(placed.bottom - placed.top, toolbar.GetRowHeight() + 1);
    EXPECT_EQ(placed.right - placed.left, hostClient.right);
}

TEST(Toolbar, ATallItemRaisesEveryRowAndSitsInTheMiddleOfItsRow)
{
    tktest::HostWindow host(420, 300);
    CVyoToolbar toolbar;
    toolbar.SetRowCount(2);
    ASSERT_TRUE(toolbar.Create(Params(host.Get(), 24)));
    EXPECT_EQ(toolbar.GetRowHeight(), 24);
    HWND tall = MakeChild(toolbar.GetHwnd(), 60, 40, 901);
    HWND small = MakeChild(toolbar.GetHwnd(), 50, 20, 902);
    ASSERT_TRUE(toolbar.AddWindow(tall, kToolbarComboBox, 0));
    ASSERT_TRUE(toolbar.AddWindow(small, kToolbarComboBox, 1));
    EXPECT_FALSE(toolbar.AddWindow(nullptr, kToolbarComboBox, 0));
    toolbar.FillParent();
    const int H = toolbar.GetRowHeight();
    EXPECT_EQ(H, 40 + 2 * 3);
    RECT box{};
    GetWindowRect(toolbar.GetHwnd(), &box);
    EXPECT_EQ(box.bottom - box.top, 2 * H + 1);
    const RECT t = InToolbar(toolbar.GetHwnd(), tall);
    EXPECT_EQ(t.left, 16);
    EXPECT_EQ(t.top, 0 + 2 + 1 + 1) << "t = 5: half of it, one for the odd pixel, one more";
    const RECT s = InToolbar(toolbar.GetHwnd(), small);
    EXPECT_EQ(s.left, 16);
    EXPECT_EQ(s.top, H + 12 + 1 + 1) << "t = 25";
    EXPECT_EQ(t.right - t.left, 60) << "sizes stay";
}

TEST(Toolbar, LinksSendTheirCommandPlainTextsDoNothing)
{
    tktest::HostWindow host(420, 300);
    CVyoToolbar toolbar;
    ASSERT_TRUE(toolbar.Create(Params(host.Get())));
    toolbar.AddText("Plain", 0, 0, nullptr, kToolbarText, 0, 0);
    toolbar.AddText("Link", 4321, RGB(0, 0, 200), nullptr, kToolbarLink, 0, 0);
    toolbar.FillParent();
    const TToolbarItem* plain = toolbar.GetItem(0);
    const TToolbarItem* link = toolbar.GetItem(1);
    w32test::Log().clear();
    EXPECT_EQ(SendMessageA(toolbar.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(plain->x + 2, 5)), 0)
        << "handled";
    for (const auto& r : w32test::Log())
        EXPECT_NE(r.message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(toolbar.ItemAtPoint(link->x + link->textWidth, 5), link) << "the right end is inclusive";
    EXPECT_EQ(toolbar.ItemAtPoint(link->x + link->textWidth + 1, 5), nullptr);
    SendMessageA(toolbar.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(link->x + 1, 5));
    bool commanded = false;
    for (const auto& r : w32test::Log())
        if (r.window == host.Get() && r.message == WM_COMMAND && r.wParam == 4321 && r.lParam == 0)
            commanded = true;
    EXPECT_TRUE(commanded);

    w32test::Log().clear();
    EXPECT_EQ(SendMessageA(toolbar.GetHwnd(), WM_COMMAND, 77, 0), 0);
    ASSERT_FALSE(w32test::Log().empty());
    EXPECT_EQ(w32test::Log().back().message, static_cast<UINT>(WM_COMMAND)) << "forwarded to the parent";
    EXPECT_EQ(w32test::Log().back().wParam, 77u);
}

TEST(Toolbar, SpreadLayoutLeavesItemsTooWideForTheToolbarAlone)
{
    tktest::HostWindow host(420, 300);
    TToolbarCreateParams p = Params(host.Get());
    p.spreadItems = true;
    CVyoToolbar toolbar;
    ASSERT_TRUE(toolbar.Create(p));
    HWND a = MakeChild(toolbar.GetHwnd(), 100, 16, 1);
    HWND b = MakeChild(toolbar.GetHwnd(), 100, 16, 2);
    toolbar.AddWindow(a, kToolbarComboBox, 0);
    toolbar.AddWindow(b, kToolbarComboBox, 0);
    toolbar.FillParent();
    const int W = ClientWidth(toolbar.GetHwnd());
    const int gap = (W - 200) / 3;
    EXPECT_EQ(InToolbar(toolbar.GetHwnd(), a).left, gap);
    EXPECT_EQ(InToolbar(toolbar.GetHwnd(), b).left, gap + 100 + gap);

    HWND wide = MakeChild(toolbar.GetHwnd(), 500, 16, 3);
    toolbar.AddWindow(wide, kToolbarComboBox, 0);
    const int before = InToolbar(toolbar.GetHwnd(), a).left;
    toolbar.FillParent();
    EXPECT_EQ(InToolbar(toolbar.GetHwnd(), a).left, before) << "too wide: positions stay";
}

TEST(Toolbar, CentredTextIsCentredInTheRoomRightOfItsPlace)
{
    tktest::HostWindow host(420, 200);
    CVyoToolbar toolbar;
    ASSERT_TRUE(toolbar.Create(Params(host.Get(), 30)));
    toolbar.AddText("First item", 0, 0, nullptr, kToolbarText, 0, 0);
    toolbar.AddText("Centre", 0, RGB(0, 0, 0), nullptr, kToolbarText, kToolbarItemCentred, 0);
    toolbar.FillParent();
    ShowWindow(host.Get(), SW_SHOW);
    pv::win32::PumpMessages();
    const TToolbarItem* centred = toolbar.GetItem(1);
    const int W = ClientWidth(toolbar.GetHwnd());
    const int expectedLeft = centred->x + (W - centred->x - centred->textWidth) / 2;
    // The first dark column of the text's row band right of the first item.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    int firstInk = -1;
    for (int x = centred->x; x < W && firstInk < 0; ++x)
        for (int y = 5; y < 25; ++y)
            if (ToolbarPixel(toolbar.GetHwnd(), x, y) != face)
            {
                firstInk = x;
                break;
            }
    ASSERT_GE(firstInk, 0);
    EXPECT_NEAR(firstInk, expectedLeft, 3);
    EXPECT_GT(firstInk, centred->x + 20) << "not simply at its place";
    EXPECT_NE(expectedLeft, (W - centred->textWidth) / 2) << "the whole toolbar's centre is elsewhere";
}

TEST(Toolbar, FlatFaceHasEngravedLinesGradientFaceRunsFromLightToDarker)
{
    tktest::HostWindow host(300, 200);
    CVyoToolbar flat;
    ASSERT_TRUE(flat.Create(Params(host.Get(), 30)));
    TToolbarCreateParams p = Params(host.Get(), 30);
    p.gradientFace = true;
    CVyoToolbar shaded;
    shaded.SetPlacement(0);
    ASSERT_TRUE(shaded.Create(p));
    shaded.FillParent();
    pv::win32::PumpMessages();
    EXPECT_EQ(ToolbarPixel(flat.GetHwnd(), 50, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(ToolbarPixel(flat.GetHwnd(), 50, 1), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(ToolbarPixel(flat.GetHwnd(), 50, 28), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(ToolbarPixel(flat.GetHwnd(), 50, 10), GetSysColor(COLOR_BTNFACE));

    EXPECT_EQ(ToolbarPixel(shaded.GetHwnd(), 50, 0), RGB(255, 255, 255)) << "a white line along the top";
    const COLORREF upper = ToolbarPixel(shaded.GetHwnd(), 50, 1), lower = ToolbarPixel(shaded.GetHwnd(), 50, 29);
    EXPECT_NEAR(GetRValue(upper), 0xF0, 6);
    EXPECT_NEAR(GetRValue(lower), 0xC8, 6);
}

TEST(Toolbar, SkinnedButtonItemsDrawThroughTheToolbar)
{
    tktest::HostWindow host(300, 200);
    CVyoToolbar toolbar;
    ASSERT_TRUE(toolbar.Create(Params(host.Get(), 30)));
    HWND window = CreateWindowExA(0, "Button", "Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 3, 60, 22,
                                  toolbar.GetHwnd(), reinterpret_cast<HMENU>(static_cast<std::intptr_t>(812)), nullptr,
                                  nullptr);
    ASSERT_TRUE(toolbar.AddWindow(window, kToolbarSkinnedButton, 0));
    TToolbarItem* item = toolbar.GetItem(0);
    EXPECT_EQ(item->commandId, 812);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_BUTTON;
    draw.CtlID = 812;
    draw.hwndItem = window;
    tktest::MemoryCanvas canvas(60, 22, RGB(0, 0, 0));
    draw.hDC = canvas.DC();
    GetClientRect(window, &draw.rcItem);
    EXPECT_EQ(SendMessageA(toolbar.GetHwnd(), WM_DRAWITEM, 812, reinterpret_cast<LPARAM>(&draw)), 0)
        << "no button object yet";
    item->button = new CSkinnedButton();
    TSkinnedButtonDesc d;
    d.window = window;
    std::snprintf(d.caption, sizeof d.caption, "%s", "Go");
    ASSERT_TRUE(item->button->Attach(d));
    EXPECT_EQ(SendMessageA(toolbar.GetHwnd(), WM_DRAWITEM, 812, reinterpret_cast<LPARAM>(&draw)), 1);
    EXPECT_EQ(SendMessageA(toolbar.GetHwnd(), WM_DRAWITEM, 813, reinterpret_cast<LPARAM>(&draw)), 0);
    EXPECT_EQ(canvas.Pixel(30, 1), RGB(0, 60, 116)) << "the button's face";
}
