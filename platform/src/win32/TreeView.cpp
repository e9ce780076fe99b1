// Tree views ("SysTreeView32") and image lists, drawn with the layer's GDI.
// Items form a tree under an invisible root; rows are the expanded items in
// order. Notifications (ANSI forms) go to the parent as WM_NOTIFY.
#include "WindowInternal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

struct _IMAGELIST
{
    int width = 16;
    int height = 16;
    std::vector<juce::Image> images;
};

struct _TREEITEM
{
};

namespace pv::win32
{
namespace
{
std::mutex gImageListMutex;
std::map<_IMAGELIST*, std::unique_ptr<_IMAGELIST>> gImageLists;

_IMAGELIST* FindImageList(HIMAGELIST list)
{
    std::lock_guard<std::mutex> lock(gImageListMutex);
    auto it = gImageLists.find(list);
    return it == gImageLists.end() ? nullptr : it->second.get();
}

constexpr int kRowHeight = 18;
constexpr int kIndent = 19;

struct TreeNode
{
    std::string text;
    int image = 0;
    int selectedImage = 0;
    int children = 0; // cChildren: 1 shows a button without children
    LPARAM param = 0;
    UINT state = 0;
    TreeNode* parent = nullptr;
    std::vector<TreeNode*> kids;
    HTREEITEM handle = nullptr;
};

struct TreeData : ControlData
{
    TreeNode root;
    std::map<HTREEITEM, std::unique_ptr<TreeNode>> nodes;
    std::uintptr_t nextHandle = 0x1000;
    TreeNode* selected = nullptr;
    HIMAGELIST images = nullptr;
    HFONT font = nullptr;
    int top = 0; // first visible row
    bool focused = false;
};

TreeData* TreeOf(HWND h)
{
    auto w = FindWindowObject(h);
    return w ? dynamic_cast<TreeData*>(w->control.get()) : nullptr;
}

TreeNode* NodeOf(TreeData& d, HTREEITEM item)
{
    if (item == nullptr || item == TVI_ROOT)
        return nullptr;
    auto it = d.nodes.find(item);
    return it == d.nodes.end() ? nullptr : it->second.get();
}

bool Expanded(const TreeNode& n)
{
    return (n.state & TVIS_EXPANDED) != 0;
}

bool HasButton(const TreeNode& n)
{
    return !n.kids.empty() || n.children > 0;
}

void CollectRows(const TreeNode& parent, std::vector<TreeNode*>& rows)
{
    for (TreeNode* n : parent.kids)
    {
        rows.push_back(n);
        if (Expanded(*n))
            CollectRows(*n, rows);
    }
}

std::vector<TreeNode*> Rows(TreeData& d)
{
    std::vector<TreeNode*> rows;
    CollectRows(d.root, rows);
    return rows;
}

int Depth(const TreeNode& n)
{
    int depth = 0;
    for (const TreeNode* p = n.parent; p != nullptr && p->parent != nullptr; p = p->parent)
        ++depth;
    return depth;
}

bool IsVisibleNode(const TreeNode& n)
{
    for (const TreeNode* p = n.parent; p != nullptr && p->parent != nullptr; p = p->parent)
        if (!Expanded(*p))
            return false;
    return true;
}

int VisibleRowCount(HWND h)
{
    RECT client{};
    GetClientRect(h, &client);
    return std::max(1, (client.bottom - client.top) / kRowHeight);
}

void UpdateScroll(HWND h, TreeData& d)
{
    const int count = static_cast<int>(Rows(d).size());
    const int rows = VisibleRowCount(h);
    d.top = std::clamp(d.top, 0, std::max(0, count - rows));
    auto w = FindWindowObject(h);
    if (!w || !(w->style & WS_VSCROLL))
        return;
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1), static_cast<UINT>(rows),
                  d.top, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
}

void Changed(HWND h, TreeData& d)
{
    UpdateScroll(h, d);
    InvalidateRect(h, nullptr, TRUE);
}

int Indent(HWND h, const TreeNode& n)
{
    auto w = FindWindowObject(h);
    const bool atRoot = w && (w->style & TVS_LINESATROOT) != 0;
    return (Depth(n) + (atRoot ? 1 : 0)) * kIndent;
}

void FillItem(const TreeNode& n, TVITEMA& item, UINT mask)
{
    item.hItem = n.handle;
    if (mask & TVIF_TEXT)
    {
        if (item.pszText != nullptr && item.cchTextMax > 0)
        {
            const size_t count = std::min(n.text.size(), static_cast<size_t>(item.cchTextMax - 1));
            std::memcpy(item.pszText, n.text.data(), count);
            item.pszText[count] = 0;
        }
    }
    if (mask & TVIF_IMAGE)
        item.iImage = n.image;
    if (mask & TVIF_SELECTEDIMAGE)
        item.iSelectedImage = n.selectedImage;
    if (mask & TVIF_PARAM)
        item.lParam = n.param;
    if (mask & TVIF_STATE)
        item.state = n.state & (item.stateMask ? item.stateMask : ~0u);
    if (mask & TVIF_CHILDREN)
        item.cChildren = HasButton(n) ? 1 : 0;
}

void StoreItem(TreeNode& n, const TVITEMA& item)
{
    if ((item.mask & TVIF_TEXT) && item.pszText != nullptr && item.pszText != LPSTR_TEXTCALLBACKA)
        n.text = item.pszText;
    if (item.mask & TVIF_IMAGE)
        n.image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        n.selectedImage = item.iSelectedImage;
    if (item.mask & TVIF_PARAM)
        n.param = item.lParam;
    if (item.mask & TVIF_CHILDREN)
        n.children = item.cChildren;
    if (item.mask & TVIF_STATE)
    {
        const UINT mask = item.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
        n.state = (n.state & ~mask) | (item.state & mask);
    }
}

LRESULT Notify(HWND h, NMHDR& hdr, UINT code)
{
    auto w = FindWindowObject(h);
    if (!w)
        return 0;
    hdr.hwndFrom = h;
    hdr.idFrom = static_cast<UINT_PTR>(w->id);
    hdr.code = code;
    HWND parent = GetParent(h);
    if (parent == nullptr)
        return 0;
    return SendMessageA(parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&hdr));
}

