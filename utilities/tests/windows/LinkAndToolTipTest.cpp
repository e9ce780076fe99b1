// The link control (painting, hit area, which addresses it opens) and the
// tooltip window (showing, hiding, placement inside the work area).
#include "Win32TestSupport.h"
#include "WindowShots.h"

#include "utilities/CLinkControl.h"
#include "utilities/CMyToolTip.h"
#include "utilities/WindowHelpers.h"

#include "platform/win32/juce_bridge.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using utiltest::SaveShot;

struct LinkDialog
{
    HWND dialog = nullptr;
    HWND control = nullptr;
    LinkDialog(DWORD align)
    {
        dialog = CreateWindowExA(0, w32test::RecordingClass(), "Links", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100,
                                 320, 120, nullptr, nullptr, nullptr, nullptr);
        control = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | align, 10, 20, 280, 24, dialog,
                                  reinterpret_cast<HMENU>(300), nullptr, nullptr);
    }
    ~LinkDialog() { DestroyWindow(dialog); }
};
}

TEST(LinkControl, RightAlignedHitAreaRunsFromTheControlsLeftToTheTextsRight)
{
    LinkDialog d(SS_RIGHT);
    CLinkControl link;
    char text[] = "Visit the web site";
    char address[] = "https://example.org/palaveen";
    EXPECT_EQ(link.SubClass(d.control, text, address, 0xC00000), 1);
    EXPECT_STREQ(link.GetLink(), "https://example.org/palaveen");
    const RECT hit = link.GetLastHitRect();
    RECT client{};
    GetClientRect(d.control, &client);
    EXPECT_EQ(hit.right, client.right);
    EXPECT_GT(hit.left, 0);
    EXPECT_GT(hit.bottom - hit.top, 7);

    RECT dr{}, dc{}, cr{};
    GetWindowRect(d.dialog, &dr);
    GetClientRect(d.dialog, &dc);
    GetWindowRect(d.control, &cr);
    const int left = cr.left - dr.left, top = cr.top - (dr.bottom - dc.bottom);
    EXPECT_NE(link.MouseOver(d.dialog, {left + 1, top + 1}), 0) << "the blank part before the text counts";
    EXPECT_NE(link.MouseOver(d.dialog, {left + hit.right - 1, top + hit.bottom - 1}), 0);
    EXPECT_EQ(link.MouseOver(d.dialog, {left + hit.right, top + 1}), 0);
    EXPECT_EQ(link.MouseOver(d.dialog, {left + 1, top + hit.bottom}), 0);
}

TEST(LinkControl, PaintsUnderlinedTextInItsColourAndRestores)
{
    LinkDialog d(SS_LEFT);
    const WNDPROC before = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(d.control, GWLP_WNDPROC));
    {
        CLinkControl link;
        char text[] = "Orvendale on the web";
        char address[] = "http://example.org/";
        link.SubClass(d.control, text, address, RGB(0, 0, 255));
        EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(d.control, GWLP_WNDPROC)), before);
        InvalidateRect(d.dialog, nullptr, TRUE);
        const juce::Image shot = pv::win32::SnapshotWindow(d.control);
        ASSERT_TRUE(shot.isValid());
        const RECT hit = link.GetLastHitRect();
        // The underline: a run of link-coloured pixels on the row under the text.
        const int row = hit.bottom - 7;
        int blue = 0;
        for (int x = hit.left; x < hit.right; ++x)
        {
            const juce::Colour c = shot.getPixelAt(x, row);
            blue += (c.getBlue() > 200 && c.getRed() < 60 && c.getGreen() < 60) ? 1 : 0;
        }
        EXPECT_GT(blue, (hit.right - hit.left) * 3 / 4);
        SaveShot(d.dialog, "link_control.png");
    }
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(d.control, GWLP_WNDPROC)), before)
        << "the destructor puts the control's procedure back";
}

TEST(LinkControl, OpensOnlyWebAndMailAddresses)
{
    LinkDialog d(SS_LEFT);
    const char* refused[] = {"file:///etc/passwd", "/usr/bin/xterm", "xterm", "javascript:alert(1)",
                             "ftp://example.org/x", "-e /bin/sh", ""};
    for (const char* address : refused)
    {
        CLinkControl link;
        char text[] = "link";
        std::vector<char> copy(address, address + std::strlen(address) + 1);
        link.SubClass(d.control, text, copy.data(), 0);
        EXPECT_FALSE(link.OpenLink(d.dialog)) << address;
    }
}

