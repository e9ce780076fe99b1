#include "CBaseDialog.h"

#include "ImageDrawingDC.h"
#include "ToolkitServices.h"

#include "imagetools/CImage.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

CBaseDialog::CBaseDialog()
{
    m_backgroundColour = GetSysColor(COLOR_BTNFACE);
}

CBaseDialog::~CBaseDialog()
{
    if (m_clipRegion)
        DeleteObject(m_clipRegion);
    m_clipRegion = nullptr;
    FreeBackground();
    for (std::uint32_t i = 0; i < m_layouts.GetCount(); ++i)
        delete m_layouts[i];
    m_layouts.Reset();
    for (std::uint32_t i = 0; i < m_paintedTexts.GetCount(); ++i)
    {
        delete[] m_paintedTexts[i]->text;
        delete m_paintedTexts[i];
    }
    m_paintedTexts.Reset();
    m_buffer.Free();
}

void CBaseDialog::FreeControlBrushes()
{
    for (std::uint32_t i = 0; i < m_controlBrushes.GetCount(); ++i)
        DeleteObject(m_controlBrushes[i]);
    m_controlBrushes.Reset();
    m_controlWindows.Reset();
}

void CBaseDialog::FreeGradientLayers()
{
    for (std::uint32_t i = 0; i < m_gradientLayers.GetCount(); ++i)
        delete m_gradientLayers[i];
    m_gradientLayers.Reset();
}

void CBaseDialog::FreeBackground()
{
    delete m_picture;
    m_picture = nullptr;
    FreeGradientLayers();
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
    m_backgroundBrush = nullptr;
    FreeControlBrushes();
}

HBRUSH CBaseDialog::BackgroundBrush()
{
    if (m_backgroundBrush == nullptr)
        m_backgroundBrush = CreateSolidBrush(m_backgroundColour);
    return m_backgroundBrush;
}

void CBaseDialog::SetBackgroundColour(COLORREF colour)
{
    m_backgroundColour = colour;
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
    m_backgroundBrush = nullptr;
}

bool CBaseDialog::AddGradientLayer(const TGradientLayer& layer)
{
    auto* copy = new TGradientLayer(layer);
    if (!m_gradientLayers.Add(copy))
    {
        delete copy;
        return false;
    }
    return true;
}

void CBaseDialog::SetClipRectangle(const RECT& rect, bool use)
{
    m_clipRect = rect;
    m_useClipRect = use;
}

void CBaseDialog::SetCutOuts(bool buttons, bool comboBoxes, bool others)
{
    m_cutButtons = buttons;
    m_cutComboBoxes = comboBoxes;
    m_cutOthers = others;
}

int CBaseDialog::AddLayout()
{
    auto* layout = new TDialogLayout();
    if (!m_layouts.Add(layout))
    {
        delete layout;
        return -1;
    }
    return static_cast<int>(m_layouts.GetCount()) - 1;
}

TDialogLayout* CBaseDialog::GetLayout(int layout)
{
    if (layout < 0 || static_cast<std::uint32_t>(layout) >= m_layouts.GetCount())
        return nullptr;
    return m_layouts[static_cast<std::uint32_t>(layout)];
}

bool CBaseDialog::AddLayoutItem(int layout, const TLayoutItem& item)
{
    TDialogLayout* l = GetLayout(layout);
    return l && l->items.Add(item);
}

bool CBaseDialog::AddPaintedText(std::int32_t controlId, std::uint32_t format, const char* text)
{
    auto* item = new TPaintedText();
    item->controlId = controlId;
    item->format = format;
    const size_t n = text ? std::strlen(text) : 0;
    item->text = new char[n + 1];
    if (n)
        std::memcpy(item->text, text, n);
    item->text[n] = 0;
    if (!m_paintedTexts.Add(item))
    {
        delete[] item->text;
        delete item;
        return false;
    }
    return true;
}

namespace
{
// The background picture named by path, when one is given.
void TakePicture(CImage*& picture, const char* path)
{
    if (picture == nullptr)
        picture = new CImage();
    if (!picture->Open(path, nullptr, true))
    {
        delete picture;
        picture = nullptr;
    }
}
}

