// The project object, which is also the arrangement window: its zoom, focused
// pane and deferred notifications. The panes of the arrangement (toolbar,
// track headers, ruler, transport bar) are other subsystems' components and
// are added to it as they are built.
#pragma once

#include "DeferredEventQueue.h"
#include "ProjectBackups.h"
#include "ProjectContent.h"
#include "ProjectUndo.h"

#include "platform/wintypes.h"

#include "utilities/Observable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

class CProjectFileData;
class CMainGroup;
class IProjectTrackFactory;

// The preferences the file operations read.
struct ProjectFilePreferences
{
    bool bSaveProjectBackup = true;
    int maxBackupFilesToKeep = 1000;
    bool bAutoSave = false;
    bool bAutoSaveDuringPlayback = false;
    int autoSaveIntervalMinutes = 10;
    // The folder that holds the folders of unsaved projects.
    std::string defaultProjectFolder;
};

// What auto-save asks of the engine and the main window.
struct ProjectActivityProbe
{
    std::function<bool()> isRecording;
    std::function<bool()> isPlaying;
    std::function<bool()> hasFileActivity;
};

class CProject : public juce::Component, public Observable, public IProjectUndoTarget, private juce::AsyncUpdater
{
public:
    CProject();
    ~CProject() override;

    // Builds the panes for the given size; false when that fails.
    bool Initialize(int width, int height);
    bool IsInitialized() const { return m_bInitialized; }
    // The window's size changed: at least 330 x 214.
    void Resize(int width, int height);

    int GetZoomLevel() const { return m_nZoomLevel; }
    bool SetZoomLevel(int level);
    int GetFocusedPane() const { return m_nFocusedPane; }
    void SetFocusedPane(int pane) { m_nFocusedPane = pane; }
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
    // An empty project that has no file yet.
    void NewProject();
    // Reads the file whole; the open project changes only when it was read.
    bool LoadProject(const std::string& path, std::string& error);
    // Writes the project file safely (backup first, as the preferences say).
    // A copy leaves the project's own path, folder and modified state alone.
    bool SaveProject(const std::string& path, std::string& error, bool asCopy = false);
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

private:
    class CAutoSaveTimer;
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
};

// The program's project (null before start-up builds it).
extern CProject* g_pProject;
