// The text panel the user edits in place: a click, a double click, Tab or the
// owner opens a single-line editor over it (or makes its multi-line editor
// writable); Return, Escape, Tab, a click elsewhere or focus loss ends the
// edit. The taken text is plain text, a clamped integer ("0123456789" fields)
// or a number with fixed decimals; each edit sends one end-edit notification
// and, after the end message, the edit-ended notification.
#pragma once

class CSkin;

#include "controls/GuiTextPanel.h"
#include "utilities/Observable.h"

class CEditTextPanel;

// The data of the key notification.
struct TEditKeyNotification
{
    int id = 0;
    int message = 0;
    int keyCode = 0;
    int modifiers = 0;
    bool handled = false;
};

class MenuTranslatingTextEditor : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;
    void addPopupMenuItems(juce::PopupMenu& menu, const juce::MouseEvent* event) override;
};

class EditPanelLabel;

class EditPanelTextEditor : public MenuTranslatingTextEditor
{
public:
    explicit EditPanelTextEditor(EditPanelLabel* owner);
    bool keyPressed(const juce::KeyPress& key) override;
    void focusLost(FocusChangeType cause) override;

    EditPanelLabel* m_ownerLabel;
    bool m_mouseDownAtFocusLoss = false;
    juce::Point<int> m_mouseAtFocusLoss;
};

class EditPanelLabel : public juce::Label, public juce::KeyListener
{
public:
    class VyoLabelListener
    {
    public:
        virtual ~VyoLabelListener() = default;
        virtual void EditorCreated(juce::TextEditor* oldEditor, juce::TextEditor* newEditor, CEditTextPanel* panel) {}
        virtual void InputAttemptWhenModal() {}
        virtual void EditorFocusLost(juce::TextEditor* editor) {}
        virtual void LabelMouseDown(EditPanelLabel* label, const juce::MouseEvent& e) {}
        virtual void LabelMouseUp(EditPanelLabel* label, const juce::MouseEvent& e) {}
        virtual void EditorKeyPressed(EditPanelLabel* label, const juce::KeyPress& key) {}
    };

    explicit EditPanelLabel(CEditTextPanel* owner);
    ~EditPanelLabel() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    bool canModalEventBeSentToComponent(const juce::Component* target) override;
    void inputAttemptWhenModal() override;
    juce::TextEditor* createEditorComponent() override;
    void textWasEdited() override;
    void editorShown(juce::TextEditor* editor) override;
    void editorAboutToBeHidden(juce::TextEditor* editor) override;
    juce::String getTooltip() override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Label::keyPressed;

    // The label takes the open editor's text now (a command key while editing).
    void TakeEditorText();
    void AddListener(VyoLabelListener* listener) { m_listeners.addIfNotAlreadyThere(listener); }
    void RemoveListener(VyoLabelListener* listener) { m_listeners.removeFirstMatchingValue(listener); }

protected:
    // Sets up a new editor as this label's editor and tells the listeners.
    juce::TextEditor* InstallEditor(EditPanelTextEditor* editor);

public:
    juce::Array<VyoLabelListener*> m_listeners;
    CEditTextPanel* m_owner;
    bool m_inTextChange = false;
    bool m_returnEscapeConsumed = true;
    // Components that may get events while the edit is modal, themselves or their children.
    juce::Array<juce::Component*> m_allowedWhileEditing;
    juce::Array<juce::Component*> m_allowedParentsWhileEditing;
    bool m_inputAttemptedWhileModal = false;
    bool m_selectAllWhenFocused = true;
    juce::TextEditor* m_currentEditor = nullptr;
    juce::Component::SafePointer<juce::Component> m_componentUnderMouse;
    bool m_globalListener = false;
};

// The multi-line editor of an edit text panel: writable, it takes the text
// when it loses the focus and gives the focus away on a click elsewhere.
class EditableMultiLineTextEditor : public MultiLineTextEditor
{
public:
    EditableMultiLineTextEditor();
    ~EditableMultiLineTextEditor() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;

