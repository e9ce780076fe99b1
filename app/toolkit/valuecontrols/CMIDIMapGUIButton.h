// A skinned push button that takes part in MIDI learn: registered with the
// mapping manager as a kind (0 a command, 2 a marker) with its target while it
// exists; in learn mode the mouse selects its mapping instead of clicking.
#pragma once

#include "controls/GuiButton.h"
#include "valuecontrols/ValueControlSupport.h"

class CMIDIMapGUIButton : public GuiButton, public MidiLearnControl
{
public:
    CMIDIMapGUIButton(int controlId, const char* skinName, const char* captionKey, const char* tooltipKey,
                      int clickMessage);
    ~CMIDIMapGUIButton() override;

    // Registers with the mapping manager (again, when the target changes).
    void RegisterMapping(int kind, int target);
    int GetMappingKind() const { return m_kind; }
    int GetMappingTarget() const { return m_target; }

    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

protected:
    void RepaintForLearn() override { Invalidate(); }

private:
    int m_kind = -1;
    int m_target = -1;
    IMidiMappingService* m_registeredWith = nullptr;
};
