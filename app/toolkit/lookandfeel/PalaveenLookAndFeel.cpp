#include "lookandfeel/PalaveenLookAndFeel.h"

#include "text/GuiTextHelpers.h"

#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"
#include "utilities/LanguageStrings.h"
#include "windows/KYRGuiWindow.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
std::unique_ptr<PalaveenLookAndFeel> gLookAndFeel;

// One row of the skin colour table: element, key and the colour ids it sets.
struct SkinColourRow
{
    const char* element;
    const char* key;
    std::initializer_list<int> ids;
};

const SkinColourRow kSkinColours[] = {
    {"menu-button-row", "text color", {kMenuButtonTextColourId}},
    {"menu-button-row", "disabled text color", {kMenuButtonDisabledTextColourId}},
    {"menu-button-row", "toggled text color", {kMenuButtonToggledTextColourId}},
    {"menu-button-row", "pressed text color", {kMenuButtonPressedTextColourId}},
    {"tooltip", "text color", {kTooltipTextColourId, juce::TooltipWindow::textColourId}},
    {"mdgeneric-texture-disabled", "solid color", {kTextureDisabledColourId}},
    {"mdgeneric-text-disabled", "solid color", {kTextDisabledColourId}},
    {"mdgeneric-titleBar", "solid color", {kTitleBarColourId}},
    {"mdgeneric-edittextBgColor", "solid color", {juce::Label::backgroundWhenEditingColourId}},
    {"mdgeneric-edittextColor", "solid color", {juce::Label::textWhenEditingColourId}},
    {"mdgeneric-textColor", "solid color", {juce::DocumentWindow::textColourId}},
    {"mdgeneric-bg", "solid color",
     {juce::ResizableWindow::backgroundColourId, juce::KeyMappingEditorComponent::backgroundColourId, 0}},
    {"popup menu", "bg color", {juce::PopupMenu::backgroundColourId}},
    {"popup menu", "text color", {juce::PopupMenu::textColourId}},
    {"popup menu", "header text color", {juce::PopupMenu::headerTextColourId}},
    {"popup menu", "highlighted bg color", {juce::PopupMenu::highlightedBackgroundColourId}},
    {"popup menu", "highlighted text color", {juce::PopupMenu::highlightedTextColourId}},
    {"tooltip", "bg color", {juce::BubbleComponent::backgroundColourId, juce::TooltipWindow::backgroundColourId}},
    {"tooltip", "bg outline color", {juce::BubbleComponent::outlineColourId, juce::TooltipWindow::outlineColourId}},
    {"mdgeneric-popup-menu-drop-down", "background color", {juce::ComboBox::backgroundColourId}},
    {"mdgeneric-popup-menu-drop-down", "text color", {juce::ComboBox::textColourId}},
    {"mdgeneric-popup-menu-drop-down", "outline color", {juce::ComboBox::outlineColourId}},
    {"mdgeneric-popup-menu-drop-down", "button color", {juce::ComboBox::buttonColourId}},
    {"mdgeneric-popup-menu-drop-down", "arrow color", {juce::ComboBox::arrowColourId}},
    {"mdgeneric-popup-menu-drop-down", "focused outline color", {juce::ComboBox::focusedOutlineColourId}},
    {"alert window", "bg color", {juce::AlertWindow::backgroundColourId}},
    {"alert window", "text color", {juce::AlertWindow::textColourId}},
    {"alert window", "border color", {juce::AlertWindow::outlineColourId}},
    {"juce text button", "bg color", {juce::TextButton::buttonColourId}},
    {"juce text button", "pressed bg color", {juce::TextButton::buttonOnColourId}},
    {"juce text button", "text color", {juce::TextButton::textColourOffId}},
    {"juce text button", "pressed text color", {juce::TextButton::textColourOnId}},
    {"treeview", "bg color", {juce::TreeView::backgroundColourId}},
    {"treeview", "odd row bg color", {juce::TreeView::oddItemsColourId}},
    {"treeview", "even row bg color", {juce::TreeView::evenItemsColourId}},
    {"label", "bg color", {juce::Label::backgroundColourId}},
    {"label", "bg editing color", {juce::Label::backgroundWhenEditingColourId}},
    {"label", "text color", {juce::Label::textColourId}},
    {"label", "edit text color", {juce::Label::textWhenEditingColourId}},
    {"label", "outline editing color", {juce::Label::outlineWhenEditingColourId}},
    {"label", "text color", {juce::HyperlinkButton::textColourId}},
    {"textedit", "bg color", {juce::TextEditor::backgroundColourId}},
    {"textedit", "text color", {juce::TextEditor::textColourId}},
    {"textedit", "highlite color", {juce::TextEditor::highlightColourId}},
    {"textedit", "highlite text color", {juce::TextEditor::highlightedTextColourId}},
    {"textedit", "outline color", {juce::TextEditor::outlineColourId}},
    {"textedit", "inner shadow color", {juce::TextEditor::shadowColourId}},
    {"label", "focused outline color", {juce::TextEditor::focusedOutlineColourId}},
};

