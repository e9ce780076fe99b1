#include "controls/GuiEditSpin.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "skin/CSkin.h"
#include "skin/GuiTexturePanel.h"
#include "skin/ToolkitSettings.h"
#include "tonehub/tempo/BeatMap.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kSpinUpId = 9192;
constexpr int kSpinDownId = 9193;
constexpr int kSpinEndEdit = 9194;
constexpr int kSpinKeys = 9195;
constexpr int kUpPress = 19042;
constexpr int kUpRelease = 19043;
constexpr int kDownPress = 19044;
constexpr int kDownRelease = 19045;

constexpr int kSpinnerUpClick = 0x6000000D;
constexpr int kSpinnerDownClick = 0x6000000E;
constexpr int kSpinnerUpPress = 0x6000000F;
constexpr int kSpinnerDownPress = 0x60000010;
constexpr int kSpinnerUpRelease = 0x60000011;
constexpr int kSpinnerDownRelease = 0x60000012;

std::string Format(const char* format, const char* name)
{
    char buffer[300];
    std::snprintf(buffer, sizeof(buffer), format, name);
    return buffer;
}

// Past one end: the other end with wrap, else the end itself.
double WrapOrClamp(double v, double minimum, double maximum, bool wrap)
{
    if (v < minimum)
        return wrap ? maximum : minimum;
    if (v > maximum)
        return wrap ? minimum : maximum;
    return v;
}
}

// --- SpinRepeat ---

void SpinRepeat::Press(KYRGuiObject& timers, int direction)
{
    if (m_delayRunning)
        return;
    m_direction = direction;
    m_stepped = false;
    m_delayRunning = true;
    timers.StartTimerSafe(kSpinTimerDelay, kSpinRepeatDelayMs);
}

bool SpinRepeat::Release(KYRGuiObject& timers)
{
    timers.StopTimerSafe(kSpinTimerRepeat);
    timers.StopTimerSafe(kSpinTimerDelay);
    m_delayRunning = m_repeatRunning = false;
    return !m_stepped;
}

bool SpinRepeat::Tick(KYRGuiObject& timers, int id)
{
    if (id == kSpinTimerDelay)
    {
        timers.StopTimerSafe(kSpinTimerDelay);
        m_delayRunning = false;
        m_repeatRunning = timers.StartTimerSafe(kSpinTimerRepeat, kSpinRepeatPeriodMs);
        return false;
    }
    if (id != kSpinTimerRepeat)
        return false;
    m_stepped = true;
    return true;
}

// --- GuiEditSpin ---

GuiEditSpin::GuiEditSpin(int id, const char* skinName, const juce::Font& font, juce::Colour textColour,
                         int drawTextFlags, int inset, int width, int height)
    : m_id(id), m_inset(inset)
{
    const char* name = skinName ? skinName : "";
    CopyTextCut(m_backElement, sizeof(m_backElement), Format("%s-back", name).c_str());
    CopyTextCut(m_backDisabledElement, sizeof(m_backDisabledElement), Format("%s-back-disable", name).c_str());
    const bool sized = width > 0 && height > 0;
    int bodyWidth = 0, bodyHeight = 0;
    TSkinElement element;
    if (GetGlobalSkin().GetElement(m_backElement, element, 1))
    {
        m_background = new GuiTexturePanel(m_backElement, gGuiToolkit.imageManager, &GetGlobalSkin());
        AddChild(m_background, 0, 0);
        m_background->SetTransparent(true);
        bodyWidth = m_background->GetWidth();
        bodyHeight = m_background->GetHeight();
    }
    if (sized)
    {
        bodyWidth = width;
        bodyHeight = height;
        if (m_background)
        {
            m_background->SetStretchToFit(true);
            m_background->SetSize(width, height);
        }
    }
    // A given width holds the buttons at its right end; otherwise they stand right of the body.
    m_buttonsInside = width >= 1;
    m_up = new GuiButton(kSpinUpId, Format("%s-up", name).c_str(), nullptr, nullptr, kNotifyClick, 0, -1, true);
    m_up->setName("spin up button");
    m_up->SetMessages(kUpPress, kUpRelease, -1);
    const int buttonX = m_buttonsInside ? bodyWidth - m_up->GetWidth() : bodyWidth;
    AddChild(m_up, buttonX, 0);
    m_up->SetLayer(500);
    m_up->AddObserver(this);
    m_down = new GuiButton(kSpinDownId, Format("%s-down", name).c_str(), nullptr, nullptr, kNotifyClick, 0, -1, true);
    m_down->setName("spin down button");
    m_down->SetMessages(kDownPress, kDownRelease, -1);
    AddChild(m_down, buttonX, m_up->GetY() + m_up->GetHeight());
    m_down->SetLayer(500);
    m_down->AddObserver(this);

    m_field = new CEditTextPanel(juce::jmax(1, bodyWidth - 2 * inset), juce::jmax(1, bodyHeight - 2 * inset), font,
                                 textColour, drawTextFlags, nullptr, 0);
    if (m_background)
        m_background->AddChild(m_field, inset, inset);
    else
        AddChild(m_field, 0, 0);
    m_field->SetTransparent(true);
    m_field->SetEditOutlineColour(juce::Colour(0x00000000));
    m_field->SetNotifications(kSpinEndEdit, kSpinKeys, 0, -1);
    m_field->SetEditOnSingleClick(true);
    m_field->SetWheelMode(2);
    m_field->ClearText(true);
    m_field->AddObserver(this);
    SetTransparent(true);
    SetSize(width <= 0 ? bodyWidth + m_up->GetWidth() : bodyWidth, bodyHeight);
}

