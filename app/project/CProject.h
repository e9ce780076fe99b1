// The project object, which is also the arrangement window: its zoom, focused
// pane and deferred notifications. The panes of the arrangement (toolbar,
// track headers, ruler, transport bar) are other subsystems' components: the
// program hands the window an IProjectWindowPanes that makes and places them,
// and the window keeps the layout, scrolling, zoom, keys and docking rules.
#pragma once

#include "DeferredEventQueue.h"
#include "ProjectBackups.h"
#include "ProjectContent.h"
#include "ProjectUndo.h"
#include "ProjectWindowLayout.h"
#include "ProjectLifecycleHooks.h"
#include "ProjectDialogs.h"

#include "platform/wintypes.h"

#include "utilities/Observable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

class CProjectFileData;
class CMainGroup;
class CEffectChain;
class CPCMMixer;
class CPCMSound;
class IArchiveWriter;
class IPluginAvailability;
class IProjectTrackFactory;
class IProjectTracks;
class IProjectTrack;
class IControlSurface;
class IControlSurfaces;
class IMidiFileReader;
class IRenderBackend;
class CMediaCollector;
class CMyArrayList;
struct CKeptEffects;

// The preferences the project's operations read (and the render count they keep).
struct ProjectFilePreferences
{
    bool bSaveProjectBackup = true;
    int maxBackupFilesToKeep = 1000;
    bool bAutoSave = false;
    bool bAutoSaveDuringPlayback = false;
    int autoSaveIntervalMinutes = 10;
    // The folder that holds the folders of unsaved projects.
    std::string defaultProjectFolder;
    bool bDeleteUnusedRecordings = true;
    // Render.
    bool bRenderTags = true;
    bool bRenderSelectionIfThereIsOne = false;
    bool bCreateFilesForEachMarker = false;
    bool bUseMarkerTitlesForTrackNames = false;
    bool bPlayRenderedFiles = false;
    int numMixDownsOrBurns = 0;
    // Song information and metronome.
    std::string defaultAuthor, defaultCopyright;
    bool bUseMetronome = false;
    bool bUseRecordingMetronome = false;
    bool bRecordCountIn = false;
    std::string metronomeMeasureSoundFilePath, metronomeBeatSoundFilePath;
    int metronomeVolume = 100;
    bool bAutoDetectTempoInNewSounds = true;
    bool bAutoWarpBeatMatchedSounds = true;
    double previewFaderVolumeVolume = 100.0;
    // The template a new project starts from.
    bool bShowNewProjectDialog = true;
    // Plug-ins are scanned and loaded; off: a load whose plug-ins failed offers to switch it on.
    bool bLoadVST7 = true;
    bool defaultLoadTemplate = false;
    std::string defaultTemplateFilePath;
    // The folders the open and save dialogs start in.
    std::string lastOpenProjectFolder, lastSaveProjectFolder;
};

// The song information of a project (its tags when rendered).
struct ProjectSongInfo
{
    std::string author, album, copyright, title, comments, genre;
    std::int32_t year = 0;
    int genreIndex = 255;
};

// The project's ways to the user and to views of other subsystems (unset: nothing shown).
struct ProjectUserHooks
{
    // A message box by string-table keys; returns the button id (6 Yes).
    std::function<int(const char* bodyKey, const char* titleKey, unsigned flags, const std::string& detail)> ask;
    std::function<void(const std::string& path)> openWithShell;
    std::function<void(const char* image)> setPerformancePanelButtonImage;
    // Whether the panel holds clips and is shown (no panel: no clips, hidden).
    std::function<bool(bool& holdsClips, bool& shown)> performancePanelState;
    std::function<void(const char* image)> setRecordOptionsButtonImage;
    std::function<void(const char* image)> setMetronomeButtonImage;
    // The focus frames of the arrangement (pane 0) and the details panel (pane 1).
    std::function<void(int pane, bool shown)> showFocusFrame;
    // Whether the main or detached details window has the keyboard focus.
    std::function<bool()> programHasFocus;
    std::function<void(int pane)> grabFocus;
    std::function<void()> updateLiveMIDITracks;
};

