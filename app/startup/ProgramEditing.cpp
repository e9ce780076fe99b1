#include "ProgramEditing.h"

#include "CommandStates.h"

#include "DetailsPageRules.h"
#include "ProgramWindowNotices.h"
#include "ProgramWindowWheel.h"
#include "ProgramVideo.h"
#include "ProjectWindowTransport.h"
#include "TimeRuler.h"

#include "AddTrackMenu.h"
#include "CAllTracks.h"
#include "CMainGroup.h"
#include "CProject.h"
#include "CTrack.h"
#include "EditSelection.h"
#include "ProjectEditor.h"
#include "ProjectObserver.h"
#include "ProjectLayout.h"
#include "ProjectWindowLayout.h"
#include "RulerMarkers.h"
#include "SnapSettings.h"
#include "TrackTypes.h"
#include "TrackViews.h"

#include "controls/GuiButton.h"
#include "skin/CSkin.h"
#include "fileutil/CRegKey.h"
#include "fileutil/Log.h"
#include "menus/VyoPopupMenu.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"
#include "CMixMasterBar.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cstdio>

namespace
{
// The notification the views of the time-line mode hear.
constexpr int kTimeLineModeNotice = 1134;
}

// The header buttons send their identifier as the notice's value; the
// project's observer takes it by address.
class CProgramEditing::HeaderButtonRelay : public ::Observer
{
public:
    explicit HeaderButtonRelay(CProjectObserver& observer) : m_observer(observer) {}
    void Notify(int message, void* data, Observable* from) override
    {
        if (message != kMsgHeaderButton)
            return;
        int id = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
        m_observer.Notify(kMsgHeaderButton, &id, from);
    }
    void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, kMsgHeaderButton, -1); }

private:
    CProjectObserver& m_observer;
};

CProgramEditing::CProgramEditing(CProject& project, std::unique_ptr<IEditingPanes> panes, CAllTracks& tracks,
                                 const ProjectWindowServices& services)
    : m_project(project), m_ownPanes(std::move(panes)), m_panes(*m_ownPanes), m_tracks(tracks), m_services(services)
{
    CProjectEditor& editor = *m_services.editor;
    m_zoom = std::make_unique<CArrangementZoom>(*this, *this, editor);
    m_zoom->SetHeaderFacts([this](int& depth, bool& anyGrouped) {
        depth = m_tracks.GetNestingDepth();
        anyGrouped = m_tracks.GroupsPresent();
    });
    if (std::unique_ptr<CRegKey> key(pvdetails::OpenProgramKey()); key != nullptr)
        pvwheel::ReadWheelPreferences(*key, m_zoom->Preferences());
    m_wheel = std::make_unique<CArrangementWheel>(m_project, *m_zoom, [this](juce::Component* origin) {
        return !pvwheel::IsArrangementWheel(origin, m_project);
    });
    m_snap = std::make_unique<CSnapAndTimeMode>(*this, m_panes.GetUndoManager(), m_project);
    m_navigator = std::make_unique<CTransportNavigator>(*this, *this, *m_zoom, *this, *this, editor);
    m_navigator->SetMixer(m_services.mixer);
    m_navigator->SetSnapLevel([this] { return m_snap->GetSnapLevel(); });
    m_navigator->SetRegion([this](double& start, double& end) { return m_panes.GetTimeSelection(start, end); });
    m_navigator->SetRulerSnaps([this] { return m_panes.HasSnapSetting(); });

    m_addTrackMenu = std::make_unique<CAddTrackMenu>(editor);
    m_addTrackMenu->SetMixer(m_services.mixer);
    AddTrackHooks hooks;
    hooks.showMenu = [this](VyoPopupMenu& menu, bool) { return m_panes.ShowMenu(menu); };
    hooks.openHelpTopic = [this](const char* topic) { m_panes.OpenHelpTopic(topic); };
    hooks.executeCommand = [this](int command) {
        bool handled = false;
        if (!RunCommand(command, handled) && !handled)
            m_panes.RunCommand(command);
    };
    hooks.queueTrackRefresh = [this](CTrack*) { m_panes.RefreshArrangement(); };
    InstallVocoderHooks(hooks, editor);
    m_video = std::make_unique<CProgramVideo>(m_project, editor, [this] { m_panes.RefreshArrangement(); });
    m_addTrackMenu->SetHooks(std::move(hooks));

    // The rubber band works on the editor's range over the track bodies.
    EditSelectionHooks selection;
    selection.notify = [this](int message) { m_project.SendNotification(message, nullptr); };
    selection.visibleTrackHeight = [this] { return GetVisibleTrackHeight(); };
    selection.snapSetting = [this] { return m_panes.HasSnapSetting() ? m_snap->GetSnapLevel() : 0; };
    selection.snapRealTime = [this](double realTime) { return m_panes.SnapTime(realTime); };
    selection.markRulerClick = [this](double time) { m_zoom->SetLastClickedTime(RealOf(time)); };
    selection.layoutArrangement = [this] { m_panes.RefreshArrangement(); };
    selection.setModified = [this] { m_panes.GetUndoManager().SetDirty(1); };
    editor.SetSelectionHooks(std::move(selection));

    // The project's observer of its header buttons.
    m_observer = std::make_unique<CProjectObserver>(editor, *m_zoom, *m_navigator, *m_addTrackMenu);
    m_observer->SetMarkers(this, this);
    ProjectObserverHooks observerHooks;
    observerHooks.setPerformancePanelVisible = [this](bool on) { m_project.SetPerformancePanelVisible(on); };
    observerHooks.isPerformancePanelVisible = [this] { return m_project.IsPerformancePanelVisible(); };
    observerHooks.setMasterButtonImage = [this](const char* image) {
        for (const auto& button : m_headerButtons)
            if (button->GetControlId() == 406)
                button->SetSkinName(image);
        PlaceHeaderButtons();
        m_panes.RefreshArrangement();
    };
    observerHooks.refreshToolbar = [this] { RefreshToolbar(); };
    observerHooks.triggerRefresh = [this] { m_panes.RefreshArrangement(); };
    AddViewNoticeHooks(observerHooks);
    m_observer->SetHooks(std::move(observerHooks));
    m_buttonRelay = std::make_unique<HeaderButtonRelay>(*m_observer);
    m_notices = std::make_unique<CProgramViewNotices>(*m_observer, editor, m_project);
}