void GuiEditSpin::SetSize(int width, int height)
{
    KYRGuiObject::SetSize(width, height);
    if (!m_up || !m_down || !m_field)
        return;
    const int buttonWidth = juce::jmax(m_up->GetWidth(), m_down->GetWidth());
    const int bodyWidth = m_buttonsInside ? GetWidth() : GetWidth() - buttonWidth;
    if (m_background && (m_background->GetWidth() != bodyWidth || m_background->GetHeight() != GetHeight()))
    {
        m_background->SetStretchToFit(true);
        m_background->SetSize(juce::jmax(1, bodyWidth), GetHeight());
    }
    const int buttonX = m_buttonsInside ? bodyWidth - m_up->GetWidth() : bodyWidth;
    m_up->SetPosition(buttonX, 0);
    m_down->SetPosition(buttonX, m_up->GetY() + m_up->GetHeight());
    m_field->SetSize(juce::jmax(1, bodyWidth - 2 * m_inset), juce::jmax(1, GetHeight() - 2 * m_inset));
}

GuiEditSpin::~GuiEditSpin()
{
    StopTimerSafe(kSpinTimerDelay);
    StopTimerSafe(kSpinTimerRepeat);
    m_up->RemoveObserver(this);
    m_down->RemoveObserver(this);
    m_field->RemoveObserver(this);
    if (m_field->GetParent())
        m_field->GetParent()->RemoveChild(m_field, true);
    RemoveChild(m_up, true);
    RemoveChild(m_down, true);
    delete m_field;
    delete m_up;
    delete m_down;
    if (m_background)
    {
        RemoveChild(m_background, true);
        delete m_background;
    }
    RemoveAllObservers();
}

int GuiEditSpin::GetIntValue() const
{
    return std::atoi(m_field->GuiTextPanel::GetText());
}

void GuiEditSpin::SetIntValue(int value)
{
    m_startState = false;
    m_decimalMode = false;
    m_field->SetTextInt(value);
    Invalidate();
}

double GuiEditSpin::GetNumber(bool fromText) const
{
    return m_field->GetNumber(fromText);
}

void GuiEditSpin::ApplyTypedValue()
{
    m_startState = false;
    if (m_decimalMode)
    {
        m_field->SetValue(juce::jlimit(m_minimum, m_maximum, m_field->GetNumber(false)), m_decimals,
                          m_editingDecimals);
        Invalidate();
    }
    else
        SetIntValue(static_cast<int>(juce::jlimit(m_minimum, m_maximum, double(GetIntValue()))));
}

void GuiEditSpin::ShowDash()
{
    m_startState = true;
    m_field->ClearText(true);
    Invalidate();
}

void GuiEditSpin::SetTooltipKey(const char* key)
{
    m_field->SetTooltip(key, true);
}