// What auto-save asks of the engine and the main window.
struct ProjectActivityProbe
{
    std::function<bool()> isRecording;
    std::function<bool()> isPlaying;
    std::function<bool()> hasFileActivity;
};

class CProject : public juce::Component,
                 public juce::FileDragAndDropTarget,
                 public Observable,
                 public IProjectUndoTarget,
                 private juce::AsyncUpdater
{
public:
    CProject();
    ~CProject() override;

    // ---- the arrangement window ----
    // The program's panes; set before Initialize (without them the window stays empty).
    void SetWindowPanes(std::unique_ptr<IProjectWindowPanes> panes);
    IProjectWindowPanes* GetWindowPanes() const { return m_panes.get(); }
    // Builds the panes for the given size; false when that fails.
    bool Initialize(int width, int height);
    bool IsInitialized() const { return m_bInitialized; }
    // The window's size changed: at least 330 x 214. Nothing when unchanged unless forced.
    void Resize(int width, int height, bool force = false, bool keepShare = false);
    // Places every pane for a track-header column width (negative size: the current one).
    void LayoutArrangement(int headerWidth, int width = -1, int height = -1);
    const pvwin::LayoutState& GetLayoutState() const { return m_layout; }
    const pvwin::PaneRects& GetPaneRects() const { return m_rects; }
    void SetPerformancePanelVisible(bool on);
    bool IsPerformancePanelVisible() const { return m_layout.performanceShown; }
    void SetMarkerListVisible(bool on);
    bool IsMarkerListVisible() const { return m_layout.markerShown; }
    void SetInfoPaneWidth(int width);
    int GetVisibleTimeWidth() const { return pvwin::VisibleTimeWidth(m_layout); }
    int GetTrackAreaHeight() const { return pvwin::TrackAreaHeight(getHeight(), m_layout.transport); }
    void SetHorizontalScroll(int x);
    int GetHorizontalScroll() const;
    // The arrangement's width in pixels for the project length (at least 3,200).
    void SetContentWidthForLength(double lengthMs);
    int GetContentWidth() const { return m_nContentWidth; }
    // Docking of the transport bar and the details panel.
    pvwin::TransportPlace GetTransportPlace() const { return m_layout.transport; }
    void SetTransportPlace(pvwin::TransportPlace place);
    std::vector<juce::Rectangle<int>> AddDockRects(const std::string& pane) const;
    // A pane dropped on a dock rectangle.
    void OnPaneDocked(const std::string& pane, juce::Rectangle<int> dropRect);
    void SetDetailsDockHeight(int height) { m_nDetailsDockHeight = height; }
    // The command of a key of the arrangement, by its registered name; false when not handled.
    bool HandleKeyCommand(const std::string& command);
    // The time zooming keeps in place (saved with the project).
    double GetZoomAnchorTime() const { return m_dZoomAnchorTime; }
    void SetZoomAnchorTime(double timeMs) { m_dZoomAnchorTime = std::max(0.0, timeMs); }
    // 0: the stored anchor; other modes anchor at the mouse or the caret.
    void SetZoomAnchorMode(int mode) { m_nZoomAnchorMode = mode; }
    // The follow-playback preferences of the window's timer.
    void SetPlaybackScrolling(bool follow, bool smooth)
    {
        m_bFollowPlayback = follow;
        m_bSmoothScrolling = smooth;
    }
    // The preference that moves the play position with the caret while stopped.
    void SetPlayFollowsCaret(bool on) { m_bPlayFollowsCaret = on; }
    // Auto-scroll while a clip is dragged over the window.
    void SetAutoScroll(bool horizontal, bool vertical)
    {
        m_bAutoScrollX = horizontal;
        m_bAutoScrollY = vertical;
    }
    bool IsDragging() const { return m_bDragging; }
    void SetNoDragOnce() { m_bNoDragOnce = true; }
    // One tick of the window's timer (every 100 ms); now in milliseconds.
    void OnWindowTimer(std::uint32_t now);

    int GetZoomLevel() const { return m_nZoomLevel; }
    // Keeps the anchor time where it stands in the window.
    bool SetZoomLevel(int level);
    int GetFocusedPane() const { return m_nFocusedPane; }
    // 0 arrangement, 1 details panel; grab also moves the keyboard focus.
    void SetFocusedPane(int pane, bool grab = false);
    void RestoreFocus();
    bool IsPaneFocusShown() const { return m_bPaneFocusShown; }
    void SetEditorBusy(bool busy) { m_bEditorBusy = busy; }
    const std::string& GetProjectPath() const { return m_projectPath; }

    // Any thread.
    void QueueDeferredEvent(int kind, void* payload, bool ownsPayload, bool toPerformancePanel);
    // The performance panel's receiver of marked events (none until it exists).
    void SetPerformancePanelReceiver(std::function<void(int, void*)> receiver) { m_panelReceiver = std::move(receiver); }
    // Runs the drain now (the asynchronous update does the same).
    void DeliverDeferredEvents() { handleAsyncUpdate(); }

    void OnShutdown();
    bool IsShuttingDown() const { return m_bShuttingDown; }

    // Settings the project-level undo records restore.
    bool GetTimeMode() const override { return m_bTimeMode; }
    void SetTimeMode(bool timeMode) override { m_bTimeMode = timeMode; }
    int GetAutomationMode() const override { return m_nAutomationMode; }
    void SetAutomationMode(int mode) override { m_nAutomationMode = mode; }
    int GetShownEnvelopeKind() const { return m_nShownEnvelopeKind; }
    void ShowEnvelopeKind(int kind) override;
    bool IsTrackHeaderEffectAreaShown() const { return m_bShowTrackHeaderEffectArea; }
    void ToggleTrackHeaderEffectArea() override;
    int GetVerticalScroll() const { return m_nVerticalScroll; }
    void SetVerticalScroll(int position) override;

    // The clip selection (references are held on the selected clips and the editor clip).
    void DeselectAllClips() override;
    void ClearClipSelection() override;
    void SelectClip(IEditorViewClip* clip) override;
    void SetEditorClip(IEditorViewClip* clip) override;
    void MarkClipSelectionRecorded() override { m_nClipSelectionRecorded = m_nClipSelectionChanges; }
    const std::vector<IEditorViewClip*>& GetSelectedClips() const { return m_selectedClips; }
    IEditorViewClip* GetEditorClip() const { return m_pEditorClip; }
    int GetClipSelectionChanges() const { return m_nClipSelectionChanges; }
    int GetClipSelectionRecorded() const { return m_nClipSelectionRecorded; }
    // Records the clip selection in the current undo set when it changed since the last record.
    void AddClipSelectionUndo(CUndoMgr& manager);

    // ---- the project file ----
    // An empty project that has no file yet (in a new default project folder when one can be made).
    // noTemplate: without the default template (a failed load of it passes true).
    void NewProject(bool noTemplate = false) { NewProject(false, true, noTemplate); }
    // noStartDialog: without the start-project dialog; openDevice: the audio device is opened after.
    void NewProject(bool noStartDialog, bool openDevice, bool noTemplate);
    void SetLifecycleHooks(ProjectLifecycleHooks hooks) { m_lifeHooks = std::move(hooks); }
    // A folder "<DefaultProjectPathName> n" under the default folder (the first n whose
    // folder is missing or empty); true when it was made. setPath also names the project file in it.
    bool CreateDefaultProjectFolder(bool setPath);
    static std::string GetProjectExtension(bool withDot) { return withDot ? ".plv10" : "plv10"; }
    // Reads the file whole; the open project changes only when it was read.
    bool LoadProject(const std::string& path, std::string& error);
    // Writes the project file safely (backup first, as the preferences say).
    // A copy leaves the project's own path, folder and modified state alone.
    bool SaveProject(const std::string& path, std::string& error, bool asCopy = false);
    // The full save: copy media into the target's folder, or pack it into an
    // archive under archiveRoot; moveToOwnFolder gives the project a folder named after it.
    struct SaveOptions
    {
        bool asCopy = false;
        bool copyMedia = false;
        bool copyLibraryMedia = false;
        std::string archiveRoot;
        bool moveToOwnFolder = false;
        IArchiveWriter* archive = nullptr;
    };
    bool SaveProject(const std::string& path, const SaveOptions& options, std::string& error);
    // Called by the writers of clips and samplers while a save collects media:
    // the path to store instead of source; false when the save must stop.
    bool ArchiveFileUsedByProject(const std::string& source, std::string& newPath, std::string* archiveName);
    bool IsCollectingMedia() const { return m_collector != nullptr; }
    bool IsCopyingLibraryMedia() const { return m_bCopyLibraryMedia; }
    // Moves (or copies) the media of the old project folder to newFolder and points its users there.
    void ChangePathsForFilesUsedByProject(const std::string& oldFolder, const std::string& newFolder, int kind);
    // Recordings made since the last save.
    void AddNewRecordingFile(const std::string& path) { m_newRecordingFiles.push_back(path); }
    const std::vector<std::string>& GetNewRecordingFiles() const { return m_newRecordingFiles; }
    void ForgetUsedRecordingFiles();
    void DeleteUnusedRecordings();
    bool NeedsSaveAs() const { return m_bNeedsSaveAs; }
    // The project stays open untitled (a recovered project): saving asks for a name.
    void ForgetProjectPath()
    {
        m_projectPath.clear();
        m_bNeedsSaveAs = true;
    }
    const std::string& GetProjectFolder() const { return m_projectFolder; }
    CProjectFileData& Document() { return *m_document; }
    CMainGroup& MainGroup() { return *m_mainGroup; }
    void SetTrackFactory(IProjectTrackFactory* factory) { m_trackFactory = factory; }
    // The tracks, clips, markers and transport (none until their subsystems set it).
    void SetContent(IProjectContent* content) { m_content = content; }
    int NumTracksOfKind(int kind) const { return m_content != nullptr ? m_content->NumTracksOfKind(kind) : 0; }
    bool UsesLibraryMedia() const { return m_content != nullptr && m_content->UsesLibraryMedia(); }
    std::vector<std::string> MarkerNames() const
    {
        return m_content != nullptr ? m_content->MarkerNames() : std::vector<std::string>();
    }
    bool IsRecording() const { return m_content != nullptr && m_content->IsRecording(); }
    void EndRecordingIfActive()
    {
        if (m_content != nullptr)
            m_content->EndRecordingIfActive();
    }
    // False with an error when no MIDI writer is set.
    bool SaveMIDIFile(const std::string& path, std::string& error);
    const std::vector<std::string>& GetLastLoadErrors() const { return m_lastLoadErrors; }

    ProjectFilePreferences& FilePreferences() { return m_filePrefs; }
    void SetUserHooks(ProjectUserHooks hooks) { m_hooks = std::move(hooks); }
    void SetTracks(IProjectTracks* tracks) { m_tracks = tracks; }
    void SetControlSurfaces(IControlSurfaces* surfaces) { m_surfaces = surfaces; }
    void SetMixer(CPCMMixer* mixer) { m_mixer = mixer; }
    void SetMidiFileReader(IMidiFileReader* reader) { m_midiReader = reader; }
    // Whether LoadProject reads path as a Standard MIDI File: a "mid"/"midi" name,
    // or a file that is no project form but begins like one.
    static bool IsMIDIFileToImport(const std::string& path);

    // ---- rendering ----
    void SetRenderBackend(IRenderBackend* backend) { m_renderBackend = backend; }
    // Mixes the project down to path (quiet: for the video export, one file, no questions).
    // A cancelled render returns true and leaves IsRenderCancelled set and no file.
    bool RenderProject(const std::string& path, bool quiet);
    bool IsRenderCancelled() const { return m_bRenderCancelled; }
    // The render's status line comes from this callback while it is set (the video export).
    void SetRenderStatusCallback(std::function<std::string()> text) { m_renderStatusText = std::move(text); }

    // ---- the master effect chain ----
    // The engine's master chain that the file's master chain is read into and written from.
    void SetMasterEffectChain(CEffectChain* chain) { m_masterChain = chain; }
    // The master track's automation lanes (the envelopes of the master effects).
    void SetMasterAutomation(CMyArrayList* lanes) { m_masterAutomation = lanes; }
    void SetPluginAvailability(IPluginAvailability* plugins) { m_plugins = plugins; }
    // Plug-in loads are recorded for crash diagnosis while a project loads.
    void SetRecordPluginLoads(bool on) { m_bRecordPluginLoads = on; }

    // ---- settings and song information ----
    const ProjectSongInfo& SongInfo() const { return m_songInfo; }
    ProjectSongInfo& SongInfo() { return m_songInfo; }
    void ResetProjectInfo();
    // Stores the text and the index of the genre it names (255 for none).
    void SetGenre(const std::string& text);
    bool GetDetectTempo() const { return m_bDetectTempo; }
    bool GetAutoWarp() const { return m_bAutoWarp; }
    void SetDetectTempo(bool on);
    void SetAutoWarp(bool on);
    void SetUseMetronome(bool playback, bool recording, bool markDirty, bool reloadClicks);
    void SetCountInMetronome();
    bool GetUseMetronome() const { return m_bUseMetronome; }
    bool GetUseRecordingMetronome() const { return m_bUseMetronomeRecording; }
    CPCMSound* GetMeasureClick() const { return m_pMeasureClick; }
    CPCMSound* GetBeatClick() const { return m_pBeatClick; }
    void MIDIPanicReset();
    int GetNumTracks() const;

    // ---- housekeeping ----
    void RefreshTrackHeaders();
    void RefreshControlSurfaceBanks();
    // The generic MIDI-learn surface (kind 1), made and registered when missing; null without surfaces.
    IControlSurface* GetMIDILearnSurface();
    // The program's makers of the project's dialogs (unset: no dialog).
    void SetDialogMakers(ProjectDialogMakers makers) { m_dialogMakers = std::move(makers); }
    // The generic surface's dialog and the update installer, made on first use and kept; null without a maker.
    IProjectDialog* GetMIDIControlSurfaceDialog();
    IProjectDialog* GetInstallDialog();
    // New and loaded projects hide the surface's dialog.
    void HideMIDIControlSurfaceDialog();
    void UpdatePerformancePanelButton();
    // 0 overwrite, 1 touch; recorded in undo when given. An equal mode records nothing.
    void SetAutomationMode(int mode, CUndoMgr* undo);
    bool HasMarkedAudioClip() const;
    const std::string& GetProjectNotes() const;
    void SetProjectNotes(const std::string& text);
    bool GetRecordAll() const { return m_bRecordAll; }
    void SetRecordAll(bool on);
    void ResetTrackStrip(IProjectTrack* track);
    void UpdateAllTrackColors();
    void SetActivityProbe(ProjectActivityProbe probe) { m_activity = std::move(probe); }

    bool IsModified() const { return m_bModified; }
    // The undo manager's dirty-state callback lands here.
    void SetModified(bool modified);

    // Backups, revert and auto-save.
    std::vector<std::string> GetBackupFiles() const;
    bool UpdateBackupAvailable();
    bool IsBackupAvailableFlag() const { return m_bBackupAvailable; }
    bool RevertToBackup(const std::string& backupPath, std::string& error);
    bool RescheduleAutoSave();
    bool IsAutoSaveTimerRunning() const;
    int GetAutoSaveTimerInterval() const;
    // The timer's callback (public for tests that do not wait for minutes).
    void OnAutoSaveTimer();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    // Every drag is accepted; the project's drop handling decides what it takes.
    bool isInterestedInFileDrag(const juce::StringArray&) override { return true; }
    void filesDropped(const juce::StringArray& files, int x, int y) override;

private:
    class CAutoSaveTimer;
    class CWindowTimer;
    // The anchor time of a window point in the track area (snapped), or false.
    bool AnchorTimeAt(juce::Point<int> point, int heightTestY, double& time);
    bool MoveCaretBy(double deltaMs, bool snap);
    void SyncHeaderWidth();

    std::unique_ptr<IProjectWindowPanes> m_panes;
    pvwin::LayoutState m_layout;
    pvwin::PaneRects m_rects;
    int m_nContentWidth = pvwin::kMinContentWidth;
    bool m_bDragging = false;
    bool m_bNoDragOnce = false;
    bool m_bClickInGrid = false;
    bool m_bAutoScrollX = false;
    bool m_bAutoScrollY = false;
    bool m_bFollowPlayback = true;
    bool m_bSmoothScrolling = false;
    bool m_bPlayFollowsCaret = false;
    juce::Point<int> m_ptMouse, m_ptMouseDown;
    std::uint32_t m_dwEdgeTick = 0;
    double m_dZoomAnchorTime = 0.0;
    int m_nZoomAnchorMode = 0;
    int m_nDetailsDockHeight = 0;
    void handleAsyncUpdate() override;
    // A recording folder that does not exist becomes the project file's folder.
    void CheckRecordingFolder();

    bool m_bInitialized = false;
    bool m_bShuttingDown = false;
    bool m_bTimeMode = false;
    int m_nAutomationMode = 0;
    int m_nShownEnvelopeKind = 0;
    bool m_bShowTrackHeaderEffectArea = true;
    int m_nVerticalScroll = 0;
    std::vector<IEditorViewClip*> m_selectedClips;
    IEditorViewClip* m_pEditorClip = nullptr;
    int m_nClipSelectionChanges = 0;
    int m_nClipSelectionRecorded = 0;
    int m_nZoomLevel = 10;
    int m_nFocusedPane = 0;
    std::string m_projectPath;
    CDeferredEventQueue m_deferredQueue;
    std::function<void(int, void*)> m_panelReceiver;

    std::unique_ptr<CProjectFileData> m_document;
    std::unique_ptr<CMainGroup> m_mainGroup;
    IProjectTrackFactory* m_trackFactory = nullptr;
    IProjectContent* m_content = nullptr;
    std::string m_projectFolder;
    std::vector<std::string> m_lastLoadErrors;
    bool m_bNeedsSaveAs = true;
    bool m_bModified = false;
    bool m_bBackupAvailable = false;
    bool m_bReverted = false;
    ProjectFilePreferences m_filePrefs;
    ProjectActivityProbe m_activity;
    CAutoSaveSchedule m_autoSave;
    std::unique_ptr<CAutoSaveTimer> m_autoSaveTimer;

    void ReleaseClicks();
    // Deletes the new recordings nothing uses (the folder is left alone).
    void DeleteUnusedRecordingFiles();
    bool ApplyMasterChainFromFile();
    bool StoreMasterChainInFile(std::string& error);

    ProjectUserHooks m_hooks;
    ProjectLifecycleHooks m_lifeHooks;
    bool LoadTemplateShowingDialogNextTime(const std::string& path, std::string& error);
    void ShowLoadErrorLog(int pluginsMissing);
    IProjectTracks* m_tracks = nullptr;
    IControlSurfaces* m_surfaces = nullptr;
    ProjectDialogMakers m_dialogMakers;
    std::unique_ptr<IProjectDialog> m_controlSurfaceDialog;
    std::unique_ptr<IProjectDialog> m_installDialog;
    IMidiFileReader* m_midiReader = nullptr;
    bool LoadMIDIProject(const std::string& path, std::string& error);
    CPCMMixer* m_mixer = nullptr;
    IRenderBackend* m_renderBackend = nullptr;
    bool m_bRenderCancelled = false;
    std::function<std::string()> m_renderStatusText;
    CEffectChain* m_masterChain = nullptr;
    IPluginAvailability* m_plugins = nullptr;
    bool m_bRecordPluginLoads = true;
    // The master chain's effects whose plug-in is missing here, kept for the next save.
    std::unique_ptr<CKeptEffects> m_masterKept;
    CMyArrayList* m_masterAutomation = nullptr;
    ProjectSongInfo m_songInfo;
    bool m_bDetectTempo = true;
    bool m_bAutoWarp = true;
    bool m_bUseMetronome = false;
    bool m_bUseMetronomeRecording = false;
    CPCMSound* m_pMeasureClick = nullptr;
    CPCMSound* m_pBeatClick = nullptr;
    bool m_bRecordAll = false;
    bool m_bPaneFocusShown = false;
    bool m_bEditorBusy = false;
    // The save job.
    std::unique_ptr<CMediaCollector> m_collector;
    bool m_bCopyLibraryMedia = false;
    std::vector<std::string> m_newRecordingFiles;
    std::unique_ptr<CWindowTimer> m_windowTimer;
};

// The program's project (null before start-up builds it).
extern CProject* g_pProject;
