#include "controls/GuiColorPanel.h"

#include "controls/KYRGuiControl.h"
#include "display/DisplayHelpers.h"

#include <cstdint>
#include <cstdlib>

GuiColorPanel::GuiColorPanel(int width, int height) : KYRGuiObject(width, height)
{
    setName("GuiColorPanel");
}

GuiColorPanel::~GuiColorPanel()
{
    RemoveAllObservers();
}

void GuiColorPanel::SetColorRef(COLORREF colour)
{
    m_colour = m_fillColour = ColourFromCOLORREF(colour);
    Invalidate();
}

void GuiColorPanel::SetColour(juce::Colour colour)
{
    m_colour = m_fillColour = colour;
    Invalidate();
}

int GuiColorPanel::GetControlText(char* buffer, int length) const
{
    if (buffer && length > 0)
        buffer[0] = 0;
    return 0;
}

void GuiColorPanel::paint(juce::Graphics& g)
{
    if (m_filled)
    {
        g.setColour(m_fillColour.withAlpha(getAlpha()));
        if (IsRounded())
            g.fillRoundedRectangle(0.0f, 0.0f, float(getWidth()), float(getHeight()), GetCornerRadius());
        else
            g.fillRect(g.getClipBounds());
    }
    if (HasBorder())
        PaintBorder(g, -1, -1);
}

bool GuiColorPanel::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    if (KYRGuiObject::OnMouse(code, point, keyFlags, event))
        return true;
    switch (code)
    {
    case kGuiMouseEnter:
    case kGuiMouseExit:
        Invalidate();
        return false;
    case kGuiMouseLeftDown:
        m_pressPoint = point;
        return false;
    case kGuiMouseLeftUp:
        // A release that wandered 5 pixels or more from the press is no click.
        if (m_clickId > 0 && std::abs(point.x - m_pressPoint.x) < 5 && std::abs(point.y - m_pressPoint.y) < 5)
        {
            SendNotification(kNotifyClick, reinterpret_cast<void*>(static_cast<std::intptr_t>(m_clickId)));
            Invalidate();
            return true;
        }
        return false;
    default:
        return false;
    }
}
