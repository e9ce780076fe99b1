// The BUTTON and STATIC window classes, and helpers shared by all controls.
#include "WindowComponent.h"

#include "platform/lasterror.h"

#include <algorithm>

namespace pv::win32
{
HFONT DefaultGuiFont()
{
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

HBRUSH ControlColor(HWND control, HDC dc, UINT message)
{
    HWND parent = GetParent(control);
    HBRUSH b = nullptr;
    if (parent)
        b = reinterpret_cast<HBRUSH>(SendMessageA(parent, message, reinterpret_cast<WPARAM>(dc),
                                                  reinterpret_cast<LPARAM>(control)));
    if (!b)
        b = reinterpret_cast<HBRUSH>(DefWindowProcA(control, message, reinterpret_cast<WPARAM>(dc),
                                                    reinterpret_cast<LPARAM>(control)));
    return b;
}

void NotifyParent(HWND control, WORD code)
{
    auto w = FindWindowObject(control);
    if (!w || !w->IsChild())
        return;
    SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<int>(w->id), code), reinterpret_cast<LPARAM>(control));
}

namespace
{
struct ButtonData : ControlData
{
    HFONT font = nullptr;
    WPARAM check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    bool tracking = false;
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
};

struct StaticData : ControlData
{
    HFONT font = nullptr;
    HANDLE image = nullptr;
    UINT imageType = IMAGE_ICON;
};

template <typename T>
T* DataOf(HWND h)
{
    auto w = FindWindowObject(h);
    return w ? dynamic_cast<T*>(w->control.get()) : nullptr;
}

DWORD TypeOf(HWND h)
{
    return static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE)) & BS_TYPEMASK;
}

bool IsCheckType(DWORD t)
{
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE || t == BS_RADIOBUTTON
           || t == BS_AUTORADIOBUTTON;
}

