#include "TimeRuler.h"

#include "UndoSets.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
std::string SnapName(int setting)
{
    char text[256];
    MyLoadString(snap::NameKey(setting).c_str(), text, sizeof text);
    return text;
}
} // namespace

juce::Colour SkinSolidColour(const char* element, juce::Colour fallback)
{
    return GetGlobalSkin().ReadColour(element, "solid color", fallback);
}

CTimeGrid::CTimeGrid(ITimeRulerHost& host, int width)
    : GuiTexturePanel("timeline background", juce::Colour(0xFF202428), 0, width, kRulerHeight,
                      gGuiToolkit.imageManager, &GetGlobalSkin()),
      m_host(host)
{
    setName("Time Grid");
    SetName("Time Grid");
    SetLayer(kRulerLayer);
    m_majTick = SkinSolidColour("maj-tick", juce::Colour(0xFF505860));
    m_minTick = SkinSolidColour("min-tick", juce::Colour(0xFF383E44));
    m_majTickHeader = SkinSolidColour("maj-tick-header", juce::Colour(0xFFC0C8D0));
    m_minTickHeader = SkinSolidColour("min-tick-header", juce::Colour(0xFF808890));
    m_text = SkinSolidColour("time-text-color", juce::Colour(0xFFE0E4E8));
    m_noSnapTick = SkinSolidColour("measure-no-snap-tick", juce::Colour(0xFF44484C));
    m_background = SkinSolidColour("timeline background", juce::Colour(0xFF202428));
    m_bottomLine = SkinSolidColour("timeline bottom border line", juce::Colour(0xFF000000));
    m_font = gGuiToolkit.controlFont;
    m_font.setHeight(11.0f);
    UpdateTimeLabelMode();
}

CTimeGrid::~CTimeGrid() { RemoveAllObservers(); }

// --- Snapping ------------------------------------------------------------------

double CTimeGrid::SnapTime(double time, bool useGiven, int setting, int mode)
{
    return snap::SnapRealTime(m_host.GetTempoMap(), time, useGiven ? setting : m_snapSetting, mode,
                              m_lines.snapLines, m_haveExtraPoint, m_extraPoint);
}

double CTimeGrid::SnapAdjustedTime(double timeAdj, bool useGiven, int setting, double& realTime, int mode)
{
    TempoMap& tempo = m_host.GetTempoMap();
    if (timeAdj <= 0.0)
    {
        realTime = 0.0;
        return 0.0;
    }
    const int s = useGiven ? setting : m_snapSetting;
    realTime = tempo.GetRealTime(timeAdj);
    if (s == snap::kSnapOff)
        return timeAdj;
    realTime = SnapTime(realTime, true, s, mode);
    return tempo.GetTempoAdjustedTime(realTime);
}

double CTimeGrid::GetSnapLength() { return snap::SnapLength(m_snapSetting, m_lines.snapLines); }

void CTimeGrid::SetSnapSetting(int setting)
{
    if (setting < 0 || setting >= snap::kSnapSettingCount || setting == m_snapSetting)
        return;
    m_snapSetting = setting;
    RebuildGridLines();
}

void CTimeGrid::SuspendSnapForModifiers(int modifiers)
{
    if (m_host.TemporarySnapDisabled())
        return;
    const bool shift = (modifiers & kGuiKeyShift) != 0;
    if (shift && !m_suspended)
    {
        m_savedSnapSetting = m_snapSetting;
        m_snapSetting = snap::kSnapOff;
        m_suspended = true;
        m_host.ShowSnapName(SnapName(snap::kSnapOff));
    }
    else if (!shift && m_suspended)
    {
        m_snapSetting = m_savedSnapSetting;
        m_suspended = false;
        m_host.ShowSnapName(SnapName(m_snapSetting));
    }
}

void CTimeGrid::SetExtraSnapPoint(double realTime)
{
    m_haveExtraPoint = true;
    m_extraPoint = realTime;
}

// --- Grid lines ----------------------------------------------------------------

void CTimeGrid::SetDisplayMode(int mode)
{
    m_displayMode = mode == ruler::kModeMeasures ? ruler::kModeMeasures : ruler::kModeClock;
    UpdateTimeLabelMode();
    RebuildGridLines();
}

void CTimeGrid::UpdateTimeLabelMode()
{
    m_granularity = ruler::TimeLabelGranularity(m_host.GetMsPerPixel(), m_displayMode);
}

void CTimeGrid::RebuildGridLines()
{
    BuildLines();
    repaint();
    m_host.RepaintBody();
}

