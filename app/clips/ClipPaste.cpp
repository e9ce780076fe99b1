// Pasting the clipboard's clips at the caret: per-kind anchor tracks, row
// distances kept over tracks of the same kind, fresh groups, the selection
// and the caret moved to the end of what was pasted.
#include "CClipboard.h"
#include "CClip.h"
#include "ClipViewServices.h"
#include "CTrack.h"
#include "TrackServices.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>

namespace
{
double AdjustedTimeOf(double real)
{
    CPCMMixer* mixer = GetCurrentMixer();
    TempoMap* map = mixer != nullptr ? mixer->GetTempoMap() : nullptr;
    return map != nullptr ? map->GetTempoAdjustedTime(real) : real;
}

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
    // With automation ranges, clips keep their distance from the copied range start.
    const double base = entries.empty() || !automation.IsEmpty() ? 0.0 : smallest;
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
    bool done = !pasted.empty();
    const bool rangesPasted = PasteAutomation(caretReal, pasteRow, touched) && !automation.IsEmpty();
    if (rangesPasted || done)
    {
        latestEnd = std::max(latestEnd, AdjustedTimeOf(caretReal + automation.latest - automation.earliest));
        done = true;
    }
    for (CTrack* track : touched)
        project->UpdateAutoCrossfades(track, caretAdjusted, std::max(latestEnd, caretAdjusted));
    project->SelectPastedClips(pasted);
    project->RecordSelectionUndo(2);
    if (latestEnd >= 0.0 && done)
        project->MoveCaret(latestEnd);
    Log("CClipboard::Paste - EXIT");
    // An empty clipboard counts as pasted and leaves the caret where it was.
    return done || !HoldsAnything();
}

void CClipboard::AssignAutomationTracks(int row)
{
    IClipboardArrangement* arrangement = ClipboardArrangement();
    const std::vector<CTrack*> tracks = arrangement != nullptr ? arrangement->FlattenedTracks() : std::vector<CTrack*>();
    auto indexOf = [&](std::int32_t id) {
        for (std::size_t i = 0; i < tracks.size(); ++i)
            if (static_cast<std::int32_t>(tracks[i]->GetTrackID()) == id)
                return static_cast<int>(i);
        return -1;
    };
    int start = arrangement != nullptr ? arrangement->TrackIndexAtRow(row) : -1;
    if (start < 0 || start >= static_cast<int>(tracks.size()))
        start = 0;

    std::vector<bool> taken(tracks.size(), false);
    std::vector<TClipboardAutomationRange>& ranges = automation.ranges;
    // A range goes where a pasted clip of its source track went.
    for (TClipboardAutomationRange& range : ranges)
    {
        range.targetTrack = -1;
        for (const TClipboardEntry& entry : entries)
            if (entry.targetTrack != 0 && static_cast<std::int32_t>(entry.sourceTrack) == range.sourceTrack)
            {
                range.targetTrack = static_cast<std::int32_t>(entry.targetTrack);
                if (const int index = indexOf(range.targetTrack); index >= 0)
                    taken[static_cast<std::size_t>(index)] = true;
                break;
            }
    }
    int previous = start - 1;
    for (std::size_t r = 0; r < ranges.size(); ++r)
    {
        TClipboardAutomationRange& range = ranges[r];
        if (range.targetTrack >= 0)
        {
            previous = std::max(indexOf(range.targetTrack), previous);
            continue;
        }
        if (r > 0 && ranges[r - 1].sourceTrack == range.sourceTrack && ranges[r - 1].targetTrack >= 0)
        {
            range.targetTrack = ranges[r - 1].targetTrack;
            continue;
        }
        for (int i = std::max(previous + 1, 0); i < static_cast<int>(tracks.size()); ++i)
            if (!taken[static_cast<std::size_t>(i)] && TrackTakesAutomation(*tracks[static_cast<std::size_t>(i)]))
            {
                range.targetTrack = static_cast<std::int32_t>(tracks[static_cast<std::size_t>(i)]->GetTrackID());
                taken[static_cast<std::size_t>(i)] = true;
                previous = i;
                break;
            }
    }
}

bool CClipboard::PasteAutomationRange(const TClipboardAutomationRange& range, CTrack& track, double realTime, int shift)
{
    return WriteAutomationRange(range, track, realTime, shift, PastesOntoSourceTracks());
}

bool CClipboard::PasteAutomationToSourceTracks(double realTime)
{
    IClipEditProject* project = ClipViews().project;
    IClipboardArrangement* arrangement = ClipboardArrangement();
    const bool tempo = std::any_of(automation.ranges.begin(), automation.ranges.end(),
                                   [](const TClipboardAutomationRange& r) { return r.target.type == kTempoEnvelopeType; });
    if (tempo && arrangement != nullptr)
        arrangement->BeginTempoEdit();
    bool written = false;
    for (TClipboardAutomationRange& range : automation.ranges)
    {
        range.targetTrack = range.sourceTrack;
        CTrack* track = project != nullptr && range.targetTrack >= 0
                            ? project->FindTrackByID(static_cast<std::uint32_t>(range.targetTrack))
                            : nullptr;
        if (track != nullptr && PasteAutomationRange(range, *track, realTime, -1))
            written = true;
    }
    if (tempo && arrangement != nullptr)
        arrangement->EndTempoEdit();
    return written;
}

bool CClipboard::PasteAutomation(double realTime, int row, std::vector<CTrack*>& touched)
{
    if (PastesOntoSourceTracks())
        return PasteAutomationToSourceTracks(realTime);
    if (automation.IsEmpty())
        return true;
    IClipEditProject* project = ClipViews().project;
    IClipboardArrangement* arrangement = ClipboardArrangement();
    if (project == nullptr)
        return false;
    AssignAutomationTracks(row);

    // Ranges selected from a lane go to the lane under the paste row, keeping their order.
    int shift = 0;
    const TClipboardAutomationRange& first = automation.ranges.front();
    if (first.beganOnLane && first.targetTrack >= 0 && arrangement != nullptr)
        if (CTrack* track = project->FindTrackByID(static_cast<std::uint32_t>(first.targetTrack)))
        {
            const int lane = arrangement->AutomationLaneAtRow(*track, row + 1);
            shift = lane < 0 ? 0 : lane - first.laneOrdinal;
        }

    if (arrangement != nullptr)
        arrangement->BeginTempoEdit();
    bool written = false;
    for (const TClipboardAutomationRange& range : automation.ranges)
    {
        if (range.targetTrack < 0)
            continue;
        CTrack* track = project->FindTrackByID(static_cast<std::uint32_t>(range.targetTrack));
        if (track == nullptr)
            continue;
        const int rangeShift = range.sourceTrack == first.sourceTrack ? shift : 0;
        if (!PasteAutomationRange(range, *track, realTime + range.start - automation.earliest, rangeShift))
            continue;
        written = true;
        if (std::find(touched.begin(), touched.end(), track) == touched.end())
            touched.push_back(track);
    }
    if (arrangement != nullptr)
        arrangement->EndTempoEdit();
    return written;
}
