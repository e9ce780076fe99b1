// The playback indicator over a stand-in engine: the loop fold with the video
// track's restart, the latency offset, the real-time axis, zoom, following
// playback forward only, and the line drawn in a snapshot.
#include "TransportGuiSupport.h"
#include "CPlaybackIndicator.h"
#include "tonehub/tempo/TempoMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using Engine = transportgui::IndicatorEngine;

struct Video : transport::IIndicatorVideo
{
    bool prepared = true;
    int passes = 0;
    std::vector<int> restarts;
    bool IsPrepared() override { return prepared; }
    int GetLoopPassCount() override { return passes; }
    void LoopRestarted(int position, std::int64_t, int p) override
    {
        restarts.push_back(position);
        passes = p;
    }
};

struct View : transport::IPlaybackFollowView
{
    bool follows = true, pressed = false;
    int scroll = 0, width = 400;
    std::vector<int> scrolls;
    bool FollowsPlayback() override { return follows; }
    bool IsMousePressInScrollArea() override { return pressed; }
    int GetScrollPosition() override { return scroll; }
    int GetVisibleWidth() override { return width; }
    void ScrollTo(int x) override
    {
        scrolls.push_back(x);
        scroll = x;
    }
};

struct Positions : Observer
{
    std::vector<double> real;
    void Notify(int message, void* data, Observable*) override
    {
        if (message == CPlaybackIndicator::kPlayPositionMoved)
            real.push_back(*static_cast<double*>(data));
    }
    void NotificationsWanted(Observable* from) override
    {
        from->RegisterObservations(this, CPlaybackIndicator::kPlayPositionMoved, -1);
    }
};

void Tick(CPlaybackIndicator& indicator) { indicator.OnTimer(CPlaybackIndicator::kTimerId); }
} // namespace

TEST(PlaybackIndicator, LoopFoldTellsTheVideoOncePerWrap)
{
    Engine engine;
    Video video;
    Positions positions;
    CPlaybackIndicator indicator(false, "", &engine);
    indicator.SetVideo(&video);
    indicator.SetDrivesEngine(true);
    indicator.AddObserver(&positions);
    indicator.SetTime(0, false);
    EXPECT_TRUE(positions.real.empty()) << "no notification without notify";

    engine.loop = true;
    engine.loopStart = 1000;
    engine.loopEnd = 3000;
    engine.played = 5000;
    Tick(indicator);
    EXPECT_DOUBLE_EQ(indicator.GetCurrentTime(), 1000) << "two passes folded away";
    EXPECT_EQ(indicator.GetX(), 1000);
    EXPECT_DOUBLE_EQ(engine.written, 1000);
    EXPECT_EQ(video.restarts, std::vector<int>{1000});
    EXPECT_EQ(video.passes, 2);
    ASSERT_EQ(positions.real.size(), 1u);
    EXPECT_DOUBLE_EQ(positions.real[0], 1000);

    engine.played = 5500;   // same pass: the video hears nothing more
    Tick(indicator);
    EXPECT_EQ(video.restarts.size(), 1u);
    Tick(indicator);        // no movement: no notification
    EXPECT_EQ(positions.real.size(), 2u);

    engine.latency = 40;    // the heard position lags
    engine.played = 1000;
    Tick(indicator);
    EXPECT_DOUBLE_EQ(indicator.GetCurrentTime(), 960);

    engine.playing = false; // stopped: the timer does nothing
    engine.played = 2000;
    Tick(indicator);
    EXPECT_DOUBLE_EQ(indicator.GetCurrentTime(), 960);
    indicator.RemoveObserver(&positions);
}

