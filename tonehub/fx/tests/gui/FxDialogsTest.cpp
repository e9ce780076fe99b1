// The effects' editors, loaded through the effects factory from their modules:
// each dialog opens once, shows its controls over the background, takes typed
// values into range, and is saved as a screenshot (test-output/fx/).
#include "Win32TestSupport.h"
#include "TestEnv.h"
#include "support/EngineTestSupport.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/EffectsFactory.h"

#include "platform/win32/juce_bridge.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

namespace
{
struct ModuleCase
{
    const char* file;
    GUID guid;
    int width; // dialog units
    int height;
};

const ModuleCase kModules[] = {
    {"bandeqfx", {0x0F484FDB, 0x31C9, 0x46C1, {0xAD, 0xA2, 0x81, 0x89, 0x56, 0xC5, 0xE1, 0xFD}}, 302, 200},
    {"squeezefx", {0xF2FA3331, 0xE082, 0x4875, {0x9D, 0x9D, 0x6D, 0xB1, 0x52, 0xA9, 0x1D, 0x35}}, 302, 200},
    {"roomfx", {0x9760ECED, 0x78C8, 0x4C13, {0xA4, 0x75, 0x9B, 0x6C, 0x81, 0xF3, 0x5E, 0x64}}, 302, 200},
    {"sweepfx", {0x8B576E9B, 0x3364, 0x4321, {0x99, 0x9E, 0x44, 0xBC, 0x95, 0x2B, 0xE3, 0x9A}}, 302, 200},
    {"ensemblefx", {0x8389EB00, 0x3B68, 0x4C4E, {0xA7, 0x46, 0x82, 0xEE, 0xA2, 0x6F, 0x88, 0x51}}, 302, 200},
    {"echofx", {0xC8E70B38, 0xEBA1, 0x41D0, {0x92, 0xD4, 0xE4, 0x9D, 0x22, 0xE3, 0x5B, 0x38}}, 302, 200},
    {"drivefx", {0x87F789B4, 0x5ECC, 0x4839, {0xA5, 0x73, 0xD2, 0x60, 0x4C, 0xDF, 0xB8, 0x52}}, 302, 134},
};

class Recorder : public COrvendaleEffectCallback
{
public:
    void Automate(CAudioEffect*, int parameter, float value) override
    {
        lastParameter = parameter;
        lastValue = value;
        ++calls;
    }
    int lastParameter = -1;
    float lastValue = 0.0f;
    int calls = 0;
};

std::string ItemText(HWND dialog, int id)
{
    char text[256] = {};
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

// Types text into an edit box and moves the focus away, as a user does.
void Commit(HWND dialog, int id, const char* text)
{
    SetDlgItemTextA(dialog, id, text);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    pv::win32::PumpMessages();
}

class FxDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("PALAVEEN_AUDIO", "null", 1);
        EffectsFactory::DestroyInstance();
        factory = EffectsFactory::GetInstance();
        factory->SetOrvendaleEffectsPath((std::string(FX_MODULE_DIR) + "/").c_str());
        factory->SetOrvendaleUserPresetPath((presets.path() + "/").c_str());
        mixer = enginetest::makeMixer(44100, 512);
        factory->ScanAvailableEffects(0, nullptr, true);
        host = CreateWindowExA(0, w32test::RecordingClass(), "Effect", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                               640, 480, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(host, SW_SHOW);
        pv::win32::PumpMessages();
    }
    void TearDown() override
    {
        DestroyWindow(host);
        pv::win32::PumpMessages();
        mixer.reset();
        EffectsFactory::DestroyInstance();
    }

    CAudioEffectV3* Open(const ModuleCase& m)
    {
        auto* effect = dynamic_cast<CAudioEffectV3*>(factory->LoadEffect(m.guid, false));
        EXPECT_NE(effect, nullptr) << m.file;
        if (effect)
            effect->SetCallbackFunction(&recorder);
        return effect;
    }

    void Shot(HWND dialog, const std::string& name)
    {
        ShowWindow(dialog, SW_SHOW); // the host shows the editor it embeds
        pv::win32::PumpMessages();
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        pv::win32::PumpMessages();
        const juce::Image shot = pv::win32::SnapshotWindow(dialog);
        ASSERT_TRUE(shot.isValid());
        const juce::File file = juce::File(w32test::OutputFolder()).getChildFile(name + ".png");
        file.deleteFile();
        {
            juce::FileOutputStream out(file);
            ASSERT_TRUE(out.openedOk());
            juce::PNGImageFormat().writeImageToStream(shot, out);
        }
        EXPECT_GT(file.getSize(), 1000);
    }

    pvtest::IsolatedHome home;
    pvtest::TempDir presets;
    std::unique_ptr<CPCMMixer> mixer;
    EffectsFactory* factory = nullptr;
    HWND host = nullptr;
    Recorder recorder;
};

TEST_F(FxDialogsTest, EveryEditorOpensOnceAndIsCaptured)
{
    for (const ModuleCase& m : kModules)
    {
        SCOPED_TRACE(m.file);
        CAudioEffectV3* effect = Open(m);
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->HasGUI());
        HWND dialog = effect->ShowGUI(host);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(effect->ShowGUI(host), dialog);
        RECT units{0, 0, m.width, m.height};
        MapDialogRect(dialog, &units);
        RECT client{};
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, units.right);
        EXPECT_EQ(client.bottom, units.bottom);
        Shot(dialog, m.file);
        effect->DestroyGuiWindow();
        EXPECT_FALSE(IsWindow(dialog));
        factory->DeleteEffect(effect);
    }
}

