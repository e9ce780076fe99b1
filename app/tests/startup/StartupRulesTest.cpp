#include "CrashRecord.h"
#include "DefaultDeviceList.h"
#include "FileActivity.h"
#include "InstanceLock.h"
#include "LogArchive.h"
#include "StartupHelpers.h"
#include "fileutil/MyInternetAccess.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <map>

using namespace pvstart;

TEST(BuildNumber, MajorTimesTenThousandPlusThirdTimesHundredPlusFourth)
{
    EXPECT_EQ(BuildNumberFromVersionText("10.0.1.600"), 100700);
    EXPECT_EQ(BuildNumberFromVersionText("10.5.0.1"), 100001);
    EXPECT_EQ(BuildNumberFromVersionText("9.0.12.3"), 91203);
    EXPECT_EQ(BuildNumberFromVersionText("10.0.1"), 0);
    EXPECT_EQ(BuildNumberFromVersionText("10.0.1.600x"), 0);
    EXPECT_EQ(BuildNumberFromVersionText(""), 0);
}

TEST(FontAdjuster, EmptyAddsTwoMissingAddsNothing)
{
    EXPECT_EQ(AdjustedFontHeight(13, FontAdjustFromText("FontAdjuster", "")), 15);
    EXPECT_EQ(AdjustedFontHeight(13, FontAdjustFromText("FontAdjuster", "FontAdjuster")), 13);
    EXPECT_EQ(AdjustedFontHeight(13, FontAdjustFromText("FontAdjuster", "-1")), 12);
    EXPECT_EQ(AdjustedFontHeight(11, FontAdjustFromText("FontAdjuster", "3")), 14);
    EXPECT_TRUE(FaceSays("Roboto Bold", "bold"));
    EXPECT_FALSE(FaceSays("Roboto", "bold"));
    EXPECT_TRUE(FaceSays("Sans ITALIC", "italic"));
}

TEST(WindowTitle, NameFileAndUnsavedMark)
{
    EXPECT_EQ(MakeWindowTitle("Palaveen 10", "", "/home/u/Demo.plv10", false, true), "Palaveen 10 - Demo.plv10 *");
    EXPECT_EQ(MakeWindowTitle("Palaveen 10", "", "", false, false), "Palaveen 10");
    EXPECT_EQ(MakeWindowTitle("P", " School", "", true, false), "P School [USING TEST SERVER]");
}

TEST(ProgramGlobals, InternetAccessOpensOnceAndCommonDataIsTheProgramFolder)
{
    ASSERT_TRUE(pvstart::OpenInternetAccess());
    void* first = pvstart::ProgramInternetAccess().InternetHandle();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(pvstart::OpenInternetAccess());
    EXPECT_EQ(pvstart::ProgramInternetAccess().InternetHandle(), first) << "a later call keeps the open handle";
    EXPECT_EQ(pvstart::GetCommonDataFolderString().toStdString(), pvstart::MakeProgramFolders().commonData);
    EXPECT_TRUE(pvstart::GetCommonDataFolderString().isNotEmpty());
}

TEST(CrashRecord, StatesAndTheirMeaning)
{
    juce::TemporaryFile folderHolder;
    const juce::File folder = folderHolder.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const std::string path = folder.getFullPathName().toStdString();
    EXPECT_EQ(pvcrash::ReadSessionRecord(path), "");

    struct Case
    {
        pvcrash::SessionRecord record;
        const char* bytes;
        bool copyLog;
        bool crashed;
    };
    const Case cases[] = {
        {pvcrash::SessionRecord::Running, "crashed = 1\r\nbacked up logs = 0\r\n", true, true},
        {pvcrash::SessionRecord::CrashHandled, "crashed = 1\r\nbacked up logs = 1\r\n", false, true},
        {pvcrash::SessionRecord::CleanExit, "crashed = 0\r\nbacked up logs = 1\r\n", false, false},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(pvcrash::WriteSessionRecord(path, c.record));
        juce::MemoryBlock raw;
        ASSERT_TRUE(folder.getChildFile("lastSession.txt").loadFileAsData(raw));
        EXPECT_EQ(raw.toString().toStdString(), c.bytes) << "CR LF, no byte-order mark";
        const std::string content = pvcrash::ReadSessionRecord(path);
        EXPECT_EQ(pvcrash::RecordAsksForLogCopy(content), c.copyLog) << c.bytes;
        EXPECT_EQ(pvcrash::RecordSaysCrashed(content), c.crashed) << c.bytes;
    }
    // Position-free substring test.
    EXPECT_TRUE(pvcrash::RecordAsksForLogCopy("backed up logs = 0\ncrashed = 1"));
    EXPECT_FALSE(pvcrash::RecordAsksForLogCopy("Crashed = 1\nbacked up logs = 0"));
    folder.deleteRecursively();
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstReleases)
{
    juce::TemporaryFile file;
    const std::string path = file.getFile().getFullPathName().toStdString();
    InstanceLock first;
    InstanceLock second;
    EXPECT_EQ(first.Acquire(path), InstanceLock::Result::Acquired);
    EXPECT_EQ(second.Acquire(path), InstanceLock::Result::HeldElsewhere);
    first.Release();
    EXPECT_EQ(second.Acquire(path), InstanceLock::Result::Acquired);
    EXPECT_EQ(InstanceLock().Acquire("/nonexistent-folder/x.lock"), InstanceLock::Result::Failed);
}

