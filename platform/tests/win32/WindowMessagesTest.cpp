// Window life cycle and message delivery: creation and destruction order,
// sent versus posted messages, subclassing, timers and painting.
#include "Win32TestSupport.h"

#include "platform/lasterror.h"
#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

using namespace w32test;

namespace
{
struct Win32Window : ::testing::Test
{
    void SetUp() override { Log().clear(); }
    void TearDown() override
    {
        for (HWND h : created)
            if (IsWindow(h))
                DestroyWindow(h);
        pv::win32::PumpMessages();
    }
    HWND Make(DWORD style, HWND parent = nullptr, int id = 0, DWORD exStyle = 0)
    {
        HWND h = CreateWindowExA(exStyle, RecordingClass(), "test", style, 10, 20, 200, 100, parent,
                                 reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
        created.push_back(h);
        return h;
    }
    std::vector<HWND> created;
};

std::vector<UINT> Only(const std::vector<UINT>& all, std::initializer_list<UINT> keep)
{
    std::vector<UINT> out;
    for (UINT m : all)
        if (std::find(keep.begin(), keep.end(), m) != keep.end())
            out.push_back(m);
    return out;
}
}

TEST_F(Win32Window, TopLevelCreationSendsMessagesInPlatformOrder)
{
    HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(h, nullptr);
    const auto all = Messages(h);
    const auto order = Only(all, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                                  WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS});
    const std::vector<UINT> expected{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE,
                                     WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h);
}

