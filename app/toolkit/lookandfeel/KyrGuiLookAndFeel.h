// The toolkit's look-and-feel: every JUCE scroll bar of the program (those of
// viewports, list boxes and text editors) is drawn with the pieces and colours
// of the skin's scroll-bar element, so that JUCE's own components match the
// toolkit's skinned scroll bars. It also keeps the key-description texts and
// the caret colour. The program's look-and-feel derives from it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>

class CImageManager;
class CSkin;
class GuiScrollbar;

class KyrGuiLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KyrGuiLookAndFeel();
    ~KyrGuiLookAndFeel() override;

    virtual void SetCaretColour(juce::Colour colour);
    // Fills the key-description table; the program's look-and-feel does.
    virtual void LoadKeyDescriptions() {}

    // A new name rebuilds both templates in place; an empty name changes nothing.
    void SetScrollBarElement(const juce::String& name);
    juce::String GetScrollBarElement() const { return m_scrollBarElement; }
    const juce::Array<std::pair<juce::String, juce::String>>& GetKeyDescriptions() const { return m_keyDescriptions; }
    GuiScrollbar* GetVerticalTemplate() const { return m_verticalTemplate.get(); }
    GuiScrollbar* GetHorizontalTemplate() const { return m_horizontalTemplate.get(); }

    bool areScrollbarButtonsVisible() override { return true; }
    void drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                             bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                       int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar&) override { return 10; }

protected:
    juce::Array<std::pair<juce::String, juce::String>> m_keyDescriptions;

private:
    juce::String m_scrollBarElement;
    std::unique_ptr<GuiScrollbar> m_verticalTemplate;
    std::unique_ptr<GuiScrollbar> m_horizontalTemplate;
    CSkin* m_templateSkin = nullptr;
    CImageManager* m_templateImages = nullptr;
};

// The skin element the default look-and-feel names for scroll bars, "flat-scroll" without one.
juce::String DefaultScrollBarElement();
