// Recording rules: file names stay one bounded component in the recording
// folder, the recording window of punch and loop, the count-in, the take lane
// a recording goes to and the WAV size guard.
#include "RecordingRules.h"

#include "tonehub/tempo/TempoMap.h"
#include "utilities/FileSystemHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace transport;

namespace
{
struct TempFolder
{
    fs::path path;
    TempFolder()
    {
        char pattern[] = "/tmp/pvtransport-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string Slash() const { return path.string() + "/"; }
};
} // namespace

TEST(RecordingFileName, NamesFollowTrackNumberNameAndUniqueNumber)
{
    TempFolder folder;
    SetNextUniqueFileID(6);
    std::string path;
    ASSERT_TRUE(MakeRecordingFileName(folder.Slash(), 2, "Lead Vox", kRecordOgg, path));
    EXPECT_EQ(path, folder.Slash() + "03 Lead Vox [7].ogg");

    // A file of the next number already there is passed over.
    std::ofstream(folder.Slash() + "01 [8].wav") << "x";
    ASSERT_TRUE(MakeRecordingFileName(folder.path.string(), 0, "", kRecordWav, path));
    EXPECT_EQ(path, folder.Slash() + "01 [9].wav");

    ASSERT_TRUE(MakeRecordingFileName(folder.Slash(), 11, "Bass", kRecordFlac, path));
    EXPECT_EQ(path, folder.Slash() + "12 Bass [10].flac");
}

TEST(RecordingFileName, TrackNamesFromProjectsStayOneComponentInTheFolder)
{
    TempFolder folder;
    SetNextUniqueFileID(0);
    struct Case
    {
        std::string name;
        std::string expected; // the name part, before " [n].wav"
    } cases[] = {
        {"../../etc/passwd", "01 etc passwd"},
        {"a/b\\c:d*e?f\"g<h>i|j", "01 a b c d e f g h i j"},
        {"..", "01"},
        {".hidden", "01 hidden"},
        {std::string("tab\there\nnl", 11), "01 tab here nl"},
    };
    for (const auto& c : cases)
    {
        std::string path;
        ASSERT_TRUE(MakeRecordingFileName(folder.Slash(), 0, c.name, kRecordWav, path)) << c.name;
        const fs::path p(path);
        EXPECT_EQ(p.parent_path(), folder.path) << c.name;
        const std::string file = p.filename().string();
        EXPECT_EQ(file.substr(0, file.find(" [")), c.expected) << c.name;
    }
}

TEST(RecordingFileName, LongNamesAreCutToOneBoundedComponent)
{
    TempFolder folder;
    SetNextUniqueFileID(0);
    // "é" is two bytes: a cut never splits it.
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "\xC3\xA9";
    struct Case
    {
        std::string name;
        std::string expectedStart;
    } cases[] = {
        {std::string(300, 'x'), "01 xxx"},
        {accents, "01 \xC3\xA9"},
    };
    for (const auto& c : cases)
    {
        std::string path;
        ASSERT_TRUE(MakeRecordingFileName(folder.Slash(), 0, c.name, kRecordWav, path)) << c.name.size();
        const fs::path p(path);
        EXPECT_EQ(p.parent_path(), folder.path);
        const std::string file = p.filename().string();
        EXPECT_LE(file.size(), kMaxRecordingNameBytes);
        EXPECT_LT(path.size(), static_cast<size_t>(MAX_PATH));
        EXPECT_EQ(file.compare(0, c.expectedStart.size(), c.expectedStart), 0) << file;
        const std::string stem = file.substr(0, file.rfind(" ["));
        ASSERT_FALSE(stem.empty());
        EXPECT_NE(stem.back(), ' ') << file;
        // Whole UTF-8 sequences only: the last lead byte has all its continuation bytes.
        size_t lead = stem.size();
        while (lead > 0 && (static_cast<unsigned char>(stem[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0 && (static_cast<unsigned char>(stem[lead - 1]) & 0xE0) == 0xC0)
            EXPECT_EQ(stem.size() - lead, 1u) << file;
        // The file can be made.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fclose(f);
    }
    // Wherever the cut falls in a run of blanks, none is left at the end.
    for (size_t ys = 190; ys < 250; ++ys)
    {
        std::string path;
        ASSERT_TRUE(MakeRecordingFileName(folder.Slash(), 0, std::string(ys, 'y') + "    z", kRecordWav, path));
        const std::string file = fs::path(path).filename().string();
        const std::string stem = file.substr(0, file.rfind(" ["));
        EXPECT_NE(stem.back(), ' ') << file;
    }
}

TEST(RecordingFileName, RefusesWhatCannotBeASafeName)
{
    TempFolder folder;
    std::string path = "untouched";
    RecordingNameError error;
    // A folder that leaves no room for the number, the mark and the extension.
    const std::string deep = "/" + std::string(240, 'd') + "/";
    EXPECT_FALSE(MakeRecordingFileName(deep, 0, "Vox", kRecordWav, path, &error));
    EXPECT_EQ(error, RecordingNameError::NameTooLong);
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(MakeRecordingFileName(folder.Slash(), 0, "ok", 3, path, &error));
    EXPECT_EQ(error, RecordingNameError::BadFileType);
    for (const char* bad : {"", "relative/folder/", "/tmp/../etc/", "/tmp/./x/"})
    {
        EXPECT_FALSE(MakeRecordingFileName(bad, 0, "ok", kRecordWav, path, &error)) << bad;
        EXPECT_EQ(error, RecordingNameError::NoFolder) << bad;
    }
    // Backslashes of a stored folder are read as separators.
    EXPECT_EQ(NormaliseRecordingFolder("\\home\\me\\\\Recordings"), "/home/me/Recordings/");
    EXPECT_EQ(NormaliseRecordingFolder("C:\\Recordings\\"), "");
}

TEST(RecordingFormat, ChannelsFollowTheInputAndPluginOutputsAreFloat)
{
    WAVEFORMATEX base{1, 2, 44100, 176400, 4, 16, 0};
    const WAVEFORMATEX mono = BuildRecordingFormat(false, 48000, base, 1);
    EXPECT_EQ(mono.nChannels, 1);
    EXPECT_EQ(mono.nBlockAlign, 2);
    EXPECT_EQ(mono.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(mono.nSamplesPerSec, 44100u);

    const WAVEFORMATEX plugin = BuildRecordingFormat(true, 48000, base, 2);
    EXPECT_EQ(plugin.wFormatTag, 3);
    EXPECT_EQ(plugin.nChannels, 2);
    EXPECT_EQ(plugin.wBitsPerSample, 32);
    EXPECT_EQ(plugin.nBlockAlign, 8);
    EXPECT_EQ(plugin.nSamplesPerSec, 48000u);
    EXPECT_EQ(plugin.nAvgBytesPerSec, 384000u);
    EXPECT_EQ(plugin.cbSize, 0);
}

TEST(RecordingWindow, PunchAndLoopTable)
{
    struct Case
    {
        const char* what;
        double x;
        bool looping;
        double l0, l1;
        bool punch;
        double p0, p1;
        bool ok;
        double delay, length, leadOut;
    } cases[] = {
        {"free recording", 1234, false, 0, 0, false, 0, 0, true, 0, -1, 0},
        {"before the punch", 1000, false, 0, 0, true, 3000, 5000, true, 2000, 2000, 0},
        {"inside the punch", 4000, false, 0, 0, true, 3000, 5000, true, 0, 1000, 0},
        {"at the punch end", 5000, false, 0, 0, true, 3000, 5000, false, 0, 0, 0},
        {"loop from its start", 1000, true, 1000, 3000, false, 0, 0, true, 0, 2000, 0},
        {"loop, start outside", 500, true, 1000, 3000, false, 0, 0, true, 0, 2000, 0},
        {"loop, mid pass", 2500, true, 1000, 3000, false, 0, 0, true, 0, 500, 0},
        {"loop with punch inside, before it", 1000, true, 1000, 5000, true, 2000, 4000, true, 1000, 2000, 1000},
        {"loop with punch, after it", 4500, true, 1000, 5000, true, 2000, 4000, true, 1500, 2000, 1000},
        {"loop with punch, inside it", 3000, true, 1000, 5000, true, 2000, 4000, true, 0, 1000, 1000},
        {"punch before the loop", 2000, true, 1000, 5000, true, 0, 1000, false, 0, 0, 0},
        {"punch after the loop", 2000, true, 1000, 5000, true, 5000, 6000, false, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        RecordingWindow w;
        ASSERT_EQ(ComputeRecordingWindow(c.x, c.looping, c.l0, c.l1, c.punch, c.p0, c.p1, w), c.ok) << c.what;
        if (!c.ok)
            continue;
        EXPECT_DOUBLE_EQ(w.delay, c.delay) << c.what;
        EXPECT_DOUBLE_EQ(w.length, c.length) << c.what;
        EXPECT_DOUBLE_EQ(w.leadOut, c.leadOut) << c.what;
    }
}

TEST(RecordingWindow, PunchRecordRange)
{
    double s = 0, e = 0;
    ComputePunchRecordRange(false, 100, 200, false, 0, 1000, s, e);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(e, -1);
    ComputePunchRecordRange(true, 100, 200, false, 0, 1000, s, e);
    EXPECT_EQ(s, 100);
    EXPECT_EQ(e, 200);
    ComputePunchRecordRange(false, 100, 200, true, 500, 1000, s, e);
    EXPECT_EQ(s, 500);
    EXPECT_EQ(e, 1000);
    ComputePunchRecordRange(true, 600, 2000, true, 500, 1000, s, e);
    EXPECT_EQ(s, 600);
    EXPECT_EQ(e, 1000);
}

TEST(CountIn, StartsFromBeatOneMeasuresBefore)
{
    TempoMap tempo; // 120 BPM, 4/4: a measure lasts 2000 ms
    // Measure 5 beat 3 = 9000 ms; two bars of count-in start at measure 3 (4000 ms).
    EXPECT_NEAR(ComputeCountInLeadIn(tempo, 9000.0, false, 0, 0, 2), 5000.5, 1e-6);
    // On a measure line, one bar back.
    EXPECT_NEAR(ComputeCountInLeadIn(tempo, 8000.0, false, 0, 0, 1), 2000.5, 1e-6);
    EXPECT_EQ(ComputeCountInLeadIn(tempo, 9000.0, false, 0, 0, 0), 0.0);
    // Outside the loop the recording starts at the loop start (measure 2 = 2000 ms).
    EXPECT_NEAR(ComputeCountInLeadIn(tempo, 9000.0, true, 2000.0, 6000.0, 1), 2000.5, 1e-6);
    // At 60 BPM every adjusted time doubles.
    TempoMap slow;
    slow.AddTempoEvent(0.0, true, 60.0, false, 0, false, 4, 4, 0, true, -1, palScaleChromatic);
    EXPECT_NEAR(ComputeCountInLeadIn(slow, 18000.0, false, 0, 0, 2), 10001.0, 1e-6);
}

TEST(RecordingLane, LaneRuleTable)
{
    struct Case
    {
        const char* what;
        LaneRuleInput in;
        int lane;
    } cases[] = {
        {"replace: selected lane", {2, true, 3, true, 1, 0, 0, 2, 4}, 2},
        {"takes while looping: free lane", {0, true, 3, true, 1, 0, 0, 2, 4}, 3},
        {"overdub, caret on the track", {1, false, 3, true, 1, 5, 5, 2, 4}, 1},
        {"caret below the track", {0, false, 3, false, 1, 7, 5, 2, 4}, 2},
        {"caret above the track", {0, false, 3, false, 1, 3, 5, 2, 4}, 0},
        {"clamped to the last lane", {2, false, 0, false, 0, 0, 0, 9, 4}, 3},
        {"clamped to lane 0", {2, false, 0, false, 0, 0, 0, -1, 4}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingLaneFor(c.in), c.lane) << c.what;
}

TEST(WavGuard, StopsFiveSecondsBeforeFourGiB)
{
    // 16-bit stereo 44.1 kHz: 176,400 bytes a second; the limit is
    // 4,294,967,295 - 882,000 bytes.
    const double limitMs = (4294967295.0 - 882000.0) / 176400.0 * 1000.0;
    EXPECT_FALSE(WavRecordingTooLarge(4, 44100, limitMs - 1.0));
    EXPECT_TRUE(WavRecordingTooLarge(4, 44100, limitMs + 1.0));
    // 32-bit float stereo at 96 kHz: six hours are far beyond it, and the
    // byte count does not wrap around.
    EXPECT_TRUE(WavRecordingTooLarge(8, 96000, 6.0 * 3600 * 1000));
    EXPECT_FALSE(WavRecordingTooLarge(8, 96000, 60.0 * 1000));
    EXPECT_FALSE(WavRecordingTooLarge(0, 44100, 1e9));
}
