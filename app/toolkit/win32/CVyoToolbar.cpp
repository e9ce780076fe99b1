#include "CVyoToolbar.h"

#include "CSkinnedButton.h"
#include "ImageDrawingDC.h"
#include "ToolkitServices.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kItemGap = 12;

RECT RectInParentOf(HWND window)
{
    return pvtk::GetWindowCoordsRelativeToParent(window);
}
}

CVyoToolbar::CVyoToolbar()
{
    m_gradient.options.type = kGradientTopToBottom;
    m_gradient.startColour = 0xF0F0F0;
    m_gradient.endColour = 0xC8C8C8;
}

CVyoToolbar::~CVyoToolbar()
{
    if (m_lightPen)
        DeleteObject(m_lightPen);
    if (m_shadowPen)
        DeleteObject(m_shadowPen);
    for (std::uint32_t i = 0; i < m_items.GetCount(); ++i)
    {
        TToolbarItem* item = m_items[i];
        delete[] item->text;
        if (item->underlinePen)
            DeleteObject(item->underlinePen);
        delete item->button;
        delete item;
    }
    m_items.Reset();
    m_face.Delete(true, true, true, true);
}

TToolbarItem* CVyoToolbar::GetItem(int index) const
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_items.GetCount())
        return nullptr;
    return m_items[static_cast<std::uint32_t>(index)];
}

bool CVyoToolbar::Create(const TToolbarCreateParams& params)
{
    m_params = params;
    m_hParent = params.parent;
    if (!IsWindow(m_hParent))
        return false;
    m_rowHeight = params.rowHeight;
    m_linkCursor = params.linkCursor;
    m_gradientFace = params.gradientFace;
    m_spreadItems = params.spreadItems;
    const RECT r = GetPlacementRect();
    CWindowBase::RegisterWindowClass(params.instance, "VYOCS_TOOLBAR", nullptr, COLOR_WINDOW, 0,
                                     LoadCursorA(nullptr, IDC_ARROW), nullptr);
    CWindowBase::Create(0, "VYOCS_TOOLBAR", "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left + 1,
                        r.bottom - r.top + 1, m_hParent, nullptr, params.instance);
    FillParent();
    return true;
}

int CVyoToolbar::ItemWidth(const TToolbarItem& item) const
{
    if (item.IsText())
        return item.textWidth;
    RECT r{};
    GetWindowRect(item.window, &r);
    return r.right - r.left;
}

int CVyoToolbar::NextItemX(int row) const
{
    for (std::uint32_t i = m_items.GetCount(); i-- > 0;)
    {
        const TToolbarItem& item = *m_items[i];
        if (item.row != row)
            continue;
        if (item.IsText())
            return item.x + item.textWidth + kItemGap;
        return RectInParentOf(item.window).left + ItemWidth(item) + kItemGap;
    }
    return m_leftMargin;
}

