// Window objects, window classes, the message queue and the JUCE component
// that shows a window.
#pragma once

#include "GdiInternal.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/winuser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pv::win32
{
struct WindowClass
{
    std::string name; // UTF-8 as registered
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    bool unicode = false;
    bool system = false; // built-in control classes
    std::vector<BYTE> extra;
};

struct ScrollState
{
    int minPos = 0;
    int maxPos = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool shown = false;    // window scroll bars: shown in the non-client area
    bool disabled = false;
    bool tracking = false;
};

// State kept by the built-in control procedures.
struct ControlData
{
    virtual ~ControlData() = default;
};

// State of a dialog window (DefDlgProc and the dialog manager).
struct DialogData
{
    HFONT font = nullptr;
    bool ownsFont = false;
    int baseX = 6;  // dialog base units of the dialog font
    int baseY = 13;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    WORD defId = IDOK;
    HWND lastFocus = nullptr;
};

class WindowComponent;

struct Window
{
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND handle = nullptr;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    bool unicode = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children; // z-order, top first
    std::string text;
    RECT rect{};       // child: parent's client coordinates; top-level: screen
    RECT client{};     // client area inside the window (window coordinates)
    std::vector<BYTE> extra;
    std::map<std::string, HANDLE> props;
    HMENU menu = nullptr;

    bool creating = true;
    bool destroying = false;
    bool destroyed = false;
    bool redraw = true;      // WM_SETREDRAW state kept by DefWindowProc
    bool minimized = false;
    bool maximized = false;

    // Painting.
    juce::RectangleList<int> update; // client coordinates
    bool eraseNeeded = false;
    bool ncPaintNeeded = false;
    bool internalPaint = false;
    bool transparentStore = false;
    juce::Image store; // the window's pixels (window coordinates)

    // The component that shows the window (owned unless wrapped).
    std::unique_ptr<WindowComponent> component;
    juce::Component::SafePointer<juce::Component> wrapped;

    ScrollState hscroll, vscroll;
    BYTE alpha = 255;
    COLORREF colorKey = 0;
    DWORD layeredFlags = 0;
    DWORD trackFlags = 0;
    bool mouseInside = false;

    std::unique_ptr<DialogData> dialog;
    std::unique_ptr<ControlData> control;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
    juce::Component* Comp() const;
};

// Handle table (the message thread owns the windows; look-ups are locked).
std::shared_ptr<Window> FindWindowObject(HWND handle);
HWND AllocateWindowHandle(std::shared_ptr<Window> window);
void ReleaseWindowHandle(HWND handle);
void SetTopLevelMembership(HWND handle, bool topLevel);
std::vector<HWND> AllWindows();
std::vector<HWND> TopLevelWindows(); // creation order

// Class registry.
WindowClass* FindClass(const std::string& nameUtf8, HINSTANCE instance);
WindowClass* FindClassByAtom(ATOM atom);
ATOM RegisterSystemClass(const char* name, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH background,
                         int wndExtra);
void EnsureSystemClasses();
bool ClassNameIs(const Window& w, const char* name);

// Threads.
bool OnMessageThread();
// Runs fn on the message thread and waits for it.
void RunOnMessageThread(const std::function<void()>& fn);

// Calls a window procedure with the window kept alive for the call.
LRESULT CallProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Posts an input message (mouse moves are merged).
void PostInput(const MSG& msg);
void PurgeQueue(HWND window);
// Dispatches the messages queued now; true when there were any.
bool DispatchQueuedMessages();
// Whether mouse messages wait in the queue.
bool HasQueuedMouseInput();
HWND WrapComponentWindow(juce::Component& component, const std::string& className, HWND parent, int id, DWORD style);
void KillWindowTimers(HWND window);
void SchedulePaint();
// Sends WM_PAINT (and WM_NCPAINT) to every window that needs it, parents first.
void PaintPendingWindows();
void PaintWindowNow(HWND window);

// Geometry.
struct NonClientLayout
{
    int left = 0, top = 0, right = 0, bottom = 0; // insets of the client area (scroll bars included)
    int frame = 0;
    int edge = 0;
    int caption = 0;
    RECT captionRect{};
    RECT closeRect{};
    RECT vscrollRect{};
    RECT hscrollRect{};
    RECT gripRect{};
};
NonClientLayout ComputeNonClient(DWORD style, DWORD exStyle, int width, int height, bool vscroll, bool hscroll);
void RecalcClient(Window& w);
// Offset of the window's origin in screen coordinates.
POINT WindowScreenOrigin(const Window& w);
POINT ClientScreenOrigin(const Window& w);
void SyncComponentBounds(Window& w);
void EnsureStoreSize(Window& w);
void InvalidateInternal(Window& w, const juce::RectangleList<int>& clientArea, bool erase, bool children);
bool IsVisibleTree(const Window& w);
bool IsEnabledTree(const Window& w);
HWND RootOf(HWND window);

// Non-client painting and tracking (DefWindowProc).
void PaintNonClient(HWND window);
LRESULT NonClientHitTest(HWND window, POINT screen);
void StartNonClientTracking(HWND window, LRESULT hit, POINT screen);

// Input routing from JUCE.
void RouteMouse(WindowComponent& from, const juce::MouseEvent& e, UINT kind);
void RouteWheel(WindowComponent& from, const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);
bool RouteKey(HWND from, const juce::KeyPress& key);
void RouteKeyState();
void RouteModifiers(HWND from, const juce::ModifierKeys& mods);
void FocusChangedFromJuce(HWND window, bool gained);
void WindowDestroyedInput(HWND window);
int VirtualKeyOf(const juce::KeyPress& key);
juce::KeyPress KeyPressOf(int vk);

// Dialog helpers used by the queue.
bool IsDialogWindow(HWND window);
// True for a modal dialog whose loop has been told to end (EndDialog), and its
// children: queued messages for them are dropped, as they would be once the
// dialog is destroyed right after its loop.
bool IsInEndedModalDialog(HWND window);
bool DialogKeyboard(HWND dialog, MSG& msg);

// Cursors and icons.
struct CursorObject
{
    juce::MouseCursor cursor;
    juce::Image image; // icons: the picture
    int standard = 0;  // IDC_/IDI_ number for system ones
    bool shared = false;
};
std::shared_ptr<CursorObject> FindCursor(HCURSOR cursor);
HCURSOR AddCursor(std::shared_ptr<CursorObject> cursor);
void ApplyCursorToComponent(HWND window);

// Menus.
struct MenuItem
{
    UINT flags = 0;
    UINT_PTR id = 0;
    std::string text;
    HMENU popup = nullptr;
};
struct MenuObject
{
    bool popup = true;
    std::vector<MenuItem> items;
};
std::shared_ptr<MenuObject> FindMenu(HMENU menu);

// Text helpers.
std::string ToUtf8(LPCWSTR text);
std::wstring ToWide(const std::string& utf8);
juce::String JuceText(const std::string& utf8);

// Control class procedures (registered at start-up).
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TreeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogClassProc(HWND, UINT, WPARAM, LPARAM);

// Tooltips watch the mouse messages of their tools (TTF_SUBCLASS).
void RelayToTooltips(const MSG& msg);
void ForgetTooltipTools(HWND window);

// Scroll bar drawing and tracking shared by window bars and SCROLLBAR controls.
void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const ScrollState& s, bool enabled, int pressedPart);
int ScrollBarPartAt(const RECT& r, bool vertical, const ScrollState& s, POINT p); // 0 none, 1 up, 2 pgup, 3 thumb, 4 pgdn, 5 down
void TrackScrollBar(HWND window, int bar, const RECT& barRect, POINT start, HWND notify);

// Control helpers.
HFONT DefaultGuiFont();
HBRUSH ControlColor(HWND control, HDC dc, UINT message);
void NotifyParent(HWND control, WORD code);
}
