#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/DryAudioTrackReader.h"

#include "TrackTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr DWORD kRate = 48000;
constexpr int kFrames = 480;
constexpr double kBlockMs = 10.0;

class TrackReaders : public ::testing::Test
{
protected:
    TrackReaders() : mixer(kRate, kFrames)
    {
        track = mixer.AddTrack();
        reader = std::make_unique<DryAudioTrackReader>(track);
    }

    float* read(AudioReaderToken* token, bool copy = true)
    {
        return reader->Read(token, kFrames, kBlockMs, 0, nullptr, copy);
    }

    tracktest::TestMixer mixer;
    CPCMTrack* track = nullptr;
    std::unique_ptr<DryAudioTrackReader> reader;
};
} // namespace

TEST_F(TrackReaders, ASingleConsumerTakesEachBlockAndNothingIsQueued)
{
    AudioReaderToken* primary = reader->GetPrimaryReaderToken();
    for (int i = 0; i < 3; ++i)
    {
        float* block = read(primary);
        ASSERT_NE(block, nullptr);
        EXPECT_FLOAT_EQ(block[0], track->GetTrackID() / 1000.0f);
        EXPECT_EQ(reader->GetNumQueuedBuffers(), 0);
        reader->FreeBuffer(block);
    }
    EXPECT_EQ(mixer.dryMixes, 3);
    EXPECT_DOUBLE_EQ(primary->time, 3 * kBlockMs);
    EXPECT_DOUBLE_EQ(reader->GetWriteTime(), 3 * kBlockMs);
}

TEST_F(TrackReaders, TwoConsumersShareOneProducedBlock)
{
    AudioReaderToken* first = reader->GetPrimaryReaderToken();
    AudioReaderToken* second = reader->GetAudioReaderToken(0.0, "FX Send", false);
    float* copy = read(first);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(reader->GetNumQueuedBuffers(), 1);
    float* queued = reader->PeekBuffer(0.0);
    ASSERT_NE(queued, nullptr);
    EXPECT_NE(copy, queued);

    // The last consumer that needs it takes the queued block itself.
    float* taken = read(second);
    EXPECT_EQ(taken, queued);
    EXPECT_EQ(reader->GetNumQueuedBuffers(), 0);
    EXPECT_EQ(mixer.dryMixes, 1);
    reader->FreeBuffer(copy);
    reader->FreeBuffer(taken);

    // Without asking for a copy the first consumer gets nothing but moves on.
    EXPECT_EQ(read(first, false), nullptr);
    EXPECT_DOUBLE_EQ(first->time, 2 * kBlockMs);
    reader->FreeBuffer(read(second));
    reader->FreeAudioReaderToken(second);
}

TEST_F(TrackReaders, AConsumerThatFallsBehindHoldsBlocksUntilItGoes)
{
    AudioReaderToken* ahead = reader->GetPrimaryReaderToken();
    AudioReaderToken* behind = reader->GetAudioReaderToken(0.0, "Sidechain", false);
    for (int i = 0; i < 3; ++i)
        reader->FreeBuffer(read(ahead));
    EXPECT_EQ(reader->GetNumQueuedBuffers(), 3);
    // Disabled, it holds nothing.
    reader->DisableReader(behind);
    EXPECT_EQ(reader->GetNumQueuedBuffers(), 0);
    reader->EnableReader(behind, ahead->time);
    reader->FreeBuffer(read(ahead));
    EXPECT_EQ(reader->GetNumQueuedBuffers(), 1);
    reader->FreeAudioReaderToken(behind);
    EXPECT_EQ(reader->GetNumQueuedBuffers(), 0);
}

TEST_F(TrackReaders, AConsumerAheadGetsOnlyTheLastOfTheMissingBlocks)
{
    AudioReaderToken* primary = reader->GetPrimaryReaderToken();
    primary->time = 3 * kBlockMs;
    float* block = read(primary);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mixer.dryMixes, 4);
    EXPECT_EQ(reader->GetNumQueuedBuffers(), 0);
    EXPECT_DOUBLE_EQ(reader->GetWriteTime(), 4 * kBlockMs);
    reader->FreeBuffer(block);
}