const SkinColourRow kCodeEditorColours[] = {
    {"code-edit", "bg color", {juce::CodeEditorComponent::backgroundColourId}},
    {"code-edit", "highlite color", {juce::CodeEditorComponent::highlightColourId}},
    {"code-edit", "text color", {juce::CodeEditorComponent::defaultTextColourId}},
    {"code-edit", "line number bg", {juce::CodeEditorComponent::lineNumberBackgroundId}},
    {"code-edit", "line number text", {juce::CodeEditorComponent::lineNumberTextId}},
};

const char* const kKeyWords[][2] = {
    {"spacebar", "keydesc.space"},        {"delete", "keydesc.delete"},       {"separator", "keydesc.separator"},
    {"return", "keydesc.return"},         {"escape", "keydesc.escape"},       {"backspace", "keydesc.backspace"},
    {"cursor left", "keydesc.cursorLeft"}, {"cursor right", "keydesc.cursorRight"}, {"cursor up", "keydesc.cursorUp"},
    {"cursor down", "keydesc.cursorDown"}, {"page up", "keydesc.pageUp"},     {"page down", "keydesc.pageDown"},
    {"home", "keydesc.home"},             {"end", "keydesc.end"},             {"insert", "keydesc.insert"},
    {"tab", "keydesc.tab"},               {"play", "keydesc.play"},           {"stop", "keydesc.stop"},
    {"fast forward", "keydesc.fastForward"}, {"rewind", "keydesc.rewind"},    {"shortcut", "hotkey.shortcut"},
};

bool UsesOwnCodePage() { return GetCurrentCodePage() > 0; }
}

PalaveenLookAndFeel* GetPalaveenLookAndFeel() { return gLookAndFeel.get(); }

PalaveenLookAndFeel* InstallPalaveenLookAndFeel(const CSkin& skin)
{
    auto lookAndFeel = std::make_unique<PalaveenLookAndFeel>();
    lookAndFeel->ApplySkinColours(skin);
    lookAndFeel->LoadKeyDescriptions();
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());
    gLookAndFeel = std::move(lookAndFeel);
    return gLookAndFeel.get();
}

PalaveenLookAndFeel::PalaveenLookAndFeel() = default;

PalaveenLookAndFeel::~PalaveenLookAndFeel()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    ReleaseSliderImages();
}

void PalaveenLookAndFeel::ReleaseSliderImages()
{
    if (CImageManager* images = gGuiToolkit.imageManager)
        for (juce::Drawable* drawable : {m_sliderTrack, m_sliderThumb, m_sliderThumbDragged})
            if (drawable != nullptr)
                images->RemoveJuceImage(drawable);
    m_sliderTrack = m_sliderThumb = m_sliderThumbDragged = nullptr;
}

