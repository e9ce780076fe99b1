// The toolkit's static text: one text in one font and colour, with optional
// background, hover background, border, placeholder, password mask,
// strike-through, end ellipsis and a tooltip that shows a cut-off text. It can
// act as a link (http and https only) or forward clicks to a button; in
// multi-line mode a read-only scrolling editor lies over it. Any thread may
// set the text: off the message thread the last text wins and is applied on
// the message thread.
#pragma once

#include "dialogs/DialogControls.h"
#include "object/KYRGuiObject.h"

#include "platform/win32/wingdi.h"

class GuiButton;
class GuiTextPanel;

class MultiLineTextEditor : public juce::TextEditor
{
public:
    MultiLineTextEditor();
    ~MultiLineTextEditor() override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void UpdateBackground();
    void UpdateOutline();

    bool m_mouseOver = false;
    GuiTextPanel* m_owner = nullptr;
};

class GuiTextPanel : public KYRGuiObject, public juce::TextEditor::Listener, public DialogControl
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void TextPanelMouseDown(GuiTextPanel*, int& code, int x, int y, int keyFlags, bool onText) {}
        virtual void TextPanelMouseUp(GuiTextPanel*, int& code, int x, int y, int keyFlags, bool onText) {}
    };

    GuiTextPanel(int width, int height, const juce::Font& font, juce::Colour textColour, int drawTextFlags);
    ~GuiTextPanel() override;

    void paint(juce::Graphics& g) override;
    void handleAsyncUpdate() override;

    // KYRGuiObject
    void SetSize(int width, int height) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool GetTooltipText(POINT point, char* buffer) override;
    void Enable() override;
    void Disable() override;
    void SetBorderWidth(float width) override;
    void SetBorderColour(juce::Colour colour) override;
    void SetBorderStyle(BYTE on) override;

    // DialogControl
    void SetControlText(const char* text) override { SetText(text); }
    int GetControlText(char* buffer, int length) const override;
    void SetTextFont(const juce::Font& font) override { SetFont(font); }

    // Any thread.
    virtual bool SetText(const char* text);
    virtual bool SetTextString(const juce::String& text);
    bool SetTextByKey(const char* key);
    bool SetTextInt(int value);

    virtual void SetTooltip(const char* text, bool isKey);
    virtual const char* GetText() const;
    virtual void SetTextColour(juce::Colour colour);
    void SetTextColorRef(COLORREF colour) override;
    virtual void SetFont(const juce::Font& font);
    virtual bool HitTestText(int x, int y);
    virtual MultiLineTextEditor* NewTextEditor();
    virtual void SetPlaceholderText(const char* text);
    virtual void SetPlaceholderColorRef(COLORREF colour);
    virtual void SetBackgroundColorRef(bool on, COLORREF colour);
    virtual void SetBackgroundColour(bool on, juce::Colour colour);
    virtual void SetEditable(bool multiLine, bool editorWanted, bool tabAsCharacter);
    virtual void CreateTextEditor();

    void ClearText(bool showDash);
    double GetTextAsDouble() const;
    int GetTextAsInt() const;
    int GetTextWidth();
    int GetDisplayedTextWidth();
    bool TextFits();
    bool IsDashShown() const { return m_dashShown; }
    const juce::Font& GetFont() const { return m_font; }

    void SetHoverBackgroundColor(bool on, COLORREF colour);
    void SetBorder(bool on, COLORREF colour, int width);
    void SetHoverBorder(bool on, COLORREF colour, int width);
    void SetHorizontalJustification(int flags);
    void SetVerticalJustification(int flags);
    int GetJustification() const { return m_justification; }
    void SetCacheRendering(bool on);
    void SetLink(bool on, HCURSOR cursor, const char* address, bool addressAsTooltip);
    void SetClickTarget(GuiButton* target);
    void ScrollUp(int n);
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);
    // Password mode: the text is masked and never becomes a name, title or tooltip.
    virtual void SetPasswordMode(bool on, juce::juce_wchar mask = '*');
    bool IsPasswordMode() const { return m_passwordMode; }
    juce::juce_wchar GetMaskChar() const { return m_maskChar; }
    bool IsMultiLine() const { return m_multiLine; }
    bool IsEditorWanted() const { return m_editorWanted; }

    bool IsHovered() const;
    juce::Colour GetBackgroundColour() const;
    int GetCurrentBorderWidth() const;
    juce::Colour GetCurrentBorderColour() const;
    MultiLineTextEditor* GetEditor() const { return m_editor.get(); }

    // The string paint draws (after the dash, mask and placeholder rules), and
    // the single-line cut with "..." for a rectangle width.
    juce::String GetDisplayString(bool* isPlaceholder = nullptr) const;
    juce::String CutWithEllipsis(const juce::String& text, int rectangleWidth) const;

    // Set directly by owners and derived panels.
    int m_leftInset = 0;
    int m_rightInset = 0;
    int m_topInset = 0;
    bool m_tooltipsOn = true;
    bool m_tooltipOnlyOverText = true;
    bool m_textVisible = true;
    bool m_strikeThrough = false;
    juce::Colour m_hoverTextColour{0x00000000};
    juce::Colour m_disabledTextColour;

protected:
    void Measure();
    void MeasureIfStale();
    // The text as the accessible name: nothing from a masked text.
    void UpdateNameFromText();

    juce::Array<Listener*> m_listeners;
    bool m_dashShown = false;
    bool m_backgroundOn = false;
    juce::Colour m_backgroundColour{0x00000000};
    juce::Colour m_disabledBackgroundColour;
    bool m_hoverBackgroundOn = false;
    juce::Colour m_hoverBackgroundColour{0x00000000};
    juce::Colour m_borderColour{0x00000000};
    int m_borderWidth = 0;
    juce::Colour m_hoverBorderColour{0x00000000};
    int m_hoverBorderWidth = 0;
    juce::Colour m_textColour;
    int m_textWidth = 0;
    int m_textHeight = 0;
    int m_textLength = 0;
    int m_justification = 0x24;
    char m_tooltip[256] = {};
    GuiButton* m_clickTarget = nullptr;
    bool m_linkMode = false;
    HCURSOR m_linkCursor = nullptr;
    std::string m_linkAddress;
    bool m_pressedOnText = false;
    int m_dashWidth = 0;
    int m_dashHeight = 0;
    std::unique_ptr<juce::Image> m_cachedRendering;
    bool m_cacheRendering = false;
    std::string m_text;
    bool m_hasText = false;
    juce::Font m_font;
    char m_placeholder[512] = {};
    juce::Colour m_placeholderColour;
    bool m_measureStale = false;
    bool m_multiLine = false;
    bool m_endEllipsis = false;
    bool m_passwordMode = false;
    juce::juce_wchar m_maskChar = '*';
    bool m_pendingFlag = false;
    juce::String m_pendingText;
    std::unique_ptr<MultiLineTextEditor> m_editor;
    bool m_editorWanted = false;
};
