#include "utilities/RectangleList.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace
{
// Non-empty intersection (the test of IntersectRect).
bool Intersect(const RECT& a, const RECT& b, RECT* out = nullptr)
{
    const RECT i{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (i.left >= i.right || i.top >= i.bottom)
        return false;
    if (out)
        *out = i;
    return true;
}

// Strict overlap of the areas, as subtract tests it.
bool Overlaps(const RECT& p, const RECT& r)
{
    return p.left < r.right && r.left < p.right && p.top < r.bottom && r.top < p.bottom;
}

std::int64_t Area(const RECT& r)
{
    return static_cast<std::int64_t>(r.right - r.left) * static_cast<std::int64_t>(r.bottom - r.top);
}

bool StrictlyInside(LONG v, LONG low, LONG high) { return low < v && v < high; }
}

RectangleList::RectangleList() : m_rects(10) { set_consolidate_on_add(true, 12, 8); }

RectangleList::RectangleList(RECT& r) : RectangleList() { add(&r); }

RectangleList::~RectangleList() { clear(); }

void RectangleList::set_consolidate_on_add(bool on, int threshold, int interval)
{
    m_consolidateOnAdd = on;
    m_sizeThreshold = threshold;
    m_interval = interval;
    m_addCounter = 0;
    m_nextConsolidation = interval;
}

void RectangleList::appendCopy(const RECT& r)
{
    RECT* copy = new (std::nothrow) RECT(r);
    if (copy && m_rects.AppendToTail(copy, 0) < 0)
        delete copy;
}

void RectangleList::removeAt(int index)
{
    delete getRectangle(index);
    m_rects.RemoveByIndex(index);
}

void RectangleList::clear()
{
    for (int i = 0; i < m_rects.NumNodes(); ++i)
        delete getRectangle(i);
    m_rects.RemoveAll();
}

void RectangleList::addWithoutMerging(RECT& r) { appendCopy(r); }

bool RectangleList::rectContainsRect(RECT* outer, RECT* inner)
{
    return inner->left >= outer->left && inner->top >= outer->top && inner->right <= outer->right &&
           inner->bottom <= outer->bottom;
}

bool RectangleList::enlargeIfAdjacent(RECT* a, RECT* b)
{
    if (a->left == b->left && a->right == b->right && b->bottom >= a->top && a->bottom >= b->top)
    {
        a->top = std::min(a->top, b->top);
        a->bottom = std::max(a->bottom, b->bottom);
        return true;
    }
    if (a->top == b->top && a->bottom == b->bottom && b->right >= a->left && a->right >= b->left)
    {
        a->left = std::min(a->left, b->left);
        a->right = std::max(a->right, b->right);
        return true;
    }
    return false;
}

bool RectangleList::reduceIfPartlyContainedIn(RECT* a, RECT* b)
{
    const bool left = b->left <= a->left && a->left < b->right;
    const bool top = b->top <= a->top && a->top < b->bottom;
    const bool right = b->left <= a->right && a->right < b->right;
    const bool bottom = b->top <= a->bottom && a->bottom < b->bottom;
    if (left && top && right && !bottom)
        a->top = b->bottom;
    else if (left && right && bottom && !top)
        a->bottom = b->top;
    else if (left && top && bottom && !right)
        a->left = b->right;
    else if (top && right && bottom && !left)
        a->right = b->left;
    else
        return false;
    return true;
}

void RectangleList::add(RECT* r)
{
    if (!r)
        return;
    const RECT added = *r;
    if (isEmpty())
    {
        appendCopy(added);
        return;
    }
    bool partial = false;
    for (int i = m_rects.NumNodes() - 1; i >= 0; --i)
    {
        RECT* e = getRectangle(i);
        if (rectContainsRect(e, const_cast<RECT*>(&added)))
            return;
        if (!Intersect(*e, added))
            continue;
        if (rectContainsRect(const_cast<RECT*>(&added), e))
        {
            removeAt(i);
            continue;
        }
        if (!reduceIfPartlyContainedIn(e, const_cast<RECT*>(&added)))
            partial = true;
    }
    if (partial && !isEmpty())
    {
        RectangleList pieces;
        pieces.set_consolidate_on_add(false, 0, 0);
        pieces.appendCopy(added);
        for (int i = m_rects.NumNodes() - 1; i >= 0 && !pieces.isEmpty(); --i)
        {
            RECT* e = getRectangle(i);
            if (Intersect(*e, added))
                pieces.subtract(e);
        }
        if (pieces.isEmpty())
            return;
        for (int i = pieces.getNumRectangles() - 1; i >= 0; --i)
            appendCopy(*pieces.getRectangle(i));
    }
    else
    {
        appendCopy(added);
    }
    if (m_consolidateOnAdd && m_rects.NumNodes() > m_sizeThreshold)
    {
        if (++m_addCounter >= m_nextConsolidation)
        {
            consolidate();
            m_nextConsolidation = m_addCounter + m_interval;
        }
    }
}

void RectangleList::add(RectangleList& other)
{
    if (&other == this)
        return;
    for (int i = 0; i < other.getNumRectangles(); ++i)
        add(other.getRectangle(i));
}

void RectangleList::subtract(RECT* rect)
{
    if (!rect)
        return;
    const RECT r = *rect;   // rect may be one of ours
    for (int i = m_rects.NumNodes() - 1; i >= 0;)
    {
        RECT* p = getRectangle(i);
        if (!Overlaps(*p, r))
        {
            --i;
            continue;
        }
        RECT piece{};
        bool inserted = false;
        if (p->left < r.left)
        {
            if (p->top < r.top || p->bottom > r.bottom || p->right > r.right)
            {
                piece = RECT{p->left, p->top, r.left, p->bottom};
                p->left = r.left;
                inserted = true;
            }
            else
                p->right = r.left;
        }
        else if (r.right < p->right)
        {
            const LONG oldLeft = p->left;
            p->left = r.right;
            if (p->top < r.top || p->bottom > r.bottom)
            {
                piece = RECT{oldLeft, p->top, r.right, p->bottom};
                inserted = true;
            }
        }
        else if (p->top < r.top)
        {
            if (p->bottom > r.bottom)
            {
                piece = RECT{p->left, p->top, p->right, r.top};
                p->top = r.top;
                inserted = true;
            }
            else
                p->bottom = r.top;
        }
        else if (p->bottom > r.bottom)
            p->top = r.bottom;
        else
        {
            removeAt(i);
            --i;
            continue;
        }
        if (inserted)
        {
            RECT* copy = new (std::nothrow) RECT(piece);
            if (copy && m_rects.InsertToIndex(i + 1, copy, 0) >= 0)
            {
                // Visit the new piece, then this rectangle again.
                ++i;
                continue;
            }
            delete copy;
        }
        --i;
    }
}

bool RectangleList::subtract(RectangleList& other)
{
    if (&other == this)
    {
        clear();
        return false;
    }
    for (int i = other.getNumRectangles() - 1; i >= 0 && !isEmpty(); --i)
        subtract(other.getRectangle(i));
    return !isEmpty();
}

bool RectangleList::clipTo(RECT& r)
{
    if (isEmpty())
        return false;
    const RECT clip = r;
    for (int i = m_rects.NumNodes() - 1; i >= 0; --i)
        if (!Intersect(*getRectangle(i), clip))
            removeAt(i);
    return !isEmpty();
}

bool RectangleList::clipTo(RectangleList& other)
{
    if (isEmpty())
        return false;
    if (&other == this)
        return true;
    RectangleList kept;
    for (int i = 0; i < getNumRectangles(); ++i)
    {
        RECT* mine = getRectangle(i);
        for (int j = 0; j < other.getNumRectangles(); ++j)
        {
            if (Intersect(*mine, *other.getRectangle(j)))
            {
                kept.add(mine);
                break;
            }
        }
    }
    swapWith(kept);
    return !isEmpty();
}

void RectangleList::SetNewObjectRect(RECT r)
{
    for (int i = m_rects.NumNodes() - 1; i >= 0; --i)
    {
        RECT* e = getRectangle(i);
        RECT clipped{};
        if (Intersect(*e, r, &clipped))
            *e = clipped;
        else
            removeAt(i);
    }
}

RECT RectangleList::getBounds() const
{
    RECT bounds{0, 0, 0, 0};
    for (int i = 0; i < getNumRectangles(); ++i)
    {
        const RECT* r = getRectangle(i);
        if (i == 0)
            bounds = *r;
        else
        {
            bounds.left = std::min(bounds.left, r->left);
            bounds.top = std::min(bounds.top, r->top);
            bounds.right = std::max(bounds.right, r->right);
            bounds.bottom = std::max(bounds.bottom, r->bottom);
        }
    }
    return bounds;
}

bool RectangleList::containsPoint(int x, int y) const
{
    for (int i = 0; i < getNumRectangles(); ++i)
    {
        const RECT* r = getRectangle(i);
        if (r->left <= x && x < r->right && r->top <= y && y < r->bottom)
            return true;
    }
    return false;
}

bool RectangleList::intersectsRectangle(RECT* r) const
{
    if (!r)
        return false;
    for (int i = 0; i < getNumRectangles(); ++i)
        if (Intersect(*getRectangle(i), *r))
            return true;
    return false;
}

bool RectangleList::intersects(RectangleList& other) const
{
    for (int i = 0; i < getNumRectangles(); ++i)
        for (int j = 0; j < other.getNumRectangles(); ++j)
            if (Intersect(*getRectangle(i), *other.getRectangle(j)))
                return true;
    return false;
}

void RectangleList::offsetAll(int dx, int dy)
{
    for (int i = 0; i < getNumRectangles(); ++i)
    {
        RECT* r = getRectangle(i);
        r->left += dx;
        r->right += dx;
        r->top += dy;
        r->bottom += dy;
    }
}

void RectangleList::swapWith(RectangleList& other)
{
    if (&other == this)
        return;
    CMyArrayList held(m_rects);
    m_rects.Copy(other.m_rects);
    other.m_rects.Copy(held);
}

// One split of a rectangle at the top or bottom edge of a side-by-side
// neighbour; false when no pair needs one.
bool RectangleList::alignNeighbours()
{
    // The rectangle keeps the part above y; the rest is appended.
    auto splitAt = [this](int index, LONG y) {
        RECT* r = getRectangle(index);
        const RECT lower{r->left, y, r->right, r->bottom};
        r->bottom = y;
        appendCopy(lower);
    };
    const int present = getNumRectangles();
    for (int i = 0; i < present; ++i)
    {
        for (int j = getNumRectangles() - 1; j > i; --j)
        {
            const RECT a = *getRectangle(i);
            const RECT b = *getRectangle(j);
            if (a.right != b.left && a.left != b.right)
                continue;
            if (StrictlyInside(b.top, a.top, a.bottom))
                splitAt(i, b.top);
            else if (StrictlyInside(b.bottom, a.top, a.bottom))
                splitAt(i, b.bottom);
            else if (StrictlyInside(a.top, b.top, b.bottom))
                splitAt(j, a.top);
            else if (StrictlyInside(a.bottom, b.top, b.bottom))
                splitAt(j, a.bottom);
            else
                continue;
            return true;
        }
    }
    return false;
}

bool RectangleList::mergeOnce()
{
    for (int i = 0; i < getNumRectangles(); ++i)
    {
        for (int j = getNumRectangles() - 1; j > i; --j)
        {
            if (enlargeIfAdjacent(getRectangle(i), getRectangle(j)))
            {
                removeAt(j);
                return true;
            }
        }
    }
    return false;
}

void RectangleList::consolidate()
{
    if (isEmpty())
        return;
    std::int64_t total = 0;
    for (int i = 0; i < getNumRectangles(); ++i)
        total += Area(*getRectangle(i));
    RECT bounds = getBounds();
    if (total > Area(bounds) * 2 / 3 || getNumRectangles() > 50)
    {
        clear();
        add(&bounds);
        return;
    }
    while (alignNeighbours())
    {
    }
    while (mergeOnce())
    {
    }
}
