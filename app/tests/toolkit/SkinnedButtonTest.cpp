#include "ToolkitTestSupport.h"

#include "win32/CSkinnedButton.h"
#include "win32/TOffscreenDC.h"
#include "win32/ThemeBinding.h"

#include "platform/win32/commctrl.h"

#include "uiassets/UiAssetsIds.h"
#include "uiassets/uiassets.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr COLORREF kBackdrop = RGB(10, 200, 10);

HWND MakeButton(HWND parent, int id, int x, int y, int w, int h, const char* text = "")
{
    return CreateWindowExA(0, "Button", text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

TSkinnedButtonDesc Describe(HWND window, const char* caption, int pictureId = 0)
{
    TSkinnedButtonDesc d;
    d.window = window;
    std::snprintf(d.caption, sizeof d.caption, "%s", caption);
    if (pictureId)
    {
        d.pictureModule = GUIResourceInstance();
        d.pictureId = pictureId;
    }
    return d;
}

// Draws the button into a canvas of its size as its owner would on WM_DRAWITEM.
void Draw(CSkinnedButton& button, HWND window, tktest::MemoryCanvas& canvas, UINT state)
{
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hwndItem = window;
    item.hDC = canvas.DC();
    GetClientRect(window, &item.rcItem);
    EXPECT_EQ(button.DrawItem(&item), 1);
}

POINT ScreenPoint(HWND window, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

LPARAM ClientPoint(int x, int y)
{
    return MAKELPARAM(x, y);
}
}

TEST(ThemeBinding, FallsBackWhenTheLibraryIsMissingAndTriesToLoadItOnce)
{
    TThemeHandle holder;
    tktest::HostWindow host(100, 60);
    EXPECT_FALSE(OpenThemeData(&holder, host.Get(), L"BUTTON"));
    EXPECT_EQ(holder.theme, nullptr);
    EXPECT_FALSE(IsAppThemed());
    RECT r{0, 0, 10, 10};
    tktest::MemoryCanvas canvas(10, 10, kBackdrop);
    EXPECT_EQ(DrawThemeBackground(&holder, canvas.DC(), BP_PUSHBUTTON, PBS_HOT, &r, nullptr), E_FAIL);
    EXPECT_EQ(canvas.Pixel(5, 5), kBackdrop) << "nothing drawn";
    EXPECT_EQ(GetThemeSysColor(&holder, COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
    CloseThemeData(&holder);
    const TThemeBindingState& state = ThemeBindingState();
    EXPECT_TRUE(state.loadTried);
    EXPECT_EQ(state.module, nullptr);
    EXPECT_EQ(state.loadAttempts, 1);
}

TEST(OffscreenDC, PictureAndBitmapBuffers)
{
    TOffscreenDC buffer;
    EXPECT_FALSE(buffer.Create(nullptr, 10, 10, true, 24));
    tktest::HostWindow host(100, 60);
    EXPECT_FALSE(buffer.Create(host.Get(), 0, 10, true, 24));
    ASSERT_TRUE(buffer.Create(host.Get(), 20, 12, true, 24));
    ASSERT_NE(buffer.Picture(), nullptr);
    EXPECT_EQ(buffer.Picture()->Width(), 20);
    EXPECT_EQ(buffer.Picture()->BitsPerPixel(), 24);
    EXPECT_FALSE(buffer.HasBitmap());
    HBRUSH red = CreateSolidBrush(RGB(200, 10, 20));
    RECT r{5, 3, 8, 6};
    FillRect(buffer.DC(), &r, red);
    DeleteObject(red);
    EXPECT_EQ(buffer.Picture()->GetRGB(6, 4), RGB(200, 10, 20)) << "drawing lands in the picture";
    EXPECT_EQ(buffer.Picture()->GetRGB(4, 4), RGB(0, 0, 0));
    ASSERT_TRUE(buffer.Create(host.Get(), 20, 12, true, 24));
    EXPECT_EQ(buffer.Picture()->GetRGB(6, 4), RGB(200, 10, 20)) << "a picture of the same size is kept";
    ASSERT_TRUE(buffer.Create(host.Get(), 30, 12, false, 24));
    EXPECT_TRUE(buffer.HasBitmap());
    EXPECT_EQ(buffer.Picture(), nullptr);
    buffer.Free();
    EXPECT_EQ(buffer.DC(), nullptr);
}

TEST(SkinnedButton, AttachNeedsAWindowAndAPictureOrCaption)
{
    tktest::HostWindow host(200, 100);
    HWND window = MakeButton(host.Get(), 11, 10, 10, 80, 24);
    const LONG_PTR original = GetWindowLongPtrA(window, GWLP_WNDPROC);
    CSkinnedButton button;
    EXPECT_FALSE(button.Attach(Describe(nullptr, "x")));
    EXPECT_FALSE(button.Attach(Describe(window, "")));
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), original) << "nothing subclassed";
    EXPECT_FALSE(button.IsAttached());
}

TEST(SkinnedButton, SubclassChainsToTheButtonsOwnProcedure)
{
    tktest::HostWindow host(200, 100);
    HWND window = MakeButton(host.Get(), 12, 10, 10, 80, 24);
    const LONG_PTR original = GetWindowLongPtrA(window, GWLP_WNDPROC);
    {
        CSkinnedButton button;
        ASSERT_TRUE(button.Attach(Describe(window, "Caption")));
        EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&CSkinnedButton::ButtonSubclassProc));
        char text[32] = {};
        GetWindowTextA(window, text, sizeof text);
        EXPECT_STREQ(text, "Caption") << "the caption became the window text through the old procedure";
        EXPECT_EQ(SendMessageA(window, WM_ERASEBKGND, 0, 0), 1);
        EXPECT_TRUE(button.Attach(Describe(window, "Again")));
        SetWindowTextA(window, "Other");
        GetWindowTextA(window, text, sizeof text);
        EXPECT_STREQ(text, "Other") << "attaching twice does not chain the procedure to itself";
    }
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), original) << "a window that outlives its button gets its procedure back";
}

