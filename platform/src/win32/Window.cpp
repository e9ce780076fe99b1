// Window creation, destruction, geometry, visibility and window data.
#include "WindowComponent.h"

#include "platform/lasterror.h"
#include "platform/text.h"
#include "platform/winsync.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace pv::win32
{
Window::Window() = default;
Window::~Window() = default;

namespace
{
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;
int gCascade = 0;

bool WantsTransparentStore(const Window& w)
{
    if (w.exStyle & WS_EX_TRANSPARENT)
        return true;
    return ClassNameIs(w, "Button") && (w.style & BS_TYPEMASK) == BS_GROUPBOX;
}

void DetachComponent(Window& w)
{
    if (!w.component)
        return;
    std::shared_ptr<WindowComponent> comp(w.component.release());
    comp->setVisible(false);
    if (comp->isOnDesktop())
        comp->removeFromDesktop();
    if (auto* p = comp->getParentComponent())
        p->removeChildComponent(comp.get());
    // Deleted once the current JUCE callback, if any, has returned.
    juce::MessageManager::callAsync([comp]() mutable { comp.reset(); });
}

void CreateComponent(Window& w)
{
    if (w.parent == HWND_MESSAGE)
        return;
    auto comp = std::make_unique<WindowComponent>(w.handle);
    comp->setOpaque(!w.transparentStore);
    comp->setVisible(false);
    if (w.IsChild())
    {
        auto p = FindWindowObject(w.parent);
        if (p && p->Comp())
            p->Comp()->addChildComponent(comp.get(), 0);
    }
    else
    {
        int flags = 0;
        const bool temporary = (w.exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) != 0
                               || ClassNameIs(w, TOOLTIPS_CLASSA);
        if (temporary)
            flags |= juce::ComponentPeer::windowIsTemporary;
        else if (w.owner == nullptr)
            flags |= juce::ComponentPeer::windowAppearsOnTaskbar;
        if ((w.exStyle & WS_EX_TRANSPARENT) && (w.exStyle & WS_EX_LAYERED))
            flags |= juce::ComponentPeer::windowIgnoresMouseClicks;
        comp->addToDesktop(flags);
        if (w.exStyle & WS_EX_TOPMOST)
            comp->setAlwaysOnTop(true);
    }
    w.component = std::move(comp);
}

void LinkIntoParent(Window& w)
{
    if (!w.IsChild())
        return;
    if (auto p = FindWindowObject(w.parent))
        p->children.push_back(w.handle); // new children go to the bottom of the z-order
}

void UnlinkFromParent(Window& w)
{
    if (!w.IsChild())
        return;
    if (auto p = FindWindowObject(w.parent))
        p->children.erase(std::remove(p->children.begin(), p->children.end(), w.handle), p->children.end());
}

void RefreshWrappedRect(Window& w)
{
    auto* c = w.wrapped.getComponent();
    if (c == nullptr)
        return;
    const auto screen = c->getScreenBounds();
    if (auto p = FindWindowObject(w.parent))
    {
        const POINT o = ClientScreenOrigin(*p);
        w.rect = {screen.getX() - o.x, screen.getY() - o.y, screen.getRight() - o.x, screen.getBottom() - o.y};
    }
    else
        w.rect = {screen.getX(), screen.getY(), screen.getRight(), screen.getBottom()};
    w.client = {0, 0, screen.getWidth(), screen.getHeight()};
}

void SetVisibleFlag(Window& w, bool visible)
{
    if (visible)
        w.style |= WS_VISIBLE;
    else
        w.style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (auto* c = w.Comp(); c && w.component)
    {
        c->setVisible(visible && !w.minimized);
        if (visible && !w.IsChild())
            c->toFront(false);
    }
    if (visible)
    {
        juce::RectangleList<int> all(juce::Rectangle<int>(0, 0, w.client.right - w.client.left,
                                                          w.client.bottom - w.client.top));
        w.ncPaintNeeded = true;
        InvalidateInternal(w, all, true, true);
    }
}

void ApplyZOrder(Window& w, HWND after)
{
    auto* c = w.Comp();
    if (w.IsChild())
    {
        auto p = FindWindowObject(w.parent);
        if (!p)
            return;
        auto& sib = p->children;
        sib.erase(std::remove(sib.begin(), sib.end(), w.handle), sib.end());
        if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST)
        {
            sib.insert(sib.begin(), w.handle);
            if (c)
                c->toFront(false);
        }
        else if (after == HWND_BOTTOM)
        {
            sib.push_back(w.handle);
            if (c)
                c->toBack();
        }
        else
        {
            auto it = std::find(sib.begin(), sib.end(), after);
            if (it == sib.end())
                sib.insert(sib.begin(), w.handle);
            else
                sib.insert(it + 1, w.handle);
            auto a = FindWindowObject(after);
            if (c && a && a->Comp())
                c->toBehind(a->Comp());
        }
        return;
    }
    if (c == nullptr)
        return;
    if (after == HWND_TOPMOST)
    {
        w.exStyle |= WS_EX_TOPMOST;
        c->setAlwaysOnTop(true);
    }
    else if (after == HWND_NOTOPMOST)
    {
        w.exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        c->setAlwaysOnTop(false);
    }
    else if (after == HWND_BOTTOM)
        c->toBack();
    else if (after == HWND_TOP)
        c->toFront(false);
    else if (auto a = FindWindowObject(after); a && a->Comp())
        c->toBehind(a->Comp());
}
}

