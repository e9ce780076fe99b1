// The metronome dialog over a project with an engine: the boxes, the count-in
// measures and the volume reach the engine while the dialog is open, and
// closing with OK or Cancel keeps every change.
#include "../../../../tonehub/tests/recording/RecordingTestSupport.h"
#include "CMetronomeDialog.h"
#include "TransportGuiSupport.h"
#include "CProject.h"
#include "controls/KYRGuiCheckbox.h"
#include "controls/ToolkitControlFactory.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/LanguageStrings.h"
#include "valuecontrols/CGuiSlider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace
{
struct MetronomeFixture : ::testing::Test
{
    void SetUp() override
    {
        if (!ctltest::HaveDisplay())
            GTEST_SKIP() << "no display";
        ASSERT_TRUE(transportgui::PrepareToolkit());
        setup = rectest::MixerSetup();
        mixer = std::make_unique<CPCMMixer>(&setup);
        project.SetMixer(mixer.get());
        project.FilePreferences().bUseMetronome = false;
        project.FilePreferences().bUseRecordingMetronome = false;
        project.FilePreferences().bRecordCountIn = false;
        project.FilePreferences().metronomeVolume = 100;
        project.SetUseMetronome(false, false, false, false);
        project.SetModified(false);
    }
    void TearDown() override { project.SetMixer(nullptr); }

    // Runs the dialog modally; act runs inside its modal loop once it is shown.
    int RunWith(CMetronomeDialog& dialog, std::function<void()> act)
    {
        juce::MessageManager::callAsync([&dialog, act] {
            ctltest::RunMessageLoop(2000, [&] { return dialog.IsShown(); });
            act();
        });
        return dialog.Run(nullptr);
    }

    static void Toggle(CMetronomeDialog& dialog, int id)
    {
        auto* box = dynamic_cast<GuiTwoStateControl*>(dialog.GetControl(id));
        ASSERT_NE(box, nullptr) << id;
        box->Toggle();
    }
    static void Press(CMetronomeDialog& dialog, int id)
    {
        dialog.Notify(kGuiButtonPressed, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)), nullptr);
    }
    static void TypeMeasures(CMetronomeDialog& dialog, const char* text)
    {
        dialog.SetControlText(CMetronomeDialog::kMeasuresField, text);
        auto* field = dynamic_cast<Observable*>(dialog.GetControl(CMetronomeDialog::kMeasuresField));
        ASSERT_NE(field, nullptr);
        field->SendNotification(kNotifyEndEdit,
                                reinterpret_cast<void*>(static_cast<std::intptr_t>(CMetronomeDialog::kMeasuresField)));
    }
    static void MoveVolume(CMetronomeDialog& dialog, double value)
    {
        CGuiSlider* slider = dialog.GetVolumeSlider();
        ASSERT_NE(slider, nullptr);
        slider->SetValue(value);
        TSliderNotification n{CMetronomeDialog::kVolumeSlider, value, value, 3};
        slider->SendNotification(kSliderValueChanged, &n);
    }

    _tInitMixer setup{};
    std::unique_ptr<CPCMMixer> mixer;
    CProject project;
};
} // namespace

TEST_F(MetronomeFixture, ChangesApplyWhileOpenAndOkKeepsThem)
{
    int storedMeasures = 12;
    CMetronomeDialog dialog(project, storedMeasures);
    bool checked = false;
    const int result = RunWith(dialog, [&] {
        checked = true;
        // Twelve stored measures open as eight; the field and spin start disabled.
        EXPECT_EQ(dialog.GetControlInt(CMetronomeDialog::kMeasuresField), 8);
        EXPECT_FALSE(dialog.GetControl(CMetronomeDialog::kMeasuresField)->IsEnabled());
        EXPECT_EQ(dialog.GetTitle(), "Metronome");
        EXPECT_EQ(dialog.GetControlTextString(CMetronomeDialog::kPlaybackBox), "Playback");

        Toggle(dialog, CMetronomeDialog::kPlaybackBox);
        EXPECT_EQ(mixer->IsMetronomeOn(), 1) << "the playback click is on in the engine at once";
        EXPECT_EQ(mixer->IsRecordingMetronomeOn(), 0);
        EXPECT_FALSE(project.IsModified()) << "changes while open do not mark the project";
        Toggle(dialog, CMetronomeDialog::kRecordingBox);
        EXPECT_EQ(mixer->IsRecordingMetronomeOn(), 1);

        Toggle(dialog, CMetronomeDialog::kCountInBox);
        EXPECT_TRUE(dialog.GetCountIn());
        EXPECT_TRUE(dialog.GetControl(CMetronomeDialog::kMeasuresField)->IsEnabled());
        EXPECT_TRUE(dialog.GetControl(CMetronomeDialog::kMeasuresSpin)->IsEnabled());

        MoveVolume(dialog, 0.437);
        EXPECT_EQ(project.FilePreferences().metronomeVolume, 43);
        EXPECT_DOUBLE_EQ(mixer->GetMetronomeVolume(), 0.43) << "the engine takes the volume while open";

        TypeMeasures(dialog, "12");
        EXPECT_EQ(dialog.GetCountInMeasures(), 12) << "typed values are not capped by the spin's range";

        transportgui::SavePng(dialog.createComponentSnapshot(dialog.getLocalBounds(), true, 1.0f),
                              "metronome-dialog.png");
        Press(dialog, 1);
    });
    ASSERT_TRUE(checked);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(storedMeasures, 12);
    EXPECT_TRUE(project.FilePreferences().bUseMetronome);
    EXPECT_TRUE(project.FilePreferences().bUseRecordingMetronome);
    EXPECT_TRUE(project.FilePreferences().bRecordCountIn);
    EXPECT_EQ(project.FilePreferences().metronomeVolume, 43);
    EXPECT_TRUE(project.IsModified()) << "the clicks changed from what the project had";
}

TEST_F(MetronomeFixture, CancelKeepsChangesAndBadMeasuresBecomeOne)
{
    project.FilePreferences().bUseMetronome = true;
    project.FilePreferences().bRecordCountIn = true;
    project.SetUseMetronome(true, false, false, false);
    project.SetModified(false);
    for (const char* typed : {"0", "-3", "x"})
    {
        int storedMeasures = 4;
        CMetronomeDialog dialog(project, storedMeasures);
        const int result = RunWith(dialog, [&] {
            EXPECT_EQ(dialog.GetControlInt(CMetronomeDialog::kMeasuresField), 4);
            EXPECT_TRUE(dialog.GetControl(CMetronomeDialog::kMeasuresField)->IsEnabled());
            TypeMeasures(dialog, typed);
            EXPECT_EQ(dialog.GetControlInt(CMetronomeDialog::kMeasuresField), 1) << typed;
            if (project.FilePreferences().bUseMetronome)
                Toggle(dialog, CMetronomeDialog::kPlaybackBox);
            EXPECT_EQ(mixer->IsMetronomeOn(), 0);
            Press(dialog, 2);
        });
        EXPECT_EQ(result, 1) << typed;
        EXPECT_EQ(storedMeasures, 1) << typed;
        EXPECT_FALSE(project.FilePreferences().bUseMetronome) << "Cancel keeps the change";
        EXPECT_EQ(mixer->IsMetronomeOn(), 0);
    }
}
