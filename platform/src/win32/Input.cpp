// Focus, capture, activation, cursors, key state and the routing of JUCE
// mouse and key events into window messages. Input messages go through the
// message queue like the platform's; the window under the mouse is found by
// the platform's rules (hit testing, HTTRANSPARENT, disabled windows).
#include "WindowComponent.h"

#include "platform/lasterror.h"
#include "platform/winsync.h"

#include <algorithm>
#include <map>

namespace pv::win32
{
bool IsNonClientTracking();

namespace
{
HWND gFocus = nullptr;
HWND gCapture = nullptr;
HWND gActive = nullptr;
HWND gHover = nullptr;
HCURSOR gCursor = nullptr;
bool gSettingFocus = false;
std::map<int, std::pair<int, HWND>> gKeysDown; // vk -> (JUCE key code, target)
juce::ModifierKeys gLastMods;

// Mouse events outside every window reach the captured window.
struct CaptureListener : juce::MouseListener
{
    void mouseMove(const juce::MouseEvent& e) override { Forward(e, 0); }
    void mouseDrag(const juce::MouseEvent& e) override { Forward(e, 0); }
    void mouseUp(const juce::MouseEvent& e) override { Forward(e, 2); }
    void mouseDown(const juce::MouseEvent& e) override { Forward(e, 1); }
    void Forward(const juce::MouseEvent& e, UINT kind)
    {
        if (dynamic_cast<WindowComponent*>(e.eventComponent) != nullptr)
            return; // handled by the component itself
        auto w = FindWindowObject(gCapture);
        if (!w || !w->component)
            return;
        RouteMouse(*w->component, e, kind);
    }
};
CaptureListener& Listener()
{
    static CaptureListener listener;
    return listener;
}
bool gListening = false;

void Listen(bool on)
{
    if (on == gListening || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    gListening = on;
    if (on)
        juce::Desktop::getInstance().addGlobalMouseListener(&Listener());
    else
        juce::Desktop::getInstance().removeGlobalMouseListener(&Listener());
}

HWND DeepestAt(HWND parent, POINT screen)
{
    auto p = FindWindowObject(parent);
    if (!p)
        return nullptr;
    for (HWND c : p->children)
    {
        auto cw = FindWindowObject(c);
        if (!cw || !(cw->style & WS_VISIBLE))
            continue;
        const POINT o = WindowScreenOrigin(*cw);
        if (screen.x < o.x || screen.y < o.y || screen.x >= o.x + cw->Width() || screen.y >= o.y + cw->Height())
            continue;
        if (cw->style & WS_DISABLED)
            return parent;
        if (Send(c, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT)
            continue;
        HWND deeper = DeepestAt(c, screen);
        return deeper ? deeper : c;
    }
    return nullptr;
}

WPARAM KeyFlags(const juce::ModifierKeys& m)
{
    WPARAM f = 0;
    if (m.isLeftButtonDown())
        f |= MK_LBUTTON;
    if (m.isRightButtonDown())
        f |= MK_RBUTTON;
    if (m.isMiddleButtonDown())
        f |= MK_MBUTTON;
    if (m.isShiftDown())
        f |= MK_SHIFT;
    if (m.isCtrlDown())
        f |= MK_CONTROL;
    return f;
}

void PostMouse(HWND target, UINT message, WPARAM wParam, POINT screen, bool client)
{
    auto w = FindWindowObject(target);
    if (!w)
        return;
    POINT p = screen;
    if (client)
    {
        const POINT o = ClientScreenOrigin(*w);
        p.x -= o.x;
        p.y -= o.y;
    }
    MSG msg{target, message, wParam, MAKELPARAM(p.x, p.y), GetTickCount(), screen, 0};
    PostInput(msg);
}

void Leave(HWND window)
{
    auto w = FindWindowObject(window);
    if (!w)
        return;
    if (w->trackFlags & TME_LEAVE)
    {
        w->trackFlags &= ~TME_LEAVE;
        PostInput(MSG{window, WM_MOUSELEAVE, 0, 0, GetTickCount(), {}, 0});
    }
}

void SetHover(HWND window)
{
    if (window == gHover)
        return;
    const HWND old = gHover;
    gHover = window;
    if (old)
        Leave(old);
}

int CharToVk(juce::juce_wchar c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<int>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return static_cast<int>(c);
    switch (c)
    {
    case ' ': return VK_SPACE;
    case ';': case ':': return VK_OEM_1;
    case '=': case '+': return VK_OEM_PLUS;
    case ',': case '<': return VK_OEM_COMMA;
    case '-': case '_': return VK_OEM_MINUS;
    case '.': case '>': return VK_OEM_PERIOD;
    case '/': case '?': return VK_OEM_2;
    case '`': case '~': return VK_OEM_3;
    case '[': case '{': return VK_OEM_4;
    case '\\': case '|': return VK_OEM_5;
    case ']': case '}': return VK_OEM_6;
    case '\'': case '"': return VK_OEM_7;
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '^': return '6';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    case ')': return '0';
    default: return 0;
    }
}

DWORD CharOfKey(const juce::KeyPress& key, int vk)
{
    switch (vk)
    {
    case VK_RETURN: return 13;
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    default: break;
    }
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown() && !mods.isAltDown() && vk >= 'A' && vk <= 'Z')
        return static_cast<DWORD>(vk - 'A' + 1);
    const juce::juce_wchar c = key.getTextCharacter();
    if (c >= 0x20 && c != 0x7F && !mods.isCtrlDown())
        return static_cast<DWORD>(c);
    return 0;
}
}

int VirtualKeyOf(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    using K = juce::KeyPress;
    if (code == K::returnKey) return VK_RETURN;
    if (code == K::escapeKey) return VK_ESCAPE;
    if (code == K::tabKey) return VK_TAB;
    if (code == K::backspaceKey) return VK_BACK;
    if (code == K::deleteKey) return VK_DELETE;
    if (code == K::insertKey) return VK_INSERT;
    if (code == K::spaceKey) return VK_SPACE;
    if (code == K::leftKey) return VK_LEFT;
    if (code == K::rightKey) return VK_RIGHT;
    if (code == K::upKey) return VK_UP;
    if (code == K::downKey) return VK_DOWN;
    if (code == K::homeKey) return VK_HOME;
    if (code == K::endKey) return VK_END;
    if (code == K::pageUpKey) return VK_PRIOR;
    if (code == K::pageDownKey) return VK_NEXT;
    for (int i = 0; i < 24; ++i)
        if (code == K::F1Key + i)
            return VK_F1 + i;
    if (code >= K::numberPad0 && code <= K::numberPad9)
        return VK_NUMPAD0 + (code - K::numberPad0);
    return CharToVk(static_cast<juce::juce_wchar>(code));
}

juce::KeyPress KeyPressOf(int vk)
{
    using K = juce::KeyPress;
    const auto mods = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
    int code = 0;
    switch (vk)
    {
    case VK_RETURN: code = K::returnKey; break;
    case VK_ESCAPE: code = K::escapeKey; break;
    case VK_TAB: code = K::tabKey; break;
    case VK_BACK: code = K::backspaceKey; break;
    case VK_DELETE: code = K::deleteKey; break;
    case VK_INSERT: code = K::insertKey; break;
    case VK_SPACE: code = K::spaceKey; break;
    case VK_LEFT: code = K::leftKey; break;
    case VK_RIGHT: code = K::rightKey; break;
    case VK_UP: code = K::upKey; break;
    case VK_DOWN: code = K::downKey; break;
    case VK_HOME: code = K::homeKey; break;
    case VK_END: code = K::endKey; break;
    case VK_PRIOR: code = K::pageUpKey; break;
    case VK_NEXT: code = K::pageDownKey; break;
    default:
        if (vk >= VK_F1 && vk < VK_F1 + 24)
            code = K::F1Key + (vk - VK_F1);
        else if ((vk >= 'A' && vk <= 'Z'))
            code = mods.isShiftDown() ? vk : vk - 'A' + 'a';
        else if (vk >= '0' && vk <= '9')
            code = vk;
        break;
    }
    return K(code, mods, 0);
}

void RouteMouse(WindowComponent& from, const juce::MouseEvent& e, UINT kind)
{
    if (IsNonClientTracking())
        return;
    // A button goes to the window that has the mouse once the input before it
    // has been handled (a move may have released the capture), as when mouse
    // messages are given their window only when they are taken from the queue.
    if ((kind == 1 || kind == 2) && HasQueuedMouseInput())
        DispatchQueuedMessages();
    const auto sp = e.getScreenPosition();
    const POINT screen{sp.x, sp.y};
    const bool captured = gCapture && IsWindow(gCapture);
    HWND target = nullptr;
    LRESULT hit = HTCLIENT;
    if (captured)
        target = gCapture;
    else
    {
        const HWND root = RootOf(from.Handle());
        target = DeepestAt(root, screen);
        if (!target)
            target = root;
        auto tw = FindWindowObject(target);
        if (!tw)
            return;
        hit = Send(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        if (!IsWindow(target))
            return;
    }
    auto tw = FindWindowObject(target);
    if (!tw)
        return;
    if (!captured)
    {
        auto root = FindWindowObject(RootOf(target));
        if (root && (root->style & WS_DISABLED))
            return; // a disabled top-level window takes no mouse input
    }
    const bool client = captured || hit == HTCLIENT;
    const auto mods = e.mods;
    if (kind == 4) // exit
    {
        if (!captured && WindowFromPoint(screen) == nullptr)
            SetHover(nullptr);
        return;
    }
    if (kind == 3) // enter
        return;
    if (kind == 0)
    {
        if (!captured)
            Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<int>(hit), WM_MOUSEMOVE));
        SetHover(target);
        PostMouse(target, client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE, client ? KeyFlags(mods) : static_cast<WPARAM>(hit),
                  screen, client);
        return;
    }
    const bool left = mods.isLeftButtonDown();
    const bool right = mods.isRightButtonDown();
    UINT message = 0;
    if (kind == 1)
    {
        const bool dbl = e.getNumberOfClicks() >= 2
                         && (!client || (tw->cls && (tw->cls->style & CS_DBLCLKS)));
        if (client)
            message = left ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN)
                      : right ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN)
                              : (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN);
        else
            message = left ? (dbl ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN) : WM_NCRBUTTONDOWN;
        const HWND root = RootOf(target);
        auto rw = FindWindowObject(root);
        if (rw && root != gActive && !(rw->exStyle & WS_EX_NOACTIVATE) && !captured)
        {
            const LRESULT ma = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                    MAKELPARAM(static_cast<int>(hit), message));
            if (ma == MA_ACTIVATE || ma == 2)
                SetActiveWindow(root);
            if (ma == 2 || ma == 4)
                return; // ...ANDEAT
        }
        if (!IsWindow(target))
            return;
        if (!captured)
            Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<int>(hit), message));
        WPARAM flags = client ? KeyFlags(mods) : static_cast<WPARAM>(hit);
        PostMouse(target, message, flags, screen, client);
        return;
    }
    if (kind == 2)
    {
        if (client)
            message = left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : WM_MBUTTONUP;
        else
            message = left ? WM_NCLBUTTONUP : WM_NCRBUTTONUP;
        WPARAM flags = KeyFlags(mods);
        flags &= ~(left ? MK_LBUTTON : right ? MK_RBUTTON : MK_MBUTTON);
        PostMouse(target, message, client ? flags : static_cast<WPARAM>(hit), screen, client);
    }
}

