// The initial scan: reads of one second reported through the callback, pause
// and cancel, stored peak files used while fresh and rebuilt when stale.
#include "sounds/SoundTestSupport.h"

#include "fileutil/CFileObj.h"
#include "tonehub/sounds/CInitialLoad.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/NewPeaks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

using namespace soundtest;

namespace
{
struct Recorder
{
    std::vector<DWORD> counts;
    std::vector<int> answers; // answered in turn; then 1
    size_t next = 0;

    static int callback(DWORD count, void* user)
    {
        auto* self = static_cast<Recorder*>(user);
        self->counts.push_back(count);
        return self->next < self->answers.size() ? self->answers[self->next++] : 1;
    }
};

class InitialScan : public ::testing::Test
{
protected:
    SoundEngineFixture engine;
    std::string path;

    void SetUp() override
    {
        path = engine.file("t.wav");
        MustRun("sox -n -r 44100 -b 16 -c 2 '" + path + "' synth 2.5 sine 440");
    }

    // Runs a load with peaks; returns its result.
    int load(CInitialLoad& loader, Recorder& recorder)
    {
        CFileObj* file = new CFileObj();
        EXPECT_EQ(file->Open(path.c_str(), 0, 0), 1);
        const int result = loader.DoInitialLoad(file, 0, 1, 1, 1, 1, &Recorder::callback, &recorder, 0, 0);
        DeleteRefObject(&file);
        return result;
    }

    std::string peakFile()
    {
        CFileObj file;
        file.Open(path.c_str(), 0, 0);
        char out[MAX_PATH];
        NewPeaks::GeneratePeakFileName(&file, out);
        return out;
    }
};
}

TEST_F(InitialScan, ReadsOneSecondAtATime)
{
    CInitialLoad loader;
    Recorder recorder;
    ASSERT_EQ(load(loader, recorder), 1);
    EXPECT_EQ(recorder.counts, (std::vector<DWORD>{0, 176400, 176400, 88200}));
    EXPECT_DOUBLE_EQ(loader.GetActualLength(), 2500.0);
    ASSERT_NE(loader.GetNewPeaks(), nullptr);
    EXPECT_EQ(loader.GetNewPeaks()->NumPeaks(), 2500u);
    EXPECT_FALSE(loader.GetNewPeaks()->IsWriting());
    EXPECT_EQ(loader.DataEnd() - loader.DataStart(), 441000);
}

TEST_F(InitialScan, PauseAsksAgainWithoutReading)
{
    CInitialLoad loader;
    Recorder recorder;
    recorder.answers = {1, -1, -1, 1};
    ASSERT_EQ(load(loader, recorder), 1);
    EXPECT_EQ(recorder.counts, (std::vector<DWORD>{0, 176400, 0, 0, 176400, 88200}));
    EXPECT_DOUBLE_EQ(loader.GetActualLength(), 2500.0);
}

TEST_F(InitialScan, CancelBeforeAnythingIsRead)
{
    CInitialLoad loader;
    Recorder recorder;
    recorder.answers = {0};
    ASSERT_EQ(load(loader, recorder), 1);
    EXPECT_EQ(recorder.counts, (std::vector<DWORD>{0, 441000}));
    EXPECT_EQ(loader.GetNewPeaks(), nullptr);
    EXPECT_DOUBLE_EQ(loader.GetActualLength(), 2500.0);
    EXPECT_FALSE(std::filesystem::exists(peakFile()));
}

TEST_F(InitialScan, CancelInTheMiddle)
{
    CInitialLoad loader;
    Recorder recorder;
    recorder.answers = {1, 0};
    ASSERT_EQ(load(loader, recorder), 1);
    EXPECT_EQ(recorder.counts, (std::vector<DWORD>{0, 176400, 441000}));
    EXPECT_EQ(loader.GetNewPeaks(), nullptr);
    EXPECT_EQ(loader.DataEnd() - loader.DataStart(), 176400);
    EXPECT_DOUBLE_EQ(loader.GetActualLength(), 2500.0);
}

TEST_F(InitialScan, FreshPeakFileIsUsedStaleOneRebuilt)
{
    {
        CInitialLoad first;
        Recorder recorder;
        ASSERT_EQ(load(first, recorder), 1);
    }
    const std::string peaks = peakFile();
    ASSERT_TRUE(std::filesystem::exists(peaks));

    // Fresh: no reading pass, the length is the peak file's.
    {
        CInitialLoad again;
        Recorder recorder;
        ASSERT_EQ(load(again, recorder), 1);
        EXPECT_EQ(recorder.counts, (std::vector<DWORD>{0, 441000}));
        ASSERT_NE(again.GetNewPeaks(), nullptr);
        EXPECT_DOUBLE_EQ(again.GetActualLength(), 2500.0);
    }

    // The sound file changes after its peak file was written: rebuilt.
    MustRun("sox -n -r 44100 -b 16 -c 2 '" + path + "' synth 1.5 sine 440");
    const auto now = std::filesystem::last_write_time(path);
    std::filesystem::last_write_time(peaks, now - std::chrono::hours(1));
    {
        CInitialLoad rebuilt;
        Recorder recorder;
        ASSERT_EQ(load(rebuilt, recorder), 1);
        EXPECT_EQ(recorder.counts, (std::vector<DWORD>{0, 176400, 88200}));
        ASSERT_NE(rebuilt.GetNewPeaks(), nullptr);
        EXPECT_EQ(rebuilt.GetNewPeaks()->NumPeaks(), 1500u);
    }
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 0, 0), 1);
    EXPECT_DOUBLE_EQ(sound.DataLength(), 1500.0);
    EXPECT_EQ(ReadBytes(peaks).size(), 112u + 2 * 1500);
}

TEST_F(InitialScan, CompressedScanPausesAndCancels)
{
    const std::string adpcm = engine.file("a.wav");
    MustRun("ffmpeg -nostdin -loglevel error -i '" + path + "' -c:a adpcm_ima_wav '" + adpcm + "'");
    auto run = [&](Recorder& recorder, CInitialLoad& loader) {
        CFileObj* file = new CFileObj();
        EXPECT_EQ(file->Open(adpcm.c_str(), 0, 0), 1);
        const int result = loader.DoInitialLoad(file, 0, 1, 1, 1, 1, &Recorder::callback, &recorder, 0, 0);
        DeleteRefObject(&file);
        return result;
    };
    {
        CInitialLoad loader;
        Recorder recorder;
        recorder.answers = {1, -1, -1, -1, 1};
        ASSERT_EQ(run(recorder, loader), 1);
        ASSERT_GE(recorder.counts.size(), 6u);
        EXPECT_EQ(recorder.counts[0], 0u);
        EXPECT_GT(recorder.counts[1], 0u);
        EXPECT_EQ(recorder.counts[2], 0u);
        EXPECT_EQ(recorder.counts[3], 0u);
        EXPECT_EQ(recorder.counts[4], 0u);
        EXPECT_GT(recorder.counts[5], 0u);
        EXPECT_NEAR(loader.GetActualLength(), 2500.0, 25.0);
        ASSERT_NE(loader.GetNewPeaks(), nullptr);
    }
    {
        std::filesystem::remove_all(engine.tempFolder());
        CInitialLoad loader;
        Recorder recorder;
        recorder.answers = {1, 1, 0};
        ASSERT_EQ(run(recorder, loader), 1);
        EXPECT_EQ(loader.GetNewPeaks(), nullptr);
        // Without peaks or a length the length comes from the data size.
        EXPECT_GT(loader.GetActualLength(), 0.0);
    }
}
