// The main window's file commands: asking to save changes, Save, Save As,
// MIDI export, opening projects, transferring a project into another folder
// and packing it into an archive.
#include "PalaveenMainWindow.h"

#include "ProgramModel.h"
#include "ProgramPreferences.h"
#include "StartProjectDialog.h"
#include "StartupHelpers.h"
#include "UndoSets.h"

#include "CMainGroup.h"
#include "CProject.h"
#include "ProjectFileIO.h"
#include "ProjectMedia.h"

#include "fileutil/Log.h"
#include "utilities/CMRUList.h"
#include "utilities/CUndoMgr.h"
#include "utilities/FileSystemHelpers.h"

#include <cstring>

namespace
{
constexpr int kMaxPath = 260;
constexpr int kMaxMarkerEntries = 100;

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The extension without its dot, in lower case.
std::string ExtensionOf(const std::string& path)
{
    const juce::String ext = juce::File(juce::String::fromUTF8(path.c_str())).getFileExtension();
    return Lower(ext.fromFirstOccurrenceOf(".", false, false).toStdString());
}

juce::String ToJuce(const std::string& text) { return juce::String::fromUTF8(text.c_str()); }

// Recent projects and templates, kept in the registry.
CMRUList& RecentList(bool templates)
{
    static CMRUList projects("mru");
    static CMRUList templateList("temp-mru");
    CMRUList& list = templates ? templateList : projects;
    if (!list.Initialized())
        list.Init(HKEY_CURRENT_USER, "Software\\Orvendale\\Palaveen10");
    return list;
}

std::string g_lastTemplatePath;

// The folder of the program's project-folder icon files.
juce::File ProjectIconFolder()
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile("palrez")
        .getChildFile("project");
}

// Target = folder + the project's name + ".plv10", made unique with "~1", "~2"...
bool UniqueProjectCopyPath(const juce::File& folder, const std::string& projectPath, std::string& target)
{
    const juce::String name = juce::File(ToJuce(projectPath)).getFileNameWithoutExtension();
    char path[kMaxPath] = {};
    const std::string wanted = folder.getChildFile(name + ".plv10").getFullPathName().toStdString();
    if (wanted.size() >= sizeof path)
        return false;
    std::memcpy(path, wanted.c_str(), wanted.size() + 1);
    if (!UniqueFileName(path, true, '~', false))
        return false;
    target = path;
    return true;
}

class ZipProjectThread : public juce::Thread
{
public:
    ZipProjectThread(CZipArchiveWriter& writer) : juce::Thread("zip project thread"), m_writer(writer) {}
    void run() override { m_ok = m_writer.Finish(m_error); }
    bool Succeeded() const { return m_ok; }
    const std::string& Error() const { return m_error; }

private:
    CZipArchiveWriter& m_writer;
    bool m_ok = false;
    std::string m_error;
};
}

bool PalaveenMainWindow::AskSaveChanges()
{
    grabKeyboardFocus();
    if (GetGlobalUndoManager().Dirty() == 0 && !m_project.IsModified())
        return true;
    const int answer = ShowMessageBoxByKey("WantSaveQuestion", "WantSaveQuestionTitle", 35);
    if (answer == 6)
        return SaveProject();
    return answer == 7;
}

bool PalaveenMainWindow::SaveProject()
{
    const std::string& path = m_project.GetProjectPath();
    if (!path.empty() && !m_project.NeedsSaveAs() && ExtensionOf(path) == "plv10")
    {
        SetFileActivity(true);
        const bool saved = SaveProjectTo(path, false);
        SetFileActivity(false);
        return saved;
    }
    return SaveProjectAs(".plv10");
}

