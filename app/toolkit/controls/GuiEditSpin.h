// Spin controls. GuiEditSpin: a numeric edit field on a skinned background
// with up and down buttons (range, step, wrap, integer or decimal mode;
// buttons, keys and the wheel step it, holding a button repeats after 400 ms
// every 100 ms). GuiKeySpinner: the same over the twelve musical keys.
// KYRGuiSpinner: just the two buttons, stepping a linked field by a power of ten.
#pragma once

#include "controls/KYRGuiControl.h"
#include "utilities/Observer.h"

#include <limits>

class CEditTextPanel;
class GuiButton;
class GuiTexturePanel;

constexpr int kNotifySpinChanged = 0x60000015;
constexpr int kSpinTimerDelay = 909090;
constexpr int kSpinTimerRepeat = 909091;
constexpr int kSpinRepeatDelayMs = 400;
constexpr int kSpinRepeatPeriodMs = 100;

// The hold-to-repeat of the spin buttons: 400 ms after the press, then a step every 100 ms.
class SpinRepeat
{
public:
    void Press(KYRGuiObject& timers, int direction);
    // Ends the repeat; true when no repeat step ran, so the release owes one step.
    bool Release(KYRGuiObject& timers);
    // One timer tick; true when a repeat step is due now.
    bool Tick(KYRGuiObject& timers, int id);
    int Direction() const { return m_direction; }

private:
    bool m_delayRunning = false;
    bool m_repeatRunning = false;
    bool m_stepped = false;
    int m_direction = 1;
};

class GuiEditSpin : public KYRGuiObject, public Observable, public Observer
{
public:
    GuiEditSpin(int id, const char* skinName, const juce::Font& font, juce::Colour textColour, int drawTextFlags,
                int inset, int width, int height);
    ~GuiEditSpin() override;

    void OnTimer(int id) override;
    void Enable() override;
    void Disable() override;
    // Lays out the background, the buttons and the edit panel.
    void SetSize(int width, int height) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    virtual int GetIntValue() const;
    virtual void SetIntValue(int value);
    virtual void ApplyTypedValue();

    double GetNumber(bool fromText) const;
    void ShowDash();
    void SetTooltipKey(const char* key);
    void Step(int direction);
    void SetRange(double minimum, double maximum, double step)
    {
        m_minimum = minimum;
        m_maximum = maximum;
        m_step = step;
    }
    void SetWrap(bool wrap) { m_wrap = wrap; }
    void SetStartValue(double value) { m_startValue = value; }
    void SetRoundBeforeStepping(bool on) { m_roundBeforeStepping = on; }
    void SetAutoRepeat(bool on) { m_autoRepeat = on; }
    void SetDecimalMode(bool on, int decimals = 1, int editingDecimals = 3)
    {
        m_decimalMode = on;
        m_decimals = decimals;
        m_editingDecimals = editingDecimals;
    }
    bool IsInStartState() const { return m_startState; }
    CEditTextPanel* GetField() const { return m_field; }
    GuiButton* GetUpButton() const { return m_up; }
    GuiButton* GetDownButton() const { return m_down; }
    GuiTexturePanel* GetBackground() const { return m_background; }
    int GetSpinId() const { return m_id; }

protected:
    bool RepeatApplies() const { return m_maximum < std::numeric_limits<double>::max() && m_autoRepeat; }
    void SendChanged();

    int m_id;
    double m_minimum = 0.0;
    double m_maximum = std::numeric_limits<double>::max();
    double m_step = 1.0;
    double m_startValue = 0.0;
    bool m_roundBeforeStepping = true;
    bool m_wrap = false;
    int m_inset;
    bool m_buttonsInside = false;
    GuiTexturePanel* m_background = nullptr;
    GuiButton* m_up = nullptr;
    GuiButton* m_down = nullptr;
    char m_backElement[128] = {};
    char m_backDisabledElement[128] = {};
    SpinRepeat m_repeat;
    CEditTextPanel* m_field = nullptr;
    bool m_startState = true;
    bool m_decimalMode = false;
    int m_decimals = 1;
    int m_editingDecimals = 3;
    bool m_autoRepeat = true;
};

class GuiKeySpinner : public GuiEditSpin
{
public:
    GuiKeySpinner(int id, const char* skinName, const juce::Font& font, juce::Colour textColour, int drawTextFlags,
                  int inset);
    int GetIntValue() const override { return m_key; }
    void SetIntValue(int key) override;
    void ApplyTypedValue() override;

private:
    int m_key = -1;
};

class KYRGuiSpinner : public KYRGuiObject, public Observer, public Observable
{
public:
    KYRGuiSpinner(int id, const char* skinName);
    ~KYRGuiSpinner() override;

    void SetSize(int width, int height) override;
    void OnTimer(int id) override;
    void Enable() override;
    void Disable() override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    void SetRange(int mode, double minimum, double maximum, int digitPosition);
    void SetLinkedField(CEditTextPanel* field) { m_field = field; }
    void Step(int direction);
    GuiButton* GetUpButton() const { return m_up; }
    GuiButton* GetDownButton() const { return m_down; }

private:
    GuiButton* m_up = nullptr;
    GuiButton* m_down = nullptr;
    CEditTextPanel* m_field = nullptr;
    int m_mode = 0;
    double m_minimum = 0.0;
    double m_maximum = 999999999.9;
    int m_digitPosition = 0;
    SpinRepeat m_repeat;
    int m_id;
};
