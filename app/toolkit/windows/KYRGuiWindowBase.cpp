#include "windows/KYRGuiWindowBase.h"

#include "fileutil/Log.h"
#include "object/KYRGuiObject.h"
#include "skin/CursorManager.h"
#include "skin/ToolkitSettings.h"
#include "utilities/Observable.h"

namespace
{
KYRGuiObject* gHoverObject = nullptr;
juce::TooltipWindow* gSharedTooltip = nullptr;
int gTooltipUsers = 0;
juce::SpinLock gTooltipLock;

bool IsInside(const KYRGuiObject* object, const KYRGuiObject* container)
{
    return object && container && (object == container || container->isParentOf(object));
}
}

KYRGuiWindowBase::KYRGuiWindowBase()
{
    m_defaultCursor = LoadCursorA(nullptr, IDC_ARROW);
    const juce::SpinLock::ScopedLockType lock(gTooltipLock);
    if (++gTooltipUsers == 1)
    {
        delete gSharedTooltip;
        gSharedTooltip = new juce::TooltipWindow(nullptr, 700);
    }
    m_tooltipWindow = gSharedTooltip;
    if (m_tooltipWindow)
        m_tooltipWindow->setOpaque(false);
}

KYRGuiWindowBase::~KYRGuiWindowBase()
{
    {
        const juce::SpinLock::ScopedLockType lock(gTooltipLock);
        if (--gTooltipUsers == 0)
        {
            delete gSharedTooltip;
            gSharedTooltip = nullptr;
        }
    }
    m_queued.clear();
    m_garbage.RemoveAll();
}

juce::TooltipWindow* KYRGuiWindowBase::GetSharedTooltipWindow()
{
    return gSharedTooltip;
}

// --- Hover and capture ----------------------------------------------------------

void KYRGuiWindowBase::SetHoverObject(KYRGuiObject* object)
{
    gHoverObject = object;
}

KYRGuiObject* KYRGuiWindowBase::GetHoverObject() const
{
    return gHoverObject;
}

KYRGuiObject* KYRGuiWindowBase::GetGlobalHoverObject()
{
    return gHoverObject;
}

void KYRGuiWindowBase::ClearGlobalHoverObject(const KYRGuiObject* object)
{
    if (gHoverObject == object)
        gHoverObject = nullptr;
}

void KYRGuiWindowBase::SetCapture(KYRGuiObject* object, bool keep)
{
    if (keep)
        return;
    m_capture = object;
    m_captureHeld = true;
}

void KYRGuiWindowBase::ReleaseCapture()
{
    m_capture = nullptr;
    m_captureHeld = false;
}

// --- Tooltips -------------------------------------------------------------------

void KYRGuiWindowBase::SetTooltipDelay(int milliseconds)
{
    m_tooltipDelay = milliseconds;
    if (m_tooltipWindow)
        m_tooltipWindow->setMillisecondsBeforeTipAppears(milliseconds);
}

void KYRGuiWindowBase::ShowTooltip()
{
    auto* content = GetContentComponent();
    if (!content || !m_tooltipWindow)
        return;
    const juce::String text = static_cast<juce::TooltipClient*>(content)->getTooltip();
    if (text.isNotEmpty())
        m_tooltipWindow->displayTip(juce::Desktop::getMousePosition(), text);
}

bool KYRGuiWindowBase::IsTooltipShown() const
{
    return m_tooltipWindow && m_tooltipWindow->getParentComponent() != nullptr;
}

void KYRGuiWindowBase::SuppressTooltips(bool suppress)
{
    if (m_tooltipWindow)
        m_tooltipWindow->setMillisecondsBeforeTipAppears(suppress ? 1000000000 : m_tooltipDelay);
}

// --- Cursors --------------------------------------------------------------------

HCURSOR KYRGuiWindowBase::SetDefaultCursor(HCURSOR cursor)
{
    const HCURSOR previous = m_defaultCursor;
    m_defaultCursor = cursor;
    return previous;
}

