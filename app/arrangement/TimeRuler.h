// The ruler above the arrangement's tracks (CTimeGrid): pixels to times and
// back, the project-wide snap setting and the snapping every editor uses, the
// grid lines drawn on the ruler and over the track areas, and the mouse on
// the ruler (click to move the play position, drag to select a time range,
// double click to add a marker, right click for the timeline menu).
#pragma once

#include "SnapSettings.h"
#include "TimeRulerLines.h"

#include "skin/GuiTexturePanel.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

class CUndoMgr;
class TempoMap;

// A solid colour of a skin element ("solid color"), the fallback when the skin lacks it.
juce::Colour SkinSolidColour(const char* element, juce::Colour fallback);

// What the ruler asks of the project and its windows.
class ITimeRulerHost
{
public:
    virtual ~ITimeRulerHost() = default;
    virtual TempoMap& GetTempoMap() = 0;
    // The zoom factor: tempo-adjusted milliseconds per pixel.
    virtual double GetMsPerPixel() = 0;
    // The part of the ruler its viewport shows, in ruler pixels.
    virtual void GetVisiblePixels(int& left, int& right) = 0;
    // False until the ruler's markers are set up.
    virtual bool HasMarkers() = 0;
    virtual int GetTrackCount() = 0;
    virtual bool IsRecording() = 0;
    virtual bool IsPlaying() = 0;
    virtual void PlayFrom(double timeAdj, double timeReal) = 0;
    // The main playback indicator, given as real or as tempo-adjusted time.
    virtual void MoveIndicator(double time, bool realTime) = 0;
    virtual void SetAutomationAt(double timeAdj) = 0;
    // The preference "prefs general: indicator": ruler clicks move the edit caret too.
    virtual bool ClicksMoveCaret() = 0;
    virtual void SetCaretTime(double time) = 0;
    // The preference "prefs interface:disabletempsnap".
    virtual bool TemporarySnapDisabled() = 0;
    // The main toolbar shows a snap setting's name.
    virtual void ShowSnapName(const std::string& name) = 0;
    // The selection overlay and the rubber-band selection (mode 1 first, 2 later, 3 complete);
    // true from mode 3 when a range was selected.
    virtual void ShowSelectionOverlay(juce::Rectangle<int> area) = 0;
    virtual bool UpdateRubberBand(juce::Rectangle<int> area, int mode) = 0;
    virtual void ConfirmSelectionOverlay() = 0;
    virtual bool GetTimeSelection(double& startReal, double& endReal) = 0;
    virtual void SetSelectionOverlay(double startAdj, double endAdj, int height) = 0;
    virtual void ClearSelectionRect() = 0;
    virtual void PassToSelectionOverlay(void* data) = 0;
    // eventId < 0: a new marker at realTime.
    virtual void OpenMarkerDialog(int eventId, double realTime) = 0;
    virtual void ShowTimelineMenu(double timeAdj) = 0;
    virtual void RepaintBody() = 0;
    // Markers laid out again after a zoom change.
    virtual void LayoutMarkers() = 0;
    virtual CUndoMgr& GetUndoManager() = 0;
};

// Notifications the ruler handles and sends.
enum TimeRulerNotification : int
{
    kNotifyGesture = 1023,
    kNotifyZoomChanged = 1038,
    kNotifyRulerUnused = 1036,
    kNotifyOpenMarkerDialog = 1041,
    kNotifySelectionCleared = 1115,
};

class CTimeGrid : public GuiTexturePanel, public Observer, public Observable
{
public:
    static constexpr int kRulerHeight = 50;
    static constexpr int kRulerLayer = 200;
    static constexpr int kDragThreshold = 5;

    explicit CTimeGrid(ITimeRulerHost& host, int width = kRulerHeight);
    ~CTimeGrid() override;

    // Snapping (real times); useGiven false takes the ruler's setting.
    double SnapTime(double time, bool useGiven, int setting, int mode);
    double SnapAdjustedTime(double timeAdj, bool useGiven, int setting, double& realTime, int mode);
    double GetSnapLength();
    int GetSnapSetting() const { return m_snapSetting; }
    void SetSnapSetting(int setting);
    bool IsSnapSuspended() const { return m_suspended; }
    void SuspendSnapForModifiers(int modifiers);
    // The rubber-band selection's anchor, preferred by grid snapping when nearer.
    void SetExtraSnapPoint(double realTime);
    void ClearExtraSnapPoint() { m_haveExtraPoint = false; }

    int GetDisplayMode() const { return m_displayMode; }
    void SetDisplayMode(int mode);
    int GetTimeLabelGranularity() const { return m_granularity; }
    void UpdateTimeLabelMode();
    void RebuildGridLines();
    const std::vector<TGridLine>& GetSnapLines() const { return m_lines.snapLines; }
    const std::vector<TGridLine>& GetOtherLines() const { return m_lines.otherLines; }

    void DrawGridLinesOnBody(juce::Graphics& g, juce::Rectangle<int> area);
    bool HasTimeSelection();
    void UpdateSelectionDisplay();
    double GetSelectionStart() const { return m_selStartReal; }
    double GetSelectionEnd() const { return m_selEndReal; }
    bool IsRangeDragging() const { return m_dragging; }
    int GetPressPixel() const { return m_pressPixel; }

    const juce::Font& GetLabelFont() const { return m_font; }
    ITimeRulerHost& GetHost() { return m_host; }

    void paint(juce::Graphics& g) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

private:
    double PixelToSnappedAdj(int x, double& real);
    void BuildLines();
    void DrawLines(juce::Graphics& g, const std::vector<TGridLine>& lines, int left, int right, bool snapLines);
    // Lines whose pixels lie in [left, right], one before and two after.
    std::pair<int, int> LineSpan(const std::vector<TGridLine>& lines, int left, int right);

    ITimeRulerHost& m_host;
    int m_displayMode = ruler::kModeClock;
    int m_snapSetting = snap::kDefaultSnapSetting;
    int m_savedSnapSetting = snap::kDefaultSnapSetting;
    bool m_suspended = false;
    int m_granularity = 3;
    ruler::TRulerLines m_lines;
    bool m_haveExtraPoint = false;
    double m_extraPoint = 0.0;

    bool m_pressed = false;
    bool m_dragging = false;
    bool m_firstMove = false;
    int m_pressPixel = 0;
    double m_pressReal = 0.0, m_currentReal = 0.0;
    double m_pressAdj = 0.0, m_currentAdj = 0.0;
    double m_selStartReal = 0.0, m_selEndReal = 0.0;

    juce::Colour m_majTick, m_minTick, m_majTickHeader, m_minTickHeader, m_text, m_noSnapTick, m_background,
        m_bottomLine;
    juce::Font m_font;
};
