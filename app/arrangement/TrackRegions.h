// Track regions: a 13-pixel strip at the top of a sub-mix or master track's
// body with one block per run of overlapping clips on the tracks it groups.
// A region selects its clips and the automation under it, drags or copies
// them as one undo step, and its menu mutes, locks or splits them. Message
// thread only.
#pragma once

#include "ITrackRegionView.h"

#include "utilities/Observable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTrack;
class ITrackClip;
class TrackRegion;
class TrackRegionContainer;

// A clip drag as the project's clip-drag operations take it.
struct TDragSelection
{
    ITrackClip* anchor = nullptr;
    double dx = 0.0;
    double dy = 0.0;
    int phase = 0; // 1 start, 2 move, 3 end, 4 cancel
    double realStart = 0.0;
    double realEnd = 0.0;
    bool copy = false;
    CTrack* groupTrack = nullptr;
    std::vector<CTrack*> tracks;
};

// One entry of the region menu.
struct TRegionMenuItem
{
    int id = 0;          // 0 for a separator
    std::string textKey; // looked up by the menu
    bool ticked = false;
    bool inHelpMenu = false;
};

// What the regions ask of the project, the clips, the automation selection,
// the ruler and the caret. The project implements it.
class IRegionHost
{
public:
    // Clips.
    virtual ITrackClip* FindClip(std::int32_t id) = 0;
    // On the arrangement timeline (not in the clip launcher) and not excluded.
    virtual bool IsRegionClip(ITrackClip& clip) = 0;
    virtual bool IsLocked(ITrackClip& clip) = 0;
    virtual void SetLocked(ITrackClip& clip, bool locked) = 0;
    // The span shown while the clip is dragged or edited on screen (pixels x units per pixel).
    virtual bool GetOnScreenSpan(ITrackClip& clip, double& start, double& end) = 0;
    virtual bool IsClipDragRunning() const = 0;
    virtual bool IsTimeBasedDrag() const = 0;
    virtual int UnitsPerPixel() const = 0;
    virtual double GetRealTime(double adjusted) = 0;
    // Selections.
    virtual bool IsInClipSelection(ITrackClip& clip) = 0;
    virtual void AddToClipSelection(ITrackClip& clip, std::uint32_t trackID) = 0;
    virtual void RemoveFromClipSelection(ITrackClip& clip) = 0;
    virtual void ClearClipSelection() = 0;
    virtual void ClearAutomationSelection() = 0;
    virtual void ClearSelectionRect() = 0;
    virtual bool IsAutomationSpanSelected(CTrack& track, double start, double end) = 0;
    virtual void SelectAutomationSpan(CTrack& track, double start, double end, bool select) = 0;
    virtual void CaptureAutomationValues() = 0;
    // Dragging, splitting, the caret, the strip's clicks.
    virtual void SetTrackAreaDragMark(bool on) = 0;
    virtual void CloneSelectedClips() = 0;
    virtual void ClipDrag(const TDragSelection& drag) = 0;
    virtual double SnapTime(double adjusted) = 0;
    virtual void MoveCaret(CTrack& track, double adjusted) = 0;
    virtual void SplitSelectedClips() = 0;
    virtual void SelectTrack(CTrack& track) = 0;
    virtual void DeselectAll() = 0;
    // Rubber band on the empty strip: phases 1 start, 2 follow, 3 end.
    virtual void SelectInRect(int phase, juce::Rectangle<int> rect, const juce::ModifierKeys& mods) = 0;
    // The menu: the chosen id, 0 for none.
    virtual int ShowMenu(const std::vector<TRegionMenuItem>& items, juce::Point<int> screen, double time) = 0;
    virtual void HandleCommand(int id) = 0;
    virtual void OpenHelpTopic(const std::string& topic, const std::string& anchor) = 0;
    virtual void ScheduleViewRefresh() = 0;
    // Tracks of the whole project in track-list order (for the master's strip).
    virtual std::vector<CTrack*> AllTracks() = 0;
    virtual std::vector<CTrack*> Descendants(CTrack& folder) = 0;

protected:
    ~IRegionHost() = default;
};

// The regions of a strip as other parts search them.
class SpecialTrackContainer
{
public:
    virtual std::vector<TrackRegion*> FindRegions(double realStart, double realEnd) = 0;
    virtual int GetRegionCount() const = 0;
    virtual TrackRegion* GetRegion(int index) const = 0;

protected:
    ~SpecialTrackContainer() = default;
};

class SpecialTrackBlob
{
public:
    virtual bool IsSelected() const = 0;
    virtual void Select(bool clearOthers) = 0;
    virtual void Deselect() = 0;

protected:
    ~SpecialTrackBlob() = default;
};

// A clip as the run builder sees it.
struct TRegionClip
{
    std::int32_t id = 0;
    double start = 0.0; // tempo-adjusted
    double end = 0.0;
};

struct TRegionRun
{
    double start = 0.0;
    double end = 0.0;
    std::vector<std::int32_t> clips;
};

// Runs of overlapping clips (the input sorted by start): a clip starting at
// or after the run's end closes it.
std::vector<TRegionRun> BuildRegionRuns(const std::vector<TRegionClip>& sorted);

