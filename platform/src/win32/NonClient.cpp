// The non-client area (frame, caption, edges, window scroll bars): layout,
// painting, hit testing, moving and sizing, and scroll bars shared with the
// SCROLLBAR control.
#include "WindowComponent.h"

#include "platform/lasterror.h"
#include "platform/winsync.h"

#include <algorithm>
#include <cstring>

namespace pv::win32
{
namespace
{
constexpr int kBar = 17;

bool LeftButtonDown()
{
    return juce::ModifierKeys::currentModifiers.isLeftButtonDown();
}

POINT MouseScreen()
{
    POINT p{};
    GetCursorPos(&p);
    return p;
}

// Runs JUCE's dispatch briefly while a mouse tracking loop waits.
void TrackStep()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

bool gTracking = false;
}

bool IsNonClientTracking()
{
    return gTracking;
}

NonClientLayout ComputeNonClient(DWORD style, DWORD exStyle, int width, int height, bool vscroll, bool hscroll)
{
    NonClientLayout nc;
    if (style & WS_THICKFRAME)
        nc.frame = GetSystemMetrics(SM_CXFRAME);
    else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME))
        nc.frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        nc.frame = GetSystemMetrics(SM_CXBORDER);
    nc.edge = (exStyle & WS_EX_CLIENTEDGE) ? 2 : (exStyle & WS_EX_STATICEDGE) ? 1 : 0;
    nc.caption = ((style & WS_CAPTION) == WS_CAPTION)
                     ? GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION)
                     : 0;
    nc.left = nc.right = nc.bottom = nc.frame + nc.edge;
    nc.top = nc.frame + nc.caption + nc.edge;
    nc.captionRect = {nc.frame, nc.frame, width - nc.frame, nc.frame + nc.caption};
    if (nc.caption > 0 && (style & WS_SYSMENU))
    {
        const int s = nc.caption - 4;
        nc.closeRect = {width - nc.frame - 2 - s, nc.frame + 2, width - nc.frame - 2, nc.frame + 2 + s};
    }
    const int innerRight = width - nc.frame - nc.edge;
    const int innerBottom = height - nc.frame - nc.edge;
    if (vscroll)
    {
        nc.right += kBar;
        nc.vscrollRect = {innerRight - kBar, nc.top, innerRight, innerBottom - (hscroll ? kBar : 0)};
    }
    if (hscroll)
    {
        nc.bottom += kBar;
        nc.hscrollRect = {nc.left, innerBottom - kBar, innerRight - (vscroll ? kBar : 0), innerBottom};
    }
    if (vscroll && hscroll)
        nc.gripRect = {innerRight - kBar, innerBottom - kBar, innerRight, innerBottom};
    return nc;
}

namespace
{
NonClientLayout LayoutOf(const Window& w)
{
    return ComputeNonClient(w.style, w.exStyle, w.Width(), w.Height(), (w.style & WS_VSCROLL) != 0,
                            (w.style & WS_HSCROLL) != 0);
}

struct BarGeometry
{
    int start = 0, end = 0; // track between the arrows
    int arrow = 0;
    int thumbStart = 0, thumbLen = 0;
    bool usable = false;
};

BarGeometry GeometryOf(const RECT& r, bool vertical, const ScrollState& s)
{
    BarGeometry g;
    const int len = vertical ? r.bottom - r.top : r.right - r.left;
    const int thick = vertical ? r.right - r.left : r.bottom - r.top;
    g.arrow = std::min(thick, len / 2);
    g.start = g.arrow;
    g.end = len - g.arrow;
    const int track = g.end - g.start;
    const long long range = static_cast<long long>(s.maxPos) - s.minPos + 1;
    const long long pageClamped = std::min<long long>(s.page, range);
    g.usable = !s.disabled && range > std::max<long long>(1, pageClamped) && track > 8;
    if (!g.usable)
        return g;
    g.thumbLen = s.page > 0 ? static_cast<int>(std::max<long long>(8, track * pageClamped / range)) : std::min(thick, track);
    g.thumbLen = std::min(g.thumbLen, track);
    const long long travel = range - std::max<long long>(pageClamped, 1);
    const int pos = s.tracking ? s.trackPos : s.pos;
    g.thumbStart = g.start + (travel > 0 ? static_cast<int>((pos - s.minPos) * (track - g.thumbLen) / travel) : 0);
    return g;
}

int PositionFromThumb(const RECT& r, bool vertical, const ScrollState& s, int thumbStart)
{
    const BarGeometry g = GeometryOf(r, vertical, s);
    const long long range = static_cast<long long>(s.maxPos) - s.minPos + 1;
    const long long travel = range - std::max<long long>(std::min<long long>(s.page, range), 1);
    const int room = g.end - g.start - g.thumbLen;
    if (room <= 0)
        return s.minPos;
    const int offset = std::clamp(thumbStart - g.start, 0, room);
    return s.minPos + static_cast<int>((offset * travel + room / 2) / room);
}

int MaxPos(const ScrollState& s)
{
    return s.page > 0 ? std::max(s.minPos, s.maxPos - static_cast<int>(s.page) + 1) : s.maxPos;
}
}

