#include "ArrangementZoom.h"

#include "EditTrackList.h"
#include "EditUndo.h"
#include "ProjectEditor.h"

#include "ProjectLayout.h"
#include "ProjectUndo.h"

#include "CTrack.h"

#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/KeyText.h"
#include "fileutil/Log.h"

#include <algorithm>
#include <cmath>

namespace
{
bool LevelInTable(int level) { return level >= 0 && level < pvlayout::kZoomLevels; }

} // namespace

CArrangementZoom::CArrangementZoom(IArrangementViewport& view, IArrangementTimes& times, CProjectEditor& editor)
    : m_view(view), m_times(times), m_editor(editor)
{
}

double CArrangementZoom::GetZoomValue() const { return pvlayout::MsPerPixel(m_nZoomLevel); }

void CArrangementZoom::StoreZoomLevel(int level)
{
    m_nZoomLevel = LevelInTable(level) ? level : pvlayout::kDefaultZoomLevel;
    m_editor.SetZoomLevel(m_nZoomLevel);
}

bool CArrangementZoom::CanZoom(int direction) const
{
    if (direction == 0)
        return m_nZoomLevel >= 1;
    if (direction == 1)
        return m_nZoomLevel <= pvlayout::kZoomLevels - 2;
    return false;
}

void CArrangementZoom::ZoomStep(int direction)
{
    if (!LevelInTable(m_nZoomLevel))
        m_nZoomLevel = pvlayout::kDefaultZoomLevel;
    int level = m_nZoomLevel;
    if (direction == 0)
        --level;
    else if (direction == 1)
        ++level;
    if (LevelInTable(level))
        SetZoomLevel(level);
}

double CArrangementZoom::AnchorTime(double oldMs, bool& exactAnchor) const
{
    exactAnchor = false;
    if (m_prefs.autoScrollDuringPlayback && (m_times.IsPlaying() || m_times.IsRecording()))
        return m_times.GetPlayPosition();
    int mouseX = 0;
    if (m_prefs.zoomMode == 1 && m_view.GetMouseContentX(mouseX))
    {
        exactAnchor = true;
        return mouseX * oldMs;
    }
    if (m_prefs.zoomMode == 0)
        return m_dLastClicked;
    return m_times.GetCaretTime();
}

int CArrangementZoom::AnchoredScroll(double anchorMs, double oldMs, double newMs, int scroll, int width,
                                     bool exactAnchor)
{
    double anchorPx = anchorMs / oldMs;
    if (!exactAnchor)
    {
        // Toward the centre of the view, by at most an eighth of it.
        const double pull = std::clamp(scroll + width / 2.0 - anchorPx, -width / 8.0, width / 8.0);
        anchorPx += pull;
    }
    double newScroll = scroll - anchorPx + anchorMs / newMs;
    const double anchorNewPx = anchorMs / newMs;
    if (anchorNewPx < newScroll || anchorNewPx > newScroll + width)
        newScroll = anchorNewPx - width / 2.0;
    return std::max(0, static_cast<int>(newScroll));
}

void CArrangementZoom::ApplyLevel(int level)
{
    m_nZoomLevel = LevelInTable(level) ? level : pvlayout::kDefaultZoomLevel;
    m_editor.SetZoomLevel(m_nZoomLevel);
}

void CArrangementZoom::SetZoomLevel(int level)
{
    const double oldMs = GetZoomValue();
    m_view.SetReturnCode(1);
    ApplyLevel(level);
    bool exact = false;
    const double anchor = AnchorTime(oldMs, exact);
    const int scroll = m_view.GetHorizontalScroll();
    const int width = m_view.GetVisibleTimeWidth();
    UpdateProjectLength(true, true, false);
    m_view.SetHorizontalScroll(AnchoredScroll(anchor, oldMs, GetZoomValue(), scroll, width, exact));
    m_view.ZoomChanged(GetZoomValue());
    if (m_times.IsRecording())
        m_view.RedrawRecordingDisplay();
    m_view.SetReturnCode(0);
    m_view.Invalidate();
}

int CArrangementZoom::LevelToFit(double lengthMs, int visibleWidth)
{
    if (lengthMs <= 0.0)
        return pvlayout::kDefaultZoomLevel;
    for (int level = 0; level < pvlayout::kZoomLevels; ++level)
        if (visibleWidth >= lengthMs / pvlayout::MsPerPixel(level))
            return level;
    return pvlayout::kZoomLevels - 1;
}

