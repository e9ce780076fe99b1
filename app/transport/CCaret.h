// The edit caret of the arrangement: a line at an insertion time across the
// track area that marks one track, take lane, automation lane or row (or the
// strip below the last track) as the place where pastes and recordings go.
// It snaps to the ruler's grid, follows zoom changes and stays on a shown
// track when folders collapse. Message thread only.
#pragma once

#include "object/KYRGuiObject.h"
#include "utilities/Observer.h"
#include "valuecontrols/ValueControlSupport.h"

namespace transport
{
// A track as the caret sees it; offsets are in the caret's coordinates.
class ICaretTrack
{
public:
    virtual ~ICaretTrack() = default;
    virtual int GetTrackId() = 0;
    // Neither hidden nor inside a collapsed folder.
    virtual bool IsShown() = 0;
    virtual ICaretTrack* GetParentTrack() = 0;
    // Its header or body is attached to a parent window object.
    virtual bool IsAttached() = 0;
    virtual int GetBodyTop() = 0;
    virtual int GetHeight() = 0;
    virtual int GetTakeLaneCount() = 0;
    // Relative to the body top.
    virtual int GetTakeLaneTop(int lane) = 0;
    virtual int GetTakeLaneBottom(int lane) = 0;
    // -1 clears the selection.
    virtual void SetSelectedTakeLane(int lane) = 0;
    virtual bool AutomationLanesShown() = 0;
    virtual int GetShownAutomationLaneCount() = 0;
    // False when the lane does not exist or has no window object.
    virtual bool HasAutomationLaneGui(int lane) = 0;
    // Relative to the body top.
    virtual int GetAutomationLaneTop(int lane) = 0;
    virtual int GetAutomationLaneHeight(int lane) = 0;
    // Offset in the caret's coordinates and height of a row of the body.
    virtual int GetRowOffset(int row) = 0;
    virtual int GetRowHeight(int row) = 0;
};

// The flattened track list.
class ICaretTracks
{
public:
    virtual ~ICaretTracks() = default;
    virtual ICaretTrack* GetTrack(int index) = 0;
    // -1 when no track has the id.
    virtual int FindTrackIndex(int trackId) = 0;
    virtual int IndexOf(ICaretTrack* track) = 0;
    virtual int GetTotalHeight() = 0;
};

// The project, its ruler and time grid, as the caret needs them.
class ICaretProject
{
public:
    virtual ~ICaretProject() = default;
    virtual bool HasRuler() = 0;
    // Null without a track list.
    virtual ICaretTracks* GetTracks() = 0;
    // The ruler's snap setting; 0 is off.
    virtual int GetSnapSetting() = 0;
    // The time grid's snap of a real time.
    virtual double SnapRealTime(double realTime, int snapSetting) = 0;
    virtual double GetRealTime(double adjustedTime) = 0;
    virtual double GetTempoAdjustedTime(double realTime) = 0;
    // Milliseconds per pixel of the current zoom level.
    virtual double GetMsPerPixel() = 0;
    virtual bool HasTimeSelection() = 0;
    virtual void SetSelectionAnchor(double time, int y) = 0;
    // The remembered edit position (tempo-adjusted).
    virtual void SetEditPosition(double time) = 0;
    virtual bool IsLoading() = 0;
};
} // namespace transport

class CCaret : public KYRGuiObject, public Observer
{
public:
    static constexpr int kZoomChanged = 1038;
    static constexpr int kFolderCollapsed = 1155;
    static constexpr int kLayer = 300;
    static constexpr int kBelowTracksStrip = 50;
    static constexpr int kTallHeight = 33554432;

    explicit CCaret(transport::ICaretProject* project);
    ~CCaret() override;

    void SetTime(double time, bool noSnap);
    void SetTimeFromRealTime(double realTime);
    void MoveToTrack(double time, int trackIndex, int takeLaneIndex, bool noSnap, int automationLaneIndex,
                     int rowIndex);
    void Replace();
    void RefreshTrack();
    void SetBelowTracks(bool on, double time);

    void paint(juce::Graphics& g) override;
    void Invalidate(const RECT* rect = nullptr) override { KYRGuiObject::Invalidate(rect); }
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    double GetTime() const { return m_time; }
    double GetRealTimeValue() const { return m_realTime; }
    int GetSegmentTop() const { return m_segmentTop; }
    int GetSegmentBottom() const { return m_segmentBottom; }
    int GetTrackIndex() const { return m_trackIndex; }
    int GetTrackId() const { return m_trackId; }
    int GetTakeLaneIndex() const { return m_takeLaneIndex; }
    int GetAutomationLaneIndex() const { return m_automationLaneIndex; }
    int GetRowIndex() const { return m_rowIndex; }
    bool IsBelowTracks() const { return m_belowTracks; }
    juce::Colour GetColour() const { return m_colour; }
    int TimeToX(double time) const;

private:
    // The snapped (or clamped) time and its real time.
    void Snap(double time, bool noSnap, double& snapped, double& real);
    void MoveToX(int x) { SetPosition(x, GetY()); }

    transport::ICaretProject* m_project;
    double m_time = 0.0;
    double m_realTime = 0.0;
    int m_segmentTop = 0;
    int m_segmentBottom = 0;
    int m_trackIndex = -1;
    int m_trackId = 0;
    int m_takeLaneIndex = 0;
    int m_automationLaneIndex = -1;
    int m_rowIndex = -1;
    bool m_belowTracks = false;
    juce::Colour m_colour;
    SkinDrawable m_topImage;
    SkinDrawable m_bottomImage;
};
