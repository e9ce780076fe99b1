#include "VideoEditing.h"

#include "ProjectEditor.h"
#include "VideoClip.h"
#include "VideoSound.h"

#include "CClip.h"
#include "CGroupManager.h"
#include "CTrack.h"
#include "ClipServices.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/KeyText.h"
#include "utilities/LanguageStrings.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
constexpr double kImageSpacingSeconds = 4.0;
constexpr int kMaxSoundNameTries = 99;

std::string StemOf(const std::string& path) { return fs::path(path).stem().string(); }

} // namespace

int CVideoEditing::VideoLoadPercent(int percent) { return std::clamp(percent * 90 / 100, 0, 100); }

int CVideoEditing::SoundRenderPercent(int percent) { return 90 + std::min(10, std::max(0, percent) * 10 / 100); }

std::string CVideoEditing::SoundFileName(const std::string& folder, const std::string& videoPath)
{
    const std::string name = CProjectEditor::SafeNameComponent(StemOf(videoPath));
    char buffer[4096] = {};
    std::snprintf(buffer, sizeof buffer, "%s%s.wav", folder.c_str(), name.c_str());
    if (!fs::exists(buffer))
        return buffer;
    for (int i = 0; i < kMaxSoundNameTries; ++i)
    {
        std::snprintf(buffer, sizeof buffer, "%s%s-%u-%u.wav", folder.c_str(), name.c_str(),
                      juce::Time::getMillisecondCounter(),
                      static_cast<unsigned>(juce::Random::getSystemRandom().nextInt(10000)));
        if (!fs::exists(buffer))
            return buffer;
    }
    // Never an unrelated file that happens to carry the name.
    return {};
}

CTrack* CVideoEditing::EnsureVideoTrack(int index, bool& created)
{
    created = false;
    if (CTrack* track = m_host.GetVideoTrack())
        return track;
    m_editor.AddVideoTrack(index, true);
    CTrack* track = m_host.GetVideoTrack();
    created = track != nullptr;
    return track;
}

void CVideoEditing::RemoveCreatedTrack(CTrack* track)
{
    const int index = m_editor.TrackList().IndexOfTrack(track);
    if (index >= 0)
        m_editor.DeleteTrack(index, true, true);
}

