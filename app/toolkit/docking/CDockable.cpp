#include "docking/CDockable.h"

#include "display/DisplayHelpers.h"
#include "platform/win32/juce_bridge.h"
#include "text/GuiTextHelpers.h"
#include "text/GuiUtilities.h"

#include "skin/CSkin.h"
#include "skin/CursorManager.h"
#include "utilities/LanguageStrings.h"
#include "skin/ToolkitSettings.h"

#include <cmath>

namespace
{
DockingHost* gDockingHost = nullptr;
constexpr int kProjectCloseDetached = 1194;
constexpr int kProjectPlaceDetached = 1195;
constexpr WPARAM kIconSmall = 0;
constexpr WPARAM kIconBig = 1;
}

void SetDockingHost(DockingHost* host) { gDockingHost = host; }
DockingHost* GetDockingHost() { return gDockingHost; }

// --- CDockable -----------------------------------------------------------------------------

CDockable::CDockable(const juce::String& name, KYRGuiObject* content) : m_content(content), m_name(name)
{
    addActionListener(this);
}

CDockable::~CDockable()
{
    CloseDetachedWindow();
    removeActionListener(this);
}

void CDockable::DialogStateChanged(KYRGuiDialog*, int state)
{
    if (m_windowStateMirror != nullptr)
        *m_windowStateMirror = state;
}

void CDockable::ResizeContent(int width, int height)
{
    if (m_content != nullptr)
        m_content->SetSize(width, height);
}

CDetachedWindow* CDockable::CreateDetachedWindow() { return new CDetachedWindow(this, CanMaximize()); }

juce::Point<int> CDockable::GetMousePosition() const { return juce::Desktop::getMousePosition(); }

void CDockable::SetLocked(bool locked)
{
    m_locked = locked;
    if (m_lockedMirror != nullptr)
        *m_lockedMirror = locked;
}

RECT CDockable::WindowScreenRect() const
{
    if (m_window == nullptr)
        return RECT{0, 0, 0, 0};
    return RectangleToRECT(m_window->getScreenBounds());
}

void CDockable::actionListenerCallback(const juce::String& message)
{
    if (message == "KILL_DETACHED_WDO")
    {
        CloseDetachedWindow();
    }
    else if (message == "DESTROY_HWND")
    {
        if (m_windowToDestroy != nullptr && m_window != nullptr && m_window->GetHwnd() == m_windowToDestroy)
            m_window->DestroyWindow();
        m_windowToDestroy = nullptr;
    }
}

HWND CDockable::GetContentNativeWindow() const
{
    return m_content != nullptr ? pv::win32::WindowOfComponent(m_content) : nullptr;
}

void CDockable::CloseDetachedWindow()
{
    if (m_window != nullptr)
    {
        if (m_content != nullptr && m_content->GetParent() != nullptr &&
            (m_content->GetParent() == m_window->GetClientArea() ||
             m_content->GetParent() == m_window->GetContentComponent()))
            m_content->GetParent()->RemoveChild(m_content, false);
        if (m_windowHandle != nullptr && IsWindow(m_windowHandle))
        {
            SetWindowLongPtrA(m_windowHandle, GWLP_USERDATA, 0);
            ::DestroyWindow(m_windowHandle);
        }
        m_window->RemoveMaximizeListener(this);
        delete m_window;
        m_window = nullptr;
    }
    m_windowHandle = nullptr;
}

bool CDockable::IsRectUsable(const RECT& rect, bool wasMinimised, bool wasMaximised)
{
    if ((wasMinimised && CanMinimize()) || (wasMaximised && CanMaximize()))
        return true;
    if (m_frameWidth < 1 && m_frameHeight < 1)
    {
        const int border = static_cast<int>(GetBorderWidth());
        m_frameWidth = 2 * border;
        m_frameHeight = 30 + 2 * border;
    }
    const int width = (rect.right - rect.left) - m_frameWidth;
    const int height = (rect.bottom - rect.top) - m_frameHeight;
    if (width < GetMinDockWidth() || (GetMaxDockWidth() > 0 && GetMaxDockWidth() < width))
        return false;
    if (height < GetMinDockHeight() || (GetMaxDockHeight() > 0 && GetMaxDockHeight() < height))
        return false;
    juce::Rectangle<int> r = RECTToRectangle(rect);
    return IsRectOnDisplay(r, 0, 0, 0, 0);
}