bool PalaveenMainWindow::SaveProjectTo(const std::string& path, bool asCopy, bool copyMedia, bool copyLibraryMedia,
                                       IArchiveWriter* archive)
{
    std::string error;
    CProject::SaveOptions options;
    options.asCopy = asCopy;
    options.copyMedia = copyMedia || archive != nullptr;
    options.copyLibraryMedia = copyLibraryMedia;
    options.archive = archive;
    // The track list's order, the markers and the ranges go into the document first.
    if (CProgramModel* model = CProgramModel::Current())
        model->StoreIntoDocument();
    // The project shows its own message when the save fails.
    const bool saved = m_project.SaveProject(path, options, error);
    if (saved && !asCopy)
    {
        GetGlobalUndoManager().OnSave();
        GetGlobalUndoManager().SetDirty(0);
        AddToRecentFiles(m_project.GetProjectPath());
    }
    if (!saved)
        LogFmtA("Saving %s failed: %s", path.c_str(), error.c_str());
    UpdateTitle();
    return saved;
}

bool PalaveenMainWindow::SaveProjectAs(const char* extension)
{
    m_project.SetFocusedPane(0);
    pvstart::ProgramPreferences& prefs = pvstart::Prefs();
    const juce::File start = m_project.GetProjectPath().empty()
                                 ? juce::File(ToJuce(prefs.defaultProjectFolder))
                                 : juce::File(ToJuce(m_project.GetProjectPath()));
    juce::FileChooser chooser(ToJuce(LoadLocalText("FileMenu:SaveAs")), start,
                              juce::String("*") + extension + ";*.plv10;*.plv10template;*.mid;*.midi;*.wav");
    if (!chooser.browseForFileToSave(true))
        return false;
    const std::string path = chooser.getResult().getFullPathName().toStdString();
    if (path.size() >= kMaxPath)
    {
        ShowMessageBoxByKey("Err_UnableToSaveBody", "Err_UnableToSaveTitle", 64);
        return false;
    }
    const std::string ext = ExtensionOf(path);
    if (ext.empty())
    {
        // Nothing was written: the caller must not go on as if it had been.
        ShowMessageBoxByKey("Err_UnableToSaveBody", "Err_UnableToSaveTitle", 64);
        return false;
    }
    if (IsProjectFile(path) || IsProjectTemplateFile(path))
    {
        SetFileActivity(true);
        const bool saved = SaveProjectTo(path, IsProjectTemplateFile(path));
        SetFileActivity(false);
        if (saved && IsProjectTemplateFile(path))
            AddToRecentFiles(path);
        return saved;
    }
    if (ext != "mid" && ext != "midi")
    {
        // Any other extension is a mix-down through the engine's render worker.
        SetFileActivity(true);
        const bool rendered = m_project.RenderProject(path, false);
        SetFileActivity(false);
        return rendered && !m_project.IsRenderCancelled();
    }
    if (m_project.NumTracksOfKind(1) == 0)
    {
        ShowMessageBoxByKey("MidiSaveNoTracks_Body", "MidiSaveNoTracks_Title", 64);
        return false;
    }
    return WriteMIDIFile(path);
}

bool PalaveenMainWindow::WriteMIDIFile(const std::string& path)
{
    // The audio tracks are left out of a MIDI file: the user agrees first.
    if (m_project.NumTracksOfKind(0) > 0 &&
        ShowMessageBoxByKey("MidiSaveAudioTracks_Body", "MidiSaveAudioTracks_Title", 36) != 6)
        return false;
    SetFileActivity(true);
    std::string error;
    const bool saved = m_project.SaveMIDIFile(path, error);
    SetFileActivity(false);
    if (!saved)
    {
        LogFmtA("Saving the MIDI file %s failed: %s", path.c_str(), error.c_str());
        ShowMessageBoxByKey("MidiSaveError_Body", "MidiSaveError_Title", 48);
    }
    return saved;
}

bool PalaveenMainWindow::ExportMIDIFile()
{
    m_project.SetFocusedPane(0);
    juce::FileChooser chooser(ToJuce(LoadLocalText("FileMenu:SaveMidi")), juce::File(), "*.mid;*.midi");
    if (!chooser.browseForFileToSave(true))
        return false;
    return WriteMIDIFile(chooser.getResult().getFullPathName().toStdString());
}

