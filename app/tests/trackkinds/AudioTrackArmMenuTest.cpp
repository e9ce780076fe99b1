// The arm menu's choices on an audio track: each input change is one undo
// step, choosing what is already set records nothing, an armed track re-arms
// at once and an unarmed one only remembers.
#include "AudioTrackTestSupport.h"

#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

using kindstest::KindsWorld;

TEST(AudioTrackArmMenu, ChannelAndDeviceChoices)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    t.inputDevice = 0;
    t.inputChannel = 2;
    const int nodes = w.undo.NumUndoNodes();
    // The channel already set: nothing, no undo.
    EXPECT_FALSE(t.ProcessArmMenuItem(22034, 0));
    EXPECT_EQ(nodes, w.undo.NumUndoNodes());

    // Unarmed: the left channel is only remembered, as one undo step.
    EXPECT_TRUE(t.ProcessArmMenuItem(22035, 0));
    EXPECT_EQ(0, t.GetInputChannels());
    EXPECT_FALSE(t.IsArmed());
    EXPECT_EQ(nodes + 1, w.undo.NumUndoNodes());
    char name[64] = {};
    MyLoadString("UNDO_ChangedTrackDevice", name, sizeof name);
    EXPECT_STREQ(name, w.undo.GetUndoSetName());
    w.undo.Undo();
    EXPECT_EQ(2, t.GetInputChannels());

    // A device entry on an unarmed track.
    EXPECT_TRUE(t.ProcessArmMenuItem(28002, 0));
    EXPECT_EQ(2, t.GetInputDevice());
    EXPECT_FALSE(t.IsArmed());

    // Armed on the mono device: the stereo button arms channel 0.
    ASSERT_TRUE(t.ArmTrack(1, 0));
    t.inputChannel = 1;
    EXPECT_TRUE(t.ProcessArmMenuItem(22034, 0));
    EXPECT_TRUE(t.IsArmed());
    EXPECT_EQ((std::pair<int, int>{1, 0}), w.inputs.armCalls.back());

    // Armed: a device entry re-arms at once on that device.
    EXPECT_TRUE(t.ProcessArmMenuItem(28002, 0));
    EXPECT_EQ(2, t.GetEngineTrack()->GetInputDevice());
    EXPECT_TRUE(t.IsArmed());
}

TEST(AudioTrackArmMenu, EffectEntryOnAnUnarmedTrackIsRememberedInOneStep)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    const int nodes = w.undo.NumUndoNodes();
    // No recordable effect at that place: the source is remembered with id 0.
    EXPECT_TRUE(t.ProcessArmMenuItem(29001, 0));
    EXPECT_TRUE(t.recordFromEffect);
    EXPECT_FALSE(t.IsArmed());
    EXPECT_EQ(nodes + 1, w.undo.NumUndoNodes());
    w.undo.Undo();
    EXPECT_FALSE(t.recordFromEffect);
}

TEST(AudioTrackArmMenu, LevelSliderRecordModesAndPerformanceArming)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    ASSERT_TRUE(t.ArmTrack(0, 0));
    EXPECT_TRUE(t.ProcessArmMenuItem(22033, 40.0));
    EXPECT_DOUBLE_EQ(0.4, w.inputs.devices[0].left);
    EXPECT_DOUBLE_EQ(0.4, t.GetInputLevel());

    EXPECT_TRUE(t.ProcessArmMenuItem(19032, 0));
    EXPECT_TRUE(t.IsArmedForPerformance());
    EXPECT_FALSE(t.ProcessArmMenuItem(40000, 0));
}
