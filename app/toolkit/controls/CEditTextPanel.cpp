#include "controls/CEditTextPanel.h"

#include "controls/KYRGuiControl.h"
#include "display/DisplayHelpers.h"
#include "lookandfeel/KyrGuiLookAndFeel.h"
#include "skin/CSkin.h"
#include "text/GuiTextHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// --- MenuTranslatingTextEditor ---

void MenuTranslatingTextEditor::addPopupMenuItems(juce::PopupMenu& menu, const juce::MouseEvent*)
{
    const bool writable = !isReadOnly();
    const bool selection = !getHighlightedRegion().isEmpty();
    // A masked text is never cut or copied out.
    if (getPasswordCharacter() == 0)
    {
        menu.addItem(juce::StandardApplicationCommandIDs::cut, LoadLocalString("textEditor.Cut"), writable);
        menu.addItem(juce::StandardApplicationCommandIDs::copy, LoadLocalString("textEditor.Copy"), selection);
    }
    menu.addItem(juce::StandardApplicationCommandIDs::paste, LoadLocalString("textEditor.Paste"), writable);
    menu.addItem(juce::StandardApplicationCommandIDs::del, LoadLocalString("textEditor.Delete"), writable);
    menu.addSeparator();
    menu.addItem(juce::StandardApplicationCommandIDs::selectAll, LoadLocalString("textEditor.SelectAll"));
}

// --- EditPanelTextEditor ---

EditPanelTextEditor::EditPanelTextEditor(EditPanelLabel* owner) : m_ownerLabel(owner)
{
}

bool EditPanelTextEditor::keyPressed(const juce::KeyPress& key)
{
    if (m_ownerLabel && m_ownerLabel->m_owner)
    {
        CEditTextPanel* panel = m_ownerLabel->m_owner;
        const auto mods = key.getModifiers();
        const bool up = !juce::KeyPress::isKeyCurrentlyDown(key.getKeyCode());
        bool used = panel->HandleKey(up, key.getKeyCode(), MouseEventKeyFlags(mods), 0, key);
        if (!used && key.getKeyCode() == juce::KeyPress::tabKey
            && (!mods.isAnyModifierKeyDown() || mods.isShiftDown()) && panel->GetTabOrderOwner())
            used = panel->SetTabFocus(false);
        if (used)
            return true;
        if ((mods.isCtrlDown() || mods.isAltDown()) && IsApplicationCommandKey(key))
            m_ownerLabel->TakeEditorText();
    }
    return MenuTranslatingTextEditor::keyPressed(key);
}

void EditPanelTextEditor::focusLost(FocusChangeType cause)
{
    m_mouseDownAtFocusLoss = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    m_mouseAtFocusLoss = juce::Desktop::getMousePosition();
    MenuTranslatingTextEditor::focusLost(cause);
    if (cause == focusChangedByMouseClick && m_ownerLabel && m_ownerLabel->m_owner)
        m_ownerLabel->m_owner->SetEndReason(0);
}

// --- EditPanelLabel ---

EditPanelLabel::EditPanelLabel(CEditTextPanel* owner) : juce::Label("TextEditPanel label control", {}), m_owner(owner)
{
    setInterceptsMouseClicks(true, true);
}

EditPanelLabel::~EditPanelLabel()
{
    if (m_globalListener)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
}

void EditPanelLabel::mouseMove(const juce::MouseEvent& e)
{
    if (e.eventComponent == this || isParentOf(e.eventComponent))
    {
        if (e.eventComponent == this)
            juce::Label::mouseMove(e);
        if (m_componentUnderMouse)
            m_componentUnderMouse->mouseExit(e.getEventRelativeTo(m_componentUnderMouse));
        m_componentUnderMouse = nullptr;
        return;
    }
    if (!isBeingEdited())
        return;
    // While the edit keeps other components from the mouse, the component under it still hears it move.
    const auto screen = e.getScreenPosition();
    juce::Component* under = nullptr;
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0 && !under;)
    {
        juce::Component* top = juce::Desktop::getInstance().getComponent(i);
        if (top && top->isShowing() && top->getScreenBounds().contains(screen))
            under = top->getComponentAt(top->getLocalPoint(nullptr, screen));
    }
    if (under && (!under->isEnabled() || under->isCurrentlyBlockedByAnotherModalComponent()))
        under = nullptr;
    if (under != m_componentUnderMouse.getComponent())
    {
        if (m_componentUnderMouse)
            m_componentUnderMouse->mouseExit(e.getEventRelativeTo(m_componentUnderMouse));
        m_componentUnderMouse = under;
        if (under)
            under->mouseEnter(e.getEventRelativeTo(under));
    }
    else if (under)
        under->mouseMove(e.getEventRelativeTo(under));
}

bool EditPanelLabel::canModalEventBeSentToComponent(const juce::Component* target)
{
    if (!isBeingEdited() || !target)
        return false;
    if (m_allowedWhileEditing.contains(const_cast<juce::Component*>(target)))
        return true;
    for (juce::Component* parent : m_allowedParentsWhileEditing)
        if (parent == target || parent->isParentOf(target))
            return true;
    return false;
}

