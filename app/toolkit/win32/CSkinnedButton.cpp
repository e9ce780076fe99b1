#include "CSkinnedButton.h"

#include "ImageDrawingDC.h"
#include "ToolkitServices.h"

#include "imagetools/Gradients.h"
#include "platform/win32/commctrl.h"
#include "utilities/CDynArray.h"
#include "utilities/SystemInfo.h"

#include <algorithm>
#include <cstring>

namespace
{
struct ButtonMapEntry
{
    HWND window = nullptr;
    CSkinnedButton* button = nullptr;
};

// The skinned-button map: GUI thread only, no lock.
CDynArray<ButtonMapEntry>& ButtonMap()
{
    static CDynArray<ButtonMapEntry> map(8);
    return map;
}

bool InMap(HWND window, const CSkinnedButton* button)
{
    auto& map = ButtonMap();
    for (std::uint32_t i = 0; i < map.GetCount(); ++i)
        if (map[i].window == window && map[i].button == button)
            return true;
    return false;
}

void RemoveFromMap(const CSkinnedButton* button)
{
    auto& map = ButtonMap();
    for (std::uint32_t i = 0; i < map.GetCount();)
        if (map[i].button == button)
            map.RemoveAt(i);
        else
            ++i;
}

constexpr COLORREF Rgb(int r, int g, int b)
{
    return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}

COLORREF Mix(COLORREF a, COLORREF b, int weightA)
{
    auto channel = [&](int shift) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        return ((ca * weightA + cb * (1000 - weightA)) / 1000) << shift;
    };
    return static_cast<COLORREF>(channel(0) | channel(8) | channel(16));
}

// Edge colours of the hand-drawn face, per face state.
struct FaceEdges
{
    COLORREF top1, top2, bottom1, bottom2;
    COLORREF outerStart, outerEnd, innerStart, innerEnd;
};

const FaceEdges kHotEdges{Rgb(255, 240, 207), Rgb(253, 216, 137), Rgb(248, 179, 48),  Rgb(229, 151, 0),
                          Rgb(253, 216, 137), Rgb(248, 179, 48),  Rgb(255, 240, 207), Rgb(252, 197, 96)};
const FaceEdges kDefaultEdges{Rgb(206, 231, 255), Rgb(188, 212, 246), Rgb(137, 173, 228), Rgb(105, 130, 238),
                              Rgb(188, 212, 246), Rgb(137, 173, 228), Rgb(206, 231, 255), Rgb(160, 190, 240)};
const FaceEdges kPressedEdges{Rgb(209, 204, 193), Rgb(220, 216, 207), Rgb(239, 236, 227), Rgb(242, 241, 238),
                              Rgb(209, 204, 193), Rgb(239, 236, 227), Rgb(220, 216, 207), Rgb(236, 233, 224)};
const FaceEdges kDisabledEdges{Rgb(245, 244, 234), Rgb(245, 244, 234), Rgb(245, 244, 234), Rgb(245, 244, 234),
                               Rgb(245, 244, 234), Rgb(245, 244, 234), Rgb(245, 244, 234), Rgb(245, 244, 234)};
const FaceEdges kNormalEdges{Rgb(255, 255, 255), Rgb(254, 254, 254), Rgb(226, 223, 214), Rgb(214, 208, 197),
                             Rgb(254, 254, 254), Rgb(214, 208, 197), Rgb(255, 255, 255), Rgb(236, 235, 230)};

const FaceEdges& EdgesFor(int state)
{
    if (state & CSkinnedButton::kFaceHot)
        return kHotEdges;
    if (state & CSkinnedButton::kFaceDefault)
        return kDefaultEdges;
    if (state & CSkinnedButton::kFacePressed)
        return kPressedEdges;
    if (state & CSkinnedButton::kFaceDisabled)
        return kDisabledEdges;
    return kNormalEdges;
}

void Row(HDC dc, int x0, int x1, int y, COLORREF colour)
{
    if (x1 < x0)
        return;
    SetDCBrushColor(dc, colour);
    PatBlt(dc, x0, y, x1 - x0 + 1, 1, PATCOPY);
}

SIZE TextExtent(HDC dc, const char* text)
{
    SIZE s{0, 0};
    if (text && *text)
        GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &s);
    return s;
}
}

