// The MIDI track under a recording of the transport: the clip that shows the
// notes being recorded, and the clip it becomes when the recording ends.
#include "CMIDITrack.h"

#include "CLane.h"
#include "CMIDIClip.h"
#include "TrackRecordingSide.h"
#include "TrackServices.h"

#include "fileutil/Log.h"
#include "tonehub/midi/CMidiSound.h"

#include <algorithm>

ITrackClip* CMIDITrack::FindClipOfSound(const CMidiSound* sound) const
{
    if (sound == nullptr)
        return nullptr;
    if (auto* midi = dynamic_cast<CMIDIClip*>(midiRecordingClip); midi != nullptr && midi->GetSound() == sound)
        return midiRecordingClip;
    for (ITrackClip* clip : clips)
        if (auto* midi = dynamic_cast<CMIDIClip*>(clip); midi != nullptr && midi->GetSound() == sound)
            return clip;
    return nullptr;
}

bool CMIDITrack::BeginRecordingClip(CMidiSound* sound, double startReal, int lane, int number)
{
    if (sound == nullptr || engineTrack == nullptr)
        return false;
    const bool firstPass = !IsRecordPassActive();
    // A new lane takes the MIDI channel of the lane before it.
    while (GetLaneCount() > 0 && lane >= GetLaneCount())
    {
        const CLane* before = GetLane(GetLaneCount() - 1);
        const int channel = before != nullptr ? before->midiChannel : -1;
        if (InsertLane(true, false, -1, true, -1, false, false) == nullptr)
            break;
        SetLaneMidiChannel(GetLaneCount() - 1, channel, true);
    }
    lane = std::clamp(lane, 0, std::max(0, GetLaneCount() - 1));
    recordLane = lane;
    if (firstPass)
    {
        recordingFirstTake = true;
        trackrecording::ApplyRecordModeOverRange(*this, nullptr, 0, true);
    }
    auto* clip = new CMIDIClip(sound, true);
    clip->SetName(trackrecording::RecordedClipName(number, GetName()).c_str(), false);
    if (!AddClip(clip, startReal, false, lane))
    {
        LogFmtA("Recording: the MIDI recording clip could not be put on track %i", trackNumber);
        DeleteMyObject(clip);
        return false;
    }
    clip->SetRecording(true);
    midiRecordingClip = clip;
    midiRecordingSound = sound;
    recordingClipOpen = true;
    if (!firstPass)
        trackrecording::ApplyRecordModeOverRange(*this, clip, 1, false);
    return true;
}

void CMIDITrack::DropRecordingClip(CMidiSound* sound)
{
    ITrackClip* clip = FindClipOfSound(sound);
    if (clip == midiRecordingClip || clip == nullptr)
    {
        midiRecordingClip = nullptr;
        midiRecordingSound = nullptr;
        recordingClipOpen = false;
    }
    if (auto* midi = dynamic_cast<CMIDIClip*>(clip))
    {
        midi->SetRecording(false);
        RemoveClip(clip, false);
        // Off the track the clip is ours: it goes with its reference on the sound.
        DeleteMyObject(midi);
    }
    trackrecording::ApplyRecordModeOverRange(*this, nullptr, 2, recordingFirstTake);
}

bool CMIDITrack::FinishRecordingClip(CMidiSound* sound, bool mute)
{
    auto* clip = dynamic_cast<CMIDIClip*>(FindClipOfSound(sound));
    if (clip == nullptr)
    {
        LogFmtA("Recording: no MIDI recording clip of the finished sound on track %i", trackNumber);
        return false;
    }
    if (clip == midiRecordingClip)
    {
        midiRecordingClip = nullptr;
        midiRecordingSound = nullptr;
        recordingClipOpen = false;
    }
    const int lane = std::max(0, FindLaneIndex(clip->GetLaneID()));
    const double start = clip->GetStartTime(false);
    clip->SetRecording(false);
    clip->IncrementRefCount();
    RemoveClip(clip, false);
    // The caller's reference on the sound: the clip holds its own.
    CAudioAtom* atom = sound;
    DeleteAtom(&atom);
    const bool added = AddClip(clip, start, true, lane);
    if (added)
    {
        trackrecording::SettleFinishedTake(*this, clip, mute, recordingFirstTake);
        recordingFirstTake = false;
        clip->SetRecording(false);
    }
    else
        LogFmtA("Error - the recorded MIDI clip could not be put back on track %i", trackNumber);
    DeleteMyObject(clip);
    return added;
}