TEST_F(FxDialogsTest, EqualizerEditorQuantisesAndClamps)
{
    CAudioEffectV3* eq = Open(kModules[0]);
    ASSERT_NE(eq, nullptr);
    HWND dialog = eq->ShowGUI(host);
    ASSERT_NE(dialog, nullptr);
    eq->SetAutoParameter(3, 2.6f);
    EXPECT_EQ(eq->GetAutoParameterValue(3), 2.0f); // the slider's whole decibels
    Commit(dialog, 1009, "25");
    EXPECT_EQ(ItemText(dialog, 1009), "10");
    EXPECT_EQ(eq->GetAutoParameterValue(10), 10.0f);
    EXPECT_EQ(recorder.lastParameter, 10); // the slider moved with notification
    Commit(dialog, 1009, "loud");
    EXPECT_EQ(eq->GetAutoParameterValue(10), 0.0f);
    EXPECT_EQ(ItemText(dialog, 1044), "Output Gain");
    EXPECT_EQ(ItemText(dialog, 1030), "Reset");
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1030, BN_CLICKED), 0);
    EXPECT_EQ(eq->GetAutoParameterValue(3), 0.0f);
    factory->DeleteEffect(eq);
}

TEST_F(FxDialogsTest, EditBoxesKeepValuesInRange)
{
    // module, edit, typed text, shown text, parameter, value
    struct Row
    {
        int module;
        int edit;
        const char* typed;
        const char* shown;
        int parameter;
        float value;
    };
    const Row rows[] = {
        {1, 1005, "50", "35.00", 1, 35.0f},      {1, 1007, "0.001", "0.01", 2, 0.01f},
        {1, 1007, "0.015", "0.01", 2, 0.01f},
        {2, 1008, "-20", "0", 0, 0.0f},          {2, 1024, "250", "100", 3, 1.0f},
        {3, 1005, "0", "0.10", 0, 0.1f},         {3, 1005, "35", "20.00", 0, 20.0f},
        {3, 1007, "120", "95", 1, 0.95f},        {4, 1005, "5", "10.00", 0, 10.0f},
        {5, 1005, "3000", "2000", 0, 2000.0f},   {5, 1019, "-300", "-100", 2, -1.0f},
        {6, 1007, "500", "100", 1, 100.0f},      {6, 1019, "0", "1", 2, 1.0f},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(std::string(kModules[r.module].file) + " " + r.typed);
        CAudioEffectV3* effect = Open(kModules[r.module]);
        ASSERT_NE(effect, nullptr);
        HWND dialog = effect->ShowGUI(host);
        ASSERT_NE(dialog, nullptr);
        Commit(dialog, r.edit, r.typed);
        EXPECT_EQ(ItemText(dialog, r.edit), r.shown);
        EXPECT_NEAR(effect->GetAutoParameterValue(r.parameter), r.value, 1e-4);
        factory->DeleteEffect(effect);
    }
}