void EditPanelLabel::inputAttemptWhenModal()
{
    m_inputAttemptedWhileModal = true;
    juce::Label::inputAttemptWhenModal();
    for (int i = m_listeners.size(); --i >= 0;)
        if (i < m_listeners.size())
            m_listeners[i]->InputAttemptWhenModal();
}

void EditPanelLabel::TakeEditorText()
{
    if (m_owner && m_currentEditor)
        m_owner->CommitEditorText(m_currentEditor->getText());
}

void EditPanelLabel::mouseEnter(const juce::MouseEvent& e)
{
    if (m_owner)
        m_owner->mouseEnter(e.getEventRelativeTo(m_owner));
    repaint();
}

void EditPanelLabel::mouseExit(const juce::MouseEvent& e)
{
    if (m_owner)
        m_owner->mouseExit(e.getEventRelativeTo(m_owner));
    repaint();
}

void EditPanelLabel::mouseDown(const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
    {
        // A press elsewhere while editing (seen as a global listener) ends the edit.
        if (isBeingEdited() && !isParentOf(e.eventComponent))
        {
            if (m_currentEditor)
                m_currentEditor->giveAwayKeyboardFocus();
            else
                hideEditor(false);
        }
        return;
    }
    juce::Label::mouseDown(e);
    for (int i = m_listeners.size(); --i >= 0;)
        if (i < m_listeners.size())
            m_listeners[i]->LabelMouseDown(this, e);
}

void EditPanelLabel::mouseUp(const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;
    juce::Label::mouseUp(e);
    for (int i = m_listeners.size(); --i >= 0;)
        if (i < m_listeners.size())
            m_listeners[i]->LabelMouseUp(this, e);
}

void EditPanelLabel::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (m_owner)
        m_owner->mouseWheelMove(e.getEventRelativeTo(m_owner), wheel);
}

void EditPanelLabel::paint(juce::Graphics& g)
{
    if (m_owner)
        m_owner->paint(g);
    else
        juce::Label::paint(g);
}

juce::TextEditor* EditPanelLabel::createEditorComponent()
{
    return InstallEditor(new EditPanelTextEditor(this));
}

juce::TextEditor* EditPanelLabel::InstallEditor(EditPanelTextEditor* editor)
{
    editor->setName(getName());
    editor->applyFontToAllText(getLookAndFeel().getLabelFont(*this));
    copyAllExplicitColoursTo(*editor);
    editor->setColour(juce::TextEditor::textColourId, findColour(juce::Label::textWhenEditingColourId));
    editor->setColour(juce::TextEditor::backgroundColourId, findColour(juce::Label::backgroundWhenEditingColourId));
    editor->setColour(juce::TextEditor::focusedOutlineColourId, findColour(juce::Label::outlineWhenEditingColourId));
    if (m_owner && m_owner->IsMultiLine())
        editor->setMultiLine(true, true);
    juce::TextEditor* old = m_currentEditor;
    for (int i = m_listeners.size(); --i >= 0;)
        if (i < m_listeners.size())
            m_listeners[i]->EditorCreated(old, editor, m_owner);
    m_currentEditor = editor;
    return editor;
}

void EditPanelLabel::textWasEdited()
{
    if (m_owner)
        m_owner->CommitEditorText(getText());
}

void EditPanelLabel::editorShown(juce::TextEditor* editor)
{
    m_inputAttemptedWhileModal = false;
    editor->setSelectAllWhenFocused(m_selectAllWhenFocused);
    juce::Label::editorShown(editor);
    editor->setEscapeAndReturnKeysConsumed(m_returnEscapeConsumed);
    editor->addKeyListener(this);
    if (m_owner)
    {
        editor->setPasswordCharacter(m_owner->IsPasswordMode() ? m_owner->GetMaskChar() : juce::juce_wchar(0));
        editor->setAccessible(!m_owner->IsPasswordMode());
        editor->setJustification(juce::Justification(m_owner->GetJustification()));
        editor->setIndents(m_owner->m_leftInset, m_owner->m_topInset);
        m_owner->EditorShown(editor);
    }
    if (!m_globalListener)
    {
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        m_globalListener = true;
    }
}

void EditPanelLabel::editorAboutToBeHidden(juce::TextEditor* editor)
{
    if (m_globalListener)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
        m_globalListener = false;
    }
    editor->removeKeyListener(this);
    if (m_currentEditor == editor)
        m_currentEditor = nullptr;
    if (m_owner)
        m_owner->EditorHidden();
}

juce::String EditPanelLabel::getTooltip()
{
    if (isBeingEdited() || !m_owner || !m_owner->m_tooltipsOn)
        return {};
    char buffer[512] = {};
    const auto p = getMouseXYRelative();
    if (!m_owner->GetTooltipText(POINT{p.x, p.y}, buffer))
        return {};
    return StringFromMultiByte(buffer);
}

