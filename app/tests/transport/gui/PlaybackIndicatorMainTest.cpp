// The arrangement's indicator: it writes the engine's indicator time and its
// line column stops above the scrolled-out part of the track area.
#include "TransportGuiSupport.h"

#include "PlaybackIndicatorMain.h"
#include "tonehub/tempo/TempoMap.h"

#include <gtest/gtest.h>

namespace
{
using Engine = transportgui::IndicatorEngine;

struct View : transport::IMainIndicatorView
{
    int scroll = 0;
    int GetTrackAreaScrollY() override { return scroll; }
};
} // namespace

TEST(MainPlaybackIndicator, DrivesTheEngineAndInsetsByTheTrackAreaScroll)
{
    Engine engine;
    View view;
    CMainPlaybackIndicator indicator(&engine, &view);
    indicator.SetTime(1500, false);
    EXPECT_DOUBLE_EQ(engine.written, 1500) << "the arrangement's indicator is the engine's";
    for (auto [scroll, inset] : {std::pair{0, 0}, std::pair{120, 120}, std::pair{-30, 0}})
    {
        view.scroll = scroll;
        EXPECT_EQ(indicator.GetBottomInset(), inset) << scroll;
    }
    CMainPlaybackIndicator noView(&engine, nullptr);
    EXPECT_EQ(noView.GetBottomInset(), 0);
}
