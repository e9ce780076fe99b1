// Copy, Cut, Delete and Crop of the selected clips under the time selection.
#include "CClipboard.h"
#include "CClip.h"
#include "ClipViewServices.h"
#include "CTrack.h"
#include "TrackServices.h"
#include "UndoSets.h"

#include "editorcontrols/CTrackSelRect.h"
#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cmath>

namespace
{
double RealTimeOf(double adjusted)
{
    CPCMMixer* mixer = GetCurrentMixer();
    TempoMap* map = mixer != nullptr ? mixer->GetTempoMap() : nullptr;
    return map != nullptr ? map->GetRealTime(adjusted) : adjusted;
}

bool Applies(const CTrackSelRect* selection)
{
    return selection != nullptr && selection->IsActive();
}

void Drop(std::vector<TSelectedClip>& selected, CClip* clip)
{
    selected.erase(std::remove_if(selected.begin(), selected.end(),
                                  [clip](const TSelectedClip& s) { return s.clip == clip; }),
                   selected.end());
    clip->SetSelected(false);
}

void NotReallySelected(const char* operation, std::vector<TSelectedClip>& selected, CClip* clip, const TClipPart& part)
{
    LogFmtA("CClipboard::%s - 0x%x was not really selected (%g - %g) - skipped", operation,
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(clip)), part.start, part.end);
    Drop(selected, clip);
}

// A piece of a clip added to its track in its lane, its group remapped.
bool AddPiece(CClip& clip, CTrack& track, double from, double to, double at, bool remap)
{
    IClipEditProject* project = ClipViews().project;
    CClip* piece = clip.Copy(from, to);
    if (piece == nullptr || project == nullptr)
    {
        DeleteMyObject(piece);
        return false;
    }
    if (remap && clip.GetGroup() != 0)
        piece->SetGroup(project->RemapGroup(clip.GetGroup()));
    const int lane = track.FindLaneIndex(clip.GetLaneId());
    if (!project->AddClipToTrack(track, *piece, at, lane))
    {
        DeleteMyObject(piece);
        return false;
    }
    return true;
}

// The pieces left and right of a cut or deleted part, from 20 ms on.
void AddSidePieces(CClip& clip, CTrack& track, const TClipPart& part, const CTrackSelRect* selection)
{
    const double clipStart = clip.GetAbsoluteOffset(false);
    const double length = clip.GetLength();
    if (part.start >= kMinPieceMs)
        AddPiece(clip, track, 0.0, part.start, clipStart, true);
    if (length - part.end >= kMinPieceMs)
    {
        const double at = clip.GetObeyTempoMap() || selection == nullptr
                              ? clipStart + part.end
                              : RealTimeOf(std::max(selection->GetStart(), selection->GetEnd()));
        AddPiece(clip, track, part.end, length, at, true);
    }
}

// After a pass that changed tracks.
void FinishEdit(const std::vector<CTrack*>& touched, const CTrackSelRect* selection, bool hide)
{
    IClipEditProject* project = ClipViews().project;
    if (project == nullptr)
        return;
    project->RefreshClipGroups();
    if (hide)
        project->HideTimeSelections();
    for (CTrack* track : touched)
        project->UpdateAutoCrossfades(track, selection != nullptr ? selection->GetStart() : 0.0,
                                      selection != nullptr ? selection->GetEnd() : 0.0);
}

void Touch(std::vector<CTrack*>& touched, CTrack* track)
{
    if (std::find(touched.begin(), touched.end(), track) == touched.end())
        touched.push_back(track);
}
}

void ClipSelectionRange(CClip& clip, const CTrackSelRect& selection, double& start, double& end)
{
    const double selStart = std::min(selection.GetStart(), selection.GetEnd());
    const double selEnd = std::max(selection.GetStart(), selection.GetEnd());
    if (clip.GetObeyTempoMap())
    {
        start = std::min(selection.startRealTime, selection.endRealTime);
        end = std::max(selection.startRealTime, selection.endRealTime);
        return;
    }
    const double adjustedStart = clip.GetTempoAdjustedStart();
    const double realStart = clip.GetAbsoluteOffset(false);
    start = selStart > adjustedStart ? realStart + (selStart - adjustedStart)
                                     : std::min(selection.startRealTime, selection.endRealTime);
    end = std::min(selEnd, clip.GetTempoAdjustedEnd()) - adjustedStart + realStart;
}

