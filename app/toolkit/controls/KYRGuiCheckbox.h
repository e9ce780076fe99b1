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

class KYRGuiCheckbox : public KYRGuiObject, public Observer, public Observable, public DialogControl
{
public:
    // DialogControl
    void SetControlText(const char* text) override;
    int GetControlText(char* buffer, int length) const override;
    bool IsCheckControl() const override { return true; }
    bool TakesFocusMark() const override { return true; }

    KYRGuiCheckbox(int id, const char* uncheckedSkin, const char* checkedSkin, const char* labelKey, int width,
                   int height, int labelFlags);
    KYRGuiCheckbox(int id, const char* uncheckedSkin, const char* checkedSkin, int width, int height,
                   const char* labelText, int labelFlags);
    ~KYRGuiCheckbox() override;

    void SetChecked(bool checked) override;
    bool IsChecked() const override { return m_checked; }
    void SetBoxOnRight(bool on);
    void Toggle();

    void SetSize(int width, int height) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void Activate() override { Toggle(); }
    void Enable() override;
    void Disable() override;
    bool SetTabFocus(bool focused) override;
    void paint(juce::Graphics& g) override;

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    GuiButton* GetBox() const { return m_box.get(); }
    GuiTextPanel* GetLabel() const { return m_label.get(); }
    int GetControlId() const { return m_id; }
    bool HasFocus() const { return m_hasFocus; }

private:
    void Build(int width, int height, int labelFlags);

    int m_id;
    std::unique_ptr<GuiButton> m_box;
    std::unique_ptr<GuiTextPanel> m_label;
    char m_uncheckedSkin[128] = {};
    char m_checkedSkin[128] = {};
    bool m_checked = false;
    bool m_hasFocus = false;
    juce::Colour m_focusColour;
    bool m_boxOnRight = false;
};

// The members of a radio group; every member holds it, the last one gone frees it.
using RadioGroup = std::vector<KYRGuiRadioButton*>;

class KYRGuiRadioButton : public KYRGuiObject, public Observer, public Observable, public DialogControl
{
public:
    // DialogControl (a radio button set checked notifies its group)
    void SetControlText(const char* text) override;
    int GetControlText(char* buffer, int length) const override;
    bool IsCheckControl() const override { return true; }
    bool TakesFocusMark() const override { return true; }
    void SetChecked(bool checked) override { SetChecked(checked, true); }

    KYRGuiRadioButton(int id, const char* uncheckedSkin, const char* checkedSkin, int width, int height,
                      const char* labelText, int labelFlags);
    ~KYRGuiRadioButton() override;

    void SetChecked(bool checked, bool exclusive);
    bool IsChecked() const override { return m_checked; }
    void AddToGroup(KYRGuiRadioButton* other);
    int GetGroupSize() const { return m_group ? int(m_group->size()) : 0; }
    int GetTextHeight() const;
    void Toggle();

    void SetSize(int width, int height) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void Activate() override { Toggle(); }
    void Enable() override;
    void Disable() override;
    bool SetTabFocus(bool focused) override;
    void paint(juce::Graphics& g) override;

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    GuiButton* GetBox() const { return m_box.get(); }
    GuiTextPanel* GetLabel() const { return m_label.get(); }
    int GetControlId() const { return m_id; }

private:
    int m_id;
    std::unique_ptr<GuiButton> m_box;
    std::unique_ptr<GuiTextPanel> m_label;
    char m_uncheckedSkin[128] = {};
    char m_checkedSkin[128] = {};
    bool m_checked = false;
    std::shared_ptr<RadioGroup> m_group;
    bool m_hasFocus = false;
    COLORREF m_focusColour = 0x2D2D2D;
};
