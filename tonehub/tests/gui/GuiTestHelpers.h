// Shared pieces of the engine's window tests: a shown top-level window that
// records what its children tell it, and screenshots under test-output/tonehub.
#pragma once

#include "Win32TestSupport.h"

#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"

#include <functional>
#include <string>

namespace guitest
{
// A shown top-level window of the recording class (messages go to w32test::Log()).
HWND MakeHostWindow(int width, int height);
// Saves what the window shows as <name>.png in the test output folder; the file's size.
long long SaveScreenshot(HWND window, const std::string& name);
// Runs action on the message loop once the caller's modal loop runs.
void Later(std::function<void()> action);
// The text of a window as UTF-8.
std::string TextOf(HWND window);
}
