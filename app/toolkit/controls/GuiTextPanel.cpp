#include "controls/GuiTextPanel.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "controls/KYRGuiControl.h"
#include "display/DisplayHelpers.h"
#include "lookandfeel/PalaveenLookAndFeel.h"
#include "skin/GuiScrollbar.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiTextHelpers.h"
#include "utilities/FileSystemHelpers.h"
#include "utilities/LanguageStrings.h"
#include "windows/KYRGuiWindowBase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// --- MultiLineTextEditor ---

MultiLineTextEditor::MultiLineTextEditor() : juce::TextEditor("guiTextPanel editor", 0)
{
}

MultiLineTextEditor::~MultiLineTextEditor() = default;

void MultiLineTextEditor::mouseEnter(const juce::MouseEvent& e)
{
    juce::TextEditor::mouseEnter(e);
    m_mouseOver = true;
    UpdateBackground();
    UpdateOutline();
}

void MultiLineTextEditor::mouseExit(const juce::MouseEvent& e)
{
    juce::TextEditor::mouseExit(e);
    m_mouseOver = false;
    UpdateBackground();
    UpdateOutline();
}

void MultiLineTextEditor::UpdateBackground()
{
    if (!m_owner)
        return;
    const juce::Colour c = m_owner->GetBackgroundColour();
    if (findColour(juce::TextEditor::backgroundColourId) != c)
    {
        setColour(juce::TextEditor::backgroundColourId, c);
        repaint();
    }
}

void MultiLineTextEditor::UpdateOutline()
{
    if (!m_owner)
        return;
    const juce::Colour c = m_owner->GetCurrentBorderColour();
    setColour(juce::TextEditor::outlineColourId, c);
    setColour(juce::TextEditor::focusedOutlineColourId, c);
}

bool MultiLineTextEditor::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::tabKey && (mods.withoutMouseButtons().getRawFlags() == 0 || mods.isShiftDown())
        && !isTabKeyUsedAsCharacter() && m_owner)
    {
        const bool up = !juce::KeyPress::isKeyCurrentlyDown(key.getKeyCode());
        if (m_owner->HandleKey(up, key.getKeyCode(), MouseEventKeyFlags(mods), 0, key))
            return true;
        if (m_owner->GetTabOrderOwner() && m_owner->SetTabFocus(false))
            return true;
    }
    // A command key takes the edited text before the command runs.
    if ((mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()) && IsApplicationCommandKey(key))
        if (auto* panel = dynamic_cast<CEditTextPanel*>(m_owner))
            panel->CommitEditorText(getText());
    return juce::TextEditor::keyPressed(key);
}

// --- GuiTextPanel ---

GuiTextPanel::GuiTextPanel(int width, int height, const juce::Font& font, juce::Colour textColour, int drawTextFlags)
    : KYRGuiObject(width, height), m_textColour(textColour), m_font(font), m_placeholderColour(textColour)
{
    m_endEllipsis = (drawTextFlags & 0x8000) != 0;
    m_justification = JustificationFromDrawTextFlags(drawTextFlags & ~0x8000).getFlags();
    SetTransparent(true);
    setSize(width, height);
    setName("GuiTextPanel");
    setInterceptsMouseClicks(true, false);
    auto& laf = juce::LookAndFeel::getDefaultLookAndFeel();
    m_disabledBackgroundColour = laf.findColour(kTextureDisabledColourId);
    m_disabledTextColour = laf.findColour(kTextDisabledColourId);
}

GuiTextPanel::~GuiTextPanel()
{
    if (m_editor)
        m_editor->removeListener(this);
    m_editor.reset();
}

void GuiTextPanel::AddListener(Listener* listener)
{
    if (listener)
        m_listeners.addIfNotAlreadyThere(listener);
}

void GuiTextPanel::RemoveListener(Listener* listener)
{
    m_listeners.removeFirstMatchingValue(listener);
}

// --- Text ---

