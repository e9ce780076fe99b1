#include "ProjectWindowTransport.h"

#include "CAllTracks.h"
#include "CLane.h"
#include "CMainGroup.h"
#include "CProject.h"
#include "CTrack.h"
#include "CommandTable.h"
#include "MixerTransportEngine.h"
#include "ProjectEditor.h"
#include "ProjectLayout.h"
#include "ProgramPreferences.h"
#include "ProgramRecording.h"
#include "ProjectWindowEdits.h"
#include "RulerMarkers.h"
#include "SnapSettings.h"
#include "TimeRuler.h"
#include "UndoSets.h"

#include "editorcontrols/CSelRect.h"
#include "editorcontrols/CTrackSelRect.h"
#include "fileutil/Log.h"
#include "text/GuiUtilities.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/COscilloscope.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int kToggleDetailsCommand = 17026;
// Mixer notifications: the housekeeping tick, and an effect's dialog closing.
constexpr int kMixerHousekeeping = 34;
constexpr int kMixerCloseEffectDialog = 23;
constexpr unsigned kErrorIcon = 16;

void CopyRange(const transport::SectionRange& from, transport::SectionRange& to)
{
    if (from.IsSet())
        to.SetRange(from.GetStart(), from.GetEnd());
    else
        to.ClearSet();
    to.Show(from.IsShown());
}
} // namespace

std::string FormatPlayerPosition(TempoMap& tempo, double realTime, bool clock)
{
    char text[64];
    if (!std::isfinite(realTime) || realTime < 0.0)
        realTime = 0.0;
    if (clock)
    {
        const long long ms = static_cast<long long>(realTime);
        std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", ms / 60000, ms / 1000 % 60, ms % 1000);
        return text;
    }
    int measure = 1, beat = 1, numerator = 4, denominator = 4;
    double fraction = 0.0;
    tempo.GetMeasureAndBeat(realTime, &measure, &beat, &fraction, &numerator, &denominator);
    const int thousandths = std::clamp(static_cast<int>(fraction * 1000.0), 0, 999);
    std::snprintf(text, sizeof text, "%d:%02d.%03d", measure, beat, thousandths);
    return text;
}

pvwin::TransportPlace PlaceAfterUndock(const TransportPlacement& placement, bool undocked,
                                       pvwin::TransportPlace current)
{
    if (undocked)
        return pvwin::TransportPlace::Floating;
    if (current != pvwin::TransportPlace::Floating)
        return current;
    return placement.lastDocked == pvwin::TransportPlace::Floating ? pvwin::TransportPlace::Bottom
                                                                    : placement.lastDocked;
}

// A track of the list as the caret sees it (one slot per flat index).
class ProjectWindowTransport::CaretTrack : public transport::ICaretTrack
{
public:
    explicit CaretTrack(ProjectWindowTransport& owner) : m_owner(owner) {}

    CTrack* track = nullptr;
    int index = -1;

    int GetTrackId() override { return track != nullptr ? static_cast<int>(track->GetTrackID()) : 0; }
    bool IsShown() override { return track != nullptr && m_owner.m_tracks.IsShown(track); }
    transport::ICaretTrack* GetParentTrack() override
    {
        CTrack* parent = track != nullptr ? m_owner.m_tracks.GetParentTrack(track) : nullptr;
        const int at = parent != nullptr ? m_owner.m_tracks.GetFlatIndex(parent) : -1;
        return at >= 0 ? m_owner.GetTrack(at) : nullptr;
    }
    bool IsAttached() override
    {
        juce::Component* body = track != nullptr ? track->GetBodyFrame() : nullptr;
        return body != nullptr && body->getParentComponent() != nullptr;
    }
    int GetBodyTop() override { return m_owner.m_tracks.GetTrackTopAt(index); }
    int GetHeight() override { return m_owner.m_tracks.GetTrackHeightAt(index); }
    // One lane is the track body itself; lanes count once a track shows several.
    int GetTakeLaneCount() override
    {
        const int lanes = track != nullptr ? track->GetLaneCount() : 0;
        return lanes > 1 ? lanes : 0;
    }
    int GetTakeLaneTop(int lane) override
    {
        const CLane* l = track != nullptr ? track->GetLane(lane) : nullptr;
        return l != nullptr ? l->top : 0;
    }
    int GetTakeLaneBottom(int lane) override
    {
        const CLane* l = track != nullptr ? track->GetLane(lane) : nullptr;
        return l != nullptr ? l->bottom : GetHeight();
    }
    void SetSelectedTakeLane(int lane) override
    {
        if (track != nullptr && lane >= 0)
            track->SetActiveLane(lane);
    }
    bool AutomationLanesShown() override { return track != nullptr && track->automationShown; }
    int GetShownAutomationLaneCount() override
    {
        return AutomationLanesShown() ? track->GetAutomationLaneCount() : 0;
    }
    // The lanes' window objects belong to the automation views; the caret
    // then marks the track body.
    bool HasAutomationLaneGui(int) override { return false; }
    int GetAutomationLaneTop(int) override { return 0; }
    int GetAutomationLaneHeight(int) override { return 0; }
    int GetRowOffset(int row) override
    {
        return GetBodyTop() + (track != nullptr ? track->GetRegionLaneTop(row) : 0);
    }
    int GetRowHeight(int row) override { return track != nullptr ? track->GetRegionLaneHeight(row) : 0; }

private:
    ProjectWindowTransport& m_owner;
};

