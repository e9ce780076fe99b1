// Painting, invalidation (also from other threads), borders, rounded corners,
// drawing helpers and scrolling of the object base.
#include "object/KYRGuiObject.h"

#include "fileutil/Log.h"
#include "skin/GuiScrollbar.h"
#include "windows/KYRGuiWindowBase.h"

namespace
{
bool RectsIntersect(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool OnMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

juce::Rectangle<float> TiledBounds(const juce::Drawable* drawable, const juce::AffineTransform& transform)
{
    return drawable->getDrawableBounds().transformedBy(transform);
}
}

// --- Invalidation ---------------------------------------------------------------

void KYRGuiObject::Invalidate(const RECT* rect)
{
    if (!m_shown || m_paintSuspended)
        return;
    if (auto* window = GetWindow(); window && window->GetReturnCode())
        return;
    const RECT local = GetLocalRect();
    if (!rect)
    {
        RepaintRect(&local);
        return;
    }
    RECT part{};
    if (IntersectRect(&part, &local, rect))
        RepaintRect(&part);
}

void KYRGuiObject::InvalidateInParent()
{
    if (m_paintSuspended || !m_parent)
        return;
    const RECT r = GetRectInParent();
    m_parent->Invalidate(&r);
}

void KYRGuiObject::RepaintRect(const RECT* rect)
{
    if (rect)
        RepaintArea(rect->left, rect->top, rect->right - rect->left + 1, rect->bottom - rect->top + 1);
    else
        RepaintAll();
    for (int i = 0; i < NumChildren(); ++i)
    {
        KYRGuiObject* child = ChildAt(i);
        if (!child || !child->IsShown())
            continue;
        if (!rect)
        {
            child->RepaintRect(nullptr);
            continue;
        }
        const RECT childRect = child->GetRectInParent();
        if (!RectsIntersect(childRect, *rect))
            continue;
        RECT converted = *rect;
        RectToChild(child, converted);
        child->RepaintRect(&converted);
    }
}

void KYRGuiObject::RepaintArea(int x, int y, int width, int height)
{
    if (m_paintSuspended)
        return;
    if (OnMessageThread())
    {
        repaint(x, y, width, height);
        return;
    }
    Lock();
    m_repaintQueue.add({x, y, width, height});
    m_repaintPending = true;
    Unlock();
    triggerAsyncUpdate();
}

void KYRGuiObject::RepaintAll()
{
    if (m_paintSuspended)
        return;
    if (OnMessageThread())
    {
        repaint();
        if (m_content)
            m_content->repaint();
        return;
    }
    Lock();
    m_repaintQueue.add(getLocalBounds());
    m_repaintPending = true;
    Unlock();
    triggerAsyncUpdate();
}

void KYRGuiObject::handleAsyncUpdate()
{
    Lock();
    if (m_repaintPending)
    {
        for (const auto& area : m_repaintQueue)
        {
            repaint(area);
            if (m_content)
                m_content->repaint(area);
        }
        m_repaintQueue.clearQuick();
        m_repaintPending = false;
    }
    Unlock();
    DrainTimerRequests();
}

juce::Array<juce::Rectangle<int>> KYRGuiObject::GetQueuedRepaints()
{
    Lock();
    auto copy = m_repaintQueue;
    Unlock();
    return copy;
}

int KYRGuiObject::PaintChildren(const RECT* rect)
{
    RECT area = GetLocalRect();
    if (rect)
    {
        RECT part{};
        if (!IntersectRect(&part, &area, rect))
            return 0;
        area = part;
    }
    if (m_parent)
    {
        LocalToParentRect(area);
        return m_parent->PaintChildren(&area);
    }
    auto* window = GetWindow();
    if (!window)
        return 0;
    window->RepaintRect(area);
    return 1;
}

bool KYRGuiObject::IsRectVisible(const RECT* rect)
{
    if (!m_shown)
        return false;
    const RECT r = rect ? *rect : GetLocalRect();
    bool any = false;
    for (int i = 0; i < NumChildren(); ++i)
    {
        KYRGuiObject* child = ChildAt(i);
        if (!child || !RectsIntersect(child->GetRectInParent(), r))
            continue;
        RECT converted = r;
        RectToChild(child, converted);
        if (child->IsRectVisible(&converted))
            any = true;
    }
    return any;
}

void KYRGuiObject::Redraw(const RECT* rect)
{
    if (!m_shown || !GetWindow())
        return;
    const RECT r = rect ? *rect : GetLocalRect();
    DrawRect(&r);
    OnRectRedrawn(&r);
    for (int i = 0; i < NumChildren(); ++i)
    {
        KYRGuiObject* child = ChildAt(i);
        if (!child || !child->IsShown())
            continue;
        if (!rect)
        {
            child->Redraw(nullptr);
            continue;
        }
        if (!RectsIntersect(child->GetRectInParent(), r))
            continue;
        RECT converted = r;
        RectToChild(child, converted);
        child->Redraw(&converted);
    }
}

void KYRGuiObject::PaintNow()
{
    if (!GetWindow())
    {
        LogFmtA("KYRGuiObject::PaintNow: returning, window or dc null");
        return;
    }
    Invalidate(nullptr);
    DrawRect(nullptr);
}

void KYRGuiObject::UpdateNow(bool invalidateFirst)
{
    if (invalidateFirst)
        Invalidate(nullptr);
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

void KYRGuiObject::SetPaintSuspended(bool suspended)
{
    if (suspended == m_paintSuspended)
        return;
    m_paintSuspended = suspended;
    for (int i = 0; i < NumChildren(); ++i)
        ChildAt(i)->SetPaintSuspended(suspended);
    for (int i = 0; i < NumFloatingChildren(); ++i)
        FloatingChildAt(i)->SetPaintSuspended(suspended);
}

void KYRGuiObject::paint(juce::Graphics&) {}

void KYRGuiObject::paintOverChildren(juce::Graphics&) {}

// --- Shape ----------------------------------------------------------------------

void KYRGuiObject::SetRounded(bool rounded, float radius)
{
    m_rounded = rounded;
    for (bool& corner : m_corners)
        corner = rounded;
    m_cornerRadius = radius;
    setOpaque(!rounded);
}

void KYRGuiObject::SetRoundedCorners(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight, float radius)
{
    m_cornerRadius = radius;
    if (topLeft && topRight && bottomLeft && bottomRight)
    {
        SetRounded(true, radius);
        return;
    }
    m_rounded = false;
    m_corners[0] = topLeft;
    m_corners[1] = topRight;
    m_corners[2] = bottomLeft;
    m_corners[3] = bottomRight;
    setOpaque(!HasRoundedCorner());
}

bool KYRGuiObject::HasRoundedCorner() const
{
    return m_rounded || m_corners[0] || m_corners[1] || m_corners[2] || m_corners[3];
}

void KYRGuiObject::ClipToShape(juce::Graphics& g, int width, int height) const
{
    const float w = static_cast<float>(width > 0 ? width : getWidth());
    const float h = static_cast<float>(height > 0 ? height : getHeight());
    if (m_rounded)
    {
        juce::Path path;
        path.addRoundedRectangle(0.0f, 0.0f, w, h, m_cornerRadius);
        g.reduceClipRegion(path);
    }
    else if (HasRoundedCorner())
    {
        juce::Path path;
        path.addRoundedRectangle(0.0f, 0.0f, w, h, m_cornerRadius, m_cornerRadius, m_corners[0], m_corners[1],
                                 m_corners[2], m_corners[3]);
        g.reduceClipRegion(path);
    }
}

// --- Borders --------------------------------------------------------------------

void KYRGuiObject::SetBorder(BYTE on, float width, juce::Colour colour, juce::Colour hoverColour)
{
    m_borderOn = on;
    m_borderWidth = width;
    m_borderColour = colour;
    m_borderHoverColour = hoverColour;
    if (m_horizontalBar || m_verticalBar)
        LayoutContainerScrollbars();
}

void KYRGuiObject::SetBorderWidth(float width)
{
    m_borderWidth = width;
}

void KYRGuiObject::SetBorderColour(juce::Colour colour)
{
    m_borderColour = colour;
}

void KYRGuiObject::SetBorderStyle(BYTE on)
{
    m_borderOn = on;
}

bool KYRGuiObject::HasBorder() const
{
    return m_borderOn != 0 && m_borderWidth > 0.0f && m_borderColour.getAlpha() > 0;
}

void KYRGuiObject::PaintBorder(juce::Graphics& g, int width, int height)
{
    if (!HasBorder())
        return;
    const int w = width > 0 ? width : getWidth();
    const int h = height > 0 ? height : getHeight();
    juce::Colour colour = m_borderColour;
    if (m_borderHoverColour.getAlpha() > 0)
        if (auto* window = GetWindow(); window && window->GetHoverObject() == this)
            colour = m_borderHoverColour;
    colour = colour.withAlpha(m_borderOpacity);
    const float t = m_borderWidth;
    if (m_rounded)
    {
        g.setColour(colour);
        g.drawRoundedRectangle(t / 2.0f, t / 2.0f, static_cast<float>(w) - t, static_cast<float>(h) - t,
                               m_cornerRadius, t);
    }
    else if (!HasRoundedCorner())
    {
        if (m_borderSides == 15)
        {
            g.setColour(colour);
            g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)), t);
        }
        else
        {
            DrawBorderLines(colour, g, {0, 0, w, h}, g.getClipBounds(), m_borderSides, t);
        }
    }
    else
    {
        juce::Path path;
        path.addRoundedRectangle(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), m_cornerRadius,
                                 m_cornerRadius, m_corners[0], m_corners[1], m_corners[2], m_corners[3]);
        g.setColour(colour);
        g.strokePath(path, juce::PathStrokeType(t));
    }
}

