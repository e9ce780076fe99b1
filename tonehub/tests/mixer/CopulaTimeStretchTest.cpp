#include "tonehub/mixer/CopulaTimeStretch.h"
#include "tonehub/mixer/ElastiquePool.h"

#include "TestEnv.h"
#include "support/DspTestSupport.h"
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A kit that records its calls. It wants `chunk` frames at a time; each
// processed chunk becomes output, every sample times 2.
class FakeKit : public CopulaInstance
{
public:
    static inline FakeKit* last = nullptr;
    static inline int chunk = 100;
    static inline bool wantsNothing = false;
    static inline bool failReads = false;

    FakeKit() { last = this; }
    ~FakeKit() override
    {
        if (last == this)
            last = nullptr;
    }

    int Reinitialise(int rate) override
    {
        log << "reinit " << rate << ";";
        return 0;
    }
    void Reset() override { log << "reset;"; }
    void Process() override
    {
        while (static_cast<int>(pending.size()) >= 2 * chunk)
        {
            for (int i = 0; i < 2 * chunk; ++i)
                ready.push_back(pending[static_cast<size_t>(i)] * 2.0f);
            pending.erase(pending.begin(), pending.begin() + 2 * chunk);
        }
    }
    int GetFramesAvailable() override { return static_cast<int>(ready.size() / 2); }
    int GetFramesWanted() override { return wantsNothing ? 0 : chunk - static_cast<int>(pending.size() / 2); }
    int ReadOutput(float* stereo, int frames) override
    {
        if (failReads || frames > GetFramesAvailable())
            return 1;
        std::copy(ready.begin(), ready.begin() + 2 * frames, stereo);
        ready.erase(ready.begin(), ready.begin() + 2 * frames);
        return 0;
    }
    void WriteInput(const float* stereo, int frames, int) override
    {
        writes.push_back(frames);
        pending.insert(pending.end(), stereo, stereo + 2 * frames);
    }
    void SetPitchPercent(float p) override { log << "pitch " << p << ";"; }
    void SetFormantPercent(float p) override { log << "formant " << p << ";"; }
    void SetTempoPercent(float p) override { log << "tempo " << p << ";"; }

    std::string calls()
    {
        const std::string s = log.str();
        log.str("");
        return s;
    }

    std::ostringstream log;
    std::vector<int> writes;
    std::vector<float> pending, ready;
};

int createFake(CopulaInstance** out, int, int channels, int mode)
{
    if (channels != 2 || mode != 1)
        return 9;
    *out = new FakeKit;
    return 0;
}

int createFailing(CopulaInstance** out, int, int, int)
{
    *out = nullptr;
    return -3;
}

struct FakeKitSettings : ::testing::Test
{
    void SetUp() override
    {
        FakeKit::chunk = 100;
        FakeKit::wantsNothing = false;
        FakeKit::failReads = false;
    }
};