bool GuiTextPanel::SetText(const char* text)
{
    if (!text)
        text = "";
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        const juce::String converted = StringFromMultiByte(text);
        Lock();
        m_pendingFlag = true;
        m_pendingText = converted;
        Unlock();
        triggerAsyncUpdate();
        return true;
    }
    if (m_editor)
        m_editor->setText(StringFromMultiByte(text), false);
    if (!m_dashShown && m_hasText && m_text == text)
        return true;
    m_measureStale = true;
    m_dashShown = false;
    m_text = text;
    m_hasText = true;
    m_textLength = static_cast<int>(m_text.size());
    m_cachedRendering.reset();
    Invalidate();
    UpdateNameFromText();
    Measure();
    m_measureStale = true;
    return true;
}

void GuiTextPanel::UpdateNameFromText()
{
    // A masked text never becomes the component's name or accessible title.
    const juce::String name = m_passwordMode ? juce::String() : StringFromMultiByte(m_text.c_str());
    setName(name);
    setTitle(name);
}

bool GuiTextPanel::SetTextString(const juce::String& text)
{
    return SetText(StringToMultiByte(text).get());
}

bool GuiTextPanel::SetTextByKey(const char* key)
{
    char buffer[512];
    LoadControlString(key, buffer, sizeof(buffer));
    return SetText(buffer);
}

bool GuiTextPanel::SetTextInt(int value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    return SetText(buffer);
}

void GuiTextPanel::handleAsyncUpdate()
{
    KYRGuiObject::handleAsyncUpdate();
    juce::String pending;
    bool have = false;
    Lock();
    if (m_pendingFlag)
    {
        m_pendingFlag = false;
        pending = m_pendingText;
        m_pendingText.clear();
        have = true;
    }
    Unlock();
    if (have)
        SetTextString(pending);
}

void GuiTextPanel::ClearText(bool showDash)
{
    SetText("");
    m_dashShown = showDash;
    Invalidate();
}

int GuiTextPanel::GetControlText(char* buffer, int length) const
{
    return CopyTextCut(buffer, length, GetText());
}

const char* GuiTextPanel::GetText() const
{
    return m_text.c_str();
}

double GuiTextPanel::GetTextAsDouble() const
{
    return std::atof(m_text.c_str());
}

int GuiTextPanel::GetTextAsInt() const
{
    return std::atoi(m_text.c_str());
}

void GuiTextPanel::SetPasswordMode(bool on, juce::juce_wchar mask)
{
    m_passwordMode = on;
    m_maskChar = mask ? mask : '*';
    UpdateNameFromText();
    Invalidate();
}

// --- Measurement ---

void GuiTextPanel::Measure()
{
    const juce::String shown = m_passwordMode ? GetDisplayString() : StringFromMultiByte(m_text.c_str());
    m_textWidth = m_font.getStringWidth(shown);
    m_textHeight = static_cast<int>(m_font.getHeight());
    m_dashWidth = m_font.getStringWidth("-");
    m_dashHeight = m_textHeight;
}

void GuiTextPanel::MeasureIfStale()
{
    if (m_measureStale)
    {
        Measure();
        m_measureStale = false;
    }
}

int GuiTextPanel::GetTextWidth()
{
    MeasureIfStale();
    return m_textWidth;
}

int GuiTextPanel::GetDisplayedTextWidth()
{
    MeasureIfStale();
    return m_dashShown ? m_dashWidth : m_textWidth;
}

bool GuiTextPanel::TextFits()
{
    MeasureIfStale();
    if (m_multiLine)
        return (m_dashShown ? m_dashHeight : m_textHeight) <= GetHeight();
    return (m_dashShown ? m_dashWidth : m_textWidth) <= GetWidth();
}

// --- Look ---

void GuiTextPanel::SetFont(const juce::Font& font)
{
    m_font = font;
    if (m_editor)
        m_editor->applyFontToAllText(font);
    Measure();
    m_measureStale = true;
}