void CProgramEditing::MakeHeaderButtons()
{
    auto* corner = dynamic_cast<KYRGuiObject*>(m_panes.FindPane("track header header container"));
    if (corner == nullptr || !m_headerButtons.empty())
        return;
    for (const THeaderButton& entry : HeaderButtons())
    {
        auto button = std::make_unique<GuiButton>(entry.id, entry.skin, entry.textKey, entry.tipKey, kMsgHeaderButton,
                                                  0, 0, true);
        button->setName(entry.componentName);
        button->SetName(entry.componentName);
        // The track names' colours and the skin's small font.
        const CSkin& skin = GetGlobalSkin();
        button->SetShowCaption(true);
        button->SetTextColor(skin.GetColour("track-name-color", "solid color", juce::Colours::lightgrey), 0, true);
        button->SetTextColor(skin.GetColour("track-name-hover-color", "solid color", juce::Colours::white), 1, true);
        button->SetFont(juce::Font(11.0f));
        corner->AddChild(button.get(), 0, 0);
        button->Show();
        button->AddObserver(m_buttonRelay.get());
        m_headerButtons.push_back(std::move(button));
    }
    PlaceHeaderButtons();
}

void CProgramEditing::PlaceHeaderButtons()
{
    if (m_headerButtons.empty())
        return;
    auto* corner = dynamic_cast<KYRGuiObject*>(m_headerButtons.front()->getParentComponent());
    if (corner == nullptr)
        return;
    if (m_headerButtons.size() > 1)
        m_headerButtons[1]->SetSkinName(MasterButtonImage(m_services.editor->IsMasterTrackShown()));
    // Each button as wide as its caption.
    std::vector<juce::Point<int>> sizes;
    const juce::Font font(12.0f);
    for (const THeaderButton& entry : HeaderButtons())
    {
        char caption[256] = {};
        MyLoadString(entry.textKey, caption, sizeof caption);
        sizes.emplace_back(font.getStringWidth(caption) + 16, 18);
    }
    const std::vector<juce::Rectangle<int>> places = ::PlaceHeaderButtons(corner->GetWidth(), corner->GetHeight(), sizes);
    for (std::size_t i = 0; i < places.size() && i < m_headerButtons.size(); ++i)
    {
        m_headerButtons[i]->SetPosition(places[i].getX(), places[i].getY());
        m_headerButtons[i]->SetSize(places[i].getWidth(), places[i].getHeight());
        m_headerButtons[i]->FitStateImages(places[i].getWidth(), places[i].getHeight());
    }
}

