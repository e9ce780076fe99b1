#include "windows/KYRGuiWindow.h"

#include "fileutil/Log.h"
#include "platform/win32/juce_bridge.h"

// --- WindowContainerComponent ---------------------------------------------------

WindowContainerComponent::WindowContainerComponent(KYRGuiWindow* window) : m_window(window) {}

KYRGuiWindowBase* WindowContainerComponent::GetWindow() const
{
    return m_window;
}

KYRGuiWindowBase* WindowContainerComponent::GetHostWindow() const
{
    return m_window;
}

HWND WindowContainerComponent::GetWindowHandle() const
{
    return m_window ? m_window->GetHwnd() : nullptr;
}

// --- KYRGuiWindow ---------------------------------------------------------------

KYRGuiWindow::KYRGuiWindow(const juce::String& name) : juce::ResizableWindow(name, false)
{
    LogFmtA("KYRGuiWindow::KYRGuiWindow(%s)", name.toRawUTF8());
    setName(name);
    m_content = std::make_unique<WindowContainerComponent>(this);
    m_content->SetSize(100, 100);
    m_content->setName("KYRGuiWindow WindowContainerComponent");
    m_content->setVisible(true);
    m_content->setInterceptsMouseClicks(false, true);
    m_content->SetID(4);
    setContentNonOwned(m_content.get(), true);
    setDropShadowEnabled(false);
    LogFmtA("KYRGuiWindow::KYRGuiWindow() - exit constructor for %s", name.toRawUTF8());
}

KYRGuiWindow::~KYRGuiWindow()
{
    LogFmtA("KYRGuiWindow::~KYRGuiWindow - %p", static_cast<void*>(this));
    stopTimer(kGuiWindowRepaintTimer);
    stopTimer(kGuiWindowGarbageTimer);
    cancelPendingUpdate();
    m_queued.clear();
    Log("Before cleaning garbage.");
    CollectGarbage();
    Log("After cleaning garbage.");
    KYRGuiWindow::DestroyWindow();
    delete m_offscreenGraphics;
    delete m_offscreenBits;
    delete m_offscreenImage;
    std::free(m_buffer);
    if (m_wrappedHandle)
        ::DestroyWindow(m_wrappedHandle);
    clearContentComponent();
    if (GetHoverObject() && m_content && (GetHoverObject() == m_content.get() || m_content->isParentOf(GetHoverObject())))
        SetHoverObject(nullptr);
    m_content.reset();
}

void KYRGuiWindow::resized()
{
    juce::ResizableWindow::resized();
    m_width = getWidth();
    m_height = getHeight();
}

void KYRGuiWindow::focusOfChildComponentChanged(FocusChangeType)
{
    if (!HasKeyboardFocus())
        ReleaseMouseState();
}

void KYRGuiWindow::activeWindowStatusChanged()
{
    OnActivationChange(isActiveWindow() ? 1 : 0);
}

void KYRGuiWindow::handleAsyncUpdate()
{
    Lock();
    const bool pending = m_repaintPending;
    const auto area = m_pendingArea;
    m_repaintPending = false;
    m_pendingArea = {};
    Unlock();
    if (pending)
        repaint(area);
}

void KYRGuiWindow::RepaintArea(int x, int y, int width, int height)
{
    const juce::Rectangle<int> area(x, y, width, height);
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        repaint(area);
        return;
    }
    // Requests before the update runs are merged, none is lost.
    Lock();
    m_pendingArea = m_repaintPending ? m_pendingArea.getUnion(area) : area;
    m_repaintPending = true;
    Unlock();
    triggerAsyncUpdate();
}

juce::Rectangle<int> KYRGuiWindow::GetPendingRepaintArea()
{
    Lock();
    const auto area = m_repaintPending ? m_pendingArea : juce::Rectangle<int>();
    Unlock();
    return area;
}

