// Recording from one input into several sounds: lead-in, length and lead-out
// cuts, each sound's own skip and limit, channel splits and write failures.
#include "RecordingTestSupport.h"
#include "TestEnv.h"

#include "tonehub/mixer/BufferType.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/RecordingList.h"
#include "tonehub/sounds/CConv2WaveFile.h"
#include "tonehub/sounds/CPCMSound.h"

#include <gtest/gtest.h>

#include <memory>

using namespace rectest;

namespace
{
class IncomingAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallRecordWriteLinks();
        setup = MixerSetup();
        mixer = std::make_unique<StandInInputMixer>(&setup);
        mixer->InitRecording(&setup);
    }
    void TearDown() override
    {
        mixer->EndRecording();
        sounds.clear();
        mixer.reset();
        RemoveRecordWriteLinks();
    }

    CPCMTrack* ArmedTrack(int device, int channels)
    {
        mixer->AddTrack();
        const int number = mixer->GetNumberOfTracks() - 1;
        EXPECT_TRUE(mixer->ArmTrack(number, device, channels));
        return mixer->GetTrack(number);
    }

    CPCMSound* NewTake(const std::string& name, const WAVEFORMATEX& format)
    {
        sounds.push_back(std::make_unique<CPCMSound>());
        CPCMSound* sound = sounds.back().get();
        WAVEFORMATEX f = format;
        EXPECT_EQ(1, sound->Record(kRecordStart, &f, dir.file(name).c_str(), 0, 0, false, nullptr));
        return sound;
    }

    // Feeds `blocks` blocks of `frames` frames of the ramp, starting at frame 0.
    void Feed(int device, int blocks, int frames)
    {
        WAVEFORMATEX format = Pcm16(2);
        for (int b = 0; b < blocks; ++b)
        {
            std::vector<std::int16_t> data = Ramp(b * frames, frames);
            bufferType block;
            block.format = &format;
            block.byteLength = static_cast<DWORD>(data.size() * 2);
            block.data = data.data();
            mixer->Lock();
            mixer->WriteIncomingBuffer(&block, device, ArmedSourceInputDevice);
            mixer->Unlock();
        }
    }

    void Finish()
    {
        mixer->EndRecording();
        for (auto& sound : sounds)
            sound->Record(kRecordFinish, nullptr, nullptr, 0, 0, false, nullptr);
    }

    pvtest::TempDir dir;
    _tInitMixer setup{};
    std::unique_ptr<StandInInputMixer> mixer;
    std::vector<std::unique_ptr<CPCMSound>> sounds;
};

// The frames of the stereo ramp from `first`, `count` long.
void ExpectRamp(const std::vector<std::int16_t>& samples, int first, int count)
{
    ASSERT_EQ(static_cast<size_t>(count) * 2, samples.size());
    for (int i = 0; i < count; ++i)
    {
        ASSERT_EQ(RampSample(first + i, 0), samples[2 * static_cast<size_t>(i)]) << "frame " << i;
        ASSERT_EQ(RampSample(first + i, 1), samples[2 * static_cast<size_t>(i) + 1]) << "frame " << i;
    }
}
} // namespace

TEST_F(IncomingAudio, TwoSoundsOnOneInputWithDifferentStartsEachMatchTheSource)
{
    ArmedTrack(0, 2);
    WAVEFORMATEX format = Pcm16(2);
    CPCMSound* first = NewTake("first.wav", format);
    CPCMSound* second = NewTake("second.wav", format);
    // The second starts 1000 frames later and stops after 2000; the first is unlimited.
    second->SetSkipStartRecordingSamples(1000);
    second->SetTotalSamplesToRecord(2000);
    mixer->RecordQueue(second, &format, 0, ArmedSourceInputDevice, 2, false);
    mixer->RecordQueue(first, &format, 0, ArmedSourceInputDevice, 2, false);
    ASSERT_EQ(1, mixer->StartQueueRecording(&format, 2, false, false));
    ASSERT_NE(nullptr, mixer->GetRecordWriteThread());
    EXPECT_EQ(std::vector<int>{0}, mixer->opened); // one device for both takes

    Feed(0, 20, 441);
    Finish();

    ExpectRamp(ReadWavSamples(dir.file("first.wav")), 0, 20 * 441);
    ExpectRamp(ReadWavSamples(dir.file("second.wav")), 1000, 2000);
}