CProgramEditing::~CProgramEditing()
{
    for (const auto& button : m_headerButtons)
    {
        button->RemoveObserver(m_buttonRelay.get());
        if (auto* parent = dynamic_cast<KYRGuiObject*>(button->getParentComponent()))
            parent->RemoveChild(button.get(), false);
    }
    m_headerButtons.clear();
    if (m_services.editor != nullptr)
    {
        m_services.editor->SetSelectionViews({});
        m_services.editor->SetSelectionHooks({});
    }
}

double CProgramEditing::RealOf(double adjusted) const { return m_services.editor->RealTime(adjusted); }

double CProgramEditing::AdjustedOf(double real) const { return m_services.editor->MusicalTime(real); }

// ---- commands ----

int CProgramEditing::TrackKindOfCommand(int id, bool& insert)
{
    static const int kKinds[] = {kTrackAudio, kTrackMIDI, -1, kTrackVideo, kTrackSend, kTrackSubmix, kTrackOutput};
    insert = id >= 14007 && id <= 14013;
    const int slot = insert ? id - 14007 : id - 14000;
    if (slot < 0 || slot >= static_cast<int>(std::size(kKinds)))
        return -1;
    return kKinds[slot];
}

bool CProgramEditing::AddTrackForCommand(int id)
{
    CProjectEditor& editor = *m_services.editor;
    bool insert = false;
    const int kind = TrackKindOfCommand(id, insert);
    if (id == 14002 || id == 14009)
    {
        // The vocoder: a sub-mix with its carrier and modulator.
        const int at = insert ? std::max(0, editor.GetCurrentTrackIndex()) : -1;
        return m_addTrackMenu->InsertVocoderTrack(at, true) != nullptr;
    }
    if (kind < 0)
        return false;
    // Adding appends; inserting places the track at the current track.
    const int at = insert ? std::max(0, editor.GetCurrentTrackIndex()) : m_tracks.GetTrackCount();
    CTrack* track = kind == kTrackVideo ? editor.AddVideoTrack(at, true) : editor.InsertTrackOfKind(at, kind);
    if (track == nullptr)
    {
        LogFmtA("CProgramEditing: command %d made no track of kind %d", id, kind);
        return false;
    }
    m_panes.RefreshArrangement();
    SelectionChanged();
    return true;
}

bool CProgramEditing::RunCommand(int id, bool& handled)
{
    const bool result = RunEditingCommand(id, handled);
    // The window's caret follows the editor's (the locate commands move it).
    if (handled && ((id >= 13000 && id <= 13005) || (id >= 20500 && id < 20600)))
    {
        if (ProjectWindowTransport* transport = m_panes.GetTransport())
            transport->SyncCaret();
        m_panes.RepaintBody();
    }
    return result;
}

bool CProgramEditing::RunEditingCommand(int id, bool& handled)
{
    handled = true;
    switch (id)
    {
    case 13000:
        m_navigator->TogglePlay();
        return true;
    case 13001:
        m_navigator->GoToPreviousMarker();
        return true;
    case 13002:
        m_navigator->GoToNextMarker();
        return true;
    case 13003:
        m_navigator->ReturnToStart();
        return true;
    case 13004:
        m_navigator->GoToEnd();
        return true;
    case 13005:
        m_navigator->PressRecord();
        return true;
    case 13022:
        m_navigator->AddMarker();
        m_panes.SyncMarkers();
        return true;
    case 13024:
        m_navigator->DeleteAllMarkers();
        m_panes.SyncMarkers();
        return true;
    case 17004:
        m_snap->SetTimeLineMode(ruler::kModeMeasures);
        return true;
    case 17005:
        m_snap->SetTimeLineMode(ruler::kModeClock);
        return true;
    case 17006:
        m_snap->SetProjectTimeMode(!m_snap->GetProjectTimeMode(), true);
        return true;
    case 17007:
        m_snap->ToggleSnap();
        return true;
    case 17029:
        if (!m_zoom->CanZoom(0))
            return false;
        m_zoom->ZoomStep(0);
        return true;
    case 17030:
        if (!m_zoom->CanZoom(1))
            return false;
        m_zoom->ZoomStep(1);
        return true;
    case 17031:
        m_zoom->ZoomToProject(false);
        return true;
    default:
        break;
    }
    if (id >= 17008 && id <= 17025)
    {
        const int level = snap::SettingForCommand(id);
        if (level < 0)
            return false;
        m_snap->SetSnapLevel(level, true);
        return true;
    }
    if (id >= 20500 && id < 20600)
    {
        m_navigator->GoToMarker(id - 20500);
        return true;
    }
    if (id >= 14000 && id <= 14013)
        return AddTrackForCommand(id);
    return m_video->RunCommand(id, handled);
}

