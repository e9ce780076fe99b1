// The tempo and marker list of the details panel: one row per ruler marker
// in the ruler's order, a multiple selection, edits of tempo, key or time
// signature applied to every selected marker as one undo step, deletion with
// undo (never the first marker), clicks that move the edit caret, and the
// "tempo_marker" menu. It follows the ruler's marker changes through
// notification 1040 and a 200 ms timer. Message thread only.
#pragma once

#include "RulerMarkers.h"

#include "editorcontrols/MarkerListHost.h"
#include "object/KYRGuiObject.h"
#include "utilities/Observer.h"

#include <map>
#include <memory>
#include <vector>

class GuiMarkerListItem;

// What the list asks of the transport, the project and the windows around it.
class ITempoMarkerListHost
{
public:
    virtual bool IsPlaying() = 0;
    virtual bool IsLoopOn() = 0;
    virtual void SetLoopRegion(double startAdjusted, double endAdjusted) = 0;
    virtual void GoToMarker(std::int32_t markerId) = 0;
    // The caret click a track-area click at the marker's time gives (1029).
    virtual void MoveCaretToMarker(double adjustedTime) = 0;
    virtual void EditMarker(std::int32_t markerId) = 0;
    virtual bool GridShowsTime() = 0;
    virtual std::vector<juce::uint32> GetTrackPalette() = 0;
    virtual double GetProjectEndReal() = 0;
    // Commands 13026 (select) and 13027 (loop) the span from a real time to the next marker.
    virtual void SelectSpanBetweenMarkers(double realTime) = 0;
    virtual void LoopSpanBetweenMarkers(double realTime) = 0;
    // The menu: the chosen id, 0 for none. Items: {id, text key, enabled}; id 0 a separator.
    struct MenuItem
    {
        int id;
        const char* textKey;
        bool enabled;
    };
    virtual int ShowMenu(const std::vector<MenuItem>& items, juce::Point<int> screen) = 0;

protected:
    ~ITempoMarkerListHost() = default;
};

class CGuiTempoMarkerList : public KYRGuiObject, public Observer, public IMarkerListHost
{
public:
    static constexpr int kRefreshTimer = 564;
    static constexpr int kRefreshDelayMs = 200;
    static constexpr int kRowGap = 3;

    CGuiTempoMarkerList(CRulerMarkers& markers, ITempoMarkerListHost* host);
    ~CGuiTempoMarkerList() override;

    // Observes the ruler's markers and the project (recording notifications).
    void Attach(Observable* ruler, Observable* project);

    void Refresh();
    void ClearRows();
    GuiMarkerListItem* SelectMarker(std::int32_t id, bool addToSelection, bool select);
    void EditSelectedMarkers(const TMarkerRecord& edited, int control);
    void DeleteSelectedMarkers() override;
    void ShowMenu(std::int32_t id, juce::Point<int> screen);
    void HandleMenuResult(std::int32_t id, int result);
    // A left release over a row with the modifiers; a right release.
    void ClickRow(std::int32_t id, bool shift, bool ctrl, bool moveCaret = true);
    void RightClickRow(std::int32_t id, juce::Point<int> screen);
    void Wheel(float deltaY);

    int GetRowCount() const { return static_cast<int>(rows.size()); }
    GuiMarkerListItem* GetRow(std::int32_t id) const;
    const std::vector<std::int32_t>& GetOrder() const { return order; }
    const std::vector<std::int32_t>& GetSelection() const { return selection; }
    std::int32_t GetCurrentMarker() const { return current; }
    int GetScroll() const { return scroll; }
    int GetScrollRange() const;
    int GetRebuildCount() const { return rebuilds; }
    bool AreRowsEnabled() const { return rowsEnabled; }

    // The ruler's record as a row shows it, and back.
    static TMarkerRecord ToRowRecord(const TRulerMarkerRecord& marker);

    // ---- KYRGuiObject ----
    void SetSize(int width, int height) override;
    void OnTimer(int id) override;

    // ---- Observer ----
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // ---- IMarkerListHost (the rows) ----
    bool IsMarkerSelected(int markerId) override;
    void AddToSelection(int markerId) override;
    void SelectOnly(int markerId) override;
    void ApplyToSelectedMarkers(const TMarkerRecord& record, int field) override;
    void ShowMarkerMenu(juce::Point<int> screenPoint, int markerId) override;
    void SetSelectedMarkersColour(COLORREF colour) override;
    std::vector<juce::uint32> GetTrackPalette() override;
    double GetTempoAdjustedTime(double realTime) override;
    double GetRealTime(double adjustedTime) override;
    void GetMeasureAndBeat(double realTime, int& measure, int& beat, double& fraction) override;
    double GetTimeAtMeasureAndBeat(int measure, int beat, double fraction) override;
    double GetTempoAtTime(double realTime) override;
    int GetKeyAtTime(double realTime) override;
    void GetTimeSignatureAtTime(double realTime, int& numerator, int& denominator) override;
    bool GridShowsTime() override;
    void ChangeTempoMarker(const TMarkerRecord& record) override;
    CUndoMgr* GetUndoManager() override;
    bool IsLoopOn() override;
    void SetLoopRegion(double startAdjusted, double endAdjusted) override;
    double GetNextMarkerTime(int markerId) override;
    void GoToMarker(int markerId) override;
    void GoToMarkerById(int markerId) override;
    void QueueEditMarker(int markerId) override;
    bool IsPlaying() override;
    void MoveToMarker(double adjustedTime) override;

private:
    void PlaceRows();
    void SetRowSelected(std::int32_t id, bool selected);
    bool IsSelected(std::int32_t id) const;
    void MoveCaretIfSingle();

    CRulerMarkers& markers;
    ITempoMarkerListHost* host;
    Observable* rulerObservable = nullptr;
    Observable* projectObservable = nullptr;
    std::map<std::int32_t, std::unique_ptr<GuiMarkerListItem>> rows;
    std::map<std::int32_t, TRulerMarkerRecord> shown;
    std::vector<std::int32_t> order;
    std::vector<std::int32_t> selection;
    std::int32_t current = 0;
    bool refreshSuspended = false;
    bool rowsEnabled = true;
    int scroll = 0;
    int rebuilds = 0;
};