TClipPart ClipPartInRange(CClip& clip, double rangeStart, double rangeEnd)
{
    const double clipStart = clip.GetAbsoluteOffset(false);
    const double length = clip.GetLength();
    TClipPart part;
    part.start = clipStart >= rangeStart ? 0.0 : rangeStart - clipStart;
    part.end = clipStart + length <= rangeEnd ? length : rangeEnd - clipStart;
    return part;
}

CClipboard::~CClipboard()
{
    Clear();
}

void CClipboard::Clear()
{
    for (TClipboardEntry& entry : entries)
        DeleteMyObject(entry.clip);
    entries.clear();
    topmostRow = topmostAudioRow = topmostMidiRow = INT_MAX;
    pasteOntoSourceTracks = 0;
}

bool CClipboard::Copy(std::vector<TSelectedClip>& selected, CTrackSelRect* selection,
                      const std::vector<CTrackSelRect*>* wholeRanges)
{
    Log("CClipboard::Copy - ENTER");
    const bool result = Take(selected, selection, wholeRanges, false);
    Log("CClipboard::Copy - EXIT");
    return result;
}

bool CClipboard::Cut(std::vector<TSelectedClip>& selected, CTrackSelRect* selection,
                     const std::vector<CTrackSelRect*>* wholeRanges)
{
    Log("CClipboard::Cut - ENTER");
    NewUndoSet(TrackUndoManager(), "UNDO_Cut");
    const bool result = Take(selected, selection, wholeRanges, true);
    Log("CClipboard::Cut - EXIT");
    return result;
}