TEST_F(TrackReaders, ChangingTheOnlyTokensTimeResetsTheReader)
{
    AudioReaderToken* primary = reader->GetPrimaryReaderToken();
    AudioReaderToken* other = reader->GetAudioReaderToken(0.0, "FX Send", false);
    reader->FreeBuffer(read(primary));
    ASSERT_EQ(reader->GetNumQueuedBuffers(), 1);
    reader->DisableReader(other);
    reader->ChangeReaderTime(primary, 500.0);
    EXPECT_EQ(reader->GetNumQueuedBuffers(), 0);
    EXPECT_DOUBLE_EQ(reader->GetWriteTime(), 500.0);
    EXPECT_DOUBLE_EQ(other->time, 500.0);

    // Nobody waits at the write time: Advance without force produces nothing.
    primary->time = 600.0;
    reader->Advance(kFrames, kBlockMs, 0, false);
    EXPECT_EQ(mixer.dryMixes, 1);
    // A consumer waiting at the write time makes it produce (and queue).
    primary->time = 500.0;
    reader->Advance(kFrames, kBlockMs, 0, false);
    EXPECT_EQ(mixer.dryMixes, 2);
    EXPECT_EQ(reader->GetNumQueuedBuffers(), 1);
    EXPECT_NE(reader->PeekBuffer(500.0), nullptr);
}

TEST_F(TrackReaders, ASilentTrackGivesNothingButTimeMovesOn)
{
    mixer.silentTracks.push_back(track);
    track->SetPendingSamples(3 * kFrames);
    AudioReaderToken* primary = reader->GetPrimaryReaderToken();
    EXPECT_EQ(read(primary), nullptr);
    EXPECT_DOUBLE_EQ(primary->time, kBlockMs);
    EXPECT_DOUBLE_EQ(reader->GetWriteTime(), kBlockMs);
    EXPECT_EQ(track->GetPendingSamples(), 2 * kFrames);
}

TEST_F(TrackReaders, HighestReaderTimeIsNeverNegative)
{
    AudioReaderToken* a = reader->GetAudioReaderToken(-50.0, "a", false);
    reader->GetPrimaryReaderToken()->time = -10.0;
    EXPECT_DOUBLE_EQ(reader->GetHighestReaderTime(), 0.0);
    EXPECT_EQ(reader->GetNumReadersAtTime(-20.0), 1);
    reader->FreeAudioReaderToken(a);
}

TEST(AudioNodeStack, KeepsAtMost501Nodes)
{
    AudioNodeStack stack;
    std::vector<AudioReaderNode*> nodes;
    for (int i = 0; i < 600; ++i)
        nodes.push_back(stack.Pop());
    for (AudioReaderNode* n : nodes)
        stack.Push(n);
    EXPECT_EQ(stack.NumNodes(), 501);
}

TEST(TrackReaderChain, PostFaderBlocksCarryTheFader)
{
    tracktest::TestMixer mixer(kRate, kFrames);
    CPCMTrack* track = mixer.AddTrack();
    track->SetVolume(0.5);
    AudioTrackReader* post = track->GetAudioTrackReader(kReaderPostFader);
    AudioReaderToken* token = post->GetPrimaryReaderToken();
    for (int block = 0; block < 3; ++block)
    {
        float* out = post->Read(token, kFrames, kBlockMs, 0, nullptr, true);
        ASSERT_NE(out, nullptr) << block;
        const float v = track->GetTrackID() / 1000.0f;
        EXPECT_FLOAT_EQ(out[0], 0.5f * v);
        EXPECT_FLOAT_EQ(out[2 * kFrames - 1], -0.5f * v);
        post->FreeBuffer(out);
    }
    EXPECT_EQ(mixer.dryMixes, 3);

    // A muted track gives nothing at the post-fader tap.
    track->SetIsMute(1, 0);
    EXPECT_EQ(post->Read(token, kFrames, kBlockMs, 0, nullptr, true), nullptr);
    EXPECT_EQ(track->GetEffectsDone(), 1);
}

TEST(TrackReaderChain, SkippingASubmixSkipsItsSources)
{
    tracktest::TestMixer mixer(kRate, kFrames);
    CPCMTrack* submix = mixer.AddSubMixTrack();
    CPCMTrack* a = mixer.AddTrack();
    CPCMTrack* b = mixer.AddTrack();
    a->SetDestination(submix, false);
    b->SetDestination(submix, false);
    AudioTrackReader* dry = submix->GetAudioTrackReader(kReaderDry);
    dry->SkipBuffer(dry->GetPrimaryReaderToken(), kFrames, kBlockMs, 0, true);
    for (CPCMTrack* source : {a, b})
    {
        AudioTrackReader* post = source->GetAudioTrackReader(kReaderPostFader);
        EXPECT_DOUBLE_EQ(post->GetPrimaryReaderToken()->time, kBlockMs);
        EXPECT_DOUBLE_EQ(post->GetWriteTime(), kBlockMs);
    }
    EXPECT_DOUBLE_EQ(submix->GetMixTime(), kBlockMs);
    EXPECT_EQ(mixer.dryMixes, 0);
}
