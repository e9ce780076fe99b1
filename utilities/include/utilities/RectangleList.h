// A region as a list of non-overlapping rectangles (right and bottom edges
// exclusive). Adding merges, subtracting cuts out; the list can be clipped,
// tested, moved and consolidated so that it stays short. The list order has
// no meaning: callers treat it as a set.
#pragma once

#include "platform/wintypes.h"
#include "utilities/CMyArrayList.h"

class RectangleList
{
public:
    RectangleList();
    explicit RectangleList(RECT& r);
    ~RectangleList();
    RectangleList(const RectangleList&) = delete;
    RectangleList& operator=(const RectangleList&) = delete;

    void add(RECT* r);
    void add(RectangleList& other);
    void addWithoutMerging(RECT& r);
    void subtract(RECT* r);
    // Subtracts the other list's rectangles; true when anything remains.
    bool subtract(RectangleList& other);
    // Keeps the rectangles that intersect r; true when any does.
    bool clipTo(RECT& r);
    bool clipTo(RectangleList& other);
    // Every rectangle becomes its intersection with r (or goes).
    void SetNewObjectRect(RECT r);
    void consolidate();
    void set_consolidate_on_add(bool on, int threshold, int interval);

    void clear();
    bool isEmpty() const { return m_rects.NumNodes() == 0; }
    int getNumRectangles() const { return m_rects.NumNodes(); }
    // No range check.
    RECT* getRectangle(int index) const { return static_cast<RECT*>(m_rects.FastIndex(index)); }
    CMyArrayList* ArrayList() { return &m_rects; }
    RECT getBounds() const;
    bool containsPoint(int x, int y) const;
    bool intersectsRectangle(RECT* r) const;
    bool intersects(RectangleList& other) const;
    void offsetAll(int dx, int dy);
    // Exchanges the rectangles; the consolidation settings stay.
    void swapWith(RectangleList& other);

    static bool rectContainsRect(RECT* outer, RECT* inner);
    // a becomes the union of a and b when they line up and touch or overlap.
    static bool enlargeIfAdjacent(RECT* a, RECT* b);
    // When a sticks out of b on one side only, a is cut back to the part outside b.
    static bool reduceIfPartlyContainedIn(RECT* a, RECT* b);

private:
    void appendCopy(const RECT& r);
    void removeAt(int index);
    bool alignNeighbours();
    bool mergeOnce();

    CMyArrayList m_rects;   // items: owned RECT copies
    bool m_consolidateOnAdd;
    int m_sizeThreshold;
    int m_addCounter;
    int m_nextConsolidation;
    int m_interval;
};
