#include "TrackViewControls.h"

#include "CTrack.h"

bool TrackValueOwner::IsVolumeMovable() { return track.CanEditVolume(); }

bool TrackValueOwner::IsPanMovable() { return track.CanEditPan(); }

int TrackValueOwner::GetMappingTrackIndex() { return track.FindControlSurfaceShowingTrack(0); }

CTrackCMIDIMapGUIButton::CTrackCMIDIMapGUIButton(int controlId, const char* skinName, const char* captionKey,
                                                 const char* tooltipKey, int commandId, IValueControlOwner* owner,
                                                 int learnId)
    : GuiButton(controlId, skinName, captionKey, tooltipKey, 1001, 1003, commandId, true), MidiLearnControl(owner)
{
    mappingIdentity = learnId;
}

bool CTrackCMIDIMapGUIButton::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    if (HandleLearnMouse(*this, code))
        return true;
    return GuiButton::OnMouse(code, point, keyFlags, event);
}

void CTrackCMIDIMapGUIButton::paint(juce::Graphics& g)
{
    GuiButton::paint(g);
    PaintLearnOverlay(g, getLocalBounds());
}
