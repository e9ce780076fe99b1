#include "tonehub/effects/CEffectAudioControl.h"
#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CPCMTrack.h"

#include "support/EngineTestSupport.h"
#include "support/TestEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// An effect whose one parameter runs from 0 to 2, recording every value set.
class Controlled : public enginetest::TestEffectV3
{
public:
    Controlled() : TestEffectV3(GUID{0x0C0C0C0C, 0, 0, {0}}, "Controlled") {}
    int GetNumAutoParameters() override { return 2; }
    float GetAutoParameterMin(int index) override { return index == 0 ? 0.0f : 0.0f; }
    float GetAutoParameterMax(int index) override { return index == 0 ? 2.0f : 1.0f; }
    void SetAutoParameter(int index, float value) override { set.emplace_back(index, value); }
    std::vector<std::pair<int, float>> set;
};

struct Recorder : CEffectAudioControl::Listener, ValueMeteringCallback
{
    void ControlledParameterChanged(CEffectAudioControl*, int parameter, float value) override
    {
        changes.emplace_back(parameter, value);
    }
    void ValueMeterValueChanged(float value) override { metered.push_back(value); }
    std::vector<std::pair<int, float>> changes;
    std::vector<float> metered;
};

class ControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mixer = enginetest::makeMixer(48000);
        owner = mixer->AddTrack();
        source = mixer->AddTrack();
    }

    // One 480-frame block of constant level into the source's dry tap.
    void feed(float level)
    {
        std::vector<float> block(960, level);
        block[7] = -level; // the peak counts magnitudes
        source->GetAudioTrackReader(kReaderDry)->CopyAndAppendBuffer(block.data(), 480, 10.0);
    }

    _tAudControlStructBase follower(double minimum = 0.0, double maximum = 1.0, int response = 0)
    {
        _tAudControlStructBase f;
        f.parameterIndex = 0;
        f.ownerTrackID = owner->GetTrackID();
        f.sourceTrackID = source->GetTrackID();
        f.readerType = kReaderDry;
        f.minimum = minimum;
        f.maximum = maximum;
        f.response = response;
        return f;
    }

    std::unique_ptr<CPCMMixer> mixer;
    CPCMTrack* owner = nullptr;
    CPCMTrack* source = nullptr;
    Controlled effect;
};
} // namespace

TEST(EffectAudioControl, LogarithmicResponse)
{
    EXPECT_NEAR(CEffectAudioControl::PercentToVolumeTransform(0.0), 0.0, 1e-12);
    EXPECT_NEAR(CEffectAudioControl::PercentToVolumeTransform(0.5), std::sin(M_PI / 4.0), 1e-6);
    EXPECT_NEAR(CEffectAudioControl::PercentToVolumeTransform(1.0), 1.0, 1e-6);
    EXPECT_NEAR(CEffectAudioControl::PercentToVolumeTransform(2.0), 2.0 - std::sin(M_PI / 4.0), 1e-6);
}

TEST_F(ControlTest, FollowerMapsThePeakIntoTheParameterRange)
{
    CEffectAudioControl control(&effect);
    Recorder recorder;
    control.addListener(&recorder);
    control.AddValueMeteringSubscriber(0, &recorder);
    ASSERT_TRUE(control.Add(follower()));
    EXPECT_EQ(control.NumItems(), 1);

    struct Step
    {
        float level;
        float parameter;
    };
    for (const Step& s : {Step{0.5f, 1.0f}, Step{0.5f, 1.0f}, Step{1.5f, 2.0f}, Step{0.25f, 0.5f}})
    {
        feed(s.level);
        control.Process(480, 0);
    }
    // Equal values are sent once; the meter sees every buffer.
    const std::vector<std::pair<int, float>> expected = {{0, 1.0f}, {0, 2.0f}, {0, 0.5f}};
    EXPECT_EQ(effect.set, expected);
    EXPECT_EQ(recorder.changes, expected);
    EXPECT_EQ(recorder.metered, (std::vector<float>{0.5f, 0.5f, 1.0f, 0.25f}));

    // Inverted range and the logarithmic response.
    _tAudControlStructBase inverted = follower(1.0, 0.0, 1);
    ASSERT_TRUE(control.Edit(0, inverted));
    feed(0.5f);
    control.Process(480, 0);
    EXPECT_NEAR(effect.set.back().second, 2.0 * (1.0 - std::sin(M_PI / 4.0)), 1e-5);
    control.removeListener(&recorder);
    control.RemoveValueMeteringSubscriber(&recorder);
}

