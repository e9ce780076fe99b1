// The track bodies container: a release needs a press on the container,
// clicks left of the origin place the caret at x 0 and deselect the clips,
// the right button opens the add-track menu, placeholder rows paint 50 pixels
// each with a line at their last row, and scrolling rebuilds the ruler's lines.
#include "ArrangementGuiSupport.h"

#include "ArrangementBody.h"

namespace
{
using arrgui::NoEvent;

struct BodyHost : IArrangementBodyHost
{
    arrgui::RulerHost rulerHost;
    CTimeGrid ruler{rulerHost, 800};
    int addTrackMenus = 0;
    std::vector<std::pair<int, bool>> searches;
    CAllTracks* GetTrackList() override { return nullptr; }
    CTimeGrid* GetRuler() override { return &ruler; }
    int FindTrackIndexAtY(int y, bool clamp) override
    {
        searches.push_back({y, clamp});
        return -1;
    }
    int GetTrackBodyTop(int) override { return 0; }
    int GetTrackAreaScrollX() override { return 0; }
    void ShowAddTrackMenu() override { ++addTrackMenus; }
    void SelectTrack(int) override {}
};

struct CaretSpy : Observer
{
    std::vector<TCaretRecord> carets;
    std::vector<TClipClickRecord> clicks;
    void Notify(int message, void* data, Observable*) override
    {
        if (message == kNotifyPlaceCaret)
            carets.push_back(*static_cast<TCaretRecord*>(data));
        else if (message == kNotifyClipClick)
            clicks.push_back(*static_cast<TClipClickRecord*>(data));
    }
    void NotificationsWanted(Observable* from) override
    {
        from->RegisterObservations(this, kNotifyPlaceCaret, kNotifyClipClick, -1);
    }
};
} // namespace

TEST(ArrangementBodyGui, ClicksOnEmptySpacePlaceTheCaretAndDeselectClips)
{
    BodyHost host;
    CAllTrackBodyContainer bodies(host, 400);
    CaretSpy spy;
    bodies.AddObserver(&spy);
    EXPECT_FALSE(bodies.OnMouse(kGuiMouseLeftUp, POINT{30, 10}, 0, NoEvent())) << "no press before";
    EXPECT_TRUE(spy.carets.empty());

    EXPECT_FALSE(bodies.OnMouse(kGuiMouseLeftDown, POINT{-7, 90}, 0, NoEvent()));
    EXPECT_TRUE(bodies.OnMouse(kGuiMouseLeftUp, POINT{-7, 90}, kGuiKeyShift, NoEvent()));
    ASSERT_EQ(spy.carets.size(), 1u);
    EXPECT_EQ(spy.carets[0].x, 0);
    EXPECT_EQ(spy.carets[0].takeLane, -1);
    EXPECT_EQ(spy.carets[0].automationLane, -1);
    EXPECT_EQ(spy.carets[0].timeGiven, 0);
    EXPECT_EQ(host.searches, (std::vector<std::pair<int, bool>>{{90, true}})) << "the search is clamped";
    ASSERT_EQ(spy.clicks.size(), 1u);
    EXPECT_EQ(spy.clicks[0].clip, nullptr);
    EXPECT_EQ(spy.clicks[0].modifiers, kGuiKeyShift);
    EXPECT_EQ(spy.clicks[0].flags[0], 0);
    EXPECT_EQ(spy.clicks[0].flags[3], 1);

    bodies.OnMouse(kGuiMouseRightDown, POINT{5, 5}, 0, NoEvent());
    bodies.OnMouse(kGuiMouseRightUp, POINT{5, 5}, 0, NoEvent());
    EXPECT_EQ(host.addTrackMenus, 1);
    bodies.RemoveObserver(&spy);
}

