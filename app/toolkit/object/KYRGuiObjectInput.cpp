// Input, timers, auto-scroll, bounds animation, fading, help and tooltips of
// the object base, and the screen helpers.
#include "object/KYRGuiObject.h"

#include "skin/GuiScrollbar.h"
#include "text/GuiTextHelpers.h"
#include "windows/KYRGuiWindowBase.h"

#include <chrono>
#include <cmath>

namespace
{
std::int64_t NowMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

POINT ToPoint(juce::Point<int> p)
{
    return POINT{p.x, p.y};
}

POINT EventPoint(const juce::MouseEvent& e)
{
    return ToPoint(e.getPosition());
}

juce::String& ManualAddress()
{
    static juce::String address;
    return address;
}

bool IsWebAddress(const juce::String& address)
{
    return address.startsWithIgnoreCase("https://") || address.startsWithIgnoreCase("http://");
}
}

int MouseEventKeyFlags(const juce::ModifierKeys& modifiers)
{
    int flags = 0;
    if (modifiers.isShiftDown())
        flags |= kGuiKeyShift;
    if (modifiers.isCtrlDown())
        flags |= kGuiKeyCtrl;
    if (modifiers.isAltDown())
        flags |= kGuiKeyAlt;
    return flags;
}

// --- Mouse ----------------------------------------------------------------------

void KYRGuiObject::mouseMoveOrDrag(const juce::MouseEvent& e)
{
    if (!IsEnabled() || e.originalComponent != this)
        return;
    m_lastMouse = EventPoint(e);
    OnMouse(kGuiMouseMove, m_lastMouse, MouseEventKeyFlags(e.mods), e);
}

void KYRGuiObject::mouseMove(const juce::MouseEvent& e)
{
    mouseMoveOrDrag(e);
}

void KYRGuiObject::mouseDrag(const juce::MouseEvent& e)
{
    mouseMoveOrDrag(e);
}

void KYRGuiObject::mouseEnter(const juce::MouseEvent& e)
{
    if (!IsEnabled() || e.originalComponent != this)
        return;
    m_hovering = true;
    if (auto* window = GetWindow())
        window->SetHoverObject(this);
    OnMouse(kGuiMouseEnter, EventPoint(e), MouseEventKeyFlags(e.mods), e);
}

void KYRGuiObject::mouseExit(const juce::MouseEvent& e)
{
    if (!IsEnabled() || e.originalComponent != this)
        return;
    m_hovering = false;
    auto* window = GetWindow();
    if (window || m_wantsMouseExit)
        OnMouse(kGuiMouseExit, EventPoint(e), MouseEventKeyFlags(e.mods), e);
    if (window)
    {
        window->SetHoverObject(nullptr);
        window->SetCursor(window->GetDefaultCursor());
    }
}

void KYRGuiObject::mouseDown(const juce::MouseEvent& e)
{
    if (!IsEnabled() || e.originalComponent != this)
        return;
    m_lastMouseDown = EventPoint(e);
    if (e.mods.isLeftButtonDown())
    {
        m_leftPressed = true;
        OnMouse(kGuiMouseLeftDown, m_lastMouseDown, MouseEventKeyFlags(e.mods), e);
    }
    else if (e.mods.isRightButtonDown())
    {
        m_rightPressed = true;
        OnMouse(kGuiMouseRightDown, m_lastMouseDown, MouseEventKeyFlags(e.mods), e);
    }
}

void KYRGuiObject::mouseUp(const juce::MouseEvent& e)
{
    if (!IsEnabled() || e.originalComponent != this)
        return;
    m_lastMouse = EventPoint(e);
    if (m_leftPressed && e.mods.isLeftButtonDown())
    {
        m_leftPressed = false;
        OnMouse(kGuiMouseLeftUp, m_lastMouse, MouseEventKeyFlags(e.mods), e);
    }
    if (m_rightPressed && e.mods.isRightButtonDown())
    {
        m_rightPressed = false;
        if (m_helpEnabled && m_helpPage.isNotEmpty() && m_helpMenuText.isNotEmpty())
            ShowHelpMenu();
        else
            OnMouse(kGuiMouseRightUp, m_lastMouse, MouseEventKeyFlags(e.mods), e);
    }
}

void KYRGuiObject::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!IsEnabled() || e.originalComponent != this)
        return;
    if (e.mods.isLeftButtonDown())
        OnMouse(kGuiMouseLeftDoubleClick, EventPoint(e), MouseEventKeyFlags(e.mods), e);
    else if (e.mods.isRightButtonDown())
        OnMouse(kGuiMouseRightDoubleClick, EventPoint(e), MouseEventKeyFlags(e.mods), e);
}