POINT WindowScreenOrigin(const Window& w)
{
    if (auto* c = w.wrapped.getComponent())
    {
        const auto p = c->getScreenPosition();
        return {p.x, p.y};
    }
    if (!w.IsChild())
        return {w.rect.left, w.rect.top};
    auto p = FindWindowObject(w.parent);
    if (!p)
        return {w.rect.left, w.rect.top};
    const POINT o = ClientScreenOrigin(*p);
    return {o.x + w.rect.left, o.y + w.rect.top};
}

POINT ClientScreenOrigin(const Window& w)
{
    const POINT o = WindowScreenOrigin(w);
    return {o.x + w.client.left, o.y + w.client.top};
}

void SyncComponentBounds(Window& w)
{
    if (!w.component)
        return;
    if (w.IsChild())
    {
        auto p = FindWindowObject(w.parent);
        const int ox = p ? p->client.left : 0;
        const int oy = p ? p->client.top : 0;
        w.component->setBounds(ox + w.rect.left, oy + w.rect.top, std::max(0, w.Width()), std::max(0, w.Height()));
    }
    else
        w.component->setBounds(w.rect.left, w.rect.top, std::max(0, w.Width()), std::max(0, w.Height()));
}

void EnsureStoreSize(Window& w)
{
    const int width = std::max(1, w.Width());
    const int height = std::max(1, w.Height());
    const auto format = w.transparentStore ? juce::Image::ARGB : juce::Image::RGB;
    if (w.store.isValid() && w.store.getWidth() == width && w.store.getHeight() == height
        && w.store.getFormat() == format)
        return;
    juce::Image fresh(format, width, height, true, juce::SoftwareImageType());
    if (w.store.isValid() && w.store.getFormat() == format)
    {
        juce::Graphics g(fresh);
        g.drawImageAt(w.store, 0, 0);
    }
    w.store = fresh;
}

bool IsVisibleTree(const Window& w)
{
    if (!(w.style & WS_VISIBLE) || w.minimized)
        return false;
    if (!w.IsChild())
        return true;
    auto p = FindWindowObject(w.parent);
    return p ? IsVisibleTree(*p) : false;
}

bool IsEnabledTree(const Window& w)
{
    if (w.style & WS_DISABLED)
        return false;
    if (!w.IsChild())
        return true;
    auto p = FindWindowObject(w.parent);
    return p ? IsEnabledTree(*p) : true;
}

HWND RootOf(HWND window)
{
    auto w = FindWindowObject(window);
    while (w && w->IsChild())
    {
        auto p = FindWindowObject(w->parent);
        if (!p)
            break;
        w = p;
    }
    return w ? w->handle : nullptr;
}