void CProgramEditing::FillCommandFacts(pvcmd::CommandStateFacts& facts)
{
    facts.playing = IsPlaying();
    facts.transportPlayingFlag = facts.playing;
    facts.recording = IsRecording();
    facts.engineRecording = facts.recording;
    facts.markerCount = GetMarkerCount();
    facts.masterTrackShown = m_services.editor->IsMasterTrackShown();
    facts.hasTimeGrid = m_panes.GetRuler() != nullptr;
    double start = 0.0, end = 0.0;
    facts.timeSelectionActive = m_panes.GetTimeSelection(start, end);
    if (CTimeGrid* ruler = m_panes.GetRuler())
        facts.timeDisplayMode = ruler->GetDisplayMode() == ruler::kModeClock ? 1 : 0;
    facts.mainSoundLengthMs = GetProjectLength();
    int midi = 0;
    for (int i = 0; i < m_tracks.GetTrackCount(); ++i)
        if (CTrack* track = m_tracks.GetTrackAtIndex(i); track != nullptr && track->GetKind() == kTrackMIDI)
            ++midi;
    facts.midiTrackCount = midi;
    m_video->FillCommandFacts(facts);
}

void CProgramEditing::ShowAddTrackMenu(bool atMouse) { m_addTrackMenu->ShowAddTrackMenu(atMouse); }

void CProgramEditing::ProjectOpened()
{
    // The ruler's snap level becomes the project's; the time line shows the last mode.
    if (CTimeGrid* ruler = m_panes.GetRuler())
    {
        const int level = ruler->GetSnapSetting();
        m_snap->RestoreSnapLevel(level, level != 0 ? level : snap::kDefaultSnapSetting);
        char text[256] = {};
        MyLoadString(snap::NameKey(level).c_str(), text, sizeof text);
        m_snapCaption = text;
        LogFmtA("CProject::SetSnapLevel() snapLevel=%d", level);
        m_snap->SetTimeLineMode(ruler->GetDisplayMode());
    }
    m_zoom->StoreZoomLevel(m_project.GetZoomLevel());
    MakeHeaderButtons();
    PlaceHeaderButtons();
    EditSelectionViews views;
    if (ProjectWindowTransport* transport = m_panes.GetTransport())
    {
        views.trackRect = transport->GetTrackSelection();
        views.secondaryRect = transport->GetTimelineSelection();
    }
    m_services.editor->SetSelectionViews(views);
    m_panes.SyncMarkers();
    if (ProjectWindowTransport* transport = m_panes.GetTransport())
        transport->PullRanges();
    m_zoom->UpdateProjectLength(true, true, true);
}

bool CProgramEditing::SelectInRect(int phase, int x, int y, int width, int height, int keyFlags)
{
    CProjectEditor& editor = *m_services.editor;
    editor.SetZoomLevel(m_project.GetZoomLevel());
    editor.SetViewport(m_panes.GetVerticalScroll(), GetVisibleTrackHeight(), m_panes.GetHorizontalScroll(),
                       GetVisibleTimeWidth());
    // The body hands the band as a rectangle in content pixels (the release
    // without one); the editor wants the pressed corner and the moving one.
    if (phase == 1)
        m_bandPress = m_bandCorner = {x, y};
    else if (phase == 2)
        m_bandCorner = {x < m_bandPress.x ? x : x + width, y < m_bandPress.y ? y : y + height};
    TSelectInRectEvent event;
    event.x = m_bandPress.x + editor.GetHorizontalScroll();
    event.y = m_bandPress.y + editor.GetVerticalScroll();
    event.width = m_bandCorner.x - m_bandPress.x;
    event.height = m_bandCorner.y - m_bandPress.y;
    event.keyFlags = keyFlags;
    const bool result = editor.SelectInRect(event, phase);
    if (phase >= 3)
        SelectionChanged();
    m_panes.RepaintBody();
    return result;
}