void GuiTextPanel::SetTextColour(juce::Colour colour)
{
    if (colour == m_textColour)
        return;
    m_textColour = colour;
    Invalidate();
    if (m_editor)
        m_editor->setColour(juce::TextEditor::textColourId, colour);
}

void GuiTextPanel::SetTextColorRef(COLORREF colour)
{
    SetTextColour(ColourFromCOLORREF(colour));
}

void GuiTextPanel::SetBackgroundColour(bool on, juce::Colour colour)
{
    m_backgroundOn = on;
    m_backgroundColour = colour;
    if (m_editor)
        m_editor->UpdateBackground();
    Invalidate();
}

void GuiTextPanel::SetBackgroundColorRef(bool on, COLORREF colour)
{
    SetBackgroundColour(on, ColourFromCOLORREF(colour));
}

void GuiTextPanel::SetHoverBackgroundColor(bool on, COLORREF colour)
{
    m_hoverBackgroundOn = on;
    m_hoverBackgroundColour = ColourFromCOLORREF(colour);
    if (m_editor)
        m_editor->UpdateBackground();
    Invalidate();
}

void GuiTextPanel::SetBorder(bool on, COLORREF colour, int width)
{
    m_borderWidth = on ? width : 0;
    m_borderColour = ColourFromCOLORREF(colour);
    if (m_editor)
        m_editor->UpdateOutline();
}

void GuiTextPanel::SetHoverBorder(bool on, COLORREF colour, int width)
{
    m_hoverBorderWidth = on ? width : 0;
    m_hoverBorderColour = ColourFromCOLORREF(colour);
    if (m_editor)
        m_editor->UpdateOutline();
}

void GuiTextPanel::SetHorizontalJustification(int flags)
{
    m_justification = (m_justification & 0x38) | (flags & 0x47);
    if (m_editor)
        m_editor->setJustification(juce::Justification(m_justification));
}

void GuiTextPanel::SetVerticalJustification(int flags)
{
    m_justification = (m_justification & 0x47) | (flags & 0x38);
    if (m_editor)
        m_editor->setJustification(juce::Justification(m_justification));
}

void GuiTextPanel::SetPlaceholderText(const char* text)
{
    CopyTextCut(m_placeholder, sizeof(m_placeholder), text ? text : "");
}

void GuiTextPanel::SetPlaceholderColorRef(COLORREF colour)
{
    m_placeholderColour = ColourFromCOLORREF(colour);
}

void GuiTextPanel::SetBorderWidth(float width)
{
    KYRGuiObject::SetBorderWidth(width);
    if (m_editor)
        m_editor->UpdateOutline();
}

void GuiTextPanel::SetBorderColour(juce::Colour colour)
{
    KYRGuiObject::SetBorderColour(colour);
    if (m_editor)
        m_editor->UpdateOutline();
}

void GuiTextPanel::SetBorderStyle(BYTE on)
{
    KYRGuiObject::SetBorderStyle(on);
    if (m_editor)
        m_editor->UpdateOutline();
}

void GuiTextPanel::Enable()
{
    KYRGuiObject::SetEnabled(true);
    Invalidate();
    if (m_editor)
        m_editor->UpdateBackground();
}

void GuiTextPanel::Disable()
{
    KYRGuiObject::SetEnabled(false);
    Invalidate();
    if (m_editor)
        m_editor->UpdateBackground();
}

void GuiTextPanel::SetCacheRendering(bool on)
{
    m_cacheRendering = on;
    if (!on)
        m_cachedRendering.reset();
    Invalidate();
}

bool GuiTextPanel::IsHovered() const
{
    if (KYRGuiWindowBase* window = GetWindow())
        if (window->GetHoverObject() == this)
            return true;
    return m_multiLine && m_editorWanted && m_editor && m_editor->isVisible() && m_editor->m_mouseOver;
}

juce::Colour GuiTextPanel::GetBackgroundColour() const
{
    if (m_hoverBackgroundOn && IsHovered())
        return m_hoverBackgroundColour;
    if (m_backgroundOn)
        return isEnabled() ? m_backgroundColour : m_disabledBackgroundColour;
    return juce::Colour(0x00000000);
}

