// The widget of one ruler marker: a tinted flag, its label (name, tempo, time
// signature, key), a stem down the ruler and a line over the tracks; dragged
// along the ruler with snapping (not the start marker, not a time-signature
// marker), double click for the marker dialog, right click for its menu.
#pragma once

#include "RulerMarkers.h"

#include "object/KYRGuiObject.h"
#include "utilities/Observable.h"

#include <memory>
#include <string>
#include <vector>

class CTimeGrid;
class CTrackMarker;
class CUndoMgr;

// What a marker widget asks of the ruler around it.
class ITrackMarkerHost
{
public:
    virtual ~ITrackMarkerHost() = default;
    virtual CRulerMarkers& GetMarkers() = 0;
    virtual CTimeGrid& GetRuler() = 0;
    // Holds the markers' lines; null while there is none.
    virtual KYRGuiObject* GetTrackArea() = 0;
    virtual int GetTrackAreaScrollX() = 0;
    virtual bool IsRecording() = 0;
    virtual CUndoMgr& GetUndoManager() = 0;
    // index >= 0: that marker; else a new marker at realTime.
    virtual void OpenMarkerDialog(int index, double realTime) = 0;
    virtual void ShowMarkerMenu(int index) = 0;
    virtual void ShowTimelineMenu(double timeAdj) = 0;
    // The warning "TimeSig_CannotMove" over the main window.
    virtual void WarnTimeSignatureCannotMove() = 0;
    virtual void RefreshTransportDisplays() = 0;
};

// The marker's line over the tracks.
class CTrackerBodyObj : public KYRGuiObject
{
public:
    static constexpr int kLayer = 355;
    explicit CTrackerBodyObj(CTrackMarker* marker);
    void paint(juce::Graphics& g) override;

private:
    CTrackMarker* m_marker;
};

class CTrackMarker : public KYRGuiObject, public Observable
{
public:
    enum DragState
    {
        kIdle = 0,
        kPressed = 1,
        kMoved = 2,
    };
    static constexpr int kImageWidth = 10;
    static constexpr int kImageHeight = 14;

    CTrackMarker(ITrackMarkerHost& host, std::int32_t eventID);
    ~CTrackMarker() override;

    // New data from the marker (and a new event id when not 0).
    void SetMarkerData(std::int32_t eventID = 0);
    void SetLabelWidth(int pixels);
    const std::string& GetLabel() const { return m_label; }
    std::int32_t GetEventID() const { return m_eventID; }
    double GetTime() const { return m_record.data.time; }
    bool IsTimeSignature() const { return m_isTimeSignature; }
    int GetDragState() const { return m_dragState; }
    juce::Colour GetColour() const { return juce::Colour(m_record.data.colour); }
    CTrackerBodyObj* GetBodyLine() const { return m_bodyLine.get(); }
    bool IsHoveringDraggable() const { return m_hover; }

    // The label as the widget shows it.
    static std::string MakeLabel(const TRulerMarkerRecord& record);

    void SetPosition(int x, int y) override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool GetTooltipText(POINT point, char* buffer) override;

private:
    int IndexOfMarker();
    bool OnDraggablePart(POINT point) const;
    // The snapped drop place of a pointer x: pixel and real time; false when another marker sits there.
    bool DropPlace(int pointX, int& pixel, double& real);
    bool OtherMarkerAt(double real, bool wholeMs);
    void Release(POINT point);
    // Outside a window there is no capture to hold.
    bool HasCaptureOrNoWindow() const { return HasCapture() || GetWindow() == nullptr; }

    ITrackMarkerHost& m_host;
    std::int32_t m_eventID;
    TRulerMarkerRecord m_record;
    std::string m_label;
    bool m_isTimeSignature = false;
    int m_labelWidth = 0;
    int m_dragState = kIdle;
    bool m_hover = false;
    int m_pixelAtPress = 0;
    int m_pressContentX = 0;
    std::unique_ptr<CTrackerBodyObj> m_bodyLine;
};

// The widgets of all markers on the ruler: one per marker, made and removed
// as the markers change, placed at their times and given the room up to the
// next marker for their labels.
class CRulerMarkerWidgets
{
public:
    explicit CRulerMarkerWidgets(ITrackMarkerHost& host) : m_host(host) {}
    ~CRulerMarkerWidgets();

    // Widgets follow the markers (after an add, a change, a delete or a restore).
    void Sync();
    // Places the widgets for the current zoom and tempo map.
    void Layout();
    int GetCount() const { return static_cast<int>(m_widgets.size()); }
    CTrackMarker* GetWidget(int index) const
    {
        return index >= 0 && index < GetCount() ? m_widgets[static_cast<size_t>(index)].get() : nullptr;
    }
    CTrackMarker* FindWidget(std::int32_t eventID) const;

private:
    ITrackMarkerHost& m_host;
    std::vector<std::unique_ptr<CTrackMarker>> m_widgets; // in marker order
};