void CProgramEditing::SelectionChanged()
{
    if (m_services.editor != nullptr)
        m_services.editor->UpdateLiveMIDITracks();
}

// ---- IArrangementViewport ----

int CProgramEditing::GetHorizontalScroll() const { return m_panes.GetHorizontalScroll(); }

void CProgramEditing::SetHorizontalScroll(int x) { m_panes.SetHorizontalScroll(std::max(0, x)); }

int CProgramEditing::GetVerticalScroll() const { return m_panes.GetVerticalScroll(); }

void CProgramEditing::SetVerticalScroll(int y) { m_panes.SetVerticalScroll(std::max(0, y)); }

int CProgramEditing::GetVisibleTimeWidth() const { return m_project.GetVisibleTimeWidth(); }

int CProgramEditing::GetVisibleTrackHeight() const { return m_project.GetTrackAreaHeight(); }

void CProgramEditing::SetHorizontalRange(int width) { m_panes.SetContentWidth(width); }

void CProgramEditing::SetTrackAreaHeight(int height) { m_panes.SetArrangementHeight(height); }

bool CProgramEditing::IsWindowEnabled() const { return m_project.isEnabled(); }

void CProgramEditing::Invalidate()
{
    m_panes.RepaintBody();
    m_project.repaint();
}

void CProgramEditing::LayoutArrangement(int headerWidth) { m_project.LayoutArrangement(headerWidth); }

void CProgramEditing::ZoomChanged(double)
{
    // The project keeps the level the window's panes and the ruler read; the
    // zoom has placed the scroll and the width already, so they stay.
    if (m_syncingZoom)
        return;
    m_syncingZoom = true;
    const int scroll = m_panes.GetHorizontalScroll();
    m_project.SetZoomLevel(m_zoom->GetZoomLevel());
    m_panes.SetContentWidth(std::max(m_zoom->GetArrangementWidth(), scroll + GetVisibleTimeWidth()));
    m_panes.SetHorizontalScroll(scroll);
    m_syncingZoom = false;
}

void CProgramEditing::RedrawRecordingDisplay() { m_panes.RepaintBody(); }

bool CProgramEditing::GetMouseContentX(int& x) const
{
    KYRGuiObject* area = m_panes.GetTrackArea();
    if (area == nullptr)
        return false;
    const juce::Point<int> local = area->getMouseXYRelative();
    const int scroll = m_panes.GetHorizontalScroll();
    if (local.x < scroll || local.x >= scroll + GetVisibleTimeWidth() || local.y < 0 ||
        local.y >= GetVisibleTrackHeight())
        return false;
    x = local.x;
    return true;
}

void CProgramEditing::ApplyHeightPreset(int trackIndex, int command, bool last)
{
    CTrack* track = m_tracks.GetTrackAtIndex(trackIndex);
    if (track == nullptr)
        return;
    const int height = TrackHeightPreset(command, track->GetKind());
    if (height > 0)
        m_tracks.ResizeTrack(trackIndex, height, false, true, last, -1);
}

void CProgramEditing::ResizeTrack(int trackIndex, int height) { m_tracks.ResizeTrack(trackIndex, height, false, true, true, -1); }

bool CProgramEditing::IsPointInTrackArea(int x, int y) const
{
    constexpr int kScrollBarSize = 14;
    const int bottom = m_project.getHeight() - pvwin::DockedTransportHeight(m_project.GetLayoutState().transport) -
                       kScrollBarSize;
    return pvwin::IsInTrackArea({x, y}, m_project.GetLayoutState(), bottom);
}

int CProgramEditing::ContentYOfPoint(int y) const
{
    KYRGuiObject* area = m_panes.GetTrackArea();
    if (area == nullptr)
        return y;
    return area->getLocalPoint(&m_project, juce::Point<int>(0, y)).y + m_panes.GetVerticalScroll();
}

int CProgramEditing::TrackIndexAtPoint(int x, int y) const
{
    if (!IsPointInTrackArea(x, y))
        return -1;
    return m_panes.FindTrackIndexAtY(ContentYOfPoint(y), false);
}

void CProgramEditing::FocusArrangement() { m_project.SetFocusedPane(0, true); }

bool CProgramEditing::AreEffectsShown() const { return m_project.IsTrackHeaderEffectAreaShown(); }