void KYRGuiObject::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.originalComponent != this)
        return;
    const POINT point = EventPoint(e);
    const int flags = MouseEventKeyFlags(e.mods);
    const int vertical = static_cast<int>(wheel.deltaY * 120.0f);
    const int horizontal = static_cast<int>(wheel.deltaX * 120.0f);
    if (IsEnabled())
    {
        if (wheel.deltaY != 0.0f && DispatchVerticalWheel(point, vertical, flags))
            return;
        if (wheel.deltaX != 0.0f && DispatchHorizontalWheel(point, horizontal, flags))
            return;
    }
    if (auto* window = GetWindow())
    {
        const POINT screen = LocalPointToScreen(this, point);
        if (wheel.deltaY != 0.0f)
            window->DispatchMouseAtScreen(screen, vertical, flags);
        if (wheel.deltaX != 0.0f)
            window->DispatchMouseWheel(screen, horizontal, flags);
    }
}

bool KYRGuiObject::DispatchVerticalWheel(POINT point, int amount, int keyFlags)
{
    for (int i = NumChildren() - 1; i >= 0; --i)
    {
        KYRGuiObject* child = ChildAt(i);
        if (!child->IsShown() || !child->IsEnabled() || IsContainerPart(child))
            continue;
        const POINT p = ChildToContentPoint(child, point);
        const RECT local = child->GetLocalRect();
        if (PtInRect(&local, p) && child->DispatchVerticalWheel(p, amount, keyFlags))
            return true;
    }
    return m_verticalBar ? static_cast<KYRGuiObject*>(m_verticalBar)->DispatchVerticalWheel(point, amount, keyFlags)
                         : false;
}

bool KYRGuiObject::DispatchHorizontalWheel(POINT point, int amount, int keyFlags)
{
    for (int i = NumChildren() - 1; i >= 0; --i)
    {
        KYRGuiObject* child = ChildAt(i);
        if (!child->IsShown() || !child->IsEnabled() || IsContainerPart(child))
            continue;
        const POINT p{point.x + GetAbsX() - child->GetAbsX(), point.y + GetAbsY() - child->GetAbsY()};
        const RECT local = child->GetLocalRect();
        if (PtInRect(&local, p) && child->DispatchHorizontalWheel(p, amount, keyFlags))
            return true;
    }
    return m_verticalBar
               ? static_cast<KYRGuiObject*>(m_verticalBar)->DispatchHorizontalWheel(point, amount, keyFlags)
               : false;
}

bool KYRGuiObject::SetTabFocus(bool)
{
    Invalidate(nullptr);
    return false;
}

// --- Keys -----------------------------------------------------------------------

bool KYRGuiObject::keyPressed(const juce::KeyPress& key)
{
    const bool up = !juce::KeyPress::isKeyCurrentlyDown(key.getKeyCode());
    const int flags = MouseEventKeyFlags(key.getModifiers());
    if (m_acceptsKeys && HandleKey(up, key.getKeyCode(), flags, 0, key))
        return true;
    if (auto* window = GetWindow())
        return window->HandleCommandKey(up ? 1 : 0, key.getKeyCode(), flags, 0, key);
    return false;
}

bool KYRGuiObject::HandleKey(bool up, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key)
{
    if (!up && (keyCode == 9 || keyCode == juce::KeyPress::tabKey) && GetTabOrderCount() > 0)
    {
        GetTabOrderObject(0)->SetTabFocus(true);
        return true;
    }
    for (int i = 0; i < NumChildren(); ++i)
    {
        KYRGuiObject* child = ChildAt(i);
        if (child->IsShown() && child->IsEnabled() && child->HandleKey(up, keyCode, keyFlags, reserved, key))
            return true;
    }
    return false;
}

bool KYRGuiObject::HandleKeyUp(int keyCode, int keyFlags)
{
    for (int i = 0; i < NumChildren(); ++i)
    {
        KYRGuiObject* child = ChildAt(i);
        if (child->IsShown() && child->IsEnabled() && child->HandleKeyUp(keyCode, keyFlags))
            return true;
    }
    return false;
}

// --- Timers ---------------------------------------------------------------------

bool KYRGuiObject::StartTimerSafe(int id, int intervalMs)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Requests queued by other threads come first.
        DrainTimerRequests();
        startTimer(id, intervalMs);
        return true;
    }
    Lock();
    m_timerRequests.push_back({true, id, intervalMs});
    m_timerRequestsPending = true;
    Unlock();
    triggerAsyncUpdate();
    return true;
}