std::int32_t CVideoEditing::LoadVideoClip(const std::string& path, double timeSeconds, bool moveCaretAfter)
{
    if (path.empty() || !fs::is_regular_file(path))
        return -1;
    Log("Entering CProject::LoadVideoClip");
    if (m_hooks.setFileActivity)
        m_hooks.setFileActivity(true);
    // One undo set for the picture, the sound track and its clip.
    CUndoSetFreezer freezer(&m_editor.UndoManager(), LoadKeyText("UNDO_AddVideoClip").c_str());
    bool createdTrack = false;
    CTrack* videoTrack = EnsureVideoTrack(0, createdTrack);
    if (videoTrack == nullptr)
    {
        Log("Exiting CProject::LoadVideoClip, no video track");
        if (m_hooks.setFileActivity)
            m_hooks.setFileActivity(false);
        return -1;
    }
    bool hasCaretTarget = timeSeconds >= 0.0;
    const double caretTarget = hasCaretTarget ? m_editor.MusicalTime(timeSeconds * 1000.0) : 0.0;
    if (timeSeconds < 0.0)
        timeSeconds = m_editor.RealTime(m_editor.Caret().time) / 1000.0;
    m_editor.AddClipSelectionUndo(false);

    if (m_hooks.startProgress)
        m_hooks.startProgress(path);
    bool userCancelled = false;
    const std::int32_t videoID = m_host.AddVideo(*videoTrack, path, timeSeconds, [this, &userCancelled](int percent) {
        if (m_hooks.setProgress)
            m_hooks.setProgress(VideoLoadPercent(percent));
        userCancelled = userCancelled || Cancelled();
        return !userCancelled;
    });
    if (userCancelled)
    {
        if (videoID > 0)
            m_host.RemoveClip(*videoTrack, videoID);
        if (createdTrack)
            RemoveCreatedTrack(videoTrack);
        if (m_hooks.endProgress)
            m_hooks.endProgress();
        if (m_hooks.setFileActivity)
            m_hooks.setFileActivity(false);
        return -1;
    }

    // The video's sound beside the project.
    bool soundThere = false;
    std::string soundPath;
    bool rendered = false;
    if (videoID > 0)
    {
        soundPath = SoundFileName(m_editor.GetProjectFolder(), path);
        LogFmtA("CProject::LoadVideoClip: doesAudioFileExist returns %d for <%s>",
                soundPath.empty() ? 1 : 0, soundPath.c_str());
    }
    if (videoID > 0 && !soundPath.empty())
    {
        const int rc = RenderVideoSoundToWav(path, soundPath, [this](int percent) {
            if (Cancelled())
                return false;
            if (m_hooks.setProgress)
                m_hooks.setProgress(SoundRenderPercent(percent));
            return true;
        });
        userCancelled = rc == kVideoSoundCancelled;
        if (userCancelled)
            m_host.RemoveClip(*videoTrack, videoID);
        else if (rc != 0 && !IsNoSoundStream(rc))
        {
            char code[256] = {};
            const std::string text = VideoSoundErrorText(rc);
            if (text.empty())
                std::snprintf(code, sizeof code, "%x", static_cast<unsigned>(rc));
            else
                std::snprintf(code, sizeof code, "%x (%s)", static_cast<unsigned>(rc), text.c_str());
            char body[1024] = {};
            std::snprintf(body, sizeof body, LoadKeyText("VID_BAD_AUD_BODY").c_str(), code);
            if (m_hooks.warn)
                m_hooks.warn("VID_BAD_AUD_TITLE", body);
        }
        LogFmtA("CProject::LoadVideoClip: au.RenderAudioStreamToWavFile returns %d", rc);
        rendered = rc == 0;
        soundThere = rendered;
        if (rendered)
            m_createdFiles.push_back(soundPath);
    }
    if (m_hooks.endProgress)
        m_hooks.endProgress();

    const std::int32_t result = userCancelled ? -1 : videoID;
    if (soundThere && result > 0)
    {
        Log("CProject::LoadVideoClip: audio file exists, attempting to create track");
        CTrack* text = m_host.GetTextTrack();
        const int anchor = m_editor.TrackList().IndexOfTrack(text != nullptr ? text : videoTrack);
        CTrack* audioTrack = m_editor.AddAudioTrack(anchor + 1, true);
        if (audioTrack == nullptr)
        {
            LogFmtA("CProject::LoadVideoClip: couldn't create new audio track %d", anchor + 1);
        }
        else
        {
            const int audioIndex = m_editor.TrackList().IndexOfTrack(audioTrack);
            m_editor.SelectTrack(audioIndex, true, -1, true, false);
            if (hasCaretTarget)
                m_editor.Caret().time = caretTarget;
            CClip* audioClip = m_editor.AddAudioClip(soundPath);
            if (audioClip == nullptr)
            {
                Log("CProject::LoadVideoClip: couldn't create new audio clip");
                LogFmtA("Failed to add video's audio file to project: %s", soundPath.c_str());
            }
            else
            {
                const std::string name = StemOf(path);
                if (name != audioClip->GetClipName())
                    audioClip->SetName(name.c_str(), true);
                audioTrack->SetName(name.c_str(), true);
                m_editor.SelectClip(audioClip, true);
                if (CClip* video = CClip::FindByID(videoID))
                {
                    m_editor.SelectClip(video, false);
                    // Linked: the picture and its sound move together.
                    CClipGroupManager* groups = Clips().clipGroups;
                    std::uint64_t id = groups != nullptr ? groups->NewGroupID() : 1;
                    if (groups == nullptr)
                        for (int i = 0; i < m_editor.TrackList().GetTrackCount(); ++i)
                            for (int c = 0; c < m_editor.TrackList().GetTrack(i)->GetClipCount(); ++c)
                                if (auto* clip = dynamic_cast<CClip*>(m_editor.TrackList().GetTrack(i)->GetClip(c)))
                                    id = std::max(id, clip->GetGroup() + 1);
                    if (groups != nullptr)
                        groups->SetLastGroupID(id);
                    for (CClip* member : {audioClip, video})
                    {
                        member->SaveUndoState();
                        member->SetGroup(id);
                        member->AddUndo(false, nullptr, false);
                    }
                    if (moveCaretAfter)
                    {
                        const double end = m_editor.MusicalTime(m_host.GetClipEnd(*videoTrack, videoID) * 1000.0);
                        m_editor.Caret().time = std::max(end, m_editor.Caret().time);
                        m_editor.Caret().trackIndex = m_editor.TrackList().IndexOfTrack(videoTrack);
                    }
                }
            }
        }
    }
    if (result <= 0)
    {
        if (createdTrack)
            RemoveCreatedTrack(videoTrack);
        if (!userCancelled && m_hooks.warn)
            m_hooks.warn("UnhandledVideoCodecTitle",
                         LoadKeyText(rendered ? "UnhandledVideoCodecBody" : "UnhandledVideoAudioCodecBody"));
    }
    else
    {
        m_editor.AddClipSelectionUndo(true);
    }
    if (m_hooks.setFileActivity)
        m_hooks.setFileActivity(false);
    Log("Exiting CProject::LoadVideoClip");
    return result;
}

