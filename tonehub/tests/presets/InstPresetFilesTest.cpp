#include "tonehub/effects/InstPresetManager.h"

#include "PresetTestSupport.h"
#include "support/RiffFiles.h"

#include <juce_data_structures/juce_data_structures.h>

#include <set>

namespace
{
namespace fs = std::filesystem;
constexpr DWORD kMIPR = MakeChunkID('M', 'I', 'P', 'R');
constexpr DWORD kMIIF = MakeChunkID('M', 'I', 'I', 'F');
constexpr DWORD kMIIN = MakeChunkID('M', 'I', 'I', 'N');
constexpr DWORD kMIPI = MakeChunkID('M', 'I', 'P', 'I');
constexpr DWORD kMIPS = MakeChunkID('M', 'I', 'P', 'S');
constexpr DWORD kMIPF = MakeChunkID('M', 'I', 'P', 'F');
constexpr DWORD kEfxL = MakeChunkID('E', 'f', 'x', 'L');

std::set<std::string> tree(const std::string& root)
{
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        out.insert(fs::relative(entry.path(), root).string());
    return out;
}

juce::ValueTree readTree(const std::string& path)
{
    juce::FileInputStream in{juce::File(path)};
    return juce::ValueTree::readFromStream(in);
}

void writeTree(const juce::ValueTree& tree, const std::string& path)
{
    juce::File(path).deleteFile();
    juce::FileOutputStream out{juce::File(path)};
    tree.writeToStream(out);
}

// Keeps what the controller callback was handed.
struct Restored
{
    CAudioEffectV2* effect;
    juce::ValueTree controllers;
};
std::vector<Restored> gRestored;
bool RememberControllers(CAudioEffectV2* effect, CPCMTrack*, const juce::ValueTree& controllers)
{
    gRestored.push_back({effect, controllers.createCopy()});
    return true;
}

class FilesTest : public presettest::PresetTest
{
protected:
    void SetUp() override
    {
        PresetTest::SetUp();
        system = root.file("system/");
        user = root.file("user/");
        icons = root.file("icons/");
        fs::create_directories(icons);
        ASSERT_TRUE(manager.Init(system.data(), user.data(), icons.data()));
        gRestored.clear();
    }

    bool load(const char* category, const char* name, CEffectChain& instruments, CEffectChain& fx, char* icon)
    {
        std::string c = category, n = name;
        return manager.LoadPreset(c.data(), n.data(), &instruments, &fx, icon, fakeTrack(), RememberControllers);
    }

    pvtest::TempDir root;
    std::string system, user, icons;
    InstPresetManager manager;
};
} // namespace

