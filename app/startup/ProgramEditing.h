// The editing classes of the project joined to the arrangement window: the
// zoom and scroll, the snap level and time-line mode, the navigation and
// marker commands, the add-track menu, the rubber band and the range
// selection, and live MIDI following the track selection. The window's panes
// make one when they have a project editor; the main window's commands reach
// it through GetProgramEditing.
#pragma once

#include "ArrangementZoom.h"
#include "ProjectWindowInstall.h"
#include "SnapAndTimeMode.h"
#include "TransportNavigation.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAddTrackMenu;
class CProgramVideo;
namespace pvcmd
{
struct CommandStateFacts;
}
class CProjectObserver;
class CArrangementWheel;
class CProgramViewNotices;
struct ProjectObserverHooks;
class GuiButton;
class CAllTracks;
class CProject;
class CRulerMarkers;
class CRulerMarkerWidgets;
class CTimeGrid;
class CUndoMgr;
class IProjectWindowPanes;
class KYRGuiObject;
class ProjectWindowPanes;
class ProjectWindowTransport;
class TempoMap;
class VyoPopupMenu;

// What the editing asks of the arrangement window's panes (scrolls in
// content pixels, times as the panes take them).
class IEditingPanes
{
public:
    virtual ~IEditingPanes() = default;
    virtual int GetHorizontalScroll() const = 0;
    virtual void SetHorizontalScroll(int x) = 0;
    virtual int GetVerticalScroll() const = 0;
    virtual void SetVerticalScroll(int y) = 0;
    virtual void SetContentWidth(int width) = 0;
    virtual void SetArrangementHeight(int height) = 0;
    virtual void RepaintBody() = 0;
    virtual void RefreshArrangement() = 0;
    virtual KYRGuiObject* GetTrackArea() const = 0;
    virtual int FindTrackIndexAtY(int y, bool clamp) = 0;
    virtual CTimeGrid* GetRuler() = 0;
    virtual ProjectWindowTransport* GetTransport() const = 0;
    virtual void SyncMarkers() = 0;
    virtual CRulerMarkerWidgets* GetMarkerWidgets() const = 0;
    virtual int ShowMenu(VyoPopupMenu& menu) = 0;
    virtual void OpenHelpTopic(const std::string& topic) = 0;
    virtual bool RunCommand(int commandId) = 0;
    virtual CUndoMgr& GetUndoManager() = 0;
    virtual bool HasSnapSetting() = 0;
    virtual double SnapTime(double timeMs) = 0;
    // The time selection in real ms; false without one.
    virtual bool GetTimeSelection(double& startReal, double& endReal) = 0;
    // The caret in tempo-adjusted ms; the play position in real ms.
    virtual double GetCaretTime() = 0;
    virtual double GetPlayPosition() = 0;
    virtual void SetPlayPosition(double realTime) = 0;
    virtual void PlayFrom(double timeAdj, double timeReal) = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsRecording() = 0;
    virtual TempoMap& GetTempoMap() = 0;
    // A new marker at a real time (the window's marker dialog).
    virtual void OpenMarkerDialog(double realTime) = 0;
    // A pane by its component name (null when there is none).
    virtual juce::Component* FindPane(const std::string& name) = 0;
};