void RecalcClient(Window& w)
{
    if (w.wrapped.getComponent())
    {
        RefreshWrappedRect(w);
        return;
    }
    RECT r = w.rect;
    Send(w.handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    w.client = {r.left - w.rect.left, r.top - w.rect.top, r.right - w.rect.left, r.bottom - w.rect.top};
    if (w.client.right < w.client.left)
        w.client.right = w.client.left;
    if (w.client.bottom < w.client.top)
        w.client.bottom = w.client.top;
}

// Creation (shared by the A and W entry points).
HWND CreateWindowInternal(DWORD exStyle, const std::string& className, WindowClass* cls, const std::string& title,
                          LPCWSTR wideTitle, LPCWSTR wideClass, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    EnsureSystemClasses();
    if (cls == nullptr)
        cls = FindClass(className, instance);
    if (cls == nullptr)
    {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    const bool messageOnly = parent == HWND_MESSAGE;
    std::shared_ptr<Window> parentObj;
    if ((style & WS_CHILD) && !messageOnly)
    {
        parentObj = FindWindowObject(parent);
        if (!parentObj)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }

    auto w = std::make_shared<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    w->unicode = cls->unicode;
    w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    w->exStyle = exStyle;
    w->instance = instance;
    w->text = title;
    w->extra.assign(static_cast<size_t>(std::max(0, cls->wndExtra)), 0);
    if (messageOnly)
    {
        w->style &= ~static_cast<DWORD>(WS_CHILD);
        w->parent = HWND_MESSAGE;
    }
    else if (style & WS_CHILD)
    {
        w->parent = parent;
        w->id = static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(menu));
    }
    else
    {
        w->owner = parent ? RootOf(parent) : nullptr;
        w->menu = menu;
        if (!(style & WS_POPUP))
            w->style |= WS_CLIPSIBLINGS | WS_CAPTION; // overlapped windows always have a caption
    }
    w->transparentStore = WantsTransparentStore(*w);

    if (x == CW_USEDEFAULT)
    {
        if (w->IsChild())
            x = y = 0;
        else
        {
            x = 100 + 24 * (gCascade % 10);
            y = 100 + 24 * (gCascade % 10);
            ++gCascade;
        }
    }
    if (width == CW_USEDEFAULT)
    {
        width = w->IsChild() ? 0 : 640;
        height = w->IsChild() ? 0 : 480;
    }
    w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};

    const HWND h = AllocateWindowHandle(w);
    LinkIntoParent(*w);
    CreateComponent(*w);

    if (!w->IsChild() && !messageOnly)
    {
        MINMAXINFO mmi{};
        mmi.ptMaxSize = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXVIRTUALSCREEN) + 24, GetSystemMetrics(SM_CYVIRTUALSCREEN) + 24};
        Send(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }

    CREATESTRUCTA csa{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                      nullptr, nullptr, exStyle};
    CREATESTRUCTW csw{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                      nullptr, nullptr, exStyle};
    std::wstring wideTitleCopy = wideTitle ? std::wstring(wideTitle) : ToWide(title);
    std::wstring wideClassCopy = wideClass ? std::wstring(wideClass) : ToWide(cls->name);
    csa.lpszName = title.c_str();
    csa.lpszClass = cls->name.c_str();
    csw.lpszName = wideTitleCopy.c_str();
    csw.lpszClass = wideClassCopy.c_str();
    const LPARAM csParam = w->unicode ? reinterpret_cast<LPARAM>(&csw) : reinterpret_cast<LPARAM>(&csa);

    auto abandon = [&]() {
        if (IsWindow(h))
        {
            Send(h, WM_NCDESTROY, 0, 0);
            KillWindowTimers(h);
            PurgeQueue(h);
            WindowDestroyedInput(h);
            UnlinkFromParent(*w);
            ReleaseWindowHandle(h);
            DetachComponent(*w);
            w->destroyed = true;
        }
        return static_cast<HWND>(nullptr);
    };

    if (!Send(h, WM_NCCREATE, 0, csParam))
        return abandon();
    if (!IsWindow(h))
        return nullptr;
    RecalcClient(*w);
    EnsureStoreSize(*w);
    SyncComponentBounds(*w);
    if (Send(h, WM_CREATE, 0, csParam) == -1)
    {
        DestroyWindow(h);
        return nullptr;
    }
    if (!IsWindow(h))
        return nullptr;
    w->creating = false;
    const int cw = w->client.right - w->client.left;
    const int ch = w->client.bottom - w->client.top;
    Send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
    Send(h, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
    if (w->IsChild() && !(exStyle & WS_EX_NOPARENTNOTIFY))
        Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<int>(w->id)), reinterpret_cast<LPARAM>(h));
    if (!IsWindow(h))
        return nullptr;
    if (style & WS_VISIBLE)
        ShowWindow(h, w->IsChild() ? SW_SHOWNA : SW_SHOW);
    return h;
}

HWND WrapComponentWindow(juce::Component& component, const std::string& className, HWND parent, int id,
                         DWORD style)
{
    EnsureSystemClasses();
    WindowClass* cls = FindClass(className, nullptr);
    if (cls == nullptr)
    {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    auto w = std::make_shared<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    w->unicode = cls->unicode;
    w->style = style | (component.isVisible() ? WS_VISIBLE : 0);
    if (parent)
    {
        w->style |= WS_CHILD;
        w->parent = parent;
        w->id = id;
    }
    w->wrapped = &component;
    w->creating = false;
    const HWND h = AllocateWindowHandle(w);
    LinkIntoParent(*w);
    RefreshWrappedRect(*w);
    return h;
}

void FreeWindow(HWND h)
{
    auto w = FindWindowObject(h);
    if (!w)
        return;
    KillWindowTimers(h);
    PurgeQueue(h);
    WindowDestroyedInput(h);
    ForgetTooltipTools(h);
    UnlinkFromParent(*w);
    ReleaseWindowHandle(h);
    DetachComponent(*w);
    if (w->dialog && w->dialog->ownsFont && w->dialog->font)
        DeleteObject(w->dialog->font);
    w->destroyed = true;
}

namespace
{
void SendDestroyTree(HWND h)
{
    Send(h, WM_DESTROY, 0, 0);
    auto w = FindWindowObject(h);
    if (!w)
        return;
    const auto kids = w->children;
    for (HWND c : kids)
        if (auto cw = FindWindowObject(c))
        {
            cw->destroying = true;
            SendDestroyTree(c);
        }
}

void SendNcDestroyTree(HWND h)
{
    auto w = FindWindowObject(h);
    if (!w)
        return;
    const auto kids = w->children;
    for (HWND c : kids)
        SendNcDestroyTree(c);
    Send(h, WM_NCDESTROY, 0, 0);
    FreeWindow(h);
}
}
}

using namespace pv::win32;

