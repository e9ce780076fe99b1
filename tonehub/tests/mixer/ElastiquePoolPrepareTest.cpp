// The time-stretch pool prepared ahead (as the mixer's construction does)
// follows the mixer's later format changes.
#include "tonehub/mixer/CopulaTimeStretch.h"
#include "tonehub/mixer/ElastiquePool.h"

#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ElastiquePoolPrepare, PreparedInstancesFollowAFormatChange)
{
    auto mixer = enginetest::makeMixer(44100);
    ElastiquePool pool;
    pool.Prepare();
    ASSERT_TRUE(pool.IsPrepared());
    ASSERT_EQ(pool.NumInstances(), ElastiquePool::kPrepared);

    WAVEFORMATEX format = mixer->GetFormat();
    format.nSamplesPerSec = 48000;
    format.nAvgBytesPerSec = 48000 * format.nBlockAlign;
    mixer->SetFormat(&format);

    std::vector<CopulaTimeStretch*> lent;
    for (int i = 0; i < ElastiquePool::kPrepared; ++i)
        lent.push_back(pool.Acquire());
    // No new instance was made: all eight are the prepared ones, now at 48 kHz.
    EXPECT_EQ(pool.NumInstances(), ElastiquePool::kPrepared);
    for (CopulaTimeStretch* s : lent)
    {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetSampleRate(), 48000);
    }
    for (CopulaTimeStretch* s : lent)
        pool.Release(s);
}

TEST(ElastiquePoolPrepare, EachNewMixerIsFollowed)
{
    ElastiquePool pool;
    for (int round = 0; round < 3; ++round)
    {
        // Each mixer prepares the pool when it is made, as the engine's mixer does.
        auto mixer = enginetest::makeMixer(44100);
        pool.Prepare();
        WAVEFORMATEX format = mixer->GetFormat();
        format.nSamplesPerSec = 32000 + 8000 * static_cast<DWORD>(round);
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        mixer->SetFormat(&format);
        CopulaTimeStretch* s = pool.Acquire();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetSampleRate(), static_cast<int>(format.nSamplesPerSec)) << "round " << round;
        pool.Release(s);
    }
}