int GuiTextPanel::GetCurrentBorderWidth() const
{
    return IsHovered() ? m_hoverBorderWidth : m_borderWidth;
}

juce::Colour GuiTextPanel::GetCurrentBorderColour() const
{
    if (GetCurrentBorderWidth() > 0)
        return IsHovered() ? m_hoverBorderColour : m_borderColour;
    return GetBackgroundColour();
}

// --- Painting ---

juce::String GuiTextPanel::GetDisplayString(bool* isPlaceholder) const
{
    if (isPlaceholder)
        *isPlaceholder = false;
    if (m_dashShown)
        return "-";
    if (m_passwordMode)
    {
        // One mask character per character (not per byte) of the UTF-8 text.
        const int count = StringFromMultiByte(m_text.c_str()).length();
        return juce::String::repeatedString(juce::String::charToString(m_maskChar), count);
    }
    if (!m_text.empty())
        return StringFromMultiByte(m_text.c_str());
    if (m_placeholder[0])
    {
        if (isPlaceholder)
            *isPlaceholder = true;
        return StringFromMultiByte(m_placeholder);
    }
    return {};
}

juce::String GuiTextPanel::CutWithEllipsis(const juce::String& text, int rectangleWidth) const
{
    const int w = m_font.getStringWidth(text);
    if (w <= 0 || w <= rectangleWidth - 2)
        return text;
    const int ellipsisWidth = m_font.getStringWidth("...");
    const int n = juce::jmax(0, int(double(text.length()) * double(rectangleWidth - ellipsisWidth) / double(w)));
    // juce::String counts characters, so the cut never splits one.
    return text.substring(0, n) + "...";
}

void GuiTextPanel::paint(juce::Graphics& g)
{
    if (m_multiLine && m_editorWanted && m_editor && m_editor->isVisible())
        return;
    ClipToShape(g);
    const juce::Colour background = GetBackgroundColour();
    if (!background.isTransparent())
    {
        g.setColour(background);
        g.fillRect(getLocalBounds());
    }
    const juce::Rectangle<int> rect(m_leftInset, m_topInset, GetWidth() - m_leftInset - m_rightInset,
                                    GetHeight() - m_topInset);
    const juce::Colour border = GetCurrentBorderColour();
    if (GetCurrentBorderWidth() > 0 && border != background && GetWindow())
    {
        g.setColour(border);
        g.drawRect(getLocalBounds(), 1);
    }
    if (!m_textVisible)
        return;
    bool placeholder = false;
    const juce::String text = GetDisplayString(&placeholder);
    if (text.isEmpty())
        return;
    juce::Colour colour = m_textColour;
    if (IsHovering() && !m_hoverTextColour.isTransparent())
        colour = m_hoverTextColour;
    if (placeholder && !m_placeholderColour.isTransparent())
        colour = m_placeholderColour;
    if (!isEnabled() && !m_disabledTextColour.isTransparent())
        colour = m_disabledTextColour;
    if (!m_multiLine)
    {
        const juce::String shown = m_endEllipsis ? CutWithEllipsis(text, rect.getWidth()) : text;
        juce::AttributedString as;
        as.setWordWrap(juce::AttributedString::none);
        as.setJustification(m_justification);
        as.append(shown, m_font, colour);
        DrawAttributedText(as, g, m_font, rect.toFloat());
    }
    else if (GetCurrentCodePage() == 0)
    {
        g.setColour(colour);
        g.setFont(m_font);
        g.drawFittedText(text, rect, juce::Justification(m_justification), 999, 1.0f);
    }
    else
    {
        juce::AttributedString as;
        as.setJustification(m_justification);
        as.append(text, m_font, colour);
        DrawAttributedText(as, g, m_font, rect.toFloat());
    }
    if (m_strikeThrough)
    {
        g.setColour(colour);
        const float y = float(rect.getHeight() / 2 - 1);
        g.drawLine(float(rect.getX()), y, float(rect.getX() + m_font.getStringWidth(text)), y);
    }
}