void DrawBorderLines(juce::Colour colour, juce::Graphics& g, juce::Rectangle<int> r, juce::Rectangle<int> clip,
                     int sides, float t)
{
    const juce::Rectangle<int> area = r.getIntersection(clip);
    if (area.isEmpty())
        return;
    g.setColour(colour);
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(area);
    const float x = static_cast<float>(r.getX());
    const float y = static_cast<float>(r.getY());
    const float right = static_cast<float>(r.getRight());
    const float bottom = static_cast<float>(r.getBottom());
    if (t > 1.0f)
    {
        const float h = t / 2.0f;
        if (sides & 1)
            g.drawLine(x + h, y, x + h, bottom, t);
        if (sides & 2)
            g.drawLine(right - h, y, right - h, bottom, t);
        if (sides & 4)
            g.drawLine(x, y + h, right, y + h, t);
        if (sides & 8)
            g.drawLine(x, bottom - h, right, bottom - h, t);
    }
    else
    {
        if (sides & 1)
            g.drawVerticalLine(r.getX(), y, bottom);
        if (sides & 2)
            g.drawVerticalLine(static_cast<int>(x + static_cast<float>(r.getWidth()) - t), y, bottom);
        if (sides & 4)
            g.drawHorizontalLine(static_cast<int>(y + t - 1.0f), x, right);
        if (sides & 8)
            g.drawHorizontalLine(static_cast<int>(y + static_cast<float>(r.getHeight()) - t), x, right);
    }
}

