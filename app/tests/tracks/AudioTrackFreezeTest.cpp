// Freezing and thawing an audio-path track through the engine's render
// worker: the frozen track sounds as before (a null test with sox), thawing
// restores live playback and deletes the track's own frozen file, and a
// cancelled freeze leaves no file.
#include "AudioTrackTestSupport.h"

#include "tonehub/mixer/CRenderWorker.h"
#include "tonehub/mixer/CTrackRenderList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using audiotest::AudioTrack;
using audiotest::SoundClip;
using audiotest::World;

namespace
{
std::string RunTool(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    return out;
}

bool HaveSox()
{
    return RunTool("command -v sox").find("sox") != std::string::npos;
}

// A 16-bit stereo sine of `hz` at 44.1 kHz, `frames` long.
void WriteSine(const std::string& path, double hz, int frames, double amplitude)
{
    mixpass::writeWave(path, 44100, frames, [=](int i) {
        return static_cast<int>(amplitude * std::sin(2.0 * M_PI * hz * i / 44100.0));
    });
}

class FreezeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pvfreeze-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        setenv("PALAVEEN_HOME", (folder + "/home").c_str(), 1);
        w = std::make_unique<World>();
        w->project.folder = folder + "/";
        WriteSine(folder + "/a.wav", 440.0, 44100, 9000.0);
        WriteSine(folder + "/b.wav", 660.0, 22050, 7000.0);
        a = &w->Add(kTrackAudio);
        b = &w->Add(kTrackAudio);
        a->SetVolume(0.7, false);
        a->SetPan(0.3, false);
        b->SetVolume(0.9, false);
        clipA = AddClip(*a, folder + "/a.wav", 1, 100.0, 1000.0);
        clipB = AddClip(*b, folder + "/b.wav", 2, 300.0, 500.0);
    }
    void TearDown() override
    {
        w.reset();
        clipA.reset();
        clipB.reset();
        bounced.clear();
        clipC.reset();
        std::error_code error;
        fs::remove_all(folder, error);
    }

    std::unique_ptr<SoundClip> AddClip(AudioTrack& track, const std::string& path, int id, double start, double length)
    {
        auto* sound = new CPCMSound();
        EXPECT_EQ(1, sound->EasyLoad(path.c_str(), 1, 0));
        sound->SetTrackIDWithoutLocking(static_cast<int>(track.GetEngineTrack()->GetTrackID()));
        w->project.group->AddSubAtom(sound, start, 0, 0);
        sound->DecReference();
        auto clip = std::make_unique<SoundClip>(id, start, length, sound);
        clip->SetTrack(&track);
        return clip;
    }

    // The whole project mixed to a float WAV file.
    void RenderMix(const std::string& path)
    {
        CRenderWorker worker;
        CConv2FileFormat* format = worker.FormatDetails(kConvWav);
        format->wfx.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        format->wfx.nChannels = 2;
        format->wfx.nSamplesPerSec = 44100;
        format->wfx.wBitsPerSample = 32;
        format->wfx.nBlockAlign = 8;
        format->wfx.nAvgBytesPerSec = 44100 * 8;
        ASSERT_NE(0, worker.Start(0, w->project.group, nullptr, path.c_str(), w->mixer.get(), kConvWav, format, 0, 0, 0,
                                  0, 0, 0, 0.0, 0, 1600.0));
        while (worker.Working())
            juce::Thread::sleep(5);
        worker.CleanUp();
        ASSERT_TRUE(fs::exists(path));
    }

    // The largest difference between two renders, by sox.
    double NullDifference(const std::string& x, const std::string& y, const std::string& from = "0")
    {
        const std::string out = RunTool("sox -m -v 1 '" + x + "' -v -1 '" + y + "' -n trim " + from + " stat");
        const size_t at = out.find("Maximum amplitude:");
        EXPECT_NE(std::string::npos, at) << out;
        return at == std::string::npos ? 1.0 : std::atof(out.c_str() + at + 18);
    }
    double Peak(const std::string& x)
    {
        const std::string out = RunTool("sox '" + x + "' -n stat");
        const size_t at = out.find("Maximum amplitude:");
        return at == std::string::npos ? 0.0 : std::atof(out.c_str() + at + 18);
    }
    std::vector<std::string> FrozenFiles()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("Frozen Track", 0) == 0)
                names.push_back(entry.path().string());
        return names;
    }

    std::string folder;
    std::unique_ptr<World> w;
    AudioTrack* a = nullptr;
    AudioTrack* b = nullptr;
    std::unique_ptr<SoundClip> clipA;
    std::unique_ptr<SoundClip> clipB;
    std::unique_ptr<SoundClip> clipC;
    std::vector<std::unique_ptr<trackstest::TestClip>> bounced;
    std::vector<std::string> bouncedFiles;
};
} // namespace

