// The host callback every VST 2 plug-in receives.
#include "PluginTestSupport.h"

#include "tonehub/plugins/VSTHostWrapper.h"

#include <dlfcn.h>

using namespace plugintest;

namespace
{
class HostCallbackTest : public PluginTest
{
protected:
    std::intptr_t Call(vst2::AEffect* e, std::int32_t op, std::int32_t index = 0, std::intptr_t value = 0,
                       void* ptr = nullptr)
    {
        return CVstPlugInInventory::audioMaster(e, op, index, value, ptr, 0.0f);
    }
};

std::intptr_t RateTable(std::int32_t id, int rate, CMyArrayList& table)
{
    table.RemoveAll();
    if (rate != 0)
        table.AddSorted(reinterpret_cast<void*>(static_cast<std::intptr_t>(rate)), id);
    return 0;
}
} // namespace

TEST_F(HostCallbackTest, Answers)
{
    char text[64] = {};
    EXPECT_EQ(Call(nullptr, vst2::audioMasterVersion), 2300);
    EXPECT_EQ(Call(nullptr, vst2::audioMasterCurrentId), 0);
    EXPECT_EQ(Call(nullptr, vst2::audioMasterGetTime, 0, vst2::kVstTempoValid), 0) << "no time during a probe";
    EXPECT_EQ(Call(nullptr, vst2::audioMasterPinConnected, 1), 0);
    EXPECT_EQ(Call(nullptr, vst2::audioMasterPinConnected, 2), -1);
    EXPECT_EQ(Call(nullptr, vst2::audioMasterGetCurrentProcessLevel), vst2::kVstProcessLevelOffline);
    EXPECT_EQ(Call(nullptr, vst2::audioMasterGetVendorString, 0, 0, text), 1);
    EXPECT_STREQ(text, "Orvendale");
    EXPECT_EQ(Call(nullptr, vst2::audioMasterGetProductString, 0, 0, text), 1);
    EXPECT_STREQ(text, "Orvendale Sound Engine");
    EXPECT_EQ(Call(nullptr, vst2::audioMasterGetVendorString, 0, 0, nullptr), 1) << "null text copies nothing";
    // Opcodes that reach a wrapper are safe without one.
    EXPECT_EQ(Call(nullptr, vst2::audioMasterWantMidi), 1);
    EXPECT_EQ(Call(nullptr, vst2::audioMasterProcessEvents, 0, 0, nullptr), 1);
    EXPECT_EQ(Call(nullptr, vst2::audioMasterUpdateDisplay), 1);
    EXPECT_EQ(Call(nullptr, 9999), 0);
}

TEST_F(HostCallbackTest, CanDoAnswers)
{
    struct Case
    {
        const char* text;
        std::intptr_t answer;
    };
    const std::vector<Case> cases = {
        {"sendVstEvents", 1},    {"sendVstMidiEvent", 1}, {"sendVstTimeInfo", 1}, {"receiveVstEvents", 1},
        {"receiveVstMidiEvent", 1}, {"supplyIdle", 1},     {"shellCategory", 1},   {"sizeWindow", 1},
        {"SizeWindow", 0},       {"offline", 0},          {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call(nullptr, vst2::audioMasterCanDo, 0, 0, const_cast<char*>(c.text)), c.answer) << c.text;
}

TEST_F(HostCallbackTest, SampleRateFollowsTheMaximumRateTable)
{
    // The engine's rate without a mixer is 44100.
    vst2::AEffect effect{};
    effect.uniqueID = vst2::FourCC('M', 'a', 'x', 'R');
    struct Case
    {
        int tableRate;
        std::intptr_t answer;
    };
    for (const Case& c : {Case{0, 44100}, Case{48000, 44100}, Case{22050, 22050}, Case{-1, 44100}})
    {
        EffectsFactory::DestroyInstance();
        CMyArrayList table;
        RateTable(effect.uniqueID, c.tableRate, table);
        EffectsFactory::GetInstance()->SetMaxSampleRatesArray(table);
        EXPECT_EQ(Call(&effect, vst2::audioMasterGetSampleRate), c.answer) << c.tableRate;
    }
}

TEST_F(HostCallbackTest, TimeInformationOfAWrapper)
{
    void* module = dlopen(FixturePath("fakevst.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<vst2::EntryProc>(dlsym(module, "VSTPluginMain"));
    vst2::AEffect* effect = entry(&CVstPlugInInventory::audioMaster);
    auto* wrapper = new VSTHostWrapper(effect, "Fake", false);
    auto* info = reinterpret_cast<vst2::VstTimeInfo*>(
        Call(effect, vst2::audioMasterGetTime, 0, vst2::kVstTempoValid | vst2::kVstNanosValid));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->tempo, 120.0) << "a tempo of 0 is reported as 120";
    EXPECT_TRUE(info->flags & vst2::kVstTempoValid);
    EXPECT_TRUE(info->flags & vst2::kVstTransportChanged) << "first answer reports the transport";
    info = reinterpret_cast<vst2::VstTimeInfo*>(Call(effect, vst2::audioMasterGetTime, 0, 0));
    EXPECT_FALSE(info->flags & vst2::kVstTransportChanged);
    EXPECT_FALSE(info->flags & vst2::kVstTempoValid);
    EXPECT_EQ(Call(effect, vst2::audioMasterNeedIdle), 1);
    EXPECT_TRUE(wrapper->NeedsIdle());
    delete wrapper;
    dlclose(module);
}