// The selection rectangles' project: the window's track list, ruler and undo.
class ProjectWindowTransport::Selections : public ISelRectProject
{
public:
    explicit Selections(ProjectWindowTransport& owner) : m_owner(owner) {}

    CUndoMgr* GetUndoManager() override { return &m_owner.GetUndoManager(); }
    CSelRect* GetTrackSelRect() override { return m_owner.m_trackSel.get(); }
    CSelRect* GetTimelineSelRect() override { return m_owner.m_timelineSel.get(); }
    void InvalidateProjectWindow() override { m_owner.m_panes.RepaintBody(); }
    void DeselectAll(bool) override { m_owner.m_panes.DeselectAll(); }
    void UpdateRangeSelections() override {}
    double GetRealTime(double adjusted) override { return m_owner.GetRealTime(adjusted); }
    double GetTempoAdjustedTime(double real) override { return m_owner.GetTempoAdjustedTime(real); }
    int GetSnapSetting() override { return m_owner.GetSnapSetting(); }
    int GetTimeGridHeight() override { return pvwin::kRulerHeight; }
    double SnapTime(double realTime, bool useGivenSetting, int setting) override
    {
        CTimeGrid* ruler = m_owner.m_panes.GetRuler();
        return ruler != nullptr ? ruler->SnapTime(realTime, useGivenSetting, setting, snap::kSnapNearest) : realTime;
    }
    bool HasTrackList() override { return true; }
    int GetTrackCount() override { return m_owner.m_tracks.GetTrackCount(); }
    bool GetTrackRows(int index, TSelTrackRows& rows) override
    {
        CTrack* track = m_owner.TrackAt(index);
        if (track == nullptr)
            return false;
        rows = TSelTrackRows();
        rows.id = static_cast<std::int32_t>(track->GetTrackID());
        rows.top = m_owner.m_tracks.GetTrackTopAt(index);
        rows.bottom = rows.top + m_owner.m_tracks.GetTrackHeightAt(index);
        rows.hasPanel = track->GetBodyFrame() != nullptr;
        if (track->GetLaneCount() > 1)
            for (int i = 0; i < track->GetLaneCount(); ++i)
                if (const CLane* lane = track->GetLane(i))
                    rows.takeLanes.push_back({lane->top, lane->Height()});
        return true;
    }
    int FindTrackIndexById(std::int32_t id) override { return m_owner.FindTrackIndex(id); }

private:
    ProjectWindowTransport& m_owner;
};

// What the device watch asks of the program: the saved devices of the
// preferences, the recording of the bar and the warning.
class ProjectWindowTransport::DeviceWatchProgram : public transport::IDeviceWatchProgram
{
public:
    explicit DeviceWatchProgram(ProjectWindowTransport& owner) : m_owner(owner) {}

    bool WarnOnDeviceChange() override { return true; }
    // The message box has no "do not show again" box: never ticked.
    bool ShowDeviceWarning(const char* bodyKey, const char* titleKey) override
    {
        ShowMessageBoxByKey(bodyKey, titleKey, 64, nullptr);
        return false;
    }
    bool IsRecording() override { return m_owner.IsRecording(); }
    void EndRecording() override { m_owner.m_master->EndRecordingIfActive(1); }
    // The tracks' recording inputs are opened by a recording and closed at its end.
    bool CloseTrackInputs() override { return false; }
    std::string SavedRecordingDevice() override { return pvstart::Prefs().devices.lastRecordingDevice; }
    std::string SavedPlaybackDevice() override { return pvstart::Prefs().devices.lastPlaybackDevice; }
    void SetSavedDeviceIndices(int recording, int playback) override
    {
        pvstart::DevicePreferences& devices = pvstart::Prefs().devices;
        const bool waveRT = devices.mixDeviceType == 2;
        if (recording >= 0)
            (waveRT ? devices.mixWaveRTInput : devices.mixWaveInput) = recording;
        if (playback >= 0)
            (waveRT ? devices.mixWaveRTOutput : devices.mixWaveOutput) = playback;
    }
    // No MIDI input is remembered by name: every input counts as present.
    std::string SavedMidiInput() override { return std::string(); }
    void RefreshControlSurfaces() override {}
    // The program has no output busses of its own devices.
    std::vector<std::string> OutputBusDevices() override { return {}; }
    void ResetOutputBusDevice(int) override {}

private:
    ProjectWindowTransport& m_owner;
};