void EditPanelLabel::textEditorTextChanged(juce::TextEditor& editor)
{
    if (m_inTextChange)
        return;
    m_inTextChange = true;
    if (m_owner)
        m_owner->OnEditorTextChanged(editor.getText());
    juce::Label::textEditorTextChanged(editor);
    m_inTextChange = false;
}

void EditPanelLabel::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (m_owner)
    {
        m_owner->textEditorReturnKeyPressed(editor);
        if (!m_owner->m_returnEndsEditing)
            return;
    }
    juce::Label::textEditorReturnKeyPressed(editor);
}

void EditPanelLabel::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    if (m_owner)
        m_owner->textEditorEscapeKeyPressed(editor);
    juce::Label::textEditorEscapeKeyPressed(editor);
    if (m_owner)
        m_owner->labelTextChanged(this);
}

void EditPanelLabel::textEditorFocusLost(juce::TextEditor& editor)
{
    juce::Label::textEditorFocusLost(editor);
    for (int i = m_listeners.size(); --i >= 0;)
        if (i < m_listeners.size())
            m_listeners[i]->EditorFocusLost(&editor);
}

bool EditPanelLabel::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    for (int i = m_listeners.size(); --i >= 0;)
        if (i < m_listeners.size())
            m_listeners[i]->EditorKeyPressed(this, key);
    return false;
}

// --- EditableMultiLineTextEditor ---

EditableMultiLineTextEditor::EditableMultiLineTextEditor()
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

EditableMultiLineTextEditor::~EditableMultiLineTextEditor()
{
    if (m_globalListener)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
}

CEditTextPanel* EditableMultiLineTextEditor::Panel() const
{
    return dynamic_cast<CEditTextPanel*>(m_owner);
}

bool EditableMultiLineTextEditor::IsOwnEvent(const juce::MouseEvent& e) const
{
    return e.eventComponent == this || isParentOf(e.eventComponent);
}

void EditableMultiLineTextEditor::mouseDown(const juce::MouseEvent& e)
{
    if (!IsOwnEvent(e))
    {
        // A press anywhere else (heard as a global listener) ends the edit.
        if (hasKeyboardFocus(true))
            giveAwayKeyboardFocus();
        return;
    }
    // The editor hears its own presses twice: directly and as a global listener.
    if (e.eventTime == m_lastMouseDown || isReadOnly())
        return;
    m_lastMouseDown = e.eventTime;
    MultiLineTextEditor::mouseDown(e.getEventRelativeTo(this));
}

void EditableMultiLineTextEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (IsOwnEvent(e))
        MultiLineTextEditor::mouseDrag(e.getEventRelativeTo(this));
}

void EditableMultiLineTextEditor::mouseUp(const juce::MouseEvent& e)
{
    if (!IsOwnEvent(e) || e.eventTime == m_lastMouseUp || isReadOnly())
        return;
    m_lastMouseUp = e.eventTime;
    MultiLineTextEditor::mouseUp(e.getEventRelativeTo(this));
}

void EditableMultiLineTextEditor::focusGained(FocusChangeType cause)
{
    setMouseCursor(juce::MouseCursor::IBeamCursor);
    if (CEditTextPanel* panel = Panel())
        panel->MarkEditStart();
    if (!m_globalListener)
    {
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        m_globalListener = true;
    }
    MultiLineTextEditor::focusGained(cause);
}

void EditableMultiLineTextEditor::focusLost(FocusChangeType cause)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    if (m_globalListener)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
        m_globalListener = false;
    }
    MultiLineTextEditor::focusLost(cause);
    if (CEditTextPanel* panel = Panel())
    {
        const juce::String text = getText();
        if (text != panel->GetTextAtEditStart())
        {
            panel->SetTextString(text);
            panel->SendEndEditNotification();
        }
    }
}

// --- CEditTextPanel ---

CEditTextPanel::CEditTextPanel(int width, int height, const juce::Font& font, juce::Colour textColour,
                               int drawTextFlags, void* userData, int panelId)
    : GuiTextPanel(width, height, font, textColour, drawTextFlags), m_userData(userData), m_panelTextColour(textColour),
      m_panelId(panelId)
{
    setWantsKeyboardFocus(true);
    GuiTextPanel::SetFont(font);
    m_labelJustification = JustificationFromDrawTextFlags(drawTextFlags & ~0x8000);
    setInterceptsMouseClicks(true, true);
    m_placeholderLabel = std::make_unique<juce::Label>("TextEditPanel empty text label");
    m_placeholderLabel->setFont(font);
    m_placeholderLabel->setJustificationType(m_labelJustification);
    m_placeholderLabel->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    m_placeholderLabel->setInterceptsMouseClicks(false, false);
    addChildComponent(m_placeholderLabel.get());
    m_editingBackground = findColour(juce::Label::backgroundWhenEditingColourId);
    m_editingText = findColour(juce::Label::textWhenEditingColourId);
    m_editingOutlineColour = getLookAndFeel().findColour(juce::Label::outlineWhenEditingColourId);
    m_leftInset = 4;
    m_topInset = 0;
    SetSize(width, height);
    CreateEditLabel();
    m_selectionColour = getLookAndFeel().findColour(juce::TextEditor::highlightColourId);
    addActionListener(this);
}