// --- Hit test, tooltip, mouse ---

bool GuiTextPanel::HitTestText(int x, int y)
{
    if (x < 0 || x > GetWidth() || y < 0 || y > GetHeight())
        return false;
    if (m_multiLine)
        return true;
    MeasureIfStale();
    const int h = m_dashShown ? m_dashHeight : m_textHeight;
    const int freeY = juce::jmax(0, GetHeight() - h);
    int top = 0;
    int bottom = h;
    if (m_justification & juce::Justification::verticallyCentred)
        top = freeY / 2, bottom = freeY / 2 + h;
    else if (m_justification & juce::Justification::bottom)
        top = freeY, bottom = GetHeight();
    if (y < top || y > bottom)
        return false;
    const int w = m_dashShown ? m_dashWidth : m_textWidth;
    if (w >= GetWidth())
        return true;
    if (w <= 0)
        return false;
    const int freeX = GetWidth() - w;
    if (m_justification & juce::Justification::right)
        return x >= freeX;
    if (m_justification & juce::Justification::horizontallyCentred)
        return x >= freeX / 2 && x <= GetWidth() - freeX / 2;
    return x <= w;
}

void GuiTextPanel::SetTooltip(const char* text, bool isKey)
{
    if (!text || !*text)
    {
        m_tooltipsOn = false;
        m_tooltip[0] = 0;
        return;
    }
    m_tooltipsOn = true;
    if (isKey)
        LoadControlString(text, m_tooltip, sizeof(m_tooltip));
    else
        CopyTextCut(m_tooltip, sizeof(m_tooltip), text);
}

bool GuiTextPanel::GetTooltipText(POINT point, char* buffer)
{
    if (!buffer || !m_tooltipsOn)
        return false;
    (void)point;
    if (m_tooltipOnlyOverText && !HitTestText(point.x, point.y))
        return false;
    if (m_tooltip[0])
    {
        CopyTextCut(buffer, 256, m_tooltip);
        return true;
    }
    // A masked text is never shown in clear.
    if (m_passwordMode || m_text.empty() || (TextFits() && !m_multiLine))
        return false;
    CopyTextCut(buffer, 256, m_text.c_str());
    for (char* p = buffer; *p; ++p)
        if (*p == '\n' || *p == '\r')
            *p = ' ';
    return true;
}

bool GuiTextPanel::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    switch (code)
    {
    case kGuiMouseMove:
        if (m_linkMode && !m_text.empty() && m_linkCursor)
            ApplyCursor(HitTestText(point.x, point.y) ? m_linkCursor : GetWindowCursor());
        return false;
    case kGuiMouseEnter:
    case kGuiMouseExit:
        Invalidate();
        return false;
    case kGuiMouseLeftDown:
    {
        m_pressedOnText = HitTestText(point.x, point.y);
        int c = code;
        for (int i = m_listeners.size(); --i >= 0;)
            if (i < m_listeners.size())
                m_listeners[i]->TextPanelMouseDown(this, c, point.x, point.y, keyFlags, m_pressedOnText);
        return false;
    }
    case kGuiMouseLeftUp:
    {
        const bool onText = m_pressedOnText && HitTestText(point.x, point.y);
        bool used = false;
        if (m_clickTarget && onText)
        {
            m_clickTarget->SendClick();
            used = true;
        }
        else if (m_linkMode && !m_text.empty() && !m_linkAddress.empty() && onText)
        {
            KYRGuiWindowBase* window = GetWindow();
            // LaunchBrowser opens only http, https and mailto addresses.
            LaunchBrowser(m_linkAddress.c_str(), window ? window->GetHwnd() : nullptr, 5);
            used = true;
        }
        int c = code;
        for (int i = m_listeners.size(); --i >= 0;)
            if (i < m_listeners.size())
                m_listeners[i]->TextPanelMouseUp(this, c, point.x, point.y, keyFlags, onText);
        m_pressedOnText = false;
        (void)event;
        return used;
    }
    default:
        return false;
    }
}