TEST(SkinnedButton, ToggleCheckButtonFlipsOnPress)
{
    tktest::HostWindow host(200, 100);
    HWND window = MakeButton(host.Get(), 13, 10, 10, 80, 24);
    CSkinnedButton button;
    TSkinnedButtonDesc d = Describe(window, "Toggle");
    d.checkButton = true;
    ASSERT_TRUE(button.Attach(d));
    button.SetToggleMode(true);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(5, 5));
    EXPECT_TRUE(button.IsChecked()) << "flipped on the press";
    SendMessageA(window, WM_LBUTTONUP, 0, ClientPoint(5, 5));
    EXPECT_TRUE(button.IsChecked()) << "not again on the release";
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(5, 5));
    EXPECT_FALSE(button.IsChecked());
}

TEST(SkinnedButton, CheckButtonFlipsOnReleaseInsideOnlyAndKeepsCaptureOutside)
{
    tktest::HostWindow host(300, 120);
    HWND window = MakeButton(host.Get(), 14, 10, 10, 80, 24);
    CSkinnedButton button;
    TSkinnedButtonDesc d = Describe(window, "Check");
    d.checkButton = true;
    ASSERT_TRUE(button.Attach(d));
    SetForegroundWindow(host.Get());

    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(5, 5));
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(GetCapture(), window);
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(150, 5));
    EXPECT_EQ(GetCapture(), window) << "still captured while pressed outside";
    const POINT outside = ScreenPoint(window, 150, 5);
    tktest::SetPointer(outside.x, outside.y);
    tktest::MemoryCanvas canvas(80, 24, kBackdrop);
    Draw(button, window, canvas, 0);
    EXPECT_EQ(button.LastFaceState(), CSkinnedButton::kFaceNormal) << "the face shows the unflipped state";
    const POINT inside = ScreenPoint(window, 40, 12);
    tktest::SetPointer(inside.x, inside.y);
    Draw(button, window, canvas, 0);
    EXPECT_EQ(button.LastFaceState(), 5) << "inside: the state a release would give";

    SendMessageA(window, WM_LBUTTONUP, 0, ClientPoint(150, 5));
    EXPECT_FALSE(button.IsChecked()) << "a release outside does not flip";
    EXPECT_FALSE(button.IsPressed());
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(5, 5));
    SendMessageA(window, WM_LBUTTONUP, 0, ClientPoint(5, 5));
    EXPECT_TRUE(button.IsChecked()) << "a release inside flips";
    EXPECT_NE(GetCapture(), window);
}

TEST(SkinnedButton, DisabledPictureIsGreyedAndKeepsItsTransparentColour)
{
    tktest::HostWindow host(200, 100);
    HWND window = MakeButton(host.Get(), 15, 10, 10, 90, 26);
    CSkinnedButton button;
    ASSERT_TRUE(button.Attach(Describe(window, "OK", IDB_OK)));
    CImage& picture = button.Picture();
    ASSERT_TRUE(picture.IsValid());
    EXPECT_EQ(button.Description().pictureWidth, picture.Width());
    ASSERT_EQ(picture.GetRGB(0, 0), RGB(255, 0, 255)) << "the resource picture's first pixel is the key";
    EnableWindow(window, FALSE);
    tktest::MemoryCanvas canvas(90, 26, kBackdrop);
    Draw(button, window, canvas, ODS_DISABLED);

    CImage& grey = button.DisabledPicture();
    ASSERT_TRUE(grey.IsValid());
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    int greyed = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
        {
            const COLORREF v = picture.GetRGB(static_cast<unsigned>(x), static_cast<unsigned>(y));
            const COLORREF g = grey.GetRGB(static_cast<unsigned>(x), static_cast<unsigned>(y));
            if (v == RGB(255, 0, 255))
            {
                EXPECT_EQ(g, v);
                continue;
            }
            const int lum = static_cast<int>(0.587 * GetGValue(v) + 0.299 * GetRValue(v) + 0.114 * GetBValue(v));
            ASSERT_EQ(g, RGB((lum + GetRValue(face)) / 2, (lum + GetGValue(face)) / 2, (lum + GetBValue(face)) / 2))
                << x << "," << y;
            ++greyed;
        }
    EXPECT_GT(greyed, 10);
    EXPECT_EQ(canvas.CountNot(RGB(255, 0, 255), RECT{0, 0, 90, 26}), 90 * 26) << "no key colour reaches the screen";
}