TEST(PlaybackIndicator, TimesScaleAndRealTimeAxis)
{
    Engine engine;
    engine.tempo.AddTempoEvent(0.0, true, 60.0, false, 0, false, 4, 4, 0, true, -1, palScaleChromatic);
    CPlaybackIndicator indicator(false, nullptr, &engine);
    indicator.SetTime(-500, false);
    EXPECT_EQ(indicator.GetX(), 0) << "a time below 0 maps to x 0";
    EXPECT_EQ(indicator.TimeToX(-1), 0);

    indicator.SetRealTime(1000, false);   // 60 BPM: real 1000 plays at 2000
    EXPECT_DOUBLE_EQ(indicator.GetCurrentTime(), 2000);
    EXPECT_DOUBLE_EQ(indicator.GetStartTime(), 2000);
    EXPECT_DOUBLE_EQ(indicator.GetRealTime(), 1000);

    indicator.Notify(CPlaybackIndicator::kZoomChanged, reinterpret_cast<void*>(static_cast<std::intptr_t>(10)),
                     nullptr);
    EXPECT_EQ(indicator.GetX(), 200);
    double msPerPixel = 4.0;
    indicator.Notify(CPlaybackIndicator::kScaleChanged, &msPerPixel, nullptr);
    EXPECT_EQ(indicator.GetX(), 500);

    // The real-time axis: start converted to played time, latency removed, back to real time.
    CPlaybackIndicator audio(true, nullptr, &engine);
    audio.SetRealTime(1000, false);
    EXPECT_DOUBLE_EQ(audio.GetCurrentTime(), 1000);
    engine.played = 1000;
    engine.latency = 200;
    Tick(audio);
    EXPECT_DOUBLE_EQ(audio.GetCurrentTime(), 1400);   // (2000 + 1000 - 200) / 2
    EXPECT_DOUBLE_EQ(audio.GetRealTime(), 1400);
}

TEST(PlaybackIndicator, FollowScrollsForwardOnly)
{
    struct Case
    {
        const char* what;
        int scroll, startX, playedTo;
        bool follows, pressed;
        std::vector<int> scrolls;
    };
    // View 400 wide; half 200.
    const Case cases[] = {
        {"left of the middle: no scroll", 0, 50, 150, true, false, {}},
        {"from the middle: forward by the step", 0, 200, 260, true, false, {60}},
        {"from right of the middle: the lead is taken back", 0, 250, 300, true, false, {53}},
        {"out of view to the right: at once", 0, 100, 900, true, false, {700}},
        {"out of view to the left (loop wrap): at once", 600, 700, 100, true, false, {0}},
        {"back inside the view: never backward", 300, 650, 400, true, false, {}},
        {"preferences off", 0, 200, 900, false, false, {}},
        {"mouse pressed on the scroll area", 0, 200, 900, true, true, {}},
    };
    for (const Case& c : cases)
    {
        Engine engine;
        View view;
        view.scroll = c.scroll;
        view.follows = c.follows;
        view.pressed = c.pressed;
        CPlaybackIndicator indicator(false, nullptr, &engine);
        indicator.SetFollowView(&view);
        indicator.SetTime(c.startX, false);
        engine.played = c.playedTo - c.startX;
        Tick(indicator);
        EXPECT_EQ(view.scrolls, c.scrolls) << c.what;
        EXPECT_EQ(indicator.GetX(), c.playedTo) << c.what;
    }
}

TEST(PlaybackIndicator, DrawsTheLineAndItsShadow)
{
    if (!ctltest::HaveDisplay())
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    Engine engine;
    KYRGuiObject area(200, 100);
    area.setOpaque(true);
    CPlaybackIndicator indicator(false, "", &engine);
    indicator.SetDrawShadow(true);
    indicator.SetSize(2, 100);
    area.AddChild(&indicator, 0, 0);
    indicator.SetTime(120, false);
    ASSERT_EQ(indicator.GetX(), 120);

    juce::Image shot = area.createComponentSnapshot(area.getLocalBounds(), true, 1.0f);
    const juce::Colour line = indicator.GetColour();
    EXPECT_EQ(shot.getPixelAt(120, 0).getARGB(), line.getARGB()) << "without a top image the line starts at y 0";
    EXPECT_EQ(shot.getPixelAt(120, 99).getARGB(), line.getARGB());
    EXPECT_NE(shot.getPixelAt(119, 50).getARGB(), line.getARGB());
    if (indicator.GetShadowColour().getAlpha() != 0)
        EXPECT_NE(shot.getPixelAt(121, 3).getARGB(), shot.getPixelAt(121, 50).getARGB())
            << "the shadow line starts at y 7";

    transportgui::SavePng(shot, "playback-indicator.png");
    area.RemoveChild(&indicator, false);
}
