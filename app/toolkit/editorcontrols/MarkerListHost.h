// One marker of the ruler as the marker list rows see it (a tempo-map event
// with its marker data), and what the rows need of the marker list, the
// tempo map, the time grid, the transport and the project. The arrangement's
// tempo and marker list implements the host.
#pragma once

#include "platform/wintypes.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

class CUndoMgr;

struct TMarkerRecord
{
    int id = 0;
    double eventTime = 0.0;   // real time
    double tempo = 120.0;
    bool hasTempo = false;
    int key = 0;              // 0..11
    bool hasKey = false;
    int numerator = 4;
    int denominator = 4;
    bool hasTimeSignature = false;
    double markerTime = 0.0;
    std::string name;
    COLORREF colour = 0xFFFFFF;
};

class IMarkerListHost
{
public:
    virtual ~IMarkerListHost() = default;

    // The list's selection.
    virtual bool IsMarkerSelected(int markerId) = 0;
    virtual void AddToSelection(int markerId) = 0;
    virtual void SelectOnly(int markerId) = 0;
    virtual void DeleteSelectedMarkers() = 0;
    // field: the control identifier of the changed field (535, 536, 1198, 1199).
    virtual void ApplyToSelectedMarkers(const TMarkerRecord& record, int field) = 0;
    virtual void ShowMarkerMenu(juce::Point<int> screenPoint, int markerId) = 0;
    // Every selected marker whose colour differs takes the colour (one undo set around it).
    virtual void SetSelectedMarkersColour(COLORREF colour) = 0;
    virtual std::vector<juce::uint32> GetTrackPalette() = 0;

    // Tempo map.
    virtual double GetTempoAdjustedTime(double realTime) = 0;
    virtual double GetRealTime(double adjustedTime) = 0;
    virtual void GetMeasureAndBeat(double realTime, int& measure, int& beat, double& fraction) = 0;
    virtual double GetTimeAtMeasureAndBeat(int measure, int beat, double fraction) = 0;
    // 0 or less when the map gives none.
    virtual double GetTempoAtTime(double realTime) = 0;
    virtual int GetKeyAtTime(double realTime) = 0;
    virtual void GetTimeSignatureAtTime(double realTime, int& numerator, int& denominator) = 0;

    // Time grid: whether it shows time (not beats); a marker's event written with undo.
    virtual bool GridShowsTime() = 0;
    virtual void ChangeTempoMarker(const TMarkerRecord& record) = 0;
    virtual CUndoMgr* GetUndoManager() = 0;

    // Transport and project.
    virtual bool IsLoopOn() = 0;
    virtual void SetLoopRegion(double startAdjusted, double endAdjusted) = 0;
    // The next marker's real time after this one, or the project's end for the last.
    virtual double GetNextMarkerTime(int markerId) = 0;
    virtual void GoToMarker(int markerId) = 0;
    virtual void GoToMarkerById(int markerId) = 0;
    virtual void QueueEditMarker(int markerId) = 0;
    virtual bool IsPlaying() = 0;
    // Scrolls the time into view and moves the position indicator, the
    // play-from position and the edit caret to the marker.
    virtual void MoveToMarker(double adjustedTime) = 0;
};