void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const ScrollState& s, bool enabled, int pressedPart)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    const BarGeometry g = GeometryOf(r, vertical, s);
    const bool usable = g.usable && enabled;
    HBRUSH track = CreateSolidBrush(GetSysColor(COLOR_SCROLLBAR));
    RECT all = r;
    FillRect(dc, &all, track);
    DeleteObject(track);
    RECT a1 = vertical ? RECT{r.left, r.top, r.right, r.top + g.arrow} : RECT{r.left, r.top, r.left + g.arrow, r.bottom};
    RECT a2 = vertical ? RECT{r.left, r.bottom - g.arrow, r.right, r.bottom}
                       : RECT{r.right - g.arrow, r.top, r.right, r.bottom};
    const UINT inactive = usable ? 0 : DFCS_INACTIVE;
    DrawFrameControl(dc, &a1, DFC_SCROLL,
                     (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive | (pressedPart == 1 ? DFCS_PUSHED : 0));
    DrawFrameControl(dc, &a2, DFC_SCROLL,
                     (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive | (pressedPart == 5 ? DFCS_PUSHED : 0));
    if (usable)
    {
        RECT t = vertical ? RECT{r.left, r.top + g.thumbStart, r.right, r.top + g.thumbStart + g.thumbLen}
                          : RECT{r.left + g.thumbStart, r.top, r.left + g.thumbStart + g.thumbLen, r.bottom};
        DrawEdge(dc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

int ScrollBarPartAt(const RECT& r, bool vertical, const ScrollState& s, POINT p)
{
    if (!PtInRect(&r, p))
        return 0;
    const BarGeometry g = GeometryOf(r, vertical, s);
    const int v = vertical ? p.y - r.top : p.x - r.left;
    if (v < g.start)
        return 1;
    if (v >= g.end)
        return 5;
    if (!g.usable)
        return 0;
    if (v < g.thumbStart)
        return 2;
    if (v < g.thumbStart + g.thumbLen)
        return 3;
    return 4;
}

// Scroll-bar tracking: arrows and page areas send their codes (repeating
// while held), the thumb sends SB_THUMBTRACK and SB_THUMBPOSITION; every
// gesture ends with SB_ENDSCROLL. barRect and start are in the coordinates of
// `window` (window coordinates for window bars, client for controls).
void TrackScrollBar(HWND window, int bar, const RECT& barRect, POINT start, HWND notify)
{
    auto w = FindWindowObject(window);
    if (!w)
        return;
    const bool vertical = bar == SB_VERT || (bar == SB_CTL && (w->style & SBS_VERT));
    ScrollState* state = vertical ? &w->vscroll : &w->hscroll;
    const UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    const LPARAM lParam = bar == SB_CTL ? reinterpret_cast<LPARAM>(window) : 0;
    const int part = ScrollBarPartAt(barRect, vertical, *state, start);
    if (part == 0)
        return;
    auto toLocal = [&](POINT screen) {
        POINT p = screen;
        if (bar == SB_CTL)
            ScreenToClient(window, &p);
        else
        {
            const POINT o = WindowScreenOrigin(*w);
            p.x -= o.x;
            p.y -= o.y;
        }
        return p;
    };
    auto redraw = [&] {
        if (bar == SB_CTL)
            InvalidateRect(window, nullptr, FALSE);
        else
        {
            w->ncPaintNeeded = true;
            SchedulePaint();
        }
    };
    gTracking = true;
    if (part == 3)
    {
        const BarGeometry g = GeometryOf(barRect, vertical, *state);
        const int grab = (vertical ? start.y - barRect.top : start.x - barRect.left) - g.thumbStart;
        state->tracking = true;
        state->trackPos = state->pos;
        int last = state->pos;
        while (LeftButtonDown() && IsWindow(window))
        {
            TrackStep();
            const POINT p = toLocal(MouseScreen());
            const int pos = PositionFromThumb(barRect, vertical, *state,
                                              (vertical ? p.y - barRect.top : p.x - barRect.left) - grab);
            if (pos != last)
            {
                last = pos;
                state->trackPos = pos;
                redraw();
                Send(notify, message, MAKEWPARAM(SB_THUMBTRACK, pos), lParam);
            }
        }
        if (IsWindow(window))
        {
            state->tracking = false;
            Send(notify, message, MAKEWPARAM(SB_THUMBPOSITION, last), lParam);
        }
    }
    else
    {
        const WORD code = part == 1 ? SB_LINEUP : part == 2 ? SB_PAGEUP : part == 4 ? SB_PAGEDOWN : SB_LINEDOWN;
        Send(notify, message, MAKEWPARAM(code, 0), lParam);
        const DWORD begin = GetTickCount();
        DWORD lastRepeat = begin;
        while (LeftButtonDown() && IsWindow(window))
        {
            TrackStep();
            const DWORD now = GetTickCount();
            if (now - begin > 400 && now - lastRepeat > 50)
            {
                lastRepeat = now;
                if (ScrollBarPartAt(barRect, vertical, *state, toLocal(MouseScreen())) == part)
                    Send(notify, message, MAKEWPARAM(code, 0), lParam);
            }
        }
    }
    gTracking = false;
    if (IsWindow(window))
    {
        Send(notify, message, MAKEWPARAM(SB_ENDSCROLL, 0), lParam);
        redraw();
    }
}

void PaintNonClient(HWND window)
{
    auto w = FindWindowObject(window);
    if (!w || w->wrapped.getComponent())
        return;
    const NonClientLayout nc = LayoutOf(*w);
    if (nc.frame == 0 && nc.edge == 0 && nc.caption == 0 && !(w->style & (WS_VSCROLL | WS_HSCROLL)))
        return;
    HDC dc = GetWindowDC(window);
    const int width = w->Width(), height = w->Height();
    RECT outer{0, 0, width, height};
    if (nc.frame == 1)
    {
        HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
        FrameRect(dc, &outer, b);
        DeleteObject(b);
    }
    else if (nc.frame > 1)
    {
        RECT r = outer;
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
        for (int i = 2; i < nc.frame; ++i)
        {
            FrameRect(dc, &r, face);
            InflateRect(&r, -1, -1);
        }
    }
    if (nc.caption > 0)
    {
        const bool active = GetActiveWindow() == window;
        HBRUSH b = GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        FillRect(dc, &nc.captionRect, b);
        LOGFONTA lf{};
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        std::strcpy(lf.lfFaceName, "Segoe UI");
        HFONT f = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(dc, f);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT text = nc.captionRect;
        text.left += 6;
        if (nc.closeRect.right > nc.closeRect.left)
            text.right = nc.closeRect.left - 4;
        DrawTextA(dc, w->text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        SelectObject(dc, old);
        DeleteObject(f);
        if (nc.closeRect.right > nc.closeRect.left)
        {
            RECT c = nc.closeRect;
            DrawFrameControl(dc, &c, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        }
    }
    if (nc.edge > 0)
    {
        RECT r{nc.frame, nc.frame + nc.caption, width - nc.frame, height - nc.frame};
        DrawEdge(dc, &r, nc.edge == 2 ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
    }
    const bool enabled = !(w->style & WS_DISABLED);
    if (w->style & WS_VSCROLL)
        DrawScrollBar(dc, nc.vscrollRect, true, w->vscroll, enabled, 0);
    if (w->style & WS_HSCROLL)
        DrawScrollBar(dc, nc.hscrollRect, false, w->hscroll, enabled, 0);
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL))
        FillRect(dc, &nc.gripRect, GetSysColorBrush(COLOR_BTNFACE));
    ReleaseDC(window, dc);
}

LRESULT NonClientHitTest(HWND window, POINT screen)
{
    auto w = FindWindowObject(window);
    if (!w)
        return HTNOWHERE;
    const POINT o = WindowScreenOrigin(*w);
    const POINT p{screen.x - o.x, screen.y - o.y};
    const RECT whole{0, 0, w->Width(), w->Height()};
    if (!PtInRect(&whole, p))
        return HTNOWHERE;
    if (PtInRect(&w->client, p))
        return HTCLIENT;
    const NonClientLayout nc = LayoutOf(*w);
    if ((w->style & WS_VSCROLL) && PtInRect(&nc.vscrollRect, p))
        return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && PtInRect(&nc.hscrollRect, p))
        return HTHSCROLL;
    if (PtInRect(&nc.closeRect, p))
        return HTCLOSE;
    if (PtInRect(&nc.captionRect, p))
        return HTCAPTION;
    if (w->style & WS_THICKFRAME)
    {
        const int f = nc.frame + 4;
        const bool l = p.x < f, r = p.x >= whole.right - f, t = p.y < f, b = p.y >= whole.bottom - f;
        if (t && l)
            return HTTOPLEFT;
        if (t && r)
            return HTTOPRIGHT;
        if (b && l)
            return HTBOTTOMLEFT;
        if (b && r)
            return HTBOTTOMRIGHT;
        if (l)
            return HTLEFT;
        if (r)
            return HTRIGHT;
        if (t)
            return HTTOP;
        if (b)
            return HTBOTTOM;
    }
    return HTBORDER;
}

void StartNonClientTracking(HWND window, LRESULT hit, POINT screen)
{
    auto w = FindWindowObject(window);
    if (!w || gTracking)
        return;
    if (hit == HTVSCROLL || hit == HTHSCROLL)
    {
        const NonClientLayout nc = LayoutOf(*w);
        const POINT o = WindowScreenOrigin(*w);
        TrackScrollBar(window, hit == HTVSCROLL ? SB_VERT : SB_HORZ, hit == HTVSCROLL ? nc.vscrollRect : nc.hscrollRect,
                       {screen.x - o.x, screen.y - o.y}, window);
        return;
    }
    if (hit == HTCLOSE)
    {
        gTracking = true;
        while (LeftButtonDown() && IsWindow(window))
            TrackStep();
        gTracking = false;
        if (IsWindow(window) && NonClientHitTest(window, MouseScreen()) == HTCLOSE)
            Send(window, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(screen.x, screen.y));
        return;
    }
    const bool move = hit == HTCAPTION;
    const bool size = hit >= HTLEFT && hit <= HTBOTTOMRIGHT && (w->style & WS_THICKFRAME);
    if ((!move && !size) || w->IsChild() || w->maximized)
        return;
    gTracking = true;
    Send(window, WM_ENTERSIZEMOVE, 0, 0);
    const RECT startRect = w->rect;
    POINT last = screen;
    while (LeftButtonDown() && IsWindow(window))
    {
        TrackStep();
        const POINT p = MouseScreen();
        if (p.x == last.x && p.y == last.y)
            continue;
        last = p;
        const int dx = p.x - screen.x, dy = p.y - screen.y;
        RECT r = startRect;
        if (move)
        {
            OffsetRect(&r, dx, dy);
            Send(window, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
        }
        else
        {
            if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT)
                r.left = std::min(r.right - GetSystemMetrics(SM_CXMINTRACK), r.left + dx);
            if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT)
                r.right = std::max(r.left + GetSystemMetrics(SM_CXMINTRACK), r.right + dx);
            if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT)
                r.top = std::min(r.bottom - GetSystemMetrics(SM_CYMINTRACK), r.top + dy);
            if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT)
                r.bottom = std::max(r.top + GetSystemMetrics(SM_CYMINTRACK), r.bottom + dy);
            const WPARAM edge = hit == HTLEFT ? WMSZ_LEFT : hit == HTRIGHT ? WMSZ_RIGHT : hit == HTTOP ? WMSZ_TOP
                                : hit == HTTOPLEFT ? WMSZ_TOPLEFT : hit == HTTOPRIGHT ? WMSZ_TOPRIGHT
                                : hit == HTBOTTOM ? WMSZ_BOTTOM : hit == HTBOTTOMLEFT ? WMSZ_BOTTOMLEFT : WMSZ_BOTTOMRIGHT;
            Send(window, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
        }
        SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | (move ? SWP_NOSIZE : 0));
    }
    gTracking = false;
    if (IsWindow(window))
        Send(window, WM_EXITSIZEMOVE, 0, 0);
}
}