void KYRGuiWindowBase::SetCursor(HCURSOR cursor)
{
    m_cursorApplied = true;
    const HCURSOR shown = m_overrideCursor ? m_overrideCursor : cursor;
    // The cursor shows on the component under the mouse: the hover object when
    // it is in this window, else the window itself.
    juce::Component* target = GetTopComponent();
    if (auto* hover = GetHoverObject(); hover && IsInside(hover, GetContentComponent()))
        target = hover;
    if (!target)
        return;
    target->setMouseCursor(MouseCursorFromHandle(shown));
    target->updateMouseCursor();
}

void KYRGuiWindowBase::SetOverrideCursor(HCURSOR cursor)
{
    m_overrideCursor = cursor;
    if (cursor)
        SetCursor(cursor);
}

juce::MouseCursor MouseCursorFromHandle(HCURSOR cursor)
{
    if (!cursor)
        return juce::MouseCursor::NormalCursor;
    if (IsImageCursor(cursor))
        return MouseCursorOfImageCursor(cursor);
    using MC = juce::MouseCursor;
    static const struct
    {
        LPCSTR id;
        MC::StandardCursorType type;
    } standard[] = {
        {IDC_ARROW, MC::NormalCursor},
        {IDC_IBEAM, MC::IBeamCursor},
        {IDC_WAIT, MC::WaitCursor},
        {IDC_CROSS, MC::CrosshairCursor},
        {IDC_SIZENWSE, MC::TopLeftCornerResizeCursor},
        {IDC_SIZENESW, MC::TopRightCornerResizeCursor},
        {IDC_SIZEWE, MC::LeftRightResizeCursor},
        {IDC_SIZENS, MC::UpDownResizeCursor},
        {IDC_SIZEALL, MC::UpDownLeftRightResizeCursor},
        {IDC_HAND, MC::PointingHandCursor},
    };
    for (const auto& s : standard)
        if (LoadCursorA(nullptr, s.id) == cursor)
            return s.type;
    return MC::NormalCursor;
}

// --- Dispatch -------------------------------------------------------------------

int KYRGuiWindowBase::DispatchMouseAtScreen(POINT screenPoint, int amount, int keyFlags)
{
    auto* content = GetContentComponent();
    if (!content)
        return 0;
    const auto origin = content->getScreenPosition();
    const POINT p{screenPoint.x - origin.x, screenPoint.y - origin.y};
    return content->DispatchVerticalWheel(p, amount, keyFlags) ? 1 : 0;
}

int KYRGuiWindowBase::DispatchMouseWheel(POINT point, int amount, int keyFlags)
{
    auto* content = GetContentComponent();
    return content && content->DispatchHorizontalWheel(point, amount, keyFlags) ? 1 : 0;
}

bool KYRGuiWindowBase::DispatchMouse(int type, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    auto* content = GetContentComponent();
    return content && content->OnMouse(type, point, keyFlags, event);
}

bool KYRGuiWindowBase::HandleCommandKey(int kind, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key)
{
    if (auto* manager = gGuiToolkit.commandManager)
    {
        const juce::CommandID command = manager->getKeyMappings()->findCommandForKeyPress(key);
        if (command > 0)
        {
            auto* target = manager->getFirstCommandTarget(command);
            if (!target)
                return true;
            juce::ApplicationCommandInfo info(command);
            target->getCommandInfo(command, info);
            if ((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0)
            {
                juce::ApplicationCommandTarget::InvocationInfo invocation(command);
                invocation.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
                invocation.keyPress = key;
                invocation.isKeyDown = kind == 0;
                invocation.originatingComponent = juce::Component::getCurrentlyFocusedComponent();
                target->invoke(invocation, false);
            }
            return true;
        }
    }
    juce::Component* stop = GetContentComponent();
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c && c != stop; c = c->getParentComponent())
    {
        if (auto* object = dynamic_cast<KYRGuiObject*>(c))
        {
            if (object->HandleKey(kind != 0, keyCode, keyFlags, reserved, key))
                return true;
        }
        else if (c->keyPressed(key))
        {
            return true;
        }
    }
    return false;
}

