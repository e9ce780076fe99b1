#include "ProgramWindowDetailsBar.h"

#include "skin/CSkin.h"

#include <algorithm>

namespace pvdetails
{
int ResizedPanelHeight(int startHeight, int delta, int minContentHeight, int tabAreaHeight)
{
    if (startHeight <= 0)
        return 0;
    const int height = startHeight - delta;
    const int least = minContentHeight + tabAreaHeight;
    return height < least ? least : height;
}

std::vector<DetailsMenuEntry> DetailsContextMenu(bool collapsed, bool detached)
{
    return {{kMenuHideOrShow, !collapsed || detached ? "TAB_HideDetails" : "TAB_ShowDetails"},
            {kMenuDockOrUndock, detached ? "TAB_DockDetails" : "TAB_UndockDetails"}};
}

DetailsMenuAction DetailsMenuChoice(int item, bool collapsed, bool detached)
{
    DetailsMenuAction action;
    if (item == kMenuHideOrShow)
    {
        if (detached)
            action.closeWindow = action.collapse = true;
        else if (collapsed)
            action.expand = true;
        else
            action.collapse = true;
    }
    else if (item == kMenuDockOrUndock)
    {
        if (detached)
            action.closeWindow = true;
        else
            action.undock = true;
    }
    return action;
}

std::pair<std::string, std::string> DetailsHelpTopic(const std::string& pageTopic, const std::string& pageAnchor)
{
    if (pageTopic.empty())
        return {kDetailsHelpTopic, {}};
    return {pageTopic, pageAnchor};
}
} // namespace pvdetails

CDetailsTabResizeBar::CDetailsTabResizeBar()
{
    setName("details tab resize bar");
    const juce::Colour none(0x00FFFFFFu);
    const CSkin& skin = GetGlobalSkin();
    m_normal = skin.GetColour("details resize bar color", "solid color", none);
    m_hoverColour = skin.GetColour("details resize bar hover color", "solid color", none);
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
}

void CDetailsTabResizeBar::paint(juce::Graphics& g) { g.fillAll(m_hover ? m_hoverColour : m_normal); }

void CDetailsTabResizeBar::mouseEnter(const juce::MouseEvent&)
{
    m_hover = true;
    repaint();
}

void CDetailsTabResizeBar::mouseExit(const juce::MouseEvent&)
{
    // A drag keeps the bar lit until the release.
    if (m_dragging)
        return;
    m_hover = false;
    repaint();
}

void CDetailsTabResizeBar::mouseDown(const juce::MouseEvent& event)
{
    if (!event.mods.isLeftButtonDown())
        return;
    m_dragging = true;
    m_startY = event.getScreenY();
    if (onDrag)
        onDrag(0, pvdetails::kResizeStart);
}

void CDetailsTabResizeBar::mouseDrag(const juce::MouseEvent& event)
{
    if (m_dragging && event.getScreenY() != m_startY && onDrag)
        onDrag(event.getScreenY() - m_startY, pvdetails::kResizeMove);
}

void CDetailsTabResizeBar::mouseUp(const juce::MouseEvent& event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (!isMouseOver(false))
    {
        m_hover = false;
        repaint();
    }
    if (onDrag)
        onDrag(event.getScreenY() - m_startY, pvdetails::kResizeEnd);
}

void CDetailsPressListener::mouseDown(const juce::MouseEvent& event)
{
    if ((event.mods.isLeftButtonDown() || event.mods.isRightButtonDown()) && onPress)
        onPress();
}
