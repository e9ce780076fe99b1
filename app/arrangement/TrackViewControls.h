// The controls of a track header that need the track: buttons taking part in
// MIDI learn with the track as their owner, and the owner the value controls
// ask whether the track's volume and pan may move.
#pragma once

#include "controls/GuiButton.h"
#include "valuecontrols/ValueControlSupport.h"

class CTrack;

class TrackValueOwner : public IValueControlOwner
{
public:
    explicit TrackValueOwner(CTrack& owner) : track(owner) {}
    bool IsVolumeMovable() override;
    bool IsPanMovable() override;
    int GetMappingTrackIndex() override;

private:
    CTrack& track;
};

class CTrackCMIDIMapGUIButton : public GuiButton, public MidiLearnControl
{
public:
    CTrackCMIDIMapGUIButton(int controlId, const char* skinName, const char* captionKey, const char* tooltipKey,
                            int commandId, IValueControlOwner* owner, int learnId);
    ~CTrackCMIDIMapGUIButton() override = default;

    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

protected:
    void RepaintForLearn() override { Invalidate(); }
};