bool CClipboard::Take(std::vector<TSelectedClip>& selected, CTrackSelRect* selection,
                      const std::vector<CTrackSelRect*>* wholeRanges, bool cut)
{
    IClipEditProject* project = ClipViews().project;
    Clear();
    pasteOntoSourceTracks = project != nullptr && project->HasSelectedAutomationRegions() ? 1 : 0;
    if (cut && project != nullptr)
        project->ClearGroupRemap();

    const bool active = Applies(selection);
    const int top = active ? selection->GetAbsY() : 0;
    const int bottom = active ? top + selection->GetHeight() : INT_MAX;

    // Every clip selected at the start is examined, even when others drop out.
    const std::vector<TSelectedClip> pass = selected;
    double earliest = 0.0;
    CClip* earliestClip = nullptr;
    for (const TSelectedClip& s : pass)
        if (earliestClip == nullptr || s.clip->GetAbsoluteOffset(false) < earliest)
        {
            earliest = s.clip->GetAbsoluteOffset(false);
            earliestClip = s.clip;
        }
    double reference = earliest;
    const int wholeCommand = cut ? kCommandCutWhole : kCommandCopyWhole;
    double gap = 0.0;
    const double selRealStart = selection != nullptr ? std::min(selection->startRealTime, selection->endRealTime) : 0.0;
    if (selection != nullptr && project != nullptr && project->GetCurrentCommandID() == wholeCommand
        && earliestClip != nullptr && earliest < selRealStart)
        gap = selRealStart - earliest;

    bool result = false;
    std::vector<CTrack*> touched;
    for (size_t i = 0; i < pass.size(); ++i)
    {
        CClip* clip = pass[i].clip;
        if (cut && (clip->IsRecording() || clip->IsLocked()))
            continue;
        CTrackSelRect* range = selection;
        const bool wholeRange = wholeRanges != nullptr && i < wholeRanges->size();
        if (wholeRange)
            range = (*wholeRanges)[i];
        const bool rangeApplies = Applies(range) && !clip->IsRecording();
        TClipPart part;
        if (Applies(range) && clip->IsRecording())
        {
            // A clip still being recorded is not really selected.
            if (!cut)
                NotReallySelected("Copy", selected, clip, part);
            continue;
        }
        double rangeStart = 0.0;
        double rangeEnd = 0.0;
        if (rangeApplies)
        {
            ClipSelectionRange(*clip, *range, rangeStart, rangeEnd);
            reference = rangeStart;
        }
        const bool onTrack = clip->GetPlacement() == kClipOnTrack;
        if (rangeApplies && onTrack)
        {
            const double clipStart = clip->GetAbsoluteOffset(false);
            const bool partly = clipStart < rangeStart || clipStart + clip->GetLength() > rangeEnd;
            if (cut || partly)
            {
                if (!cut && partly && (clip->GetAbsY() < top || clip->GetAbsY() > bottom))
                    continue;  // outside the selection's rows: stays selected
                part = ClipPartInRange(*clip, rangeStart, rangeEnd);
                if (part.end - part.start <= 1.0)
                {
                    NotReallySelected(cut ? "Cut" : "Copy", selected, clip, part);
                    continue;
                }
            }
        }
        LogFmtA(cut ? "Cut Sound %d - 0x%x start = %f, end = %f" : "Copy Clip %d - 0x%x start = %g, end = %g",
                static_cast<int>(i), static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(clip)), part.start,
                part.end);
        CClip* copy = clip->Copy(part.start, part.end);
        if (copy == nullptr)
            continue;
        if (cut && part.start >= 0.0)
        {
            if (part.start < 1.0)
                part.start = 0.0;
            if (part.end < 1.0)
                part.end = clip->GetLength();
        }
        TClipboardEntry entry;
        entry.clip = copy;
        copy->IncrementRefCount();
        entry.row = clip->GetAbsY();
        entry.column = clip->GetAbsX();
        entry.performanceSet = clip->GetSlot() != nullptr && project != nullptr ? project->GetPerformanceSet(*clip) : -1;
        entry.sourceTrack = pass[i].trackID;
        const bool audioOrMidi = clip->GetKind() == kClipAudio || clip->GetKind() == kClipMIDI;
        entry.rowDistance = audioOrMidi && project != nullptr ? project->GetRowDistance(*clip) : 0;
        const double clipStart = clip->GetAbsoluteOffset(false);
        entry.pasteOffset = std::max(clipStart + std::max(part.start, 0.0) - reference, 0.0);
        if (gap > 0.0 && clip != earliestClip)
        {
            if (wholeRange && range != nullptr && std::min(range->startRealTime, range->endRealTime) < selRealStart)
                entry.pasteOffset +=
                    std::max(gap - (selRealStart - std::min(range->startRealTime, range->endRealTime)), 0.0);
            else
                entry.pasteOffset += gap;
        }
        topmostRow = std::min(topmostRow, entry.row);
        if (clip->GetKind() == kClipAudio)
            topmostAudioRow = std::min(topmostAudioRow, entry.row);
        else if (clip->GetKind() == kClipMIDI)
            topmostMidiRow = std::min(topmostMidiRow, entry.row);
        entries.push_back(entry);
        result = true;

        if (!cut || clip->IsLocked() || clip->IsFrozen() || project == nullptr)
            continue;
        CTrack* track = clip->GetTrack();
        if (track == nullptr)
        {
            LogFmtA("Cut clip ERROR -> CLIP %x did not have a track!",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(clip)));
            continue;
        }
        Touch(touched, track);
        if (part.start >= 0.0)
            AddSidePieces(*clip, *track, part, selection);
        project->RemoveClip(*clip);
    }
    if (cut)
        FinishEdit(touched, selection, Applies(selection));
    return result;
}

