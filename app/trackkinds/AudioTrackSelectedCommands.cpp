// The tuner and input monitoring switched over several audio tracks at once.
#include "CAudioTrack.h"

#include "AudioTrackServices.h"
#include "TrackServices.h"

#include "utilities/CUndoSetFreezer.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>

namespace
{
// Runs `apply` on each track in one undo set named by `key`.
template <typename Apply>
void InOneUndoStep(const char* key, const std::vector<CAudioTrack*>& tracks, Apply apply)
{
    char name[256] = {};
    MyLoadString(key, name, sizeof(name));
    CUndoSetFreezer freezer(&TrackUndoManager(), name);
    for (CAudioTrack* track : tracks)
        if (track != nullptr)
            apply(*track);
}
} // namespace

void CAudioTrack::ShowTunerOn(const std::vector<CAudioTrack*>& tracks, bool show)
{
    InOneUndoStep(show ? "UNDO_ShowTuner" : "UNDO_HideTuner", tracks, [show](CAudioTrack& track) {
        if (track.IsTunerShown() != show)
            track.SetTunerShown(show, true);
    });
}

void CAudioTrack::SetMonitoringOn(const std::vector<CAudioTrack*>& tracks, bool on)
{
    InOneUndoStep(on ? "UNDO_MonitorOn" : "UNDO_MonitorOff", tracks, [on](CAudioTrack& track) {
        if (track.IsMonitoring() != on)
            track.SetMonitoring(on, true);
    });
}

std::vector<CAudioTrack*> CAudioTrack::SelectedAudioTracksWithThis()
{
    std::vector<CAudioTrack*> tracks;
    if (IAudioTrackProject* project = AudioTracks().project)
        for (std::uint32_t id : project->GetSelectedTrackIDs())
            if (auto* t = dynamic_cast<CAudioTrack*>(CTrack::FindByTrackID(id)))
                tracks.push_back(t);
    if (std::find(tracks.begin(), tracks.end(), this) == tracks.end())
        tracks.push_back(this);
    return tracks;
}