void PalaveenMainWindow::AddToRecentFiles(const std::string& path)
{
    const bool isTemplate = IsProjectTemplateFile(path);
    // Each entry keeps the project's length (whole milliseconds) beside its path.
    const double length = m_project.MainGroup().Length(0, 0.0, 0);
    const DWORD lengthMs = length > 0.0 && length < 4294967295.0 ? static_cast<DWORD>(length) : 0;
    RecentList(isTemplate).AddFile(path.c_str(), lengthMs);
    if (isTemplate)
        g_lastTemplatePath = path;
}

bool PalaveenMainWindow::LoadProjectFrom(const std::string& path)
{
    SetFileActivity(true);
    std::string error;
    const bool loaded = m_project.LoadProject(path, error);
    // The model takes the loaded tracks (and ends its loading state after a failure too).
    if (CProgramModel* model = CProgramModel::Current())
        model->FollowDocument();
    SetFileActivity(false);
    if (!loaded)
    {
        LogFmtA("Loading %s failed: %s", path.c_str(), error.c_str());
        return false;
    }
    CUndoMgr& undo = GetGlobalUndoManager();
    undo.ClearUndoHistory();
    undo.SetDirty(m_project.IsModified() ? 1 : 0);
    AddToRecentFiles(path);
    UpdateTitle();
    return true;
}

bool PalaveenMainWindow::OpenProjectDialog()
{
    if (!AskSaveChanges())
        return false;
    m_project.EndRecordingIfActive();
    juce::FileChooser chooser(ToJuce(LoadLocalText("FileMenu:Open")), juce::File(), "*.plv10;*.plv10template;*.plv10lt");
    if (!chooser.browseForFileToOpen())
        return false;
    const std::string path = chooser.getResult().getFullPathName().toStdString();
    if (!LoadProjectFrom(path))
        ShowMessageBoxByKeyFmt("LoadFailed_Body", "LoadFailed_Title", 48, path.c_str());
    return true;
}

void PalaveenMainWindow::OpenProjectFile(const std::string& requested)
{
    // The recent list and drops reach here too: unsaved work is offered first.
    if (!AskSaveChanges())
        return;
    m_project.EndRecordingIfActive();
    const std::string path = requested.substr(0, kMaxPath - 1);
    if (!LoadProjectFrom(path))
        ShowMessageBoxByKeyFmt("LoadFailed_Body", "LoadFailed_Title", 48, path.c_str());
}

bool PalaveenMainWindow::OpenRecentProject(int index)
{
    CMRUList& list = RecentList(false);
    if (index < 0 || static_cast<unsigned>(index) >= list.NumMRUFiles())
        return false;
    const char* path = list.GetFileWithPath(static_cast<unsigned>(index));
    if (path == nullptr || path[0] == 0)
        return false;
    OpenProjectFile(path);
    return true;
}

void PalaveenMainWindow::DoProjectTransfer()
{
    if (!AskSaveChanges())
        return;
    const std::string projectPath = m_project.GetProjectPath();
    if (projectPath.empty())
        return;
    pvstart::ProgramPreferences& prefs = pvstart::Prefs();
    juce::FileChooser chooser(ToJuce(LoadLocalText("TXP_BrowseFolder")), juce::File(ToJuce(prefs.defTransferDir)));
    if (!chooser.browseForDirectory())
        return;
    const juce::File folder = chooser.getResult();
    prefs.defTransferDir = folder.getFullPathName().toStdString();
    std::string target;
    if (!UniqueProjectCopyPath(folder, projectPath, target))
    {
        LogFmtA("PalaveenMainWindow::DoProjectTransfer() Could not create a unique file name '%s'!",
                folder.getFullPathName().toRawUTF8());
        return;
    }
    if (!FolderEmpty(folder.getFullPathName().toRawUTF8()) &&
        ShowMessageBoxByKey("TransferFiles_Body", "TransferFiles_Title", 52) != 6)
        return;
    const int library = m_project.UsesLibraryMedia() ? ShowMessageBoxByKey("TransferQuest_Body", "TransferQuest_Title", 35) : 7;
    if (library == 2)
        return;
    if (ShowMessageBoxByKeyFmt("TransferRecPath_Body", "TransferRecPath_Title", 35,
                               folder.getFullPathName().toRawUTF8()) == 2)
        return;
    SetFileActivity(true);
    const bool saved = SaveProjectTo(target, true, true, library == 6);
    SetFileActivity(false);
    UpdateTitle();
    if (saved && ShowMessageBoxByKey("TransferLoad_Body", "TransferLoad_Title", 36) == 6)
        OpenProjectFile(target);
}

