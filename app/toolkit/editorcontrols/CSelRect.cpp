#include "editorcontrols/CSelRect.h"

#include "editorcontrols/CSelRectUndo.h"
#include "skin/CSkin.h"
#include "utilities/CUndoMgr.h"
#include "utilities/Observable.h"

#include <algorithm>
#include <cmath>

namespace
{
ISelRectProject* gSelRectProject = nullptr;

juce::Colour SkinColour(const char* section, float opacity)
{
    const juce::Colour c = GetGlobalSkin().GetColour(section, "solid color", juce::Colour(0xFFFFFFFFu));
    return opacity < 0.0f ? c : c.withAlpha(opacity);
}
} // namespace

void SetSelRectProject(ISelRectProject* project) { gSelRectProject = project; }
ISelRectProject* GetSelRectProject() { return gSelRectProject; }

CSelRect::CSelRect() : m_project(gSelRectProject)
{
    m_fill = SkinColour("selection-color", 0.3f);
    m_outline = SkinColour("selection-outline-color", -1.0f);
    m_unfocusedFill = SkinColour("selection-color-unfocused", 0.3f);
    m_unfocusedOutline = SkinColour("selection-color-unfocused-outline", -1.0f);
    m_altFill = SkinColour("alt-selection-color", 0.3f);
    m_altOutline = SkinColour("alt-selection-outline-color", -1.0f);
    SetTransparent(true);
    SetLayer(kLayer);
    Hide();
    SetName("Selection Rect");
    setInterceptsMouseClicks(false, false);
}

CSelRect::~CSelRect() = default;

int CSelRect::ToPixel(double time) const { return static_cast<int>(time / GetTimePerPixel()); }

void CSelRect::SetTimePerPixel(double timePerPixel)
{
    if (timePerPixel > 0.0 && std::isfinite(timePerPixel))
        m_timePerPixel = timePerPixel;
}

void CSelRect::SetFocused(bool focused)
{
    if (m_focused != focused)
    {
        m_focused = focused;
        Invalidate();
    }
}

void CSelRect::SetAlternateLook(bool alternate)
{
    if (m_alternateLook != alternate)
    {
        m_alternateLook = alternate;
        Invalidate();
    }
}

void CSelRect::InvalidateEdges()
{
    const int w = GetWidth(), h = GetHeight();
    const RECT edges[4] = {{0, 0, 1, h}, {w - 1, 0, w, h}, {0, 0, w, 1}, {0, h - 1, w, h}};
    for (const RECT& edge : edges)
        Invalidate(&edge);
}

void CSelRect::LayOutPixelRect(bool compareWithRectInParent)
{
    const int left = ToPixel(m_start), right = ToPixel(m_end);
    int x = GetX(), y = GetY();
    if (compareWithRectInParent)
    {
        const RECT r = GetRectInParent();
        x = r.left;
        y = r.top;
    }
    if (x == left && y == m_top && GetWidth() == right - left && GetHeight() == m_bottom - m_top)
        return;
    InvalidateEdges();
    SetPosition(left, m_top);
    SetSize(right - left, m_bottom - m_top);
    InvalidateEdges();
}

void CSelRect::SetFromPixelRect(RECT rect, bool snap)
{
    const double tpp = GetTimePerPixel();
    const int left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
    m_top = std::max(0, static_cast<int>(std::min(rect.top, rect.bottom)));
    m_bottom = std::max(rect.top, rect.bottom);
    m_start = left * tpp;
    m_end = right * tpp;
    if (snap)
        SnapRange(&m_start, &m_end, &m_top, &m_bottom);
    LayOutPixelRect(false);
    if (!IsShown())
        SetActive(true, false);
}

void CSelRect::SelectRange(double start, double end, int top, int bottom, bool snap)
{
    if (start > end)
        std::swap(start, end);
    if (snap)
        SnapRange(&start, &end, &top, &bottom);
    const RECT pixels{ToPixel(start), top, ToPixel(end), bottom};
    SetFromPixelRect(pixels, false);
    m_start = start;
    m_end = end;
}

void CSelRect::SetAnchor(double time, int y)
{
    time = std::max(time, 0.0);
    double start = time, end = time;
    int top = y, bottom = y;
    SnapRange(&start, &end, &top, &bottom);
    m_anchorTime = start;
    m_anchorY = y;
    m_anchored = true;
    m_top = m_bottom = y;
    m_start = m_end = m_anchorTime;
}