void CArrangementZoom::ZoomToProject(bool resetVertical)
{
    m_view.SetHorizontalScroll(0);
    if (resetVertical)
        m_view.SetVerticalScroll(0);
    ApplyLevel(LevelToFit(m_times.GetProjectLength(), m_view.GetVisibleTimeWidth()));
    m_view.SetReturnCode(1);
    m_view.ZoomChanged(GetZoomValue());
    m_view.SetReturnCode(0);
    m_view.Invalidate();
    UpdateProjectLength(true, true, false);
    m_dLastClicked = 0.0;
}

int CArrangementZoom::ScrollToShow(int positionMs, int marginPx, double msPerPixel, int scroll, int width)
{
    const auto z = static_cast<long long>(msPerPixel);
    const long long left = (static_cast<long long>(scroll) + marginPx) * z;
    const long long right = (static_cast<long long>(scroll) + width - marginPx) * z;
    if (z <= 0)
        return scroll;
    if (positionMs < left)
        return static_cast<int>(std::max(0LL, scroll - (left - positionMs) / z));
    if (positionMs > right)
        return static_cast<int>(scroll + (positionMs - right) / z);
    return scroll;
}

void CArrangementZoom::ScrollPositionIntoView(int positionMs, int marginPx)
{
    const int scroll = m_view.GetHorizontalScroll();
    const int next = ScrollToShow(positionMs, marginPx, GetZoomValue(), scroll, m_view.GetVisibleTimeWidth());
    if (next != scroll)
        m_view.SetHorizontalScroll(next);
}

void CArrangementZoom::UpdateProjectLength(bool vertical, bool horizontal, bool force)
{
    if (!m_view.IsWindowEnabled() && !force)
        return;
    if (vertical)
    {
        IEditTrackList& list = m_editor.TrackList();
        const int count = list.GetTrackCount();
        const int total = count == 0 ? 0 : list.GetTrackTop(count - 1) + list.GetTrackHeight(count - 1);
        m_view.SetTrackAreaHeight(total);
    }
    if (!horizontal)
        return;
    const double z = GetZoomValue();
    auto widen = [](int& w, double value) { w = std::max(w, static_cast<int>(value)); };
    int w = std::max(static_cast<int>(m_times.GetTransportEndTime() / z + 200.0), m_view.GetVisibleTimeWidth());
    widen(w, m_times.GetCaretTime() / z + 200.0);
    double regionEnd = 0.0;
    if (m_times.GetRegionEnd(regionEnd))
        widen(w, regionEnd / z + 200.0);
    widen(w, m_view.GetHorizontalScroll());
    widen(w, m_dLastClicked / z);
    widen(w, m_times.GetPlayPosition() / z);
    double tempoTime = 0.0;
    if (m_times.GetLastTempoEventTime(tempoTime))
        widen(w, tempoTime / z);
    widen(w, kMinArrangementWidth);
    m_nWidth = w;
    m_view.SetHorizontalRange(w);
    m_view.SetHorizontalScroll(m_view.GetHorizontalScroll());
}

int CArrangementZoom::WheelTrackHeight(int height, int delta)
{
    if (delta < 0)
        return std::max(kMinWheelTrackHeight, static_cast<int>(height * 0.8));
    return static_cast<int>(height * 1.2);
}

bool CArrangementZoom::OnMouseWheel(int x, int y, int delta, int modifiers)
{
    const bool inTracks = m_view.IsPointInTrackArea(x, y);
    if (modifiers == (kWheelCtrl | kWheelAlt))
    {
        const int index = m_view.TrackIndexAtPoint(x, y);
        IEditTrackList& list = m_editor.TrackList();
        if (index >= 0 && index < list.GetTrackCount())
        {
            const int height = WheelTrackHeight(list.GetTrackHeight(index), delta);
            if (height > 29)
            {
                // The track's centre keeps its height on screen.
                const int screenCentre = list.GetTrackTop(index) + list.GetTrackHeight(index) / 2 -
                                         m_view.GetVerticalScroll();
                ResizeAllTracks(height, false);
                const int centre = list.GetTrackTop(index) + list.GetTrackHeight(index) / 2;
                m_view.SetVerticalScroll(std::max(0, centre - screenCentre));
            }
        }
    }
    else if ((inTracks && modifiers == 0) || modifiers == m_prefs.scrollVertKeyFlags)
    {
        const int step = m_view.ScrollStep(true);
        const int scroll = m_view.GetVerticalScroll();
        IEditTrackList& list = m_editor.TrackList();
        const int count = list.GetTrackCount();
        const int total = count == 0 ? 0 : list.GetTrackTop(count - 1) + list.GetTrackHeight(count - 1);
        const int bottom = std::max(0, total - m_view.GetVisibleTrackHeight());
        if (delta <= 0)
            m_view.SetVerticalScroll(std::min(bottom, scroll + step));
        else
            m_view.SetVerticalScroll(std::max(0, scroll - step));
    }
    else if (m_view.WheelOverPerformancePanel(x, y, delta) || m_view.WheelOverMarkerList(x, y, delta))
    {
    }
    else if (modifiers == m_prefs.scrollHorzKeyFlags)
    {
        const int step = m_view.ScrollStep(false);
        const int scroll = m_view.GetHorizontalScroll();
        m_view.SetHorizontalScroll(delta <= 0 ? scroll + step : std::max(0, scroll - step));
    }
    else if (modifiers == m_prefs.zoomKeyFlags)
    {
        if (!LevelInTable(m_nZoomLevel))
            m_nZoomLevel = pvlayout::kDefaultZoomLevel;
        if (delta > 0)
            ZoomStep(0);
        else if (delta < 0)
            ZoomStep(1);
    }
    if (m_view.IsDetailsPanelFocused())
        m_view.FocusArrangement();
    return true;
}

