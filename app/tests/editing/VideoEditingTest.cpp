// Videos made by ffmpeg loaded onto the video track: the sound written beside
// the project matches ffmpeg's own decoding, a silent video adds no audio
// track, a second load takes a new name; still images 4 seconds apart; a
// track made for a failed image goes again.
#include "EditTestSupport.h"

#include "VideoEditing.h"
#include "VideoSound.h"
#include "TestEnv.h"
#include "VideoTestSupport.h"

#include "../tracks/AudioTrackTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace
{
using videotest::RunTool;

std::vector<char> RawSamples(const fs::path& wav)
{
    const fs::path raw = wav.string() + ".raw";
    if (!RunTool("sox '" + wav.string() + "' -t raw -e signed -b 16 '" + raw.string() + "'"))
        return {};
    std::ifstream in(raw, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The video track kind's side: pictures stand for clips of the test sound.
struct VideoWorld : edittest::SoundWorld, IVideoTrackHost
{
    VideoWorld() : SoundWorld("Picture", "-c 1", "synth 1 sine 220"), video(editor, *this)
    {
        project = dir / "project";
        fs::create_directories(project);
        editor.SetProjectFolder(project.string() + "/");
        VideoEditHooks hooks;
        hooks.warn = [this](const char* title, const std::string&) { warnings.emplace_back(title); };
        video.SetHooks(hooks);
    }
    CTrack* CreateTrack(int kind) override
    {
        if (kind != kTrackVideo)
            return EditWorld::CreateTrack(kind);
        auto* track = new audiotest::AudioTrack(kTrackVideo);
        track->SetMixerTrack(std::make_unique<audiotest::EngineStrip>(*track));
        return track;
    }
    CTrack* FirstOfKind(int kind)
    {
        for (int i = 0; i < editList.GetTrackCount(); ++i)
            if (editList.GetTrack(i)->GetKind() == kind)
                return editList.GetTrack(i);
        return nullptr;
    }
    CTrack* GetVideoTrack() override { return FirstOfKind(kTrackVideo); }
    CTrack* GetTextTrack() override { return FirstOfKind(kTrackText); }
    std::int32_t AddVideo(CTrack& track, const std::string& file, double seconds,
                          const std::function<bool(int)>& progress) override
    {
        for (int p : {0, 50, 100})
            if (!progress(p))
                return -1;
        if (!RunTool("ffprobe -v error -select_streams v:0 -show_entries stream=codec_type '" + file + "' | grep -q video"))
            return -1;
        return Clip(&track, seconds * 1000.0)->GetID32();
    }
    std::int32_t AddImage(CTrack& track, const std::string& file, double seconds) override
    {
        imageTimes.push_back(seconds);
        if (file.find("broken") != std::string::npos)
            return 0;
        return Clip(&track, std::max(0.0, seconds) * 1000.0)->GetID32();
    }
    bool AddTitle(CTrack&, int kind) override { return kind == 1; }
    void RemoveClip(CTrack& track, std::int32_t id) override
    {
        if (CClip* clip = CClip::FindByID(id))
            editor.RemoveClip(clip, true);
        (void)track;
    }
    double GetClipEnd(CTrack&, std::int32_t id) override
    {
        CClip* clip = CClip::FindByID(id);
        return clip != nullptr ? clip->GetTempoAdjustedEnd() / 1000.0 : 0.0;
    }

    std::string MakeVideo(const std::string& name, bool withSound)
    {
        const fs::path file = dir / name;
        EXPECT_TRUE(videotest::MakeTestVideo(file.string(), withSound)) << file;
        return file.string();
    }

    fs::path project;
    CVideoEditing video;
    std::vector<std::string> warnings;
    std::vector<double> imageTimes;
};
} // namespace

TEST(VideoEditing, AVideoWithSoundGivesALinkedAudioClipOfTheSameSamplesAsFfmpeg)
{
    VideoWorld w;
    ASSERT_TRUE(w.ok);
    const std::string file = w.MakeVideo("Holiday.mp4", true);
    w.Append(kTrackAudio);
    const std::int32_t id = w.video.LoadVideoClip(file, 0.0, true);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(w.warnings.empty());
    ASSERT_EQ(3, w.editList.GetTrackCount());
    EXPECT_EQ(kTrackVideo, w.editList.GetTrack(0)->GetKind());
    CTrack* sound = w.editList.GetTrack(1);
    EXPECT_EQ(kTrackAudio, sound->GetKind());
    EXPECT_STREQ("Holiday", sound->GetName());
    ASSERT_EQ(1, sound->GetClipCount());
    auto* audioClip = dynamic_cast<CClip*>(sound->GetClip(0));
    CClip* videoClip = CClip::FindByID(id);
    ASSERT_NE(nullptr, audioClip);
    ASSERT_NE(nullptr, videoClip);
    EXPECT_NE(0u, audioClip->GetGroup());
    EXPECT_EQ(audioClip->GetGroup(), videoClip->GetGroup()) << "picture and sound move together";

    const fs::path ours = w.project / "Holiday.wav";
    ASSERT_TRUE(fs::exists(ours));
    EXPECT_EQ(std::vector<std::string>{ours.string()}, w.video.GetCreatedFiles());
    const fs::path theirs = w.dir / "reference.wav";
    ASSERT_TRUE(RunTool("ffmpeg -y -v error -i '" + file + "' -vn -c:a pcm_s16le '" + theirs.string() + "'"));
    const auto a = RawSamples(ours);
    const auto b = RawSamples(theirs);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "sizes " << a.size() << "/" << b.size();
    EXPECT_GE(w.editor.Caret().time, 1000.0) << "the caret after the video";

    // A second load of the same video writes a new file.
    const std::int32_t again = w.video.LoadVideoClip(file, 5.0, false);
    ASSERT_GT(again, 0);
    ASSERT_EQ(2u, w.video.GetCreatedFiles().size());
    const std::string second = fs::path(w.video.GetCreatedFiles()[1]).filename().string();
    EXPECT_EQ(0u, second.rfind("Holiday-", 0)) << second;
    EXPECT_NE("Holiday.wav", second);
}

TEST(VideoEditing, ASilentVideoAddsNoAudioTrackAndNoMessage)
{
    VideoWorld w;
    ASSERT_TRUE(w.ok);
    const std::string file = w.MakeVideo("Silent.mp4", false);
    const std::int32_t id = w.video.LoadVideoClip(file, 0.0, false);
    EXPECT_GT(id, 0);
    EXPECT_TRUE(w.warnings.empty());
    EXPECT_EQ(1, w.editList.GetTrackCount());
    EXPECT_FALSE(fs::exists(w.project / "Silent.wav"));
}

TEST(VideoEditing, AFileThatIsNoVideoLeavesNoTrackBehind)
{
    VideoWorld w;
    ASSERT_TRUE(w.ok);
    w.Append(kTrackAudio);
    const auto before = w.SavedTracks();
    EXPECT_EQ(-1, w.video.LoadVideoClip(w.path, 0.0, false)) << "a WAV file has no picture";
    EXPECT_EQ(before, w.SavedTracks());
    EXPECT_EQ(std::vector<std::string>{"UnhandledVideoCodecTitle"}, w.warnings);
    EXPECT_EQ(-1, w.video.LoadVideoClip((w.dir / "missing.mp4").string(), 0.0, false));
}

TEST(VideoEditing, ImagesFourSecondsApartInNameOrder)
{
    VideoWorld w;
    ASSERT_TRUE(w.ok);
    std::vector<std::string> images;
    for (const char* name : {"c.png", "a.png", "b.png"})
    {
        images.push_back((w.dir / name).string());
        ASSERT_TRUE(RunTool("/usr/bin/convert -size 8x8 xc:red '" + images.back() + "'"));
    }
    images.push_back((w.dir / "missing.png").string());
    w.editor.Caret().time = 10000.0;
    EXPECT_TRUE(w.video.AddStillImages(images));
    EXPECT_EQ((std::vector<double>{10.0, 14.0, 18.0}), w.imageTimes);
    EXPECT_STREQ("UNDO_AddStillImages", w.undo.GetUndoSetName());
}

TEST(VideoEditing, AFailedImageRemovesOnlyTheVideoTrackMadeForIt)
{
    VideoWorld w;
    ASSERT_TRUE(w.ok);
    w.Append(kTrackAudio);
    w.Append(kTrackAudio);
    w.editor.SelectTrack(1, true, -1, true, false);
    const fs::path broken = w.dir / "broken.png";
    ASSERT_TRUE(RunTool("/usr/bin/convert -size 8x8 xc:blue '" + broken.string() + "'"));
    const auto names = w.Names();
    EXPECT_EQ(0, w.video.AddStillImage(broken.string(), true, 2.0));
    EXPECT_EQ(names, w.Names());
    EXPECT_EQ(std::vector<std::string>{"UnhandledImageTitle"}, w.warnings);
    EXPECT_EQ(-1, w.video.AddStillImage((w.dir / "none.png").string(), true, 2.0));
}

TEST(VideoEditing, AFailedTitleTakesItsTrackAndHistoryBack)
{
    VideoWorld w;
    ASSERT_TRUE(w.ok);
    w.Append(kTrackAudio);
    w.undo.ClearUndoHistory();
    EXPECT_FALSE(w.video.AddTitleClip(2));
    EXPECT_EQ(1, w.editList.GetTrackCount());
    EXPECT_EQ(0, w.undo.NumUndoNodes());
    EXPECT_TRUE(w.video.AddTitleClip(1));
    EXPECT_EQ(kTrackVideo, w.editList.GetTrack(0)->GetKind());
}

TEST(VideoEditing, ProgressSharesOfPictureAndSound)
{
    struct Case
    {
        int percent;
        int picture;
        int sound;
    } cases[] = {{-5, 0, 90}, {0, 0, 90}, {50, 45, 95}, {100, 90, 100}, {250, 100, 100}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.picture, CVideoEditing::VideoLoadPercent(c.percent)) << c.percent;
        EXPECT_EQ(c.sound, CVideoEditing::SoundRenderPercent(c.percent)) << c.percent;
    }
}

// Sound whose header gives a rate beyond any sound card's (the fuzzer's
// findings, testdata/editing/): refused with an error, no file written and no
// temporary file left; the highest real rates still render.
TEST(VideoSound, ImplausibleSampleRatesAreRefusedAndRealOnesRender)
{
    pvtest::TempDir dir;
    for (const char* name : {"sound-rate-2147418112.wav", "sound-rate-100000000.wav"})
    {
        SCOPED_TRACE(name);
        const std::string wav = dir.file("out.wav");
        const int rc = RenderVideoSoundToWav(pvtest::testDataDir() + "/editing/" + name, wav, nullptr);
        EXPECT_LT(rc, 0);
        EXPECT_FALSE(VideoSoundErrorText(rc).empty());
        EXPECT_FALSE(fs::exists(wav));
        EXPECT_TRUE(fs::is_empty(dir.path())) << "a temporary file was left";
    }
    const std::string source = dir.file("high.wav"), wav = dir.file("high-out.wav");
    ASSERT_TRUE(RunTool("ffmpeg -y -v error -f lavfi -i sine=frequency=1000:sample_rate=768000:duration=0.05 -ac 2 '" +
                        source + "'"));
    ASSERT_EQ(RenderVideoSoundToWav(source, wav, nullptr), 0);
    const std::string bytes = pvtest::readFile(wav);
    ASSERT_GE(bytes.size(), 44u);
    std::uint32_t rate = 0;
    std::memcpy(&rate, bytes.data() + 24, 4);
    EXPECT_EQ(rate, 768000u);
    // Every sample of the source comes out, the resampler's last ones too.
    const std::string samples = pvtest::capture("soxi -s '" + source + "'");
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(bytes.size() - 44, std::stoul(samples) * 2 * 2);
}
