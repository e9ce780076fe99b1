// The LISTBOX and COMBOBOX window classes. The list box is drawn here; the
// combo box shows its list as a JUCE popup menu and, with CBS_DROPDOWN, an
// EDIT child (id 1001) for its text.
#include "WindowComponent.h"

#include "platform/lasterror.h"
#include "platform/text.h"

#include <algorithm>
#include <cstring>

namespace pv::win32
{
namespace
{
constexpr int kComboEditId = 1001;

struct ListItem
{
    std::string text;
    LPARAM data = 0;
    bool selected = false;
};

int CompareNoCase(const std::string& a, const std::string& b)
{
    return JuceText(a).compareIgnoreCase(JuceText(b));
}

// Item storage shared by list boxes and combo boxes.
struct ItemList
{
    std::vector<ListItem> items;
    bool sorted = false;
    bool hasStrings = true;

    int Insert(int index, const std::string& text, LPARAM data)
    {
        ListItem item{text, data, false};
        if (index < 0 || index > static_cast<int>(items.size()))
            index = static_cast<int>(items.size());
        if (sorted)
        {
            index = 0;
            while (index < static_cast<int>(items.size()) && CompareNoCase(items[static_cast<size_t>(index)].text, text) <= 0)
                ++index;
        }
        items.insert(items.begin() + index, item);
        return index;
    }

    int Find(int after, const std::string& text, bool exact) const
    {
        const int n = static_cast<int>(items.size());
        if (n == 0)
            return -1;
        const juce::String wanted = JuceText(text);
        int start = after < -1 || after >= n ? -1 : after;
        for (int k = 1; k <= n; ++k)
        {
            const int i = (start + k) % n;
            const juce::String s = JuceText(items[static_cast<size_t>(i)].text);
            if (exact ? s.equalsIgnoreCase(wanted) : s.startsWithIgnoreCase(wanted))
                return i;
        }
        return -1;
    }

