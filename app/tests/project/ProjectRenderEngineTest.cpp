// Mixing the project down through the engine's render worker: whole files,
// one file per marker section, and a cancelled or failed render that leaves
// no file behind and is not counted.
#include "CMainGroup.h"
#include "CProject.h"
#include "EngineRenderBackend.h"
#include "ProjectTestSupport.h"
#include "ProjectTracks.h"

#include "tonehub/mixer/CPCMMixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <sys/stat.h>
#include <thread>

using namespace projtest;

namespace
{
// The render worker with a 1 kHz sine in place of the mixer. After stallAfter
// blocks it waits until the render is aborted; failAfter blocks in, the disk "fails".
class SineWorker : public CProjectRenderWorker
{
public:
    int stallAfter = -1;
    int failAfter = -1;
    std::atomic<int> blocks{0};

protected:
    int RenderThroughMixer(tWAVEFORMATEX* format, double endTime, LONG bytesPerBuffer, double startTime) override
    {
        const int channels = format->nChannels;
        const int frames = bytesPerBuffer / format->nBlockAlign;
        std::vector<std::int16_t> block(static_cast<size_t>(frames * channels));
        long frame = static_cast<long>(startTime * 0.001 * format->nSamplesPerSec);
        const long last = static_cast<long>(endTime * 0.001 * format->nSamplesPerSec);
        while (frame < last)
        {
            if (blocks == failAfter)
            {
                mLastError = RWERR_File;
                return 0;
            }
            if (blocks == stallAfter)
                while (mKeepGoing.load() != 0)
                    std::this_thread::yield();
            for (int i = 0; i < frames; ++i, ++frame)
                for (int c = 0; c < channels; ++c)
                    block[static_cast<size_t>(i * channels + c)] = static_cast<std::int16_t>(
                        8000.0 * std::sin(2.0 * M_PI * 1000.0 * frame / format->nSamplesPerSec));
            LONG length = bytesPerBuffer;
            ++blocks;
            if (MixCallback(reinterpret_cast<char*>(block.data()), length) != DATAWRITE_Continue)
                break;
        }
        return 1;
    }
};

class CancelAtFirstPoll : public ISaveLoadProgress
{
public:
    void SetProgress(double) override {}
    bool IsCancelRequested() override { return true; }
};

// Only the markers: the rest of what a render asks of the tracks is neutral.
class MarkerTracks : public IProjectTracks
{
public:
    std::vector<RenderMarker> markers;
    int stops = 0, reopens = 0;
    std::vector<IProjectTrack*> Tracks() const override { return {}; }
    std::vector<IProjectMediaUser*> AudioClipMedia() override { return {}; }
    std::vector<IProjectMediaUser*> FrozenTrackMedia() override { return {}; }
    std::vector<IProjectMediaUser*> SamplerMedia() override { return {}; }
    std::vector<std::string> FilesInUse() const override { return {}; }
    bool HasMIDITrackWithoutInstrument() const override { return false; }
    bool HasUnrenderableInstrument() const override { return false; }
    std::vector<RenderMarker> RulerMarkers() const override { return markers; }
    void StopForRender() override { ++stops; }
    void ReopenAfterRender() override { ++reopens; }
    bool BeginSelectionRender(RenderSelection&) override { return false; }
    void EndSelectionRender() override {}
};

bool Exists(const std::string& p)
{
    struct stat st = {};
    return stat(p.c_str(), &st) == 0;
}

struct RenderFixture : public ::testing::Test
{
    RenderFixture()
    {
        setup.bufferCount = 4;
        setup.bufferSize = 512 * 4;
        setup.format.wFormatTag = 1;
        setup.format.nChannels = 2;
        setup.format.nSamplesPerSec = 44100;
        setup.format.wBitsPerSample = 16;
        setup.format.nBlockAlign = 4;
        setup.format.nAvgBytesPerSec = 44100 * 4;
        mixer = std::make_unique<CPCMMixer>(&setup);
        auto owned = std::make_unique<SineWorker>();
        worker = owned.get();
        backend = std::make_unique<CEngineRenderBackend>(mixer.get(), std::move(owned));
        project.SetRenderBackend(backend.get());
        project.MainGroup().SetMinimumLength(1000.0);
        project.SongInfo().title = "Song";
        project.SetUserHooks(hooks());
    }
    ~RenderFixture() override { SaveLoad::SetProgressSink(nullptr); }

