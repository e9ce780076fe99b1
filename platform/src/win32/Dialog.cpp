// Dialogs from templates: creation, dialog units, the default dialog
// procedure, keyboard navigation and the modal loop.
#include "WindowComponent.h"

#include "platform/lasterror.h"
#include "platform/text.h"
#include "platform/win32/dlgtemplate.h"

#include <algorithm>

namespace pv::win32
{
HWND CreateWindowInternal(DWORD exStyle, const std::string& className, WindowClass* cls, const std::string& title,
                          LPCWSTR wideTitle, LPCWSTR wideClass, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

namespace
{
void BaseUnitsOf(HFONT font, int& x, int& y)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SIZE s{};
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32A(dc, letters, 52, &s);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    x = std::max(1, static_cast<int>((s.cx / 26 + 1) / 2));
    y = std::max(1, static_cast<int>(tm.tmHeight));
}

bool IsTabStopCandidate(HWND h)
{
    auto w = FindWindowObject(h);
    return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// Controls of a dialog in tab order: children in z-order, descending into
// child windows that are themselves control parents.
void Flatten(HWND parent, std::vector<HWND>& out)
{
    auto p = FindWindowObject(parent);
    if (!p)
        return;
    for (HWND c : p->children)
    {
        auto cw = FindWindowObject(c);
        if (!cw)
            continue;
        if ((cw->exStyle & WS_EX_CONTROLPARENT) && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED))
            Flatten(c, out);
        else
            out.push_back(c);
    }
}

HWND FirstTabStop(HWND dialog)
{
    std::vector<HWND> all;
    Flatten(dialog, all);
    for (HWND h : all)
        if (IsTabStopCandidate(h))
            return h;
    return nullptr;
}

DialogData* DataOf(HWND dialog)
{
    auto w = FindWindowObject(dialog);
    return w ? w->dialog.get() : nullptr;
}

void SaveFocus(HWND dialog)
{
    HWND f = GetFocus();
    if (f && IsChild(dialog, f))
        if (auto* d = DataOf(dialog))
            d->lastFocus = f;
}

void RestoreFocus(HWND dialog)
{
    auto* d = DataOf(dialog);
    HWND target = d && d->lastFocus && IsWindow(d->lastFocus) && IsChild(dialog, d->lastFocus) ? d->lastFocus : nullptr;
    if (!target)
        target = FirstTabStop(dialog);
    if (target)
        SetFocus(target);
}

HWND DefaultButtonOf(HWND dialog)
{
    auto* d = DataOf(dialog);
    const LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    const WORD id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<std::uintptr_t>(def))
                                                                              : (d ? d->defId : IDOK);
    return GetDlgItem(dialog, id);
}

void ClickButton(HWND dialog, HWND button, WORD id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Mnemonics: the control whose text holds "&c" (or the control after a
// static text that holds it).
bool HandleMnemonic(HWND dialog, wchar_t c)
{
    std::vector<HWND> all;
    Flatten(dialog, all);
    const auto lower = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    for (size_t i = 0; i < all.size(); ++i)
    {
        auto w = FindWindowObject(all[i]);
        if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED))
            continue;
        const bool isStatic = ClassNameIs(*w, "Static");
        if (isStatic && (w->style & SS_NOPREFIX))
            continue;
        const std::wstring text = ToWide(w->text);
        bool hit = false;
        for (size_t k = 0; k + 1 < text.size(); ++k)
            if (text[k] == L'&')
            {
                if (text[k + 1] == L'&')
                {
                    ++k;
                    continue;
                }
                hit = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[k + 1]))) == lower;
                break;
            }
        if (!hit)
            continue;
        HWND target = all[i];
        if (isStatic)
        {
            target = nullptr;
            for (size_t j = i + 1; j < all.size(); ++j)
                if (IsTabStopCandidate(all[j]))
                {
                    target = all[j];
                    break;
                }
            if (!target)
                return false;
        }
        const LRESULT code = SendMessageA(target, WM_GETDLGCODE, 0, 0);
        SetFocus(target);
        if (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON))
            SendMessageA(target, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}
}

bool IsDialogWindow(HWND window)
{
    auto w = FindWindowObject(window);
    return w && w->dialog != nullptr;
}

bool IsInEndedModalDialog(HWND window)
{
    for (auto w = FindWindowObject(window); w; w = w->IsChild() ? FindWindowObject(w->parent) : nullptr)
    {
        if (w->dialog && w->dialog->modal && w->dialog->ended)
            return true;
        if (!w->IsChild())
            break;
    }
    return false;
}

