// What the ruler, the body container, the track list, the ruler's markers and
// the marker pane ask of the project window, answered over the project, its
// track list, the project editor and the engine.
#include "ProjectWindowPanes.h"

#include "CAllTracks.h"
#include "CProject.h"
#include "CTrack.h"
#include "ProjectWindowEdits.h"
#include "CMainGroup.h"
#include "CTrack.h"
#include "TrackServices.h"
#include "ProjectLayout.h"
#include "RulerMarkers.h"
#include "TempoMarkerList.h"
#include "TimelineMenus.h"
#include "TrackHeader.h"
#include "TrackViews.h"
#include "UndoSets.h"
#include "ProgramEditing.h"

#include "fileutil/Log.h"
#include "menus/VyoPopupMenu.h"
#include "skin/GuiScrollbar.h"
#include "valuecontrols/SimplePanels.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>


// The ruler's markers ask the window through this (its ruler is a reference,
// where the body container's is a pointer).
class ProjectWindowPanes::MarkerHost : public ITrackMarkerHost, public ITimelineMenuHost
{
public:
    explicit MarkerHost(ProjectWindowPanes& panes) : m_panes(panes) {}

    CRulerMarkers& GetMarkers() override { return *m_panes.m_services.markers; }
    CTimeGrid& GetRuler() override { return *m_panes.m_ruler; }
    KYRGuiObject* GetTrackArea() override { return m_panes.m_trackArea.get(); }
    int GetTrackAreaScrollX() override { return m_panes.GetHorizontalScroll(); }
    bool IsRecording() override { return m_panes.IsRecording(); }
    CUndoMgr& GetUndoManager() override { return m_panes.GetUndoManager(); }
    void OpenMarkerDialog(int index, double realTime) override { m_panes.OpenMarkerDialog(index, realTime); }
    void ShowMarkerMenu(int index) override
    {
        ::ShowMarkerMenu(*this, index, juce::Desktop::getInstance().getMousePosition());
    }
    void ShowTimelineMenu(double timeAdj) override { m_panes.ShowTimelineMenu(timeAdj); }
    void WarnTimeSignatureCannotMove() override
    {
        Log("A time-signature marker stays at its measure: TimeSig_CannotMove");
    }
    void RefreshTransportDisplays() override {}

    // ---- ITimelineMenuHost ----
    bool CanShowTimelineMenu() override { return m_panes.m_ruler != nullptr; }
    double GetMarkerTime(int index) override
    {
        TRulerMarkerRecord record;
        if (m_panes.m_services.markers == nullptr || !m_panes.m_services.markers->GetMarkerAtIndex(index, record))
            return -1.0;
        return record.data.time;
    }
    void GoToMarker(int index) override
    {
        const double time = GetMarkerTime(index);
        if (time >= 0.0)
            m_panes.SetCaretTime(m_panes.GetTempoMap().GetTempoAdjustedTime(time));
    }
    void SelectSpanBetweenMarkers(double realTime) override
    {
        double start = 0.0, end = 0.0;
        CRulerMarkers* markers = m_panes.m_services.markers;
        const double songEnd = m_panes.m_project.MainGroup().Length(0, 0.0, 0);
        if (markers != nullptr && markers->SpanBetweenMarkers(realTime, songEnd, m_panes.GetCaretTime(), start, end))
            m_panes.SetSelectionOverlay(start, end, 0);
    }
    // Loop ranges belong to the transport's range controls.
    void LoopSpanBetweenMarkers(double) override {}
    void DeleteMarker(int index) override
    {
        CRulerMarkers* markers = m_panes.m_services.markers;
        if (markers == nullptr)
            return;
        NewUndoSet(m_panes.GetUndoManager(), "UNDO_DeleteMarker");
        markers->DeleteTempoMarker(index, true, true, true, false, true);
        m_panes.SyncMarkers();
    }
    void ToggleMarkerList() override { m_panes.SetMarkerListVisible(!m_panes.m_project.IsMarkerListVisible()); }
    double GetRealTime(double timeAdj) override { return m_panes.GetTempoMap().GetRealTime(timeAdj); }
    double SnapNearest(double realTime) override
    {
        return m_panes.m_ruler->SnapTime(realTime, false, 0, snap::kSnapNearest);
    }
    bool RulerShowsMeasures() override { return m_panes.m_ruler->GetDisplayMode() != ruler::kModeClock; }
    void SetContextTime(int) override {}
    void HandleCommand(int command) override
    {
        if (command == kCmdViewMarkersList)
            ToggleMarkerList();
    }

private:
    ProjectWindowPanes& m_panes;
};