TEST_F(FilesTest, CurrentFormatStoresEveryPluginWithItsControllers)
{
    CEffectChain instruments(1), fx(2);
    CAudioEffectV3* synth = newInstrument(42);
    VirtualInstrumentSettings range;
    range.lowNote = 36;
    range.highNote = 84;
    range.transposition = -12;
    range.volume = 0.8;
    synth->SetInstrumentSettings(range);
    instruments.Insert(synth);
    CAudioEffectV3* loud = newGain(2.0f);
    loud->LoadPreset(enginetest::kTestGainLoud);
    fx.Insert(loud);
    fx.Insert(newGain(0.25f, false));
    fx.SetIsActive(false);

    juce::ValueTree set("controllerSet");
    juce::ValueTree lfo("lfo");
    lfo.setProperty("CAudioEffectPtr", static_cast<juce::int64>(reinterpret_cast<std::intptr_t>(loud)), nullptr);
    lfo.setProperty("rate", 0.5, nullptr);
    set.appendChild(lfo, nullptr);
    juce::Array<juce::ValueTree> sets{set};

    ASSERT_TRUE(manager.SavePreset("Keys", "Big Synth", "Big Synth", &instruments, &fx, "synth.png", false, &sets));
    const std::string path = user + "Keys/Big Synth.instv2";
    const juce::ValueTree root = readTree(path);
    ASSERT_TRUE(root.isValid());
    EXPECT_EQ(root.getType().toString(), "instPreset");
    EXPECT_EQ(root.getProperty("name").toString(), "Big Synth");
    EXPECT_EQ(root.getProperty("category").toString(), "Keys");
    EXPECT_EQ(root.getProperty("iconName").toString(), "synth.png");
    EXPECT_EQ(static_cast<int>(root.getProperty("isEffectChainActive")), 0);
    ASSERT_EQ(root.getNumChildren(), 3);
    const char* types[] = {"plugin:1", "plugin:2", "plugin:3"};
    const int instrumentFlags[] = {1, 0, 0};
    for (int i = 0; i < 3; ++i)
    {
        const juce::ValueTree p = root.getChild(i);
        EXPECT_EQ(p.getType().toString(), types[i]);
        EXPECT_EQ(static_cast<int>(p.getProperty("IsInstrument")), instrumentFlags[i]);
        ASSERT_EQ(p.getNumChildren(), 1);
        EXPECT_EQ(p.getChild(0).getType().toString(), "controllers");
    }
    EXPECT_EQ(root.getChild(0).getProperty("uuid").toString(), "5e17a000123456789abcdef011223344");
    EXPECT_EQ(static_cast<int>(root.getChild(0).getProperty("lowNote")), 36);
    EXPECT_EQ(static_cast<int>(root.getChild(0).getProperty("transpose")), -12);
    EXPECT_EQ(root.getChild(1).getProperty("uuid").toString(), "6a3c1f201b2c4d5e8f90a1b2c3d4e5f6");
    EXPECT_EQ(root.getChild(1).getProperty("lastPreset").toString(), "6a3c1f21000000000102030405060708");
    EXPECT_EQ(root.getChild(1).getChild(0).getNumChildren(), 1);
    EXPECT_EQ(root.getChild(2).getChild(0).getNumChildren(), 0);
    EXPECT_FALSE(root.getChild(1).hasProperty("lowNote"));
    for (const auto& name : tree(user + "Keys"))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;

    CEffectChain instruments2(1), fx2(2);
    fx2.SetIsActive(true);
    char icon[260] = {};
    ASSERT_TRUE(load("Keys", "Big Synth", instruments2, fx2, icon));
    EXPECT_STREQ(icon, "synth.png");
    EXPECT_FALSE(fx2.IsActive());
    ASSERT_EQ(instruments2.NumEffects(), 1);
    ASSERT_EQ(fx2.NumEffects(), 2);
    auto* synth2 = dynamic_cast<CAudioEffectV3*>(instruments2.GetEffect(0));
    EXPECT_EQ(instrumentOf(synth2).program, 42);
    EXPECT_EQ(synth2->GetInstrumentSettings().lowNote, 36);
    EXPECT_EQ(synth2->GetInstrumentSettings().transposition, -12);
    EXPECT_DOUBLE_EQ(synth2->GetInstrumentSettings().volume, 0.8);
    EXPECT_EQ(synth2->GetPCMTrack(), fakeTrack());
    EXPECT_FLOAT_EQ(gainOf(fx2.GetEffect(0)), 2.0f);
    EXPECT_TRUE(fx2.GetEffect(0)->isActive());
    EXPECT_EQ(fx2.GetEffect(0)->GetLastPreset(), enginetest::kTestGainLoud);
    EXPECT_FLOAT_EQ(gainOf(fx2.GetEffect(1)), 0.25f);
    EXPECT_FALSE(fx2.GetEffect(1)->isActive());
    ASSERT_EQ(gRestored.size(), 3u);
    EXPECT_EQ(gRestored[1].effect, fx2.GetEffect(0));
    EXPECT_DOUBLE_EQ(static_cast<double>(gRestored[1].controllers.getChild(0).getProperty("rate")), 0.5);
}