TEST_F(Win32Window, ChildCreationHasNoMinMaxAndNotifiesParent)
{
    HWND parent = Make(WS_OVERLAPPEDWINDOW);
    Log().clear();
    HWND child = Make(WS_CHILD | WS_VISIBLE, parent, 42);
    ASSERT_NE(child, nullptr);
    const auto order = Only(Messages(child), {WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE});
    const std::vector<UINT> expected{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
    EXPECT_EQ(order, expected);
    const auto parentMsgs = Messages(parent);
    ASSERT_TRUE(Contains(parentMsgs, WM_PARENTNOTIFY));
    for (const auto& r : Log())
        if (r.window == parent && r.message == WM_PARENTNOTIFY)
        {
            EXPECT_EQ(LOWORD(r.wParam), WM_CREATE);
            EXPECT_EQ(HIWORD(r.wParam), 42);
            EXPECT_EQ(reinterpret_cast<HWND>(r.lParam), child);
        }
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    EXPECT_EQ(GetParent(child), parent);
}

TEST_F(Win32Window, DestructionSendsDestroyTopDownAndNcDestroyBottomUp)
{
    HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND child = Make(WS_CHILD | WS_VISIBLE, parent, 1, WS_EX_NOPARENTNOTIFY);
    HWND grandchild = Make(WS_CHILD | WS_VISIBLE, child, 2, WS_EX_NOPARENTNOTIFY);
    Log().clear();
    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> seq;
    for (const auto& r : Log())
        if (r.message == WM_DESTROY || r.message == WM_NCDESTROY)
            seq.push_back({r.window, r.message});
    const std::vector<std::pair<HWND, UINT>> expected{
        {parent, WM_DESTROY}, {child, WM_DESTROY}, {grandchild, WM_DESTROY},
        {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(seq, expected);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    // The hidden window is deactivated before it is destroyed.
    const auto parentMsgs = Messages(parent);
    EXPECT_LT(IndexOf(parentMsgs, WM_WINDOWPOSCHANGED), IndexOf(parentMsgs, WM_DESTROY));
}

TEST_F(Win32Window, MessagesToDestroyedWindowsFailCleanly)
{
    HWND h = Make(WS_POPUP);
    DestroyWindow(h);
    SetLastError(0);
    EXPECT_EQ(SendMessageA(h, WM_USER, 1, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessageA(h, WM_USER, 1, 2));
    EXPECT_FALSE(DestroyWindow(h));
    RECT r;
    EXPECT_FALSE(GetWindowRect(h, &r));
}

TEST_F(Win32Window, NcCreateRefusalAndCreateFailureReturnNoWindow)
{
    static bool refuse = true;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        Log().push_back({h, m, w, l});
        if (m == WM_NCCREATE && refuse)
            return FALSE;
        if (m == WM_CREATE && !refuse)
            return -1;
        return DefWindowProcA(h, m, w, l);
    };
    wc.lpszClassName = "W32TestRefusing";
    RegisterClassExA(&wc);
    EXPECT_EQ(CreateWindowExA(0, "W32TestRefusing", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    auto msgs = Messages();
    EXPECT_TRUE(Contains(msgs, WM_NCDESTROY));
    EXPECT_FALSE(Contains(msgs, WM_CREATE));
    Log().clear();
    refuse = false;
    EXPECT_EQ(CreateWindowExA(0, "W32TestRefusing", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    msgs = Messages();
    EXPECT_TRUE(Contains(msgs, WM_DESTROY));
    EXPECT_TRUE(Contains(msgs, WM_NCDESTROY));
}

TEST_F(Win32Window, UnknownClassFails)
{
    SetLastError(0);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = RecordingClass();
    EXPECT_EQ(RegisterClassExA(&wc), 0) << "registering an existing class fails";
}

TEST_F(Win32Window, SentMessagesRunAtOncePostedOnesInOrderLater)
{
    HWND h = Make(WS_POPUP);
    Log().clear();
    PostMessageA(h, WM_USER + 1, 0, 0);
    PostMessageA(h, WM_USER + 2, 0, 0);
    SendMessageA(h, WM_USER + 3, 0, 0);
    EXPECT_EQ(Messages(h), std::vector<UINT>{WM_USER + 3});
    pv::win32::PumpMessages();
    const auto users = Only(Messages(h), {WM_USER + 1, WM_USER + 2, WM_USER + 3});
    EXPECT_EQ(users, (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
}

TEST_F(Win32Window, GetMessageLoopSeesPostedMessagesAndQuit)
{
    HWND h = Make(WS_POPUP);
    PostMessageA(h, WM_USER + 7, 70, 0);
    PostQuitMessage(3);
    MSG msg{};
    std::vector<UINT> seen;
    while (GetMessageA(&msg, nullptr, 0, 0))
    {
        seen.push_back(msg.message);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_TRUE(Contains(seen, WM_USER + 7));
}

namespace
{
WNDPROC gPrevious = nullptr;
LRESULT SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 10)
        return 1000 + CallWindowProcA(gPrevious, h, m, w, l);
    if (m == WM_USER + 11)
        return 77; // eaten here
    return CallWindowProcA(gPrevious, h, m, w, l);
}
LRESULT CountingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 10 || m == WM_USER + 11)
    {
        Log().push_back({h, m, w, l});
        return 5;
    }
    return DefWindowProcA(h, m, w, l);
}
}

TEST_F(Win32Window, SubclassingChainsThroughCallWindowProc)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "W32TestCounting";
    RegisterClassExA(&wc);
    HWND h = CreateWindowExA(0, "W32TestCounting", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    created.push_back(h);
    gPrevious = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
    EXPECT_EQ(gPrevious, &CountingProc);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&SubclassProc));
    EXPECT_EQ(SendMessageA(h, WM_USER + 10, 0, 0), 1005);
    EXPECT_EQ(SendMessageA(h, WM_USER + 11, 0, 0), 77);
    EXPECT_EQ(Messages(h), std::vector<UINT>{WM_USER + 10});
    // Removing the subclass restores the class procedure.
    SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gPrevious));
    EXPECT_EQ(SendMessageA(h, WM_USER + 10, 0, 0), 5);
}

TEST_F(Win32Window, WindowDataAndExtraBytes)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.cbWndExtra = 16;
    wc.lpszClassName = "W32TestExtra";
    RegisterClassExA(&wc);
    HWND h = CreateWindowExA(0, "W32TestExtra", "title", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    created.push_back(h);
    EXPECT_EQ(SetWindowLongPtrA(h, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), 1234);
    SetWindowLongPtrA(h, 8, 0x1122334455667788LL);
    EXPECT_EQ(GetWindowLongPtrA(h, 8), 0x1122334455667788LL);
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrA(h, 12), 0) << "past the extra bytes";
    EXPECT_NE(GetLastError(), 0u);
    char text[16];
    EXPECT_EQ(GetWindowTextA(h, text, sizeof text), 5);
    EXPECT_STREQ(text, "title");
    SetWindowTextA(h, "\xC3\xA4nderung");
    wchar_t wide[16];
    EXPECT_EQ(GetWindowTextW(h, wide, 16), 8);
    EXPECT_EQ(std::wstring(wide), L"\u00e4nderung");
    EXPECT_EQ(GetWindowTextA(h, text, 3), 2);
    EXPECT_EQ(GetWindowTextA(h, text, 2), 0) << "a cut never splits a character";
}

TEST_F(Win32Window, GeometryAndCoordinates)
{
    HWND top = Make(WS_POPUP | WS_BORDER | WS_VISIBLE);
    HWND child = Make(WS_CHILD | WS_VISIBLE, top, 3);
    RECT wr, cr;
    GetWindowRect(top, &wr);
    GetClientRect(top, &cr);
    EXPECT_EQ(wr.right - wr.left, 200);
    EXPECT_EQ(cr.right, 198) << "one-pixel border on each side";
    RECT adjusted{0, 0, 198, 98};
    AdjustWindowRectEx(&adjusted, WS_POPUP | WS_BORDER, FALSE, 0);
    EXPECT_EQ(adjusted.right - adjusted.left, 200);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, wr.left + 1 + 10);
    EXPECT_EQ(p.y, wr.top + 1 + 20);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 10);
    MoveWindow(child, 5, 6, 50, 40, TRUE);
    RECT r;
    GetWindowRect(child, &r);
    POINT tl{r.left, r.top};
    ScreenToClient(top, &tl);
    EXPECT_EQ(tl.x, 5);
    EXPECT_EQ(tl.y, 6);
    EXPECT_EQ(ChildWindowFromPoint(top, {7, 8}), child);
    EXPECT_EQ(ChildWindowFromPoint(top, {100, 80}), top);
}