// --- Queued object repaints -----------------------------------------------------

void KYRGuiWindowBase::InvalidateObject(const KYRGuiObject* object, const RECT* rect)
{
    if (!object)
        return;
    const RECT r = rect ? *rect : object->GetLocalRect();
    const juce::Rectangle<int> area(r.left, r.top, r.right - r.left, r.bottom - r.top);
    for (auto& entry : m_queued)
    {
        if (entry.serial != object->GetSerial())
            continue;
        const juce::Rectangle<int> existing(entry.x, entry.y, entry.width, entry.height);
        juce::Rectangle<int> merged = existing;
        if (existing.isEmpty())
            merged = area;
        else if (!area.isEmpty())
            merged = existing.getUnion(area);
        entry = {entry.serial, merged.getX(), merged.getY(), merged.getWidth(), merged.getHeight()};
        return;
    }
    m_queued.add({object->GetSerial(), area.getX(), area.getY(), area.getWidth(), area.getHeight()});
}

void KYRGuiWindowBase::ForgetObjectRecord(const KYRGuiObject* object)
{
    if (object)
        ForgetObjectRecord(object->GetSerial());
}

void KYRGuiWindowBase::ForgetObjectRecord(int serial)
{
    for (int i = m_queued.size(); --i >= 0;)
        if (m_queued.getReference(i).serial == serial)
            m_queued.remove(i);
}

bool KYRGuiWindowBase::GetQueuedRepaint(int serial, RECT& rect) const
{
    for (const auto& entry : m_queued)
        if (entry.serial == serial)
        {
            rect = RECT{entry.x, entry.y, entry.x + entry.width, entry.y + entry.height};
            return true;
        }
    return false;
}

void KYRGuiWindowBase::FlushObjectRepaints()
{
    if (m_queued.isEmpty())
        return;
    auto* content = GetContentComponent();
    const juce::Array<QueuedRepaint> entries = m_queued;
    m_queued.clear();
    if (!content)
        return;
    for (const auto& entry : entries)
    {
        KYRGuiObject* object = entry.serial == content->GetSerial() ? content : content->FindBySerial(entry.serial, true);
        if (object)
        {
            const RECT r{entry.x, entry.y, entry.x + entry.width, entry.y + entry.height};
            object->Invalidate(&r);
        }
    }
}

// --- Focus, geometry ------------------------------------------------------------

bool KYRGuiWindowBase::HasKeyboardFocus() const
{
    const HWND window = GetHwnd();
    if (!window)
        return false;
    for (HWND h : {GetFocus(), GetActiveWindow()})
        if (h && (h == window || IsChild(window, h)))
            return true;
    return false;
}

bool KYRGuiWindowBase::IsOnMonitor() const
{
    auto* top = GetTopComponent();
    if (!top)
        return false;
    const auto bounds = top->getScreenBounds();
    const auto area = top->getParentMonitorArea();
    return bounds.getX() >= area.getX() && bounds.getY() >= area.getY() && bounds.getRight() <= area.getRight() &&
           bounds.getBottom() <= area.getBottom();
}

bool KYRGuiWindowBase::IsOffscreen(int vx, int vy) const
{
    auto* content = GetContentComponent();
    if (!content)
        return false;
    const auto r = content->getScreenBounds();
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        const auto a = display.userArea;
        if (r.getRight() >= a.getX() + vx && r.getX() <= a.getRight() - vx && r.getBottom() >= a.getY() + vy &&
            r.getY() <= a.getBottom() - vy)
            return false;
    }
    return true;
}

KYRGuiObject* KYRGuiWindowBase::GetObjectUnderMouse() const
{
    auto* content = GetContentComponent();
    if (!content)
        return nullptr;
    const auto local = content->getLocalPoint(nullptr, juce::Desktop::getMousePosition());
    return dynamic_cast<KYRGuiObject*>(content->getComponentAt(local));
}

