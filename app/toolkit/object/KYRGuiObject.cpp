// Identity, geometry, layers, children, showing and the tab order.
#include "object/KYRGuiObject.h"

#include "skin/GuiScrollbar.h"
#include "skin/GuiTexturePanel.h"
#include "utilities/Observable.h"
#include "windows/KYRGuiWindow.h"
#include "windows/KYRGuiWindowBase.h"

#include <atomic>

namespace
{
std::atomic<int> gNextGuiObjectSerial{1};

void SetInterceptsDeep(juce::Component* component)
{
    component->setInterceptsMouseClicks(false, false);
    for (auto* child : component->getChildren())
        SetInterceptsDeep(child);
}

void RemoveMouseListenerDeep(juce::Component* component, juce::MouseListener* listener)
{
    component->removeMouseListener(listener);
    for (auto* child : component->getChildren())
        RemoveMouseListenerDeep(child, listener);
}
}

KYRGuiObject::KYRGuiObject()
{
    InitDefaults();
}

KYRGuiObject::KYRGuiObject(int width, int height)
{
    InitDefaults();
    m_width = width;
    m_height = height;
    setSize(width, height);
}

void KYRGuiObject::InitDefaults()
{
    m_serial = gNextGuiObjectSerial.fetch_add(1);
    setOpaque(true);
}

int KYRGuiObject::PeekNextSerial()
{
    return gNextGuiObjectSerial.load();
}

KYRGuiObject::~KYRGuiObject()
{
    cancelPendingUpdate();
    stopTimer(kGuiTimerAutoScrollX);
    stopTimer(kGuiTimerAutoScrollY);
    stopTimer(kGuiTimerAnimateBounds);
    stopTimer(kGuiTimerFade);

    // Children survive their parent: detach every one, floating ones included.
    for (CMyArrayList* list : {&m_children, &m_floatingChildren})
    {
        while (list->NumNodes() > 0)
        {
            auto* child = static_cast<KYRGuiObject*>(list->Index(list->NumNodes() - 1));
            list->RemoveByIndex(list->NumNodes() - 1);
            RemoveFromTabOrder(child);
            if (m_addAsMouseListener)
                RemoveMouseListenerDeep(child, this);
            child->m_floating = false;
            child->SetParent(nullptr, child->m_x, child->m_y, true);
            if (auto* holder = child->getParentComponent())
                holder->removeChildComponent(child);
        }
    }
    delete m_horizontalBar;
    m_horizontalBar = nullptr;
    delete m_verticalBar;
    m_verticalBar = nullptr;
    delete m_deadSpace;
    m_deadSpace = nullptr;
    if (m_tabOrder)
    {
        for (int i = 0; i < m_tabOrder->NumNodes(); ++i)
            if (auto* o = static_cast<KYRGuiObject*>(m_tabOrder->Index(i)); o && o->m_tabOrderOwner == this)
                o->m_tabOrderOwner = nullptr;
        delete m_tabOrder;
        m_tabOrder = nullptr;
    }
    if (m_tabOrderOwner)
        m_tabOrderOwner->RemoveFromTabOrder(this);

    if (auto* window = GetWindow())
    {
        window->ForgetObjectRecord(m_serial);
        if (window->GetCapture() == this)
            window->ReleaseCapture();
    }
    KYRGuiWindowBase::ClearGlobalHoverObject(this);
    if (m_parent)
        m_parent->RemoveChild(this, true);
    if (auto* holder = getParentComponent())
        holder->removeChildComponent(this);
    m_content.reset();
}

// --- Simple state -------------------------------------------------------------

void KYRGuiObject::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    setOpaque(!transparent);
}

void KYRGuiObject::SetTitle(const juce::String& title)
{
    m_title = title;
    setTitle(title);
}

void KYRGuiObject::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    Invalidate(nullptr);
}

// --- Geometry -----------------------------------------------------------------

float KYRGuiObject::GetScale() const
{
    if (auto* display = GetDisplayForComponent(this))
        return static_cast<float>(display->scale);
    return 1.0f;
}

RECT KYRGuiObject::GetLocalRect() const
{
    return RECT{0, 0, GetWidth(), GetHeight()};
}

juce::Rectangle<int> KYRGuiObject::GetLocalRectAlt() const
{
    return {0, 0, GetWidth(), GetHeight()};
}

juce::Rectangle<float> KYRGuiObject::GetLocalRectFloat() const
{
    return {0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight())};
}

