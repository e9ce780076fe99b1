// Choosing, arming and monitoring an audio track's input over a table of
// recording inputs: the input resolution table, the disarm rule of
// exclusive inputs (notification 1147), arming failures, the monitoring
// latency warning, input levels per driver, input names, and arming from
// another thread.
#include "AudioTrackTestSupport.h"

#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"

#include <gtest/gtest.h>

#include <thread>

using kindstest::KindsWorld;

namespace
{
}

TEST(AudioTrackArming, ResolveInputTable)
{
    struct Case
    {
        const char* what;
        int driver;
        int trackDriver;
        int trackDevice;
        bool fromEffect;
        int defaultDevice;
        int deviceCount;
        int wantDevice;
        int wantChannel;
    };
    const Case cases[] = {
        {"chosen stereo device keeps its channel", 0, 0, 2, false, 0, 3, 2, 1},
        {"a device past the count becomes 0", 0, 0, 7, false, 0, 3, 0, 1},
        {"chosen under another driver: the default", 2, 0, 2, false, 0, 3, 0, 2},
        {"no device chosen, mono default: channel 0", 0, 0, -1, false, 1, 3, 1, 0},
        {"no device chosen, stereo default: both", 0, 0, -1, false, 2, 3, 2, 2},
        {"negative default becomes device 0", 0, 0, -1, false, -3, 3, 0, 2},
        {"effect source: the default", 0, 0, 2, true, 1, 3, 1, 0},
        {"ASIO default device: both channels, never a channel count", 1, 0, -1, false, 0, 3, 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        KindsWorld w;
        w.inputs.driver = c.driver;
        w.inputs.devices.resize(static_cast<std::size_t>(c.deviceCount));
        AudioArm().preferences.defaultDevice[c.driver] = c.defaultDevice;
        CAudioTrack& t = w.AddAudio();
        t.inputDriverType = c.trackDriver;
        t.inputDevice = c.trackDevice;
        t.inputChannel = 1;
        t.recordFromEffect = c.fromEffect;
        int device = -9;
        int channel = -9;
        ASSERT_TRUE(t.ResolveInput(device, channel));
        EXPECT_EQ(c.wantDevice, device);
        EXPECT_EQ(c.wantChannel, channel);
    }
    KindsWorld w;
    w.inputs.devices.clear();
    CAudioTrack& t = w.AddAudio();
    int device = 0;
    int channel = 0;
    EXPECT_FALSE(t.ResolveInput(device, channel));
    t.ToggleArm();
    ASSERT_EQ(1u, w.messages.shown.size());
    EXPECT_EQ("ARM_ErrorNoDevices", w.messages.shown[0]);
    EXPECT_FALSE(t.IsArmed());
}

TEST(AudioTrackArming, AnotherTracksArmingDisarmsOnlyCollidingInputs)
{
    struct Case
    {
        const char* what;
        int device;
        int channel;
        bool fromEffect;
        int otherDevice;
        int otherChannel;
        bool disarmed;
    };
    const Case cases[] = {
        {"stereo arming takes the left channel", 0, 0, false, 0, 2, true},
        {"right arming collides with stereo", 0, 2, false, 0, 1, true},
        {"same channel", 0, 1, false, 0, 1, true},
        {"left and right share a device", 0, 0, false, 0, 1, false},
        {"another device", 2, 0, false, 0, 2, false},
        {"an effect source is left alone", 0, 0, true, 0, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        KindsWorld w;
        CAudioTrack& a = w.AddAudio();
        CAudioTrack& b = w.AddAudio();
        ASSERT_TRUE(b.ArmTrack(c.device, c.channel));
        b.recordFromEffect = c.fromEffect;
        const int nodes = w.undo.NumUndoNodes();
        TrackArmedNotice notice{a.GetTrackNumber(), c.otherDevice, c.otherChannel};
        b.Notify(1147, &notice, nullptr);
        EXPECT_EQ(!c.disarmed, b.IsArmed());
        if (c.disarmed)
        {
            EXPECT_EQ(nodes + 1, w.undo.NumUndoNodes());
            EXPECT_EQ(LoadKeyText("UNDO_DisarmTrack"), w.undo.GetUndoSetName());
            w.undo.Undo();
            EXPECT_TRUE(b.IsArmed());
        }
        else
            EXPECT_EQ(nodes, w.undo.NumUndoNodes());
        // Its own notice never disarms a track.
        TrackArmedNotice own{b.GetTrackNumber(), c.device, c.channel};
        const bool before = b.IsArmed();
        b.Notify(1147, &own, nullptr);
        EXPECT_EQ(before, b.IsArmed());
    }
}

TEST(AudioTrackArming, ExclusiveArmingDisarmsTheEarlierTrackSharedKeepsBoth)
{
    for (const bool exclusive : {true, false})
    {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        KindsWorld w;
        AudioArm().preferences.exclusiveInputArming = exclusive;
        CAudioTrack& a = w.AddAudio();
        CAudioTrack& b = w.AddAudio();
        ASSERT_TRUE(a.ArmTrack(0, 0));
        ASSERT_TRUE(b.ArmTrack(0, 2));
        EXPECT_TRUE(b.IsArmed());
        EXPECT_EQ(!exclusive, a.IsArmed());
    }
}

TEST(AudioTrackArming, OneChannelDeviceArmsChannelZeroAndFailuresLeaveTheTrackDisarmed)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    ASSERT_TRUE(t.ArmTrack(1, 2));
    EXPECT_EQ((std::pair<int, int>{1, 0}), w.inputs.armCalls.back());
    EXPECT_EQ(0, t.GetInputChannels());
    EXPECT_EQ(0, t.GetEngineTrack()->GetInputChannels());
    EXPECT_EQ("Mic 3 [" + LoadKeyText("ARM_LEFT") + "]", t.GetArmTooltip());
    ASSERT_TRUE(t.DisarmTrack());
    EXPECT_FALSE(t.IsArmed());

    w.inputs.failArm = true;
    EXPECT_FALSE(t.ArmTrack(0, 2));
    EXPECT_FALSE(t.IsArmedFlag());
    ASSERT_EQ(1u, w.messages.shown.size());
    EXPECT_EQ("ARM_Error_DeviceProb", w.messages.shown[0]);

    // Reopening the inputs fails: the engine track is disarmed again.
    w.inputs.failArm = false;
    w.inputs.failReopen = true;
    EXPECT_FALSE(t.ArmTrack(0, 2));
    EXPECT_FALSE(t.IsArmed());
    EXPECT_EQ(2u, w.messages.shown.size());

    // While a project loads, no message box.
    w.project.loading = true;
    EXPECT_FALSE(t.ArmTrack(0, 2));
    EXPECT_EQ(2u, w.messages.shown.size());

    // A frozen track does not arm.
    w.project.loading = false;
    w.inputs.failReopen = false;
    t.frozen = true;
    EXPECT_FALSE(t.ArmTrack(0, 2));
}

TEST(AudioTrackArming, MonitoringLatencyWarningAboveEightyMilliseconds)
{
    EXPECT_DOUBLE_EQ(80.0, MonitoringLatencyMs(8, 1000, 100000));
    EXPECT_NEAR(81.04, MonitoringLatencyMs(8, 1013, 100000), 1e-9);
    EXPECT_DOUBLE_EQ(0.0, MonitoringLatencyMs(8, 1013, 0));

    struct Case
    {
        std::uint32_t bufferSize;
        int driver;
        std::vector<int> warnings;
    };
    const Case cases[] = {{1000, 0, {}}, {1013, 0, {81}}, {1013, 2, {}}};
    for (const Case& c : cases)
    {
        KindsWorld w;
        w.inputs.driver = c.driver;
        RecordingPreferences& p = AudioArm().preferences;
        p.mmeBufferCount = 8;
        p.mmeBufferSize = c.bufferSize;
        p.recordingFormat.nAvgBytesPerSec = 100000;
        CAudioTrack& t = w.AddAudio();
        t.SetMonitoring(true, true);
        EXPECT_TRUE(t.IsMonitoring());
        EXPECT_EQ(c.warnings, w.messages.warnings);
        // Monitoring gives the engine track the resolved input.
        EXPECT_EQ(0, t.GetEngineTrack()->GetInputDevice());
    }
    // "Do not show again" turns the warning off.
    KindsWorld w;
    RecordingPreferences& p = AudioArm().preferences;
    p.mmeBufferCount = 8;
    p.mmeBufferSize = 2000;
    p.recordingFormat.nAvgBytesPerSec = 100000;
    w.messages.dontShowAgain = true;
    CAudioTrack& t = w.AddAudio();
    t.SetMonitoring(true, false);
    t.SetMonitoring(false, false);
    t.SetMonitoring(true, false);
    EXPECT_EQ(std::vector<int>{160}, w.messages.warnings);
    EXPECT_FALSE(p.monitorLatencyWarning);
}

TEST(AudioTrackArming, InputLevelFollowsTheDriver)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    ASSERT_TRUE(t.ArmTrack(0, 1));
    EXPECT_DOUBLE_EQ(0.25, t.GetRecordingInputLevel(0, 1));
    EXPECT_DOUBLE_EQ(0.5, t.GetRecordingInputLevel(0, 0));
    // The right channel's level leaves the left volume alone.
    t.SetRecordingInputLevel(0.8, true);
    EXPECT_DOUBLE_EQ(0.5, w.inputs.devices[0].left);
    EXPECT_DOUBLE_EQ(0.8, w.inputs.devices[0].right);
    // A control move while armed sets the input level (1007).
    TrackControlNotice notice{1, 0.6};
    t.Notify(1007, &notice, nullptr);

    // ASIO: the cached level, and setting changes nothing.
    w.inputs.driver = 1;
    const double cached = t.GetInputLevel();
    EXPECT_DOUBLE_EQ(cached, t.GetRecordingInputLevel(0, 1));
    t.SetRecordingInputLevel(0.1, false);
    EXPECT_DOUBLE_EQ(0.8, w.inputs.devices[0].right);

    // Unreadable levels: arming falls back to 1.0.
    KindsWorld w2;
    w2.inputs.volumesReadable = false;
    CAudioTrack& u = w2.AddAudio();
    ASSERT_TRUE(u.ArmTrack(0, 2));
    EXPECT_FALSE(u.IsInputLevelReadable());
    EXPECT_DOUBLE_EQ(1.0, u.GetInputLevel());
}

