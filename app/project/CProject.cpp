#include "CProject.h"

#include "CMainGroup.h"
#include "CommandLineSwitches.h"
#include "ProjectFile.h"
#include "ProjectFileIO.h"
#include "ProjectLayout.h"
#include "ProjectEffectChain.h"
#include "ProjectMedia.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CEffectChain.h"
#include "utilities/CUndoMgr.h"
#include "utilities/Observer.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "utilities/LanguageStrings.h"

CProject* g_pProject = nullptr;

// Timer 555 of the window: auto-scroll while dragging, following playback.
class CProject::CWindowTimer : public juce::Timer
{
public:
    explicit CWindowTimer(CProject& project) : m_project(project) {}
    void timerCallback() override { m_project.OnWindowTimer(juce::Time::getMillisecondCounter()); }

private:
    CProject& m_project;
};

class CProject::CAutoSaveTimer : public juce::Timer
{
public:
    explicit CAutoSaveTimer(CProject& project) : m_project(project) {}
    void timerCallback() override { m_project.OnAutoSaveTimer(); }

private:
    CProject& m_project;
};

namespace
{
bool PathExists(const std::string& path)
{
    struct stat st = {};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}
} // namespace

CProject::CProject()
    : m_deferredQueue([this] { triggerAsyncUpdate(); }), m_document(std::make_unique<CProjectFileData>()),
      m_mainGroup(std::make_unique<CMainGroup>()), m_autoSaveTimer(std::make_unique<CAutoSaveTimer>(*this)),
      m_windowTimer(std::make_unique<CWindowTimer>(*this))
{
    setName("proj");
    ApplyProgramCommandLineOnce();
    setWantsKeyboardFocus(true);
    SetProjectUndoTarget(this);
}

CProject::~CProject()
{
    ClearClipSelection();
    SetEditorClip(nullptr);
    SetProjectUndoTarget(nullptr);
    ReleaseClicks();
    m_autoSaveTimer->stopTimer();
    m_windowTimer->stopTimer();
    cancelPendingUpdate();
    // The panes go before the window's own members.
    m_panes.reset();
}

void CProject::NewProject(bool noStartDialog, bool openDevice, bool noTemplate)
{
    Log("CProject::NewProject() - Enter");
    HideMIDIControlSurfaceDialog();
    // The recordings the old project did not keep go with it.
    DeleteUnusedRecordings();
    m_document = std::make_unique<CProjectFileData>();
    m_projectPath.clear();
    m_projectFolder = m_filePrefs.defaultProjectFolder;
    m_bNeedsSaveAs = true;
    if (m_masterChain != nullptr)
        m_masterChain->RemoveAllEffects(true, true);
    if (m_masterKept)
        m_masterKept->records.clear();
    ResetProjectInfo();
    m_bTimeMode = false;
    m_nShownEnvelopeKind = 0;
    // The unsaved project's own folder (its recordings go there).
    m_projectFolder = m_filePrefs.defaultProjectFolder;
    CreateDefaultProjectFolder(true);
    m_bReverted = false;
    m_mainGroup->SetMinimumLength(0.0);
    m_mainGroup->InvalidateLengthCache();
    SetModified(false);
    UpdateBackupAvailable();
    const bool autoInstalling =
        m_lifeHooks.isAutoInstalling ? m_lifeHooks.isAutoInstalling() : ProgramCommandLineModes().autoInstall;
    if (!noStartDialog && m_filePrefs.bShowNewProjectDialog && m_lifeHooks.makeDialog && !autoInstalling)
    {
        Log("CStartProjectDialog::Show() - showing dialog");
        std::unique_ptr<IStartProjectDialog> dialog = m_lifeHooks.makeDialog();
        if (dialog)
        {
            const bool ended = dialog->Go();
            const std::string chosen = dialog->GetChosenFile();
            const bool wantsNew = dialog->WantsNewProject();
            dialog.reset();
            if (ended && !chosen.empty() && m_lifeHooks.openFile)
                m_lifeHooks.openFile(chosen);
            // Dismissed: the default new project follows; otherwise the dialog's choice stands.
            if (!wantsNew)
            {
                Log("CProject::NewProject() - Exit");
                return;
            }
        }
    }
    if (!noTemplate && m_filePrefs.defaultLoadTemplate)
    {
        const std::string path = m_filePrefs.defaultTemplateFilePath;
        std::string error;
        if (!PathExists(path))
        {
            if (m_hooks.ask)
                m_hooks.ask("Template_FileNotFound_Body", "Template_Invalid_Title", 48, FileNameOfPath(path));
        }
        else if (!LoadTemplateShowingDialogNextTime(path, error))
        {
            LogFmtA("CProject::NewProject() - the default template %s did not load: %s", path.c_str(), error.c_str());
            // A template that does not load is not tried again.
            m_filePrefs.defaultLoadTemplate = false;
            if (m_hooks.ask)
                m_hooks.ask("Template_CouldNotLoad_Body", "Template_Invalid_Title", 48, FileNameOfPath(path));
        }
    }
    if (openDevice && m_lifeHooks.openDevices && !m_lifeHooks.openDevices() && m_hooks.ask)
        m_hooks.ask("Err_NoOpenPlaybackDevice", "Err_NoOpenPlaybackDeviceTitle", 16, {});
    Log("CProject::NewProject() - Exit");
}

