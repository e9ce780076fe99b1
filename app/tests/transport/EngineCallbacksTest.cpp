// Engine callbacks reach the message thread only through the bar's queue:
// nothing is delivered (nor logged) on the engine thread, several engine threads push at
// once without loss, parameter events of one effect collapse to the newest,
// and a hardware error stops playback through the posted stop request.
#include "EngineEventQueue.h"
#include "TransportTestSupport.h"

#include "fileutil/Log.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace transport;
using transporttest::FakeEngine;
using transporttest::FakeProject;

TEST(EngineEventQueue, ManyProducersOneConsumerLoseNothingAndKeepEachThreadsOrder)
{
    struct Item
    {
        int thread;
        int sequence;
    };
    EngineEventQueue<Item> queue(1024);
    constexpr int kThreads = 4, kPerThread = 20000;
    std::atomic<bool> done{false};
    std::vector<int> next(kThreads, 0);
    int received = 0;
    bool ordered = true;
    std::thread consumer([&] {
        Item item;
        while (!done.load() || received < kThreads * kPerThread)
        {
            if (!queue.Pop(item))
            {
                std::this_thread::yield();
                continue;
            }
            ordered = ordered && item.sequence == next[item.thread];
            next[item.thread] = item.sequence + 1;
            ++received;
        }
    });
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                while (!queue.Push({t, i}))
                    std::this_thread::yield();
        });
    for (auto& p : producers)
        p.join();
    done.store(true);
    consumer.join();
    EXPECT_EQ(received, kThreads * kPerThread);
    EXPECT_TRUE(ordered);
}

