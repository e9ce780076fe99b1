// The arrangement window's panes on the real components: the toolbar strip,
// the top container, the header column panels with the track headers, the
// time-grid panel with the scrolling ruler and track bodies, the scroll bars,
// the performance panel's holder and the marker pane. The same object is the
// host the track list, the ruler, the body container, the ruler's markers and
// the track views ask of the project window, answering over CProject, the
// track list, the project editor, the engine's tempo map and the undo manager.
#pragma once

#include "ProjectWindowInstall.h"
#include "ProjectWindowLayout.h"
#include "ProjectWindowTransport.h"

#include "ArrangementBody.h"
#include "RulerMarkerWidget.h"
#include "TimeRuler.h"
#include "TrackListHost.h"
#include "TrackViewServices.h"

#include "editorcontrols/CInfoPanel.h"
#include "utilities/Observer.h"

#include <memory>
#include <string>
#include <vector>

class CAllTracks;
class CPCMMixer;
class CProject;
class CProjectEditor;
class CRulerMarkers;
class CUndoMgr;
class GuiScrollbar;
class GuiTexturePanel;
class LovelyPanel;
class TrackHeaderHeader;
class CTrackHeaderHeader;
class TempoMap;
class CProgramEditing;

// The top container: a left press on its empty area clears the selection.
class TopContainer : public KYRGuiObject
{
public:
    explicit TopContainer(IProjectWindowPanes& panes);
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;

private:
    IProjectWindowPanes& m_panes;
};