LRESULT NotifyTree(HWND h, UINT code, UINT action, TreeNode* oldNode, TreeNode* newNode)
{
    NMTREEVIEWA nm{};
    nm.action = action;
    const UINT mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    if (oldNode)
        FillItem(*oldNode, nm.itemOld, mask);
    if (newNode)
        FillItem(*newNode, nm.itemNew, mask);
    nm.itemOld.mask = nm.itemNew.mask = mask;
    return Notify(h, nm.hdr, code);
}

void EnsureRowVisible(HWND h, TreeData& d, TreeNode* n)
{
    if (n == nullptr)
        return;
    const auto rows = Rows(d);
    const auto it = std::find(rows.begin(), rows.end(), n);
    if (it == rows.end())
        return;
    const int index = static_cast<int>(it - rows.begin());
    const int visible = VisibleRowCount(h);
    if (index < d.top)
        d.top = index;
    else if (index >= d.top + visible)
        d.top = index - visible + 1;
    UpdateScroll(h, d);
}

bool Select(HWND h, TreeData& d, TreeNode* n, UINT action)
{
    if (n == d.selected)
        return true;
    if (NotifyTree(h, TVN_SELCHANGINGA, action, d.selected, n) != 0)
        return false;
    TreeNode* old = d.selected;
    if (old)
        old->state &= ~static_cast<UINT>(TVIS_SELECTED);
    d.selected = n;
    if (n)
    {
        n->state |= TVIS_SELECTED;
        // The selection is shown: its ancestors open (without notifications).
        for (TreeNode* p = n->parent; p != nullptr && p->parent != nullptr; p = p->parent)
            p->state |= TVIS_EXPANDED;
        EnsureRowVisible(h, d, n);
    }
    Changed(h, d);
    NotifyTree(h, TVN_SELCHANGEDA, action, old, n);
    return true;
}

