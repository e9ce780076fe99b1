// A folder of broken plug-in files never takes the program down: files
// that are no plug-ins are listed as such, and a plug-in that crashes the
// scanning process is left in the ignore file, so the next run skips it.
#include "PluginTestSupport.h"

#include "tonehub/effects/EffectDescription.h"
#include "tonehub/plugins/shell/ShellHostProcesses.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace plugintest;

namespace
{
class BrokenPluginsTest : public PluginTest
{
protected:
    std::string Folder()
    {
        const juce::File folder = root.getChildFile("broken");
        folder.createDirectory();
        for (const char* name : {"noentry.so", "nullentry.so", "crashentry.so", "badmagic.so", "fakevst.so"})
            juce::File(FixturePath(name)).copyFileTo(folder.getChildFile(name));
        folder.getChildFile("empty.so").create();
        folder.getChildFile("text.so").replaceWithText("not a plug-in");
        // A Windows plug-in: recognised, never loaded.
        juce::MemoryBlock pe;
        pe.append("MZ", 2);
        pe.setSize(256, true);
        folder.getChildFile("windows.dll").replaceWithData(pe.getData(), pe.getSize());
        return folder.getFullPathName().toStdString() + "/";
    }
    // After a scan of the folder: which list each file is in, and the good plug-in listed.
    void ExpectEachFileListed(const std::string& folder)
    {
        struct Case
        {
            const char* file;
            bool notAPlugin; // in the non-plug-in list
            bool ignored;    // in the ignore list
        };
        const std::vector<Case> cases = {
            {"noentry.so", true, false},   {"text.so", true, false},     {"windows.dll", true, false},
            {"nullentry.so", false, true}, {"badmagic.so", false, true}, {"crashentry.so", false, true},
            {"fakevst.so", false, false},
        };
        for (const auto& c : cases)
        {
            const std::string path = folder + c.file;
            EXPECT_EQ(Inventory().IsInNonPluginDLLList(path.c_str()), c.notAPlugin) << c.file;
            EXPECT_EQ(Inventory().IsInIgnoreList(path.c_str()), c.ignored) << c.file;
        }
        GUID fake{};
        fake.Data1 = static_cast<DWORD>(vst2::FourCC('F', 'k', 'V', '1'));
        EXPECT_NE(EffectsFactory::GetInstance()->GetEffectDescription(fake), nullptr) << "the good plug-in is listed";
    }
    // One scan run in a process of its own; its exit status.
    int ScanInChild(const std::string& folder)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            Inventory().EnumPlugInDirectory(folder, true);
            Inventory().SaveDirtyPluginDataArrays();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }
};
} // namespace

TEST_F(BrokenPluginsTest, ACrashingPluginIsSkippedByTheNextScan)
{
    const std::string folder = Folder();
    // The first run dies in the crashing plug-in's entry point.
    const int first = ScanInChild(folder);
    EXPECT_TRUE(WIFSIGNALED(first)) << "the crashing plug-in ended that run";
    const juce::String ignore = juce::File(juce::String(ignoreFolder) + "VSTIgnore7.ini").loadFileAsString();
    EXPECT_TRUE(ignore.contains(folder + "crashentry.so")) << ignore;

    // The next run completes and lists what it could.
    const int second = ScanInChild(folder);
    ASSERT_TRUE(WIFEXITED(second)) << "status " << second;
    EXPECT_EQ(WEXITSTATUS(second), 0);

    // And so does this process: every broken file is refused, nothing crashes.
    EffectsFactory::DestroyInstance();
    EffectsFactory::GetInstance()->SetEffectIgnorePath(ignoreFolder.c_str());
    Inventory().InitializePluginLists();
    Inventory().EnumPlugInDirectory(folder, true);
    ExpectEachFileListed(folder);
    EXPECT_FALSE(Inventory().IsInIgnoreList((folder + "empty.so").c_str())) << "an empty file is passed over";
}

TEST_F(BrokenPluginsTest, ExaminerCodes)
{
    const std::string folder = Folder();
    struct Case
    {
        const char* file;
        int code;
        bool windows;
    };
    const std::vector<Case> cases = {
        {"fakevst.so", 0, false}, {"badmagic.so", 0, false}, {"noentry.so", 1, false},
        {"text.so", 4, false},    {"empty.so", 7, false},    {"missing.so", 2, false},
    };
    for (const auto& c : cases)
    {
        bool is64 = false, windows = false;
        EXPECT_EQ(CVstPlugInInventory::ExamineVSTFile((folder + c.file).c_str(), is64, windows), c.code) << c.file;
        EXPECT_EQ(windows, c.windows) << c.file;
    }
}

// As the program runs it: the inventory has the host programs (handed over at
// start-up), so every probe runs in the bridge and a crashing plug-in takes
// only the bridge down, in this very process.
TEST_F(BrokenPluginsTest, WithTheHostProgramsACrashStaysInTheBridge)
{
    const std::string folder = Folder();
    ShellHostProcesses::InstallInEffectsFactory();
    ASSERT_EQ(Inventory().GetPluginHostProcesses(), &ShellHostProcesses::Instance());
    Inventory().EnumPlugInDirectory(folder, true);
    ExpectEachFileListed(folder);
}