bool CClipboard::Delete(std::vector<TSelectedClip>& selected, CTrackSelRect* selection, bool force)
{
    Log("CClipboard::Delete - ENTER");
    char name[256] = {};
    MyLoadString("UNDO_Delete", name, sizeof(name));
    CUndoSetFreezer freezer(&TrackUndoManager(), name);
    IClipEditProject* project = ClipViews().project;
    const std::vector<TSelectedClip> pass = selected;
    if (project != nullptr)
        project->ClearGroupRemap();
    const bool active = Applies(selection);
    bool deleted = false;
    std::vector<CTrack*> touched;
    for (size_t i = 0; i < pass.size(); ++i)
    {
        CClip* clip = pass[i].clip;
        if (!force && (clip->IsLocked() || clip->IsFrozen()))
            continue;
        TClipPart part;
        if (active && clip->GetPlacement() == kClipOnTrack)
        {
            if (clip->IsRecording())
            {
                NotReallySelected("Delete", selected, clip, part);
                continue;
            }
            double rangeStart = 0.0;
            double rangeEnd = 0.0;
            ClipSelectionRange(*clip, *selection, rangeStart, rangeEnd);
            part = ClipPartInRange(*clip, rangeStart, rangeEnd);
            if (part.end - part.start <= 1.0)
            {
                NotReallySelected("Delete", selected, clip, part);
                continue;
            }
        }
        LogFmtA("Delete Sound %d - 0x%x start = %g, end = %g", static_cast<int>(i),
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(clip)), part.start, part.end);
        if (project == nullptr)
            continue;
        if (part.start >= 0.0)
        {
            CTrack* track = clip->GetTrack();
            if (track == nullptr)
            {
                LogFmtA("Delete clip ERROR -> CLIP %x did not have a track!",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(clip)));
                continue;
            }
            Touch(touched, track);
            AddSidePieces(*clip, *track, part, selection);
        }
        clip->RemoveMelodyne(true);
        project->RemoveClip(*clip);
        deleted = true;
    }
    if (project != nullptr)
    {
        project->RefreshClipGroups();
        if (deleted)
            FinishEdit(touched, selection, active);
    }
    Log("CClipboard::Delete - EXIT");
    return deleted;
}

bool CClipboard::Crop(std::vector<TSelectedClip>& selected, CTrackSelRect* selection)
{
    Log("CClipboard::Crop - ENTER");
    NewUndoSet(TrackUndoManager(), "UNDO_Crop");
    IClipEditProject* project = ClipViews().project;
    const std::vector<TSelectedClip> pass = selected;
    bool result = false;
    std::vector<CTrack*> touched;
    if (Applies(selection) && project != nullptr)
    {
        const double selStart = std::min(selection->GetStart(), selection->GetEnd());
        const double selEnd = std::max(selection->GetStart(), selection->GetEnd());
        for (size_t i = 0; i < pass.size(); ++i)
        {
            CClip* clip = pass[i].clip;
            if (clip->GetPlacement() != kClipOnTrack || clip->IsLocked() || clip->IsFrozen())
                continue;
            double rangeStart = 0.0;
            double rangeEnd = 0.0;
            if (clip->GetObeyTempoMap())
            {
                rangeStart = RealTimeOf(selStart);
                rangeEnd = RealTimeOf(selEnd);
            }
            else
            {
                rangeStart = clip->GetAbsoluteOffset(false) + (selStart - clip->GetTempoAdjustedStart());
                rangeEnd = rangeStart + (selEnd - selStart);
            }
            TClipPart part = ClipPartInRange(*clip, rangeStart, rangeEnd);
            if (part.end - part.start <= 1.0)
            {
                NotReallySelected("Crop", selected, clip, part);
                continue;
            }
            if (part.start < 1.0)
                part.start = 0.0;
            LogFmtA("Crop Sound %d - 0x%x start = %g, end = %g", static_cast<int>(i),
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(clip)), part.start, part.end);
            CTrack* track = clip->GetTrack();
            if (track == nullptr)
            {
                LogFmtA("Crop clip ERROR -> CLIP %x did not have a track!",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(clip)));
                continue;
            }
            Touch(touched, track);
            const double at = clip->GetObeyTempoMap()
                                  ? clip->GetAbsoluteOffset(false) + part.start
                                  : RealTimeOf(clip->GetTempoAdjustedStart() + part.start);
            if (AddPiece(*clip, *track, part.start, part.end, at, false))
                result = true;
            project->RemoveClip(*clip);
        }
    }
    FinishEdit(touched, selection, Applies(selection));
    Log("CClipboard::Crop - EXIT");
    return result;
}