void CTimeGrid::BuildLines()
{
    m_lines.Clear();
    if (!m_host.HasMarkers())
        return;
    int left = 0, right = 0;
    m_host.GetVisiblePixels(left, right);
    const double z = m_host.GetMsPerPixel();
    if (m_displayMode == ruler::kModeClock)
        ruler::BuildClockGridLines(m_host.GetTempoMap(), z, left, right, m_granularity, m_lines);
    else
    {
        const int setting = m_suspended ? m_savedSnapSetting : m_snapSetting;
        ruler::BuildMeasureGridLines(m_host.GetTempoMap(), z, left, right, setting,
                                     [this](const std::string& s) { return m_font.getStringWidth(s); }, m_lines);
    }
}

std::pair<int, int> CTimeGrid::LineSpan(const std::vector<TGridLine>& lines, int left, int right)
{
    if (lines.empty())
        return {0, -1};
    TempoMap& tempo = m_host.GetTempoMap();
    const double z = m_host.GetMsPerPixel();
    const int first = std::max(0, ruler::LineAtOrBefore(lines, tempo.GetRealTime(left * z)));
    const int last = std::min(static_cast<int>(lines.size()) - 1,
                              std::max(0, ruler::LineAtOrBefore(lines, tempo.GetRealTime(right * z))) + 2);
    return {first, last};
}

void CTimeGrid::DrawLines(juce::Graphics& g, const std::vector<TGridLine>& lines, int left, int right, bool snapLines)
{
    const auto [first, last] = LineSpan(lines, left - 75, right + 150);
    for (int i = first; i <= last; ++i)
    {
        const TGridLine& line = lines[static_cast<size_t>(i)];
        if (line.x < left - 75 || line.x > right + 150)
            continue;
        g.setColour(line.height < 10 ? m_minTickHeader : m_majTickHeader);
        if (snapLines && line.height == 10)
            g.fillRect(line.x - 1, kRulerHeight - line.height, 3, line.height);
        else
            g.fillRect(line.x, kRulerHeight - line.height, 1, line.height);
        if (!line.label.empty())
        {
            g.setColour(m_text);
            const int x = snapLines && line.x == 0 ? 1 : line.x - 2;
            g.drawSingleLineText(line.label, x, kRulerHeight - static_cast<int>(m_font.getHeight()));
        }
    }
}

void CTimeGrid::paint(juce::Graphics& g)
{
    const juce::Rectangle<int> clip = g.getClipBounds();
    g.setColour(m_background);
    g.fillRect(clip);
    g.setColour(m_bottomLine);
    g.fillRect(clip.getX(), getHeight() - 1, clip.getWidth(), 1);
    g.setFont(m_font);
    if (m_lines.snapLines.empty())
        BuildLines(); // no repaint from inside a paint
    DrawLines(g, m_lines.snapLines, clip.getX(), clip.getRight(), true);
    DrawLines(g, m_lines.otherLines, clip.getX(), clip.getRight(), false);
}

void CTimeGrid::DrawGridLinesOnBody(juce::Graphics& g, juce::Rectangle<int> area)
{
    const int x0 = area.getX(), x1 = area.getRight();
    const auto [first, last] = LineSpan(m_lines.snapLines, x0, x1);
    for (int i = first; i <= last; ++i)
    {
        const TGridLine& line = m_lines.snapLines[static_cast<size_t>(i)];
        if (line.x < x0 || line.x >= x1)
            continue;
        g.setColour(line.height < 10 ? m_minTick : m_majTick);
        g.fillRect(line.x, area.getY(), 1, area.getHeight());
    }
    const auto [firstOther, lastOther] = LineSpan(m_lines.otherLines, x0, x1);
    g.setColour(m_noSnapTick);
    for (int i = firstOther; i <= lastOther; ++i)
    {
        const TGridLine& line = m_lines.otherLines[static_cast<size_t>(i)];
        if (line.height == 10 && line.x >= x0 && line.x < x1)
            g.fillRect(line.x, area.getY(), 1, area.getHeight());
    }
}

// --- Selection -----------------------------------------------------------------

bool CTimeGrid::HasTimeSelection()
{
    double s = 0.0, e = 0.0;
    return m_host.GetTimeSelection(s, e);
}

void CTimeGrid::UpdateSelectionDisplay()
{
    if (!m_host.GetTimeSelection(m_selStartReal, m_selEndReal))
        return;
    TempoMap& tempo = m_host.GetTempoMap();
    const double startAdj = tempo.GetTempoAdjustedTime(m_selStartReal);
    const double endAdj = tempo.GetTempoAdjustedTime(m_selEndReal);
    m_host.SetSelectionOverlay(startAdj, endAdj, getHeight());
    m_pressPixel = static_cast<int>(startAdj / m_host.GetMsPerPixel());
}

// --- Mouse ---------------------------------------------------------------------

