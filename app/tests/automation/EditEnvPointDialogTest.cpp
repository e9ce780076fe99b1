// The envelope point dialog driven on screen: percent, decibel and whole-number
// values typed, clamped and rewritten, the slider, OK and Cancel, and a clip
// envelope point moved through its editor.
#include "CEditEnvPointDlg.h"
#include "IClipEnvelopeHost.h"

#include "controls/ToolkitControlFactory.h"
#include "imagetools/CImageManager.h"
#include "skin/DataPaths.h"
#include "skin/ToolkitSettings.h"
#include "tonehub/tempo/CEnvelope.h"
#include "utilities/LanguageStrings.h"
#include "utilities/Observable.h"
#include "valuecontrols/CGuiSlider.h"
#include "valuecontrols/ValueDragModels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace
{
bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != 0;
}

bool SetUpToolkit()
{
    static CImageManager images;
    static const bool loaded = InitGuiToolkitFromSkinFile(
        juce::File(GetProgramFolder()).getChildFile("palrez/skins/dark/palskin.ini"), &images, nullptr, nullptr);
    RegisterToolkitControls();
    static const std::string language =
        juce::File(GetProgramFolder()).getChildFile("lang/english.ini").getFullPathName().toStdString();
    SetLanguageFile(language.c_str());
    return loaded;
}

CEditEnvPointDlg* OpenDialog() { return dynamic_cast<CEditEnvPointDlg*>(TopModalDialog()); }

std::string EditText(CEditEnvPointDlg* dialog)
{
    return dialog->GetControlTextString(CEditEnvPointDlg::kEditId).toStdString();
}

// Text typed into the edit box and its end of edit sent as the box sends it.
void Type(CEditEnvPointDlg* dialog, const std::string& text)
{
    dialog->SetControlText(CEditEnvPointDlg::kEditId, text.c_str());
    auto* edit = dynamic_cast<Observable*>(dialog->GetControl(CEditEnvPointDlg::kEditId));
    ASSERT_NE(edit, nullptr);
    edit->SendNotification(CEditEnvPointDlg::kEditChanged,
                           reinterpret_cast<void*>(static_cast<std::intptr_t>(CEditEnvPointDlg::kEditId)));
}

void Press(CEditEnvPointDlg* dialog, int button)
{
    auto* control = dynamic_cast<Observable*>(dialog->GetControl(button));
    ASSERT_NE(control, nullptr);
    control->SendNotification(kGuiButtonPressed, reinterpret_cast<void*>(static_cast<std::intptr_t>(button)));
}

void Slide(CEditEnvPointDlg* dialog, double position)
{
    CGuiSlider* slider = dialog->GetSlider();
    ASSERT_NE(slider, nullptr);
    TSliderNotification n{CEditEnvPointDlg::kSliderId, position, position, 3};
    slider->SetValue(position);
    slider->SendNotification(kSliderValueChanged, &n);
}

void SaveScreenshot(juce::Component& component, const std::string& name)
{
    juce::File folder(PV_AUTOMATION_TEST_OUTPUT);
    folder.createDirectory();
    const juce::Image image = component.createComponentSnapshot(component.getLocalBounds());
    juce::File file = folder.getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    ASSERT_TRUE(out.openedOk());
    ASSERT_TRUE(png.writeImageToStream(image, out));
}

// Runs check on the open dialog once the modal loop is running; a check that
// stopped early still closes the dialog.
void WhenOpen(std::function<void(CEditEnvPointDlg*)> check)
{
    juce::MessageManager::callAsync([check] {
        CEditEnvPointDlg* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        check(dialog);
        if (OpenDialog() == dialog)
            dialog->EndDialog(false);
    });
}

class EnvPointDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display";
        ASSERT_TRUE(SetUpToolkit());
        SetEnvPointDecibelDisplay(true);
    }
};

class FakeEditor : public IEnvelopePointEditor
{
public:
    FakeEditor(int number, double minValue, double maxValue) : number(number), envelope(1000.0, minValue, maxValue, minValue, minValue) {}
    int GetEnvelopeNumber() const override { return number; }
    CEnvelope* GetEditedEnvelope() override { return &envelope; }
    void MovePoint(int index, double time, double value) override
    {
        movedIndex = index;
        movedTime = time;
        movedValue = value;
    }
    int number;
    CEnvelope envelope;
    int movedIndex = -1;
    double movedTime = 0.0;
    double movedValue = 0.0;
};
} // namespace

TEST_F(EnvPointDialog, PanTypedAbove100IsClampedAndRewritten)
{
    double result = 0.0;
    bool checked = false;
    WhenOpen([&](CEditEnvPointDlg* dialog) {
        checked = true;
        EXPECT_EQ(dialog->GetTemplateId(), 178);
        EXPECT_EQ(dialog->GetTitleText(), "Pan");
        EXPECT_EQ(EditText(dialog), "25.00");
        ASSERT_NE(dialog->GetSlider(), nullptr);
        EXPECT_NEAR(dialog->GetSlider()->GetValue(), 0.625, 1e-9);
        Type(dialog, "150");
        EXPECT_DOUBLE_EQ(dialog->GetValue(), 1.0);
        EXPECT_EQ(EditText(dialog), "100.00");
        EXPECT_NEAR(dialog->GetSlider()->GetValue(), 1.0, 1e-9);
        Type(dialog, "-40");   // in range: kept as typed
        EXPECT_DOUBLE_EQ(dialog->GetValue(), -0.4);
        EXPECT_EQ(EditText(dialog), "-40");
        Type(dialog, "abc");   // no number: the value stays and is shown again
        EXPECT_DOUBLE_EQ(dialog->GetValue(), -0.4);
        EXPECT_EQ(EditText(dialog), "-40.00");
        SaveScreenshot(*dialog, "env-point-dialog-pan.png");
        Press(dialog, IDOK);
    });
    EXPECT_TRUE(CEditEnvPointDlg::EditPanValue(nullptr, 0.25, result));
    EXPECT_TRUE(checked);
    EXPECT_DOUBLE_EQ(result, -0.4);
    EXPECT_FALSE(IsModalDialogShowing());
}

