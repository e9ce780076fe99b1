// The effect slider: value and pixel, clamping, clicks beside the thumb,
// drags, a disabled slider, and what it tells its parent.
#include "GuiTestHelpers.h"

#include "tonehub/effects/CEffectSlider.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace w32test;

namespace
{
// Effect modules copy the slider member by member.
static_assert(std::is_copy_constructible_v<CEffectSlider> && std::is_copy_assignable_v<CEffectSlider>);

struct SliderProbe : CEffectSlider
{
    using CEffectSlider::_posToX;
    using CEffectSlider::_xToPos;
};

struct Scroll
{
    UINT message;
    int code;
    int position;
};

std::vector<Scroll> ScrollsTo(HWND host)
{
    std::vector<Scroll> out;
    for (const auto& r : Log())
        if (r.window == host && (r.message == WM_HSCROLL || r.message == WM_VSCROLL))
            out.push_back({r.message, LOWORD(r.wParam), static_cast<short>(HIWORD(r.wParam))});
    return out;
}

struct EffectSlider : ::testing::Test
{
    void SetUp() override
    {
        host = guitest::MakeHostWindow(320, 260);
        Log().clear();
    }
    void TearDown() override
    {
        DestroyWindow(host);
        pv::win32::PumpMessages();
    }
    // A 200 x 20 horizontal slider (or 20 x 200 vertical) with a 10 x 10 thumb, range 0 to 100.
    HWND Make(SliderProbe& slider, bool vertical)
    {
        slider.setThumbSize(10, 10);
        slider.setVertical(vertical);
        HWND w = vertical ? slider.create(nullptr, host, 30, 20, 20, 200, nullptr, nullptr)
                          : slider.create(nullptr, host, 20, 30, 200, 20, nullptr, nullptr);
        pv::win32::PumpMessages();
        Log().clear();
        return w;
    }
    HWND host = nullptr;
};
}

TEST_F(EffectSlider, ValuesAndPixelsBothWays)
{
    SliderProbe h, v;
    Make(h, false);
    Make(v, true);
    struct Case
    {
        int pos;
        int horizontalPixel;
        int verticalPixel;
        int backFromPixel; // truncation loses part of a step on the way back
    } cases[] = {
        {0, 15, 185, 0}, // the minimum ten pixels inside the half-thumb end
        {50, 100, 100, 50},
        {100, 185, 15, 100}, // vertical: the maximum at the top
        {25, 57, 143, 24},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(h._posToX(c.pos), c.horizontalPixel) << c.pos;
        EXPECT_EQ(v._posToX(c.pos), c.verticalPixel) << c.pos;
        EXPECT_EQ(h._xToPos(c.horizontalPixel), c.backFromPixel) << c.pos;
        EXPECT_EQ(v._xToPos(c.verticalPixel), c.backFromPixel) << c.pos;
    }
    // Beyond the ends the coordinate is held at the slot's ends.
    EXPECT_EQ(h._xToPos(-50), h._xToPos(5));
    EXPECT_EQ(h._xToPos(500), h._xToPos(195));
}

TEST_F(EffectSlider, SetPosClampsAndNotifiesOnlyWhenAsked)
{
    SliderProbe s;
    HWND w = Make(s, false);
    struct Case
    {
        int min, max, asked, stored;
    } cases[] = {{0, 100, 150, 100}, {0, 100, -5, 0}, {0, 100, 42, 42}, {100, 0, 50, 0} /* inverted: maximum wins */};
    for (const Case& c : cases)
    {
        s.setRange(c.min, c.max);
        s.setPos(c.asked, false);
        EXPECT_EQ(s.getPos(), c.stored) << c.asked;
    }
    pv::win32::PumpMessages();
    EXPECT_TRUE(ScrollsTo(host).empty());
    s.setRange(0, 100);
    s.setPos(30, true);
    pv::win32::PumpMessages();
    const auto scrolls = ScrollsTo(host);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].message, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(scrolls[0].code, SB_THUMBTRACK);
    EXPECT_EQ(scrolls[0].position, 30);
    const Recorded& last = Log().back();
    EXPECT_EQ(reinterpret_cast<HWND>(last.lParam), w);
}

