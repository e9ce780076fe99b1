// The transport of the arrangement window: the transport bar with its
// position display, the main playback indicator, the edit caret and the two
// selection rectangles, made over the project, its track list, the engine and
// the project editor, and placed by the window's layout. This object is the
// host each of them asks of the window; everything here runs on the message
// thread (the engine reaches the bar through its event queue).
#pragma once

#include "ProjectWindowInstall.h"
#include "ProjectWindowLayout.h"

#include "CCaret.h"
#include "CMixMasterBar.h"
#include "EditCaretPlacement.h"
#include "PlaybackIndicatorMain.h"
#include "PlayerInfoBar.h"
#include "TransportBar.h"

#include "editorcontrols/SelectionHosts.h"

#include <memory>
#include <string>
#include <vector>

class CAllTracks;
class CEffectChain;
class CProject;
class CSelRect;
class CTimeGrid;
class CTrack;
class CTrackSelRect;
class ProgramRecording;
class KYRGuiObject;
class TempoMap;

namespace transport
{
class MixerTransportEngine;
}

// What the transport asks of the window's other panes (ProjectWindowPanes).
class ITransportWindowPanes
{
public:
    virtual ~ITransportWindowPanes() = default;
    // Null before the panes exist.
    virtual CTimeGrid* GetRuler() = 0;
    // The arrangement's time selection in real milliseconds.
    virtual bool GetTimeSelection(double& startReal, double& endReal) = 0;
    virtual void RepaintBody() = 0;
    virtual void DeselectAll() = 0;
    // The main window's command handler; false when it took nothing.
    virtual bool RunCommand(int commandId) = 0;
};

// The position display's text of a real time: "minutes:seconds.milliseconds"
// on a clock ruler, "measure:beat.thousandths" on a measures ruler.
std::string FormatPlayerPosition(TempoMap& tempo, double realTime, bool clock);

// The transport alignment and docked place remembered while the bar floats.
struct TransportPlacement
{
    int alignment = 1; // 0 left, 1 centre, 2 right
    pvwin::TransportPlace lastDocked = pvwin::TransportPlace::Bottom;
};
// The place a docked bar returns to after floating; a floating place is never remembered.
pvwin::TransportPlace PlaceAfterUndock(const TransportPlacement& placement, bool undocked,
                                       pvwin::TransportPlace current);

class ProjectWindowTransport;
// The transport of the window's panes (null when they have none).
ProjectWindowTransport* GetProjectWindowTransport(IProjectWindowPanes& panes);
// The preference that a click on the ruler also moves the edit caret.
void SetRulerClicksMoveCaret(IProjectWindowPanes& panes, bool on);

