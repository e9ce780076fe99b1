#include "editorcontrols/CLoopFlag.h"

#include "editorcontrols/EditorHosts.h"
#include "skin/CSkin.h"

#include <cmath>

namespace
{
constexpr int kLoopFlagLayer = 340;

bool IntersectInto(const RECT& a, const RECT& b, RECT& out)
{
    return IntersectRect(&out, &a, &b) != 0;
}
} // namespace

CLoopFlag::CLoopFlag(int controlId, int height, int kind, const char* tooltipKey)
    : KYRGuiControl(controlId, 5, height), m_kind(kind)
{
    m_arrow.LoadElement("%s", "sd-loop-arrow");
    SetLayer(kLoopFlagLayer);
    SetTransparent(true);
    m_lineColour = GetGlobalSkin().ReadColour("piano-roll-loop-line", "solid color", juce::Colour(0xFFFFFFFF));
    if (tooltipKey && *tooltipKey)
        LoadControlString(tooltipKey, m_tooltip, sizeof(m_tooltip));
    KYRGuiObject::SetSize(m_arrow ? m_arrow.Width() : 5, height);
}

CLoopFlag::~CLoopFlag() = default;

int CLoopFlag::GetArrowWidth() const { return m_arrow ? m_arrow.Width() : 0; }
int CLoopFlag::GetArrowHeight() const { return m_arrow ? m_arrow.Height() : 0; }

// --- Time ------------------------------------------------------------------------

void CLoopFlag::SetTime(double time)
{
    m_time = time;
    MoveToTime(time);
}

double CLoopFlag::GetLoopStart() { return m_clip ? m_clip->GetLoopStart() : 0.0; }
double CLoopFlag::GetLoopEnd() { return m_clip ? m_clip->GetLoopEnd() : 0.0; }

int CLoopFlag::TimeToX(double time)
{
    if (m_clip && m_clip->UsesEditorTime())
    {
        if (!m_clip->ObeysTempoMap())
            time *= m_clip->GetRate();
        if (!m_clip->IsPerformancePanelClip())
            time += m_clip->GetOrigin();
    }
    return static_cast<int>(time * m_pixelsPerUnit - GetArrowWidth() / 2);
}

double CLoopFlag::XToTime(int x)
{
    double time = m_pixelsPerUnit != 0.0 ? (x + GetArrowWidth() / 2) / m_pixelsPerUnit : 0.0;
    if (m_clip && m_clip->UsesEditorTime())
    {
        if (!m_clip->IsPerformancePanelClip())
            time -= m_clip->GetOrigin();
        if (!m_clip->ObeysTempoMap() && m_clip->GetRate() != 0.0)
            time /= m_clip->GetRate();
    }
    return time;
}

void CLoopFlag::MoveToTime(double time) { SetPosition(TimeToX(time), GetY()); }

void CLoopFlag::SetPixelsPerUnit(double pixelsPerUnit)
{
    m_pixelsPerUnit = pixelsPerUnit;
    MoveToTime(m_time);
}

void CLoopFlag::NotificationsWanted(Observable* from) { from->RegisterObservations(this, kEditorZoomChanged, -1); }

void CLoopFlag::Notify(int message, void* data, Observable*)
{
    if (message != kEditorZoomChanged || !data)
        return;
    const double timePerPixel = *static_cast<const double*>(data);
    if (timePerPixel > 0.0)
        SetPixelsPerUnit(1.0 / timePerPixel);
}

// --- Drawing ---------------------------------------------------------------------

bool CLoopFlag::hitTest(int x, int y)
{
    return m_arrow && x >= 0 && y >= 0 && x < m_arrow.Width() && y < m_arrow.Height();
}

void CLoopFlag::ForEachStrip(const RECT* rect, const std::function<void(const RECT&)>& action) const
{
    const RECT asked = rect ? *rect : GetLocalRect();
    const int half = GetArrowWidth() / 2;
    const RECT arrow{0, 0, GetWidth(), GetArrowHeight()};
    const RECT line{half, GetArrowHeight() - 2, half + 1, asked.bottom};
    RECT cut;
    if (IntersectInto(arrow, asked, cut))
        action(cut);
    if (IntersectInto(line, asked, cut))
        action(cut);
}