void CProgramEditing::StoreEffectsShown(bool shown)
{
    if (shown != m_project.IsTrackHeaderEffectAreaShown())
        m_project.ToggleTrackHeaderEffectArea();
}

// ---- IArrangementTimes ----

double CProgramEditing::GetCaretTime() const { return RealOf(m_panes.GetCaretTime()); }

double CProgramEditing::GetPlayPosition() const { return m_panes.GetPlayPosition(); }

bool CProgramEditing::IsPlaying() const { return m_panes.IsPlaying(); }

bool CProgramEditing::IsRecording() const { return m_panes.IsRecording(); }

double CProgramEditing::GetTransportEndTime() const
{
    const double length = GetProjectLength();
    return IsRecording() ? std::max(length, GetPlayPosition()) : length;
}

double CProgramEditing::GetProjectLength() const { return m_project.MainGroup().Length(0, 0.0, 0); }

bool CProgramEditing::GetRegionEnd(double& end) const
{
    double start = 0.0;
    return m_panes.GetTimeSelection(start, end);
}

bool CProgramEditing::GetLastTempoEventTime(double& time) const
{
    TempoMap& tempo = m_panes.GetTempoMap();
    const int count = tempo.GetNumberOfTempoEvents();
    TempoEvent event{};
    if (count <= 0 || !tempo.GetTempoEvent(count - 1, event))
        return false;
    time = event.Time;
    return true;
}

bool CProgramEditing::GetCaretTrack(int& index, int& top, int& height) const
{
    index = m_services.editor->Caret().trackIndex;
    if (index < 0 || index >= m_tracks.GetTrackCount())
        return false;
    top = m_tracks.GetTrackTopAt(index);
    height = m_tracks.GetTrackHeightAt(index);
    return true;
}

void CProgramEditing::MoveCaretToTrack(int index)
{
    m_services.editor->Caret().trackIndex = index;
    if (ProjectWindowTransport* transport = m_panes.GetTransport())
        transport->SyncCaret();
}

void CProgramEditing::MoveCaretByTracks(int tracks)
{
    const int count = m_tracks.GetTrackCount();
    if (count == 0)
        return;
    int& index = m_services.editor->Caret().trackIndex;
    index = std::clamp(index + tracks, 0, count - 1);
    if (ProjectWindowTransport* transport = m_panes.GetTransport())
        transport->SyncCaret();
    m_panes.RepaintBody();
}

// ---- IProjectMarkers ----

int CProgramEditing::GetMarkerCount() const
{
    return m_services.markers != nullptr ? m_services.markers->GetMarkerCount() : 0;
}

bool CProgramEditing::GetMarkerAtIndex(int index, TNavMarker& out) const
{
    TRulerMarkerRecord record;
    if (m_services.markers == nullptr || !m_services.markers->GetMarkerAtIndex(index, record))
        return false;
    out.id = record.event.ID;
    out.time = record.event.Time;
    out.key = record.event.IsKeyChange ? record.event.Key : -1;
    return true;
}

int CProgramEditing::GetMarkerIndexByID(std::int32_t id) const
{
    TRulerMarkerRecord record;
    if (m_services.markers == nullptr)
        return -1;
    const int index = m_services.markers->GetMarkerByID(id, record);
    return index >= 0 ? index : -1;
}

bool AddPlainRulerMarker(CRulerMarkers& markers, double realTime, std::uint32_t colour)
{
    TRulerMarkerRecord record;
    const int before = markers.FindMarkerAtOrBefore(realTime, AnyTempoEvent);
    if (before < 0 || !markers.GetMarkerAtIndex(before, record))
        return false;
    // A plain marker: the tempo, key and metre of the one before it stay in force.
    record.event.ID = 0;
    record.event.Time = realTime;
    record.event.IsTempoChange = false;
    record.event.IsKeyChange = false;
    record.event.IsTimeSigChange = false;
    record.data.time = realTime;
    if (colour != 0)
        record.data.colour = colour;
    std::snprintf(record.data.name, sizeof record.data.name, "Marker %d", markers.GetMarkerCount() + 1);
    return markers.AddTempoMarker(record, true, true, false, false, true) >= 0;
}

bool CProgramEditing::AddMarker(double realTime, std::uint32_t colour)
{
    if (m_services.markers == nullptr)
        return false;
    const bool added = AddPlainRulerMarker(*m_services.markers, realTime, colour);
    m_panes.SyncMarkers();
    return added;
}

