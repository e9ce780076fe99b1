#include "valuecontrols/CGuiMeterLabel.h"

#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"
#include "skin/GuiFonts.h"
#include "utilities/Observable.h"
#include "valuecontrols/MeterLevels.h"
#include "valuecontrols/ValueDragModels.h"

namespace
{
juce::Colour MeterTextColour()
{
    return GetGlobalSkin().GetColour("meter-text-color", "solid color", juce::Colour(0xFFFFFFFFu));
}

// The infinity image all slider labels share.
SkinDrawable gInfinity;
int gSliderLabels = 0;
} // namespace

// --- CGuiMeterLabel -----------------------------------------------------------------

CGuiMeterLabel::CGuiMeterLabel(Observable* project)
    : KYRGuiControl(kControlId, 1, 1), m_project(project), m_font(MakeGuiFont("Teko Regular", 20.0f)),
      m_colour(MeterTextColour())
{
    SetTransparent(true);
    if (m_project)
        m_project->AddObserver(this);
    m_zeroWidth = m_font.getStringWidthFloat("0");
    m_fontHeight = m_font.getHeight();
}

CGuiMeterLabel::~CGuiMeterLabel()
{
    if (m_project)
        m_project->RemoveObserver(this);
}

void CGuiMeterLabel::SetSize(int width, int height)
{
    if (width != GetWidth() || height != GetHeight())
        KYRGuiObject::SetSize(width, height);
}

void CGuiMeterLabel::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kNotifyDecibelDisplayChanged, -1);
}

void CGuiMeterLabel::Notify(int message, void*, Observable*)
{
    if (message == kNotifyDecibelDisplayChanged)
        Invalidate();
}

void CGuiMeterLabel::paint(juce::Graphics& g)
{
    const bool decibels = GetDecibelDisplayPreference();
    const int width = GetWidth(), height = GetHeight();
    const float half = m_fontHeight * 0.5f;
    g.setFont(m_font);
    g.setColour(m_colour);
    for (const MeterScaleRow& row : MeterScaleRows(height, m_fontHeight, decibels))
    {
        const juce::String text(row.value);
        const int x = decibels ? (width - m_font.getStringWidth(text) + 1) / 2
                               : (width - static_cast<int>(text.length() * m_zeroWidth)) / 2;
        const int baseline = static_cast<int>(m_font.getAscent() + static_cast<int>(row.y - half));
        g.drawSingleLineText(text, x, baseline);
        const float y = static_cast<float>(row.y);
        if (!decibels)
            DrawColouredLine(g, 0.0f, y, 1.0f, y, 1.0f, m_colour);
        else if (x > 0)
            DrawColouredLine(g, 0.0f, y, static_cast<float>(std::min(x - 1, 2)), y, 1.0f, m_colour);
        DrawColouredLine(g, static_cast<float>(width - 2), y, static_cast<float>(width), y, 1.0f, m_colour);
    }
}

// --- CGuiSliderLabel ----------------------------------------------------------------

CGuiSliderLabel::CGuiSliderLabel(Observable* project)
    : KYRGuiControl(kControlId, 1, 1), m_project(project), m_font(MakeGuiFont("Teko Regular", 20.0f)),
      m_colour(MeterTextColour())
{
    m_fontHeight = m_font.getHeight();
    if (!gInfinity)
        gInfinity.LoadElement("%s", "mixer-infinity");
    ++gSliderLabels;
    SetTransparent(true);
    if (m_project)
        m_project->AddObserver(this);
}

CGuiSliderLabel::~CGuiSliderLabel()
{
    if (--gSliderLabels == 0)
        gInfinity.Release();
    if (m_project)
        m_project->RemoveObserver(this);
}

int CGuiSliderLabel::LiveCount() { return gSliderLabels; }

void CGuiSliderLabel::SetSize(int width, int height)
{
    if (width == 0 || height == 0 || (width == GetWidth() && height == GetHeight()))
        return;
    KYRGuiObject::SetSize(width, height);
}

void CGuiSliderLabel::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kNotifyRefreshTick, kNotifyDecibelDisplayChanged, -1);
}

void CGuiSliderLabel::Notify(int message, void*, Observable*)
{
    if (message == kNotifyDecibelDisplayChanged)
        Invalidate();
}

void CGuiSliderLabel::paint(juce::Graphics& g)
{
    if (m_fontHeight * 0.5f == 0.0f)
        return;
    const int width = GetWidth();
    g.setFont(m_font);
    g.setColour(m_colour);
    for (const SliderScaleMark& mark : SliderScaleMarks(width, GetHeight(), m_fontHeight, GetDecibelDisplayPreference()))
    {
        const float y = static_cast<float>(static_cast<int>(mark.tickY));
        DrawColouredLine(g, static_cast<float>(width - 3), y, static_cast<float>(width), y, 1.0f, m_colour);
        if (mark.text.empty())
        {
            if (gInfinity)
                DrawSkinImage(g, gInfinity.get(), static_cast<float>(mark.numberX - gInfinity.Width()),
                              static_cast<float>(static_cast<int>(mark.tickY) - gInfinity.Height() / 2));
            continue;
        }
        const int baseline = static_cast<int>(m_font.getAscent() + mark.textTop);
        g.drawSingleLineText(juce::String(mark.text), mark.numberX, baseline, juce::Justification::right);
    }
}
