// The mouse wheel over the arrangement (ruler, track headers and bodies):
// every wheel event of the arrangement window's panes goes to the zoom's
// wheel rules with the point in window pixels and the modifier mask of the
// wheel preferences. The marker list scrolls itself.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class CArrangementZoom;
class CRegKey;
struct ArrangementZoomPreferences;

namespace pvwheel
{
// Shift 4, Ctrl 8, Alt 16, combined by OR (the wheel preferences' masks).
int ModifierMask(const juce::ModifierKeys& keys);
// The wheel's movement times 120, as the zoom's rules take it; a small
// movement still counts one way or the other.
int WheelDelta(float movement);
// "zoomMode", "zoomKeyFlags", "scrollHorzKeyFlags", "scrollVertKeyFlags" and
// "bAutoScrollingDuringPlayback"; a missing value keeps its default.
void ReadWheelPreferences(CRegKey& key, ArrangementZoomPreferences& prefs);
// Whether a wheel event that started on origin is the arrangement's: it
// started over the ruler, the track bodies or the track headers, and not on a
// control that scrolls itself (scroll bars, text fields, drop-downs, lists).
bool IsArrangementWheel(juce::Component* origin, juce::Component& window);
} // namespace pvwheel

class CArrangementWheel : private juce::MouseListener
{
public:
    // window: the arrangement window, whose nested panes are listened to.
    // handledThere: a pane under the event that takes the wheel itself.
    CArrangementWheel(juce::Component& window, CArrangementZoom& zoom,
                      std::function<bool(juce::Component* origin)> handledThere);
    ~CArrangementWheel() override;
    CArrangementWheel(const CArrangementWheel&) = delete;
    CArrangementWheel& operator=(const CArrangementWheel&) = delete;

    // One wheel step at a window point; true when the arrangement took it.
    bool Wheel(juce::Point<int> windowPoint, float deltaX, float deltaY, const juce::ModifierKeys& keys);

private:
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    juce::Component& m_window;
    CArrangementZoom& m_zoom;
    std::function<bool(juce::Component*)> m_handledThere;
};
