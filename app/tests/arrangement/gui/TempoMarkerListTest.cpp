// The tempo and marker list over real ruler markers and the toolkit's rows.
#include "../RulerMarkerTestSupport.h"
#include "../../toolkit/controls/ControlsTestSupport.h"

#include "TempoMarkerList.h"
#include "editorcontrols/GuiMarkerListItem.h"

#include <gtest/gtest.h>

using rulertest::MarkerEnvironment;

namespace
{
struct ListHost : ITempoMarkerListHost
{
    bool IsPlaying() override { return playing; }
    bool IsLoopOn() override { return loop; }
    void SetLoopRegion(double s, double e) override { loops.emplace_back(s, e); }
    void GoToMarker(std::int32_t id) override { wentTo.push_back(id); }
    void MoveCaretToMarker(double t) override { caret.push_back(t); }
    void EditMarker(std::int32_t id) override { edited.push_back(id); }
    bool GridShowsTime() override { return true; }
    std::vector<juce::uint32> GetTrackPalette() override { return {0xFFFF0000}; }
    double GetProjectEndReal() override { return 60000.0; }
    void SelectSpanBetweenMarkers(double t) override { spans.push_back(t); }
    void LoopSpanBetweenMarkers(double t) override { loopSpans.push_back(t); }
    int ShowMenu(const std::vector<MenuItem>& items, juce::Point<int>) override
    {
        menu = items;
        return choice;
    }

    bool playing = false, loop = false;
    int choice = 0;
    std::vector<std::pair<double, double>> loops;
    std::vector<std::int32_t> wentTo, edited;
    std::vector<double> caret, spans, loopSpans;
    std::vector<MenuItem> menu;
};

class TempoMarkerList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ctltest::UseDefaultSkin());
        for (double t : {2000.0, 4000.0, 6000.0, 8000.0})
        {
            TRulerMarkerRecord r = MarkerEnvironment::Record(t, "m");
            r.event.IsTempoChange = true;
            r.event.Tempo = 100;
            env.markers.AddTempoMarker(r, false, true, false, false, true);
        }
        list = std::make_unique<CGuiTempoMarkerList>(env.markers, &host);
        list->SetSize(300, 400);
        list->Attach(&env.log, nullptr);
        list->Refresh();
        env.undo.ClearUndoHistory();
    }
    void TearDown() override { list.reset(); }
    std::int32_t Id(int index) { return env.At(index).event.ID; }

    MarkerEnvironment env;
    ListHost host;
    std::unique_ptr<CGuiTempoMarkerList> list;
};
}

TEST_F(TempoMarkerList, BurstsOfChangesRefreshOnceAfter200Ms)
{
    ASSERT_EQ(list->GetRowCount(), 5);
    const int before = list->GetRebuildCount();
    for (double t : {500.0, 700.0, 900.0})
    {
        TRulerMarkerRecord r = MarkerEnvironment::Record(t, "new");
        env.markers.AddTempoMarker(r, false, true, false, false, true);
    }
    ctltest::RunMessageLoop(80);
    EXPECT_EQ(list->GetRebuildCount(), before) << "not before the timer";
    ctltest::RunMessageLoop(400);
    EXPECT_EQ(list->GetRebuildCount(), before + 1);
    EXPECT_EQ(list->GetRowCount(), 8);
    EXPECT_FALSE(list->IsTimerRunning(CGuiTempoMarkerList::kRefreshTimer));

    // A tempo change alone updates its row in place.
    TRulerMarkerRecord r = env.At(2);
    r.event.Tempo = 133;
    r.event.IsTempoChange = true;
    env.markers.ChangeTempoMarker(2, r, false, false, true, true);
    list->Refresh();
    EXPECT_EQ(list->GetRebuildCount(), before + 1);
    EXPECT_EQ(list->GetRow(r.event.ID)->GetRecord().tempo, 133.0);
}

