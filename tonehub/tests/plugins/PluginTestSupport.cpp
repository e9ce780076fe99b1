#include "PluginTestSupport.h"

#include <cstdlib>

namespace plugintest
{
std::string FixturePath(const char* name)
{
    return std::string(PLUGIN_FIXTURE_DIR) + "/" + name;
}

std::string TestGainVST3()
{
    return TESTGAIN_VST3;
}

void PluginTest::SetUp()
{
    root = juce::File::createTempFile("pluginhost");
    root.createDirectory();
    setenv("PALAVEEN_HOME", root.getChildFile("home").getFullPathName().toRawUTF8(), 1);
    setenv("PALAVEEN_AUDIO", "null", 1);
    root.getChildFile("home").createDirectory();
    EffectsFactory::DestroyInstance();
    ignoreFolder = root.getChildFile("ignore").getFullPathName().toStdString() + "/";
    juce::File(ignoreFolder).createDirectory();
    EffectsFactory* factory = EffectsFactory::GetInstance();
    factory->SetEffectIgnorePath(ignoreFolder.c_str());
    const std::string presets = root.getChildFile("presets").getFullPathName().toStdString() + "/";
    factory->SetOrvendaleUserPresetPath(presets.c_str());
    factory->SetOrvendaleEffectsPath((root.getChildFile("fx").getFullPathName().toStdString() + "/").c_str());
    Inventory().SetLocalEffectsPath((root.getChildFile("localvst").getFullPathName().toStdString() + "/").c_str());
}

void PluginTest::TearDown()
{
    EffectsFactory::DestroyInstance();
    root.deleteRecursively();
}

CVstPlugInInventory& PluginTest::Inventory()
{
    return *EffectsFactory::GetInstance()->GetVSTPlugInInventory();
}
} // namespace plugintest