bool Expand(HWND h, TreeData& d, TreeNode* n, WPARAM how, UINT action)
{
    if (n == nullptr)
        return false;
    const bool open = Expanded(*n);
    bool wantOpen = open;
    switch (how & 0x3)
    {
    case TVE_EXPAND: wantOpen = true; break;
    case TVE_COLLAPSE: wantOpen = false; break;
    case TVE_TOGGLE: wantOpen = !open; break;
    default: return false;
    }
    if (wantOpen == open)
        return true;
    if (!HasButton(*n))
        return false;
    const UINT code = wantOpen ? static_cast<UINT>(TVE_EXPAND) : static_cast<UINT>(TVE_COLLAPSE);
    const HTREEITEM handle = n->handle;
    if (NotifyTree(h, TVN_ITEMEXPANDINGA, code, nullptr, n) != 0)
        return false;
    // The parent may have rebuilt the tree while handling the notification.
    n = NodeOf(d, handle);
    if (n == nullptr)
        return false;
    if (wantOpen)
        n->state |= TVIS_EXPANDED;
    else
        n->state &= ~static_cast<UINT>(TVIS_EXPANDED);
    // A selection hidden by the collapse moves to the collapsed item.
    if (!wantOpen && d.selected && d.selected != n && !IsVisibleNode(*d.selected))
        Select(h, d, n, action);
    Changed(h, d);
    NotifyTree(h, TVN_ITEMEXPANDEDA, code, nullptr, n);
    return true;
}

void DeleteNode(HWND h, TreeData& d, TreeNode* n, std::vector<TreeNode*>& removed)
{
    while (!n->kids.empty())
        DeleteNode(h, d, n->kids.back(), removed);
    NotifyTree(h, TVN_DELETEITEMA, 0, n, nullptr);
    auto& siblings = n->parent->kids;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), n), siblings.end());
    removed.push_back(n);
}

void Delete(HWND h, TreeData& d, TreeNode* n)
{
    TreeNode* start = n ? n : &d.root;
    bool selectionGone = false;
    for (TreeNode* s = d.selected; s != nullptr; s = s->parent)
        if (s == start && (n != nullptr || s != &d.root))
            selectionGone = true;
    if (n == nullptr)
        selectionGone = d.selected != nullptr;
    TreeNode* fallback = n && n->parent != &d.root ? n->parent : nullptr;
    std::vector<TreeNode*> removed;
    if (n)
        DeleteNode(h, d, n, removed);
    else
        while (!d.root.kids.empty())
            DeleteNode(h, d, d.root.kids.back(), removed);
    if (selectionGone)
    {
        TreeNode* old = d.selected;
        d.selected = nullptr;
        if (fallback)
        {
            fallback->state |= TVIS_SELECTED;
            d.selected = fallback;
        }
        NotifyTree(h, TVN_SELCHANGEDA, TVC_UNKNOWN, old, d.selected);
    }
    for (TreeNode* r : removed)
        d.nodes.erase(r->handle);
    Changed(h, d);
}

