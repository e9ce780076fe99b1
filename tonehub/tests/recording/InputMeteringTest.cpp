// Input metering: one meter per input, the armed track's device marked, and
// the meters gone again after metering ends.
#include "RecordingTestSupport.h"

#include "tonehub/mixer/AudioMetering.h"
#include "tonehub/mixer/BufferType.h"
#include "tonehub/mixer/CPCMTrack.h"

#include <gtest/gtest.h>

#include <memory>

using namespace rectest;

TEST(InputMetering, OneMeterPerInputAndNoneAfterwards)
{
    _tInitMixer setup = MixerSetup();
    StandInInputMixer mixer(&setup);
    mixer.AddTrack();
    ASSERT_TRUE(mixer.ArmTrack(0, 1, 0));
    EXPECT_TRUE(mixer.StartInputMetering());
    EXPECT_TRUE(mixer.StartInputMetering()); // twice builds the records once
    ASSERT_EQ(2, mixer.GetInputMeters()->NumNodes());
    _AudioInputMetering* armed = mixer.GetInputMeterInfoDevice(1);
    ASSERT_NE(nullptr, armed);
    EXPECT_TRUE(armed->armedTrack);
    EXPECT_EQ(0, armed->channels);
    _AudioInputMetering* other = mixer.GetInputMeterInfoDevice(0);
    ASSERT_NE(nullptr, other);
    EXPECT_FALSE(other->armedTrack);
    EXPECT_EQ(2, other->channels);
    EXPECT_EQ(1, mixer.Armed());
    EXPECT_EQ(nullptr, mixer.AddMeteringClientForInputDevice(nullptr, 5));

    // A buffer of an unarmed input still feeds its meter (returns 0: no track takes it).
    WAVEFORMATEX format = Pcm16(2);
    std::vector<std::int16_t> data = Ramp(0, 441);
    bufferType block;
    block.format = &format;
    block.byteLength = static_cast<DWORD>(data.size() * 2);
    block.data = data.data();
    mixer.Lock();
    EXPECT_EQ(0, mixer.WriteIncomingBuffer(&block, 0, ArmedSourceInputDevice));
    mixer.Unlock();

    EXPECT_TRUE(mixer.EndInputMetering());
    EXPECT_EQ(nullptr, mixer.GetMeteringObjectForInput(0));
    EXPECT_EQ(0, mixer.GetInputMeters()->NumNodes());
    EXPECT_EQ(1, mixer.Armed()); // the armed track's input is open again
}