namespace
{
// A range of its own for one clip; the bounds are set directly, without the
// row snapping of the arrangement's rectangle.
class CWholeClipRange final : public CTrackSelRect
{
public:
    void SetBounds(double start, double end)
    {
        m_start = start;
        m_end = end;
    }
};

// The range fields of a selection: its track and lane span, real-time bounds and active flag.
void CopyRange(const CTrackSelRect& from, CTrackSelRect& to)
{
    to.firstTrackIndex = from.firstTrackIndex;
    to.firstTrackId = from.firstTrackId;
    to.firstAutomationLane = from.firstAutomationLane;
    to.firstTakeLane = from.firstTakeLane;
    to.firstRegionRow = from.firstRegionRow;
    to.lastTrackIndex = from.lastTrackIndex;
    to.lastTrackId = from.lastTrackId;
    to.lastAutomationLane = from.lastAutomationLane;
    to.lastTakeLane = from.lastTakeLane;
    to.lastRegionRow = from.lastRegionRow;
    to.startRealTime = from.startRealTime;
    to.endRealTime = from.endRealTime;
    to.anchorTrackIndex = from.anchorTrackIndex;
    to.anchorRegionRow = from.anchorRegionRow;
    to.SetActive(from.IsActive(), false);
}
}

void CClipboard::MakeWholeClipRanges(std::vector<std::unique_ptr<CTrackSelRect>>& out,
                                     const std::vector<TSelectedClip>& selected, const CTrackSelRect& selection)
{
    out.clear();
    const double selStart = std::min(selection.GetStart(), selection.GetEnd());
    const double selEnd = std::max(selection.GetStart(), selection.GetEnd());
    const double realStart = std::min(selection.startRealTime, selection.endRealTime);
    const double realEnd = std::max(selection.startRealTime, selection.endRealTime);
    for (const TSelectedClip& s : selected)
    {
        auto range = std::make_unique<CWholeClipRange>();
        CopyRange(selection, *range);
        range->SetBounds(std::min(selStart, s.clip->GetTempoAdjustedStart()),
                         std::max(selEnd, s.clip->GetTempoAdjustedEnd()));
        const double clipStart = s.clip->GetAbsoluteOffset(false);
        range->startRealTime = std::min(realStart, clipStart);
        range->endRealTime = std::max(realEnd, clipStart + s.clip->GetLength());
        out.push_back(std::move(range));
    }
}

void CClipboard::ExtendAutomationToClips(TClipboardAutomation& out, const std::vector<TSelectedClip>& selected,
                                         const TClipboardAutomation& ranges)
{
    out = ranges;
    double earliest = 999999999.0;
    for (const TSelectedClip& s : selected)
        earliest = std::min(earliest, s.clip->GetAbsoluteOffset(false));
    for (const TSelectedClip& s : selected)
    {
        const double clipStart = s.clip->GetAbsoluteOffset(false);
        const double clipEnd = clipStart + s.clip->GetLength();
        for (TClipboardAutomationRange& range : out.ranges)
        {
            if (range.sourceTrack != static_cast<std::int32_t>(s.trackID))
                continue;
            const bool meets = clipStart <= range.end && (range.start < clipStart || clipEnd > range.start);
            if (!meets)
                continue;
            range.points.clear();
            range.startValue = range.endValue = 0.0;
            range.startPointAdded = range.endPointAdded = false;
            const double before = range.start;
            range.start = std::min(range.start, clipStart);
            range.end = std::max(range.end, clipEnd);
            if (clipStart > earliest && before > earliest)
            {
                double offset = before - earliest;
                if (before > clipStart)
                    offset -= before - clipStart;
                range.pasteOffset = std::max(offset, 0.0);
            }
        }
    }
    out.RecomputeSpan();
}