CEditTextPanel::~CEditTextPanel()
{
    removeActionListener(this);
    if (m_label)
    {
        m_label->removeListener(this);
        // The label's own hide path calls back into the panel: end quietly first.
        m_label->m_owner = nullptr;
        m_label->hideEditor(true);
    }
    m_placeholderLabel.reset();
    m_label.reset();
    RemoveAllObservers();
}

EditPanelLabel* CEditTextPanel::NewEditLabel()
{
    return new EditPanelLabel(this);
}

void CEditTextPanel::CreateEditLabel()
{
    juce::Array<EditPanelLabel::VyoLabelListener*> listeners;
    if (m_label)
    {
        // A panel of a derived kind makes its own label in place of the first one.
        listeners = m_label->m_listeners;
        m_label->removeListener(this);
        m_label->m_owner = nullptr;
        m_label->hideEditor(true);
        m_label.reset();
    }
    m_label.reset(NewEditLabel());
    addAndMakeVisible(m_label.get());
    m_label->addListener(this);
    m_label->setEditable(m_editOnSingleClick, m_editOnDoubleClick, m_lossOfFocusDiscards);
    m_label->setFont(m_font);
    m_label->setJustificationType(m_labelJustification);
    m_label->setColour(juce::Label::outlineWhenEditingColourId, m_editingOutlineColour);
    m_label->setBounds(0, 0, GetWidth(), GetHeight());
    m_label->setText(StringFromMultiByte(m_text.c_str()), juce::dontSendNotification);
    SetEditable(m_editable);
    for (auto* listener : listeners)
        m_label->AddListener(listener);
    for (auto* listener : m_pendingLabelListeners)
        m_label->AddListener(listener);
    m_pendingLabelListeners.clear();
    SetAlwaysEditing(m_alwaysEditing, m_alwaysEditing);
    if (m_beginEditPending && !m_alwaysEditing)
    {
        m_beginEditPending = false;
        BeginEdit();
    }
}

void CEditTextPanel::AddLabelListener(EditPanelLabel::VyoLabelListener* listener)
{
    if (!listener)
        return;
    if (m_label)
        m_label->AddListener(listener);
    else
        m_pendingLabelListeners.addIfNotAlreadyThere(listener);
}

void CEditTextPanel::SetEditable(bool editable)
{
    m_editable = editable;
    if (m_label)
        m_label->setEditable(editable && m_editOnSingleClick, editable && m_editOnDoubleClick, m_lossOfFocusDiscards);
    if (m_editor && m_editorWanted)
    {
        m_editor->setReadOnly(!editable);
        m_editor->setColour(juce::TextEditor::highlightColourId,
                            editable ? m_selectionColour : juce::Colour(0x00FFFFFF));
        m_editor->setInterceptsMouseClicks(editable, true);
    }
}

void CEditTextPanel::SetEditOnClick(bool singleClick, bool doubleClick, bool lossOfFocusDiscards)
{
    m_editOnSingleClick = singleClick;
    m_editOnDoubleClick = doubleClick;
    m_lossOfFocusDiscards = lossOfFocusDiscards;
    SetEditable(m_editable);
}

void CEditTextPanel::SetEditOnSingleClick(bool on)
{
    m_editOnSingleClick = on;
    if (m_editable && m_label)
        SetEditable(true);
}

void CEditTextPanel::SetEditOnDoubleClick(bool on)
{
    m_editOnDoubleClick = on;
    if (m_editable && m_label)
        SetEditable(true);
}

void CEditTextPanel::SetEditBackgroundColorRef(COLORREF colour)
{
    m_editingBackground = ColourFromCOLORREF(colour);
}

void CEditTextPanel::SetEditOutlineColour(juce::Colour colour)
{
    m_editingOutlineColour = colour;
    if (m_label)
        m_label->setColour(juce::Label::outlineWhenEditingColourId, colour);
}

void CEditTextPanel::SetLabelJustification(juce::Justification justification)
{
    m_labelJustification = justification;
    if (m_label)
        m_label->setJustificationType(justification);
}

void CEditTextPanel::LoadSkinColours(const char* section, const CSkin* skin)
{
    if (!section || !*section)
        return;
    const CSkin& from = skin ? *skin : GetGlobalSkin();
    const juce::Colour none(0x00000000);
    m_editingBackground = from.ReadColour(section, "bg color", none);
    m_editingText = from.ReadColour(section, "text color", none);
    m_selectionColour = from.ReadColour(section, "highlight bg color", none);
    m_selectedTextColour = from.ReadColour(section, "highlight text color", none);
    m_editingBorderColour = from.ReadColour(section, "border color", none);
    SetEditOutlineColour(m_editingBorderColour);
    if (m_editor && m_editorWanted && !m_editor->isReadOnly())
        m_editor->setColour(juce::TextEditor::highlightColourId, m_selectionColour);
}

