// The project's operations around the file: saving with media collection or
// a move into the project's own folder, recordings, the master effect chain,
// rendering, the song information and metronome, focus and housekeeping.
#include "CProject.h"

#include "CMainGroup.h"
#include "EffectMappingUndo.h"
#include "ProjectEffectChain.h"
#include "ProjectFile.h"
#include "ProjectFileIO.h"
#include "ProjectMedia.h"
#include "ProjectRender.h"
#include "ProjectTracks.h"
#include "PluginLoadCrash.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/CId3Tag.h"
#include "tonehub/sounds/CPCMSound.h"
#include "utilities/CMyList.h"
#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string StemOf(const std::string& path)
{
    const std::string name = FileNameOfPath(path);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string TrimSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool IsFolder(const std::string& path)
{
    struct stat st = {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder that holds no files and no folders.
bool FolderIsEmpty(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    bool empty = true;
    while (dirent* e = readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        {
            empty = false;
            break;
        }
    closedir(dir);
    return empty;
}

// Removes the folders under folder (and folder) that hold nothing; files are never touched.
void RemoveEmptyFolders(const std::string& folder, int depth = 0)
{
    if (depth > 32)
        return;
    if (DIR* dir = opendir(folder.c_str()))
    {
        std::vector<std::string> subfolders;
        while (dirent* e = readdir(dir))
        {
            const std::string name = e->d_name;
            struct stat st = {};
            if (name != "." && name != ".." && lstat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                subfolders.push_back(folder + "/" + name);
        }
        closedir(dir);
        for (const std::string& sub : subfolders)
            RemoveEmptyFolders(sub, depth + 1);
    }
    rmdir(folder.c_str());
}

bool MakeFolderWithParents(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    return IsFolder(folder);
}

std::string LocalText(const char* key)
{
    const std::string text = LoadKeyText(key);
    return text.empty() ? key : text;
}
} // namespace

// ---- the default project folder ----

bool CProject::CreateDefaultProjectFolder(bool setPath)
{
    const std::string base = TrimSlash(m_filePrefs.defaultProjectFolder);
    if (base.empty())
        return false;
    const std::string stem = LocalText("DefaultProjectPathName");
    std::string folder;
    for (int n = 1; n < 100000; ++n)
    {
        folder = base + "/" + SafeFileNameComponent(stem + " " + std::to_string(n));
        if (!IsFolder(folder) || FolderIsEmpty(folder))
            break;
    }
    const bool created = MakeFolderWithParents(folder);
    if (created)
        m_projectFolder = folder;
    if (setPath)
        m_projectPath = folder + "/" + SafeFileNameComponent(LocalText("DefaultProjectName")) + GetProjectExtension(true);
    return created;
}

// ---- Standard MIDI Files ----

namespace
{
// The first bytes of a file (fewer when it is shorter).
std::vector<BYTE> FileHead(const std::string& path, size_t count)
{
    std::vector<BYTE> head(count, 0);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return {};
    head.resize(std::fread(head.data(), 1, count, f));
    std::fclose(f);
    return head;
}

bool BeginsLikeMIDIFile(const std::vector<BYTE>& head)
{
    return head.size() >= 8 && std::memcmp(head.data(), "MThd", 4) == 0 && head[4] == 0 && head[5] == 0 &&
           head[6] == 0 && head[7] == 6;
}
} // namespace

bool CProject::IsMIDIFileToImport(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    const std::string ext =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string() : path.substr(dot + 1);
    if (strcasecmp(ext.c_str(), "mid") == 0 || strcasecmp(ext.c_str(), "midi") == 0)
        return true;
    const std::vector<BYTE> head = FileHead(path, 12);
    if (head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0)
    {
        DWORD form = 0;
        std::memcpy(&form, &head[8], 4);
        if (form == FOURCC_PLC3 || form == FOURCC_PLLE || form == FOURCC_SESS)
            return false;
    }
    return BeginsLikeMIDIFile(head);
}

bool CProject::LoadMIDIProject(const std::string& path, std::string& error)
{
    LogFmtA("CProject::LoadProject() - Enter, loading %s", path.c_str());
    const std::vector<BYTE> head = FileHead(path, 8);
    if (head.empty())
    {
        LogFmtA("CProject::LoadProject() - File %s not there.", path.c_str());
        error = "The file cannot be opened: " + path;
        return false;
    }
    // Checked before anything of the open project changes.
    if (!BeginsLikeMIDIFile(head))
    {
        error = "The file is not a Standard MIDI File: " + path;
        return false;
    }
    if (m_midiReader == nullptr)
    {
        error = "No MIDI file reader is available to read " + path;
        return false;
    }
    NewProject(true, false, true);
    if (!m_midiReader->LoadMIDIFile(path, error))
    {
        LogFmtA("CProject::LoadProject() - reading the MIDI file %s failed: %s", path.c_str(), error.c_str());
        // What the reader made of it half-way goes: an empty project stays.
        NewProject(true, false, false);
        return false;
    }
    m_projectPath = path;
    CreateDefaultProjectFolder(false);
    m_bNeedsSaveAs = true;
    SetModified(true);
    UpdateBackupAvailable();
    Log("CProject::LoadProject() - Exit");
    return true;
}

// ---- recordings ----

void CProject::ForgetUsedRecordingFiles()
{
    if (m_tracks == nullptr)
        return;
    const std::vector<std::string> used = m_tracks->FilesInUse();
    m_newRecordingFiles.erase(std::remove_if(m_newRecordingFiles.begin(), m_newRecordingFiles.end(),
                                             [&used](const std::string& file) {
                                                 return std::find(used.begin(), used.end(), file) != used.end();
                                             }),
                              m_newRecordingFiles.end());
}

void CProject::DeleteUnusedRecordings()
{
    DeleteUnusedRecordingFiles();
    if (!m_projectFolder.empty() && FolderIsEmpty(m_projectFolder))
        rmdir(m_projectFolder.c_str());
}

void CProject::DeleteUnusedRecordingFiles()
{
    const std::vector<std::string> used = m_tracks != nullptr ? m_tracks->FilesInUse() : std::vector<std::string>();
    for (auto it = m_newRecordingFiles.rbegin(); it != m_newRecordingFiles.rend(); ++it)
    {
        if (it->empty() || !m_filePrefs.bDeleteUnusedRecordings ||
            std::find(used.begin(), used.end(), *it) != used.end())
            continue;
        if (unlink(it->c_str()) != 0)
            LogFmtA("DeleteUnusedRecordings - Could not delete '%s' - error code %i", it->c_str(), errno);
    }
    m_newRecordingFiles.clear();
}

// ---- media ----

bool CProject::ArchiveFileUsedByProject(const std::string& source, std::string& newPath, std::string* archiveName)
{
    return m_collector != nullptr && m_collector->ArchiveFileUsedByProject(source, newPath, archiveName);
}

void CProject::ChangePathsForFilesUsedByProject(const std::string& oldFolder, const std::string& newFolder, int kind)
{
    const auto type = kind == kChangeClipPathMove ? kChangeClipPathMove : kChangeClipPathCopy;
    auto relocate = [&](const std::vector<IProjectMediaUser*>& users, bool sleep) {
        for (IProjectMediaUser* user : users)
        {
            const std::string path = user->MediaPath();
            if (path.empty())
            {
                Log("ChangePathsForFilesUsedByProject: filePath is NULL");
                continue;
            }
            if (!IsPathInsideFolder(path, oldFolder))
                continue;
            LogFmtA("ChangePathsForFilesUsedByProject: We have a match! %s", path.c_str());
            if (sleep)
                user->ReleaseMediaFile();
            bool failed = false;
            const std::string moved = RelocateProjectMediaFile(path, oldFolder, newFolder, type, &failed);
            // A file that could neither move nor be copied stays where it is, and the user hears of it.
            if (failed)
                m_lastLoadErrors.push_back("The media file " + path + " could not be moved to " + newFolder + ".");
            user->SetMediaPath(moved);
        }
    };
    if (m_tracks != nullptr)
    {
        const auto clips = m_tracks->AudioClipMedia();
        LogFmtA("ChangePathsForFilesUsedByProject: Changing paths for %d audio clips, TChangeClipPathType=%d",
                static_cast<int>(clips.size()), static_cast<int>(type));
        relocate(clips, true);
        const auto frozen = m_tracks->FrozenTrackMedia();
        LogFmtA("ChangePathsForFilesUsedByProject: %d audio tracks", static_cast<int>(frozen.size()));
        relocate(frozen, true);
        const auto samplers = m_tracks->SamplerMedia();
        LogFmtA("ChangePathsForFilesUsedByProject: numTarnSamplers = %d", static_cast<int>(samplers.size()));
        relocate(samplers, false);
    }
    m_projectFolder = TrimSlash(newFolder);
    LogFmtA("ChangePathsForFilesUsedByProject: updated recording folder to %s/ and exiting", m_projectFolder.c_str());
}

// ---- saving ----

bool CProject::SaveProject(const std::string& path, const SaveOptions& o, std::string& error)
{
    LogFmtA("CProject::SaveProject() - Enter %s", path.c_str());
    SendNotification(1205, nullptr);
    const std::vector<std::string> recordings = m_newRecordingFiles;
    ForgetUsedRecordingFiles();
    std::string target = path;
    const bool moves = !o.asCopy && (m_bNeedsSaveAs || o.moveToOwnFolder) &&
                       (m_projectFolder.empty() || !IsPathInsideFolder(path, m_projectFolder));
    if (!o.asCopy && !o.copyMedia && !o.copyLibraryMedia && moves)
    {
        const std::string newFolder = FolderOfPath(path) + "/" + StemOf(path);
        LogFmtA("New folder: %s", newFolder.c_str());
        const std::string oldFolder = m_projectFolder;
        if (oldFolder.empty() || TrimSlash(oldFolder) != newFolder)
        {
            if (!MakeFolderWithParents(newFolder))
            {
                LogFmtA("Project::SaveProject - failed to create new folder %s", newFolder.c_str());
                LogFmtA("Failed to rename project folder %s to %s.", oldFolder.c_str(), newFolder.c_str());
                error = "The folder " + newFolder + " could not be made.";
                SetModified(true);
                if (m_hooks.ask)
                    m_hooks.ask("Err_SaveFailedDueToFolderBody", "Err_SaveFailedTitle", 48, path);
                return false;
            }
            const bool wasUnsaved = m_bNeedsSaveAs;
            if (!oldFolder.empty())
                ChangePathsForFilesUsedByProject(oldFolder, newFolder,
                                                 wasUnsaved ? kChangeClipPathMove : kChangeClipPathCopy);
            m_projectFolder = newFolder;
            target = newFolder + "/" + FileNameOfPath(path);
            if (wasUnsaved)
            {
                DeleteUnusedRecordingFiles();
                // Only what is left empty goes: a file that did not move keeps its folder.
                if (!oldFolder.empty() && oldFolder != newFolder && IsFolder(oldFolder))
                    RemoveEmptyFolders(TrimSlash(oldFolder));
            }
        }
        else
        {
            Log("*** User saved to default unsaved palaveen project folder.  Just renaming the project file.");
            m_newRecordingFiles = recordings;
        }
        m_bNeedsSaveAs = false;
    }
    if (o.copyMedia || o.archive != nullptr)
        m_collector = o.archive != nullptr ? std::make_unique<CMediaCollector>(FolderOfPath(target), o.archive)
                                           : std::make_unique<CMediaCollector>(FolderOfPath(target));
    m_bCopyLibraryMedia = o.copyLibraryMedia;
    const bool saved = SaveProject(target, error, o.asCopy);
    m_collector.reset();
    m_bCopyLibraryMedia = false;
    if (saved)
    {
        m_filePrefs.lastOpenProjectFolder = FolderOfPath(target);
        m_filePrefs.lastSaveProjectFolder = FolderOfPath(target);
    }
    else if (m_hooks.ask)
        m_hooks.ask("Err_SaveFailedDueToOtherError", "Err_SaveFailedTitle", 48, target);
    Log("CProject::SaveProject() - EXIT");
    return saved;
}

// ---- the master effect chain ----

bool CProject::ApplyMasterChainFromFile()
{
    if (m_masterChain == nullptr)
        return true;
    if (!m_masterKept)
        m_masterKept = std::make_unique<CKeptEffects>();
    EffectChainLoad load;
    load.automation = m_masterAutomation;
    load.errorLog = &m_document->loadErrors;
    load.observers = this;
    load.plugins = m_plugins;
    load.recordPluginLoads = m_bRecordPluginLoads;
    load.kept = m_masterKept.get();
    load.mappings = GetEffectMappingManager();
    load.mappingTrackId = 1000000; // the master track's id
    const bool ok = LoadEffectChainChunks(FOURCC_EFFECT_LIST, m_document->masterChain, m_masterChain, load);
    ClearPluginLoadCrashInfo();
    return ok;
}

bool CProject::StoreMasterChainInFile(std::string& error)
{
    if (m_masterChain == nullptr)
        return true;
    std::vector<CRawChunk> children;
    // Open effect windows store where they stand.
    CMyList windows;
    CollectEffectWindows(this, m_masterChain, &windows);
    if (!EffectChainToChunks(m_masterChain, m_masterAutomation, &windows, FOURCC_EFFECT_LIST, m_masterKept.get(),
                             children))
    {
        error = "CProject::Save failed to save effectschain";
        Log(error.c_str());
        return false;
    }
    m_document->masterChain = std::move(children);
    return true;
}

// ---- rendering ----

bool CProject::RenderProject(const std::string& path, bool quiet)
{
    m_bRenderCancelled = false;
    auto ask = [this](const char* body, const char* title, unsigned flags, const std::string& detail) {
        return m_hooks.ask ? m_hooks.ask(body, title, flags, detail) : 2;
    };
    if (m_renderBackend == nullptr)
    {
        LogFmtA("CProject::RenderProject - no render worker for '%s'", path.c_str());
        ask("Err_RenderFailedBody", "Err_RenderFailedTitle", 48, path);
        return false;
    }
    RenderRequest request;
    request.targetPath = path;
    request.quiet = quiet;
    if (m_tracks != nullptr)
    {
        request.filesInUse = m_tracks->FilesInUse();
        for (const std::string& used : request.filesInUse)
            if (strcasecmp(used.c_str(), path.c_str()) == 0)
            {
                ask("Err_FileInUse_Body", "Err_FileInUse_Title", 48, path);
                return false;
            }
        if (m_tracks->HasMIDITrackWithoutInstrument() && ask("Err_NoInst_Body", "Err_NoInst_Title", 52, {}) != 6)
            return false;
        if (m_tracks->HasUnrenderableInstrument() && ask("Err_ExtMIDI_Body", "Err_ExtMIDI_Title", 52, {}) != 6)
            return false;
        m_tracks->StopForRender();
    }
    request.writeTags = m_filePrefs.bRenderTags;
    request.group = m_mainGroup.get();
    request.rangeEndMs = m_mainGroup->Length(0, 0.0, 0) + m_renderBackend->TailTimeMs();
    bool selection = false;
    if (m_filePrefs.bRenderSelectionIfThereIsOne && m_tracks != nullptr)
    {
        RenderSelection chosen;
        selection = m_tracks->BeginSelectionRender(chosen);
        if (selection && chosen.group != nullptr && chosen.lengthMs > 0.0)
        {
            request.group = chosen.group;
            request.rangeEndMs = chosen.lengthMs;
            request.startMs = chosen.startMs;
        }
    }
    if (!quiet && m_filePrefs.bCreateFilesForEachMarker && m_tracks != nullptr)
        for (RenderMarker marker : m_tracks->RulerMarkers())
        {
            marker.timeMs -= request.startMs;
            request.markers.push_back(marker);
        }
    request.filesForEachMarker = m_filePrefs.bCreateFilesForEachMarker;
    request.useMarkerTitles = m_filePrefs.bUseMarkerTitlesForTrackNames;
    request.title = m_songInfo.title.empty() ? StemOf(path) : m_songInfo.title;
    request.tags.author = m_songInfo.author;
    request.tags.album = m_songInfo.album;
    request.tags.genre = m_songInfo.genre;
    request.tags.comments = m_songInfo.comments;
    request.tags.copyright = m_songInfo.copyright;
    request.tags.year = m_songInfo.year;
    request.tags.genreIndex = m_songInfo.genreIndex;
    request.statusText = m_renderStatusText;

    const RenderOutcome out = RenderProjectFile(request, *m_renderBackend, m_filePrefs.numMixDownsOrBurns, 250);
    m_bRenderCancelled = out.cancelled;
    if (m_tracks != nullptr)
    {
        m_tracks->ReopenAfterRender();
        if (selection)
            m_tracks->EndSelectionRender();
    }
    if (!quiet && out.rendered && m_filePrefs.bPlayRenderedFiles && m_hooks.openWithShell)
        m_hooks.openWithShell(path);
    if (!out.rendered && !out.cancelled)
    {
        if (out.error == "Err_FileInUse_Body")
            ask("Err_FileInUse_Body", "Err_FileInUse_Title", 48, path);
        else
            ask("Err_RenderFailedBody", "Err_RenderFailedTitle", 48, path);
    }
    // A cancelled render is no failure (the video export reads IsRenderCancelled).
    return out.rendered || out.cancelled;
}

// ---- song information and settings ----

void CProject::ResetProjectInfo()
{
    m_bDetectTempo = m_filePrefs.bAutoDetectTempoInNewSounds;
    m_bAutoWarp = m_filePrefs.bAutoWarpBeatMatchedSounds;
    SetUseMetronome(m_bUseMetronome, m_bUseMetronomeRecording, false, true);
    m_songInfo = ProjectSongInfo();
    m_songInfo.author = m_filePrefs.defaultAuthor;
    m_songInfo.copyright = m_filePrefs.defaultCopyright;
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    m_songInfo.year = local.tm_year + 1900;
    m_songInfo.genreIndex = 255;
    m_document->notes.clear();
    m_nZoomLevel = 10;
}

void CProject::SetGenre(const std::string& text)
{
    std::string trimmed = text;
    const auto first = trimmed.find_first_not_of(" \t\r\n");
    trimmed = first == std::string::npos ? std::string() : trimmed.substr(first);
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
        trimmed.pop_back();
    m_songInfo.genre = trimmed.substr(0, 255);
    m_songInfo.genreIndex = GetGenreIndexFromString(m_songInfo.genre.c_str());
}

void CProject::SetDetectTempo(bool on)
{
    if (on != m_bDetectTempo)
        SetModified(true);
    m_bDetectTempo = on;
}

void CProject::SetAutoWarp(bool on)
{
    if (on != m_bAutoWarp)
        SetModified(true);
    m_bAutoWarp = on;
    if (on)
        m_bDetectTempo = true;
}

void CProject::ReleaseClicks()
{
    for (CPCMSound** click : {&m_pMeasureClick, &m_pBeatClick})
        if (*click != nullptr)
        {
            CAudioAtom* atom = *click;
            *click = nullptr;
            DeleteAtom(&atom);
        }
}

namespace
{
CPCMSound* LoadClick(const std::string& path, int loadWhole)
{
    if (path.empty())
        return nullptr;
    auto* sound = new CPCMSound();
    if (sound->EasyLoad(path.c_str(), 1, loadWhole) != 1)
    {
        CAudioAtom* atom = sound;
        DeleteAtom(&atom);
        return nullptr;
    }
    return sound;
}
} // namespace

void CProject::SetUseMetronome(bool playback, bool recording, bool markDirty, bool reloadClicks)
{
    LogFmtA("CProject::SetUseMetronome() Enter -use:%d useRecording:%d", playback ? 1 : 0, recording ? 1 : 0);
    if (markDirty && (playback != m_bUseMetronome || recording != m_bUseMetronomeRecording))
        SetModified(true);
    m_bUseMetronome = playback;
    m_bUseMetronomeRecording = recording;
    m_filePrefs.bUseMetronome = playback;
    m_filePrefs.bUseRecordingMetronome = recording;
    bool changed = false;
    if (reloadClicks || m_pMeasureClick == nullptr || m_pBeatClick == nullptr)
    {
        ReleaseClicks();
        if (playback || recording)
        {
            m_pMeasureClick = LoadClick(m_filePrefs.metronomeMeasureSoundFilePath, 1);
            m_pBeatClick = LoadClick(m_filePrefs.metronomeBeatSoundFilePath, 0);
        }
        changed = true;
    }
    if (m_mixer != nullptr)
        m_mixer->SetMetronome(playback, recording, m_pMeasureClick, m_pBeatClick, m_filePrefs.metronomeVolume / 100.0,
                              changed);
    if (m_hooks.setMetronomeButtonImage)
        m_hooks.setMetronomeButtonImage(playback || recording || m_filePrefs.bRecordCountIn ? "master metronome-on"
                                                                                            : "master metronome-off");
    repaint();
    Log("CProject::SetUseMetronome() EXIT");
}

void CProject::SetCountInMetronome()
{
    Log("CProject::SetCountInMetronome() Enter");
    ReleaseClicks();
    m_pMeasureClick = LoadClick(m_filePrefs.metronomeMeasureSoundFilePath, 0);
    m_pBeatClick = LoadClick(m_filePrefs.metronomeBeatSoundFilePath, 0);
    if (m_mixer != nullptr)
        m_mixer->SetMetronome(m_bUseMetronome, m_bUseMetronomeRecording, m_pMeasureClick, m_pBeatClick,
                              m_filePrefs.metronomeVolume / 100.0, true);
    Log("CProject::SetCountInMetronome() EXIT");
}

void CProject::MIDIPanicReset()
{
    Log("CProject::MIDIPanicReset() - Enter");
    if (m_mixer != nullptr)
    {
        m_mixer->MidiAllNotesOffNow(1, static_cast<MidiSourceType>(-1));
        m_mixer->ResetAllEffects(1);
        m_mixer->ResetAllTracks();
    }
    Log("CProject::MIDIPanicReset() - Exit");
}

int CProject::GetNumTracks() const
{
    return m_tracks != nullptr ? static_cast<int>(m_tracks->Tracks().size()) : 0;
}

// ---- focus ----

void CProject::SetFocusedPane(int pane, bool grab)
{
    if (m_bEditorBusy)
        return;
    const int old = m_nFocusedPane;
    m_nFocusedPane = pane;
    auto frame = [this](int which, bool shown) {
        if (m_hooks.showFocusFrame)
            m_hooks.showFocusFrame(which, shown);
    };
    if (m_hooks.programHasFocus && !m_hooks.programHasFocus())
    {
        frame(0, false);
        frame(1, false);
        m_bPaneFocusShown = false;
    }
    else if (pane == 0 || pane == 1)
    {
        const bool changed = pane != old || !m_bPaneFocusShown;
        if (pane == 0 && changed)
        {
            frame(0, true);
            frame(1, false);
        }
        if (pane == 1)
        {
            if (changed)
                frame(0, false);
            frame(1, true);
        }
        if (grab && m_hooks.grabFocus)
            m_hooks.grabFocus(pane);
        m_bPaneFocusShown = true;
    }
    if (m_hooks.updateLiveMIDITracks)
        m_hooks.updateLiveMIDITracks();
}

void CProject::RestoreFocus()
{
    if (m_bEditorBusy || !m_hooks.grabFocus)
        return;
    m_hooks.grabFocus(m_nFocusedPane);
}

// ---- housekeeping ----

void CProject::RefreshTrackHeaders()
{
    if (m_tracks == nullptr)
        return;
    for (IProjectTrack* track : m_tracks->Tracks())
    {
        track->ClearControlSurfaceCache();
        track->InvalidateHeader();
    }
}

void CProject::RefreshControlSurfaceBanks()
{
    if (m_surfaces == nullptr)
        return;
    auto refresh = [](IControlSurface* surface) {
        if (surface != nullptr && surface->IsActive() && surface->NumTrackStrips() > 0)
            surface->RefreshBank();
    };
    for (IControlSurface* surface : m_surfaces->Surfaces())
        refresh(surface);
    refresh(GetMIDILearnSurface());
}

IControlSurface* CProject::GetMIDILearnSurface()
{
    return m_surfaces != nullptr ? m_surfaces->FindOrCreateGenericMIDISurface() : nullptr;
}

void CProject::UpdatePerformancePanelButton()
{
    if (!m_hooks.setPerformancePanelButtonImage)
        return;
    bool clips = false, shown = false;
    if (!m_hooks.performancePanelState || !m_hooks.performancePanelState(clips, shown))
        clips = shown = false;
    m_hooks.setPerformancePanelButtonImage(clips ? (shown ? "pp-show-withclips-pushed" : "pp-show-withclips")
                                                 : (shown ? "pp-show-pushed" : "pp-show"));
}

void CProject::SetAutomationMode(int mode, CUndoMgr* undo)
{
    if (mode == m_nAutomationMode)
        return;
    if (undo != nullptr)
    {
        CProjectUndo record(CProjectUndo::kAutomationMode);
        record.Before().automationMode = m_nAutomationMode;
        record.After().automationMode = mode;
        undo->AddUndoNode(record);
    }
    m_nAutomationMode = mode;
}

bool CProject::HasMarkedAudioClip() const
{
    if (m_tracks == nullptr)
        return false;
    for (IProjectTrack* track : m_tracks->Tracks())
        for (IProjectClip* clip : track->Clips())
            if (clip->ClipType() == 0 && clip->TransferMark() != 0)
                return true;
    return false;
}

const std::string& CProject::GetProjectNotes() const { return m_document->notes; }

void CProject::SetProjectNotes(const std::string& text) { m_document->notes = text; }

void CProject::SetRecordAll(bool on)
{
    SetModified(true);
    m_bRecordAll = on;
    if (m_hooks.setRecordOptionsButtonImage)
        m_hooks.setRecordOptionsButtonImage(on ? "master rec-options on" : "master rec-options");
}

void CProject::ResetTrackStrip(IProjectTrack* track)
{
    IProjectTrackStrip* strip = track != nullptr ? track->Strip() : nullptr;
    if (strip == nullptr)
        return;
    if (track->Kind() == 10)
        strip->SetVolumeSlider(m_filePrefs.previewFaderVolumeVolume / 100.0);
    else
        strip->SetVolume(1.0);
    strip->SetPan(0.0);
    strip->SetPreamp(false, 0.0);
    strip->ShowPreampOff();
    strip->SetCompressorPeakReduction(0.0);
    strip->ShowCompressorOff();
    strip->SetGainKnob(0.5);
    for (int band = 0; band < 3; ++band)
        strip->SetSimpleEQBand(band, 0.5);
    strip->SetParametricEQValue(12, 0.0);
    for (int i = 0; i <= 11; ++i)
        strip->SetParametricEQValue(i, i == 2 || i == 11 ? 1.0 : 0.5);
}

void CProject::UpdateAllTrackColors()
{
    if (m_tracks == nullptr)
        return;
    for (IProjectTrack* track : m_tracks->Tracks())
        track->UpdateColors(false);
}