bool CBaseDialog::DoModal(HINSTANCE instance, HWND parent, int templateId, const char* picturePath,
                          int scalePicture, bool sizeToPicture)
{
    m_scalePicture = scalePicture;
    m_sizeToPicture = sizeToPicture;
    if (picturePath)
    {
        FreeBackground();
        TakePicture(m_picture, picturePath);
    }
    m_instance = instance;
    const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(static_cast<WORD>(templateId & 0xFFFF)), parent,
                                           &StaticDlgProc, reinterpret_cast<LPARAM>(this));
    return result > 0;
}

HWND CBaseDialog::DoModeless(HINSTANCE instance, HWND parent, int templateId, const char* picturePath,
                             int scalePicture)
{
    m_scalePicture = scalePicture;
    if (picturePath)
    {
        FreeBackground();
        TakePicture(m_picture, picturePath);
    }
    m_instance = instance;
    return CreateDialogParamA(instance, MAKEINTRESOURCEA(static_cast<WORD>(templateId & 0xFFFF)), parent,
                              &StaticDlgProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CBaseDialog::StaticDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrA(window, GWLP_USERDATA, lParam);
    auto* object = reinterpret_cast<CBaseDialog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (object == nullptr)
        return FALSE;
    return object->DlgProc(window, message, wParam, lParam);
}

INT_PTR CBaseDialog::DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitDialog(window);
        return 0;
    case WM_SIZE:
    {
        RECT client{};
        if (GetClientRect(window, &client))
        {
            const int w = client.right - client.left, h = client.bottom - client.top;
            m_buffer.Create(window, w, h, true, 24);
            LayoutControls(w, h);
            BuildClipRegion();
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    }
    case WM_PAINT:
    {
        RECT update{};
        if (GetUpdateRect(window, &update, m_eraseOnPaint))
        {
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(window, &paint);
            if (m_paintThroughBuffer)
                PaintThroughBuffer(dc, update);
            else
                PaintBackground(dc, update);
            EndPaint(window, &paint);
        }
        return 0;
    }
    case WM_ERASEBKGND:
    {
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (m_paintThroughBuffer)
        {
            RECT client{};
            if (!GetClientRect(window, &client))
                return 0;
            PaintThroughBuffer(dc, client);
            return 1;
        }
        if (m_picture == nullptr)
            return 0;
        if (m_eraseOnPaint && m_picture->IsValid())
        {
            const RECT whole{0, 0, m_picture->Width() - 1, m_picture->Height() - 1};
            m_picture->DrawSection(dc, whole, whole);
        }
        return 1;
    }
    case WM_NOTIFYFORMAT:
        return NFR_ANSI;
    case WM_CTLCOLORSTATIC:
        if (m_controlBrushes.GetCount() != m_controlWindows.GetCount())
            FreeControlBrushes();
        return reinterpret_cast<INT_PTR>(pvtk::GetControlBackgroundBrush(
            window, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), m_picture, m_controlWindows,
            m_controlBrushes));
    case WM_SIZING:
        return OnSizing(window, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam)) ? 1 : 0;
    case WM_DESTROY:
        m_dialog = nullptr;
        return 0;
    default:
        return 0;
    }
}

