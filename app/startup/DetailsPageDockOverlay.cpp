#include "DetailsPageDockOverlay.h"

CDetailsDockOverlay::CDetailsDockOverlay(juce::Colour highlight) : m_colour(highlight)
{
    setName("details dock overlay");
    setOpaque(false);
    setInterceptsMouseClicks(false, false);
    setAlwaysOnTop(true);
}

CDetailsDockOverlay::~CDetailsDockOverlay()
{
    if (isOnDesktop())
        removeFromDesktop();
}

void CDetailsDockOverlay::ShowOver(const RECT& areaOnScreen, const juce::Array<RECT>& rects)
{
    m_rects = rects;
    m_highlighted = -1;
    const int width = areaOnScreen.right - areaOnScreen.left;
    const int height = areaOnScreen.bottom - areaOnScreen.top;
    if (rects.isEmpty() || width <= 0 || height <= 0)
    {
        HideOverlay();
        return;
    }
    setBounds(areaOnScreen.left, areaOnScreen.top, width, height);
    if (!isOnDesktop())
        addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                     juce::ComponentPeer::windowIgnoresKeyPresses);
    setVisible(true);
    repaint();
}

void CDetailsDockOverlay::SetHighlighted(int index)
{
    if (index == m_highlighted)
        return;
    m_highlighted = index;
    repaint();
}

void CDetailsDockOverlay::HideOverlay()
{
    m_highlighted = -1;
    m_rects.clear();
    setVisible(false);
    if (isOnDesktop())
        removeFromDesktop();
}

void CDetailsDockOverlay::paint(juce::Graphics& g)
{
    for (int i = 0; i < m_rects.size(); ++i)
    {
        const RECT& r = m_rects.getReference(i);
        const juce::Rectangle<float> area(static_cast<float>(r.left), static_cast<float>(r.top),
                                          static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top));
        const bool lit = i == m_highlighted;
        g.setColour(m_colour.withAlpha(lit ? 0.25f : 0.08f));
        g.fillRect(area);
        g.setColour(m_colour.withAlpha(lit ? 1.0f : 0.5f));
        g.drawRect(area, lit ? 2.0f : 1.0f);
    }
}