void PalaveenMainWindow::DoProjectZip()
{
    if (!AskSaveChanges())
        return;
    const std::string projectPath = m_project.GetProjectPath();
    if (projectPath.empty())
        return;
    juce::FileChooser chooser(ToJuce(LoadLocalText("hotkey:Archive:ZipFile")), juce::File(), "*.zip");
    if (!chooser.browseForFileToSave(true))
        return;
    const juce::File archive = chooser.getResult().withFileExtension("zip");
    std::string copyPath;
    if (!UniqueProjectCopyPath(archive.getParentDirectory(), projectPath, copyPath))
    {
        LogFmtA("PalaveenMainWindow::DoProjectTransfer() Could not create a unique file name '%s'!",
                archive.getFullPathName().toRawUTF8());
        return;
    }
    if (ShowMessageBoxByKey("ZipFiles_Body", "ZipFiles_Title", 52) != 6)
        return;
    const int library = m_project.UsesLibraryMedia() ? ShowMessageBoxByKey("TransferQuest_Body", "TransferQuest_Title", 35) : 7;
    if (library == 2)
        return;

    SetFileActivity(true);
    const juce::File copy(ToJuce(copyPath));
    // The media go into the archive while the copy of the project is written.
    CZipArchiveWriter writer(archive.getFullPathName().toStdString());
    bool ok = SaveProjectTo(copyPath, true, true, library == 6, &writer);
    const juce::File desktopIni =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("Palaveen").getChildFile("Desktop.ini");
    if (ok)
    {
        ok = writer.AddFile(copyPath, copy.getFileName().toStdString(), 4);
        const juce::File icons = ProjectIconFolder();
        if (ok && icons.getChildFile("folder-icon.ico").existsAsFile())
            ok = writer.AddFile(icons.getChildFile("folder-icon.ico").getFullPathName().toStdString(),
                                "folder-icon.ico", 4);
        if (ok && icons.getChildFile("Desktop.dat").existsAsFile() && desktopIni.getParentDirectory().createDirectory() &&
            icons.getChildFile("Desktop.dat").copyFileTo(desktopIni))
            ok = writer.AddFile(desktopIni.getFullPathName().toStdString(), "Desktop.ini", 4);
        if (ok)
        {
            SetStatusText(ToJuce(LoadLocalText("Status_Saving")));
            setMouseCursor(juce::MouseCursor::WaitCursor);
            ZipProjectThread worker(writer);
            worker.startThread();
            // The windows stay blocked (file activity) while the archive is written.
            while (!worker.waitForThreadToExit(500))
                SetStatusText(ToJuce(LoadLocalText("Status_Saving")));
            ok = worker.Succeeded();
            if (!ok)
                LogFmtA("Writing the archive %s failed: %s", archive.getFullPathName().toRawUTF8(),
                        worker.Error().c_str());
            setMouseCursor(juce::MouseCursor::NormalCursor);
            SetStatusText({});
        }
    }
    if (desktopIni.existsAsFile())
        desktopIni.deleteFile();
    copy.deleteFile();
    SetFileActivity(false);
    UpdateTitle();
    if (ok)
        ShowMessageBoxByKey("ZipSuccess_Body", "ZipSuccess_Title", 64);
    else
        ShowMessageBoxByKey("ZipFailure_Body", "ZipFailure_Title", 48);
}