// --- Drawing helpers ------------------------------------------------------------

void KYRGuiObject::DrawTiled(const juce::Drawable* drawable, juce::Rectangle<float> area, float opacity,
                             juce::Graphics& g, const juce::AffineTransform& transform)
{
    if (!drawable)
        return;
    const auto bounds = TiledBounds(drawable, transform);
    if (bounds.getWidth() < 1.0f || bounds.getHeight() < 1.0f)
        return;
    // The grid starts at the area's corner, so the area is covered whole at any scale.
    DrawTiledInArea(g, drawable, area, area.getX(), area.getY(), opacity, transform);
}

void DrawTiledInArea(juce::Graphics& g, const juce::Drawable* drawable, juce::Rectangle<float> area, float xOrigin,
                     float yOrigin, float opacity, const juce::AffineTransform& transform)
{
    if (!drawable)
        return;
    const auto bounds = TiledBounds(drawable, transform);
    const float w = bounds.getWidth();
    const float h = bounds.getHeight();
    if (w < 1.0f || h < 1.0f)
        return;
    const auto visible = area.getIntersection(g.getClipBounds().toFloat());
    if (visible.isEmpty())
        return;
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(visible.getSmallestIntegerContainer());
    const float startX = xOrigin + std::floor((visible.getX() - xOrigin) / w) * w;
    const float startY = yOrigin + std::floor((visible.getY() - yOrigin) / h) * h;
    for (float y = startY; y < visible.getBottom(); y += h)
        for (float x = startX; x < visible.getRight(); x += w)
            drawable->draw(g, opacity, transform.translated(x - bounds.getX(), y - bounds.getY()));
}