namespace
{
constexpr std::uint64_t MB = 1048576;
}

TEST(LogArchive, TextsFirstThenDumpsBelowTwoHundredMegabytes)
{
    const std::vector<pvcrash::LogFileInfo> files = {
        {"a.dmp", 40 * MB},          {"Palaveen10-Log.txt", 150 * MB}, {"b.dmp", 40 * MB},
        {"shot.jpg", 0},             {"NOTES.TXT", 5},                 {"LogBackup/PLB-x.txt", 0},
        {"recovery.plv10", 0},       {"other.zip", 10},                {"c.DMP", 1},
    };
    const pvcrash::LogArchivePlan plan = pvcrash::PlanLogArchive(files);
    const std::vector<std::string> added = {"Palaveen10-Log.txt", "shot.jpg", "LogBackup/PLB-x.txt",
                                            "recovery.plv10", "a.dmp"};
    EXPECT_EQ(plan.added, added);
    EXPECT_EQ(plan.skipped, std::vector<std::string>{"b.dmp"});
    EXPECT_EQ(plan.totalBytes, 190 * MB);
    ASSERT_FALSE(plan.lines.empty());
    EXPECT_NE(plan.lines.back().find("Skipping big dmp file b.dmp"), std::string::npos);

    // A dump that would reach exactly 200 MB does not fit.
    const pvcrash::LogArchivePlan exact = pvcrash::PlanLogArchive({{"l.txt", 100 * MB}, {"d.dmp", 100 * MB}});
    EXPECT_EQ(exact.skipped, std::vector<std::string>{"d.dmp"});
}

TEST(LogArchive, ZipHoldsThePlannedFilesUnderRelativeNames)
{
    juce::TemporaryFile holder;
    const juce::File folder = holder.getFile();
    ASSERT_TRUE(folder.createDirectory());
    folder.getChildFile("Palaveen10-Log.txt").replaceWithText("log line\r\n");
    folder.getChildFile("Palaveen10-Crash.dmp").replaceWithText("dump");
    folder.getChildFile("LogBackup").createDirectory();
    folder.getChildFile("LogBackup/PLB-1.txt").replaceWithText("old");
    folder.getChildFile("ignored.TXT").replaceWithText("x");
    const std::string log = folder.getChildFile("Palaveen10-Log.txt").getFullPathName().toStdString();
    std::vector<std::string> lines;
    EXPECT_EQ(pvcrash::ZipUpLogs(log, [&](const std::string& l) { lines.push_back(l); }), 3);
    juce::ZipFile zip(juce::File(pvcrash::GetLogArchivePath(log)));
    ASSERT_EQ(zip.getNumEntries(), 3);
    EXPECT_NE(zip.getIndexOfFileName("LogBackup/PLB-1.txt"), -1);
    EXPECT_EQ(zip.getIndexOfFileName("ignored.TXT"), -1);
    EXPECT_EQ(lines.front(), "ZipUpLogs enter");
    EXPECT_EQ(lines.back(), "ZipUpLogs exit");
    // unzip agrees.
    juce::ChildProcess unzip;
    if (unzip.start(juce::StringArray{"unzip", "-t", juce::String(pvcrash::GetLogArchivePath(log))}))
    {
        const juce::String out = unzip.readAllProcessOutput();
        EXPECT_TRUE(out.contains("No errors detected")) << out;
    }
    // The consent dialog lists the same files.
    EXPECT_EQ(pvcrash::ListFilesToUpload(log).size(), 3u);
    // A folder that cannot take the archive reports failure and leaves nothing.
    folder.getChildFile("Logfiles-zip.zip").deleteFile();
    folder.setReadOnly(true, false);
    if (!folder.getChildFile("probe").create().wasOk())
    {
        EXPECT_EQ(pvcrash::ZipUpLogs(log, [](const std::string&) {}), -1);
        EXPECT_FALSE(folder.getChildFile("Logfiles-zip.zip").exists());
    }
    folder.setReadOnly(false, false);
    folder.deleteRecursively();
}