bool CVideoEditing::AddStillImages(std::vector<std::string> paths)
{
    std::erase_if(paths, [](const std::string& p) { return p.empty() || !fs::is_regular_file(p); });
    if (paths.empty())
        return false;
    std::sort(paths.begin(), paths.end());
    const double start = std::max(0.0, m_editor.Caret().time / 1000.0);
    NewUndoSet(m_editor.UndoManager(), paths.size() == 1 ? "UNDO_AddStillImage" : "UNDO_AddStillImages");
    const bool showProgress = paths.size() > 1 && m_hooks.startProgress;
    if (showProgress)
        m_hooks.startProgress(LoadKeyText("VIDEO_Load_Images_Progress"));
    bool added = false;
    const int count = static_cast<int>(paths.size());
    for (int i = 0; i < count; ++i)
    {
        const double musical = (start + kImageSpacingSeconds * i) * 1000.0;
        added = AddStillImage(paths[static_cast<std::size_t>(i)], true, m_editor.RealTime(musical) / 1000.0) > 0 ||
                added;
        if (m_hooks.setProgress)
            m_hooks.setProgress((i * 100 + 100) / count);
        if (Cancelled())
            break;
    }
    if (showProgress && m_hooks.endProgress)
        m_hooks.endProgress();
    return added;
}

std::int32_t CVideoEditing::AddStillImage(const std::string& path, bool useGivenTime, double timeSeconds)
{
    if (path.empty() || !fs::is_regular_file(path))
        return -1;
    const int firstSelected = m_editor.GetSelectedTrack(0) != nullptr
                                  ? m_editor.TrackList().IndexOfTrack(m_editor.GetSelectedTrack(0))
                                  : 0;
    bool createdTrack = false;
    CTrack* videoTrack = EnsureVideoTrack(std::max(0, firstSelected), createdTrack);
    if (videoTrack == nullptr)
        return -1;
    if (!useGivenTime)
        timeSeconds = m_editor.RealTime(m_editor.Caret().time) / 1000.0;
    else if (timeSeconds < 0.0)
        timeSeconds = -1.0;
    const std::int32_t id = m_host.AddImage(*videoTrack, path, timeSeconds);
    if (id <= 0)
    {
        if (createdTrack)
            RemoveCreatedTrack(videoTrack);
        if (m_hooks.warn)
            m_hooks.warn("UnhandledImageTitle", LoadKeyText("UnhandledImageBody"));
        return 0;
    }
    if (CClip* clip = CClip::FindByID(id))
        clip->Repaint();
    return id;
}

int CVideoEditing::DropFiles(const std::vector<std::string>& paths, double time)
{
    if (paths.empty())
        return 0;
    CUndoSetFreezer freezer(&m_editor.UndoManager(), LoadKeyText("UNDO_AddVideoClip").c_str());
    const double dropSeconds = std::max(0.0, m_editor.RealTime(std::max(0.0, time)) / 1000.0);
    double nextImage = dropSeconds;
    double nextVideo = dropSeconds;
    int added = 0;
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        const bool image = IsStillImageFileName(paths[i]);
        const double start = std::max(0.0, image ? nextImage : nextVideo);
        const std::int32_t id = image ? AddStillImage(paths[i], true, start)
                                      : LoadVideoClip(paths[i], start, i + 1 < paths.size());
        CTrack* track = m_host.GetVideoTrack();
        if (id <= 0 || track == nullptr)
            continue;
        ++added;
        const double end = m_host.GetClipEnd(*track, id);
        // What follows a picture overlaps it by a second.
        nextImage = nextVideo = image ? std::max(0.0, end - 1.0) : end;
    }
    return added;
}

bool CVideoEditing::AddTitleClip(int kind)
{
    CUndoMgr& undo = m_editor.UndoManager();
    CUndoAtom* last = undo.GetLastNode();
    bool createdTrack = false;
    CTrack* videoTrack = EnsureVideoTrack(0, createdTrack);
    if (videoTrack == nullptr)
        return false;
    if (m_host.AddTitle(*videoTrack, kind))
        return true;
    if (createdTrack)
    {
        RemoveCreatedTrack(videoTrack);
        // Nothing of the attempt stays in the history.
        if (last != nullptr)
            undo.DeleteAllNodesAfterNode(last);
        else
            undo.ClearUndoHistory();
    }
    return false;
}
