#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/EffectsFactory.h"

#include "support/EngineTestSupport.h"
#include "support/TestEffects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
const GUID kFirstGenGUID = {0x11111111, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};
const GUID kPresetA = {0x22222222, 0, 1, {0, 0, 0, 0, 7, 0, 0, 0}};

class FirstGeneration : public CAudioEffect
{
public:
    GUID GetEffectGUID() override { return kFirstGenGUID; }
    const char* GetEffectName() override { return "First"; }
    const char* GetEffectTipName() override { return "First"; }
    const char* GetEffectDescription() override { return ""; }
    const char* GetEffectManufacturer() override { return ""; }
    int GetEffectMajorVersion() override { return 1; }
    int GetEffectMinorVersion() override { return 0; }
    std::vector<PresetDescription>* GetPresetDescriptions() override
    {
        auto* list = new std::vector<PresetDescription>(1);
        std::memset((*list)[0].name, 'n', sizeof((*list)[0].name)); // no terminator
        (*list)[0].guid = kPresetA;
        return list;
    }
    void DeletePresetDescriptions(std::vector<PresetDescription>* list) override { delete list; }
};

class Third : public enginetest::TestEffectV3
{
public:
    Third() : TestEffectV3(GUID{0x33333333, 3, 3, {3}}, "Third") {}
    void SetActive(bool active) override
    {
        ++setActiveCalls;
        CAudioEffectV3::SetActive(active);
    }
    void setSubTracks(int n) { mSubTrackCount = n; }

    int setActiveCalls = 0;
};
} // namespace

TEST(EffectInterface, IdentifiersComeFromOneCounter)
{
    auto first = std::make_unique<FirstGeneration>();
    auto second = std::make_unique<Third>();
    EXPECT_EQ(second->ID(), first->ID() + 1);

    // ForceID through the factory: the counter moves past a forced identifier
    // only when asked, and only when it is not above it already.
    EffectsFactory* factory = EffectsFactory::GetInstance();
    factory->AddInstance(first.get());
    // The identifier the next effect will get (the probe itself takes one).
    const auto counter = [] { return Third().ID() + 1; };
    struct Case
    {
        int offset;  // forced identifier relative to the counter
        bool update;
        int after;   // the counter afterwards, relative to the counter before
    };
    const Case cases[] = {{0, true, 1}, {2, true, 3}, {-4, true, 0}, {9, false, 0}};
    for (const Case& c : cases)
    {
        const int before = counter();
        EXPECT_TRUE(factory->ForceID(first.get(), before + c.offset, c.update));
        EXPECT_EQ(first->ID(), before + c.offset);
        EXPECT_EQ(factory->FindByID(before + c.offset), first.get());
        EXPECT_EQ(Third().ID(), before + c.after) << c.offset;
    }
    // The same identifier again changes nothing.
    const int current = first->ID();
    EXPECT_TRUE(factory->ForceID(first.get(), current, true));
    EXPECT_EQ(first->ID(), current);

    // Another live effect holding the identifier: both stay as they were.
    factory->AddInstance(second.get());
    const int secondID = second->ID();
    EXPECT_TRUE(factory->ForceID(first.get(), secondID, false));
    EXPECT_EQ(first->ID(), current);
    EXPECT_EQ(factory->FindByID(secondID), second.get());
    EXPECT_FALSE(factory->ForceID(nullptr, 5, false));
    EffectsFactory::DestroyInstance();
}

TEST(EffectInterface, ActiveFlagAndPresetNames)
{
    FirstGeneration first;
    first.setActive(false);
    EXPECT_FALSE(first.isActive());
    Third third;
    third.setActive(false);
    EXPECT_EQ(third.setActiveCalls, 1);
    EXPECT_FALSE(third.isActive());

    char name[16];
    std::strcpy(name, "stale");
    EXPECT_FALSE(first.GetLastPresetDescription(name, sizeof(name)));
    EXPECT_STREQ(name, "");
    first.SetLastPreset(kPresetA);
    ASSERT_TRUE(first.GetLastPresetDescription(name, sizeof(name)));
    EXPECT_EQ(std::strlen(name), sizeof(name) - 1); // cut and terminated

    std::vector<PresetDescription>* list = nullptr;
    PresetDescription* array = nullptr;
    EXPECT_EQ(first.GetPresetsList(&list, &array), 1);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(GetPresetDescription(0, list, array).guid, kPresetA);
    EXPECT_TRUE(IsNullGUID(GetPresetDescription(0, nullptr, nullptr).guid));
    first.DeletePresetDescriptions(list);

    third.SetLastPreset(kPresetA);
    EXPECT_EQ(third.GetSelectedPresetNumber(), 7);
}

TEST(EffectInterface, DisabledOutputsAndDefaults)
{
    Third third;
    for (int n : {0, 3, 255})
        EXPECT_TRUE(third.GetDisabledOutput(n)) << n;
    EXPECT_FALSE(third.GetDisabledOutput(300));
    EXPECT_FALSE(third.GetDisabledOutput(-1));
    third.setSubTracks(4);
    unsigned char* map = third.GetDisabledOutputMap();
    EXPECT_EQ(map[0], 0xFF);
    EXPECT_EQ(map[31], 0xFF);
    EXPECT_EQ(third.GetSubTrack(0), nullptr);
    EXPECT_EQ(third.GetSubTrack(9), nullptr);

    EXPECT_EQ(third.GetNumInputs(), -1);
    EXPECT_EQ(third.GetNumOutputs(), -1);
    EXPECT_EQ(third.GetNumOutputBussesAvailable(), 1);
    EXPECT_TRUE(third.CanBeRendered());
    EXPECT_FALSE(third.GetWantMIDI());
    third.SetWantMIDI(true);
    EXPECT_TRUE(third.GetWantMIDI());
    EXPECT_EQ(third.GetAutoParameterMax(0), 1.0f);
    EXPECT_TRUE(third.IsDone());
    EXPECT_EQ(third.DllMain(nullptr, 1, nullptr), 1);

    // A copy needs a factory entry for the GUID.
    auto mixer = enginetest::makeMixer();
    EXPECT_EQ(third.CopyEffect(), nullptr);
    EXPECT_EQ(third.GetSoundEngineGlobal().mixer, mixer.get());
    EffectsFactory::DestroyInstance();
}