TEST_F(FilesTest, HostileCurrentFormatFilesTouchNothingOutsideThePresetFolders)
{
    // A file made by hand: an icon name that climbs out, settings whose
    // declared size is larger than the block, a plug-in without "active".
    juce::ValueTree root("instPreset");
    root.setProperty("name", "Evil", nullptr);
    root.setProperty("iconName", "../../outside.txt", nullptr);
    root.setProperty("iconData", juce::MemoryBlock("owned", 5), nullptr);
    juce::ValueTree p("plugin:1");
    p.setProperty("uuid", "6a3c1f201b2c4d5e8f90a1b2c3d4e5f6", nullptr);
    p.setProperty("dataSize", 4096, nullptr);
    const float gain = 0.75f;
    p.setProperty("presetBuffer", juce::MemoryBlock(&gain, sizeof(gain)), nullptr);
    p.setProperty("lastPreset", juce::String::repeatedString("0", 32), nullptr);
    p.setProperty("IsInstrument", 0, nullptr);
    root.appendChild(p, nullptr);
    juce::ValueTree missing("plugin:2");
    missing.setProperty("uuid", "11111111222233334444555555555555", nullptr);
    missing.setProperty("IsInstrument", 0, nullptr);
    root.appendChild(missing, nullptr);
    fs::create_directories(user + "Keys");
    writeTree(root, user + "Keys/Evil.instv2");

    const auto before = tree(this->root.path());
    CEffectChain instruments(1), fx(2);
    char icon[260] = "x";
    ASSERT_TRUE(load("Keys", "Evil", instruments, fx, icon));
    EXPECT_EQ(tree(this->root.path()), before);
    EXPECT_FALSE(fs::exists(this->root.path() + "/outside.txt"));
    EXPECT_EQ(icon[0], 0);
    ASSERT_EQ(fx.NumEffects(), 1);
    EXPECT_FLOAT_EQ(gainOf(fx.GetEffect(0)), 0.75f);
    EXPECT_FALSE(fx.GetEffect(0)->isActive());
    EXPECT_TRUE(IsNullGUID(fx.GetEffect(0)->GetLastPreset()));
}

TEST_F(FilesTest, EmbeddedIconsTravelWithThePreset)
{
    pvtest::writeFile(icons + "pad.png", std::string("\x89PNG-bytes", 10));
    CEffectChain instruments(1), fx(2);
    instruments.Insert(newInstrument(1));
    ASSERT_TRUE(manager.SavePreset("Keys", "Pad", "Pad", &instruments, &fx, "pad.png", true, nullptr));
    ASSERT_TRUE(manager.SavePreset("Keys", "NoIcon", "NoIcon", &instruments, &fx, "missing.png", true, nullptr));
    EXPECT_FALSE(readTree(user + "Keys/NoIcon.instv2").hasProperty("iconData"));
    // Saving never reads outside the icon folder either.
    pvtest::writeFile(root.file("secret"), "secret");
    ASSERT_TRUE(manager.SavePreset("Keys", "Sneaky", "Sneaky", &instruments, &fx, "../secret", true, nullptr));
    EXPECT_FALSE(readTree(user + "Keys/Sneaky.instv2").hasProperty("iconData"));

    fs::remove(icons + "pad.png");
    CEffectChain instruments2(1), fx2(2);
    char icon[260] = {};
    ASSERT_TRUE(load("Keys", "Pad", instruments2, fx2, icon));
    EXPECT_EQ(pvtest::readFile(icons + "pad.png"), std::string("\x89PNG-bytes", 10));
}

TEST_F(FilesTest, FirstFormatRoundTripsThroughItsOwnWriter)
{
    CEffectChain instruments(1), fx(2);
    instruments.Insert(newInstrument(7));
    fx.Insert(newGain(1.5f));
    fx.SetIsActive(false);
    pvtest::writeFile(icons + "keys.bmp", "BMbytes");
    char keys[] = "Keys", name[] = "Old";
    ASSERT_TRUE(manager.SavePresetV1(keys, name, &instruments, &fx, "keys.bmp", true));
    const std::string path = user + "Keys/Old.instrument";
    ASSERT_TRUE(fs::exists(path));

    fs::remove(icons + "keys.bmp");
    CEffectChain instruments2(1), fx2(2);
    char icon[260] = {};
    ASSERT_TRUE(load("Keys", "Old", instruments2, fx2, icon));
    EXPECT_STREQ(icon, "keys.bmp");
    EXPECT_EQ(pvtest::readFile(icons + "keys.bmp"), "BMbytes");
    EXPECT_FALSE(fx2.IsActive());
    ASSERT_EQ(instruments2.NumEffects(), 1);
    EXPECT_EQ(instrumentOf(instruments2.GetEffect(0)).program, 7);
    ASSERT_EQ(fx2.NumEffects(), 1);
    EXPECT_FLOAT_EQ(gainOf(fx2.GetEffect(0)), 1.5f);
}

