// The look-and-feel every JUCE component of the program draws through: all
// colours from the skin, sliders with skin images, text drawn as attributed
// strings when the program runs with a code page of its own, and key names
// in menus and the key-mapping editor in the current language.
//
// It stands on the toolkit's look-and-feel (skinned scroll bars, the
// key-description table and the caret colour).
#pragma once

#include "lookandfeel/KyrGuiLookAndFeel.h"

#include <utility>

// The program's own colour ids.
enum PalaveenColourIds : int
{
    kTextureDisabledColourId = 0x103E800,
    kTitleBarColourId = 0x103E801,
    kMenuButtonTextColourId = 0x103E802,
    kMenuButtonDisabledTextColourId = 0x103E803,
    kMenuButtonToggledTextColourId = 0x103E804,
    kMenuButtonPressedTextColourId = 0x103E805,
    kTextDisabledColourId = 0x103E806,
    kTooltipTextColourId = 0x103E807,
};

class CSkin;

class PalaveenLookAndFeel : public KyrGuiLookAndFeel
{
public:
    PalaveenLookAndFeel();
    ~PalaveenLookAndFeel() override;

    // Sets every colour id from the skin and loads the slider images.
    void ApplySkinColours(const CSkin& skin);
    // Fills the key-description table with the localised key names.
    void LoadKeyDescriptions() override;
    // "shortcut: " becomes a blank; otherwise every English key word of the
    // table found in the text is replaced by its localised text.
    juce::String StripShortcutPrefix(const juce::String& text) const;
    juce::Colour GetActiveBorderColour() const { return m_activeBorderColour; }
    juce::Colour GetBorderColour() const { return m_borderColour; }
    bool HasSliderImages() const { return m_sliderTrack != nullptr; }

    // The text drawing rule: plain text with no code page of the program's
    // own, else an attributed string.
    static void DrawTextByRule(juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                               juce::Rectangle<int> area, juce::Justification justification, int maxLines,
                               float minimumHorizontalScale = 0.7f);

    int getDefaultScrollbarWidth() override;
    int getAlertWindowButtonHeight() override;
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted,
                              bool down) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::CaretComponent* createCaretComponent(juce::Component* keyFocusOwner) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent&) override;
    void drawMenuBarItem(juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                         bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                         juce::MenuBarComponent&) override;
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                      int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void drawLabel(juce::Graphics&, juce::Label&) override;
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawResizableFrame(juce::Graphics&, int, int, const juce::BorderSize<int>&) override {}
    void fillResizableWindowBackground(juce::Graphics&, int width, int height, const juce::BorderSize<int>&,
                                       juce::ResizableWindow&) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int, int, int, int, const juce::Image*,
                                    bool) override
    {
    }
    juce::Button* createDocumentWindowButton(int) override { return nullptr; }
    void positionDocumentWindowButtons(juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                       int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                       juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;
    void drawProgressBar(juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                         const juce::String& textToShow) override;
    void drawKeymapChangeButton(juce::Graphics&, int width, int height, juce::Button&,
                                const juce::String& keyDescription) override;

private:
    void ReleaseSliderImages();

    juce::Drawable* m_sliderTrack = nullptr;
    juce::Drawable* m_sliderThumb = nullptr;
    juce::Drawable* m_sliderThumbDragged = nullptr;
    juce::Colour m_activeBorderColour{0x00000000};
    juce::Colour m_borderColour{0x00000000};
    int m_scrollbarWidth = 40;
    int m_alertButtonHeight = 25;
};

// The program's look-and-feel (null before start-up made it).
PalaveenLookAndFeel* GetPalaveenLookAndFeel();
// Creates it, applies the skin and key names, and makes it JUCE's default;
// an earlier one is deleted.
PalaveenLookAndFeel* InstallPalaveenLookAndFeel(const CSkin& skin);
