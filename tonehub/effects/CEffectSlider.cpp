#include "tonehub/effects/CEffectSlider.h"

#include <algorithm>

namespace
{
// Pixels kept free at each end of the slot's usable run.
constexpr int kEndMargin = 10;
// Thickness of the click strips beside the thumb.
constexpr int kStripWidth = 7;

void SliderLine(HDC dc, COLORREF colour, int x1, int y1, int x2, int y2)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}
} // namespace

CEffectSlider::~CEffectSlider()
{
    if (mWindow != nullptr)
    {
        SetWindowLongPtrA(mWindow, GWLP_USERDATA, 0);
        DestroyWindow(mWindow);
    }
    if (mFillBrush != nullptr)
        DeleteObject(mFillBrush);
    if (mEmptyBrush != nullptr)
        DeleteObject(mEmptyBrush);
}

HWND CEffectSlider::create(HINSTANCE instance, HWND parent, int x, int y, int width, int height, HBITMAP thumb,
                           HBITMAP second)
{
    mRect = RECT{0, 0, width, height};
    mThumbImage = thumb;
    mSecondImage = second;
    mWindow = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, nullptr,
                              instance, nullptr);
    if (mWindow == nullptr)
        return nullptr;
    SetWindowLongPtrA(mWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    mPreviousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(mWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CEffectSlider::SliderProc)));
    mFillBrush = CreateSolidBrush(RGB(49, 222, 0));
    mEmptyBrush = CreateSolidBrush(RGB(64, 64, 64));
    return mWindow;
}

void CEffectSlider::setPos(int pos, bool notify)
{
    pos = std::max(pos, mMin);
    pos = std::min(pos, mMax);
    mPos = pos;
    if (notify)
        PostTrack(SB_THUMBTRACK);
    if (mWindow != nullptr)
        InvalidateRect(mWindow, nullptr, TRUE);
}

void CEffectSlider::enable(bool on)
{
    mEnabled = on;
    if (mWindow != nullptr)
        EnableWindow(mWindow, on ? TRUE : FALSE);
}

void CEffectSlider::redraw()
{
    if (mWindow != nullptr)
        InvalidateRect(mWindow, nullptr, FALSE);
}

void CEffectSlider::PostTrack(WORD code)
{
    if (mWindow == nullptr)
        return;
    const WPARAM wParam = (static_cast<WPARAM>(static_cast<DWORD>(mPos) << 16) & 0xFFFF0000u) | code;
    PostMessageA(GetParent(mWindow), mVertical ? WM_VSCROLL : WM_HSCROLL, wParam,
                 reinterpret_cast<LPARAM>(mWindow));
}

// --- Values and pixels ---------------------------------------------------------------------------

int CEffectSlider::_posToX(int pos) const
{
    const float range = static_cast<float>(mMax - mMin);
    const float f = range != 0.0f ? static_cast<float>(pos - mMin) / range : 0.0f;
    if (!mVertical)
    {
        const int start = mRect.left + mThumbWidth / 2;
        const int end = mRect.right - mThumbWidth / 2;
        return start + kEndMargin + static_cast<int>(static_cast<float>(end - start - 2 * kEndMargin) * f);
    }
    const int start = mRect.bottom - mThumbHeight / 2;
    const int end = mRect.top + mThumbHeight / 2;
    return start - kEndMargin - static_cast<int>(static_cast<float>(start - end - 2 * kEndMargin) * f);
}

int CEffectSlider::_xToPos(int coordinate) const
{
    float fraction = 0.0f;
    if (!mVertical)
    {
        const int start = mRect.left + mThumbWidth / 2;
        const int end = mRect.right - mThumbWidth / 2;
        coordinate = std::clamp(coordinate, std::min(start, end), std::max(start, end));
        const int run = end - start - 2 * kEndMargin;
        if (run != 0)
            fraction = static_cast<float>(coordinate - start - kEndMargin) / static_cast<float>(run);
    }
    else
    {
        const int start = mRect.bottom - mThumbHeight / 2;
        const int end = mRect.top + mThumbHeight / 2;
        coordinate = std::clamp(coordinate, std::min(start, end), std::max(start, end));
        const int run = start - end - 2 * kEndMargin;
        if (run != 0)
            fraction = static_cast<float>(start - coordinate - kEndMargin) / static_cast<float>(run);
    }
    return mMin + static_cast<int>(static_cast<float>(mMax - mMin) * fraction);
}

POINT CEffectSlider::ThumbCentre() const
{
    const int pixel = _posToX(mPos);
    if (!mVertical)
        return POINT{pixel, (mRect.top + mRect.bottom) / 2};
    return POINT{(mRect.left + mRect.right) / 2, pixel};
}

// --- Drawing -------------------------------------------------------------------------------------

void CEffectSlider::_draw(HDC dc)
{
    SetBkMode(dc, TRANSPARENT);
    _drawSlot(dc);
    _drawThumb(dc);
}

