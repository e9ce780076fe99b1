// The SCROLLBAR class and the common controls: trackbar, progress bar,
// up-down control and tab control.
#include "WindowComponent.h"

#include "platform/lasterror.h"
#include "platform/text.h"

#include <algorithm>
#include <map>

namespace pv::win32
{
namespace
{
template <typename T>
T* DataOf(HWND h)
{
    auto w = FindWindowObject(h);
    return w ? dynamic_cast<T*>(w->control.get()) : nullptr;
}

struct ScrollBarData : ControlData
{
};

int ClampPos(const ScrollState& s, int pos)
{
    const int maxPos = s.page > 0 ? std::max(s.minPos, s.maxPos - static_cast<int>(s.page) + 1) : s.maxPos;
    return std::clamp(pos, s.minPos, maxPos);
}
}

LRESULT ScrollBarProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowObject(h);
    if (!w)
        return 0;
    if (message == WM_NCCREATE)
        w->control = std::make_unique<ScrollBarData>();
    const bool vertical = (w->style & SBS_VERT) != 0;
    ScrollState& s = vertical ? w->vscroll : w->hscroll;
    switch (message)
    {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        DrawScrollBar(dc, r, vertical, s, IsWindowEnabled(h) != FALSE, 0);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        RECT r;
        GetClientRect(h, &r);
        TrackScrollBar(h, SB_CTL, r, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, GetParent(h));
        return 0;
    }
    case WM_KEYDOWN:
    {
        WORD code = 0xFFFF;
        switch (wParam)
        {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
        }
        if (code != 0xFFFF)
        {
            SendMessageA(GetParent(h), vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(h));
            SendMessageA(GetParent(h), vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0),
                         reinterpret_cast<LPARAM>(h));
        }
        return 0;
    }
    case SBM_SETPOS:
    {
        const int old = s.pos;
        s.pos = ClampPos(s, static_cast<int>(static_cast<std::intptr_t>(wParam)));
        if (lParam)
            InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case SBM_GETPOS:
        return s.pos;
    case SBM_SETRANGE:
        s.minPos = static_cast<int>(static_cast<std::intptr_t>(wParam));
        s.maxPos = std::max(s.minPos, static_cast<int>(lParam));
        s.pos = ClampPos(s, s.pos);
        InvalidateRect(h, nullptr, FALSE);
        return s.pos;
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = s.minPos;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = s.maxPos;
        return 0;
    case SBM_SETSCROLLINFO:
    {
        const auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!si)
            return 0;
        if (si->fMask & SIF_RANGE)
        {
            s.minPos = si->nMin;
            s.maxPos = std::max(si->nMin, si->nMax);
        }
        if (si->fMask & SIF_PAGE)
            s.page = si->nPage;
        if (si->fMask & SIF_POS)
            s.pos = si->nPos;
        s.pos = ClampPos(s, s.pos);
        if (wParam)
            InvalidateRect(h, nullptr, FALSE);
        return s.pos;
    }
    case SBM_GETSCROLLINFO:
    {
        auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!si)
            return FALSE;
        if (si->fMask & SIF_RANGE)
        {
            si->nMin = s.minPos;
            si->nMax = s.maxPos;
        }
        if (si->fMask & SIF_PAGE)
            si->nPage = s.page;
        if (si->fMask & SIF_POS)
            si->nPos = s.pos;
        if (si->fMask & SIF_TRACKPOS)
            si->nTrackPos = s.tracking ? s.trackPos : s.pos;
        return TRUE;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

// Trackbar.
namespace
{
struct TrackbarData : ControlData
{
    int minPos = 0, maxPos = 100, pos = 0;
    int page = 20, line = 1, ticFreq = 1;
    bool dragging = false;
    bool focused = false;
    int grab = 0;
    std::vector<int> tics;
};

constexpr int kThumbLong = 11;  // along the channel
constexpr int kThumbShort = 21; // across it

bool IsVert(HWND h)
{
    return (static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE)) & TBS_VERT) != 0;
}