ProjectWindowTransport::ProjectWindowTransport(CProject& project, CAllTracks& tracks,
                                               const ProjectWindowServices& services, ITransportWindowPanes& panes)
    : m_project(project), m_tracks(tracks), m_services(services), m_panes(panes)
{
    CPCMMixer& mixer = *m_services.mixer;
    m_engine = std::make_unique<transport::MixerTransportEngine>(mixer, &m_project.MainGroup());
    m_indicatorEngine = std::make_unique<transport::MixerIndicatorEngine>(mixer);
    m_master = std::make_unique<transport::CMixMasterBar>(*m_engine, *this, &mixer);
    m_recording = std::make_unique<ProgramRecording>(m_project, m_tracks, mixer, *m_master, GetUndoManager(),
                                                     m_services.editor);
    m_selections = std::make_unique<Selections>(*this);
    m_watchProgram = std::make_unique<DeviceWatchProgram>(*this);
    m_watchHost = std::make_unique<transport::MixerDeviceWatchHost>(mixer, *m_watchProgram);
}

ProjectWindowTransport::~ProjectWindowTransport()
{
    if (m_bar)
    {
        m_bar->SetMainIndicator(nullptr);
        if (m_bar->IsUndocked())
        {
            // Docked by the layout: the bar's own window has no more use.
            m_bar->Dock(nullptr);
            m_bar->CloseDetachedWindow();
        }
        if (juce::Component* parent = m_bar->getParentComponent())
            parent->removeChildComponent(m_bar.get());
    }
    // Children before the panes that hold them; the bar before the transport it drives.
    for (juce::Component* c : std::initializer_list<juce::Component*>{m_indicator.get(), m_caret.get(),
                                                                      m_timelineSel.get(), m_trackSel.get()})
        if (c != nullptr && c->getParentComponent() != nullptr)
            c->getParentComponent()->removeChildComponent(c);
    m_bar.reset();
    m_indicator.reset();
    m_caret.reset();
    m_timelineSel.reset();
    m_trackSel.reset();
    m_recording.reset();
    m_master.reset();
}

void ProjectWindowTransport::Create(KYRGuiObject& gridContainer, KYRGuiObject& trackBodies, KYRGuiObject& ruler)
{
    if (m_created)
        return;
    const double ms = GetMsPerPixel();

    m_bar = std::make_unique<transport::TransportBar>(*m_master, *m_engine, *this, *this, *this, this,
                                                      m_services.mixer);
    m_bar->setName("masterBarContainer");
    // The device watch runs on the bar's timer 558 beside its housekeeping.
    m_bar->GetTimers().SetDeviceWatchHost(m_watchHost.get());
    m_bar->GetTimers().Start();
    m_project.addAndMakeVisible(*m_bar);
    m_bar->GetPlayerInfoBar()->ObserveProject(&m_project);

    m_indicator = std::make_unique<CMainPlaybackIndicator>(m_indicatorEngine.get(), this);
    m_indicator->setName("play indicator main");
    m_indicator->SetName("play indicator main");
    m_indicator->SetDrivesEngine(true);
    m_indicator->SetFollowView(this);
    // Without a top image the line is one pixel wide and as tall as any arrangement.
    if (m_indicator->getHeight() <= 0)
        m_indicator->SetSize(std::max(1, m_indicator->getWidth()), CPlaybackIndicator::kTallHeight);
    gridContainer.AddChild(m_indicator.get(), 0, 3);
    m_indicator->SetScale(ms > 0.0 ? 1.0 / ms : 1.0);
    m_indicator->Show();
    m_bar->SetMainIndicator(m_indicator.get());

    m_caret = std::make_unique<CCaret>(this);
    m_caret->setName("caret");
    m_caret->SetName("caret");
    if (m_caret->getHeight() <= 0)
        m_caret->SetSize(std::max(1, m_caret->getWidth()), CCaret::kTallHeight);
    trackBodies.AddChild(m_caret.get(), 0, 0);
    m_caret->Show();

    // The two selection rectangles: on the ruler, and over the tracks.
    const auto addRect = [&](CSelRect& rect, const char* name, KYRGuiObject& parent) {
        rect.setName(name);
        rect.SetName(name);
        rect.SetProject(m_selections.get());
        rect.SetLayer(CSelRect::kLayer);
        rect.SetTimePerPixel(ms);
        parent.AddChild(&rect, 0, 0);
        rect.Hide();
    };
    m_timelineSel = std::make_unique<CSelRect>();
    addRect(*m_timelineSel, "Timeline selection rect", ruler);
    m_trackSel = std::make_unique<CTrackSelRect>();
    addRect(*m_trackSel, "Track selection rect", trackBodies);

    m_created = true;
    PullRanges();
    SyncCaret();
}

