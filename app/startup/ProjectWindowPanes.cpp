#include "ProjectWindowPanes.h"

#include "CAllTracks.h"
#include "CProject.h"
#include "ProjectLayout.h"
#include "ProjectWindowEdits.h"
#include "ProgramEditing.h"
#include "ProgramEditingNotices.h"
#include "CMainGroup.h"
#include "CTrack.h"
#include "TrackServices.h"
#include "RulerMarkers.h"
#include "TempoMarkerList.h"
#include "TrackHeader.h"

#include "fileutil/Log.h"
#include "skin/GuiScrollbar.h"
#include "skin/GuiTexturePanel.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"
#include "valuecontrols/SimplePanels.h"

#include <algorithm>

namespace
{
constexpr int kHeaderHeaderHeight = 60;
constexpr int kPerformanceMinWidth = 215;

void Place(KYRGuiObject* object, juce::Rectangle<int> r)
{
    if (object == nullptr)
        return;
    object->SetPosition(r.getX(), r.getY());
    object->SetSize(std::max(1, r.getWidth()), std::max(1, r.getHeight()));
}

// The header panels snap to the narrow and the wide column (plus their border).
void SetHeaderSnapWidths(LovelyPanel& panel, int depth, bool headerFlag)
{
    panel.snapWidths.clearQuick();
    panel.snapWidths.add(pvlayout::TrackHeaderWidth(depth, false, headerFlag));
    panel.snapWidths.add(pvlayout::TrackHeaderWidth(depth, true, headerFlag));
}
} // namespace

TopContainer::TopContainer(IProjectWindowPanes& panes) : KYRGuiObject(0, 0), m_panes(panes)
{
    setName("top container");
    SetName("top container");
}

bool TopContainer::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    m_panes.SuspendSnapForModifiers(keyFlags);
    if (code == kGuiMouseLeftDown && point.x >= 0 && point.y >= 0 && point.x < GetWidth() &&
        point.y < std::max(GetHeight(), CTimeGrid::kRulerHeight))
    {
        m_panes.DeselectAll();
        return true;
    }
    return KYRGuiObject::OnMouse(code, point, keyFlags, event);
}

// ---- building and placing the panes ----