HTREEITEM Insert(HWND h, TreeData& d, const TVINSERTSTRUCTA& in)
{
    TreeNode* parent = (in.hParent == nullptr || in.hParent == TVI_ROOT) ? &d.root : NodeOf(d, in.hParent);
    if (parent == nullptr)
        return nullptr;
    auto node = std::make_unique<TreeNode>();
    TVITEMA item = in.item;
    item.mask &= ~static_cast<UINT>(TVIF_HANDLE);
    StoreItem(*node, item);
    node->state &= ~static_cast<UINT>(TVIS_SELECTED);
    node->parent = parent;
    node->handle = reinterpret_cast<HTREEITEM>(d.nextHandle++);
    auto& kids = parent->kids;
    size_t at = kids.size();
    if (in.hInsertAfter == TVI_FIRST)
        at = 0;
    else if (in.hInsertAfter == TVI_SORT)
    {
        at = 0;
        while (at < kids.size() &&
               juce::String(kids[at]->text).compareIgnoreCase(juce::String(node->text)) <= 0)
            ++at;
    }
    else if (in.hInsertAfter != TVI_LAST && in.hInsertAfter != nullptr)
    {
        TreeNode* after = NodeOf(d, in.hInsertAfter);
        const auto it = std::find(kids.begin(), kids.end(), after);
        if (it != kids.end())
            at = static_cast<size_t>(it - kids.begin()) + 1;
    }
    TreeNode* raw = node.get();
    kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), raw);
    d.nodes[raw->handle] = std::move(node);
    Changed(h, d);
    return raw->handle;
}

TreeNode* Neighbour(TreeData& d, TreeNode* n, int direction)
{
    if (n == nullptr)
        return nullptr;
    auto& kids = n->parent->kids;
    const auto it = std::find(kids.begin(), kids.end(), n);
    const std::ptrdiff_t i = (it - kids.begin()) + direction;
    if (i < 0 || i >= static_cast<std::ptrdiff_t>(kids.size()))
        return nullptr;
    return kids[static_cast<size_t>(i)];
}

TreeNode* NextItem(HWND h, TreeData& d, WPARAM how, TreeNode* n)
{
    switch (how)
    {
    case TVGN_ROOT: return d.root.kids.empty() ? nullptr : d.root.kids.front();
    case TVGN_NEXT: return Neighbour(d, n, 1);
    case TVGN_PREVIOUS: return Neighbour(d, n, -1);
    case TVGN_PARENT: return n && n->parent != &d.root ? n->parent : nullptr;
    case TVGN_CHILD:
    {
        TreeNode* p = n ? n : &d.root;
        return p->kids.empty() ? nullptr : p->kids.front();
    }
    case TVGN_CARET: return d.selected;
    case TVGN_FIRSTVISIBLE:
    {
        const auto rows = Rows(d);
        return d.top < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(d.top)] : nullptr;
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE:
    {
        const auto rows = Rows(d);
        const auto it = std::find(rows.begin(), rows.end(), n);
        if (it == rows.end())
            return nullptr;
        const std::ptrdiff_t i = (it - rows.begin()) + (how == TVGN_NEXTVISIBLE ? 1 : -1);
        return i >= 0 && i < static_cast<std::ptrdiff_t>(rows.size()) ? rows[static_cast<size_t>(i)] : nullptr;
    }
    default: return nullptr;
    }
}

// Row geometry: the button box, the icon and the label of a row.
struct RowParts
{
    RECT row{};
    RECT button{};
    RECT icon{};
    RECT label{};
};

RowParts PartsOf(HWND h, TreeData& d, TreeNode& n, int rowIndex, HDC measureDC)
{
    RowParts p;
    RECT client{};
    GetClientRect(h, &client);
    const int y = (rowIndex - d.top) * kRowHeight;
    p.row = {client.left, y, client.right, y + kRowHeight};
    const int indent = Indent(h, n);
    p.button = {indent - kIndent + 5, y + 4, indent - kIndent + 14, y + 13};
    int x = indent + 1;
    int iconWidth = 0, iconHeight = 0;
    if (d.images && ImageList_GetIconSize(d.images, &iconWidth, &iconHeight))
    {
        p.icon = {x, y + (kRowHeight - iconHeight) / 2, x + iconWidth, y + (kRowHeight - iconHeight) / 2 + iconHeight};
        x += iconWidth + 3;
    }
    SIZE size{};
    GetTextExtentPoint32A(measureDC, n.text.c_str(), static_cast<int>(n.text.size()), &size);
    p.label = {x, y + 1, x + size.cx + 4, y + kRowHeight - 1};
    return p;
}

HFONT FontOf(TreeData& d)
{
    return d.font ? d.font : DefaultGuiFont();
}