void CDockable::GetDetachedContentSize(int& width, int& height) const
{
    width = height = 0;
    if (m_window == nullptr)
        return;
    const int border = static_cast<int>(m_window->GetBorderWidth());
    width = m_window->getWidth() - 2 * border;
    height = m_window->getHeight() - border;
}

void CDockable::BeginUndockPress(juce::Point<int> screen, juce::Point<int> inButton)
{
    m_undockButtonPressed = true;
    m_pressStartedOnButton = true;
    m_pressPosition = screen;
    m_pressOffset = inButton;
}

void CDockable::EndUndockPress()
{
    m_undockButtonPressed = false;
    if (m_pressStartedOnButton)
    {
        if (m_content != nullptr)
            if (auto* window = m_content->GetWindow())
                window->ReleaseCapture();
        m_pressStartedOnButton = false;
    }
    if (!m_undocked)
        TellListeners([this](Listener* l) { l->OnDockablePressReleased(this); });
}

void CDockable::Undock(bool atMouse, RECT* target, int, bool maximise)
{
    if (m_undocked || !CanUndock(atMouse, target))
        return;
    m_undocked = true;
    if (atMouse && m_content != nullptr)
        if (auto* window = m_content->GetWindow())
            window->ReleaseCapture();
    m_pressStartedOnButton = false;
    const juce::Point<int> mouse = GetMousePosition();
    int contentWidth = std::max(GetDockWidth(), GetMinDockWidth());
    int contentHeight = std::max(GetDockHeight(), GetMinDockHeight());
    TellListeners([this](Listener* l) { l->OnDockableAboutToUndock(m_content, 0); });

    if (m_window != nullptr)
        CloseDetachedWindow();
    m_window = CreateDetachedWindow();
    m_window->SetTitle(GetDockTitle().toRawUTF8());
    m_window->SetBorderWidth(GetBorderWidth());
    m_window->AddMaximizeListener(this);
    m_window->m_hasHelpButton = m_hasHelpButton;
    m_window->m_helpPage = m_helpPage;
    m_window->m_helpAnchor = m_helpAnchor;
    m_window->m_helpCallback = m_helpCallback;
    m_window->m_helpData = m_helpData;
    const POINT offset = m_window->GetClientOffset();
    m_frameWidth = offset.x;
    m_frameHeight = offset.y;
    m_window->m_cursorToApply = m_cursor;

    int windowWidth = contentWidth + m_frameWidth;
    int windowHeight = contentHeight + m_frameHeight;
    if (target != nullptr && IsRectUsable(*target, false, false))
    {
        windowWidth = target->right - target->left;
        windowHeight = target->bottom - target->top;
        contentWidth = windowWidth - m_frameWidth;
        contentHeight = windowHeight - m_frameHeight;
    }
    m_window->Go(gGuiToolkit.resourceModule, GetOwnerWindow(), windowWidth, windowHeight, false, nullptr, false,
                 static_cast<int>(0x86000000u));
    m_window->SetTitle(GetDockTitle().toRawUTF8());
    m_windowHandle = m_window->GetHwnd();

    char tooltip[256] = {};
    MyLoadString("tt_lock_undocked", tooltip, sizeof tooltip, nullptr, true);
    m_window->AddTitleBarButton(kDetachedWindowLockButton, "dockable-unlocked-button", "", tooltip, true,
                                "dockable-locked-button", m_locked && !atMouse, false, false);
    m_window->SetMinimumSize(m_frameWidth + GetMinDockWidth(), m_frameHeight + GetMinDockHeight());
    m_window->SetMaximumSize(GetMaxDockWidth() >= 1 ? m_frameWidth + GetMaxDockWidth() : -1,
                             GetMaxDockHeight() >= 1 ? m_frameHeight + GetMaxDockHeight() : -1);
    m_window->Move(0, 0);
    m_window->Resize(windowWidth, windowHeight);
    if (m_windowHandle != nullptr)
        if (HICON icon = LoadIconA(gGuiToolkit.resourceModule, MAKEINTRESOURCEA(GetProgramIconId())))
        {
            SendMessageA(m_windowHandle, WM_SETICON, kIconBig, reinterpret_cast<LPARAM>(icon));
            SendMessageA(m_windowHandle, WM_SETICON, kIconSmall, reinterpret_cast<LPARAM>(icon));
        }

    const bool placedAtMouse = atMouse && m_content != nullptr && m_content->GetWindow() != nullptr;
    if (placedAtMouse)
    {
        int x, y;
        if (m_fixedOffset)
        {
            x = mouse.x + m_fixedOffsetX;
            y = mouse.y + m_fixedOffsetY;
        }
        else
        {
            x = mouse.x - m_frameWidth / 2 - m_pressOffset.x;
            y = mouse.y - m_frameHeight / 2 - m_pressOffset.y;
            if (contentWidth < m_content->GetWidth())
                x += (m_content->GetWidth() - contentWidth - m_frameWidth) / 2;
            if (contentHeight < m_content->GetHeight())
                y += (m_content->GetHeight() - m_frameHeight - windowHeight) / 2;
        }
        AdjustUndockPosition(x, y);
        m_window->Move(x, y);
        m_undockWindowPosition = {x, y};
        if (juce::ModifierKeys::currentModifiers.isLeftButtonDown() &&
            juce::Desktop::getInstance().getNumDraggingMouseSources() > 0)
            m_window->FollowMouse();
    }

    const HWND nativeContent = GetContentNativeWindow();
    if (m_content != nullptr && m_window->GetClientArea() != nullptr && nativeContent != nullptr)
    {
        // A native window goes into the detached window as its child, at the client area's origin.
        const int border = static_cast<int>(m_window->GetBorderWidth());
        if (KYRGuiObject* parent = m_content->GetParent())
            parent->RemoveChild(m_content, false);
        ::SetParent(nativeContent, m_windowHandle);
        m_window->GetClientArea()->AddChild(m_content, 0, 0);
        ::SetWindowPos(nativeContent, nullptr, border, m_window->GetTitleBarHeight() + border, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (IsIconic(nativeContent))
            ::ShowWindow(nativeContent, SW_RESTORE);
        InvalidateRect(nativeContent, nullptr, TRUE);
    }
    else if (m_content != nullptr && m_window->GetClientArea() != nullptr)
    {
        const int border = static_cast<int>(m_window->GetBorderWidth());
        if (KYRGuiObject* parent = m_content->GetParent())
            parent->RemoveChild(m_content, false);
        m_window->GetClientArea()->AddChild(m_content, border, 0);
        m_content->SetSize(contentWidth - 2 * border, contentHeight - border);
        m_content->Show();
        m_content->SetSize(contentWidth - 2 * border, contentHeight - border);
        m_content->Invalidate(nullptr);
    }

    if (!placedAtMouse)
    {
        if (target != nullptr && IsRectUsable(*target, false, false))
        {
            m_window->Resize(target->right - target->left, target->bottom - target->top);
            m_window->Move(target->left, target->top);
        }
        else if (target != nullptr && gDockingHost != nullptr && gDockingHost->IsDpiAwarenessOff())
        {
            m_window->PlaceNear(gDockingHost->GetMainWindowComponent(), false);
        }
        else
        {
            m_window->PlaceNear(nullptr, false);
        }
    }
    m_window->setVisible(true);
    m_undockMouse = mouse;
    if (atMouse && m_undockButtonPressed)
        m_movingWithCapture = true;
    m_window->Resize(windowWidth, windowHeight);
    if (maximise && CanMaximize())
        m_window->Maximize();

    TellListeners([this](Listener* l) { l->OnDockableUndocked(this); });
    if (atMouse)
    {
        TellListeners([this, windowWidth, windowHeight](Listener* l) {
            l->OnDockableDragStarted(this, windowWidth, windowHeight);
        });
        m_dropTracking = true;
        SetLocked(false);
    }
}

void CDockable::Dock(RECT* target)
{
    if (!m_undocked)
        return;
    m_undocked = false;
    if (m_window != nullptr && m_content != nullptr && m_window->GetClientArea() != nullptr &&
        m_content->GetParent() == m_window->GetClientArea())
        m_window->GetClientArea()->RemoveChild(m_content, false);
    const HWND old = m_windowHandle;
    m_windowHandle = nullptr;
    TellListeners([this, target, old](Listener* l) { l->OnDockableDocked(m_content, m_name, target, old); });
    if (target != nullptr)
    {
        m_windowToDestroy = old;
        sendActionMessage("DESTROY_HWND");
    }
}

bool CDockable::TrackUndockDrag()
{
    if (!m_undockButtonPressed)
        return false;
    const juce::Point<int> mouse = GetMousePosition();
    if (!m_undocked)
    {
        const bool vertical = UndocksOnVerticalDrag() && std::abs(mouse.y - m_pressPosition.y) >= kUndockDragThreshold;
        const bool horizontal =
            UndocksOnHorizontalDrag() && std::abs(mouse.x - m_pressPosition.x) >= kUndockDragThreshold;
        if (!vertical && !horizontal)
            return false;
        Undock(true, nullptr, 0, false);
        m_monitors = GetMonitorWorkAreas();
        return true;
    }
    if (m_movingWithCapture && m_window != nullptr)
    {
        const int x = m_undockWindowPosition.x + (mouse.x - m_undockMouse.x);
        const int y = m_undockWindowPosition.y + (mouse.y - m_undockMouse.y);
        const auto bounds = m_window->getScreenBounds();
        RECT r{x, y, x + bounds.getWidth() + 1, y + bounds.getHeight() + 1};
        KeepRectOnMonitors(r, m_monitors, m_window->GetTitleBarHeight());
        m_window->Move(r.left, r.top);
    }
    if (!m_locked)
    {
        RECT screen = WindowScreenRect();
        TellListeners([this, &screen](Listener* l) { l->OnDockableMoved(m_content, &screen); });
    }
    return false;
}

void CDockable::OnDetachedWindowMoved()
{
    if (!m_undocked || m_locked)
        return;
    if (m_movingWithCapture && !IsDockTargetAvailable())
    {
        m_movingWithCapture = false;
        return;
    }
    m_movedSinceUndock = true;
    if (!m_dropTracking)
    {
        const RECT client = m_window != nullptr ? m_window->GetClientRect() : RECT{0, 0, 0, 0};
        TellListeners([this, &client](Listener* l) {
            l->OnDockableDragStarted(this, client.right - client.left, client.bottom - client.top);
        });
        m_dropTracking = true;
    }
    RECT screen = WindowScreenRect();
    TellListeners([this, &screen](Listener* l) { l->OnDockableMoved(m_content, &screen); });
}

// --- CDetachedWindow -------------------------------------------------------------------------

namespace
{
bool ResizableFor(CDockable* dockable)
{
    return !(dockable->GetDockWidth() == dockable->GetMinDockWidth() &&
             dockable->GetDockWidth() == dockable->GetMaxDockWidth() &&
             dockable->GetDockHeight() == dockable->GetMinDockHeight() &&
             dockable->GetDockHeight() == dockable->GetMaxDockHeight());
}
}

CDetachedWindow::CDetachedWindow(CDockable* dockable, bool canMaximize)
    : KYRGuiDialog(false, ResizableFor(dockable), "mdgeneric", 0, dockable->GetName()),
      m_dockable(dockable),
      m_canMaximize(canMaximize),
      m_created(juce::Time::currentTimeMillis())
{
    m_keepOnMonitors = true;
    if (gGuiToolkit.commandManager != nullptr)
        if (auto* mappings = gGuiToolkit.commandManager->getKeyMappings())
            addKeyListener(mappings);
    m_project = gDockingHost != nullptr ? gDockingHost->GetProjectObservable() : nullptr;
    if (m_project != nullptr)
    {
        m_project->RegisterObservations(this, kProjectCloseDetached, kProjectPlaceDetached, -1);
        RegisterObservations(m_project);
    }
}

CDetachedWindow::~CDetachedWindow()
{
    if (m_project != nullptr)
        m_project->RemoveObserver(this);
    if (gGuiToolkit.commandManager != nullptr)
        if (auto* mappings = gGuiToolkit.commandManager->getKeyMappings())
            removeKeyListener(mappings);
}

void CDetachedWindow::resized()
{
    if (m_dockable == nullptr || m_dockable->IsUndocked())
        KYRGuiDialog::resized();
}

void CDetachedWindow::moved()
{
    KYRGuiDialog::moved();
    sendActionMessage("detached window moved");
}

void CDetachedWindow::Resize(int width, int height)
{
    if (GetClientArea() == nullptr || m_dockable == nullptr)
    {
        KYRGuiDialog::Resize(width, height);
        return;
    }
    // While the user drags the frame the content is laid out at most once per interval.
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    if (m_dragPhaseActive && m_dockable->m_resizeInterval > 0 &&
        now - m_lastLayout < static_cast<juce::uint32>(m_dockable->m_resizeInterval))
        return;
    m_lastLayout = now;
    ++m_layouts;
    KYRGuiDialog::Resize(width, height);
    const RECT client = GetClientRect();
    const int border = static_cast<int>(GetBorderWidth());
    const int clientWidth = client.right - client.left;
    const int clientHeight = client.bottom - client.top;
    KYRGuiObject* content = m_dockable->GetContent();
    if (const HWND native = m_dockable->GetContentNativeWindow(); native != nullptr && content != nullptr)
    {
        MoveWindow(native, border, GetTitleBarHeight() + border, clientWidth, clientHeight, TRUE);
        content->SetSize(clientWidth, clientHeight);
        content->Invalidate(nullptr);
        m_dockable->ResizeContent(clientWidth - 2 * border, clientHeight - border);
        if (m_dockable->m_rememberedRect != nullptr && GetMaximizeState() != 2)
            GetWindowRect(native, m_dockable->m_rememberedRect);
    }
    else if (content != nullptr && content->GetParent() == GetClientArea())
    {
        m_dockable->ResizeContent(clientWidth - 2 * border, clientHeight - border);
    }
    if (m_dockable->m_rememberedRect != nullptr && GetMaximizeState() != 2)
        *m_dockable->m_rememberedRect = RectangleToRECT(getScreenBounds());
}

void CDetachedWindow::Move(int x, int y)
{
    KYRGuiDialog::Move(x, y);
    if (m_dockable != nullptr && m_dockable->m_rememberedRect != nullptr && GetMaximizeState() != 2)
        *m_dockable->m_rememberedRect = RectangleToRECT(getScreenBounds());
}

bool CDetachedWindow::Go(HINSTANCE module, HWND parent, int width, int height, bool centred, const POINT* position,
                         bool onTaskbar, int style)
{
    const bool shown = KYRGuiDialog::Go(module, parent, width, height, centred, position, onTaskbar, style);
    if (shown && m_cursorToApply != nullptr)
    {
        m_replacedCursor = GetDefaultCursor();
        SetCursor(m_cursorToApply);
    }
    return shown;
}

bool CDetachedWindow::OnClose()
{
    if (m_dockable != nullptr)
    {
        if (KYRGuiObject* content = m_dockable->GetContent())
            if (KYRGuiObject* parent = content->GetParent())
                if (parent == GetClientArea() || parent == GetContentComponent())
                    parent->RemoveChild(content, false);
        m_dockable->Dock(nullptr);
    }
    return true;
}

void CDetachedWindow::OnHelp()
{
    if (m_helpCallback != nullptr)
        m_helpCallback(m_helpPage, m_helpAnchor, m_helpData);
    OpenHelpTopic(m_helpPage, m_helpAnchor);
}

void CDetachedWindow::FollowMouse()
{
    auto& desktop = juce::Desktop::getInstance();
    if (desktop.getNumDraggingMouseSources() < 1)
        return;
    m_dragStart = m_dragLast = desktop.getDraggingMouseSource(0)->getScreenPosition();
    m_dragStartBounds = getScreenBounds();
    startTimer(kDetachedWindowDragTimer, 50);
}

void CDetachedWindow::timerCallback(int timerID)
{
    if (timerID != kDetachedWindowDragTimer)
    {
        KYRGuiDialog::timerCallback(timerID);
        return;
    }
    auto& desktop = juce::Desktop::getInstance();
    if (juce::ModifierKeys::currentModifiers.isLeftButtonDown() && desktop.getNumDraggingMouseSources() > 0)
    {
        const auto position = desktop.getDraggingMouseSource(0)->getScreenPosition();
        if (position != m_dragLast)
        {
            m_dragLast = position;
            Move(m_dragStartBounds.getX() + static_cast<int>(position.x - m_dragStart.x),
                 m_dragStartBounds.getY() + static_cast<int>(position.y - m_dragStart.y));
        }
        return;
    }
    stopTimer(kDetachedWindowDragTimer);
    if (m_dockable != nullptr)
    {
        m_dockable->m_movingWithCapture = false;
        m_dockable->m_dropTracking = false;
    }
}

bool CDetachedWindow::HandleCommandKey(int kind, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key)
{
    // A key of an application command runs the command at once (the window mix-in invokes it).
    auto* manager = gGuiToolkit.commandManager;
    if (kind == 0 && manager != nullptr && manager->getKeyMappings() != nullptr &&
        manager->getKeyMappings()->findCommandForKeyPress(key) > 0)
        return KYRGuiWindowBase::HandleCommandKey(kind, keyCode, keyFlags, reserved, key);
    return KYRGuiDialog::HandleCommandKey(kind, keyCode, keyFlags, reserved, key);
}

bool CDetachedWindow::DispatchMouse(int type, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    if (m_dockable != nullptr && m_dockable->IsMovingWithCapture())
    {
        if (type == kGuiMouseMove)
        {
            if (m_cursorToApply != nullptr)
                SetCursor(m_cursorToApply);
            m_dockable->TrackUndockDrag();
            return true;
        }
        if (type == kGuiMouseLeftUp)
        {
            if (!m_dockable->IsLocked())
            {
                m_dockable->TellListeners([this](CDockable::Listener* l) { l->OnDockableDropped(m_dockable); });
                m_dockable->m_dropTracking = false;
                m_dockable->m_movedSinceUndock = false;
            }
            m_dockable->m_undockButtonPressed = false;
            m_dockable->m_movingWithCapture = false;
            if (GetCapture() != nullptr)
                ReleaseCapture();
            m_dockable->m_pressOffset = {};
            if (m_replacedCursor != nullptr)
                SetCursor(m_replacedCursor);
        }
    }
    return KYRGuiDialog::DispatchMouse(type, point, keyFlags, event);
}

void CDetachedWindow::HandleNotification(int message, void* data, Observable* from)
{
    const int widthBefore = GetStoredWidth();
    const int heightBefore = GetStoredHeight();
    const int xBefore = GetStoredX();
    const int yBefore = GetStoredY();
    if (message == kTextureDrag && data != nullptr)
        m_dragPhaseActive = static_cast<TTextureDragRecord*>(data)->phase != 2;
    KYRGuiDialog::HandleNotification(message, data, from);
    if (m_dockable == nullptr)
        return;
    if (message == kTextureDrag && data != nullptr)
    {
        const auto* drag = static_cast<TTextureDragRecord*>(data);
        if (drag->phase == 2)
        {
            if (m_dockable->m_movedSinceUndock && m_dockable->IsUndocked() && !m_dockable->IsLocked())
                m_dockable->TellListeners([this](CDockable::Listener* l) { l->OnDockableDropped(m_dockable); });
            m_dockable->m_dropTracking = false;
            m_dockable->m_movedSinceUndock = false;
        }
        else if (drag->moved && GetStoredWidth() == widthBefore && GetStoredHeight() == heightBefore &&
                 (GetStoredX() != xBefore || GetStoredY() != yBefore))
        {
            m_dockable->OnDetachedWindowMoved();
        }
    }
    else if (message == kGuiButtonPressed &&
             static_cast<int>(reinterpret_cast<std::intptr_t>(data)) == kDetachedWindowLockButton)
    {
        m_dockable->SetLocked(IsTitleButtonToggled(kDetachedWindowLockButton));
    }
    else if (message == kProjectPlaceDetached)
    {
        PlaceNear(nullptr, false);
        if (m_dockable->m_rememberedRect != nullptr && GetMaximizeState() != 2)
            *m_dockable->m_rememberedRect = RectangleToRECT(getScreenBounds());
    }
    else if (message == kProjectCloseDetached)
    {
        Close();
    }
}

// --- CDockableContainer ----------------------------------------------------------------------

CDockableContainer::CDockableContainer()
{
    m_highlightColour = GetGlobalSkin().GetColour("mdgeneric-docking-rect", "solid color", juce::Colour(227, 239, 122));
}

juce::Point<int> CDockableContainer::GetMousePosition() const { return juce::Desktop::getMousePosition(); }

RECT CDockableContainer::GetHostScreenRect()
{
    if (m_host == nullptr)
        return RECT{0, 0, -1, -1};
    return RectangleToRECT(m_host->getScreenBounds());
}

void CDockableContainer::OnDockableDragStarted(CDockable* dockable, int width, int height)
{
    m_rects.clear();
    if (dockable != nullptr && (!dockable->IsMovingWithCapture() || dockable->IsDockTargetAvailable()))
        CollectDockRects(m_rects, dockable->GetName(), width, height);
    m_hostOrigin = GetHostScreenRect();
}

void CDockableContainer::OnDockableMoved(KYRGuiObject*, RECT*)
{
    const juce::Point<int> mouse = GetMousePosition();
    const POINT p{mouse.x - m_hostOrigin.left, mouse.y - m_hostOrigin.top};
    int found = -1;
    for (int i = 0; i < m_rects.size(); ++i)
    {
        const RECT& r = m_rects.getReference(i);
        if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom)
        {
            found = i;
            break;
        }
    }
    if (found != m_highlighted)
    {
        m_highlighted = found;
        if (!HandlesHighlightRepaint() && m_host != nullptr)
        {
            m_host->repaint();
            if (HWND host = GetHostWindow())
                UpdateWindow(host);
        }
    }
}

