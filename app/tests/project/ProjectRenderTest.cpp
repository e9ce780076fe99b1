// Render planning per marker, and a cancelled or failed render that leaves no
// partial file and is not counted.
#include "ProjectRender.h"
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace projtest;

TEST(ProjectRender, FilesPerMarkerSection)
{
    bool split = false;
    const std::vector<RenderMarker> three = {{0, "Intro"}, {10000, "Verse"}, {20000, "Outro"}};
    auto files = PlanRenderFiles(30000, three, true, true, false, "Song", split);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_TRUE(split);
    EXPECT_EQ(files[0].startMs, 0.0);
    EXPECT_EQ(files[0].endMs, 10000.0);
    EXPECT_EQ(files[1].startMs, 10000.0);
    EXPECT_EQ(files[2].endMs, 30000.0);
    EXPECT_EQ(files[2].title, "Outro");

    files = PlanRenderFiles(30000, {{0, "Only"}}, true, true, false, "Song", split);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_FALSE(split);
    EXPECT_EQ(files[0].title, "Only");
    // Quiet renders (for the video export) are always one file.
    files = PlanRenderFiles(30000, three, true, true, true, "Song", split);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].title, "Song");
}

namespace
{
// Writes the target slowly on its own thread, as the render worker does.
class SlowBackend : public IRenderBackend
{
public:
    bool failAtEnd = false;
    std::string target;
    std::atomic<bool> working{false}, abort{false};
    std::atomic<double> progress{0.0};
    std::thread thread;

    ~SlowBackend() override
    {
        if (thread.joinable())
            thread.join();
    }
    bool Start(const RenderJob& job) override
    {
        target = job.targetPath;
        working = true;
        thread = std::thread([this] {
            FILE* f = std::fopen(target.c_str(), "wb");
            for (int i = 0; i < 20 && !abort; ++i)
            {
                std::fwrite("data", 1, 4, f);
                std::fflush(f);
                progress = i / 20.0;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::fclose(f);
            working = false;
        });
        return true;
    }
    bool Working() override
    {
        if (!working && thread.joinable())
            thread.join();
        return working;
    }
    double Progress() override { return progress; }
    bool Failed() override { return failAtEnd; }
    void Abort() override
    {
        abort = true;
        if (thread.joinable())
            thread.join();
    }
    std::vector<std::string> WrittenFiles() override { return {target}; }
};

class CancelAfter : public ISaveLoadProgress
{
public:
    int polls;
    explicit CancelAfter(int n) : polls(n) {}
    void SetProgress(double) override {}
    bool IsCancelRequested() override { return --polls < 0; }
};

bool Exists(const std::string& p)
{
    struct stat st = {};
    return stat(p.c_str(), &st) == 0;
}
} // namespace

TEST(ProjectRender, CancelledOrFailedRenderLeavesNoFileAndIsNotCounted)
{
    TempDir dir;
    RenderRequest request;
    request.targetPath = dir / "Song.wav";
    request.rangeEndMs = 1000;
    int counter = 0;

    CancelAfter cancel(2);
    SaveLoad::SetProgressSink(&cancel);
    SlowBackend cancelled;
    RenderOutcome out = RenderProjectFile(request, cancelled, counter, 5);
    SaveLoad::SetProgressSink(nullptr);
    EXPECT_TRUE(out.cancelled);
    EXPECT_FALSE(out.rendered);
    EXPECT_FALSE(Exists(request.targetPath));
    EXPECT_EQ(counter, 0);

    SlowBackend failing;
    failing.failAtEnd = true;
    out = RenderProjectFile(request, failing, counter, 5);
    EXPECT_FALSE(out.rendered);
    EXPECT_FALSE(out.error.empty());
    EXPECT_FALSE(Exists(request.targetPath));
    EXPECT_EQ(counter, 0);

    SlowBackend fine;
    out = RenderProjectFile(request, fine, counter, 5);
    EXPECT_TRUE(out.rendered);
    EXPECT_TRUE(Exists(request.targetPath));
    EXPECT_EQ(counter, 1);

    // Refused before anything is written.
    request.filesInUse = {dir / "song.WAV"};
    SlowBackend unused;
    out = RenderProjectFile(request, unused, counter, 5);
    EXPECT_EQ(out.error, "Err_FileInUse_Body");
    request.filesInUse.clear();
    request.targetPath = dir / "noextension";
    out = RenderProjectFile(request, unused, counter, 5);
    EXPECT_FALSE(out.rendered);
    EXPECT_EQ(counter, 1);
}

namespace
{
// The worker's own status line names the section it renders.
class TalkingBackend : public SlowBackend
{
public:
    std::string ProgressText() override { return progress < 0.5 ? "Mixing first half" : "Mixing second half"; }
};

class TextRecorder : public ISaveLoadProgress
{
public:
    std::vector<std::string> texts;
    void SetProgress(double) override {}
    bool IsCancelRequested() override { return false; }
    void SetStatusText(const std::string& text) override { texts.push_back(text); }
};
} // namespace

TEST(ProjectRender, StatusLineFollowsTheWorkerOrTheCallerCallback)
{
    TempDir dir;
    RenderRequest request;
    request.targetPath = dir / "Song.wav";
    request.rangeEndMs = 1000;
    int counter = 0;
    struct Case
    {
        const char* situation;
        bool callback;
    };
    for (const Case& c : {Case{"the worker's text", false}, Case{"the video export's text", true}})
    {
        SCOPED_TRACE(c.situation);
        int asked = 0;
        request.statusText = nullptr;
        if (c.callback)
            request.statusText = [&asked] { return "Encoding video (" + std::to_string(++asked > 1 ? 2 : 1) + ")"; };
        TextRecorder shown;
        SaveLoad::SetProgressSink(&shown);
        TalkingBackend backend;
        const RenderOutcome out = RenderProjectFile(request, backend, counter, 2);
        SaveLoad::SetProgressSink(nullptr);
        ASSERT_TRUE(out.rendered);
        ASSERT_FALSE(shown.texts.empty());
        for (size_t i = 1; i < shown.texts.size(); ++i)
            EXPECT_NE(shown.texts[i], shown.texts[i - 1]) << "a line is shown only when it changed";
        if (c.callback)
        {
            EXPECT_EQ(shown.texts.front(), "Encoding video (1)");
            for (const std::string& t : shown.texts)
                EXPECT_EQ(t.find("Mixing"), std::string::npos) << "the callback replaces the worker's text";
        }
        else
        {
            EXPECT_EQ(shown.texts.front(), "Mixing first half");
            EXPECT_EQ(shown.texts.back(), "Mixing second half");
        }
    }
}
