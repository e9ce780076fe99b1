// Helpers of the toolkit window tests: a host window, pixels of memory
// contexts and windows, a language file, and the pointer position.
#pragma once

#include "Win32TestSupport.h"

#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace tktest
{
// The test program's module (its resources).
HINSTANCE Module();

// A visible top-level window of a plain class, destroyed with the object.
class HostWindow
{
public:
    HostWindow(int width, int height, const char* title = "Host");
    ~HostWindow();
    HWND Get() const { return m_window; }

private:
    HWND m_window = nullptr;
};

// A 24-bit memory context of the window layer, read back as COLORREFs.
class MemoryCanvas
{
public:
    MemoryCanvas(int width, int height, COLORREF fill);
    ~MemoryCanvas();
    HDC DC() const { return m_dc; }
    COLORREF Pixel(int x, int y) const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Pixels that differ from the colour inside the rectangle (exclusive right and bottom).
    int CountNot(COLORREF colour, const RECT& area) const;

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    void* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
};

// COLORREF of a pixel of a JUCE image.
COLORREF PixelOf(const juce::Image& image, int x, int y);
// Saves the image as a PNG in the test output folder; returns the path.
std::string SavePng(const juce::Image& image, const char* name);

// Writes a language file with the given "key = text" lines and makes it current.
void UseLanguageFile(const std::vector<std::string>& lines);

// Moves the real pointer (the window layer's GetCursorPos follows it).
void SetPointer(int x, int y);
// The screen point at the centre of a window.
POINT CentreOf(HWND window);
}