void PalaveenLookAndFeel::ApplySkinColours(const CSkin& skin)
{
    const juce::Colour none(0x00000000);
    SetCaretColour(skin.GetColour("mdgeneric-caretColor", "solid color", none));
    for (const auto& row : kSkinColours)
    {
        const juce::Colour colour = skin.GetColour(row.element, row.key, none);
        for (int id : row.ids)
            setColour(id, colour);
        if (row.ids.size() == 1 && *row.ids.begin() == juce::TextButton::textColourOnId)
        {
            setColour(juce::DrawableButton::backgroundColourId, none);
            setColour(juce::DrawableButton::backgroundOnColourId, none);
        }
    }
    m_activeBorderColour = skin.GetColour("mdgeneric-activeBorderColor", "solid color", juce::Colours::white);
    m_borderColour = skin.GetColour("mdgeneric-borderColor", "solid color", juce::Colours::white);
    for (const auto& row : kCodeEditorColours)
        setColour(*row.ids.begin(), skin.GetColour(row.element, row.key, none));
    m_scrollbarWidth = skin.GetInt("juce scrollbar", "thickness", 40);
    SetScrollBarElement(GetScrollBarElement());
    m_alertButtonHeight = skin.GetInt("juce text button", "button height", 25);

    ReleaseSliderImages();
    if (CImageManager* images = gGuiToolkit.imageManager)
    {
        juce::Drawable** targets[] = {&m_sliderTrack, &m_sliderThumb, &m_sliderThumbDragged};
        const char* formats[] = {"%s-base", "%s-slider", "%s-slider-hi"};
        for (int i = 0; i < 3; ++i)
        {
            char name[128];
            std::snprintf(name, sizeof name, formats[i], "mdgeneric");
            TSkinElement element;
            if (skin.GetElement(name, element) && element.path[0] != '\0' &&
                (element.kind == TSkinElement::kImageFile || element.kind == TSkinElement::kTiledFile))
                *targets[i] = images->AddJuceImage(element.path);
        }
    }
}

void PalaveenLookAndFeel::LoadKeyDescriptions()
{
    m_keyDescriptions.add({"shift +", LoadLocalString("keydesc.shift") + " +"});
    m_keyDescriptions.add({"alt +", LoadLocalString("keydesc.alt") + " +"});
    m_keyDescriptions.add({"ctrl +", LoadLocalString("keydesc.ctrl") + " +"});
    for (const auto& pair : kKeyWords)
        m_keyDescriptions.add({pair[0], LoadLocalString(pair[1])});
}