void GuiEditSpin::Step(int direction)
{
    if (!m_decimalMode)
    {
        double n;
        if (m_startState)
            n = std::trunc(m_startValue);
        else
            n = double(GetIntValue()) + (direction > 0 ? 1 : -1) * std::trunc(m_step);
        n = std::trunc(WrapOrClamp(n, std::trunc(m_minimum), std::trunc(m_maximum), m_wrap));
        SetIntValue(static_cast<int>(n));
        return;
    }
    double v;
    if (m_startState)
        v = m_startValue;
    else
    {
        v = m_field->GetNumber(false) + direction * 0.0000001;
        if (m_roundBeforeStepping)
        {
            const double f = std::floor(v), c = std::ceil(v);
            if (std::abs(f - v) > 0.000001 || std::abs(c - v) > 0.000001)
                v = std::abs(f - v) > std::abs(c - v) ? c : f;
        }
        v += direction > 0 ? m_step : -m_step;
    }
    v = WrapOrClamp(v, m_minimum, m_maximum, m_wrap);
    m_startState = false;
    m_decimalMode = true;
    m_field->SetValue(v, 1, 3);
    Invalidate();
}

void GuiEditSpin::SendChanged()
{
    SendNotification(kNotifySpinChanged, reinterpret_cast<void*>(static_cast<std::intptr_t>(m_id)));
}

void GuiEditSpin::Notify(int message, void* data, Observable*)
{
    const int sender = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    switch (message)
    {
    case kUpPress:
    case kDownPress:
        if (RepeatApplies())
            m_repeat.Press(*this, message == kUpPress ? 1 : -1);
        return;
    case kUpRelease:
    case kDownRelease:
        if (!RepeatApplies())
            return;
        if (m_repeat.Release(*this))
            Step(message == kUpRelease ? 1 : -1);
        SendChanged();
        return;
    case kNotifyClick:
        if (RepeatApplies() || (sender != kSpinUpId && sender != kSpinDownId))
            return;
        Step(sender == kSpinUpId ? 1 : -1);
        SendChanged();
        return;
    case kSpinEndEdit:
        ApplyTypedValue();
        SendChanged();
        return;
    case kSpinKeys:
    {
        auto* record = static_cast<TEditKeyNotification*>(data);
        if (record->keyCode == juce::KeyPress::upKey || record->keyCode == juce::KeyPress::downKey)
        {
            record->handled = true;
            Step(record->keyCode == juce::KeyPress::upKey ? 1 : -1);
            SendChanged();
        }
        else
            record->handled = false;
        return;
    }
    default:
        return;
    }
}

void GuiEditSpin::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kNotifyClick, kUpPress, kUpRelease, kDownPress, kDownRelease, kSpinEndEdit,
                               kSpinKeys, -1);
}

void GuiEditSpin::OnTimer(int id)
{
    if (m_repeat.Tick(*this, id))
        Step(m_repeat.Direction());
}

void GuiEditSpin::Enable()
{
    if (isEnabled())
        return;
    if (m_background)
    {
        m_background->SetSkinElement(m_backElement);
        m_background->Invalidate();
    }
    m_up->Enable();
    m_down->Enable();
    m_field->Enable();
    KYRGuiObject::SetEnabled(true);
}

void GuiEditSpin::Disable()
{
    if (!isEnabled())
        return;
    if (m_background)
    {
        m_background->SetSkinElement(m_backDisabledElement);
        m_background->Invalidate();
    }
    m_up->Disable();
    m_down->Disable();
    m_field->Disable();
    KYRGuiObject::SetEnabled(false);
}

// --- GuiKeySpinner ---

GuiKeySpinner::GuiKeySpinner(int id, const char* skinName, const juce::Font& font, juce::Colour textColour,
                             int drawTextFlags, int inset)
    : GuiEditSpin(id, skinName, font, textColour, drawTextFlags, inset, 0, 0)
{
    m_minimum = 0;
    m_maximum = 11;
    m_startValue = 0;
    m_wrap = true;
    m_decimalMode = false;
}

void GuiKeySpinner::SetIntValue(int key)
{
    m_startState = false;
    m_key = key;
    char name[40] = {};
    if (key >= 0 && key <= 11)
        GetKeyStr(name, key, true, false);
    m_field->SetText(name);
}

void GuiKeySpinner::ApplyTypedValue()
{
    int key = -1;
    if (!ParseKeyStr(m_field->GuiTextPanel::GetText(), key, true))
        key = -1;
    SetIntValue(key);
}

// --- KYRGuiSpinner ---