void CEffectSlider::_drawSlot(HDC dc)
{
    const int pixel = _posToX(mPos);
    if (!mVertical)
    {
        const int top = mRect.top + (mRect.bottom - mRect.top - mThumbHeight) / 2 + 1;
        const int bottom = top + mThumbHeight - 1;
        int left = mRect.left + mThumbWidth / 2 - 3;
        int right = pixel - mThumbWidth / 2 + 1;
        if (left < right)
        {
            const RECT r{left, top, right, bottom};
            FillRect(dc, &r, mFillBrush);
            SliderLine(dc, RGB(15, 113, 15), left - 1, top + 1, left - 1, bottom);
            SliderLine(dc, RGB(15, 113, 15), left, top, right, top);
            SliderLine(dc, RGB(156, 255, 125), left, bottom, right, bottom);
        }
        left = pixel + mThumbWidth / 2;
        right = mRect.right - mThumbWidth / 2 + 4;
        if (left < right)
        {
            const RECT r{left, top, right, bottom};
            FillRect(dc, &r, mEmptyBrush);
            SliderLine(dc, RGB(32, 32, 32), left, top, right, top);
            SliderLine(dc, RGB(32, 32, 32), right, top, right, bottom);
            SliderLine(dc, RGB(96, 96, 96), left, bottom, right + 1, bottom);
        }
        return;
    }
    const int left = mRect.left + (mRect.right - mRect.left - mThumbWidth) / 2;
    const int right = left + mThumbWidth - 1;
    int top = pixel + mThumbHeight / 2;
    int bottom = mRect.bottom - mThumbHeight / 2 + 4;
    if (top < bottom)
    {
        const RECT r{left, top, right, bottom};
        FillRect(dc, &r, mFillBrush);
        SliderLine(dc, RGB(15, 113, 15), left + 1, bottom, right, bottom);
        SliderLine(dc, RGB(15, 113, 15), left, top, left, bottom);
        SliderLine(dc, RGB(156, 255, 125), right, top, right, bottom);
    }
    top = mRect.top + mThumbHeight / 2 - 3;
    bottom = pixel - mThumbHeight / 2 + 1;
    if (top < bottom)
    {
        const RECT r{left, top, right, bottom};
        FillRect(dc, &r, mEmptyBrush);
        SliderLine(dc, RGB(32, 32, 32), left, top, left, bottom);
        SliderLine(dc, RGB(32, 32, 32), left, top - 1, right, top - 1);
        SliderLine(dc, RGB(96, 96, 96), right, top, right, bottom);
    }
}

void CEffectSlider::_drawThumb(HDC dc)
{
    const POINT centre = ThumbCentre();
    const int x = centre.x - mThumbWidth / 2;
    const int y = centre.y - mThumbHeight / 2;
    if (mThumbImage != nullptr)
    {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, mThumbImage);
        BitBlt(dc, x, y, mThumbWidth, mThumbHeight, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        return;
    }
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    const RECT r{x, y, x + mThumbWidth, y + mThumbHeight};
    FillRect(dc, &r, grey);
    DeleteObject(grey);
}

// --- Messages ------------------------------------------------------------------------------------

void CEffectSlider::onPaint()
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(mWindow, &paint);
    if (dc != nullptr)
        draw(dc);
    EndPaint(mWindow, &paint);
}

LRESULT CEffectSlider::onNCHitTest(int screenX, int screenY)
{
    POINT p{screenX, screenY};
    ScreenToClient(mWindow, &p);
    return PtInRect(&mRect, p) ? 1 : 0;
}

void CEffectSlider::onLButtonDown(int x, int y)
{
    SetFocus(mWindow);
    if (!mEnabled)
        return;
    const POINT centre = ThumbCentre();
    const RECT thumb{centre.x - mThumbWidth / 2, centre.y - mThumbHeight / 2,
                     centre.x - mThumbWidth / 2 + mThumbWidth, centre.y - mThumbHeight / 2 + mThumbHeight};
    if (PtInRect(&thumb, POINT{x, y}))
    {
        SetCapture(mWindow);
        mDragging = true;
        return;
    }
    const int step = static_cast<int>(static_cast<double>(mMax - mMin) * 0.1);
    int direction = 0;
    if (!mVertical)
    {
        const int start = mRect.left + mThumbWidth / 2;
        const int end = mRect.right - mThumbWidth / 2;
        const bool inStrip = y >= centre.y - kStripWidth / 2 && y <= centre.y + kStripWidth / 2;
        if (inStrip && x >= std::min(start, centre.x) && x < centre.x)
            direction = -1;
        else if (inStrip && x > centre.x && x <= std::max(end, centre.x))
            direction = 1;
    }
    else
    {
        const int start = mRect.bottom - mThumbHeight / 2; // the minimum's end
        const int end = mRect.top + mThumbHeight / 2;
        const bool inStrip = x >= centre.x - kStripWidth / 2 && x <= centre.x + kStripWidth / 2;
        if (inStrip && y > centre.y && y <= std::max(start, centre.y))
            direction = -1;
        else if (inStrip && y < centre.y && y >= std::min(end, centre.y))
            direction = 1;
    }
    if (direction == 0)
        return;
    mPos = std::min(std::max(mPos + direction * step, mMin), mMax);
    PostTrack(SB_THUMBTRACK);
    InvalidateRect(mWindow, nullptr, TRUE);
}

void CEffectSlider::onMouseMove(int x, int y)
{
    if (!mEnabled)
        return;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    if (!mDragging)
        return;
    mPos = std::min(std::max(_xToPos(mVertical ? y : x), mMin), mMax);
    InvalidateRect(mWindow, nullptr, TRUE);
    PostTrack(SB_THUMBTRACK);
}

void CEffectSlider::onLButtonUp(int, int)
{
    if (!mEnabled)
        return;
    if (mDragging)
    {
        PostTrack(SB_THUMBTRACK);
        PostTrack(SB_ENDSCROLL);
    }
    mDragging = false;
    ReleaseCapture();
}

LRESULT CEffectSlider::SliderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* slider = reinterpret_cast<CEffectSlider*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (slider == nullptr)
        return 0;
    switch (message)
    {
    case WM_PAINT:
        slider->onPaint();
        return 0;
    case WM_NCHITTEST:
        return slider->onNCHitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_MOUSEMOVE:
        slider->onMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        slider->onLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        slider->onLButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    default:
        return 0;
    }
}