    bool Valid(int i) const { return i >= 0 && i < static_cast<int>(items.size()); }
};

std::string TextArg(LPARAM lParam, const ItemList& list)
{
    if (!list.hasStrings || lParam == 0)
        return {};
    return reinterpret_cast<LPCSTR>(lParam);
}

LRESULT CopyItemText(const ItemList& list, int index, LPARAM out)
{
    if (!list.Valid(index))
        return LB_ERR;
    const auto& item = list.items[static_cast<size_t>(index)];
    if (!list.hasStrings)
    {
        if (out)
            std::memcpy(reinterpret_cast<void*>(out), &item.data, sizeof(LPARAM));
        return sizeof(LPARAM);
    }
    if (out)
        std::strcpy(reinterpret_cast<char*>(out), item.text.c_str());
    return static_cast<LRESULT>(item.text.size());
}

int LineHeight(HWND h, HFONT font)
{
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return std::max<int>(1, tm.tmHeight);
}

// List box.
struct ListBoxData : ControlData
{
    ItemList list;
    int cur = -1;
    int caret = 0;
    int anchor = -1;
    int top = 0;
    int itemHeight = 16;
    int horizontalExtent = 0; // kept for LB_GETHORIZONTALEXTENT; items are not scrolled sideways
    HFONT font = nullptr;
    bool tracking = false;
    bool focused = false;
    DWORD style = 0;
};

ListBoxData* ListOf(HWND h)
{
    auto w = FindWindowObject(h);
    return w ? dynamic_cast<ListBoxData*>(w->control.get()) : nullptr;
}

bool MultiSel(const ListBoxData& d)
{
    return (d.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

int VisibleRows(HWND h, const ListBoxData& d)
{
    RECT r;
    GetClientRect(h, &r);
    return std::max(1, static_cast<int>((r.bottom - r.top) / std::max(1, d.itemHeight)));
}

void UpdateScroll(HWND h, ListBoxData& d)
{
    const int count = static_cast<int>(d.list.items.size());
    const int rows = VisibleRows(h, d);
    d.top = std::clamp(d.top, 0, std::max(0, count - rows));
    if (!(d.style & WS_VSCROLL))
        return;
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | ((d.style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0u),
                  0, std::max(0, count - 1), static_cast<UINT>(rows), d.top, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
}

void EnsureVisible(HWND h, ListBoxData& d, int index)
{
    const int rows = VisibleRows(h, d);
    if (index < d.top)
        d.top = index;
    else if (index >= d.top + rows)
        d.top = index - rows + 1;
    UpdateScroll(h, d);
}

void ListNotify(HWND h, const ListBoxData& d, WORD code)
{
    if (d.style & LBS_NOTIFY)
        NotifyParent(h, code);
}

int ItemAt(HWND h, const ListBoxData& d, int y)
{
    if (y < 0)
        return -1;
    const int i = d.top + y / std::max(1, d.itemHeight);
    return d.list.Valid(i) ? i : -1;
}

void SelectSingle(HWND h, ListBoxData& d, int index, bool notify)
{
    if (index == d.cur)
        return;
    d.cur = index;
    d.caret = index >= 0 ? index : d.caret;
    if (index >= 0)
        EnsureVisible(h, d, index);
    InvalidateRect(h, nullptr, TRUE);
    if (notify)
        ListNotify(h, d, LBN_SELCHANGE);
}

void PaintList(HWND h, HDC dc)
{
    auto w = FindWindowObject(h);
    auto* d = ListOf(h);
    if (!w || !d)
        return;
    RECT client;
    GetClientRect(h, &client);
    HGDIOBJ oldFont = SelectObject(dc, d->font ? static_cast<HGDIOBJ>(d->font) : GetStockObject(SYSTEM_FONT));
    HBRUSH back = ControlColor(h, dc, WM_CTLCOLORLISTBOX);
    const COLORREF text = GetTextColor(dc);
    if (back)
        FillRect(dc, &client, back);
    const bool ownerDraw = (d->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
    const bool enabled = IsWindowEnabled(h) != FALSE;
    SetBkMode(dc, TRANSPARENT);
    for (int i = d->top; i < static_cast<int>(d->list.items.size()); ++i)
    {
        const int y = (i - d->top) * d->itemHeight;
        if (y >= client.bottom)
            break;
        RECT r{0, y, client.right, y + d->itemHeight};
        const auto& item = d->list.items[static_cast<size_t>(i)];
        const bool selected = MultiSel(*d) ? item.selected : i == d->cur;
        if (ownerDraw)
        {
            DRAWITEMSTRUCT dis{ODT_LISTBOX, static_cast<UINT>(w->id), static_cast<UINT>(i), ODA_DRAWENTIRE,
                               (selected ? ODS_SELECTED : 0u) | (d->focused && i == d->caret ? ODS_FOCUS : 0u)
                                   | (enabled ? 0u : ODS_DISABLED),
                               h, dc, r, static_cast<ULONG_PTR>(item.data)};
            SendMessageA(GetParent(h), WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        if (selected)
        {
            FillRect(dc, &r, GetSysColorBrush(enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            SetTextColor(dc, GetSysColor(enabled ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT));
        }
        else
            SetTextColor(dc, enabled ? text : GetSysColor(COLOR_GRAYTEXT));
        RECT tr = r;
        tr.left += 2;
        DrawTextA(dc, item.text.c_str(), -1, &tr,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((d->style & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0u));
        if (d->focused && i == d->caret)
            DrawFocusRect(dc, &r);
    }
    SelectObject(dc, oldFont);
}
}

LRESULT ListBoxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowObject(h);
    if (!w)
        return 0;
    if (message == WM_NCCREATE)
    {
        auto d = std::make_unique<ListBoxData>();
        d->style = w->style;
        d->list.sorted = (w->style & LBS_SORT) != 0;
        d->list.hasStrings = !(w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (w->style & LBS_HASSTRINGS);
        w->control = std::move(d);
    }
    auto* d = ListOf(h);
    if (!d)
        return DefWindowProcA(h, message, wParam, lParam);
    const int count = static_cast<int>(d->list.items.size());
    switch (message)
    {
    case WM_CREATE:
        d->itemHeight = LineHeight(h, d->font);
        if (d->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))
        {
            MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<UINT>(w->id), 0, 0, static_cast<UINT>(d->itemHeight), 0};
            SendMessageA(GetParent(h), WM_MEASUREITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&mis));
            d->itemHeight = std::max<int>(1, static_cast<int>(mis.itemHeight));
        }
        UpdateScroll(h, *d);
        return 0;
    case WM_SIZE:
        UpdateScroll(h, *d);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        d->font = reinterpret_cast<HFONT>(wParam);
        if (!(d->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
            d->itemHeight = LineHeight(h, d->font);
        UpdateScroll(h, *d);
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
        PaintList(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        d->focused = true;
        InvalidateRect(h, nullptr, FALSE);
        ListNotify(h, *d, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        d->focused = false;
        InvalidateRect(h, nullptr, FALSE);
        ListNotify(h, *d, LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    {
        const bool add = message == LB_ADDSTRING;
        const int index = d->list.Insert(add ? -1 : static_cast<int>(static_cast<std::intptr_t>(wParam)),
                                         TextArg(lParam, d->list), d->list.hasStrings ? 0 : lParam);
        if (!add || d->list.sorted)
        {
            if (d->cur >= index)
                ++d->cur;
        }
        UpdateScroll(h, *d);
        InvalidateRect(h, nullptr, TRUE);
        return index;
    }
    case LB_DELETESTRING:
    {
        const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
        if (!d->list.Valid(index))
            return LB_ERR;
        d->list.items.erase(d->list.items.begin() + index);
        if (d->cur == index)
            d->cur = -1;
        else if (d->cur > index)
            --d->cur;
        d->caret = std::clamp(d->caret, 0, std::max(0, count - 2));
        UpdateScroll(h, *d);
        InvalidateRect(h, nullptr, TRUE);
        return count - 1;
    }
    case LB_RESETCONTENT:
        d->list.items.clear();
        d->cur = -1;
        d->caret = 0;
        d->top = 0;
        UpdateScroll(h, *d);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case LB_GETCOUNT:
        return count;
    case LB_GETTEXT:
        return CopyItemText(d->list, static_cast<int>(wParam), lParam);
    case LB_GETTEXTLEN:
        return d->list.Valid(static_cast<int>(wParam))
                   ? (d->list.hasStrings ? static_cast<LRESULT>(d->list.items[wParam].text.size()) : sizeof(LPARAM))
                   : LB_ERR;
    case LB_SETCURSEL:
    {
        if (MultiSel(*d))
            return LB_ERR;
        const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
        SelectSingle(h, *d, d->list.Valid(index) ? index : -1, false);
        return d->list.Valid(index) ? index : LB_ERR;
    }
    case LB_GETCURSEL:
        if (MultiSel(*d))
            return d->list.Valid(d->caret) ? d->caret : LB_ERR;
        return d->cur >= 0 ? d->cur : LB_ERR;
    case LB_SETSEL:
    {
        if (!MultiSel(*d))
            return LB_ERR;
        const int index = static_cast<int>(lParam);
        if (index == -1)
            for (auto& it : d->list.items)
                it.selected = wParam != 0;
        else if (d->list.Valid(index))
        {
            d->list.items[static_cast<size_t>(index)].selected = wParam != 0;
            d->caret = index;
        }
        else
            return LB_ERR;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case LB_GETSEL:
    {
        const int index = static_cast<int>(wParam);
        if (!d->list.Valid(index))
            return LB_ERR;
        return MultiSel(*d) ? (d->list.items[static_cast<size_t>(index)].selected ? 1 : 0) : (index == d->cur ? 1 : 0);
    }
    case LB_GETSELCOUNT:
        if (!MultiSel(*d))
            return LB_ERR;
        return std::count_if(d->list.items.begin(), d->list.items.end(), [](const ListItem& i) { return i.selected; });
    case LB_GETSELITEMS:
    {
        if (!MultiSel(*d))
            return LB_ERR;
        int n = 0;
        auto* out = reinterpret_cast<int*>(lParam);
        for (int i = 0; i < count && n < static_cast<int>(wParam); ++i)
            if (d->list.items[static_cast<size_t>(i)].selected)
                out[n++] = i;
        return n;
    }
    case LB_SETITEMDATA:
        if (!d->list.Valid(static_cast<int>(wParam)))
            return LB_ERR;
        d->list.items[wParam].data = lParam;
        return 0;
    case LB_GETITEMDATA:
        return d->list.Valid(static_cast<int>(wParam)) ? d->list.items[wParam].data : LB_ERR;
    case LB_GETTOPINDEX:
        return d->top;
    case LB_SETTOPINDEX:
        if (!d->list.Valid(static_cast<int>(wParam)) && !(wParam == 0 && count == 0))
            return LB_ERR;
        d->top = static_cast<int>(wParam);
        UpdateScroll(h, *d);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    {
        const int r = d->list.Find(static_cast<int>(static_cast<std::intptr_t>(wParam)), TextArg(lParam, d->list),
                                   message == LB_FINDSTRINGEXACT);
        return r < 0 ? LB_ERR : r;
    }
    case LB_SELECTSTRING:
    {
        const int r = d->list.Find(static_cast<int>(static_cast<std::intptr_t>(wParam)), TextArg(lParam, d->list), false);
        if (r < 0)
            return LB_ERR;
        SelectSingle(h, *d, r, false);
        return r;
    }
    case LB_GETITEMHEIGHT:
        return d->itemHeight;
    case LB_GETHORIZONTALEXTENT:
        return d->horizontalExtent;
    case LB_SETHORIZONTALEXTENT:
        d->horizontalExtent = std::max(0, static_cast<int>(wParam));
        return 0;
    case LB_SETITEMHEIGHT:
        d->itemHeight = std::max(1, static_cast<int>(LOWORD(lParam)));
        UpdateScroll(h, *d);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case LB_GETITEMRECT:
    {
        const int index = static_cast<int>(wParam);
        if (!d->list.Valid(index) || lParam == 0)
            return LB_ERR;
        RECT client;
        GetClientRect(h, &client);
        const int y = (index - d->top) * d->itemHeight;
        *reinterpret_cast<RECT*>(lParam) = {0, y, client.right, y + d->itemHeight};
        return 0;
    }
    case LB_ITEMFROMPOINT:
    {
        RECT client;
        GetClientRect(h, &client);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        int i = d->top + (p.y < 0 ? -1 : p.y / d->itemHeight);
        const bool outside = !PtInRect(&client, p) || !d->list.Valid(i);
        i = std::clamp(i, 0, std::max(0, count - 1));
        return MAKELONG(static_cast<WORD>(i), outside ? 1 : 0);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        SetFocus(h);
        const int i = ItemAt(h, *d, GET_Y_LPARAM(lParam));
        if (message == WM_LBUTTONDBLCLK && i >= 0)
        {
            ListNotify(h, *d, LBN_DBLCLK);
            return 0;
        }
        if (i < 0)
            return 0;
        if (MultiSel(*d))
        {
            const bool extended = (d->style & LBS_EXTENDEDSEL) != 0;
            if (!extended || (wParam & MK_CONTROL))
                d->list.items[static_cast<size_t>(i)].selected = !d->list.items[static_cast<size_t>(i)].selected;
            else if ((wParam & MK_SHIFT) && d->anchor >= 0)
            {
                for (int k = 0; k < count; ++k)
                    d->list.items[static_cast<size_t>(k)].selected = k >= std::min(d->anchor, i) && k <= std::max(d->anchor, i);
            }
            else
            {
                for (auto& it : d->list.items)
                    it.selected = false;
                d->list.items[static_cast<size_t>(i)].selected = true;
            }
            if (!(wParam & MK_SHIFT))
                d->anchor = i;
            d->caret = i;
            InvalidateRect(h, nullptr, TRUE);
            ListNotify(h, *d, LBN_SELCHANGE);
        }
        else
            SelectSingle(h, *d, i, true);
        SetCapture(h);
        d->tracking = true;
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d->tracking && !MultiSel(*d))
        {
            const int i = ItemAt(h, *d, GET_Y_LPARAM(lParam));
            if (i >= 0)
                SelectSingle(h, *d, i, true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (d->tracking)
        {
            d->tracking = false;
            if (GetCapture() == h)
                ReleaseCapture();
        }
        return 0;
    case WM_KEYDOWN:
    {
        const int rows = VisibleRows(h, *d);
        int target = MultiSel(*d) ? d->caret : d->cur;
        switch (wParam)
        {
        case VK_UP: target = std::max(0, target - 1); break;
        case VK_DOWN: target = std::min(count - 1, target + 1); break;
        case VK_PRIOR: target = std::max(0, target - rows + 1); break;
        case VK_NEXT: target = std::min(count - 1, target + rows - 1); break;
        case VK_HOME: target = 0; break;
        case VK_END: target = count - 1; break;
        case VK_SPACE:
            if (MultiSel(*d) && d->list.Valid(d->caret))
            {
                d->list.items[static_cast<size_t>(d->caret)].selected = !d->list.items[static_cast<size_t>(d->caret)].selected;
                InvalidateRect(h, nullptr, TRUE);
                ListNotify(h, *d, LBN_SELCHANGE);
            }
            return 0;
        default:
            return 0;
        }
        if (count == 0)
            return 0;
        if (MultiSel(*d))
        {
            d->caret = target;
            EnsureVisible(h, *d, target);
            InvalidateRect(h, nullptr, TRUE);
        }
        else
            SelectSingle(h, *d, target, true);
        return 0;
    }
    case WM_CHAR:
    {
        if (wParam < 0x20 || count == 0)
            return 0;
        const std::string prefix(1, static_cast<char>(wParam));
        const int i = d->list.Find(MultiSel(*d) ? d->caret : d->cur, prefix, false);
        if (i >= 0 && !MultiSel(*d))
            SelectSingle(h, *d, i, true);
        return 0;
    }
    case WM_VSCROLL:
    {
        const int rows = VisibleRows(h, *d);
        switch (LOWORD(wParam))
        {
        case SB_LINEUP: --d->top; break;
        case SB_LINEDOWN: ++d->top; break;
        case SB_PAGEUP: d->top -= rows; break;
        case SB_PAGEDOWN: d->top += rows; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: d->top = static_cast<int>(HIWORD(wParam)); break;
        case SB_TOP: d->top = 0; break;
        case SB_BOTTOM: d->top = count; break;
        default: break;
        }
        UpdateScroll(h, *d);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_MOUSEWHEEL:
        d->top -= 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        UpdateScroll(h, *d);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

// Combo box.
namespace
{
struct ComboData : ControlData
{
    ItemList list;
    int cur = -1;
    HFONT font = nullptr;
    bool dropped = false;
    bool focused = false;
    int itemHeight = 16;
    int droppedHeight = 0;
    HWND edit = nullptr;
    DWORD style = 0;
};

ComboData* ComboOf(HWND h)
{
    auto w = FindWindowObject(h);
    return w ? dynamic_cast<ComboData*>(w->control.get()) : nullptr;
}

bool IsDropList(const ComboData& d)
{
    return (d.style & 3) == CBS_DROPDOWNLIST;
}

void ComboNotify(HWND h, WORD code)
{
    NotifyParent(h, code);
}

int ArrowWidth()
{
    return GetSystemMetrics(SM_CXVSCROLL);
}

void SyncEdit(HWND h, ComboData& d)
{
    if (d.edit && d.list.Valid(d.cur))
        SetWindowTextA(d.edit, d.list.items[static_cast<size_t>(d.cur)].text.c_str());
    InvalidateRect(h, nullptr, TRUE);
}

void SelectCombo(HWND h, ComboData& d, int index, bool notify)
{
    if (index == d.cur)
        return;
    d.cur = index;
    SyncEdit(h, d);
    if (notify)
        ComboNotify(h, CBN_SELCHANGE);
}

void ShowDrop(HWND h, bool show)
{
    auto* d = ComboOf(h);
    auto w = FindWindowObject(h);
    if (!d || !w)
        return;
    if (!show)
    {
        if (d->dropped)
            juce::PopupMenu::dismissAllActiveMenus();
        return;
    }
    if (d->dropped || !w->component)
        return;
    d->dropped = true;
    ComboNotify(h, CBN_DROPDOWN);
    if (!IsWindow(h))
        return;
    juce::PopupMenu menu;
    for (size_t i = 0; i < d->list.items.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, JuceText(d->list.items[i].text), true, static_cast<int>(i) == d->cur);
    juce::Component::SafePointer<juce::Component> target(w->component.get());
    const int width = w->Width();
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent(w->component.get())
                       .withMinimumWidth(width)
                       .withMaximumNumColumns(1)
                       .withStandardItemHeight(std::max(16, d->itemHeight + 2));
    menu.showMenuAsync(options, [h](int result) {
        auto* data = ComboOf(h);
        if (!data)
            return;
        data->dropped = false;
        if (result > 0)
        {
            SelectCombo(h, *data, result - 1, true);
            if (!IsWindow(h))
                return;
            ComboNotify(h, CBN_CLOSEUP);
            if (IsWindow(h))
                ComboNotify(h, CBN_SELENDOK);
        }
        else
        {
            ComboNotify(h, CBN_CLOSEUP);
            if (IsWindow(h))
                ComboNotify(h, CBN_SELENDCANCEL);
        }
    });
}

void PaintCombo(HWND h, HDC dc)
{
    auto* d = ComboOf(h);
    if (!d)
        return;
    RECT client;
    GetClientRect(h, &client);
    const bool enabled = IsWindowEnabled(h) != FALSE;
    HGDIOBJ oldFont = SelectObject(dc, d->font ? static_cast<HGDIOBJ>(d->font) : GetStockObject(SYSTEM_FONT));
    RECT r = client;
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    HBRUSH back = ControlColor(h, dc, IsDropList(*d) ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
    FillRect(dc, &r, enabled && back ? back : GetSysColorBrush(COLOR_BTNFACE));
    RECT arrow{r.right - ArrowWidth(), r.top, r.right, r.bottom};
    DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_SCROLLDOWN | (enabled ? 0u : DFCS_INACTIVE)
                                                 | (d->dropped ? DFCS_PUSHED : 0u));
    if (IsDropList(*d))
    {
        RECT tr{r.left + 1, r.top + 1, arrow.left - 1, r.bottom - 1};
        if (d->focused && !d->dropped)
        {
            FillRect(dc, &tr, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        else if (!enabled)
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        SetBkMode(dc, TRANSPARENT);
        if (d->list.Valid(d->cur))
        {
            RECT text = tr;
            text.left += 2;
            DrawTextA(dc, d->list.items[static_cast<size_t>(d->cur)].text.c_str(), -1, &text,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        if (d->focused)
            DrawFocusRect(dc, &tr);
    }
    SelectObject(dc, oldFont);
}

void LayoutCombo(HWND h, ComboData& d)
{
    if (!d.edit)
        return;
    RECT client;
    GetClientRect(h, &client);
    MoveWindow(d.edit, 3, 3, std::max(0, static_cast<int>(client.right) - 6 - ArrowWidth()),
               std::max(0, static_cast<int>(client.bottom) - 6), TRUE);
}
}

LRESULT ComboBoxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowObject(h);
    if (!w)
        return 0;
    if (message == WM_NCCREATE)
    {
        auto d = std::make_unique<ComboData>();
        d->style = w->style;
        // Scroll-bar styles belong to the dropped list, not the box.
        w->style &= ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL);
        d->list.sorted = (w->style & CBS_SORT) != 0;
        d->list.hasStrings = !(w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (w->style & CBS_HASSTRINGS);
        w->control = std::move(d);
    }
    auto* d = ComboOf(h);
    if (!d)
        return DefWindowProcA(h, message, wParam, lParam);
    const int count = static_cast<int>(d->list.items.size());
    switch (message)
    {
    case WM_CREATE:
    {
        d->itemHeight = LineHeight(h, d->font);
        d->droppedHeight = w->Height();
        if (!IsDropList(*d))
            d->edit = CreateWindowExA(0, "Edit", w->text.c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 10, 10, h,
                                      reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kComboEditId)), w->instance,
                                      nullptr);
        // The closed combo box is as high as its text; the template height was the list's.
        SetWindowPos(h, nullptr, 0, 0, w->Width(), d->itemHeight + 8, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        LayoutCombo(h, *d);
        return 0;
    }
    case WM_SIZE:
        LayoutCombo(h, *d);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        d->font = reinterpret_cast<HFONT>(wParam);
        d->itemHeight = LineHeight(h, d->font);
        if (d->edit)
            SendMessageA(d->edit, WM_SETFONT, wParam, lParam);
        SetWindowPos(h, nullptr, 0, 0, w->Width(), d->itemHeight + 8, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d->font);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        PaintCombo(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        d->focused = true;
        if (d->edit)
        {
            SetFocus(d->edit);
            SendMessageA(d->edit, EM_SETSEL, 0, -1);
        }
        InvalidateRect(h, nullptr, FALSE);
        ComboNotify(h, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (d->edit && reinterpret_cast<HWND>(wParam) == d->edit)
            return 0;
        d->focused = false;
        InvalidateRect(h, nullptr, FALSE);
        ComboNotify(h, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        if (d->edit)
            EnableWindow(d->edit, static_cast<BOOL>(wParam));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) == d->edit && d->edit)
        {
            switch (HIWORD(wParam))
            {
            case EN_CHANGE:
                ComboNotify(h, CBN_EDITCHANGE);
                break;
            case EN_UPDATE:
                ComboNotify(h, CBN_EDITUPDATE);
                break;
            case EN_KILLFOCUS:
                if (GetFocus() != h)
                {
                    d->focused = false;
                    ComboNotify(h, CBN_KILLFOCUS);
                }
                break;
            default:
                break;
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(h);
        if (IsDropList(*d) || GET_X_LPARAM(lParam) >= w->client.right - w->client.left - ArrowWidth() - 3)
            ShowDrop(h, !d->dropped);
        return 0;
    case WM_KEYDOWN:
    {
        if (wParam == VK_F4 || (wParam == VK_DOWN && GetKeyState(VK_MENU) < 0))
        {
            ShowDrop(h, true);
            return 0;
        }
        int target = d->cur;
        switch (wParam)
        {
        case VK_UP: target = std::max(0, target - 1); break;
        case VK_DOWN: target = std::min(count - 1, target + 1); break;
        case VK_HOME: target = 0; break;
        case VK_END: target = count - 1; break;
        default: return 0;
        }
        if (count > 0 && target != d->cur)
        {
            SelectCombo(h, *d, target, true);
            if (IsWindow(h))
                ComboNotify(h, CBN_SELENDOK);
        }
        return 0;
    }
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN)
        {
            ShowDrop(h, true);
            return 0;
        }
        return DefWindowProcA(h, message, wParam, lParam);
    case WM_CHAR:
        if (IsDropList(*d) && wParam >= 0x20 && count > 0)
        {
            const int i = d->list.Find(d->cur, std::string(1, static_cast<char>(wParam)), false);
            if (i >= 0 && i != d->cur)
            {
                SelectCombo(h, *d, i, true);
                if (IsWindow(h))
                    ComboNotify(h, CBN_SELENDOK);
            }
        }
        return 0;
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    {
        const bool add = message == CB_ADDSTRING;
        const int index = d->list.Insert(add ? -1 : static_cast<int>(static_cast<std::intptr_t>(wParam)),
                                         TextArg(lParam, d->list), d->list.hasStrings ? 0 : lParam);
        if ((!add || d->list.sorted) && d->cur >= index)
            ++d->cur;
        return index;
    }
    case CB_DELETESTRING:
    {
        const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
        if (!d->list.Valid(index))
            return CB_ERR;
        d->list.items.erase(d->list.items.begin() + index);
        if (d->cur == index)
            d->cur = -1;
        else if (d->cur > index)
            --d->cur;
        InvalidateRect(h, nullptr, TRUE);
        return count - 1;
    }
    case CB_RESETCONTENT:
        d->list.items.clear();
        d->cur = -1;
        if (d->edit)
            SetWindowTextA(d->edit, "");
        InvalidateRect(h, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return d->cur >= 0 ? d->cur : CB_ERR;
    case CB_SETCURSEL:
    {
        const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
        SelectCombo(h, *d, d->list.Valid(index) ? index : -1, false);
        if (!d->list.Valid(index) && d->edit)
            SetWindowTextA(d->edit, "");
        return d->list.Valid(index) ? index : CB_ERR;
    }
    case CB_GETLBTEXT:
        return CopyItemText(d->list, static_cast<int>(wParam), lParam);
    case CB_GETLBTEXTLEN:
        return d->list.Valid(static_cast<int>(wParam))
                   ? (d->list.hasStrings ? static_cast<LRESULT>(d->list.items[wParam].text.size()) : sizeof(LPARAM))
                   : CB_ERR;
    case CB_SETITEMDATA:
        if (!d->list.Valid(static_cast<int>(wParam)))
            return CB_ERR;
        d->list.items[wParam].data = lParam;
        return CB_OKAY;
    case CB_GETITEMDATA:
        return d->list.Valid(static_cast<int>(wParam)) ? d->list.items[wParam].data : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    {
        const int r = d->list.Find(static_cast<int>(static_cast<std::intptr_t>(wParam)), TextArg(lParam, d->list),
                                   message == CB_FINDSTRINGEXACT);
        return r < 0 ? CB_ERR : r;
    }
    case CB_SELECTSTRING:
    {
        const int r = d->list.Find(static_cast<int>(static_cast<std::intptr_t>(wParam)), TextArg(lParam, d->list), false);
        if (r < 0)
            return CB_ERR;
        SelectCombo(h, *d, r, false);
        return r;
    }
    case CB_SHOWDROPDOWN:
        ShowDrop(h, wParam != 0);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return d->dropped ? TRUE : FALSE;
    case CB_GETITEMHEIGHT:
        return d->itemHeight;
    case CB_SETITEMHEIGHT:
        d->itemHeight = std::max(1, static_cast<int>(lParam));
        return 0;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam)
        {
            RECT r;
            GetWindowRect(h, &r);
            r.bottom = r.top + std::max(d->droppedHeight, static_cast<int>(r.bottom - r.top));
            *reinterpret_cast<RECT*>(lParam) = r;
        }
        return TRUE;
    case CB_LIMITTEXT:
        return d->edit ? SendMessageA(d->edit, EM_LIMITTEXT, wParam, 0) : CB_ERR;
    case WM_SETTEXT:
        if (d->edit)
            return SendMessageA(d->edit, WM_SETTEXT, wParam, lParam);
        if (lParam)
        {
            const int i = d->list.Find(-1, reinterpret_cast<LPCSTR>(lParam), true);
            if (i < 0)
                return CB_ERR;
            SelectCombo(h, *d, i, false);
        }
        return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (d->edit)
            return SendMessageA(d->edit, message, wParam, lParam);
        w->text = d->list.Valid(d->cur) ? d->list.items[static_cast<size_t>(d->cur)].text : std::string();
        return DefWindowProcA(h, message, wParam, lParam);
    case WM_NCDESTROY:
        if (d->dropped)
            juce::PopupMenu::dismissAllActiveMenus();
        return DefWindowProcA(h, message, wParam, lParam);
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}
}