void Paint(HWND h, HDC dc)
{
    auto* d = TreeOf(h);
    auto w = FindWindowObject(h);
    if (!d || !w)
        return;
    RECT client{};
    GetClientRect(h, &client);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(*d));
    HBRUSH back = ControlColor(h, dc, WM_CTLCOLOREDIT);
    FillRect(dc, &client, back ? back : GetSysColorBrush(COLOR_WINDOW));
    const COLORREF textColour = GetSysColor(COLOR_WINDOWTEXT);
    SetBkMode(dc, TRANSPARENT);
    HPEN linePen = CreatePen(PS_DOT, 1, GetSysColor(COLOR_GRAYTEXT));
    HPEN boxPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
    HPEN signPen = CreatePen(PS_SOLID, 1, textColour);
    HGDIOBJ oldPen = SelectObject(dc, linePen);
    const auto rows = Rows(*d);
    const bool lines = (w->style & TVS_HASLINES) != 0;
    const bool buttons = (w->style & TVS_HASBUTTONS) != 0;
    const bool atRoot = (w->style & TVS_LINESATROOT) != 0;
    for (int i = d->top; i < static_cast<int>(rows.size()); ++i)
    {
        TreeNode& n = *rows[static_cast<size_t>(i)];
        const RowParts p = PartsOf(h, *d, n, i, dc);
        if (p.row.top >= client.bottom)
            break;
        const bool showLines = lines && (atRoot || n.parent != &d->root);
        const int midY = (p.row.top + p.row.bottom) / 2;
        const int stemX = (p.button.left + p.button.right) / 2;
        if (showLines)
        {
            SelectObject(dc, linePen);
            MoveToEx(dc, stemX, midY, nullptr);
            LineTo(dc, p.icon.right > p.icon.left ? p.icon.left - 1 : p.label.left - 1, midY);
            MoveToEx(dc, stemX, p.row.top, nullptr);
            LineTo(dc, stemX, Neighbour(*d, &n, 1) ? p.row.bottom : midY);
            // Lines of ancestors that have further siblings below.
            int x = stemX - kIndent;
            for (TreeNode* a = n.parent; a != nullptr && a != &d->root; a = a->parent, x -= kIndent)
                if (Neighbour(*d, a, 1) && (atRoot || a->parent != &d->root))
                {
                    MoveToEx(dc, x, p.row.top, nullptr);
                    LineTo(dc, x, p.row.bottom);
                }
        }
        if (buttons && HasButton(n) && (atRoot || n.parent != &d->root))
        {
            SelectObject(dc, boxPen);
            RECT box = p.button;
            FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
            SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, box.left, box.top, box.right, box.bottom);
            SelectObject(dc, signPen);
            MoveToEx(dc, box.left + 2, midY, nullptr);
            LineTo(dc, box.right - 2, midY);
            if (!Expanded(n))
            {
                MoveToEx(dc, stemX, box.top + 2, nullptr);
                LineTo(dc, stemX, box.bottom - 2);
            }
        }
        if (d->images && p.icon.right > p.icon.left)
            ImageList_Draw(d->images, &n == d->selected ? n.selectedImage : n.image, dc, p.icon.left, p.icon.top,
                           ILD_TRANSPARENT);
        const bool selected = &n == d->selected;
        const bool showSelection = selected && (d->focused || (w->style & TVS_SHOWSELALWAYS));
        if (showSelection)
        {
            FillRect(dc, &p.label, GetSysColorBrush(d->focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            SetTextColor(dc, d->focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColour);
        }
        else
            SetTextColor(dc, IsWindowEnabled(h) ? textColour : GetSysColor(COLOR_GRAYTEXT));
        RECT tr = p.label;
        tr.left += 2;
        DrawTextA(dc, n.text.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (selected && d->focused)
            DrawFocusRect(dc, &p.label);
    }
    SelectObject(dc, oldPen);
    DeleteObject(linePen);
    DeleteObject(boxPen);
    DeleteObject(signPen);
    SelectObject(dc, oldFont);
}

// What lies at a client point.
TreeNode* HitTest(HWND h, TreeData& d, POINT pt, UINT& flags)
{
    flags = TVHT_NOWHERE;
    if (pt.y < 0)
        return nullptr;
    const auto rows = Rows(d);
    const int index = d.top + pt.y / kRowHeight;
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return nullptr;
    TreeNode* n = rows[static_cast<size_t>(index)];
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, FontOf(d));
    const RowParts p = PartsOf(h, d, *n, index, dc);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    RECT buttonArea{p.button.left - 3, p.row.top, p.button.right + 3, p.row.bottom};
    if (HasButton(*n) && PtInRect(&buttonArea, pt))
        flags = TVHT_ONITEMBUTTON;
    else if (PtInRect(&p.icon, pt))
        flags = TVHT_ONITEMICON;
    else if (pt.x >= p.label.left && pt.x < p.label.right)
        flags = TVHT_ONITEMLABEL;
    else if (pt.x < p.label.left)
        flags = TVHT_ONITEMINDENT;
    else
        flags = TVHT_ONITEMRIGHT;
    return n;
}

