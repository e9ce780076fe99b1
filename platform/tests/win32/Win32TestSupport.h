// Helpers for the window-layer tests: a message recorder and simulated input
// through the JUCE peer, as a user's mouse would give it.
#pragma once

#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace w32test
{
struct Recorded
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages seen by the recording procedures, in order.
std::vector<Recorded>& Log();
std::vector<UINT> Messages(HWND window = nullptr);
bool Contains(const std::vector<UINT>& list, UINT message);
// Index of the first occurrence (-1 when absent).
int IndexOf(const std::vector<UINT>& list, UINT message);

// A window procedure that records and passes on to DefWindowProcA.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Registers (once) and returns the recording class name.
const char* RecordingClass();

// Mouse input at a point of a window's client area, through its top-level
// window's JUCE peer (press and release).
void Click(HWND window, int x, int y, bool right = false);
void MouseDown(HWND window, int x, int y, bool right = false);
void MouseUp(HWND window, int x, int y, bool right = false);
void MouseMove(HWND window, int x, int y);
// A key typed into the window that has the focus, through JUCE.
void TypeKey(HWND window, const juce::KeyPress& key);

// The folder for test output (screenshots), created on demand.
std::string OutputFolder();
}