TEST_F(EnvPointDialog, VolumeInDecibelsAndCancelRestoresTheOpeningValue)
{
    double result = -1.0;
    bool checked = false;
    WhenOpen([&](CEditEnvPointDlg* dialog) {
        checked = true;
        EXPECT_EQ(dialog->GetTitleText(), "Volume");
        EXPECT_EQ(EditText(dialog), "+0.0");
        Type(dialog, "-6");
        EXPECT_NEAR(dialog->GetValue(), 0.501187, 1e-6);
        EXPECT_NEAR(dialog->GetSlider()->GetValue(), 0.501187 / 2.0, 1e-6);
        Type(dialog, NegativeInfinityText());
        EXPECT_DOUBLE_EQ(dialog->GetValue(), 0.0);
        char text[64];
        dialog->FormatValue(text, sizeof text, 0.0);
        EXPECT_EQ(std::string(text), NegativeInfinityText());
        Type(dialog, "+12");   // above 2 (+6 dB): clamped and rewritten
        EXPECT_DOUBLE_EQ(dialog->GetValue(), 2.0);
        EXPECT_EQ(EditText(dialog), "+6.0");
        Slide(dialog, 0.25);
        EXPECT_DOUBLE_EQ(dialog->GetValue(), 0.5);
        EXPECT_EQ(EditText(dialog), "-6.0");
        SaveScreenshot(*dialog, "env-point-dialog-volume.png");
        Press(dialog, IDCANCEL);
        EXPECT_TRUE(dialog->WasCancelledByUser());
        EXPECT_DOUBLE_EQ(dialog->GetValue(), 1.0);
    });
    EXPECT_FALSE(CEditEnvPointDlg::EditVolumeValue(nullptr, 1.0, result));
    EXPECT_TRUE(checked);
    EXPECT_DOUBLE_EQ(result, 1.0);
}

TEST_F(EnvPointDialog, VolumeWithoutDecibelsShowsPercent)
{
    SetEnvPointDecibelDisplay(false);
    double result = 0.0;
    WhenOpen([&](CEditEnvPointDlg* dialog) {
        EXPECT_EQ(EditText(dialog), "50.00");
        Type(dialog, "120");
        EXPECT_DOUBLE_EQ(dialog->GetValue(), 1.2);
        Press(dialog, IDOK);
    });
    EXPECT_TRUE(CEditEnvPointDlg::EditVolumeValue(nullptr, 0.5, result));
    EXPECT_DOUBLE_EQ(result, 1.2);
    SetEnvPointDecibelDisplay(true);
}

TEST_F(EnvPointDialog, ClipEnvelopePointWithWholeNumbersMovesThroughItsEditor)
{
    FakeEditor editor(kClipEnvPitch, -24.0, 24.0);
    ASSERT_GT(editor.envelope.InsertTo(400.0, 5.0, 0, EnvLineLinear, 0.5, 0.5, true), 0);
    int index = -1;
    for (int i = 0; i < editor.envelope.GetNumPoints(); ++i)
        if (editor.envelope.GetPointAtIndex(i)->Time == 400.0)
            index = i;
    ASSERT_GE(index, 0);
    WhenOpen([&](CEditEnvPointDlg* dialog) {
        EXPECT_EQ(dialog->GetTitleText(), "Pitch");
        EXPECT_EQ(EditText(dialog), "5");
        Type(dialog, "30");
        EXPECT_DOUBLE_EQ(dialog->GetValue(), 24.0);
        EXPECT_EQ(EditText(dialog), "24");
        Type(dialog, "-7");
        Press(dialog, IDOK);
    });
    CEditEnvPointDlg::EditClipEnvelopePoint(nullptr, &editor, index);
    EXPECT_EQ(editor.movedIndex, index);
    EXPECT_DOUBLE_EQ(editor.movedTime, 400.0);
    EXPECT_DOUBLE_EQ(editor.movedValue, -7.0);

    // Unchanged: nothing moves. No editor or no such point: no dialog at all.
    editor.movedIndex = -1;
    WhenOpen([&](CEditEnvPointDlg* dialog) { Press(dialog, IDOK); });
    CEditEnvPointDlg::EditClipEnvelopePoint(nullptr, &editor, index);
    EXPECT_EQ(editor.movedIndex, -1);
    CEditEnvPointDlg::EditClipEnvelopePoint(nullptr, nullptr, 0);
    CEditEnvPointDlg::EditClipEnvelopePoint(nullptr, &editor, 99);
    EXPECT_EQ(editor.movedIndex, -1);
    EXPECT_FALSE(IsModalDialogShowing());
}

TEST(EnvPointDialogTitles, ClipEnvelopeNumbersNameTheirKeys)
{
    EXPECT_STREQ(CEditEnvPointDlg::ClipEnvelopeTitleKey(kClipEnvVolume), "PV_Tool_Env_Vol");
    EXPECT_STREQ(CEditEnvPointDlg::ClipEnvelopeTitleKey(kClipEnvHighPassResonance), "PV_Tool_Env_HP_Rez");
    EXPECT_STREQ(CEditEnvPointDlg::ClipEnvelopeTitleKey(kClipEnvPitch), "PV_Tool_Env_Pitch");
}