void ProjectWindowTransport::PullRanges()
{
    if (m_services.loopRange != nullptr)
    {
        CopyRange(*m_services.loopRange, m_master->GetLoopSection());
        m_master->OnSectionChanged(true);
    }
    if (m_services.punchRange != nullptr)
        CopyRange(*m_services.punchRange, m_master->GetPunchSection());
    m_master->OnSectionShown();
}

void ProjectWindowTransport::PushRanges()
{
    if (m_services.loopRange != nullptr)
        CopyRange(m_master->GetLoopSection(), *m_services.loopRange);
    if (m_services.punchRange != nullptr)
        CopyRange(m_master->GetPunchSection(), *m_services.punchRange);
}

void ProjectWindowTransport::Layout(const pvwin::PaneRects& rects, const pvwin::LayoutState& state)
{
    if (!m_created || m_inLayout)
        return;
    m_inLayout = true;
    if (state.transport == pvwin::TransportPlace::Floating || rects.transportBar.isEmpty())
    {
        if (!m_bar->IsUndocked())
            m_bar->Undock(false, nullptr, 0, false);
    }
    else
    {
        m_placement.lastDocked = state.transport;
        if (m_bar->IsUndocked())
        {
            // Docked by the layout: the bar's own window has no more use.
            m_bar->Dock(nullptr);
            m_bar->CloseDetachedWindow();
        }
        if (m_bar->getParentComponent() != &m_project)
            m_project.addAndMakeVisible(*m_bar);
        const juce::Rectangle<int> r = rects.transportBar;
        m_bar->SetPosition(r.getX(), r.getY());
        m_bar->SetSize(r.getWidth(), r.getHeight());
        m_bar->Show();
        m_bar->toFront(false);
    }
    m_inLayout = false;
}

void ProjectWindowTransport::ZoomChanged()
{
    if (!m_created)
        return;
    const double ms = GetMsPerPixel();
    if (ms <= 0.0)
        return;
    m_indicator->SetScale(1.0 / ms);
    m_caret->Notify(CCaret::kZoomChanged, nullptr, nullptr);
    for (CSelRect* rect : {m_timelineSel.get(), static_cast<CSelRect*>(m_trackSel.get())})
    {
        rect->SetTimePerPixel(ms);
        if (rect->IsActive())
            rect->SelectRange(rect->GetStart(), rect->GetEnd(), rect->GetSelTop(), rect->GetSelBottom(), false);
    }
}

void ProjectWindowTransport::TracksChanged()
{
    if (!m_created)
        return;
    m_caret->RefreshTrack();
    if (m_trackSel->IsActive())
        m_trackSel->UpdateGeometry();
}

// ---- the ruler and the window's keys ----

bool ProjectWindowTransport::IsPlaying() { return m_engine->IsPlaying(); }

double ProjectWindowTransport::GetPlayRealTime() { return m_indicator ? m_indicator->GetRealTime() : 0.0; }

void ProjectWindowTransport::PlayFromRuler(double timeAdj, double timeReal) { m_master->PlayFrom(timeAdj, timeReal); }

void ProjectWindowTransport::MoveIndicator(double time, bool realTime)
{
    if (!m_indicator)
        return;
    if (realTime)
        m_indicator->SetRealTime(time, true);
    else
        m_indicator->SetTime(time, true);
}

CTrack* ProjectWindowTransport::TrackAt(int index)
{
    return index >= 0 && index < m_tracks.GetTrackCount() ? m_tracks.GetTrackAtIndex(index) : nullptr;
}

int ProjectWindowTransport::CaretTrackIndex()
{
    const int count = m_tracks.GetTrackCount();
    if (m_services.editor != nullptr)
    {
        const int index = m_services.editor->Caret().trackIndex;
        if (index >= 0 && index < count)
            return index;
    }
    return count > 0 ? 0 : -1;
}

