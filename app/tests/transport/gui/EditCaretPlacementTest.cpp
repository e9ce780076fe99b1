// The caret record of a transport step and how a record moves the edit caret:
// x against the given time, snapping unless the record says otherwise, the
// take lane carried over, and when the play position follows.
#include "TransportGuiSupport.h"

#include "CCaret.h"
#include "EditCaretPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct OneTrack : transport::ICaretTrack
{
    int GetTrackId() override { return 7; }
    bool IsShown() override { return true; }
    ICaretTrack* GetParentTrack() override { return nullptr; }
    bool IsAttached() override { return true; }
    int GetBodyTop() override { return 0; }
    int GetHeight() override { return 80; }
    int GetTakeLaneCount() override { return 3; }
    int GetTakeLaneTop(int lane) override { return 20 * lane; }
    int GetTakeLaneBottom(int lane) override { return 20 * lane + 20; }
    void SetSelectedTakeLane(int lane) override { selectedLane = lane; }
    bool AutomationLanesShown() override { return false; }
    int GetShownAutomationLaneCount() override { return 0; }
    bool HasAutomationLaneGui(int) override { return false; }
    int GetAutomationLaneTop(int) override { return 0; }
    int GetAutomationLaneHeight(int) override { return 0; }
    int GetRowOffset(int) override { return 0; }
    int GetRowHeight(int) override { return 0; }
    int selectedLane = -2;
};

struct Project : transport::ICaretProject, transport::ICaretTracks
{
    OneTrack track;
    int snap = 0;
    bool HasRuler() override { return true; }
    ICaretTracks* GetTracks() override { return this; }
    int GetSnapSetting() override { return snap; }
    double SnapRealTime(double real, int) override { return std::round(real / 250.0) * 250.0; }
    double GetRealTime(double adjusted) override { return adjusted; }
    double GetTempoAdjustedTime(double real) override { return real; }
    double GetMsPerPixel() override { return 10.0; }
    bool HasTimeSelection() override { return false; }
    void SetSelectionAnchor(double, int) override {}
    void SetEditPosition(double) override {}
    bool IsLoading() override { return false; }
    transport::ICaretTrack* GetTrack(int index) override { return index == 0 ? &track : nullptr; }
    int FindTrackIndex(int id) override { return id == 7 ? 0 : -1; }
    int IndexOf(transport::ICaretTrack* t) override { return t == &track ? 0 : -1; }
    int GetTotalHeight() override { return 80; }
};
} // namespace

TEST(EditCaretPlacement, StepRecordsAndTheirTimes)
{
    const transport::CaretRecord r = transport::MakeStepCaretRecord(1234.5, 10.0, 2);
    EXPECT_EQ(r.x, 123);
    EXPECT_EQ(r.takeLane, 2);
    EXPECT_EQ(r.automationLane, -1);
    EXPECT_EQ(r.strip, -1);
    EXPECT_EQ(r.noTransport, 0);
    EXPECT_EQ(r.caretNoSnap, 0) << "a step snaps";
    EXPECT_DOUBLE_EQ(transport::CaretRecordTime(r, 10.0), 1234.5) << "the given time, not the whole pixel";

    struct Case
    {
        int x;
        bool timeGiven;
        double time;
        double msPerPixel;
        double expected;
    };
    const Case cases[] = {
        {50, false, 0, 10, 500},
        {50, true, 800, 10, 800},
        {-5, false, 0, 10, 0},
        {0, true, -40, 10, 0},
        {3, false, 0, -1, 0},
        {0, true, std::numeric_limits<double>::quiet_NaN(), 10, 0},
    };
    for (const Case& c : cases)
    {
        transport::CaretRecord record;
        record.x = c.x;
        record.timeGiven = c.timeGiven;
        record.time = c.time;
        EXPECT_DOUBLE_EQ(transport::CaretRecordTime(record, c.msPerPixel), c.expected) << c.x << " " << c.time;
    }
    EXPECT_EQ(transport::MakeStepCaretRecord(-300, 10.0, 0).x, 0);
}

TEST(EditCaretPlacement, RecordsMoveTheCaretAndSayWhetherPlaybackFollows)
{
    Project project;
    CCaret caret(&project);
    transport::CaretRecord record = transport::MakeStepCaretRecord(1130, 10.0, 1);
    EXPECT_TRUE(transport::PlaceEditCaret(caret, record, 0, 10.0, false));
    EXPECT_DOUBLE_EQ(caret.GetTime(), 1130) << "snap off";
    EXPECT_EQ(caret.GetTrackIndex(), 0);
    EXPECT_EQ(caret.GetTakeLaneIndex(), 1);
    EXPECT_EQ(project.track.selectedLane, 1);

    project.snap = 3;
    EXPECT_TRUE(transport::PlaceEditCaret(caret, record, 0, 10.0, false));
    EXPECT_DOUBLE_EQ(caret.GetTime(), 1250) << "snapped to the grid";
    record.caretNoSnap = 1;
    EXPECT_FALSE(transport::PlaceEditCaret(caret, record, 0, 10.0, true)) << "not while recording";
    EXPECT_DOUBLE_EQ(caret.GetTime(), 1130) << "the record may ask for no snapping";
    record.noTransport = 1;
    EXPECT_FALSE(transport::PlaceEditCaret(caret, record, 0, 10.0, false));
}
