#include "lookandfeel/KyrGuiLookAndFeel.h"

#include "skin/GuiScrollbar.h"
#include "skin/ToolkitSettings.h"

KyrGuiLookAndFeel::KyrGuiLookAndFeel()
{
    SetScrollBarElement("flat-scroll");
}

KyrGuiLookAndFeel::~KyrGuiLookAndFeel()
{
    m_verticalTemplate.reset();
    m_horizontalTemplate.reset();
    m_keyDescriptions.clear();
}

void KyrGuiLookAndFeel::SetCaretColour(juce::Colour colour)
{
    setColour(juce::CaretComponent::caretColourId, colour);
}

void KyrGuiLookAndFeel::SetScrollBarElement(const juce::String& name)
{
    if (name.isEmpty())
        return;
    m_scrollBarElement = name;
    const std::string element = name.toStdString();
    // Templates made before the toolkit had its skin are made again from it.
    if (m_verticalTemplate && (m_templateSkin != gGuiToolkit.skin || m_templateImages != gGuiToolkit.imageManager))
    {
        m_verticalTemplate.reset();
        m_horizontalTemplate.reset();
    }
    if (m_verticalTemplate)
    {
        m_verticalTemplate->LoadSkin(element.c_str());
        m_horizontalTemplate->LoadSkin(element.c_str());
    }
    else
    {
        m_verticalTemplate = std::make_unique<GuiScrollbar>(1, true, element.c_str(), gGuiToolkit.imageManager,
                                                            gGuiToolkit.skin, 2);
        m_horizontalTemplate = std::make_unique<GuiScrollbar>(3, false, element.c_str(), gGuiToolkit.imageManager,
                                                              gGuiToolkit.skin, 4);
        m_templateSkin = gGuiToolkit.skin;
        m_templateImages = gGuiToolkit.imageManager;
    }
    setColour(juce::ScrollBar::backgroundColourId, m_verticalTemplate->GetBackgroundColour());
    setColour(juce::ScrollBar::trackColourId, m_verticalTemplate->GetBackgroundColour());
}

void KyrGuiLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                      bool vertical, int thumbStart, int thumbSize, bool mouseOver, bool mouseDown)
{
    if (!m_verticalTemplate)
        SetScrollBarElement(m_scrollBarElement);
    if (!m_verticalTemplate)
        return;
    // The vertical template's colours serve both orientations.
    const GuiScrollbar& bar = *m_verticalTemplate;
    g.setColour(bar.GetBackgroundColour());
    g.fillRect(x, y, width, height);
    const juce::Colour thumb = bar.GetThumbColour(mouseDown ? 2 : mouseOver ? 1 : 0);
    const juce::Rectangle<int> r = vertical ? juce::Rectangle<int>(x + 1, thumbStart, width - 2, thumbSize)
                                            : juce::Rectangle<int>(thumbStart, y + 1, thumbSize, height - 2);
    g.setColour(thumb);
    g.fillRect(r);
    if (bar.GetThumbBorderColour().getAlpha() > 0)
    {
        g.setColour(bar.GetThumbBorderColour());
        g.drawRect(r, 1);
    }
}

void KyrGuiLookAndFeel::drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& scrollBar, int width, int height,
                                            int direction, bool vertical, bool mouseOver, bool buttonDown)
{
    auto templateFor = [this, vertical] { return vertical ? m_verticalTemplate.get() : m_horizontalTemplate.get(); };
    if (!templateFor())
        SetScrollBarElement(m_scrollBarElement);
    GuiScrollbar* bar = templateFor();
    GuiScrollbarArrow* arrow = nullptr;
    if (bar)
        arrow = (direction == 0 || direction == 3) ? bar->GetBackButton() : bar->GetForwardButton();
    if (!arrow || !arrow->HasStateImage(0))
    {
        juce::LookAndFeel_V2::drawScrollbarButton(g, scrollBar, width, height, direction, vertical, mouseOver,
                                                  buttonDown);
        return;
    }
    // The arrows have no disabled image: a disabled bar keeps the normal one.
    int state = 0;
    if (scrollBar.isEnabled())
    {
        if (buttonDown && arrow->HasStateImage(2))
            state = 2;
        else if (mouseOver && arrow->HasStateImage(1))
            state = 1;
    }
    arrow->DrawStateImageWithin(g, state, juce::Rectangle<float>(0.0f, 0.0f, float(width), float(height)));
}

juce::String DefaultScrollBarElement()
{
    if (auto* laf = dynamic_cast<KyrGuiLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()))
        return laf->GetScrollBarElement();
    return "flat-scroll";
}