bool ProjectWindowPanes::CreatePanes(int width, int height)
{
    if (m_created)
        return true;
    CImageManager* images = gGuiToolkit.imageManager;
    CSkin* skin = &GetGlobalSkin();

    m_toolbar = std::make_unique<GuiTexturePanel>("main background", juce::Colour(0xff2b2f36), 0, width,
                                                  pvwin::kToolbarHeight, images, skin);
    m_toolbar->setName("toolbar");
    m_toolbar->SetName("toolbar");
    m_project.addAndMakeVisible(*m_toolbar);
    m_toolbar->Show();

    m_topContainer = std::make_unique<TopContainer>(*this);
    m_project.addAndMakeVisible(*m_topContainer);
    m_topContainer->Show();
    Log("PalaveenCustomWindow::Initialize - $1");
    Log("PalaveenCustomWindow::Initialize - $2");

    // The header column: the corner piece and the track headers, each in a resizable panel.
    m_headerHeaderPanel = std::make_unique<LovelyPanel>(1, 10, 10000);
    m_headerHeaderPanel->setName("trackHeaderHeaderLovelyPanel");
    m_headerHeaderPanel->SetName("trackHeaderHeaderLovelyPanel");
    m_headerHeaderPanel->draggable = true;
    m_topContainer->AddChild(m_headerHeaderPanel.get(), 0, 0);
    m_trackHeaderHeader = std::make_unique<CTrackHeaderHeader>();
    m_headerHeaderPanel->AddChild(m_trackHeaderHeader.get(), 0, 0);

    m_trackHeadersPanel = std::make_unique<LovelyPanel>(1, 10, 10000);
    m_trackHeadersPanel->setName("trackHeadersLovelyPanel");
    m_trackHeadersPanel->SetName("trackHeadersLovelyPanel");
    m_trackHeadersPanel->draggable = true;
    m_topContainer->AddChild(m_trackHeadersPanel.get(), 0, kHeaderHeaderHeight);
    m_trackHeaders = std::make_unique<TrackHeaderHeader>(300, std::max(1, height - 50));
    m_trackHeadersPanel->AddChild(m_trackHeaders.get(), 0, 0);
    m_headerHeaderPanel->addChangeListener(this);
    m_trackHeadersPanel->addChangeListener(this);

    // The time grid: ruler on top, the track bodies below, scrolled together.
    m_trackBodies = std::make_unique<CAllTrackBodyContainer>(*this, std::max(1, height));
    m_timeGridPanel = std::make_unique<TimeGridHorizontalLovelyPanel>(*this, *m_trackBodies);
    m_topContainer->AddChild(m_timeGridPanel.get(), 300, 0);
    m_gridContainer = std::make_unique<CGridBodyHorizontalContainer>(*this, std::max(1, width - 300), std::max(1, height));
    m_timeGridPanel->AddChild(m_gridContainer.get(), 0, 0);
    m_ruler = std::make_unique<CTimeGrid>(*this, m_contentWidth);
    m_ruler->setName("timeGridContainer");
    m_gridContainer->AddChild(m_ruler.get(), 0, 0);
    m_project.AddObserver(m_ruler.get());
    m_trackArea = std::make_unique<KYRGuiObject>(m_contentWidth, std::max(1, height));
    m_trackArea->setName("trackArea");
    m_trackArea->SetName("trackArea");
    m_gridContainer->AddChild(m_trackArea.get(), 0, CTimeGrid::kRulerHeight);
    m_trackArea->AddChild(m_trackBodies.get(), 0, 0);
    for (KYRGuiObject* o : std::initializer_list<KYRGuiObject*>{m_headerHeaderPanel.get(), m_trackHeaderHeader.get(),
                                                                 m_trackHeadersPanel.get(), m_trackHeaders.get(),
                                                                 m_timeGridPanel.get(), m_gridContainer.get(),
                                                                 m_ruler.get(), m_trackArea.get(), m_trackBodies.get()})
        o->Show();

    // The performance panel's holder (its panel belongs to the live performance views).
    m_performancePanelPanel = std::make_unique<LovelyPanel>(1, kPerformanceMinWidth, 10000);
    m_performancePanelPanel->setName("performanceLovelyPanel");
    m_performancePanelPanel->SetName("performanceLovelyPanel");
    m_topContainer->AddChild(m_performancePanelPanel.get(), 300, CTimeGrid::kRulerHeight);
    m_performancePanelPanel->addChangeListener(this);
    m_performancePanelPanel->Hide();

    // The marker pane at the right edge.
    m_infoPanePanel = std::make_unique<LovelyPanel>(1, pvwin::kMinMarkerWidth, pvwin::kMaxMarkerWidth);
    m_topContainer->AddChild(m_infoPanePanel.get(), 300, 0);
    m_infoPanel = std::make_unique<CInfoPanel>(this, 1, pvwin::kMinMarkerWidth, 300);
    m_infoPanel->setName("infoPanel");
    m_infoPanel->SetName("infoPanel");
    m_infoPanePanel->AddChild(m_infoPanel.get(), 0, 0);
    m_infoPanel->Show();
    m_infoPanePanel->Hide();
    Log("PalaveenCustomWindow::Initialize - $3");
    Log("PalaveenCustomWindow::Initialize - $4");

    m_verticalBar = std::make_unique<GuiScrollbar>(kVerticalBarMessage, true, "flat-scroll", images, skin,
                                                   kVerticalBarMessage);
    m_verticalBar->setName("trackBodyVerticalScrollbar");
    m_verticalBar->SetName("trackBodyVerticalScrollbar");
    m_verticalBar->SetLayer(kGuiContainerBarLayer);
    m_verticalBar->SetStepSizes(30, 60);
    m_topContainer->AddChild(m_verticalBar.get(), std::max(0, width - 18), 60);
    m_verticalBar->AddObserver(this);
    m_verticalBar->Hide();

    m_horizontalBar = std::make_unique<GuiScrollbar>(kHorizontalBarMessage, false, "flat-scroll", images, skin,
                                                     kHorizontalBarMessage);
    m_horizontalBar->setName("timeGridHorizontalScrollbar");
    m_horizontalBar->SetName("timeGridHorizontalScrollbar");
    m_horizontalBar->SetLayer(kGuiContainerBarLayer);
    m_timeGridPanel->AddChild(m_horizontalBar.get(), 0, std::max(0, height - kScrollBarSize));
    m_horizontalBar->AddObserver(this);
    m_horizontalBar->Show();
    Log("PalaveenCustomWindow::Initialize - $8");

    MakeMarkerWidgets();

    // The track list places its frames in these panes and asks this window.
    m_tracks.SetContainers(m_trackHeaders.get(), m_trackBodies.get());
    m_tracks.SetHost(this);
    if (TrackViewHost() == nullptr)
        SetTrackViewHost(this);

    // The transport over the engine: the bar, indicator, caret and selections.
    if (m_services.mixer != nullptr)
    {
        m_transport = std::make_unique<ProjectWindowTransport>(m_project, m_tracks, m_services, *this);
        m_transport->Create(*m_gridContainer, *m_trackBodies, *m_ruler);
        m_trackBodies->AddObserver(this);
        m_project.AddObserver(this);
    }
    Log("PalaveenCustomWindow::Initialize - $5");
    m_created = true;
    if (m_services.editor != nullptr)
    {
        m_editing = MakeProgramEditing(m_project, *this, m_tracks, m_services);
        m_editing->ProjectOpened();
        m_editing->FinishInitialize();
    }
    SyncMarkers();
    return true;
}

