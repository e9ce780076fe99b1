#include "ControlsTestSupport.h"

#include "controls/CEditTextPanel.h"
#include "controls/ColorSelectorComponent.h"
#include "controls/GuiColorPanel.h"
#include "controls/GuiEditDrop.h"
#include "controls/GuiEditSpin.h"
#include "controls/GuiTextSearchControl.h"
#include "controls/KYRGuiTabControl.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"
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
    Backdrop dialog(700, 500);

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

    // Search fields: instant with a text (cancel offered), on demand and empty (search disabled), with results.
    GuiTextSearchControl instant(&GetGlobalSkin(), gGuiToolkit.imageManager, "mdgeneric-search", juce::Font(13.0f),
                                 0x24, 0x71000001, 0);
    instant.SetSearchText("drums");
    dialog.AddChild(&instant, 250, 178);
    GuiTextSearchControl onDemand(&GetGlobalSkin(), gGuiToolkit.imageManager, "mdgeneric-search", juce::Font(13.0f),
                                  0x24, 0x71000001, 0);
    onDemand.SetInstantSearch(false);
    onDemand.SetShowIcon(true);
    onDemand.GetField()->SetPlaceholderColorRef(RGB(140, 144, 152));
    onDemand.GetField()->SetPlaceholderText("Search sounds");
    dialog.AddChild(&onDemand, 250, 206);
    GuiTextSearchAndResultsControl results(&GetGlobalSkin(), gGuiToolkit.imageManager, "mdgeneric-search-results",
                                           juce::Font(13.0f), 0x24, 0x71000001, 0);
    results.SetSearchText("bass");
    results.SetResultsText("12 matches");
    dialog.AddChild(&results, 10, 240);

    // Spinner (normal and disabled), drop-down edit (normal and disabled), tab control, group box.
    GuiEditSpin spin(40, "mdgeneric-spin", juce::Font(13.0f), juce::Colour(0xFFE8EAEE), 0x24, 2, 80, 20);
    spin.SetRange(0, 100, 1);
    spin.SetIntValue(42);
    dialog.AddChild(&spin, 10, 275);
    GuiEditSpin spinDisabled(41, "mdgeneric-spin", juce::Font(13.0f), juce::Colour(0xFFE8EAEE), 0x24, 2, 80, 20);
    spinDisabled.SetIntValue(7);
    spinDisabled.Disable();
    dialog.AddChild(&spinDisabled, 100, 275);
    GuiEditDrop* drop = new GuiEditDrop(50, 150, "mdgeneric-drop", nullptr, juce::Font(13.0f), juce::Font(13.0f),
                                        0xFFE8EAEE, false);
    drop->SetEditText("44100 Hz");
    dialog.AddChild(drop, 190, 275);
    GuiEditDrop* dropDisabled = new GuiEditDrop(51, 150, "mdgeneric-drop", nullptr, juce::Font(13.0f),
                                                juce::Font(13.0f), 0xFFE8EAEE, false);
    dropDisabled->SetEditText("Disabled");
    dropDisabled->Disable();
    dialog.AddChild(dropDisabled, 350, 275);
    KYRGuiObject tabOwner(1, 1);
    KYRGuiTabControl tabs(300, 110, "mdgeneric-tab", nullptr, &tabOwner);
    tabs.AddPage("General", "General", 0);
    tabs.AddPage("Audio", "Audio", 0);
    tabs.AddPage("Video", "Video", 0);
    tabs.SelectPage(1);
    dialog.AddChild(&tabs, 10, 305);
    GuiGroupBox group(160, 110, "Group box", RGB(58, 61, 68), 20);
    dialog.AddChild(&group, 320, 305);

    // Colour panels: swatches (one with a border) and a colour selector.
    GuiColorPanel red(24, 24), green(24, 24), blue(24, 24);
    GuiColorPanel* swatches[3] = {&red, &green, &blue};
    const juce::Colour swatchColours[3] = {juce::Colour(0xFFD04040), juce::Colour(0xFF40B060), juce::Colour(0xFF4070D0)};
    for (int i = 0; i < 3; ++i)
    {
        swatches[i]->m_filled = true;
        swatches[i]->SetColour(swatchColours[i]);
        dialog.AddChild(swatches[i], 10 + 30 * i, 430);
    }
    swatches[2]->SetBorder(1, 1.0f, juce::Colours::white, juce::Colour());
    ColorSelectorComponent selector(26, 8, 7);
    selector.setColour(kColourSelectorBackgroundId, juce::Colour(0xFF24262A));
    selector.setColour(kColourSelectorLabelTextId, juce::Colour(0xFFDCDEE4));
    selector.SetCurrentColour(juce::Colour(0xFF3A7BD5), juce::dontSendNotification);
    selector.setBounds(500, 10, 190, 300);
    dialog.addAndMakeVisible(selector);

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
    // The search field's background and a swatch in its colour.
    EXPECT_TRUE(Near(shot.getPixelAt(250 + 2, 178 + 5), juce::Colour(0xFF1E1F23)));
    EXPECT_TRUE(Near(shot.getPixelAt(10 + 12, 430 + 12), swatchColours[0]));
    EXPECT_TRUE(instant.GetCancelButton()->IsShown());
    EXPECT_FALSE(onDemand.GetSearchButton()->IsEnabled());

    dialog.RemoveChild(normal.get(), true);
    dialog.RemoveChild(hover.get(), true);
    dialog.RemoveChild(pushed.get(), true);
    dialog.RemoveChild(disabled.get(), true);
    dialog.RemoveChild(toggled.get(), true);
    for (KYRGuiObject* o : std::initializer_list<KYRGuiObject*>{
             &off, &on, &offDisabled, &r1, &r2, &text, &edit, &password, &placeholder, &instant, &onDemand, &results,
             &spin, &spinDisabled, &tabs, &group, &red, &green, &blue})
        dialog.RemoveChild(o, true);
    dialog.RemoveChild(drop, true);
    dialog.RemoveChild(dropDisabled, true);
    GuiEditDrop::Destroy(drop);
    GuiEditDrop::Destroy(dropDisabled);
    dialog.removeChildComponent(&selector);
}
