// Update regions, WM_PAINT and the device contexts of windows. Every window
// keeps its pixels in an image of its own; painting draws into that image and
// the window's component shows it. A child's erased area starts from its
// parent's pixels, so controls that paint with a transparent background show
// their parent as on the platform.
#include "WindowComponent.h"

#include "platform/lasterror.h"

#include <algorithm>

namespace pv::win32
{
namespace
{
juce::Rectangle<int> ClientBounds(const Window& w)
{
    return {0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}

void CollectPaint(HWND h, std::vector<HWND>& out)
{
    auto w = FindWindowObject(h);
    if (!w || !IsVisibleTree(*w) || !w->redraw)
        return;
    if (w->ncPaintNeeded || !w->update.isEmpty() || w->internalPaint)
        out.push_back(h);
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        CollectPaint(*it, out);
}

// Copies the parent's pixels under an area of the window's client (or makes
// the area transparent for windows that are see-through).
void SeedFromParent(Window& w, const juce::RectangleList<int>& clientArea)
{
    juce::RectangleList<int> area(clientArea);
    area.offsetAll(w.client.left, w.client.top);
    if (w.transparentStore)
    {
        for (auto r : area)
            w.store.clear(r, juce::Colours::transparentBlack);
        return;
    }
    if (!w.IsChild())
        return;
    auto p = FindWindowObject(w.parent);
    if (!p || !p->store.isValid())
        return;
    const int dx = p->client.left + w.rect.left;
    const int dy = p->client.top + w.rect.top;
    juce::Graphics g(w.store);
    g.reduceClipRegion(area);
    g.drawImageAt(p->store, -dx, -dy);
}
}

void InvalidateInternal(Window& w, const juce::RectangleList<int>& clientArea, bool erase, bool children)
{
    juce::RectangleList<int> area(clientArea);
    area.clipTo(ClientBounds(w));
    if (area.isEmpty())
        return;
    w.update.add(area);
    if (erase)
        w.eraseNeeded = true;
    SchedulePaint();
    if (!children || (w.style & WS_CLIPCHILDREN))
        return;
    for (HWND c : w.children)
    {
        auto cw = FindWindowObject(c);
        if (!cw || !(cw->style & WS_VISIBLE))
            continue;
        const juce::Rectangle<int> childWindow(cw->rect.left, cw->rect.top, cw->Width(), cw->Height());
        juce::RectangleList<int> overlap(area);
        overlap.clipTo(childWindow);
        if (overlap.isEmpty())
            continue;
        overlap.offsetAll(-cw->rect.left - cw->client.left, -cw->rect.top - cw->client.top);
        const juce::Rectangle<int> childClient(0, 0, cw->client.right - cw->client.left,
                                               cw->client.bottom - cw->client.top);
        juce::RectangleList<int> nonClient(overlap);
        nonClient.subtract(childClient);
        if (!nonClient.isEmpty())
            cw->ncPaintNeeded = true;
        InvalidateInternal(*cw, overlap, true, true);
    }
}

void PaintPendingWindows()
{
    std::vector<HWND> order;
    for (HWND top : TopLevelWindows())
        CollectPaint(top, order);
    for (HWND h : order)
        PaintWindowNow(h);
}

void PaintWindowNow(HWND window)
{
    auto w = FindWindowObject(window);
    if (!w)
        return;
    if (w->ncPaintNeeded)
    {
        w->ncPaintNeeded = false;
        Send(window, WM_NCPAINT, 1, 0);
    }
    if (!IsWindow(window))
        return;
    if (!w->update.isEmpty() || w->internalPaint)
    {
        Send(window, WM_PAINT, 0, 0);
        // A procedure that neither paints nor validates would be asked forever.
        w->update.clear();
        w->eraseNeeded = false;
        w->internalPaint = false;
    }
}

HDC CreateWindowDC(HWND window, bool wholeWindow, const juce::RectangleList<int>* paintClip)
{
    auto w = FindWindowObject(window);
    if (!w)
        return nullptr;
    auto dc = std::make_shared<DCObject>();
    dc->target = DCObject::Target::Window;
    dc->window = window;
    dc->windowWhole = wholeWindow;
    if (w->wrapped.getComponent())
    {
        RecalcClient(*w);
        dc->origin = {0, 0};
        dc->bounds = {0, 0, w->Width(), w->Height()};
    }
    else if (wholeWindow)
    {
        dc->origin = {0, 0};
        dc->bounds = {0, 0, w->Width(), w->Height()};
    }
    else
    {
        dc->origin = {w->client.left, w->client.top};
        dc->bounds = ClientBounds(*w);
    }
    if (paintClip)
    {
        dc->systemClip = *paintClip;
        dc->hasSystemClip = true;
    }
    InitDCDefaults(*dc);
    return static_cast<HDC>(AddGdiObject(dc));
}
}

using namespace pv::win32;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    if (window == nullptr)
    {
        for (HWND top : TopLevelWindows())
            InvalidateRect(top, nullptr, erase);
        return TRUE;
    }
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
            if (rect)
                w->wrapped->repaint(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
            else
                w->wrapped->repaint();
            ok = TRUE;
            return;
        }
        juce::RectangleList<int> area;
        if (rect)
            area.add({rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top});
        else
            area.add(ClientBounds(*w));
        InvalidateInternal(*w, area, erase != FALSE, true);
        ok = TRUE;
    });
    return ok;
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase)
{
    auto rgn = FindGdi<RegionObject>(region, GdiKind::Region);
    if (!rgn)
        return InvalidateRect(window, nullptr, erase);
    BOOL ok = FALSE;
    RunOnMessageThread([&] {
        auto w = FindWindowObject(window);
        if (!w)
            return;
        InvalidateInternal(*w, rgn->rects, erase != FALSE, true);
        ok = TRUE;
    });
    return ok;
}