using namespace pv::win32;

namespace
{
ScrollState* StateOf(const std::shared_ptr<Window>& w, int bar)
{
    if (!w)
        return nullptr;
    return bar == SB_VERT ? &w->vscroll : bar == SB_HORZ ? &w->hscroll : nullptr;
}

void UpdateBarVisibility(HWND window, const std::shared_ptr<Window>& w, int bar, bool disableNoScroll, BOOL redraw)
{
    ScrollState* s = StateOf(w, bar);
    const DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    const long long range = static_cast<long long>(s->maxPos) - s->minPos + 1;
    const bool needed = s->page == 0 ? s->maxPos > s->minPos : range > static_cast<long long>(s->page);
    const bool shown = (w->style & bit) != 0;
    if (needed && !shown)
        ShowScrollBar(window, bar, TRUE);
    else if (!needed && shown && !disableNoScroll)
        ShowScrollBar(window, bar, FALSE);
    else if (redraw)
    {
        w->ncPaintNeeded = true;
        SchedulePaint();
    }
}
}

int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (info == nullptr)
        return 0;
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(window, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw),
                                             reinterpret_cast<LPARAM>(info)));
    auto w = FindWindowObject(window);
    ScrollState* s = StateOf(w, bar);
    if (!s)
        return 0;
    if (info->fMask & SIF_RANGE)
    {
        s->minPos = info->nMin;
        s->maxPos = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        s->page = static_cast<UINT>(std::min<long long>(info->nPage, static_cast<long long>(s->maxPos) - s->minPos + 1));
    if (info->fMask & SIF_POS)
        s->pos = info->nPos;
    s->pos = std::clamp(s->pos, s->minPos, MaxPos(*s));
    UpdateBarVisibility(window, w, bar, (info->fMask & SIF_DISABLENOSCROLL) != 0, redraw);
    return s->pos;
}

BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info)
{
    if (info == nullptr)
        return FALSE;
    if (bar == SB_CTL)
        return static_cast<BOOL>(SendMessageA(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    auto w = FindWindowObject(window);
    ScrollState* s = StateOf(w, bar);
    if (!s)
        return FALSE;
    if (info->fMask & SIF_RANGE)
    {
        info->nMin = s->minPos;
        info->nMax = s->maxPos;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = s->page;
    if (info->fMask & SIF_POS)
        info->nPos = s->pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = s->tracking ? s->trackPos : s->pos;
    return TRUE;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL redraw)
{
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    if (bar == SB_CTL)
    {
        const int old = static_cast<int>(SendMessageA(window, SBM_GETPOS, 0, 0));
        SendMessageA(window, SBM_SETPOS, static_cast<WPARAM>(pos), redraw);
        return old;
    }
    auto w = FindWindowObject(window);
    ScrollState* s = StateOf(w, bar);
    if (!s)
        return 0;
    const int old = s->pos;
    SetScrollInfo(window, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND window, int bar)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(window, SBM_GETPOS, 0, 0));
    auto w = FindWindowObject(window);
    ScrollState* s = StateOf(w, bar);
    return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw)
{
    if (bar == SB_CTL)
    {
        SendMessageA(window, SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
        return TRUE;
    }
    SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(window, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND window, int bar, LPINT minPos, LPINT maxPos)
{
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(window, bar, &si))
        return FALSE;
    if (minPos)
        *minPos = si.nMin;
    if (maxPos)
        *maxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show)
{
    auto w = FindWindowObject(window);
    if (!w)
        return FALSE;
    if (bar == SB_CTL)
        return ShowWindow(window, show ? SW_SHOW : SW_HIDE), TRUE;
    DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : (WS_VSCROLL | WS_HSCROLL);
    const DWORD before = w->style;
    if (show)
        w->style |= bits;
    else
        w->style &= ~bits;
    if (bar == SB_VERT || bar == SB_BOTH)
        w->vscroll.shown = show != FALSE;
    if (bar == SB_HORZ || bar == SB_BOTH)
        w->hscroll.shown = show != FALSE;
    if (before != w->style)
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows)
{
    auto w = FindWindowObject(window);
    if (!w)
        return FALSE;
    const bool disable = arrows == ESB_DISABLE_BOTH;
    if (bar == SB_VERT || bar == SB_BOTH)
        w->vscroll.disabled = disable;
    if (bar == SB_HORZ || bar == SB_BOTH)
        w->hscroll.disabled = disable;
    if (bar == SB_CTL)
        return EnableWindow(window, disable ? FALSE : TRUE), TRUE;
    w->ncPaintNeeded = true;
    SchedulePaint();
    return TRUE;
}
