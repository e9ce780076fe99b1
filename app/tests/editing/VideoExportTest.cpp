// Video export checked by ffprobe and ffmpeg: streams, codecs, picture size
// and duration of each format; the pictures placed on the time line; a
// cancelled or failed export leaves no file; the worker thread reports
// progress and stops when cancelled.
#include "VideoExport.h"

#include "CProject.h"
#include "ProjectRender.h"
#include "SaveLoad.h"

#include "VideoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace
{
using videotest::RunTool;
using videotest::ToolOutput;

struct Probe
{
    double duration = 0.0;
    std::vector<std::string> codecs; // by stream order
    int width = 0, height = 0;
};

Probe ProbeFile(const fs::path& file)
{
    Probe probe;
    const std::string text = ToolOutput("ffprobe -v error -show_entries stream=codec_name,width,height:format=duration "
                                        "-of default=nw=1 '" + file.string() + "'");
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "codec_name")
            probe.codecs.push_back(value);
        else if (key == "width" && value != "N/A")
            probe.width = std::stoi(value);
        else if (key == "height" && value != "N/A")
            probe.height = std::stoi(value);
        else if (key == "duration" && value != "N/A")
            probe.duration = std::stod(value);
    }
    return probe;
}

// The RGB of the middle pixel of the exported picture at seconds.
std::array<int, 3> PixelAt(const fs::path& file, double seconds, int width, int height)
{
    const fs::path raw = file.string() + ".rgb";
    RunTool("ffmpeg -y -v error -ss " + std::to_string(seconds) + " -i '" + file.string() +
            "' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + raw.string() + "'");
    std::ifstream in(raw, std::ios::binary);
    std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t at = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
    if (data.size() < at + 3)
        return {-1, -1, -1};
    return {data[at], data[at + 1], data[at + 2]};
}

struct ExportFolder : ::testing::Test
{
    fs::path dir;
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("pv-videoexport-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A blue picture clip of seconds, 160 x 120 at 25 frames per second.
    fs::path BlueVideo(double seconds)
    {
        const fs::path path = dir / "blue.mp4";
        EXPECT_TRUE(RunTool("ffmpeg -y -v error -f lavfi -i color=c=blue:s=160x120:r=25:d=" + std::to_string(seconds) +
                            " -pix_fmt yuv420p '" + path.string() + "'"));
        return path;
    }
    fs::path Mix(double seconds)
    {
        const fs::path path = dir / "mix.wav";
        EXPECT_TRUE(RunTool("sox -n -r 44100 -c 2 -b 16 '" + path.string() + "' synth " + std::to_string(seconds) +
                            " sine 440 gain -6"));
        return path;
    }
    std::vector<fs::path> Files() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir))
            files.push_back(entry.path().filename());
        return files;
    }
};