void RouteWheel(WindowComponent& from, const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto sp = e.getScreenPosition();
    const POINT screen{sp.x, sp.y};
    HWND target = gFocus && IsWindow(gFocus) && RootOf(gFocus) == RootOf(from.Handle()) ? gFocus : nullptr;
    if (HWND under = DeepestAt(RootOf(from.Handle()), screen))
        target = under;
    if (!target)
        target = from.Handle();
    auto toDelta = [](float d) {
        if (d == 0.0f)
            return 0;
        const int steps = static_cast<int>(std::lround(d * 256.0f / 50.0f));
        return (steps == 0 ? (d > 0 ? 1 : -1) : steps) * WHEEL_DELTA;
    };
    const int dy = toDelta(wheel.deltaY);
    const int dx = toDelta(wheel.deltaX);
    if (dy != 0)
        PostInput(MSG{target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(KeyFlags(e.mods)), dy),
                      MAKELPARAM(screen.x, screen.y), GetTickCount(), screen, 0});
    if (dx != 0)
        PostInput(MSG{target, WM_MOUSEHWHEEL, MAKEWPARAM(static_cast<int>(KeyFlags(e.mods)), dx),
                      MAKELPARAM(screen.x, screen.y), GetTickCount(), screen, 0});
}

bool RouteKey(HWND from, const juce::KeyPress& key)
{
    HWND target = from;
    if (gFocus && IsWindow(gFocus) && RootOf(gFocus) == RootOf(target))
        target = gFocus;
    const int vk = VirtualKeyOf(key);
    if (vk == 0)
        return false;
    const bool alt = key.getModifiers().isAltDown();
    const bool repeat = gKeysDown.count(vk) > 0;
    gKeysDown[vk] = {key.getKeyCode(), target};
    const LPARAM lParam = 1 | (alt ? (1 << 29) : 0) | (repeat ? (1 << 30) : 0);
    PostInput(MSG{target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk), lParam, GetTickCount(), {},
                  CharOfKey(key, vk)});
    return true;
}