class ProjectWindowPanes : public IProjectWindowPanes,
                           public ITimeRulerHost,
                           public IArrangementBodyHost,
                           public ITrackListHost,
                           public ITrackViewHost,
                           public IInfoPanelHost,
                           public ITransportWindowPanes,
                           public Observer,
                           private juce::ChangeListener
{
public:
    static constexpr int kVerticalBarMessage = 7101;
    static constexpr int kHorizontalBarMessage = 7102;
    static constexpr int kScrollBarSize = 14;
    // The project's notice after its document changed (a load, a new project).
    static constexpr int kProjectDocumentNotice = 1218;

    ProjectWindowPanes(CProject& project, CAllTracks& tracks, const ProjectWindowServices& services);
    ~ProjectWindowPanes() override;

    // ---- IProjectWindowPanes ----
    bool CreatePanes(int width, int height) override;
    void ApplyLayout(const pvwin::PaneRects& rects, const pvwin::LayoutState& state) override;
    int GetHeaderColumnWidth() override;
    int GetContentHeight() override;
    int GetHorizontalScroll() override;
    void SetHorizontalScroll(int x) override;
    int GetVerticalScroll() override;
    void SetVerticalScroll(int y) override;
    void SetContentWidth(int width) override;
    void ZoomChanged() override;
    double SnapTime(double timeMs) override;
    double GetSnapLength() override;
    bool HasSnapSetting() override;
    void SuspendSnapForModifiers(int modifiers) override;
    double GetCaretTime() override;
    bool IsPlaying() override;
    double GetPlayPosition() override;
    void SetPlayPosition(double timeMs) override;
    bool HasSelectedClips() override;
    bool IsClipDragInProgress() override;
    bool MoveCaret(double deltaMs, int laneDelta) override;
    bool MoveSelectedClips(double deltaMs, int laneDelta, bool snap) override;
    bool ResizeSelectedClips(double deltaMs) override;
    bool SelectNextClip(int direction) override;
    bool ToggleEditorClipPlay() override;
    bool DeleteSelection() override;
    bool ReturnToStart() override;
    bool GoToEnd() override;
    void DeselectAll() override;
    void DropFiles(const std::vector<std::string>& files, juce::Point<int> screen) override;
    juce::Component* FindPane(const std::string& name) override;

    // ---- ITimeRulerHost ----
    TempoMap& GetTempoMap() override;
    double GetMsPerPixel() override;
    void GetVisiblePixels(int& left, int& right) override;
    bool HasMarkers() override;
    int GetTrackCount() override;
    bool IsRecording() override;
    void PlayFrom(double timeAdj, double timeReal) override;
    void MoveIndicator(double time, bool realTime) override;
    void SetAutomationAt(double timeAdj) override;
    bool ClicksMoveCaret() override { return m_clicksMoveCaret; }
    void SetCaretTime(double time) override;
    bool TemporarySnapDisabled() override { return false; }
    void ShowSnapName(const std::string& name) override { m_snapName = name; }
    void ShowSelectionOverlay(juce::Rectangle<int> area) override;
    bool UpdateRubberBand(juce::Rectangle<int> area, int mode) override;
    void ConfirmSelectionOverlay() override {}
    bool GetTimeSelection(double& startReal, double& endReal) override;
    void SetSelectionOverlay(double startAdj, double endAdj, int height) override;
    void ClearSelectionRect() override;
    void PassToSelectionOverlay(void*) override {}
    void OpenMarkerDialog(int eventId, double realTime) override;
    void ShowTimelineMenu(double timeAdj) override;
    void RepaintBody() override;
    void LayoutMarkers() override;
    CUndoMgr& GetUndoManager() override;

    // ---- IArrangementBodyHost ----
    CAllTracks* GetTrackList() override { return &m_tracks; }
    CTimeGrid* GetRuler() override { return m_ruler.get(); }
    int FindTrackIndexAtY(int y, bool clamp) override;
    int GetTrackBodyTop(int index) override;
    int GetTrackAreaScrollX() override { return GetHorizontalScroll(); }
    void ShowAddTrackMenu() override;
    void SelectTrack(int index) override;

    // ---- ITrackListHost ----
    void DeleteTrack(int index) override;
    void ScrollTrackIntoView(int index) override;
    void UpdateLiveMIDITracks() override;
    void UpdateProjectLength() override;
    void UpdateSelectionOverlays(bool relayout) override;
    void RebuildPerformancePanel() override {}
    void ShowPerformanceColumns(CTrack*, bool) override {}
    void HideTakeLaneColumns(CTrack*) override {}
    void RefreshControlSurfaceTracks() override {}
    bool IsSelectionRectShown() const override { return m_selectionShown; }
    void LayoutArrangement(int headerWidth) override;
    void SetArrangementHeight(int height) override;
    void RefreshArrangement() override;
    bool HasMasterTrack() const override;
    void SetShowMasterButtonSkin(const char*) override {}
    void ForgetTrackSelection(CTrack* track) override;
    void DeselectClips(int index) override;
    void RefindCaretTrack() override;
    void ClearSelectionsAfterFold() override;
    bool IsClipDragMarked() const override;
    void RefreshMixerStrip(CTrack*) override {}

    // ---- ITrackViewHost ----
    int GetHorizontalScroll() const override;
    int GetHeaderColumnScroll() const override { return m_scrollY; }
    void DrawGrid(juce::Graphics& g, const juce::Rectangle<int>& area) override;
    void ClearExtraSnapPoint() override;
    bool SelectInRect(int phase, int x, int y, int width, int height, int keyFlags, bool firstUpdate) override;
    bool HasSelectedClipsOrRange() const override;
    bool IsDetailsPageShown(int) const override { return false; }
    void ShowDetailsPage(int) override {}
    void FocusMainWindow() override;
    bool IsWideHeader() const override;
    void RedrawCaret() override { RepaintBody(); }
    void OnTrackDrag(CTrack& track, int phase, int dx, int dy) override;
    void NotifyPerformancePanel(int) override {}
    int ShowMenu(VyoPopupMenu& menu) override;
    std::int64_t RunDropdown(CVyoCustomDropdown& dropdown) override;
    bool HandleCommand(int commandID, CTrack* originator) override;
    void OpenHelpTopic(const std::string& topic, const std::string& anchor) override;
    void SetMenuTarget(std::int32_t trackID, int lane) override;
    bool IsPerformancePanelFocused() const override { return false; }
    int GetSelectedTrackCount() const override;
    void ShowTrackAutomation(bool show) override;
    void DeleteSelectedTracks() override;
    bool IsMasterTrackShown() const override;
    void ShowMasterTrack(bool show) override;
    void InsertTrack(int kind, int position) override;
    void InsertVocoderTrack(int) override {}
    void GroupSelectedTracks() override {}
    void SetSelectedTracksVolume(double volume) override;
    void SetSelectedTracksPan(double pan) override;
    void SetSelectedTracksHeight(int presetCommand) override;
    void SetSelectedTracksColour(int paletteIndex) override;
    void SetSelectedTracksMonitor(bool) override {}
    void RenameSelectedTracks(const std::string& name) override;
    void BounceSelectedTrack() override {}
    void DuplicateSelectedTrack() override;
    void FreezeOrThawSelectedTrack() override;
    bool AskExactValue(bool, double&) override { return false; }
    void ChooseTrackImage(CTrack&) override {}
    void RefreshDetailsPages() override {}
    void ScheduleRefresh() override { RefreshArrangement(); }
    void ToggleEffectsOnHeaders() override;
    bool HasEditableSelection() const override;
    bool CanPaste() const override;
    void EditSelection(int commandID) override;
    bool CanUndo(bool redo) const override;
    void UndoOrRedo(bool redo) override;
    std::int32_t GetMenuTargetTrack() const { return m_menuTrack; }

    // ---- ITransportWindowPanes (the rest above) ----
    bool RunCommand(int commandId) override;
    // The transport bar, indicator, caret and selections (null without an engine).
    ProjectWindowTransport* GetTransport() const { return m_transport.get(); }
    // The preference that a click on the ruler also moves the edit caret (on by default).
    void SetRulerClicksMoveCaret(bool on) { m_clicksMoveCaret = on; }

    // The area over the tracks that holds the markers' lines.
    KYRGuiObject* GetTrackArea() const { return m_trackArea.get(); }

    // ---- IInfoPanelHost ----
    KYRGuiObject* CreateMarkerList(int width, int height) override;
    void SetMarkerListVisible(bool visible) override;
    void AddMarker() override;
    bool IsMarkerAtPlaybackPosition() override;

    // Observer: the scroll bars.
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // The marker widgets follow the markers (after a load or an edit).
    void SyncMarkers();
    CRulerMarkerWidgets* GetMarkerWidgets() const { return m_markerWidgets.get(); }
    GuiScrollbar* GetVerticalBar() const { return m_verticalBar.get(); }
    GuiScrollbar* GetHorizontalBar() const { return m_horizontalBar.get(); }
    // The editing classes over this window (null without an editor).
    CProgramEditing* GetEditing() const { return m_editing.get(); }

private:
    class MarkerHost;
    // The rubber band through the editor; the range it leaves is the time selection.
    bool BandSelect(int phase, int x, int y, int width, int height, int keyFlags);
    void MakeMarkerWidgets();
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void PlaceVerticalBar();
    void ScrollTracksTo(int y);
    int VisibleTrackHeight() const;

    CProject& m_project;
    CAllTracks& m_tracks;
    ProjectWindowServices m_services;
    std::unique_ptr<TempoMap> m_ownTempo;
    pvwin::PaneRects m_rects;
    pvwin::LayoutState m_state;
    int m_contentWidth = pvwin::kMinContentWidth;
    int m_scrollY = 0;
    // The play position the ruler set (real ms) while no transport bar drives it.
    double m_playPosition = 0.0;
    bool m_clicksMoveCaret = true;
    bool m_selectionShown = false;
    double m_selStart = 0.0, m_selEnd = 0.0;
    std::string m_snapName;
    bool m_created = false;
    std::int32_t m_menuTrack = -1;
    int m_menuLane = -1;

    std::unique_ptr<GuiTexturePanel> m_toolbar;
    std::unique_ptr<TopContainer> m_topContainer;
    std::unique_ptr<LovelyPanel> m_headerHeaderPanel;
    std::unique_ptr<CTrackHeaderHeader> m_trackHeaderHeader;
    std::unique_ptr<LovelyPanel> m_trackHeadersPanel;
    std::unique_ptr<TrackHeaderHeader> m_trackHeaders;
    std::unique_ptr<CAllTrackBodyContainer> m_trackBodies;
    std::unique_ptr<TimeGridHorizontalLovelyPanel> m_timeGridPanel;
    std::unique_ptr<CGridBodyHorizontalContainer> m_gridContainer;
    std::unique_ptr<CTimeGrid> m_ruler;
    std::unique_ptr<KYRGuiObject> m_trackArea;
    std::unique_ptr<LovelyPanel> m_performancePanelPanel;
    std::unique_ptr<LovelyPanel> m_infoPanePanel;
    std::unique_ptr<CInfoPanel> m_infoPanel;
    std::unique_ptr<GuiScrollbar> m_verticalBar;
    std::unique_ptr<GuiScrollbar> m_horizontalBar;
    std::unique_ptr<MarkerHost> m_markerHost;
    std::unique_ptr<CRulerMarkerWidgets> m_markerWidgets;
    std::unique_ptr<ProjectWindowTransport> m_transport;
    std::unique_ptr<CProgramEditing> m_editing;
};