RECT KYRGuiObject::GetRectInParent() const
{
    const int sx = m_parent ? m_parent->GetScrollX() : 0;
    const int sy = m_parent ? m_parent->GetScrollY() : 0;
    const int x = GetX() - sx;
    const int y = GetY() - sy;
    return RECT{x, y, x + GetWidth(), y + GetHeight()};
}

juce::Rectangle<int> KYRGuiObject::GetRectInParentAlt() const
{
    const RECT r = GetRectInParent();
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

bool KYRGuiObject::HitTest(POINT point) const
{
    if (point.x < 0 || point.y < 0 || point.x >= GetWidth() || point.y >= GetHeight())
        return false;
    if (!m_parent)
        return true;
    POINT p{point.x + GetX() - m_parent->GetScrollX(), point.y + GetY() - m_parent->GetScrollY()};
    return m_parent->HitTest(p);
}

RECT KYRGuiObject::GetAbsRect() const
{
    return RECT{GetAbsX(), GetAbsY(), GetAbsX() + GetWidth(), GetAbsY() + GetHeight()};
}

void KYRGuiObject::LocalToAbsRect(RECT& rect) const
{
    OffsetRect(&rect, GetAbsX(), GetAbsY());
}

void KYRGuiObject::LocalToAbsPoint(POINT& point) const
{
    point.x += GetAbsX();
    point.y += GetAbsY();
}

void KYRGuiObject::LocalToParentRect(RECT& rect) const
{
    const int dx = GetX() - (m_parent ? m_parent->GetScrollX() : 0);
    const int dy = GetY() - (m_parent ? m_parent->GetScrollY() : 0);
    OffsetRect(&rect, dx, dy);
}

void KYRGuiObject::LocalToParentPoint(POINT& point) const
{
    point.x += GetX() - (m_parent ? m_parent->GetScrollX() : 0);
    point.y += GetY() - (m_parent ? m_parent->GetScrollY() : 0);
}

RECT KYRGuiObject::GetVisibleRect(const RECT* rect) const
{
    const RECT local = GetLocalRect();
    RECT r = rect ? *rect : local;
    RECT result{};
    if (!IntersectRect(&result, &r, &local))
        return RECT{0, 0, 0, 0};
    if (!m_parent)
        return result;
    RECT inParent = result;
    LocalToParentRect(inParent);
    RECT visible = m_parent->GetVisibleRect(&inParent);
    if (IsRectEmpty(&visible))
        return RECT{0, 0, 0, 0};
    m_parent->RectToChild(this, visible);
    return visible;
}

bool KYRGuiObject::LocalToAncestorRect(const KYRGuiObject* ancestor, RECT& rect) const
{
    if (!ancestor)
        return false;
    RECT r = rect;
    const KYRGuiObject* object = this;
    while (object && object != ancestor)
    {
        KYRGuiObject* parent = object->GetParent();
        if (parent == object)
            return false;
        object->LocalToParentRect(r);
        object = parent;
    }
    if (object != ancestor)
        return false;
    rect = r;
    return true;
}

bool KYRGuiObject::ContainsPoint(POINT point, bool absolute) const
{
    const RECT r = absolute ? GetAbsRect() : GetLocalRect();
    return point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom;
}

void KYRGuiObject::CentreInParent(bool horizontally, bool vertically)
{
    if (!m_parent)
        return;
    const int x = horizontally ? m_parent->GetWidth() / 2 - GetWidth() / 2 : GetX();
    const int y = vertically ? m_parent->GetHeight() / 2 - GetHeight() / 2 : GetY();
    SetPosition(x, y);
}

juce::Point<int> KYRGuiObject::GetOffsetScreenPosition() const
{
    juce::Point<int> p = getScreenPosition();
    for (const KYRGuiObject* o = this; o && !dynamic_cast<const WindowContainerComponent*>(o); o = o->GetParent())
        p += juce::Point<int>(o->GetX(), o->GetY());
    return p;
}

int KYRGuiObject::GetIndexInParent() const
{
    if (!m_parent)
        return -1;
    const CMyArrayList& list = m_floating ? m_parent->m_floatingChildren : m_parent->m_children;
    for (int i = 0; i < list.NumNodes(); ++i)
        if (list.Index(i) == this)
            return i;
    return -1;
}

void KYRGuiObject::SetSize(int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    if (width != m_width || height != m_height)
        ApplySize(width, height);
}

void KYRGuiObject::ApplySize(int width, int height)
{
    const int oldWidth = m_width;
    const int oldHeight = m_height;
    m_width = width;
    m_height = height;
    setSize(width, height);
    if (m_shown)
        InvalidateResizeStrips(oldWidth, oldHeight, width, height);
    UpdateContentLayout();
}

void KYRGuiObject::InvalidateResizeStrips(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
    if (newWidth > oldWidth)
    {
        RECT strip{oldWidth, 0, newWidth, oldHeight};
        Invalidate(&strip);
    }
    else if (newWidth < oldWidth)
    {
        RECT strip{newWidth, 0, oldWidth, oldHeight};
        OnRectRedrawn(&strip);
        if (m_parent)
        {
            LocalToParentRect(strip);
            m_parent->Invalidate(&strip);
        }
    }
    if (newHeight > oldHeight)
    {
        RECT strip{0, oldHeight, newWidth, newHeight};
        Invalidate(&strip);
    }
    else if (newHeight < oldHeight)
    {
        RECT strip{0, newHeight, newWidth, oldHeight};
        OnRectRedrawn(&strip);
        if (m_parent)
        {
            LocalToParentRect(strip);
            m_parent->Invalidate(&strip);
        }
    }
}

void KYRGuiObject::SetPosition(int x, int y)
{
    if (x == m_x && y == m_y)
        return;
    InvalidateInParent();
    m_x = x;
    m_y = y;
    UpdateAbsPosition(false);
    if (m_shown)
        Invalidate(nullptr);
}

void KYRGuiObject::UpdateAbsPosition(bool childrenOnly)
{
    if (!childrenOnly)
    {
        if (m_parent)
        {
            m_absX = m_parent->GetAbsX() + m_x - m_parent->GetScrollX();
            m_absY = m_parent->GetAbsY() + m_y - m_parent->GetScrollY();
            setTopLeftPosition(m_x - m_parent->GetScrollX(), m_y - m_parent->GetScrollY());
        }
        else
        {
            setTopLeftPosition(m_x, m_y);
        }
    }
    for (CMyArrayList* list : {&m_children, &m_floatingChildren})
        for (int i = 0; i < list->NumNodes(); ++i)
            if (auto* child = static_cast<KYRGuiObject*>(list->Index(i)); child && child->m_shown)
                child->UpdateAbsPosition(false);
}

// --- Tree ---------------------------------------------------------------------

void KYRGuiObject::SetParent(KYRGuiObject* parent, int x, int y, bool release)
{
    if (release && !parent)
    {
        if (auto* window = GetWindow())
        {
            auto* hover = window->GetHoverObject();
            if (hover && (hover == this || isParentOf(hover)))
                window->SetHoverObject(nullptr);
            auto* capture = window->GetCapture();
            if (capture && (capture == this || isParentOf(capture)))
                window->ReleaseCapture();
        }
    }
    m_parent = parent;
    m_x = x;
    m_y = y;
    if (!parent)
    {
        OnHidden();
        return;
    }
    UpdateAbsPosition(false);
    SetPosition(x, y);
    Invalidate(nullptr);
}

juce::Component* KYRGuiObject::GetChildHolder()
{
    return m_content ? m_content.get() : static_cast<juce::Component*>(this);
}

bool KYRGuiObject::IsContainerPart(const KYRGuiObject* object) const
{
    return object && (object == static_cast<const KYRGuiObject*>(m_horizontalBar) ||
                      object == static_cast<const KYRGuiObject*>(m_verticalBar) ||
                      object == static_cast<const KYRGuiObject*>(m_deadSpace));
}

void KYRGuiObject::InsertChild(CMyArrayList& list, KYRGuiObject* child)
{
    list.AddSorted(child, child->m_layer);
}

void KYRGuiObject::AddChild(KYRGuiObject* child, int x, int y)
{
    if (!child || child == this)
        return;
    const int index = m_children.AddSorted(child, child->m_layer);
    juce::Component* holder = IsContainerPart(child) ? static_cast<juce::Component*>(this) : GetChildHolder();
    // The JUCE z-order follows the list; container parts sit in this object.
    int juceIndex = index;
    if (holder == this && m_content)
        juceIndex = -1;
    holder->addChildComponent(child, juceIndex);
    child->SetParent(this, x, y, false);
    child->setVisible(child->m_shown);
    child->UpdateAbsPosition(false);
    if (m_addAsMouseListener)
        AddMouseListenerDeep(child);
}

void KYRGuiObject::AddMouseListenerDeep(KYRGuiObject* child)
{
    child->addMouseListener(this, true);
}

void KYRGuiObject::AddFloatingChild(KYRGuiObject* child, int x, int y)
{
    if (!child || child == this)
        return;
    child->m_floating = true;
    const int index = m_floatingChildren.AddSorted(child, child->m_layer);
    child->SetParent(this, x, y, false);
    addAndMakeVisible(child, index);
    if (!m_shown)
        child->Hide(false);
    SetInterceptsDeep(child);
    child->UpdateAbsPosition(false);
    RestackFloatingChildren();
}

bool KYRGuiObject::IsFloatingChild(const KYRGuiObject* child) const
{
    return child && child->m_floating;
}

void KYRGuiObject::RestackFloatingChildren()
{
    juce::Component* holder = GetChildHolder();
    for (int i = 0; i < m_floatingChildren.NumNodes(); ++i)
    {
        auto* child = static_cast<KYRGuiObject*>(m_floatingChildren.Index(i));
        if (auto* p = child->getParentComponent())
            p->removeChildComponent(child);
        holder->addChildComponent(child, -1);
        child->setVisible(child->m_shown);
        child->UpdateAbsPosition(false);
    }
}

void KYRGuiObject::RemoveFromLists(KYRGuiObject* child)
{
    m_children.Remove(child, -1);
    m_floatingChildren.Remove(child, -1);
}

void KYRGuiObject::RemoveChild(KYRGuiObject* child, bool release)
{
    if (!child || child->m_parent != this)
        return;
    child->m_floating = false;
    RECT covered = child->GetRectInParent();
    child->SetParent(nullptr, child->m_x, child->m_y, release);
    RemoveFromLists(child);
    RemoveFromTabOrder(child);
    if (m_addAsMouseListener)
        RemoveMouseListenerDeep(child, this);
    Invalidate(&covered);
    if (auto* holder = child->getParentComponent())
        holder->removeChildComponent(child);
}

void KYRGuiObject::Detach()
{
    if (auto* observable = dynamic_cast<Observable*>(this))
        observable->RemoveAllObservers();
    if (m_tabOrderOwner)
        m_tabOrderOwner->RemoveFromTabOrder(this);
    SetOwnerObject(nullptr);
    if (m_parent)
        m_parent->RemoveChild(this, true);
}

void KYRGuiObject::SetLayer(int layer)
{
    if (layer == m_layer)
        return;
    m_layer = layer;
    KYRGuiObject* parent = m_parent;
    if (parent)
    {
        const bool wasFloating = m_floating;
        const int x = m_x;
        const int y = m_y;
        m_settled = false;
        parent->RemoveChild(this, false);
        m_settled = true;
        if (wasFloating)
            parent->AddFloatingChild(this, x, y);
        else
        {
            parent->AddChild(this, x, y);
            parent->RestackFloatingChildren();
        }
    }
    if (!m_shown)
        setVisible(false);
}

void KYRGuiObject::Show(bool deep)
{
    if (!m_shown)
    {
        if (deep)
            for (int i = 0; i < m_children.NumNodes(); ++i)
                if (auto* child = static_cast<KYRGuiObject*>(m_children.Index(i)); child && !child->m_shown)
                    child->Show(false);
        m_shown = true;
        UpdateAbsPosition(false);
        Invalidate(nullptr);
        if (m_floating && m_parent)
            m_parent->RestackFloatingChildren();
    }
    setVisible(true);
}

void KYRGuiObject::Hide(bool deep)
{
    if (m_shown)
    {
        if (deep)
            for (int i = 0; i < m_children.NumNodes(); ++i)
                if (auto* child = static_cast<KYRGuiObject*>(m_children.Index(i)); child && child->m_shown)
                    child->Hide(false);
        m_shown = false;
        InvalidateInParent();
        OnHidden();
    }
    setVisible(false);
}

bool KYRGuiObject::IsChild(const KYRGuiObject* object, bool deep) const
{
    for (int i = m_children.NumNodes() - 1; i >= 0; --i)
    {
        auto* child = static_cast<KYRGuiObject*>(m_children.Index(i));
        if (child == object)
            return true;
        if (deep && child->IsChild(object, true))
            return true;
    }
    return false;
}

bool KYRGuiObject::IsAncestor(const KYRGuiObject* object) const
{
    for (const KYRGuiObject* a = GetNextAncestor(); a; a = a->GetNextAncestor())
    {
        if (a == object)
            return true;
        if (a->GetNextAncestor() == a)
            break;
    }
    return false;
}

KYRGuiWindowBase* KYRGuiObject::GetWindow() const
{
    return m_parent ? m_parent->GetWindow() : nullptr;
}

KYRGuiWindowBase* KYRGuiObject::GetHostWindow() const
{
    return m_parent ? m_parent->GetHostWindow() : nullptr;
}

HWND KYRGuiObject::GetWindowHandle() const
{
    return m_parent ? m_parent->GetWindowHandle() : nullptr;
}

void KYRGuiObject::RectToChild(const KYRGuiObject* child, RECT& rect) const
{
    OffsetRect(&rect, GetScrollX() - child->GetX(), GetScrollY() - child->GetY());
}

POINT KYRGuiObject::ChildToContentPoint(const KYRGuiObject* child, POINT point) const
{
    return POINT{point.x + GetScrollX() - child->GetX(), point.y + GetScrollY() - child->GetY()};
}

KYRGuiObject* KYRGuiObject::FindChildAt(POINT point, bool deep) const
{
    for (int i = 0; i < m_children.NumNodes(); ++i)
    {
        auto* child = static_cast<KYRGuiObject*>(m_children.Index(i));
        if (!child->m_shown)
            continue;
        const RECT r = child->GetRectInParent();
        if (!PtInRect(&r, point))
            continue;
        if (deep)
            if (auto* deeper = child->FindChildAt(ChildToContentPoint(child, point), true))
                return deeper;
        return child;
    }
    return nullptr;
}

KYRGuiObject* KYRGuiObject::FindBySerial(int serial, bool deep) const
{
    for (int i = 0; i < m_children.NumNodes(); ++i)
    {
        auto* child = static_cast<KYRGuiObject*>(m_children.Index(i));
        if (child->m_serial == serial)
            return child;
        if (deep && child->NumChildren() > 0)
            if (auto* found = child->FindBySerial(serial, true))
                return found;
    }
    return nullptr;
}

bool KYRGuiObject::IsCaptureHeldElsewhere() const
{
    auto* window = GetWindow();
    return window && window->GetCapture() && window->GetCapture() != this;
}

// --- Tab order ----------------------------------------------------------------

bool KYRGuiObject::AddToTabOrder(KYRGuiObject* object, int position)
{
    if (!object)
        return false;
    if (!m_tabOrder)
        m_tabOrder = new CMyArrayList(10);
    for (int i = 0; i < m_tabOrder->NumNodes(); ++i)
    {
        std::int64_t value = 0;
        m_tabOrder->Index(i, &value);
        if (value == position)
            return false;
    }
    m_tabOrder->AddSorted(object, position);
    object->m_tabOrderOwner = this;
    return true;
}

void KYRGuiObject::RemoveFromTabOrder(KYRGuiObject* object)
{
    if (!object || !object->m_tabOrderOwner)
        return;
    if (m_tabOrder)
        m_tabOrder->Remove(object, -1);
    object->m_tabOrderOwner = nullptr;
}

KYRGuiObject* KYRGuiObject::GetNextInTabOrder(KYRGuiObject* from, int step) const
{
    if (!m_tabOrder || m_tabOrder->NumNodes() == 0)
        return nullptr;
    if (!from)
        return static_cast<KYRGuiObject*>(m_tabOrder->Index(0));
    const int start = m_tabOrder->MemberIndex(from, -1);
    if (start < 0)
        return nullptr;
    const int count = m_tabOrder->NumNodes();
    int index = start;
    for (int n = 0; n < count; ++n)
    {
        index += step >= 0 ? 1 : -1;
        if (index >= count)
            index = 0;
        else if (index < 0)
            index = count - 1;
        auto* candidate = static_cast<KYRGuiObject*>(m_tabOrder->Index(index));
        if (candidate == from)
            return from;
        if (candidate->IsEnabled() && candidate->IsShown())
            return candidate;
    }
    return from;
}

int KYRGuiObject::GetTabPosition(const KYRGuiObject* object) const
{
    if (!object || !object->m_tabOrderOwner || !m_tabOrder)
        return -1;
    const int index = m_tabOrder->MemberIndex(const_cast<KYRGuiObject*>(object), -1);
    if (index < 0)
        return -1;
    std::int64_t value = 0;
    m_tabOrder->Index(index, &value);
    return static_cast<int>(value);
}

KYRGuiObject* KYRGuiObject::GetTabOrderObject(int index) const
{
    return m_tabOrder ? static_cast<KYRGuiObject*>(m_tabOrder->Index(index)) : nullptr;
}

void KYRGuiObject::MakeCurrentTabItem()
{
    if (m_tabOrderOwner)
        m_tabOrderOwner->SetLinkedObject(this);
}
