// The details panel's own controls above its pages: the six-pixel resize bar
// that moves the split between the arrangement and the panel, the context
// menu of the tab bar (hide or show, float or dock) and the help button's
// topic. The rules are free functions; the bar is a component.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pvdetails
{
// Phases of a resize-bar drag.
enum ResizePhase
{
    kResizeStart = 0,
    kResizeMove = 1,
    kResizeEnd = 2,
};

// The panel's height while the bar is dragged by delta pixels (down is
// positive) from a start height; never below the pages' minimum plus the
// tab area. 0 when no drag started (a start height of 0 or less).
int ResizedPanelHeight(int startHeight, int delta, int minContentHeight, int tabAreaHeight);

// Entries of the tab bar's context menu: the item id and its text key.
enum DetailsMenuItem
{
    kMenuHideOrShow = 1,
    kMenuDockOrUndock = 2,
};
struct DetailsMenuEntry
{
    int id;
    const char* key;
};
std::vector<DetailsMenuEntry> DetailsContextMenu(bool collapsed, bool detached);

// What choosing an entry does to the panel.
struct DetailsMenuAction
{
    bool closeWindow = false; // close the floating window (it docks back)
    bool collapse = false;
    bool expand = false;
    bool undock = false;
};
DetailsMenuAction DetailsMenuChoice(int item, bool collapsed, bool detached);

// The help topic and anchor of the help button: the shown page's own topic,
// else the panel's general topic.
std::pair<std::string, std::string> DetailsHelpTopic(const std::string& pageTopic, const std::string& pageAnchor);
constexpr const char* kDetailsHelpTopic = "details-tabs-viewing-and-undocking";
} // namespace pvdetails

// The bar: hover and normal colours from the skin, the resize cursor, and
// the drag reported as start, moves (screen y against the press) and end.
class CDetailsTabResizeBar : public juce::Component
{
public:
    static constexpr int kHeight = 6;

    CDetailsTabResizeBar();

    std::function<void(int delta, int phase)> onDrag;

    bool IsHovered() const { return m_hover; }
    bool IsDragging() const { return m_dragging; }
    juce::Colour NormalColour() const { return m_normal; }
    juce::Colour HoverColour() const { return m_hoverColour; }

    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    juce::Colour m_normal;
    juce::Colour m_hoverColour;
    bool m_hover = false;
    bool m_dragging = false;
    int m_startY = 0;
};

// A press of the left or right button anywhere on the panel (its tab bar,
// tabs and pages included) reports itself: the panel takes the keyboard's
// pane focus.
class CDetailsPressListener : public juce::MouseListener
{
public:
    std::function<void()> onPress;
    void mouseDown(const juce::MouseEvent& event) override;
};