void ProjectWindowPanes::ApplyLayout(const pvwin::PaneRects& rects, const pvwin::LayoutState& state)
{
    if (!m_created)
        return;
    m_rects = rects;
    m_state = state;
    const int depth = m_tracks.GetNestingDepth();
    const bool headerFlag = m_tracks.GroupsPresent();
    SetHeaderSnapWidths(*m_headerHeaderPanel, depth, headerFlag);
    SetHeaderSnapWidths(*m_trackHeadersPanel, depth, headerFlag);

    Place(m_toolbar.get(), rects.toolbar);
    Place(m_topContainer.get(), rects.topContainer);
    Place(m_headerHeaderPanel.get(), rects.headerHeaderPanel);
    Place(m_trackHeaderHeader.get(), {0, 0, rects.headerHeaderPanel.getWidth(), rects.headerHeaderPanel.getHeight()});
    Place(m_trackHeadersPanel.get(), rects.trackHeadersPanel);

    Place(m_timeGridPanel.get(), rects.timeGridPanel);
    const int gridWidth = rects.timeGridPanel.getWidth();
    const int gridHeight = rects.timeGridPanel.getHeight();
    Place(m_gridContainer.get(), {0, 0, gridWidth, std::max(1, gridHeight - kScrollBarSize)});
    Place(m_ruler.get(), {0, 0, m_contentWidth, CTimeGrid::kRulerHeight});
    const int visible = VisibleTrackHeight();
    Place(m_trackArea.get(), {0, CTimeGrid::kRulerHeight, m_contentWidth, visible});
    const int tall = std::max(visible, GetContentHeight());
    Place(m_trackHeaders.get(), {0, 0, rects.trackHeadersPanel.getWidth(), tall});
    Place(m_trackBodies.get(), {0, 0, CAllTrackBodyContainer::kContainerWidth, tall});

    Place(m_horizontalBar.get(), {0, gridHeight - kScrollBarSize, gridWidth, kScrollBarSize});
    m_horizontalBar->SetRange(0, m_contentWidth);
    m_horizontalBar->SetPageSize(gridWidth);
    m_horizontalBar->SetStepSizes(10, pvwin::HorizontalPageStep(gridWidth));

    if (state.performanceShown)
    {
        m_performancePanelPanel->Show();
        Place(m_performancePanelPanel.get(), rects.performancePanel);
    }
    else
        m_performancePanelPanel->Hide();
    if (!state.markerShown)
        m_infoPanePanel->Hide();
    else
    {
        m_infoPanePanel->Show();
        Place(m_infoPanePanel.get(), rects.markerPane);
        Place(m_infoPanel.get(), {0, 0, rects.markerPane.getWidth(), rects.markerPane.getHeight()});
    }
    PlaceVerticalBar();
    m_ruler->RebuildGridLines();
    if (m_markerWidgets)
        m_markerWidgets->Layout();
    for (int i = 0; i < m_tracks.GetTrackCount(); ++i)
        m_tracks.VisitTrackAtIndex(i, [&](CTrack& track) {
            if (juce::Component* header = track.GetHeaderFrame())
                header->setSize(rects.trackHeadersPanel.getWidth(), header->getHeight());
        });
    if (m_transport)
        m_transport->Layout(rects, state);
    if (m_editing)
        m_editing->LayoutChanged();
}