double CTimeGrid::PixelToSnappedAdj(int x, double& real)
{
    return SnapAdjustedTime(x * m_host.GetMsPerPixel(), false, 0, real, snap::kSnapNearest);
}

bool CTimeGrid::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent&)
{
    SuspendSnapForModifiers(keyFlags);
    const double z = m_host.GetMsPerPixel();
    switch (code)
    {
    case kGuiMouseLeftDown:
    {
        m_pressAdj = PixelToSnappedAdj(point.x, m_pressReal);
        m_pressed = true;
        m_dragging = false;
        m_firstMove = false;
        m_pressPixel = static_cast<int>(m_pressAdj / z);
        SetCapture();
        return true;
    }
    case kGuiMouseMove:
    {
        // Outside a window there is no capture to hold; the press alone counts.
        if (!m_pressed || (!HasCapture() && GetWindow() != nullptr) || m_host.GetTrackCount() < 1)
            return false;
        if (!m_dragging && std::abs(point.x - m_pressPixel) <= kDragThreshold)
            return true;
        m_currentAdj = PixelToSnappedAdj(point.x, m_currentReal);
        const int current = static_cast<int>(m_currentAdj / z);
        if (m_dragging || current != m_pressPixel)
        {
            const juce::Rectangle<int> area(std::min(current, m_pressPixel), 0, std::abs(current - m_pressPixel),
                                            getHeight());
            m_host.ShowSelectionOverlay(area);
            m_host.UpdateRubberBand(area, m_firstMove ? 2 : 1);
            m_dragging = true;
            m_firstMove = true;
        }
        return true;
    }
    case kGuiMouseLeftUp:
    {
        const bool wasPressed = m_pressed;
        const bool dragged = m_dragging;
        ReleaseCapture();
        m_pressed = m_dragging = m_firstMove = false;
        if (!wasPressed)
            return false;
        TempoMap& tempo = m_host.GetTempoMap();
        const bool snapping = m_snapSetting != snap::kSnapOff;
        double releaseAdj = point.x * z;
        double releaseReal = 0.0;
        if (releaseAdj <= 0.0)
            releaseAdj = 0.0;
        else if (snapping)
            releaseAdj = SnapAdjustedTime(releaseAdj, false, 0, releaseReal, snap::kSnapNearest);
        if (!snapping || releaseAdj <= 0.0)
            releaseReal = tempo.GetRealTime(releaseAdj);
        const int releasePixel = static_cast<int>(releaseAdj / z);
        const juce::Rectangle<int> area(std::min(releasePixel, m_pressPixel), 0, std::abs(releasePixel - m_pressPixel),
                                        getHeight());
        if (dragged && m_host.UpdateRubberBand(area, 3))
        {
            m_host.ConfirmSelectionOverlay();
            m_host.GetTimeSelection(m_selStartReal, m_selEndReal);
            UpdateSelectionDisplay();
            return true;
        }
        if (!m_host.IsRecording())
        {
            if (m_host.IsPlaying())
                m_host.PlayFrom(releaseAdj, snapping ? releaseReal : 0.0);
            else
            {
                m_host.MoveIndicator(snapping ? releaseReal : releaseAdj, snapping);
                if (!m_host.IsPlaying())
                    m_host.SetAutomationAt(releaseAdj);
            }
            if (m_host.ClicksMoveCaret())
                m_host.SetCaretTime(releaseAdj);
        }
        m_host.ClearSelectionRect();
        return true;
    }
    case kGuiMouseLeftDoubleClick:
        if (m_host.IsRecording())
            return false;
        NewUndoSet(m_host.GetUndoManager(), "UNDO_AddMarker");
        m_host.OpenMarkerDialog(-1, m_host.GetTempoMap().GetRealTime(point.x * z));
        return true;
    case kGuiMouseRightUp:
        m_host.ShowTimelineMenu(point.x * z);
        return true;
    default:
        return false;
    }
}

// --- Notifications -------------------------------------------------------------

void CTimeGrid::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kNotifyZoomChanged, kNotifyGesture, kNotifyRulerUnused, kNotifySelectionCleared,
                               kNotifyOpenMarkerDialog, -1);
}

void CTimeGrid::Notify(int message, void* data, Observable*)
{
    switch (message)
    {
    case kNotifyGesture:
        SendNotification(kNotifyGesture, data);
        break;
    case kNotifyZoomChanged:
        UpdateTimeLabelMode();
        m_host.LayoutMarkers();
        RebuildGridLines();
        repaint();
        break;
    case kNotifyOpenMarkerDialog:
        m_host.OpenMarkerDialog(static_cast<int>(reinterpret_cast<std::intptr_t>(data)), 0.0);
        break;
    case kNotifySelectionCleared:
        m_host.PassToSelectionOverlay(data);
        break;
    default:
        break;
    }
}
