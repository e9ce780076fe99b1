// What the dialogs ask of the toolkit's controls, and the factory through
// which they are made. The controls (buttons, text and colour panels, edit
// boxes, check boxes, spinners, drop-downs ...) belong to the controls
// subsystem: it implements DialogControl on each control class and registers
// one GuiControlFactory at start-up. Until a factory is registered, dialogs
// have no frame buttons or title text and template items that need a
// control get none (look-ups of their ids answer nothing).
#pragma once

#include "dialogs/DialogTemplateReader.h"

#include "platform/win32/wingdi.h"

#include <string>

class KYRGuiObject;

namespace juce
{
class Colour;
class Font;
}

// Where a control keeps its text and state, as the dialog reads and writes it
// by control id (the caption of a button, the text of an edit box or text
// panel, the label of a check box, the edit field of a drop-down, the title
// of a group box, the edit panel of a spinner).
class DialogControl
{
public:
    virtual ~DialogControl() = default;
    virtual void SetControlText(const char* text) = 0;
    // Copies at most length - 1 characters and ends with a zero; returns the count copied.
    virtual int GetControlText(char* buffer, int length) const = 0;

    // Check boxes and radio buttons (a radio button notifies its group).
    virtual bool IsCheckControl() const { return false; }
    virtual bool IsChecked() const { return false; }
    virtual void SetChecked(bool) {}
    // Edit spinners take numbers as values; false lets the dialog write the number as text.
    virtual bool SetIntValue(int) { return false; }
    virtual bool SetDoubleValue(double, int) { return false; }
    // Variable-width buttons take tooltips; false for the others.
    virtual bool SetTooltipText(const char*) { return false; }
    // Buttons, check boxes, radio buttons and drop-downs carry the focus mark.
    virtual bool TakesFocusMark() const { return false; }
    virtual bool IsPushButton() const { return false; }
    // Edit boxes: start editing, and the code of the key that ended the last edit (1 Return, 3 Escape).
    virtual bool IsEditBox() const { return false; }
    virtual void BeginEdit() {}
    virtual int GetEndOfEditCode() const { return 0; }
    // A drop-down whose list is open, a list view that reports itself open.
    virtual bool IsPopupOpen() const { return false; }
    // Toggle buttons of the title bar: show the toggled or the normal skin.
    virtual void SetToggleState(bool) {}
    // Colour panels: the frame colour (borders of a dialog).
    virtual void SetFrameColour(juce::Colour) {}
    // Text panels: the font and the text colour.
    virtual void SetTextFont(const juce::Font&) {}
    virtual void SetTextColorRef(COLORREF) {}
};

class GuiControlFactory
{
public:
    virtual ~GuiControlFactory() = default;
    // The control of a template item (all kinds but None, Progress and
    // Placeholder, which the loader makes itself), sized and set up as the
    // plan says; null when the factory makes no such control.
    virtual KYRGuiObject* CreateTemplateControl(const TemplateControlPlan& plan, const std::string& skinPrefix) = 0;
    // A skinned button (GuiButton) sending message with its id when pressed.
    virtual KYRGuiObject* CreateButton(int id, const std::string& skinName, const std::string& caption,
                                       const std::string& tooltip, int message) = 0;
    // A text panel (GuiTextPanel) in the default font.
    virtual KYRGuiObject* CreateTextPanel(int id, int width, int height, COLORREF colour, COLORREF inactiveColour,
                                          const char* text, int textFlags) = 0;
    // A colour panel (GuiColorPanel): filled with fill unless it is transparent,
    // with a border of borderWidth in border (none for 0).
    virtual KYRGuiObject* CreateColourPanel(int width, int height, juce::Colour fill, float borderWidth,
                                            juce::Colour border) = 0;
};

void SetGuiControlFactory(GuiControlFactory* factory);
GuiControlFactory* GetGuiControlFactory();
