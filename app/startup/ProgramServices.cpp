#include "ProgramServices.h"

#include "CAllTracks.h"
#include "CAudioClip.h"
#include "CAudioTrack.h"
#include "CLane.h"
#include "CClip.h"
#include "CMainGroup.h"
#include "CPCMAudTrack.h"
#include "CProject.h"
#include "CTrack.h"
#include "ITrackClip.h"
#include "MIDIMappingManager.h"
#include "ProjectEditor.h"
#include "TransportServices.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <limits>

namespace pvmodel
{
std::vector<CTrack*> ListedTracks(CAllTracks& list)
{
    std::vector<CTrack*> tracks;
    const int count = list.GetTrackCount();
    tracks.reserve(static_cast<std::size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        if (CTrack* track = list.GetTrackAtIndex(i))
            tracks.push_back(track);
    return tracks;
}

namespace
{
std::vector<ITrackClip*> ClipsOf(const CTrack& track)
{
    std::vector<ITrackClip*> clips;
    for (int i = 0; i < track.GetClipCount(); ++i)
        if (ITrackClip* clip = track.GetClip(i))
            clips.push_back(clip);
    return clips;
}
} // namespace

// ---- the tracks' project services ----

TrackProjectServices::TrackProjectServices(CProject& p, CAllTracks& l, transport::SectionRange& loopRange,
                                           transport::SectionRange& punchRange)
    : project(p), list(l), loop(loopRange), punch(punchRange)
{
}

bool TrackProjectServices::IsClipDragInProgress() const
{
    for (CTrack* track : ListedTracks(list))
        for (ITrackClip* clip : ClipsOf(*track))
            if (clip->IsBeingDragged())
                return true;
    return false;
}

void TrackProjectServices::SelectTrack(int trackNumber)
{
    CTrack* chosen = list.GetTrackAtIndex(trackNumber);
    if (chosen == nullptr)
        return;
    for (CTrack* track : ListedTracks(list))
        if (track != chosen && track->IsSelected())
            track->SetSelected(false);
    chosen->SetSelected(true);
}

// The clip selection is the editor's.
void TrackProjectServices::SelectClip(ITrackClip* clip)
{
    auto* c = dynamic_cast<CClip*>(clip);
    CProgramModel* model = CProgramModel::Current();
    if (c == nullptr || model == nullptr)
        return;
    model->Editor().SelectClip(c, false);
    lastSelectedClip = c->GetClipID();
}

void TrackProjectServices::DeselectClip(ITrackClip* clip)
{
    auto* c = dynamic_cast<CClip*>(clip);
    if (CProgramModel* model = CProgramModel::Current(); c != nullptr && model != nullptr)
        model->Editor().DeselectClip(c);
}

ITrackClip* TrackProjectServices::FindClip(std::int32_t id) const
{
    if (id == 0)
        return nullptr;
    for (CTrack* track : ListedTracks(list))
        for (ITrackClip* clip : ClipsOf(*track))
            if (clip->GetClipID() == id)
                return clip;
    return nullptr;
}

std::int32_t TrackProjectServices::GetEditorClipID() const { return FindClip(editorClip) != nullptr ? editorClip : 0; }

void TrackProjectServices::SetEditorClipID(std::int32_t id) { editorClip = FindClip(id) != nullptr ? id : 0; }

bool TrackProjectServices::ClipExists(std::int32_t id) const { return FindClip(id) != nullptr; }

ITrackClip* TrackProjectServices::SplitClipAt(ITrackClip* clip, double adjustedTime)
{
    auto* source = dynamic_cast<CClip*>(clip);
    CProgramModel* model = CProgramModel::Current();
    if (source == nullptr || model == nullptr)
        return nullptr;
    CClip* left = source;
    CClip* right = nullptr;
    if (!model->Editor().SplitClipAt(adjustedTime, &left, &right))
        return nullptr;
    return right;
}

void TrackProjectServices::RemoveClip(ITrackClip* clip)
{
    if (clip == nullptr)
        return;
    if (CTrack* track = clip->GetTrack())
        track->RemoveClip(clip, true);
}

namespace
{
// A range that is shown and set, and not empty.
bool ShownRange(const transport::SectionRange& range, double& start, double& end)
{
    if (!range.IsShown() || !range.IsSet() || range.GetEnd() <= range.GetStart())
        return false;
    start = range.GetStart();
    end = range.GetEnd();
    return true;
}
} // namespace

bool TrackProjectServices::GetPunchRegion(double& start, double& end) const { return ShownRange(punch, start, end); }

bool TrackProjectServices::GetLoopRecording(double& start, double& end) const { return ShownRange(loop, start, end); }

void TrackProjectServices::AddLaneToSelectedTracks()
{
    TrackUndoManager().NextUndoSet("UNDO_AddLane");
    for (CTrack* track : ListedTracks(list))
        if (track->IsSelected() && track->GetKind() <= kTrackMIDI)
            track->InsertLane(true, true, track->GetLaneCount(), true, -1, false, false);
}

void TrackProjectServices::DeleteUnusedLanes()
{
    TrackUndoManager().NextUndoSet("UNDO_DelUnusedLanes");
    for (CTrack* track : ListedTracks(list))
    {
        if (!track->IsSelected() || track->GetLaneCount() < 2)
            continue;
        for (int lane = track->GetLaneCount() - 1; lane >= 0 && track->GetLaneCount() > 1; --lane)
        {
            const std::int32_t laneID = track->GetLane(lane) != nullptr ? track->GetLane(lane)->laneID : -1;
            bool used = false;
            for (ITrackClip* clip : ClipsOf(*track))
                used = used || clip->GetLaneID() == laneID;
            if (!used)
                track->DeleteLane(lane, true, false);
        }
    }
}

void TrackProjectServices::SetLastSelectedClip(ITrackClip* clip)
{
    lastSelectedClip = clip != nullptr ? clip->GetClipID() : 0;
}

// ---- the audio tracks' project ----

AudioTrackProject::AudioTrackProject(CProject& p, CAllTracks& l, TempoMap* map) : project(p), list(l), tempo(map) {}

std::vector<std::uint32_t> AudioTrackProject::GetSelectedTrackIDs() const
{
    std::vector<std::uint32_t> ids;
    for (CTrack* track : ListedTracks(list))
        if (track->IsSelected())
            ids.push_back(track->GetTrackID());
    return ids;
}

std::vector<CTrack*> AudioTrackProject::GetGroupMembers(std::uint64_t groupID) const
{
    std::vector<CTrack*> members;
    if (groupID == 0)
        return members;
    for (CTrack* track : ListedTracks(list))
        if (track->GetGroupID() == groupID)
            members.push_back(track);
    return members;
}

std::uint64_t AudioTrackProject::GetGestureStamp() const
{
    return static_cast<std::uint64_t>(juce::Desktop::getInstance().getMouseButtonClickCounter());
}

bool AudioTrackProject::ShowEffectsOnHeaders() const { return project.IsTrackHeaderEffectAreaShown(); }

std::vector<CTrack*> AudioTrackProject::GetSendTracks() const { return list.TracksOfKind(kTrackSend); }

CTrack* AudioTrackProject::FindSendTrack(int sendNumber) const
{
    for (CTrack* track : list.TracksOfKind(kTrackSend))
        if (auto* send = dynamic_cast<CPCMAudTrack*>(track); send != nullptr && send->GetSendNumber() == sendNumber)
            return track;
    return nullptr;
}

CTrack* AudioTrackProject::FindTrackByEngineTrack(const CPCMTrack* engineTrack) const
{
    if (engineTrack == nullptr)
        return nullptr;
    for (CTrack* track : ListedTracks(list))
        if (auto* audio = dynamic_cast<CPCMAudTrack*>(track); audio != nullptr && audio->GetEngineTrack() == engineTrack)
            return track;
    // The master track may be out of view.
    if (CTrack* master = list.FindHiddenTrackOfKind(kTrackMaster))
        if (auto* audio = dynamic_cast<CPCMAudTrack*>(master); audio != nullptr && audio->GetEngineTrack() == engineTrack)
            return master;
    return nullptr;
}

std::vector<CTrack*> AudioTrackProject::GetReceivingTracks() const
{
    std::vector<CTrack*> tracks;
    for (CTrack* track : ListedTracks(list))
    {
        const int kind = track->GetKind();
        if (kind == kTrackSend || kind == kTrackSubmix || kind == kTrackOutput)
            tracks.push_back(track);
    }
    return tracks;
}

void AudioTrackProject::SetParentTrack(CTrack* track, CTrack* parent)
{
    if (track == nullptr)
        return;
    if (list.FindNode(track) == nullptr)
    {
        if (parent != nullptr)
            pendingParents.push_back({track, track->GetTrackID(), parent->GetTrackID()});
        return;
    }
    list.SetParentKeepingPlace(track, parent);
}

std::vector<AudioTrackProject::PendingParent> AudioTrackProject::TakePendingParents()
{
    std::vector<PendingParent> taken;
    taken.swap(pendingParents);
    return taken;
}

void AudioTrackProject::SelectTrack(int trackNumber, bool clearOthers)
{
    CTrack* chosen = list.GetTrackAtIndex(trackNumber);
    if (chosen == nullptr)
        return;
    if (clearOthers)
        for (CTrack* track : ListedTracks(list))
            if (track != chosen && track->IsSelected())
                track->SetSelected(false);
    chosen->SetSelected(true);
}

void AudioTrackProject::DeselectTrack(int trackNumber)
{
    if (CTrack* track = list.GetTrackAtIndex(trackNumber))
        track->SetSelected(false);
}

std::vector<CTrack*> AudioTrackProject::CommandTracks(std::uint64_t groupID) const
{
    if (groupID != 0)
        return GetGroupMembers(groupID);
    std::vector<CTrack*> tracks;
    for (CTrack* track : ListedTracks(list))
        if (track->IsSelected())
            tracks.push_back(track);
    return tracks;
}

void AudioTrackProject::SetTracksSoloed(bool solo, std::uint64_t groupID)
{
    TrackUndoManager().NextUndoSet();
    for (CTrack* track : CommandTracks(groupID))
        if (track->IsSolo() != solo)
            track->ToggleSolo();
}

void AudioTrackProject::SetTracksMuted(bool mute, std::uint64_t groupID)
{
    TrackUndoManager().NextUndoSet();
    for (CTrack* track : CommandTracks(groupID))
        if (track->IsMute() != mute)
            track->ToggleMute();
}

void AudioTrackProject::SetSelectedTracksArmed(bool armed)
{
    TrackUndoManager().NextUndoSet();
    for (CTrack* track : CommandTracks(0))
        if (track->IsRecordable() && track->IsArmed() != armed)
            track->ToggleRecordArm();
}

void AudioTrackProject::UngroupSelectedTracks()
{
    TrackUndoManager().NextUndoSet();
    for (CTrack* track : CommandTracks(0))
        if (track->GetGroupID() != 0)
            track->SetGroupID(0);
}

std::string AudioTrackProject::GetProjectFolder() const
{
    std::string folder = project.GetProjectFolder();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

CSoundGroup* AudioTrackProject::GetRootGroup(bool invalidateLength)
{
    if (invalidateLength)
        project.MainGroup().InvalidateLengthCache();
    return &project.MainGroup();
}

void AudioTrackProject::DeselectAllClips()
{
    project.DeselectAllClips();
    if (CProgramModel* model = CProgramModel::Current())
        model->Editor().DeselectClips();
}

CTrack* AudioTrackProject::AddAudioTrack(int position, bool withUndo)
{
    CProgramModel* model = CProgramModel::Current();
    if (model == nullptr)
        return nullptr;
    return model->Editor().AddAudioTrack(position < 0 ? list.GetTrackCount() : position + 1, withUndo);
}

ITrackClip* AudioTrackProject::AddClipFromFile(CTrack* track, const std::string& path, double timeMs,
                                               const char* name, bool withUndo)
{
    if (dynamic_cast<CAudioTrack*>(track) == nullptr)
        return nullptr;
    auto* clip = new CAudioClip();
    // Ours while the clip is set up; the track takes its own.
    clip->AddReference();
    bool placed = clip->LoadFromFile(path.c_str(), false, false, true);
    if (!placed)
        LogFmtA("AddClipFromFile - %s did not load", path.c_str());
    if (placed && name != nullptr && name[0] != 0)
        clip->SetName(name, false);
    if (placed && withUndo)
        TrackUndoManager().NextUndoSet();
    if (placed)
        placed = track->AddClip(clip, timeMs, withUndo, track->GetActiveLane());
    clip->ReleaseReference();
    return placed ? clip : nullptr;
}

double AudioTrackProject::GetTempoAt(double timeMs) const
{
    double value = 120.0;
    if (tempo != nullptr)
        tempo->GetTempoAtTime(timeMs, &value);
    return value;
}

std::int32_t AudioTrackProject::GetKeyAt(double timeMs) const
{
    int key = 0;
    if (tempo != nullptr)
        tempo->GetKeyAtTime(timeMs, &key, nullptr);
    return key;
}

bool AudioTrackProject::HasTempoEventBetween(double fromMs, double toMs) const
{
    return tempo != nullptr && tempo->HasTempoEventInRange(fromMs, toMs);
}

double AudioTrackProject::GetNextKeyEventTime(double timeMs) const
{
    double next = 0.0;
    if (tempo != nullptr && tempo->GetNextTempoTime(timeMs, &next, TempoEventType::KeyChange))
        return next;
    return std::numeric_limits<double>::infinity();
}

void AudioTrackProject::UpdateAutoCrossfades(CTrack* track, double fromMs, double toMs)
{
    if (CProgramModel* model = CProgramModel::Current())
        model->Editor().UpdateAutoCrossfades(track, fromMs, toMs, nullptr, false, false);
}

void* AudioTrackProject::FindOrCreateEffectMapping(CAudioEffect* effect, CTrack* track, bool create)
{
    MIDIMappingManager* manager = MIDIMappingManager::GetInstance();
    return manager != nullptr ? manager->FindOrCreateEffectMapping(effect, track, create) : nullptr;
}

void AudioTrackProject::StopRecording()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr && mixer->Recording())
        mixer->Stop(0);
}

void AudioTrackProject::BeginFileActivity()
{
    if (fileActivity++ == 0)
        juce::MouseCursor::showWaitCursor();
}

void AudioTrackProject::EndFileActivity()
{
    if (fileActivity > 0 && --fileActivity == 0)
        juce::MouseCursor::hideWaitCursor();
}

void AudioTrackProject::ShowError(const char* titleKey, const std::string& body)
{
    LogFmtA("%s: %s", titleKey != nullptr ? titleKey : "", body.c_str());
    if (CProgramModel* model = CProgramModel::Current())
        model->ShowError(titleKey, body);
}
} // namespace pvmodel
