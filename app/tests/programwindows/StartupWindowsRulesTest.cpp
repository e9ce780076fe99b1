// The start-up's rules once the window shows (power status, example project,
// command-line file) and the start-project dialog's lists, without windows.
#include "StartProjectDialog.h"
#include "StartupContinuation.h"

#include "TestEnv.h"
#include "utilities/CMRUList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace
{
namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
}

struct Supply
{
    const char* name;
    const char* type;
    const char* online; // nullptr: no "online" file
};
} // namespace

TEST(PowerStatus, MainsBatteryAndDesktopCases)
{
    struct Case
    {
        const char* what;
        std::vector<Supply> supplies;
        bool readable;
        bool onMains;
    };
    const std::vector<Case> cases = {
        {"no supplies: nothing read, taken as mains", {}, false, true},
        {"desktop with a mains supply only", {{"AC", "Mains", "1"}}, true, true},
        {"laptop plugged in", {{"AC", "Mains", "1"}, {"BAT0", "Battery", nullptr}}, true, true},
        {"laptop unplugged", {{"AC", "Mains", "0"}, {"BAT0", "Battery", nullptr}}, true, false},
        {"battery and no mains entry", {{"BAT0", "Battery", nullptr}}, true, false},
        {"charging over USB", {{"ucsi", "USB", "1"}, {"BAT1", "Battery", nullptr}}, true, true},
        {"USB port without power", {{"ucsi", "USB", "0"}, {"BAT1", "Battery", nullptr}}, true, false},
        {"a device's battery beside mains power online",
         {{"AC", "Mains", "1"}, {"hid-mouse", "Battery", nullptr}}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        pvtest::TempDir dir;
        for (const Supply& s : c.supplies)
        {
            Write(fs::path(dir.path()) / s.name / "type", s.type);
            if (s.online != nullptr)
                Write(fs::path(dir.path()) / s.name / "online", s.online);
        }
        const pvcontinue::PowerStatus status = pvcontinue::ReadPowerStatus(dir.path());
        EXPECT_EQ(c.readable, status.readable);
        EXPECT_EQ(c.onMains, status.onMains);
    }
    const pvcontinue::PowerStatus missing = pvcontinue::ReadPowerStatus("/nonexistent/power_supply");
    EXPECT_FALSE(missing.readable);
    EXPECT_TRUE(missing.onMains);
}

TEST(ExampleProject, TheLowCpuExampleOnBatterySlowOrFewProcessors)
{
    const pvcontinue::PowerStatus mains{true, true};
    const pvcontinue::PowerStatus battery{true, false};
    const pvcontinue::PowerStatus unknown{false, true};
    struct Case
    {
        pvcontinue::PowerStatus power;
        int mhz;
        int processors;
        const char* expected;
    };
    for (const Case& c : {Case{mains, 3000, 8, "DemoProject"}, Case{battery, 3000, 8, "DemoProjectLowCPU"},
                          Case{unknown, 3000, 8, "DemoProject"}, Case{mains, 1800, 8, "DemoProjectLowCPU"},
                          Case{mains, 1801, 8, "DemoProject"}, Case{mains, 1801, 3, "DemoProject"},
                          Case{mains, 2400, 2, "DemoProjectLowCPU"}, Case{mains, 0, 8, "DemoProjectLowCPU"}})
    {
        SCOPED_TRACE(std::to_string(c.mhz) + " MHz, " + std::to_string(c.processors) + " processors");
        EXPECT_STREQ(c.expected, pvcontinue::ExampleProjectValueName(c.power, c.mhz, c.processors));
    }
}

TEST(ExampleProject, ThePathStaysInsideTheProgramFolderAndNamesAProject)
{
    pvtest::TempDir program;
    Write(fs::path(program.path()) / "Examples" / "Demo.plv10", "RIFF");
    Write(fs::path(program.path()) / "Examples" / "Readme.txt", "text");
    pvtest::TempDir outside;
    Write(fs::path(outside.path()) / "Evil.plv10", "RIFF");
    const std::string escape = "../" + fs::path(outside.path()).filename().string() + "/Evil.plv10";
    struct Case
    {
        std::string value;
        pvcontinue::ExampleOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"Examples\\Demo.plv10", pvcontinue::ExampleOutcome::Use},
        {"/Examples/Demo.plv10", pvcontinue::ExampleOutcome::Use},
        {"Examples/Gone.plv10", pvcontinue::ExampleOutcome::Missing},
        {"Examples/Readme.txt", pvcontinue::ExampleOutcome::NotAProject},
        {"", pvcontinue::ExampleOutcome::NoValue},
        {escape, pvcontinue::ExampleOutcome::OutsideProgramFolder},
        {"Examples/../../x.plv10", pvcontinue::ExampleOutcome::OutsideProgramFolder},
        {"..", pvcontinue::ExampleOutcome::OutsideProgramFolder},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const pvcontinue::ExampleChoice choice = pvcontinue::ResolveExampleProject(program.path(), c.value);
        EXPECT_EQ(static_cast<int>(c.outcome), static_cast<int>(choice.outcome));
        if (c.outcome == pvcontinue::ExampleOutcome::Use)
        {
            EXPECT_EQ((fs::path(program.path()) / "Examples" / "Demo.plv10").lexically_normal().string(), choice.path);
        }
    }
}

