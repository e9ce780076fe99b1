// Warp markers of a sound: the automatic first marker, rates, refusals and
// the conversions between warped and original time.
#include "sounds/SoundTestSupport.h"

#include "tonehub/sounds/CPCMSound.h"
#include "utilities/CMyList.h"

#include <gtest/gtest.h>

using namespace soundtest;

namespace
{
class WarpMarkers : public ::testing::Test
{
protected:
    SoundEngineFixture engine;
    CPCMSound sound;

    void SetUp() override
    {
        const std::string path = engine.file("w.wav");
        MustRun("sox -n -r 8000 -b 16 -c 1 '" + path + "' synth 4 sine 440");
        ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
        sound.UseWarpMarkers(true);
    }
};
}

TEST_F(WarpMarkers, FirstMarkerAndRates)
{
    const DWORD id = sound.AddWarpMarker(1000.0, 1200.0, 0);
    ASSERT_NE(id, 0u);
    ASSERT_EQ(sound.NumWarpMarkers(), 2);
    WarpMarker first;
    WarpMarker second;
    ASSERT_TRUE(sound.GetWarpMarkerInfo(0, &first));
    ASSERT_TRUE(sound.GetWarpMarkerInfo(1, &second));
    EXPECT_EQ(first.ID + 1, second.ID);
    EXPECT_EQ(first.originalTime, 0.0);
    EXPECT_DOUBLE_EQ(first.rate, 1.2);
    // The end of the sound stays pinned: its original time is its warped time.
    const double end = sound.DataLength();
    EXPECT_NEAR(second.rate, (end - 1200.0) / (end - 1000.0), 1e-9);
    EXPECT_TRUE(sound.IsWarpListOK());

    EXPECT_DOUBLE_EQ(sound.WarpTime(600.0), 500.0);
    EXPECT_DOUBLE_EQ(sound.ReverseWarpTime(500.0), 600.0);
    EXPECT_NEAR(sound.ReverseWarpTime(sound.WarpTime(2500.0)), 2500.0, 1e-9);
    EXPECT_EQ(sound.WarpTime(-50.0), 0.0);
    double start = -1.0;
    EXPECT_DOUBLE_EQ(sound.GetWarpRateAtSoundTime(500.0, start), 1.2);
    EXPECT_EQ(start, 0.0);

    CMyList found;
    sound.GetWarpMarkersInTimeRange(500.0, 1500.0, found);
    EXPECT_EQ(found.NumNodes(), 1);

    sound.UseWarpMarkers(false);
    EXPECT_EQ(sound.WarpTime(600.0), 600.0);
}

TEST_F(WarpMarkers, RefusedAdditionsAndRemoval)
{
    EXPECT_EQ(sound.AddWarpMarker(0.0, 100.0, 0), 0u);
    EXPECT_EQ(sound.AddWarpMarker(5000.0, 100.0, 0), 0u);
    EXPECT_EQ(sound.NumWarpMarkers(), 0);
    const DWORD a = sound.AddWarpMarker(1000.0, 1000.0, 0);
    ASSERT_NE(a, 0u);
    // A warped time before its predecessor's is refused and the list stays.
    EXPECT_EQ(sound.AddWarpMarker(2000.0, 500.0, 0), 0u);
    EXPECT_EQ(sound.NumWarpMarkers(), 2);
    EXPECT_TRUE(sound.IsWarpListOK());
    // A rate below 0.25 is undone.
    EXPECT_FALSE(sound.AdjustWarpMarker(static_cast<int>(a), 150.0));
    WarpMarker marker;
    ASSERT_TRUE(sound.GetWarpMarkerInfoByID(static_cast<int>(a), &marker));
    EXPECT_EQ(marker.warpedTime, 1000.0);
    EXPECT_TRUE(sound.AdjustWarpMarker(static_cast<int>(a), 1100.0));
    EXPECT_TRUE(sound.ResetWarpMarker(static_cast<int>(a)));
    ASSERT_TRUE(sound.GetWarpMarkerInfoByID(static_cast<int>(a), &marker));
    EXPECT_EQ(marker.warpedTime, 1000.0);
    EXPECT_TRUE(sound.TryLock());
    sound.Unlock();

    const DWORD b = sound.AddWarpMarker(2500.0, 2600.0, 0);
    ASSERT_NE(b, 0u);
    sound.RemoveAllMarkers(false);
    EXPECT_EQ(sound.NumWarpMarkers(), 1);
    const DWORD c = sound.AddWarpMarker(1500.0, 1500.0, 0);
    EXPECT_TRUE(sound.RemoveWarpMarker(static_cast<int>(c)));
    EXPECT_EQ(sound.NumWarpMarkers(), 0);
}