MultiLineTextEditor* CEditTextPanel::NewTextEditor()
{
    return new EditableMultiLineTextEditor();
}

void CEditTextPanel::CreateTextEditor()
{
    GuiTextPanel::CreateTextEditor();
    m_editor->setReadOnly(false);
    m_editor->setReturnKeyStartsNewLine(true);
    m_editor->setColour(juce::TextEditor::highlightColourId, m_selectionColour);
}

void CEditTextPanel::SetEditable(bool multiLine, bool editorWanted, bool tabAsCharacter)
{
    GuiTextPanel::SetEditable(multiLine, editorWanted, tabAsCharacter);
    if (m_editor)
        m_editor->setInterceptsMouseClicks(!m_editor->isReadOnly(), true);
    else
        setInterceptsMouseClicks(m_editable, true);
}

void CEditTextPanel::ScrollEditorToCaret(int x, int y)
{
    if (m_editor)
        m_editor->scrollEditorToPositionCaret(x, y);
}

void CEditTextPanel::MarkEditStart()
{
    m_textAtEditStart = StringFromMultiByte(m_text.c_str());
}

void CEditTextPanel::SendEndEditNotification()
{
    if (m_endEditMessage > 0)
        SendNotification(m_endEditMessage, reinterpret_cast<void*>(static_cast<std::intptr_t>(m_panelId)));
}

void CEditTextPanel::SetOwnerObject(void* owner)
{
    GuiTextPanel::SetOwnerObject(owner);
    m_ownerObject = static_cast<KYRGuiObject*>(owner);
}

// --- Text ---

bool CEditTextPanel::SetText(const char* text)
{
    if (!text)
        text = "";
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        const juce::String converted = StringFromMultiByte(text);
        Lock();
        m_panelPending = true;
        m_panelPendingText = converted;
        Unlock();
        triggerAsyncUpdate();
        return true;
    }
    GuiTextPanel::SetText(text);
    if (m_label)
    {
        const juce::String s = StringFromMultiByte(text);
        if (!m_label->isBeingEdited())
        {
            if (m_label->getText() != s)
                m_label->setText(s, juce::dontSendNotification);
        }
        else if (auto* editor = m_label->getCurrentTextEditor())
        {
            if (editor->getText() != s)
            {
                editor->setText(s, false);
                if (!m_label->m_selectAllWhenFocused)
                    editor->setHighlightedRegion({});
            }
        }
    }
    UpdatePlaceholderLabel();
    if (!m_passwordMode)
        setName(StringFromMultiByte(text));
    return true;
}

void CEditTextPanel::handleAsyncUpdate()
{
    GuiTextPanel::handleAsyncUpdate();
    juce::String pending;
    bool have = false;
    Lock();
    if (m_panelPending)
    {
        m_panelPending = false;
        pending = m_panelPendingText;
        m_panelPendingText.clear();
        have = true;
    }
    Unlock();
    if (have)
        SetText(StringToMultiByte(pending).get());
}

const char* CEditTextPanel::GetText() const
{
    if (m_placeholderLabel && m_placeholderLabel->isVisible())
        return "";
    return GuiTextPanel::GetText();
}

juce::String CEditTextPanel::GetTextAsString() const
{
    return StringFromMultiByte(GetText());
}

void CEditTextPanel::SetFont(const juce::Font& font)
{
    GuiTextPanel::SetFont(font);
    if (m_label)
        m_label->setFont(font);
    if (m_placeholderLabel)
        m_placeholderLabel->setFont(font);
}

void CEditTextPanel::SetPlaceholderText(const char* text)
{
    // The placeholder label shows it; the text panel's own placeholder stays empty.
    char cut[512];
    CopyTextCut(cut, sizeof(cut), text ? text : "");
    m_placeholderText = StringFromMultiByte(cut);
    UpdatePlaceholderLabel();
}

void CEditTextPanel::SetPlaceholderColorRef(COLORREF colour)
{
    GuiTextPanel::SetPlaceholderColorRef(colour);
    if (m_placeholderLabel)
        m_placeholderLabel->setColour(juce::Label::textColourId, m_placeholderColour);
}

void CEditTextPanel::SetPasswordMode(bool on, juce::juce_wchar mask)
{
    GuiTextPanel::SetPasswordMode(on, mask);
    if (m_label)
        m_label->setAccessible(!on);
}

void CEditTextPanel::UpdatePlaceholderLabel()
{
    if (!m_placeholderLabel)
        return;
    const bool show = m_placeholderText.isNotEmpty() && m_text.empty() && !IsBeingEdited();
    m_placeholderLabel->setText(m_placeholderText, juce::dontSendNotification);
    m_placeholderLabel->setColour(juce::Label::textColourId, m_placeholderColour);
    m_placeholderLabel->setBounds(m_leftInset, 0, juce::jmax(0, GetWidth() - m_leftInset), GetHeight());
    m_placeholderLabel->setVisible(show);
    // Above the edit label, which paints the panel's background (it takes no clicks).
    if (show)
        m_placeholderLabel->toFront(false);
}