void RouteKeyState()
{
    for (auto it = gKeysDown.begin(); it != gKeysDown.end();)
    {
        if (!juce::KeyPress::isKeyCurrentlyDown(it->second.first))
        {
            const HWND target = it->second.second;
            if (IsWindow(target))
                PostInput(MSG{target, WM_KEYUP, static_cast<WPARAM>(it->first),
                              static_cast<LPARAM>(1 | (1u << 30) | (1u << 31)), GetTickCount(), {}, 0});
            it = gKeysDown.erase(it);
        }
        else
            ++it;
    }
}

void RouteModifiers(HWND from, const juce::ModifierKeys& mods)
{
    HWND target = from;
    if (gFocus && IsWindow(gFocus) && RootOf(gFocus) == RootOf(target))
        target = gFocus;
    auto edge = [&](bool was, bool now, int vk, bool sys) {
        if (was == now)
            return;
        const UINT m = now ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        PostInput(MSG{target, m, static_cast<WPARAM>(vk), static_cast<LPARAM>(now ? 1 : (1 | (1u << 30) | (1u << 31))),
                      GetTickCount(), {}, 0});
    };
    edge(gLastMods.isShiftDown(), mods.isShiftDown(), VK_SHIFT, false);
    edge(gLastMods.isCtrlDown(), mods.isCtrlDown(), VK_CONTROL, false);
    edge(gLastMods.isAltDown(), mods.isAltDown(), VK_MENU, true);
    gLastMods = mods;
}

