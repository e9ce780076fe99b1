#include "tonehub/effects/InstPresetManager.h"

#include "PresetTestSupport.h"
#include "utilities/CStringList.h"

#include <set>

namespace
{
namespace fs = std::filesystem;

std::vector<std::string> names(const CStringList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.emplace_back(list.Index(i));
    return out;
}

// Every file below a folder (relative paths), to see that nothing else changed.
std::set<std::string> tree(const std::string& root)
{
    std::set<std::string> out;
    if (!fs::exists(root))
        return out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        out.insert(fs::relative(entry.path(), root).string());
    return out;
}

class StoreTest : public presettest::PresetTest
{
protected:
    void SetUp() override
    {
        PresetTest::SetUp();
        system = root.file("system/InstPresets/");
        user = root.file("user/InstPresets/");
        icons = root.file("icons/");
        fs::create_directories(icons);
        ASSERT_TRUE(manager.Init(system.data(), user.data(), icons.data()));
    }

    // A small preset file in a tree; listing and file operations look only at names.
    void put(const std::string& treeRoot, const std::string& folder, const std::string& file)
    {
        fs::create_directories(treeRoot + folder);
        pvtest::writeFile(treeRoot + folder + "/" + file, "x");
    }

    // A real preset: one instrument and one gain.
    bool save(const char* category, const char* name)
    {
        CEffectChain instruments(1), fx(2);
        instruments.Insert(newInstrument(9));
        fx.Insert(newGain(0.5f));
        return manager.SavePreset(category, name, name, &instruments, &fx, {}, false, nullptr);
    }

    pvtest::TempDir root;
    std::string system, user, icons;
    InstPresetManager manager;
};
} // namespace

TEST(InstPresetNames, NineCharactersAreEscapedAndRestored)
{
    EXPECT_EQ(ConvertToValidFileName("Bass/Lead"), "Bass[0x002F]Lead");
    EXPECT_EQ(ConvertToValidFileName("A:B?"), "A[0x003A]B[0x003F]");
    const juce::String all = "/\\:*?\"<>|";
    EXPECT_EQ(ConvertToValidFileName(all),
              "[0x002F][0x005C][0x003A][0x002A][0x003F][0x0022][0x003C][0x003E][0x007C]");
    EXPECT_EQ(DeconvertValidFileName(ConvertToValidFileName(all)), all);
    EXPECT_EQ(DeconvertValidFileName("a[0x002F]b"), "a/b");
    EXPECT_EQ(ConvertToValidFileName("Pad. "), "Pad. ");
}

TEST_F(StoreTest, EscapedNamesFormTheFolderAndFileNames)
{
    ASSERT_TRUE(save("Bass/Lead", "A:B?"));
    EXPECT_TRUE(fs::exists(user + "Bass[0x002F]Lead/A[0x003A]B[0x003F].instv2"));
    CStringList categories;
    EXPECT_EQ(manager.GetCategories(categories), 1);
    EXPECT_EQ(names(categories), std::vector<std::string>{"Bass/Lead"});
    CStringList presets;
    char category[] = "Bass/Lead";
    EXPECT_EQ(manager.GetPresets(category, presets), 1);
    EXPECT_EQ(names(presets), std::vector<std::string>{"A:B?"});
    EXPECT_TRUE(manager.IsUserPreset("Bass/Lead", "A:B?"));
}

TEST_F(StoreTest, ListingMergesTreesAndCountsFiles)
{
    put(user, "Keys", "Pad.instv2");
    put(user, "Keys", "Pad.instrument");
    put(user, "Keys", "Bell[0x002F]Soft.instrument"); // first format: listed as it stands
    put(user, "Keys", "Bell[0x002F]Soft.instv2");
    put(system, "Keys", "Organ.instrument");
    put(system, "Keys", "Pad.instv2");
    put(system, "Leads", "Saw.instv2");
    fs::create_directories(user + ".hidden");

    CStringList categories;
    EXPECT_EQ(manager.GetCategories(categories), 2);
    EXPECT_EQ(names(categories), (std::vector<std::string>{"Keys", "Leads"}));

    CStringList presets;
    char keys[] = "Keys";
    EXPECT_EQ(manager.GetPresets(keys, presets), 5); // four user files and Organ
    EXPECT_EQ(names(presets), (std::vector<std::string>{"Bell/Soft", "Bell[0x002F]Soft", "Organ", "Pad"}));
    EXPECT_EQ(manager.GetNumPresets(keys), 4);
}

TEST_F(StoreTest, DeletingASystemPresetWritesAMarkerThatHidesIt)
{
    put(system, "Keys", "Pad.instrument");
    put(system, "Keys", "Pad.instv2");
    EXPECT_TRUE(manager.DeletePreset("Keys", "Pad"));
    EXPECT_TRUE(fs::exists(system + "Keys/Pad.instrument"));
    EXPECT_EQ(pvtest::readFile(user + "Keys/Pad.instrument.DELETED"), "Deleted System Preset\r\n");
    EXPECT_FALSE(fs::exists(user + "Keys/Pad.instv2.DELETED"));
    char keys[] = "Keys";
    EXPECT_EQ(manager.GetNumPresets(keys), 0);
    EXPECT_TRUE(manager.PresetFileExists("Keys", "Pad"));
    EXPECT_FALSE(manager.IsUserPreset("Keys", "Pad"));

    // Saving the name again removes the marker and lists the user file.
    ASSERT_TRUE(save("Keys", "Pad"));
    EXPECT_FALSE(fs::exists(user + "Keys/Pad.instrument.DELETED"));
    EXPECT_EQ(manager.GetNumPresets(keys), 1);
    EXPECT_TRUE(manager.IsUserPreset("Keys", "Pad"));
}