ProjectWindowPanes::ProjectWindowPanes(CProject& project, CAllTracks& tracks, const ProjectWindowServices& services)
    : m_project(project), m_tracks(tracks), m_services(services)
{
    if (m_services.mixer == nullptr)
    {
        m_ownTempo = std::make_unique<TempoMap>();
        m_ownTempo->AddTempoEvent(0.0, true, 120.0, false, 0, true, 4, 4, 0, true, -1, palScaleChromatic);
    }
}

ProjectWindowPanes::~ProjectWindowPanes()
{
    m_editing.reset();
    // The transport's panes live in the panes below: they go first.
    if (m_transport)
    {
        if (m_trackBodies)
            m_trackBodies->RemoveObserver(this);
        m_project.RemoveObserver(this);
        m_transport.reset();
    }
    if (m_tracks.GetHost() == this)
        m_tracks.SetHost(nullptr);
    if (TrackViewHost() == this)
        SetTrackViewHost(nullptr);
    // The track frames go back to the list's own containers before the panes go.
    if (m_created)
        m_tracks.SetContainers(nullptr, nullptr);
    if (m_verticalBar)
        m_verticalBar->RemoveObserver(this);
    if (m_horizontalBar)
        m_horizontalBar->RemoveObserver(this);
    for (LovelyPanel* panel : {m_headerHeaderPanel.get(), m_trackHeadersPanel.get(), m_performancePanelPanel.get()})
        if (panel != nullptr)
            panel->removeChangeListener(this);
    m_markerWidgets.reset();
    m_markerHost.reset();
    if (m_ruler)
        m_project.RemoveObserver(m_ruler.get());
    // Children before their parents.
    m_infoPanel.reset();
    m_infoPanePanel.reset();
    m_performancePanelPanel.reset();
    m_horizontalBar.reset();
    m_verticalBar.reset();
    m_trackBodies.reset();
    m_trackArea.reset();
    m_ruler.reset();
    m_gridContainer.reset();
    m_timeGridPanel.reset();
    m_trackHeaders.reset();
    m_trackHeadersPanel.reset();
    m_trackHeaderHeader.reset();
    m_headerHeaderPanel.reset();
    m_topContainer.reset();
    m_toolbar.reset();
}

void ProjectWindowPanes::MakeMarkerWidgets()
{
    if (m_services.markers == nullptr)
        return;
    m_markerHost = std::make_unique<MarkerHost>(*this);
    m_markerWidgets = std::make_unique<CRulerMarkerWidgets>(*m_markerHost);
}

// ---- ITimeRulerHost ----

TempoMap& ProjectWindowPanes::GetTempoMap()
{
    return m_services.mixer != nullptr ? *m_services.mixer->GetTempoMap() : *m_ownTempo;
}

double ProjectWindowPanes::GetMsPerPixel() { return pvlayout::MsPerPixel(m_project.GetZoomLevel()); }

void ProjectWindowPanes::GetVisiblePixels(int& left, int& right)
{
    left = GetHorizontalScroll();
    right = left + std::max(0, m_rects.timeGridPanel.getWidth());
}

bool ProjectWindowPanes::HasMarkers() { return m_services.markers != nullptr; }

int ProjectWindowPanes::GetTrackCount() { return m_tracks.GetTrackCount(); }

void ProjectWindowPanes::PlayFrom(double timeAdj, double timeReal)
{
    LogFmtA("ProjectWindowPanes::PlayFrom %.1f (real %.1f)", timeAdj, timeReal);
    if (m_transport)
        m_transport->PlayFromRuler(timeAdj, timeReal);
    else
        SetPlayPosition(timeReal);
}

void ProjectWindowPanes::MoveIndicator(double time, bool realTime)
{
    if (m_transport)
    {
        m_transport->MoveIndicator(time, realTime);
        return;
    }
    SetPlayPosition(realTime ? time : GetTempoMap().GetRealTime(time));
}

void ProjectWindowPanes::SetAutomationAt(double timeAdj)
{
    if (m_services.mixer != nullptr)
        m_services.mixer->SetAutomationOnAllTracks(timeAdj);
}