int ProjectWindowPanes::VisibleTrackHeight() const
{
    return std::max(0, m_rects.timeGridPanel.getHeight() - CTimeGrid::kRulerHeight - kScrollBarSize);
}

void ProjectWindowPanes::PlaceVerticalBar()
{
    const int content = GetContentHeight();
    const int visible = VisibleTrackHeight();
    if (content > visible && visible > 0)
    {
        m_verticalBar->SetRange(0, content);
        m_verticalBar->SetPageSize(visible);
        m_verticalBar->SetStepSizes(10, 30);
        Place(m_verticalBar.get(), {m_rects.verticalBarX, m_rects.verticalBarY - m_rects.topContainer.getY(),
                                    kScrollBarSize, visible});
        m_verticalBar->Show();
        if (m_scrollY > content - visible)
            ScrollTracksTo(content - visible);
    }
    else
    {
        m_verticalBar->SetPosition(std::int64_t{0}, false);
        m_verticalBar->Hide();
        ScrollTracksTo(0);
    }
}

int ProjectWindowPanes::GetHeaderColumnWidth() { return m_tracks.GetHeaderColumnWidth(); }

int ProjectWindowPanes::GetContentHeight() { return m_tracks.GetTotalHeight(); }

int ProjectWindowPanes::GetHorizontalScroll() { return m_gridContainer ? m_gridContainer->GetScrollX() : 0; }

void ProjectWindowPanes::SetHorizontalScroll(int x)
{
    if (!m_gridContainer)
        return;
    const int position = std::max(0, x);
    if (position == m_gridContainer->GetScrollX())
    {
        m_trackBodies->Invalidate(nullptr);
        return;
    }
    m_gridContainer->SetScrollX(position);
    m_horizontalBar->SetPosition(std::int64_t{position}, false);
    if (CProjectEditor* editor = m_services.editor)
        pvedits::SetViewport(*editor, m_scrollY, VisibleTrackHeight(), position, m_rects.timeGridPanel.getWidth());
}

int ProjectWindowPanes::GetVerticalScroll() { return m_scrollY; }

void ProjectWindowPanes::SetVerticalScroll(int y)
{
    if (!m_created)
        return;
    if (m_verticalBar->IsShown())
        ScrollTracksTo(static_cast<int>(m_verticalBar->SetPosition(std::int64_t{std::max(0, y)}, false)));
    else
        ScrollTracksTo(0);
}

void ProjectWindowPanes::ScrollTracksTo(int y)
{
    m_scrollY = std::max(0, y);
    m_trackHeadersPanel->SetScrollY(m_scrollY);
    m_trackArea->SetScrollY(m_scrollY);
    m_performancePanelPanel->SetScrollY(m_scrollY);
    if (CProjectEditor* editor = m_services.editor)
        pvedits::SetViewport(*editor, m_scrollY, VisibleTrackHeight(), GetHorizontalScroll(), m_rects.timeGridPanel.getWidth());
}

void ProjectWindowPanes::SetContentWidth(int width)
{
    m_contentWidth = std::max(pvwin::kMinContentWidth, width);
    if (!m_created)
        return;
    Place(m_ruler.get(), {0, 0, m_contentWidth, CTimeGrid::kRulerHeight});
    Place(m_trackArea.get(), {0, CTimeGrid::kRulerHeight, m_contentWidth, VisibleTrackHeight()});
    m_horizontalBar->SetRange(0, m_contentWidth);
}

void ProjectWindowPanes::ZoomChanged()
{
    if (!m_created)
        return;
    if (CProjectEditor* editor = m_services.editor)
        pvedits::SetZoomLevel(*editor, m_project.GetZoomLevel());
    if (m_editing)
        m_editing->Zoom().StoreZoomLevel(m_project.GetZoomLevel());
    // The ruler (and every view that follows the zoom) hears it from the project.
    m_project.SendNotification(kNotifyZoomChanged, nullptr);
    m_tracks.Relayout(false, false);
    if (m_transport)
        m_transport->ZoomChanged();
    RepaintBody();
}

// ---- snapping, caret and play position ----

// To the nearest grid line (a time on a line stays).
double ProjectWindowPanes::SnapTime(double timeMs)
{
    return m_ruler ? m_ruler->SnapTime(timeMs, false, 0, snap::kSnapNearest) : timeMs;
}

double ProjectWindowPanes::GetSnapLength() { return m_ruler ? m_ruler->GetSnapLength() : 0.0; }

