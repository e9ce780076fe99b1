// The body panel of a track: the grid, the take-lane separators and their
// MIDI channel labels; presses become rubber-band selections, caret moves,
// new clips and the body's context menu.
#pragma once

#include "skin/GuiTexturePanel.h"
#include "utilities/Observable.h"
#include "valuecontrols/SimplePanels.h"

#include <cstdint>
#include <memory>

class CTrack;

// 1029: place the caret.
struct TrackCaretNotice
{
    std::int32_t x = 0;
    std::int32_t lane = -1;
    std::int32_t reserved = -1;
    std::int32_t flags = 0; // 1: do not move the transport
};

class CTrackBody : public GuiTexturePanel, public Observable, public CBorderDrawer
{
public:
    static constexpr int kBodyWidth = 67108864;
    static constexpr int kBandThreshold = 3;

    explicit CTrackBody(CTrack& track);
    ~CTrackBody() override;

    void paint(juce::Graphics& g) override;
    void SetSize(int width, int height) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;

    // A skin texture over the body (muted, frozen); created on first use.
    void ShowOverlay(const char* skinElement);
    void RemoveOverlay();
    GuiTexturePanel* GetOverlay() const { return overlay.get(); }

    void SetLabelFont(const juce::Font& font) { labelFont = font; }
    void SetLabelColour(juce::Colour colour) { labelColour = colour; }
    void SetLaneLineColour(juce::Colour colour) { laneLineColour = colour; }
    // The channel label of a lane ("Ch 10" for channel 9), empty for any channel.
    static juce::String ChannelLabel(int channel);
    CTrack& GetTrack() const { return track; }
    bool IsRubberBandActive() const { return rubberBand; }

private:
    POINT ContentPoint(POINT point) const;
    bool Captured() const;

    POINT pressPoint{0, 0};
    bool moveAnnounced = false;
    bool rubberBand = false;
    bool pressed = false;
    juce::Font labelFont;
    juce::Colour labelColour{0x00000000};
    juce::Colour laneLineColour{0xFFFFFFFF};
    CTrack& track;
    std::unique_ptr<GuiTexturePanel> overlay;
};
