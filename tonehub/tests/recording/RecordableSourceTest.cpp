// Recordable sources: arming from audio and MIDI tracks, recording an
// effect's own output into a take, and its MIDI handed on per block.
#include "RecordingTestSupport.h"
#include "TestEnv.h"
#include "support/TestEffects.h"

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CRecordableSource.h"
#include "tonehub/sounds/CPCMSound.h"
#include "utilities/CStack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace rectest;

namespace
{
class RecordingEffect : public enginetest::TestEffectV3
{
public:
    RecordingEffect() : TestEffectV3(GUID{0x52454331, 1, 1, {1}}, "Recorder", 1) {}
};

// Counts the MIDI messages reported to the main program.
class MidiCounter : public MixCallbackClass
{
public:
    void AddPlayedTime(double) override {}
    void AddElapsedTime(double) override {}
    void TrackActivity(CPCMTrack*) override {}
    void VolumeAutomated(CPCMTrack*) override {}
    void PanAutomated(CPCMTrack*) override {}
    void SendAutomated(CPCMTrack*, FXSend*) override {}
    void MuteSoloAutomated(CPCMTrack*, bool, bool) override {}
    void EffectAutomated(CPCMTrack*, CAutomation*) override {}
    void MidiMessage(MixCallbackMidiMessage* message) override
    {
        messages.push_back(message->message);
        sources.push_back(message->source);
    }
    void MidiInActivity() override {}
    void MidiOutActivity() override {}
    void EngineResetRequest() override {}
    int FeedPreview(float*, int, int) override { return 0; }
    const char* GetTrackName(CPCMTrack*) override { return ""; }
    const char* GetTrackLabel(CPCMTrack*) override { return ""; }
    int GetProjectFlag() override { return 0; }
    const char* GetCrashFolder() override { return ""; }
    void MelodyneRefreshView(std::intptr_t, std::intptr_t, std::intptr_t) override {}
    void MelodyneNotice(std::intptr_t, std::intptr_t, std::intptr_t) override {}
    void MelodyneSetPosition(std::intptr_t, std::intptr_t, std::intptr_t) override {}
    double GetMelodyneTime() override { return 0.0; }
    std::vector<std::uint32_t> messages;
    std::vector<int> sources;
};

class RecordableSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallRecordWriteLinks();
        setup = MixerSetup();
        mixer = std::make_unique<StandInInputMixer>(&setup);
        effect = std::make_unique<RecordingEffect>();
        EffectsFactory::GetInstance()->AddInstance(effect.get());
    }
    void TearDown() override
    {
        mixer->EndRecording();
        sound.reset();
        mixer.reset();
        EffectsFactory::DestroyInstance();
        effect.reset();
        RemoveRecordWriteLinks();
    }

    pvtest::TempDir dir;
    _tInitMixer setup{};
    std::unique_ptr<StandInInputMixer> mixer;
    std::unique_ptr<RecordingEffect> effect;
    std::unique_ptr<CPCMSound> sound;
};
} // namespace

TEST_F(RecordableSource, ArmingFromAnAudioAndAMidiTrack)
{
    CPCMTrack* audio = mixer->AddTrack();
    CPCMTrack* midi = mixer->AddMidiTrack();
    ASSERT_TRUE(mixer->SetTrackUpForRecordingEffect(audio, effect.get(), 2));
    ASSERT_TRUE(mixer->SetTrackUpForRecordingEffect(midi, effect.get(), -1));
    CRecordableSource* source = effect.get();
    EXPECT_EQ(2, source->GetArmCount());
    EXPECT_EQ(1, source->GetAudioArmCount());
    EXPECT_EQ(1, source->GetMidiArmCount());
    EXPECT_EQ(nullptr, source->GetMidiStream(audio));
    ASSERT_NE(nullptr, source->GetMidiStream(midi));
    EXPECT_EQ(source->GetMidiStream(midi), midi->GetMidiInputStream());
    EXPECT_EQ(1, mixer->GetArmedRecordableSources()->NumNodes());
    EXPECT_TRUE(mixer->IsEffectSetToRecordOnAnyTrack(effect.get()));

    // A block without events: every stream gets a null list.
    float left[4] = {};
    float right[4] = {};
    CMyList none;
    source->AddRecordableBuffer(left, right, &none, 4, effect->ID(), false);
    CStack* stream = source->GetMidiStream(midi);
    ASSERT_EQ(1, stream->NumNodes());
    EXPECT_EQ(nullptr, stream->Pop());

    ASSERT_TRUE(mixer->DisarmTrack(mixer->GetNumberOfTracks() - 1));
    ASSERT_TRUE(mixer->DisarmTrack(mixer->GetNumberOfTracks() - 2));
    EXPECT_EQ(0, source->GetArmCount());
    EXPECT_FALSE(source->IsRecordableSourceArmed());
    EXPECT_EQ(0, mixer->GetArmedRecordableSources()->NumNodes());
    EXPECT_EQ(nullptr, midi->GetMidiInputStream());
    // Disarming more often than arming changes nothing.
    source->DisarmRecordableSource(audio);
    EXPECT_EQ(0, source->GetArmCount());
}