void KYRGuiWindowBase::ValidateSizeAndPosition(int minWidth, int minHeight, bool centerIfOffscreen, int horzMargin,
                                               int vertMargin, bool allowResize)
{
    LogFmtA("KYRGuiWindowBase::ValidateSizeAndPosition() minWidth=%d, minHeight=%d, bCenterIfOffscreen=%d, "
            "horzMargin=%d, vertMargin=%d",
            minWidth, minHeight, centerIfOffscreen ? 1 : 0, horzMargin, vertMargin);
    auto* window = GetTopComponent() ? GetTopComponent()->getTopLevelComponent() : nullptr;
    if (!window)
        return;
    const auto bounds = GetScreenBounds();
    juce::Rectangle<int> area = GetParentMonitorArea();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect(area);
    if (!display)
    {
        display = displays.getPrimaryDisplay();
        if (display)
            area = display->userArea;
    }
    auto atLeast = [](int value, int minimum) { return minimum > 0 ? std::max(value, minimum) : value; };
    if (centerIfOffscreen && !IsOnMonitor())
        if (auto* top = dynamic_cast<juce::TopLevelWindow*>(window))
        {
            int width = bounds.getWidth();
            int height = bounds.getHeight();
            if (allowResize && area.getWidth() < width)
                width = atLeast(area.getWidth() - 2 * horzMargin, minWidth);
            if (allowResize && area.getHeight() < height)
                height = atLeast(area.getHeight() - 2 * vertMargin, minHeight);
            if (display)
                top->setBounds(std::max(area.getX(), area.getX() + (area.getWidth() - width) / 2),
                               std::max(area.getY(), area.getY() + (area.getHeight() - height) / 2), width, height);
            else
                top->centreAroundComponent(nullptr, width, height);
            return;
        }
    auto fit = [&](int& pos, int& size, int areaPos, int areaSize, int margin, int minimum) {
        if (pos < areaPos)
        {
            pos = areaPos + margin;
            if (allowResize)
                size = atLeast(size - margin, minimum);
        }
        if (pos + size > areaPos + areaSize)
        {
            const int over = pos + size + margin - (areaPos + areaSize);
            if (pos - areaPos >= over)
                pos -= over;
            else
            {
                if (pos > areaPos)
                {
                    size += pos - areaPos;
                    pos = areaPos;
                }
                if (allowResize)
                {
                    pos = std::min(pos, areaPos + areaSize - margin);
                    size = atLeast(areaPos + areaSize - margin - pos, minimum);
                }
            }
        }
    };
    int x = bounds.getX();
    int y = bounds.getY();
    int w = bounds.getWidth();
    int h = bounds.getHeight();
    fit(x, w, area.getX(), area.getWidth(), horzMargin, minWidth);
    fit(y, h, area.getY(), area.getHeight(), vertMargin, minHeight);
    if (x != bounds.getX() || y != bounds.getY() || w != bounds.getWidth() || h != bounds.getHeight())
    {
        window->setTopLeftPosition(x, y);
        if (allowResize)
            window->setSize(w, h);
    }
    LogFmtA("KYRGuiWindowBase::ValidateSizeAndPosition() -exit");
}

juce::Image KYRGuiWindowBase::CreateSnapshot(juce::Rectangle<int> area)
{
    auto* content = GetContentComponent();
    if (!content)
        return {};
    return content->createComponentSnapshot(area.getIntersection(content->getLocalBounds()), true, 1.0f);
}

// --- Deferred deletion ----------------------------------------------------------