TEST_F(TempoMarkerList, ShiftClickSelectsARangeAndOneEditChangesAllAsOneStep)
{
    list->ClickRow(Id(1), false, false);
    list->ClickRow(Id(4), true, false);
    EXPECT_EQ(list->GetSelection().size(), 4u);
    TMarkerRecord edited = list->GetRow(Id(2))->GetRecord();
    edited.tempo = 150.0;
    edited.hasTempo = true;
    list->EditSelectedMarkers(edited, GuiMarkerListItem::kTempoId);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(env.At(i).event.Tempo, 150.0) << i;
    EXPECT_EQ(env.At(0).event.Tempo, 120.0);
    env.undo.Undo();
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(env.At(i).event.Tempo, 100.0) << "one undo step: " << i;

    // Ctrl toggles one marker out.
    list->ClickRow(Id(3), false, true);
    EXPECT_EQ(list->GetSelection().size(), 3u);
    EXPECT_FALSE(list->IsMarkerSelected(Id(3)));
}

TEST_F(TempoMarkerList, TheFirstMarkerIsNeverDeleted)
{
    list->RightClickRow(Id(0), {10, 10});
    ASSERT_FALSE(host.menu.empty());
    EXPECT_FALSE(host.menu.back().enabled) << "delete is disabled on the first marker";
    list->DeleteSelectedMarkers();
    EXPECT_EQ(env.markers.GetMarkerCount(), 5);

    list->ClickRow(Id(0), false, false);
    list->ClickRow(Id(2), true, false); // markers 0..2, current 2
    const std::int32_t after = Id(3);
    list->DeleteSelectedMarkers();
    EXPECT_EQ(env.Times(), (std::vector<double>{0, 6000, 8000}));
    EXPECT_EQ(list->GetSelection(), (std::vector<std::int32_t>{after}));
    env.undo.Undo();
    EXPECT_EQ(env.markers.GetMarkerCount(), 5);

    host.choice = 7;
    list->RightClickRow(Id(4), {10, 10});
    EXPECT_EQ(env.markers.GetMarkerCount(), 4);
}

TEST_F(TempoMarkerList, RecordingDisablesRowsAndPlaybackKeepsTheCaret)
{
    list->Notify(1056, nullptr, nullptr);
    EXPECT_FALSE(list->GetRow(Id(1))->isEnabled());
    list->Notify(1057, nullptr, nullptr);
    EXPECT_TRUE(list->GetRow(Id(1))->isEnabled());

    list->ClickRow(Id(2), false, false);
    EXPECT_EQ(host.caret, (std::vector<double>{env.map.GetTempoAdjustedTime(4000.0)}));
    host.playing = true;
    list->ClickRow(Id(3), false, false);
    EXPECT_EQ(list->GetSelection(), (std::vector<std::int32_t>{Id(3)}));
    EXPECT_EQ(host.caret.size(), 1u) << "during playback the caret stays";

    host.loop = true;
    list->HandleMenuResult(Id(3), 1);
    ASSERT_EQ(host.loops.size(), 1u);
    EXPECT_EQ(host.loops[0], (std::pair<double, double>{env.map.GetTempoAdjustedTime(6000.0),
                                                         env.map.GetTempoAdjustedTime(8000.0)}));
    list->HandleMenuResult(Id(4), 1);
    EXPECT_EQ(host.loops[1].second, env.map.GetTempoAdjustedTime(60000.0)) << "the last marker loops to the project's end";
    list->HandleMenuResult(Id(1), 13027);
    EXPECT_EQ(host.loopSpans, (std::vector<double>{2000.0}));

    if (ctltest::HaveDisplay())
    {
        juce::Image shot = list->createComponentSnapshot(list->getLocalBounds());
        juce::File file = ctltest::OutputFolder().getChildFile("arrangement-tempo-marker-list.png");
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream out(file);
        out.setPosition(0);
        out.truncate();
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
    }
}
