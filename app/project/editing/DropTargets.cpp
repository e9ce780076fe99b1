// Files dropped on the arrangement from the desktop: a project file opens
// (and ends the drop), plug-in files go only through the plug-in inventory
// (a Windows module or a VST 3 without a Linux binary is refused with a
// message), audio files become clips on the track under the drop and the
// audio tracks below it (Shift: one after another on that track); videos
// and pictures go to the video track's importer.
#include "ProjectEditor.h"

#include "DropFiles.h"

#include "CClip.h"
#include "CTrack.h"

#include "fileutil/Log.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/KeyText.h"
#include "utilities/LanguageStrings.h"

#include <filesystem>

namespace
{
} // namespace

int CProjectEditor::DropFiles(const std::vector<std::string>& paths, int trackIndex, double time, bool shift)
{
    auto error = [this](const char* title, const char* body, const std::string& path) {
        LogFmtA("Dropped file refused: %s", path.c_str());
        if (m_hooks.showError)
            m_hooks.showError(title, LoadKeyText(body) + "\n" + path);
    };
    std::vector<std::string> audio;
    std::vector<std::string> pictures;
    bool pluginFile = false;
    for (const std::string& path : paths)
    {
        LogFmtA("OnExplorerDrop: %s", path.c_str());
        switch (ClassifyDroppedFile(path))
        {
        case TDropFileKind::Project:
            if (m_hooks.openProject && !m_hooks.openProject(path))
                error("LoadFailed_Title", "LoadFailed_Body", path);
            return 0; // the other files are ignored
        case TDropFileKind::WindowsPlugin:
            pluginFile = true;
            error("DragAndDropVST_FailedTitle", "DragAndDropVST_WindowsModule", path);
            break;
        case TDropFileKind::LinuxPlugin:
            pluginFile = true;
            if (!m_hooks.addPluginThroughInventory || !m_hooks.addPluginThroughInventory(path))
                error("DragAndDropVST_FailedTitle", "DragAndDropVST_FailedToLoad", path);
            break;
        case TDropFileKind::Audio:
            audio.push_back(path);
            break;
        case TDropFileKind::Mismatch:
            error("Err_LoadSoundFailed_Title", "DropFile_ContentMismatch", path);
            break;
        case TDropFileKind::Video:
        case TDropFileKind::StillImage:
            pictures.push_back(path);
            break;
        default:
            break; // MIDI goes through its own importer
        }
    }
    if (pluginFile)
        return 0;
    int pictured = 0;
    if (!pictures.empty() && m_videoDropper)
        pictured = m_videoDropper(pictures, std::max(0.0, time));
    if (audio.empty())
        return pictured;
    char name[512] = {};
    MyLoadString("UNDO_AddAudioClip", name, sizeof name);
    CUndoSetFreezer freezer(&m_undo, name);
    AddSelectionUndo(false);
    AddClipSelectionUndo(false);
    m_caret.trackIndex = trackIndex;
    m_caret.time = std::max(0.0, time);
    m_caret.realTime = RealTime(m_caret.time);
    int added = 0;
    for (std::size_t i = 0; i < audio.size(); ++i)
    {
        CClip* clip = AddAudioClip(audio[i]);
        if (clip == nullptr)
            continue;
        ++added;
        if (i + 1 == audio.size())
            break;
        if (shift)
            MoveCaretToClipEnd(clip);
        else
            MoveCaretToNextAudioTrack(m_caret.trackIndex);
        if (!shift)
        {
            m_caret.time = std::max(0.0, time);
            m_caret.realTime = RealTime(m_caret.time);
        }
    }
    AddSelectionUndo(true);
    AddClipSelectionUndo(true);
    return added + pictured;
}