TEST(ExampleProject, TheCacheFolderRepeatsTheExamplesFoldersWithoutColons)
{
    EXPECT_EQ("/tmp/pv/opt/Palaveen/Examples/Demo Song",
              pvcontinue::ExampleCacheFolder("/tmp/pv", "/opt/Pal:aveen/Examples/Demo Song/Demo.plv10"));
    EXPECT_EQ("/tmp/pv/C/Program Files/Palaveen",
              pvcontinue::ExampleCacheFolder("/tmp/pv", "C:/Program Files/Palaveen/Demo.plv10"));
}

TEST(StartupFile, TheFirstArgumentNotASwitch)
{
    const std::string tooLong(300, 'a');
    struct Case
    {
        std::vector<std::string> args;
        std::string expected;
    };
    for (const Case& c : {Case{{}, ""}, Case{{"/reset"}, ""}, Case{{"/reset", "Song.plv10"}, "Song.plv10"},
                          Case{{"Song.plv10", "Other.plv10"}, "Song.plv10"}, Case{{"", "Song.plv10"}, "Song.plv10"},
                          Case{{tooLong, "b.mid"}, "b.mid"}})
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.expected, pvcontinue::StartupFileArgument(c.args));
    }
}

TEST(StartDialogLists, LengthsShowSecondsMinutesHoursAndADashForNone)
{
    struct Case
    {
        std::uint32_t ms;
        const char* expected;
    };
    for (const Case& c : {Case{0, "-"}, Case{999, "0 sec"}, Case{59999, "59 sec"}, Case{60000, "1:00 min"},
                          Case{3599999, "59:59 min"}, Case{3600000, "1:00:00 hrs"}, Case{3723000, "1:02:03 hrs"}})
    {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(c.expected, pvstartdlg::LengthText(c.ms, "%d sec", "%d:%02d min", "%d:%02d:%02d hrs"));
    }
}

TEST(StartDialogLists, RecentRowsFilterByNameAndKeepTheirEntryIndex)
{
    pvtest::IsolatedHome home;
    pvtest::TempDir files;
    const std::string night = files.file("Night Drive.plv10");
    const std::string day = files.file("Daylight.plv10");
    const std::string demo = files.file("Demo.plv10template");
    for (const std::string& f : {night, day, demo})
        Write(f, "x");
    CMRUList list("mru");
    list.Init(HKEY_CURRENT_USER, "Software\\Orvendale\\Palaveen10");
    list.AddFile(night.c_str(), 0);
    list.AddFile(day.c_str(), 125000);
    list.AddFile(demo.c_str(), 7);

    const std::vector<pvstartdlg::RecentRow> all = pvstartdlg::RecentRows(list, "");
    ASSERT_EQ(3u, all.size());
    EXPECT_EQ("Demo", all[0].name);
    EXPECT_EQ("Daylight", all[1].name);
    EXPECT_EQ(125000u, all[1].lengthMs);
    EXPECT_EQ("Night Drive", all[2].name);
    EXPECT_EQ(0u, all[2].lengthMs);
    EXPECT_GT(all[2].fileTime, 0);

    struct Case
    {
        const char* filter;
        std::vector<int> entries;
    };
    for (const Case& c : {Case{"light", {1}}, Case{"LIGHT", {1}}, Case{"i", {1, 2}}, Case{"plv10", {}},
                          Case{"zzz", {}}})
    {
        SCOPED_TRACE(c.filter);
        std::vector<int> entries;
        for (const pvstartdlg::RecentRow& row : pvstartdlg::RecentRows(list, c.filter))
            entries.push_back(row.entry);
        EXPECT_EQ(c.entries, entries);
    }
}

TEST(StartDialogLists, TemplatesComeFromTheRecentListThenTheFolderWithoutDuplicates)
{
    pvtest::TempDir folder;
    const fs::path root(folder.path());
    Write(root / "Band.plv10template", "x");
    Write(root / "Sub" / "Choir.plv9template", "x");
    Write(root / "Sub" / "Old.plv6lttemplate", "x");
    Write(root / "Song.plv10", "x");
    Write(root / "Notes.txt", "x");
    const std::string recent = (root / "Sub" / "Choir.plv9template").string();
    const std::vector<std::string> choices =
        pvstartdlg::TemplateChoices({"", recent, "/elsewhere/Mine.plv10template", recent}, folder.path());
    const std::vector<std::string> expected = {recent, "/elsewhere/Mine.plv10template",
                                               (root / "Band.plv10template").string(),
                                               (root / "Sub" / "Old.plv6lttemplate").string()};
    EXPECT_EQ(expected, choices);
    EXPECT_EQ(std::vector<std::string>{recent}, pvstartdlg::TemplateChoices({recent}, ""));
}
