#include "ToolkitTestSupport.h"

#include "win32/CWindowBase.h"
#include "win32/CWindowRegistry.h"

#include "fileutil/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Records what reaches the object and answers a few operations as told.
class ProbeWindow : public CWindowBase
{
public:
    std::vector<UINT> seen;
    std::vector<int> vscrollCodes;
    int paints = 0, beforePaints = 0, afterPaints = 0;
    int closeAnswer = 0;
    bool deleteOnNcDestroy = false;
    static int deletedCount;

    ~ProbeWindow() override
    {
        if (deleteOnNcDestroy)
            ++deletedCount;
    }
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        seen.push_back(message);
        if (message == WM_APP)
            return 77;
        return CWindowBase::WindowProc(window, message, wParam, lParam);
    }
    int OnPaint(HDC, RECT*) override
    {
        ++paints;
        return 1;
    }
    void OnBeforePaint(HWND) override { ++beforePaints; }
    void OnAfterPaint(HWND) override { ++afterPaints; }
    int OnVScroll(int code, int, HWND) override
    {
        vscrollCodes.push_back(code);
        return 1;
    }
    int OnNotify(WPARAM, NMHDR*) override { return -1; }
    std::uint32_t OnPowerBroadcast(WPARAM, LPARAM) override { return 0xFFFFFFFFu; }
    int OnClose() override { return closeAnswer; }
    int OnNcDestroy() override
    {
        if (!deleteOnNcDestroy)
            return 0;
        delete this;
        return 1;
    }
};
int ProbeWindow::deletedCount = 0;

const char* ProbeClass()
{
    static const char* name = [] {
        CWindowBase::RegisterWindowClass(nullptr, "ToolkitProbe", nullptr, COLOR_WINDOW, 0,
                                         LoadCursorA(nullptr, IDC_ARROW), nullptr);
        return "ToolkitProbe";
    }();
    return name;
}

HWND MakeProbe(ProbeWindow& probe, HWND parent = nullptr)
{
    const DWORD style = parent ? (WS_CHILD | WS_VISIBLE) : (WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    return probe.Create(0, ProbeClass(), "probe", style, 10, 10, 200, 150, parent, nullptr, nullptr);
}
}

TEST(WindowRegistry, SameObjectSameIdAndIdsAreNeverReused)
{
    CWindowRegistry registry;
    CWindowBase a, b;
    const int idA = registry.Add(&a);
    EXPECT_GE(idA, 1);
    EXPECT_EQ(registry.Add(&a), idA);
    const int idB = registry.Add(&b);
    EXPECT_EQ(idB, idA + 1);
    EXPECT_TRUE(registry.Remove(&a));
    EXPECT_EQ(registry.Find(idA), nullptr);
    EXPECT_EQ(registry.Add(&a), idB + 1) << "a removed object comes back with a new id";
    EXPECT_TRUE(registry.Remove(&a));
    EXPECT_TRUE(registry.Remove(&a)) << "removing an unknown object still answers true";
}

TEST(WindowRegistry, BisectionFindsEveryIdAndTheArrayGrowsAndShrinks)
{
    CWindowRegistry registry;
    std::vector<std::unique_ptr<CWindowBase>> objects;
    std::vector<int> ids;
    for (int i = 0; i < 17; ++i)
    {
        objects.push_back(std::make_unique<CWindowBase>());
        ids.push_back(registry.Add(objects.back().get()));
    }
    EXPECT_EQ(registry.GetCount(), 17u);
    EXPECT_EQ(registry.GetCapacity(), 32u) << "8, then doubling";
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(registry.Find(ids[i]), objects[i].get()) << "id " << ids[i];
    registry.Remove(objects[7].get());
    EXPECT_EQ(registry.Find(ids[7]), nullptr);
    EXPECT_EQ(registry.Find(ids[8]), objects[8].get());
    EXPECT_EQ(registry.Find(ids.back() + 1), nullptr);
    for (int i = 0; i < 12; ++i)
        if (i != 7)
            registry.Remove(objects[static_cast<size_t>(i)].get());
    EXPECT_EQ(registry.GetCount(), 5u);
    EXPECT_EQ(registry.GetCapacity(), 8u) << "halved while at most half full, never below 8";
    for (size_t i = 12; i < objects.size(); ++i)
        EXPECT_EQ(registry.Find(ids[i]), objects[i].get());
}

TEST(WindowBase, ObjectSeesNcCreateFirstAndNothingAfterItIsGone)
{
    auto* probe = new ProbeWindow();
    HWND window = MakeProbe(*probe);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(probe->GetHwnd(), window);
    ASSERT_FALSE(probe->seen.empty());
    EXPECT_EQ(probe->seen.front(), static_cast<UINT>(WM_NCCREATE))
        << "messages before WM_NCCREATE find user data 0 and go to the default procedure";
    EXPECT_EQ(static_cast<int>(GetWindowLongPtrA(window, GWLP_USERDATA)), probe->GetRegistryId());
    EXPECT_EQ(SendMessageA(window, WM_APP, 0, 0), 77);

    const int id = probe->GetRegistryId();
    delete probe;
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 0);
    EXPECT_EQ(CWindowRegistry::Instance()->Find(id), nullptr);
    EXPECT_EQ(SendMessageA(window, WM_APP, 0, 0), 0) << "the default procedure answers";
    EXPECT_TRUE(DestroyWindow(window));
}