bool DrawDrawableAt(const juce::Component* component, const juce::Drawable* drawable, float x, float y, float opacity,
                    juce::Graphics* g, bool clipComposite)
{
    if (!g || !drawable)
        return false;
    if (clipComposite)
        if (auto* composite = dynamic_cast<const juce::DrawableComposite*>(drawable))
        {
            const auto content = composite->getDrawableBounds();
            juce::Graphics::ScopedSaveState state(*g);
            g->reduceClipRegion(juce::Rectangle<float>(x, y, content.getWidth(), content.getHeight())
                                    .getSmallestIntegerContainer());
            composite->draw(*g, opacity, juce::AffineTransform::translation(x - content.getX(), y - content.getY()));
            return true;
        }
    const juce::AffineTransform base = component ? component->getTransform() : juce::AffineTransform();
    drawable->draw(*g, opacity, base.translated(x, y));
    return true;
}

bool DrawDrawableWithin(const KYRGuiObject*, juce::Graphics& g, const juce::Drawable* drawable,
                        juce::Rectangle<float> area, juce::RectanglePlacement placement, float opacity,
                        bool clipComposite)
{
    if (!drawable)
        return false;
    if (clipComposite)
        if (auto* composite = dynamic_cast<const juce::DrawableComposite*>(drawable))
        {
            juce::Graphics::ScopedSaveState state(g);
            g.reduceClipRegion(area.getSmallestIntegerContainer());
            const auto content = composite->getDrawableBounds();
            composite->draw(g, opacity, placement.getTransformToFit(content, area));
            return true;
        }
    drawable->drawWithin(g, area, placement, opacity);
    return true;
}

// --- Scrolling ------------------------------------------------------------------

void KYRGuiObject::SetScrollX(int x)
{
    const bool changed = x != m_scrollX;
    m_scrollX = x;
    UpdateAbsPosition(true);
    if (changed)
        Invalidate(nullptr);
    if (m_horizontalBar || m_verticalBar)
        LayoutContainerScrollbars();
}

void KYRGuiObject::SetScrollY(int y)
{
    const bool changed = y != m_scrollY;
    m_scrollY = y;
    UpdateAbsPosition(true);
    if (changed)
        Invalidate(nullptr);
    if (m_horizontalBar || m_verticalBar)
        LayoutContainerScrollbars();
}

void KYRGuiObject::ClipAgainstObject(const KYRGuiObject* object, const RECT& rect)
{
    if (!m_clipObject || m_clipObject == object)
        return;
    RECT clipRect = m_clipObject->GetAbsRect();
    RECT overlap{};
    if (!IntersectRect(&overlap, &clipRect, &rect))
        return;
    OffsetRect(&overlap, -m_clipObject->GetAbsX(), -m_clipObject->GetAbsY());
    m_clipObject->Redraw(&overlap);
}

bool KYRGuiObject::HasFloatingChildIn(const RECT& rect) const
{
    for (int i = 0; i < NumFloatingChildren(); ++i)
        if (RectsIntersect(FloatingChildAt(i)->GetRectInParent(), rect))
            return true;
    return false;
}
