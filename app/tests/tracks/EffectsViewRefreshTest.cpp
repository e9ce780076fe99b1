// A changed effect chain rebuilds the track's effects view and, when the
// header shows effects and the view grew past it, makes the track taller.
#include "AudioTrackTestSupport.h"

#include "ITrackViews.h"

#include <gtest/gtest.h>

using namespace audiotest;

namespace
{
struct Scope
{
    Scope()
    {
        TrackViews() = &views;
        AutomationLaneFactory() = &lanes;
    }
    ~Scope()
    {
        TrackViews() = nullptr;
        AutomationLaneFactory() = nullptr;
    }
    trackstest::RecordingViews views;
    trackstest::TestLaneFactory lanes;
};
} // namespace

TEST(EffectsViewRefresh, AGrownViewMakesTheTrackTallerOnlyWhenEffectsShowOnHeaders)
{
    struct Case
    {
        const char* name;
        bool ownTrack;
        bool quiet;
        bool onHeaders;
        int shortfall;
        bool lanesShown;
        int growth; // -1: no resize
    } cases[] = {
        {"grew", true, false, true, 20, false, 21},
        {"grew with two lanes shown", true, false, true, 20, true, 20 * 3 + 1},
        {"quiet", true, true, true, 20, false, -1},
        {"effects not on headers", true, false, false, 20, false, -1},
        {"fits", true, false, true, 0, false, -1},
        {"another track's chain", false, false, true, 20, false, -1},
    };
    for (const Case& c : cases)
    {
        World w;
        Scope scope;
        AudioTrack& track = w.Add(kTrackAudio);
        AudioTrack& other = w.Add(kTrackAudio);
        track.CreateTrackGui();
        track.CreateAutomationLane(0, false, false, true);
        ASSERT_EQ(track.GetAutomationLaneCount(), 2) << c.name;
        track.automationShown = c.lanesShown;
        track.SetHeight(100, true);
        w.project.effectsOnHeaders = c.onHeaders;
        scope.views.effectsViewShortfall = c.shortfall;
        auto* strip = dynamic_cast<EngineStrip*>(track.GetMixerTrack());
        ASSERT_NE(strip, nullptr);
        const int stripRefreshes = strip->refreshes;
        const int viewRefreshes = scope.views.effectsViewRefreshes;
        const int height = track.GetBodyFrameHeight();
        w.project.list.resizes.clear();

        EffectChainChangedNotice notice{c.ownTrack ? static_cast<CTrack*>(&track) : &other, c.quiet};
        track.Notify(1062, &notice, nullptr);

        // A resized track lays its view out again: at least one refresh for its own chain.
        if (c.ownTrack)
        {
            EXPECT_GE(scope.views.effectsViewRefreshes - viewRefreshes, 1) << c.name;
            EXPECT_GE(strip->refreshes - stripRefreshes, 1) << c.name;
        }
        else
        {
            EXPECT_EQ(scope.views.effectsViewRefreshes, viewRefreshes) << c.name;
            EXPECT_EQ(strip->refreshes, stripRefreshes) << c.name;
        }
        if (c.growth < 0)
            EXPECT_TRUE(w.project.list.resizes.empty()) << c.name;
        else
        {
            ASSERT_EQ(w.project.list.resizes.size(), 1u) << c.name;
            EXPECT_EQ(w.project.list.resizes[0].track, track.GetTrackNumber()) << c.name;
            EXPECT_EQ(w.project.list.resizes[0].height, height + c.growth) << c.name;
        }
    }
}

TEST(EffectsViewRefresh, NoViewsAreAskedBeforeTheTrackHasItsViews)
{
    World w;
    Scope scope;
    AudioTrack& track = w.Add(kTrackAudio);
    track.RefreshEffectsChainView();
    EXPECT_EQ(scope.views.effectsViewRefreshes, 0);
    track.CreateTrackGui();
    track.RefreshEffectsChainView();
    EXPECT_EQ(scope.views.effectsViewRefreshes, 1);
}