void ProjectWindowTransport::SyncCaretTo(double timeAdj, bool snap)
{
    if (!m_created)
        return;
    const int index = CaretTrackIndex();
    const int lane = m_services.editor != nullptr ? m_services.editor->Caret().takeLane : 0;
    const int automation = m_services.editor != nullptr ? m_services.editor->Caret().automationLane : -1;
    if (index >= 0)
        m_caret->MoveToTrack(timeAdj, index, lane, !snap, automation, -1);
    // Without a track (or when the column did not change) the time still holds.
    m_caret->SetTime(timeAdj, !snap);
    m_caret->repaint();
}

void ProjectWindowTransport::SetCaretTime(double timeAdj)
{
    SetEditPosition(std::max(0.0, timeAdj));
    SyncCaretTo(std::max(0.0, timeAdj), false);
}

void ProjectWindowTransport::SyncCaret()
{
    if (m_services.editor != nullptr)
        SyncCaretTo(m_services.editor->Caret().time, false);
}

void ProjectWindowTransport::OnCaretRecord(const transport::CaretRecord& record)
{
    if (!m_created)
        return;
    const double ms = GetMsPerPixel();
    const bool follow = transport::PlaceEditCaret(*m_caret, record, CaretTrackIndex(), ms, IsRecording());
    if (CaretTrackIndex() < 0)
        m_caret->SetTime(transport::CaretRecordTime(record, ms), record.caretNoSnap != 0);
    if (!follow)
        return;
    const double time = m_caret->GetTime();
    if (IsPlaying())
        m_master->PlayFrom(time, m_caret->GetRealTimeValue());
    else
        m_indicator->SetTime(time, true);
}

void ProjectWindowTransport::ShowTimeSelection(double startAdj, double endAdj)
{
    if (!m_created)
        return;
    const double ms = GetMsPerPixel();
    m_timelineSel->SetTimePerPixel(ms);
    m_timelineSel->SelectRange(startAdj, endAdj, 0, pvwin::kRulerHeight, false);
    m_timelineSel->SetActive(true, false);
    m_trackSel->SetTimePerPixel(ms);
    m_trackSel->SelectRange(startAdj, endAdj, 0, std::max(1, m_tracks.GetTotalHeight()), false);
    m_trackSel->SetActive(true, false);
}

void ProjectWindowTransport::ClearTimeSelection()
{
    if (!m_created)
        return;
    m_timelineSel->SetActive(false, false);
    m_trackSel->SetActive(false, false);
}

// ---- transport::ITransportProject ----

double ProjectWindowTransport::GetProjectLength()
{
    m_project.MainGroup().InvalidateLengthCache();
    return m_project.MainGroup().Length(0, 0.0, 0);
}

bool ProjectWindowTransport::GetTimeSelection(double& startReal, double& endReal)
{
    return m_panes.GetTimeSelection(startReal, endReal);
}

bool ProjectWindowTransport::RulerShowsRealTime()
{
    CTimeGrid* ruler = m_panes.GetRuler();
    return ruler == nullptr || ruler->GetDisplayMode() == ruler::kModeClock;
}

double ProjectWindowTransport::GetCaretTime()
{
    if (m_services.editor != nullptr)
        return m_services.editor->Caret().time;
    return m_caret ? m_caret->GetTime() : 0.0;
}

double ProjectWindowTransport::GetIndicatorTime() { return m_indicator ? m_indicator->GetCurrentTime() : 0.0; }

void ProjectWindowTransport::SetIndicatorTime(double timeAdj, bool notify)
{
    if (m_indicator)
        m_indicator->SetTime(timeAdj, notify);
}

void ProjectWindowTransport::ScrollPositionIntoView(double timeAdj, int margin)
{
    const double ms = GetMsPerPixel();
    if (ms <= 0.0)
        return;
    const int x = static_cast<int>(std::max(0.0, timeAdj) / ms);
    const int scroll = m_project.GetHorizontalScroll();
    const int width = m_project.GetVisibleTimeWidth();
    if (x < scroll + margin || x > scroll + width - margin)
        m_project.SetHorizontalScroll(std::max(0, x - std::max(margin, 0)));
}

void ProjectWindowTransport::SendProjectMessage(int message, void* data)
{
    // The ranges the project saves follow the bar's switches.
    if (message == transport::kMsgLoopSwitched || message == transport::kMsgPunchSwitched)
        PushRanges();
    m_project.SendNotification(message, data);
}

CUndoMgr& ProjectWindowTransport::GetUndoManager()
{
    return m_services.undo != nullptr ? *m_services.undo : GetGlobalUndoManager();
}