TEST_F(StoreTest, DeletingAUserPresetMovesItToTheTrash)
{
    ASSERT_TRUE(save("Keys", "Mine"));
    EXPECT_TRUE(manager.DeletePreset("Keys", "Mine"));
    EXPECT_FALSE(fs::exists(user + "Keys/Mine.instv2"));
    const std::string trash = home.path() + "/.local/share/Trash/files";
    ASSERT_TRUE(fs::exists(trash));
    EXPECT_EQ(tree(trash).size(), 1u);
    EXPECT_FALSE(manager.DeletePreset("Keys", "Mine"));
}

TEST_F(StoreTest, RenamingASystemPresetMovesItIntoTheUserTree)
{
    put(system, "Keys", "Pad.instv2");
    EXPECT_TRUE(manager.RenamePreset("Keys", "Pad", "Warm Pad"));
    EXPECT_FALSE(fs::exists(system + "Keys/Pad.instv2"));
    EXPECT_TRUE(fs::exists(user + "Keys/Warm Pad.instv2"));
    CStringList presets;
    char keys[] = "Keys";
    manager.GetPresets(keys, presets);
    EXPECT_EQ(names(presets), std::vector<std::string>{"Warm Pad"});

    // Onto an existing user preset of the same format: refused, nothing changes.
    put(user, "Keys", "Other.instv2");
    const auto before = tree(root.path());
    EXPECT_FALSE(manager.RenamePreset("Keys", "Other", "Warm Pad"));
    EXPECT_EQ(tree(root.path()), before);
    EXPECT_NE(logText().find("InstPresetManager::RenamePreset failed, target file <"), std::string::npos);
    EXPECT_FALSE(manager.RenamePreset("Keys", "Nowhere", "X"));
}

TEST_F(StoreTest, MovingTakesUserPresetsOnly)
{
    put(system, "Keys", "Organ.instv2");
    EXPECT_FALSE(manager.MovePreset("Organ", "Keys", "Leads"));
    EXPECT_NE(logText().find("Can't move it to <Leads>"), std::string::npos);

    ASSERT_TRUE(save("Keys", "Mine"));
    put(user, "Leads", "Mine.instrument"); // the other format at the target goes
    EXPECT_TRUE(manager.MovePreset("Mine", "Keys", "Leads"));
    EXPECT_FALSE(fs::exists(user + "Keys/Mine.instv2"));
    EXPECT_TRUE(fs::exists(user + "Leads/Mine.instv2"));
    EXPECT_FALSE(fs::exists(user + "Leads/Mine.instrument"));

    // Onto its own category: nothing moves and nothing is lost.
    EXPECT_FALSE(manager.MovePreset("Mine", "Leads", "Leads"));
    EXPECT_TRUE(fs::exists(user + "Leads/Mine.instv2"));
}

TEST_F(StoreTest, NamesThatLeaveTheTreeAreRefused)
{
    ASSERT_TRUE(save("Keys", "Mine"));
    const auto before = tree(root.path());
    const auto homeBefore = tree(home.path());
    CEffectChain instruments(1), fx(2);
    EXPECT_FALSE(manager.SavePreset("..", "x", "x", &instruments, &fx, {}, false, nullptr));
    EXPECT_FALSE(manager.SavePreset("Keys", "x", "..", &instruments, &fx, {}, false, nullptr));
    EXPECT_FALSE(manager.DeletePreset("..", "InstPresets"));
    EXPECT_FALSE(manager.DeletePreset("Keys", ".."));
    EXPECT_FALSE(manager.MovePreset("Mine", "Keys", ".."));
    EXPECT_FALSE(manager.MovePreset("..", "Keys", "Leads"));
    EXPECT_FALSE(manager.RenamePreset("Keys", "Mine", ".."));
    EXPECT_FALSE(manager.CreateUserCategoryFolder(".."));
    EXPECT_FALSE(manager.PresetFileExists("..", "user"));
    EXPECT_EQ(tree(root.path()), before);
    EXPECT_EQ(tree(home.path()), homeBefore);

    // Separators in names are escaped, never followed.
    ASSERT_TRUE(save("../escape", "../../x"));
    EXPECT_TRUE(fs::exists(user + "..[0x002F]escape/..[0x002F]..[0x002F]x.instv2"));
}

TEST_F(StoreTest, LoadingAMissingPresetFailsWithAnEmptyIconName)
{
    char icon[260] = "stale";
    char keys[] = "Keys", none[] = "None";
    CEffectChain instruments(1), fx(2);
    EXPECT_FALSE(manager.LoadPreset(keys, none, &instruments, &fx, icon, fakeTrack(), nullptr));
    EXPECT_EQ(icon[0], 0);
    EXPECT_NE(logText().find("Preset File '" + system + "Keys/None.instrument' does not exist!"), std::string::npos);
}