void PalaveenMainWindow::FillMarkerMenu(juce::PopupMenu& menu, int firstId)
{
    const std::vector<std::string> names = m_project.MarkerNames();
    const bool recording = m_project.IsRecording();
    const int count = std::min(static_cast<int>(names.size()), kMaxMarkerEntries);
    for (int i = 0; i < count; ++i)
    {
        const std::string name = names[static_cast<size_t>(i)].empty() ? LoadLocalText("unnamed marker") : names[static_cast<size_t>(i)];
        menu.addItem(firstId + i, juce::String(i + 1) + " " + ToJuce(name), !recording);
    }
}

namespace
{
// What the start-project dialog asks of the main window.
class MainWindowStartActions : public IStartProjectActions
{
public:
    MainWindowStartActions(PalaveenMainWindow& window, CProject& project, std::string templatesFolder)
        : m_window(window), m_project(project), m_templatesFolder(std::move(templatesFolder))
    {
    }
    CMRUList& RecentProjects() override { return RecentList(false); }
    std::vector<std::string> RecentTemplates() override
    {
        std::vector<std::string> paths;
        const CMRUList& list = RecentList(true);
        for (unsigned i = 0; i < list.NumMRUFiles(); ++i)
            if (const char* path = list.GetFileWithPath(i); path != nullptr && path[0] != 0)
                paths.emplace_back(path);
        return paths;
    }
    std::string DefaultTemplatePath() override { return m_project.FilePreferences().defaultTemplateFilePath; }
    std::string TemplatesFolder() override { return m_templatesFolder; }
    std::string ChooseProjectFile() override
    {
        juce::FileChooser chooser(ToJuce(LoadLocalText("FileMenu:Open")), juce::File(),
                                  "*.plv10;*.plv10template;*.plv10lt");
        return chooser.browseForFileToOpen() ? chooser.getResult().getFullPathName().toStdString() : std::string();
    }
    std::string ChooseTemplateFile() override
    {
        juce::FileChooser chooser(ToJuce(LoadLocalText("SPD_Templates")), juce::File(ToJuce(m_templatesFolder)),
                                  "*.plv10template;*.plv10lttemplate");
        return chooser.browseForFileToOpen() ? chooser.getResult().getFullPathName().toStdString() : std::string();
    }
    bool OpenProject(const std::string& path) override { return m_window.OpenStartDialogFile(path); }
    HWND OwnerWindow() override { return m_window.GetNativeWindow(); }
    bool ShowsOnNewProjects() override { return m_project.FilePreferences().bShowNewProjectDialog; }
    void SetShowsOnNewProjects(bool show) override { m_project.FilePreferences().bShowNewProjectDialog = show; }

private:
    PalaveenMainWindow& m_window;
    CProject& m_project;
    std::string m_templatesFolder;
};
} // namespace

bool PalaveenMainWindow::OpenStartDialogFile(const std::string& path)
{
    // The old project is gone already: no question about saving it.
    if (LoadProjectFrom(path.substr(0, kMaxPath - 1)))
        return true;
    ShowMessageBoxByKeyFmt("LoadFailed_Body", "LoadFailed_Title", 48, path.c_str());
    return false;
}

void PalaveenMainWindow::InstallStartProjectDialog(const std::string& templatesFolder)
{
    m_pStartActions = std::make_unique<MainWindowStartActions>(*this, m_project, templatesFolder);
    ProjectLifecycleHooks hooks;
    hooks.makeDialog = [this] { return MakeStartProjectDialog(*m_pStartActions); };
    hooks.openFile = [this](const std::string& path) { OpenStartDialogFile(path); };
    m_project.SetLifecycleHooks(std::move(hooks));
}
