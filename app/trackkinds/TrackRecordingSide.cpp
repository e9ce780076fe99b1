#include "TrackRecordingSide.h"

#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "ITrackClip.h"
#include "TrackServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace trackrecording
{
bool IsArmedForArrangement(const CPCMAudTrack& track)
{
    return track.IsArmed() && !track.IsArmedForPerformance();
}

bool ArmForRecording(CPCMAudTrack& track)
{
    if (track.IsFrozen() || !track.IsRecordable())
        return false;
    if (track.IsArmed())
        return true;
    track.SnapshotState();
    track.ToggleRecordArm();
    if (!track.IsArmed())
        return false;
    track.AddStateUndo(false, nullptr, 0);
    return true;
}

void DisarmAfterRecording(CPCMAudTrack& track)
{
    if (!track.IsArmed())
        return;
    track.SnapshotState();
    track.ToggleRecordArm();
    track.AddStateUndo(false, nullptr, 0);
}

int LaneForNewRecording(const CTrack& track)
{
    const int count = track.GetLaneCount();
    if (count <= 0)
        return 0;
    ITrackProjectServices* project = Tracks().projectServices;
    const int selected = std::max(0, track.GetActiveLane());
    int lane = 0;
    double loopStart = 0.0, loopEnd = 0.0;
    const bool looping = project != nullptr && project->GetLoopRecording(loopStart, loopEnd);
    if (track.GetRecordMode() == kRecordReplace)
        lane = selected;
    else if (looping)
        lane = track.ChooseRecordLane();
    else if (project != nullptr && project->GetCaretTrack() != nullptr)
    {
        const CTrack* caret = project->GetCaretTrack();
        if (caret == &track)
            lane = project->GetCaretLane();
        else if (caret->GetTrackNumber() > track.GetTrackNumber())
            lane = selected;
    }
    return std::clamp(lane, 0, count - 1);
}

void RecordingRange(std::int64_t& in, std::int64_t& out)
{
    in = -1;
    out = -1;
    ITrackProjectServices* project = Tracks().projectServices;
    if (project == nullptr)
        return;
    double punchStart = 0.0, punchEnd = 0.0, loopStart = 0.0, loopEnd = 0.0;
    const bool punch = project->GetPunchRegion(punchStart, punchEnd);
    const bool loop = project->GetLoopRecording(loopStart, loopEnd);
    if (!punch && !loop)
        return;
    double start = 0.0, end = -1.0;
    if (punch)
    {
        start = punchStart;
        end = punchEnd;
    }
    if (loop)
    {
        start = std::max(start, loopStart);
        end = end < 0.0 ? loopEnd : std::min(end, loopEnd);
    }
    in = static_cast<std::int64_t>(std::llround(start));
    out = end < 0.0 ? -1 : static_cast<std::int64_t>(std::llround(end));
}

void ApplyRecordModeOverRange(CTrack& track, ITrackClip* clip, int phase, bool take)
{
    std::int64_t in = -1, out = -1;
    RecordingRange(in, out);
    if (phase == 1 && clip != nullptr)
        in = static_cast<std::int64_t>(clip->GetStartTime(false)), out = -1;
    track.ApplyRecordMode(clip, phase, 0, in, out, take, true, -1.0);
}

void SettleFinishedTake(CTrack& track, ITrackClip* clip, bool mute, bool take)
{
    if (juce::Component* view = clip->GetView())
        clip->SetLayer(view->getX() + 260);
    if (mute)
        clip->SetMuted(true, true, true);
    if (ITrackProjectServices* project = Tracks().projectServices)
        project->SelectClip(clip);
    track.AddRecordedClip(clip);
    // A muted take is an earlier loop pass: the record mode ends its pass
    // with the last take, which keeps every earlier one muted.
    if (!mute)
        ApplyRecordModeOverRange(track, clip, 2, take);
}

std::string RecordedClipName(int number, const std::string& trackName)
{
    std::string name = trackName;
    for (char& c : name)
        if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            c = ' ';
    char text[300];
    std::snprintf(text, sizeof text, "%02d %s", number, name.c_str());
    return text;
}
} // namespace trackrecording
