// The text panel the user edits in place: a click, a double click, Tab or the
// owner opens a single-line editor over it (or makes its multi-line editor
// writable); Return, Escape, Tab, a click elsewhere or focus loss ends the
// edit. The taken text is plain text, a clamped integer ("0123456789" fields)
// or a number with fixed decimals; each edit sends one end-edit notification
// and, after the end message, the edit-ended notification.
#pragma once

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

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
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

    void AddListener(VyoLabelListener* listener) { m_listeners.addIfNotAlreadyThere(listener); }
    void RemoveListener(VyoLabelListener* listener) { m_listeners.removeFirstMatchingValue(listener); }

    juce::Array<VyoLabelListener*> m_listeners;
    CEditTextPanel* m_owner;
    bool m_inTextChange = false;
    bool m_returnEscapeConsumed = true;
    bool m_selectAllWhenFocused = true;
    juce::TextEditor* m_currentEditor = nullptr;
    bool m_globalListener = false;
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
    void SetEditableSwitch(bool editable);
    void SetEditOnClick(bool singleClick, bool doubleClick, bool lossOfFocusDiscards);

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
    void UpdatePlaceholderLabel();
    void SendEndEditOnce();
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
    void* m_userData;
    int m_editEndedMessage = -1;
    int m_endReason = 4;
    bool m_numberMode = false;
    int m_decimals = 1;
    int m_editingDecimals = -1;
    double m_value = 0.0;
    std::unique_ptr<EditPanelLabel> m_label;
    std::unique_ptr<juce::Label> m_placeholderLabel;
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