TEST(WindowBase, DispatchOfResultAndHandledMessages)
{
    ProbeWindow probe;
    HWND window = MakeProbe(probe);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageA(window, WM_NOTIFYFORMAT, 0, NF_QUERY), NFR_ANSI);
    NMHDR header{window, 1, 0};
    EXPECT_EQ(SendMessageA(window, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)), -1) << "sign-extended";
    EXPECT_EQ(SendMessageA(window, WM_POWERBROADCAST, 0, 0), static_cast<LRESULT>(0xFFFFFFFFu)) << "zero-extended";
    EXPECT_EQ(SendMessageA(window, WM_DEVICECHANGE, 0, 0), 1);
    EXPECT_EQ(SendMessageA(window, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_EQ(SendMessageA(window, WM_ERASEBKGND, 0, 0), 1) << "erase flag 1: reported as handled";

    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 0);
    EXPECT_EQ(probe.vscrollCodes, (std::vector<int>{SB_LINEUP, SB_LINEDOWN, SB_LINEDOWN}));

    probe.closeAnswer = 1;
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window)) << "a handled WM_CLOSE does not reach the default procedure";
    probe.closeAnswer = 0;
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window)) << "the default procedure destroys the window";
    EXPECT_TRUE(w32test::Contains(probe.seen, WM_DESTROY));
    EXPECT_EQ(probe.seen.back(), static_cast<UINT>(WM_NCDESTROY));
}

TEST(WindowBase, WideWindowsAnswerUnicodeToNotifyFormat)
{
    static bool registered = CWindowBase::RegisterWindowClassW(nullptr, L"ToolkitProbeW", nullptr, COLOR_WINDOW, 0,
                                                               LoadCursorA(nullptr, IDC_ARROW), nullptr) != 0;
    EXPECT_TRUE(registered);
    ProbeWindow probe;
    HWND window = probe.CreateW(0, L"ToolkitProbeW", L"wide", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(probe.IsWide());
    EXPECT_EQ(SendMessageW(window, WM_NOTIFYFORMAT, 0, NF_QUERY), NFR_UNICODE);
    EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 77);
    DestroyWindow(window);
}

TEST(WindowBase, PaintWhileRedrawIsOffValidatesWithoutOnPaint)
{
    ProbeWindow probe;
    HWND window = MakeProbe(probe);
    UpdateWindow(window);
    const int paintsBefore = probe.paints;
    EXPECT_EQ(SendMessageA(window, WM_SETREDRAW, FALSE, 0), 0);
    EXPECT_EQ(probe.GetRedrawFlag(), 0);
    InvalidateRect(window, nullptr, FALSE);
    const int before = probe.beforePaints;
    UpdateWindow(window);
    EXPECT_EQ(probe.paints, paintsBefore);
    EXPECT_EQ(probe.beforePaints, before + 1);
    EXPECT_EQ(probe.afterPaints, probe.beforePaints);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE)) << "the window was validated";

    SendMessageA(window, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(GetUpdateRect(window, &update, FALSE)) << "turning redraw on invalidates the window";
    UpdateWindow(window);
    EXPECT_EQ(probe.paints, paintsBefore + 1);
    DestroyWindow(window);
}

TEST(WindowBase, FillParentTakesTheParentsClientArea)
{
    tktest::HostWindow host(300, 200);
    ProbeWindow child;
    HWND window = MakeProbe(child, host.Get());
    ASSERT_NE(window, nullptr);
    child.FillParent();
    RECT parentClient{}, childRect{};
    GetClientRect(host.Get(), &parentClient);
    GetWindowRect(window, &childRect);
    MapWindowPoints(nullptr, host.Get(), reinterpret_cast<POINT*>(&childRect), 2);
    EXPECT_EQ(childRect.left, 0);
    EXPECT_EQ(childRect.top, 0);
    EXPECT_EQ(childRect.right, parentClient.right);
    EXPECT_EQ(childRect.bottom, parentClient.bottom);
}

TEST(WindowBase, SelfDeletingObjectDiesWithItsWindow)
{
    auto* probe = new ProbeWindow();
    probe->deleteOnNcDestroy = true;
    HWND window = MakeProbe(*probe);
    const int id = probe->GetRegistryId();
    const int deleted = ProbeWindow::deletedCount;
    DestroyWindow(window);
    EXPECT_EQ(ProbeWindow::deletedCount, deleted + 1);
    EXPECT_EQ(CWindowRegistry::Instance()->Find(id), nullptr);
}

TEST(WindowBase, FailedCreationLeavesNoHandle)
{
    ProbeWindow probe;
    EXPECT_EQ(probe.Create(0, "NoSuchClassHere", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(probe.GetHwnd(), nullptr);
    EXPECT_GE(probe.GetRegistryId(), 1) << "the object stays registered until it is destroyed";
}

TEST(WindowBase, DestructionLogsWhatItDidWithTheWindowsUserData)
{
    juce::TemporaryFile logFile(".log");
    const std::string path = logFile.getFile().getFullPathName().toStdString();
    LogInit(path.c_str(), false);
    auto* bound = new ProbeWindow();
    HWND window = MakeProbe(*bound);
    char address[64];
    std::snprintf(address, sizeof address, "~CWindowBase 0x%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(static_cast<CWindowBase*>(bound))));
    delete bound;
    auto* stranger = new ProbeWindow();
    HWND other = MakeProbe(*stranger);
    SetWindowLongPtrA(other, GWLP_USERDATA, 0); // the window no longer names this object
    delete stranger;
    auto* unborn = new ProbeWindow();
    delete unborn;
    LogDeinit();
    DestroyWindow(window);
    DestroyWindow(other);
    const juce::String text = logFile.getFile().loadFileAsString();
    EXPECT_TRUE(text.contains(address));
    EXPECT_TRUE(text.contains("~CWindowBase, setting userData NULL"));
    EXPECT_TRUE(text.contains("~CWindowBase, userData != this"));
    EXPECT_TRUE(text.contains("~CWindowBase, IsWindow false"));
}
