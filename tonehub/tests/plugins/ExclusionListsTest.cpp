// The ignore, non-plug-in and disabled lists and the crash bracket of a probe.
#include "PluginTestSupport.h"

using namespace plugintest;

namespace
{
class ExclusionListsTest : public PluginTest
{
protected:
    juce::File Ignore() const { return juce::File(juce::String(ignoreFolder) + "VSTIgnore7.ini"); }
};
} // namespace

TEST_F(ExclusionListsTest, IgnoreFileLinesAreTrimmedAndCommentsSkipped)
{
    Ignore().replaceWithText("; Plug-ins that failed\n[Section]\n   /plugins/Crashy.so  \n\n/PLUGINS/crashy.so\n"
                             "/plugins/other.so\n");
    struct Case
    {
        const char* path;
        bool ignored;
    };
    const std::vector<Case> cases = {
        {"/plugins/Crashy.so", true},
        {"/plugins/crashy.SO", true},         // case does not matter
        {"/other/crashy.so", false},          // whole paths, not names
        {"; Plug-ins that failed", false},    // comments are never entries
        {"[Section]", false},
        {"/plugins/other.so", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Inventory().FileShouldNotBeLoaded(c.path), c.ignored) << c.path;
    // Adding a path that is there in other case changes nothing.
    const juce::String before = Ignore().loadFileAsString();
    Inventory().AddFileToIgnoreList("/PLUGINS/OTHER.SO");
    EXPECT_EQ(Ignore().loadFileAsString(), before);
    // Removing a path that is not listed leaves the file alone.
    Inventory().RemoveFileFromIgnoreList("/not/listed.so");
    EXPECT_EQ(Ignore().loadFileAsString(), before);
}

TEST_F(ExclusionListsTest, CrashBracketKeepsEveryWritersLines)
{
    EffectsFactory* factory = EffectsFactory::GetInstance();
    Inventory().FileShouldNotBeLoaded("/x"); // the lists are read now
    factory->PrepareEffectLoad(kEffectLoadGuarded2, "/plugins/probe.so");
    EXPECT_TRUE(Ignore().loadFileAsString().contains("/plugins/probe.so"));
    // Another writer appends while the probe runs (a failed effect module).
    Ignore().appendText("\n/plugins/failed-module.fx\n");
    factory->FinishEffectLoad();
    const juce::String text = Ignore().loadFileAsString();
    EXPECT_FALSE(text.contains("/plugins/probe.so")) << "the finished probe is taken out";
    EXPECT_TRUE(text.contains("/plugins/failed-module.fx")) << "the other writer's line stays";
    EXPECT_TRUE(Inventory().IsInIgnoreList("/plugins/failed-module.fx"));

    // A path listed before the bracket stays listed after it.
    Inventory().AddFileToIgnoreList("/plugins/known-bad.so");
    factory->PrepareEffectLoad(kEffectLoadGuarded2, "/plugins/known-bad.so");
    factory->FinishEffectLoad();
    EXPECT_TRUE(Inventory().IsInIgnoreList("/plugins/known-bad.so"));

    // A probe that never finishes leaves its path for the next run.
    factory->PrepareEffectLoad(kEffectLoadGuarded2, "/plugins/died.so");
    EffectsFactory::DestroyInstance();
    EffectsFactory::GetInstance()->SetEffectIgnorePath(ignoreFolder.c_str());
    EXPECT_TRUE(Inventory().FileShouldNotBeLoaded("/plugins/died.so"));
}

TEST_F(ExclusionListsTest, DisabledListTakesOnlyIdentifiers)
{
    const juce::File folder(juce::String(getenv("PALAVEEN_HOME")));
    Inventory().SetDisabledPlugins({}, true);
    juce::Array<juce::File> found;
    folder.findChildFiles(found, juce::File::findFiles, true, "disabledPlugins.ini");
    ASSERT_EQ(found.size(), 1) << "an empty list is written as an empty file";
    EXPECT_EQ(found[0].getSize(), 0);
    found[0].replaceWithText("not an id\n00000000-0000-0000-0000-000000000000\n12345678-0000-0000-0000-000000000000\n");
    EffectsFactory::DestroyInstance();
    EffectsFactory::GetInstance()->SetEffectIgnorePath(ignoreFolder.c_str());
    EXPECT_EQ(Inventory().GetDisabledPlugins().size(), 1u);
    GUID id{};
    id.Data1 = 0x12345678;
    EXPECT_TRUE(Inventory().IsInDisabledList(id));
    EXPECT_FALSE(Inventory().IsInDisabledList(juce::Uuid::null()));
}

TEST_F(ExclusionListsTest, NonSafeModeListsDecideWhereAProbeRuns)
{
    Inventory().AddPluginToNonSafeModeScanList("");
    Inventory().AddPluginToNonSafeModeScanList("/plugins/Trusted.so");
    Inventory().AddPluginFileNameToNonSafeModeScanList("named.so");
    EXPECT_FALSE(Inventory().ShouldScanInSafeMode("/plugins/trusted.so"));
    EXPECT_FALSE(Inventory().ShouldScanInSafeMode("/elsewhere/NAMED.so"));
    EXPECT_TRUE(Inventory().ShouldScanInSafeMode("/plugins/other.so"));
}
