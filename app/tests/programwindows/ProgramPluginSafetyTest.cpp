// Plug-in safety at start-up: the offer's decision table, the safe-mode list
// file, the first-run rule; and the whole path with the engine tests' plug-in
// "fakevst.so": a child process loading it while a project exists is killed
// inside the load, and the next start offers safe mode for exactly that
// plug-in, by its name, keeps the answer and hands it to the effects factory.
#include "ProgramPluginSafety.h"

#include "PluginLoadCrash.h"
#include "TestEnv.h"

#include "platform/folders.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/plugins/CVstPlugInInventory.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pvplugsafety;

namespace
{
GUID Id(const char* hex)
{
    GUID id{};
    EXPECT_TRUE(ParsePluginIdText(hex, id)) << hex;
    return id;
}

TEST(PluginSafety, CrashOfferDecision)
{
    const GUID plain = Id("00112233445566778899aabbccddeeff");
    const GUID sampler = Id("b5b3d2c0-7729-4fcf-b362-4913344e9547");
    const GUID otherSampler = Id("10aaa928a0d24c20afacb94f914ce064");
    struct Case
    {
        const char* what;
        GUID id;
        PluginRecord record;
        TCrashOffer expected;
    };
    const Case cases[] = {
        {"not in the inventory", plain, {false, 2, "", false}, TCrashOffer::NotFound},
        {"VST 2", plain, {true, 2, "Gain", false}, TCrashOffer::Offer},
        {"VST 3", plain, {true, 3, "Gain", false}, TCrashOffer::Offer},
        {"already in safe mode", plain, {true, 2, "Gain", true}, TCrashOffer::AlreadySafe},
        {"made by the program", plain, {true, 1, "Reverb", false}, TCrashOffer::NotExternal},
        {"unknown kind", plain, {true, 0, "?", false}, TCrashOffer::NotExternal},
        {"built-in sampler", sampler, {true, 3, "Sampler", false}, TCrashOffer::BuiltInSampler},
        {"the other built-in sampler", otherSampler, {true, 2, "Sampler", false}, TCrashOffer::BuiltInSampler},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideCrashOffer(c.id, c.record), c.expected) << c.what;

    EXPECT_EQ(WithPluginName("[PLUGNAME] crashed; disable [PLUGNAME]?", "Big [PLUGNAME] Synth"),
              "Big [PLUGNAME] Synth crashed; disable Big [PLUGNAME] Synth?")
        << "every mark replaced once, names holding the mark left alone";
    EXPECT_EQ(WithPluginName("no mark", "X"), "no mark");
}

TEST(PluginSafety, FirstRunRule)
{
    struct Case
    {
        int folders;
        bool loadPlugins, school, answer;
        bool expected, asked;
    };
    const Case cases[] = {
        {0, false, false, false, true, false}, // no folder: load, no question
        {2, false, true, false, true, false},  // school installation: load, no question
        {2, false, false, false, false, true}, // the dialog's answer
        {2, false, false, true, true, true},
        {2, true, false, false, true, false}, // already confirmed
    };
    for (const Case& c : cases)
    {
        bool asked = false;
        EXPECT_EQ(FirstRunLoadsPlugins(c.folders, c.loadPlugins, c.school,
                                       [&] {
                                           asked = true;
                                           return c.answer;
                                       }),
                  c.expected);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(PluginSafety, SafeModeListFile)
{
    pvtest::TempDir dir;
    const std::string path = dir.file("pluginSafeMode.txt");
    EXPECT_TRUE(ReadSafeModeList(path).empty()) << "no file";
    std::ofstream(path) << "00112233-4455-6677-8899-aabbccddeeff\r\n"
                        << "garbage\n\n"
                        << "00000000-0000-0000-0000-000000000000\n"
                        << "00112233445566778899AABBCCDDEEFF\n" // the same id again
                        << "ffeeddcc-bbaa-9988-7766-554433221100\n";
    const std::vector<GUID> ids = ReadSafeModeList(path);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(PluginIdText(ids[0]), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(PluginIdText(ids[1]), "ffeeddcc-bbaa-9988-7766-554433221100");
    std::string error;
    ASSERT_TRUE(WriteSafeModeList(path, {ids[1]}, error)) << error;
    EXPECT_EQ(ReadSafeModeList(path).size(), 1u);
    EXPECT_FALSE(WriteSafeModeList(dir.file("missing/list.txt"), ids, error));
}

// The engine's inventory with fakevst.so scanned into it.
struct FakeVstInventory
{
    FakeVstInventory(const std::string& root)
    {
        EffectsFactory::DestroyInstance();
        factory = EffectsFactory::GetInstance();
        const std::string ignore = root + "/ignore/";
        fs::create_directories(ignore);
        factory->SetEffectIgnorePath(ignore.c_str());
        factory->SetOrvendaleEffectsPath((root + "/fx/").c_str());
        Inventory().SetLocalEffectsPath((root + "/localvst/").c_str());
        const fs::path folder = fs::path(root) / "vst";
        fs::create_directories(folder);
        // Copied once: a module still loaded must not be overwritten.
        if (!fs::exists(folder / "fakevst.so"))
            fs::copy_file(fs::path(PV_PLUGIN_FIXTURE_DIR) / "fakevst.so", folder / "fakevst.so");
        Inventory().EnumPlugInDirectory(folder.string() + "/", true);
        for (const TVstPlugInEntry& e : Inventory().GetPluginGUIDTable())
            if (fs::path(e.path).filename() == "fakevst.so")
                entry = e;
    }
    ~FakeVstInventory() { EffectsFactory::DestroyInstance(); }
    CVstPlugInInventory& Inventory() { return *factory->GetVSTPlugInInventory(); }
    EffectsFactory* factory = nullptr;
    TVstPlugInEntry entry;
};

// The crashing run of the test below (skipped when run on its own).
TEST(PluginSafetyChild, LoadsThePluginAndDies)
{
    if (getenv("PV_PLUGIN_CRASH_CHILD") == nullptr)
        GTEST_SKIP() << "run by CrashWhileAProjectLoadsOffersSafeModeForThatPluginAtTheNextStart";
    const std::string home = getenv("PALAVEEN_HOME"); // <test folder>/palaveen
    FakeVstInventory vst(fs::path(home).parent_path().string()); // the parent test's folder
    CProgramPluginCollections collections(vst.Inventory(), vst.factory, pv::UserDataFolder() + "/pluginSafeMode.txt");
    collections.Load();
    InstallPluginLoadCrashCallback(vst.Inventory(), &collections, [] { return true; });
    // The program's callback writes the record; the process dies before the plug-in is made.
    vst.Inventory().SetPluginLoadingCallback([](GUID id, bool finished) {
        PluginLoadCrashCallback(id, finished);
        if (!finished)
            raise(SIGKILL);
    });
    vst.Inventory().CreatePlugIn(vst.entry.guid, false, false);
    _exit(3);
}

TEST(PluginSafety, CrashWhileAProjectLoadsOffersSafeModeForThatPluginAtTheNextStart)
{
    pvtest::IsolatedHome home;
    setenv("PALAVEEN_AUDIO", "null", 1);
    SetLanguageFile(PV_PROGRAM_DATA "/lang/english.ini");
    const std::string safeFile = pv::UserDataFolder() + "/pluginSafeMode.txt";
    fs::create_directories(pv::UserDataFolder());

    // Without a project the callback writes nothing; with one, it brackets the load.
    {
        FakeVstInventory vst(home.path());
        ASSERT_NE(vst.entry.guid, GUID{}) << "the scan lists fakevst.so";
        CProgramPluginCollections collections(vst.Inventory(), vst.factory, safeFile);
        collections.Load();
        bool projectExists = false;
        InstallPluginLoadCrashCallback(vst.Inventory(), &collections, [&] { return projectExists; });
        // The engine keeps its instances until the factory goes (as its own tests do).
        ASSERT_NE(vst.Inventory().CreatePlugIn(vst.entry.guid, false, false), nullptr);
        EXPECT_FALSE(fs::exists(PluginLoadCrashFilePath()));
        projectExists = true;
        ASSERT_NE(vst.Inventory().CreatePlugIn(vst.entry.guid, false, false), nullptr);
        EXPECT_FALSE(fs::exists(PluginLoadCrashFilePath())) << "a load that finished leaves no record";
    }

    // The run that crashes: this test program again (a fork would inherit
    // the threads' locks), killed while the plug-in is being created.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        setenv("PV_PLUGIN_CRASH_CHILD", "1", 1);
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        execl(self.c_str(), self.c_str(), "--gtest_filter=PluginSafetyChild.LoadsThePluginAndDies", nullptr);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    ASSERT_TRUE(fs::exists(PluginLoadCrashFilePath())) << "the record survives the crash";
    std::ofstream(pv::UserDataFolder() + "/pluginCrash.ini") << "old";

    // The next start.
    FakeVstInventory vst(home.path());
    CProgramPluginCollections collections(vst.Inventory(), vst.factory, safeFile);
    collections.Load();
    EXPECT_FALSE(vst.factory->ShouldRunInSafeMode(vst.entry.guid, false));
    std::vector<std::string> asked, told;
    SafeModeOfferHooks hooks;
    hooks.ask = [&](const char* title, const char*, const std::string& body) {
        asked.push_back(std::string(title) + "|" + body);
        return true;
    };
    hooks.inform = [&](const char* title, const char*) { told.push_back(title); };
    EXPECT_EQ(OfferSafeModeForLastCrash(collections, hooks), TCrashOffer::Offer);
    ASSERT_EQ(asked.size(), 1u);
    const std::string name = vst.entry.pluginName[0] != '\0' ? vst.entry.pluginName : vst.entry.name;
    ASSERT_FALSE(name.empty());
    EXPECT_NE(asked[0].find("\"" + name + "\""), std::string::npos) << asked[0];
    EXPECT_EQ(asked[0].find("[PLUGNAME]"), std::string::npos);
    EXPECT_EQ(told, std::vector<std::string>{"ProgPluginSafeMode.title"});
    ASSERT_EQ(collections.SafeModePlugins().size(), 1u);
    EXPECT_TRUE(collections.SafeModePlugins()[0] == vst.entry.guid) << "exactly that plug-in";
    EXPECT_TRUE(vst.factory->ShouldRunInSafeMode(vst.entry.guid, false));
    EXPECT_TRUE(collections.RunsInSafeMode(vst.entry.guid));
    EXPECT_FALSE(fs::exists(PluginLoadCrashFilePath())) << "the record is read once";
    EXPECT_FALSE(fs::exists(pv::UserDataFolder() + "/pluginCrash.ini"));

    // The start after that: the choice is kept, nothing is asked again, and a
    // plug-in in safe mode gets no record while it loads.
    CProgramPluginCollections again(vst.Inventory(), vst.factory, safeFile);
    again.Load();
    EXPECT_TRUE(again.RunsInSafeMode(vst.entry.guid));
    EXPECT_EQ(OfferSafeModeForLastCrash(again, hooks), TCrashOffer::NotFound);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(WritePluginLoadCrashInfo(vst.entry.guid, &again));

    // Answering no keeps the list as it was.
    const GUID other = Id("0102030405060708090a0b0c0d0e0f10");
    EXPECT_TRUE(WritePluginLoadCrashInfo(other, nullptr));
    EXPECT_EQ(OfferSafeModeForLastCrash(again, hooks), TCrashOffer::NotFound) << "not in the inventory";
    EXPECT_EQ(again.SafeModePlugins().size(), 1u);
}
} // namespace
