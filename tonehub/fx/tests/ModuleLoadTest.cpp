// The seven modules as the engine sees them: found by the effects factory in
// the program's folder, named from "efxstrings.ini", created and destroyed
// through their two exports.
#include "FxTestSupport.h"

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/EffectDescription.h"
#include "utilities/CMyArrayList.h"

#include <dlfcn.h>

#include <cstring>

namespace
{
struct ModuleFacts
{
    const char* file;
    GUID guid;
    const char* name;
    int autoParameters;
    float tail;
};

const ModuleFacts kModules[] = {
    {"bandeqfx", {0x0F484FDB, 0x31C9, 0x46C1, {0xAD, 0xA2, 0x81, 0x89, 0x56, 0xC5, 0xE1, 0xFD}}, "Graphic EQ", 11, 0},
    {"squeezefx", {0xF2FA3331, 0xE082, 0x4875, {0x9D, 0x9D, 0x6D, 0xB1, 0x52, 0xA9, 0x1D, 0x35}}, "Compressor", 6, 0},
    {"roomfx", {0x9760ECED, 0x78C8, 0x4C13, {0xA4, 0x75, 0x9B, 0x6C, 0x81, 0xF3, 0x5E, 0x64}}, "Reverb", 5, -1},
    {"sweepfx", {0x8B576E9B, 0x3364, 0x4321, {0x99, 0x9E, 0x44, 0xBC, 0x95, 0x2B, 0xE3, 0x9A}}, "Flanger", 5, 20},
    {"ensemblefx", {0x8389EB00, 0x3B68, 0x4C4E, {0xA7, 0x46, 0x82, 0xEE, 0xA2, 0x6F, 0x88, 0x51}}, "Chorus", 5, 50},
    {"echofx", {0xC8E70B38, 0xEBA1, 0x41D0, {0x92, 0xD4, 0xE4, 0x9D, 0x22, 0xE3, 0x5B, 0x38}}, "Delay", 5, -1},
    {"drivefx", {0x87F789B4, 0x5ECC, 0x4839, {0xA5, 0x73, 0xD2, 0x60, 0x4C, 0xDF, 0xB8, 0x52}}, "Distortion", 3, 0},
};

class ModuleLoadTest : public fxtest::EffectTest
{
};

TEST_F(ModuleLoadTest, FactoryFindsAndLoadsEveryModule)
{
    EffectsFactory* factory = EffectsFactory::GetInstance();
    factory->ScanAvailableEffects(0, nullptr, true);
    for (const ModuleFacts& m : kModules)
    {
        SCOPED_TRACE(m.file);
        EffectDescription* d = factory->GetEffectDescription(m.guid);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->name, m.name);
        EXPECT_STREQ(d->manufacturer, "Orvendale");
        EXPECT_NE(std::strstr(d->path, (std::string(m.file) + ".fx").c_str()), nullptr);
        auto* effect = dynamic_cast<CAudioEffectV3*>(factory->LoadEffect(m.guid, false));
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->GetEffectGUID() == m.guid);
        EXPECT_EQ(effect->GetEffectMajorVersion(), 3);
        EXPECT_EQ(effect->GetEffectMinorVersion(), 0);
        EXPECT_EQ(effect->GetNumInputs(), 2);
        EXPECT_EQ(effect->GetNumOutputs(), 2);
        EXPECT_EQ(effect->GetNumAutoParameters(), m.autoParameters);
        EXPECT_TRUE(effect->IsOldOrvendaleEffect());
        EXPECT_TRUE(effect->CanSaveWithControllers());
        if (m.tail >= 0)
        {
            EXPECT_EQ(effect->GetEffectTailLength(), m.tail);
        }
        // Identity texts share one buffer per module.
        const char* first = effect->GetEffectName();
        const char* second = effect->GetEffectDescription();
        EXPECT_EQ(first, second);
        // Every parameter has a name that is a text, not a key.
        for (int p = 0; p < effect->GetNumAutoParameters(); ++p)
        {
            const char* name = effect->GetAutoParameterName(p);
            ASSERT_NE(name, nullptr);
            EXPECT_NE(std::string(name).rfind("EFX_", 0), 0u) << name;
        }
        EXPECT_EQ(factory->DeleteEffect(effect), 1);
    }
}

TEST_F(ModuleLoadTest, ExportsCreateAndDelete)
{
    for (const ModuleFacts& m : kModules)
    {
        const std::string path = std::string(FX_MODULE_DIR) + "/" + m.file + ".fx";
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto create = reinterpret_cast<CAudioEffect* (*)()>(dlsym(module, "CreateInstance"));
        auto destroy = reinterpret_cast<void (*)(CAudioEffect*)>(dlsym(module, "DeleteInstance"));
        ASSERT_NE(create, nullptr);
        ASSERT_NE(destroy, nullptr);
        destroy(nullptr);
        CAudioEffect* effect = create();
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->GetEffectGUID() == m.guid);
        EXPECT_EQ(effect->ShowGUI(nullptr), nullptr); // no module handle yet
        destroy(effect);
        // Only the two exports are visible.
        EXPECT_EQ(dlsym(module, "_ZN7fxframe14CBuiltInEffectD2Ev"), nullptr);
        dlclose(module);
    }
}

TEST_F(ModuleLoadTest, WithoutTheStringsFileNamesAreTheKeys)
{
    pvtest::TempDir empty;
    EffectsFactory::GetInstance()->SetOrvendaleEffectsPath((empty.path() + "/").c_str());
    const std::string path = std::string(FX_MODULE_DIR) + "/bandeqfx.fx";
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    auto create = reinterpret_cast<CAudioEffect* (*)()>(dlsym(module, "CreateInstance"));
    auto destroy = reinterpret_cast<void (*)(CAudioEffect*)>(dlsym(module, "DeleteInstance"));
    auto* effect = dynamic_cast<CAudioEffectV2*>(create());
    ASSERT_NE(effect, nullptr);
    char missing[] = "/nonexistent/strings.ini";
    effect->SetOverrideStringFile(missing);
    EXPECT_STREQ(effect->GetEffectName(), "EFX_EQ_Title");
    EXPECT_STREQ(effect->GetEffectManufacturer(), "EFX_Manufacturer");
    std::string own = std::string(FX_MODULE_DIR) + "/efxstrings.ini";
    effect->SetOverrideStringFile(own.data());
    EXPECT_STREQ(effect->GetEffectName(), "Graphic EQ");
    destroy(effect);
    dlclose(module);
}
} // namespace
