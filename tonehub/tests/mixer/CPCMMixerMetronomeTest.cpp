// The metronome: which click sounds on which beat of a window, at what delay
// into it, and how long a click may last.
#include "TestEnv.h"
#include "mixer/MixPassSupport.h"
#include "sounds/SoundTestSupport.h"
#include "support/EngineTestSupport.h"

#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/sounds/CPCMSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace soundtest;

namespace
{
struct Click
{
    double delay;
    double length;
    bool operator==(const Click& o) const { return delay == o.delay && std::fabs(length - o.length) < 1.0; }
};

std::ostream& operator<<(std::ostream& out, const Click& c)
{
    return out << "{" << c.delay << " ms, " << c.length << " ms long}";
}

class Metronome : public ::testing::Test
{
protected:
    SoundEngineFixture engine;
    std::unique_ptr<CPCMMixer> mixer = enginetest::makeMixer(44100, 1024);
    std::vector<CAudioAtom*> sounds;

    void TearDown() override
    {
        mixer->CleanUpPlayingSounds(1);
        mixer->SetMetronome(false, false, nullptr, nullptr, 1.0, true);
        for (CAudioAtom* s : sounds)
            DeleteAtom(&s);
    }

    CPCMSound* click(const std::string& name, int ms)
    {
        std::string data;
        for (int i = 0; i < 44100 * ms / 1000; ++i)
            Put16(data, static_cast<unsigned>(i % 100 < 50 ? 12000 : 0));
        const std::string path = engine.file(name);
        const std::string bytes = WaveFile(PcmFmt(1, 1, 44100, 16), {{"data", data}});
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        auto* s = new CPCMSound();
        EXPECT_EQ(s->EasyLoad(path.c_str(), 1, 0), 1);
        sounds.push_back(s);
        return s;
    }

    void signature(double time, double tempo, int numerator, int denominator, int grouping)
    {
        mixer->GetTempoMap()->AddTempoEvent(time, true, tempo, false, 0, true, numerator, denominator, grouping, true,
                                            -1, _pal_Scales{});
    }

    // The clicks started in the window, in the order they were started.
    std::vector<Click> generate(double start, double length)
    {
        mixer->Lock();
        mixer->SetNextTempoChangeTime(0.0);
        mixer->GenerateMetronome(start, length);
        mixer->Unlock();
        std::vector<Click> out;
        CPCMTrack* preview = mixer->GetPreviewTrack();
        preview->Lock();
        CMyList* playing = preview->GetPlayingSounds();
        for (int i = 0; i < playing->NumNodes(); ++i)
        {
            auto* entry = static_cast<PlayingSoundEntry*>(playing->Index(i));
            out.push_back({entry->delay, entry->sound->Length(0, 0.0, 0)});
        }
        preview->Unlock();
        mixer->CleanUpPlayingSounds(1);
        return out;
    }
};
} // namespace

TEST_F(Metronome, FourFourAt120ClicksEveryHalfSecondWithTheAccentFirst)
{
    signature(0.0, 120.0, 4, 4, 1);
    mixer->SetMetronome(true, false, click("accent.wav", 300), click("normal.wav", 200), 0.5, true);
    EXPECT_EQ(mixer->IsMetronomeOn(), 1);
    EXPECT_EQ(mixer->IsRecordingMetronomeOn(), 0);
    const std::vector<Click> expected = {{0, 300}, {500, 200}, {1000, 200}, {1500, 200}};
    EXPECT_EQ(generate(0.0, 2000.0), expected);
    // A window that starts between beats begins with the next beat.
    const std::vector<Click> later = {{250, 200}, {750, 300}};
    EXPECT_EQ(generate(1250.0, 1000.0), later);
    // The clicks are copies: the sounds given keep only the metronome's reference.
    EXPECT_EQ(mixer->GetMetronomeAccentSound()->References(), 2);
}