void CVyoToolbar::PlaceItem(TToolbarItem& item, int x)
{
    item.x = x;
    if (item.IsText() || !IsWindow(item.window))
        return;
    // The child keeps its top; positions are the toolbar's client coordinates.
    RECT r{};
    GetWindowRect(item.window, &r);
    POINT at{r.left, r.top};
    if (m_hWnd)
        ScreenToClient(m_hWnd, &at);
    at.x = x;
    if (m_hWnd)
        MapWindowPoints(m_hWnd, GetParent(item.window), &at, 1);
    SetWindowPos(item.window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CVyoToolbar::AddWindow(HWND child, std::int32_t kind, std::int32_t row)
{
    if (!IsWindow(child))
        return false;
    auto* item = new TToolbarItem();
    item->kind = kind;
    item->window = child;
    item->commandId = GetDlgCtrlID(child);
    item->row = row;
    const int x = NextItemX(row);
    PlaceItem(*item, x);
    if (!m_items.Add(item))
    {
        delete item;
        return false;
    }
    return true;
}

void CVyoToolbar::MeasureText(TToolbarItem& item, HDC dc) const
{
    item.textWidth = item.textHeight = 0;
    if (item.text == nullptr)
        return;
    const int length = static_cast<int>(std::strlen(item.text));
    SIZE s{};
    if (GetTextExtentPoint32A(dc, item.text, length, &s))
    {
        item.textWidth = s.cx;
        item.textHeight = s.cy;
        return;
    }
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    item.textWidth = (length + 2) * tm.tmAveCharWidth;
    item.textHeight = tm.tmHeight;
}

bool CVyoToolbar::AddText(const char* text, std::int32_t commandId, COLORREF colour, HFONT font, std::int32_t kind,
                          std::uint32_t flags, std::int32_t row)
{
    auto* item = new TToolbarItem();
    if (text && *text)
    {
        const size_t n = std::strlen(text);
        item->text = new char[n + 1];
        std::memcpy(item->text, text, n + 1);
    }
    item->commandId = commandId;
    item->textColour = colour;
    item->font = font;
    item->kind = kind;
    item->flags = flags;
    item->row = row;
    item->cursor = m_linkCursor;
    item->commandWindow = m_hParent;
    item->x = NextItemX(row);
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = font ? SelectObject(screen, font) : nullptr;
    MeasureText(*item, screen);
    if (old)
        SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    if (!m_items.Add(item))
    {
        delete[] item->text;
        delete item;
        return false;
    }
    return true;
}

int CVyoToolbar::GetRowHeight() const
{
    int height = m_rowHeight;
    for (std::uint32_t i = 0; i < m_items.GetCount(); ++i)
    {
        const TToolbarItem& item = *m_items[i];
        int h = item.textHeight;
        if (!item.IsText())
        {
            RECT r{};
            GetWindowRect(item.window, &r);
            h = r.bottom - r.top;
        }
        height = std::max(height, h + 2 * m_verticalSpacing);
    }
    return height;
}

RECT CVyoToolbar::GetPlacementRect() const
{
    RECT r{0, 0, 0, 0};
    if (!IsWindow(m_hParent))
        return r;
    RECT client{};
    GetClientRect(m_hParent, &client);
    r.left = 0;
    r.right = client.right - client.left - 1;
    const int rows = m_rowCount * GetRowHeight();
    switch (m_placement)
    {
    case 0:
        r.top = 0;
        r.bottom = rows - 1;
        break;
    case 2:
        r.top = 0;
        r.bottom = client.bottom - client.top - 1;
        break;
    default:
        r.bottom = client.bottom - client.top - 1;
        r.top = r.bottom - rows;
        break;
    }
    return r;
}

TToolbarItem* CVyoToolbar::ItemAtPoint(int x, int y) const
{
    const int height = GetRowHeight();
    const int row = height > 0 ? y / height : 0;
    for (std::uint32_t i = 0; i < m_items.GetCount(); ++i)
    {
        TToolbarItem* item = m_items[i];
        if (item->row == row && x >= item->x && x <= item->x + ItemWidth(*item))
            return item;
    }
    return nullptr;
}

void CVyoToolbar::LayoutItems()
{
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int W = client.right - client.left;
    const std::uint32_t count = m_items.GetCount();
    for (int r = 0; r < m_rowCount; ++r)
    {
        if (!m_spreadItems)
        {
            int x = m_leftMargin;
            for (std::uint32_t i = 0; i < count; ++i)
            {
                TToolbarItem& item = *m_items[i];
                if (item.row != r || (item.flags & kToolbarItemRight))
                    continue;
                PlaceItem(item, x);
                x += ItemWidth(item) + kItemGap;
            }
            x = W - m_leftMargin;
            for (std::uint32_t i = count; i-- > 0;)
            {
                TToolbarItem& item = *m_items[i];
                if (item.row != r || !(item.flags & kToolbarItemRight))
                    continue;
                const int w = ItemWidth(item);
                PlaceItem(item, x - w);
                x -= w + kItemGap;
            }
        }
        else
        {
            int sum = 0;
            for (std::uint32_t i = 0; i < count; ++i)
                if (m_items[i]->row == r)
                    sum += ItemWidth(*m_items[i]);
            if (sum >= W)
                break;
            const int gap = (W - sum) / static_cast<int>(count + 1);
            int x = gap;
            for (std::uint32_t i = 0; i < count; ++i)
            {
                TToolbarItem& item = *m_items[i];
                if (item.row != r)
                    continue;
                PlaceItem(item, x);
                x += ItemWidth(item) + gap;
            }
        }
    }
    // Window items sit in the middle of their rows.
    const int H = GetRowHeight();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        TToolbarItem& item = *m_items[i];
        if (item.IsText() || !IsWindow(item.window))
            continue;
        RECT r{};
        GetWindowRect(item.window, &r);
        const int t = H - (r.bottom - r.top) - 1;
        const int y = H * item.row + std::max(0, t / 2) + ((t > 0 && (t % 2) == 1) ? 1 : 0) + 1;
        POINT at{r.left, r.top};
        ScreenToClient(m_hWnd, &at);
        at.y = y;
        MapWindowPoints(m_hWnd, GetParent(item.window), &at, 1);
        SetWindowPos(item.window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CVyoToolbar::FillParent()
{
    if (m_hWnd == nullptr)
        return;
    const RECT r = GetPlacementRect();
    MoveWindow(m_hWnd, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, TRUE);
    m_face.DeleteImageBuffers();
    LayoutItems();
}

void CVyoToolbar::RenderFace()
{
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int W = client.right - client.left, H = client.bottom - client.top;
    if (!m_face.SetSize(W, H, 24, false))
        return;
    m_face.MakeColorGradient(m_gradient);
    ImageDrawingDC on(m_face);
    if (!on)
        return;
    HDC dc = on.Get();
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN line = CreatePen(PS_SOLID, 1, RGB(172, 168, 153));
    HGDIOBJ old = SelectObject(dc, white);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, W, 0);
    const int rowHeight = GetRowHeight();
    for (int i = 1; i < m_rowCount; ++i)
    {
        const int y = rowHeight * i;
        SelectObject(dc, line);
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, W, y);
        SelectObject(dc, white);
        MoveToEx(dc, 0, y + 1, nullptr);
        LineTo(dc, W, y + 1);
    }
    SelectObject(dc, old);
    DeleteObject(white);
    DeleteObject(line);
}

int CVyoToolbar::OnPaint(HDC dc, RECT*)
{
    const int saved = SaveDC(dc);
    SelectObject(dc, GetSysColorBrush(COLOR_BTNFACE));
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int W = client.right - client.left;
    const int H = GetRowHeight();
    bool faceDone = false;
    if (m_gradientFace)
    {
        if (!m_face.IsValid())
            RenderFace();
        if (m_face.IsValid())
        {
            m_face.Draw(dc, 0, 0);
            faceDone = true;
        }
    }
    if (!faceDone)
    {
        PatBlt(dc, client.left, client.top, client.right - client.left + 1, client.bottom - client.top + 1, PATCOPY);
        if (m_lightPen == nullptr)
            m_lightPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DLIGHT));
        if (m_shadowPen == nullptr)
            m_shadowPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        for (int i = 0; i < m_rowCount; ++i)
        {
            const int y = H * i;
            SelectObject(dc, m_lightPen);
            MoveToEx(dc, 1, y, nullptr);
            LineTo(dc, W - 2, y);
            MoveToEx(dc, 1, y + 1, nullptr);
            LineTo(dc, W - 2, y + 1);
            SelectObject(dc, m_shadowPen);
            MoveToEx(dc, 2, y + H - 2, nullptr);
            LineTo(dc, W - 2, y + H - 2);
        }
    }
    for (std::uint32_t i = 0; i < m_items.GetCount(); ++i)
    {
        TToolbarItem& item = *m_items[i];
        if (!item.IsText() || item.text == nullptr)
            continue;
        SetTextColor(dc, item.textColour);
        if (item.font)
            SelectObject(dc, item.font);
        SetBkMode(dc, TRANSPARENT);
        MeasureText(item, dc);
        int x = item.x;
        if (item.flags & kToolbarItemCentred)
            x += (W - x - item.textWidth) / 2;
        const int y = H * item.row + (H - item.textHeight) / 2;
        TextOutA(dc, x, y, item.text, static_cast<int>(std::strlen(item.text)));
        if (item.kind == kToolbarLink)
        {
            if (item.underlinePen == nullptr)
                item.underlinePen = CreatePen(PS_SOLID, 1, item.textColour);
            SelectObject(dc, item.underlinePen);
            MoveToEx(dc, x, y + item.textHeight, nullptr);
            LineTo(dc, x + item.textWidth, y + item.textHeight);
        }
    }
    RestoreDC(dc, saved);
    return 1;
}

int CVyoToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(m_hParent, WM_COMMAND, wParam, lParam) == 0 ? 1 : 0;
}

int CVyoToolbar::OnDrawItem(std::int32_t controlId, DRAWITEMSTRUCT* drawItem)
{
    for (std::uint32_t i = 0; i < m_items.GetCount(); ++i)
    {
        TToolbarItem& item = *m_items[i];
        if (item.kind == kToolbarSkinnedButton && item.commandId == controlId)
            return item.button ? item.button->DrawItem(drawItem) : 0;
    }
    return 0;
}

int CVyoToolbar::OnLButtonDown(UINT, int x, int y)
{
    TToolbarItem* item = ItemAtPoint(x, y);
    if (item && item->kind == kToolbarLink)
    {
        if (item->cursor)
            SetCursor(item->cursor);
        if (IsWindow(item->commandWindow))
            SendMessageA(item->commandWindow, WM_COMMAND, static_cast<WPARAM>(item->commandId), 0);
    }
    return 1;
}

int CVyoToolbar::OnLButtonUp(UINT, int x, int y)
{
    TToolbarItem* item = ItemAtPoint(x, y);
    if (item && item->kind == kToolbarLink && item->cursor)
        SetCursor(item->cursor);
    return 1;
}

int CVyoToolbar::OnMouseMove(UINT, int x, int y)
{
    TToolbarItem* item = ItemAtPoint(x, y);
    if (item && item->kind == kToolbarLink && item->cursor)
        SetCursor(item->cursor);
    return 1;
}
