// A position or a length shown as three number fields separated by colons:
// minutes, seconds and milliseconds in time mode, or measure, beat and
// thousandths of a beat. Typed values are put back in range when an edit
// ends, Up and Down step a field with carries, Tab walks the fields; an edit
// that changed a value sends 1180 with the control identifier.
#pragma once

#include "object/KYRGuiObject.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"
#include "valuecontrols/TimeControlFields.h"

class CEditTextPanel;
class GuiTextPanel;
class GuiTexturePanel;

constexpr int kNotifyTimeControlChanged = TimeControlFields::kTimeControlChanged;

class GuiTimeControl : public KYRGuiObject, public Observable, public Observer, public juce::ActionListener
{
public:
    // Field i ends its edits with 1000 + i and reports keys with 1003.
    static constexpr int kFieldEndEdit = 1000;
    static constexpr int kFieldKeys = 1003;

    GuiTimeControl(int controlId, const char* textureName, const juce::Font& font, juce::Colour textColour,
                   juce::Colour fieldColour, int width, int height);
    ~GuiTimeControl() override;

    void SetValues(const int values[3], const char* mask = nullptr);
    int GetFieldValue(int index) const;
    void Normalise(int index);
    void Step(int index, int delta);
    // The last values reported or set.
    int GetValue(int index) const { return m_fields.GetValue(index); }

    void SetTimeMode(bool timeMode) { m_fields.timeMode = timeMode; }
    bool IsTimeMode() const { return m_fields.timeMode; }
    void SetZeroBased(bool zeroBased) { m_fields.zeroBased = zeroBased; }
    void SetBeatsPerMeasure(int beats) { m_fields.beatsPerMeasure = beats < 1 ? 1 : beats; }
    // Whether the fields take typing while the control is enabled.
    void SetEditable(bool editable);
    bool IsEditable() const { return m_editable; }
    int GetControlId() const { return m_controlId; }
    CEditTextPanel* GetField(int index) const { return index >= 0 && index < 3 ? m_edits[index] : nullptr; }

    // Shows or hides the fields; the object's own enabled state stays.
    void SetEnabled(bool enabled) override;

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;
    void actionListenerCallback(const juce::String& message) override;

private:
    // The fields' texts go into the field logic and back.
    void ReadFields();
    void WriteFields();
    int FieldIndex(Observable* from) const;

    int m_controlId;
    bool m_editable = true;
    TimeControlFields m_fields;
    GuiTexturePanel* m_background = nullptr;
    CEditTextPanel* m_edits[3] = {};
    GuiTextPanel* m_colons[2] = {};
};