namespace
{
struct TipSource
{
    const char* text = "Track 1: Vocals";
    int asked = 0;
    POINT last{};
};

int TipText(void* user, POINT at, char* text)
{
    auto* source = static_cast<TipSource*>(user);
    ++source->asked;
    source->last = at;
    if (source->text == nullptr)
        return 0;
    std::strcpy(text, source->text);
    return 1;
}

bool LoopUntil(const std::function<bool()>& done, int ms = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(ms);
    pv::win32::RunModalLoopUntil([&] { return done() || juce::Time::getMillisecondCounter() > deadline; });
    return done();
}

HWND Owner()
{
    HWND owner = CreateWindowExA(0, w32test::RecordingClass(), "Owner", WS_POPUP | WS_VISIBLE, 50, 60, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(owner);
    return owner;
}
}

TEST(MyToolTip, ShowsAfterTheDelayAndHidesOnAButton)
{
    HWND owner = Owner();
    TipSource source;
    CMyToolTip tip;
    ASSERT_EQ(tip.Init(nullptr, owner, TipText, &source, 30, 5000), 1);
    tip.SetWatchAllMouseMovementsMode(false);
    EXPECT_FALSE(tip.ShowingTipNow());
    tip.ForwardMouseMessage(owner, WM_MOUSEMOVE, 0, MAKELPARAM(20, 30));
    EXPECT_TRUE(LoopUntil([&] { return tip.ShowingTipNow(); }));
    EXPECT_EQ(source.asked, 1);
    HWND window = FindWindowA("KYRTTClass", nullptr);
    ASSERT_NE(window, nullptr);
    char text[64];
    GetWindowTextA(window, text, sizeof text);
    EXPECT_STREQ(text, "Track 1: Vocals");
    SaveShot(window, "tooltip.png");

    tip.ForwardMouseMessage(owner, WM_LBUTTONDOWN, 0, MAKELPARAM(21, 30));
    EXPECT_FALSE(tip.ShowingTipNow());

    // No text at the place: no tip.
    source.text = nullptr;
    tip.ShowToolTip();
    EXPECT_FALSE(tip.ShowingTipNow());
    DestroyWindow(owner);
}

TEST(MyToolTip, ShortDelaysKeepTheTipUpWhileTheMouseMoves)
{
    HWND owner = Owner();
    TipSource source;
    CMyToolTip tip;
    ASSERT_EQ(tip.Init(nullptr, owner, TipText, &source, 1, 5000), 1);
    tip.SetWatchAllMouseMovementsMode(false);
    tip.ShowToolTip();
    ASSERT_TRUE(tip.ShowingTipNow());
    tip.ForwardMouseMessage(owner, WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
    EXPECT_TRUE(tip.ShowingTipNow());
    tip.UpdateTipDelayTime(500);
    tip.ForwardMouseMessage(owner, WM_MOUSEMOVE, 0, MAKELPARAM(41, 40));
    EXPECT_FALSE(tip.ShowingTipNow());
    DestroyWindow(owner);
}

TEST(MyToolTip, HidesAfterTheDisplayTime)
{
    HWND owner = Owner();
    TipSource source;
    CMyToolTip tip;
    ASSERT_EQ(tip.Init(nullptr, owner, TipText, &source, 10, 40), 1);
    tip.SetWatchAllMouseMovementsMode(false);
    tip.ShowToolTip();
    ASSERT_TRUE(tip.ShowingTipNow());
    EXPECT_TRUE(LoopUntil([&] { return !tip.ShowingTipNow(); }));
    DestroyWindow(owner);
}

TEST(MyToolTip, ATipNearTheCornerStaysInsideTheWorkArea)
{
    HWND owner = Owner();
    TipSource source;
    source.text = "A rather long tip text near the corner of the screen";
    CMyToolTip tip;
    ASSERT_EQ(tip.Init(nullptr, owner, TipText, &source, 10, 5000), 1);
    tip.SetWatchAllMouseMovementsMode(false);
    const RECT area = GetMonitorRectFromPt({0, 0});
    juce::Desktop::setMousePosition({area.right - 3, area.bottom - 3});
    pv::win32::PumpMessages();
    POINT cursor{};
    GetCursorPos(&cursor);
    if (cursor.x != area.right - 3)
        GTEST_SKIP() << "the pointer cannot be moved on this display";
    tip.ShowToolTip();
    ASSERT_TRUE(tip.ShowingTipNow());
    RECT r{};
    GetWindowRect(FindWindowA("KYRTTClass", nullptr), &r);
    EXPECT_LE(r.right, area.right);
    EXPECT_LE(r.bottom, area.bottom);
    EXPECT_EQ(r.right, area.right) << "moved left just enough";
    EXPECT_EQ(r.bottom, area.bottom) << "moved up just enough";
    DestroyWindow(owner);
}

TEST(MyToolTip, WatchingAllMovementsNeedsTheOwnerInTheForeground)
{
    HWND owner = Owner();
    HWND other = Owner();
    SetForegroundWindow(other);
    pv::win32::PumpMessages();
    if (GetForegroundWindow() != other)
        GTEST_SKIP() << "the display gives no foreground window";
    TipSource source;
    CMyToolTip tip;
    ASSERT_EQ(tip.Init(nullptr, owner, TipText, &source, 10, 5000), 1);
    tip.ShowToolTip();
    EXPECT_FALSE(tip.ShowingTipNow());
    EXPECT_EQ(source.asked, 0);
    SetForegroundWindow(owner);
    pv::win32::PumpMessages();
    tip.ShowToolTip();
    EXPECT_TRUE(tip.ShowingTipNow());
    DestroyWindow(other);
    DestroyWindow(owner);
}
