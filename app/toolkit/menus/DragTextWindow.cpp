#include "DragTextWindow.h"

#include "imagetools/CImage.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* kClassName = "DragTextWindow";
}

DragTextWindow::~DragTextWindow()
{
    Destroy();
    SetText(nullptr);
    m_buffer.Free();
}

void DragTextWindow::SetText(const char* text)
{
    delete[] m_text;
    m_text = nullptr;
    if (text == nullptr || *text == 0)
        return;
    const size_t n = std::strlen(text);
    m_text = new char[n + 1];
    std::memcpy(m_text, text, n + 1);
    if (m_window)
    {
        int w = 0, h = 0;
        Measure(w, h);
        SetWindowPos(m_window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    }
}

void DragTextWindow::Measure(int& width, int& height) const
{
    SIZE text{0, 0};
    if (m_text && *m_text)
    {
        HDC screen = GetDC(nullptr);
        const int oldMode = SetMapMode(screen, MM_TEXT);
        HGDIOBJ old = m_font ? SelectObject(screen, m_font) : nullptr;
        GetTextExtentPoint32A(screen, m_text, static_cast<int>(std::strlen(m_text)), &text);
        if (old)
            SelectObject(screen, old);
        SetMapMode(screen, oldMode);
        ReleaseDC(nullptr, screen);
    }
    width = std::min(m_maximumWidth, static_cast<int>(text.cx) + 2 * m_marginX);
    height = static_cast<int>(text.cy) + 2 * m_marginY;
}

HWND DragTextWindow::Show(const char* text, int x, int y, HFONT font, bool visible, BYTE opacity, int maximumWidth)
{
    m_font = font;
    SetText(text);
    m_maximumWidth = maximumWidth;
    if (m_window)
        return m_window;

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &WindowProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClassName;
    RegisterClassExA(&wc); // a second registration fails harmlessly

    int w = 0, h = 0;
    Measure(w, h);
    m_window = CreateWindowExA(WS_EX_LAYERED, kClassName, "", WS_POPUP | (visible ? WS_VISIBLE : 0), x, y, w, h,
                               nullptr, nullptr, nullptr, nullptr);
    if (m_window == nullptr)
        return nullptr;
    SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
    SetLayeredWindowAttributes(m_window, 0, opacity, LWA_ALPHA);
    return m_window;
}

void DragTextWindow::Move(int dx, int dy)
{
    if (m_window == nullptr)
        return;
    POINT p{};
    GetCursorPos(&p);
    SetWindowPos(m_window, nullptr, p.x + dx, p.y + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
}

void DragTextWindow::Destroy()
{
    if (m_window && IsWindow(m_window))
    {
        SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
    m_window = nullptr;
    SetText(nullptr);
}

LRESULT CALLBACK DragTextWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<DragTextWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message)
    {
    case WM_SIZE:
        self->m_buffer.Create(window, LOWORD(lParam), HIWORD(lParam), true, 24);
        return 0;
    case WM_PAINT:
    {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        if (dc)
            self->Paint(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void DragTextWindow::Paint(HDC target)
{
    RECT client{};
    if (!GetClientRect(m_window, &client))
        return;
    const int w = client.right - client.left, h = client.bottom - client.top;
    CImage* picture = m_buffer.Picture();
    if (!picture || !picture->IsValid() || picture->Width() != w || picture->Height() != h)
        m_buffer.Create(m_window, w, h, true, 24);
    HDC dc = m_buffer.DC() ? m_buffer.DC() : target;

    PatBlt(dc, 0, 0, w, h, WHITENESS);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, w - 1, 0);
    LineTo(dc, w - 1, h - 1);
    LineTo(dc, 0, h - 1);
    LineTo(dc, 0, 0);
    SelectObject(dc, oldPen);

    if (m_text && *m_text)
    {
        RECT text{m_marginX, m_marginY, w - m_marginX, h - m_marginY};
        const int oldMode = SetMapMode(dc, MM_TEXT);
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
        DrawTextA(dc, m_text, -1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
        if (oldFont)
            SelectObject(dc, oldFont);
        SetMapMode(dc, oldMode);
    }
    if (dc != target)
        BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
}