void CDockableContainer::OnDockableDropped(CDockable* dockable)
{
    if (m_highlighted < 0 || m_highlighted >= m_rects.size() || dockable == nullptr)
        return;
    RECT rect = m_rects.getReference(m_highlighted);
    m_highlighted = -1;
    dockable->Dock(&rect);
}

void CDockableContainer::PaintDockHighlight(juce::Graphics& g)
{
    if (m_highlighted < 0 || m_highlighted >= m_rects.size())
        return;
    const RECT& r = m_rects.getReference(m_highlighted);
    g.setColour(GetHighlightColour());
    g.drawRect(juce::Rectangle<float>(static_cast<float>(r.left), static_cast<float>(r.top),
                                      static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top)),
               static_cast<float>(GetHighlightThickness()));
}

// --- UndockButtonTracker -----------------------------------------------------------------------

void UndockButtonTracker::OnMouse(int code, juce::Point<int> screen, juce::Point<int> inButton)
{
    if (m_dockable == nullptr)
        return;
    switch (code)
    {
    case kGuiMouseLeftDown:
        if (m_dockable->IsUndocked() || !m_dockable->CanUndock(true, nullptr))
            return;
        m_dragging = true;
        m_dockable->BeginUndockPress(screen, inButton);
        break;
    case kGuiMouseMove:
        if (m_dragging && !m_dockable->IsUndocked() && m_dockable->TrackUndockDrag())
            m_dragging = false;
        break;
    case kGuiMouseLeftUp:
        m_dragging = false;
        m_dockable->EndUndockPress();
        break;
    case kGuiMouseEnter:
        for (int i = m_listeners.size() - 1; i >= 0; --i)
            m_listeners[i]->OnDockableAboutToUndock(nullptr, 0);
        break;
    case kGuiMouseExit:
        if (!m_dragging)
            for (int i = m_listeners.size() - 1; i >= 0; --i)
                m_listeners[i]->OnDockableUndocked(m_dockable);
        break;
    default:
        break;
    }
}

// --- CDragToUndockButton -----------------------------------------------------------------------

namespace
{
constexpr int kHandCursorId = 7;
}

CDragToUndockButton::CDragToUndockButton(CDockable* dockable, int controlId, const char* skinName,
                                         const char* tooltipKey, int buttonStyle)
    : GuiButton(controlId, skinName, "", tooltipKey, kGuiButtonPressed, 0, -1, true),
      m_dockable(dockable),
      m_tracker(dockable)
{
    SetStyle(static_cast<BYTE>(buttonStyle));
    UpdateHandCursor();
}

void CDragToUndockButton::UpdateHandCursor() { setMouseCursor(GetCursorManager().GetMouseCursor(kHandCursorId)); }

bool CDragToUndockButton::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    const bool handled = GuiButton::OnMouse(code, point, keyFlags, event);
    if (m_dockable == nullptr)
        return handled;
    if (code == kGuiMouseMove || code == kGuiMouseEnter)
        UpdateHandCursor();
    if (m_dockable->IsUndocked() || !m_dockable->CanUndock(true, nullptr))
        return handled;
    const auto screen = event.getScreenPosition();
    m_tracker.OnMouse(code, screen, {point.x, point.y});
    return handled;
}
