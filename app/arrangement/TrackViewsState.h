// What the track views keep per track besides the track's own view fields.
#pragma once

#include "TrackViews.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

class CTrackBody;
class CTrackHeader;
class CTrackHeaderFrame;
class TrackValueOwner;

struct CTrackViews::State
{
    CTrackHeaderFrame* frame = nullptr;
    CTrackHeader* header = nullptr;
    CTrackBody* body = nullptr;
    std::unique_ptr<TrackValueOwner> owner;
    bool built = false;
    bool miniShown = false;
    bool raised = false;
    int raisedY = 0;
    bool mutedLookShown = false;
    bool selectedShown = false;
    int indentShown = 0;
    int effectsPreferredHeight = 0;
    juce::Colour nameColour{0xFFFFFFFF};
    juce::Colour nameHoverColour{0xFFFFFFFF};
    juce::Colour nameEditColour{0xFFFFFFFF};
    juce::Colour nameHoverBackColour{0x00000000};
    juce::Colour disabledNameColour{0xFF9B9B9B};
    juce::Colour selectedArmedColour{0xFFFFFFFF};
    juce::Colour swatchBorder{0xFF000000};
};