std::vector<float> ramp(int frames)
{
    std::vector<float> v(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[2 * i] = v[2 * i + 1] = static_cast<float>(i);
    return v;
}

// Drives a stretcher as a clip does: output blocks of `block` frames, each
// fed with the input frames the stretcher wants, taken from `source`
// (silence after its end). Returns the output; `consumed` gets the input used.
std::vector<float> drive(CopulaTimeStretch& s, const std::vector<float>& source, int outFrames, int block,
                         size_t* consumed)
{
    std::vector<float> out, feed, piece(2 * static_cast<size_t>(block));
    size_t pos = 0;
    while (static_cast<int>(out.size() / 2) < outFrames)
    {
        while (s.GetNumOutputFrames() < block)
        {
            const int need = s.GetNumInputFramesWanted();
            if (need < 1)
                break;
            feed.assign(2 * static_cast<size_t>(need), 0.0f);
            for (int i = 0; i < 2 * need && pos + i < source.size(); ++i)
                feed[static_cast<size_t>(i)] = source[pos + static_cast<size_t>(i)];
            pos += 2 * static_cast<size_t>(need);
            s.Process(feed.data(), need, 1);
        }
        if (s.GetNumOutputFrames() < block)
            break;
        s.ReadOutput(piece.data(), block);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    if (consumed)
        *consumed = pos / 2;
    return out;
}

// First and last frame whose left sample exceeds the level.
std::pair<int, int> burst(const std::vector<float>& frames, float level)
{
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(frames.size() / 2); ++i)
    {
        if (std::fabs(frames[2 * static_cast<size_t>(i)]) > level)
        {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return {first, last};
}

// The frequency of the strongest bin of sox's power spectrum of the left channel.
double soxDominantFrequency(const pvtest::TempDir& dir, const std::vector<float>& frames, int rate)
{
    const std::string raw = dir.file("stretched.raw"), wav = dir.file("stretched.wav");
    dsptest::writeFloats(raw, frames);
    if (pvtest::run("sox -t f32 -r " + std::to_string(rate) + " -c 2 " + raw + " " + wav) != 0)
        return 0.0;
    std::istringstream report(pvtest::capture("sox " + wav + " -n remix 1 stat -freq 2>&1"));
    std::map<double, double> power;
    std::string line;
    while (std::getline(report, line))
    {
        double f = 0.0, p = 0.0;
        if (std::sscanf(line.c_str(), "%lf %lf", &f, &p) == 2)
            power[f] += p;
    }
    double best = 0.0, bestPower = -1.0;
    for (const auto& [f, p] : power)
    {
        if (p > bestPower)
        {
            best = f;
            bestPower = p;
        }
    }
    return best;
}
} // namespace

TEST_F(FakeKitSettings, FeedsExactlyWhatTheKitWantsAndDrainsEverything)
{
    CopulaTimeStretch s(44100, &createFake);
    ASSERT_TRUE(s.HasKit());
    FakeKit& kit = *FakeKit::last;
    EXPECT_EQ(kit.calls(), "tempo 100;pitch 100;");
    EXPECT_EQ(s.GetNumInputFramesWanted(), 100);

    const std::vector<float> in = ramp(250);
    EXPECT_EQ(s.Process(in.data(), 250, 0), 100);
    EXPECT_EQ(kit.writes, std::vector<int>{100});
    EXPECT_EQ(s.GetNumOutputFrames(), 100);
    EXPECT_EQ(s.GetNumInputFramesQueued(), 150);
    EXPECT_EQ(s.GetNumInputFramesWanted(), 0); // never negative
    EXPECT_TRUE(s.HasProcessed());

    // Frames queued earlier are fed by later calls, in order.
    EXPECT_EQ(s.Process(nullptr, 0, 0), 100);
    EXPECT_EQ(s.Process(nullptr, 0, 70), 50); // an index outside 0-63 works too
    EXPECT_EQ(kit.writes, (std::vector<int>{100, 100, 50}));
    EXPECT_EQ(s.GetFramesFed(), 250);
    ASSERT_EQ(s.GetNumOutputFrames(), 200);
    EXPECT_EQ(s.GetOutputBuffer()[2 * 150], 300.0f);
    std::vector<float> out(2 * 200);
    s.ReadOutput(out.data(), 200);
    EXPECT_EQ(out[2 * 199 + 1], 398.0f);
    EXPECT_EQ(s.GetNumOutputFrames(), 0);
    EXPECT_EQ(s.GetNumInputFramesWanted(), 50);
}

TEST_F(FakeKitSettings, NothingIsFedWhileTheKitWantsNothingAndFailedReadsKeepTheOutput)
{
    FakeKit::wantsNothing = true;
    CopulaTimeStretch s(48000, &createFake);
    const std::vector<float> in = ramp(40);
    EXPECT_EQ(s.Process(in.data(), 40, 0), 0);
    EXPECT_EQ(s.GetNumInputFramesQueued(), 40);
    EXPECT_TRUE(FakeKit::last->writes.empty());
    EXPECT_FALSE(s.HasProcessed());

    FakeKit::wantsNothing = false;
    FakeKit::failReads = true;
    const std::vector<float> more = ramp(200);
    EXPECT_EQ(s.Process(more.data(), 200, 0), 100); // one chunk wanted; 140 frames stay queued
    EXPECT_EQ(s.GetNumInputFramesQueued(), 140);
    EXPECT_EQ(s.GetNumOutputFrames(), 0);
    FakeKit::failReads = false;
    s.Process(nullptr, 0, 0);
    EXPECT_EQ(s.GetNumOutputFrames(), 200);
    s.ClearOutput();
    EXPECT_EQ(s.GetNumOutputFrames(), 0);
}

TEST_F(FakeKitSettings, ParametersReachTheKitOnlyWhenTheyChange)
{
    CopulaTimeStretch s(44100, &createFake);
    FakeKit& kit = *FakeKit::last;
    kit.calls();
    s.SetParameters(100, 200, true);
    EXPECT_EQ(kit.calls(), "pitch 200;formant 200;");
    s.SetParameters(100, 200, false);
    EXPECT_EQ(kit.calls(), "formant 100;");
    s.SetTempo(50);
    s.SetTempo(50);
    EXPECT_EQ(kit.calls(), "tempo 50;");
    s.SetParameters(50, 150, true);
    s.SetPitch(120);
    EXPECT_EQ(kit.calls(), "pitch 150;formant 150;pitch 120;formant 120;");
    EXPECT_EQ(s.GetTempo(), 50.0);
    EXPECT_EQ(s.GetPitch(), 120.0);
    EXPECT_TRUE(s.GetFormantFollowsPitch());
}

TEST_F(FakeKitSettings, ResetClearsAndFollowsANewRate)
{
    CopulaTimeStretch s(44100, &createFake);
    FakeKit& kit = *FakeKit::last;
    kit.calls();
    // Nothing processed, same rate: the kit is not reset.
    s.Reset(44100);
    EXPECT_EQ(kit.calls(), "pitch 100;tempo 100;formant 100;");

    const std::vector<float> in = ramp(150);
    s.SetParameters(80, 110, true);
    s.Process(in.data(), 150, 0);
    kit.calls();
    s.Reset(44100);
    EXPECT_EQ(kit.calls(), "reset;pitch 100;tempo 100;formant 100;");
    EXPECT_EQ(s.GetNumOutputFrames(), 0);
    EXPECT_EQ(s.GetNumInputFramesQueued(), 0);
    EXPECT_FALSE(s.HasProcessed());
    EXPECT_FALSE(s.GetFormantFollowsPitch());
    EXPECT_EQ(s.GetTempo(), 100.0);

    // Another rate re-initialises the kit, and the instance then runs at it:
    // a second reset to that rate is a plain reset.
    s.Reset(48000);
    EXPECT_EQ(kit.calls(), "reinit 48000;pitch 100;tempo 100;formant 100;");
    EXPECT_EQ(s.GetSampleRate(), 48000);
    s.Reset(48000);
    EXPECT_EQ(kit.calls(), "pitch 100;tempo 100;formant 100;");
}

TEST(CopulaTimeStretch, FailedKitIsLoggedAndPassesInputThrough)
{
    CopulaTimeStretch s(44100, &createFailing);
    EXPECT_FALSE(s.HasKit());
    const std::vector<float> in = ramp(64);
    EXPECT_EQ(s.Process(in.data(), 64, 0), 64);
    EXPECT_EQ(s.GetNumInputFramesWanted(), 0);
    EXPECT_EQ(s.GetNumOutputFrames(), 0);
    s.SetParameters(50, 200, true); // nothing to set
    EXPECT_EQ(s.GetTempo(), 100.0);
    s.Reset(48000);
}

TEST(CopulaTimeStretch, HalfTempoDoublesTheLengthInTime)
{
    const int rate = 48000;
    CopulaTimeStretch s(rate);
    ASSERT_TRUE(s.HasKit());
    s.SetParameters(50.0, 100.0, false);

    // 0.25 s of silence, 1 s of tone, silence.
    std::vector<float> source(2 * static_cast<size_t>(rate) / 4, 0.0f);
    const std::vector<float> tone = dsptest::stereoSine(440.0, rate, rate, 0.5);
    source.insert(source.end(), tone.begin(), tone.end());
    size_t consumed = 0;
    const std::vector<float> out = drive(s, source, 3 * rate, 512, &consumed);
    ASSERT_GE(out.size(), 2u * 3 * rate);
    // Output and input run 2:1, apart from what the stretcher holds.
    EXPECT_NEAR(static_cast<double>(consumed), 1.5 * rate, 0.05 * rate);

    const auto [first, last] = burst(out, 0.1f);
    EXPECT_NEAR(first / double(rate), 0.5, 0.03); // aligned: the silence doubled too
    EXPECT_NEAR((last - first) / double(rate), 2.0, 0.05);
}

TEST(CopulaTimeStretch, DoublePitchDoublesTheDominantFrequency)
{
    if (!pvtest::haveTool("sox"))
        GTEST_SKIP() << "sox is not installed";
    pvtest::TempDir dir;
    for (int rate : {44100, 48000})
    {
        CopulaTimeStretch s(rate);
        s.SetParameters(100.0, 200.0, true);
        const std::vector<float> tone = dsptest::stereoSine(440.0, rate, 2 * rate, 0.5);
        size_t consumed = 0;
        const std::vector<float> out = drive(s, tone, rate * 3 / 2, 512, &consumed);
        // Same length in time: output and input run 1:1.
        EXPECT_NEAR(static_cast<double>(consumed), 1.5 * rate, 0.05 * rate);
        const std::vector<float> steady(out.begin() + rate / 2 * 2, out.begin() + 3 * rate / 2 * 2);
        EXPECT_NEAR(soxDominantFrequency(dir, steady, rate), 880.0, 880.0 * 0.03) << rate << " Hz";
        EXPECT_NEAR(soxDominantFrequency(dir, std::vector<float>(tone.begin(), tone.begin() + 2 * rate), rate), 440.0,
                    440.0 * 0.03);
    }
}

TEST(ElastiquePool, LendsPreparedInstancesAndGrowsWhenAllAreOut)
{
    auto mixer = enginetest::makeMixer(48000);
    ElastiquePool pool;
    EXPECT_FALSE(pool.IsPrepared());
    std::vector<CopulaTimeStretch*> lent;
    for (int i = 0; i < 9; ++i)
        lent.push_back(pool.Acquire());
    EXPECT_TRUE(pool.IsPrepared());
    EXPECT_EQ(pool.NumInstances(), 9);
    EXPECT_EQ(pool.NumInUse(), 9);
    for (CopulaTimeStretch* s : lent)
    {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetSampleRate(), 48000);
    }

    // A processed instance comes back reset; double and foreign releases change nothing.
    lent[0]->SetParameters(70.0, 100.0, false);
    const std::vector<float> in(2 * 4096, 0.1f);
    lent[0]->Process(in.data(), 4096, 0);
    ASSERT_TRUE(lent[0]->HasProcessed());
    pool.Release(lent[0]);
    EXPECT_FALSE(lent[0]->HasProcessed());
    EXPECT_EQ(lent[0]->GetTempo(), 100.0);
    pool.Release(lent[0]);
    CopulaTimeStretch stranger(48000);
    pool.Release(&stranger);
    pool.Release(nullptr);
    EXPECT_EQ(pool.NumInUse(), 8);
    EXPECT_EQ(pool.Acquire(), lent[0]);
    for (CopulaTimeStretch* s : lent)
        pool.Release(s);
    EXPECT_EQ(pool.NumInUse(), 0);
    EXPECT_EQ(pool.NumInstances(), 9);

    // A format change moves every instance to the new rate, and it stays there.
    WAVEFORMATEX format = mixer->GetFormat();
    format.nSamplesPerSec = 96000;
    mixer->SetFormat(&format);
    CopulaTimeStretch* s = pool.Acquire();
    EXPECT_EQ(s->GetSampleRate(), 96000);
    s->Process(in.data(), 4096, 0);
    pool.Release(s);
    EXPECT_EQ(s->GetSampleRate(), 96000);
}