    ProjectUserHooks hooks()
    {
        ProjectUserHooks h;
        h.ask = [this](const char* body, const char*, unsigned, const std::string&) {
            messages.push_back(body);
            return 2;
        };
        return h;
    }

    TempDir dir;
    _tInitMixer setup{};
    std::unique_ptr<CPCMMixer> mixer;
    SineWorker* worker = nullptr;
    std::unique_ptr<CEngineRenderBackend> backend;
    CProject project;
    std::vector<std::string> messages;
};
} // namespace

TEST_F(RenderFixture, RendersTheWholeProjectAndCountsIt)
{
    const std::string target = dir / "Song.wav";
    ASSERT_TRUE(project.RenderProject(target, false));
    EXPECT_FALSE(project.IsRenderCancelled());
    EXPECT_EQ(project.FilePreferences().numMixDownsOrBurns, 1);
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(Exists(target));
    int status = -1;
    const std::string seconds = RunCommand("soxi -D '" + target + "' 2>/dev/null", &status);
    if (status == 0)
    {
        EXPECT_NEAR(std::stod(seconds), 1.0, 0.02) << "the project's length, one second";
    }
    // A target without a format the worker writes is refused before anything is made.
    EXPECT_FALSE(project.RenderProject(dir / "Song.xyz", false));
    EXPECT_FALSE(Exists(dir / "Song.xyz"));
    EXPECT_EQ(project.FilePreferences().numMixDownsOrBurns, 1);
}

TEST_F(RenderFixture, OneFilePerMarkerSectionNamedAfterTheMarkers)
{
    MarkerTracks tracks;
    tracks.markers = {{0, "Intro"}, {300, "Verse"}, {600, "Outro"}};
    project.SetTracks(&tracks);
    project.FilePreferences().bCreateFilesForEachMarker = true;
    project.FilePreferences().bUseMarkerTitlesForTrackNames = true;
    ASSERT_TRUE(project.RenderProject(dir / "Song.wav", false));
    EXPECT_EQ(tracks.stops, 1);
    EXPECT_EQ(tracks.reopens, 1);
    for (const char* name : {"01. Intro.WAV", "02. Verse.WAV", "03. Outro.WAV"})
        EXPECT_TRUE(Exists(dir / name)) << name;
    EXPECT_FALSE(Exists(dir / "Song.wav"));
    int status = -1;
    const std::string seconds = RunCommand("soxi -D '" + (dir / "02. Verse.WAV") + "' 2>/dev/null", &status);
    if (status == 0)
    {
        EXPECT_NEAR(std::stod(seconds), 0.3, 0.02);
    }
}

TEST_F(RenderFixture, CancelledOrFailedRenderLeavesNoFileAndIsNotCounted)
{
    const std::string target = dir / "Song.wav";
    // Cancelled while the worker has written part of the file.
    worker->stallAfter = 5;
    CancelAtFirstPoll cancel;
    SaveLoad::SetProgressSink(&cancel);
    EXPECT_TRUE(project.RenderProject(target, false)) << "a cancel is no failure";
    SaveLoad::SetProgressSink(nullptr);
    EXPECT_TRUE(project.IsRenderCancelled());
    EXPECT_FALSE(Exists(target));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(project.FilePreferences().numMixDownsOrBurns, 0);

    // The disk fails half-way: one message, no file, not counted.
    worker->stallAfter = -1;
    worker->blocks = 0;
    worker->failAfter = 20;
    EXPECT_FALSE(project.RenderProject(target, false));
    EXPECT_FALSE(project.IsRenderCancelled());
    EXPECT_FALSE(Exists(target));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Err_RenderFailedBody");
    EXPECT_EQ(project.FilePreferences().numMixDownsOrBurns, 0);

    // The same worker renders fine afterwards.
    worker->failAfter = -1;
    EXPECT_TRUE(project.RenderProject(target, false));
    EXPECT_TRUE(Exists(target));
    EXPECT_EQ(project.FilePreferences().numMixDownsOrBurns, 1);
}
