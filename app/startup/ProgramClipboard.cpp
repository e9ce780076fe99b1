// The project's side of the clipboard: what Cut, Copy, Paste, Crop and
// Delete take from the editor (selected clips, time selection, automation
// ranges, caret) and what they leave in it.
#include "ProgramClipboard.h"

#include "AutomationLaneBody.h"
#include "CAutomationLane.h"
#include "CClip.h"
#include "CClipboard.h"
#include "ClipViewServices.h"
#include "ClipboardAutomation.h"
#include "CTrack.h"
#include "EditSelection.h"
#include "EditTrackList.h"
#include "ProgramModel.h"
#include "ProjectEditor.h"
#include "TAutomationSelection.h"
#include "TrackServices.h"

#include "editorcontrols/CTrackSelRect.h"
#include "fileutil/Log.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <vector>

namespace pvclipboard
{
namespace
{
constexpr int kCut = 12002;
constexpr int kCopy = 12003;
constexpr int kPaste = 12004;
constexpr int kCrop = 12005;
constexpr int kDelete = 12006;

int VerticalScroll()
{
    IClipEditProject* project = ClipViews().project;
    return project != nullptr ? project->GetViewScroll(false).y : 0;
}

// The arrangement as the automation paste sees it: the editor's track list.
class EditorArrangement final : public IClipboardArrangement
{
public:
    explicit EditorArrangement(CProjectEditor& e) : editor(e) {}

    std::vector<CTrack*> FlattenedTracks() override
    {
        std::vector<CTrack*> tracks;
        const IEditTrackList& list = editor.TrackList();
        for (int i = 0; i < list.GetTrackCount(); ++i)
            if (CTrack* track = list.GetTrack(i); track != nullptr && list.IsTrackShown(track))
                tracks.push_back(track);
        return tracks;
    }

    int TrackIndexAtRow(int row) override
    {
        const IEditTrackList& list = editor.TrackList();
        const int y = row + VerticalScroll();
        const std::vector<CTrack*> tracks = FlattenedTracks();
        for (std::size_t i = 0; i < tracks.size(); ++i)
        {
            const int index = list.IndexOfTrack(tracks[i]);
            const int top = list.GetTrackTop(index);
            if (y >= top && y < top + list.GetTrackHeight(index))
                return static_cast<int>(i);
        }
        return -1;
    }

    int AutomationLaneAtRow(CTrack& track, int row) override
    {
        const IEditTrackList& list = editor.TrackList();
        const int index = list.IndexOfTrack(&track);
        if (index < 0)
            return -1;
        const int lane = track.AutomationLaneAtY(row + VerticalScroll() - list.GetTrackTop(index));
        return lane >= 0 ? lane : -1;
    }

    void BeginTempoEdit() override
    {
        if (IAutomationTimeGrid* grid = AutomationTimeGrid())
            grid->BeginTempoEdit();
    }

