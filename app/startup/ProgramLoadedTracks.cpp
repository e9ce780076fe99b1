#include "ProgramLoadedTracks.h"

#include "CAllTracks.h"
#include "CPCMAudTrack.h"
#include "CTrack.h"

#include "fileutil/Log.h"

namespace pvmodel
{
void FinishLoadedTracks(CAllTracks& list, double fileVersion)
{
    const int count = list.GetTrackCount();
    for (int i = 0; i < count; ++i)
    {
        CTrack* track = list.GetTrackAtIndex(i);
        if (track == nullptr)
            continue;
        track->ReattachAutomationLanes(fileVersion < 1.7);
        const int linked = track->GetLinkedTrackIndex();
        if (linked != -1)
        {
            auto* reader = dynamic_cast<CPCMAudTrack*>(track);
            auto* source = dynamic_cast<CPCMAudTrack*>(list.GetTrackAtIndex(linked));
            if (reader != nullptr && source != nullptr && source->GetKind() == kTrackMIDI)
                reader->SetMIDIInput(source, false);
            else
                LogFmtA("CProgramModel - track %d names track %d as its MIDI input, which is no MIDI track", i, linked);
        }
        track->SnapshotState();
    }
}
} // namespace pvmodel
