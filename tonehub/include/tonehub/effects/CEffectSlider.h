// A small owner-drawn slider for effect dialogs: a slot filled from the
// minimum up to the thumb and a thumb (a bitmap or a grey block), horizontal
// or vertical, dragged with the mouse or stepped by a tenth of the range with a
// click beside the thumb. It tells its parent through WM_HSCROLL / WM_VSCROLL
// (SB_THUMBTRACK while the value changes, SB_ENDSCROLL when a drag ends), as a
// trackbar does.
//
// Effect modules copy the class member by member: the copy and the original
// then name the same window and brushes.
#pragma once

#include "platform/win32/winuser.h"

class CEffectSlider
{
public:
    CEffectSlider() = default;
    virtual ~CEffectSlider();

    // Makes the child window ("BUTTON" class, subclassed) at (x, y) of the
    // parent; thumb is drawn when set, second is kept only.
    HWND create(HINSTANCE instance, HWND parent, int x, int y, int width, int height, HBITMAP thumb,
                HBITMAP second);

    void setRange(int minimum, int maximum)
    {
        mMin = minimum;
        mMax = maximum;
    }
    void getRange(int& minimum, int& maximum) const
    {
        minimum = mMin;
        maximum = mMax;
    }
    int getPos() const { return mPos; }
    // Clamped to the range (the maximum wins when the range is inverted).
    void setPos(int pos, bool notify);
    void setThumbImage(HBITMAP image) { mThumbImage = image; }
    void setThumbSize(int width, int height)
    {
        mThumbWidth = width;
        mThumbHeight = height;
    }
    void setVertical(bool vertical) { mVertical = vertical; }
    bool isVertical() const { return mVertical; }
    bool isEnabled() const { return mEnabled; }
    void enable(bool on);
    HWND getHWND() const { return mWindow; }
    RECT rect() const { return mRect; }
    void redraw();

    void draw(HDC dc) { _draw(dc); }
    void onPaint();
    LRESULT onNCHitTest(int screenX, int screenY);
    void onLButtonDown(int x, int y);
    void onLButtonUp(int x, int y);
    virtual void onMouseMove(int x, int y);

protected:
    virtual void _draw(HDC dc);
    virtual void _drawSlot(HDC dc);
    virtual void _drawThumb(HDC dc);

    // The pixel along the slider of a value, and back.
    int _posToX(int pos) const;
    int _xToPos(int coordinate) const;

private:
    static LRESULT SliderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void PostTrack(WORD code);
    POINT ThumbCentre() const;

    HWND mWindow = nullptr;
    HBITMAP mThumbImage = nullptr;
    HBITMAP mSecondImage = nullptr;
    HBRUSH mFillBrush = nullptr;
    HBRUSH mEmptyBrush = nullptr;
    WNDPROC mPreviousProc = nullptr;
    int mMin = 0;
    int mMax = 100;
    int mPos = 0;
    RECT mRect{};
    bool mDragging = false;
    bool mEnabled = true;
    bool mVertical = false;
    int mThumbWidth = 0;
    int mThumbHeight = 0;
};