TEST_F(ControlTest, AttackAndReleaseLimitTheLevelsSpeed)
{
    CEffectAudioControl control(&effect);
    _tAudControlStructBase f = follower();
    f.attack = 0.1;  // 100 ms from 0 to 1
    f.release = 0.2; // 200 ms from 1 to 0
    ASSERT_TRUE(control.Add(f));
    feed(1.0f);
    control.Process(480, 0); // 10 ms: level 0.1
    feed(0.0f);
    control.Process(480, 0); // 10 ms down: 0.05
    ASSERT_EQ(effect.set.size(), 2u);
    EXPECT_NEAR(effect.set[0].second, 0.2f, 1e-6);
    EXPECT_NEAR(effect.set[1].second, 0.1f, 1e-6);
}

TEST_F(ControlTest, SourcesThatFeedTheOwnerAreRefused)
{
    CEffectAudioControl control(&effect);
    owner->SetDestination(source, false);
    _tAudControlStructBase loop = follower();
    loop.readerType = kReaderPostFader;
    EXPECT_FALSE(control.Add(loop));
    EXPECT_EQ(control.NumItems(), 0);

    _tAudControlStructBase missingOwner = follower();
    missingOwner.ownerTrackID = 999999;
    EXPECT_FALSE(control.Add(missingOwner));
    // A source that names no track: kept, without a reader, and it sets nothing.
    _tAudControlStructBase noSource = follower();
    noSource.sourceTrackID = 999999;
    EXPECT_TRUE(control.Add(noSource));
    EXPECT_EQ(control.NumItems(), 1);
    control.Process(480, 0);
    EXPECT_TRUE(effect.set.empty());
}

TEST_F(ControlTest, SyncedLfoFollowsBeatsAndSendsOnlyChanges)
{
    CEffectAudioControl control(&effect);
    TLFOInfo lfo;
    lfo.waveform = 4; // ramp: the phase itself
    lfo.division = 4; // a quarter note at 120 per minute: 500 ms
    lfo.parameterIndex = 1;
    control.AddLFO(lfo);
    ASSERT_EQ(control.GetNumLFOs(), 1);
    struct Case
    {
        double ms;
        bool dotted;
        double value;
    };
    for (const Case& c : {Case{0.0, false, 0.0}, Case{250.0, false, 0.5}, Case{625.0, false, 0.25},
                          Case{375.0, true, 0.5}, Case{750.0, true, 0.0}})
    {
        lfo.dotted = c.dotted;
        ASSERT_TRUE(control.EditLFO(lfo));
        mixer->SetTickCount(c.ms);
        control.Process(480, 0);
        ASSERT_FALSE(effect.set.empty());
        EXPECT_NEAR(effect.set.back().second, c.value, 1e-6) << c.ms << (c.dotted ? " dotted" : "");
    }
    const size_t sent = effect.set.size();
    control.Process(480, 0);
    EXPECT_EQ(effect.set.size(), sent);

    // A division of 0 is taken as whole bars.
    lfo.division = 0;
    lfo.dotted = false;
    control.EditLFO(lfo);
    mixer->SetTickCount(1000.0); // half a 4/4 bar
    control.Process(480, 0);
    EXPECT_NEAR(effect.set.back().second, 0.5, 1e-6);
}

TEST_F(ControlTest, RemovingByControllerIdTakesTheLfoFirst)
{
    CEffectAudioControl control(&effect);
    TLFOInfo lfo;
    lfo.parameterIndex = 1;
    control.AddLFO(lfo);
    _tAudControlStructBase f = follower();
    f.controllerID = lfo.controllerID;
    ASSERT_TRUE(control.Add(f));
    EXPECT_TRUE(control.RemoveByControllerID(lfo.controllerID));
    EXPECT_EQ(control.GetNumLFOs(), 0);
    EXPECT_EQ(control.NumItems(), 1);
    EXPECT_TRUE(control.RemoveByControllerID(lfo.controllerID));
    EXPECT_EQ(control.NumItems(), 0);
    EXPECT_FALSE(control.RemoveByControllerID(lfo.controllerID));
}