namespace pv::win32
{
HWND CreateWindowInternal(DWORD exStyle, const std::string& className, WindowClass* cls, const std::string& title,
                          LPCWSTR wideTitle, LPCWSTR wideClass, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
void FreeWindow(HWND h);
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    HWND result = nullptr;
    RunOnMessageThread([&] {
        EnsureSystemClasses();
        WindowClass* cls = nullptr;
        std::string name;
        if (className && IS_INTRESOURCE(className))
            cls = FindClassByAtom(static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(className)));
        else if (className)
            name = className;
        result = CreateWindowInternal(exStyle, name, cls, title ? title : "", nullptr, nullptr, style, x, y, width,
                                      height, parent, menu, instance, param);
    });
    return result;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    HWND result = nullptr;
    RunOnMessageThread([&] {
        EnsureSystemClasses();
        WindowClass* cls = nullptr;
        std::string name;
        if (className && IS_INTRESOURCE(className))
            cls = FindClassByAtom(static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(className)));
        else
            name = ToUtf8(className);
        result = CreateWindowInternal(exStyle, name, cls, ToUtf8(title), title ? title : L"",
                                      className && !IS_INTRESOURCE(className) ? className : nullptr, style, x, y,
                                      width, height, parent, menu, instance, param);
    });
    return result;
}

BOOL DestroyWindow(HWND window)
{
    BOOL ok = FALSE;
    RunOnMessageThread([&] {
        auto w = FindWindowObject(window);
        if (!w)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return;
        }
        if (w->destroying)
        {
            ok = TRUE;
            return;
        }
        w->destroying = true;
        if (w->IsChild() && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
            Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<int>(w->id)),
                 reinterpret_cast<LPARAM>(window));
        for (HWND top : TopLevelWindows())
            if (auto t = FindWindowObject(top); t && t->owner == window)
                DestroyWindow(top);
        if (w->style & WS_VISIBLE)
            SetWindowPos(window, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        WindowDestroyedInput(window);
        SendDestroyTree(window);
        SendNcDestroyTree(window);
        ok = TRUE;
    });
    return ok;
}