BOOL ValidateRect(HWND window, const RECT* rect)
{
    auto w = FindWindowObject(window);
    if (!w)
        return FALSE;
    if (rect == nullptr)
    {
        w->update.clear();
        w->eraseNeeded = false;
        w->internalPaint = false;
    }
    else
        w->update.subtract(juce::Rectangle<int>(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    return TRUE;
}

BOOL ValidateRgn(HWND window, HRGN region)
{
    auto w = FindWindowObject(window);
    if (!w)
        return FALSE;
    auto rgn = FindGdi<RegionObject>(region, GdiKind::Region);
    if (!rgn)
        w->update.clear();
    else
        w->update.subtract(rgn->rects);
    return TRUE;
}

BOOL UpdateWindow(HWND window)
{
    BOOL ok = FALSE;
    RunOnMessageThread([&] {
        auto w = FindWindowObject(window);
        if (!w)
            return;
        ok = TRUE;
        if (!IsVisibleTree(*w) || !w->redraw)
            return;
        std::vector<HWND> order;
        CollectPaint(window, order);
        for (HWND h : order)
            PaintWindowNow(h);
        if (w->component)
            if (auto* peer = w->component->getPeer())
                peer->performAnyPendingRepaintsNow();
    });
    return ok;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags)
{
    BOOL ok = FALSE;
    RunOnMessageThread([&] {
        auto w = FindWindowObject(window);
        if (!w)
            return;
        juce::RectangleList<int> area;
        if (auto rgn = FindGdi<RegionObject>(region, GdiKind::Region))
            area = rgn->rects;
        else if (rect)
            area.add({rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top});
        else
            area.add(ClientBounds(*w));
        const bool children = (flags & RDW_ALLCHILDREN) || !(flags & RDW_NOCHILDREN);
        if (flags & RDW_INVALIDATE)
        {
            InvalidateInternal(*w, area, (flags & RDW_ERASE) != 0, children && !(flags & RDW_NOCHILDREN));
            if (flags & RDW_FRAME)
                w->ncPaintNeeded = true;
        }
        if (flags & RDW_INTERNALPAINT)
        {
            w->internalPaint = true;
            SchedulePaint();
        }
        if (flags & RDW_VALIDATE)
        {
            w->update.subtract(area);
            if (flags & RDW_NOINTERNALPAINT)
                w->internalPaint = false;
        }
        if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        {
            std::vector<HWND> order;
            if (flags & RDW_NOCHILDREN)
            {
                if (IsVisibleTree(*w))
                    order.push_back(window);
            }
            else
                CollectPaint(window, order);
            for (HWND h : order)
                PaintWindowNow(h);
        }
        ok = TRUE;
    });
    return ok;
}

BOOL GetUpdateRect(HWND window, LPRECT out, BOOL erase)
{
    auto w = FindWindowObject(window);
    if (!w)
        return FALSE;
    const auto b = w->update.getBounds();
    if (out)
        *out = w->update.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.getX(), b.getY(), b.getRight(), b.getBottom()};
    if (erase && w->eraseNeeded && !w->update.isEmpty())
    {
        HDC dc = GetDC(window);
        if (Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0))
            w->eraseNeeded = false;
        ReleaseDC(window, dc);
    }
    return w->update.isEmpty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND window, HRGN out, BOOL erase)
{
    auto w = FindWindowObject(window);
    auto rgn = FindGdi<RegionObject>(out, GdiKind::Region);
    if (!w || !rgn)
        return RGN_ERROR;
    rgn->rects = w->update;
    RECT dummy;
    GetUpdateRect(window, &dummy, erase);
    if (rgn->rects.isEmpty())
        return NULLREGION;
    return rgn->rects.getNumRectangles() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    auto w = FindWindowObject(window);
    if (!w || paint == nullptr)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    juce::RectangleList<int> area(w->update);
    area.clipTo(ClientBounds(*w));
    const bool erase = w->eraseNeeded;
    w->update.clear();
    w->eraseNeeded = false;
    w->internalPaint = false;
    HDC dc = CreateWindowDC(window, false, &area);
    paint->hdc = dc;
    if (erase && !area.isEmpty())
    {
        SeedFromParent(*w, area);
        paint->fErase = Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    const auto b = area.getBounds();
    paint->rcPaint = {b.getX(), b.getY(), b.getRight(), b.getBottom()};
    if (w->component && !area.isEmpty())
        w->component->repaint(b.translated(w->client.left, w->client.top));
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (paint == nullptr)
        return FALSE;
    ReleaseDC(window, paint->hdc);
    return TRUE;
}

HDC GetDC(HWND window)
{
    if (window == nullptr)
    {
        auto dc = std::make_shared<DCObject>();
        dc->target = DCObject::Target::Screen;
        dc->bounds = {};
        InitDCDefaults(*dc);
        return static_cast<HDC>(AddGdiObject(dc));
    }
    return CreateWindowDC(window, false, nullptr);
}

HDC GetWindowDC(HWND window)
{
    if (window == nullptr)
        return GetDC(nullptr);
    return CreateWindowDC(window, true, nullptr);
}

int ReleaseDC(HWND, HDC dc)
{
    auto d = FindDC(dc);
    if (!d || d->target == DCObject::Target::Memory)
        return 0;
    RemoveGdiObject(dc);
    return 1;
}
