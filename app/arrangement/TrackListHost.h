// What the track list asks of the project window around it: selections,
// project length, overlays, the performance panel, control surfaces and the
// header column. The project window implements it and hands it to the list;
// without one the list keeps its own tree, frames and undo and skips these.
#pragma once

class CTrack;

class ITrackListHost
{
public:
    // The project's own deletion of the track at a flattened index (it calls
    // CAllTracks::RemoveTrack itself).
    virtual void DeleteTrack(int index) = 0;
    // Selects the track at the index, clearing other selections, no range
    // anchor, following the arm state, without scrolling.
    virtual void SelectTrack(int index) = 0;
    virtual void ScrollTrackIntoView(int index) = 0;
    virtual void UpdateLiveMIDITracks() = 0;
    virtual void UpdateProjectLength() = 0;
    virtual void UpdateSelectionOverlays(bool relayout) = 0;
    virtual void RebuildPerformancePanel() = 0;
    virtual void ShowPerformanceColumns(CTrack* track, bool show) = 0;
    // Hides the panel columns of the track's take lanes.
    virtual void HideTakeLaneColumns(CTrack* track) = 0;
    virtual void RefreshControlSurfaceTracks() = 0;
    // The track-area selection rectangle: whether it shows, and clearing it
    // (with the performance panel's rectangle).
    virtual bool IsSelectionRectShown() const = 0;
    virtual void ClearSelectionRect() = 0;
    // Resizes the header column, the headers and the panes beside them.
    virtual void LayoutArrangement(int headerWidth) = 0;
    // The vertical extent of the arrangement and the edit caret's height.
    virtual void SetArrangementHeight(int height) = 0;
    // The asynchronous refresh a relayout asks for.
    virtual void RefreshArrangement() = 0;
    virtual bool HasMasterTrack() const = 0;
    virtual void SetShowMasterButtonSkin(const char* skin) = 0;
    // A folder collapsed over the track: drop it from the selected tracks.
    virtual void ForgetTrackSelection(CTrack* track) = 0;
    virtual void DeselectClips(int index) = 0;
    // The edit caret finds its track again after a fold or re-parenting.
    virtual void RefindCaretTrack() = 0;
    // After a fold: the clip list, the automation selection and the regions.
    virtual void ClearSelectionsAfterFold() = 0;
    // The track-area drag mark is set while its clip drag runs.
    virtual bool IsClipDragMarked() const = 0;
    virtual void RefreshMixerStrip(CTrack* track) = 0;

protected:
    ~ITrackListHost() = default;
};
