// The look-and-feel: colour ids from the skin, the skin's numbers and their
// defaults, localised key names, and a few drawing rules.
#include "lookandfeel/PalaveenLookAndFeel.h"

#include "TestEnv.h"

#include "skin/CSkin.h"
#include "utilities/LanguageStrings.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

static_assert(juce::CaretComponent::caretColourId == 0x1000204);
static_assert(juce::PopupMenu::backgroundColourId == 0x1000700 && juce::PopupMenu::highlightedTextColourId == 0x1000800);
static_assert(juce::ComboBox::outlineColourId == 0x1000C00 && juce::ComboBox::focusedOutlineColourId == 0x1000F00);
static_assert(juce::TextButton::textColourOnId == 0x1000103 && juce::DrawableButton::backgroundOnColourId == 0x1004012);
static_assert(juce::Label::outlineWhenEditingColourId == 0x1000285 && juce::TextEditor::shadowColourId == 0x1000207);
static_assert(juce::TooltipWindow::outlineColourId == 0x1001C10 && juce::BubbleComponent::outlineColourId == 0x1000AF1);
static_assert(juce::CodeEditorComponent::lineNumberTextId == 0x1004505 && juce::AlertWindow::outlineColourId == 0x1001820);
static_assert(juce::ResizableWindow::backgroundColourId == 0x1005700 && juce::KeyMappingEditorComponent::backgroundColourId == 0x100AD00);

namespace
{
class LookAndFeelSkin : public ::testing::Test
{
protected:
    void Load(const std::string& text)
    {
        pvtest::writeFile(dir.file("skin.ini"), text);
        ASSERT_TRUE(skin.LoadSkin(dir.file("skin.ini").c_str(), nullptr));
    }
    pvtest::TempDir dir;
    CSkin skin;
};

juce::Image DrawMenuBarItem(PalaveenLookAndFeel& lf, bool open)
{
    juce::MenuBarComponent bar;
    bar.setSize(200, 24);
    juce::Image image(juce::Image::ARGB, 60, 24, true);
    juce::Graphics g(image);
    lf.drawMenuBarItem(g, 60, 24, 0, "&File", false, open, false, bar);
    return image;
}
}

TEST_F(LookAndFeelSkin, ColoursComeFromTheSkin)
{
    Load("[popup menu]\nbg color = 10,20,30\ntext color = 200,201,202\n"
         "[label]\ntext color = 1,2,3\n"
         "[mdgeneric-caretColor]\nsolid color = 255,0,0\n"
         "[juce scrollbar]\nthickness = 16\n");
    PalaveenLookAndFeel lf;
    lf.ApplySkinColours(skin);
    EXPECT_EQ(juce::Colour(10, 20, 30), lf.findColour(juce::PopupMenu::backgroundColourId));
    EXPECT_EQ(juce::Colour(200, 201, 202), lf.findColour(juce::PopupMenu::textColourId));
    EXPECT_EQ(juce::Colour(1, 2, 3), lf.findColour(juce::Label::textColourId));
    EXPECT_EQ(juce::Colour(1, 2, 3), lf.findColour(juce::HyperlinkButton::textColourId));
    EXPECT_EQ(juce::Colour(255, 0, 0), lf.findColour(juce::CaretComponent::caretColourId));
    // Missing keys give transparent black; the border colours default to white.
    EXPECT_EQ(juce::Colour(0x00000000), lf.findColour(juce::TreeView::backgroundColourId));
    EXPECT_EQ(juce::Colour(0x00000000), lf.findColour(juce::DrawableButton::backgroundColourId));
    EXPECT_EQ(juce::Colours::white, lf.GetBorderColour());
    EXPECT_EQ(16, lf.getDefaultScrollbarWidth());
    EXPECT_EQ(25, lf.getAlertWindowButtonHeight());
    EXPECT_FALSE(lf.HasSliderImages());
}

TEST_F(LookAndFeelSkin, DefaultsWithoutTheSkinNumbers)
{
    Load("[other]\nx = 1\n");
    PalaveenLookAndFeel lf;
    lf.ApplySkinColours(skin);
    EXPECT_EQ(40, lf.getDefaultScrollbarWidth());
    EXPECT_EQ(25, lf.getAlertWindowButtonHeight());
}

TEST_F(LookAndFeelSkin, KeyNamesInTheCurrentLanguage)
{
    pvtest::writeFile(dir.file("strings.ini"), "keydesc.ctrl = Strg\nkeydesc.delete = Entf\nkeydesc.shift = Umschalt\n");
    std::string path = dir.file("strings.ini");
    SetStringFile(path.data());
    PalaveenLookAndFeel lf;
    lf.LoadKeyDescriptions();
    EXPECT_EQ(24, lf.GetKeyDescriptions().size());
    EXPECT_EQ(juce::String("Strg + Entf"), lf.StripShortcutPrefix("ctrl + delete"));
    EXPECT_EQ(juce::String("Umschalt + A"), lf.StripShortcutPrefix("shift + A"));
    // A "shortcut: " text only loses that word; nothing else is translated.
    EXPECT_EQ(juce::String(" ctrl + delete"), lf.StripShortcutPrefix("shortcut: ctrl + delete"));
    SetStringFile(const_cast<char*>(""));
}

TEST_F(LookAndFeelSkin, DrawingRules)
{
    Load("[other]\nx = 1\n");
    PalaveenLookAndFeel lf;
    lf.ApplySkinColours(skin);
    lf.setColour(juce::TextButton::buttonColourId, juce::Colours::black);
    lf.setColour(juce::TextButton::buttonOnColourId, juce::Colours::black);
    lf.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    lf.setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    // The mnemonic is underlined only while the menu is open.
    const juce::Image closed = DrawMenuBarItem(lf, false);
    const juce::Image open = DrawMenuBarItem(lf, true);
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 60; ++x)
            differing += closed.getPixelAt(x, y) != open.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(differing, 2);

    // A progress of -1 draws only the background.
    double progress = -1.0;
    juce::ProgressBar bar(progress);
    bar.setColour(juce::ProgressBar::backgroundColourId, juce::Colours::blue);
    bar.setColour(juce::ProgressBar::foregroundColourId, juce::Colours::green);
    juce::Image image(juce::Image::ARGB, 50, 10, true);
    {
        juce::Graphics g(image);
        lf.drawProgressBar(g, bar, 50, 10, -1.0, "");
    }
    EXPECT_EQ(juce::Colours::blue, image.getPixelAt(1, 5));
    EXPECT_EQ(juce::Colours::blue, image.getPixelAt(48, 5));
    {
        juce::Graphics g(image);
        lf.drawProgressBar(g, bar, 50, 10, 0.5, "");
    }
    EXPECT_EQ(juce::Colours::green, image.getPixelAt(10, 5));
    EXPECT_EQ(juce::Colours::blue, image.getPixelAt(40, 5));
}