juce::String PalaveenLookAndFeel::StripShortcutPrefix(const juce::String& text) const
{
    if (text.contains("shortcut: "))
        return text.replace("shortcut: ", " ");
    // One pass over the original text, so that a replacement is never translated again
    // ("shift +" must not turn into a text in which "alt +" is found).
    juce::String out;
    int i = 0;
    while (i < text.length())
    {
        bool replaced = false;
        for (const auto& pair : m_keyDescriptions)
        {
            if (pair.first.isNotEmpty() && text.substring(i).startsWith(pair.first))
            {
                out << pair.second;
                i += pair.first.length();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += juce::String::charToString(text[i++]);
    }
    return out;
}

void PalaveenLookAndFeel::DrawTextByRule(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                                         juce::Colour colour, juce::Rectangle<int> area,
                                         juce::Justification justification, int maxLines, float minimumHorizontalScale)
{
    if (!UsesOwnCodePage())
    {
        g.setColour(colour);
        g.setFont(font);
        g.drawFittedText(text, area, justification, maxLines, minimumHorizontalScale);
        return;
    }
    juce::AttributedString attributed;
    attributed.append(text, font, colour);
    attributed.setJustification(justification);
    attributed.setWordWrap(juce::AttributedString::none);
    DrawAttributedText(attributed, g, font, area.toFloat());
}

int PalaveenLookAndFeel::getDefaultScrollbarWidth() { return m_scrollbarWidth; }

int PalaveenLookAndFeel::getAlertWindowButtonHeight() { return m_alertButtonHeight; }

void PalaveenLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& background, bool highlighted, bool down)
{
    const bool focused = button.hasKeyboardFocus(true);
    juce::Colour colour = background.withMultipliedSaturation(focused ? 1.3f : 0.9f)
                              .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f);
    if (down)
        colour = colour.contrasting(0.2f);
    else if (highlighted)
        colour = colour.contrasting(0.05f);
    const juce::Rectangle<float> r(0.5f, 0.5f, std::max(0.0f, button.getWidth() - 1.0f),
                                   std::max(0.0f, button.getHeight() - 1.0f));
    const juce::Colour outline = findColour(juce::ComboBox::outlineColourId);
    if (button.isConnectedOnLeft() || button.isConnectedOnRight() || button.isConnectedOnTop() ||
        button.isConnectedOnBottom())
    {
        const bool l = button.isConnectedOnLeft(), rt = button.isConnectedOnRight(), t = button.isConnectedOnTop(),
                   b = button.isConnectedOnBottom();
        juce::Path path;
        path.addRoundedRectangle(r.getX(), r.getY(), r.getWidth(), r.getHeight(), 5.0f, 5.0f, !(l || t), !(rt || t),
                                 !(l || b), !(rt || b));
        g.setColour(colour);
        g.fillPath(path);
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(1.0f));
    }
    else
    {
        g.setColour(colour);
        g.fillRoundedRectangle(r, 5.0f);
        g.setColour(outline);
        g.drawRoundedRectangle(r, 5.0f, 1.0f);
    }
}

void PalaveenLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    juce::Font font = getTextButtonFont(button, button.getHeight());
    juce::Colour colour = button.findColour(button.getToggleState() ? juce::TextButton::textColourOnId
                                                                     : juce::TextButton::textColourOffId)
                              .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f);
    const int yIndent = std::min(4, button.proportionOfHeight(0.3f));
    const int cornerSize = std::min(button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt(font.getHeight() * 0.6f);
    const int leftIndent = std::min(fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = std::min(fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;
    if (textWidth > 0)
        DrawTextByRule(g, button.getButtonText(), font, colour,
                       {leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2}, juce::Justification::centred,
                       2);
}

void PalaveenLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (!editor.isEnabled() || dynamic_cast<juce::AlertWindow*>(editor.getParentComponent()) != nullptr)
        return;
    if (!editor.hasKeyboardFocus(true) || editor.isReadOnly())
    {
        g.setColour(editor.findColour(juce::TextEditor::outlineColourId));
        g.drawRect(0, 0, width, height, 1);
    }
    else
    {
        g.setColour(editor.findColour(juce::TextEditor::focusedOutlineColourId));
        g.drawRect(0, 0, width, height, std::max(1, editor.getBorder().getLeft()));
    }
}

juce::CaretComponent* PalaveenLookAndFeel::createCaretComponent(juce::Component* keyFocusOwner)
{
    return new juce::CaretComponent(keyFocusOwner);
}

void PalaveenLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.reduced(5, 0);
        r.removeFromTop(std::min(area.getHeight(), juce::roundToInt(area.getHeight() * 0.5f - 0.5f)));
        g.setColour(findColour(juce::PopupMenu::textColourId).withAlpha(0.3f));
        g.fillRect(r.removeFromTop(1));
        return;
    }
    const juce::Colour textColour = textColourToUse != nullptr ? *textColourToUse : findColour(juce::PopupMenu::textColourId);
    auto r = area.reduced(1);
    juce::Colour colour = textColour;
    if (isHighlighted && isActive)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    else if (!isActive)
    {
        colour = textColour.withMultipliedAlpha(0.5f);
    }
    r.reduce(std::min(5, area.getWidth() / 20), 0);
    juce::Font font = getPopupMenuFont();
    const float maxFontHeight = r.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight(maxFontHeight);
    g.setFont(font);
    auto iconArea = r.removeFromLeft(juce::roundToInt(maxFontHeight)).toFloat();
    r.removeFromLeft(juce::roundToInt(maxFontHeight * 0.5f));
    if (icon != nullptr)
    {
        icon->drawWithin(g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape(1.0f);
        g.setColour(colour);
        g.fillPath(tick, tick.getTransformToScaleToFit(iconArea.reduced(iconArea.getWidth() / 5, 0).toFloat(), true));
    }
    if (hasSubMenu)
    {
        const float arrowHeight = 0.6f * font.getAscent();
        const float x = static_cast<float>(r.removeFromRight(static_cast<int>(arrowHeight)).getX());
        const float halfHeight = static_cast<float>(r.getCentreY());
        juce::Path path;
        path.startNewSubPath(x, halfHeight - arrowHeight * 0.5f);
        path.lineTo(x + arrowHeight * 0.6f, halfHeight);
        path.lineTo(x, halfHeight + arrowHeight * 0.5f);
        g.setColour(colour);
        g.strokePath(path, juce::PathStrokeType(2.0f));
    }
    r.removeFromRight(3);
    DrawTextByRule(g, text, font, colour, r, juce::Justification::centredLeft, 1);
    if (shortcutKeyText.isNotEmpty())
    {
        juce::Font small = font.withHeight(font.getHeight() * 0.75f);
        small.setHorizontalScale(0.95f);
        DrawTextByRule(g, StripShortcutPrefix(shortcutKeyText), small, colour, r, juce::Justification::centredRight, 1);
    }
}

void PalaveenLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    juce::Font font = g.getCurrentFont();
    font.setBold(false);
    DrawTextByRule(g, sectionName, font, findColour(juce::PopupMenu::headerTextColourId),
                   area.withTrimmedLeft(9), juce::Justification::centredLeft, 1);
}

void PalaveenLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
}

void PalaveenLookAndFeel::drawMenuBarItem(juce::Graphics& g, int width, int height, int, const juce::String& itemText,
                                          bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& bar)
{
    juce::Colour text;
    if (bar.isEnabled())
    {
        const bool on = isMenuOpen || isMouseOverItem;
        g.fillAll(findColour(on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));
        text = findColour(on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    }
    else
    {
        g.fillAll(findColour(juce::TextButton::buttonColourId));
        text = findColour(juce::TextButton::textColourOffId).withMultipliedAlpha(0.5f);
    }
    const juce::Font font = getMenuBarFont(bar, 0, itemText);
    const juce::String stripped = StripMnemonic(itemText);
    g.setColour(text);
    juce::AttributedString attributed;
    attributed.append(stripped, font, text);
    attributed.setJustification(juce::Justification::centred);
    attributed.setWordWrap(juce::AttributedString::none);
    DrawAttributedText(attributed, g, font, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width),
                                                                     static_cast<float>(height)));
    const int amp = itemText.indexOfChar('&');
    if (amp >= 0 && isMenuOpen && amp + 1 < itemText.length())
    {
        const float start = width * 0.5f - font.getStringWidthFloat(stripped) * 0.5f;
        const juce::String before = StripMnemonic(itemText.substring(0, amp));
        const juce::String upTo = before + itemText.substring(amp + 1, amp + 2);
        const float y = (font.getHeight() + height) * 0.5f;
        g.drawLine(start + font.getStringWidthFloat(before), y, start + font.getStringWidthFloat(upTo), y, 1.0f);
    }
}

void PalaveenLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                       juce::ComboBox& box)
{
    const int arrowWidth = std::min(width, 15);
    const float a = static_cast<float>(width - arrowWidth - 2);
    if (isButtonDown)
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(static_cast<int>(a), 0, arrowWidth, height);
        g.setColour(box.findColour(juce::ComboBox::buttonColourId));
        g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 4.0f);
    }
    g.setColour(box.findColour(juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle(1.0f, 1.0f, width - 2.0f, height - 2.0f, 4.0f, 1.0f);
    const float h = static_cast<float>(height);
    juce::Path arrow;
    arrow.startNewSubPath(a + 4.0f, h / 2 - 1.0f);
    arrow.lineTo(a + 7.5f, h / 2 + 2.5f);
    arrow.lineTo(a + 11.0f, h / 2 - 1.0f);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId));
    g.strokePath(arrow, juce::PathStrokeType(1.0f));
    if (box.hasKeyboardFocus(true))
    {
        g.setColour(box.findColour(juce::ComboBox::focusedOutlineColourId));
        g.drawRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), h, 4.0f, 1.0f);
    }
}

juce::Font PalaveenLookAndFeel::getComboBoxFont(juce::ComboBox&) { return gGuiToolkit.controlFont; }

void PalaveenLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    g.fillAll(label.findColour(juce::Label::backgroundColourId));
    if (!label.isBeingEdited())
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        const juce::Font font = getLabelFont(label);
        const juce::Colour colour = label.findColour(juce::Label::textColourId).withMultipliedAlpha(alpha);
        const auto area = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
        if (label.getProperties()["multiLine"].toString() == "on")
        {
            juce::GlyphArrangement glyphs;
            glyphs.addFittedText(font, label.getText(), static_cast<float>(area.getX()),
                                 static_cast<float>(area.getY()), static_cast<float>(area.getWidth()),
                                 static_cast<float>(area.getHeight()), label.getJustificationType(), 10000, 1.0f);
            g.setColour(colour);
            glyphs.draw(g, juce::AffineTransform::translation(static_cast<float>(-label.getX()),
                                                              static_cast<float>(-label.getY())));
        }
        else
        {
            DrawTextByRule(g, label.getText(), font, colour, area, label.getJustificationType(),
                           std::max(1, static_cast<int>(area.getHeight() / font.getHeight())),
                           label.getMinimumHorizontalScale());
            if (label.getProperties()["strikethrough"].toString() == "on")
            {
                g.setColour(colour);
                g.drawLine(6.0f, label.getHeight() * 0.5f, font.getStringWidthFloat(label.getText()) + 3.0f,
                           label.getHeight() * 0.5f);
            }
        }
        g.setColour(label.findColour(juce::Label::outlineColourId).withMultipliedAlpha(alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour(label.findColour(juce::Label::outlineColourId));
    }
    g.drawRect(label.getLocalBounds(), label.getBorderSize().getTop());
}

void PalaveenLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos,
                                           const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (width <= 0 || m_sliderTrack == nullptr)
    {
        juce::LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                               slider);
        return;
    }
    const float imageHeight = m_sliderTrack->getDrawableBounds().getHeight();
    m_sliderTrack->drawWithin(g, juce::Rectangle<float>(static_cast<float>(x), y - (imageHeight - height) / 2.0f,
                                                        static_cast<float>(width), imageHeight),
                              juce::RectanglePlacement::stretchToFit, 1.0f);
    const bool faded = static_cast<bool>(slider.getProperties()["show_diff_values"]);
    if (faded)
        g.beginTransparencyLayer(0.4f);
    juce::Drawable* thumb = slider.isMouseButtonDown() && m_sliderThumbDragged != nullptr ? m_sliderThumbDragged
                                                                                           : m_sliderThumb;
    if (thumb != nullptr)
    {
        const double range = slider.getMaximum() - slider.getMinimum();
        const float fraction = range > 0 ? static_cast<float>((slider.getValue() - slider.getMinimum()) / range) : 0.0f;
        thumb->drawWithin(g, juce::Rectangle<float>(x + fraction * (width - 0.7f * height), static_cast<float>(y),
                                                    0.7f * height, static_cast<float>(height)),
                          juce::RectanglePlacement::stretchToFit, 1.0f);
    }
    if (faded)
        g.endTransparencyLayer();
}

