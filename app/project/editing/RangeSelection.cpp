// The rubber band over the tracks: press, drag, release and cancel of one
// gesture, Shift and Ctrl clicks that move an edge of the present range, and
// the selections laid out again after the tracks changed.
#include "ProjectEditor.h"

#include "CClip.h"
#include "CTrack.h"
#include "ProjectLayout.h"
#include "TAutomationSelection.h"

#include "editorcontrols/CTrackSelRect.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kShift = 4;
constexpr int kCtrl = 8;
constexpr int kSecondaryRectGone = 1115;
} // namespace

double CProjectEditor::SnapRangeTime(double time) const
{
    const int setting = m_selectionHooks.snapSetting ? m_selectionHooks.snapSetting() : 0;
    if (time <= 0.0 || setting == 0 || !m_selectionHooks.snapRealTime)
        return std::max(0.0, time);
    return MusicalTime(m_selectionHooks.snapRealTime(RealTime(time)));
}

void CProjectEditor::ApplyRangeRegion(int phase, int keyFlags)
{
    CTrackSelRect* rect = m_views.trackRect;
    if (rect == nullptr)
        return;
    if (!rect->IsRegionRowMode())
    {
        SelectAutomationInRegion(false, (keyFlags & kShift) == 0, -1, phase == 2);
        SelectClipsInRegion(true, true);
    }
    else
    {
        SelectTrackRegionsInRegion();
    }
}

bool CProjectEditor::SelectInRect(const TSelectInRectEvent& event, int phase)
{
    CTrackSelRect* rect = m_views.trackRect;
    if (m_list.GetTrackCount() == 0 || rect == nullptr)
        return false;
    if (!event.keepRows && m_views.secondaryRect != nullptr && m_views.secondaryRect->IsActive() &&
        m_selectionHooks.notify)
        m_selectionHooks.notify(kSecondaryRectGone);

    const bool modifier = (event.keyFlags & (kShift | kCtrl)) != 0;
    const bool ctrl = (event.keyFlags & kCtrl) != 0;
    const int left = m_nHorizontalScroll + (m_selectionHooks.trackAreaLeft ? m_selectionHooks.trackAreaLeft() : 0);
    const int startX = std::max(0, event.x - left);
    const int endX = std::max(0, event.x + event.width - left);
    const int top = event.y - m_nVerticalScroll;
    int tracksHeight = 0;
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        tracksHeight = std::max(tracksHeight, m_list.GetTrackTop(i) + m_list.GetTrackHeight(i));
    const int visible = m_selectionHooks.visibleTrackHeight ? m_selectionHooks.visibleTrackHeight() : m_nViewportHeight;
    const int bottom = std::min(event.y + event.height - m_nVerticalScroll, std::max(tracksHeight, visible));
    const double msPerPixel = pvlayout::MsPerPixel(m_nZoomLevel);
    const double startTime = startX * msPerPixel;
    const double endTime = endX * msPerPixel;

    switch (phase)
    {
    case 1:
        m_regionClips.clear();
        if (!modifier)
        {
            rect->SetAnchor(SnapRangeTime(startTime), top);
            rect->ExtendTo(startTime, bottom, true);
        }
        rect->SetActive(true, false);
        if (m_selectionHooks.markRulerClick)
            m_selectionHooks.markRulerClick(SnapRangeTime(startTime));
        return true;
    case 2:
        if (!rect->IsExtending())
        {
            if (!modifier)
            {
                DeselectClips();
            }
            else
            {
                m_regionClips.clear();
                m_regionTrackRegions.clear();
                rect->SetAnchor(SnapRangeTime(startTime), top);
            }
        }
        rect->SetExtending(true);
        rect->ExtendTo(endTime, bottom, true);
        ApplyRangeRegion(2, event.keyFlags);
        return true;
    case 3:
    {
        bool result = true;
        if (rect->IsExtending())
        {
            rect->ExtendTo(endTime, bottom, true);
            ApplyRangeRegion(3, event.keyFlags);
        }
        else if (!modifier)
        {
            ClearSelectionRect(false);
            result = false;
        }
        else
        {
            // A click with Shift or Ctrl moves an edge of the range (or of the caret).
            double selStart = 0.0;
            double selEnd = 0.0;
            int selTop = 0;
            int selBottom = 0;
            if (rect->IsActive())
            {
                selStart = std::min(rect->GetStart(), rect->GetEnd());
                selEnd = std::max(rect->GetStart(), rect->GetEnd());
                selTop = rect->GetSelTop();
                selBottom = rect->GetSelBottom();
            }
            else
            {
                selStart = selEnd = m_caret.time;
                const int caretTrack = std::clamp(m_caret.trackIndex, 0, m_list.GetTrackCount() - 1);
                selTop = selBottom = m_list.GetTrackTop(caretTrack) + 5;
            }
            const double leftX = selStart / msPerPixel;
            const double rightX = selEnd / msPerPixel;
            double newStart = selStart;
            double newEnd = selEnd;
            if (ctrl)
            {
                newStart = rect->GetAnchorTime();
                newEnd = startTime;
            }
            else if (std::abs(leftX - startX) < std::abs(rightX - endX))
            {
                newStart = SnapRangeTime(startTime);
            }
            else
            {
                newEnd = SnapRangeTime(endTime);
            }
            int newTop = selTop;
            int newBottom = selBottom;
            if (event.keepRows)
            {
                newTop = top;
                newBottom = bottom;
            }
            else if (ctrl)
            {
                newTop = rect->GetAnchorY();
                newBottom = top;
            }
            else if (std::abs(selTop - top) < std::abs(selBottom - bottom))
            {
                newTop = top;
            }
            else
            {
                newBottom = bottom;
            }
            const int rowTop = std::min(newTop, newBottom);
            const int rowBottom = std::max(newTop, newBottom);
            rect->SelectRange(std::min(newStart, newEnd), std::max(newStart, newEnd), rowTop + 1, rowBottom - 1,
                              false);
            rect->SetActive(true, false);
            ApplyRangeRegion(3, event.keyFlags);
        }
        m_regionClips.clear();
        rect->SetExtending(false);
        return result;
    }
    case 4:
    default:
        rect->SetExtending(false);
        m_regionClips.clear();
        ClearSelectionRect(false);
        return false;
    }
}

