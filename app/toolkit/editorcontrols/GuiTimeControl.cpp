#include "editorcontrols/GuiTimeControl.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiTextPanel.h"
#include "skin/GuiTexturePanel.h"
#include "skin/ToolkitSettings.h"

namespace
{
constexpr int kDtRight = 2;
constexpr int kDtCenter = 1;
constexpr int kDtLeft = 0;
constexpr int kDtVCenterSingleLine = 0x24;
constexpr int kShiftTabModifier = 0x10;
} // namespace

GuiTimeControl::GuiTimeControl(int controlId, const char* textureName, const juce::Font& font, juce::Colour textColour,
                               juce::Colour fieldColour, int width, int height)
    : KYRGuiObject(width, height), m_controlId(controlId)
{
    SetTransparent(true);
    addActionListener(this);
    m_background = new GuiTexturePanel(textureName ? textureName : "", juce::Colour(), 0, width, height,
                                       gGuiToolkit.imageManager, &GetGlobalSkin());
    m_background->SetTransparent(true);
    AddChild(m_background, 0, 0);

    const int widths[3] = {width / 3 - 5, width / 3 - 12, width / 3};
    const int flags[3] = {kDtRight, kDtCenter, kDtLeft};
    const int fieldY = height / 2 - 10;
    int x = 1;
    for (int i = 0; i < 3; ++i)
    {
        auto* field = new CEditTextPanel(juce::jmax(1, widths[i]), 16, font, textColour, flags[i] | kDtVCenterSingleLine,
                                         nullptr, i);
        field->SetNotifications(kFieldEndEdit + i, kFieldKeys, 0, -1);
        field->SetTransparent(true);
        field->SetTooltip(nullptr, false);
        field->SetEditBackgroundColour(fieldColour);
        field->SetEditable(true);
        m_background->AddChild(field, x, fieldY);
        field->AddObserver(this);
        m_edits[i] = field;
        x += juce::jmax(1, widths[i]);
        if (i < 2)
        {
            auto* colon = new GuiTextPanel(2, 16, font, textColour, kDtCenter | kDtVCenterSingleLine);
            colon->SetText(":");
            colon->SetTransparent(true);
            m_background->AddChild(colon, x + 2, height / 2 - 11);
            m_colons[i] = colon;
        }
        x += 6;
    }
}

GuiTimeControl::~GuiTimeControl()
{
    removeActionListener(this);
    for (CEditTextPanel*& field : m_edits)
    {
        field->RemoveObserver(this);
        m_background->RemoveChild(field, true);
        delete field;
        field = nullptr;
    }
    for (GuiTextPanel*& colon : m_colons)
    {
        m_background->RemoveChild(colon, true);
        delete colon;
        colon = nullptr;
    }
    RemoveChild(m_background, true);
    delete m_background;
    RemoveAllObservers();
}

// The typed text while a field's editor is open, else the field's text.
static std::string FieldText(const CEditTextPanel* field)
{
    if (field->IsBeingEdited())
        if (const EditPanelLabel* label = field->GetEditLabel())
            if (const juce::TextEditor* editor = label->getCurrentTextEditor())
                return editor->getText().toStdString();
    return field->GetText();
}

void GuiTimeControl::ReadFields()
{
    for (int i = 0; i < 3; ++i)
        m_fields.SetFieldText(i, FieldText(m_edits[i]));
}

void GuiTimeControl::WriteFields()
{
    for (int i = 0; i < 3; ++i)
        if (m_fields.GetFieldText(i) != FieldText(m_edits[i]))
            m_edits[i]->SetText(m_fields.GetFieldText(i).c_str());
}

void GuiTimeControl::SetValues(const int values[3], const char* mask)
{
    m_fields.SetValues(values, mask);
    WriteFields();
}

int GuiTimeControl::GetFieldValue(int index) const
{
    if (index < 0 || index > 2)
        return -1;
    TimeControlFields copy = m_fields;
    copy.SetFieldText(index, FieldText(m_edits[index]));
    return copy.GetFieldValue(index);
}

void GuiTimeControl::Normalise(int index)
{
    ReadFields();
    m_fields.Normalise(index);
    WriteFields();
}

void GuiTimeControl::Step(int index, int delta)
{
    ReadFields();
    m_fields.Step(index, delta);
    WriteFields();
}

void GuiTimeControl::SetEditable(bool editable)
{
    m_editable = editable;
    for (CEditTextPanel* field : m_edits)
        field->SetEditable(editable && IsEnabled());
}

void GuiTimeControl::SetEnabled(bool enabled)
{
    for (CEditTextPanel* field : m_edits)
    {
        if (enabled)
        {
            field->Show();
            field->SetEditable(m_editable);
        }
        else
        {
            field->Hide();
            field->SetEditable(false);
        }
    }
}

int GuiTimeControl::FieldIndex(Observable* from) const
{
    for (int i = 0; i < 3; ++i)
        if (from == static_cast<Observable*>(m_edits[i]))
            return i;
    return -1;
}

void GuiTimeControl::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kFieldEndEdit, kFieldEndEdit + 1, kFieldEndEdit + 2, kFieldKeys, -1);
}

void GuiTimeControl::Notify(int message, void* data, Observable* from)
{
    const int index = FieldIndex(from);
    if (index < 0)
        return;
    if (message >= kFieldEndEdit && message <= kFieldEndEdit + 2)
    {
        ReadFields();
        if (m_fields.EndEdit(message - kFieldEndEdit))
        {
            WriteFields();
            SendNotification(kNotifyTimeControlChanged, reinterpret_cast<void*>(static_cast<std::intptr_t>(m_controlId)));
        }
        else
            WriteFields();
        return;
    }
    if (message != kFieldKeys || !data || !m_edits[index]->IsBeingEdited())
        return;
    auto* key = static_cast<TEditKeyNotification*>(data);
    if (key->keyCode == juce::KeyPress::tabKey)
    {
        const int next = TimeControlFields::NextField(index, (key->modifiers & kShiftTabModifier) != 0);
        m_edits[index]->EndEdit(true, true);
        Normalise(index);
        sendActionMessage("EditNext:" + juce::String(next));
        key->handled = true;
    }
    else if (key->keyCode == juce::KeyPress::upKey || key->keyCode == juce::KeyPress::downKey)
    {
        Step(index, key->keyCode == juce::KeyPress::upKey ? 1 : -1);
        key->handled = true;
    }
}

void GuiTimeControl::actionListenerCallback(const juce::String& message)
{
    if (!message.startsWith("EditNext:"))
        return;
    const int index = message.fromFirstOccurrenceOf(":", false, false).getIntValue();
    if (index >= 0 && index <= 2)
        m_edits[index]->BeginEdit();
}