bool ProjectWindowPanes::HasSnapSetting()
{
    return m_ruler != nullptr && !m_ruler->IsSnapSuspended() && m_ruler->GetSnapLength() > 0.0;
}

void ProjectWindowPanes::SuspendSnapForModifiers(int modifiers)
{
    if (m_ruler)
        m_ruler->SuspendSnapForModifiers(modifiers);
}

double ProjectWindowPanes::GetCaretTime()
{
    return m_services.editor != nullptr ? pvedits::CaretTime(*m_services.editor) : 0.0;
}

bool ProjectWindowPanes::IsPlaying() { return m_services.mixer != nullptr && m_services.mixer->Playing() != 0; }

bool ProjectWindowPanes::IsRecording() { return m_services.mixer != nullptr && m_services.mixer->Recording() != 0; }

double ProjectWindowPanes::GetPlayPosition() { return m_transport ? m_transport->GetPlayRealTime() : m_playPosition; }

void ProjectWindowPanes::SetPlayPosition(double timeMs)
{
    m_playPosition = std::max(0.0, timeMs);
    if (m_transport)
        m_transport->MoveIndicator(m_playPosition, true);
    RepaintBody();
}

// ---- edits the keys run (through the project editor) ----

bool ProjectWindowPanes::HasSelectedClips()
{
    return m_services.editor != nullptr && pvedits::HasSelectedClips(*m_services.editor);
}

bool ProjectWindowPanes::IsClipDragInProgress()
{
    return m_services.editor != nullptr && pvedits::IsDragging(*m_services.editor);
}

bool ProjectWindowPanes::MoveCaret(double deltaMs, int laneDelta)
{
    if (m_services.editor == nullptr)
        return false;
    pvedits::MoveCaret(*m_services.editor, deltaMs, laneDelta);
    if (m_transport)
        m_transport->SyncCaret();
    RepaintBody();
    return true;
}

bool ProjectWindowPanes::MoveSelectedClips(double deltaMs, int laneDelta, bool snap)
{
    if (m_services.editor == nullptr)
        return false;
    pvedits::MoveClips(*m_services.editor, deltaMs, laneDelta, snap);
    return true;
}

bool ProjectWindowPanes::ResizeSelectedClips(double deltaMs)
{
    return m_services.editor != nullptr && pvedits::ResizeSelectedClips(*m_services.editor, deltaMs);
}

bool ProjectWindowPanes::SelectNextClip(int direction)
{
    return m_services.editor != nullptr && pvedits::SelectAdjacentClip(*m_services.editor, direction);
}

// Previewing a single clip belongs to the transport's preview player, not built here.
bool ProjectWindowPanes::ToggleEditorClipPlay() { return false; }

bool ProjectWindowPanes::DeleteSelection()
{
    return m_services.editor != nullptr && pvedits::DeleteSelection(*m_services.editor);
}

bool ProjectWindowPanes::ReturnToStart()
{
    if (m_transport)
    {
        m_transport->ReturnToStart();
        return true;
    }
    if (m_services.editor == nullptr)
        return false;
    pvedits::MoveCaret(*m_services.editor, -pvedits::CaretTime(*m_services.editor), 0);
    SetPlayPosition(0.0);
    SetHorizontalScroll(0);
    return true;
}

bool ProjectWindowPanes::GoToEnd()
{
    if (m_transport)
    {
        m_transport->GoToEnd();
        return true;
    }
    if (m_services.editor == nullptr)
        return false;
    const double end = m_project.MainGroup().Length(0, 0.0, 0);
    pvedits::MoveCaret(*m_services.editor, end - pvedits::CaretTime(*m_services.editor), 0);
    SetPlayPosition(end);
    const double z = GetMsPerPixel();
    SetHorizontalScroll(static_cast<int>(end / z) - m_rects.timeGridPanel.getWidth() / 2);
    return true;
}

void ProjectWindowPanes::DeselectAll()
{
    if (m_services.editor != nullptr)
        pvedits::DeselectAll(*m_services.editor);
    ClearSelectionRect();
    RepaintBody();
}