bool IsRadio(DWORD t)
{
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

void DrawButtonText(HWND h, HDC dc, RECT r, UINT format, bool disabled)
{
    char text[1024];
    GetWindowTextA(h, text, sizeof text);
    if (!text[0])
        return;
    SetBkMode(dc, TRANSPARENT);
    if (disabled)
    {
        const COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        RECT s = r;
        OffsetRect(&s, 1, 1);
        DrawTextA(dc, text, -1, &s, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(dc, text, -1, &r, format);
        SetTextColor(dc, old);
        return;
    }
    DrawTextA(dc, text, -1, &r, format);
}

UINT TextFormat(DWORD style, bool pushLike)
{
    UINT f = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    const DWORD h = style & BS_CENTER;
    if (h == BS_LEFT)
        f |= DT_LEFT;
    else if (h == BS_RIGHT)
        f |= DT_RIGHT;
    else if (h == BS_CENTER || (h == 0 && pushLike))
        f |= DT_CENTER;
    const DWORD v = style & BS_VCENTER;
    if (v == BS_TOP)
        f |= DT_TOP;
    else if (v == BS_BOTTOM)
        f |= DT_BOTTOM;
    else
        f |= DT_VCENTER;
    return f;
}

void PaintButton(HWND h, HDC dc)
{
    auto w = FindWindowObject(h);
    auto* d = DataOf<ButtonData>(h);
    if (!w || !d)
        return;
    RECT client;
    GetClientRect(h, &client);
    const DWORD style = w->style;
    const DWORD type = style & BS_TYPEMASK;
    const bool disabled = !IsWindowEnabled(h);
    HGDIOBJ oldFont = SelectObject(dc, d->font ? static_cast<HGDIOBJ>(d->font) : GetStockObject(SYSTEM_FONT));
    if (type == BS_OWNERDRAW)
    {
        DRAWITEMSTRUCT dis{ODT_BUTTON, static_cast<UINT>(w->id), 0, ODA_DRAWENTIRE,
                           (d->pushed ? ODS_SELECTED : 0u) | (d->focused ? ODS_FOCUS : 0u) | (disabled ? ODS_DISABLED : 0u),
                           h, dc, client, 0};
        SendMessageA(GetParent(h), WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
    }
    else if (type == BS_GROUPBOX)
    {
        HBRUSH brush = ControlColor(h, dc, WM_CTLCOLORSTATIC);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        RECT frame = client;
        frame.top += tm.tmHeight / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        char text[512];
        GetWindowTextA(h, text, sizeof text);
        if (text[0])
        {
            RECT tr{8, 0, client.right - 8, tm.tmHeight};
            RECT calc = tr;
            DrawTextA(dc, text, -1, &calc, DT_SINGLELINE | DT_CALCRECT);
            RECT back{tr.left - 2, 0, std::min(tr.right, calc.right + 2), tm.tmHeight};
            if (brush)
                FillRect(dc, &back, brush);
            DrawButtonText(h, dc, tr, DT_SINGLELINE | DT_LEFT | DT_TOP, disabled);
        }
    }
    else if (IsCheckType(type))
    {
        HBRUSH brush = ControlColor(h, dc, WM_CTLCOLORSTATIC);
        if (brush)
            FillRect(dc, &client, brush);
        const int box = 13;
        const bool rightBox = (style & BS_LEFTTEXT) != 0;
        const int top = (client.bottom - box) / 2;
        RECT b = rightBox ? RECT{client.right - box, top, client.right, top + box} : RECT{0, top, box, top + box};
        UINT state = IsRadio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
        if (d->check == BST_CHECKED)
            state |= DFCS_CHECKED;
        if (d->check == BST_INDETERMINATE)
            state |= DFCS_CHECKED | DFCS_INACTIVE;
        if (disabled)
            state |= DFCS_INACTIVE;
        if (d->pushed)
            state |= DFCS_PUSHED;
        DrawFrameControl(dc, &b, DFC_BUTTON, state);
        RECT text = rightBox ? RECT{0, 0, client.right - box - 4, client.bottom} : RECT{box + 4, 0, client.right, client.bottom};
        DrawButtonText(h, dc, text, TextFormat(style, false), disabled);
        if (d->focused)
        {
            char t[512];
            GetWindowTextA(h, t, sizeof t);
            RECT calc = text;
            DrawTextA(dc, t, -1, &calc, TextFormat(style, false) | DT_CALCRECT);
            const int height = calc.bottom - calc.top;
            RECT focus{text.left - 1, (client.bottom - height) / 2 - 1, std::min(text.right, calc.right + 1),
                       (client.bottom + height) / 2 + 1};
            DrawFocusRect(dc, &focus);
        }
    }
    else
    {
        ControlColor(h, dc, WM_CTLCOLORBTN);
        RECT r = client;
        const bool isDefault = type == BS_DEFPUSHBUTTON;
        if (isDefault)
        {
            HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
            FrameRect(dc, &r, frame);
            DeleteObject(frame);
            InflateRect(&r, -1, -1);
        }
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (d->pushed || d->check == BST_CHECKED ? DFCS_PUSHED : 0u));
        RECT text = r;
        if (d->pushed)
            OffsetRect(&text, 1, 1);
        if (d->image && (style & (BS_BITMAP | BS_ICON)))
        {
            if (d->imageType == IMAGE_ICON)
                DrawIconEx(dc, (text.left + text.right - 32) / 2, (text.top + text.bottom - 32) / 2,
                           static_cast<HICON>(d->image), 0, 0, 0, nullptr, 0);
            else
            {
                BITMAP bm{};
                GetObjectA(d->image, sizeof bm, &bm);
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(mem, d->image);
                BitBlt(dc, (text.left + text.right - bm.bmWidth) / 2, (text.top + text.bottom - bm.bmHeight) / 2,
                       bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
                SelectObject(mem, old);
                DeleteDC(mem);
            }
        }
        else
            DrawButtonText(h, dc, text, TextFormat(style, true), disabled);
        if (d->focused)
        {
            RECT focus = r;
            InflateRect(&focus, -3, -3);
            DrawFocusRect(dc, &focus);
        }
    }
    SelectObject(dc, oldFont);
}

// The buttons of the same group as h (between WS_GROUP boundaries).
std::vector<HWND> GroupOf(HWND h)
{
    std::vector<HWND> group;
    auto w = FindWindowObject(h);
    if (!w || !w->IsChild())
        return group;
    auto p = FindWindowObject(w->parent);
    if (!p)
        return group;
    const auto& sib = p->children;
    const auto it = std::find(sib.begin(), sib.end(), h);
    if (it == sib.end())
        return group;
    size_t first = static_cast<size_t>(it - sib.begin());
    while (first > 0)
    {
        auto s = FindWindowObject(sib[first]);
        if (s && (s->style & WS_GROUP))
            break;
        --first;
    }
    for (size_t i = first; i < sib.size(); ++i)
    {
        auto s = FindWindowObject(sib[i]);
        if (i > first && s && (s->style & WS_GROUP))
            break;
        group.push_back(sib[i]);
    }
    return group;
}

void Click(HWND h)
{
    auto* d = DataOf<ButtonData>(h);
    if (!d)
        return;
    const DWORD type = TypeOf(h);
    switch (type)
    {
    case BS_AUTOCHECKBOX:
        SendMessageA(h, BM_SETCHECK, d->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        SendMessageA(h, BM_SETCHECK, (d->check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        for (HWND other : GroupOf(h))
            if (other != h)
            {
                auto o = FindWindowObject(other);
                if (o && ClassNameIs(*o, "Button") && (o->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
        break;
    default:
        break;
    }
    if (IsWindow(h))
        NotifyParent(h, BN_CLICKED);
}

void SetPushed(HWND h, bool pushed)
{
    auto* d = DataOf<ButtonData>(h);
    if (!d || d->pushed == pushed)
        return;
    d->pushed = pushed;
    InvalidateRect(h, nullptr, FALSE);
}
}

LRESULT ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowObject(h);
    if (!w)
        return 0;
    if (message == WM_NCCREATE)
        w->control = std::make_unique<ButtonData>();
    auto* d = DataOf<ButtonData>(h);
    if (!d)
        return DefWindowProcA(h, message, wParam, lParam);
    const DWORD type = w->style & BS_TYPEMASK;
    switch (message)
    {
    case WM_GETDLGCODE:
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(type))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    case WM_NCHITTEST:
        if (type == BS_GROUPBOX)
            return HTTRANSPARENT;
        return DefWindowProcA(h, message, wParam, lParam);
    case WM_SETFONT:
        d->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d->font);
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        PaintButton(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETTEXT:
    {
        const LRESULT r = DefWindowProcA(h, message, wParam, lParam);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX)
            return 0;
        if (IsRadio(type) || type == BS_OWNERDRAW || (w->style & BS_NOTIFY))
        {
            NotifyParent(h, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX)
            return 0;
        SetFocus(h);
        SetCapture(h);
        d->tracking = true;
        SetPushed(h, true);
        return 0;
    case WM_MOUSEMOVE:
        if (d->tracking)
        {
            RECT r;
            GetClientRect(h, &r);
            SetPushed(h, PtInRect(&r, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (d->tracking)
        {
            d->tracking = false;
            RECT r;
            GetClientRect(h, &r);
            const bool inside = PtInRect(&r, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
            SetPushed(h, false);
            if (GetCapture() == h)
                ReleaseCapture();
            if (inside)
                Click(h);
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (d->tracking && reinterpret_cast<HWND>(lParam) != h)
        {
            d->tracking = false;
            SetPushed(h, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX)
            SetPushed(h, true);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && d->pushed)
        {
            SetPushed(h, false);
            Click(h);
        }
        return 0;
    case WM_SETFOCUS:
        d->focused = true;
        InvalidateRect(h, nullptr, FALSE);
        if (w->style & BS_NOTIFY)
            NotifyParent(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        d->focused = false;
        if (d->pushed && !d->tracking)
            SetPushed(h, false);
        InvalidateRect(h, nullptr, FALSE);
        if (w->style & BS_NOTIFY)
            NotifyParent(h, BN_KILLFOCUS);
        return 0;
    case BM_GETCHECK:
        return IsCheckType(type) ? static_cast<LRESULT>(d->check) : 0;
    case BM_SETCHECK:
    {
        WPARAM v = wParam;
        if (type != BS_3STATE && type != BS_AUTO3STATE && v == BST_INDETERMINATE)
            v = BST_CHECKED;
        if (!IsCheckType(type) && type != BS_OWNERDRAW)
            return 0;
        if (d->check != v)
        {
            d->check = v;
            InvalidateRect(h, nullptr, FALSE);
        }
        if (IsRadio(type))
        {
            if (v == BST_CHECKED)
                w->style |= WS_TABSTOP;
            else
                w->style &= ~static_cast<DWORD>(WS_TABSTOP);
        }
        return 0;
    }
    case BM_GETSTATE:
        return static_cast<LRESULT>(d->check | (d->pushed ? BST_PUSHED : 0) | (d->focused ? BST_FOCUS : 0));
    case BM_SETSTATE:
        SetPushed(h, wParam != 0);
        return 0;
    case BM_SETSTYLE:
        w->style = (w->style & ~static_cast<DWORD>(0xFFFF)) | (static_cast<DWORD>(wParam) & 0xFFFF);
        if (lParam)
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(h) && type != BS_GROUPBOX)
        {
            SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageA(h, WM_LBUTTONUP, 0, 0);
        }
        return 0;
    case BM_SETIMAGE:
    {
        HANDLE old = d->image;
        d->image = reinterpret_cast<HANDLE>(lParam);
        d->imageType = static_cast<UINT>(wParam);
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(d->image);
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

namespace
{
void PaintStatic(HWND h, HDC dc)
{
    auto w = FindWindowObject(h);
    auto* d = DataOf<StaticData>(h);
    if (!w || !d)
        return;
    RECT client;
    GetClientRect(h, &client);
    const DWORD style = w->style;
    const DWORD type = style & SS_TYPEMASK;
    HGDIOBJ oldFont = SelectObject(dc, d->font ? static_cast<HGDIOBJ>(d->font) : GetStockObject(SYSTEM_FONT));
    auto solid = [&](int index, bool frame) {
        HBRUSH b = GetSysColorBrush(index);
        if (frame)
            FrameRect(dc, &client, b);
        else
            FillRect(dc, &client, b);
    };
    switch (type)
    {
    case SS_BLACKRECT: solid(COLOR_WINDOWFRAME, false); break;
    case SS_GRAYRECT: solid(COLOR_BTNSHADOW, false); break;
    case SS_WHITERECT: solid(COLOR_BTNHIGHLIGHT, false); break;
    case SS_BLACKFRAME: solid(COLOR_WINDOWFRAME, true); break;
    case SS_GRAYFRAME: solid(COLOR_BTNSHADOW, true); break;
    case SS_WHITEFRAME: solid(COLOR_BTNHIGHLIGHT, true); break;
    case SS_ETCHEDHORZ:
    {
        RECT r = client;
        DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
        break;
    }
    case SS_ETCHEDVERT:
    {
        RECT r = client;
        DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
        break;
    }
    case SS_ETCHEDFRAME:
    {
        RECT r = client;
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
        break;
    }
    case SS_OWNERDRAW:
    {
        DRAWITEMSTRUCT dis{ODT_STATIC, static_cast<UINT>(w->id), 0, ODA_DRAWENTIRE,
                           IsWindowEnabled(h) ? 0u : ODS_DISABLED, h, dc, client, 0};
        SendMessageA(GetParent(h), WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
        break;
    }
    case SS_ICON:
    case SS_BITMAP:
    {
        HBRUSH brush = ControlColor(h, dc, WM_CTLCOLORSTATIC);
        if (brush)
            FillRect(dc, &client, brush);
        if (!d->image)
            break;
        const bool centre = (style & SS_CENTERIMAGE) != 0;
        if (d->imageType == IMAGE_ICON || d->imageType == IMAGE_CURSOR || type == SS_ICON)
        {
            auto c = FindCursor(static_cast<HCURSOR>(d->image));
            const int iw = c && c->image.isValid() ? c->image.getWidth() : 32;
            const int ih = c && c->image.isValid() ? c->image.getHeight() : 32;
            const int x = centre ? (client.right - iw) / 2 : 0, y = centre ? (client.bottom - ih) / 2 : 0;
            DrawIconEx(dc, x, y, static_cast<HICON>(d->image), 0, 0, 0, nullptr, 0);
        }
        else
        {
            BITMAP bm{};
            GetObjectA(d->image, sizeof bm, &bm);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, d->image);
            const int x = centre ? (client.right - bm.bmWidth) / 2 : 0, y = centre ? (client.bottom - bm.bmHeight) / 2 : 0;
            BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        break;
    }
    default:
    {
        HBRUSH brush = ControlColor(h, dc, WM_CTLCOLORSTATIC);
        if (brush)
            FillRect(dc, &client, brush);
        UINT f = DT_EXPANDTABS;
        switch (type)
        {
        case SS_CENTER: f |= DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: f |= DT_RIGHT | DT_WORDBREAK; break;
        case SS_SIMPLE: f |= DT_LEFT | DT_SINGLELINE; break;
        case SS_LEFTNOWORDWRAP: f |= DT_LEFT; break;
        default: f |= DT_LEFT | DT_WORDBREAK; break;
        }
        if (style & SS_NOPREFIX)
            f |= DT_NOPREFIX;
        if (style & SS_CENTERIMAGE)
            f |= DT_VCENTER | DT_SINGLELINE;
        switch (style & SS_ELLIPSISMASK)
        {
        case SS_ENDELLIPSIS: f |= DT_END_ELLIPSIS; break;
        case SS_PATHELLIPSIS: f |= DT_PATH_ELLIPSIS; break;
        case SS_WORDELLIPSIS: f |= DT_WORD_ELLIPSIS; break;
        default: break;
        }
        if (!IsWindowEnabled(h))
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        RECT r = client;
        DrawTextA(dc, w->text.c_str(), -1, &r, f);
        break;
    }
    }
    SelectObject(dc, oldFont);
}

void FitToImage(HWND h)
{
    auto w = FindWindowObject(h);
    auto* d = DataOf<StaticData>(h);
    if (!w || !d || !d->image || (w->style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)))
        return;
    int iw = 0, ih = 0;
    if (d->imageType == IMAGE_BITMAP)
    {
        BITMAP bm{};
        if (GetObjectA(d->image, sizeof bm, &bm))
        {
            iw = bm.bmWidth;
            ih = bm.bmHeight;
        }
    }
    else if (auto c = FindCursor(static_cast<HCURSOR>(d->image)))
    {
        iw = c->image.isValid() ? c->image.getWidth() : 32;
        ih = c->image.isValid() ? c->image.getHeight() : 32;
    }
    if (iw > 0 && ih > 0)
    {
        RECT adjust{0, 0, iw, ih};
        AdjustWindowRectEx(&adjust, w->style, FALSE, w->exStyle);
        SetWindowPos(h, nullptr, 0, 0, adjust.right - adjust.left, adjust.bottom - adjust.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
}

LRESULT StaticProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowObject(h);
    if (!w)
        return 0;
    if (message == WM_NCCREATE)
        w->control = std::make_unique<StaticData>();
    auto* d = DataOf<StaticData>(h);
    if (!d)
        return DefWindowProcA(h, message, wParam, lParam);
    switch (message)
    {
    case WM_NCHITTEST:
        return (w->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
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
        PaintStatic(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETTEXT:
    {
        const LRESULT r = DefWindowProcA(h, message, wParam, lParam);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
        if (w->style & SS_NOTIFY)
            NotifyParent(h, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (w->style & SS_NOTIFY)
            NotifyParent(h, STN_DBLCLK);
        return 0;
    case STM_SETICON:
    {
        HANDLE old = d->image;
        d->image = reinterpret_cast<HANDLE>(wParam);
        d->imageType = IMAGE_ICON;
        FitToImage(h);
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return d->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(d->image) : 0;
    case STM_SETIMAGE:
    {
        HANDLE old = d->image;
        d->image = reinterpret_cast<HANDLE>(lParam);
        d->imageType = static_cast<UINT>(wParam);
        FitToImage(h);
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
        return d->imageType == wParam ? reinterpret_cast<LRESULT>(d->image) : 0;
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}
}
