#include "controls/KYRGuiCheckbox.h"

#include "controls/GuiButton.h"
#include "controls/GuiTextPanel.h"
#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"

#include <algorithm>

namespace
{
constexpr int kBoxLabelGap = 4;

juce::Colour ReadFocusColour(const char* checkedSkin)
{
    return ColourFromCOLORREF(GetGlobalSkin().GetCOLORREF(checkedSkin, "solid color", 0x2D2D2D));
}

int IdFromData(void* data)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(data));
}

void SendId(Observable& from, int message, int id)
{
    from.SendNotification(message, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
}
}

// --- GuiTwoStateControl ---

GuiTwoStateControl::GuiTwoStateControl(int id, const char* uncheckedSkin, const char* checkedSkin, int width,
                                       int height, int labelFlags, int message, const char* boxName)
    : KYRGuiObject(width, height), m_id(id), m_message(message)
{
    CopyTextCut(m_uncheckedSkin, sizeof(m_uncheckedSkin), uncheckedSkin);
    CopyTextCut(m_checkedSkin, sizeof(m_checkedSkin), checkedSkin);
    m_box = std::make_unique<GuiButton>(m_id, m_uncheckedSkin, nullptr, nullptr, message, 0, -1, true);
    m_box->setName(boxName);
    AddChild(m_box.get(), 0, 0);
    m_box->AddObserver(this);
    const int boxWidth = m_box->GetWidth();
    m_label = std::make_unique<GuiTextPanel>(width - boxWidth - kBoxLabelGap, height, GetDefaultControlFont(),
                                             gGuiToolkit.defaultTextColour, labelFlags);
    AddChild(m_label.get(), boxWidth + kBoxLabelGap, 0);
    m_label->SetClickTarget(m_box.get());
    SetTransparent(true);
}

GuiTwoStateControl::~GuiTwoStateControl()
{
    m_box->RemoveObserver(this);
    RemoveAllObservers();
    RemoveChild(m_box.get(), true);
    RemoveChild(m_label.get(), true);
}

void GuiTwoStateControl::ShowState(bool checked)
{
    m_box->LoadSkin(checked ? m_checkedSkin : m_uncheckedSkin);
}

void GuiTwoStateControl::SendToggled()
{
    SendId(*this, m_message, m_id);
}

bool GuiTwoStateControl::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    if (KYRGuiObject::OnMouse(code, point, keyFlags, event))
        return true;
    if (code == kGuiMouseLeftUp && point.x < m_label->GetX() + m_label->GetTextWidth())
    {
        Toggle();
        return true;
    }
    return false;
}

void GuiTwoStateControl::Enable()
{
    m_box->Enable();
    m_label->Enable();
    KYRGuiObject::SetEnabled(true);
}

void GuiTwoStateControl::Disable()
{
    m_box->Disable();
    m_label->Disable();
    KYRGuiObject::SetEnabled(false);
}

bool GuiTwoStateControl::SetTabFocus(bool focused)
{
    m_hasFocus = focused;
    Invalidate();
    return true;
}

void GuiTwoStateControl::Notify(int message, void* data, Observable*)
{
    if (message == m_message && IdFromData(data) == m_id)
        Toggle();
}

void GuiTwoStateControl::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, m_message, -1);
}

void GuiTwoStateControl::SetControlText(const char* text)
{
    m_label->SetText(text);
}

int GuiTwoStateControl::GetControlText(char* buffer, int length) const
{
    return m_label->GetControlText(buffer, length);
}

// --- KYRGuiCheckbox ---

KYRGuiCheckbox::KYRGuiCheckbox(int id, const char* uncheckedSkin, const char* checkedSkin, const char* labelKey,
                               int width, int height, int labelFlags)
    : GuiTwoStateControl(id, uncheckedSkin, checkedSkin, width, height, labelFlags, kNotifyCheckboxToggled,
                         "checkbox check button")
{
    m_focusColour = ReadFocusColour(m_checkedSkin);
    m_label->SetTextByKey(labelKey);
}

KYRGuiCheckbox::KYRGuiCheckbox(int id, const char* uncheckedSkin, const char* checkedSkin, int width, int height,
                               const char* labelText, int labelFlags)
    : GuiTwoStateControl(id, uncheckedSkin, checkedSkin, width, height, labelFlags, kNotifyCheckboxToggled,
                         "checkbox check button")
{
    m_focusColour = ReadFocusColour(m_checkedSkin);
    m_label->SetText(labelText);
}

void KYRGuiCheckbox::SetChecked(bool checked)
{
    m_checked = checked;
    ShowState(checked);
}