void FocusChangedFromJuce(HWND window, bool gained)
{
    if (gSettingFocus || !gained || gFocus == window)
        return;
    SetFocus(window);
}

void WindowDestroyedInput(HWND window)
{
    if (gCapture == window)
    {
        gCapture = nullptr;
        Listen(false);
        Send(window, WM_CAPTURECHANGED, 0, 0);
    }
    if (gFocus == window || (gFocus && IsChild(window, gFocus)))
    {
        const HWND old = gFocus;
        gFocus = nullptr;
        if (IsWindow(old))
            Send(old, WM_KILLFOCUS, 0, 0);
    }
    if (gActive == window)
    {
        auto w = FindWindowObject(window);
        gActive = nullptr;
        Send(window, WM_NCACTIVATE, FALSE, 0);
        Send(window, WM_ACTIVATE, WA_INACTIVE, 0);
        if (w && w->owner && IsWindow(w->owner))
            SetActiveWindow(w->owner);
    }
    if (gHover == window)
        gHover = nullptr;
    for (auto it = gKeysDown.begin(); it != gKeysDown.end();)
        it = it->second.second == window ? gKeysDown.erase(it) : std::next(it);
}

void ApplyCursorToComponent(HWND window)
{
    auto w = FindWindowObject(window);
    if (!w || !w->component)
        return;
    juce::MouseCursor cursor = juce::MouseCursor::NoCursor;
    if (auto c = FindCursor(gCursor))
        cursor = c->cursor;
    w->component->SetCursor(cursor);
}
}

using namespace pv::win32;

HWND SetFocus(HWND window)
{
    HWND old = nullptr;
    RunOnMessageThread([&] {
        old = gFocus && IsWindow(gFocus) ? gFocus : nullptr;
        if (window == nullptr)
        {
            gFocus = nullptr;
            if (old)
                Send(old, WM_KILLFOCUS, 0, 0);
            return;
        }
        auto w = FindWindowObject(window);
        if (!w)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            old = nullptr;
            return;
        }
        if (window == old)
            return;
        const HWND root = RootOf(window);
        if (root != gActive)
            SetActiveWindow(root);
        if (!IsWindow(window))
            return;
        old = gFocus && IsWindow(gFocus) ? gFocus : nullptr;
        if (window == old)
            return;
        gFocus = window;
        if (old)
            Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
        if (gFocus != window || !IsWindow(window))
            return;
        if (w->component && w->component->isShowing())
        {
            gSettingFocus = true;
            w->component->grabKeyboardFocus();
            gSettingFocus = false;
        }
        Send(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    });
    return old;
}

HWND GetFocus()
{
    return gFocus && IsWindow(gFocus) ? gFocus : nullptr;
}