TEST_F(FilesTest, FirstFormatFilesAreCheckedPartByPart)
{
    CEffectChain source(1);
    source.Insert(newInstrument(3));
    // info: version, effects chain on/off; icon: a name; chains in the engine's chunks.
    auto write = [&](const std::string& name, float version, bool withInfo, const std::string& iconName,
                     bool withInstruments) {
        fs::create_directories(user + "Keys");
        enginetest::writeRiff(user + "Keys/" + name + ".instrument", kMIPR, [&](CRIFF& riff) {
            if (withInfo)
            {
                unsigned char info[8] = {};
                std::memcpy(info, &version, 4);
                info[4] = 0;
                riff.WriteSubChunk(kMIIF, info, 8);
            }
            std::vector<char> iconBytes(260, 0);
            std::memcpy(iconBytes.data(), iconName.data(), std::min<size_t>(iconName.size(), 260));
            riff.WriteSubChunk(kMIIN, iconBytes.data(), 260);
            riff.WriteSubChunk(kMIPI, "icon!", 5);
            if (withInstruments)
            {
                riff.WriteListChunkHeader(kMIPS);
                riff.Descend();
                source.SaveInternal(&riff, nullptr, nullptr, kEfxL);
                riff.Ascend();
            }
        });
    };
    struct Case
    {
        const char* name;
        float version;
        bool withInfo;
        std::string icon;
        bool withInstruments;
        bool loads;
        bool fxActiveAfter;
    };
    const Case cases[] = {
        {"Half", 0.5f, true, "a.png", true, true, true},        // old info version: chain state kept
        {"NoInfo", 1.0f, false, "a.png", true, true, true},     // no info: switched on
        {"Off", 1.0f, true, "a.png", true, true, false},        // info switches the chain off
        {"NoInst", 1.0f, true, "a.png", false, false, false},   // no instrument list: refused
        {"Climb", 1.0f, true, "../../x.png", true, true, false}, // icon name refused, preset loads
        {"Long", 1.0f, true, std::string(260, 'n'), true, true, false},
    };
    for (const Case& c : cases)
    {
        write(c.name, c.version, c.withInfo, c.icon, c.withInstruments);
        CEffectChain instruments(1), fx(2);
        fx.SetIsActive(true);
        char icon[260];
        std::memset(icon, 'z', sizeof(icon));
        EXPECT_EQ(load("Keys", c.name, instruments, fx, icon), c.loads) << c.name;
        if (!c.loads)
            continue;
        EXPECT_EQ(fx.IsActive(), c.fxActiveAfter) << c.name;
        EXPECT_EQ(instruments.NumEffects(), 1) << c.name;
        EXPECT_LT(std::strlen(icon), 260u) << c.name;
    }
    EXPECT_FALSE(fs::exists(root.path() + "/x.png"));
    EXPECT_FALSE(fs::exists(home.path() + "/x.png"));
    EXPECT_TRUE(fs::exists(icons + "a.png"));
    EXPECT_EQ(pvtest::readFile(icons + "a.png"), "icon!");
}

TEST_F(FilesTest, SavingRemovesBothHidingMarkers)
{
    fs::create_directories(user + "Keys");
    pvtest::writeFile(user + "Keys/Pad.instrument.DELETED", "Deleted System Preset\r\n");
    pvtest::writeFile(user + "Keys/Pad.instv2.DELETED", "Deleted System Preset\r\n");
    CEffectChain instruments(1), fx(2);
    instruments.Insert(newInstrument(1));
    ASSERT_TRUE(manager.SavePreset("Keys", "Pad", "Pad file", &instruments, &fx, {}, false, nullptr));
    EXPECT_TRUE(fs::exists(user + "Keys/Pad file.instv2"));
    EXPECT_FALSE(fs::exists(user + "Keys/Pad.instrument.DELETED"));
    EXPECT_FALSE(fs::exists(user + "Keys/Pad.instv2.DELETED"));
}