TEST_F(FxDialogsTest, TypedValueKeepsItsSliderInStep)
{
    // A typed value moves its slider to the same place, so that moving any
    // slider afterwards (every slider is read then) keeps the typed value.
    struct Row
    {
        int module;
        int edit;
        const char* typed;
        int parameter;
        float value;
    };
    const Row rows[] = {
        {5, 1007, "29", 1, 0.29f}, {5, 1019, "57", 2, 0.57f}, {5, 1008, "29", 3, 0.29f},
        {5, 1018, "57", 4, 0.57f}, {4, 1008, "29", 3, 0.29f}, {3, 1007, "29", 1, 0.29f},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(std::string(kModules[r.module].file) + " " + std::to_string(r.edit));
        CAudioEffectV3* effect = Open(kModules[r.module]);
        ASSERT_NE(effect, nullptr);
        HWND dialog = effect->ShowGUI(host);
        ASSERT_NE(dialog, nullptr);
        Commit(dialog, r.edit, r.typed);
        SendMessageA(dialog, WM_HSCROLL, SB_THUMBTRACK, 0);
        pv::win32::PumpMessages();
        EXPECT_NEAR(effect->GetAutoParameterValue(r.parameter), r.value, 1e-4);
        factory->DeleteEffect(effect);
    }
}

TEST_F(FxDialogsTest, DefaultsShowInTheEditors)
{
    CAudioEffectV3* reverb = Open(kModules[2]);
    ASSERT_NE(reverb, nullptr);
    HWND dialog = reverb->ShowGUI(host);
    pv::win32::PumpMessages();
    EXPECT_EQ(ItemText(dialog, 1024), "11"); // wet 0.12 in single precision, truncated
    EXPECT_EQ(ItemText(dialog, 1008), "50");
    EXPECT_EQ(ItemText(dialog, 1028), "Reverberation:");
    factory->DeleteEffect(reverb);

    CAudioEffectV3* compressor = Open(kModules[1]);
    ASSERT_NE(compressor, nullptr);
    dialog = compressor->ShowGUI(host);
    pv::win32::PumpMessages();
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1024), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(ItemText(dialog, 1006), "-12");
    EXPECT_EQ(ItemText(dialog, 1005), "2.66");
    factory->DeleteEffect(compressor);
}
TEST_F(FxDialogsTest, CheckBoxAndRestoredSettingsReachTheEditor)
{
    CAudioEffectV3* compressor = Open(kModules[1]);
    ASSERT_NE(compressor, nullptr);
    HWND dialog = compressor->ShowGUI(host);
    ASSERT_NE(dialog, nullptr);
    CheckDlgButton(dialog, 1024, BST_UNCHECKED);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1024, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1024)));
    EXPECT_EQ(compressor->GetAutoParameterValue(5), 0.0f);
    EXPECT_EQ(recorder.lastParameter, 5);
    EXPECT_EQ(recorder.lastValue, 0.0f);
    factory->DeleteEffect(compressor);

    CAudioEffectV3* distortion = Open(kModules[6]);
    ASSERT_NE(distortion, nullptr);
    dialog = distortion->ShowGUI(host);
    int size = 0;
    auto* record = static_cast<char*>(distortion->RetrieveCurrentSettings(size));
    std::vector<char> copy(record, record + size);
    const double pre = 150.0;
    std::memcpy(copy.data() + 144, &pre, 8);
    ASSERT_TRUE(distortion->RestoreSettings(copy.data(), size));
    pv::win32::PumpMessages();
    EXPECT_EQ(ItemText(dialog, 1005), "150");
    factory->DeleteEffect(distortion);
}
} // namespace