TEST(SkinnedButton, VisualStyleLookWithoutThemesIsHandDrawnWithTransparentCorners)
{
    tktest::HostWindow host(200, 100);
    HWND window = MakeButton(host.Get(), 16, 10, 10, 80, 24);
    CSkinnedButton button;
    TSkinnedButtonDesc d = Describe(window, "Look");
    d.look = 2;
    ASSERT_TRUE(button.Attach(d));
    tktest::SetPointer(0, 0);
    tktest::MemoryCanvas canvas(80, 24, kBackdrop);
    Draw(button, window, canvas, 0);
    EXPECT_EQ(canvas.Pixel(40, 1), RGB(0, 60, 116)) << "dark border along the second row";
    EXPECT_EQ(canvas.Pixel(1, 12), RGB(0, 60, 116));
    EXPECT_EQ(canvas.Pixel(0, 0), kBackdrop) << "corners show what lies under the button";
    EXPECT_EQ(canvas.Pixel(79, 23), kBackdrop);
    const COLORREF upper = canvas.Pixel(5, 5), lower = canvas.Pixel(5, 18);
    EXPECT_GT(GetGValue(upper), GetGValue(lower)) << "a light gradient, darker towards the bottom";
}

TEST(SkinnedButton, ClassicLookThatIsHotDrawsAHotPushButton)
{
    tktest::HostWindow host(200, 100);
    HWND window = MakeButton(host.Get(), 17, 10, 10, 80, 24);
    CSkinnedButton button;
    TSkinnedButtonDesc d = Describe(window, "Hot");
    d.look = 1;
    ASSERT_TRUE(button.Attach(d));
    SetForegroundWindow(host.Get());
    const POINT inside = tktest::CentreOf(window);
    tktest::SetPointer(inside.x, inside.y);
    tktest::MemoryCanvas drawn(80, 24, kBackdrop), expected(80, 24, kBackdrop);
    Draw(button, window, drawn, 0);
    EXPECT_EQ(button.LastFaceState() & CSkinnedButton::kFaceHot, CSkinnedButton::kFaceHot);
    RECT r{0, 0, 80, 24};
    DrawFrameControl(expected.DC(), &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_HOT);
    for (int x = 0; x < 80; x += 7)
    {
        EXPECT_EQ(drawn.Pixel(x, 0), expected.Pixel(x, 0));
        EXPECT_EQ(drawn.Pixel(x, 23), expected.Pixel(x, 23));
    }
    EXPECT_EQ(drawn.Pixel(3, 3), expected.Pixel(3, 3)) << "the hot face";
}

TEST(SkinnedButton, FitToContentMeasuresPictureAndCaption)
{
    tktest::HostWindow host(300, 100);
    HWND window = MakeButton(host.Get(), 18, 10, 10, 40, 40);
    CSkinnedButton button;
    TSkinnedButtonDesc d = Describe(window, "Proceed", IDB_OK);
    ASSERT_TRUE(button.Attach(d));
    button.FitToContent(true, true);
    HDC dc = GetDC(window);
    auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    SIZE text{};
    GetTextExtentPoint32A(dc, "Proceed", 7, &text);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    const int cx = GetSystemMetrics(SM_CXEDGE), cy = GetSystemMetrics(SM_CYEDGE);
    const int pw = button.Picture().Width(), ph = button.Picture().Height();
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 2 * (d.marginX + cx) + pw + text.cx + d.gapX);
    EXPECT_EQ(r.bottom - r.top, 2 * (d.marginY + cy) + std::max<int>(text.cy, ph));
}