TEST_F(Metronome, WithoutAnAccentTheNormalClickTakesTheBarLine)
{
    signature(0.0, 120.0, 4, 4, 1);
    mixer->SetMetronome(true, false, nullptr, click("normal.wav", 200), 1.0, true);
    const std::vector<Click> expected = {{0, 200}, {500, 200}, {1000, 200}, {1500, 200}};
    EXPECT_EQ(generate(0.0, 2000.0), expected);
}

TEST_F(Metronome, ClickGroupingOfTwo)
{
    signature(0.0, 120.0, 4, 4, 2);
    mixer->SetMetronome(true, false, click("accent.wav", 300), click("normal.wav", 200), 1.0, true);
    const std::vector<Click> expected = {{0, 300}, {1000, 200}};
    EXPECT_EQ(generate(0.0, 2000.0), expected);
}

TEST_F(Metronome, AClickLongerThanABeatIsCut)
{
    signature(0.0, 120.0, 4, 4, 1);
    mixer->SetMetronome(true, false, nullptr, click("long.wav", 800), 1.0, true);
    const std::vector<Click> expected = {{0, 500}, {500, 500}};
    EXPECT_EQ(generate(0.0, 1000.0), expected);
}

TEST_F(Metronome, ATempoChangeMovesTheFollowingClicks)
{
    signature(0.0, 120.0, 4, 4, 1);
    mixer->GetTempoMap()->AddTempoEvent(1000.0, true, 60.0, false, 0, false, 0, 0, 0, true, -1, _pal_Scales{});
    mixer->SetMetronome(true, false, nullptr, click("normal.wav", 200), 1.0, true);
    std::vector<double> delays;
    for (const Click& c : generate(0.0, 3000.0))
        delays.push_back(c.delay);
    EXPECT_EQ(delays, (std::vector<double>{0, 500, 1000, 2000}));
}

// Through the mix pass: the clicks are heard on the beats.
TEST(MetronomeMix, ClicksSoundOnTheBeatsOfTheLiveMix)
{
    pvtest::IsolatedHome home;
    pvtest::TempDir dir;
    constexpr DWORD kRate = 48000;
    _tInitMixer setup = mixpass::setup16(kRate, 480);
    mixpass::OfflineMixer mixer(&setup, true);
    mixer.GetTempoMap()->AddTempoEvent(0.0, true, 120.0, false, 0, true, 4, 4, 1, true, -1, _pal_Scales{});

    // A 30 ms burst as the click; a silent clip keeps the project playing.
    const std::string clickPath = dir.file("click.wav");
    ASSERT_TRUE(mixpass::writeWave(clickPath, kRate, kRate * 30 / 1000, [](int) { return 12000; }));
    const std::string silence = dir.file("silence.wav");
    ASSERT_TRUE(mixpass::writeWave(silence, kRate, kRate * 3, [](int) { return 0; }));
    auto* click = new CPCMSound();
    ASSERT_EQ(click->EasyLoad(clickPath.c_str(), 1, 0), 1);
    mixer.SetMetronome(true, false, click, click, 1.0, true);
    CAudioAtom* own = click;
    DeleteAtom(&own);

    mixpass::Project project;
    ASSERT_NE(project.addClip(silence, mixer.AddTrack(), 0.0), nullptr);
    const std::vector<std::int16_t> out = mixpass::mixLive(mixer, project.group(), 210);

    std::vector<int> onsets;
    int quiet = 1000;
    for (size_t frame = 0; 2 * frame < out.size(); ++frame)
    {
        if (std::abs(out[2 * frame]) > 1000)
        {
            if (quiet >= 480)
                onsets.push_back(static_cast<int>(frame));
            quiet = 0;
        }
        else
        {
            ++quiet;
        }
    }
    ASSERT_GE(onsets.size(), 4u);
    // 120 beats a minute: 0, 0.5, 1.0 and 1.5 s.
    for (int beat = 0; beat < 4; ++beat)
        EXPECT_NEAR(onsets[static_cast<size_t>(beat)], beat * 24000, 2) << "beat " << beat;
}
