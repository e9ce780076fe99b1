#include "BridgeEditorWindow.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>

namespace bridge
{
namespace
{
// Recursive: a plug-in asks for a new size from inside its editor-open call.
std::recursive_mutex gLock;
::Display* gDisplay = nullptr;
::Window gWindow = 0;

// A window id from the engine that is no (longer a) window must not end the bridge.
int IgnoreXErrors(::Display*, XErrorEvent*) { return 0; }

::Display* EditorDisplay()
{
    if (gDisplay == nullptr)
    {
        XSetErrorHandler(&IgnoreXErrors);
        gDisplay = XOpenDisplay(nullptr);
    }
    return gDisplay;
}

bool EditorSize(vst2::AEffect* effect, int& w, int& h)
{
    vst2::ERect* rect = nullptr;
    effect->dispatcher(effect, vst2::effEditGetRect, 0, 0, &rect, 0.0f);
    if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top)
        return false;
    w = rect->right - rect->left;
    h = rect->bottom - rect->top;
    return true;
}
} // namespace

std::intptr_t OpenEditorWindow(vst2::AEffect* effect, std::int32_t index, std::intptr_t value, float opt,
                               std::uint32_t engineWindow)
{
    std::lock_guard<std::recursive_mutex> g(gLock);
    ::Display* d = EditorDisplay();
    XWindowAttributes parent{};
    if (effect == nullptr || d == nullptr || engineWindow == 0 ||
        XGetWindowAttributes(d, static_cast<::Window>(engineWindow), &parent) == 0)
        return 0;
    int w = 200, h = 200;
    EditorSize(effect, w, h);
    if (gWindow != 0)
        XDestroyWindow(d, gWindow);
    gWindow = XCreateSimpleWindow(d, static_cast<::Window>(engineWindow), 0, 0, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), 0, 0, 0);
    XSync(d, False);
    const std::intptr_t result =
        effect->dispatcher(effect, vst2::effEditOpen, index, value, reinterpret_cast<void*>(gWindow), opt);
    int w2 = w, h2 = h;
    if (EditorSize(effect, w2, h2) && (w2 != w || h2 != h))
        XResizeWindow(d, gWindow, static_cast<unsigned>(w2), static_cast<unsigned>(h2));
    XMapWindow(d, gWindow);
    XFlush(d);
    return result;
}

void CloseEditorWindow()
{
    std::lock_guard<std::recursive_mutex> g(gLock);
    if (gDisplay && gWindow)
    {
        XDestroyWindow(gDisplay, gWindow);
        XFlush(gDisplay);
    }
    gWindow = 0;
}

void ResizeEditorWindow(int width, int height)
{
    std::lock_guard<std::recursive_mutex> g(gLock);
    if (gDisplay && gWindow && width > 0 && height > 0)
    {
        XResizeWindow(gDisplay, gWindow, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFlush(gDisplay);
    }
}
} // namespace bridge
