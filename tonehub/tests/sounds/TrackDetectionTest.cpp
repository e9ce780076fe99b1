// Track detection by silence on the peaks of sox-made audio with known gaps:
// 2 s of 1 kHz tone, 2 s of silence, 2 s of tone, 2 s of silence (48 kHz).
#include "sounds/SoundTestSupport.h"

#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/sounds/TrackDetection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace soundtest;

static bool operator==(const TrackInfo& a, const TrackInfo& b)
{
    return a.startTime == b.startTime && a.stopTime == b.stopTime;
}

static void PrintTo(const TrackInfo& t, std::ostream* os)
{
    *os << "{" << t.startTime << ", " << t.stopTime << "}";
}

namespace
{
class TrackDetection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!pvtest::haveTool("sox"))
            GTEST_SKIP() << "sox is not installed";
        raw = engine.file("gaps.raw");
        MustRun("sox -n -r 48000 -c 1 -b 16 -e signed-integer -t raw '" + raw +
                "' synth 2 sine 1000 pad 0 2 repeat 1");
        const std::vector<char> pcm = ReadBytes(raw);
        ASSERT_EQ(pcm.size(), 8u * 48000 * 2);
        WAVEFORMATEX f{};
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = 1;
        f.nSamplesPerSec = 48000;
        f.wBitsPerSample = 16;
        f.nBlockAlign = 2;
        f.nAvgBytesPerSec = 96000;
        const std::string path = engine.file("gaps.mpk");
        ASSERT_TRUE(peaks.CreatePeakFile(path.c_str(), f));
        peaks.WritePeakData(pcm.data(), static_cast<DWORD>(pcm.size()));
        peaks.FinishPeakFile();
        ASSERT_EQ(peaks.NumPeaks(), 8001u); // the last millisecond is a partial one
    }

    std::vector<TrackInfo> Find(int start, int stop, int threshold, double minTrackSeconds, int minSilence)
    {
        return *AutoCreateMarkersFromPeaks(&peaks, 0.0, peaks.GetLengthOfSound(), start, stop, threshold,
                                           minTrackSeconds / 60.0, minSilence);
    }

    SoundEngineFixture engine;
    std::string raw;
    NewPeaks peaks;
};
} // namespace

TEST_F(TrackDetection, TracksBetweenTheGaps)
{
    // Silences found: the level's rise 0..4, then 2019..3999 and 6019..8000
    // (edges pulled in to where the level reaches zero).
    struct Case
    {
        const char* name;
        int start, stop, threshold;
        double minTrackSeconds;
        int minSilence;
        std::vector<TrackInfo> tracks;
    };
    const Case cases[] = {
        {"500 ms margin", -1, -1, 10, 1.0, 1000, {{0, 2519}, {3499, 6519}}},
        {"750 ms margin above 1500 ms of silence", -1, -1, 10, 1.0, 1600, {{0, 2769}, {3249, 6769}}},
        // The middle gap is dropped: one track up to the trailing silence.
        {"gaps too short to count", -1, -1, 10, 1.0, 2500, {{0, 6769}}},
        // No span is long enough: the whole sound up to n - 1.
        {"tracks shorter than the minimum", -1, -1, 10, 2.5, 1000, {{0, 8000}}},
        // All quiet: one silence whose start is pulled in to the first gap.
        {"nothing passes a full-scale threshold", -1, -1, 100, 1.0, 1000, {{0, 2519}}},
        {"a span inside the sound", 3000, 7000, 10, 1.0, 1000, {{3499, 6519}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.start, c.stop, c.threshold, c.minTrackSeconds, c.minSilence), c.tracks) << c.name;
}

TEST_F(TrackDetection, SharedListAndMissingPeaks)
{
    std::vector<TrackInfo>* first = AutoCreateMarkersFromPeaks(&peaks, 0.0, 8000.0, -1, -1, 10, 1.0 / 60, 1000);
    ASSERT_EQ(first->size(), 2u);
    // No peak data: the whole span as one track.
    std::vector<TrackInfo>* second = AutoCreateMarkersFromPeaks(nullptr, 100.0, 5000.0, -1, -1, 10, 1.0 / 60, 1000);
    EXPECT_EQ(first, second);
    EXPECT_EQ(*second, (std::vector<TrackInfo>{{0, 5000}}));
}
