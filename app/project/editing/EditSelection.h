// What the region and range selection of the arrangement reaches beyond the
// track list: the selection rectangles, the automation selection, the track
// regions of sub-mix and master tracks, and the window around them. The
// arrangement sets them on the editor; a missing part makes the operations
// that need it do nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CTrack;
class CClip;
class CSelRect;
class CTrackSelRect;
class TAutomationSelection;

// One track region (a run of overlapping clips on a region lane).
class IEditTrackRegion
{
public:
    virtual bool IsSelected() const = 0;
    virtual void Select(bool clearOthers) = 0;
    virtual void Deselect() = 0;
    // Makes the region's selection overlay when it has none, else places it again.
    virtual void UpdateSelectionOverlay() = 0;

protected:
    ~IEditTrackRegion() = default;
};

// The track regions of the arrangement's sub-mix and master tracks.
class IEditTrackRegions
{
public:
    // The regions of a region lane of a track that meet a real-time range.
    virtual std::vector<IEditTrackRegion*> RegionsInRange(CTrack& track, int lane, double realFrom,
                                                          double realTo) = 0;
    virtual std::vector<IEditTrackRegion*> SelectedRegions(CTrack& track) = 0;
    // Sub-mix and master tracks: the number of region lanes (0: none).
    virtual int RegionLaneCount(CTrack& track) = 0;
    virtual void ShowRegionView(CTrack& track, bool show) = 0;

protected:
    ~IEditTrackRegions() = default;
};

// The window's side of the selection. A missing function answers as noted.
struct EditSelectionHooks
{
    // A notification to the project's observers (1115: the secondary rectangle goes).
    std::function<void(int message)> notify;
    // The track area's left content edge in the window (none: 0).
    std::function<int()> trackAreaLeft;
    // The visible height of the track area (none: the viewport height).
    std::function<int()> visibleTrackHeight;
    // Whether a track's header frame is placed in the view (none: placed).
    std::function<bool(const CTrack& track)> isTrackPlaced;
    // The time ruler's snap setting (0: off; none: off) and its snap of a real time (nearest).
    std::function<int()> snapSetting;
    std::function<double(double realTime)> snapRealTime;
    // The ruler's click marker at a tempo-adjusted time.
    std::function<void(double time)> markRulerClick;
    // A details page refreshed later (1 the clip page, 2 the mixer page).
    std::function<void(int page, bool force)> refreshDetailsPage;
    // The header column width changed (the arrangement lays itself out again).
    std::function<void()> layoutArrangement;
    // The performance panel: rebuilt (when asked) and its rectangle placed again.
    std::function<void(bool rebuild)> updatePerformancePanel;
    // The MIDI clip the focused details panel's sound page edits (none: null).
    std::function<CClip*()> focusedSoundPageMidiClip;
    // The project changed (the document is marked modified).
    std::function<void()> setModified;
};

struct EditSelectionViews
{
    // The range selection over the tracks; the arrangement's secondary
    // rectangle and the performance panel's rectangle go with it.
    CTrackSelRect* trackRect = nullptr;
    CSelRect* secondaryRect = nullptr;
    CSelRect* panelRect = nullptr;
    TAutomationSelection* automation = nullptr;
    IEditTrackRegions* regions = nullptr;
};

// One drag event of the rubber band.
struct TSelectInRectEvent
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int keyFlags = 0; // 4 Shift, 8 Ctrl
    bool keepRows = false;
};

// Clips in performance-panel slots: true when both sit in a slot and a's
// slot comes before b's in its column; a clip without a slot never orders first.
bool CompareClipsBySlot(const CClip* a, const CClip* b);