// --- Values ---

juce::String CEditTextPanel::FormatNumber(double value, int decimals, bool trimZeros)
{
    char format[16];
    std::snprintf(format, sizeof(format), "%%.%df", juce::jmax(0, decimals));
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, value);
    juce::String s(buffer);
    if (trimZeros && s.containsChar('.'))
        while (s.length() - s.indexOfChar('.') - 1 > 1 && s.endsWithChar('0'))
            s = s.dropLastCharacters(1);
    return s;
}

void CEditTextPanel::SetNumber(double value, int decimals)
{
    // Fixed-point, never scientific notation.
    const juce::String s = FormatNumber(value, juce::jmax(0, decimals), false);
    SetTextString(s);
    if (m_label)
        m_label->setText(s, juce::dontSendNotification);
}

void CEditTextPanel::SetValue(double value, int decimals, int editingDecimals)
{
    m_numberMode = true;
    m_value = value;
    m_decimals = decimals;
    m_editingDecimals = editingDecimals;
    SetTextString(FormatNumber(value, decimals, false));
    Invalidate();
}

double CEditTextPanel::GetNumber(bool fromText) const
{
    return fromText ? std::atof(GuiTextPanel::GetText()) : m_value;
}

double CEditTextPanel::GetTextNumber() const
{
    return m_text.empty() ? 0.0 : std::atof(m_text.c_str());
}

// --- Editing ---

bool CEditTextPanel::IsBeingEdited() const
{
    return m_label && m_label->isBeingEdited();
}

void CEditTextPanel::BeginEdit()
{
    if (!m_editable || !isEnabled())
        return;
    m_editingStarted = true;
    m_commitOnTabOut = false;
    m_endReason = 4;
    if (m_numberMode && m_editingDecimals >= 0 && m_editingDecimals != m_decimals)
        SetTextString(FormatNumber(m_value, m_editingDecimals, false));
    if (m_multiLine && m_editor)
    {
        m_editor->grabKeyboardFocus();
        m_editor->selectAll();
        return;
    }
    if (m_label)
        m_label->showEditor();
    else
        m_beginEditPending = true;
}

void CEditTextPanel::StartEditing()
{
    if (!IsBeingEdited())
        BeginEdit();
}

void CEditTextPanel::SetAlwaysEditing(bool always, bool now)
{
    m_alwaysEditing = always;
    if (!always || !now)
        return;
    if (!m_label)
        m_beginEditPending = true;
    else if (m_label->isShowing() || m_label->isOnDesktop())
        BeginEdit();
}

void CEditTextPanel::EditorShown(juce::TextEditor* editor)
{
    m_editingActive = true;
    m_endEditSent = false;
    m_textAtEditStart = StringFromMultiByte(m_text.c_str());
    m_endReason = 4;
    editor->setColour(juce::TextEditor::backgroundColourId, m_editingBackground);
    if (!m_editingText.isTransparent())
    {
        editor->setColour(juce::TextEditor::textColourId, m_editingText);
        editor->applyColourToAllText(m_editingText);
        if (auto* laf = dynamic_cast<KyrGuiLookAndFeel*>(&getLookAndFeel()))
            laf->SetCaretColour(m_editingText);
    }
    if (!m_selectionColour.isTransparent())
        editor->setColour(juce::TextEditor::highlightColourId, m_selectionColour);
    if (!m_selectedTextColour.isTransparent())
        editor->setColour(juce::TextEditor::highlightedTextColourId, m_selectedTextColour);
    if (!m_editingBorderColour.isTransparent())
    {
        editor->setColour(juce::TextEditor::outlineColourId, m_editingBorderColour);
        if (m_label)
            m_label->setColour(juce::Label::outlineWhenEditingColourId, m_editingBorderColour);
    }
    editor->applyFontToAllText(m_font);
    if (m_numberMode)
        m_allowedCharacters = "-.0123456789";
    editor->setInputRestrictions(m_maximumLength, m_allowedCharacters);
    editor->setJustification(m_labelJustification);
    editor->setMultiLine(m_multiLine, true);
    editor->setReturnKeyStartsNewLine(m_multiLine);
    if (m_numberMode && m_editingDecimals >= 0 && m_editingDecimals != m_decimals)
    {
        // The editor shows the value with the editing decimals, trailing zeros trimmed.
        editor->setText(FormatNumber(m_value, m_editingDecimals, true), true);
        if (!m_label || m_label->m_selectAllWhenFocused)
            editor->selectAll();
    }
    if (m_placeholderLabel)
        m_placeholderLabel->setVisible(false);
}

void CEditTextPanel::EditorHidden()
{
    // The label passes the editor's Return and Escape on; the panel does not listen to the editor itself.
    EndEdit(false, true);
    UpdatePlaceholderLabel();
}

