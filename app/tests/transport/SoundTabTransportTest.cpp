// The sound tab's side of the transport (its pitch-editor host reached from
// the engine's callbacks: refreshes posted to the message thread, positions
// in milliseconds, the previewed clip added in blocks while the transport is
// stopped) and the section locks that a recording holds.
#include "TransportTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace transport;
using transporttest::FakeEngine;
using transporttest::FakeProject;

namespace
{
// A previewed clip: a ramp of `available` stereo frames, handed out in the
// sizes asked for.
struct FakeSoundTab : ISoundTabTransport
{
    int refreshes = 0;
    std::thread::id refreshThread;
    double position = 0.0;
    int available = 0;
    int handedOut = 0;
    std::vector<int> asked;

    void RefreshPitchEditorView() override
    {
        ++refreshes;
        refreshThread = std::this_thread::get_id();
    }
    void SetPitchEditorPosition(double ms) override { position = ms; }
    double GetPitchEditorPosition() override { return position; }
    int ReadPreview(float* stereo, int frames) override
    {
        asked.push_back(frames);
        const int n = std::min(frames, available - handedOut);
        for (int i = 0; i < n; ++i)
        {
            stereo[2 * i] = static_cast<float>(handedOut + i);
            stereo[2 * i + 1] = -static_cast<float>(handedOut + i);
        }
        handedOut += std::max(n, 0);
        return std::max(n, 0);
    }
};

struct FakeSection : ISectionLockable
{
    bool locked = false;
    void SetLocked(bool on) override { locked = on; }
};

class SoundTab : public ::testing::Test
{
protected:
    FakeEngine engine;
    FakeProject project;
    CMixMasterBar bar{engine, project};
    FakeSoundTab tab;
};
} // namespace

TEST_F(SoundTab, WithoutASoundTabThereIsNothingToFeedOrAsk)
{
    EXPECT_EQ(bar.GetSoundTabTransportObject(), nullptr);
    std::vector<float> buffer(2 * 64, 0.5f);
    EXPECT_EQ(bar.FeedPreview(buffer.data(), 64, 0), 0);
    EXPECT_EQ(buffer[0], 0.5f) << "the mix is left alone";
    EXPECT_EQ(bar.GetMelodyneTime(), 0.0);
    bar.MelodyneRefreshView(0, 0, 0);
    bar.DrainEngineEvents();
}

TEST_F(SoundTab, PreviewIsAddedInBlocksOfAtMost1024FramesWhileStopped)
{
    struct Case
    {
        const char* name;
        bool playing;
        int available;
        int frames;
        int fed;
        std::vector<int> asked;
    } cases[] = {
        {"one short block", false, 5000, 300, 300, {300}},
        {"split into blocks", false, 5000, 2500, 2500, {1024, 1024, 452}},
        {"the clip runs out", false, 1500, 2500, 1500, {1024, 1024, 1000}},
        {"nothing while the transport plays", true, 5000, 300, 0, {}},
        {"no frames asked", false, 5000, 0, 0, {}},
    };
    bar.SetSoundTab(&tab);
    EXPECT_EQ(bar.GetSoundTabTransportObject(), &tab);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tab.available = c.available;
        tab.handedOut = 0;
        tab.asked.clear();
        engine.playing = c.playing;
        std::vector<float> buffer(2 * static_cast<size_t>(std::max(c.frames, 1)), 1.0f);
        EXPECT_EQ(bar.FeedPreview(buffer.data(), c.frames, 0), c.fed);
        EXPECT_EQ(tab.asked, c.asked);
        for (int i = 0; i < c.frames; ++i)
        {
            const float left = i < c.fed ? 1.0f + static_cast<float>(i) : 1.0f;
            const float right = i < c.fed ? 1.0f - static_cast<float>(i) : 1.0f;
            ASSERT_EQ(buffer[2 * i], left) << "frame " << i << ": added to what the mix holds";
            ASSERT_EQ(buffer[2 * i + 1], right) << "frame " << i;
        }
    }
    bar.SetSoundTab(nullptr);
}

TEST_F(SoundTab, RefreshesReachTheMessageThreadAndPositionsAreMilliseconds)
{
    bar.SetSoundTab(&tab);
    std::thread engineThread([&] {
        bar.MelodyneRefreshView(0, 0, 0);
        bar.MelodyneSetPosition(2500, 0, 0);
    });
    engineThread.join();
    EXPECT_EQ(tab.refreshes, 0) << "no GUI work on the engine's thread";
    EXPECT_EQ(tab.position, 2500.0);
    EXPECT_DOUBLE_EQ(bar.GetMelodyneTime(), 2.5) << "seconds";
    bar.DrainEngineEvents();
    EXPECT_EQ(tab.refreshes, 1);
    EXPECT_EQ(tab.refreshThread, std::this_thread::get_id());
    bar.SetSoundTab(nullptr);
    bar.MelodyneRefreshView(0, 0, 0);
    bar.DrainEngineEvents();
    EXPECT_EQ(tab.refreshes, 1) << "a tab that went away is not called";
}

TEST_F(SoundTab, RecordingLocksBothSectionsAndItsEndOrAStopUnlocksThem)
{
    FakeSection loop, punch;
    bar.AttachSectionControls(&loop, &punch);
    struct Step
    {
        const char* name;
        void (*act)(CMixMasterBar&);
        bool locked;
    } steps[] = {
        {"recording starts", [](CMixMasterBar& b) { b.SetRecording(true); }, true},
        {"a stop while recording keeps them", [](CMixMasterBar& b) { b.Stop(); }, true},
        {"recording ends", [](CMixMasterBar& b) { b.SetRecording(false); }, false},
        {"locked again", [](CMixMasterBar& b) { b.SetSectionsLocked(true); }, true},
        {"a stop unlocks", [](CMixMasterBar& b) { b.Stop(); }, false},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        s.act(bar);
        EXPECT_EQ(bar.GetLoopSection().IsLocked(), s.locked);
        EXPECT_EQ(bar.GetPunchSection().IsLocked(), s.locked);
        EXPECT_EQ(loop.locked, s.locked);
        EXPECT_EQ(punch.locked, s.locked);
    }
    bar.AttachSectionControls(nullptr, nullptr);
    bar.SetRecording(true);
    EXPECT_TRUE(bar.GetLoopSection().IsLocked()) << "the ranges lock without controls too";
    EXPECT_FALSE(loop.locked);
    bar.SetRecording(false);
}
