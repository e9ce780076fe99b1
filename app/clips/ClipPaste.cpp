// Pasting the clipboard's clips at the caret: per-kind anchor tracks, row
// distances kept over tracks of the same kind, fresh groups, the selection
// and the caret moved to the end of what was pasted.
#include "CClipboard.h"
#include "CClip.h"
#include "ClipViewServices.h"
#include "CTrack.h"
#include "TrackServices.h"

#include "fileutil/Log.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>

namespace
{
// The track kind a clip kind goes onto: audio 0, MIDI 1, video 2, text 9.
int TrackKindOf(int clipKind)
{
    switch (clipKind)
    {
    case kClipAudio: return 0;
    case kClipMIDI: return 1;
    case kClipVideo: return 2;
    case kClipTitle: return 9;
    default: return 11;
    }
}

// The lane of a track under a row, or its first lane; -1 without take lanes.
int LaneUnder(IClipEditProject& project, CTrack& track, int row)
{
    if (track.GetLaneCount() < 1)
        return -1;
    const int lane = project.GetTakeLaneAtY(track, row + 2);
    return lane >= 0 ? lane : 0;
}
}

bool CClipboard::Paste(double caretAdjusted, double caretReal, int caretRow)
{
    Log("CClipboard::Paste - Enter");
    IClipEditProject* project = ClipViews().project;
    if (project == nullptr)
        return false;
    char name[256] = {};
    MyLoadString("UNDO_Paste", name, sizeof(name));
    CUndoSetFreezer freezer(&TrackUndoManager(), name);
    project->RecordSelectionUndo(1);

    // The smallest offset lands on the caret; the topmost entry of each kind anchors it.
    double smallest = 99999999.0;
    int anchorEntry[2] = {-1, -1};
    for (int i = 0; i < GetCount(); ++i)
    {
        const TClipboardEntry& e = entries[static_cast<size_t>(i)];
        smallest = std::min(smallest, e.pasteOffset);
        const int k = e.clip->GetKind();
        if ((k == kClipAudio || k == kClipMIDI) && (anchorEntry[k] < 0 || e.row < entries[anchorEntry[k]].row))
            anchorEntry[k] = i;
    }
    const double base = entries.empty() ? 0.0 : smallest;
    const bool toSource = PastesOntoSourceTracks();
    const int pasteRow = toSource ? topmostRow - project->GetTrackAreaTop() : caretRow;

    CTrack* anchorTrack[2] = {nullptr, nullptr};
    int anchorLane[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
    {
        if (anchorEntry[k] < 0)
            continue;
        const std::int32_t kindTop = k == kClipAudio ? topmostAudioRow : topmostMidiRow;
        const int target = pasteRow + (toSource ? 0 : kindTop - topmostRow);
        anchorTrack[k] = project->FindTrackNearY(target + 2, TrackKindOf(k), true);
        if (anchorTrack[k] == nullptr && !(toSource && entries[anchorEntry[k]].clip->GetTrack() == nullptr))
            anchorTrack[k] = project->AddTrackOfKind(TrackKindOf(k));
        if (anchorTrack[k] != nullptr)
            anchorLane[k] = std::max(LaneUnder(*project, *anchorTrack[k], target), 0);
    }
    project->ClearGroupRemap();

    std::vector<CTrack*> touched;
    std::vector<CClip*> pasted;
    double latestEnd = -1.0;
    for (int i = 0; i < GetCount(); ++i)
    {
        TClipboardEntry& e = entries[static_cast<size_t>(i)];
        LogFmtA("Paste Sound %d - 0x%x", i, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(e.clip)));
        const int k = e.clip->GetKind();
        const bool audioOrMidi = k == kClipAudio || k == kClipMIDI;
        const int delta = e.row - (k == kClipAudio ? topmostAudioRow : k == kClipMIDI ? topmostMidiRow : topmostRow);
        CTrack* track = nullptr;
        int lane = -1;
        if (toSource)
        {
            track = project->FindTrackByID(e.sourceTrack);
            if (track == nullptr)
                continue;
            lane = LaneUnder(*project, *track, pasteRow + delta);
        }
        else
        {
            bool found = audioOrMidi && anchorTrack[k] != nullptr
                         && project->FindTrackForRow(anchorTrack[k], anchorLane[k], e.rowDistance, track, lane)
                         && track != nullptr;
            if (!found)
            {
                track = project->FindTrackNearY(pasteRow + delta + 2, TrackKindOf(k), false);
                if (track == nullptr)
                    track = project->AddTrackOfKind(k == kClipAudio ? 0 : k == kClipVideo ? 2 : k == kClipTitle ? 9 : 1);
                if (track == nullptr)
                    continue;
                lane = LaneUnder(*project, *track, pasteRow + delta);
            }
        }
        e.targetTrack = track->GetTrackID();
        if (std::find(touched.begin(), touched.end(), track) == touched.end())
            touched.push_back(track);
        CClip* copy = e.clip->Copy(-1.0, -1.0);
        if (copy == nullptr)
            continue;
        if (e.clip->GetGroup() != 0)
            copy->SetGroup(project->RemapGroup(e.clip->GetGroup()));
        if (!project->AddClipToTrack(*track, *copy, caretReal + e.pasteOffset - base, lane))
        {
            DeleteMyObject(copy);
            continue;
        }
        pasted.push_back(copy);
        latestEnd = std::max(latestEnd, copy->GetTempoAdjustedEnd());
    }
    project->RefreshClipGroups();
    const bool done = !pasted.empty();
    for (CTrack* track : touched)
        project->UpdateAutoCrossfades(track, caretAdjusted, std::max(latestEnd, caretAdjusted));
    project->SelectPastedClips(pasted);
    project->RecordSelectionUndo(2);
    if (latestEnd >= 0.0 && done)
        project->MoveCaret(latestEnd);
    Log("CClipboard::Paste - EXIT");
    return done || entries.empty();
}