bool KYRGuiObject::StopTimerSafe(int id)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        DrainTimerRequests();
        stopTimer(id);
        return true;
    }
    Lock();
    m_timerRequests.push_back({false, id, 0});
    m_timerRequestsPending = true;
    Unlock();
    triggerAsyncUpdate();
    return true;
}

int KYRGuiObject::GetQueuedTimerRequestCount()
{
    Lock();
    const int count = static_cast<int>(m_timerRequests.size());
    Unlock();
    return count;
}

void KYRGuiObject::DrainTimerRequests()
{
    std::vector<TimerRequest> requests;
    Lock();
    if (m_timerRequestsPending)
    {
        requests.swap(m_timerRequests);
        m_timerRequestsPending = false;
    }
    Unlock();
    for (const auto& r : requests)
    {
        if (r.start)
            startTimer(r.id, r.interval);
        else
            stopTimer(r.id);
    }
}

void KYRGuiObject::timerCallback(int id)
{
    switch (id)
    {
    case kGuiTimerAutoScrollX:
        AutoScrollTick(true, getMouseXYRelative().x);
        break;
    case kGuiTimerAutoScrollY:
        AutoScrollTick(false, getMouseXYRelative().y);
        break;
    case kGuiTimerAnimateBounds:
        AnimateBoundsTick();
        break;
    case kGuiTimerFade:
        FadeTick();
        break;
    default:
        OnTimer(id);
        break;
    }
}

// --- Auto-scroll ----------------------------------------------------------------

void KYRGuiObject::SetAutoScroll(bool horizontal, bool on, int nearEdge, int farEdge, int delayMs)
{
    const int timer = horizontal ? kGuiTimerAutoScrollX : kGuiTimerAutoScrollY;
    if (!on)
    {
        stopTimer(timer);
        return;
    }
    (horizontal ? m_scrollNearX : m_scrollNearY) = nearEdge;
    (horizontal ? m_scrollFarX : m_scrollFarY) = farEdge;
    if (!isTimerRunning(timer))
    {
        (horizontal ? m_autoScrollDelayX : m_autoScrollDelayY) = delayMs;
        (horizontal ? m_autoScrollStartX : m_autoScrollStartY) = NowMilliseconds();
        startTimer(timer, 100);
    }
}

void KYRGuiObject::SetAutoScrollHorizontal(bool on, int nearEdge, int farEdge, int delayMs)
{
    SetAutoScroll(true, on, nearEdge, farEdge, delayMs);
}

void KYRGuiObject::SetAutoScrollVertical(bool on, int nearEdge, int farEdge, int delayMs)
{
    SetAutoScroll(false, on, nearEdge, farEdge, delayMs);
}

void KYRGuiObject::SetAutoScrollLimitsX(int minimum, int maximum)
{
    m_scrollMinX = minimum;
    m_scrollMaxX = maximum;
}

void KYRGuiObject::SetAutoScrollLimitsY(int minimum, int maximum)
{
    m_scrollMinY = minimum;
    m_scrollMaxY = maximum;
}

void KYRGuiObject::AutoScrollTick(bool horizontal, int position)
{
    const std::int64_t start = horizontal ? m_autoScrollStartX : m_autoScrollStartY;
    const int delay = horizontal ? m_autoScrollDelayX : m_autoScrollDelayY;
    if (NowMilliseconds() - start < delay)
        return;
    const int nearEdge = horizontal ? m_scrollNearX : m_scrollNearY;
    const int farEdge = horizontal ? m_scrollFarX : m_scrollFarY;
    const int minimum = horizontal ? m_scrollMinX : m_scrollMinY;
    const int maximum = horizontal ? m_scrollMaxX : m_scrollMaxY;
    double speed = 0.0;
    if (position <= nearEdge && position >= minimum)
    {
        const double d = juce::jlimit(-100, -1, position == nearEdge ? -1 : position - nearEdge);
        speed = d * d * d / 20000.0 - 1.0;
    }
    else if (position >= farEdge && (horizontal ? position <= maximum : position < maximum))
    {
        const double d = juce::jlimit(1, 100, position - farEdge);
        speed = d * d * d / 20000.0 + 1.0;
    }
    else
    {
        return;
    }
    const int step = static_cast<int>(speed);
    if (horizontal)
        AutoScrollToX(GetAutoScrollX() + step);
    else
        AutoScrollToY(GetAutoScrollY() + step);
    juce::Desktop::getInstance().getMainMouseSource().triggerFakeMove();
}

// --- Bounds animation and fading ------------------------------------------------