void CSelRect::ExtendTo(double time, int y, bool snap)
{
    int top = std::min(m_anchorY, y), bottom = std::max(m_anchorY, y);
    if (snap)
    {
        // The anchor is snapped as a copy only: it never moves.
        const bool before = time < m_anchorTime;
        double start = before ? time : m_anchorTime, end = before ? m_anchorTime : time;
        SnapRange(&start, &end, &top, &bottom);
        time = before ? start : end;
    }
    const double start = std::min(m_anchorTime, time), end = std::max(m_anchorTime, time);
    SelectRange(start, end, top, bottom, false);
    m_start = start;
    m_end = end;
}

void CSelRect::ExtendToPoint(POINT point, bool snap) { ExtendTo(point.x * GetTimePerPixel(), point.y, snap); }

void CSelRect::SetActive(bool active, bool addUndo)
{
    m_active = active;
    if (active)
        Show();
    else if (IsShown())
    {
        if (m_project && m_project->GetTrackSelRect() == this)
            m_project->InvalidateProjectWindow();
        Hide();
    }
    if (!addUndo)
        return;
    CUndoMgr* undo = m_project ? m_project->GetUndoManager() : nullptr;
    if (!undo)
        return;
    const bool trackRect = m_project->GetTrackSelRect() == this;
    CSelRect* timeline = m_project->GetTimelineSelRect();
    CSelRectUndo record(this, std::min(m_top, m_bottom), std::max(m_top, m_bottom), std::min(m_start, m_end),
                        std::max(m_start, m_end), IsShown(), trackRect && timeline && timeline->IsActive());
    undo->AddUndoNode(record);
}

void CSelRect::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kZoomChanged, kEditorZoomChanged, -1);
}

void CSelRect::Notify(int message, void* data, Observable*)
{
    if (message == kZoomChanged)
        SetTimePerPixel(static_cast<double>(static_cast<int>(reinterpret_cast<std::intptr_t>(data))));
    else if (message == kEditorZoomChanged && data)
        SetTimePerPixel(*static_cast<const double*>(data));
    else
        return;
    if (IsShown())
    {
        const int left = ToPixel(m_start);
        SetPosition(left, m_top);
        SetSize(ToPixel(m_end) - left, m_bottom - m_top);
    }
}

juce::Colour CSelRect::GetPaintFill() const
{
    if (!m_focused)
        return m_unfocusedFill;
    return m_alternateLook ? m_altFill : m_fill;
}

juce::Colour CSelRect::GetPaintOutline() const
{
    if (!m_focused)
        return m_unfocusedOutline;
    return m_alternateLook ? m_altOutline : m_outline;
}

void CSelRect::paint(juce::Graphics& g)
{
    if (!IsShown())
        return;
    float x = 0.0f, y = 0.0f, w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const juce::Rectangle<float> clip = g.getClipBounds().toFloat();
    const float cx = clip.getX(), cy = clip.getY(), cw = clip.getWidth(), ch = clip.getHeight();
    // Very long selections are cut back to just beyond the clip.
    if (cx + cw < x + w - 2.0f)
    {
        x = std::min(x, cx + cw + 5.0f);
        w = cx + cw + 5.0f - x;
    }
    if (cx > x + 2.0f)
    {
        const float nx = cx - 5.0f;
        w = std::max(x + w - nx, 0.0f);
        x = nx;
    }
    if (cy > y + 2.0f)
    {
        const float ny = cy - 5.0f;
        h = std::max(y + h - ny, 0.0f);
        y = ny;
    }
    if (cy + ch < y + h - 2.0f)
    {
        y = std::min(y, cy + ch + 5.0f);
        h = cy + ch + 5.0f - y;
    }
    const juce::Rectangle<float> area(x, y, w, h);
    g.setColour(GetPaintFill());
    g.fillRect(area);
    g.setColour(GetPaintOutline());
    g.drawRect(area, 2.0f);
}

CSelRectAudio::CSelRectAudio(ISelRectAudioEditor* editor) : m_editor(editor) { SetLayer(kLayer); }

CSelRectAudio::~CSelRectAudio() = default;

double CSelRectAudio::GetTimePerPixel() const
{
    const double tpp = m_editor ? m_editor->GetCurrentTimePerPixel() : 0.0;
    return tpp > 0.0 ? tpp : m_timePerPixel;
}

void CSelRectAudio::SnapRange(double* start, double* end, int*, int*)
{
    if (!m_editor)
        return;
    *start = m_editor->SnapTime(*start, true, true, 100, true, true);
    *end = m_editor->SnapTime(*end, true, true, 100, true, true);
}
