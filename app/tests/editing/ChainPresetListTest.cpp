// The merged chain-preset list over real preset files in two folders.
#include "ChainPresetList.h"

#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct Folders
{
    Folders()
    {
        static int made = 0;
        root = fs::temp_directory_path() / ("pv-chain-presets-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(++made));
        user = root / "user";
        meta = root / "meta";
        fs::create_directories(user);
        fs::create_directories(meta);
    }
    ~Folders() { fs::remove_all(root); }

    // A chain preset file as the effect framework stores it.
    static void Write(const fs::path& path, const juce::String& name)
    {
        juce::ValueTree tree("EffectChain");
        tree.setProperty("name", name, nullptr);
        tree.setProperty("uuid", "6a3c1f201b2c4d5e8f90a1b2c3d4e5f6", nullptr);
        juce::FileOutputStream out{juce::File(path.string())};
        ASSERT_TRUE(out.openedOk());
        tree.writeToStream(out);
    }

    fs::path root, user, meta;
};

struct Counter : Observer
{
    void Notify(int message, void*, Observable*) override { messages.push_back(message); }
    void NotificationsWanted(Observable* from) override
    {
        from->RegisterObservations(this, CChainPresetList::kPresetsChanged, -1);
    }
    std::vector<int> messages;
};
} // namespace

TEST(ChainPresetList, TheUsersPresetWinsOverAMetaPresetOfTheSameNameInAnyCase)
{
    Folders f;
    Folders::Write(f.user / "mine.presetv2", "Warm Pad");
    Folders::Write(f.meta / "shipped.presetv2", "warm PAD");
    Folders::Write(f.meta / "other.presetv2", "Bright Keys");
    Observable observable;
    Counter counter;
    observable.AddObserver(&counter);
    CChainPresetList list(&observable);
    list.SetUserFolder(f.user.string() + "/");
    list.SetMetaEffectsFolder(f.meta.string() + "/");
    list.RefreshMetaPresets();
    EXPECT_EQ((std::vector<std::string>{"Warm Pad", "Bright Keys"}), list.Names());
    EXPECT_EQ(std::vector<int>{CChainPresetList::kPresetsChanged}, counter.messages);

    // Rebuilt after a change on disk, without keeping the old entries.
    Folders::Write(f.meta / "third.presetv2", "Airy");
    list.RefreshMetaPresets();
    EXPECT_EQ((std::vector<std::string>{"Warm Pad", "Airy", "Bright Keys"}), list.Names());
    EXPECT_EQ(2u, counter.messages.size());
    observable.RemoveObserver(&counter);
}

TEST(ChainPresetList, AnEmptyOrMissingUserFolderLeavesTheMetaPresets)
{
    struct Case
    {
        const char* what;
        bool createUser;
        bool emptyPath;
    } cases[] = {{"empty user folder", true, false}, {"missing user folder", false, false}, {"no user folder set", false, true}};
    for (const Case& c : cases)
    {
        Folders f;
        if (!c.createUser)
            fs::remove_all(f.user);
        Folders::Write(f.meta / "a.presetv2", "Dry");
        Folders::Write(f.meta / "b.presetv2", "DRY"); // a duplicate inside one folder goes too
        Folders::Write(f.meta / "c.presetv2", "Wet");
        CChainPresetList list;
        list.SetUserFolder(c.emptyPath ? std::string() : f.user.string() + "/");
        list.SetMetaEffectsFolder(f.meta.string() + "/");
        list.RefreshMetaPresets();
        const auto names = list.Names();
        ASSERT_EQ(2u, names.size()) << c.what;
        EXPECT_TRUE(juce::String(names[0]).equalsIgnoreCase("dry")) << c.what;
        EXPECT_EQ("Wet", names[1]) << c.what;
    }
}

TEST(ChainPresetList, AFolderPathTooLongIsNotListed)
{
    Folders f;
    Folders::Write(f.meta / "a.presetv2", "Dry");
    CChainPresetList list;
    list.SetUserFolder(std::string(400, 'x'));
    list.SetMetaEffectsFolder(f.meta.string() + "/");
    list.RefreshMetaPresets();
    EXPECT_EQ(std::vector<std::string>{"Dry"}, list.Names());
}