HWND CreateDialogFromTemplate(HINSTANCE instance, const void* bytes, size_t size, HWND parent, DLGPROC proc,
                              LPARAM param, bool modal)
{
    EnsureSystemClasses();
    DialogTemplate t;
    if (!ParseDialogTemplate(bytes, size, t))
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HFONT font = nullptr;
    bool ownsFont = false;
    if (t.hasFont)
    {
        LOGFONTA lf{};
        lf.lfHeight = t.pointSize == 0x7FFF ? -12 : -MulDiv(t.pointSize, 96, 72);
        lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
        lf.lfItalic = t.italic;
        lf.lfCharSet = t.charset;
        pv::CopyBounded(lf.lfFaceName, LF_FACESIZE, pv::Utf16ToUtf8(t.typeface));
        font = CreateFontIndirectA(&lf);
        ownsFont = true;
    }
    int bx = 6, by = 13;
    BaseUnitsOf(font, bx, by);
    auto du = [&](int v, bool horizontal) { return MulDiv(v, horizontal ? bx : by, horizontal ? 4 : 8); };

    DWORD style = t.style;
    DWORD exStyle = t.exStyle;
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL)
    {
        style &= ~static_cast<DWORD>(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    const bool visible = (style & WS_VISIBLE) != 0;
    style &= ~static_cast<DWORD>(WS_VISIBLE);
    RECT r{0, 0, du(t.cx, true), du(t.cy, false)};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    int x = du(t.x, true) + r.left;
    int y = du(t.y, false) + r.top;
    if (!(style & WS_CHILD))
    {
        POINT origin{0, 0};
        if (parent && !(style & DS_ABSALIGN))
            ClientToScreen(parent, &origin);
        x += origin.x;
        y += origin.y;
        if (style & DS_CENTER)
        {
            RECT area{};
            if (parent)
                GetWindowRect(RootOf(parent), &area);
            else
                SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
            x = area.left + ((area.right - area.left) - width) / 2;
            y = area.top + ((area.bottom - area.top) - height) / 2;
        }
    }
    const std::string className = t.windowClass.Empty() ? std::string("#32770") : t.windowClass.Utf8();
    WindowClass* cls = nullptr;
    if (t.windowClass.isOrdinal)
        cls = FindClassByAtom(t.windowClass.ordinal);
    HWND dlg = CreateWindowInternal(exStyle, className, cls, pv::Utf16ToUtf8(t.title), nullptr, nullptr, style, x, y,
                                    width, height, parent, nullptr, instance, nullptr);
    if (!dlg)
    {
        if (ownsFont)
            DeleteObject(font);
        return nullptr;
    }
    auto w = FindWindowObject(dlg);
    w->dialog = std::make_unique<DialogData>();
    w->dialog->font = font;
    w->dialog->ownsFont = ownsFont;
    w->dialog->baseX = bx;
    w->dialog->baseY = by;
    w->dialog->modal = modal;
    if (w->extra.size() >= static_cast<size_t>(DLGWINDOWEXTRA))
        SetWindowLongPtrA(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (font)
        SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    for (const auto& item : t.items)
    {
        const std::string cname = item.ClassName();
        WindowClass* icls = nullptr;
        if (item.windowClass.isOrdinal && cname.empty())
            icls = FindClassByAtom(item.windowClass.ordinal);
        const std::string title = item.title.isOrdinal ? std::string() : pv::Utf16ToUtf8(item.title.text);
        const DWORD cstyle = (item.style | WS_CHILD) & ~static_cast<DWORD>(WS_POPUP);
        HWND c = CreateWindowInternal(item.exStyle | WS_EX_NOPARENTNOTIFY, cname, icls, title, nullptr, nullptr,
                                      cstyle, du(item.x, true), du(item.y, false), du(item.cx, true), du(item.cy, false),
                                      dlg, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(item.id & 0xFFFF)),
                                      instance,
                                      item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data()));
        if (!c)
        {
            if (t.style & DS_NOFAILCREATE)
                continue;
            DestroyWindow(dlg);
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (font)
            SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // A static picture named by number in the template.
        if (auto cw = FindWindowObject(c); cw && ClassNameIs(*cw, "Static") && !item.title.Empty())
        {
            const DWORD type = item.style & SS_TYPEMASK;
            LPCSTR name = item.title.isOrdinal ? MAKEINTRESOURCEA(item.title.ordinal) : cw->text.c_str();
            if (type == SS_ICON)
                if (HICON icon = LoadIconA(instance, name))
                    SendMessageA(c, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
            if (type == SS_BITMAP)
                if (HBITMAP bmp = LoadBitmapA(instance, name))
                    SendMessageA(c, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp));
        }
        if (item.style & BS_DEFPUSHBUTTON && cname == "Button" && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            w->dialog->defId = static_cast<WORD>(item.id);
    }
    if (!IsWindow(dlg))
        return nullptr;
    HWND first = FirstTabStop(dlg);
    if (SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dlg))
    {
        HWND focus = first ? first : dlg;
        if (IsWindow(focus))
        {
            SetFocus(focus);
            if (auto d = DataOf(dlg))
                d->lastFocus = focus;
            if (SendMessageA(focus, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                SendMessageA(focus, EM_SETSEL, 0, -1);
        }
    }
    if (!IsWindow(dlg))
        return nullptr;
    if (visible && !modal)
        ShowWindow(dlg, SW_SHOWNORMAL);
    return dlg;
}

INT_PTR RunDialogModal(HWND dlg, HWND parent)
{
    if (!dlg)
        return -1;
    const HWND owner = parent ? RootOf(parent) : nullptr;
    const bool disableOwner = owner && IsWindowEnabled(owner) && owner != dlg;
    if (disableOwner)
        EnableWindow(owner, FALSE);
    auto* d = DataOf(dlg);
    if (d && !d->ended && IsWindow(dlg))
    {
        ShowWindow(dlg, SW_SHOWNORMAL);
        if (auto* dd = DataOf(dlg); dd && dd->lastFocus && IsWindow(dd->lastFocus))
            SetFocus(dd->lastFocus);
    }
    auto* mm = juce::MessageManager::getInstance();
    for (;;)
    {
        auto* data = DataOf(dlg);
        if (!IsWindow(dlg) || !data || data->ended)
            break;
        if (!mm->runDispatchLoopUntil(2))
            break;
    }
    INT_PTR result = 0;
    if (auto* data = DataOf(dlg))
        result = data->result;
    if (disableOwner)
        EnableWindow(owner, TRUE);
    if (IsWindow(dlg))
    {
        ShowWindow(dlg, SW_HIDE);
        DestroyWindow(dlg);
    }
    if (owner && IsWindow(owner))
        SetActiveWindow(owner);
    return result;
}

// The dialog manager's keyboard handling (IsDialogMessage) for one message.
bool DialogKeyboard(HWND dialog, MSG& msg)
{
    const HWND control = msg.hwnd;
    const LRESULT code = SendMessageA(control, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    if (code & DLGC_WANTMESSAGE)
        return false;
    if (msg.message == WM_KEYDOWN)
    {
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (msg.wParam)
        {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                return false;
            if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), shift ? TRUE : FALSE))
            {
                SetFocus(next);
                if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                    SendMessageA(next, EM_SETSEL, 0, -1);
            }
            return true;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        {
            if (code & DLGC_WANTARROWS)
                return false;
            const bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
            if (HWND next = GetNextDlgGroupItem(dialog, GetFocus(), back ? TRUE : FALSE))
            {
                SetFocus(next);
                if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
                    SendMessageA(next, BM_CLICK, 0, 0);
            }
            return true;
        }
        case VK_ESCAPE:
        {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel))
                return true;
            ClickButton(dialog, cancel, IDCANCEL);
            return true;
        }
        case VK_RETURN:
        {
            HWND button = nullptr;
            if (code & DLGC_DEFPUSHBUTTON || code & DLGC_UNDEFPUSHBUTTON)
                button = control;
            else
                button = DefaultButtonOf(dialog);
            const WORD id = button ? static_cast<WORD>(GetDlgCtrlID(button)) : IDOK;
            if (button && !IsWindowEnabled(button))
                return true;
            ClickButton(dialog, button, id);
            return true;
        }
        default:
            return false;
        }
    }
    if (msg.message == WM_CHAR)
    {
        if (msg.wParam == '\t' || msg.wParam == '\r' || msg.wParam == 27)
            return !(code & (DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTTAB));
        if (code & DLGC_WANTCHARS)
            return false;
        return HandleMnemonic(dialog, static_cast<wchar_t>(msg.wParam));
    }
    if (msg.message == WM_SYSCHAR)
        return HandleMnemonic(dialog, static_cast<wchar_t>(msg.wParam));
    return false;
}