TEST_F(Win32Window, PaintingAfterInvalidateDrawsIntoTheWindow)
{
    static COLORREF paintColor = RGB(10, 200, 30);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_PAINT)
        {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            HBRUSH b = CreateSolidBrush(paintColor);
            FillRect(dc, &ps.rcPaint, b);
            DeleteObject(b);
            EndPaint(h, &ps);
            Log().push_back({h, m, w, l});
            return 0;
        }
        return DefWindowProcA(h, m, w, l);
    };
    wc.lpszClassName = "W32TestPainter";
    RegisterClassExA(&wc);
    HWND h = CreateWindowExA(0, "W32TestPainter", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr,
                             nullptr);
    created.push_back(h);
    UpdateWindow(h);
    auto snap = pv::win32::SnapshotWindow(h);
    ASSERT_TRUE(snap.isValid());
    EXPECT_EQ(snap.getPixelAt(5, 5).withAlpha(1.0f).getARGB(), juce::Colour(10, 200, 30).getARGB());
    // With redraw off through the default procedure no WM_PAINT arrives.
    Log().clear();
    SendMessageA(h, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(h, nullptr, TRUE);
    pv::win32::PumpMessages();
    EXPECT_FALSE(Contains(Messages(h), WM_PAINT));
    SendMessageA(h, WM_SETREDRAW, TRUE, 0);
    paintColor = RGB(200, 0, 0);
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    EXPECT_TRUE(Contains(Messages(h), WM_PAINT));
    snap = pv::win32::SnapshotWindow(h);
    EXPECT_EQ(snap.getPixelAt(5, 5).withAlpha(1.0f).getARGB(), juce::Colour(200, 0, 0).getARGB());
}

TEST_F(Win32Window, TimersPostWmTimerUntilKilled)
{
    HWND h = Make(WS_POPUP);
    Log().clear();
    ASSERT_EQ(SetTimer(h, 7, 10, nullptr), 7u);
    pv::win32::RunModalLoopUntil([&] { return Contains(Messages(h), WM_TIMER); });
    bool sawId = false;
    for (const auto& r : Log())
        if (r.message == WM_TIMER)
            sawId = r.wParam == 7;
    EXPECT_TRUE(sawId);
    EXPECT_TRUE(KillTimer(h, 7));
    EXPECT_FALSE(KillTimer(h, 7));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, h, WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "no timer message waits after KillTimer";
}