TEST_F(IncomingAudio, LeadInLengthAndLeadOutCutTheSource)
{
    struct Case
    {
        double delayMs;
        double lengthMs;
        double leadOutMs;
        int firstFrame;
        int frames;
    };
    // 20 blocks of 441 frames = 200 ms at 44100 Hz.
    const Case cases[] = {
        {0.0, -1.0, 0.0, 0, 8820},     // no limits
        {10.0, -1.0, 0.0, 441, 8379},  // lead-in of one block, unlimited length
        {15.0, 50.0, 0.0, 661, 2205},  // lead-in and length inside blocks
        {0.0, 100.0, 20.0, 0, 4410},   // lead-out frames are never written
        {250.0, 50.0, 0.0, 0, 0},      // the lead-in outlasts the input
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(index);
        if (index == 0)
            ArmedTrack(0, 2);
        WAVEFORMATEX format = Pcm16(2);
        const std::string name = "cut" + std::to_string(index++) + ".wav";
        CPCMSound* sound = NewTake(name, format);
        mixer->SetRecordingDelay(c.delayMs);
        mixer->SetRecordingLength(c.lengthMs);
        mixer->SetRecordingLeadOut(c.leadOutMs);
        mixer->RecordQueue(sound, &format, 0, ArmedSourceInputDevice, 2, false);
        ASSERT_EQ(1, mixer->StartQueueRecording(&format, 2, false, false));
        Feed(0, 20, 441);
        mixer->EndRecording();
        sound->Record(kRecordFinish, nullptr, nullptr, 0, 0, false, nullptr);
        ExpectRamp(ReadWavSamples(dir.file(name)), c.firstFrame, c.frames);
    }
}

TEST_F(IncomingAudio, LeftAndRightTracksRecordTheirOwnChannel)
{
    ArmedTrack(0, 0);
    ArmedTrack(0, 1);
    WAVEFORMATEX mono = Pcm16(1);
    WAVEFORMATEX stereo = Pcm16(2);
    CPCMSound* left = NewTake("left.wav", mono);
    CPCMSound* right = NewTake("right.wav", mono);
    mixer->RecordQueue(left, &stereo, 0, ArmedSourceInputDevice, 0, false);
    mixer->RecordQueue(right, &stereo, 0, ArmedSourceInputDevice, 1, false);
    ASSERT_EQ(1, mixer->StartQueueRecording(&stereo, 2, false, false));
    Feed(0, 4, 441);
    Finish();
    const auto l = ReadWavSamples(dir.file("left.wav"));
    const auto r = ReadWavSamples(dir.file("right.wav"));
    ASSERT_EQ(4u * 441, l.size());
    ASSERT_EQ(4u * 441, r.size());
    for (int i = 0; i < 4 * 441; ++i)
    {
        ASSERT_EQ(RampSample(i, 0), l[static_cast<size_t>(i)]);
        ASSERT_EQ(RampSample(i, 1), r[static_cast<size_t>(i)]);
    }
}

TEST_F(IncomingAudio, BufferDuringRenderTouchesNothing)
{
    ArmedTrack(0, 2);
    WAVEFORMATEX format = Pcm16(2);
    CPCMSound* sound = NewTake("render.wav", format);
    mixer->RecordQueue(sound, &format, 0, ArmedSourceInputDevice, 2, false);
    ASSERT_EQ(1, mixer->StartQueueRecording(&format, 2, false, false));
    mixer->SetRenderingToFile(1);
    std::vector<std::int16_t> data = Ramp(0, 441);
    bufferType block;
    block.format = &format;
    block.byteLength = static_cast<DWORD>(data.size() * 2);
    block.data = data.data();
    EXPECT_EQ(1, mixer->WriteIncomingBuffer(&block, 0, ArmedSourceInputDevice));
    mixer->SetRenderingToFile(0);
    Finish();
    EXPECT_TRUE(ReadWavSamples(dir.file("render.wav")).empty());
    bufferType noFormat;
    EXPECT_EQ(0, mixer->WriteIncomingBuffer(&noFormat, 0, ArmedSourceInputDevice));
}

