// The two-state controls: a check box and a radio button, each a skinned box
// (a GuiButton switching between an "off" and an "on" skin) beside a text
// label. A user's toggle is announced with the control identifier; setting
// the state from code is silent. Radio buttons share a group list: a member
// checked exclusively gives the others the opposite state.
#pragma once

#include "controls/KYRGuiControl.h"
#include "dialogs/DialogControls.h"
#include "utilities/Observer.h"

#include <memory>
#include <vector>

class GuiButton;
class GuiTextPanel;
class KYRGuiRadioButton;

// What the check box and the radio button share: the box, the label, the
// identifier, the focus state and the toggle on a click of box or label.
class GuiTwoStateControl : public KYRGuiObject, public Observer, public Observable, public DialogControl
{
public:
    ~GuiTwoStateControl() override;

    virtual void Toggle() = 0;

    bool IsChecked() const override { return m_checked; }
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void Activate() override { Toggle(); }
    void Enable() override;
    void Disable() override;
    bool SetTabFocus(bool focused) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    void SetControlText(const char* text) override;
    int GetControlText(char* buffer, int length) const override;
    bool IsCheckControl() const override { return true; }
    bool TakesFocusMark() const override { return true; }

    GuiButton* GetBox() const { return m_box.get(); }
    GuiTextPanel* GetLabel() const { return m_label.get(); }
    int GetControlId() const { return m_id; }
    bool HasFocus() const { return m_hasFocus; }

protected:
    GuiTwoStateControl(int id, const char* uncheckedSkin, const char* checkedSkin, int width, int height,
                       int labelFlags, int message, const char* boxName);
    // Shows the skin of the state; the state itself is the caller's.
    void ShowState(bool checked);
    void SendToggled();

    int m_id;
    int m_message;
    std::unique_ptr<GuiButton> m_box;
    std::unique_ptr<GuiTextPanel> m_label;
    char m_uncheckedSkin[128] = {};
    char m_checkedSkin[128] = {};
    bool m_checked = false;
    bool m_hasFocus = false;
};

class KYRGuiCheckbox : public GuiTwoStateControl
{
public:
    KYRGuiCheckbox(int id, const char* uncheckedSkin, const char* checkedSkin, const char* labelKey, int width,
                   int height, int labelFlags);
    KYRGuiCheckbox(int id, const char* uncheckedSkin, const char* checkedSkin, int width, int height,
                   const char* labelText, int labelFlags);

    void SetChecked(bool checked) override;
    void SetBoxOnRight(bool on);
    void Toggle() override;
    void SetSize(int width, int height) override;
    void paint(juce::Graphics& g) override;

private:
    juce::Colour m_focusColour;
    bool m_boxOnRight = false;
};

// The members of a radio group; every member holds it, the last one gone frees it.
using RadioGroup = std::vector<KYRGuiRadioButton*>;

class KYRGuiRadioButton : public GuiTwoStateControl
{
public:
    KYRGuiRadioButton(int id, const char* uncheckedSkin, const char* checkedSkin, int width, int height,
                      const char* labelText, int labelFlags);
    ~KYRGuiRadioButton() override;

    // A radio button set checked by a dialog notifies its group.
    void SetChecked(bool checked) override { SetChecked(checked, true); }
    void SetChecked(bool checked, bool exclusive);
    void AddToGroup(KYRGuiRadioButton* other);
    int GetGroupSize() const { return m_group ? int(m_group->size()) : 0; }
    int GetTextHeight() const;
    void Toggle() override;
    void SetSize(int width, int height) override;
    void paint(juce::Graphics& g) override;

private:
    std::shared_ptr<RadioGroup> m_group;
    COLORREF m_focusColour = 0x2D2D2D;
};