class CProgramEditing : public IArrangementViewport,
                        public IArrangementTimes,
                        public IProjectMarkers,
                        public INavigationTransport,
                        public ISnapViews
{
public:
    // services.editor must be set; the panes' window outlives this object.
    CProgramEditing(CProject& project, std::unique_ptr<IEditingPanes> panes, CAllTracks& tracks,
                    const ProjectWindowServices& services);
    ~CProgramEditing();
    CProgramEditing(const CProgramEditing&) = delete;
    CProgramEditing& operator=(const CProgramEditing&) = delete;

    CArrangementZoom& Zoom() { return *m_zoom; }
    CSnapAndTimeMode& Snap() { return *m_snap; }
    CTransportNavigator& Navigator() { return *m_navigator; }
    CAddTrackMenu& AddTrackMenu() { return *m_addTrackMenu; }
    CProjectObserver& ViewObserver() { return *m_observer; }
    // The window was laid out again: the header buttons take their places.
    void LayoutChanged() { PlaceHeaderButtons(); }

    // The zoom, snap, time-line, navigation, marker and add-track commands;
    // false for a command of another part (handled stays false then).
    bool RunCommand(int id, bool& handled);
    // The window's initialisation once its panes exist and after every load or
    // new project: the ruler's snap level, the time-line mode, the zoom level
    // the project keeps, the rubber band's views and the marker widgets.
    void ProjectOpened();
    // The window's initialisation, once: the metronome options go to the
    // engine, the toolbar refreshes and the arrangement is laid out.
    void FinishInitialize();
    // The views' notices reach the view observer (tracks, ruler, project).
    CProgramViewNotices& ViewNotices() { return *m_notices; }
    // A drag of the rubber band over the track bodies (phase 1 press, 2 drag,
    // 3 release, 4 cancel; x and y in track-area content pixels).
    bool SelectInRect(int phase, int x, int y, int width, int height, int keyFlags);
    // The track selection changed: the MIDI tracks that hear the live input follow it.
    void SelectionChanged();
    // What the command states read of the arrangement: play and record state,
    // markers, the time line's mode, the master track, the time selection.
    void FillCommandFacts(pvcmd::CommandStateFacts& facts);
    // The add-track menu at the mouse (the header's button) or below the button.
    void ShowAddTrackMenu(bool atMouse);
    // The track a kind of the add and insert commands (14000..14013) makes; -1 for none.
    static int TrackKindOfCommand(int id, bool& insert);

    // ---- IArrangementViewport ----
    int GetHorizontalScroll() const override;
    void SetHorizontalScroll(int x) override;
    int GetVerticalScroll() const override;
    void SetVerticalScroll(int y) override;
    int GetVisibleTimeWidth() const override;
    int GetVisibleTrackHeight() const override;
    void SetHorizontalRange(int width) override;
    void SetTrackAreaHeight(int height) override;
    bool IsWindowEnabled() const override;
    void SetReturnCode(int code) override { m_returnCode = code; }
    void Invalidate() override;
    void LayoutArrangement(int headerWidth) override;
    int ScrollStep(bool vertical) const override { return vertical ? 30 : 10; }
    void ZoomChanged(double msPerPixel) override;
    void RedrawRecordingDisplay() override;
    bool GetMouseContentX(int& x) const override;
    void ApplyHeightPreset(int trackIndex, int command, bool last) override;
    void ResizeTrack(int trackIndex, int height) override;
    bool WheelOverPerformancePanel(int, int, int) override { return false; }
    bool WheelOverMarkerList(int, int, int) override { return false; }
    bool IsPointInTrackArea(int x, int y) const override;
    int TrackIndexAtPoint(int x, int y) const override;
    int ContentYOfPoint(int y) const override;
    bool IsDetailsPanelFocused() const override { return false; }
    void FocusArrangement() override;
    bool AreEffectsShown() const override;
    void StoreEffectsShown(bool shown) override;

    // ---- IArrangementTimes ----
    double GetCaretTime() const override;
    double GetPlayPosition() const override;
    bool IsPlaying() const override;
    bool IsRecording() const override;
    double GetTransportEndTime() const override;
    double GetProjectLength() const override;
    bool GetRegionEnd(double& end) const override;
    bool GetLastTempoEventTime(double& time) const override;
    bool GetCaretTrack(int& index, int& top, int& height) const override;
    void MoveCaretToTrack(int index) override;
    void MoveCaretByTracks(int tracks) override;

    // ---- IProjectMarkers ----
    int GetMarkerCount() const override;
    bool GetMarkerAtIndex(int index, TNavMarker& out) const override;
    int GetMarkerIndexByID(std::int32_t id) const override;
    bool AddMarker(double realTime, std::uint32_t colour) override;
    bool DeleteMarker(int index, bool refresh) override;
    void TakeMarkerSnapshot() override;
    void CommitMarkerSnapshot() override;
    bool SetMarkerKey(int index, int key, bool lastEdit) override;
    double SnapTime(double realTime, int snapLevel) const override;
    std::vector<std::uint32_t> MarkerColours() const override;
    void OpenMarkerDialog(double realTime) override;

    // ---- INavigationTransport ----
    void PlayFrom(double adjustedTime) override;
    void Stop() override;
    void StopTransport() override;
    void PlayFromCursor() override;
    void PressRecord() override;
    void EndRecordingIfActive() override;
    void SetPlayPosition(double realTime) override;
    void SetAutomationOnAllTracks(double realTime) override;
    void LockEngine() override;
    void UnlockEngine() override;

    // ---- ISnapViews ----
    bool IsSoundPageFocused() const override { return false; }
    bool IsPianoRollShown() const override { return false; }
    bool IsScoreEditorShown() const override { return false; }
    bool IsAudioEditorShown() const override { return false; }
    CClip* GetSoundPageClip() const override { return nullptr; }
    bool PianoRollSnapsPerClip() const override { return false; }
    void SetPianoRollSnap(int) override {}
    void SetScoreEditorSnap(int) override {}
    void SetAudioEditorSnap(int) override {}
    void ToggleSoundPageSnap() override {}
    void SetGridSnapLevel(int level) override;
    void SetSnapButtonCaption(const std::string& text) override { m_snapCaption = text; }
    void SetGridMode(int mode) override;
    void RefreshToolbar() override;
    void NotifyTimeLineMode(int mode) override;
    void ShowTransportPosition() override;
    void RefreshDetailsPage(int, bool) override {}
    bool PianoRollHasClip() const override { return false; }
    void SetPianoRollNoteLength(int) override {}
    void RefreshPianoRollToolbar() override {}
    void RefreshScoreToolbar() override {}

    const std::string& GetSnapCaption() const { return m_snapCaption; }
    // The window's ruler, marker widgets and transport (null when it has none).
    CTimeGrid* Ruler() { return m_panes.GetRuler(); }
    CRulerMarkerWidgets* MarkerWidgets() const { return m_panes.GetMarkerWidgets(); }
    ProjectWindowTransport* Transport() const { return m_panes.GetTransport(); }
    int GetReturnCode() const { return m_returnCode; }

private:
    void AddViewNoticeHooks(ProjectObserverHooks& hooks);
    double RealOf(double adjusted) const;
    double AdjustedOf(double real) const;
    bool AddTrackForCommand(int id);
    bool RunEditingCommand(int id, bool& handled);
    // The add-track, master-track and performance-panel buttons above the track headers.
    void MakeHeaderButtons();
    void PlaceHeaderButtons();
    class HeaderButtonRelay;

    CProject& m_project;
    std::unique_ptr<IEditingPanes> m_ownPanes;
    IEditingPanes& m_panes;
    CAllTracks& m_tracks;
    ProjectWindowServices m_services;
    std::unique_ptr<CArrangementZoom> m_zoom;
    std::unique_ptr<CArrangementWheel> m_wheel;
    std::unique_ptr<CSnapAndTimeMode> m_snap;
    std::unique_ptr<CTransportNavigator> m_navigator;
    std::unique_ptr<CAddTrackMenu> m_addTrackMenu;
    std::unique_ptr<CProjectObserver> m_observer;
    std::unique_ptr<CProgramViewNotices> m_notices;
    std::unique_ptr<CProgramVideo> m_video;
    std::unique_ptr<HeaderButtonRelay> m_buttonRelay;
    std::vector<std::unique_ptr<GuiButton>> m_headerButtons;
    std::string m_snapCaption;
    int m_returnCode = 0;
    bool m_syncingZoom = false;
    // The rubber band's pressed and moving corners (content pixels).
    juce::Point<int> m_bandPress;
    juce::Point<int> m_bandCorner;
};

// A marker at a real time carrying the tempo, key and metre of the one before it,
// with undo; colour 0 keeps that marker's colour. False when none could be added.
bool AddPlainRulerMarker(CRulerMarkers& markers, double realTime, std::uint32_t colour);

// The editing of the window's panes (null without an editor or before the panes are made).
CProgramEditing* GetProgramEditing(IProjectWindowPanes& panes);
// The editing over the window's panes.
std::unique_ptr<CProgramEditing> MakeProgramEditing(CProject& project, ProjectWindowPanes& panes, CAllTracks& tracks,
                                                    const ProjectWindowServices& services);