void ProjectWindowPanes::SetCaretTime(double time)
{
    if (m_transport)
    {
        m_transport->SetCaretTime(time);
        RepaintBody();
        return;
    }
    if (m_services.editor != nullptr)
        pvedits::MoveCaret(*m_services.editor, time - pvedits::CaretTime(*m_services.editor), 0);
    RepaintBody();
}

void ProjectWindowPanes::ShowSelectionOverlay(juce::Rectangle<int> area)
{
    m_selectionShown = true;
    if (m_transport)
        m_transport->ShowTimeSelection(area.getX() * GetMsPerPixel(), area.getRight() * GetMsPerPixel());
}

bool ProjectWindowPanes::UpdateRubberBand(juce::Rectangle<int> area, int mode)
{
    if (mode != 3)
        return false;
    const double z = GetMsPerPixel();
    TempoMap& tempo = GetTempoMap();
    m_selStart = tempo.GetRealTime(area.getX() * z);
    m_selEnd = tempo.GetRealTime(area.getRight() * z);
    m_selectionShown = m_selEnd > m_selStart;
    if (m_selectionShown && m_services.editor != nullptr)
        pvedits::SelectTimeRange(*m_services.editor, area.getX() * z, area.getRight() * z);
    if (m_transport && m_selectionShown)
        m_transport->ShowTimeSelection(area.getX() * z, area.getRight() * z);
    else if (m_transport)
        m_transport->ClearTimeSelection();
    return m_selectionShown;
}

bool ProjectWindowPanes::GetTimeSelection(double& startReal, double& endReal)
{
    startReal = m_selStart;
    endReal = m_selEnd;
    return m_selectionShown && m_selEnd > m_selStart;
}

void ProjectWindowPanes::SetSelectionOverlay(double startAdj, double endAdj, int)
{
    TempoMap& tempo = GetTempoMap();
    m_selStart = tempo.GetRealTime(startAdj);
    m_selEnd = tempo.GetRealTime(endAdj);
    m_selectionShown = m_selEnd > m_selStart;
    if (m_selectionShown && m_services.editor != nullptr)
        pvedits::SelectTimeRange(*m_services.editor, startAdj, endAdj);
    if (m_transport && m_selectionShown)
        m_transport->ShowTimeSelection(startAdj, endAdj);
    else if (m_transport)
        m_transport->ClearTimeSelection();
    RepaintBody();
}

void ProjectWindowPanes::ClearSelectionRect()
{
    m_selectionShown = false;
    m_selStart = m_selEnd = 0.0;
    if (m_transport)
        m_transport->ClearTimeSelection();
}

void ProjectWindowPanes::OpenMarkerDialog(int eventId, double realTime)
{
    // The marker dialog belongs to the dialogs subsystem; a new marker is added at once.
    if (m_services.markers == nullptr || eventId >= 0)
        return;
    NewUndoSet(GetUndoManager(), "UNDO_AddMarker");
    if (AddPlainRulerMarker(*m_services.markers, realTime, 0))
        SyncMarkers();
}

void ProjectWindowPanes::ShowTimelineMenu(double timeAdj)
{
    if (m_markerHost)
        ::ShowTimelineMenu(*m_markerHost, timeAdj, juce::Desktop::getInstance().getMousePosition());
}

void ProjectWindowPanes::RepaintBody()
{
    if (m_trackBodies)
        m_trackBodies->repaint();
}

void ProjectWindowPanes::LayoutMarkers()
{
    if (m_markerWidgets)
        m_markerWidgets->Layout();
}

CUndoMgr& ProjectWindowPanes::GetUndoManager()
{
    return m_services.undo != nullptr ? *m_services.undo : GetGlobalUndoManager();
}

void ProjectWindowPanes::SyncMarkers()
{
    if (m_markerWidgets && m_ruler)
        m_markerWidgets->Sync();
}

// ---- IArrangementBodyHost ----

int ProjectWindowPanes::FindTrackIndexAtY(int y, bool clamp)
{
    TTrackNode* node = m_tracks.FindNodeAtY(y, CAllTracks::kAnyKind, clamp);
    return node != nullptr && node->track != nullptr ? m_tracks.GetFlatIndex(node->track) : -1;
}

int ProjectWindowPanes::GetTrackBodyTop(int index) { return m_tracks.GetTrackTopAt(index); }