TEST(EngineEventQueue, FullQueueRefusesAndRecovers)
{
    EngineEventQueue<int> queue(4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(queue.Push(i));
    EXPECT_FALSE(queue.Push(99));
    int v = -1;
    ASSERT_TRUE(queue.Pop(v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(queue.Push(4));
    for (int expected = 1; expected <= 4; ++expected)
    {
        ASSERT_TRUE(queue.Pop(v));
        EXPECT_EQ(v, expected);
    }
    EXPECT_FALSE(queue.Pop(v));
}

TEST(EngineCallbacks, NotificationsFromAnEngineThreadArriveOnlyAtTheDrain)
{
    // Log lines are file work: the engine thread writes none.
    juce::TemporaryFile logFile(".log");
    LogInit(logFile.getFile().getFullPathName().toRawUTF8(), false);
    Log("start");
    FakeEngine engine;
    FakeProject project;
    project.length = 10000;
    CMixMasterBar bar(engine, project);
    Observable mixer;
    ASSERT_TRUE(bar.PlayFrom(1000, 0));

    std::thread engineThread([&] {
        bar.Notify(5, nullptr, &mixer);           // hardware error
        bar.Notify(7, nullptr, &mixer);           // format changed
        bar.VolumeAutomated(nullptr);
        bar.MuteSoloAutomated(nullptr, true, true);
        bar.ShellNotice(77);
        bar.Notify(39, reinterpret_cast<void*>(static_cast<std::intptr_t>(4000)), &mixer); // relocate
        bar.Notify(52, reinterpret_cast<void*>(std::intptr_t{9}), &mixer);                  // an effect disabled
    });
    engineThread.join();
    EXPECT_TRUE(project.messages.empty());
    EXPECT_TRUE(engine.playing);
    const juce::String logBefore = logFile.getFile().loadFileAsString();

    bar.DrainEngineEvents();
    const juce::String logAfter = logFile.getFile().loadFileAsString();
    LogDeinit();
    EXPECT_TRUE(logBefore.contains("start"));
    for (const char* line : {"Hardware error detected", "DISABLING_EFFECT"})
    {
        EXPECT_FALSE(logBefore.contains(line)) << line << " was written on the engine thread";
        EXPECT_TRUE(logAfter.contains(line)) << line;
    }
    const std::vector<int> expected = {kMsgStopRequest, kMsgFormatChanged, kMsgVolumeAutomated, kMsgMuteAutomated,
                                       kMsgSoloAutomated, kMsgShellCommand, kMsgRelocate};
    ASSERT_EQ(project.messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(project.messages[i].first, expected[i]) << i;
    // The posted stop request stopped playback on the message thread.
    EXPECT_FALSE(engine.playing);
    // The relocation (not playing now) moved the indicator.
    EXPECT_EQ(project.indicator, 4000);
}

TEST(EngineCallbacks, PluginEventsOfOneEffectKeepTheNewest)
{
    FakeEngine engine;
    FakeProject project;
    CMixMasterBar bar(engine, project);
    auto* a = reinterpret_cast<CAudioEffect*>(0x1000);
    auto* b = reinterpret_cast<CAudioEffect*>(0x2000);
    std::thread t([&] {
        bar.EffectChanged(a, 1, 10);
        bar.EffectChanged(b, 2, 20);
        bar.EffectChanged(a, 3, 30);
    });
    t.join();
    EXPECT_TRUE(project.pluginEvents.empty());
    bar.DrainEngineEvents();
    ASSERT_EQ(project.pluginEvents.size(), 2u);
    EXPECT_EQ(project.pluginEvents[0].effect, b);
    EXPECT_EQ(project.pluginEvents[1].effect, a);
    EXPECT_EQ(project.pluginEvents[1].value1, 3);
    EXPECT_EQ(project.pluginEvents[1].value2, 30);
}

TEST(EngineCallbacks, RecordedMidiEventsBecomeNoteMessages)
{
    struct Case
    {
        std::uint32_t message;
        int notes;
    } cases[] = {
        {0x00403C90, 1}, // note on
        {0x00003C90, 1}, // note on with velocity 0 = note off
        {0x00403C80, 1}, // note off
        {0x00400AB0, 0}, // controller
        {0x000005C0, 0}, // program change
    };
    for (const auto& c : cases)
    {
        FakeEngine engine;
        FakeProject project;
        CMixMasterBar bar(engine, project);
        MixCallbackMidiMessage m{c.message, 0, 0};
        std::thread t([&] { bar.MidiMessage(&m); });
        t.join();
        bar.DrainEngineEvents();
        EXPECT_EQ(project.Count(kMsgRecordedNote), c.notes) << std::hex << c.message;
        EXPECT_EQ(project.Count(kMsgLiveMidi), 1);
        EXPECT_EQ(project.Count(kMsgRecordedEvent), 1);
    }
}

TEST(EngineCallbacks, DriverResetStopsAndReopensOnTheMessageThread)
{
    FakeEngine engine;
    FakeProject project;
    project.length = 5000;
    CMixMasterBar bar(engine, project);
    std::string status;
    bar.onStatusText = [&](const std::string& s) { status = s; };
    ASSERT_TRUE(bar.PlayFrom(0, 0));
    std::thread t([&] { bar.EngineResetRequest(); });
    t.join();
    EXPECT_EQ(engine.reopens, 0);
    EXPECT_TRUE(engine.playing);
    bar.DrainEngineEvents();
    EXPECT_EQ(engine.reopens, 1);
    EXPECT_FALSE(engine.playing);
    EXPECT_EQ(status, "SB_ASIOReset");
}

TEST(EngineCallbacks, PlayedTimeAddsUpAcrossThreads)
{
    FakeEngine engine;
    engine.playing = true;
    FakeProject project;
    CMixMasterBar bar(engine, project);
    double played = 0, elapsed = 0;
    std::set<CPCMTrack*> sounded;
    bar.onLiveTimes = [&](double p, double e, const std::vector<CPCMTrack*>& s) {
        played += p;
        elapsed += e;
        sounded.insert(s.begin(), s.end());
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i)
            {
                bar.AddPlayedTime(0.5);
                bar.AddElapsedTime(1.0);
            }
            bar.TrackActivity(reinterpret_cast<CPCMTrack*>(static_cast<std::uintptr_t>(0x100 * (t + 1))));
        });
    for (auto& t : threads)
        t.join();
    bar.DrainEngineEvents();
    EXPECT_DOUBLE_EQ(played, 2000.0);
    EXPECT_DOUBLE_EQ(elapsed, 4000.0);
    EXPECT_EQ(sounded.size(), 4u);
}

TEST(EngineCallbacks, TrackNamesReadableFromEngineThreadsWhileReplaced)
{
    FakeEngine engine;
    FakeProject project;
    CMixMasterBar bar(engine, project);
    auto* track = reinterpret_cast<CPCMTrack*>(0x10);
    bar.SetTrackNames({{track, "Drums"}});
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop.load())
        {
            const char* name = bar.GetTrackName(track);
            if (!name || (std::string(name) != "Drums" && std::string(name) != "Bass"))
                ++bad;
        }
    });
    for (int i = 0; i < 2000; ++i)
        bar.SetTrackNames({{track, i % 2 ? "Drums" : "Bass"}});
    stop.store(true);
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(bar.GetTrackName(reinterpret_cast<CPCMTrack*>(0x20)), nullptr);
}

TEST(EngineCallbacks, MidiInputsSwitchedOffStayAllowedForControlSurfaces)
{
    FakeEngine engine;
    FakeProject project;
    CMixMasterBar bar(engine, project);
    EXPECT_TRUE(bar.MayOpenMidiDevice(0, "Keys"));
    bar.SetMidiDevicePermissions({"Keys", "Pads"}, {"Pads"});
    struct Case
    {
        const char* name;
        bool allowed;
    } cases[] = {{"Keys", false}, {"Pads", true}, {"Other", true}};
    for (const auto& c : cases)
    {
        bool allowed = !c.allowed;
        std::thread engineThread([&] { allowed = bar.MayOpenMidiDevice(1, c.name); });
        engineThread.join();
        EXPECT_EQ(allowed, c.allowed) << c.name;
    }
}