void MoveSelection(HWND h, TreeData& d, TreeNode* target)
{
    if (target)
        Select(h, d, target, TVC_BYKEYBOARD);
}
}

LRESULT TreeViewProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowObject(h);
    if (!w)
        return 0;
    if (message == WM_NCCREATE)
        w->control = std::make_unique<TreeData>();
    auto* d = TreeOf(h);
    if (!d)
        return DefWindowProcA(h, message, wParam, lParam);
    switch (message)
    {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        Paint(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SIZE:
        Changed(h, *d);
        return 0;
    case WM_SETFONT:
        d->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d->font);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        d->focused = message == WM_SETFOCUS;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        SetFocus(h);
        UINT flags = 0;
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        TreeNode* n = HitTest(h, *d, pt, flags);
        if (n == nullptr)
            return 0;
        const HTREEITEM handle = n->handle;
        if (flags == TVHT_ONITEMBUTTON)
            Expand(h, *d, n, TVE_TOGGLE, TVC_BYMOUSE);
        else if (flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT))
        {
            Select(h, *d, n, TVC_BYMOUSE);
            if (message == WM_LBUTTONDBLCLK && (n = NodeOf(*d, handle)) != nullptr)
            {
                NMHDR hdr{};
                if (Notify(h, hdr, NM_DBLCLK) == 0 && (n = NodeOf(*d, handle)) != nullptr)
                    Expand(h, *d, n, TVE_TOGGLE, TVC_BYMOUSE);
            }
        }
        return 0;
    }
    case WM_RBUTTONDOWN:
    {
        NMHDR hdr{};
        Notify(h, hdr, NM_RCLICK);
        return 0;
    }
    case WM_MOUSEWHEEL:
    {
        d->top -= 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        Changed(h, *d);
        return 0;
    }
    case WM_VSCROLL:
    {
        const int rows = VisibleRowCount(h);
        switch (LOWORD(wParam))
        {
        case SB_LINEUP: --d->top; break;
        case SB_LINEDOWN: ++d->top; break;
        case SB_PAGEUP: d->top -= rows; break;
        case SB_PAGEDOWN: d->top += rows; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: d->top = HIWORD(wParam); break;
        case SB_TOP: d->top = 0; break;
        case SB_BOTTOM: d->top = 0x7FFF; break;
        default: break;
        }
        Changed(h, *d);
        return 0;
    }
    case WM_KEYDOWN:
    {
        NMTVKEYDOWN nm{};
        nm.wVKey = static_cast<WORD>(wParam);
        nm.flags = 0;
        Notify(h, nm.hdr, TVN_KEYDOWN);
        d = TreeOf(h);
        if (!d)
            return 0;
        TreeNode* n = d->selected;
        const auto rows = Rows(*d);
        switch (static_cast<int>(wParam))
        {
        case VK_UP: MoveSelection(h, *d, n ? NextItem(h, *d, TVGN_PREVIOUSVISIBLE, n) : nullptr); break;
        case VK_DOWN:
            MoveSelection(h, *d, n ? NextItem(h, *d, TVGN_NEXTVISIBLE, n) : (rows.empty() ? nullptr : rows.front()));
            break;
        case VK_HOME: MoveSelection(h, *d, rows.empty() ? nullptr : rows.front()); break;
        case VK_END: MoveSelection(h, *d, rows.empty() ? nullptr : rows.back()); break;
        case VK_RIGHT:
            if (n && HasButton(*n) && !Expanded(*n))
                Expand(h, *d, n, TVE_EXPAND, TVC_BYKEYBOARD);
            else if (n && !n->kids.empty())
                MoveSelection(h, *d, n->kids.front());
            break;
        case VK_LEFT:
            if (n && Expanded(*n))
                Expand(h, *d, n, TVE_COLLAPSE, TVC_BYKEYBOARD);
            else if (n && n->parent != &d->root)
                MoveSelection(h, *d, n->parent);
            break;
        case VK_ADD:
            if (n)
                Expand(h, *d, n, TVE_EXPAND, TVC_BYKEYBOARD);
            break;
        case VK_SUBTRACT:
            if (n)
                Expand(h, *d, n, TVE_COLLAPSE, TVC_BYKEYBOARD);
            break;
        default: break;
        }
        return 0;
    }
    case TVM_INSERTITEMA:
        return lParam ? reinterpret_cast<LRESULT>(Insert(h, *d, *reinterpret_cast<const TVINSERTSTRUCTA*>(lParam)))
                      : 0;
    case TVM_DELETEITEM:
    {
        const auto item = reinterpret_cast<HTREEITEM>(lParam);
        if (item == nullptr || item == TVI_ROOT)
        {
            Delete(h, *d, nullptr);
            return TRUE;
        }
        TreeNode* n = NodeOf(*d, item);
        if (!n)
            return FALSE;
        Delete(h, *d, n);
        return TRUE;
    }
    case TVM_EXPAND:
        return Expand(h, *d, NodeOf(*d, reinterpret_cast<HTREEITEM>(lParam)), wParam, TVC_UNKNOWN) ? TRUE : FALSE;
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(d->nodes.size());
    case TVM_GETINDENT:
        return kIndent;
    case TVM_GETITEMHEIGHT:
        return kRowHeight;
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(d->images);
    case TVM_SETIMAGELIST:
    {
        if (wParam != TVSIL_NORMAL)
            return 0;
        HIMAGELIST old = d->images;
        d->images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM:
    {
        TreeNode* n = NodeOf(*d, reinterpret_cast<HTREEITEM>(lParam));
        TreeNode* next = NextItem(h, *d, wParam, n);
        return next ? reinterpret_cast<LRESULT>(next->handle) : 0;
    }
    case TVM_SELECTITEM:
    {
        const auto item = reinterpret_cast<HTREEITEM>(lParam);
        TreeNode* n = NodeOf(*d, item);
        if (item != nullptr && n == nullptr)
            return FALSE;
        if (wParam == TVGN_CARET)
            return Select(h, *d, n, TVC_UNKNOWN) ? TRUE : FALSE;
        if (wParam == TVGN_FIRSTVISIBLE && n)
        {
            const auto rows = Rows(*d);
            const auto it = std::find(rows.begin(), rows.end(), n);
            if (it != rows.end())
                d->top = static_cast<int>(it - rows.begin());
            Changed(h, *d);
            return TRUE;
        }
        return FALSE;
    }
    case TVM_ENSUREVISIBLE:
    {
        TreeNode* n = NodeOf(*d, reinterpret_cast<HTREEITEM>(lParam));
        if (!n)
            return FALSE;
        for (TreeNode* p = n->parent; p != nullptr && p->parent != nullptr; p = p->parent)
            p->state |= TVIS_EXPANDED;
        EnsureRowVisible(h, *d, n);
        Changed(h, *d);
        return TRUE;
    }
    case TVM_GETITEMA:
    {
        auto* item = reinterpret_cast<TVITEMA*>(lParam);
        TreeNode* n = item ? NodeOf(*d, item->hItem) : nullptr;
        if (!n)
            return FALSE;
        FillItem(*n, *item, item->mask);
        return TRUE;
    }
    case TVM_SETITEMA:
    {
        auto* item = reinterpret_cast<const TVITEMA*>(lParam);
        TreeNode* n = item ? NodeOf(*d, item->hItem) : nullptr;
        if (!n)
            return FALSE;
        StoreItem(*n, *item);
        Changed(h, *d);
        return TRUE;
    }
    case TVM_GETITEMRECT:
    {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect)
            return FALSE;
        HTREEITEM item = nullptr;
        std::memcpy(&item, rect, sizeof item);
        TreeNode* n = NodeOf(*d, item);
        if (!n)
            return FALSE;
        const auto rows = Rows(*d);
        const auto it = std::find(rows.begin(), rows.end(), n);
        if (it == rows.end())
            return FALSE;
        HDC dc = GetDC(h);
        HGDIOBJ old = SelectObject(dc, FontOf(*d));
        const RowParts p = PartsOf(h, *d, *n, static_cast<int>(it - rows.begin()), dc);
        SelectObject(dc, old);
        ReleaseDC(h, dc);
        *rect = wParam ? p.label : p.row;
        return TRUE;
    }
    case TVM_HITTEST:
    {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info)
            return 0;
        TreeNode* n = HitTest(h, *d, info->pt, info->flags);
        info->hItem = n ? n->handle : nullptr;
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case WM_NCDESTROY:
    {
        LRESULT r = DefWindowProcA(h, message, wParam, lParam);
        w->control.reset();
        return r;
    }
    default:
        break;
    }
    return DefWindowProcA(h, message, wParam, lParam);
}
}