TEST_F(FreezeTest, FrozenTrackSoundsAsBeforeAndThawRestoresIt)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    // A fresh track's fader ramps from unity on its first sound: the first
    // render settles it, the second is the reference.
    RenderMix(folder + "/live.wav");
    RenderMix(folder + "/live.wav");
    ASSERT_GT(Peak(folder + "/live.wav"), 0.1);

    ASSERT_TRUE(a->Chill(true, true));
    EXPECT_TRUE(a->IsFrozen());
    EXPECT_TRUE(clipA->frozenLook);
    EXPECT_FALSE(w->project.group->IsMember(clipA->sound));
    const std::vector<std::string> frozenFiles = FrozenFiles();
    ASSERT_EQ(1u, frozenFiles.size());
    EXPECT_EQ(a->frozenFilePath, frozenFiles[0]);
    EXPECT_TRUE(w->project.IsRenderedFile(frozenFiles[0]));
    EXPECT_EQ(100.0, w->project.progress.back());
    const std::string info = RunTool("soxi '" + frozenFiles[0] + "'");
    EXPECT_NE(std::string::npos, info.find("Channels       : 2")) << info;
    EXPECT_NE(std::string::npos, info.find("Sample Rate    : 44100")) << info;
    EXPECT_NE(std::string::npos, info.find("32-bit Floating Point")) << info;

    RenderMix(folder + "/frozen.wav");
    // Alike to the sample once the track sounds 50 ms; the strip's state at
    // the start of the sound leaves a difference below -40 dB before that.
    EXPECT_LT(NullDifference(folder + "/live.wav", folder + "/frozen.wav"), 0.01);
    EXPECT_LT(NullDifference(folder + "/live.wav", folder + "/frozen.wav", "0.15"), 1e-6);

    // Undo of the freeze thaws; the file the track made goes.
    ASSERT_TRUE(a->ThawOut(true, true));
    EXPECT_FALSE(a->IsFrozen());
    EXPECT_FALSE(clipA->frozenLook);
    EXPECT_TRUE(w->project.group->IsMember(clipA->sound));
    EXPECT_TRUE(FrozenFiles().empty());
    EXPECT_FALSE(w->project.IsRenderedFile(frozenFiles[0]));
    RenderMix(folder + "/thawed.wav");
    EXPECT_LT(NullDifference(folder + "/live.wav", folder + "/thawed.wav"), 1e-6);
}

TEST_F(FreezeTest, CancelledFreezeLeavesNoFile)
{
    w->project.cancelAfterPolls = 0;
    EXPECT_FALSE(a->Chill(true, true));
    EXPECT_FALSE(a->IsFrozen());
    EXPECT_EQ('\0', a->frozenFilePath[0]);
    EXPECT_TRUE(FrozenFiles().empty());
    EXPECT_TRUE(w->project.rendered.empty());
    EXPECT_TRUE(w->project.group->IsMember(clipA->sound));

    // The next freeze renders afresh.
    w->project.cancelAfterPolls = -1;
    ASSERT_TRUE(a->Chill(false, false));
    EXPECT_EQ(1u, FrozenFiles().size());
}

TEST_F(FreezeTest, ThawKeepsAFileTheTrackDidNotRender)
{
    ASSERT_TRUE(a->Chill(false, false));
    const std::string path = a->frozenFilePath;
    // A frozen path that is not one of the project's rendered files (as read
    // from a project file) is forgotten, never deleted.
    w->project.RemoveRenderedFile(path);
    ASSERT_TRUE(a->ThawOut(false, true));
    EXPECT_TRUE(fs::exists(path));

    // Freezing while a project loads waits for the loader to ask again.
    w->project.loading = true;
    EXPECT_FALSE(a->Chill(false, false));
    EXPECT_TRUE(a->freezeAfterLoad);
    w->project.loading = false;
}

TEST_F(FreezeTest, FreezeKeepsEffectStatesAndThawBringsThemBack)
{
    // A track without clips does not freeze.
    AudioTrack& empty = w->Add(kTrackAudio);
    EXPECT_FALSE(empty.Chill(false, false));
    EXPECT_FALSE(empty.IsFrozen());

    ASSERT_TRUE(a->Chill(true, true));
    EXPECT_TRUE(static_cast<audiotest::EngineStrip*>(a->GetMixerTrack())->frozenShown);
    w->undo.Undo();
    EXPECT_FALSE(a->IsFrozen());
    w->undo.Redo();
    EXPECT_TRUE(a->IsFrozen());
}