TEST_F(ExportFolder, EachFormatHoldsPicturesAndSoundOfTheWholeLength)
{
    const fs::path clip = BlueVideo(1.0);
    const fs::path mix = Mix(2.0);
    struct Case
    {
        TVideoExportFormat format;
        const char* name;
        const char* videoCodec;
        const char* audioCodec;
    };
    const Case cases[] = {
        {TVideoExportFormat::MP4, "out.mp4", "h264", "aac"},
        {TVideoExportFormat::AVI, "out.avi", "mpeg4", "mp3"},
        {TVideoExportFormat::WMV, "out.wmv", "wmv2", "wmav2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVideoClipFrames frames(160, 120, 0xFF0000);
        std::string error;
        ASSERT_TRUE(frames.AddClip({clip.string(), 0.0, 0.0, 0.0}, error)) << error;
        VideoExportJob job;
        job.target = (dir / c.name).string();
        job.format = c.format;
        job.audioWav = mix.string();
        job.framesPerSecond = 25;
        double last = -1.0;
        bool ordered = true;
        ASSERT_EQ(ExportVideo(job, frames,
                              [&](double p) {
                                  ordered = ordered && p >= last;
                                  last = p;
                                  return true;
                              },
                              error),
                  TVideoExportResult::Done)
            << error;
        EXPECT_TRUE(ordered) << "progress never goes back";
        EXPECT_DOUBLE_EQ(last, 1.0);
        const Probe probe = ProbeFile(dir / c.name);
        ASSERT_EQ(probe.codecs.size(), 2u);
        EXPECT_EQ(probe.codecs[0], c.videoCodec);
        EXPECT_EQ(probe.codecs[1], c.audioCodec);
        EXPECT_EQ(probe.width, 160);
        EXPECT_EQ(probe.height, 120);
        // The sound is 2 s, the picture clip 1 s: the export lasts as long as the longer.
        EXPECT_NEAR(probe.duration, 2.0, 0.15);
    }
}

TEST_F(ExportFolder, PicturesFollowTheTimeLineAndTheBackgroundFillsTheRest)
{
    const fs::path clip = BlueVideo(1.0);
    CVideoClipFrames frames(160, 120, 0xFF0000);
    std::string error;
    // The clip plays from 1 s to 2 s; before it the background shows. No sound.
    ASSERT_TRUE(frames.AddClip({clip.string(), 1.0, 0.0, 0.0}, error)) << error;
    EXPECT_DOUBLE_EQ(frames.LengthSeconds(), 2.0);
    VideoExportJob job;
    job.target = (dir / "timeline.mp4").string();
    job.framesPerSecond = 25;
    ASSERT_EQ(ExportVideo(job, frames, {}, error), TVideoExportResult::Done) << error;
    const Probe probe = ProbeFile(job.target);
    ASSERT_EQ(probe.codecs, std::vector<std::string>{"h264"});
    EXPECT_NEAR(probe.duration, 2.0, 0.15);
    const auto before = PixelAt(job.target, 0.4, 160, 120);
    const auto during = PixelAt(job.target, 1.5, 160, 120);
    EXPECT_GT(before[0], 200) << "red background";
    EXPECT_LT(before[2], 60);
    EXPECT_GT(during[2], 200) << "blue clip";
    EXPECT_LT(during[0], 60);
}

TEST_F(ExportFolder, CancelledOrFailedExportsLeaveNoFile)
{
    const fs::path clip = BlueVideo(1.0);
    const fs::path mix = Mix(3.0);
    struct Case
    {
        const char* what;
        std::string audio;
        std::string target;
        double cancelAt; // > 1: never
        TVideoExportResult expected;
    };
    const Case cases[] = {
        {"cancelled at once", mix.string(), (dir / "a.mp4").string(), 0.0, TVideoExportResult::Cancelled},
        {"cancelled half way", mix.string(), (dir / "b.mp4").string(), 0.5, TVideoExportResult::Cancelled},
        {"missing mix", (dir / "none.wav").string(), (dir / "c.mp4").string(), 2.0, TVideoExportResult::Failed},
        {"mix is no sound", clip.string() + ".txt", (dir / "d.mp4").string(), 2.0, TVideoExportResult::Failed},
        {"folder missing", mix.string(), (dir / "no" / "e.mp4").string(), 2.0, TVideoExportResult::Failed},
    };
    std::ofstream(clip.string() + ".txt") << "not a sound";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CVideoClipFrames frames(160, 120, 0);
        std::string error;
        ASSERT_TRUE(frames.AddClip({clip.string(), 0.0, 0.0, 0.0}, error)) << error;
        VideoExportJob job;
        job.target = c.target;
        job.audioWav = c.audio;
        bool reachedCancel = false;
        EXPECT_EQ(ExportVideo(job, frames,
                              [&](double p) {
                                  reachedCancel = reachedCancel || p >= c.cancelAt;
                                  return p < c.cancelAt;
                              },
                              error),
                  c.expected);
        if (c.expected == TVideoExportResult::Failed)
            EXPECT_FALSE(error.empty());
        else
            EXPECT_TRUE(reachedCancel);
        EXPECT_FALSE(fs::exists(c.target));
    }
    // Only the inputs remain: no partial or temporary file.
    std::vector<fs::path> files = Files();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<fs::path>{"blue.mp4", "blue.mp4.txt", "mix.wav"}));
}

TEST_F(ExportFolder, WorkerReportsProgressAndStopsWhenCancelled)
{
    const fs::path clip = BlueVideo(1.0);
    const fs::path mix = Mix(1.0);
    auto makeFrames = [&] {
        auto frames = std::make_unique<CVideoClipFrames>(160, 120, 0);
        std::string error;
        EXPECT_TRUE(frames->AddClip({clip.string(), 0.0, 0.0, 0.0}, error)) << error;
        return frames;
    };
    auto waitFor = [](const std::function<bool()>& condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return condition();
    };

    VideoExportJob job;
    job.target = (dir / "whole.mp4").string();
    job.audioWav = mix.string();
    CVideoExportWorker whole(job, makeFrames());
    whole.startThread();
    ASSERT_TRUE(waitFor([&] { return whole.Finished(); }));
    EXPECT_EQ(whole.Result(), TVideoExportResult::Done) << whole.Error();
    EXPECT_DOUBLE_EQ(whole.Progress(), 1.0);
    EXPECT_TRUE(fs::exists(job.target));

    // A long picture-only export, cancelled once it has begun.
    struct SlowFrames : CVideoClipFrames
    {
        using CVideoClipFrames::CVideoClipFrames;
        double LengthSeconds() const override { return 600.0; }
    };
    job.target = (dir / "cancelled.mp4").string();
    job.audioWav.clear();
    CVideoExportWorker cancelled(job, std::make_unique<SlowFrames>(160, 120, 0x00FF00));
    cancelled.startThread();
    ASSERT_TRUE(waitFor([&] { return cancelled.Progress() > 0.0; }));
    cancelled.Cancel();
    ASSERT_TRUE(waitFor([&] { return cancelled.Finished(); }));
    EXPECT_EQ(cancelled.Result(), TVideoExportResult::Cancelled);
    EXPECT_LT(cancelled.Progress(), 1.0);
    EXPECT_FALSE(fs::exists(job.target));
}