KYRGuiSpinner::KYRGuiSpinner(int id, const char* skinName) : m_id(id)
{
    const char* name = skinName ? skinName : "";
    m_up = new GuiButton(id, Format("%s-up", name).c_str(), nullptr, nullptr, kSpinnerUpClick, 0, -1, true);
    m_up->setName("spinner up button");
    m_up->SetMessages(kSpinnerUpPress, kSpinnerUpRelease, -1);
    AddChild(m_up, 0, 0);
    m_down = new GuiButton(id, Format("%s-down", name).c_str(), nullptr, nullptr, kSpinnerDownClick, 0, -1, true);
    m_down->setName("spinner down button");
    m_down->SetMessages(kSpinnerDownPress, kSpinnerDownRelease, -1);
    AddChild(m_down, 0, m_up->GetHeight());
    m_up->AddObserver(this);
    m_down->AddObserver(this);
    KYRGuiObject::SetSize(juce::jmax(m_up->GetWidth(), m_down->GetWidth()), m_down->GetBottom());
}

KYRGuiSpinner::~KYRGuiSpinner()
{
    StopTimerSafe(kSpinTimerDelay);
    StopTimerSafe(kSpinTimerRepeat);
    m_up->RemoveObserver(this);
    m_down->RemoveObserver(this);
    RemoveChild(m_up, true);
    RemoveChild(m_down, true);
    delete m_up;
    delete m_down;
    RemoveAllObservers();
}

void KYRGuiSpinner::SetRange(int mode, double minimum, double maximum, int digitPosition)
{
    m_mode = mode;
    m_minimum = minimum;
    m_maximum = maximum;
    m_digitPosition = digitPosition;
}

void KYRGuiSpinner::SetSize(int width, int height)
{
    KYRGuiObject::SetSize(width, height);
    if (!m_up || !m_down || width <= 0 || height <= 1)
        return;
    const int upHeight = height / 2;
    m_up->SetSize(width, upHeight);
    m_down->SetSize(width, height - upHeight);
    m_down->SetPosition(m_down->GetX(), m_up->GetBottom());
    m_up->FitStateImages(width, upHeight);
    m_down->FitStateImages(width, height - upHeight);
}

void KYRGuiSpinner::Step(int direction)
{
    if (m_mode == 0)
    {
        SendNotification(direction >= 1 ? kSpinnerUpClick : kSpinnerDownClick,
                         reinterpret_cast<void*>(static_cast<std::intptr_t>(m_up->GetControlId())));
        return;
    }
    if (!m_field)
        return;
    if (m_mode == 1)
    {
        const int p = juce::jlimit(0, 9, m_digitPosition);
        const long long n = std::atoll(m_field->GuiTextPanel::GetText());
        long long step = 1;
        for (int i = 0; i < p; ++i)
            step *= 10;
        const long long v = juce::jlimit(static_cast<long long>(m_minimum), static_cast<long long>(m_maximum),
                                         n + direction * step);
        if (v != n)
            m_field->SetNumber(double(v), 0);
    }
    else
    {
        const double x = std::atof(m_field->GuiTextPanel::GetText());
        const double v = juce::jlimit(m_minimum, m_maximum, x + std::pow(10.0, m_digitPosition) * direction);
        // A negative digit position is a step of 0.1, 0.01 ...: show that many decimals.
        if (v != x)
            m_field->SetNumber(v, juce::jmax(0, -m_digitPosition));
    }
    SendNotification(kNotifyEndEdit, reinterpret_cast<void*>(static_cast<std::intptr_t>(m_field->GetPanelId())));
}

void KYRGuiSpinner::Notify(int message, void*, Observable*)
{
    switch (message)
    {
    case kSpinnerUpPress:
    case kSpinnerDownPress:
        m_repeat.Press(*this, message == kSpinnerUpPress ? 1 : -1);
        return;
    case kSpinnerUpRelease:
    case kSpinnerDownRelease:
        if (m_repeat.Release(*this))
            Step(message == kSpinnerUpRelease ? 1 : -1);
        return;
    default:
        return;
    }
}

void KYRGuiSpinner::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kSpinnerUpClick, kSpinnerDownClick, kSpinnerDownPress, kSpinnerUpPress,
                               kSpinnerDownRelease, kSpinnerUpRelease, -1);
}

void KYRGuiSpinner::OnTimer(int id)
{
    if (m_repeat.Tick(*this, id))
        Step(m_repeat.Direction());
}

void KYRGuiSpinner::Enable()
{
    m_up->Enable();
    m_down->Enable();
}

void KYRGuiSpinner::Disable()
{
    m_up->Disable();
    m_down->Disable();
}