void CLoopFlag::Invalidate(const RECT* rect)
{
    ForEachStrip(rect, [this](const RECT& r) { KYRGuiObject::Invalidate(&r); });
}

void CLoopFlag::InvalidateInParent()
{
    KYRGuiObject* parent = GetParent();
    if (!parent)
        return;
    ForEachStrip(nullptr, [this, parent](const RECT& r) {
        RECT inParent = r;
        LocalToParentRect(inParent);
        parent->Invalidate(&inParent);
    });
}

bool CLoopFlag::IsRectVisible(const RECT* rect)
{
    RepaintRect(rect);
    return KYRGuiObject::IsRectVisible(rect);
}

void CLoopFlag::paint(juce::Graphics& g)
{
    if (!m_arrow)
        return;
    const auto clip = g.getClipBounds();
    const int w = m_arrow.Width();
    const int h = m_arrow.Height();
    if (IsEnabled() && clip.intersects(juce::Rectangle<int>(0, 0, w, h)))
        DrawSkinImage(g, m_arrow.get(), 0.0f, 0.0f);
    const int top = IsEnabled() ? h - 2 : h - 5;
    const juce::Rectangle<int> line(w / 2, top, 1, juce::jmax(0, clip.getBottom() - top));
    const auto visible = line.getIntersection(clip);
    if (!visible.isEmpty())
    {
        g.setColour(m_lineColour);
        g.fillRect(visible);
    }
}

// --- Mouse -----------------------------------------------------------------------

int CLoopFlag::ScrollOffset() const
{
    const KYRGuiObject* reference = m_scrollReference ? m_scrollReference : GetParent();
    return reference ? reference->GetScrollX() : 0;
}

void CLoopFlag::Send(int phase, double time)
{
    TLoopFlagNotification n{phase, m_controlId, time};
    SendNotification(kNotifyLoopFlagMoved, &n);
}

bool CLoopFlag::OnMouse(int code, POINT point, int, const juce::MouseEvent&)
{
    if (!IsEnabled())
        return false;
    const HCURSOR sizeWE = LoadCursorA(nullptr, IDC_SIZEWE);
    const bool onArrow = hitTest(point.x, point.y);
    POINT absolute = point;
    LocalToAbsPoint(absolute);
    const int x = absolute.x + ScrollOffset();
    switch (code)
    {
    case kGuiMouseEnter:
        ApplyCursor(sizeWE);
        return true;
    case kGuiMouseExit:
        return true;
    case kGuiMouseLeftDown:
        m_moved = false;
        m_pressX = x;
        if (!onArrow)
            return false;
        ApplyCursor(sizeWE);
        SetCapture();
        return true;
    case kGuiMouseMove:
        if (!HasCapture())
        {
            if (!onArrow)
                return false;
            ApplyCursor(sizeWE);
            return true;
        }
        if (x != m_pressX)
            m_moved = true;
        m_draggedTime = XToTime(TimeToX(m_time) + x - m_pressX);
        if (m_kind != 0)
        {
            if (m_draggedTime < GetLoopStart() + kMinimumLoopLength)
                m_draggedTime = GetLoopStart() + kMinimumLoopLength;
        }
        else
        {
            if (m_draggedTime > GetLoopEnd() - kMinimumLoopLength)
                m_draggedTime = GetLoopEnd() - kMinimumLoopLength;
            if (m_draggedTime < 0.0)
                m_draggedTime = 0.0;
        }
        Send(m_dragPhase == 0 ? 1 : 2, m_draggedTime);
        m_dragPhase = m_dragPhase == 0 ? 1 : 2;
        SetPosition(TimeToX(m_draggedTime), GetY());
        ApplyCursor(sizeWE);
        return true;
    case kGuiMouseLeftUp:
    {
        if (!HasCapture())
            return false;
        m_dragPhase = 0;
        double time = m_time;
        if (m_moved)
            time = m_draggedTime < 0.0 ? 0.0 : m_draggedTime;
        ReleaseCapture();
        Send(3, time);
        SetTime(time);
        return true;
    }
    default:
        return false;
    }
}

bool CLoopFlag::GetTooltipText(POINT, char* buffer)
{
    CopyTextCut(buffer, 256, m_tooltip);
    return true;
}