void CBaseDialog::OnInitDialog(HWND window)
{
    m_dialog = window;
    if (!IsWindow(window))
        return;
    if (m_sizeToPicture && m_picture && m_picture->IsValid())
    {
        // The frame around the client area, added to the picture's size.
        RECT client{}, outer{};
        GetClientRect(window, &client);
        GetWindowRect(window, &outer);
        const int frameWidth = (outer.right - outer.left) - (client.right - client.left);
        const int frameHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
        SetWindowPos(window, nullptr, 0, 0, m_picture->Width() + frameWidth, m_picture->Height() + frameHeight,
                     SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOZORDER);
        m_scalePicture = 0;
    }
    if (m_centreOnOpen)
        pvtk::CenterWindow(window, nullptr, true, true, false, false);
    RECT client{};
    GetClientRect(window, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (m_picture && m_scalePicture && m_picture->IsValid() && w > 0 && h > 0)
        m_picture->Scale(static_cast<unsigned short>(w), static_cast<unsigned short>(h), kScaleAutomatic);
    if (HFONT font = pvtk::GetDialogFont())
    {
        SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    for (std::uint32_t l = 0; l < m_layouts.GetCount(); ++l)
    {
        TDialogLayout& layout = *m_layouts[l];
        layout.initialClientWidth = w;
        layout.initialClientHeight = h;
        for (std::uint32_t i = 0; i < layout.items.GetCount(); ++i)
        {
            TLayoutItem& item = layout.items[i];
            HWND control = GetDlgItem(window, item.controlId);
            if (control == nullptr)
                continue;
            const RECT r = pvtk::GetWindowCoordsRelativeToParent(control);
            item.initialLeft = r.left;
            item.initialTop = r.top;
            item.initialRight = r.right;
            item.initialBottom = r.bottom;
        }
    }
    m_buffer.Create(window, w, h, true, 24);
    BuildClipRegion();
}

void CBaseDialog::BuildClipRegion()
{
    if (m_clipRegion)
        DeleteObject(m_clipRegion);
    m_clipRegion = nullptr;
    if (!m_cutButtons && !m_cutComboBoxes && !m_cutOthers)
        return;
    RECT client{};
    GetClientRect(m_dialog, &client);
    m_clipRegion = CreateRectRgnIndirect(&client);
    for (HWND child = ::GetWindow(m_dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        // The child's own visibility: the dialog itself is still hidden while it starts.
        if (GetParent(child) != m_dialog || !(GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        char className[64] = {};
        GetClassNameA(child, className, sizeof className);
        const bool isButton = strcasecmp(className, "BUTTON") == 0;
        const bool isCombo = strcasecmp(className, "ComboBox") == 0;
        const bool cut = isButton ? m_cutButtons : isCombo ? m_cutComboBoxes : m_cutOthers;
        if (!cut)
            continue;
        const RECT r = pvtk::GetWindowCoordsRelativeToParent(child);
        HRGN piece = CreateRectRgnIndirect(&r);
        CombineRgn(m_clipRegion, m_clipRegion, piece, RGN_XOR);
        DeleteObject(piece);
    }
}

void CBaseDialog::PaintThroughBuffer(HDC dc, const RECT& rect)
{
    RECT client{};
    GetClientRect(m_dialog, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    CImage* picture = m_buffer.Picture();
    if (!picture || !picture->IsValid() || m_buffer.DC() == nullptr || picture->Width() != w ||
        picture->Height() != h)
        m_buffer.Create(m_dialog, w, h, true, 24);
    picture = m_buffer.Picture();
    if (picture && picture->IsValid() && m_buffer.DC())
    {
        PaintBackground(m_buffer.DC(), rect);
        int saved = 0;
        if (m_clipRegion)
        {
            saved = SaveDC(dc);
            SelectClipRgn(dc, m_clipRegion);
        }
        BitBlt(dc, 0, 0, w, h, m_buffer.DC(), 0, 0, SRCCOPY);
        if (saved)
            RestoreDC(dc, saved);
    }
    else
        PaintBackground(dc, rect);
}

void CBaseDialog::PaintBackground(HDC dc, const RECT& given)
{
    RECT rect = given;
    if (m_useClipRect)
        IntersectRect(&rect, &given, &m_clipRect);
    RECT client{};
    GetClientRect(m_dialog, &client);
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    if (m_backgroundKind == 1 && (m_picture == nullptr || m_picture->Width() < cw || m_picture->Height() < ch))
    {
        delete m_picture;
        m_picture = new CImage();
        if (m_picture->SetSize(cw, ch, 24, false))
            m_picture->MakeMultiLayerColorGradient(&m_gradientLayers, static_cast<int>(m_gradientLayers.GetCount()));
        else
        {
            delete m_picture;
            m_picture = nullptr;
        }
    }
    if (m_picture && m_picture->IsValid())
    {
        RECT section = rect;
        section.right = std::min<LONG>(section.right, m_picture->Width() - 1);
        section.bottom = std::min<LONG>(section.bottom, m_picture->Height() - 1);
        if (section.right >= section.left && section.bottom >= section.top)
            m_picture->DrawSection(dc, section, section);
    }
    else
    {
        HGDIOBJ old = SelectObject(dc, BackgroundBrush());
        PatBlt(dc, given.left, given.top, given.right - given.left + 1, given.bottom - given.top + 1, PATCOPY);
        SelectObject(dc, old);
    }

    // Texts painted in place of their static controls.
    SetBkMode(dc, TRANSPARENT);
    for (std::uint32_t i = 0; i < m_paintedTexts.GetCount(); ++i)
    {
        TPaintedText* item = m_paintedTexts[i];
        if (!item->paint)
            continue;
        HWND control = GetDlgItem(m_dialog, item->controlId);
        if (control == nullptr)
            continue;
        if (IsWindowVisible(control))
            ShowWindow(control, SW_HIDE);
        RECT where = pvtk::GetWindowCoordsRelativeToParent(control);
        RECT overlap{};
        if (!IntersectRect(&overlap, &where, &rect))
            continue;
        auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        DrawTextA(dc, item->text, -1, &where, item->format);
        if (old)
            SelectObject(dc, old);
    }
}

namespace
{
struct EdgeContext
{
    HWND dialog;
    const TDialogLayout& layout;
    const TLayoutItem& item;
};

const TLayoutItem* Reference(const EdgeContext& c, std::int32_t index)
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= c.layout.items.GetCount())
        return nullptr;
    return &c.layout.items[static_cast<std::uint32_t>(index)];
}

// The reference's current rectangle; needsWindow: only when its control exists.
bool ReferenceRect(const EdgeContext& c, const TLayoutItem* ref, bool needsWindow, RECT& out)
{
    if (ref == nullptr)
        return false;
    HWND control = GetDlgItem(c.dialog, ref->controlId);
    if (needsWindow && control == nullptr)
        return false;
    out = pvtk::GetWindowCoordsRelativeToParent(control);
    return true;
}
}

void CBaseDialog::LayoutControls(int W, int H)
{
    if (m_layoutSuspended)
        return;
    TDialogLayout* layout = GetLayout(m_currentLayout);
    if (layout == nullptr || layout->initialClientWidth <= 0 || layout->initialClientHeight <= 0 ||
        layout->items.GetCount() == 0)
        return;
    const double fx = static_cast<double>(W) / layout->initialClientWidth;
    const double fy = static_cast<double>(H) / layout->initialClientHeight;
    const int iw0 = layout->initialClientWidth, ih0 = layout->initialClientHeight;

    for (std::uint32_t i = 0; i < layout->items.GetCount(); ++i)
    {
        const TLayoutItem& item = layout->items[i];
        if (item.skip && item.skip(item.controlId, W, H, item.skipUser))
            continue;
        HWND control = GetDlgItem(m_dialog, item.controlId);
        if (control == nullptr)
            continue;
        const EdgeContext c{m_dialog, *layout, item};
        const int sl = static_cast<int>(item.initialLeft * fx), st = static_cast<int>(item.initialTop * fy);
        const int sr = static_cast<int>(item.initialRight * fx), sb = static_cast<int>(item.initialBottom * fy);
        const int initialWidth = item.initialRight - item.initialLeft;
        const int initialHeight = item.initialBottom - item.initialTop;
        int left = sl, top = st, right = sr, bottom = sb;
        const std::uint32_t a = item.anchors;
        RECT rr{};

        // Top.
        bool topSet = false;
        {
            const TLayoutItem* ref = Reference(c, item.topReference);
            int v = 0;
            if (a & kAnchorTop)
                v = item.initialTop, topSet = true;
            else if ((a & kAnchorTopToRefTop) && ReferenceRect(c, ref, false, rr))
                v = rr.top + (item.initialTop - ref->initialTop), topSet = true;
            else if (a & kAnchorTopOffset)
                v = item.topOffset, topSet = true;
            else if ((a & kAnchorTopRefTopOffset) && ReferenceRect(c, ref, false, rr))
                v = rr.top + item.topOffset, topSet = true;
            else if ((a & kAnchorTopRefBottomOffset) && ReferenceRect(c, ref, false, rr))
                v = rr.bottom + item.topOffset, topSet = true;
            else if ((a & kAnchorTopToRefBottom) && ReferenceRect(c, ref, false, rr))
                v = rr.bottom + (item.initialTop - ref->initialTop), topSet = true;
            if (topSet)
            {
                top = v;
                bottom = item.stretchHeight ? top + (sb - st) - 1 : top + initialHeight;
            }
        }
        // Bottom.
        bool bottomSet = false;
        {
            const TLayoutItem* ref = Reference(c, item.bottomReference);
            int v = 0;
            if (a & kAnchorBottom)
                v = H - (ih0 - item.initialBottom), bottomSet = true;
            else if ((a & kAnchorBottomToRefBottom) && ReferenceRect(c, ref, false, rr))
                v = rr.bottom + (item.initialBottom - ref->initialBottom), bottomSet = true;
            else if (a & kAnchorBottomOffset)
                v = H + item.bottomOffset, bottomSet = true;
            else if ((a & kAnchorBottomRefBottomOffset) && ReferenceRect(c, ref, true, rr))
                v = rr.bottom + item.bottomOffset, bottomSet = true;
            else if ((a & kAnchorBottomRefTopOffset) && ReferenceRect(c, ref, true, rr))
                v = rr.top + item.bottomOffset, bottomSet = true;
            else if ((a & kAnchorBottomToRefTop) && ReferenceRect(c, ref, true, rr))
                v = rr.bottom + (item.initialBottom - ref->initialTop), bottomSet = true;
            if (bottomSet)
            {
                bottom = v;
                if (!item.stretchHeight)
                    top = bottom - initialHeight;
                else if (!topSet)
                    top = bottom - (sb - st) + 1;
            }
        }
        // Left.
        bool leftSet = false;
        {
            const TLayoutItem* ref = Reference(c, item.leftReference);
            int v = 0;
            if (a & kAnchorLeft)
                v = item.initialLeft, leftSet = true;
            else if (a & kAnchorLeftOffset)
                v = item.leftOffset, leftSet = true;
            else if ((a & kAnchorLeftToRefLeft) && ReferenceRect(c, ref, true, rr))
                v = rr.left + (item.initialLeft - ref->initialLeft), leftSet = true;
            else if ((a & kAnchorLeftRefLeftOffset) && ReferenceRect(c, ref, true, rr))
                v = rr.left + item.leftOffset, leftSet = true;
            else if ((a & kAnchorLeftRefRightOffset) && ReferenceRect(c, ref, true, rr))
                v = rr.right + item.leftOffset, leftSet = true;
            else if ((a & kAnchorLeftToRefRight) && ReferenceRect(c, ref, true, rr))
                v = rr.right + (item.initialLeft - ref->initialRight), leftSet = true;
            if (leftSet)
            {
                left = v;
                if (!item.stretchWidth)
                    right = left + initialWidth;
            }
        }
        // Right.
        bool rightSet = false;
        {
            const TLayoutItem* ref = Reference(c, item.rightReference);
            int v = 0;
            if (a & kAnchorRight)
                v = item.initialRight + W - iw0, rightSet = true;
            else if (a & kAnchorRightOffset)
                v = W + item.rightOffset, rightSet = true;
            else if ((a & kAnchorRightToRefRight) && ReferenceRect(c, ref, true, rr))
                v = rr.right + (item.initialRight - ref->initialRight), rightSet = true;
            else if ((a & kAnchorRightRefRightOffset) && ReferenceRect(c, ref, true, rr))
                v = rr.right + item.rightOffset, rightSet = true;
            else if ((a & kAnchorRightRefLeftOffset) && ReferenceRect(c, ref, true, rr))
                v = rr.left + item.rightOffset, rightSet = true;
            else if ((a & kAnchorRightToRefLeft) && ReferenceRect(c, ref, true, rr))
                v = rr.left + (item.initialRight - ref->initialLeft), rightSet = true;
            if (rightSet)
            {
                right = v;
                if (!item.stretchWidth)
                    left = right - initialWidth;
            }
        }
        if (!leftSet && !rightSet && !item.stretchWidth)
            right = left + initialWidth;
        if (!topSet && !bottomSet && !item.stretchHeight)
            bottom = top + initialHeight;

        if (!item.visible)
            ShowWindow(control, SW_HIDE);
        MoveWindow(control, left, top, right - left, bottom - top, FALSE);
        if (item.visible)
            ShowWindow(control, SW_SHOW);
    }
}

bool CBaseDialog::OnSizing(HWND window, int edge, RECT* rect)
{
    TDialogLayout* layout = GetLayout(m_currentLayout);
    if (rect == nullptr || layout == nullptr || layout->initialClientWidth <= 0 || layout->initialClientHeight <= 0)
        return false;
    const SIZE frame = pvtk::GetWindowFrameSize(window);
    bool changed = false;
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (width - frame.cx < layout->initialClientWidth)
    {
        const int wanted = frame.cx + layout->initialClientWidth;
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
            rect->left = rect->right - wanted;
        else
            rect->right = rect->left + wanted;
        changed = true;
    }
    if (height - frame.cy < layout->initialClientHeight)
    {
        const int wanted = frame.cy + layout->initialClientHeight;
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
            rect->top = rect->bottom - wanted;
        else
            rect->bottom = rect->top + wanted;
        changed = true;
    }
    return changed;
}