void GuiTextPanel::SetLink(bool on, HCURSOR cursor, const char* address, bool addressAsTooltip)
{
    if (on)
    {
        if (addressAsTooltip && address && *address)
            CopyTextCut(m_tooltip, sizeof(m_tooltip), address);
        m_linkCursor = cursor;
        m_linkAddress = address ? address : "";
        m_linkMode = true;
    }
    else
    {
        m_linkMode = false;
        if (!m_linkAddress.empty() && m_linkAddress == m_tooltip)
            m_tooltip[0] = 0;
        ApplyCursor(GetWindowCursor());
    }
    Invalidate();
}

void GuiTextPanel::SetClickTarget(GuiButton* target)
{
    m_clickTarget = target;
    setInterceptsMouseClicks(target != nullptr, m_multiLine && m_editorWanted);
    MeasureIfStale();
}

// --- Size and editor ---

void GuiTextPanel::SetSize(int width, int height)
{
    if (width != GetWidth() || height != GetHeight())
    {
        KYRGuiObject::SetSize(width, height);
        Invalidate();
    }
    setSize(width, height);
    if (m_editor)
        m_editor->setSize(width, height);
}

MultiLineTextEditor* GuiTextPanel::NewTextEditor()
{
    return new MultiLineTextEditor();
}

void GuiTextPanel::SetEditable(bool multiLine, bool editorWanted, bool tabAsCharacter)
{
    m_editorWanted = editorWanted;
    m_multiLine = multiLine;
    setInterceptsMouseClicks(false, multiLine && editorWanted);
    if (multiLine && editorWanted && !m_editor)
        CreateTextEditor();
    if (m_editor)
    {
        m_editor->setVisible(multiLine);
        m_editor->setTabKeyUsedAsCharacter(tabAsCharacter);
        if (multiLine && editorWanted)
        {
            m_editor->setInterceptsMouseClicks(true, false);
            m_editor->toFront(false);
            m_editor->setColour(juce::TextEditor::backgroundColourId, GetBackgroundColour());
            m_editor->setColour(juce::TextEditor::textColourId, m_textColour);
            m_editor->setColour(juce::TextEditor::outlineColourId, GetCurrentBorderColour());
            m_editor->setColour(juce::TextEditor::focusedOutlineColourId, GetCurrentBorderColour());
        }
    }
}

void GuiTextPanel::CreateTextEditor()
{
    if (m_editor)
        m_editor->removeListener(this);
    m_editor.reset(NewTextEditor());
    m_editor->m_owner = this;
    m_editor->setMultiLine(true, true);
    m_editor->setReadOnly(true);
    m_editor->setFont(m_font);
    addChildComponent(m_editor.get());
    m_editor->addListener(this);
    m_editor->UpdateOutline();
    m_editor->UpdateBackground();
    m_editor->setColour(juce::TextEditor::highlightColourId, juce::Colour(0x00FFFFFF));
    m_editor->setJustification(juce::Justification(m_justification));
    m_editor->setText(StringFromMultiByte(m_text.c_str()), false);
    m_editor->setSize(GetWidth(), GetHeight());
    // As thick as the skin's scroll bar for the look-and-feel's scroll-bar element.
    const std::string element = DefaultScrollBarElement().toStdString();
    std::unique_ptr<GuiContainerScrollbar> bar(
        CreateContainerScrollbar(0, true, element.c_str(), gGuiToolkit.imageManager, gGuiToolkit.skin, 0));
    m_editor->setScrollBarThickness(bar ? juce::jmax(1, bar->GetWidth()) : 12);
}

void GuiTextPanel::ScrollUp(int n)
{
    if (!m_editor || n <= 0)
        return;
    for (int i = 0; i < n; ++i)
        m_editor->scrollUp();
}