TEST(LogArchive, UploadHostMustBeAPlainHostName)
{
    EXPECT_FALSE(pvcrash::IsUsableUploadHost(""));
    EXPECT_TRUE(pvcrash::IsUsableUploadHost("reports.example.org"));
    EXPECT_FALSE(pvcrash::IsUsableUploadHost("http://reports.example.org"));
    EXPECT_FALSE(pvcrash::IsUsableUploadHost("example.org/path"));
    EXPECT_FALSE(pvcrash::IsUsableUploadHost("-x"));
}

namespace
{
class FakeFinder : public IDeviceFinder
{
public:
    std::map<std::string, int> asio, playback, recording;
    int waveRTCount = 0;
    int FindASIODevice(const std::string& name, int, bool) override { return Find(asio, name); }
    int FindPlaybackDevice(int type, const std::string& name, int, bool) override
    {
        return Find(playback, std::to_string(type) + name);
    }
    int FindRecordingDevice(int type, const std::string& name, int, bool) override
    {
        return Find(recording, std::to_string(type) + name);
    }
    int QueryNumPlaybackDevices(int type) override { return type == 2 ? waveRTCount : 1; }
    int GetDefaultWaveRTPlaybackDevice() override { return 3; }
    void GetClosestWaveRTFormat(int, DevicePreferences& prefs) override { prefs.waveRTSampleRate = 48000; }

private:
    static int Find(const std::map<std::string, int>& m, const std::string& key)
    {
        auto it = m.find(key);
        return it == m.end() ? -1 : it->second;
    }
};

struct ListRun
{
    DevicePreferences prefs;
    std::vector<std::string> lines;
};

ListRun RunList(const std::map<std::string, std::string>& list, FakeFinder& finder, int cpu)
{
    ListRun run;
    ReadDefaultDeviceList(
        [&](const std::string& key) {
            auto it = list.find(key);
            return it == list.end() ? key : it->second;
        },
        finder, cpu, run.prefs, [&](const std::string& line) { run.lines.push_back(line); });
    return run;
}
}

TEST(DefaultDeviceList, FirstPresentEntryWins)
{
    FakeFinder finder;
    finder.playback["2Speakers"] = 1;
    finder.recording["2Mic"] = 4;
    const ListRun run = RunList({{"NumEntries", "2"}, {"AudDriver_1", "1"}, {"AudPlayDevice_1", "Missing ASIO"},
                             {"AudDriver_2", "2"}, {"AudPlayDevice_2", "Speakers"}, {"AudRecDevice_2", "Mic"}},
                            finder, 3000);
    EXPECT_EQ(run.prefs.mixDeviceType, 2);
    EXPECT_EQ(run.prefs.mixWaveRTOutput, 1);
    EXPECT_EQ(run.prefs.mixWaveRTInput, 4);
    EXPECT_DOUBLE_EQ(run.prefs.mixWaveRTLatency, 50.0) << "no AudLatency_2";
    EXPECT_EQ(run.prefs.lastPlaybackDevice, "Speakers");
    bool asioFailed = false;
    for (const std::string& line : run.lines)
        asioFailed = asioFailed || line == "Failed to find ASIO device!!...going to next in list if it exists.";
    EXPECT_TRUE(asioFailed);
}

TEST(DefaultDeviceList, MissingDriverKeyReadsAsBufferedWaveWithFormat)
{
    FakeFinder finder;
    finder.playback["0Card"] = 2;
    const ListRun run = RunList({{"NumEntries", "1"}, {"AudPlayDevice_1", "Card"}, {"AudBuffers_1", "4"},
                             {"AudBufsize_1", "8192"}, {"AudSampleRate_1", "48000"}},
                            finder, 3000);
    EXPECT_EQ(run.prefs.mixDeviceType, 0);
    EXPECT_EQ(run.prefs.mixWaveOutput, 2);
    EXPECT_EQ(run.prefs.buffers, 4);
    EXPECT_EQ(run.prefs.bufferSize, 8192);
    EXPECT_EQ(run.prefs.bytesPerSecond, 48000 * 4);
    EXPECT_EQ(run.prefs.mixWaveInput, -1) << "no recording device found: unchanged";
}

TEST(DefaultDeviceList, FallbacksWithoutAList)
{
    FakeFinder finder;
    ListRun run = RunList({}, finder, 2000);
    EXPECT_EQ(run.prefs.bufferSize, 2048);
    EXPECT_EQ(run.prefs.buffers, 8);
    run = RunList({}, finder, 1000);
    EXPECT_EQ(run.prefs.bufferSize, DevicePreferences().bufferSize) << "slow processor: unchanged";
    finder.waveRTCount = 2;
    run = RunList({}, finder, 2000);
    EXPECT_EQ(run.prefs.mixDeviceType, 2);
    EXPECT_EQ(run.prefs.mixWaveRTOutput, 3);
    EXPECT_DOUBLE_EQ(run.prefs.mixWaveRTLatency, 20.0);
    run = RunList({}, finder, 1500);
    EXPECT_DOUBLE_EQ(run.prefs.mixWaveRTLatency, 50.0);
    // A list without a match changes nothing.
    run = RunList({{"NumEntries", "1"}, {"AudDriver_1", "2"}, {"AudPlayDevice_1", "Gone"}}, finder, 3000);
    EXPECT_EQ(run.prefs.mixDeviceType, 0);
    EXPECT_EQ(run.prefs.mixWaveRTOutput, -1);
}