void CEditTextPanel::OnEditorTextChanged(const juce::String& text)
{
    SetTextString(text);
    if (m_textChangedMessage > 0)
        SendNotification(m_textChangedMessage, reinterpret_cast<void*>(static_cast<std::intptr_t>(m_panelId)));
}

void CEditTextPanel::SendEndEditOnce()
{
    // One end-edit notification per edit, whichever path takes the text first.
    if (m_endEditSent || m_endEditMessage <= 0)
        return;
    m_endEditSent = true;
    SendNotification(m_endEditMessage, reinterpret_cast<void*>(static_cast<std::intptr_t>(m_panelId)));
}

void CEditTextPanel::ApplyLabelText()
{
    if (m_multiLine && m_editorWanted && m_editor)
    {
        SetTextString(m_editor->getText());
        return;
    }
    if (!m_label)
        return;
    const juce::String text = m_label->getText();
    if (IsIntegerField())
        SetTextInt(juce::jlimit(m_minimum, m_maximum, text.getIntValue()));
    else if (m_numberMode)
    {
        // A text without a number ("-", ".") keeps the previous value.
        if (text.containsAnyOf("0123456789"))
            SetValue(text.getDoubleValue(), m_decimals, m_editingDecimals);
        else
            SetValue(m_value, m_decimals, m_editingDecimals);
    }
    else
        SetTextString(text);
}

void CEditTextPanel::CommitEditorText(const juce::String& text)
{
    m_editingActive = false;
    if (!m_numberMode)
    {
        if (IsIntegerField())
        {
            // Clamp before anyone hears of the change.
            SetTextInt(juce::jlimit(m_minimum, m_maximum, text.getIntValue()));
        }
        else
        {
            SetTextString(text);
            if (IsNumberText(text))
                m_value = text.getDoubleValue();
        }
    }
    else
    {
        if (text.containsAnyOf("0123456789"))
            m_value = text.getDoubleValue();
        SetTextString(FormatNumber(m_value, m_decimals, false));
    }
    SendEndEditOnce();
}

void CEditTextPanel::labelTextChanged(juce::Label*)
{
    if (!m_editingActive)
        return;
    ApplyLabelText();
    if (!m_suppressChangeNotification)
        SendEndEditOnce();
}

void CEditTextPanel::EndEdit(bool takeText, bool notify)
{
    // Return ends an edit twice (its key and the hidden editor): one message serves.
    if (m_endMessageQueued)
        return;
    m_endMessageQueued = true;
    sendActionMessage(juce::String("onEndEdit:") + (takeText ? "1" : "0") + ":" + (notify ? "1" : "0"));
}

void CEditTextPanel::actionListenerCallback(const juce::String& message)
{
    if (!message.startsWith("onEndEdit:"))
        return;
    m_endMessageQueued = false;
    if ((message.startsWith("onEndEdit:1") || IsIntegerField()) && m_label)
    {
        ApplyLabelText();
        if (message.endsWith("1"))
            SendEndEditOnce();
    }
    if (m_editEndedMessage > 0)
        SendNotification(m_editEndedMessage, this);
    Invalidate();
}

void CEditTextPanel::textEditorReturnKeyPressed(juce::TextEditor&)
{
    if (m_multiLine)
        return;
    m_endReason = 1;
    if (m_forwardKeysToOwner && m_ownerObject)
        if (KYRGuiObject* target = m_ownerObject->GetTabOrderOwner())
            target->HandleKey(false, 13, MouseEventKeyFlags(juce::ModifierKeys::currentModifiers), 0,
                              juce::KeyPress(juce::KeyPress::returnKey));
    EndEdit(false, true);
}

void CEditTextPanel::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    m_endReason = 3;
    if (m_forwardKeysToOwner && m_ownerObject)
        if (KYRGuiObject* target = m_ownerObject->GetTabOrderOwner())
            target->HandleKey(false, 27, MouseEventKeyFlags(juce::ModifierKeys::currentModifiers), 0,
                              juce::KeyPress(juce::KeyPress::escapeKey));
    // Typing showed the text live: back to the text the edit began with.
    SetTextString(m_textAtEditStart);
    if (&editor == m_editor.get())
    {
        editor.giveAwayKeyboardFocus();
        editor.setText(m_textAtEditStart, true);
    }
}

bool CEditTextPanel::SetTabFocus(bool focus)
{
    KYRGuiObject* owner = GetTabOrderOwner();
    if (!owner)
        return false;
    if (!focus)
    {
        m_endReason = 2;
        if (m_label && m_label->isBeingEdited())
            m_label->hideEditor(false);
        EndEdit(m_commitOnTabOut, true);
        const int step = juce::ModifierKeys::currentModifiers.isShiftDown() ? -1 : 1;
        if (KYRGuiObject* next = owner->GetNextInTabOrder(this, step))
            if (next != this)
                next->SetTabFocus(true);
        return true;
    }
    RECT r = GetAbsRect();
    OffsetRect(&r, -owner->GetAbsX() + owner->GetScrollX(), -owner->GetAbsY() + owner->GetScrollY());
    owner->EnsureVisible(r);
    BeginEdit();
    return true;
}