void PalaveenLookAndFeel::fillResizableWindowBackground(juce::Graphics& g, int width, int height,
                                                        const juce::BorderSize<int>&, juce::ResizableWindow& window)
{
    if (auto* toolkitWindow = dynamic_cast<KYRGuiWindow*>(&window))
        if (toolkitWindow->IsTransparentWindow())
            return;
    g.fillAll(window.getBackgroundColour());
    g.setColour(window.isActiveWindow() ? m_activeBorderColour : m_borderColour);
    g.drawRect(0, 0, width, height, 1);
}

void PalaveenLookAndFeel::positionDocumentWindowButtons(juce::DocumentWindow&, int titleBarX, int, int titleBarW, int,
                                                        juce::Button* minimiseButton, juce::Button* maximiseButton,
                                                        juce::Button* closeButton, bool)
{
    if (minimiseButton == nullptr || maximiseButton == nullptr || closeButton == nullptr)
        return;
    int x = titleBarX + titleBarW - closeButton->getWidth() + 3;
    closeButton->setTopLeftPosition(x, 1);
    x -= maximiseButton->getWidth();
    maximiseButton->setTopLeftPosition(x, 1);
    x -= minimiseButton->getWidth();
    minimiseButton->setTopLeftPosition(x, 1);
}

void PalaveenLookAndFeel::drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                          double progress, const juce::String& textToShow)
{
    g.setColour(bar.findColour(juce::ProgressBar::backgroundColourId));
    g.fillRect(0, 0, width, height);
    if (progress >= 0.0)
    {
        g.setColour(bar.findColour(juce::ProgressBar::foregroundColourId));
        g.fillRect(0.0f, 0.0f, static_cast<float>(width * progress), static_cast<float>(height));
    }
    if (textToShow.isNotEmpty())
    {
        g.setColour(juce::Colour(210, 210, 210));
        g.drawText(textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

void PalaveenLookAndFeel::drawKeymapChangeButton(juce::Graphics& g, int width, int height, juce::Button& button,
                                                 const juce::String& keyDescription)
{
    const juce::Colour colour = findColour(juce::KeyMappingEditorComponent::textColourId);
    if (keyDescription.isNotEmpty())
    {
        if (button.isEnabled())
        {
            g.setColour(colour.withAlpha(button.isDown() ? 0.4f : (button.isOver() ? 0.2f : 0.1f)));
            g.fillRoundedRectangle(button.getLocalBounds().toFloat(), 4.0f);
            g.drawRoundedRectangle(button.getLocalBounds().toFloat(), 4.0f, 1.0f);
        }
        g.setColour(colour);
        g.setFont(gGuiToolkit.controlFont.withHeight(height * 0.6f));
        g.drawFittedText(keyDescription, 4, 0, width - 8, height, juce::Justification::centred, 1);
    }
    else
    {
        juce::Path path;
        path.addEllipse(0.0f, 0.0f, 100.0f, 100.0f);
        path.addRectangle(22.0f, 43.0f, 56.0f, 14.0f);
        path.addRectangle(43.0f, 22.0f, 14.0f, 21.0f);
        path.addRectangle(43.0f, 57.0f, 14.0f, 21.0f);
        path.setUsingNonZeroWinding(false);
        g.setColour(colour.darker(0.1f).withAlpha(button.isDown() ? 0.7f : (button.isOver() ? 0.5f : 0.3f)));
        g.fillPath(path, path.getTransformToScaleToFit(2.0f, 2.0f, width - 4.0f, height - 4.0f, true));
    }
    if (button.hasKeyboardFocus(false))
    {
        g.setColour(colour.withAlpha(0.4f));
        g.drawRect(0, 0, width, height);
    }
}
