#include "ControlsTestSupport.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "controls/GuiVarWidthButton.h"
#include "controls/GuiTextPanel.h"
#include "controls/KYRGuiCheckbox.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class Backdrop : public KYRGuiObject
{
public:
    Backdrop(int w, int h) : KYRGuiObject(w, h) {}
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF24262A)); }
};

std::unique_ptr<GuiButton> CaptionButton(int id, const char* caption)
{
    auto b = std::make_unique<GuiVarWidthButton>(id, "mdgeneric-button-generic", nullptr, nullptr, 85, 23);
    b->SetCaption(caption);
    b->SetShowCaption(true);
    b->SetTextColor(juce::Colour(0xFFDCDEE4), 4, true);
    return b;
}

bool Near(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2
        && std::abs(a.getBlue() - b.getBlue()) <= 2;
}
}

TEST(ControlsScreenshot, DialogWithEveryControlState)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    ctltest::ManualClock clock(1000); // no fade is running in the shot
    Backdrop dialog(480, 230);

    auto normal = CaptionButton(1, "&Normal");
    auto hover = CaptionButton(2, "Hover");
    auto pushed = CaptionButton(3, "Pushed");
    auto disabled = CaptionButton(4, "Disabled");
    auto toggled = std::make_unique<GuiButton>(5, "mdgeneric-checkbox-off", nullptr, nullptr, "mdgeneric-checkbox-on",
                                               nullptr, nullptr, 0x60000001, 0, -1, true);
    dialog.AddChild(normal.get(), 10, 10);
    dialog.AddChild(hover.get(), 105, 10);
    dialog.AddChild(pushed.get(), 200, 10);
    dialog.AddChild(disabled.get(), 295, 10);
    dialog.AddChild(toggled.get(), 390, 14);
    hover->SetState(kButtonHover);
    pushed->SetState(kButtonPushed);
    disabled->Disable();
    toggled->SetToggleState(true);
    clock.now += 1000;

    KYRGuiCheckbox off(10, "mdgeneric-checkbox-off", "mdgeneric-checkbox-on", 140, 16, "Check box", 0x24);
    KYRGuiCheckbox on(11, "mdgeneric-checkbox-off", "mdgeneric-checkbox-on", 140, 16, "Checked", 0x24);
    on.SetChecked(true);
    KYRGuiCheckbox offDisabled(12, "mdgeneric-checkbox-off", "mdgeneric-checkbox-on", 140, 16, "Disabled", 0x24);
    offDisabled.Disable();
    dialog.AddChild(&off, 10, 50);
    dialog.AddChild(&on, 10, 72);
    dialog.AddChild(&offDisabled, 10, 94);

    KYRGuiRadioButton r1(20, "mdgeneric-radio", "mdgeneric-radio-on", 140, 16, "First", 0x24);
    KYRGuiRadioButton r2(21, "mdgeneric-radio", "mdgeneric-radio-on", 140, 16, "Second", 0x24);
    r1.AddToGroup(&r2);
    r2.SetChecked(true, true);
    dialog.AddChild(&r1, 170, 50);
    dialog.AddChild(&r2, 170, 72);

    GuiTextPanel text(200, 18, juce::Font(13.0f), juce::Colour(0xFFDCDEE4), 0x24 | 0x8000);
    text.SetText("A text panel whose text is far too long for it");
    dialog.AddChild(&text, 10, 125);

    CEditTextPanel edit(200, 20, juce::Font(13.0f), juce::Colour(0xFFE8EAEE), 0x24, nullptr, 30);
    edit.SetBackgroundColour(true, juce::Colour(0xFF1E1F23));
    edit.SetBorder(true, RGB(74, 143, 224), 1);
    edit.SetValue(2.26, 1, 3);
    dialog.AddChild(&edit, 10, 150);

    CEditTextPanel password(200, 20, juce::Font(13.0f), juce::Colour(0xFFE8EAEE), 0x24, nullptr, 31);
    password.SetBackgroundColour(true, juce::Colour(0xFF1E1F23));
    password.SetPasswordMode(true);
    password.SetText("secret");
    dialog.AddChild(&password, 10, 178);

    CEditTextPanel placeholder(200, 20, juce::Font(13.0f), juce::Colour(0xFFE8EAEE), 0x24, nullptr, 32);
    placeholder.SetBackgroundColour(true, juce::Colour(0xFF1E1F23));
    placeholder.SetPlaceholderColorRef(RGB(140, 144, 152));
    placeholder.SetPlaceholderText("Search...");
    dialog.AddChild(&placeholder, 230, 150);

    const juce::Image shot = dialog.createComponentSnapshot(dialog.getLocalBounds(), true, 1.0f);
    const juce::File file = ctltest::OutputFolder().getChildFile("toolkit-controls-states.png");
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        juce::PNGImageFormat png;
        ASSERT_TRUE(png.writeImageToStream(shot, out));
    }
    EXPECT_TRUE(file.existsAsFile());

    // Each button shows its state's image (the fills of the skin's button images).
    EXPECT_TRUE(Near(shot.getPixelAt(10 + 4, 10 + 19), juce::Colour(0xFF3A3D44)));
    EXPECT_TRUE(Near(shot.getPixelAt(105 + 4, 10 + 19), juce::Colour(0xFF464A53)));
    EXPECT_TRUE(Near(shot.getPixelAt(200 + 4, 10 + 19), juce::Colour(0xFF2A5D9A)));
    EXPECT_TRUE(Near(shot.getPixelAt(295 + 4, 10 + 19), juce::Colour(0xFF2C2E33)));
    // The toggled button shows its toggled skin (the checked box image).
    EXPECT_TRUE(Near(shot.getPixelAt(390 + 2, 14 + 2), juce::Colour(0xFF2B2D32)));
    // Captions are drawn: some pixel in the middle of the normal button is light.
    bool captionDrawn = false;
    for (int x = 20; x < 85 && !captionDrawn; ++x)
        captionDrawn = shot.getPixelAt(10 + x, 10 + 11).getBrightness() > 0.6f;
    EXPECT_TRUE(captionDrawn);

    dialog.RemoveChild(normal.get(), true);
    dialog.RemoveChild(hover.get(), true);
    dialog.RemoveChild(pushed.get(), true);
    dialog.RemoveChild(disabled.get(), true);
    dialog.RemoveChild(toggled.get(), true);
    for (KYRGuiObject* o : std::initializer_list<KYRGuiObject*>{&off, &on, &offDisabled, &r1, &r2, &text, &edit,
                                                                 &password, &placeholder})
        dialog.RemoveChild(o, true);
}
