// The mixer object and its track graph: playback set-up limits, the mixing
// rate floor, track look-ups, numbering and deletion.
#include "support/EngineTestSupport.h"
#include "tonehub/mixer/CAuxTrackAudioBuffer.h"
#include "tonehub/mixer/CPCMTrack.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
_tInitMixer setupOf(DWORD rate, DWORD bytes, DWORD buffers, WORD channels = 2)
{
    _tInitMixer setup{};
    setup.bufferCount = buffers;
    setup.bufferSize = bytes;
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = channels;
    setup.format.nSamplesPerSec = rate;
    setup.format.wBitsPerSample = 16;
    setup.format.nBlockAlign = static_cast<WORD>(2 * channels);
    setup.format.nAvgBytesPerSec = rate * 2 * channels;
    return setup;
}
} // namespace

TEST(MixerGraph, PlaybackSetUpLimits)
{
    auto mixer = std::make_unique<CPCMMixer>(nullptr, true);
    struct Case
    {
        DWORD bytes;
        DWORD buffers;
        int result;
    };
    const Case cases[] = {
        {100000, 500, 1}, {100001, 500, 0}, {100000, 501, 0}, {16, 1, 1}, {15, 1, 0}, {4096, 0, 0},
    };
    for (const Case& c : cases)
    {
        _tInitMixer setup = setupOf(48000, c.bytes, c.buffers);
        EXPECT_EQ(mixer->InitPlayback(&setup), c.result) << c.bytes << " bytes, " << c.buffers << " buffers";
    }
    EXPECT_EQ(mixer->InitPlayback(nullptr), 0);
}

TEST(MixerGraph, LowDeviceRatesMixAt44100)
{
    auto mixer = std::make_unique<CPCMMixer>(nullptr, true);
    _tInitMixer setup = setupOf(22050, 4000, 4);
    ASSERT_EQ(mixer->InitPlayback(&setup), 1);
    EXPECT_EQ(mixer->GetFormat().nSamplesPerSec, 44100u);
    EXPECT_EQ(mixer->GetFormat().nAvgBytesPerSec, 44100u * 4);
    // 1000 device frames at 22050 Hz are 2000 mixing frames.
    EXPECT_EQ(mixer->GetCurrentBufferSize(), 8000);
    EXPECT_EQ(mixer->GetOutputFormat().nSamplesPerSec, 22050u);
    EXPECT_EQ(mixer->GetOutputBufferSize(), 4000);

    _tInitMixer normal = setupOf(48000, 4000, 4);
    ASSERT_EQ(mixer->InitPlayback(&normal), 1);
    EXPECT_EQ(mixer->GetFormat().nSamplesPerSec, 48000u);
    EXPECT_EQ(mixer->GetCurrentBufferSize(), 4000);
}

TEST(MixerGraph, ConstructionMakesMasterPreviewAndNoPoolsOnOneProcessor)
{
    _tInitMixer setup = setupOf(44100, 4096, 2);
    auto mixer = std::make_unique<CPCMMixer>(&setup, true);
    EXPECT_EQ(GetCurrentMixer(), mixer.get());
    EXPECT_EQ(mixer->GetProcessorCount(), 1);
    ASSERT_NE(mixer->GetOutputPCMTrack(), nullptr);
    EXPECT_TRUE(mixer->GetOutputPCMTrack()->IsOutputBus());
    ASSERT_NE(mixer->GetPreviewTrack(), nullptr);
    EXPECT_EQ(mixer->GetPreviewTrack()->GetTrackNumber(), -1);
    EXPECT_EQ(mixer->GetTrack(-1), mixer->GetPreviewTrack());
    mixer.reset();
    EXPECT_EQ(GetCurrentMixer(), nullptr);
}

