// A small semi-transparent pop-up that shows one line of text beside the
// mouse pointer while an item is dragged. It takes no input and has no parent.
#pragma once

#include "../win32/TOffscreenDC.h"

#include "platform/win32/winuser.h"

#include <cstdint>

class DragTextWindow
{
public:
    DragTextWindow() = default;
    ~DragTextWindow();
    DragTextWindow(const DragTextWindow&) = delete;
    DragTextWindow& operator=(const DragTextWindow&) = delete;

    // Takes the font, text and maximum width; creates the window at (x, y)
    // unless it exists already (then it is not moved). Returns the window.
    HWND Show(const char* text, int x, int y, HFONT font, bool visible, BYTE opacity, int maximumWidth);
    // Puts the top-left corner at the pointer position + (dx, dy).
    void Move(int dx, int dy);
    // A null or empty text leaves no text and changes nothing else; otherwise
    // the window (when it exists) takes the size the text needs.
    void SetText(const char* text);
    void Measure(int& width, int& height) const;
    void Destroy();

    HWND GetWindow() const { return m_window; }
    const char* GetText() const { return m_text; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC target);

    char* m_text = nullptr;
    HWND m_window = nullptr;
    HFONT m_font = nullptr;
    TOffscreenDC m_buffer;
    std::int32_t m_marginX = 8;
    std::int32_t m_marginY = 4;
    std::int32_t m_maximumWidth = 300;
};