TSkinnedButtonDesc::TSkinnedButtonDesc()
{
    const int cx = GetSystemMetrics(SM_CXEDGE), cy = GetSystemMetrics(SM_CYEDGE);
    marginX = 3 * cx;
    marginY = cy / 2 + cy;
    gapX = 2 * cx;
    gapY = cy;
}

CSkinnedButton::CSkinnedButton()
{
    m_systemVersion = GetWindowsSystemVersion(nullptr);
    m_themesInUse = SystemUsesXPThemes();
}

CSkinnedButton::~CSkinnedButton()
{
    RemoveTooltipTool();
    // The tooltip window goes with the button.
    if (m_tooltip && IsWindow(m_tooltip))
        DestroyWindow(m_tooltip);
    m_tooltip = nullptr;
    CloseThemeData(&m_theme);
    // A window that outlives its button gets its own procedure back.
    if (m_attached && !m_desc.noSubclass && IsWindow(m_desc.window) && InMap(m_desc.window, this) &&
        GetWindowLongPtrA(m_desc.window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ButtonSubclassProc))
        SetWindowLongPtrA(m_desc.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    RemoveFromMap(this);
    if (m_roundRegion)
        DeleteObject(m_roundRegion);
    FreeSkins();
}

void CSkinnedButton::FreeSkins()
{
    for (int i = 0; i < kSkinStates; ++i)
    {
        delete m_skinLeft[i];
        delete m_skinMiddle[i];
        delete m_skinRight[i];
        delete m_skinWhole[i];
        m_skinLeft[i] = m_skinMiddle[i] = m_skinRight[i] = m_skinWhole[i] = nullptr;
        m_skinPresent[i] = false;
    }
}

void CSkinnedButton::Reset()
{
    m_picture.DeleteImageBuffers();
    m_disabledPicture.DeleteImageBuffers();
    m_checked = false;
    CloseThemeData(&m_theme);
}

bool CSkinnedButton::Attach(const TSkinnedButtonDesc& description)
{
    if (m_attached)
        Reset();
    m_desc = description;
    if (m_desc.useTheme)
        OpenThemeData(&m_theme, m_desc.window, L"BUTTON");
    if (!IsWindow(m_desc.window))
        return false;
    const bool hasPicture = (m_desc.pictureModule && m_desc.pictureId > 0) || m_desc.pictureBitmap ||
                            m_desc.pictureObject;
    if (!hasPicture && m_desc.caption[0] == 0)
        return false;
    if (m_desc.font)
        SendMessageA(m_desc.window, WM_SETFONT, reinterpret_cast<WPARAM>(m_desc.font), TRUE);
    if (m_desc.caption[0])
        SetWindowTextA(m_desc.window, m_desc.caption);
    LoadPicture();
    if (!m_desc.noSubclass && !InMap(m_desc.window, this))
    {
        ButtonMap().Add({m_desc.window, this});
        m_previousProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            m_desc.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonSubclassProc)));
        SetWindowPos(m_desc.window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    }
    if (HasSkin())
    {
        RECT r{};
        GetWindowRect(m_desc.window, &r);
        SetWindowPos(m_desc.window, nullptr, 0, 0, r.right - r.left, SkinHeight(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_desc.tooltip[0])
        CreateTooltip();
    m_attached = true;
    return true;
}

void CSkinnedButton::LoadPicture()
{
    if (m_desc.pictureObject)
    {
        m_picture = *m_desc.pictureObject;
        return;
    }
    if (m_desc.pictureId <= 0)
    {
        if (m_desc.pictureBitmap)
            m_picture.LoadFromHandle(m_desc.pictureBitmap);
        return;
    }
    auto bitmap = static_cast<HBITMAP>(LoadImageA(m_desc.pictureModule,
                                                  MAKEINTRESOURCEA(static_cast<WORD>(m_desc.pictureId)), IMAGE_BITMAP,
                                                  0, 0, LR_DEFAULTCOLOR));
    if (bitmap == nullptr)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    HDC screen = GetDC(nullptr);
    if (GetDIBits(screen, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS))
    {
        m_desc.pictureWidth = info.bmiHeader.biWidth;
        m_desc.pictureHeight = std::abs(info.bmiHeader.biHeight);
    }
    ReleaseDC(nullptr, screen);
    if (m_picture.LoadFromHandle(bitmap))
    {
        if (m_picture.BitsPerPixel() == 32 && m_desc.pictureDepth < 32)
            m_picture.RemoveAlphaPixels();
        if (m_picture.BitsPerPixel() < 32)
            m_picture.MakeFirstPixelTransparent(true);
    }
    DeleteObject(bitmap);
}

void CSkinnedButton::AfterPictureChange()
{
    if (m_picture.IsValid() && m_picture.BitsPerPixel() < 32)
        m_picture.MakeFirstPixelTransparent(true);
    m_disabledPicture.DeleteImageBuffers();
    if (IsWindow(m_desc.window))
        InvalidateRect(m_desc.window, nullptr, FALSE);
}

void CSkinnedButton::SetPictureFromImage(const CImage& picture)
{
    m_picture = picture;
    AfterPictureChange();
}

void CSkinnedButton::SetPictureFromBitmap(HBITMAP bitmap)
{
    m_picture.DeleteImageBuffers();
    if (bitmap)
        m_picture.LoadFromHandle(bitmap);
    AfterPictureChange();
}

void CSkinnedButton::SetSkinPictures(const CImage* const left[kSkinStates], const CImage* const middle[kSkinStates],
                                     const CImage* const right[kSkinStates])
{
    FreeSkins();
    for (int i = 0; i < kSkinStates; ++i)
        if (left[i] && middle[i] && right[i] && left[i]->IsValid() && middle[i]->IsValid() && right[i]->IsValid())
        {
            m_skinLeft[i] = new CImage(*left[i]);
            m_skinMiddle[i] = new CImage(*middle[i]);
            m_skinRight[i] = new CImage(*right[i]);
            m_skinPresent[i] = true;
        }
}

void CSkinnedButton::SetWholeSkinPictures(const CImage* const whole[kSkinStates])
{
    FreeSkins();
    for (int i = 0; i < kSkinStates; ++i)
        if (whole[i] && whole[i]->IsValid())
        {
            m_skinWhole[i] = new CImage(*whole[i]);
            m_skinPresent[i] = true;
        }
}

bool CSkinnedButton::HasThreePartSkin() const
{
    return m_skinPresent[0] && m_skinLeft[0] != nullptr;
}

bool CSkinnedButton::HasWholeSkin() const
{
    return m_skinPresent[0] && m_skinWhole[0] != nullptr;
}

bool CSkinnedButton::HasSkin() const
{
    return HasThreePartSkin() || HasWholeSkin();
}

int CSkinnedButton::SkinHeight() const
{
    if (HasThreePartSkin())
        return m_skinLeft[0]->Height();
    if (HasWholeSkin())
        return m_skinWhole[0]->Height();
    return 0;
}

int CSkinnedButton::SkinIndexForState(int state) const
{
    if (state == kFaceDisabled)
        return m_skinPresent[3] ? 3 : 0;
    if ((state & kFaceHot) && m_skinPresent[2])
        return 2;
    if ((state & kFacePressed) && m_skinPresent[1])
        return 1;
    if ((state & kFaceDefault) && m_skinPresent[4])
        return 4;
    return 0;
}

void CSkinnedButton::MakeDisabledPicture()
{
    if (m_disabledPicture.IsValid() || !m_picture.IsValid() || m_desc.pictureWidth <= 0 || m_desc.pictureHeight <= 0)
        return;
    const bool themed = m_theme.theme != nullptr && IsAppThemed() && m_themesInUse;
    const COLORREF face = themed ? GetThemeSysColor(&m_theme, COLOR_BTNFACE) : GetSysColor(COLOR_BTNFACE);
    m_disabledPicture = m_picture;
    if (m_disabledPicture.BitsPerPixel() < 24)
        return;
    const unsigned long first = m_disabledPicture.GetRGBA(0, 0) & 0xFFFFFF;
    const int faceChannel[3] = {static_cast<int>((face >> 16) & 0xFF), static_cast<int>((face >> 8) & 0xFF),
                                static_cast<int>(face & 0xFF)}; // blue, green, red as stored
    for (int y = 0; y < m_disabledPicture.Height(); ++y)
        for (int x = 0; x < m_disabledPicture.Width(); ++x)
        {
            const unsigned long v = m_disabledPicture.GetRGBA(static_cast<unsigned>(x), static_cast<unsigned>(y));
            if ((v & 0xFFFFFF) == first)
                continue;
            const int b = static_cast<int>(v & 0xFF), g = static_cast<int>((v >> 8) & 0xFF),
                      r = static_cast<int>((v >> 16) & 0xFF);
            const int lum = static_cast<int>(0.587 * g + 0.299 * r + 0.114 * b);
            unsigned long out = v & 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                out |= static_cast<unsigned long>(std::clamp((lum + faceChannel[c]) / 2, 0, 255)) << (8 * c);
            m_disabledPicture.SetRGBA(static_cast<unsigned>(x), static_cast<unsigned>(y), out);
        }
}

void CSkinnedButton::RemoveTooltipTool()
{
    if (m_tooltip == nullptr || !IsWindow(m_tooltip))
        return;
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_desc.window;
    tool.uId = 0;
    SendMessageA(m_tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void CSkinnedButton::CreateTooltip()
{
    if (m_tooltip == nullptr || !IsWindow(m_tooltip))
    {
        m_tooltip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                    m_desc.tooltipModule, nullptr);
        if (m_tooltip == nullptr)
            return;
        SendMessageA(m_tooltip, TTM_ACTIVATE, TRUE, 0);
    }
    else
        RemoveTooltipTool();
    pvtk::ConvertNewlineEscapes(m_desc.tooltip);
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = m_desc.window;
    tool.uId = 0;
    GetClientRect(m_desc.window, &tool.rect);
    tool.hinst = m_desc.tooltipModule;
    tool.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(m_tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void CSkinnedButton::DropCachedBackground()
{
    m_background.DeleteImageBuffers();
    if (m_roundRegion)
        DeleteObject(m_roundRegion);
    m_roundRegion = nullptr;
}

void CSkinnedButton::MakeCachedBackground(HDC itemDC, int width, int height)
{
    if (m_background.IsValid() && m_background.Width() == width && m_background.Height() == height)
        return;
    m_background.DeleteImageBuffers();
    if (m_desc.backgroundProvider)
    {
        CImage* source = m_desc.backgroundProvider(m_desc.backgroundUser);
        if (source && source->IsValid())
        {
            if (!m_background.SetSize(width, height, 24, false))
                return;
            ImageDrawingDC into(m_background);
            if (into)
                DrawPictureOn(into.Get(), *source, 0, 0, false);
            return;
        }
    }
    HWND parent = GetParent(m_desc.window);
    RECT earlier{};
    const bool parentPending = parent && GetUpdateRect(parent, &earlier, FALSE);
    if (parentPending)
    {
        // Let the parent paint what lies under the button first.
        RECT area{};
        GetWindowRect(m_desc.window, &area);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
        ValidateRect(parent, nullptr);
        InvalidateRect(parent, &area, TRUE);
        RedrawWindow(parent, &area, nullptr,
                     RDW_UPDATENOW | RDW_NOCHILDREN | RDW_ERASE | RDW_INTERNALPAINT | RDW_INVALIDATE);
    }
    if (m_background.SetSize(width, height, 24, false))
    {
        ImageDrawingDC into(m_background);
        if (into)
            BitBlt(into.Get(), 0, 0, width, height, itemDC, 0, 0, SRCCOPY);
    }
    if (parentPending)
        InvalidateRect(parent, &earlier, TRUE);
}

bool CSkinnedButton::CursorInside() const
{
    POINT p{};
    GetCursorPos(&p);
    RECT r{};
    GetWindowRect(m_desc.window, &r);
    return PtInRect(&r, p) != FALSE;
}

bool CSkinnedButton::ForegroundRelated() const
{
    HWND foreground = GetForegroundWindow();
    HWND button = m_desc.window;
    if (foreground == nullptr)
        return false;
    if (foreground == button || GetParent(foreground) == GetParent(button))
        return true;
    return IsChild(foreground, button) || IsChild(button, foreground);
}

void CSkinnedButton::DrawHandDrawnFace(HDC dc, int width, int height, int state)
{
    const int W = width, H = height;
    if (W < 8 || H < 8)
        return;
    COLORREF top = 0xFBFCFC, bottom = 0xE6EBEC;
    if (state & kFaceDisabled)
        top = bottom = 0xEAF4F5;
    else if (state & kFacePressed)
    {
        top = 0xDDE5E5;
        bottom = 0xD7E0E0;
    }
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));

    // Vertical gradient of the face.
    TGradientPropertiesInternal gradient;
    gradient.height = H - 5;
    gradient.width = W;
    gradient.options.type = kGradientTopToBottom;
    for (int y = 4; y <= H - 5; ++y)
        Row(dc, 3, W - 3, y, Mix(top, bottom, GetGradientValue(gradient, 3, y, nullptr)));

    // Edge highlights.
    const FaceEdges& e = EdgesFor(state);
    Row(dc, 3, W - 4, 2, e.top1);
    Row(dc, 3, W - 4, 3, e.top2);
    Row(dc, 3, W - 4, H - 4, e.bottom1);
    Row(dc, 3, W - 4, H - 3, e.bottom2);
    for (int y = 3; y <= H - 4; ++y)
    {
        const int weight = 1000 - (y - 3) * 1000 / std::max(1, H - 7);
        SetPixelV(dc, 2, y, Mix(e.outerStart, e.outerEnd, weight));
        SetPixelV(dc, 3, y, Mix(e.innerStart, e.innerEnd, weight));
        SetPixelV(dc, W - 4, y, Mix(e.innerStart, e.innerEnd, weight));
        SetPixelV(dc, W - 3, y, Mix(e.outerStart, e.outerEnd, weight));
    }

    // Border along the second row and column from each edge.
    const COLORREF border = (state & kFaceDisabled) ? Rgb(201, 199, 186) : Rgb(0, 60, 116);
    Row(dc, 4, W - 5, 1, border);
    Row(dc, 4, W - 5, H - 2, border);
    for (int y = 4; y <= H - 5; ++y)
    {
        SetPixelV(dc, 1, y, border);
        SetPixelV(dc, W - 2, y, border);
    }

    // Rounded 3 x 3 corners: 0 leaves the background, 1 border, 2 soft border, 3 edge colour.
    static const int corner[3][3] = {{0, 2, 1}, {2, 1, 3}, {1, 3, 3}};
    const COLORREF soft = Mix(border, top, 500);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            const int kind = corner[i][j];
            if (kind == 0)
                continue;
            const int dy = i + 1, dx = j + 1;
            const COLORREF c = kind == 1 ? border : kind == 2 ? soft : e.top1;
            const COLORREF cb = kind == 1 ? border : kind == 2 ? soft : e.bottom2;
            SetPixelV(dc, dx, dy, c);
            SetPixelV(dc, W - 1 - dx, dy, c);
            SetPixelV(dc, dx, H - 1 - dy, cb);
            SetPixelV(dc, W - 1 - dx, H - 1 - dy, cb);
        }
    SelectObject(dc, oldBrush);
}

void CSkinnedButton::DrawSkin(HDC dc, int width, int height, int state)
{
    const int index = SkinIndexForState(state);
    if (HasWholeSkin())
    {
        if (m_skinWhole[index])
            DrawPictureOn(dc, *m_skinWhole[index], 0, 0, true);
        return;
    }
    CImage* left = m_skinLeft[index];
    CImage* middle = m_skinMiddle[index];
    CImage* right = m_skinRight[index];
    if (!left || !middle || !right)
        return;
    const int from = left->Width(), to = width - right->Width();
    const int tileHeight = std::min(height, middle->Height());
    if (middle->Width() > 0 && tileHeight > 0)
    {
        HRGN clip = CreateRectRgn(from, 0, to, tileHeight);
        SaveDC(dc);
        SelectClipRgn(dc, clip);
        for (int x = from; x < to; x += middle->Width())
            DrawPictureOn(dc, *middle, x, 0, false);
        RestoreDC(dc, -1);
        DeleteObject(clip);
    }
    DrawPictureOn(dc, *left, 0, 0, true);
    DrawPictureOn(dc, *right, to, 0, true);
}

int CSkinnedButton::DrawItem(DRAWITEMSTRUCT* item)
{
    if (item == nullptr || item->hDC == nullptr || !m_attached)
        return 0;
    HDC target = item->hDC;
    const int saved = SaveDC(target);
    RECT client{};
    GetClientRect(m_desc.window, &client);
    const int W = client.right - client.left, H = client.bottom - client.top;

    CImage* bufferPicture = m_buffer.Picture();
    if (!bufferPicture || !bufferPicture->IsValid() || bufferPicture->Width() != W || bufferPicture->Height() != H ||
        m_buffer.DC() == nullptr)
        m_buffer.Create(m_desc.window, W, H, true, 24);
    HDC dc = m_buffer.DC() ? m_buffer.DC() : target;

    const bool themed = m_theme.theme != nullptr && IsAppThemed() && m_themesInUse;
    const bool handDrawn = m_desc.look == 0 || m_desc.look == 3 || (m_desc.look == 2 && !themed);
    const bool skin = HasSkin();

    // Background under the button, and the rounded clip.
    MakeCachedBackground(target, W, H);
    if (m_background.IsValid())
    {
        ImageDrawingDC from(m_background);
        if (from)
            BitBlt(dc, 0, 0, W, H, from.Get(), 0, 0, SRCCOPY);
    }
    else if (dc != target)
        BitBlt(dc, 0, 0, W, H, target, 0, 0, SRCCOPY);
    if (handDrawn && !skin && m_roundRegion == nullptr)
        m_roundRegion = CreateRoundRectRgn(1, 1, W, H, 3, 3);

    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const bool disabled = (item->itemState & (ODS_DISABLED | ODS_GRAYED)) != 0;
    const bool focused = (item->itemState & ODS_FOCUS) != 0;
    const bool inside = CursorInside();
    const bool hot = !m_desc.noSubclass && !selected && inside && ForegroundRelated();

    int state = kFaceNormal;
    if (disabled)
        state = kFaceDisabled;
    else if (!m_desc.checkButton)
        state = selected ? 5 : hot ? 2 : (focused || m_default) ? 17 : 1;
    else if (m_toggleMode)
        state = hot ? 3 : m_checked ? 5 : 1;
    else if (m_pressed)
        state = inside != m_checked ? 5 : 1;
    else
        state = 1 + (hot ? 2 : 0) + (m_checked ? 4 : 0);
    m_lastFaceState = state;

    RECT face{0, 0, W, H};
    if (m_desc.look == 1 && !skin)
    {
        const bool pressed = (m_desc.checkButton && m_checked) || selected;
        UINT flags = DFCS_BUTTONPUSH;
        if (disabled)
            flags |= DFCS_INACTIVE;
        else if (pressed)
            flags |= DFCS_PUSHED;
        else if (hot)
            flags |= DFCS_HOT;
        DrawFrameControl(dc, &face, DFC_BUTTON, flags);
    }
    else if (m_desc.look != 3)
    {
        if (skin)
            DrawSkin(dc, W, H, state);
        else if (handDrawn)
            DrawHandDrawnFace(dc, W, H, state);
        else
        {
            int themeState = PBS_NORMAL;
            if (state & kFaceDisabled)
                themeState = PBS_DISABLED;
            else if (state & kFaceHot)
                themeState = PBS_HOT;
            else if (state & kFacePressed)
                themeState = PBS_PRESSED;
            else if (state & kFaceDefault)
                themeState = PBS_DEFAULTED;
            DrawThemeBackground(&m_theme, dc, BP_PUSHBUTTON, themeState, &face, nullptr);
        }
    }

    // Placement of picture and caption.
    HFONT font = m_desc.font ? m_desc.font : pvtk::GetGuiFont();
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const SIZE text = TextExtent(dc, m_desc.caption);
    const bool hasCaption = m_desc.caption[0] != 0;
    const bool hasPicture = m_picture.IsValid();
    const int P = hasPicture ? m_picture.Width() : 0, PH = hasPicture ? m_picture.Height() : 0;
    const int M = m_desc.marginX, G = m_desc.gapX;
    int picX = 0, picY = std::max(0, (H - PH) / 2);
    int capX = 0, capY = std::max(0, (H - static_cast<int>(text.cy)) / 2);
    if (!hasCaption)
        picX = (W - P) / 2;
    else if (!hasPicture)
        capX = (W - static_cast<int>(text.cx)) / 2;
    else if (m_desc.layout == 2)
    {
        picY = std::max(0, (H - PH - m_desc.gapY - static_cast<int>(text.cy)) / 2);
        capY = picY + PH + m_desc.gapY;
        picX = (W - P) / 2;
        capX = (W - static_cast<int>(text.cx)) / 2;
    }
    else
    {
        const bool pictureFirst = m_desc.layout == 0;
        const int T = static_cast<int>(text.cx);
        const int firstW = pictureFirst ? P : T, secondW = pictureFirst ? T : P;
        int first = M, second = M + firstW + G;
        switch (m_desc.alignment)
        {
        case 1:
            first = std::max(0, (W - P - G - T) / 2);
            second = first + firstW + G;
            break;
        case 2:
            second = W - M - 1 - secondW;
            first = second - G - firstW;
            break;
        case 3:
            if (pictureFirst)
            {
                picX = M;
                capX = M + P + std::max(0, (W - M - P - GetSystemMetrics(SM_CXEDGE) - T) / 2);
            }
            else
            {
                picX = W - M - 1 - P;
                capX = M + std::max(0, (picX - GetSystemMetrics(SM_CXEDGE) - T) / 2);
            }
            break;
        case 4:
            first = M;
            second = W - M - 1 - secondW;
            break;
        default:
            break;
        }
        if (m_desc.alignment != 3)
        {
            picX = pictureFirst ? first : second;
            capX = pictureFirst ? second : first;
        }
    }

    const bool wholeSkin = HasWholeSkin();
    if (!wholeSkin)
    {
        // Picture.
        if (handDrawn && m_roundRegion)
            SelectClipRgn(dc, m_roundRegion);
        if (hasPicture)
        {
            CImage* picture = &m_picture;
            if (disabled)
            {
                MakeDisabledPicture();
                if (m_disabledPicture.IsValid())
                    picture = &m_disabledPicture;
            }
            DrawPictureOn(dc, *picture, picX, picY, true);
        }
        // Caption.
        if (hasCaption)
        {
            SetBkMode(dc, TRANSPARENT);
            RECT r{capX, capY, W, H};
            if (disabled)
            {
                if (skin)
                {
                    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
                    DrawTextA(dc, m_desc.caption, -1, &r, 0);
                }
                else
                {
                    RECT shifted{capX + 1, capY + 1, W, H};
                    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
                    DrawTextA(dc, m_desc.caption, -1, &shifted, 0);
                    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
                    DrawTextA(dc, m_desc.caption, -1, &r, 0);
                }
            }
            else
            {
                COLORREF colour = m_desc.captionColour;
                if (m_desc.checkButton && m_checked)
                {
                    if (state & kFaceHot)
                        colour = m_desc.checkedHotColour;
                    else if (m_pressed && inside)
                        colour = m_desc.captionColour;
                    else
                        colour = m_desc.checkedColour;
                }
                SetTextColor(dc, colour);
                DrawTextA(dc, m_desc.caption, -1, &r, 0);
            }
        }
        if (handDrawn && m_roundRegion)
            SelectClipRgn(dc, nullptr);
    }

    if (!handDrawn && !themed && !skin && !m_desc.checkButton && focused)
    {
        RECT focus{0, 0, W, H};
        InflateRect(&focus, -2 * GetSystemMetrics(SM_CXEDGE), -2 * GetSystemMetrics(SM_CYEDGE));
        DrawFocusRect(dc, &focus);
    }
    if (oldFont)
        SelectObject(dc, oldFont);

    if (dc != target)
        BitBlt(target, 0, 0, W, H, dc, 0, 0, SRCCOPY);
    RestoreDC(target, saved);
    return 1;
}

void CSkinnedButton::FitToContent(bool fitWidth, bool fitHeight)
{
    if (!IsWindow(m_desc.window))
        return;
    int width = 0, height = 0;
    if (HasSkin())
    {
        height = SkinHeight() + 2 * m_desc.marginY;
        if (HasThreePartSkin())
            width = m_skinLeft[0]->Width() + m_skinRight[0]->Width() + 2 * m_desc.marginX;
        else
            width = 2 * m_desc.marginX;
    }
    else if (m_desc.look != 3)
    {
        height = 2 * (m_desc.marginY + GetSystemMetrics(SM_CYEDGE));
        width = 2 * (m_desc.marginX + GetSystemMetrics(SM_CXEDGE));
    }
    HFONT font = m_desc.font;
    if (font == nullptr)
        font = reinterpret_cast<HFONT>(SendMessageA(m_desc.window, WM_GETFONT, 0, 0));
    if (font == nullptr)
        font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    HDC dc = GetDC(m_desc.window);
    HGDIOBJ old = SelectObject(dc, font);
    const SIZE text = TextExtent(dc, m_desc.caption);
    SelectObject(dc, old);
    ReleaseDC(m_desc.window, dc);
    const int pw = m_picture.IsValid() ? m_picture.Width() : 0, ph = m_picture.IsValid() ? m_picture.Height() : 0;
    if (m_desc.layout == 2)
    {
        height += ph + static_cast<int>(text.cy) + (ph > 0 && text.cy > 0 ? m_desc.gapY : 0);
        width += std::max(static_cast<int>(text.cx), pw);
    }
    else
    {
        width += pw + static_cast<int>(text.cx) + (pw > 0 && text.cx > 0 ? m_desc.gapX : 0);
        height += std::max(static_cast<int>(text.cy), ph);
    }
    RECT r{};
    GetWindowRect(m_desc.window, &r);
    const int newWidth = fitWidth ? width : r.right - r.left;
    const int newHeight = fitHeight ? height : r.bottom - r.top;
    if (fitWidth || fitHeight)
        SetWindowPos(m_desc.window, nullptr, 0, 0, newWidth, newHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    DropCachedBackground();
    if (m_desc.tooltip[0])
        CreateTooltip();
}

LRESULT CSkinnedButton::ButtonSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& map = ButtonMap();
    for (std::uint32_t i = 0; i < map.GetCount();)
    {
        if (!IsWindow(map[i].window))
        {
            map.RemoveAt(i);
            continue;
        }
        if (map[i].window == window)
            return map[i].button->HandleMessage(window, message, wParam, lParam);
        ++i;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CSkinnedButton::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_MOVE:
    case WM_SIZE:
        DropCachedBackground();
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        if (m_hot)
        {
            POINT p{};
            GetCursorPos(&p);
            if (WindowFromPoint(p) != window)
            {
                InvalidateRect(window, nullptr, FALSE);
                m_hot = false;
                return 0;
            }
        }
        break;
    case WM_CANCELMODE:
        if (m_hot)
        {
            m_hot = false;
            InvalidateRect(window, nullptr, FALSE);
        }
        break;
    case WM_MOUSEMOVE:
    {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &p);
        RECT r{};
        GetWindowRect(window, &r);
        const bool inside = p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
        if (inside)
        {
            if (GetCapture() != window)
            {
                SetCapture(window);
                InvalidateRect(window, nullptr, FALSE);
                m_hot = true;
            }
        }
        else
        {
            InvalidateRect(window, nullptr, FALSE);
            if (!m_pressed)
            {
                ReleaseCapture();
                m_hot = false;
            }
        }
        break;
    }
    case WM_LBUTTONDOWN:
        if (m_desc.checkButton)
        {
            if (m_toggleMode)
            {
                m_checked = !m_checked;
                InvalidateRect(window, nullptr, FALSE);
            }
            else
            {
                SetCapture(window);
                m_pressed = true;
            }
        }
        break;
    case WM_LBUTTONUP:
        if (m_desc.checkButton && !m_toggleMode)
        {
            m_pressed = false;
            ReleaseCapture();
            m_hot = false;
            InvalidateRect(window, nullptr, FALSE);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(window, &p);
            RECT r{};
            GetWindowRect(window, &r);
            if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y < r.bottom)
            {
                m_checked = !m_checked;
                InvalidateRect(window, nullptr, FALSE);
            }
        }
        break;
    case WM_CAPTURECHANGED:
        if (m_hot && reinterpret_cast<HWND>(lParam) != window)
        {
            m_hot = false;
            InvalidateRect(window, nullptr, FALSE);
        }
        break;
    case WM_NOTIFY:
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->hwndFrom == m_tooltip && header->code == TTN_NEEDTEXTA)
        {
            auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
            HDC dc = GetDC(window);
            int widest = 0;
            const char* line = m_desc.tooltip;
            while (*line)
            {
                const char* end = line;
                while (*end && *end != '\r' && *end != '\n')
                    ++end;
                if (end > line)
                {
                    const DWORD extent = GetTabbedTextExtentA(dc, line, static_cast<int>(end - line), 0, nullptr);
                    widest = std::max(widest, static_cast<int>(LOWORD(extent)));
                }
                line = *end ? end + 1 : end;
            }
            ReleaseDC(window, dc);
            if (widest > 0)
                SendMessageA(m_tooltip, TTM_SETMAXTIPWIDTH, 0, widest);
            info->lpszText = m_desc.tooltip;
        }
        break;
    }
    default:
        break;
    }
    if (m_previousProc)
        return CallWindowProcA(m_previousProc, window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}