TEST_F(IncomingAudio, StartFailsWhenAnyDeviceFails)
{
    ArmedTrack(0, 2);
    ArmedTrack(1, 2);
    WAVEFORMATEX format = Pcm16(2);
    CPCMSound* a = NewTake("a.wav", format);
    CPCMSound* b = NewTake("b.wav", format);
    mixer->RecordQueue(a, &format, 0, ArmedSourceInputDevice, 2, false);
    mixer->RecordQueue(b, &format, 1, ArmedSourceInputDevice, 2, false);
    mixer->failDevice = 0; // the first entry fails, the last one opens
    EXPECT_EQ(0, mixer->StartQueueRecording(&format, 2, false, false));
    EXPECT_EQ(0, mixer->Recording());
    EXPECT_EQ(nullptr, mixer->GetRecordWriteThread());
}

TEST_F(IncomingAudio, QueueHandling)
{
    WAVEFORMATEX format = Pcm16(2);
    _tInitMixer recordingSetup = setup;
    recordingSetup.device = 1;
    mixer->InitRecording(&recordingSetup);
    CPCMSound* a = NewTake("qa.wav", format);
    CPCMSound* b = NewTake("qb.wav", format);
    mixer->RecordQueue(a, &format, -2, ArmedSourceInputDevice, 2, false);
    RecordingList* queue = mixer->GetRecordingList();
    ASSERT_EQ(1, queue->NumRecordingEvents());
    EXPECT_EQ(1, queue->GetRecordingEvent(0)->recordingDevice);
    EXPECT_EQ(nullptr, queue->GetRecordingEvent(-1));
    EXPECT_EQ(nullptr, queue->GetRecordingEvent(1));
    EXPECT_EQ(1, mixer->SwapRecordQueueEntry(a, b));
    EXPECT_EQ(0, mixer->SwapRecordQueueEntry(a, b));
    EXPECT_EQ(b, mixer->GetRecordingSound(0));
    EXPECT_EQ(0, mixer->EndSingleRecording(a, true));
    EXPECT_EQ(1, mixer->EndSingleRecording(b, true));
    EXPECT_EQ(0, queue->NumRecordingEvents());

    // -1 ms of length never limits; the counters are frames.
    mixer->SetRecordingDelay(10.0);
    mixer->SetRecordingLength(-1.0);
    mixer->SetRecordingLeadOut(20.0);
    mixer->RecordQueue(a, &format, 0, ArmedSourceInputDevice, 2, false);
    mixer->SetSyncRecording();
    ASSERT_EQ(1, mixer->StartQueueRecording(&format, 2, false, false));
    EXPECT_EQ(0, mixer->Recording());
    EXPECT_EQ(1, mixer->Primed());
    std::uint32_t leadIn = 0, length = 0, leadOut = 0;
    ASSERT_TRUE(mixer->GetDeviceRecordingCounters(0, leadIn, length, leadOut));
    EXPECT_EQ(441u, leadIn);
    EXPECT_EQ(0xFFFFFFFFu, length);
    EXPECT_EQ(882u, leadOut);
    EXPECT_FALSE(mixer->GetDeviceRecordingCounters(2, leadIn, length, leadOut));
}

