// The audio track under a recording of the transport: the clip that shows
// the growing recording, and the clip it becomes when the recording ends.
#include "CAudioTrack.h"

#include "CAudioClip.h"
#include "CLane.h"
#include "TrackRecordingSide.h"
#include "TrackServices.h"

#include "fileutil/Log.h"
#include "tonehub/sounds/CPCMSound.h"

#include <algorithm>

namespace
{
// Adds take lanes until the lane exists.
void EnsureLane(CTrack& track, int lane)
{
    while (track.GetLaneCount() > 0 && lane >= track.GetLaneCount())
        if (track.InsertLane(true, false, -1, true, -1, false, false) == nullptr)
            break;
}
} // namespace

ITrackClip* CAudioTrack::FindClipOfSound(const CPCMSound* sound) const
{
    if (sound == nullptr)
        return nullptr;
    if (auto* audio = dynamic_cast<IAudioTrackClip*>(recordingClip); audio != nullptr && audio->GetSound() == sound)
        return recordingClip;
    for (ITrackClip* clip : clips)
        if (auto* audio = dynamic_cast<IAudioTrackClip*>(clip); audio != nullptr && audio->GetSound() == sound)
            return clip;
    return nullptr;
}

bool CAudioTrack::BeginRecordingClip(CPCMSound* sound, double startReal, int lane)
{
    if (sound == nullptr || engineTrack == nullptr)
        return false;
    const bool firstPass = !IsRecordPassActive();
    EnsureLane(*this, lane);
    lane = std::clamp(lane, 0, std::max(0, GetLaneCount() - 1));
    recordLane = lane;
    if (firstPass)
    {
        // The lanes get ready for the record mode before the first take lies on them.
        recordingFirstTake = true;
        trackrecording::ApplyRecordModeOverRange(*this, nullptr, 0, true);
    }
    CAudioClip* clip = CAudioClip::CreateForSound(sound);
    // Named after the track.
    clip->SetName(GetName(), false);
    if (!AddClip(clip, startReal, false, lane))
    {
        LogFmtA("Recording: the recording clip could not be put on track %i", trackNumber);
        DeleteMyObject(clip);
        return false;
    }
    clip->SetRecording(true);
    recordingClip = clip;
    recordingSound = sound;
    if (!firstPass)
        trackrecording::ApplyRecordModeOverRange(*this, clip, 1, false);
    LogFmtA("Creating new recording clip for track %i on lane %i", trackNumber, lane);
    return true;
}

void CAudioTrack::GrowRecordingClip(CPCMSound* sound, double lengthMs)
{
    auto* clip = dynamic_cast<CAudioClip*>(FindClipOfSound(sound));
    if (clip == nullptr || !clip->IsRecording())
        return;
    const double perPixel = clip->GetTimePerPixel();
    if (perPixel <= 0.0 || lengthMs < 0.0)
        return;
    const int width = std::max(1, static_cast<int>(lengthMs / perPixel));
    if (width != clip->GetWidth())
        clip->SetClipSize(width, clip->GetHeight(), true);
}

void CAudioTrack::DropRecordingClip(CPCMSound* sound)
{
    ITrackClip* clip = FindClipOfSound(sound);
    LogFmtA("Removing recording clip from track %i", trackNumber);
    if (clip != nullptr)
    {
        if (auto* audio = dynamic_cast<CAudioClip*>(clip))
            audio->SetRecording(false);
        RemoveClip(clip, false);
    }
    if (clip == recordingClip || clip == nullptr)
    {
        recordingClip = nullptr;
        recordingSound = nullptr;
    }
    trackrecording::ApplyRecordModeOverRange(*this, nullptr, 2, recordingFirstTake);
}

bool CAudioTrack::FinishRecordingClip(CPCMSound* sound, bool mute)
{
    auto* clip = dynamic_cast<CAudioClip*>(FindClipOfSound(sound));
    if (clip == nullptr)
    {
        LogFmtA("Recording: no recording clip of the finished sound on track %i", trackNumber);
        return false;
    }
    if (clip == recordingClip)
    {
        recordingClip = nullptr;
        recordingSound = nullptr;
    }
    const int lane = std::max(0, FindLaneIndex(clip->GetLaneID()));
    const double start = clip->GetStartTime(false);
    clip->SetRecording(false);
    // Off the track and back with undo, held by a reference of our own meanwhile.
    clip->AddReference();
    RemoveClip(clip, false);
    // The caller's reference on the sound: the clip holds its own.
    CAudioAtom* atom = sound;
    DeleteAtom(&atom);
    if (!clip->IsValid() || clip->GetFilePath() == nullptr)
    {
        LogFmtA("Error - failed to create new clip of recorded sound on track %i", trackNumber);
        clip->ReleaseReference();
        return false;
    }
    const bool added = AddClip(clip, start, true, lane);
    if (added)
    {
        sound->Sleep(false);
        trackrecording::SettleFinishedTake(*this, clip, mute, recordingFirstTake);
        recordingFirstTake = false;
    }
    else
        LogFmtA("Error - the recorded clip could not be put back on track %i", trackNumber);
    clip->ReleaseReference();
    return added;
}