void KYRGuiCheckbox::SetBoxOnRight(bool on)
{
    m_boxOnRight = on;
    m_label->SetHorizontalJustification(on ? juce::Justification::right : juce::Justification::left);
    SetSize(GetWidth(), GetHeight());
}

void KYRGuiCheckbox::Toggle()
{
    if (!isEnabled())
        return;
    if (GetTabOrderOwner())
        MakeCurrentTabItem();
    SetChecked(!m_checked);
    SendToggled();
}

void KYRGuiCheckbox::SetSize(int width, int height)
{
    KYRGuiObject::SetSize(width, height);
    if (!m_box || !m_label)
        return;
    const int boxWidth = m_box->GetWidth();
    if (!m_boxOnRight)
    {
        m_box->SetPosition(0, 0);
        m_label->SetSize(width - boxWidth - kBoxLabelGap, height);
        m_label->SetPosition(boxWidth + kBoxLabelGap, m_label->GetY());
    }
    else
    {
        m_box->SetPosition(width - boxWidth, m_box->GetY());
        m_label->SetSize(width - boxWidth - 2 * kBoxLabelGap, height);
        m_label->SetPosition(0, m_label->GetY());
    }
}

void KYRGuiCheckbox::paint(juce::Graphics& g)
{
    if (!GetTabOrderOwner() || !m_hasFocus)
        return;
    const juce::Rectangle<int> mark(-2, 0, GetWidth(), GetHeight());
    DrawBorderLines(m_focusColour, g, mark, mark.getIntersection(g.getClipBounds()), 15, 1.0f);
}

// --- KYRGuiRadioButton ---

KYRGuiRadioButton::KYRGuiRadioButton(int id, const char* uncheckedSkin, const char* checkedSkin, int width,
                                     int height, const char* labelText, int labelFlags)
    : GuiTwoStateControl(id, uncheckedSkin, checkedSkin, width, height, labelFlags, kNotifyRadioChecked,
                         "KYRGuiRadioButton button component")
{
    m_label->SetText(labelText);
    m_focusColour = GetGlobalSkin().GetCOLORREF(m_checkedSkin, "solid color", 0x2D2D2D);
    setName("KYRGuiRadioButton");
}

KYRGuiRadioButton::~KYRGuiRadioButton()
{
    // Leave the group; the list lives on while other members hold it.
    if (m_group)
        m_group->erase(std::remove(m_group->begin(), m_group->end(), this), m_group->end());
}

void KYRGuiRadioButton::SetChecked(bool checked, bool exclusive)
{
    m_checked = checked;
    ShowState(checked);
    if (exclusive && m_group)
    {
        const RadioGroup members = *m_group;
        for (auto* member : members)
            if (member != this)
                member->SetChecked(!checked, false);
    }
}

void KYRGuiRadioButton::AddToGroup(KYRGuiRadioButton* other)
{
    if (!m_group)
    {
        m_group = std::make_shared<RadioGroup>();
        m_group->reserve(10);
        m_group->push_back(this);
    }
    if (!other || std::find(m_group->begin(), m_group->end(), other) != m_group->end())
        return;
    // A button moved from another group leaves it first.
    if (other->m_group)
        other->m_group->erase(std::remove(other->m_group->begin(), other->m_group->end(), other),
                              other->m_group->end());
    other->m_group = m_group;
    m_group->push_back(other);
}

int KYRGuiRadioButton::GetTextHeight() const
{
    return static_cast<int>(m_label->GetFont().getHeight());
}

void KYRGuiRadioButton::Toggle()
{
    if (!isEnabled() || m_checked)
        return;
    if (GetTabOrderOwner())
        MakeCurrentTabItem();
    SetChecked(true, true);
    SendToggled();
}

void KYRGuiRadioButton::SetSize(int width, int height)
{
    KYRGuiObject::SetSize(width, height);
    if (m_box && m_label)
        m_label->SetSize(width - m_box->GetWidth() - kBoxLabelGap, height);
}

void KYRGuiRadioButton::paint(juce::Graphics& g)
{
    if (!GetTabOrderOwner() || !m_hasFocus)
        return;
    g.setColour(ColourFromCOLORREF(m_focusColour));
    const float x0 = float(m_label->GetX() - 2);
    const float x1 = float(GetWidth());
    const float y1 = float(GetHeight());
    const float dashes[] = {4.0f, 5.0f, 6.0f, 7.0f};
    g.drawDashedLine({x0, 0.0f, x1, 0.0f}, dashes, 4, 1.0f);
    g.drawDashedLine({x0, y1, x1, y1}, dashes, 4, 1.0f);
    g.drawDashedLine({x0, 0.0f, x0, y1}, dashes, 4, 1.0f);
    g.drawDashedLine({x1, 0.0f, x1, y1}, dashes, 4, 1.0f);
}