// --- Wheel, keys, mouse ---

bool CEditTextPanel::HandleWheelStep(float deltaY, bool reversed, juce::Time eventTime)
{
    if (m_wheelStepSent && (eventTime - m_lastWheel).inMilliseconds() <= 100)
    {
        m_wheelStepSent = false;
        return false;
    }
    m_lastWheel = eventTime;
    if (m_keyMessage <= 0)
        return false;
    TEditKeyNotification record;
    record.id = m_panelId;
    record.message = m_endEditMessage;
    const bool up = (deltaY > 0 && !reversed) || (deltaY < 0 && reversed);
    record.keyCode = up ? juce::KeyPress::upKey : juce::KeyPress::downKey;
    SendNotification(m_keyMessage, &record);
    m_wheelStepSent = true;
    return true;
}

void CEditTextPanel::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (m_wheelMode == 0 || (m_wheelMode == 2 && !IsBeingEdited()))
    {
        GuiTextPanel::mouseWheelMove(e, wheel);
        return;
    }
    HandleWheelStep(wheel.deltaY, wheel.isReversed, e.eventTime);
}

bool CEditTextPanel::HandleKey(bool, int keyCode, int, int, const juce::KeyPress& key)
{
    if (m_keyMessage <= 0)
        return false;
    TEditKeyNotification record;
    record.message = m_endEditMessage;
    record.keyCode = keyCode;
    const auto mods = key.getModifiers();
    record.modifiers = (mods.isShiftDown() ? 0x10 : 0) | (mods.isCtrlDown() ? 0x11 : 0);
    SendNotification(m_keyMessage, &record);
    return record.handled;
}

bool CEditTextPanel::keyPressed(const juce::KeyPress& key)
{
    if (!IsBeingEdited() && !(m_editor && m_editor->hasKeyboardFocus(true)))
        return GuiTextPanel::keyPressed(key);
    HandleKey(!juce::KeyPress::isKeyCurrentlyDown(key.getKeyCode()), key.getKeyCode(),
              MouseEventKeyFlags(key.getModifiers()), 0, key);
    return true;
}

bool CEditTextPanel::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    if (GuiTextPanel::OnMouse(code, point, keyFlags, event))
        return true;
    if (m_editable && ((code == kGuiMouseLeftDown && m_editOnSingleClick) || (code == kGuiMouseLeftDoubleClick && m_editOnDoubleClick)))
    {
        BeginEdit();
        return true;
    }
    return false;
}

void CEditTextPanel::Invalidate(const RECT* rect)
{
    GuiTextPanel::Invalidate(rect);
    if (m_placeholderLabel)
        m_placeholderLabel->repaint();
    if (m_label)
        m_label->repaint();
}

void CEditTextPanel::SetTooltip(const char* text, bool isKey)
{
    GuiTextPanel::SetTooltip(text, isKey);
    m_explicitTooltip = text && *text;
}

bool CEditTextPanel::GetTooltipText(POINT point, char* buffer)
{
    if (!buffer || !m_tooltipsOn)
        return false;
    if (m_numberMode && !m_explicitTooltip && !m_passwordMode)
    {
        std::snprintf(buffer, 256, "%g", m_value);
        return true;
    }
    return GuiTextPanel::GetTooltipText(point, buffer);
}

void CEditTextPanel::paint(juce::Graphics& g)
{
    if (IsBeingEdited())
    {
        const juce::Colour background = GetBackgroundColour();
        if (!background.isTransparent())
            g.fillAll(background);
        return;
    }
    GuiTextPanel::paint(g);
}

void CEditTextPanel::Show(bool deep)
{
    GuiTextPanel::Show(deep);
    if (m_label)
        m_label->setVisible(true);
}

void CEditTextPanel::Hide(bool deep)
{
    if (m_label && m_label->isBeingEdited())
        m_label->hideEditor(false);
    GuiTextPanel::Hide(deep);
}

void CEditTextPanel::SetSize(int width, int height)
{
    GuiTextPanel::SetSize(width, height);
    if (m_label)
        m_label->setBounds(0, 0, width, height);
    UpdatePlaceholderLabel();
}

void CEditTextPanel::SetPosition(int x, int y)
{
    GuiTextPanel::SetPosition(x, y);
}

void CEditTextPanel::Enable()
{
    GuiTextPanel::Enable();
    if (m_label)
        m_label->setEnabled(true);
}

void CEditTextPanel::Disable()
{
    if (m_label && m_label->isBeingEdited())
        m_label->hideEditor(true);
    GuiTextPanel::Disable();
    if (m_label)
        m_label->setEnabled(false);
}

// --- GuiEditBox ---

GuiEditBox::GuiEditBox(int width, int height, const juce::Font& font, juce::Colour textColour, int drawTextFlags,
                       int panelId)
    : CEditTextPanel(width, height, font, textColour, drawTextFlags, nullptr, panelId)
{
}