TEST(AudioTrackArming, InputNames)
{
    struct Case
    {
        int device;
        int channel;
        const char* name;
    };
    const Case cases[] = {{0, 0, "(L)Line In 1/2"}, {2, 1, "(R)Line In 5/6"}, {0, 2, "Line In 1/2"}, {1, 0, "Mic 3"}};
    for (const Case& c : cases)
    {
        KindsWorld w;
        CAudioTrack& t = w.AddAudio();
        t.inputDevice = c.device;
        t.inputChannel = c.channel;
        char name[1024];
        t.GetInputName(name, sizeof name);
        EXPECT_STREQ(c.name, name);
    }
    KindsWorld w;
    w.inputs.devices.clear();
    CAudioTrack& t = w.AddAudio();
    char name[1024] = "x";
    t.GetInputName(name, sizeof name);
    EXPECT_STREQ("", name);
}

TEST(AudioTrackArming, ArmingFromAnotherThreadPostsTheViewSteps)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    auto* strip = dynamic_cast<audiotest::EngineStrip*>(t.GetMixerTrack());
    ASSERT_NE(nullptr, strip);
    bool armed = false;
    std::thread worker([&] { armed = t.ArmTrack(0, 2); });
    worker.join();
    ASSERT_TRUE(armed);
    EXPECT_TRUE(t.IsArmed());
    // The strip follows only on the message thread.
    EXPECT_FALSE(strip->armed);
    for (int i = 0; i < 100 && !strip->armed; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_TRUE(strip->armed);

    // A track gone before its posted step runs is skipped.
    CAudioTrack& u = w.AddAudio();
    std::thread other([&] { u.ToggleArm(); });
    other.join();
    w.audioTracks.pop_back();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}