    juce::Time m_lastMouseDown;
    juce::Time m_lastMouseUp;
    bool m_globalListener = false;

private:
    bool IsOwnEvent(const juce::MouseEvent& e) const;
    CEditTextPanel* Panel() const;
};

class CEditTextPanel : public GuiTextPanel,
                       public Observable,
                       public juce::Label::Listener,
                       public juce::ActionListener
{
public:
    CEditTextPanel(int width, int height, const juce::Font& font, juce::Colour textColour, int drawTextFlags,
                   void* userData, int panelId);
    ~CEditTextPanel() override;

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void handleAsyncUpdate() override;

    // KYRGuiObject
    void Invalidate(const RECT* rect = nullptr) override;
    bool HandleKey(bool up, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key) override;
    void Show(bool deep = false) override;
    void Hide(bool deep = false) override;
    void SetSize(int width, int height) override;
    void SetPosition(int x, int y) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool GetTooltipText(POINT point, char* buffer) override;
    void Enable() override;
    void Disable() override;
    bool SetTabFocus(bool focus) override;

    // GuiTextPanel
    bool SetText(const char* text) override;
    const char* GetText() const override;
    void SetFont(const juce::Font& font) override;
    void SetPlaceholderText(const char* text) override;
    void SetPlaceholderColorRef(COLORREF colour) override;
    void SetTooltip(const char* text, bool isKey) override;
    MultiLineTextEditor* NewTextEditor() override;
    void CreateTextEditor() override;
    void SetEditable(bool multiLine, bool editorWanted, bool tabAsCharacter) override;
    // The label and its editor hold the clear text: hidden from accessibility clients in password mode.
    void SetPasswordMode(bool on, juce::juce_wchar mask = '*') override;

    void labelTextChanged(juce::Label* label) override;
    void actionListenerCallback(const juce::String& message) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;

    // DialogControl
    bool IsEditBox() const override { return true; }
    int GetEndOfEditCode() const override { return m_endReason; }

    // Editing.
    void BeginEdit() override;
    void StartEditing();
    void SetAlwaysEditing(bool always, bool now);
    void SetCommitOnTab(bool commit) { m_commitOnTabOut = commit; }
    void EndEdit(bool takeText, bool notify);
    bool IsBeingEdited() const;
    void CommitEditorText(const juce::String& text);
    void ApplyLabelText();
    void OnEditorTextChanged(const juce::String& text);
    void EditorShown(juce::TextEditor* editor);
    void EditorHidden();
    int GetEndReason() const { return m_endReason; }
    void SetEndReason(int reason) { m_endReason = reason; }
    EditPanelLabel* GetEditLabel() const { return m_label.get(); }
    const juce::String& GetTextAtEditStart() const { return m_textAtEditStart; }
    void AddLabelListener(EditPanelLabel::VyoLabelListener* listener);
    // The editable switch (the label's and the multi-line editor's).
    void SetEditable(bool editable);
    bool IsEditable() const { return m_editable; }
    void SetEditOnClick(bool singleClick, bool doubleClick, bool lossOfFocusDiscards);
    void SetEditOnSingleClick(bool on);
    void SetEditOnDoubleClick(bool on);
    void ScrollEditorToCaret(int x, int y);
    // The multi-line editor took the focus: its edit starts from the panel's text.
    void MarkEditStart();
    // The end-edit notification with the panel id (when set).
    void SendEndEditNotification();

    // Look of the open editor.
    void SetEditColor(juce::Colour colour) { m_editingText = colour; }
    void SetEditBackgroundColour(juce::Colour colour) { m_editingBackground = colour; }
    void SetEditBackgroundColorRef(COLORREF colour);
    void SetEditOutlineColour(juce::Colour colour);
    void SetLabelJustification(juce::Justification justification);
    // "bg color", "text color", "highlight bg color", "highlight text color" and "border color" of a skin section.
    void LoadSkinColours(const char* section, const CSkin* skin = nullptr);
    juce::Colour GetSelectionColour() const { return m_selectionColour; }

    // Values.
    void SetNumber(double value, int decimals);
    void SetValue(double value, int decimals, int editingDecimals = 3);
    double GetNumber(bool fromText) const;
    double GetTextNumber() const;
    static juce::String FormatNumber(double value, int decimals, bool trimZeros);
    juce::String GetTextAsString() const;
    void SetIntegerRange(int minimum, int maximum)
    {
        m_allowedCharacters = "0123456789";
        m_minimum = minimum;
        m_maximum = maximum;
    }
    bool IsIntegerField() const { return m_allowedCharacters == "0123456789"; }
    void SetAllowedCharacters(const juce::String& characters, int maximumLength)
    {
        m_allowedCharacters = characters;
        m_maximumLength = maximumLength;
    }
    void SetNotifications(int endEdit, int key, int textChanged, int editEnded)
    {
        m_endEditMessage = endEdit;
        m_keyMessage = key;
        m_textChangedMessage = textChanged;
        m_editEndedMessage = editEnded;
    }
    void SetWheelMode(int mode) { m_wheelMode = mode; }
    // One wheel step at a time (the wheel filter); answers whether a key record went out.
    bool HandleWheelStep(float deltaY, bool reversed, juce::Time eventTime);
    int GetPanelId() const { return m_panelId; }
    void SetOwnerObject(void* owner) override;

    bool m_commitOnTabOut = false;
    bool m_forwardKeysToOwner = false;
    bool m_returnEndsEditing = true;
    bool m_suppressChangeNotification = false;

protected:
    virtual EditPanelLabel* NewEditLabel();
    void UpdatePlaceholderLabel();
    void SendEndEditOnce();
    // Makes the edit label (again, for panels that make their own kind).
    void CreateEditLabel();

    juce::String m_allowedCharacters;
    int m_maximumLength = 999999999;
    int m_endEditMessage = kEndEditMessage;
    int m_keyMessage = 0;
    int m_textChangedMessage = 0;
    bool m_editOnSingleClick = false;
    bool m_editOnDoubleClick = true;
    bool m_lossOfFocusDiscards = false;
    bool m_editable = true;
    int m_wheelMode = 0;
    juce::Justification m_labelJustification{0x21};
    juce::Colour m_editingBackground;
    juce::Colour m_editingText;
    juce::Colour m_selectionColour;
    juce::Colour m_selectedTextColour{0x00000000};
    juce::Colour m_editingBorderColour{0x00000000};
    juce::Colour m_editingOutlineColour;
    bool m_editingStarted = false;
    bool m_explicitTooltip = false;
    bool m_alwaysEditing = false;
    bool m_beginEditPending = false;
    void* m_userData;
    int m_editEndedMessage = -1;
    int m_endReason = 4;
    bool m_numberMode = false;
    int m_decimals = 1;
    int m_editingDecimals = -1;
    double m_value = 0.0;
    std::unique_ptr<EditPanelLabel> m_label;
    std::unique_ptr<juce::Label> m_placeholderLabel;
    juce::String m_placeholderText;
    juce::Colour m_panelTextColour;
    int m_panelId;
    KYRGuiObject* m_ownerObject = nullptr;
    juce::String m_textAtEditStart;
    bool m_panelPending = false;
    juce::String m_panelPendingText;
    bool m_editingActive = false;
    bool m_endEditSent = false;
    bool m_endMessageQueued = false;
    juce::Time m_lastWheel;
    bool m_wheelStepSent = false;
    juce::Array<EditPanelLabel::VyoLabelListener*> m_pendingLabelListeners;
    int m_minimum = 0;
    int m_maximum = 999999999;

    static constexpr int kEndEditMessage = 0x60000009;
};

// An edit box: an edit text panel with fixed single-line settings and an optional image.
class GuiEditBox : public CEditTextPanel
{
public:
    GuiEditBox(int width, int height, const juce::Font& font, juce::Colour textColour, int drawTextFlags, int panelId);
    juce::Drawable* m_image = nullptr;
};
