#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CAutomation.h"
#include "tonehub/mixer/CAuxTrackAudioBuffer.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/COutputAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/FormatConversion.h"
#include "tonehub/mixer/OstraResampler.h"
#include "tonehub/tempo/CTrackEnvelope.h"

#include "TrackTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using tracktest::TestMixer;

namespace
{
_tInitMixer setupOf(DWORD rate, DWORD bytes, DWORD buffers = 2, WORD bits = 16)
{
    _tInitMixer s{};
    s.bufferCount = buffers;
    s.bufferSize = bytes;
    s.format.wFormatTag = WAVE_FORMAT_PCM;
    s.format.nChannels = 2;
    s.format.nSamplesPerSec = rate;
    s.format.wBitsPerSample = bits;
    s.format.nBlockAlign = static_cast<WORD>(2 * bits / 8);
    s.format.nAvgBytesPerSec = rate * s.format.nBlockAlign;
    return s;
}

struct CallbackRecorder : public MixCallbackClass
{
    void AddPlayedTime(double) override {}
    void AddElapsedTime(double) override {}
    void TrackActivity(CPCMTrack*) override {}
    void VolumeAutomated(CPCMTrack*) override {}
    void PanAutomated(CPCMTrack*) override {}
    void SendAutomated(CPCMTrack*, FXSend*) override {}
    void MuteSoloAutomated(CPCMTrack*, bool, bool) override {}
    void EffectAutomated(CPCMTrack*, CAutomation*) override {}
    void MidiMessage(MixCallbackMidiMessage*) override {}
    void MidiInActivity() override {}
    void MidiOutActivity() override { ++midiOut; }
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
    int midiOut = 0;
};

class WorkQueueMixer : public TestMixer
{
public:
    WorkQueueMixer() : TestMixer(48000, 480) {}
    void OnTimeToMix(IRtwqAsyncResult*) override { ++invoked; }
    int invoked = 0;
};
} // namespace

TEST(MixerState, PreferencesStartAsTheEngineExpectsAndStoreWhatIsSet)
{
    TestMixer mixer(48000, 480);
    EXPECT_TRUE(mixer.GetMidiChase());
    EXPECT_TRUE(mixer.GetMidiClipEndSustain());
    EXPECT_TRUE(mixer.GetMidiEndSustain());
    EXPECT_FALSE(mixer.GetMidiEndModWheel());
    EXPECT_TRUE(mixer.GetResetPluginsOnChange());
    EXPECT_TRUE(mixer.GetUseHighPrecisionMIDITiming());
    EXPECT_EQ(mixer.MaxOutputsForPlugins(), -1);
    EXPECT_EQ(mixer.GetAutoMuteSilentTracks(), 1);
    EXPECT_EQ(mixer.GetPlaybackSoundSource(), kSoundSourcePreview);
    EXPECT_DOUBLE_EQ(mixer.GetRecordingLength(), -1.0);
    EXPECT_DOUBLE_EQ(mixer.GetDefaultRelativeVolumeAutomationValue(), 1.0);
    EXPECT_NE(mixer.GetTempoAutomation(), nullptr);

    mixer.SetAsioOpen(true);
    EXPECT_EQ(mixer.GetAsioOpen(), 1);
    mixer.SetAutoMuteSilentTracks(false);
    mixer.SetAutoMuteSilentTracks(true);
    EXPECT_EQ(mixer.GetAutoMuteSilentTracks(), 1);
    mixer.SetMaxOutputsForPlugins(16);
    EXPECT_EQ(mixer.MaxOutputsForPlugins(), 16);
    mixer.SetMelodyneAnalysisProgress(0.5f);
    EXPECT_FLOAT_EQ(mixer.GetMelodyneAnalysisProgress(), 0.5f);
    mixer.DisableReWire();
    EXPECT_TRUE(mixer.IsReWireDisabled());
    mixer.SetPlaybackIndicatorTime(1500.0);
    EXPECT_DOUBLE_EQ(mixer.GetPlaybackIndicatorTime(), 1500.0);
    mixer.SetBuildNumber(4321);
    EXPECT_EQ(CPCMMixer::GetBuildNumber(), 4321);
    for (int flag = 0; flag < 4; ++flag)
    {
        mixer.SetMixdownFlag(flag, true);
        EXPECT_TRUE(mixer.GetMixdownFlag(flag));
        mixer.SetMixdownFlag(flag, false);
    }
    EXPECT_FALSE(mixer.GetMixdownFlag(4));
    EXPECT_FALSE(mixer.GetMixdownFlag(-1));
}

