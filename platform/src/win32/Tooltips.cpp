// The tooltip window class ("tooltips_class32"): tools over windows or
// rectangles, texts given or asked for with TTN_GETDISPINFOA, shown after a
// hover delay while the mouse rests over a tool.
#include "WindowComponent.h"

#include "platform/lasterror.h"
#include "platform/text.h"

#include <algorithm>
#include <map>

namespace pv::win32
{
namespace
{
constexpr UINT_PTR kShowTimer = 1;

struct Tool
{
    UINT flags = 0;
    HWND window = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE instance = nullptr;
    std::string text;
    bool callback = false;
    LPARAM lParam = 0;
};

struct TooltipData : ControlData
{
    std::vector<Tool> tools;
    bool active = true;
    int maxWidth = -1;
    int current = -1; // tool under the mouse
    int shown = -1;   // tool whose tip is shown
    std::string shownText;
    int delay = 500;
    bool tracking = false;
    POINT trackPos{0, 0};
};

std::map<HWND, std::vector<HWND>>& Watches()
{
    static std::map<HWND, std::vector<HWND>> watches; // tool window -> tooltips
    return watches;
}

TooltipData* DataOf(HWND h)
{
    auto w = FindWindowObject(h);
    return w ? dynamic_cast<TooltipData*>(w->control.get()) : nullptr;
}

int FindTool(const TooltipData& d, HWND window, UINT_PTR id)
{
    for (size_t i = 0; i < d.tools.size(); ++i)
        if (d.tools[i].window == window && d.tools[i].id == id)
            return static_cast<int>(i);
    return -1;
}

std::string TextOf(const TTTOOLINFOA& info, bool& callback)
{
    callback = info.lpszText == LPSTR_TEXTCALLBACKA;
    if (callback || info.lpszText == nullptr)
        return {};
    if (IS_INTRESOURCE(info.lpszText))
    {
        char buf[1024];
        LoadStringA(info.hinst, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(info.lpszText)), buf, sizeof buf);
        return buf;
    }
    return info.lpszText;
}

void Hide(HWND h, TooltipData& d)
{
    KillTimer(h, kShowTimer);
    if (d.shown >= 0)
    {
        const int was = d.shown;
        d.shown = -1;
        ShowWindow(h, SW_HIDE);
        if (was < static_cast<int>(d.tools.size()))
        {
            const Tool& t = d.tools[static_cast<size_t>(was)];
            NMHDR nm{h, t.id, TTN_POP};
            SendMessageA(t.window, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&nm));
        }
    }
}

std::string FetchText(HWND h, const Tool& tool)
{
    if (!tool.callback)
        return tool.text;
    NMTTDISPINFOA info{};
    info.hdr = {h, tool.id, TTN_GETDISPINFOA};
    info.lpszText = info.szText;
    info.hinst = tool.instance;
    info.uFlags = tool.flags;
    info.lParam = tool.lParam;
    SendMessageA(tool.window, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
    if (info.lpszText == nullptr)
        return {};
    if (IS_INTRESOURCE(info.lpszText))
    {
        char buf[1024];
        LoadStringA(info.hinst, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(info.lpszText)), buf, sizeof buf);
        return buf;
    }
    return info.lpszText;
}

UINT TextFormat(HWND h, const TooltipData& d)
{
    auto w = FindWindowObject(h);
    UINT f = DT_LEFT | DT_EXPANDTABS;
    if (w && (w->style & TTS_NOPREFIX))
        f |= DT_NOPREFIX;
    if (d.maxWidth > 0)
        f |= DT_WORDBREAK;
    return f;
}