TEST(SkinnedButton, TooltipTextComesByCallbackWithItsWidestLine)
{
    tktest::HostWindow host(300, 100);
    HWND window = MakeButton(host.Get(), 19, 10, 10, 80, 24);
    CSkinnedButton button;
    TSkinnedButtonDesc d = Describe(window, "Tip");
    std::snprintf(d.tooltip, sizeof d.tooltip, "%s", "short\\na much longer second line");
    ASSERT_TRUE(button.Attach(d));
    HWND tooltip = button.GetTooltip();
    ASSERT_TRUE(IsWindow(tooltip));
    EXPECT_EQ(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_STREQ(button.Description().tooltip, "short\r\na much longer second line");

    NMTTDISPINFOA info{};
    info.hdr = {tooltip, 0, TTN_NEEDTEXTA};
    SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_STREQ(info.lpszText, "short\r\na much longer second line");
    HDC dc = GetDC(window);
    const int widest = LOWORD(GetTabbedTextExtentA(dc, "a much longer second line", 25, 0, nullptr));
    ReleaseDC(window, dc);
    EXPECT_EQ(SendMessageA(tooltip, TTM_GETMAXTIPWIDTH, 0, 0), widest);
}

TEST(SkinnedButton, SkinPicturesSetTheHeightAndFollowTheFaceState)
{
    tktest::HostWindow host(300, 120);
    HWND window = MakeButton(host.Get(), 20, 10, 10, 90, 40);
    // Whole pictures: normal red, pressed green, hot blue; none for disabled and default.
    CImage normal(90, 30, 24), pressed(90, 30, 24), hot(90, 30, 24);
    normal.ClearToColor(RGB(200, 0, 0), true);
    pressed.ClearToColor(RGB(0, 200, 0), true);
    hot.ClearToColor(RGB(0, 0, 200), true);
    const CImage* whole[CSkinnedButton::kSkinStates] = {&normal, &pressed, &hot, nullptr, nullptr};
    CSkinnedButton button;
    button.SetWholeSkinPictures(whole);
    ASSERT_TRUE(button.Attach(Describe(window, "Skin")));
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.bottom - r.top, 30) << "as high as the skin picture";

    tktest::SetPointer(0, 0);
    tktest::MemoryCanvas canvas(90, 30, kBackdrop);
    Draw(button, window, canvas, 0);
    EXPECT_EQ(canvas.Pixel(45, 15), RGB(200, 0, 0));
    Draw(button, window, canvas, ODS_SELECTED);
    EXPECT_EQ(canvas.Pixel(45, 15), RGB(0, 200, 0));
    Draw(button, window, canvas, ODS_FOCUS);
    EXPECT_EQ(canvas.Pixel(45, 15), RGB(200, 0, 0)) << "no default picture: the normal one";
    Draw(button, window, canvas, ODS_DISABLED);
    EXPECT_EQ(canvas.Pixel(45, 15), RGB(200, 0, 0)) << "no disabled picture: the normal one";
    SetForegroundWindow(host.Get());
    const POINT inside = tktest::CentreOf(window);
    tktest::SetPointer(inside.x, inside.y);
    Draw(button, window, canvas, 0);
    EXPECT_EQ(canvas.Pixel(45, 15), RGB(0, 0, 200));
}

TEST(SkinnedButton, ThreePartSkinTilesTheMiddleBetweenItsCaps)
{
    tktest::HostWindow host(300, 120);
    HWND window = MakeButton(host.Get(), 21, 10, 10, 100, 40);
    CImage left(6, 20, 24), middle(4, 20, 24), right(6, 20, 24);
    left.ClearToColor(RGB(10, 10, 10), true);
    middle.ClearToColor(RGB(120, 120, 120), true);
    right.ClearToColor(RGB(240, 240, 240), true);
    const CImage* lefts[CSkinnedButton::kSkinStates] = {&left};
    const CImage* middles[CSkinnedButton::kSkinStates] = {&middle};
    const CImage* rights[CSkinnedButton::kSkinStates] = {&right};
    CSkinnedButton button;
    button.SetSkinPictures(lefts, middles, rights);
    TSkinnedButtonDesc d = Describe(window, "");
    d.pictureBitmap = nullptr;
    std::snprintf(d.caption, sizeof d.caption, "%s", "");
    d.pictureObject = &middle; // something to show, so that Attach accepts it
    ASSERT_TRUE(button.Attach(d));
    tktest::SetPointer(0, 0);
    tktest::MemoryCanvas canvas(100, 20, kBackdrop);
    Draw(button, window, canvas, 0);
    EXPECT_EQ(canvas.Pixel(2, 10), RGB(10, 10, 10));
    EXPECT_EQ(canvas.Pixel(30, 3), RGB(120, 120, 120));
    EXPECT_EQ(canvas.Pixel(97, 10), RGB(240, 240, 240));
    button.FitToContent(true, true);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.bottom - r.top, 20 + 2 * d.marginY + 20) << "skin height and margins, plus the picture";
    EXPECT_EQ(r.right - r.left, 6 + 6 + 2 * d.marginX + 4);
}