void ProjectWindowTransport::SetMasterTrackFader(double volume)
{
    if (CTrack* master = m_tracks.GetMasterTrack())
        master->SetVolume(volume, false);
}

// The clip launcher's cells are not part of this program: no live clip plays.
bool ProjectWindowTransport::LiveClipsActive() { return false; }

// ---- transport::ITransportBarHost ----

void ProjectWindowTransport::ReturnToStart()
{
    SetCaretTime(0.0);
    if (IsPlaying())
        m_master->PlayFrom(0.0, 0.0);
    else
        SetIndicatorTime(0.0, true);
    m_project.SetHorizontalScroll(0);
    m_panes.RepaintBody();
}

void ProjectWindowTransport::GoToEnd()
{
    const double end = std::max(0.0, GetProjectLength());
    SetCaretTime(end);
    if (IsPlaying())
        m_master->PlayFrom(end, 0.0);
    else
        SetIndicatorTime(end, true);
    ScrollPositionIntoView(end, m_project.GetVisibleTimeWidth() / 2);
    m_panes.RepaintBody();
}

void ProjectWindowTransport::HandleCommand(int commandId)
{
    if (!m_panes.RunCommand(commandId))
        LogFmtA("ProjectWindowTransport: command %d was not handled", commandId);
}

std::string ProjectWindowTransport::GetCommandName(int commandId)
{
    const pvcmd::CommandEntry* entry = pvcmd::FindCommand(commandId);
    if (entry == nullptr)
        return std::string();
    if (entry->key != nullptr && *entry->key != '\0')
        return pvcmd::StripMnemonics(GetLocalString(entry->key).toStdString());
    return entry->name != nullptr ? entry->name : "";
}

// The key mappings belong to the main window's command manager, which the
// window does not reach: the tooltips show no shortcut.
std::string ProjectWindowTransport::GetCommandShortcut(int) { return std::string(); }

void ProjectWindowTransport::RunMetronomeDialog()
{
    transport::ProjectMetronome metronome(m_project, m_recordCountInMeasures);
    metronome.Run();
}

void ProjectWindowTransport::GetMetronomeSwitches(bool& playback, bool& recording, bool& countIn)
{
    transport::ProjectMetronome metronome(m_project, m_recordCountInMeasures);
    metronome.GetSwitches(playback, recording, countIn);
}

bool ProjectWindowTransport::MasterEffectsShown()
{
    return m_services.editor != nullptr && pvedits::IsMasterTrackShown(*m_services.editor);
}

void ProjectWindowTransport::ShowMasterEffects(bool shown)
{
    if (m_services.editor != nullptr)
        pvedits::ShowMasterTrack(*m_services.editor, shown);
}

CEffectChain* ProjectWindowTransport::MasterChain(bool internal)
{
    CPCMTrack* output = m_services.mixer->GetOutputPCMTrack();
    CTrackAudioBuffer* buffer = output != nullptr ? output->GetTrackBuffer() : nullptr;
    if (buffer == nullptr)
        return nullptr;
    return internal ? buffer->GetPermanentEffectsChain() : buffer->GetEffectsChain();
}

int ProjectWindowTransport::MasterEffectCount()
{
    CEffectChain* chain = MasterChain(false);
    return chain != nullptr ? chain->NumEffects() : 0;
}

void ProjectWindowTransport::ShowMasterEffectDialogs(bool close)
{
    CEffectChain* chain = MasterChain(false);
    if (chain == nullptr)
        return;
    if (!close)
    {
        // Effect windows are opened by the effect views of the mixer, not built here.
        Log("ProjectWindowTransport: master effect windows are not available");
        return;
    }
    for (int i = 0; i < chain->NumEffects(); ++i)
        if (CAudioEffect* effect = chain->GetEffect(i))
            m_services.mixer->SendNotification(kMixerCloseEffectDialog, effect);
}

void ProjectWindowTransport::ToggleDetailsPanel() { HandleCommand(kToggleDetailsCommand); }

// The details panel and its splitter belong to the main window, which the
// project window does not reach: a press on the bar's edge starts no drag.
bool ProjectWindowTransport::CanDragDetailsSplitter() { return false; }

int ProjectWindowTransport::BeginDetailsSplitterDrag(POINT) { return 0; }

void ProjectWindowTransport::DragDetailsSplitter(POINT) {}

void ProjectWindowTransport::EndDetailsSplitterDrag() {}

void ProjectWindowTransport::EditTempoMarker(int index)
{
    LogFmtA("ProjectWindowTransport: the marker dialog is not available (marker %d)", index);
}

// The value dialog is not available: as cancelled.
bool ProjectWindowTransport::AskMasterVolume(double&) { return false; }

