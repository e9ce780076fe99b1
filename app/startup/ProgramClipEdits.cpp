// The arrangement's clip-selection operations that the clip views drive, over
// the project editor, the track list and the window's panes; clips drawn under
// automation envelopes.
#include "ProgramClipServices.h"

#include "CAllTracks.h"
#include "CAudioClip.h"
#include "CClip.h"
#include "CMIDIClip.h"
#include "CProject.h"
#include "CTrack.h"
#include "ProjectEditor.h"
#include "ProjectWindowLayout.h"
#include "TimeRuler.h"
#include "TrackListHost.h"
#include "TrackViewServices.h"
#include "TransportServices.h"
#include "UndoSets.h"

#include "EditTrackList.h"
#include "object/KYRGuiObject.h"

#include <algorithm>
#include <climits>

namespace pvmodel
{
ClipEditProject::ClipEditProject(CProject& p, CPCMMixer* m, CProjectEditor& e,
                                 transport::SectionRange& loopRange, CClipGroupManager& clipGroups)
    : ClipServicesBase(p, m, e), loop(loopRange), groups(clipGroups)
{
}

void ClipEditProject::SelectClipAlone(CClip& clip, bool selectTrack)
{
    editor.SelectClipWithGroup(&clip, false, false);
    editor.SetEditorClip(&clip);
    if (selectTrack)
        if (const int index = TrackIndexOf(clip.GetTrack()); index >= 0)
            editor.SelectTrack(index, false, -1, true, false);
}

void ClipEditProject::SelectClip(CClip& clip, bool keepOthers) { editor.SelectClipWithGroup(&clip, keepOthers, false); }

std::vector<CClip*> ClipEditProject::GetSelectedClips() const { return editor.GetSelectedClips(); }

void ClipEditProject::MuteSelectedClips(bool mute) { editor.MuteSelectedClips(mute); }

void ClipEditProject::LockSelectedClips(bool lock) { editor.LockSelectedClips(lock); }

void ClipEditProject::UpdateAutoCrossfades(CTrack* track, double from, double to)
{
    editor.UpdateAutoCrossfades(track, from, to, nullptr, false, false);
}

void ClipEditProject::RefreshViews()
{
    if (auto* host = WindowAs<ITrackListHost>())
        host->RefreshArrangement();
}

std::uint64_t ClipEditProject::NewClipGroupKey()
{
    const std::uint64_t key = groups.NewGroupID();
    groups.SetLastGroupID(key);
    return key;
}

void ClipEditProject::ResizeSelectedClips(int mode, double delta, bool startSet, bool apply)
{
    editor.ResizeSelectedClips(mode, delta, startSet, apply);
}

bool ClipEditProject::SelectInRect(const TClipSelectRect& rect, int phase)
{
    auto* host = WindowAs<ITrackViewHost>();
    return host != nullptr && host->SelectInRect(phase, rect.x, rect.y, rect.width, rect.height, rect.flags, phase == 1);
}

void ClipEditProject::ClearSelectionRect()
{
    if (auto* host = WindowAs<ITrackListHost>())
        host->ClearSelectionRect();
}

bool ClipEditProject::IsSelectionRectActive() const
{
    auto* host = WindowAs<ITrackListHost>();
    return host != nullptr && host->IsSelectionRectShown();
}

void ClipEditProject::SplitSelectedClips() { editor.SplitSelectedClips(false); }

bool ClipEditProject::IsTimeRangeSelected(bool panel) const { return !panel && editor.IsRangeActive(); }

bool ClipEditProject::GetTimeSelection(double& start, double& end) const
{
    if (!editor.IsRangeActive())
        return false;
    start = editor.RealTime(editor.GetRangeStart());
    end = editor.RealTime(editor.GetRangeEnd());
    return true;
}

POINT ClipEditProject::GetViewScroll(bool slot) const
{
    IProjectWindowPanes* panes = Panes();
    if (slot || panes == nullptr)
        return POINT{0, 0};
    return POINT{panes->GetHorizontalScroll(), panes->GetVerticalScroll()};
}

void ClipEditProject::MovePlaybackIndicatorToCaret(bool snapToGrid)
{
    IProjectWindowPanes* panes = Panes();
    if (panes == nullptr)
        return;
    double time = editor.RealTime(editor.Caret().time);
    if (snapToGrid && panes->HasSnapSetting())
        time = panes->SnapTime(time);
    panes->SetPlayPosition(time);
}

bool ClipEditProject::IsSnapOn() const
{
    IProjectWindowPanes* panes = Panes();
    return panes != nullptr && panes->HasSnapSetting();
}

void ClipEditProject::SuspendSnapForModifiers(int flags)
{
    if (IProjectWindowPanes* panes = Panes())
        panes->SuspendSnapForModifiers(flags);
}

bool ClipEditProject::GetTrackBodyAbsX(CTrack* track, int& x) const
{
    if (track == nullptr)
        return false;
    auto* body = dynamic_cast<KYRGuiObject*>(track->GetBodyFrame());
    if (body == nullptr || !body->isShowing())
        return false;
    x = body->GetAbsX();
    return true;
}

int ClipEditProject::GetClipLaneIndex(const CClip& clip) const
{
    CTrack* track = clip.GetTrack();
    return track != nullptr ? track->FindLaneIndex(clip.GetLaneID()) : -1;
}

bool ClipEditProject::HasSomethingToDelete() const { return editor.CanCutOrDelete(); }

void ClipEditProject::RunEditCommand(int commandId)
{
    if (auto* host = WindowAs<ITrackViewHost>())
        host->EditSelection(commandId);
}

void ClipEditProject::DeleteSelection() { editor.DeleteSelection(); }

void ClipEditProject::SetLoopToTrim()
{
    const std::vector<CClip*>& selected = editor.GetSelectedClips();
    if (selected.empty())
        return;
    double start = 1e300;
    double end = 0.0;
    for (CClip* clip : selected)
    {
        start = std::min(start, clip->GetStartTime(false));
        end = std::max(end, clip->GetEndTime(false));
    }
    if (end <= start)
        return;
    loop.SetRange(start, end);
    loop.Show(true);
    RefreshViews();
}

void ClipEditProject::MergeSelectedClips() { editor.JoinSelectedClips(); }

void ClipEditProject::ResetCropOnSelectedClips()
{
    const std::vector<CClip*> selected = editor.GetSelectedClips();
    if (selected.empty())
        return;
    FrozenUndoSet set(editor.UndoManager(), "UNDO_ResetCrop");
    for (CClip* clip : selected)
        if (!clip->IsLocked())
            clip->ResetCrop();
}

void ClipEditProject::RemoveClip(CClip& clip) { editor.RemoveClip(&clip, true); }

bool ClipEditProject::AddClipToTrack(CTrack& track, CClip& clip, double start, int laneIndex)
{
    clip.SaveUndoState();
    if (!track.AddClip(&clip, std::max(0.0, start), true, std::max(laneIndex, 0)))
        return false;
    clip.AddUndo(false, nullptr, true);
    return true;
}

int ClipEditProject::GetRowDistance(const CClip& clip) const
{
    // The top-most selected clip of the same kind is the anchor.
    const int kind = CProjectEditor::TrackKindForClip(&clip);
    const CClip* top = nullptr;
    int topIndex = INT_MAX;
    int topLane = INT_MAX;
    for (CClip* c : editor.GetSelectedClips())
    {
        if (CProjectEditor::TrackKindForClip(c) != kind || c->GetTrack() == nullptr)
            continue;
        const int index = TrackIndexOf(c->GetTrack());
        const int lane = std::max(0, c->GetTrack()->FindLaneIndex(c->GetLaneID()));
        if (index < topIndex || (index == topIndex && lane < topLane))
        {
            top = c;
            topIndex = index;
            topLane = lane;
        }
    }
    return top != nullptr ? editor.LaneDistance(top, &clip) : 0;
}

std::uint64_t ClipEditProject::RemapGroup(std::uint64_t oldGroup)
{
    if (oldGroup == 0)
        return 0;
    const auto found = remap.find(oldGroup);
    if (found != remap.end())
        return found->second;
    const std::uint64_t fresh = NewClipGroupKey();
    remap.emplace(oldGroup, fresh);
    return fresh;
}

void ClipEditProject::HideTimeSelections()
{
    if (auto* ruler = WindowAs<ITimeRulerHost>())
        ruler->ClearSelectionRect();
}

CTrack* ClipEditProject::FindTrackNearY(int y, int trackKind, bool bothWays)
{
    // Track-area pixels to content pixels.
    IProjectWindowPanes* panes = Panes();
    const int contentY = y + (panes != nullptr ? panes->GetVerticalScroll() : 0);
    int lane = 0;
    const int index = editor.FindTrackNearY(trackKind, contentY, lane);
    if (index < 0)
        return nullptr;
    const IEditTrackList& tracks = editor.TrackList();
    // Downward only: a track above the row is not taken.
    if (!bothWays && contentY >= tracks.GetTrackTop(index) + tracks.GetTrackHeight(index))
        return nullptr;
    return tracks.GetTrack(index);
}

CTrack* ClipEditProject::AddTrackOfKind(int trackKind)
{
    const IEditTrackList& tracks = editor.TrackList();
    const int end = tracks.GetTrackCount();
    switch (trackKind)
    {
    case 0:
        return editor.AddAudioTrack(end, true);
    case 1:
        return editor.AddMIDITrack(end, true);
    case 2:
        for (int i = 0; i < end; ++i)
            if (CTrack* t = tracks.GetTrack(i); t != nullptr && t->GetKind() == trackKind)
                return t;
        return editor.AddVideoTrack(end, true);
    default:
        // Text tracks are never made here: the first one, none when missing.
        for (int i = 0; i < end; ++i)
            if (CTrack* t = tracks.GetTrack(i); t != nullptr && t->GetKind() == trackKind)
                return t;
        return nullptr;
    }
}

bool ClipEditProject::FindTrackForRow(CTrack* anchor, int anchorLane, int rows, CTrack*& track, int& lane)
{
    const int index = TrackIndexOf(anchor);
    if (index < 0)
        return false;
    int found = -1;
    if (!editor.FindLaneBelow(index, std::max(0, anchorLane), rows, true, found, lane))
        return false;
    track = editor.TrackList().GetTrack(found);
    return track != nullptr;
}

CTrack* ClipEditProject::FindTrackByID(std::uint32_t id) { return editor.FindTrackByID(id); }

int ClipEditProject::GetTakeLaneAtY(CTrack& track, int y)
{
    IProjectWindowPanes* panes = Panes();
    const int contentY = y + (panes != nullptr ? panes->GetVerticalScroll() : 0);
    const int index = TrackIndexOf(&track);
    if (index < 0)
        return -1;
    const IEditTrackList& tracks = editor.TrackList();
    const int top = tracks.GetTrackTop(index);
    const int height = std::max(1, tracks.GetTrackHeight(index));
    if (contentY < top || contentY >= top + height)
        return -1;
    const int lanes = std::max(1, track.GetLaneCount());
    return std::clamp((contentY - top) * lanes / height, 0, lanes - 1);
}

int ClipEditProject::GetTrackAreaTop() const
{
    IProjectWindowPanes* panes = Panes();
    auto* area = panes != nullptr ? dynamic_cast<KYRGuiObject*>(panes->FindPane("trackBodiesContainer")) : nullptr;
    return area != nullptr ? area->GetAbsY() : 0;
}

void ClipEditProject::SelectPastedClips(const std::vector<CClip*>& clips)
{
    ClearSelectionRect();
    RefreshViews();
    editor.DeselectClips();
    for (CClip* clip : clips)
        if (clip != nullptr)
            editor.SelectClip(clip, false);
}

void ClipEditProject::MoveCaret(double adjustedTime)
{
    TEditCaret& caret = editor.Caret();
    caret.time = std::max(0.0, adjustedTime);
    caret.realTime = editor.RealTime(caret.time);
    RefreshViews();
}

void ClipEditProject::RecordSelectionUndo(int kind) { editor.AddClipSelectionUndo(kind == 2); }

void ClipEditProject::ShowSoundTab(CClip& clip) { editor.SetEditorClip(&clip); }

// ---- clips under automation envelopes ----

void ClipGhostPainter::DrawGhostClip(juce::Graphics& g, ITrackClip& clip, juce::Rectangle<int> area, juce::Colour colour)
{
    if (area.isEmpty())
        return;
    if (auto* midi = dynamic_cast<CMIDIClip*>(&clip))
    {
        midi->PaintNotes(g, area, colour, midi->GetStartTime(false));
        return;
    }
    if (auto* audio = dynamic_cast<CAudioClip*>(&clip))
    {
        // The clip's whole length across the area, from its crop.
        const double perPixel = audio->GetAdjustedLength() / area.getWidth();
        const POINT origin{area.getX(), area.getY()};
        audio->PaintWaveform(g, area, area, perPixel, true, true, true, 1.0f, &colour, &origin);
    }
}
} // namespace pvmodel