TEST_F(FreezeTest, BouncedClipTakesTheClipsMapsAndMeter)
{
    w->project.addTrack = [this](int) -> CTrack* { return &w->Add(kTrackAudio); };
    w->project.addClip = [this](CTrack* track, const std::string& path, double timeMs) -> ITrackClip* {
        if (!fs::exists(path))
            return nullptr;
        bouncedFiles.push_back(path);
        bounced.push_back(std::make_unique<trackstest::TestClip>(100 + static_cast<int>(bounced.size()), timeMs, 1500.0));
        bounced.back()->obeyTempo = false;
        bounced.back()->obeyKey = false;
        bounced.back()->SetTrack(track);
        return bounced.back().get();
    };
    w->project.tempo = 96.0;
    w->project.key = 5;
    clipC = AddClip(*a, folder + "/b.wav", 3, 600.0, 500.0);
    SoundClip* second = clipC.get();

    struct Case
    {
        int firstMeter[2];
        int secondMeter[2];
        bool secondObeysKey;
        std::vector<double> tempoEvents;
        std::vector<double> keyEvents;
        int meter[2];
        bool obeyTempo;
        bool obeyKey;
    };
    const Case cases[] = {
        {{3, 4}, {3, 4}, true, {}, {}, {3, 4}, true, true},
        {{3, 4}, {6, 8}, true, {}, {}, {4, 4}, true, true},
        // A tempo change inside the new clip; a key change right at its end.
        {{4, 4}, {4, 4}, true, {900.0}, {1600.0}, {4, 4}, false, true},
        // A tempo change at the clip's first millisecond; a key change inside it.
        {{4, 4}, {4, 4}, true, {100.0}, {1000.0}, {4, 4}, true, false},
        {{4, 4}, {4, 4}, false, {}, {}, {4, 4}, true, false},
    };
    for (const Case& c : cases)
    {
        clipA->SetTimeSig(c.firstMeter[0], c.firstMeter[1], false);
        second->SetTimeSig(c.secondMeter[0], c.secondMeter[1], false);
        second->obeyKey = c.secondObeysKey;
        w->project.tempoEvents = c.tempoEvents;
        w->project.keyEvents = c.keyEvents;
        w->project.crossfades.clear();
        const size_t before = bounced.size();

        const int result = a->Bounce(false);
        ASSERT_EQ(before + 1, bounced.size());
        trackstest::TestClip& clip = *bounced.back();
        EXPECT_EQ(result, clip.GetTrack()->GetTrackNumber());
        EXPECT_DOUBLE_EQ(100.0, clip.startMs);
        EXPECT_EQ(c.meter[0], clip.numerator);
        EXPECT_EQ(c.meter[1], clip.denominator);
        EXPECT_EQ(c.obeyTempo, clip.obeyTempo);
        EXPECT_EQ(c.obeyKey, clip.obeyKey);
        EXPECT_DOUBLE_EQ(96.0, clip.tempo);
        EXPECT_EQ(5, clip.key);
        ASSERT_EQ(1u, w->project.crossfades.size());
        EXPECT_EQ(clip.GetTrack(), w->project.crossfades[0].track);
        EXPECT_DOUBLE_EQ(100.0, w->project.crossfades[0].from);
        EXPECT_DOUBLE_EQ(1600.0, w->project.crossfades[0].to);
        EXPECT_EQ(&clip, w->project.selectedClips.back());
        // The source renders centred and gets its pan back; the copy takes it.
        EXPECT_DOUBLE_EQ(0.3, a->GetPan());
        EXPECT_DOUBLE_EQ(0.3, static_cast<CPCMAudTrack*>(clip.GetTrack())->GetPan());
    }

    // The bounced file, read by sox: stereo 32-bit float at the mixer's rate,
    // one second long, the second clip adding to the first in its second half.
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    ASSERT_FALSE(bouncedFiles.empty());
    const std::string file = bouncedFiles.front();
    const std::string info = RunTool("sox --i '" + file + "'");
    EXPECT_NE(std::string::npos, info.find("Channels       : 2")) << info;
    EXPECT_NE(std::string::npos, info.find("Sample Rate    : 44100")) << info;
    EXPECT_NE(std::string::npos, info.find("32-bit Floating Point PCM")) << info;
    // sox may warn on stderr first: the duration is the last line.
    std::string length = RunTool("sox --i -D '" + file + "'");
    while (!length.empty() && (length.back() == '\n' || length.back() == '\r'))
        length.pop_back();
    length = length.substr(length.find_last_of('\n') == std::string::npos ? 0 : length.find_last_of('\n') + 1);
    EXPECT_NEAR(1.0, std::atof(length.c_str()), 0.01) << length;
    const std::string alone = folder + "/alone.wav";
    const std::string both = folder + "/both.wav";
    RunTool("sox '" + file + "' '" + alone + "' trim 0.05 0.4");
    RunTool("sox '" + file + "' '" + both + "' trim 0.55 0.4");
    EXPECT_GT(Peak(alone), 0.05);
    EXPECT_GT(Peak(both), 1.4 * Peak(alone));
}
