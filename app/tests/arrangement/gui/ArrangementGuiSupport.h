// Stand-ins for the project around the ruler, the range controls and the
// body container, and PNG screenshots under test-output/arrangement/.
#pragma once

#include "../../toolkit/controls/ControlsTestSupport.h"
#include "../../transport/gui/TransportGuiSupport.h"

#include "ArrangementBody.h"
#include "LoopPunchControls.h"
#include "TimeRuler.h"

#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arrgui
{
// PNG under this program's test output folder.
using transportgui::SavePng;

inline const juce::MouseEvent& NoEvent()
{
    static juce::Component dummy;
    static const juce::MouseEvent event = ctltest::MouseAt(dummy, 0, 0);
    return event;
}

// The project side of the ruler: 4/4 at 120 BPM (or as set), 10 ms a pixel.
struct RulerHost : ITimeRulerHost
{
    TempoMap tempo;
    CUndoMgr undo;
    double z = 10.0;
    int left = 0, right = 800;
    int tracks = 2;
    bool recording = false, playing = false, moveCaret = false, tempSnapOff = false, markers = true;
    std::vector<std::string> snapNames;
    std::vector<std::pair<double, bool>> indicatorMoves;
    std::vector<std::pair<double, double>> playFroms;
    std::vector<int> rubberModes;
    std::vector<std::pair<int, double>> markerDialogs;
    std::vector<double> timelineMenus;
    double caret = -1;
    bool selectReports = true;
    double selStart = 0, selEnd = 0;
    int cleared = 0, bodyRepaints = 0;

    RulerHost()
    {
        tempo.AddTempoEvent(0.0, true, 120.0, false, 0, true, 4, 4, 0, true, -1, palScaleChromatic);
    }
    TempoMap& GetTempoMap() override { return tempo; }
    double GetMsPerPixel() override { return z; }
    void GetVisiblePixels(int& l, int& r) override
    {
        l = left;
        r = right;
    }
    bool HasMarkers() override { return markers; }
    int GetTrackCount() override { return tracks; }
    bool IsRecording() override { return recording; }
    bool IsPlaying() override { return playing; }
    void PlayFrom(double adj, double real) override { playFroms.push_back({adj, real}); }
    void MoveIndicator(double time, bool real) override { indicatorMoves.push_back({time, real}); }
    void SetAutomationAt(double) override {}
    bool ClicksMoveCaret() override { return moveCaret; }
    void SetCaretTime(double time) override { caret = time; }
    bool TemporarySnapDisabled() override { return tempSnapOff; }
    void ShowSnapName(const std::string& name) override { snapNames.push_back(name); }
    void ShowSelectionOverlay(juce::Rectangle<int>) override {}
    bool UpdateRubberBand(juce::Rectangle<int> area, int mode) override
    {
        rubberModes.push_back(mode);
        if (mode == 3 && selectReports)
        {
            selStart = tempo.GetRealTime(area.getX() * z);
            selEnd = tempo.GetRealTime(area.getRight() * z);
            return true;
        }
        return false;
    }
    void ConfirmSelectionOverlay() override {}
    bool GetTimeSelection(double& s, double& e) override
    {
        s = selStart;
        e = selEnd;
        return selEnd > selStart;
    }
    void SetSelectionOverlay(double, double, int) override {}
    void ClearSelectionRect() override { ++cleared; }
    void PassToSelectionOverlay(void*) override {}
    void OpenMarkerDialog(int id, double real) override { markerDialogs.push_back({id, real}); }
    void ShowTimelineMenu(double adj) override { timelineMenus.push_back(adj); }
    void RepaintBody() override { ++bodyRepaints; }
    void LayoutMarkers() override {}
    CUndoMgr& GetUndoManager() override { return undo; }
};

// The arrangement around the range controls.
struct SectionHost : ISectionHost
{
    RulerHost rulerHost;
    CTimeGrid ruler{rulerHost, 4000};
    KYRGuiObject bodies{4000, 400};
    int scrollX = 0;
    std::vector<std::pair<double, double>> spans;

    CTimeGrid& GetRuler() override { return ruler; }
    KYRGuiObject* GetTrackBodyContainer() override { return &bodies; }
    int GetBodyScrollX() override { return scrollX; }
    int GetTrackPanelScrollY() override { return 0; }
    CUndoMgr& GetUndoManager() override { return rulerHost.undo; }
    void SelectTimeSpan(double s, double e) override { spans.push_back({s, e}); }
};
} // namespace arrgui