HWND SetCapture(HWND window)
{
    HWND old = gCapture && IsWindow(gCapture) ? gCapture : nullptr;
    if (!IsWindow(window))
        return old;
    gCapture = window;
    Listen(true);
    if (old && old != window)
        Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

HWND GetCapture()
{
    return gCapture && IsWindow(gCapture) ? gCapture : nullptr;
}

BOOL ReleaseCapture()
{
    const HWND old = gCapture;
    gCapture = nullptr;
    Listen(false);
    if (old && IsWindow(old))
        Send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetActiveWindow()
{
    return gActive && IsWindow(gActive) ? gActive : nullptr;
}

HWND SetActiveWindow(HWND window)
{
    HWND old = GetActiveWindow();
    RunOnMessageThread([&] {
        const HWND root = window ? RootOf(window) : nullptr;
        if (root == old)
            return;
        if (root)
        {
            auto w = FindWindowObject(root);
            if (!w || w->parent == HWND_MESSAGE)
                return;
        }
        gActive = root;
        if (old)
        {
            Send(old, WM_NCACTIVATE, FALSE, 0);
            Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(root));
            if (gFocus && (gFocus == old || IsChild(old, gFocus)) && root)
            {
                const HWND f = gFocus;
                gFocus = nullptr;
                Send(f, WM_KILLFOCUS, reinterpret_cast<WPARAM>(root), 0);
            }
        }
        if (root && gActive == root)
        {
            if (auto w = FindWindowObject(root); w && w->component)
                w->component->toFront(false);
            Send(root, WM_NCACTIVATE, TRUE, 0);
            Send(root, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(root)), reinterpret_cast<LPARAM>(old));
        }
    });
    return old;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

BOOL SetForegroundWindow(HWND window)
{
    if (!IsWindow(window))
        return FALSE;
    SetActiveWindow(window);
    return TRUE;
}

BOOL GetCursorPos(LPPOINT out)
{
    if (!out)
        return FALSE;
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        *out = {0, 0};
        return TRUE;
    }
    const auto p = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    *out = {p.x, p.y};
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR old = gCursor;
    gCursor = cursor;
    if (gHover)
        ApplyCursorToComponent(gHover);
    return old;
}

HCURSOR GetCursor()
{
    return gCursor;
}

SHORT GetKeyState(int virtualKey)
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    bool down = false;
    switch (virtualKey)
    {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        down = mods.isShiftDown();
        break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        down = mods.isCtrlDown();
        break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        down = mods.isAltDown();
        break;
    case VK_LBUTTON:
        down = mods.isLeftButtonDown();
        break;
    case VK_RBUTTON:
        down = mods.isRightButtonDown();
        break;
    case VK_MBUTTON:
        down = mods.isMiddleButtonDown();
        break;
    default:
    {
        auto it = gKeysDown.find(virtualKey);
        down = it != gKeysDown.end();
        break;
    }
    }
    return down ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtualKey)
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && (virtualKey == VK_SHIFT || virtualKey == VK_CONTROL || virtualKey == VK_MENU || virtualKey == VK_LBUTTON
            || virtualKey == VK_RBUTTON || virtualKey == VK_MBUTTON))
    {
        const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
        bool down = virtualKey == VK_SHIFT     ? mods.isShiftDown()
                    : virtualKey == VK_CONTROL ? mods.isCtrlDown()
                    : virtualKey == VK_MENU    ? mods.isAltDown()
                    : virtualKey == VK_LBUTTON ? mods.isLeftButtonDown()
                    : virtualKey == VK_RBUTTON ? mods.isRightButtonDown()
                                               : mods.isMiddleButtonDown();
        return down ? static_cast<SHORT>(0x8000) : 0;
    }
    return GetKeyState(virtualKey);
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT))
        return FALSE;
    if (track->dwFlags & TME_QUERY)
    {
        auto w = FindWindowObject(gHover);
        track->dwFlags = w ? w->trackFlags : 0;
        track->hwndTrack = gHover;
        return TRUE;
    }
    auto w = FindWindowObject(track->hwndTrack);
    if (!w)
        return FALSE;
    const DWORD kinds = track->dwFlags & (TME_LEAVE | TME_HOVER | TME_NONCLIENT);
    if (track->dwFlags & TME_CANCEL)
    {
        w->trackFlags &= ~kinds;
        return TRUE;
    }
    w->trackFlags |= kinds;
    if ((kinds & TME_LEAVE) && gHover != track->hwndTrack)
        Leave(track->hwndTrack); // not over the window now: leave at once
    return TRUE;
}
