// Test controls for the dialog tests: a small control factory whose controls
// keep their text and state, draw themselves plainly and report clicks like
// the toolkit's buttons (0x60000001 with their id), and the set-up of the
// toolkit (skin, image manager) the dialogs read.
#pragma once

#include "dialogs/DialogControls.h"
#include "dialogs/KYRGuiDialog.h"
#include "object/KYRGuiObject.h"
#include "utilities/Observable.h"

#include <map>
#include <string>
#include <vector>

class CImageManager;

namespace dialogtest
{
class TestControl : public KYRGuiObject, public Observable, public DialogControl
{
public:
    TestControl(TemplateControlKind kind, int id, int width, int height, const std::string& text);

    void SetControlText(const char* text) override { m_text = text; }
    int GetControlText(char* buffer, int length) const override;
    bool IsCheckControl() const override { return m_kind == TemplateControlKind::CheckBox; }
    bool IsChecked() const override { return m_checked; }
    void SetChecked(bool checked) override { m_checked = checked; }
    bool TakesFocusMark() const override { return m_kind == TemplateControlKind::PushButton; }
    bool IsPushButton() const override { return m_kind == TemplateControlKind::PushButton; }
    bool IsEditBox() const override { return m_kind == TemplateControlKind::EditBox; }
    int GetEndOfEditCode() const override { return m_endCode; }
    void SetFrameColour(juce::Colour colour) override { m_frame = colour; }
    void Activate() override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    TemplateControlKind m_kind;
    std::string m_text;
    bool m_checked = false;
    int m_endCode = 0;
    int m_activations = 0;
    juce::Colour m_fill{0x00000000};
    juce::Colour m_frame{0x00000000};
    float m_frameWidth = 0.0f;
    juce::Colour m_textColour{0xFFE8E8E8};
};

class TestFactory : public GuiControlFactory
{
public:
    KYRGuiObject* CreateTemplateControl(const TemplateControlPlan& plan, const std::string& skinPrefix) override;
    KYRGuiObject* CreateButton(int id, const std::string& skinName, const std::string& caption,
                               const std::string& tooltip, int message) override;
    KYRGuiObject* CreateTextPanel(int id, int width, int height, COLORREF colour, COLORREF inactiveColour,
                                  const char* text, int textFlags) override;
    KYRGuiObject* CreateColourPanel(int width, int height, juce::Colour fill, float borderWidth,
                                    juce::Colour border) override;

    std::vector<TemplateControlPlan> plans;
};

// Loads the default skin when it is there and sets up the toolkit with the
// factory; idempotent.
void SetUpToolkit();
TestFactory& Factory();
// A left click on a control (down, then up) through its mouse handler.
void Click(KYRGuiObject* control);
// Runs the message loop until done() holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 3000);
// Saves a PNG into the test output folder; returns its path.
std::string SaveScreenshot(const juce::Image& image, const std::string& name);
}