TEST_F(IncomingAudio, WriteFailureIsReportedAndThePartialTakeStaysReadable)
{
    ArmedTrack(0, 2);
    WAVEFORMATEX format = Pcm16(2);
    auto* writer = new FillingWaveWriter(441 * 4 * 5);
    CConv2FileFormat target(1);
    target.SetFromWaveFormatEx_C2FFUseOnly(&format, 1);
    const std::string path = dir.file("full.wav");
    ASSERT_NE(0, writer->Create(path.c_str(), &target, &format, nullptr));
    sounds.push_back(std::make_unique<CPCMSound>());
    CPCMSound* sound = sounds.back().get();
    ASSERT_EQ(1, sound->Record(kRecordStart, &format, nullptr, 0, 0, false, writer));
    // The recording now holds the writer's reference.
    mixer->RecordQueue(sound, &format, 0, ArmedSourceInputDevice, 2, false);
    ASSERT_EQ(1, mixer->StartQueueRecording(&format, 2, false, false));
    Feed(0, 10, 441);
    Finish();
    EXPECT_TRUE(mixer->RecordingWriteFailed(sound));
    if (pvtest::haveTool("soxi"))
    {
        EXPECT_EQ("2205", pvtest::capture("soxi -s '" + path + "' 2>/dev/null").substr(0, 4));
    }
    ExpectRamp(ReadWavSamples(path), 0, 5 * 441);
}

namespace
{
// Starts the next take when a loop pass of input 0 ends, as the main program does.
class NextTake : public Observer
{
public:
    NextTake(CPCMMixer* mixer, CPCMSound* current, CPCMSound* next) : mMixer(mixer), mCurrent(current), mNext(next) {}
    void Notify(int message, void* data, Observable*) override
    {
        if (message != 45 || reinterpret_cast<std::intptr_t>(data) != 0)
            return;
        ++passes;
        if (passes == 1)
        {
            mMixer->SwapRecordQueueEntry(mCurrent, mNext);
            mMixer->SetDeviceRecordingCounters(0, 0, 441, 0);
        }
    }
    void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, 45, -1); }
    int passes = 0;

private:
    CPCMMixer* mMixer;
    CPCMSound* mCurrent;
    CPCMSound* mNext;
};
} // namespace

TEST_F(IncomingAudio, LoopPassEndingInsideABufferContinuesInTheNextTake)
{
    ArmedTrack(0, 2);
    WAVEFORMATEX format = Pcm16(2);
    CPCMSound* first = NewTake("pass1.wav", format);
    CPCMSound* second = NewTake("pass2.wav", format);
    ASSERT_TRUE(mixer->SetLoopPlaybackMode(0.0, 1000.0));
    mixer->SetRecordingLength(10.0); // 441 frames a pass
    mixer->RecordQueue(first, &format, 0, ArmedSourceInputDevice, 2, false);
    ASSERT_EQ(1, mixer->StartQueueRecording(&format, 2, false, false));
    NextTake observer(mixer.get(), first, second);
    mixer->AddObserver(&observer);
    Feed(0, 3, 300);
    mixer->RemoveObserver(&observer);
    EXPECT_EQ(2, observer.passes);
    Finish();
    ExpectRamp(ReadWavSamples(dir.file("pass1.wav")), 0, 441);
    ExpectRamp(ReadWavSamples(dir.file("pass2.wav")), 441, 441);
}

TEST_F(IncomingAudio, DirectStartsOpenTheInputs)
{
    // An empty queue gets an entry without a sound: the input runs, nothing is written.
    WAVEFORMATEX format = Pcm16(2);
    ASSERT_EQ(1, mixer->StartWaveRecording(&format, 4, 1764, false));
    ASSERT_EQ(1, mixer->GetRecordingList()->NumRecordingEvents());
    EXPECT_EQ(nullptr, mixer->GetRecordingList()->GetRecordingEvent(0)->sound);
    EXPECT_EQ(1, mixer->Recording());
    EXPECT_EQ(std::vector<int>{0}, mixer->started);
    mixer->EndRecording();

    // A 24-bit input that refuses the extensible format opens with the plain one.
    mixer->refuseExtensible = true;
    mixer->opened.clear();
    WAVEFORMATEX deep = format;
    deep.wBitsPerSample = 24;
    deep.nBlockAlign = 6;
    deep.nAvgBytesPerSec = 6 * 44100;
    ASSERT_EQ(1, mixer->StartWaveRecording(&deep, 4, 1764, false));
    EXPECT_EQ((std::vector<int>{0, 0}), mixer->opened);
    EXPECT_EQ(1, mixer->lastFormat.wFormatTag);
}
