// A synchronized recording waits primed with its inputs open but stopped; the
// mix pass that follows the request starts every open input. An input that
// will not start ends the recording instead of leaving a take without it.
#include "RecordingTestSupport.h"
#include "support/EngineTestSupport.h"

#include "tonehub/mixer/RecordingList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace rectest;

namespace
{
class StartRefusingMixer : public StandInInputMixer
{
public:
    explicit StartRefusingMixer(_tInitMixer* setup) : StandInInputMixer(setup) {}
    void SetDriver(MixerDriverType type) { mDriverType = type; }
    bool StartRecordingInput(int device) override
    {
        started.push_back(device);
        return device != refuseStart;
    }
    int refuseStart = -1;
};

struct Case
{
    const char* name;
    MixerDriverType driver;
    int refuseStart;
    std::vector<int> started;
    int recording;
    int queued; // audio queue entries left
};
} // namespace

TEST(SynchronizedRecordingStart, TheFirstMixPassStartsThePrimedInputs)
{
    const Case cases[] = {
        {"MME, both inputs start", kMixerDriverMME, -1, {0, 1}, 1, 2},
        {"MME, the second input refuses", kMixerDriverMME, 1, {0, 1}, 0, 0},
        {"MME, the first input refuses: the second is not started", kMixerDriverMME, 0, {0}, 0, 0},
        {"WaveRT, both inputs start", kMixerDriverWaveRT, -1, {0, 1}, 1, 2},
        {"WaveRT, the first input refuses", kMixerDriverWaveRT, 0, {0}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        _tInitMixer setup = MixerSetup();
        StartRefusingMixer mixer(&setup);
        mixer.SetDriver(c.driver);
        mixer.InitRecording(&setup);
        mixer.refuseStart = c.refuseStart;
        enginetest::NotificationRecorder ended({44});
        mixer.AddObserver(&ended);

        WAVEFORMATEX format = Pcm16(2);
        mixer.RecordQueue(nullptr, &format, 0, ArmedSourceInputDevice, 2, false);
        mixer.RecordQueue(nullptr, &format, 1, ArmedSourceInputDevice, 2, false);
        mixer.SetSyncRecording();
        const int result = c.driver == kMixerDriverWaveRT ? mixer.StartWaveRTRecording(false)
                                                          : mixer.StartWaveRecording(&format, 4, 1764, false);
        ASSERT_EQ(1, result);
        // Requested: the inputs are open (both) but wait.
        EXPECT_EQ((std::vector<int>{0, 1}), mixer.opened);
        EXPECT_TRUE(mixer.started.empty());
        EXPECT_EQ(1, mixer.Primed());
        EXPECT_EQ(0, mixer.Recording());

        mixer.StartSynchronizedRecording();
        EXPECT_EQ(c.started, mixer.started);
        EXPECT_EQ(c.recording, mixer.Recording());
        EXPECT_EQ(0, mixer.Primed());
        EXPECT_EQ(c.queued, mixer.GetRecordingList()->NumRecordingEvents());
        EXPECT_EQ(c.recording == 1 ? 0 : 1, ended.count(44));

        mixer.RemoveObserver(&ended);
        mixer.EndRecording();
        mixer.CloseArmedTracks();
    }
}

TEST(SynchronizedRecordingStart, AsioHasNothingToStart)
{
    _tInitMixer setup = MixerSetup();
    StartRefusingMixer mixer(&setup);
    mixer.SetDriver(kMixerDriverASIO);
    mixer.InitRecording(&setup);
    mixer.SetSyncRecording();
    mixer.StartSynchronizedRecording();
    EXPECT_TRUE(mixer.started.empty());
    EXPECT_EQ(1, mixer.Recording());
    EXPECT_EQ(0, mixer.Primed());
    mixer.EndRecording();
}
