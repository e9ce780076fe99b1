#include "ProgramWindowWheel.h"

#include "ArrangementZoom.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiEditDrop.h"
#include "fileutil/CRegKey.h"
#include "listview/CCustomListView.h"
#include "menus/CVyoCustomDropdown.h"
#include "skin/GuiScrollbar.h"

#include <cmath>

namespace pvwheel
{
int ModifierMask(const juce::ModifierKeys& keys)
{
    return (keys.isShiftDown() ? kWheelShift : 0) | (keys.isCtrlDown() ? kWheelCtrl : 0) |
           (keys.isAltDown() ? kWheelAlt : 0);
}

int WheelDelta(float movement)
{
    if (movement == 0.0f || !std::isfinite(movement))
        return 0;
    const int delta = static_cast<int>(std::lround(movement * 120.0f));
    if (delta != 0)
        return delta;
    return movement > 0.0f ? 1 : -1;
}

void ReadWheelPreferences(CRegKey& key, ArrangementZoomPreferences& prefs)
{
    auto read = [&key](const char* name, int& value) {
        if (key.SubKeyExists(name))
            value = static_cast<int>(key.GetKeyNum(name));
    };
    read("zoomMode", prefs.zoomMode);
    read("zoomKeyFlags", prefs.zoomKeyFlags);
    read("scrollHorzKeyFlags", prefs.scrollHorzKeyFlags);
    read("scrollVertKeyFlags", prefs.scrollVertKeyFlags);
    int autoScroll = prefs.autoScrollDuringPlayback ? 1 : 0;
    read("bAutoScrollingDuringPlayback", autoScroll);
    prefs.autoScrollDuringPlayback = autoScroll != 0;
}

bool IsArrangementWheel(juce::Component* origin, juce::Component& window)
{
    static const char* const kPanes[] = {"timeGridHorizontalLovelyPanel", "trackHeadersLovelyPanel",
                                         "trackHeaderHeaderLovelyPanel"};
    bool inPane = false;
    for (juce::Component* c = origin; c != nullptr && c != &window; c = c->getParentComponent())
    {
        if (dynamic_cast<GuiScrollbar*>(c) != nullptr || dynamic_cast<juce::TextEditor*>(c) != nullptr ||
            dynamic_cast<juce::Slider*>(c) != nullptr || dynamic_cast<juce::ComboBox*>(c) != nullptr ||
            dynamic_cast<GuiEditDrop*>(c) != nullptr || dynamic_cast<CVyoCustomDropdown*>(c) != nullptr ||
            dynamic_cast<CEditTextPanel*>(c) != nullptr || dynamic_cast<CCustomListView*>(c) != nullptr ||
            dynamic_cast<juce::Viewport*>(c) != nullptr)
            return false;
        for (const char* pane : kPanes)
            inPane = inPane || c->getName() == pane;
    }
    return inPane && origin != nullptr && window.isParentOf(origin);
}
} // namespace pvwheel

CArrangementWheel::CArrangementWheel(juce::Component& window, CArrangementZoom& zoom,
                                     std::function<bool(juce::Component* origin)> handledThere)
    : m_window(window), m_zoom(zoom), m_handledThere(std::move(handledThere))
{
    m_window.addMouseListener(this, true);
}

CArrangementWheel::~CArrangementWheel() { m_window.removeMouseListener(this); }

bool CArrangementWheel::Wheel(juce::Point<int> windowPoint, float deltaX, float deltaY,
                              const juce::ModifierKeys& keys)
{
    const int modifiers = pvwheel::ModifierMask(keys);
    bool taken = false;
    if (const int delta = pvwheel::WheelDelta(deltaY); delta != 0)
        taken = m_zoom.OnMouseWheel(windowPoint.x, windowPoint.y, delta, modifiers);
    if (const int delta = pvwheel::WheelDelta(deltaX); delta != 0)
        taken = m_zoom.OnMouseWheelHorizontal(windowPoint.x, windowPoint.y, delta, modifiers) || taken;
    return taken;
}

void CArrangementWheel::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    juce::Component* origin = event.originalComponent;
    // Each nested pane reports the same event; take it once, from where it started.
    if (event.eventComponent != origin)
        return;
    if (m_handledThere && m_handledThere(origin))
        return;
    const juce::Point<int> point = m_window.getLocalPoint(origin, event.getPosition());
    Wheel(point, wheel.deltaX, wheel.deltaY, event.mods);
}
