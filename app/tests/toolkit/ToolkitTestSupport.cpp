#include "ToolkitTestSupport.h"

#include "utilities/LanguageStrings.h"

#include <fstream>

namespace tktest
{
HINSTANCE Module()
{
    return GetModuleHandleA(nullptr);
}

HostWindow::HostWindow(int width, int height, const char* title)
{
    m_window = CreateWindowExA(0, w32test::RecordingClass(), title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, width,
                               height, nullptr, nullptr, nullptr, nullptr);
}

HostWindow::~HostWindow()
{
    if (IsWindow(m_window))
        DestroyWindow(m_window);
}

MemoryCanvas::MemoryCanvas(int width, int height, COLORREF fill) : m_width(width), m_height(height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    m_dc = CreateCompatibleDC(nullptr);
    m_previous = SelectObject(m_dc, m_bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, width, height};
    FillRect(m_dc, &all, brush);
    DeleteObject(brush);
}

MemoryCanvas::~MemoryCanvas()
{
    SelectObject(m_dc, m_previous);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
}

COLORREF MemoryCanvas::Pixel(int x, int y) const
{
    const int stride = (m_width * 3 + 3) & ~3;
    const auto* p = static_cast<const unsigned char*>(m_bits) + y * stride + x * 3;
    return RGB(p[2], p[1], p[0]);
}

int MemoryCanvas::CountNot(COLORREF colour, const RECT& area) const
{
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (Pixel(x, y) != colour)
                ++n;
    return n;
}

COLORREF PixelOf(const juce::Image& image, int x, int y)
{
    const juce::Colour c = image.getPixelAt(x, y);
    return RGB(c.getRed(), c.getGreen(), c.getBlue());
}

std::string SavePng(const juce::Image& image, const char* name)
{
    juce::File file = juce::File(w32test::OutputFolder()).getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, out);
    return file.getFullPathName().toStdString();
}

void UseLanguageFile(const std::vector<std::string>& lines)
{
    static juce::TemporaryFile temp(".ini");
    {
        std::ofstream out(temp.getFile().getFullPathName().toStdString());
        out << "[Strings]\n";
        for (const auto& line : lines)
            out << line << "\n";
    }
    static std::string path;
    path = temp.getFile().getFullPathName().toStdString();
    SetLanguageFile(path.c_str());
}

void SetPointer(int x, int y)
{
    // The pointer query goes to the same display connection after the move.
    juce::Desktop::setMousePosition({x, y});
}

POINT CentreOf(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
}