bool CArrangementZoom::OnMouseWheelHorizontal(int, int, int delta, int modifiers)
{
    if (modifiers != 0)
        return false;
    if (delta > 0)
        m_times.MoveCaretByTracks(1);
    else if (delta < 0)
        m_times.MoveCaretByTracks(-1);
    return true;
}

void CArrangementZoom::SetAllTrackHeights(int heightCommand)
{
    CUndoSetFreezer freezer(&m_editor.UndoManager(), LoadKeyText("UNDO_ResizeTracks").c_str());
    m_editor.UndoManager().AddUndoNode(new CTrackSelectionUndo(m_editor, m_editor.GetSelectedTrackIDs(),
                                                              m_editor.GetCurrentTrackID(), false));
    IEditTrackList& list = m_editor.TrackList();
    m_view.SetReturnCode(1);
    const int count = list.GetTrackCount();
    for (int i = 0; i < count; ++i)
        m_view.ApplyHeightPreset(i, heightCommand, i == count - 1);
    m_view.SetReturnCode(0);
    m_view.Invalidate();
}

void CArrangementZoom::ResizeAllTracks(int height, bool keepCaretInPlace)
{
    LogFmtA("CProject::ResizeAllTracks() ySize=%d", height);
    int caretTrack = -1, caretTop = 0, caretHeight = 0;
    const bool hasCaret = m_times.GetCaretTrack(caretTrack, caretTop, caretHeight);
    const int scrollBefore = m_view.GetVerticalScroll();
    CUndoSetFreezer freezer(&m_editor.UndoManager(), LoadKeyText("UNDO_ResizeTracks").c_str());
    IEditTrackList& list = m_editor.TrackList();
    for (int i = 0; i < list.GetTrackCount(); ++i)
        m_view.ResizeTrack(i, height);
    if (hasCaret && caretTrack >= 0 && caretTrack < list.GetTrackCount())
        m_times.MoveCaretToTrack(caretTrack);
    UpdateProjectLength(true, true, false);
    int scrollAfter = scrollBefore;
    if (keepCaretInPlace && hasCaret)
    {
        int track = -1, top = 0, h = 0;
        if (m_times.GetCaretTrack(track, top, h))
        {
            const int oldCentre = caretTop + caretHeight / 2;
            scrollAfter = std::max(0, top + h / 2 - (oldCentre - scrollBefore));
        }
    }
    auto* record = new CProjectUndo(CProjectUndo::kVerticalScroll);
    record->Before().verticalScroll = scrollBefore;
    record->After().verticalScroll = scrollAfter;
    m_editor.UndoManager().AddUndoNode(record);
    if (scrollAfter != scrollBefore)
        m_view.SetVerticalScroll(scrollAfter);
}

int CArrangementZoom::HeaderWidth() const
{
    int depth = 0;
    bool grouped = true;
    if (m_headerFacts)
        m_headerFacts(depth, grouped);
    return pvlayout::TrackHeaderWidth(depth, m_view.AreEffectsShown(), grouped);
}

void CArrangementZoom::ShowEffects(bool show, bool undoable, bool force)
{
    if (show == m_view.AreEffectsShown() && !force)
        return;
    m_view.StoreEffectsShown(show);
    m_view.LayoutArrangement(HeaderWidth());
    if (undoable)
    {
        CUndoSetFreezer freezer(&m_editor.UndoManager(), LoadKeyText("UNDO_ShowHideEffects").c_str());
        m_editor.UndoManager().AddUndoNode(new CProjectUndo(CProjectUndo::kEffectsArea));
    }
}