void KYRGuiObject::AnimateBounds(juce::Rectangle<int> target, int durationMs)
{
    stopTimer(kGuiTimerAnimateBounds);
    m_animStart = getBoundsInParent();
    m_animTarget = target;
    m_animProgress = 0.0f;
    m_animStep = durationMs > 0 ? 20.0f / static_cast<float>(durationMs) : 1.0f;
    startTimer(kGuiTimerAnimateBounds, 20);
}

void KYRGuiObject::AnimateBoundsTick()
{
    m_animProgress += m_animStep;
    if (m_animProgress >= 1.0f)
    {
        stopTimer(kGuiTimerAnimateBounds);
        sendActionMessage("AnimationGuiObjDone");
        SetPosition(m_animTarget.getX(), m_animTarget.getY());
        SetSize(m_animTarget.getWidth(), m_animTarget.getHeight());
        return;
    }
    sendActionMessage("AnimatingGuiObj");
    const float p = m_animProgress;
    auto lerp = [p](int a, int b) { return a + static_cast<int>(static_cast<float>(b - a) * p); };
    const int left = lerp(m_animStart.getX(), m_animTarget.getX());
    const int right = lerp(m_animStart.getRight(), m_animTarget.getRight());
    const int top = lerp(m_animStart.getY(), m_animTarget.getY());
    const int bottom = lerp(m_animStart.getBottom(), m_animTarget.getBottom());
    SetPosition(std::min(left, right), std::min(top, bottom));
    SetSize(std::abs(right - left), std::abs(bottom - top));
}

void KYRGuiObject::FadeTo(float opacity, int durationMs)
{
    stopTimer(kGuiTimerFade);
    if (durationMs == 0)
    {
        setAlpha(opacity);
        return;
    }
    m_fadeStart = getAlpha();
    m_fadeCurrent = m_fadeStart;
    m_fadeTarget = opacity;
    m_fadeStep = 20.0f / static_cast<float>(durationMs);
    startTimer(kGuiTimerFade, 20);
}

void KYRGuiObject::FadeTick()
{
    bool done;
    if (m_fadeTarget > m_fadeStart)
    {
        m_fadeCurrent += m_fadeStep;
        done = m_fadeCurrent >= m_fadeTarget;
    }
    else
    {
        m_fadeCurrent -= m_fadeStep;
        done = m_fadeCurrent <= m_fadeTarget;
    }
    if (done)
    {
        m_fadeCurrent = m_fadeTarget;
        stopTimer(kGuiTimerFade);
        sendActionMessage("FadeGuiObjDone");
    }
    else
    {
        sendActionMessage("FadingGuiObj");
    }
    m_borderOpacity = m_fadeCurrent;
    setAlpha(m_fadeCurrent);
}

// --- Help and tooltips ----------------------------------------------------------

bool SetOnlineManualAddress(const juce::String& address)
{
    if (address.isNotEmpty() && !IsWebAddress(address))
        return false;
    ManualAddress() = address;
    return true;
}

juce::String GetOnlineManualAddress()
{
    return ManualAddress();
}

juce::String KYRGuiObject::GetHelpAddress() const
{
    const juce::String base = ManualAddress();
    if (base.isEmpty() || m_helpPage.isEmpty())
        return {};
    juce::String address = base + "/" + m_helpPage;
    if (m_helpAnchor.isNotEmpty())
        address << "#" << m_helpAnchor;
    return address;
}

void KYRGuiObject::ShowHelpMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(nullptr);
    menu.addItem(12, m_helpMenuText, true, false);
    const juce::String address = GetHelpAddress();
    menu.showMenuAsync(juce::PopupMenu::Options().withMousePosition(), [address](int result) {
        if (result == 12 && IsWebAddress(address))
            juce::URL(address).launchInDefaultBrowser();
    });
}

juce::String KYRGuiObject::getTooltip()
{
    const auto mouse = getMouseXYRelative();
    std::vector<char> buffer(2048, '\0');
    juce::String text;
    if (GetTooltipText(POINT{mouse.x, mouse.y}, buffer.data()))
    {
        buffer.back() = '\0';
        text = StringFromMultiByte(buffer.data());
    }
    return text.isEmpty() ? m_title : text;
}

// --- Cursor and capture ---------------------------------------------------------

HCURSOR KYRGuiObject::ApplyCursor(HCURSOR cursor)
{
    auto* window = GetWindow();
    if (!window)
        return LoadCursorA(nullptr, IDC_ARROW);
    window->SetCursor(cursor);
    return cursor;
}