BOOL IsWindow(HWND window)
{
    auto w = FindWindowObject(window);
    return w && !w->destroyed ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    auto w = FindWindowObject(window);
    return w && IsVisibleTree(*w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    auto w = FindWindowObject(window);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsWindowUnicode(HWND window)
{
    auto w = FindWindowObject(window);
    return w && w->unicode ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    BOOL wasDisabled = FALSE;
    RunOnMessageThread([&] {
        auto w = FindWindowObject(window);
        if (!w)
            return;
        wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
        if (enable && wasDisabled)
        {
            w->style &= ~static_cast<DWORD>(WS_DISABLED);
            Send(window, WM_ENABLE, TRUE, 0);
        }
        else if (!enable && !wasDisabled)
        {
            Send(window, WM_CANCELMODE, 0, 0);
            w->style |= WS_DISABLED;
            if (GetFocus() == window)
                SetFocus(nullptr);
            Send(window, WM_ENABLE, FALSE, 0);
        }
        InvalidateRect(window, nullptr, TRUE);
    });
    return wasDisabled;
}

BOOL ShowWindow(HWND window, int command)
{
    BOOL wasVisible = FALSE;
    RunOnMessageThread([&] {
        auto w = FindWindowObject(window);
        if (!w)
            return;
        wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
        const bool child = w->IsChild();
        switch (command)
        {
        case SW_HIDE:
            if (!wasVisible)
                return;
            Send(window, WM_SHOWWINDOW, FALSE, 0);
            SetWindowPos(window, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            if (!w->minimized)
            {
                w->minimized = true;
                w->style |= WS_MINIMIZE;
                if (auto* c = w->Comp(); c && w->component)
                    c->setVisible(false);
                Send(window, WM_SIZE, SIZE_MINIMIZED, 0);
            }
            w->style |= WS_VISIBLE;
            return;
        case SW_MAXIMIZE:
        {
            RECT work{};
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
            w->maximized = true;
            w->style |= WS_MAXIMIZE;
            if (!wasVisible)
                Send(window, WM_SHOWWINDOW, TRUE, 0);
            SetWindowPos(window, HWND_TOP, work.left, work.top, work.right - work.left, work.bottom - work.top,
                         SWP_SHOWWINDOW | SWP_FRAMECHANGED);
            return;
        }
        case SW_RESTORE:
            if (w->minimized)
            {
                w->minimized = false;
                w->style &= ~static_cast<DWORD>(WS_MINIMIZE);
                if (auto* c = w->Comp(); c && w->component)
                    c->setVisible(true);
                Send(window, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
            }
            w->maximized = false;
            w->style &= ~static_cast<DWORD>(WS_MAXIMIZE);
            [[fallthrough]];
        default:
        {
            if (!wasVisible)
                Send(window, WM_SHOWWINDOW, TRUE, 0);
            const bool noActivate = child || command == SW_SHOWNA || command == SW_SHOWNOACTIVATE
                                    || (w->exStyle & WS_EX_NOACTIVATE);
            SetWindowPos(window, HWND_TOP, 0, 0, 0, 0,
                         SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | (child ? SWP_NOZORDER : 0)
                             | (noActivate ? SWP_NOACTIVATE : 0));
            return;
        }
        }
    });
    return wasVisible;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    BOOL ok = FALSE;
    RunOnMessageThread([&] {
        auto w = FindWindowObject(window);
        if (!w)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return;
        }
        if (w->wrapped.getComponent())
        {
            RefreshWrappedRect(*w);
            auto* c = w->wrapped.getComponent();
            if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE))
            {
                const int nx = (flags & SWP_NOMOVE) ? w->rect.left : x;
                const int ny = (flags & SWP_NOMOVE) ? w->rect.top : y;
                const int nw = (flags & SWP_NOSIZE) ? w->Width() : width;
                const int nh = (flags & SWP_NOSIZE) ? w->Height() : height;
                if (c->getParentComponent() == nullptr || !w->IsChild())
                    c->setBounds(nx, ny, nw, nh);
                else
                    c->setBounds(c->getX() + nx - w->rect.left, c->getY() + ny - w->rect.top, nw, nh);
            }
            if (flags & SWP_SHOWWINDOW)
                c->setVisible(true);
            if (flags & SWP_HIDEWINDOW)
                c->setVisible(false);
            RefreshWrappedRect(*w);
            ok = TRUE;
            return;
        }
        WINDOWPOS wp{window, insertAfter, x, y, width, height, flags};
        if (flags & SWP_NOMOVE)
        {
            wp.x = w->rect.left;
            wp.y = w->rect.top;
        }
        if (flags & SWP_NOSIZE)
        {
            wp.cx = w->Width();
            wp.cy = w->Height();
        }
        if (!(flags & SWP_NOSENDCHANGING))
            Send(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!IsWindow(window))
            return;
        wp.cx = std::max(0, wp.cx);
        wp.cy = std::max(0, wp.cy);
        const RECT oldRect = w->rect;
        const RECT oldClient = w->client;
        const bool moved = wp.x != oldRect.left || wp.y != oldRect.top;
        const bool sized = wp.cx != w->Width() || wp.cy != w->Height();
        w->rect = {wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
        if (sized || (flags & SWP_FRAMECHANGED))
        {
            NCCALCSIZE_PARAMS p{};
            p.rgrc[0] = w->rect;
            p.rgrc[1] = oldRect;
            p.rgrc[2] = {oldRect.left + oldClient.left, oldRect.top + oldClient.top, oldRect.left + oldClient.right,
                         oldRect.top + oldClient.bottom};
            p.lppos = &wp;
            Send(window, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
            const RECT& r = p.rgrc[0];
            w->client = {r.left - w->rect.left, r.top - w->rect.top, std::max(r.left, r.right) - w->rect.left,
                         std::max(r.top, r.bottom) - w->rect.top};
            EnsureStoreSize(*w);
            w->ncPaintNeeded = true;
        }
        SyncComponentBounds(*w);
        for (HWND c : w->children)
            if (auto cw = FindWindowObject(c))
                SyncComponentBounds(*cw);
        if (!(flags & SWP_NOZORDER))
            ApplyZOrder(*w, insertAfter);
        if (flags & SWP_SHOWWINDOW)
            SetVisibleFlag(*w, true);
        if (flags & SWP_HIDEWINDOW)
            SetVisibleFlag(*w, false);
        const int newCw = w->client.right - w->client.left;
        const int newCh = w->client.bottom - w->client.top;
        const int oldCw = oldClient.right - oldClient.left;
        const int oldCh = oldClient.bottom - oldClient.top;
        const bool clientSized = newCw != oldCw || newCh != oldCh;
        if (!(flags & SWP_NOREDRAW) && (sized || (flags & SWP_FRAMECHANGED)))
        {
            const UINT cs = w->cls ? w->cls->style : 0;
            juce::RectangleList<int> area;
            if (((cs & CS_HREDRAW) && newCw != oldCw) || ((cs & CS_VREDRAW) && newCh != oldCh)
                || (flags & SWP_FRAMECHANGED))
                area.add({0, 0, newCw, newCh});
            else
            {
                area.add({0, 0, newCw, newCh});
                area.subtract(juce::Rectangle<int>(0, 0, oldCw, oldCh));
            }
            if (!area.isEmpty())
                InvalidateInternal(*w, area, true, false);
        }
        if (w->component && (sized || moved))
            w->component->repaint();
        UINT changed = wp.flags;
        if (!moved && oldClient.left == w->client.left && oldClient.top == w->client.top)
            changed |= SWP_NOCLIENTMOVE;
        if (!clientSized)
            changed |= SWP_NOCLIENTSIZE;
        wp.flags = changed;
        if (!w->creating)
            Send(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
        if (!IsWindow(window))
            return;
        if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE) && !w->IsChild())
            SetActiveWindow(window);
        if ((flags & SWP_HIDEWINDOW) && !w->IsChild() && GetActiveWindow() == window)
            SetActiveWindow(w->owner);
        if ((flags & SWP_HIDEWINDOW) && GetFocus() && (GetFocus() == window || IsChild(window, GetFocus())))
            SetFocus(w->IsChild() ? w->parent : nullptr);
        ok = TRUE;
    });
    return ok;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND window)
{
    return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL IsChild(HWND parent, HWND window)
{
    auto w = FindWindowObject(window);
    while (w && w->IsChild())
    {
        if (w->parent == parent)
            return TRUE;
        w = FindWindowObject(w->parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND window)
{
    auto w = FindWindowObject(window);
    return w && w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window)
{
    auto w = FindWindowObject(window);
    return w && w->maximized ? TRUE : FALSE;
}

HWND GetParent(HWND window)
{
    auto w = FindWindowObject(window);
    if (!w)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w->IsChild())
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND window, HWND newParent)
{
    HWND old = nullptr;
    RunOnMessageThread([&] {
        auto w = FindWindowObject(window);
        if (!w)
            return;
        auto np = FindWindowObject(newParent);
        if (w->wrapped.getComponent())
        {
            // The component's owner moves the component; the window only takes its new place in the tree.
            old = w->IsChild() ? w->parent : nullptr;
            const bool wasChild = w->IsChild();
            UnlinkFromParent(*w);
            if (np)
            {
                if (!wasChild)
                    SetTopLevelMembership(window, false);
                w->parent = newParent;
                w->owner = nullptr;
                w->style = (w->style | WS_CHILD) & ~static_cast<DWORD>(WS_POPUP);
            }
            else
            {
                if (wasChild)
                    SetTopLevelMembership(window, true);
                w->parent = nullptr;
                w->style = (w->style & ~static_cast<DWORD>(WS_CHILD)) | WS_POPUP;
            }
            LinkIntoParent(*w);
            RefreshWrappedRect(*w);
            return;
        }
        old = w->IsChild() ? w->parent : nullptr;
        UnlinkFromParent(*w);
        DetachComponent(*w);
        const bool wasChild = w->IsChild();
        if (np)
        {
            if (!wasChild)
                SetTopLevelMembership(window, false);
            w->parent = newParent;
            w->owner = nullptr;
            w->style |= WS_CHILD;
            w->style &= ~static_cast<DWORD>(WS_POPUP);
        }
        else
        {
            if (wasChild)
                SetTopLevelMembership(window, true);
            w->parent = nullptr;
            w->style &= ~static_cast<DWORD>(WS_CHILD);
            w->style |= WS_POPUP;
        }
        LinkIntoParent(*w);
        CreateComponent(*w);
        SyncComponentBounds(*w);
        if (w->component)
            w->component->setVisible((w->style & WS_VISIBLE) != 0);
        // Children of the moved window keep their components inside it.
        for (HWND c : w->children)
            if (auto cw = FindWindowObject(c); cw && cw->component)
            {
                w->component->addChildComponent(cw->component.get(), 0);
                SyncComponentBounds(*cw);
            }
        InvalidateRect(window, nullptr, TRUE);
    });
    return old;
}

HWND GetAncestor(HWND window, UINT flags)
{
    auto w = FindWindowObject(window);
    if (!w)
        return nullptr;
    switch (flags)
    {
    case GA_PARENT:
        return w->IsChild() ? w->parent : GetDesktopWindow();
    case GA_ROOT:
        return RootOf(window);
    case GA_ROOTOWNER:
    {
        HWND r = RootOf(window);
        for (auto o = FindWindowObject(r); o && o->owner; o = FindWindowObject(o->owner))
            r = o->owner;
        return r;
    }
    default:
        return nullptr;
    }
}

HWND GetWindow(HWND window, UINT command)
{
    auto w = FindWindowObject(window);
    if (!w)
        return nullptr;
    if (command == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (command == GW_OWNER)
        return w->IsChild() ? nullptr : w->owner;
    std::vector<HWND> siblings;
    if (w->IsChild())
    {
        if (auto p = FindWindowObject(w->parent))
            siblings = p->children;
    }
    else
    {
        siblings = TopLevelWindows();
        std::reverse(siblings.begin(), siblings.end());
    }
    if (siblings.empty())
        return nullptr;
    auto it = std::find(siblings.begin(), siblings.end(), window);
    switch (command)
    {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == siblings.end() || it == siblings.begin()) ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND window)
{
    return window ? GetWindow(window, GW_CHILD) : nullptr;
}

HWND GetDesktopWindow()
{
    return nullptr;
}

namespace
{
LONG_PTR GetLong(HWND window, int index)
{
    auto w = FindWindowObject(window);
    if (!w)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index)
    {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->IsChild() ? w->parent : w->owner);
    case GWLP_ID:
        return w->IsChild() ? w->id : reinterpret_cast<LONG_PTR>(w->menu);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
        return w->userData;
    default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size())
        {
            LONG_PTR v = 0;
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(1413); // ERROR_INVALID_INDEX
        return 0;
    }
}

LONG_PTR SetLong(HWND window, int index, LONG_PTR value, bool unicode)
{
    auto w = FindWindowObject(window);
    if (!w)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    switch (index)
    {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        w->unicode = unicode;
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        if (w->IsChild())
            return reinterpret_cast<LONG_PTR>(SetParent(window, reinterpret_cast<HWND>(value)));
        old = reinterpret_cast<LONG_PTR>(w->owner);
        w->owner = reinterpret_cast<HWND>(value);
        return old;
    case GWLP_ID:
        old = w->id;
        w->id = value;
        return old;
    case GWL_STYLE:
    case GWL_EXSTYLE:
    {
        const bool isStyle = index == GWL_STYLE;
        STYLESTRUCT ss{isStyle ? w->style : w->exStyle, static_cast<DWORD>(value)};
        old = static_cast<LONG_PTR>(static_cast<LONG>(ss.styleOld));
        Send(window, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        if (!IsWindow(window))
            return old;
        if (isStyle)
        {
            const DWORD keep = WS_CHILD; // a window does not become a child this way
            ss.styleNew = (ss.styleNew & ~keep) | (w->style & keep);
            const bool wasVisible = (w->style & WS_VISIBLE) != 0;
            w->style = ss.styleNew;
            const bool nowVisible = (w->style & WS_VISIBLE) != 0;
            if (wasVisible != nowVisible && w->component)
                w->component->setVisible(nowVisible && !w->minimized);
        }
        else
            w->exStyle = ss.styleNew;
        const bool transparent = WantsTransparentStore(*w);
        if (transparent != w->transparentStore)
        {
            w->transparentStore = transparent;
            EnsureStoreSize(*w);
            if (w->component)
                w->component->setOpaque(!transparent);
        }
        Send(window, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        return old;
    }
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size())
        {
            std::memcpy(&old, w->extra.data() + index, sizeof old);
            std::memcpy(w->extra.data() + index, &value, sizeof value);
            return old;
        }
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= w->extra.size())
        {
            LONG o = 0;
            const LONG v = static_cast<LONG>(value);
            std::memcpy(&o, w->extra.data() + index, sizeof o);
            std::memcpy(w->extra.data() + index, &v, sizeof v);
            return o;
        }
        SetLastError(1413);
        return 0;
    }
}
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) { return GetLong(window, index); }
LONG_PTR GetWindowLongPtrW(HWND window, int index) { return GetLong(window, index); }
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    LONG_PTR r = 0;
    RunOnMessageThread([&] { r = SetLong(window, index, value, false); });
    return r;
}
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    LONG_PTR r = 0;
    RunOnMessageThread([&] { r = SetLong(window, index, value, true); });
    return r;
}
LONG GetWindowLongA(HWND window, int index)
{
    auto w = FindWindowObject(window);
    if (w && index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= w->extra.size())
    {
        LONG v = 0;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    return static_cast<LONG>(GetLong(window, index));
}
LONG SetWindowLongA(HWND window, int index, LONG value)
{
    auto w = FindWindowObject(window);
    if (w && index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= w->extra.size()
        && static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size())
    {
        LONG o = 0;
        std::memcpy(&o, w->extra.data() + index, sizeof o);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return o;
    }
    LONG_PTR v = value;
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        v = static_cast<LONG_PTR>(static_cast<DWORD>(value));
    return static_cast<LONG>(SetWindowLongPtrA(window, index, v));
}

int GetWindowTextA(HWND window, LPSTR out, int size)
{
    if (out == nullptr || size <= 0)
        return 0;
    out[0] = 0;
    return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextW(HWND window, LPWSTR out, int size)
{
    if (out == nullptr || size <= 0)
        return 0;
    out[0] = 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLengthA(HWND window)
{
    return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND window, LPRECT out)
{
    auto w = FindWindowObject(window);
    if (!w || out == nullptr)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->wrapped.getComponent())
        RefreshWrappedRect(*w);
    const POINT o = WindowScreenOrigin(*w);
    *out = {o.x, o.y, o.x + w->Width(), o.y + w->Height()};
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT out)
{
    auto w = FindWindowObject(window);
    if (!w || out == nullptr)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->wrapped.getComponent())
        RefreshWrappedRect(*w);
    *out = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point)
{
    auto w = FindWindowObject(window);
    if (!w || point == nullptr)
        return FALSE;
    const POINT o = ClientScreenOrigin(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point)
{
    auto w = FindWindowObject(window);
    if (!w || point == nullptr)
        return FALSE;
    const POINT o = ClientScreenOrigin(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT a{0, 0}, b{0, 0};
    if (from)
        ClientToScreen(from, &a);
    if (to)
        ClientToScreen(to, &b);
    const int dx = a.x - b.x;
    const int dy = a.y - b.y;
    for (UINT i = 0; i < count && points; ++i)
    {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle)
{
    if (rect == nullptr)
        return FALSE;
    const NonClientLayout nc = ComputeNonClient(style, exStyle, 1000, 1000, false, false);
    rect->left -= nc.left;
    rect->top -= nc.top;
    rect->right += nc.right;
    rect->bottom += nc.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

namespace
{
// Deepest visible, enabled window under a screen point, skipping windows
// that answer HTTRANSPARENT.
HWND ChildAt(HWND parent, POINT screen)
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
        HWND deeper = ChildAt(c, screen);
        return deeper ? deeper : c;
    }
    return nullptr;
}
}

HWND WindowFromPoint(POINT point)
{
    auto tops = TopLevelWindows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    {
        auto w = FindWindowObject(*it);
        if (!w || !IsVisibleTree(*w) || w->parent == HWND_MESSAGE)
            continue;
        const POINT o = WindowScreenOrigin(*w);
        if (point.x < o.x || point.y < o.y || point.x >= o.x + w->Width() || point.y >= o.y + w->Height())
            continue;
        if (w->exStyle & WS_EX_TRANSPARENT)
            continue;
        HWND c = ChildAt(*it, point);
        return c ? c : *it;
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    auto p = FindWindowObject(parent);
    if (!p)
        return nullptr;
    if (point.x < 0 || point.y < 0 || point.x >= p->client.right - p->client.left
        || point.y >= p->client.bottom - p->client.top)
        return nullptr;
    POINT screen = point;
    ClientToScreen(parent, &screen);
    for (HWND c : p->children)
    {
        auto cw = FindWindowObject(c);
        if (!cw)
            continue;
        const POINT o = WindowScreenOrigin(*cw);
        if (screen.x >= o.x && screen.y >= o.y && screen.x < o.x + cw->Width() && screen.y < o.y + cw->Height())
            return c;
    }
    return parent;
}

namespace
{
bool EnumChildren(HWND parent, WNDENUMPROC callback, LPARAM param)
{
    auto p = FindWindowObject(parent);
    if (!p)
        return true;
    const auto kids = p->children;
    for (HWND c : kids)
    {
        if (!IsWindow(c))
            continue;
        if (!callback(c, param))
            return false;
        if (!EnumChildren(c, callback, param))
            return false;
    }
    return true;
}
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param)
{
    if (callback == nullptr)
        return FALSE;
    EnumChildren(parent, callback, param);
    return TRUE;
}

BOOL EnumThreadWindows(DWORD, WNDENUMPROC callback, LPARAM param)
{
    if (callback == nullptr)
        return FALSE;
    for (HWND h : TopLevelWindows())
        if (IsWindow(h) && FindWindowObject(h)->parent != HWND_MESSAGE && !callback(h, param))
            break;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM param)
{
    return EnumThreadWindows(0, callback, param);
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR title)
{
    std::vector<HWND> list;
    if (parent)
    {
        if (auto p = FindWindowObject(parent))
            list = p->children;
    }
    else
        list = TopLevelWindows();
    bool started = childAfter == nullptr;
    std::string cls;
    if (className && IS_INTRESOURCE(className))
    {
        if (auto* c = FindClassByAtom(static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(className))))
            cls = c->name;
    }
    else if (className)
        cls = className;
    for (HWND h : list)
    {
        if (!started)
        {
            started = h == childAfter;
            continue;
        }
        auto w = FindWindowObject(h);
        if (!w)
            continue;
        if (!cls.empty() && !ClassNameIs(*w, cls.c_str()))
            continue;
        if (title && w->text != title)
            continue;
        return h;
    }
    return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR title)
{
    return FindWindowExA(nullptr, nullptr, className, title);
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId)
{
    if (!IsWindow(window))
        return 0;
    if (processId)
        *processId = static_cast<DWORD>(getpid());
    static const DWORD messageThread = [] {
        DWORD id = 0;
        RunOnMessageThread([&] { id = GetCurrentThreadId(); });
        return id;
    }();
    return messageThread;
}

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags)
{
    auto w = FindWindowObject(window);
    if (!w || !(w->exStyle & WS_EX_LAYERED))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w->colorKey = key;
    w->alpha = alpha;
    w->layeredFlags = flags;
    // Opacity needs a compositing window manager; without one the window stays opaque.
    if (auto* c = w->Comp())
        c->setAlpha((flags & LWA_ALPHA) ? alpha / 255.0f : 1.0f);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    auto w = FindWindowObject(window);
    if (!w || !(w->exStyle & WS_EX_LAYERED))
        return FALSE;
    if (key)
        *key = w->colorKey;
    if (alpha)
        *alpha = w->alpha;
    if (flags)
        *flags = w->layeredFlags;
    return TRUE;
}

BOOL SetPropA(HWND window, LPCSTR name, HANDLE data)
{
    auto w = FindWindowObject(window);
    if (!w || name == nullptr)
        return FALSE;
    const std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name)) : name;
    w->props[key] = data;
    return TRUE;
}

HANDLE GetPropA(HWND window, LPCSTR name)
{
    auto w = FindWindowObject(window);
    if (!w || name == nullptr)
        return nullptr;
    const std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name)) : name;
    auto it = w->props.find(key);
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND window, LPCSTR name)
{
    auto w = FindWindowObject(window);
    if (!w || name == nullptr)
        return nullptr;
    const std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name)) : name;
    auto it = w->props.find(key);
    if (it == w->props.end())
        return nullptr;
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}