TEST_F(RecordableSource, UnarmedSourcePassesItsMidiOn)
{
    MidiCounter counter;
    mixer->SetMixCallback(&counter);
    CMyList events;
    events.AppendToTail(reinterpret_cast<void*>(std::uintptr_t{0x00403C90}), 5);
    float stereo[8] = {};
    effect->AddRecordableBuffer(stereo, &events, 4, effect->ID(), true);
    ASSERT_EQ(1u, counter.messages.size());
    EXPECT_EQ(0x00403C90u, counter.messages[0]);
    EXPECT_EQ(effect->ID(), counter.sources[0]);
    // Without the flag an unarmed source does nothing.
    effect->AddRecordableBuffer(stereo, &events, 4, effect->ID(), false);
    EXPECT_EQ(1u, counter.messages.size());
    mixer->SetMixCallback(nullptr);
}

TEST_F(RecordableSource, EffectOutputIsRecordedIntoItsTake)
{
    CPCMTrack* track = mixer->AddTrack();
    ASSERT_TRUE(mixer->SetTrackUpForRecordingEffect(track, effect.get(), 2));
    effect->ResetRecordableSource();
    WAVEFORMATEX format = effect->GetRecordingFormat();
    sound = std::make_unique<CPCMSound>();
    const std::string path = dir.file("effect.wav");
    ASSERT_EQ(1, sound->Record(kRecordStart, &format, path.c_str(), 0, 0, false, nullptr));
    mixer->SetRecordingDelay(1.0); // 44 frames not recorded
    mixer->RecordQueue(sound.get(), &format, effect->ID(), ArmedSourceEffect, 2, false);
    ASSERT_EQ(1, mixer->StartQueueRecording(&format, 2, false, false));
    EXPECT_EQ(1, mixer->Primed());
    EXPECT_EQ(0, mixer->Recording());
    mixer->StartSynchronizedRecording();
    ASSERT_EQ(1, mixer->Recording());

    // Three blocks of 100 frames: left i, right -i (as floats of a ramp).
    std::vector<float> expected;
    for (int block = 0; block < 3; ++block)
    {
        float left[100];
        float right[100];
        for (int i = 0; i < 100; ++i)
        {
            left[i] = static_cast<float>(block * 100 + i) / 1000.0f;
            right[i] = -left[i];
        }
        mixer->Lock();
        effect->AddRecordableBuffer(left, right, nullptr, 100, effect->ID(), false);
        mixer->Unlock();
        for (int i = 0; i < 100; ++i)
            if (block * 100 + i >= 44)
            {
                expected.push_back(left[i]);
                expected.push_back(right[i]);
            }
    }
    mixer->EndRecording();
    sound->Record(kRecordFinish, nullptr, nullptr, 0, 0, false, nullptr);

    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t data = bytes.find("data");
    ASSERT_NE(std::string::npos, data);
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + data + 4, 4);
    ASSERT_EQ(expected.size() * 4, size);
    EXPECT_EQ(0, std::memcmp(bytes.data() + data + 8, expected.data(), size));
}