void KYRGuiWindow::RepaintRect(const RECT& rect)
{
    RepaintArea(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void KYRGuiWindow::timerCallback(int timerID)
{
    if (timerID == kGuiWindowRepaintTimer)
        RepaintTick();
    else if (timerID == kGuiWindowGarbageTimer)
        CollectGarbage();
    else
        OnTimer(timerID);
}

void KYRGuiWindow::RepaintTick()
{
    if (m_repaintHoldCount > 0)
    {
        --m_repaintHoldCount;
        return;
    }
    if (isEnabled())
        InvalidateRegion();
    if (m_objectRepaintsEnabled)
        FlushObjectRepaints();
}

void KYRGuiWindow::SetRepaintInterval(int milliseconds)
{
    KYRGuiWindowBase::SetRepaintInterval(milliseconds);
    startTimer(kGuiWindowRepaintTimer, milliseconds);
}

// --- Mix-in ---------------------------------------------------------------------

juce::Component* KYRGuiWindow::GetTopComponent() const
{
    return m_content.get();
}

KYRGuiObject* KYRGuiWindow::GetContentComponent() const
{
    return m_content.get();
}

HWND KYRGuiWindow::GetNativeWindow() const
{
    return GetHwnd();
}

HWND KYRGuiWindow::GetHwnd() const
{
    if (!getPeer())
        return nullptr;
    if (HWND existing = pv::win32::WindowOfComponent(this))
        return existing;
    auto* self = const_cast<KYRGuiWindow*>(this);
    if (!self->m_wrappedHandle)
        self->m_wrappedHandle = pv::win32::WrapComponent(*self, nullptr, nullptr, 0);
    return m_wrappedHandle;
}

bool KYRGuiWindow::HasKeyboardFocus() const
{
    if (hasKeyboardFocus(true))
        return true;
    const HWND window = GetHwnd();
    return window && GetActiveWindow() == window;
}

float KYRGuiWindow::GetScaleFactor() const
{
    auto* display = GetDisplay();
    return display ? static_cast<float>(display->scale) : 1.0f;
}

const juce::Displays::Display* KYRGuiWindow::GetDisplay() const
{
    return juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getParentMonitorArea().getCentre());
}

// --- Creation -------------------------------------------------------------------

int KYRGuiWindow::StyleFlagsFromWin32Style(int style, bool hasParent, bool onTaskbar, int baseFlags)
{
    int flags = baseFlags & ~0x40000000;
    if (style & WS_CAPTION)
        flags |= juce::ComponentPeer::windowHasTitleBar;
    if (style & WS_THICKFRAME)
        flags |= juce::ComponentPeer::windowIsResizable;
    if (style & WS_MAXIMIZEBOX)
        flags |= juce::ComponentPeer::windowHasMaximiseButton | juce::ComponentPeer::windowHasCloseButton;
    if (style & WS_MINIMIZEBOX)
        flags |= juce::ComponentPeer::windowHasMinimiseButton | juce::ComponentPeer::windowHasCloseButton;
    if ((style & static_cast<int>(WS_POPUP)) && hasParent)
        flags |= 0x20000000;
    if (style & WS_SYSMENU)
        flags |= juce::ComponentPeer::windowAppearsOnTaskbar;
    else
        flags &= ~juce::ComponentPeer::windowAppearsOnTaskbar;
    if (onTaskbar)
        flags |= juce::ComponentPeer::windowAppearsOnTaskbar;
    return flags;
}

bool KYRGuiWindow::Create(HINSTANCE, HWND parent, int width, int height, int style, bool show, bool onTaskbar)
{
    if (style == 0)
        style = parent ? 0x46000000 : 0x06CF0000;
    const int override = GetStyleOverride();
    m_styleFlags = override >= 0 ? override
                                 : StyleFlagsFromWin32Style(style, parent != nullptr, onTaskbar,
                                                            juce::TopLevelWindow::getDesktopWindowStyleFlags());
    if (width > 0 && height > 0)
        Resize(width, height);
    m_parentWindow = parent;
    void* nativeParent = nullptr;
    juce::Component* parentComponent = parent ? pv::win32::ComponentOfWindow(parent) : nullptr;
    if (parentComponent && parentComponent->getPeer())
        nativeParent = parentComponent->getPeer()->getNativeHandle();
    addToDesktop(m_styleFlags, nativeParent);
    if (parentComponent)
        PlaceNear(parentComponent, false);
    if (show)
    {
        setVisible(true);
        if (HWND h = GetHwnd())
        {
            ShowWindow(h, SW_SHOW);
            ::SetFocus(h);
        }
    }
    return true;
}

bool KYRGuiWindow::Initialize(HINSTANCE module, HWND parent, int width, int height, int style, bool show,
                              bool onTaskbar)
{
    if (!Create(module, parent, width, height, style, show, onTaskbar))
    {
        LogFmtA("KYRGuiWindow::Initialize failed!");
        return false;
    }
    m_childWindow = (style & static_cast<int>(WS_CHILD)) != 0;
    Resize(width, height);
    startTimer(kGuiWindowRepaintTimer, m_repaintInterval);
    startTimer(kGuiWindowGarbageTimer, 1000);
    return true;
}

void KYRGuiWindow::DestroyWindow()
{
    OnDestroyZeWindow();
    if (isOnDesktop())
        removeFromDesktop();
}

void KYRGuiWindow::Resize(int width, int height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    m_content->setVisible(true);
    const auto position = getScreenPosition();
    setBounds(position.x, position.y, std::max(1, width), std::max(1, height));
    // resized() has stored the component's size; the record keeps what was asked.
    m_width = width;
    m_height = height;
    m_x = position.x;
    m_y = position.y;
}

LRESULT KYRGuiWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

int KYRGuiWindow::HitTestNonClient(POINT point, int flags)
{
    KYRGuiObject* capture = GetCapture();
    if (capture && capture != m_content.get())
        return capture->HitTestNonClient(POINT{point.x - capture->GetAbsX(), point.y - capture->GetAbsY()}, flags);
    if (auto* hover = GetHoverObject())
    {
        const RECT r = hover->GetAbsRect();
        if (PtInRect(&r, point))
            return hover->HitTestNonClient(POINT{point.x - hover->GetAbsX(), point.y - hover->GetAbsY()}, flags);
    }
    return 0;
}

void KYRGuiWindow::OnActivationChange(int activateParam)
{
    LogFmtA("KYRGuiWindow::OnActivationChange (%X)  activateParam=%d",
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)), activateParam & 0xFFFF);
    if ((activateParam & 0xFFFF) == 0)
        ReleaseMouseState();
}

