#include "valuecontrols/CMIDIMapGUIButton.h"

CMIDIMapGUIButton::CMIDIMapGUIButton(int controlId, const char* skinName, const char* captionKey,
                                     const char* tooltipKey, int clickMessage)
    : GuiButton(controlId, skinName, captionKey, tooltipKey, clickMessage, 0, -1, true), MidiLearnControl(nullptr)
{
}

CMIDIMapGUIButton::~CMIDIMapGUIButton()
{
    if (m_registeredWith)
        m_registeredWith->UnregisterControl(this);
}

void CMIDIMapGUIButton::RegisterMapping(int kind, int target)
{
    m_kind = kind;
    m_target = target;
    mappingIdentity = target;
    IMidiMappingService* service = GetMidiMappingService();
    if (m_registeredWith && m_registeredWith != service)
        m_registeredWith->UnregisterControl(this);
    m_registeredWith = service;
    if (service)
        service->RegisterControl(this, kind, target);
}

bool CMIDIMapGUIButton::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    if (HandleLearnMouse(*this, code))
        return true;
    return GuiButton::OnMouse(code, point, keyFlags, event);
}

void CMIDIMapGUIButton::paint(juce::Graphics& g)
{
    GuiButton::paint(g);
    PaintLearnOverlay(g, GetLocalRectAlt());
}