HCURSOR KYRGuiObject::UpdateCursor(HCURSOR cursor)
{
    auto* window = GetWindow();
    if (!window)
        return LoadCursorA(nullptr, IDC_ARROW);
    return window->SetDefaultCursor(cursor);
}

HCURSOR KYRGuiObject::GetWindowCursor() const
{
    auto* window = GetWindow();
    return window ? window->GetDefaultCursor() : LoadCursorA(nullptr, IDC_ARROW);
}

void KYRGuiObject::SetCapture()
{
    if (auto* window = GetWindow())
        window->SetCapture(this, false);
}

bool KYRGuiObject::HasCapture() const
{
    auto* window = GetWindow();
    return window && window->GetCapture() == this;
}

KYRGuiObject* KYRGuiObject::ReleaseCapture()
{
    auto* window = GetWindow();
    if (!window)
        return nullptr;
    if (window->GetCapture() == this)
    {
        window->ReleaseCapture();
        return nullptr;
    }
    return window->GetCapture();
}

// --- Screen helpers -------------------------------------------------------------

POINT LocalPointToScreen(const juce::Component* component, POINT point)
{
    return ToPoint(component->localPointToGlobal(juce::Point<int>(point.x, point.y)));
}

RECT LocalRectToScreen(const juce::Component* component, const RECT& rect)
{
    const POINT a = LocalPointToScreen(component, POINT{rect.left, rect.top});
    const POINT b = LocalPointToScreen(component, POINT{rect.right, rect.bottom});
    return RECT{a.x, a.y, b.x, b.y};
}

POINT ScreenPointToLocal(const juce::Component* component, POINT point)
{
    return ToPoint(component->getLocalPoint(nullptr, juce::Point<int>(point.x, point.y)));
}

POINT GetLocalPointFromScreen(const juce::Component* component, POINT point)
{
    return ScreenPointToLocal(component, point);
}

const juce::Displays::Display* GetDisplayForComponent(const juce::Component* component)
{
    if (!component)
        return nullptr;
    if (auto* object = dynamic_cast<const KYRGuiObject*>(component))
        if (auto* window = object->GetWindow())
            if (auto* display = window->GetDisplay())
                return display;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    return displays.getDisplayForPoint(component->getParentMonitorArea().getCentre());
}

void LocalPointToPhysicalScreen(const juce::Component* component, POINT& point)
{
    const auto global = component->localPointToGlobal(juce::Point<int>(point.x, point.y));
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForPoint(component->getScreenPosition());
    if (!display)
        return;
    const double desktopScale = juce::Desktop::getInstance().getGlobalScaleFactor();
    const double ratio = display->scale / desktopScale;
    point.x = static_cast<LONG>((global.x - display->totalArea.getX() * desktopScale) * ratio +
                                display->topLeftPhysical.x);
    point.y = static_cast<LONG>((global.y - display->totalArea.getY() * desktopScale) * ratio +
                                display->topLeftPhysical.y);
}

POINT PhysicalScreenPointToLocal(const juce::Component* component, POINT point)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForPoint(component->getScreenPosition());
    if (!display)
        return point;
    const double desktopScale = juce::Desktop::getInstance().getGlobalScaleFactor();
    const double ratio = display->scale / desktopScale;
    const double gx = (point.x - display->topLeftPhysical.x) / ratio + display->totalArea.getX() * desktopScale;
    const double gy = (point.y - display->topLeftPhysical.y) / ratio + display->totalArea.getY() * desktopScale;
    return ToPoint(component->getLocalPoint(nullptr, juce::Point<int>(static_cast<int>(gx), static_cast<int>(gy))));
}

juce::DragAndDropContainer* FindDragAndDropContainer(KYRGuiObject* object)
{
    for (juce::Component* c = object; c; c = c->getParentComponent())
        if (auto* container = dynamic_cast<juce::DragAndDropContainer*>(c))
            return container;
    if (object)
        if (auto* window = object->GetWindow())
            return dynamic_cast<juce::DragAndDropContainer*>(window);
    return nullptr;
}

juce::MouseEvent MouseEventRelativeTo(juce::Component* component, const juce::MouseEvent& event, bool recompute)
{
    if (event.eventComponent == component)
        return event;
    const juce::MouseEvent relative = event.getEventRelativeTo(component);
    if (!recompute)
        return relative;
    return juce::MouseEvent(relative.source, relative.position, relative.mods, relative.pressure,
                            relative.orientation, relative.rotation, relative.tiltX, relative.tiltY, component,
                            component, relative.eventTime, relative.mouseDownPosition, relative.mouseDownTime,
                            relative.getNumberOfClicks(), relative.mouseWasDraggedSinceMouseDown());
}