using namespace pv::win32;

HIMAGELIST ImageList_Create(int width, int height, UINT, int, int)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto list = std::make_unique<_IMAGELIST>();
    list->width = width;
    list->height = height;
    _IMAGELIST* handle = list.get();
    std::lock_guard<std::mutex> lock(gImageListMutex);
    gImageLists[handle] = std::move(list);
    return handle;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    std::lock_guard<std::mutex> lock(gImageListMutex);
    return gImageLists.erase(list) != 0 ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    auto* l = FindImageList(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height)
{
    auto* l = FindImageList(list);
    if (!l || !width || !height)
        return FALSE;
    *width = l->width;
    *height = l->height;
    return TRUE;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    auto* l = FindImageList(list);
    if (!l)
        return -1;
    // A copy at the list's size: the caller may destroy the icon afterwards.
    juce::Image picture(juce::Image::ARGB, l->width, l->height, true);
    if (icon != nullptr)
    {
        auto c = FindCursor(icon);
        if (!c)
            return -1;
        if (c->image.isValid())
        {
            juce::Graphics g(picture);
            g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
            g.drawImage(c->image, 0, 0, l->width, l->height, 0, 0, c->image.getWidth(), c->image.getHeight());
        }
    }
    if (index < 0)
    {
        l->images.push_back(picture);
        return static_cast<int>(l->images.size()) - 1;
    }
    if (index >= static_cast<int>(l->images.size()))
        return -1;
    l->images[static_cast<size_t>(index)] = picture;
    return index;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT)
{
    auto* l = FindImageList(list);
    auto d = FindDC(dc);
    if (!l || !d || index < 0 || index >= static_cast<int>(l->images.size()))
        return FALSE;
    DCGraphics g(*d);
    if (!g.valid())
        return TRUE;
    g.graphics->drawImageAt(l->images[static_cast<size_t>(index)], x, y);
    g.markDirty({x, y, l->width, l->height});
    return TRUE;
}
