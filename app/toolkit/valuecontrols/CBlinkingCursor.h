// The thin edit cursor of the note editors: a filled bar at a time that blinks
// on its owner's timer between two colours, or between shown and hidden.
#pragma once

#include "object/KYRGuiObject.h"

class CBlinkingCursor : public KYRGuiObject
{
public:
    static constexpr int kBlinkTimerId = 563;

    CBlinkingCursor(COLORREF first, COLORREF second);
    ~CBlinkingCursor() override;

    // x = time / time per pixel, y kept.
    virtual void UpdatePosition();
    // Sets the time, places the bar, shows it and restarts a running blink.
    void MoveTo(double time);

    void paint(juce::Graphics& g) override;
    void OnTimer(int id) override;

    juce::Colour GetCurrentColour() const { return m_current; }
    bool IsHidden() const { return m_hidden; }

    double time = 0.0;
    double timePerPixel = 1.0;
    int blinkInterval = 750;
    bool onOffBlinking = false;

private:
    juce::Colour m_first, m_second, m_current;
    bool m_hidden = false;
};