class ProjectWindowTransport : public transport::ITransportProject,
                               public transport::ITransportBarHost,
                               public transport::IPlayerInfoHost,
                               public transport::ITransportTimersHost,
                               public transport::IMainIndicatorView,
                               public transport::IPlaybackFollowView,
                               public transport::ICaretProject,
                               public transport::ICaretTracks
{
public:
    // Needs services.mixer; the panes outlive this object.
    ProjectWindowTransport(CProject& project, CAllTracks& tracks, const ProjectWindowServices& services,
                           ITransportWindowPanes& panes);
    ~ProjectWindowTransport() override;
    ProjectWindowTransport(const ProjectWindowTransport&) = delete;
    ProjectWindowTransport& operator=(const ProjectWindowTransport&) = delete;

    // Makes the bar in the window, the indicator in the grid container (over
    // the ruler and the tracks), the caret and the track selection in the
    // track bodies and the timeline selection on the ruler.
    void Create(KYRGuiObject& gridContainer, KYRGuiObject& trackBodies, KYRGuiObject& ruler);
    // The window's layout: the bar docked at its rectangle or floating in its own window.
    void Layout(const pvwin::PaneRects& rects, const pvwin::LayoutState& state);
    void ZoomChanged();
    // The track list changed: the caret keeps its track, the rectangles their rows.
    void TracksChanged();
    // The project's loop and punch ranges into the bar (after a load), and the bar's back.
    void PullRanges();
    void PushRanges();

    // ---- what the ruler and the window's keys ask ----
    bool IsPlaying();
    // Real milliseconds of the main indicator.
    double GetPlayRealTime();
    void PlayFromRuler(double timeAdj, double timeReal);
    void MoveIndicator(double time, bool realTime);
    // The edit caret to a tempo-adjusted time on its track (never snapped).
    void SetCaretTime(double timeAdj);
    // Re-reads the editor's caret (after the keys moved it).
    void SyncCaret();
    // A caret record (notification 1029) from the track area.
    void OnCaretRecord(const transport::CaretRecord& record);
    // The arrangement's time selection (tempo-adjusted), or none.
    void ShowTimeSelection(double startAdj, double endAdj);
    void ClearTimeSelection();

    // ---- parts, for the window and tests ----
    transport::TransportBar* GetBar() const { return m_bar.get(); }
    transport::CMixMasterBar& GetMixMasterBar() { return *m_master; }
    CMainPlaybackIndicator* GetIndicator() const { return m_indicator.get(); }
    CCaret* GetCaret() const { return m_caret.get(); }
    CSelRect* GetTimelineSelection() const { return m_timelineSel.get(); }
    CTrackSelRect* GetTrackSelection() const { return m_trackSel.get(); }
    const TransportPlacement& GetPlacement() const { return m_placement; }

    // ---- transport::ITransportProject ----
    double GetProjectLength() override;
    bool GetTimeSelection(double& startReal, double& endReal) override;
    bool RulerShowsRealTime() override;
    double GetCaretTime() override;
    double GetIndicatorTime() override;
    void SetIndicatorTime(double timeAdj, bool notify) override;
    void ScrollPositionIntoView(double timeAdj, int margin) override;
    void SendProjectMessage(int message, void* data) override;
    CUndoMgr& GetUndoManager() override;
    void SetMasterTrackFader(double volume) override;
    bool LiveClipsActive() override;
    bool AutoRewind() override { return m_autoRewind; }

    // ---- transport::ITransportBarHost ----
    void ReturnToStart() override;
    void GoToEnd() override;
    void HandleCommand(int commandId) override;
    std::string GetCommandName(int commandId) override;
    std::string GetCommandShortcut(int commandId) override;
    void RunMetronomeDialog() override;
    void GetMetronomeSwitches(bool& playback, bool& recording, bool& countIn) override;
    bool MasterEffectsShown() override;
    void ShowMasterEffects(bool shown) override;
    int MasterEffectCount() override;
    void ShowMasterEffectDialogs(bool close) override;
    void ToggleDetailsPanel() override;
    bool CanDragDetailsSplitter() override;
    int BeginDetailsSplitterDrag(POINT windowPoint) override;
    void DragDetailsSplitter(POINT windowPoint) override;
    void EndDetailsSplitterDrag() override;
    void EditTempoMarker(int index) override;
    bool AskMasterVolume(double& volume) override;
    bool RunRecordingTimerDialog(bool on) override;
    bool RecordOptionFlag() override;
    int GetTransportAlignment() override { return m_placement.alignment; }
    void SetTransportAlignment(int alignment) override;
    bool IsBarDocked() override;
    void SetTransportUndocked(bool undocked) override;
    bool SnapOn() override;
    double GetSnapLength(double realTime) override;
    double SnapTime(double realTime) override;
    int GetArrangementWidth() override;
    double GetMsPerPixel() override;
    void PlaceCaret(double timeAdj) override;
    transport::RecordingPreferences GetRecordingPreferences() override;
    WAVEFORMATEX GetRecordingBaseFormat() override;
    void OpenHelpTopic(const char* topic, const char* anchor) override;
    COscilloscope* GetMasterScope() override;

    // ---- transport::IPlayerInfoHost ----
    TempoMap& GetTempoMap() override;
    TempoEnvelope* GetTempoEnvelope() override { return nullptr; }
    std::string FormatPosition(double realTime) override;
    bool IsRecording() override;
    void SetTempoAt(double realTime, double tempo) override;
    void SetTimeSignatureAt(double realTime, int numerator, int denominator) override;
    void SetKeyAt(double realTime, int key) override;
    void SetScaleAt(double realTime, int scale) override;
    void ShowTransportMenu() override;

    // ---- transport::ITransportTimersHost ----
    void Housekeeping() override;
    void ShowError(const char* bodyKey, const char* titleKey) override;

    // ---- transport::IMainIndicatorView ----
    int GetTrackAreaScrollY() override;

    // ---- transport::IPlaybackFollowView ----
    bool FollowsPlayback() override { return m_followPlayback; }
    bool IsMousePressInScrollArea() override;
    int GetScrollPosition() override;
    int GetVisibleWidth() override;
    void ScrollTo(int x) override;

    // ---- transport::ICaretProject ----
    bool HasRuler() override;
    transport::ICaretTracks* GetTracks() override { return this; }
    int GetSnapSetting() override;
    double SnapRealTime(double realTime, int snapSetting) override;
    double GetRealTime(double adjustedTime) override;
    double GetTempoAdjustedTime(double realTime) override;
    bool HasTimeSelection() override;
    void SetSelectionAnchor(double time, int y) override;
    void SetEditPosition(double time) override;
    bool IsLoading() override;

    // ---- transport::ICaretTracks ----
    transport::ICaretTrack* GetTrack(int index) override;
    int FindTrackIndex(int trackId) override;
    int IndexOf(transport::ICaretTrack* track) override;
    int GetTotalHeight() override;

    // Preferences the transport reads (defaults until the program sets them).
    void SetAutoRewind(bool on) { m_autoRewind = on; }
    void SetFollowPlayback(bool on) { m_followPlayback = on; }

private:
    class CaretTrack;
    class Selections;
    class DeviceWatchProgram;
    friend class Selections;
    friend class DeviceWatchProgram;
    CTrack* TrackAt(int index);
    // The caret's track index: the editor's, else the first track (-1 without tracks).
    int CaretTrackIndex();
    void SyncCaretTo(double timeAdj, bool snap);
    // The master output's effects (internal: the chain of its own scope).
    CEffectChain* MasterChain(bool internal);

    CProject& m_project;
    CAllTracks& m_tracks;
    ProjectWindowServices m_services;
    ITransportWindowPanes& m_panes;
    std::unique_ptr<transport::MixerTransportEngine> m_engine;
    std::unique_ptr<transport::MixerIndicatorEngine> m_indicatorEngine;
    std::unique_ptr<transport::CMixMasterBar> m_master;
    // The record button's recording over the window's tracks.
    std::unique_ptr<ProgramRecording> m_recording;
    std::unique_ptr<transport::TransportBar> m_bar;
    std::unique_ptr<CMainPlaybackIndicator> m_indicator;
    std::unique_ptr<CCaret> m_caret;
    std::unique_ptr<CSelRect> m_timelineSel;
    std::unique_ptr<CTrackSelRect> m_trackSel;
    std::unique_ptr<Selections> m_selections;
    std::unique_ptr<DeviceWatchProgram> m_watchProgram;
    std::unique_ptr<transport::MixerDeviceWatchHost> m_watchHost;
    std::vector<std::unique_ptr<CaretTrack>> m_caretTracks;
    TransportPlacement m_placement;
    int m_recordCountInMeasures = 1;
    bool m_autoRewind = false;
    bool m_followPlayback = true;
    bool m_inLayout = false;
    bool m_created = false;
};
