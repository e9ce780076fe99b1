// Mix controls asked from other threads: the engine changes at once, the
// track's own state and views change on the message thread, and a job posted
// for a track that is gone by then is dropped. Built with SANITIZE=thread these
// runs show any unguarded access.
#include "AudioTrackTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using audiotest::AudioTrack;
using audiotest::World;

namespace
{
// Dispatches messages until the condition holds (at most 10 s).
bool DispatchUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    return done();
}
} // namespace

TEST(AudioTrackPosting, UpdatesFromAWorkerReachTheMessageThread)
{
    World w;
    AudioTrack& a = w.Add(kTrackAudio);
    auto* strip = static_cast<audiotest::EngineStrip*>(a.GetMixerTrack());
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i)
        {
            a.SetMute(i % 2 == 0);
            a.SetSolo(i % 3 == 0, false, false);
            a.SetVolume(0.01 * i, false);
            a.SetPan(-1.0 + 0.01 * i, false);
            a.SetArmedForPerformance(i % 2 == 1, false);
        }
        a.SetMute(true);
        a.SetSolo(true, false, false);
        a.SetVolume(1.25, false);
        a.SetPan(0.5, false);
        a.SetArmedForPerformance(true, false);
        finished = true;
    });
    ASSERT_TRUE(DispatchUntil([&] { return finished.load(); }));
    worker.join();
    ASSERT_TRUE(DispatchUntil([&] { return a.GetVolume() == 1.25 && a.GetPan() == 0.5 && a.IsArmedForPerformance(); }));
    EXPECT_TRUE(a.IsMute());
    EXPECT_TRUE(a.IsSolo());
    EXPECT_TRUE(strip->muted);
    EXPECT_TRUE(strip->soloed);
    EXPECT_DOUBLE_EQ(1.25, a.GetEngineTrack()->GetVolume());
    EXPECT_DOUBLE_EQ(0.5, strip->pan);
}

TEST(AudioTrackPosting, JobsForADeletedTrackAreDropped)
{
    World w;
    AudioTrack& keep = w.Add(kTrackAudio);
    auto* gone = new AudioTrack(kTrackAudio);
    gone->SetMixerTrack(std::make_unique<audiotest::EngineStrip>(*gone));
    const std::uint32_t goneID = gone->GetTrackID();
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
        {
            gone->SetMute(i % 2 == 0);
            gone->SetVolume(0.5, true);
            keep.SetVolume(0.25, true);
        }
    });
    worker.join();
    // The track goes before any posted job runs: its jobs find no track.
    delete gone;
    EXPECT_EQ(nullptr, CTrack::FindByTrackID(goneID));
    ASSERT_TRUE(DispatchUntil([&] { return keep.GetVolume() == 0.25; }));
    // Undo steps were made on the message thread for the live track only.
    EXPECT_EQ(1, w.undo.CanUndo());
    w.undo.Undo();
    EXPECT_DOUBLE_EQ(1.0, keep.GetVolume());
}