// The recording timer dialog is not available: the state stays.
bool ProjectWindowTransport::RunRecordingTimerDialog(bool on) { return on; }

bool ProjectWindowTransport::RecordOptionFlag() { return m_project.GetRecordAll(); }

void ProjectWindowTransport::SetTransportAlignment(int alignment) { m_placement.alignment = std::clamp(alignment, 0, 2); }

bool ProjectWindowTransport::IsBarDocked() { return m_project.GetTransportPlace() != pvwin::TransportPlace::Floating; }

void ProjectWindowTransport::SetTransportUndocked(bool undocked)
{
    const pvwin::TransportPlace current = m_project.GetTransportPlace();
    const pvwin::TransportPlace next = PlaceAfterUndock(m_placement, undocked, current);
    if (next != current)
        m_project.SetTransportPlace(next);
}

bool ProjectWindowTransport::SnapOn()
{
    IProjectWindowPanes* panes = m_project.GetWindowPanes();
    return panes != nullptr && panes->HasSnapSetting();
}

double ProjectWindowTransport::GetSnapLength(double)
{
    IProjectWindowPanes* panes = m_project.GetWindowPanes();
    return panes != nullptr ? panes->GetSnapLength() : 0.0;
}

double ProjectWindowTransport::SnapTime(double realTime)
{
    IProjectWindowPanes* panes = m_project.GetWindowPanes();
    return panes != nullptr ? panes->SnapTime(realTime) : realTime;
}

int ProjectWindowTransport::GetArrangementWidth() { return m_project.GetVisibleTimeWidth(); }

double ProjectWindowTransport::GetMsPerPixel() { return pvlayout::MsPerPixel(m_project.GetZoomLevel()); }

void ProjectWindowTransport::PlaceCaret(double timeAdj)
{
    if (!m_created)
        return;
    const double ms = GetMsPerPixel();
    const transport::CaretRecord record = transport::MakeStepCaretRecord(timeAdj, ms, m_caret->GetTakeLaneIndex());
    // The bar moves the play position itself after a step.
    transport::PlaceEditCaret(*m_caret, record, CaretTrackIndex(), ms, IsRecording());
    if (CaretTrackIndex() < 0)
        m_caret->SetTime(transport::CaretRecordTime(record, ms), false);
}

transport::RecordingPreferences ProjectWindowTransport::GetRecordingPreferences()
{
    transport::RecordingPreferences preferences;
    preferences.recordCountIn = m_project.FilePreferences().bRecordCountIn;
    preferences.recordCountInMeasures = std::clamp(m_recordCountInMeasures, 1, 8);
    return preferences;
}

WAVEFORMATEX ProjectWindowTransport::GetRecordingBaseFormat() { return m_services.mixer->GetFormat(); }

void ProjectWindowTransport::OpenHelpTopic(const char* topic, const char* anchor)
{
    LogFmtA("ProjectWindowTransport: help is not available (%s#%s)", topic != nullptr ? topic : "",
            anchor != nullptr ? anchor : "");
}

COscilloscope* ProjectWindowTransport::GetMasterScope()
{
    CEffectChain* chain = MasterChain(true);
    if (chain == nullptr || chain->NumEffects() < 1)
        return nullptr;
    return dynamic_cast<COscilloscope*>(chain->GetEffect(0));
}

// ---- transport::IPlayerInfoHost ----

TempoMap& ProjectWindowTransport::GetTempoMap() { return *m_services.mixer->GetTempoMap(); }

std::string ProjectWindowTransport::FormatPosition(double realTime)
{
    return FormatPlayerPosition(GetTempoMap(), realTime, RulerShowsRealTime());
}

bool ProjectWindowTransport::IsRecording() { return m_master->IsRecording() || m_engine->IsRecording(); }

void ProjectWindowTransport::SetTempoAt(double realTime, double tempo)
{
    if (m_services.markers != nullptr)
        m_services.markers->SetTempoAt(realTime, tempo);
}

void ProjectWindowTransport::SetTimeSignatureAt(double realTime, int numerator, int denominator)
{
    if (m_services.markers != nullptr)
        m_services.markers->SetTimeSignatureAt(realTime, numerator, denominator);
}

void ProjectWindowTransport::SetKeyAt(double realTime, int key)
{
    if (m_services.markers != nullptr)
        m_services.markers->SetKeyAt(realTime, key);
}