TEST(MixerGraph, GetTrackAndBufferNumbers)
{
    auto mixer = enginetest::makeMixer();
    CPCMTrack* a = mixer->AddTrack();
    CPCMTrack* b = mixer->AddMidiTrack();
    CPCMTrack* send = mixer->AddFXSend();
    CPCMTrack* bus0 = mixer->AddOutputBus();
    CPCMTrack* bus1 = mixer->AddOutputBus();
    EXPECT_EQ(mixer->GetTrack(0), a);
    EXPECT_EQ(mixer->GetTrack(1), b);
    EXPECT_EQ(mixer->GetTrack(2), nullptr);
    EXPECT_EQ(mixer->GetTrack(-2), nullptr);

    auto* sendBuffer = static_cast<CAuxTrackAudioBuffer*>(send->GetTrackBuffer());
    auto* bus1Buffer = static_cast<CAuxTrackAudioBuffer*>(bus1->GetTrackBuffer());
    EXPECT_EQ(mixer->GetFXSendNumber(sendBuffer), 0u);
    EXPECT_EQ(mixer->GetOutputBusNumber(bus1Buffer), 1u);
    EXPECT_EQ(mixer->GetFXSendNumber(bus1Buffer), 0xFFFFFFFFu);
    EXPECT_EQ(mixer->GetSubMixTrackNumber(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(bus0->GetTrackNumber(), 0);
    EXPECT_EQ(bus1->GetTrackNumber(), 1);

    EXPECT_FALSE(mixer->IsTrackRoutedToOutput(nullptr));
    a->SetDestination(bus0, false);
    EXPECT_TRUE(mixer->IsTrackRoutedToOutput(a));
    EXPECT_FALSE(mixer->IsTrackRoutedToSubMix(a));
}

TEST(MixerGraph, GetTrackByIDSearchesTheMasterFirst)
{
    auto mixer = enginetest::makeMixer();
    CPCMTrack* track = mixer->AddTrack();
    CPCMTrack* submix = mixer->AddSubMixTrack();
    EXPECT_EQ(mixer->GetTrackByID(track->GetTrackID()), track);
    EXPECT_EQ(mixer->GetTrackByID(submix->GetTrackID()), submix);
    EXPECT_EQ(mixer->GetTrackByID(mixer->PreviewTrackID()), mixer->GetPreviewTrack());
    // A listed track with the master's identifier loses to the master.
    track->ForcePCMTrackID(mixer->GetOutputPCMTrack()->GetTrackID());
    EXPECT_EQ(mixer->GetTrackByID(track->GetTrackID()), mixer->GetOutputPCMTrack());
    EXPECT_EQ(mixer->GetTrackByID(0xFFFFFF00u), nullptr);
}

TEST(MixerGraph, SubmixesAreNumberedAtOnceAndAfterDeletion)
{
    auto mixer = enginetest::makeMixer();
    CPCMTrack* t0 = mixer->AddTrack();
    CPCMTrack* t1 = mixer->AddTrack();
    CPCMTrack* s0 = mixer->AddSubMixTrack();
    CPCMTrack* s1 = mixer->AddSubMixTrack();
    EXPECT_EQ(s0->GetTrackNumber(), 0);
    EXPECT_EQ(s1->GetTrackNumber(), 1);
    EXPECT_EQ(t1->GetTrackNumber(), 1);

    mixer->DeleteTrack(t0);
    EXPECT_EQ(t1->GetTrackNumber(), 0);
    mixer->DeleteTrack(s0);
    EXPECT_EQ(s1->GetTrackNumber(), 0);
    EXPECT_EQ(mixer->GetNumberOfSubMixTracks(), 1);
    EXPECT_EQ(mixer->GetSubMixTrackNumber(static_cast<CAuxTrackAudioBuffer*>(s1->GetTrackBuffer())), 0u);
}

TEST(MixerGraph, DeleteTrackReleasesTheMixersReferenceOnce)
{
    auto mixer = enginetest::makeMixer();
    mixer->DeleteTrack(nullptr);
    CPCMTrack* kept = mixer->AddTrack();
    kept->AddReference(); // the main program's object
    EXPECT_EQ(kept->GetReferenceCount(), 2);
    mixer->DeleteTrack(kept);
    EXPECT_EQ(mixer->GetNumberOfTracks(), 0);
    EXPECT_EQ(kept->GetReferenceCount(), 1);
    // A second delete finds it in no list and leaves the caller's reference alone.
    mixer->DeleteTrack(kept);
    EXPECT_EQ(kept->GetReferenceCount(), 1);
    mixer->DecRefTrack(kept);
}

TEST(MixerGraph, InstrumentOutputsAndDeleteAll)
{
    auto mixer = enginetest::makeMixer();
    CPCMTrack* instrument = mixer->AddMidiTrack();
    CPCMTrack* output = mixer->AddInstrumentOutputTrack(instrument);
    EXPECT_EQ(mixer->GetNumberOfInstrumentOutputTracks(), 1);
    EXPECT_EQ(output->GetDestination(), nullptr);
    EXPECT_TRUE(output->IsSource(instrument) != 0);
    EXPECT_EQ(mixer->GetInstrumentOutputTrackNumber(static_cast<CAuxTrackAudioBuffer*>(output->GetTrackBuffer())),
              0u);
    mixer->AddFXSend();
    mixer->AddSubMixTrack();
    mixer->AddOutputBus();
    mixer->Lock();
    mixer->DeleteAllTracks();
    mixer->Unlock();
    EXPECT_EQ(mixer->GetNumberOfTracks(), 0);
    EXPECT_EQ(mixer->GetNumberOfFXSends(), 0);
    EXPECT_EQ(mixer->GetNumberOfSubMixTracks(), 0);
    EXPECT_EQ(mixer->GetNumberOfOutputBusses(), 0);
    EXPECT_EQ(mixer->GetNumberOfInstrumentOutputTracks(), 0);
    EXPECT_NE(mixer->GetPreviewTrack(), nullptr);
}