void KYRGuiWindow::InvalidateContent(const RECT* rect)
{
    m_content->Invalidate(rect);
}

void KYRGuiWindow::Move(int x, int y)
{
    setTopLeftPosition(x, y);
    m_x = x;
    m_y = y;
}

void KYRGuiWindow::PlaceNear(juce::Component* component, bool onItsMonitor)
{
    const int width = getWidth();
    const int height = getHeight();
    int x;
    int y;
    if (component && onItsMonitor)
    {
        const auto a = component->getParentMonitorArea();
        x = a.getX() + a.getWidth() / 2 - width / 2;
        y = std::max(a.getY(), a.getY() + a.getHeight() / 2 - height / 2);
    }
    else
    {
        juce::Rectangle<int> r;
        if (component)
            r = component->getScreenBounds()
                    .toFloat()
                    .transformedBy(getTransform().inverted())
                    .getSmallestIntegerContainer();
        else
            r = getParentMonitorArea();
        x = r.getX() + r.getWidth() / 2 - width / 2;
        y = r.getY() + r.getHeight() / 2 - height / 2;
    }
    setBounds(x, y, width, height);
    m_x = x;
    m_y = y;
}

void KYRGuiWindow::EnableWindow(bool bringToFront)
{
    if (HWND h = GetHwnd())
        ::EnableWindow(h, TRUE);
    setEnabled(true);
    if (bringToFront)
        toFront(false);
}

void KYRGuiWindow::DisableWindow()
{
    if (HWND h = GetHwnd())
        ::EnableWindow(h, FALSE);
    setEnabled(false);
}

void KYRGuiWindow::SetFocus(POINT)
{
    if (HWND h = GetHwnd())
        ::SetFocus(h);
}

void KYRGuiWindow::SetFocusObject(KYRGuiObject* object)
{
    m_content->SetLinkedObject(object);
}

void KYRGuiWindow::SetTransparent(bool transparent, float cornerRadius)
{
    setOpaque(!transparent);
    m_content->setOpaque(!transparent);
    m_transparent = transparent;
    m_cornerRadius = cornerRadius;
}

// --- Content operations ---------------------------------------------------------

void KYRGuiWindow::AddChild(KYRGuiObject* object, int x, int y)
{
    m_content->AddChild(object, x, y);
}

void KYRGuiWindow::AddFloatingChild(KYRGuiObject* object, int x, int y)
{
    m_content->AddFloatingChild(object, x, y);
}

bool KYRGuiWindow::AddToTabOrder(KYRGuiObject* object, int position)
{
    return m_content->AddToTabOrder(object, position);
}

void KYRGuiWindow::RemoveChild(KYRGuiObject* object)
{
    m_content->RemoveChild(object, true);
}

bool KYRGuiWindow::IsChildObject(const KYRGuiObject* object, bool deep) const
{
    return m_content->IsChild(object, deep);
}

KYRGuiObject* KYRGuiWindow::GetFocusChild() const
{
    return m_content ? m_content->GetLinkedObject() : nullptr;
}

int KYRGuiWindow::GetTabOrderCount() const
{
    return m_content->GetTabOrderCount();
}

KYRGuiObject* KYRGuiWindow::GetTabOrderObject(int index) const
{
    return m_content->GetTabOrderObject(index);
}

KYRGuiObject* KYRGuiWindow::GetNextInTabOrder(KYRGuiObject* from, int direction) const
{
    return m_content->GetNextInTabOrder(from, direction);
}

void KYRGuiWindow::ReleaseMouseState()
{
    KYRGuiObject* hover = GetHoverObject();
    if (hover && (hover == m_content.get() || m_content->isParentOf(hover)))
    {
        const auto mouse = getMouseXYRelative();
        const int flags = MouseEventKeyFlags(juce::ModifierKeys::currentModifiers);
        const auto event = juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), mouse.toFloat(),
                                            juce::ModifierKeys::currentModifiers, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, this,
                                            this, juce::Time::getCurrentTime(), mouse.toFloat(),
                                            juce::Time::getCurrentTime(), 0, false);
        hover->OnMouse(kGuiMouseExit, POINT{mouse.x - hover->GetAbsX(), mouse.y - hover->GetAbsY()}, flags, event);
        if (auto* owner = static_cast<KYRGuiObject*>(hover->GetOwnerObject()))
            owner->OnMouse(kGuiMouseExit, POINT{mouse.x - owner->GetAbsX(), mouse.y - owner->GetAbsY()}, flags,
                           event);
        SetHoverObject(nullptr);
    }
    if (m_captureHeld)
        ::ReleaseCapture();
    m_captureHeld = false;
    m_capture = nullptr;
}