TEST_F(Win32Window, MouseInputBecomesClientMessagesOfTheWindowUnderIt)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE);
    HWND child = Make(WS_CHILD | WS_VISIBLE, top, 9);
    MoveWindow(child, 50, 10, 60, 40, TRUE);
    pv::win32::PumpMessages();
    Log().clear();
    Click(child, 5, 6);
    pv::win32::PumpMessages();
    const auto msgs = Messages(child);
    ASSERT_TRUE(Contains(msgs, WM_LBUTTONDOWN));
    ASSERT_TRUE(Contains(msgs, WM_LBUTTONUP));
    EXPECT_LT(IndexOf(msgs, WM_SETCURSOR), IndexOf(msgs, WM_LBUTTONDOWN));
    for (const auto& r : Log())
        if (r.window == child && r.message == WM_LBUTTONDOWN)
        {
            EXPECT_EQ(GET_X_LPARAM(r.lParam), 5);
            EXPECT_EQ(GET_Y_LPARAM(r.lParam), 6);
            EXPECT_TRUE(r.wParam & MK_LBUTTON);
        }
    EXPECT_FALSE(Contains(Messages(top), WM_LBUTTONDOWN));
    // Disabled children do not take the mouse: their parent does.
    EnableWindow(child, FALSE);
    Log().clear();
    Click(child, 20, 20);
    pv::win32::PumpMessages();
    EXPECT_FALSE(Contains(Messages(child), WM_LBUTTONDOWN));
    EXPECT_TRUE(Contains(Messages(top), WM_LBUTTONDOWN));
}

TEST_F(Win32Window, CaptureRoutesMouseToTheCapturingWindow)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE);
    HWND a = Make(WS_CHILD | WS_VISIBLE, top, 1);
    HWND b = Make(WS_CHILD | WS_VISIBLE, top, 2);
    MoveWindow(a, 0, 0, 50, 50, TRUE);
    MoveWindow(b, 100, 0, 50, 50, TRUE);
    SetCapture(a);
    Log().clear();
    MouseMove(b, 10, 10);
    pv::win32::PumpMessages();
    EXPECT_TRUE(Contains(Messages(a), WM_MOUSEMOVE));
    EXPECT_FALSE(Contains(Messages(b), WM_MOUSEMOVE));
    Log().clear();
    SetCapture(b);
    EXPECT_TRUE(Contains(Messages(a), WM_CAPTURECHANGED));
    ReleaseCapture();
    EXPECT_TRUE(Contains(Messages(b), WM_CAPTURECHANGED));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Win32Window, ButtonGoesWhereTheMouseIsOnceAMoveHasReleasedTheCapture)
{
    // A window that holds the capture while the mouse is over it, as hot
    // tracking does, and lets go when a move leaves it.
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_MOUSEMOVE)
        {
            RECT r{};
            GetClientRect(h, &r);
            const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            if (!PtInRect(&r, p) && GetCapture() == h)
                ReleaseCapture();
        }
        return RecordingProc(h, m, w, l);
    };
    wc.lpszClassName = "W32TestHotTracker";
    RegisterClassExA(&wc);
    HWND top = Make(WS_POPUP | WS_VISIBLE);
    HWND holder = CreateWindowExA(0, "W32TestHotTracker", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, nullptr,
                                  nullptr, nullptr);
    created.push_back(holder);
    HWND b = Make(WS_CHILD | WS_VISIBLE, top, 2);
    MoveWindow(b, 100, 0, 50, 50, TRUE);
    SetCapture(holder);
    Log().clear();
    // Move and click arrive together, before the queue is read (at a point
    // no earlier test used: a move to the same place is no move).
    MouseMove(b, 23, 17);
    MouseDown(b, 23, 17);
    MouseUp(b, 23, 17);
    pv::win32::PumpMessages();
    EXPECT_TRUE(Contains(Messages(holder), WM_MOUSEMOVE));
    EXPECT_FALSE(Contains(Messages(holder), WM_LBUTTONDOWN));
    EXPECT_TRUE(Contains(Messages(b), WM_LBUTTONDOWN));
    EXPECT_TRUE(Contains(Messages(b), WM_LBUTTONUP));
}

TEST_F(Win32Window, FocusChangesSendKillAndSetFocus)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE);
    HWND a = Make(WS_CHILD | WS_VISIBLE, top, 1);
    HWND b = Make(WS_CHILD | WS_VISIBLE, top, 2);
    SetFocus(a);
    Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    const auto seq = Only(Messages(), {WM_KILLFOCUS, WM_SETFOCUS});
    EXPECT_EQ(seq, (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS}));
    EXPECT_EQ(Log().front().window, a);
    EXPECT_EQ(GetFocus(), b);
    // A focused child that goes away leaves the focus with its parent.
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), top);
}