TEST(FileActivity, NestedCallsShowOnceAndOffThreadCallsAreNeverLost)
{
    std::vector<bool> shown;
    FileActivityState state([&](bool active) { shown.push_back(active); });
    state.Set(true);
    state.Set(true);
    state.Set(false);
    EXPECT_TRUE(state.IsShown());
    state.Set(false);
    EXPECT_FALSE(state.IsShown());
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    state.Set(false);
    EXPECT_EQ(state.Count(), 0) << "unbalanced false stays at 0";

    // A true and a false posted before the message thread runs both take effect.
    shown.clear();
    state.Post(true);
    state.Post(false);
    EXPECT_EQ(state.ReplayPosted(), 2);
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    EXPECT_FALSE(state.IsShown());
    EXPECT_EQ(state.Count(), 0);
}

#include "GuiResources.h"

TEST(GuiResources, PaletteAndFonts)
{
    const auto& palette = TrackColourPalette();
    ASSERT_EQ(palette.size(), 38u);
    EXPECT_EQ(palette[29], 0xCC0000u);
    EXPECT_EQ(palette[37], 0xF7D38Du);
    EXPECT_EQ(palette[0], 0x296265u);

    // "Roboto Bold" is bold already: no bold flag; "Roboto" gets it.
    const GuiFontRecipe& bold11 = kGuiFonts[4];
    EXPECT_STREQ(bold11.name, "g_fontBold11");
    EXPECT_FALSE(MakeGuiFont(bold11, "Roboto Bold", 2).bold);
    EXPECT_TRUE(MakeGuiFont(bold11, "Roboto", 2).bold);
    EXPECT_EQ(MakeGuiFont(kGuiFonts[5], "Roboto", 2).height, 15) << "13 + 2";
    const GuiFont boldItalic = MakeGuiFont(kGuiFonts[2], "Roboto Italic", 0);
    EXPECT_TRUE(boldItalic.bold);
    EXPECT_FALSE(boldItalic.italic);
    EXPECT_EQ(boldItalic.height, 12);
}

TEST(GuiResources, CursorTableAndDpiSwitch)
{
    for (int i = 0; i < kNumCursors; ++i)
        EXPECT_EQ(kCursorTable[i].id, i);
    EXPECT_STREQ(kCursorTable[10].file, "palrez\\cursors\\cursor-resize.svg");
    EXPECT_FLOAT_EQ(kCursorTable[10].hotX, 11.5f);
    EXPECT_FLOAT_EQ(kCursorTable[6].hotY, 7.8f);
    EXPECT_STREQ(kCursorTable[32].file, "palrez\\cursors\\drag-up-down.svg");

    std::vector<std::string> lines;
    auto log = [&](const char* line) { lines.push_back(line); };
    EXPECT_TRUE(ApplyDpiAwarenessPreference(false, log));
    EXPECT_FALSE(ApplyDpiAwarenessPreference(true, log));
    EXPECT_EQ(lines.back(), "Disabling DPI awareness: unable to load SetProcessDpiAwarenessContext");
}

#include "CBrushCache.h"

TEST(GdiCaches, OneBrushPerColourAndOnePenPerDescription)
{
    CBrushCache brushes;
    HBRUSH red = brushes.GetSolidBrush(RGB(255, 0, 0));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(brushes.GetSolidBrush(RGB(255, 0, 0)), red);
    EXPECT_EQ(brushes.Count(), 1);
    EXPECT_NE(brushes.GetSolidBrush(RGB(0, 0, 255)), red);
    EXPECT_EQ(brushes.Count(), 2);
    // The ten greys of start-up.
    for (int level = 0; level <= 90; level += 10)
        brushes.GetSolidBrush(RGB(level, level, level));
    EXPECT_EQ(brushes.Count(), 12);

    CPenCache pens;
    LOGPEN pen{};
    pen.lopnStyle = PS_SOLID;
    pen.lopnWidth.x = 2;
    pen.lopnColor = RGB(1, 2, 3);
    HPEN first = pens.GetPen(pen);
    EXPECT_EQ(pens.GetPen(pen), first);
    pen.lopnWidth.x = 3;
    EXPECT_NE(pens.GetPen(pen), first);
    EXPECT_EQ(pens.Count(), 2);
}