void ProjectWindowPanes::DropFiles(const std::vector<std::string>& files, juce::Point<int> screen)
{
    if (m_services.editor == nullptr || files.empty() || !m_created)
        return;
    const juce::Point<int> local = m_trackBodies->getLocalPoint(nullptr, screen);
    int index = FindTrackIndexAtY(local.y, true);
    const double time = std::max(0.0, local.x * GetMsPerPixel());
    const bool shift = juce::ModifierKeys::getCurrentModifiers().isShiftDown();
    const int added = pvedits::DropFiles(*m_services.editor, files, index, time, shift);
    LogFmtA("ProjectWindowPanes::DropFiles - %d files at track %d, %.0f ms: %d clips", static_cast<int>(files.size()),
            index, time, added);
    UpdateProjectLength();
}

juce::Component* ProjectWindowPanes::FindPane(const std::string& name)
{
    const juce::String wanted(name);
    std::function<juce::Component*(juce::Component&)> find = [&](juce::Component& c) -> juce::Component* {
        if (c.getName() == wanted)
            return &c;
        for (juce::Component* child : c.getChildren())
            if (juce::Component* found = find(*child))
                return found;
        return nullptr;
    };
    return find(m_project);
}

void ProjectWindowPanes::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == m_headerHeaderPanel.get() || source == m_trackHeadersPanel.get())
        m_project.LayoutArrangement(static_cast<LovelyPanel*>(source)->GetWidth());
    else if (source == m_performancePanelPanel.get())
        m_project.LayoutArrangement(m_project.GetLayoutState().headerWidth);
}

void ProjectWindowPanes::Notify(int message, void* data, Observable* from)
{
    if (message == kNotifyMasterEffectsButton && from == &m_project)
    {
        if (m_transport && m_transport->GetBar() != nullptr)
            m_transport->GetBar()->UpdateGlobalFxButton();
        return;
    }
    if (message != kProjectDocumentNotice && data == nullptr)
        return;
    if (message == kProjectDocumentNotice && from == &m_project)
    {
        // A load or a new project: the bar takes up the document's ranges, the
        // ruler its markers, and the editing its snap, mode and zoom.
        if (m_editing)
            m_editing->ProjectOpened();
        else if (m_transport)
            m_transport->PullRanges();
        SyncMarkers();
        return;
    }
    if (message == kNotifyPlaceCaret)
    {
        // A click in the track area: the caret (and, stopped, the play position) goes there.
        if (m_transport && (from == m_trackBodies.get() || from == &m_project))
        {
            const auto* click = static_cast<const TCaretRecord*>(data);
            transport::CaretRecord record;
            record.x = click->x;
            record.takeLane = click->takeLane;
            record.automationLane = click->automationLane;
            record.strip = click->stripIndex;
            record.noTransport = click->doNotMoveTransport;
            record.caretNoSnap = click->caretFlag;
            record.timeGiven = click->timeGiven;
            record.time = click->time;
            m_transport->OnCaretRecord(record);
        }
        return;
    }
    const auto* position = static_cast<const TScrollPosition*>(data);
    if (message == kVerticalBarMessage)
        ScrollTracksTo(static_cast<int>(position->newPosition));
    else if (message == kHorizontalBarMessage && m_gridContainer)
        m_gridContainer->SetScrollX(static_cast<int>(std::max<std::int64_t>(0, position->newPosition)));
}

void ProjectWindowPanes::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kVerticalBarMessage, kHorizontalBarMessage, kNotifyPlaceCaret,
                               kProjectDocumentNotice, kNotifyMasterEffectsButton, -1);
}

bool ProjectWindowPanes::RunCommand(int commandId)
{
    return m_services.handleCommand && m_services.handleCommand(commandId);
}

void ProjectWindowPanes::RefindCaretTrack()
{
    if (m_transport)
        m_transport->TracksChanged();
}

ProjectWindowTransport* GetProjectWindowTransport(IProjectWindowPanes& panes)
{
    auto* window = dynamic_cast<ProjectWindowPanes*>(&panes);
    return window != nullptr ? window->GetTransport() : nullptr;
}

void SetRulerClicksMoveCaret(IProjectWindowPanes& panes, bool on)
{
    if (auto* window = dynamic_cast<ProjectWindowPanes*>(&panes))
        window->SetRulerClicksMoveCaret(on);
}

IProjectWindowPanes& InstallProjectWindowPanes(CProject& project, CAllTracks& tracks,
                                               const ProjectWindowServices& services)
{
    auto panes = std::make_unique<ProjectWindowPanes>(project, tracks, services);
    ProjectWindowPanes& result = *panes;
    project.SetWindowPanes(std::move(panes));
    return result;
}