void CProjectEditor::ClearSelectionRect(bool withUndo)
{
    if (CTrackSelRect* rect = m_views.trackRect; rect != nullptr && rect->IsActive())
    {
        rect->SetActive(false, withUndo);
        if (m_selectionHooks.notify)
            m_selectionHooks.notify(kSecondaryRectGone);
    }
    if (CSelRect* panel = m_views.panelRect; panel != nullptr && panel->IsActive())
        panel->SetActive(false, withUndo);
    m_bRangeActive = false;
}

bool CProjectEditor::HasRangeSelection() const
{
    return (m_views.trackRect != nullptr && m_views.trackRect->IsActive()) ||
           (m_views.panelRect != nullptr && m_views.panelRect->IsActive());
}

void CProjectEditor::ClearAllSelections()
{
    ClearClipSelection();
    if (m_views.automation != nullptr)
        m_views.automation->Clear();
    ClearTrackRegionSelections();
    ClearSelectionRect(false);
}

void CProjectEditor::UpdateSelectionOverlays(bool rebuildPanel)
{
    if (CTrackSelRect* rect = m_views.trackRect; rect != nullptr && rect->IsActive())
    {
        rect->UpdateGeometry();
        if (!rect->IsActive() && m_views.secondaryRect != nullptr)
            m_views.secondaryRect->SetActive(false, false);
    }
    // The caret stays on its track.
    if (m_list.GetTrackCount() > 0)
        m_caret.trackIndex = std::clamp(m_caret.trackIndex, 0, m_list.GetTrackCount() - 1);
    if (m_selectionHooks.updatePerformancePanel)
        m_selectionHooks.updatePerformancePanel(rebuildPanel);
    if (m_views.regions == nullptr)
        return;
    auto overlay = [this](CTrack* track) {
        if (track != nullptr)
            for (IEditTrackRegion* region : m_views.regions->SelectedRegions(*track))
                region->UpdateSelectionOverlay();
    };
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        overlay(m_list.GetTrack(i));
    if (CTrack* master = m_list.GetMasterTrack(); master != nullptr && m_list.IndexOfTrack(master) < 0)
        overlay(master);
}
