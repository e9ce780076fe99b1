#include "valuecontrols/CBlinkingCursor.h"

#include "display/DisplayHelpers.h"

CBlinkingCursor::CBlinkingCursor(COLORREF first, COLORREF second)
    : KYRGuiObject(1, 1), m_first(ColourFromCOLORREF(first).withAlpha(1.0f)),
      m_second(ColourFromCOLORREF(second).withAlpha(1.0f)), m_current(m_first)
{
    setInterceptsMouseClicks(false, false);
    SetTransparent(true);
}

CBlinkingCursor::~CBlinkingCursor() { StopTimerSafe(kBlinkTimerId); }

void CBlinkingCursor::UpdatePosition()
{
    if (timePerPixel <= 0.0)
        return;
    SetPosition(static_cast<int>(time / timePerPixel), GetY());
}

void CBlinkingCursor::MoveTo(double newTime)
{
    time = newTime;
    UpdatePosition();
    if (IsTimerRunning(kBlinkTimerId))
    {
        StopTimerSafe(kBlinkTimerId);
        StartTimerSafe(kBlinkTimerId, blinkInterval);
    }
    m_hidden = false;
    Invalidate();
}

void CBlinkingCursor::paint(juce::Graphics& g)
{
    if (m_hidden)
        return;
    g.setColour(m_current);
    g.fillRect(0, 0, GetWidth(), GetHeight());
}

void CBlinkingCursor::OnTimer(int id)
{
    if (id != kBlinkTimerId)
        return;
    if (onOffBlinking)
    {
        m_hidden = !m_hidden;
        m_current = m_first;
    }
    else
        m_current = m_current == m_first ? m_second : m_first;
    Invalidate();
}