// Channel start and length along the axis, and the thumb rectangle.
void TrackGeometry(HWND h, const TrackbarData& d, int& start, int& length, RECT& thumb, RECT& channel)
{
    RECT r;
    GetClientRect(h, &r);
    const bool vert = IsVert(h);
    const int along = vert ? r.bottom : r.right;
    const int across = vert ? r.right : r.bottom;
    start = kThumbLong / 2 + 4;
    length = std::max(1, along - 2 * start);
    const int range = std::max(1, d.maxPos - d.minPos);
    const int c = start + static_cast<int>(static_cast<long long>(d.pos - d.minPos) * length / range);
    const int thick = std::min(kThumbShort, std::max(8, across - 8));
    const int mid = across / 2;
    if (vert)
    {
        thumb = {mid - thick / 2, c - kThumbLong / 2, mid - thick / 2 + thick, c - kThumbLong / 2 + kThumbLong};
        channel = {mid - 2, start, mid + 2, start + length};
    }
    else
    {
        thumb = {c - kThumbLong / 2, mid - thick / 2, c - kThumbLong / 2 + kThumbLong, mid - thick / 2 + thick};
        channel = {start, mid - 2, start + length, mid + 2};
    }
}

void TrackNotify(HWND h, WORD code, int pos)
{
    SendMessageA(GetParent(h), IsVert(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(h));
}

void SetTrackPos(HWND h, TrackbarData& d, int pos)
{
    pos = std::clamp(pos, d.minPos, d.maxPos);
    if (pos != d.pos)
    {
        d.pos = pos;
        InvalidateRect(h, nullptr, TRUE);
    }
}

void PaintTrackbar(HWND h, HDC dc)
{
    auto* d = DataOf<TrackbarData>(h);
    auto w = FindWindowObject(h);
    if (!d || !w)
        return;
    RECT client;
    GetClientRect(h, &client);
    HBRUSH back = ControlColor(h, dc, WM_CTLCOLORSTATIC);
    if (back)
        FillRect(dc, &client, back);
    int start = 0, length = 0;
    RECT thumb, channel;
    TrackGeometry(h, *d, start, length, thumb, channel);
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
    const bool vert = IsVert(h);
    if ((w->style & TBS_AUTOTICKS) && !(w->style & TBS_NOTICKS) && d->maxPos > d->minPos)
    {
        HBRUSH tick = GetSysColorBrush(COLOR_BTNTEXT);
        const int range = d->maxPos - d->minPos;
        const int step = std::max(1, d->ticFreq);
        for (int v = d->minPos; v <= d->maxPos; v += step)
        {
            const int p = start + static_cast<int>(static_cast<long long>(v - d->minPos) * length / range);
            RECT t = vert ? RECT{thumb.right + 2, p, thumb.right + 5, p + 1} : RECT{p, thumb.bottom + 2, p + 1, thumb.bottom + 5};
            FillRect(dc, &t, tick);
        }
    }
    if (!(w->style & TBS_NOTHUMB))
    {
        RECT t = thumb;
        DrawEdge(dc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
        if (!IsWindowEnabled(h))
        {
            RECT inner = thumb;
            InflateRect(&inner, -3, -3);
            FillRect(dc, &inner, GetSysColorBrush(COLOR_BTNSHADOW));
        }
    }
    if (d->focused)
    {
        RECT f = client;
        DrawFocusRect(dc, &f);
    }
}
}

LRESULT TrackbarProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowObject(h);
    if (!w)
        return 0;
    if (message == WM_NCCREATE)
        w->control = std::make_unique<TrackbarData>();
    auto* d = DataOf<TrackbarData>(h);
    if (!d)
        return DefWindowProcA(h, message, wParam, lParam);
    switch (message)
    {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        PaintTrackbar(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        d->focused = message == WM_SETFOCUS;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    {
        SetFocus(h);
        int start = 0, length = 0;
        RECT thumb, channel;
        TrackGeometry(h, *d, start, length, thumb, channel);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const bool vert = IsVert(h);
        if (PtInRect(&thumb, p))
        {
            d->dragging = true;
            d->grab = (vert ? p.y - (thumb.top + thumb.bottom) / 2 : p.x - (thumb.left + thumb.right) / 2);
            SetCapture(h);
        }
        else
        {
            const int c = vert ? (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2;
            const bool before = (vert ? p.y : p.x) < c;
            SetTrackPos(h, *d, d->pos + (before ? -d->page : d->page));
            TrackNotify(h, before ? TB_PAGEUP : TB_PAGEDOWN, 0);
            TrackNotify(h, TB_ENDTRACK, 0);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d->dragging)
        {
            int start = 0, length = 0;
            RECT thumb, channel;
            TrackGeometry(h, *d, start, length, thumb, channel);
            const int v = (IsVert(h) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam)) - d->grab;
            const int range = d->maxPos - d->minPos;
            const int pos = d->minPos + static_cast<int>((static_cast<long long>(v - start) * range + length / 2) / length);
            const int old = d->pos;
            SetTrackPos(h, *d, pos);
            if (d->pos != old)
                TrackNotify(h, TB_THUMBTRACK, d->pos);
        }
        return 0;
    case WM_LBUTTONUP:
        if (d->dragging)
        {
            d->dragging = false;
            if (GetCapture() == h)
                ReleaseCapture();
            TrackNotify(h, TB_THUMBPOSITION, d->pos);
            TrackNotify(h, TB_ENDTRACK, 0);
        }
        return 0;
    case WM_CAPTURECHANGED:
        d->dragging = false;
        return 0;
    case WM_KEYDOWN:
    {
        WORD code = 0xFFFF;
        int pos = d->pos;
        switch (wParam)
        {
        case VK_LEFT:
        case VK_UP: code = TB_LINEUP; pos -= d->line; break;
        case VK_RIGHT:
        case VK_DOWN: code = TB_LINEDOWN; pos += d->line; break;
        case VK_PRIOR: code = TB_PAGEUP; pos -= d->page; break;
        case VK_NEXT: code = TB_PAGEDOWN; pos += d->page; break;
        case VK_HOME: code = TB_TOP; pos = d->minPos; break;
        case VK_END: code = TB_BOTTOM; pos = d->maxPos; break;
        default: return 0;
        }
        SetTrackPos(h, *d, pos);
        TrackNotify(h, code, 0);
        return 0;
    }
    case WM_KEYUP:
        if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR
            || wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
            TrackNotify(h, TB_ENDTRACK, 0);
        return 0;
    case TBM_GETPOS:
        return d->pos;
    case TBM_SETPOS:
        SetTrackPos(h, *d, static_cast<int>(lParam));
        return 0;
    case TBM_SETRANGE:
        d->minPos = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        d->maxPos = std::max<int>(d->minPos, static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam))));
        d->page = std::max(1, (d->maxPos - d->minPos) / 5);
        SetTrackPos(h, *d, d->pos);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_SETRANGEMIN:
        d->minPos = static_cast<int>(lParam);
        d->maxPos = std::max(d->minPos, d->maxPos);
        SetTrackPos(h, *d, d->pos);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_SETRANGEMAX:
        d->maxPos = std::max(d->minPos, static_cast<int>(lParam));
        SetTrackPos(h, *d, d->pos);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_GETRANGEMIN:
        return d->minPos;
    case TBM_GETRANGEMAX:
        return d->maxPos;
    case TBM_SETPAGESIZE:
    {
        const int old = d->page;
        d->page = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE:
        return d->page;
    case TBM_SETLINESIZE:
    {
        const int old = d->line;
        d->line = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE:
        return d->line;
    case TBM_SETTICFREQ:
        d->ticFreq = std::max(1, static_cast<int>(wParam));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_SETTIC:
        d->tics.push_back(static_cast<int>(lParam));
        return TRUE;
    case TBM_CLEARTICS:
        d->tics.clear();
        return 0;
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT:
        if (lParam)
        {
            int start = 0, length = 0;
            RECT thumb, channel;
            TrackGeometry(h, *d, start, length, thumb, channel);
            *reinterpret_cast<RECT*>(lParam) = message == TBM_GETTHUMBRECT ? thumb : channel;
        }
        return 0;
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

// Progress bar.
namespace
{
struct ProgressData : ControlData
{
    int minPos = 0, maxPos = 100, pos = 0, step = 10;
    COLORREF bar = CLR_INVALID;
    COLORREF back = CLR_INVALID;
};

void PaintProgress(HWND h, HDC dc)
{
    auto* d = DataOf<ProgressData>(h);
    auto w = FindWindowObject(h);
    if (!d || !w)
        return;
    RECT r;
    GetClientRect(h, &r);
    HBRUSH back = d->back != CLR_INVALID ? CreateSolidBrush(d->back) : nullptr;
    FillRect(dc, &r, back ? back : GetSysColorBrush(COLOR_BTNFACE));
    if (back)
        DeleteObject(back);
    RECT inner = r;
    DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    InflateRect(&inner, -1, -1);
    const int range = d->maxPos - d->minPos;
    if (range <= 0)
        return;
    const bool vert = (w->style & PBS_VERTICAL) != 0;
    const int span = vert ? inner.bottom - inner.top : inner.right - inner.left;
    const int filled = static_cast<int>(static_cast<long long>(d->pos - d->minPos) * span / range);
    HBRUSH bar = CreateSolidBrush(d->bar != CLR_INVALID ? d->bar : RGB(6, 176, 37));
    if (w->style & PBS_SMOOTH)
    {
        RECT f = vert ? RECT{inner.left, inner.bottom - filled, inner.right, inner.bottom}
                      : RECT{inner.left, inner.top, inner.left + filled, inner.bottom};
        FillRect(dc, &f, bar);
    }
    else
    {
        const int block = std::max(4, ((vert ? inner.right - inner.left : inner.bottom - inner.top) * 2) / 3);
        for (int p = 0; p + 1 < filled; p += block + 2)
        {
            const int e = std::min(filled, p + block);
            RECT f = vert ? RECT{inner.left, inner.bottom - e, inner.right, inner.bottom - p}
                          : RECT{inner.left + p, inner.top, inner.left + e, inner.bottom};
            FillRect(dc, &f, bar);
        }
    }
    DeleteObject(bar);
}
}

LRESULT ProgressProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowObject(h);
    if (!w)
        return 0;
    if (message == WM_NCCREATE)
        w->control = std::make_unique<ProgressData>();
    auto* d = DataOf<ProgressData>(h);
    if (!d)
        return DefWindowProcA(h, message, wParam, lParam);
    auto setPos = [&](int pos) {
        const int old = d->pos;
        d->pos = std::clamp(pos, d->minPos, std::max(d->minPos, d->maxPos));
        if (d->pos != old)
            InvalidateRect(h, nullptr, FALSE);
        return old;
    };
    switch (message)
    {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        PaintProgress(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case PBM_SETRANGE:
    {
        const LRESULT old = MAKELONG(static_cast<WORD>(d->minPos), static_cast<WORD>(d->maxPos));
        d->minPos = LOWORD(static_cast<std::uintptr_t>(lParam));
        d->maxPos = HIWORD(static_cast<std::uintptr_t>(lParam));
        setPos(d->pos);
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case PBM_SETRANGE32:
    {
        const LRESULT old = MAKELONG(static_cast<WORD>(d->minPos), static_cast<WORD>(d->maxPos));
        d->minPos = static_cast<int>(static_cast<std::intptr_t>(wParam));
        d->maxPos = static_cast<int>(lParam);
        setPos(d->pos);
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case PBM_GETRANGE:
        if (lParam)
            *reinterpret_cast<PBRANGE*>(lParam) = {d->minPos, d->maxPos};
        return wParam ? d->minPos : d->maxPos;
    case PBM_SETPOS:
        return setPos(static_cast<int>(static_cast<std::intptr_t>(wParam)));
    case PBM_DELTAPOS:
        return setPos(d->pos + static_cast<int>(static_cast<std::intptr_t>(wParam)));
    case PBM_GETPOS:
        return d->pos;
    case PBM_SETSTEP:
    {
        const int old = d->step;
        d->step = static_cast<int>(static_cast<std::intptr_t>(wParam));
        return old;
    }
    case PBM_STEPIT:
    {
        const int old = d->pos;
        int next = d->pos + d->step;
        // Past the end the bar starts over from the beginning.
        if (d->maxPos > d->minPos && next > d->maxPos)
            next = d->minPos + (next - d->maxPos) % (d->maxPos - d->minPos);
        setPos(next);
        return old;
    }
    case PBM_SETBARCOLOR:
    {
        const COLORREF old = d->bar;
        d->bar = static_cast<COLORREF>(lParam);
        InvalidateRect(h, nullptr, FALSE);
        return static_cast<LRESULT>(old);
    }
    case PBM_SETBKCOLOR:
    {
        const COLORREF old = d->back;
        d->back = static_cast<COLORREF>(lParam);
        InvalidateRect(h, nullptr, FALSE);
        return static_cast<LRESULT>(old);
    }
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

// Up-down control.
namespace
{
constexpr UINT_PTR kRepeatTimer = 1;

struct UpDownData : ControlData
{
    int lower = 100, upper = 0; // the platform's default range runs backwards
    int pos = 0;
    HWND buddy = nullptr;
    int pressed = 0; // +1 up, -1 down
    bool firstRepeat = true;
};

std::map<HWND, std::pair<HWND, WNDPROC>>& BuddyMap()
{
    static std::map<HWND, std::pair<HWND, WNDPROC>> map; // buddy -> (up-down, previous procedure)
    return map;
}

void Step(HWND h, UpDownData& d, int direction);

LRESULT BuddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = BuddyMap().find(buddy);
    if (it == BuddyMap().end())
        return DefWindowProcA(buddy, message, wParam, lParam);
    const HWND updown = it->second.first;
    const WNDPROC previous = it->second.second;
    if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(updown))
        if (auto* d = DataOf<UpDownData>(updown))
        {
            Step(updown, *d, wParam == VK_UP ? 1 : -1);
            return 0;
        }
    if (message == WM_NCDESTROY)
    {
        BuddyMap().erase(buddy);
        return CallWindowProcA(previous, buddy, message, wParam, lParam);
    }
    return CallWindowProcA(previous, buddy, message, wParam, lParam);
}

int ParseBuddy(const UpDownData& d, bool& ok)
{
    ok = false;
    if (!d.buddy || !IsWindow(d.buddy))
        return d.pos;
    char text[64];
    GetWindowTextA(d.buddy, text, sizeof text);
    std::string digits;
    for (const char* p = text; *p; ++p)
        if (*p != ',' && *p != ' ')
            digits.push_back(*p);
    char* end = nullptr;
    const long v = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || (end && *end))
        return d.pos;
    ok = true;
    return static_cast<int>(v);
}

void UpdateBuddy(HWND h, const UpDownData& d)
{
    auto w = FindWindowObject(h);
    if (!w || !(w->style & UDS_SETBUDDYINT) || !d.buddy || !IsWindow(d.buddy))
        return;
    std::string text = std::to_string(std::abs(d.pos));
    if (!(w->style & UDS_NOTHOUSANDS))
        for (int i = static_cast<int>(text.size()) - 3; i > 0; i -= 3)
            text.insert(static_cast<size_t>(i), ",");
    if (d.pos < 0)
        text.insert(0, "-");
    SetWindowTextA(d.buddy, text.c_str());
}

void Step(HWND h, UpDownData& d, int direction)
{
    auto w = FindWindowObject(h);
    if (!w)
        return;
    bool ok = false;
    const int current = ParseBuddy(d, ok);
    if (ok)
        d.pos = current;
    // The up arrow moves towards the upper end of the range.
    const int delta = (d.upper >= d.lower ? 1 : -1) * direction;
    NMUPDOWN nm{{h, static_cast<UINT_PTR>(w->id), UDN_DELTAPOS}, d.pos, delta};
    if (SendMessageA(GetParent(h), WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&nm)))
        return;
    if (!IsWindow(h))
        return;
    const int lo = std::min(d.lower, d.upper), hi = std::max(d.lower, d.upper);
    int next = d.pos + nm.iDelta;
    if (next > hi)
        next = (w->style & UDS_WRAP) ? lo : hi;
    if (next < lo)
        next = (w->style & UDS_WRAP) ? hi : lo;
    d.pos = next;
    UpdateBuddy(h, d);
    SendMessageA(GetParent(h), (w->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, d.pos),
                 reinterpret_cast<LPARAM>(h));
}

void AttachBuddy(HWND h, UpDownData& d, HWND buddy)
{
    auto w = FindWindowObject(h);
    d.buddy = buddy;
    if (!w || !buddy || !IsWindow(buddy))
        return;
    if ((w->style & UDS_ARROWKEYS) && !BuddyMap().count(buddy))
    {
        auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(buddy, GWLP_WNDPROC));
        BuddyMap()[buddy] = {h, previous};
        SetWindowLongPtrA(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
    }
    if (w->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))
    {
        auto b = FindWindowObject(buddy);
        if (!b || b->parent != w->parent)
            return;
        const int width = std::max(1, w->Width());
        const RECT br = b->rect;
        if (w->style & UDS_ALIGNRIGHT)
        {
            MoveWindow(buddy, br.left, br.top, std::max(0, static_cast<int>(br.right - br.left) - width),
                       br.bottom - br.top, TRUE);
            MoveWindow(h, br.right - width, br.top, width, br.bottom - br.top, TRUE);
        }
        else
        {
            MoveWindow(buddy, br.left + width, br.top, std::max(0, static_cast<int>(br.right - br.left) - width),
                       br.bottom - br.top, TRUE);
            MoveWindow(h, br.left, br.top, width, br.bottom - br.top, TRUE);
        }
    }
    UpdateBuddy(h, d);
}

void PaintUpDown(HWND h, HDC dc)
{
    auto* d = DataOf<UpDownData>(h);
    auto w = FindWindowObject(h);
    if (!d || !w)
        return;
    RECT r;
    GetClientRect(h, &r);
    const bool horz = (w->style & UDS_HORZ) != 0;
    const UINT inactive = IsWindowEnabled(h) ? 0u : DFCS_INACTIVE;
    RECT a = horz ? RECT{r.left, r.top, (r.left + r.right) / 2, r.bottom} : RECT{r.left, r.top, r.right, (r.top + r.bottom) / 2};
    RECT b = horz ? RECT{(r.left + r.right) / 2, r.top, r.right, r.bottom} : RECT{r.left, (r.top + r.bottom) / 2, r.right, r.bottom};
    DrawFrameControl(dc, &a, DFC_SCROLL, (horz ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | inactive | (d->pressed == (horz ? -1 : 1) ? DFCS_PUSHED : 0u));
    DrawFrameControl(dc, &b, DFC_SCROLL, (horz ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | inactive | (d->pressed == (horz ? 1 : -1) ? DFCS_PUSHED : 0u));
}
}

LRESULT UpDownProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowObject(h);
    if (!w)
        return 0;
    if (message == WM_NCCREATE)
        w->control = std::make_unique<UpDownData>();
    auto* d = DataOf<UpDownData>(h);
    if (!d)
        return DefWindowProcA(h, message, wParam, lParam);
    switch (message)
    {
    case WM_CREATE:
        if (w->style & UDS_AUTOBUDDY)
            AttachBuddy(h, *d, GetWindow(h, GW_HWNDPREV));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        PaintUpDown(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        RECT r;
        GetClientRect(h, &r);
        const bool horz = (w->style & UDS_HORZ) != 0;
        const bool first = horz ? GET_X_LPARAM(lParam) < r.right / 2 : GET_Y_LPARAM(lParam) < r.bottom / 2;
        // Up (or right) increases; the left arrow of a horizontal one decreases.
        d->pressed = horz ? (first ? -1 : 1) : (first ? 1 : -1);
        if (d->buddy && IsWindow(d->buddy))
            SetFocus(d->buddy);
        SetCapture(h);
        InvalidateRect(h, nullptr, FALSE);
        Step(h, *d, d->pressed);
        if (IsWindow(h))
        {
            d->firstRepeat = true;
            SetTimer(h, kRepeatTimer, 400, nullptr);
        }
        return 0;
    }
    case WM_TIMER:
        if (wParam == kRepeatTimer && d->pressed != 0)
        {
            if (d->firstRepeat)
            {
                d->firstRepeat = false;
                SetTimer(h, kRepeatTimer, 50, nullptr);
            }
            Step(h, *d, d->pressed);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (d->pressed != 0)
        {
            d->pressed = 0;
            KillTimer(h, kRepeatTimer);
            if (message == WM_LBUTTONUP && GetCapture() == h)
                ReleaseCapture();
            InvalidateRect(h, nullptr, FALSE);
            SendMessageA(GetParent(h), (w->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, d->pos),
                         reinterpret_cast<LPARAM>(h));
        }
        return 0;
    case UDM_SETRANGE:
        d->upper = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        d->lower = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(static_cast<WORD>(d->upper), static_cast<WORD>(d->lower));
    case UDM_SETRANGE32:
        d->lower = static_cast<int>(static_cast<std::intptr_t>(wParam));
        d->upper = static_cast<int>(lParam);
        return 0;
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = d->lower;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = d->upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32:
    {
        const int old = d->pos;
        const int v = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)))
                                            : static_cast<int>(lParam);
        d->pos = std::clamp(v, std::min(d->lower, d->upper), std::max(d->lower, d->upper));
        UpdateBuddy(h, *d);
        return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32:
    {
        bool ok = true;
        if (d->buddy && (w->style & UDS_SETBUDDYINT))
        {
            const int v = ParseBuddy(*d, ok);
            if (ok)
                d->pos = std::clamp(v, std::min(d->lower, d->upper), std::max(d->lower, d->upper));
        }
        if (message == UDM_GETPOS32)
        {
            if (lParam)
                *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
            return d->pos;
        }
        return MAKELONG(static_cast<WORD>(d->pos), ok ? 0 : 1);
    }
    case UDM_SETBUDDY:
    {
        HWND old = d->buddy;
        AttachBuddy(h, *d, reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(d->buddy);
    case WM_ENABLE:
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_NCDESTROY:
        for (auto it = BuddyMap().begin(); it != BuddyMap().end();)
        {
            if (it->second.first == h)
            {
                if (IsWindow(it->first)
                    && GetWindowLongPtrA(it->first, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&BuddyProc))
                    SetWindowLongPtrA(it->first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.second));
                it = BuddyMap().erase(it);
            }
            else
                ++it;
        }
        return DefWindowProcA(h, message, wParam, lParam);
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

// Tab control.
namespace
{
struct TabItem
{
    std::string text;
    LPARAM param = 0;
    int image = -1;
};

struct TabData : ControlData
{
    std::vector<TabItem> items;
    int cur = -1;
    HFONT font = nullptr;
    bool focused = false;
};

int TabHeight(HWND h, const TabData& d)
{
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, d.font ? static_cast<HGDIOBJ>(d.font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return tm.tmHeight + 8;
}

std::vector<RECT> TabRects(HWND h, const TabData& d)
{
    std::vector<RECT> rects;
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, d.font ? static_cast<HGDIOBJ>(d.font) : GetStockObject(SYSTEM_FONT));
    const int height = TabHeight(h, d);
    int x = 2;
    for (const auto& item : d.items)
    {
        SIZE s{};
        GetTextExtentPoint32A(dc, item.text.c_str(), static_cast<int>(item.text.size()), &s);
        const int width = s.cx + 16;
        rects.push_back({x, 2, x + width, height});
        x += width;
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return rects;
}

void SelectTab(HWND h, TabData& d, int index)
{
    auto w = FindWindowObject(h);
    if (!w || index == d.cur || index < 0 || index >= static_cast<int>(d.items.size()))
        return;
    NMHDR nm{h, static_cast<UINT_PTR>(w->id), TCN_SELCHANGING};
    if (SendMessageA(GetParent(h), WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&nm)))
        return;
    if (!IsWindow(h))
        return;
    d.cur = index;
    InvalidateRect(h, nullptr, TRUE);
    nm.code = TCN_SELCHANGE;
    SendMessageA(GetParent(h), WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&nm));
}

void PaintTabs(HWND h, HDC dc)
{
    auto* d = DataOf<TabData>(h);
    if (!d)
        return;
    RECT client;
    GetClientRect(h, &client);
    HBRUSH back = ControlColor(h, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &client, back ? back : GetSysColorBrush(COLOR_BTNFACE));
    const int height = TabHeight(h, *d);
    RECT panel{0, height, client.right, client.bottom};
    DrawEdge(dc, &panel, EDGE_RAISED, BF_RECT | BF_SOFT);
    HGDIOBJ old = SelectObject(dc, d->font ? static_cast<HGDIOBJ>(d->font) : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    const auto rects = TabRects(h, *d);
    for (size_t i = 0; i < rects.size(); ++i)
    {
        RECT r = rects[i];
        const bool selected = static_cast<int>(i) == d->cur;
        if (selected)
        {
            r.top -= 2;
            r.bottom += 1;
            r.left -= 2;
            r.right += 2;
        }
        RECT e = r;
        FillRect(dc, &e, GetSysColorBrush(selected ? COLOR_WINDOW : COLOR_BTNFACE));
        DrawEdge(dc, &e, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        RECT t = r;
        DrawTextA(dc, d->items[i].text.c_str(), -1, &t, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        if (selected && d->focused)
        {
            InflateRect(&t, -3, -3);
            DrawFocusRect(dc, &t);
        }
    }
    SelectObject(dc, old);
}
}

LRESULT TabControlProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowObject(h);
    if (!w)
        return 0;
    if (message == WM_NCCREATE)
        w->control = std::make_unique<TabData>();
    auto* d = DataOf<TabData>(h);
    if (!d)
        return DefWindowProcA(h, message, wParam, lParam);
    const int count = static_cast<int>(d->items.size());
    switch (message)
    {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_SETFONT:
        d->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d->font);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        PaintTabs(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        d->focused = message == WM_SETFOCUS;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const auto rects = TabRects(h, *d);
        for (size_t i = 0; i < rects.size(); ++i)
            if (PtInRect(&rects[i], p))
            {
                if (!(w->style & TCS_FOCUSNEVER))
                    SetFocus(h);
                SelectTab(h, *d, static_cast<int>(i));
                break;
            }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_LEFT && d->cur > 0)
            SelectTab(h, *d, d->cur - 1);
        else if (wParam == VK_RIGHT && d->cur + 1 < count)
            SelectTab(h, *d, d->cur + 1);
        return 0;
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_INSERTITEMA:
    {
        const auto* item = reinterpret_cast<const TCITEMA*>(lParam);
        if (!item)
            return -1;
        TabItem t;
        if ((item->mask & TCIF_TEXT) && item->pszText)
            t.text = item->pszText;
        if (item->mask & TCIF_PARAM)
            t.param = item->lParam;
        if (item->mask & TCIF_IMAGE)
            t.image = item->iImage;
        const int index = std::clamp(static_cast<int>(wParam), 0, count);
        d->items.insert(d->items.begin() + index, t);
        if (d->cur < 0)
            d->cur = 0;
        else if (d->cur >= index && count > 0)
            ++d->cur;
        InvalidateRect(h, nullptr, TRUE);
        return index;
    }
    case TCM_SETITEMA:
    case TCM_GETITEMA:
    {
        auto* item = reinterpret_cast<TCITEMA*>(lParam);
        const int index = static_cast<int>(wParam);
        if (!item || index < 0 || index >= count)
            return FALSE;
        auto& t = d->items[static_cast<size_t>(index)];
        if (message == TCM_SETITEMA)
        {
            if ((item->mask & TCIF_TEXT) && item->pszText)
                t.text = item->pszText;
            if (item->mask & TCIF_PARAM)
                t.param = item->lParam;
            if (item->mask & TCIF_IMAGE)
                t.image = item->iImage;
            InvalidateRect(h, nullptr, TRUE);
        }
        else
        {
            if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0)
                pv::CopyBounded(item->pszText, static_cast<size_t>(item->cchTextMax), t.text);
            if (item->mask & TCIF_PARAM)
                item->lParam = t.param;
            if (item->mask & TCIF_IMAGE)
                item->iImage = t.image;
        }
        return TRUE;
    }
    case TCM_DELETEITEM:
    {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= count)
            return FALSE;
        d->items.erase(d->items.begin() + index);
        if (d->cur >= static_cast<int>(d->items.size()))
            d->cur = static_cast<int>(d->items.size()) - 1;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        d->items.clear();
        d->cur = -1;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS:
        return d->cur;
    case TCM_SETCURSEL:
    {
        const int old = d->cur;
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= count)
            return -1;
        d->cur = index;
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case TCM_GETITEMRECT:
    {
        const auto rects = TabRects(h, *d);
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= count || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = rects[static_cast<size_t>(index)];
        return TRUE;
    }
    case TCM_ADJUSTRECT:
    {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        const int height = TabHeight(h, *d);
        if (wParam)
        {
            r->left -= 4;
            r->right += 4;
            r->bottom += 4;
            r->top -= height + 4;
        }
        else
        {
            r->left += 4;
            r->right -= 4;
            r->bottom -= 4;
            r->top += height + 4;
        }
        return 0;
    }
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}
}