void Show(HWND h, TooltipData& d, int toolIndex, POINT at)
{
    if (toolIndex < 0 || toolIndex >= static_cast<int>(d.tools.size()) || !d.active)
        return;
    const Tool tool = d.tools[static_cast<size_t>(toolIndex)];
    const std::string text = FetchText(h, tool);
    if (!IsWindow(h) || text.empty())
        return;
    d.shown = toolIndex;
    d.shownText = text;
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT r{0, 0, d.maxWidth > 0 ? d.maxWidth : 4096, 0};
    DrawTextA(dc, text.c_str(), -1, &r, TextFormat(h, d) | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    const int width = (r.right - r.left) + 10;
    const int height = (r.bottom - r.top) + 6;
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int x = std::clamp(static_cast<int>(at.x), static_cast<int>(work.left), std::max(static_cast<int>(work.left), static_cast<int>(work.right) - width));
    int y = at.y + 20;
    if (y + height > work.bottom)
        y = at.y - height - 4;
    SetWindowPos(h, HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InvalidateRect(h, nullptr, TRUE);
    NMHDR nm{h, tool.id, TTN_SHOW};
    SendMessageA(tool.window, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&nm));
}

int ToolAt(const TooltipData& d, HWND window, POINT client)
{
    for (size_t i = 0; i < d.tools.size(); ++i)
    {
        const auto& t = d.tools[i];
        if (t.flags & TTF_IDISHWND)
        {
            if (reinterpret_cast<HWND>(t.id) == window)
                return static_cast<int>(i);
            continue;
        }
        if (t.window == window && PtInRect(&t.rect, client))
            return static_cast<int>(i);
    }
    return -1;
}

void Relay(HWND h, TooltipData& d, const MSG& msg)
{
    switch (msg.message)
    {
    case WM_MOUSEMOVE:
    {
        const POINT client{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        const int tool = ToolAt(d, msg.hwnd, client);
        if (tool != d.current)
        {
            Hide(h, d);
            d.current = tool;
        }
        if (tool >= 0 && d.shown < 0 && d.active)
            SetTimer(h, kShowTimer, static_cast<UINT>(std::max(1, d.delay)), nullptr);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MOUSELEAVE:
    case WM_NCMOUSEMOVE:
        Hide(h, d);
        if (msg.message == WM_MOUSELEAVE || msg.message == WM_NCMOUSEMOVE)
            d.current = -1;
        break;
    default:
        break;
    }
}
}

void RelayToTooltips(const MSG& msg)
{
    // Leaving every tool window hides the tips shown for them.
    for (auto& [window, tips] : Watches())
    {
        if (window == msg.hwnd)
            continue;
        for (HWND tip : tips)
            if (auto* d = DataOf(tip); d && d->current >= 0 && msg.message == WM_MOUSEMOVE
                                        && d->tools.size() > static_cast<size_t>(d->current)
                                        && d->tools[static_cast<size_t>(d->current)].window == window)
            {
                Hide(tip, *d);
                d->current = -1;
            }
    }
    auto it = Watches().find(msg.hwnd);
    if (it == Watches().end())
        return;
    const auto tips = it->second;
    for (HWND tip : tips)
        if (auto* d = DataOf(tip))
            Relay(tip, *d, msg);
}

void ForgetTooltipTools(HWND window)
{
    Watches().erase(window);
    for (auto& [w, tips] : Watches())
        tips.erase(std::remove(tips.begin(), tips.end(), window), tips.end());
}

LRESULT TooltipProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowObject(h);
    if (!w)
        return 0;
    if (message == WM_NCCREATE)
    {
        w->control = std::make_unique<TooltipData>();
        w->exStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        w->style &= ~static_cast<DWORD>(WS_CAPTION | WS_THICKFRAME);
    }
    auto* d = DataOf(h);
    if (!d)
        return DefWindowProcA(h, message, wParam, lParam);
    switch (message)
    {
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        RECT t{r.left + 5, r.top + 3, r.right - 5, r.bottom - 3};
        DrawTextA(dc, d->shownText.c_str(), -1, &t, TextFormat(h, *d));
        SelectObject(dc, old);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kShowTimer)
        {
            KillTimer(h, kShowTimer);
            if (d->current >= 0 && d->shown < 0)
            {
                POINT p;
                GetCursorPos(&p);
                Show(h, *d, d->current, p);
            }
        }
        return 0;
    case TTM_ACTIVATE:
        d->active = wParam != 0;
        if (!d->active)
            Hide(h, *d);
        return 0;
    case TTM_SETDELAYTIME:
        if (static_cast<int>(lParam) >= 0)
            d->delay = static_cast<int>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case TTM_ADDTOOLA:
    {
        const auto* info = reinterpret_cast<const TTTOOLINFOA*>(lParam);
        if (!info)
            return FALSE;
        Tool t;
        t.flags = info->uFlags;
        t.window = info->hwnd;
        t.id = info->uId;
        t.rect = info->rect;
        t.instance = info->hinst;
        t.text = TextOf(*info, t.callback);
        t.lParam = info->lParam;
        const int existing = FindTool(*d, t.window, t.id);
        if (existing >= 0)
            d->tools[static_cast<size_t>(existing)] = t;
        else
            d->tools.push_back(t);
        if (t.flags & TTF_SUBCLASS)
        {
            HWND watched = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.window;
            auto& tips = Watches()[watched];
            if (std::find(tips.begin(), tips.end(), h) == tips.end())
                tips.push_back(h);
        }
        return TRUE;
    }
    case TTM_DELTOOLA:
    {
        const auto* info = reinterpret_cast<const TTTOOLINFOA*>(lParam);
        if (!info)
            return 0;
        const int i = FindTool(*d, info->hwnd, info->uId);
        if (i >= 0)
        {
            if (d->shown == i || d->current == i)
            {
                Hide(h, *d);
                d->current = -1;
            }
            d->tools.erase(d->tools.begin() + i);
        }
        return 0;
    }
    case TTM_NEWTOOLRECTA:
    case TTM_UPDATETIPTEXTA:
    {
        const auto* info = reinterpret_cast<const TTTOOLINFOA*>(lParam);
        if (!info)
            return 0;
        const int i = FindTool(*d, info->hwnd, info->uId);
        if (i < 0)
            return 0;
        auto& t = d->tools[static_cast<size_t>(i)];
        if (message == TTM_NEWTOOLRECTA)
            t.rect = info->rect;
        else
        {
            t.text = TextOf(*info, t.callback);
            if (d->shown == i)
            {
                d->shownText = FetchText(h, t);
                InvalidateRect(h, nullptr, TRUE);
            }
        }
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(d->tools.size());
    case TTM_GETTOOLINFOA:
    {
        auto* info = reinterpret_cast<TTTOOLINFOA*>(lParam);
        if (!info)
            return FALSE;
        const int i = FindTool(*d, info->hwnd, info->uId);
        if (i < 0)
            return FALSE;
        const auto& t = d->tools[static_cast<size_t>(i)];
        info->uFlags = t.flags;
        info->rect = t.rect;
        info->hinst = t.instance;
        info->lParam = t.lParam;
        return TRUE;
    }
    case TTM_GETTEXTA:
    {
        auto* info = reinterpret_cast<TTTOOLINFOA*>(lParam);
        if (!info || !info->lpszText)
            return 0;
        const int i = FindTool(*d, info->hwnd, info->uId);
        const std::string text = i >= 0 ? FetchText(h, d->tools[static_cast<size_t>(i)]) : std::string();
        pv::CopyBounded(info->lpszText, wParam ? static_cast<size_t>(wParam) : 80, text);
        return static_cast<LRESULT>(std::strlen(info->lpszText));
    }
    case TTM_SETMAXTIPWIDTH:
    {
        const int old = d->maxWidth;
        d->maxWidth = static_cast<int>(lParam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return d->maxWidth;
    case TTM_RELAYEVENT:
        if (lParam)
            Relay(h, *d, *reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_POP:
        Hide(h, *d);
        return 0;
    case TTM_POPUP:
    {
        POINT p;
        GetCursorPos(&p);
        int tool = d->current;
        if (tool < 0 && !d->tools.empty())
            tool = 0;
        Show(h, *d, tool, p);
        return 0;
    }
    case TTM_TRACKPOSITION:
        d->trackPos = {static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                       static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
        if (d->tracking && d->shown >= 0)
            SetWindowPos(h, HWND_TOPMOST, d->trackPos.x, d->trackPos.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
    case TTM_TRACKACTIVATE:
    {
        const auto* info = reinterpret_cast<const TTTOOLINFOA*>(lParam);
        d->tracking = wParam != 0;
        if (!d->tracking)
        {
            Hide(h, *d);
            return 0;
        }
        const int i = info ? FindTool(*d, info->hwnd, info->uId) : -1;
        Show(h, *d, i, {d->trackPos.x, d->trackPos.y - 20});
        return 0;
    }
    case WM_NCDESTROY:
        ForgetTooltipTools(h);
        return DefWindowProcA(h, message, wParam, lParam);
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}
}
