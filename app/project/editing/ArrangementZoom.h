// Zoom, scrolling and size of the arrangement: the zoom level with the time it
// keeps in place, scrolling a time into view, the width of the scrollable
// arrangement, the mouse wheel, the heights of all tracks and the effect
// column of the track headers. The window's panes are reached through
// IArrangementViewport, the times it depends on through IArrangementTimes.
#pragma once

#include <functional>

class CProjectEditor;

// Modifier masks of the wheel preferences.
enum TWheelModifiers : int
{
    kWheelShift = 4,
    kWheelCtrl = 8,
    kWheelAlt = 16,
};

// What the arrangement window does for zooming and scrolling (the program's
// arrangement window implements it).
class IArrangementViewport
{
public:
    virtual int GetHorizontalScroll() const = 0;
    virtual void SetHorizontalScroll(int x) = 0;
    virtual int GetVerticalScroll() const = 0;
    virtual void SetVerticalScroll(int y) = 0;
    // Pixels of the visible time area and of the visible track area.
    virtual int GetVisibleTimeWidth() const = 0;
    virtual int GetVisibleTrackHeight() const = 0;
    // The horizontal scroll range 0..width.
    virtual void SetHorizontalRange(int width) = 0;
    // The height of the track area (the caret takes it too).
    virtual void SetTrackAreaHeight(int height) = 0;
    virtual bool IsWindowEnabled() const = 0;
    // The window's state value while a zoom runs (1) and after it (0).
    virtual void SetReturnCode(int code) = 0;
    virtual void Invalidate() = 0;
    virtual void LayoutArrangement(int headerWidth) = 0;
    // Pixels of one scroll-bar step.
    virtual int ScrollStep(bool vertical) const = 0;
    // The zoom value changed (notification 1038 with ms per pixel, toolbar).
    virtual void ZoomChanged(double msPerPixel) = 0;
    // While recording, the transport bar redraws its recording display.
    virtual void RedrawRecordingDisplay() = 0;
    // The pointer's x in the scrolled content of the track area; false outside it.
    virtual bool GetMouseContentX(int& x) const = 0;
    // Height presets (14048..14051) and a track's height with its own limits.
    virtual void ApplyHeightPreset(int trackIndex, int command, bool last) = 0;
    virtual void ResizeTrack(int trackIndex, int height) = 0;
    // Wheel over the performance panel or the marker list: consumed there.
    virtual bool WheelOverPerformancePanel(int x, int y, int delta) = 0;
    virtual bool WheelOverMarkerList(int x, int y, int delta) = 0;
    virtual bool IsPointInTrackArea(int x, int y) const = 0;
    // The shown track under a window point (-1 for none).
    virtual int TrackIndexAtPoint(int x, int y) const = 0;
    // Content y of a window y in the track area.
    virtual int ContentYOfPoint(int y) const = 0;
    // The details panel holds the keyboard focus; move it to the arrangement.
    virtual bool IsDetailsPanelFocused() const = 0;
    virtual void FocusArrangement() = 0;
    // The effect column of the track headers (the project's setting that its undo record toggles).
    virtual bool AreEffectsShown() const = 0;
    virtual void StoreEffectsShown(bool shown) = 0;

protected:
    ~IArrangementViewport() = default;
};

// The times the arrangement's size and zoom anchor depend on (real ms).
class IArrangementTimes
{
public:
    virtual double GetCaretTime() const = 0;
    virtual double GetPlayPosition() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsRecording() const = 0;
    // The later of a running recording's end and the project length.
    virtual double GetTransportEndTime() const = 0;
    // The root sound group's length.
    virtual double GetProjectLength() const = 0;
    // The selected region's later end; false without a region.
    virtual bool GetRegionEnd(double& end) const = 0;
    // The last tempo event's time; false without tempo events.
    virtual bool GetLastTempoEventTime(double& time) const = 0;
    // The caret's track and its top and height in content pixels (false without).
    virtual bool GetCaretTrack(int& index, int& top, int& height) const = 0;
    // Places the caret on a track again (after a layout change).
    virtual void MoveCaretToTrack(int index) = 0;
    // Moves the caret by tracks (no time change, no snap).
    virtual void MoveCaretByTracks(int tracks) = 0;

protected:
    ~IArrangementTimes() = default;
};

// Preferences of the zoom and the wheel.
struct ArrangementZoomPreferences
{
    bool autoScrollDuringPlayback = true;
    int zoomMode = 0; // 0 last click, 1 mouse, 2 caret
    int zoomKeyFlags = 0;
    int scrollHorzKeyFlags = kWheelCtrl;
    int scrollVertKeyFlags = kWheelShift;
};

class CArrangementZoom
{
public:
    static constexpr int kMinArrangementWidth = 3200;
    static constexpr int kMinWheelTrackHeight = 30;

    CArrangementZoom(IArrangementViewport& view, IArrangementTimes& times, CProjectEditor& editor);

    ArrangementZoomPreferences& Preferences() { return m_prefs; }
    IArrangementViewport& View() { return m_view; }
    int GetZoomLevel() const { return m_nZoomLevel; }
    double GetZoomValue() const;
    // The stored level without anchoring (a project load); outside the table: 10.
    void StoreZoomLevel(int level);
    double GetLastClickedTime() const { return m_dLastClicked; }
    void SetLastClickedTime(double timeMs) { m_dLastClicked = timeMs; }
    int GetArrangementWidth() const { return m_nWidth; }

    // Direction 0 in, 1 out.
    bool CanZoom(int direction) const;
    void ZoomStep(int direction);
    void SetZoomLevel(int level);
    void ZoomToProject(bool resetVertical);
    void ScrollPositionIntoView(int positionMs, int marginPx);
    void UpdateProjectLength(bool vertical, bool horizontal, bool force);
    bool OnMouseWheel(int x, int y, int delta, int modifiers);
    bool OnMouseWheelHorizontal(int x, int y, int delta, int modifiers);
    void SetAllTrackHeights(int heightCommand);
    void ResizeAllTracks(int height, bool keepCaretInPlace);
    void ShowEffects(bool show, bool undoable, bool force);
    bool AreEffectsShown() const { return m_view.AreEffectsShown(); }
    // Track header column: 10 per folder level, 423 or 323, less 8 without grouped tracks.
    int HeaderWidth() const;
    // Folder depth of the deepest track and whether any track is grouped.
    void SetHeaderFacts(std::function<void(int& depth, bool& anyGrouped)> facts) { m_headerFacts = std::move(facts); }

    // ---- the rules, free of the window ----
    // The level ZoomToProject picks for a length and a visible width.
    static int LevelToFit(double lengthMs, int visibleWidth);
    // The new scroll keeping an anchor (ms) while zoom goes from oldMs to newMs.
    static int AnchoredScroll(double anchorMs, double oldMs, double newMs, int scroll, int width, bool exactAnchor);
    // The scroll that brings a position within the margin; the scroll itself when inside.
    static int ScrollToShow(int positionMs, int marginPx, double msPerPixel, int scroll, int width);
    // A track's height after a Ctrl+Alt wheel step.
    static int WheelTrackHeight(int height, int delta);

private:
    double AnchorTime(double oldMs, bool& exactAnchor) const;
    void ApplyLevel(int level);

    IArrangementViewport& m_view;
    IArrangementTimes& m_times;
    CProjectEditor& m_editor;
    ArrangementZoomPreferences m_prefs;
    int m_nZoomLevel = 10;
    double m_dLastClicked = 0.0;
    int m_nWidth = kMinArrangementWidth;
    std::function<void(int&, bool&)> m_headerFacts;
};