void ProjectWindowTransport::SetScaleAt(double realTime, int scale)
{
    CRulerMarkers* markers = m_services.markers;
    if (markers == nullptr)
        return;
    int index = markers->FindMarkerAtOrBefore(realTime, KeyChange);
    if (index < 0)
        index = 0;
    TRulerMarkerRecord record;
    if (!markers->GetMarkerAtIndex(index, record))
        return;
    const TRulerMarkerRecord before = record;
    record.event.Scale = static_cast<_pal_Scales>(scale);
    markers->ChangeTempoMarker(index, record, true, false, true, true, &before);
}

void ProjectWindowTransport::ShowTransportMenu()
{
    if (m_bar)
        m_bar->ShowTransportMenu();
}

// ---- transport::ITransportTimersHost ----

void ProjectWindowTransport::Housekeeping() { m_services.mixer->SendNotification(kMixerHousekeeping, nullptr); }

void ProjectWindowTransport::ShowError(const char* bodyKey, const char* titleKey)
{
    ShowMessageBoxByKey(bodyKey, titleKey, kErrorIcon, nullptr);
}

// ---- views ----

int ProjectWindowTransport::GetTrackAreaScrollY()
{
    IProjectWindowPanes* panes = m_project.GetWindowPanes();
    return panes != nullptr ? panes->GetVerticalScroll() : 0;
}

bool ProjectWindowTransport::IsMousePressInScrollArea() { return m_project.IsDragging(); }

int ProjectWindowTransport::GetScrollPosition() { return m_project.GetHorizontalScroll(); }

int ProjectWindowTransport::GetVisibleWidth() { return m_project.GetVisibleTimeWidth(); }

void ProjectWindowTransport::ScrollTo(int x) { m_project.SetHorizontalScroll(std::max(0, x)); }

// ---- transport::ICaretProject ----

bool ProjectWindowTransport::HasRuler() { return m_panes.GetRuler() != nullptr; }

int ProjectWindowTransport::GetSnapSetting()
{
    CTimeGrid* ruler = m_panes.GetRuler();
    return ruler != nullptr && !ruler->IsSnapSuspended() ? ruler->GetSnapSetting() : snap::kSnapOff;
}

double ProjectWindowTransport::SnapRealTime(double realTime, int snapSetting)
{
    CTimeGrid* ruler = m_panes.GetRuler();
    return ruler != nullptr ? ruler->SnapTime(realTime, true, snapSetting, snap::kSnapNearest) : realTime;
}

double ProjectWindowTransport::GetRealTime(double adjustedTime) { return GetTempoMap().GetRealTime(adjustedTime); }

double ProjectWindowTransport::GetTempoAdjustedTime(double realTime)
{
    return GetTempoMap().GetTempoAdjustedTime(realTime);
}

bool ProjectWindowTransport::HasTimeSelection()
{
    double start = 0.0, end = 0.0;
    return GetTimeSelection(start, end);
}

void ProjectWindowTransport::SetSelectionAnchor(double time, int y)
{
    if (m_trackSel)
        m_trackSel->SetAnchor(time, y);
}

void ProjectWindowTransport::SetEditPosition(double time)
{
    CProjectEditor* editor = m_services.editor;
    if (editor == nullptr)
        return;
    editor->Caret().time = std::max(0.0, time);
    editor->Caret().realTime = GetRealTime(editor->Caret().time);
    if (m_caret && m_caret->GetTrackIndex() >= 0 && m_caret->GetTrackIndex() < m_tracks.GetTrackCount())
        editor->Caret().trackIndex = m_caret->GetTrackIndex();
}

bool ProjectWindowTransport::IsLoading() { return m_services.editor != nullptr && m_services.editor->IsLoading(); }

// ---- transport::ICaretTracks ----

transport::ICaretTrack* ProjectWindowTransport::GetTrack(int index)
{
    CTrack* track = TrackAt(index);
    if (track == nullptr)
        return nullptr;
    while (static_cast<int>(m_caretTracks.size()) <= index)
        m_caretTracks.push_back(std::make_unique<CaretTrack>(*this));
    CaretTrack& slot = *m_caretTracks[static_cast<std::size_t>(index)];
    slot.track = track;
    slot.index = index;
    return &slot;
}

int ProjectWindowTransport::FindTrackIndex(int trackId)
{
    for (int i = 0; i < m_tracks.GetTrackCount(); ++i)
        if (CTrack* track = m_tracks.GetTrackAtIndex(i); track != nullptr && static_cast<int>(track->GetTrackID()) == trackId)
            return i;
    return -1;
}

int ProjectWindowTransport::IndexOf(transport::ICaretTrack* track)
{
    return track != nullptr ? static_cast<CaretTrack*>(track)->index : -1;
}

int ProjectWindowTransport::GetTotalHeight() { return m_tracks.GetTotalHeight(); }