class CSelectedRegionOverlay : public juce::Component
{
public:
    explicit CSelectedRegionOverlay(TrackRegion& owner);
    // Places the overlay over the grouped tracks in the body container.
    void UpdatePosition(juce::Component* bodyContainer, int subtreeBottom, juce::Rectangle<int> tempoLaneGap);
    void paint(juce::Graphics& g) override;
    bool HasGap() const { return !gap.isEmpty(); }

private:
    TrackRegion& region;
    juce::Rectangle<int> gap;
};

class TrackRegion : public juce::Component, public Observable, public SpecialTrackBlob
{
public:
    TrackRegion(TrackRegionContainer& strip, double adjustedStart, double adjustedEnd,
                std::vector<std::int32_t> clipIDs, std::vector<std::uint32_t> trackIDs);
    ~TrackRegion() override;

    bool IsSelected() const override { return selected; }
    void Select(bool clearOthers) override;
    void Deselect() override;

    // Selected: active strip, every clip selected, the span selected on every track showing automation.
    bool ComputeSelected();
    bool ComputeMuted();
    bool ComputeLocked();
    void RefreshState();
    void MarkSelected(bool on);

    double GetStart() const { return start; }
    double GetEnd() const { return end; }
    double GetRealStart() const { return realStart; }
    double GetRealEnd() const { return realEnd; }
    const std::vector<std::int32_t>& GetClipIDs() const { return clipIDs; }
    const std::vector<std::uint32_t>& GetTrackIDs() const { return trackIDs; }
    bool IsMuted() const { return muted; }
    bool IsLocked() const { return locked; }
    bool IsDragging() const { return dragging; }
    int GetSplitMode() const { return splitMode; }
    CSelectedRegionOverlay* GetOverlay() const { return overlay.get(); }
    TrackRegionContainer& GetStrip() const { return strip; }
    juce::Colour FillColour() const;

    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    juce::String getTooltip() { return locked ? juce::String(lockedText) : juce::String(); }

private:
    void UpdateOverlay();
    IRegionHost* Host() const;

    TrackRegionContainer& strip;
    double start, end, realStart = 0.0, realEnd = 0.0;
    int pointerState = 0; // 0 none, 1 hover, 2 pressed
    bool dragging = false;
    bool copy = false;
    int splitMode = 0;
    int splitX = 0;
    int pressX = 0;
    int lastDistance = 0;
    bool dragStarted = false;
    std::vector<std::int32_t> clipIDs;
    std::vector<std::uint32_t> trackIDs;
    bool selected = false, muted = false, locked = false, beingSelected = false;
    std::unique_ptr<CSelectedRegionOverlay> overlay;
    std::string lockedText;
};

class TrackRegionContainer : public juce::Component,
                             public Observable,
                             public SpecialTrackContainer,
                             public ITrackRegionView,
                             private juce::AsyncUpdater
{
public:
    static constexpr int kHeight = 13;

    TrackRegionContainer(CTrack& track, IRegionHost* host);
    ~TrackRegionContainer() override;

    // The strip whose regions hold the region selection.
    static TrackRegionContainer* ActiveStrip();
    static void SetActiveStrip(TrackRegionContainer* strip);

    void UpdateRegions(bool asynchronous, bool force, bool keepExisting);
    void LayoutRegions();
    void RefreshSelection();
    void SelectAllRegions(bool select);
    // The region menu; the chosen result is carried out.
    void ShowMenu(TrackRegion* region, double time, juce::Point<int> screen);
    void HandleMenuResult(TrackRegion* region, int result);
    std::vector<TRegionMenuItem> BuildMenuItems(TrackRegion* region);

    std::vector<TrackRegion*> FindRegions(double realStart, double realEnd) override;
    int GetRegionCount() const override { return static_cast<int>(regions.size()); }
    TrackRegion* GetRegion(int index) const override;

    // ITrackRegionView.
    juce::Component* GetView() override { return this; }
    void UpdateRegions(bool rebuild, double from, double to) override;
    std::vector<TDirtyRange> GetSpans(double from, double to) const override;
    void SelectAll(bool select) override { SelectAllRegions(select); }

    CTrack& GetTrack() const { return track; }
    bool IsMasterStrip() const;
    IRegionHost* GetHost() const { return host; }
    void SetRegionPressed(bool pressed) { regionPressed = pressed; }
    bool IsRegionPressed() const { return regionPressed; }
    // The overlay's span over the tracks (its top is the strip's bottom).
    void SetBodyContainer(juce::Component* container) { bodyContainer = container; }
    juce::Component* GetBodyContainer() const { return bodyContainer; }

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    void handleAsyncUpdate() override;
    void Rebuild(bool keepExisting);

    CTrack& track;
    IRegionHost* host;
    std::vector<std::unique_ptr<TrackRegion>> regions;
    bool regionPressed = false;
    bool rebuildPending = false;
    bool pendingForce = false;
    bool pendingKeep = false;
    juce::Point<int> pressPoint;
    bool rubberBand = false;
    juce::Component* bodyContainer = nullptr;
};
