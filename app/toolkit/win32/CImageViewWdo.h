// A window that shows one picture at full size in its own frame, with scroll
// bars when the picture is larger than the window. It deletes itself when its
// window is destroyed.
#pragma once

#include "CWindowBase.h"

#include "imagetools/CImage.h"

#include <cstdint>

class CImageViewWdo : public CWindowBase
{
public:
    CImageViewWdo();
    ~CImageViewWdo() override;

    // Opens the picture and shows it; false (and no window) when it cannot be
    // opened or shown. The caller deletes the view only after a false answer.
    bool OpenAndShow(HINSTANCE instance, HWND parent, const char* path, const char* titleFormat,
                     char thousandsSeparator);
    // Shows the picture already held; true when the window is up.
    bool Create(HINSTANCE instance, HWND parent, const char* titleFormat, char thousandsSeparator, const char* path,
                bool allowMaximizeBox, bool showBitDepth);

    int OnHScroll(int code, int position, HWND scrollBar) override;
    int OnVScroll(int code, int position, HWND scrollBar) override;
    int OnNcDestroy() override;
    int OnPaint(HDC dc, RECT* paintRect) override;
    int OnSize(int type, int width, int height) override;
    int OnSizing(int edge, RECT* rect) override;

    CImage& Picture() { return m_picture; }
    DWORD GetStyle() const { return m_style; }
    int HorizontalOffset() const { return m_horizontalOffset; }
    int VerticalOffset() const { return m_verticalOffset; }
    bool VerticalBarNeeded() const { return m_verticalBarNeeded; }
    bool HorizontalBarNeeded() const { return m_horizontalBarNeeded; }

private:
    int Scroll(int bar, int code, int position);
    // The framed picture's size, counted as right - left + 1.
    SIZE FrameSize() const;

    CImage m_picture;
    DWORD m_style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    DWORD m_exStyle = 0;
    bool m_verticalBarNeeded = false;
    bool m_horizontalBarNeeded = false;
    std::int32_t m_verticalOffset = 0;
    std::int32_t m_horizontalOffset = 0;
    bool m_verticalBarShown = false;
    bool m_horizontalBarShown = false;
};