void ProjectWindowPanes::ShowAddTrackMenu()
{
    if (m_editing)
    {
        m_editing->ShowAddTrackMenu(true);
        return;
    }
    if (CTrackViews* views = dynamic_cast<CTrackViews*>(TrackViews()))
    {
        VyoPopupMenu menu("top_container_insert");
        views->FillInsertTrackMenu(menu);
        if (ITrackViewHost* host = TrackViewHost())
        {
            const int chosen = host->ShowMenu(menu);
            if (chosen > 0)
                host->HandleCommand(chosen, nullptr);
        }
    }
}

void ProjectWindowPanes::SelectTrack(int index)
{
    if (m_services.editor != nullptr)
        pvedits::SelectTrack(*m_services.editor, index);
    UpdateLiveMIDITracks();
}

// ---- ITrackListHost ----

void ProjectWindowPanes::DeleteTrack(int index)
{
    if (m_services.editor != nullptr)
        pvedits::DeleteTrack(*m_services.editor, index);
    else
        m_tracks.RemoveTrack(index, true);
}

void ProjectWindowPanes::ScrollTrackIntoView(int index)
{
    const int top = m_tracks.GetTrackTopAt(index);
    const int height = m_tracks.GetTrackHeightAt(index);
    const int visible = VisibleTrackHeight();
    if (top < m_scrollY)
        SetVerticalScroll(top);
    else if (top + height > m_scrollY + visible)
        SetVerticalScroll(top + height - visible);
}

void ProjectWindowPanes::UpdateProjectLength()
{
    m_project.MainGroup().InvalidateLengthCache();
    m_project.SetContentWidthForLength(m_project.MainGroup().Length(0, 0.0, 0));
}

void ProjectWindowPanes::UpdateSelectionOverlays(bool relayout)
{
    if (relayout)
        RepaintBody();
}

void ProjectWindowPanes::LayoutArrangement(int headerWidth) { m_project.LayoutArrangement(headerWidth); }

void ProjectWindowPanes::SetArrangementHeight(int)
{
    if (m_created)
        m_project.LayoutArrangement(m_project.GetLayoutState().headerWidth);
}

void ProjectWindowPanes::RefreshArrangement()
{
    if (m_created)
        m_project.LayoutArrangement(m_tracks.GetHeaderColumnWidth());
}

bool ProjectWindowPanes::HasMasterTrack() const { return m_tracks.GetMasterTrack() != nullptr; }

void ProjectWindowPanes::ForgetTrackSelection(CTrack* track)
{
    if (m_services.editor != nullptr && track != nullptr)
    {
        const int index = m_tracks.GetFlatIndex(track);
        if (index >= 0)
            pvedits::DeselectTrack(*m_services.editor, index);
    }
}

void ProjectWindowPanes::DeselectClips(int)
{
    if (m_services.editor != nullptr)
        pvedits::DeselectClips(*m_services.editor);
}

void ProjectWindowPanes::ClearSelectionsAfterFold()
{
    if (m_services.editor != nullptr)
        pvedits::DeselectClips(*m_services.editor);
    ClearSelectionRect();
}

bool ProjectWindowPanes::IsClipDragMarked() const
{
    return m_services.editor != nullptr && pvedits::IsDragging(*m_services.editor);
}

// ---- IInfoPanelHost ----

KYRGuiObject* ProjectWindowPanes::CreateMarkerList(int width, int height)
{
    if (m_services.markers == nullptr)
        return nullptr;
    auto* list = new CGuiTempoMarkerList(*m_services.markers, nullptr);
    list->SetSize(width, height);
    list->Attach(m_ruler.get(), &m_project);
    return list;
}

void ProjectWindowPanes::SetMarkerListVisible(bool visible) { m_project.SetMarkerListVisible(visible); }

void ProjectWindowPanes::AddMarker() { OpenMarkerDialog(-1, GetPlayPosition()); }

bool ProjectWindowPanes::IsMarkerAtPlaybackPosition()
{
    if (m_services.markers == nullptr)
        return false;
    const double position = GetPlayPosition();
    for (int i = 0; i < m_services.markers->GetMarkerCount(); ++i)
    {
        TRulerMarkerRecord record;
        if (m_services.markers->GetMarkerAtIndex(i, record) && std::fabs(record.data.time - position) < 0.5)
            return true;
    }
    return false;
}