// A render worker that writes a real WAV with sox, then reports two polls of work.
class SoxBackend : public IRenderBackend
{
public:
    std::string target;
    int polls = 0;
    bool Start(const RenderJob& job) override
    {
        target = job.targetPath;
        polls = 0;
        return RunTool("sox -n -r 44100 -c 2 -b 16 '" + target + "' synth 1 sine 330");
    }
    bool Working() override { return ++polls <= 2; }
    double Progress() override { return polls / 2.0; }
    bool Failed() override { return false; }
    void Abort() override {}
    std::vector<std::string> WrittenFiles() override { return {target}; }
    std::string ProgressText() override { return "Mixing"; }
};

class StatusRecorder : public ISaveLoadProgress
{
public:
    bool cancel = false;
    std::vector<std::string> texts;
    void SetProgress(double) override {}
    bool IsCancelRequested() override { return cancel; }
    void SetStatusText(const std::string& text) override { texts.push_back(text); }
};

TEST_F(ExportFolder, TheMixIsRenderedQuietlyWithTheExportsStatusLine)
{
    CProject project;
    SoxBackend backend;
    project.SetRenderBackend(&backend);
    StatusRecorder shown;
    SaveLoad::SetProgressSink(&shown);
    struct Case
    {
        const char* what;
        bool cancel;
        bool rendered;
        bool cancelled;
    };
    const Case cases[] = {{"rendered", false, true, false}, {"cancelled", true, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        shown.cancel = c.cancel;
        shown.texts.clear();
        const std::string wav = (dir / (std::string(c.what) + ".wav")).string();
        bool cancelled = !c.cancelled;
        EXPECT_EQ(CreateTempAudioFileForRendering(project, wav, [] { return std::string("Exporting video: sound"); },
                                                  cancelled),
                  c.rendered);
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_EQ(fs::exists(wav), c.rendered) << "a cancelled render leaves no file";
        if (c.rendered)
        {
            EXPECT_NE(std::find(shown.texts.begin(), shown.texts.end(), "Exporting video: sound"), shown.texts.end());
            EXPECT_EQ(std::find(shown.texts.begin(), shown.texts.end(), "Mixing"), shown.texts.end());
            // The mix goes into the export.
            CVideoClipFrames frames(64, 48, 0x202020);
            VideoExportJob job;
            job.target = (dir / "with-mix.mp4").string();
            job.audioWav = wav;
            std::string error;
            ASSERT_EQ(ExportVideo(job, frames, {}, error), TVideoExportResult::Done) << error;
            const Probe probe = ProbeFile(job.target);
            EXPECT_EQ(probe.codecs, (std::vector<std::string>{"h264", "aac"}));
            EXPECT_NEAR(probe.duration, 1.0, 0.15);
        }
    }
    // The export's status line is gone once the render ended.
    shown.cancel = false;
    shown.texts.clear();
    ASSERT_TRUE(project.RenderProject((dir / "plain.wav").string(), true));
    EXPECT_NE(std::find(shown.texts.begin(), shown.texts.end(), "Mixing"), shown.texts.end());
    SaveLoad::SetProgressSink(nullptr);
    project.SetRenderBackend(nullptr);
}

TEST(VideoExportRules, FormatsAndSizes)
{
    struct Case
    {
        int number;
        bool valid;
        const char* container;
        const char* extension;
    };
    const Case cases[] = {{0, true, "asf", ".wmv"}, {1, true, "avi", ".avi"}, {2, true, "mp4", ".mp4"},
                          {3, false, "", ""},       {-1, false, "", ""}};
    for (const Case& c : cases)
    {
        TVideoExportFormat format = TVideoExportFormat::MP4;
        ASSERT_EQ(VideoExportFormatOf(c.number, format), c.valid) << c.number;
        if (c.valid)
        {
            EXPECT_STREQ(CodecsOf(format).container, c.container);
            EXPECT_STREQ(CodecsOf(format).extension, c.extension);
        }
    }
    const std::pair<int, int> sizes[] = {{160, 160}, {161, 160}, {1, 2}, {0, 2}, {3, 2}};
    for (auto [in, out] : sizes)
        EXPECT_EQ(EvenVideoSize(in), out) << in;
}
} // namespace