KYRGuiObject* KYRGuiWindowBase::DeleteObjectLater(KYRGuiObject* object)
{
    if (!object)
        return nullptr;
    if (m_garbage.MemberIndex(object, -1) < 0)
        m_garbage.AppendToTail(object, 0);
    if (auto* window = object->GetWindow())
    {
        auto* hover = window->GetHoverObject();
        if (hover && (hover == object || object->IsChild(hover, true) || object->isParentOf(hover)))
            window->SetHoverObject(nullptr);
        auto* capture = window->GetCapture();
        if (capture && (capture == object || object->IsChild(capture, true) || object->isParentOf(capture)))
            window->ReleaseCapture();
    }
    if (auto* observable = dynamic_cast<Observable*>(object))
        observable->RemoveAllObservers();
    if (auto* owner = object->GetTabOrderOwner())
        owner->RemoveFromTabOrder(object);
    object->SetOwnerObject(nullptr);
    if (auto* parent = object->GetParent())
    {
        parent->RemoveChild(object, true);
        return object;
    }
    return nullptr;
}

void KYRGuiWindowBase::CollectGarbage()
{
    while (m_garbage.NumNodes() > 0)
    {
        auto* object = static_cast<KYRGuiObject*>(m_garbage.Index(0));
        m_garbage.RemoveByIndex(0);
        if (GetHoverObject() == object)
            SetHoverObject(nullptr);
        if (m_capture == object)
            ReleaseCapture();
        if (!object->DeferDeletion())
            delete object;
    }
}

// --- Native update region -------------------------------------------------------

void KYRGuiWindowBase::AddToUpdateRegion(const RECT& rect)
{
    m_updateRegion.add(juce::Rectangle<int>(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

void KYRGuiWindowBase::InvalidateRegion()
{
    const HWND window = GetHwnd();
    if (!window)
        return;
    for (const auto& r : m_updateRegion)
    {
        const RECT rect{r.getX(), r.getY(), r.getRight(), r.getBottom()};
        InvalidateRect(window, &rect, FALSE);
    }
    m_updateRegion.clear();
}

// --- Content geometry -----------------------------------------------------------

int KYRGuiWindowBase::SetClientSize(int width, int height)
{
    auto* content = GetContentComponent();
    if (!content)
        return 0;
    content->SetSize(width, height);
    return 1;
}

int KYRGuiWindowBase::SetClientPosition(int x, int y)
{
    auto* content = GetContentComponent();
    if (!content)
        return 0;
    content->SetPosition(x, y);
    return 1;
}

int KYRGuiWindowBase::GetClientX() const
{
    auto* content = GetContentComponent();
    return content ? content->GetX() : 0;
}

int KYRGuiWindowBase::GetClientY() const
{
    auto* content = GetContentComponent();
    return content ? content->GetY() : 0;
}

int KYRGuiWindowBase::GetClientWidth() const
{
    auto* content = GetContentComponent();
    return content ? content->getWidth() : 0;
}

int KYRGuiWindowBase::GetClientHeight() const
{
    auto* content = GetContentComponent();
    return content ? content->getHeight() : 0;
}

bool KYRGuiWindowBase::OwnsHwnd(HWND window) const
{
    const HWND own = GetHwnd();
    return own && window && (window == own || IsChild(own, window));
}

void KYRGuiWindowBase::SetRepaintInterval(int milliseconds)
{
    m_repaintInterval = milliseconds;
}

// --- Pixel snapping -------------------------------------------------------------

PixelSnapGraphics::PixelSnapGraphics(juce::Graphics& g, const KYRGuiObject* object) : m_graphics(g)
{
    g.saveState();
    if (!object)
        return;
    const auto clip = g.getClipBounds();
    if (clip.getX() >= 0 && clip.getY() >= 0)
        return;
    const float s = object->GetScale();
    if (s <= 0.0f)
        return;
    auto* top = object->getTopLevelComponent();
    const auto origin = top->getLocalPoint(object, juce::Point<float>()) * s;
    const float fx = origin.x - std::floor(origin.x);
    const float fy = origin.y - std::floor(origin.y);
    g.addTransform(juce::AffineTransform::translation(-fx / s, -fy / s));
}

PixelSnapGraphics::~PixelSnapGraphics()
{
    m_graphics.restoreState();
}
