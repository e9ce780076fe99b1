// A window of its own, above everything, that shows where a dragged pane can
// dock: every offered rectangle outlined faintly, the one under the mouse
// strongly. Shown while a pane is dragged over a docking area, hidden when
// the drag ends. It takes no mouse clicks. Message thread only.
#pragma once

#include "platform/wintypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CDetailsDockOverlay : public juce::Component
{
public:
    explicit CDetailsDockOverlay(juce::Colour highlight);
    ~CDetailsDockOverlay() override;

    // Covers the area's screen rectangle; the rectangles are relative to it.
    // Nothing is shown without a rectangle.
    void ShowOver(const RECT& areaOnScreen, const juce::Array<RECT>& rects);
    void SetHighlighted(int index);
    void HideOverlay();
    int Highlighted() const { return m_highlighted; }
    int RectCount() const { return m_rects.size(); }

    void paint(juce::Graphics& g) override;

private:
    juce::Array<RECT> m_rects;
    int m_highlighted = -1;
    juce::Colour m_colour;
};