TEST(ArrangementBodyGui, ThreePlaceholderRowsPaint150PixelsWithTheirLines)
{
    ctltest::UseDefaultSkin();
    BodyHost host;
    host.ruler.SetDisplayMode(ruler::kModeMeasures);
    juce::Component holder;
    holder.setSize(400, 220);
    CAllTrackBodyContainer bodies(host, 220);
    holder.addAndMakeVisible(bodies);
    bodies.setBounds(0, 0, 400, 220);
    const juce::Image before = bodies.createComponentSnapshot({0, 0, 400, 220});
    bodies.ShowPlaceholders(true, 3);
    const juce::Image image = bodies.createComponentSnapshot({0, 0, 400, 220});
    arrgui::SavePng(image, "arrangement-placeholder-rows.png");
    for (int row = 0; row < 3; ++row)
    {
        const int y = row * 50;
        EXPECT_NE(image.getPixelAt(10, y + 20), before.getPixelAt(10, y + 20)) << row;
        EXPECT_NE(image.getPixelAt(10, y + 49), image.getPixelAt(10, y + 48)) << "line at the last row " << row;
    }
    EXPECT_EQ(image.getPixelAt(10, 160), before.getPixelAt(10, 160));
    // A measure line of the ruler's grid runs down each row (measure 2 at pixel 200).
    EXPECT_NE(image.getPixelAt(200, 20), image.getPixelAt(190, 20));
}

TEST(ArrangementBodyGui, HorizontalScrollRebuildsTheRulerLines)
{
    BodyHost host;
    CGridBodyHorizontalContainer content(host, 800, 300);
    const int repaints = host.rulerHost.bodyRepaints;
    content.SetScrollX(0);
    EXPECT_EQ(host.rulerHost.bodyRepaints, repaints);
    host.rulerHost.left = 400;
    host.rulerHost.right = 1200;
    content.SetScrollX(400);
    EXPECT_EQ(host.rulerHost.bodyRepaints, repaints + 1);
    EXPECT_GE(host.ruler.GetSnapLines().front().x, 0);
    EXPECT_LE(host.ruler.GetSnapLines().front().x, 400);
}

#include "../TrackListTestSupport.h"

namespace
{
struct ListBodyHost : BodyHost
{
    tracklisttest::ListEnvironment env;
    std::vector<int> selected;
    int found = -1;
    CAllTracks* GetTrackList() override { return &env.list; }
    int FindTrackIndexAtY(int, bool) override { return found; }
    int GetTrackBodyTop(int index) override { return index * 50; }
    void SelectTrack(int index) override { selected.push_back(index); }
};
} // namespace

TEST(ArrangementBodyGui, ViewportReleaseSelectsTheTrackUnderThePointAndPlacesItsCaret)
{
    ListBodyHost host;
    host.env.Add(kTrackAudio, "Drums");
    auto* bass = host.env.Add(kTrackAudio, "Bass");
    bass->InsertLane(false, false, -1, false, -1, false, false);
    bass->InsertLane(false, false, -1, false, -1, false, false);
    bass->LayoutTakeLanes(50);
    CAllTrackBodyContainer bodies(host, 400);
    TimeGridHorizontalLovelyPanel viewport(host, bodies);
    CaretSpy spy;
    bass->AddObserver(&spy);

    viewport.ReleaseAt({40, 80}); // no track found there: nothing
    EXPECT_TRUE(host.selected.empty());
    host.found = 1;
    viewport.ReleaseAt({40, 80}); // 30 pixels into Bass's body: its second lane
    EXPECT_EQ(host.selected, (std::vector<int>{1}));
    ASSERT_EQ(spy.carets.size(), 1u);
    EXPECT_EQ(spy.carets[0].x, 0);
    EXPECT_EQ(spy.carets[0].takeLane, bass->LaneIndexAtY(30));
    EXPECT_GE(spy.carets[0].takeLane, 0);
    EXPECT_EQ(spy.carets[0].automationLane, -1) << "a take lane was found";
    bass->RemoveObserver(&spy);
}