void CProject::ShowLoadErrorLog(int pluginsMissing)
{
    if (m_lastLoadErrors.empty() || !m_lifeHooks.showErrorLog)
        return;
    if (!m_filePrefs.bLoadVST7 && pluginsMissing > 0)
    {
        // The plug-ins may only be missing because scanning is off: offer to switch it on.
        if (m_lifeHooks.showErrorLog("ErrorLog_ProjectLoad_Title", "ErrorLog_ProjectLoad_BodyScan", m_lastLoadErrors,
                                     "ErrorLog_ProjectLoad_EnableScanning"))
            m_filePrefs.bLoadVST7 = true;
        return;
    }
    m_lifeHooks.showErrorLog("ErrorLog_ProjectLoad_Title", "ErrorLog_ProjectLoad_Body", m_lastLoadErrors, nullptr);
}

bool CProject::LoadTemplateShowingDialogNextTime(const std::string& path, std::string& error)
{
    // Should the template bring the program down, the next start offers the dialog instead of trying it again.
    const bool shown = m_filePrefs.bShowNewProjectDialog;
    m_filePrefs.bShowNewProjectDialog = true;
    if (m_lifeHooks.writePreferences)
        m_lifeHooks.writePreferences();
    const bool loaded = LoadProject(path, error);
    m_filePrefs.bShowNewProjectDialog = shown;
    if (m_lifeHooks.writePreferences)
        m_lifeHooks.writePreferences();
    return loaded;
}

namespace
{
// Counts the effects and instruments a load could not make (1122, 1123).
class MissingPluginCounter : public Observer
{
public:
    int missing = 0;
    void Notify(int message, void*, Observable*) override
    {
        if (message == kNotifyEffectMissing || message == kNotifyInstrumentMissing)
            ++missing;
    }
    void NotificationsWanted(Observable* from) override
    {
        from->RegisterObservations(this, kNotifyEffectMissing, kNotifyInstrumentMissing, -1);
    }
};
} // namespace

bool CProject::LoadProject(const std::string& path, std::string& error)
{
    if (IsMIDIFileToImport(path))
        return LoadMIDIProject(path, error);
    auto loaded = std::make_unique<CProjectFileData>();
    MissingPluginCounter plugins;
    AddObserver(&plugins);
    if (!LoadProjectFile(path, m_trackFactory, *loaded, error))
    {
        RemoveObserver(&plugins);
        return false;
    }
    m_document = std::move(loaded);
    HideMIDIControlSurfaceDialog();
    ApplyMasterChainFromFile();
    RemoveObserver(&plugins);
    m_lastLoadErrors = m_document->loadErrors;
    m_projectPath = path;
    m_projectFolder = FolderOfPath(path);
    CheckRecordingFolder();
    m_nZoomLevel = m_document->settings.zoomLevel;
    m_bNeedsSaveAs = IsProjectTemplateFile(path) || m_document->legacy != nullptr;
    // A template or an old project is saved under a new name: its recordings go to a fresh folder.
    if (m_bNeedsSaveAs)
        CreateDefaultProjectFolder(false);
    m_mainGroup->InvalidateLengthCache();
    // A project whose load reported problems counts as changed.
    SetModified(!m_lastLoadErrors.empty());
    ShowLoadErrorLog(plugins.missing);
    UpdateBackupAvailable();
    Log("CProject::LoadProject() - Exit");
    return true;
}