bool CProgramEditing::DeleteMarker(int index, bool refresh)
{
    if (m_services.markers == nullptr)
        return false;
    const bool deleted = m_services.markers->DeleteTempoMarker(index, false, refresh, refresh, false, refresh);
    if (refresh)
        m_panes.SyncMarkers();
    return deleted;
}

void CProgramEditing::TakeMarkerSnapshot()
{
    if (m_services.markers != nullptr)
        m_services.markers->TakeMarkerSnapshot();
}

void CProgramEditing::CommitMarkerSnapshot()
{
    if (m_services.markers != nullptr)
        m_services.markers->CommitMarkerSnapshot();
    m_panes.SyncMarkers();
}

bool CProgramEditing::SetMarkerKey(int index, int key, bool lastEdit)
{
    TRulerMarkerRecord record;
    if (m_services.markers == nullptr || !m_services.markers->GetMarkerAtIndex(index, record))
        return false;
    record.event.Key = key;
    return m_services.markers->ChangeTempoMarker(index, record, true, false, lastEdit, lastEdit) >= 0;
}

double CProgramEditing::SnapTime(double realTime, int snapLevel) const
{
    CTimeGrid* ruler = m_panes.GetRuler();
    return ruler != nullptr ? ruler->SnapTime(realTime, true, snapLevel, snap::kSnapNearest) : realTime;
}

std::vector<std::uint32_t> CProgramEditing::MarkerColours() const { return {}; }

void CProgramEditing::OpenMarkerDialog(double realTime) { m_panes.OpenMarkerDialog(realTime); }

// ---- INavigationTransport ----

void CProgramEditing::PlayFrom(double adjustedTime)
{
    m_panes.PlayFrom(adjustedTime, RealOf(adjustedTime));
    if (!IsPlaying())
        m_panes.SetPlayPosition(RealOf(adjustedTime));
}

void CProgramEditing::Stop()
{
    if (ProjectWindowTransport* transport = m_panes.GetTransport())
        transport->GetMixMasterBar().Stop();
}

void CProgramEditing::StopTransport()
{
    if (ProjectWindowTransport* transport = m_panes.GetTransport())
        transport->GetMixMasterBar().StopTransport();
}

void CProgramEditing::PlayFromCursor()
{
    if (ProjectWindowTransport* transport = m_panes.GetTransport())
        transport->GetMixMasterBar().PlayFromCursor();
}

void CProgramEditing::PressRecord()
{
    ProjectWindowTransport* transport = m_panes.GetTransport();
    if (transport != nullptr)
        transport->GetMixMasterBar().OnRecordButton(transport->GetRecordingPreferences(),
                                                    transport->GetRecordingBaseFormat());
}

void CProgramEditing::EndRecordingIfActive() { m_project.EndRecordingIfActive(); }

void CProgramEditing::SetPlayPosition(double realTime) { m_panes.SetPlayPosition(realTime); }

void CProgramEditing::SetAutomationOnAllTracks(double realTime)
{
    if (m_services.mixer != nullptr)
        m_services.mixer->SetAutomationOnAllTracks(AdjustedOf(realTime));
}

void CProgramEditing::LockEngine()
{
    if (m_services.mixer != nullptr)
        m_services.mixer->Lock();
}

void CProgramEditing::UnlockEngine()
{
    if (m_services.mixer != nullptr)
        m_services.mixer->Unlock();
}

// ---- ISnapViews ----

void CProgramEditing::SetGridSnapLevel(int level)
{
    if (CTimeGrid* ruler = m_panes.GetRuler())
    {
        ruler->SetSnapSetting(level);
        ruler->RebuildGridLines();
    }
    m_panes.RepaintBody();
}

void CProgramEditing::SetGridMode(int mode)
{
    if (CTimeGrid* ruler = m_panes.GetRuler())
    {
        ruler->SetDisplayMode(mode == ruler::kModeClock ? ruler::kModeClock : ruler::kModeMeasures);
        ruler->RebuildGridLines();
    }
}


void CProgramEditing::NotifyTimeLineMode(int mode) { m_project.SendNotification(kTimeLineModeNotice, &mode); }

void CProgramEditing::ShowTransportPosition()
{
    if (ProjectWindowTransport* transport = m_panes.GetTransport())
        transport->MoveIndicator(GetPlayPosition(), true);
}