LRESULT DefDlgProcInternal(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowObject(dialog);
    if (!w)
        return 0;
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
    if (w->extra.size() >= static_cast<size_t>(DLGWINDOWEXTRA))
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
    INT_PTR result = proc ? proc(dialog, message, wParam, lParam) : 0;
    if (!IsWindow(dialog))
        return result;
    if (result)
    {
        switch (message)
        {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_INITDIALOG:
        case WM_QUERYNEWPALETTE:
            return static_cast<LRESULT>(result);
        default:
            return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
        }
    }
    DialogData* d = w->dialog.get();
    switch (message)
    {
    case WM_ERASEBKGND:
    {
        HDC dc = reinterpret_cast<HDC>(wParam);
        HBRUSH b = reinterpret_cast<HBRUSH>(SendMessageA(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        if (!b)
            b = GetSysColorBrush(COLOR_BTNFACE);
        RECT r;
        GetClientRect(dialog, &r);
        FillRect(dc, &r, b);
        return 1;
    }
    case WM_SHOWWINDOW:
        if (wParam && !(GetFocus() && IsChild(dialog, GetFocus())))
            RestoreFocus(dialog);
        return DefWindowProcA(dialog, message, wParam, lParam);
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            SaveFocus(dialog);
        else
            RestoreFocus(dialog);
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(dialog);
        return 0;
    case WM_CLOSE:
    {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case DM_GETDEFID:
        return d ? MAKELONG(d->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (d)
        {
            HWND old = GetDlgItem(dialog, d->defId);
            d->defId = static_cast<WORD>(wParam);
            if (old && (SendMessageA(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            HWND fresh = GetDlgItem(dialog, d->defId);
            if (fresh && (SendMessageA(fresh, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
                SendMessageA(fresh, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        }
        return TRUE;
    case WM_NEXTDLGCTL:
    {
        HWND target = nullptr;
        if (LOWORD(lParam))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(dialog, GetFocus(), wParam ? TRUE : FALSE);
        if (target)
            SetFocus(target);
        return 0;
    }
    case WM_SETFONT:
        if (d)
            d->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return d ? reinterpret_cast<LRESULT>(d->font) : 0;
    case WM_COMMAND:
    case WM_INITDIALOG:
    case WM_NOTIFY:
        return 0;
    default:
        return w->unicode ? DefWindowProcW(dialog, message, wParam, lParam) : DefWindowProcA(dialog, message, wParam, lParam);
    }
}

LRESULT DialogClassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcInternal(dialog, message, wParam, lParam);
}
}

using namespace pv::win32;

namespace
{
pv::ResourceBytes DialogResource(HINSTANCE instance, LPCSTR name)
{
    return pv::LoadResourceBytes(instance, name, RT_DIALOG);
}

LPCSTR NarrowName(LPCWSTR name, std::string& keep)
{
    if (name == nullptr || IS_INTRESOURCE(name))
        return reinterpret_cast<LPCSTR>(name);
    keep = ToUtf8(name);
    return keep.c_str();
}
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param)
{
    INT_PTR r = -1;
    RunOnMessageThread([&] {
        const auto res = DialogResource(instance, templateName);
        if (res.data == nullptr)
            return;
        r = RunDialogModal(CreateDialogFromTemplate(instance, res.data, res.size, parent, proc, param, true), parent);
    });
    return r;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param)
{
    std::string keep;
    return DialogBoxParamA(instance, NarrowName(templateName, keep), parent, proc, param);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const void* dialogTemplate, HWND parent, DLGPROC proc, LPARAM param)
{
    INT_PTR r = -1;
    RunOnMessageThread([&] {
        // The caller's template carries no size: read it as far as it goes.
        r = RunDialogModal(CreateDialogFromTemplate(instance, dialogTemplate, 0x7FFFFFFF, parent, proc, param, true),
                           parent);
    });
    return r;
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param)
{
    HWND h = nullptr;
    RunOnMessageThread([&] {
        const auto res = DialogResource(instance, templateName);
        if (res.data == nullptr)
            return;
        h = CreateDialogFromTemplate(instance, res.data, res.size, parent, proc, param, false);
    });
    return h;
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param)
{
    std::string keep;
    return CreateDialogParamA(instance, NarrowName(templateName, keep), parent, proc, param);
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, const void* dialogTemplate, HWND parent, DLGPROC proc, LPARAM param)
{
    HWND h = nullptr;
    RunOnMessageThread([&] { h = CreateDialogFromTemplate(instance, dialogTemplate, 0x7FFFFFFF, parent, proc, param, false); });
    return h;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    auto w = FindWindowObject(dialog);
    if (!w || !w->dialog)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->dialog->ended = true;
    w->dialog->result = result;
    if (!w->dialog->modal)
        ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcInternal(dialog, message, wParam, lParam);
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcInternal(dialog, message, wParam, lParam);
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg)
{
    if (!msg || !IsWindow(dialog) || !msg->hwnd || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if ((msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSCHAR)
        && DialogKeyboard(dialog, *msg))
        return TRUE;
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

BOOL IsDialogMessageW(HWND dialog, MSG* msg)
{
    return IsDialogMessageA(dialog, msg);
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    auto w = FindWindowObject(dialog);
    if (!w || !rect)
        return FALSE;
    const int bx = w->dialog ? w->dialog->baseX : LOWORD(static_cast<DWORD>(GetDialogBaseUnits()));
    const int by = w->dialog ? w->dialog->baseY : HIWORD(static_cast<DWORD>(GetDialogBaseUnits()));
    rect->left = MulDiv(rect->left, bx, 4);
    rect->right = MulDiv(rect->right, bx, 4);
    rect->top = MulDiv(rect->top, by, 8);
    rect->bottom = MulDiv(rect->bottom, by, 8);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    static const LONG units = [] {
        int x = 8, y = 16;
        BaseUnitsOf(nullptr, x, y);
        return static_cast<LONG>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
    }();
    return units;
}

HWND GetDlgItem(HWND dialog, int id)
{
    auto w = FindWindowObject(dialog);
    if (!w)
        return nullptr;
    for (HWND c : w->children)
        if (auto cw = FindWindowObject(c); cw && static_cast<int>(cw->id) == id)
            return c;
    return nullptr;
}

int GetDlgCtrlID(HWND window)
{
    auto w = FindWindowObject(window);
    return w && w->IsChild() ? static_cast<int>(w->id) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR out, int size)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
    {
        if (out && size > 0)
            out[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(c, out, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    const std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemTextA(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    char buf[64];
    GetDlgItemTextA(dialog, id, buf, sizeof buf);
    const std::string s = juce::String(buf).trim().toStdString();
    char* end = nullptr;
    errno = 0;
    const long long v = isSigned ? std::strtoll(s.c_str(), &end, 10) : static_cast<long long>(std::strtoull(s.c_str(), &end, 10));
    const bool ok = !s.empty() && end && *end == 0 && errno == 0
                    && (isSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (s[0] != '-' && v >= 0 && v <= UINT32_MAX));
    if (translated)
        *translated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(v) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    SendMessageA(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? static_cast<UINT>(SendMessageA(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        if (HWND c = GetDlgItem(dialog, id))
            SendMessageA(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessageA(c, message, wParam, lParam) : 0;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> all;
    Flatten(dialog, all);
    if (all.empty())
        return nullptr;
    const auto n = static_cast<int>(all.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (all[static_cast<size_t>(i)] == control)
            start = i;
    for (int step = 1; step <= n; ++step)
    {
        int i = start < 0 ? (previous ? n - step : step - 1) : start + (previous ? -step : step);
        i = ((i % n) + n) % n;
        if (IsTabStopCandidate(all[static_cast<size_t>(i)]))
            return all[static_cast<size_t>(i)];
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    auto c = FindWindowObject(control);
    if (!c || !c->IsChild())
        return nullptr;
    auto parent = FindWindowObject(c->parent);
    if (!parent)
        return nullptr;
    const auto& sib = parent->children;
    const auto it = std::find(sib.begin(), sib.end(), control);
    if (it == sib.end())
        return nullptr;
    // The group: from the nearest WS_GROUP control at or before this one to
    // the control before the next WS_GROUP one.
    size_t pos = static_cast<size_t>(it - sib.begin());
    size_t first = pos;
    while (first > 0)
    {
        auto w = FindWindowObject(sib[first]);
        if (w && (w->style & WS_GROUP))
            break;
        --first;
    }
    size_t last = pos;
    while (last + 1 < sib.size())
    {
        auto w = FindWindowObject(sib[last + 1]);
        if (w && (w->style & WS_GROUP))
            break;
        ++last;
    }
    const size_t count = last - first + 1;
    for (size_t step = 1; step <= count; ++step)
    {
        const size_t offset = previous ? (pos - first + count - step % count) % count : (pos - first + step) % count;
        HWND h = sib[first + offset];
        auto w = FindWindowObject(h);
        if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
            return h;
    }
    (void)dialog;
    return control;
}