void CProject::CheckRecordingFolder()
{
    // The stored folder may be a Windows path: read both separators.
    std::string folder = m_document->settings.recordingFolder;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    struct stat st = {};
    if (!folder.empty() && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    {
        if (access(folder.c_str(), W_OK) != 0)
            LogFmtA("WARNING: Project recording folder %s does not have write access.", folder.c_str());
        m_document->settings.recordingFolder = folder;
        return;
    }
    LogFmtA("CProject::Load - Proj Rec path did not exist: %s", folder.c_str());
    // Never a folder the file names elsewhere: the project file's own folder.
    const std::string reset = m_projectFolder + "/";
    LogFmtA("CProject::Load - Proj Rec path did not exist RESETTING TO: %s", reset.c_str());
    m_document->settings.recordingFolder = reset;
}

bool CProject::SaveMIDIFile(const std::string& path, std::string& error)
{
    if (m_content == nullptr)
    {
        error = "No MIDI tracks can be written: the project holds none.";
        return false;
    }
    // The tracks must hold still while they are written.
    if (m_content->IsRecording() || (m_activity.isPlaying && m_activity.isPlaying()))
    {
        error = "A MIDI file cannot be written while the project plays or records.";
        return false;
    }
    if (!m_content->SaveMIDIFile(path, error))
        return false;
    if (m_filePrefs.bPlayRenderedFiles && m_hooks.openWithShell)
        m_hooks.openWithShell(path);
    return true;
}

bool CProject::SaveProject(const std::string& path, std::string& error, bool asCopy)
{
    const std::string folder = FolderOfPath(path);
    m_document->settings.zoomLevel = m_nZoomLevel;
    if (!StoreMasterChainInFile(error))
    {
        if (!asCopy)
            SetModified(true);
        return false;
    }
    if (!asCopy && !m_bReverted)
    {
        // The timestamped backups live there; a project that cannot keep them is not saved over.
        const std::string backups = BackupFolderOf(folder);
        struct stat st = {};
        if (mkdir(backups.c_str(), 0755) != 0 && !(stat(backups.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        {
            LogFmtA("Failed to create folder: %s", backups.c_str());
            error = "The backup folder " + backups + " could not be made.";
            SetModified(true);
            return false;
        }
    }
    if (m_filePrefs.bSaveProjectBackup && !m_bReverted && PathExists(path))
    {
        const std::time_t now = std::time(nullptr);
        std::tm local = {};
        localtime_r(&now, &local);
        std::string warning;
        MakeBackup(path, folder, m_filePrefs.maxBackupFilesToKeep, local, &warning);
    }
    if (!SaveProjectFile(path, *m_document, error))
    {
        if (!asCopy)
            SetModified(true);
        return false;
    }
    if (asCopy)
        return true;
    m_projectPath = path;
    m_projectFolder = folder;
    m_bNeedsSaveAs = false;
    m_bReverted = false;
    SetModified(false);
    UpdateBackupAvailable();
    return true;
}

void CProject::SetModified(bool modified)
{
    m_bModified = modified;
    RescheduleAutoSave();
}

std::vector<std::string> CProject::GetBackupFiles() const { return ::GetBackupFiles(m_projectPath, m_projectFolder); }

bool CProject::UpdateBackupAvailable()
{
    m_bBackupAvailable = IsBackupAvailable(m_projectPath, m_projectFolder);
    SendNotification(1218, reinterpret_cast<void*>(static_cast<std::intptr_t>(m_bBackupAvailable ? 1 : 0)));
    return m_bBackupAvailable;
}

bool CProject::RevertToBackup(const std::string& backupPath, std::string& error)
{
    if (!PathExists(backupPath))
    {
        error = "The backup does not exist: " + backupPath;
        return false;
    }
    const std::vector<std::string> backups = GetBackupFiles();
    if (std::find(backups.begin(), backups.end(), backupPath) == backups.end())
    {
        error = "Not a backup of this project: " + backupPath;
        return false;
    }
    const std::string path = m_projectPath;
    if (!m_bReverted)
    {
        const std::time_t now = std::time(nullptr);
        std::tm local = {};
        localtime_r(&now, &local);
        MakeBackup(path, m_projectFolder, m_filePrefs.maxBackupFilesToKeep, local);
    }
    if (!CopyBackupOverProject(backupPath, path, error))
        return false;
    if (!LoadProject(path, error))
        return false;
    m_bReverted = true;
    return true;
}

bool CProject::RescheduleAutoSave()
{
    const int result = m_autoSave.Reschedule(m_filePrefs.bAutoSave, m_filePrefs.autoSaveIntervalMinutes, m_bModified,
                                             m_autoSaveTimer->isTimerRunning());
    if (result == 0)
        m_autoSaveTimer->stopTimer();
    else if (result > 0)
    {
        m_autoSaveTimer->stopTimer();
        m_autoSaveTimer->startTimer(result);
    }
    return m_bModified;
}

bool CProject::IsAutoSaveTimerRunning() const { return m_autoSaveTimer->isTimerRunning(); }
int CProject::GetAutoSaveTimerInterval() const { return m_autoSaveTimer->getTimerInterval(); }

void CProject::OnAutoSaveTimer()
{
    m_autoSaveTimer->stopTimer();
    CAutoSaveSchedule::Facts facts;
    facts.autoSaveOn = m_filePrefs.bAutoSave;
    facts.duringPlaybackOn = m_filePrefs.bAutoSaveDuringPlayback;
    facts.recording = m_activity.isRecording && m_activity.isRecording();
    facts.playing = m_activity.isPlaying && m_activity.isPlaying();
    facts.fileActivity = m_activity.hasFileActivity && m_activity.hasFileActivity();
    facts.modified = m_bModified;
    facts.inDefaultUnsavedFolder = m_bNeedsSaveAs;
    facts.projectFileExists = PathExists(m_projectPath);
    switch (CAutoSaveSchedule::OnTimer(facts))
    {
    case CAutoSaveSchedule::Action::RetryInAMinute: m_autoSaveTimer->startTimer(60000); break;
    case CAutoSaveSchedule::Action::Save:
    {
        std::string error;
        if (!SaveProject(m_projectPath, error))
            LogFmtA("Auto-save of %s failed: %s", m_projectPath.c_str(), error.c_str());
        break;
    }
    case CAutoSaveSchedule::Action::Nothing: break;
    }
}

bool CProject::Initialize(int width, int height)
{
    Log("PalaveenCustomWindow::Initialize - enter");
    m_bInitialized = true;
    setName("PalaveenCustomWindow");
    const juce::Point<int> size = pvwin::ClampWindowSize(width, height);
    setSize(size.x, size.y);
    if (m_panes != nullptr && !m_panes->CreatePanes(size.x, size.y))
    {
        Log("PalaveenCustomWindow::Initialize - the panes were not made");
        m_bInitialized = false;
        return false;
    }
    SyncHeaderWidth();
    Resize(size.x, size.y, true, false);
    m_windowTimer->startTimer(pvwin::kTimerMs);
    Log("PalaveenCustomWindow::Initialize - EXIT");
    return m_bInitialized;
}

void CProject::SetWindowPanes(std::unique_ptr<IProjectWindowPanes> panes) { m_panes = std::move(panes); }

void CProject::SyncHeaderWidth()
{
    if (m_panes != nullptr)
        m_layout.headerWidth = m_panes->GetHeaderColumnWidth();
}

void CProject::Resize(int width, int height, bool force, bool keepShare)
{
    if (!m_bInitialized)
        return;
    const juce::Point<int> size = pvwin::ClampWindowSize(width, height);
    if (!force && size.x == m_layout.width && size.y == m_layout.height)
        return;
    if (keepShare && m_layout.performanceShown)
        m_layout.performanceWidth =
            pvwin::KeepPerformanceShare(m_layout.performanceWidth, m_rects.timeGridPanel.getWidth(), size.x,
                                        m_layout.headerWidth, m_layout.markerShown ? m_layout.markerWidth : 0);
    m_layout.width = size.x;
    m_layout.height = size.y;
    setSize(size.x, size.y);
    SyncHeaderWidth();
    LayoutArrangement(m_layout.headerWidth);
}

void CProject::LayoutArrangement(int headerWidth, int width, int height)
{
    if (!m_bInitialized)
        return;
    m_layout.headerWidth = headerWidth;
    if (width >= 0 || height >= 0)
    {
        const juce::Point<int> size =
            pvwin::ClampWindowSize(width >= 0 ? width : m_layout.width, height >= 0 ? height : m_layout.height);
        m_layout.width = size.x;
        m_layout.height = size.y;
    }
    m_layout.gridBorderStyle = m_layout.markerShown ? 1 : 2;
    m_rects = pvwin::ComputeLayout(m_layout);
    m_layout.performanceWidth = m_rects.performanceWidth;
    if (m_panes != nullptr)
        m_panes->ApplyLayout(m_rects, m_layout);
    // AfterLayout: the views that depend on the arrangement's size follow.
    SendNotification(1000, nullptr);
}

void CProject::SetPerformancePanelVisible(bool on)
{
    if (on == m_layout.performanceShown)
        return;
    m_layout.performanceShown = on;
    LayoutArrangement(m_layout.headerWidth);
    UpdatePerformancePanelButton();
    SetModified(true);
    SendNotification(1178, nullptr);
}

void CProject::SetMarkerListVisible(bool on)
{
    m_layout.markerShown = on;
    LayoutArrangement(m_layout.headerWidth);
}

void CProject::SetInfoPaneWidth(int width)
{
    m_layout.markerWidth = pvwin::ClampMarkerWidth(width, m_layout.width, m_layout.headerWidth,
                                                   m_layout.performanceShown ? m_layout.performanceWidth : 0);
    LayoutArrangement(m_layout.headerWidth);
}

int CProject::GetHorizontalScroll() const { return m_panes != nullptr ? m_panes->GetHorizontalScroll() : 0; }

void CProject::SetHorizontalScroll(int x)
{
    if (m_panes != nullptr && x != m_panes->GetHorizontalScroll())
        m_panes->SetHorizontalScroll(std::clamp(x, 0, std::max(0, m_nContentWidth - GetVisibleTimeWidth())));
}

void CProject::SetContentWidthForLength(double lengthMs)
{
    m_nContentWidth = pvwin::ContentWidthFor(lengthMs, pvlayout::MsPerPixel(m_nZoomLevel));
    if (m_panes != nullptr)
        m_panes->SetContentWidth(m_nContentWidth);
}

void CProject::SetTransportPlace(pvwin::TransportPlace place)
{
    m_layout.transport = place;
    Resize(getWidth(), getHeight(), true, true);
}

std::vector<juce::Rectangle<int>> CProject::AddDockRects(const std::string& pane) const
{
    return pvwin::DockRects(pane, getWidth(), getHeight(), m_nDetailsDockHeight);
}

void CProject::OnPaneDocked(const std::string& pane, juce::Rectangle<int> dropRect)
{
    if (pane == "transport")
        SetTransportPlace(pvwin::TransportDropIsTop(dropRect.getY()) ? pvwin::TransportPlace::Top
                                                                     : pvwin::TransportPlace::Bottom);
    repaint();
}

bool CProject::SetZoomLevel(int level)
{
    if (level < 0 || level >= pvlayout::kZoomLevels || level == m_nZoomLevel)
        return false;
    const double oldMs = pvlayout::MsPerPixel(m_nZoomLevel);
    const double newMs = pvlayout::MsPerPixel(level);
    const int scroll = GetHorizontalScroll();
    // The anchor keeps its place in the view; an anchor out of view keeps the left edge.
    double anchor = m_dZoomAnchorTime;
    int anchorX = pvwin::VisibleXOfTime(anchor, scroll, oldMs);
    if (anchorX < 0 || anchorX > GetVisibleTimeWidth())
    {
        anchor = scroll * oldMs;
        anchorX = 0;
    }
    m_nZoomLevel = level;
    m_nContentWidth = std::max(pvwin::kMinContentWidth,
                               static_cast<int>(static_cast<double>(m_nContentWidth) * oldMs / newMs));
    if (m_panes != nullptr)
    {
        m_panes->SetContentWidth(m_nContentWidth);
        m_panes->ZoomChanged();
        m_panes->SetHorizontalScroll(pvwin::ScrollKeepingTime(anchor, anchorX, newMs));
    }
    repaint();
    return true;
}

bool CProject::MoveCaretBy(double deltaMs, bool snap)
{
    const double caret = m_panes->GetCaretTime();
    double delta = deltaMs;
    if (snap && m_panes->HasSnapSetting())
    {
        const double snapped = caret > 0.0 ? m_panes->SnapTime(caret) : 0.0;
        delta = pvwin::SnappedMoveTarget(caret, snapped, m_panes->GetSnapLength(), deltaMs > 0.0) - caret;
    }
    if (!m_panes->MoveCaret(delta, 0))
        return false;
    if (m_bPlayFollowsCaret && !m_panes->IsPlaying())
        m_panes->SetPlayPosition(m_panes->GetCaretTime());
    return true;
}

bool CProject::HandleKeyCommand(const std::string& command)
{
    if (m_panes == nullptr)
        return false;
    const double span = GetVisibleTimeWidth() * pvlayout::MsPerPixel(m_nZoomLevel);
    struct Move
    {
        const char* name;
        double delta;
        bool snap;
        bool resize;
    };
    const Move moves[] = {
        {"MoveLeft", -0.025 * span, true, false},      {"MoveRight", 0.025 * span, true, false},
        {"MoveLeftSmall", -20.0, false, false},        {"MoveRightSmall", 20.0, false, false},
        {"MoveLeftSuperSmall", -1.0, false, false},    {"MoveRightSuperSmall", 1.0, false, false},
        {"ResizeLeft", -0.025 * span, false, true},    {"ResizeRight", 0.025 * span, false, true},
        {"ResizeLeftSmall", -20.0, false, true},       {"ResizeRightSmall", 20.0, false, true},
    };
    for (const Move& move : moves)
    {
        if (command != move.name)
            continue;
        if (move.resize)
            return m_panes->ResizeSelectedClips(move.delta);
        if (m_panes->HasSelectedClips())
            return m_panes->MoveSelectedClips(move.delta, 0, move.snap);
        return MoveCaretBy(move.delta, move.snap);
    }
    if (command == "MoveUp" || command == "MoveDown")
    {
        const int lanes = command == "MoveUp" ? -1 : 1;
        return m_panes->HasSelectedClips() ? m_panes->MoveSelectedClips(0.0, lanes, false)
                                           : m_panes->MoveCaret(0.0, lanes);
    }
    if (command == "ZoomIn" || command == "ZoomOut")
    {
        const int level = pvwin::ZoomKeyLevel(m_nZoomLevel, command == "ZoomIn");
        if (level >= 0)
            SetZoomLevel(level);
        return true;
    }
    if (command == "ScrollUp" || command == "ScrollDown")
    {
        const int step = GetTrackAreaHeight() / 10;
        const int y = m_panes->GetVerticalScroll() + (command == "ScrollUp" ? -step : step);
        const int bottom = std::max(0, m_panes->GetContentHeight() - GetTrackAreaHeight());
        m_panes->SetVerticalScroll(std::clamp(y, 0, bottom));
        return true;
    }
    if (command == "ClearSelections")
    {
        if (m_panes->IsClipDragInProgress())
            return false;
        m_panes->DeselectAll();
        return true;
    }
    if (command == "Next" || command == "Previous")
        return m_panes->SelectNextClip(command == "Next" ? 1 : -1);
    if (command == "ToggleClipPlay")
        return m_panes->ToggleEditorClipPlay();
    if (command == "Delete")
        return m_panes->DeleteSelection();
    if (command == "RewindToStart")
        return m_panes->ReturnToStart();
    if (command == "FastForwardToEnd")
        return m_panes->GoToEnd();
    return false;
}

bool CProject::AnchorTimeAt(juce::Point<int> point, int heightTestY, double& time)
{
    const int bottom = getHeight() - pvwin::DockedTransportHeight(m_layout.transport) - 14;
    if (m_nZoomAnchorMode != 0 || !pvwin::IsInTrackArea({point.x, heightTestY}, m_layout, bottom))
        return false;
    time = pvwin::TimeAtWindowX(point.x, m_layout.headerWidth, m_layout.performanceShown ? m_layout.performanceWidth : 0,
                                GetHorizontalScroll(), pvlayout::MsPerPixel(m_nZoomLevel));
    if (m_panes != nullptr && m_panes->HasSnapSetting() && time > 0.0)
        time = m_panes->SnapTime(time);
    time = std::max(0.0, time);
    return true;
}

void CProject::mouseMove(const juce::MouseEvent& event) { m_ptMouse = event.getEventRelativeTo(this).getPosition(); }

void CProject::mouseDrag(const juce::MouseEvent& event) { mouseMove(event); }

void CProject::mouseDown(const juce::MouseEvent& event)
{
    const juce::Point<int> p = event.getEventRelativeTo(this).getPosition();
    m_ptMouse = m_ptMouseDown = p;
    if (m_bNoDragOnce)
        m_bNoDragOnce = false;
    else
        m_bDragging = true;
    const bool inMarkers = m_layout.markerShown && p.x >= m_layout.width - m_layout.markerWidth && p.y >= m_rects.topContainer.getY();
    const bool onTransport = !m_rects.transportBar.isEmpty() && m_rects.transportBar.contains(p);
    if (inMarkers || onTransport || p.y < pvwin::kToolbarHeight)
        return;
    const juce::Rectangle<int> grid = m_rects.timeGridPanel + m_rects.topContainer.getPosition();
    m_bClickInGrid = grid.contains(p);
    SetFocusedPane(0, false);
    m_dwEdgeTick = juce::Time::getMillisecondCounter();
    double time = 0.0;
    if (AnchorTimeAt(p, p.y, time))
        m_dZoomAnchorTime = time;
}

void CProject::mouseUp(const juce::MouseEvent& event)
{
    const juce::Point<int> p = event.getEventRelativeTo(this).getPosition();
    m_ptMouse = p;
    m_bDragging = false;
    double time = 0.0;
    if (AnchorTimeAt(p, m_ptMouseDown.y, time))
        m_dZoomAnchorTime = time;
}

void CProject::filesDropped(const juce::StringArray& files, int x, int y)
{
    if (m_panes == nullptr)
        return;
    std::vector<std::string> paths;
    for (const juce::String& file : files)
        paths.push_back(file.toStdString());
    m_panes->DropFiles(paths, getScreenPosition() + juce::Point<int>(x, y));
}

void CProject::OnWindowTimer(std::uint32_t now)
{
    if (m_panes == nullptr || !m_bInitialized)
        return;
    if (m_bDragging)
    {
        double dx = 0.0;
        if (m_bAutoScrollX && std::abs(m_ptMouse.x - m_ptMouseDown.x) >= 15)
        {
            const juce::Rectangle<int> grid = m_rects.timeGridPanel + m_rects.topContainer.getPosition();
            pvwin::EdgeZones zones;
            zones.right = m_layout.markerShown ? m_layout.width - m_layout.markerWidth
                                               : grid.getRight() - (m_layout.gridBorderStyle >= 2 ? 5 : 10);
            zones.left = m_layout.performanceShown ? m_rects.performancePanel.getRight() + 30 : grid.getX() + 5;
            dx = pvwin::HorizontalAutoScroll(m_ptMouse.x, zones, m_layout.performanceShown && m_bAutoScrollY);
            if (dx == 0.0)
                m_dwEdgeTick = now;
            else if (now - m_dwEdgeTick >= static_cast<std::uint32_t>(pvwin::kAutoScrollDelayMs))
                SetHorizontalScroll(std::max(0, GetHorizontalScroll() + static_cast<int>(dx)));
        }
        if (m_bAutoScrollY && std::abs(m_ptMouse.y - m_ptMouseDown.y) > 14)
        {
            const double dy = pvwin::VerticalAutoScroll(m_ptMouse.y, getHeight(),
                                                        m_layout.transport != pvwin::TransportPlace::Floating);
            if (dy != 0.0)
            {
                const int bottom = std::max(0, m_panes->GetContentHeight() - GetTrackAreaHeight());
                m_panes->SetVerticalScroll(std::clamp(m_panes->GetVerticalScroll() + static_cast<int>(dy), 0, bottom));
            }
        }
        return;
    }
    // Following playback: a position out of view scrolls to it.
    if (m_bFollowPlayback && !m_bSmoothScrolling && m_panes->IsPlaying())
    {
        const int p = static_cast<int>(m_panes->GetPlayPosition() / pvlayout::MsPerPixel(m_nZoomLevel));
        const int scroll = GetHorizontalScroll();
        if (p < scroll || p > scroll + GetVisibleTimeWidth() - 20)
            SetHorizontalScroll(p);
    }
}

void CProject::QueueDeferredEvent(int kind, void* payload, bool ownsPayload, bool toPerformancePanel)
{
    m_deferredQueue.QueueDeferredEvent(kind, payload, ownsPayload, toPerformancePanel);
}

void CProject::handleAsyncUpdate()
{
    m_deferredQueue.Drain(m_panelReceiver, [this](int kind, void* payload) { SendNotification(kind, payload); });
}

void CProject::OnShutdown()
{
    Log("CProject::OnShutdown() enter");
    m_bShuttingDown = true;
    EndRecordingIfActive();
    m_autoSaveTimer->stopTimer();
    cancelPendingUpdate();
    Log("CProject::OnShutdown() exit");
}

void CProject::ShowEnvelopeKind(int kind)
{
    m_nShownEnvelopeKind = kind;
    repaint();
}

void CProject::ToggleTrackHeaderEffectArea()
{
    m_bShowTrackHeaderEffectArea = !m_bShowTrackHeaderEffectArea;
    Resize(getWidth(), getHeight());
}

void CProject::SetVerticalScroll(int position)
{
    m_nVerticalScroll = std::max(0, position);
    if (m_panes != nullptr)
        m_panes->SetVerticalScroll(m_nVerticalScroll);
    repaint();
}

void CProject::ClearClipSelection()
{
    if (m_selectedClips.empty())
        return;
    for (IEditorViewClip* clip : m_selectedClips)
        DeleteMyObject(clip);
    m_selectedClips.clear();
    ++m_nClipSelectionChanges;
}

void CProject::DeselectAllClips()
{
    ClearClipSelection();
    repaint();
}

void CProject::SelectClip(IEditorViewClip* clip)
{
    if (clip == nullptr || std::find(m_selectedClips.begin(), m_selectedClips.end(), clip) != m_selectedClips.end())
        return;
    clip->IncrementRefCount();
    m_selectedClips.push_back(clip);
    ++m_nClipSelectionChanges;
}

void CProject::SetEditorClip(IEditorViewClip* clip)
{
    if (clip == m_pEditorClip)
        return;
    if (clip != nullptr)
        clip->IncrementRefCount();
    DeleteMyObject(m_pEditorClip);
    m_pEditorClip = clip;
}

void CProject::AddClipSelectionUndo(CUndoMgr& manager)
{
    if (m_nClipSelectionRecorded == m_nClipSelectionChanges)
        return;
    CAllClipSelectionStateUndo record(m_selectedClips, m_pEditorClip);
    manager.AddUndoNode(record);
    m_nClipSelectionRecorded = m_nClipSelectionChanges;
}

void CProject::resized()
{
    if (m_bInitialized && (getWidth() != m_layout.width || getHeight() != m_layout.height))
        Resize(getWidth(), getHeight());
}

void CProject::paint(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    g.fillAll(juce::Colour(0xff1e2126));
    if (m_panes != nullptr)
        return;
    // Toolbar strip, track-header column and the ruler of the empty arrangement.
    g.setColour(juce::Colour(0xff2b2f36));
    g.fillRect(0, 0, width, pvlayout::kToolbarHeight);
    const int header = pvlayout::TrackHeaderWidth(0, false, true);
    g.setColour(juce::Colour(0xff25292f));
    g.fillRect(0, pvlayout::kToolbarHeight, header, height - pvlayout::kToolbarHeight);
    g.setColour(juce::Colour(0xff30353d));
    g.fillRect(header, pvlayout::kToolbarHeight, width - header, 50);

    // Ruler ticks every second of the current zoom.
    const double msPerPixel = pvlayout::MsPerPixel(m_nZoomLevel);
    g.setColour(juce::Colour(0xff8a93a0));
    g.setFont(12.0f);
    const double stepMs = msPerPixel * 100.0 >= 1000.0 ? 1000.0 * std::ceil(msPerPixel * 100.0 / 1000.0) : 1000.0;
    int second = 0;
    for (double ms = 0.0; header + ms / msPerPixel < width; ms += stepMs, ++second)
    {
        const int x = header + static_cast<int>(ms / msPerPixel);
        g.drawVerticalLine(x, static_cast<float>(pvlayout::kToolbarHeight + 30),
                           static_cast<float>(pvlayout::kToolbarHeight + 50));
        g.drawText(juce::String(static_cast<int>(ms / 1000.0)) + "s", x + 3, pvlayout::kToolbarHeight + 8, 60, 18,
                   juce::Justification::left);
    }

    char text[256];
    MyLoadString("Arrangement_Empty", text, sizeof text);
    g.setColour(juce::Colour(0xffb8c0cc));
    g.setFont(15.0f);
    g.drawText(juce::String::fromUTF8(text), header, pvlayout::kToolbarHeight + 50, width - header,
               height - pvlayout::kToolbarHeight - 50, juce::Justification::centred);
}