TEST_F(EffectSlider, ClicksBesideTheThumbStepByATenth)
{
    SliderProbe s;
    HWND w = Make(s, false);
    s.setPos(50, false);
    Click(w, 140, 10); // right of the thumb at 100
    pv::win32::PumpMessages();
    EXPECT_EQ(s.getPos(), 60);
    auto scrolls = ScrollsTo(host);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].code, SB_THUMBTRACK);
    EXPECT_EQ(scrolls[0].position, 60);

    Log().clear();
    Click(w, 40, 10); // left of the thumb, now at 117
    pv::win32::PumpMessages();
    EXPECT_EQ(s.getPos(), 50);
    EXPECT_EQ(ScrollsTo(host).size(), 1u);

    // Off the slot's strip: nothing.
    Log().clear();
    Click(w, 40, 1);
    pv::win32::PumpMessages();
    EXPECT_EQ(s.getPos(), 50);
    EXPECT_TRUE(ScrollsTo(host).empty());

    // Stepping stops at the ends.
    s.setPos(95, false);
    Click(w, 190, 10);
    pv::win32::PumpMessages();
    EXPECT_EQ(s.getPos(), 100);
}

TEST_F(EffectSlider, DragFollowsTheMouseAndEndsWithTrackThenEnd)
{
    SliderProbe s;
    HWND w = Make(s, false);
    s.setPos(0, false);
    // A move with the button held is a drag.
    auto dragTo = [w](int x, int y) { MouseDown(w, x, y); };
    MouseMove(w, 15, 10);
    MouseDown(w, 15, 10); // on the thumb
    dragTo(100, 10);
    pv::win32::PumpMessages();
    EXPECT_EQ(s.getPos(), 50);
    dragTo(400, 10); // beyond the end
    pv::win32::PumpMessages();
    EXPECT_EQ(s.getPos(), 100);
    dragTo(100, 10);
    MouseUp(w, 100, 10);
    pv::win32::PumpMessages();
    EXPECT_EQ(s.getPos(), 50);
    const auto scrolls = ScrollsTo(host);
    ASSERT_GE(scrolls.size(), 4u);
    EXPECT_EQ(scrolls[scrolls.size() - 2].code, SB_THUMBTRACK);
    EXPECT_EQ(scrolls.back().code, SB_ENDSCROLL);
    EXPECT_EQ(scrolls.back().position, 50);
    for (size_t i = 0; i + 1 < scrolls.size(); ++i)
        EXPECT_EQ(scrolls[i].code, SB_THUMBTRACK);
}

TEST_F(EffectSlider, VerticalSliderRaisesAboveTheThumbAndTalksInVScroll)
{
    SliderProbe s;
    HWND w = Make(s, true);
    s.setPos(50, false);
    Click(w, 10, 40); // above the thumb at 100: towards the maximum
    pv::win32::PumpMessages();
    EXPECT_EQ(s.getPos(), 60);
    Click(w, 10, 170); // below it
    Click(w, 10, 150); // apart from the last click: not a double click
    pv::win32::PumpMessages();
    EXPECT_EQ(s.getPos(), 40);
    const auto scrolls = ScrollsTo(host);
    ASSERT_EQ(scrolls.size(), 3u);
    for (const auto& sc : scrolls)
        EXPECT_EQ(sc.message, static_cast<UINT>(WM_VSCROLL));
}

TEST_F(EffectSlider, DisabledSliderIgnoresClicksAndDrags)
{
    SliderProbe s;
    HWND w = Make(s, false);
    s.setPos(50, false);
    s.enable(false);
    EXPECT_FALSE(s.isEnabled());
    Click(w, 140, 10);
    MouseDown(w, 100, 10);
    MouseMove(w, 180, 10);
    MouseUp(w, 180, 10);
    pv::win32::PumpMessages();
    EXPECT_EQ(s.getPos(), 50);
    EXPECT_TRUE(ScrollsTo(host).empty());
}

TEST_F(EffectSlider, PaintsFilledPartThumbAndEmptyPart)
{
    SliderProbe s;
    HWND w = Make(s, false);
    s.setPos(50, false);
    pv::win32::PumpMessages();
    const juce::Image shot = pv::win32::SnapshotWindow(w);
    ASSERT_TRUE(shot.isValid());
    auto near = [](juce::Colour c, int r, int g, int b) {
        return std::abs(c.getRed() - r) <= 8 && std::abs(c.getGreen() - g) <= 8 && std::abs(c.getBlue() - b) <= 8;
    };
    EXPECT_TRUE(near(shot.getPixelAt(50, 10), 49, 222, 0)) << "filled part left of the thumb";
    EXPECT_TRUE(near(shot.getPixelAt(100, 10), 128, 128, 128)) << "grey thumb";
    EXPECT_TRUE(near(shot.getPixelAt(150, 10), 64, 64, 64)) << "empty part right of the thumb";
    EXPECT_GT(guitest::SaveScreenshot(host, "effect_slider"), 500);
}