    void EndTempoEdit() override
    {
        if (IAutomationTimeGrid* grid = AutomationTimeGrid())
        {
            grid->SyncWithTempoMap();
            grid->EndTempoEdit();
        }
    }

private:
    CProjectEditor& editor;
};

std::vector<TSelectedClip> SelectedClips(CProjectEditor& editor)
{
    std::vector<TSelectedClip> selected;
    for (CClip* clip : editor.GetSelectedClips())
        if (clip != nullptr)
            selected.push_back({clip, clip->GetTrack() != nullptr ? clip->GetTrack()->GetTrackID() : 0u});
    return selected;
}

CTrackSelRect* TimeSelection(CProjectEditor& editor)
{
    CTrackSelRect* rect = editor.GetSelectionViews().trackRect;
    return rect != nullptr && rect->IsActive() ? rect : nullptr;
}

// The clipboard's ranges become a copy of the selected automation ranges with their values captured.
void TakeAutomation(CClipboard& board)
{
    TClipboardAutomation& taken = board.GetAutomation();
    taken.Clear();
    TAutomationSelection selection = AutomationSelection();
    if (selection.GetRangeCount() == 0)
        return;
    if (!selection.AreValuesCaptured())
        selection.CaptureValues();
    for (int i = 0; i < selection.GetRangeCount(); ++i)
    {
        const TAutomationSelRange* source = selection.GetRange(i);
        if (source == nullptr || !source->active)
            continue;
        TClipboardAutomationRange range;
        range.sourceTrack = source->trackID;
        range.laneOrdinal = source->laneOrdinal;
        range.start = source->start;
        range.end = source->end;
        if (source->wholeLane)
        {
            range.start = 0.0;
            range.end = source->points.empty() ? 0.0 : source->points.back().Time;
        }
        range.target = source->Target();
        range.low = source->minValue;
        range.high = source->maxValue;
        range.startValue = source->startValue;
        range.endValue = source->endValue;
        range.startPointAdded = source->startPointAdded;
        range.endPointAdded = source->endPointAdded;
        range.beganOnLane = source->fromRectangleTop;
        range.points = source->points;
        taken.ranges.push_back(std::move(range));
    }
    taken.RecomputeSpan();
}

bool DeleteSelectedAutomation()
{
    TAutomationSelection& selection = AutomationSelection();
    return selection.GetRangeCount() > 0 && selection.DeleteSelectedPoints();
}

void Finish(CProjectEditor& editor)
{
    CClipboard& board = ProjectClipboard();
    editor.SetClipboardFilled(board.HoldsAnything());
    if (IClipEditProject* project = ClipViews().project)
        project->RefreshViews();
}

bool Paste(CProjectEditor& editor, CClipboard& board)
{
    const TEditCaret& caret = editor.Caret();
    const IEditTrackList& list = editor.TrackList();
    if (caret.trackIndex < 0 || caret.trackIndex >= list.GetTrackCount())
    {
        Log("CProject::PasteSelection - the caret is on no track");
        return false;
    }
    const int row = list.GetTrackTop(caret.trackIndex) - VerticalScroll();
    EditorArrangement arrangement(editor);
    IClipboardArrangement* previous = ClipboardArrangement();
    ClipboardArrangement() = &arrangement;
    const bool pasted = board.Paste(caret.time, caret.realTime, row);
    ClipboardArrangement() = previous;
    return pasted;
}
} // namespace

CClipboard& ProjectClipboard()
{
    static CClipboard clipboard;
    return clipboard;
}

bool RunEditCommand(CProjectEditor& editor, int id, bool& handled)
{
    handled = id == kCut || id == kCopy || id == kPaste || id == kCrop || id == kDelete;
    if (!handled)
        return false;
    CClipboard& board = ProjectClipboard();
    std::vector<TSelectedClip> selected = SelectedClips(editor);
    CTrackSelRect* range = TimeSelection(editor);
    bool result = false;
    switch (id)
    {
    case kCopy:
        if (selected.empty() && AutomationSelection().GetRangeCount() == 0)
            break;
        TakeAutomation(board);
        result = board.Copy(selected, range, nullptr) || !board.GetAutomation().IsEmpty();
        break;
    case kCut:
    {
        if (selected.empty() && AutomationSelection().GetRangeCount() == 0)
            break;
        char name[256] = {};
        MyLoadString("UNDO_Cut", name, sizeof name);
        CUndoSetFreezer freezer(&editor.UndoManager(), name);
        result = board.Cut(selected, range, nullptr);
        TakeAutomation(board);
        result = DeleteSelectedAutomation() || result;
        break;
    }
    case kDelete:
    {
        char name[256] = {};
        MyLoadString("UNDO_Delete", name, sizeof name);
        CUndoSetFreezer freezer(&editor.UndoManager(), name);
        result = CClipboard::Delete(selected, range, false);
        result = DeleteSelectedAutomation() || result;
        break;
    }
    case kCrop:
        if (range != nullptr)
            result = CClipboard::Crop(selected, range);
        break;
    case kPaste:
        if (board.HoldsAnything())
            result = Paste(editor, board);
        break;
    default:
        break;
    }
    Finish(editor);
    return result;
}

bool RunProgramEditCommand(int id, bool& handled)
{
    handled = false;
    CProgramModel* model = CProgramModel::Current();
    return model != nullptr && RunEditCommand(model->Editor(), id, handled);
}
} // namespace pvclipboard