TEST(MixerState, CallbacksAndTheWorkQueueObject)
{
    WorkQueueMixer mixer;
    mixer.OnMidiOut(); // no callback: nothing
    CallbackRecorder recorder;
    mixer.SetMixCallback(&recorder);
    mixer.OnMidiOut();
    EXPECT_EQ(recorder.midiOut, 1);
    mixer.SetMixCallback(nullptr);

    CPCMMixer::CallbackTimeToMix* work = mixer.GetTimeToMixCallback();
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(work->QueryInterface(IID_IRtwqAsyncCallback, &object), S_OK);
    EXPECT_EQ(object, work);
    EXPECT_EQ(work->QueryInterface(IID_IUnknownLite, &object), S_OK);
    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(work->QueryInterface(other, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(work->AddRef(), 0u);
    EXPECT_EQ(work->Release(), 0u);
    DWORD flags = 9, queue = 0;
    EXPECT_EQ(work->GetParameters(&flags, &queue), S_OK);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(queue, 2u);
    EXPECT_EQ(work->Invoke(nullptr), S_OK);
    EXPECT_EQ(mixer.invoked, 1);

    mixer.DeleteAutomationObject(nullptr);
    auto* record = new CAutomation;
    record->envelope = new CTrackEnvelope(0.0, 2.0, 1.0);
    mixer.DeleteAutomationObject(record);
}

TEST(MixerState, TrackListsAndTheirLookups)
{
    TestMixer mixer(48000, 480);
    ASSERT_NE(mixer.GetPreviewTrack(), nullptr);
    EXPECT_EQ(mixer.GetTrack(-1), mixer.GetPreviewTrack());
    EXPECT_EQ(mixer.GetPreviewTrack()->GetTrackNumber(), -1);
    EXPECT_EQ(mixer.GetPreviewTrack()->GetDestination(), nullptr);
    EXPECT_EQ(mixer.PreviewTrackID(), mixer.GetPreviewTrack()->GetTrackID());
    CPCMTrack* a = mixer.AddTrack();
    CPCMTrack* b = mixer.AddTrack();
    EXPECT_EQ(mixer.GetTrack(2), nullptr);
    EXPECT_EQ(mixer.GetTrack(-2), nullptr);
    EXPECT_EQ(b->GetTrackNumber(), 1);
    mixer.DeleteTrack(a);
    EXPECT_EQ(b->GetTrackNumber(), 0);
    mixer.DeleteTrack(nullptr);
    EXPECT_EQ(mixer.GetOutputAudioBuffer()->GetBufferType(), kAudioBufferOutputBus);
    mixer.GetOutputPCMTrack()->SetVolume(0.75);
    EXPECT_DOUBLE_EQ(mixer.GetOutputVolume(), 0.75);
    EXPECT_EQ(mixer.GetAutomationList(), mixer.GetOutputPCMTrack()->GetAutomationList());
}

TEST(MixerState, TrackTimeAdvancesAndWrapsAtTheLoopEnd)
{
    TestMixer mixer(48000, 480);
    CPCMTrack* t = mixer.AddTrack();
    t->SetTime(900.0);
    mixer.IncrementTrackTime(t, 200.0);
    EXPECT_DOUBLE_EQ(t->GetTickTime(), 1100.0); // not playing a loop
    mixer.SetPlaying(1);
    mixer.SetLoop(0.0, 1000.0);
    t->SetTime(900.0);
    mixer.IncrementTrackTime(t, 200.0);
    EXPECT_DOUBLE_EQ(t->GetPreviousTickTime(), 900.0);
    EXPECT_DOUBLE_EQ(t->GetTickTime(), 100.0);
    EXPECT_DOUBLE_EQ(t->GetMixTime(), 1100.0);
    mixer.IncrementTrackTime(t, 0.0);
    EXPECT_DOUBLE_EQ(t->GetPreviousTickTime(), 100.0);
    mixer.SetPlaying(0);
}

TEST(MixerState, MonitoringFlagFollowsTheTracks)
{
    TestMixer mixer(48000, 480);
    CPCMTrack* t = mixer.AddTrack();
    t->SetIsMonitoring(1);
    EXPECT_EQ(mixer.IsMonitoringInputs(), 1);
    t->SetIsMonitoring(0);
    EXPECT_EQ(mixer.IsMonitoringInputs(), 0);
    t->SetToMidiTrack();
    t->SetArmed(1, -1, -1);
    mixer.CheckIfMonitoring();
    EXPECT_EQ(mixer.IsMonitoringInputs(), 1);
}

TEST(MixerState, PlaybackSetUpIsChecked)
{
    struct Case
    {
        DWORD bytes, buffers;
        int result;
    } cases[] = {{100000, 500, 1}, {100001, 2, 0}, {15, 2, 0}, {400, 501, 0}, {400, 0, 0}, {16, 1, 1}};
    for (const Case& c : cases)
    {
        CPCMMixer mixer(nullptr);
        _tInitMixer s = setupOf(48000, c.bytes, c.buffers);
        EXPECT_EQ(mixer.InitPlayback(&s), c.result) << c.bytes << "/" << c.buffers;
    }
    // A device below 44.1 kHz: the engine mixes at 44.1 kHz.
    CPCMMixer mixer(nullptr);
    _tInitMixer s = setupOf(22050, 880);
    ASSERT_EQ(mixer.InitPlayback(&s), 1);
    EXPECT_EQ(mixer.GetFormat().nSamplesPerSec, 44100u);
    EXPECT_EQ(mixer.GetFramesPerBuffer(), 440);
    EXPECT_EQ(mixer.GetOutputFormat().nSamplesPerSec, 22050u);
}

TEST(MixerState, EngineStaticsExist)
{
    EXPECT_NE(CClipAudioBuffer::GetCopulaPool(), nullptr);
    for (CMyList& list : CPCMMixer::mMidiMixingLists)
        EXPECT_EQ(list.NumNodes(), 0);
    float* block = AudioTrackReader::NewBlock(16);
    ASSERT_NE(block, nullptr);
    AudioTrackReader::bufferPool.ReleaseBuffer(block);
}

TEST(OutputBuffer, ConvertsTheMasterAtTheDeviceRate)
{
    TestMixer mixer(44100, 441);
    COutputAudioBuffer* out = mixer.GetDeviceBuffer();
    std::vector<float> master(2 * 441);
    for (int i = 0; i < 441; ++i)
        master[2 * static_cast<size_t>(i)] = master[2 * static_cast<size_t>(i) + 1] =
            static_cast<float>(0.5 * std::sin(i * 0.1));
    out->Reset(0);
    out->MixTo(master.data(), 441, 0, 441, 0, nullptr, nullptr);
    out->EndMixTo(441);
    std::vector<char> bytes(441 * 4);
    WAVEFORMATEX format = mixer.GetOutputFormat();
    EXPECT_EQ(out->Output(format, bytes.data(), 441), 441);
    std::vector<char> expected(441 * 4);
    ConvertFloatsToFormat(master.data(), 441, &format, expected.data());
    EXPECT_EQ(bytes, expected);

    // A request that matches neither the node nor the device gets silence.
    WAVEFORMATEX odd = format;
    odd.nSamplesPerSec = 32000;
    odd.wBitsPerSample = 8;
    odd.nBlockAlign = 2;
    std::vector<char> eight(200, 0);
    EXPECT_EQ(out->Output(odd, eight.data(), 100), 0);
    EXPECT_EQ(static_cast<unsigned char>(eight[0]), 128);
}

TEST(OutputBuffer, ResamplesOneMixerBufferIntoOneDeviceBuffer)
{
    CPCMMixer mixer(nullptr);
    _tInitMixer s = setupOf(22050, 880); // 220 device frames, 440 mixed frames
    ASSERT_EQ(mixer.InitPlayback(&s), 1);
    COutputAudioBuffer* out = mixer.GetDeviceBuffer();
    std::vector<float> master(2 * 440);
    for (int i = 0; i < 440; ++i)
        master[2 * static_cast<size_t>(i)] = master[2 * static_cast<size_t>(i) + 1] =
            static_cast<float>(0.5 * std::sin(i * 0.05));
    out->Reset(0);
    out->MixTo(master.data(), 440, 0, 440, 0, nullptr, nullptr);
    out->EndMixTo(440);
    std::vector<char> bytes(220 * 4);
    EXPECT_EQ(out->Output(mixer.GetOutputFormat(), bytes.data(), 220), 220);
    OstraResampler reference;
    std::vector<float> resampled(2 * 220);
    reference.ResampleENGINE_TYPEStereo(master.data(), 440, resampled.data(), 220);
    std::vector<char> expected(220 * 4);
    ConvertFloatsToFormat(resampled.data(), 220, &mixer.GetOutputFormat(), expected.data());
    EXPECT_EQ(bytes, expected);
}

TEST(OutputBuffer, ConvertFromDoubleClampsEachWidth)
{
    TestMixer mixer(44100, 441);
    COutputAudioBuffer* out = mixer.GetDeviceBuffer();
    const float frames[] = {1.5f, -1.0f, 0.0f, 0.0f, 0.5f, 0.5f};
    out->Reset(0);
    out->MixTo(const_cast<float*>(frames), 3, 0, 3, 0, nullptr, nullptr);
    out->EndMixTo(3);

    std::int16_t stereo16[6] = {};
    out->convertFromDouble(setupOf(44100, 4).format, reinterpret_cast<char*>(stereo16), 0, 0, 3);
    EXPECT_EQ(stereo16[0], 32767);
    EXPECT_EQ(stereo16[1], -32767);

    WAVEFORMATEX mono = setupOf(44100, 4).format;
    mono.nChannels = 1;
    mono.nBlockAlign = 2;
    std::int16_t mono16[3] = {};
    out->convertFromDouble(mono, reinterpret_cast<char*>(mono16), 0, 0, 3);
    EXPECT_EQ(mono16[2], 16383);

    unsigned char stereo8[6] = {};
    out->convertFromDouble(setupOf(44100, 4, 2, 8).format, reinterpret_cast<char*>(stereo8), 0, 0, 3);
    EXPECT_EQ(stereo8[2], 128);
    EXPECT_EQ(stereo8[0], 255);
}
