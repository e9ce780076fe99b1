// The scales beside the mixer's meters and volume slider: CGuiMeterLabel
// numbers the meters (0 to 45 dB below full scale, or percent) and
// CGuiSliderLabel the volume slider (the fader taper's decibels with the
// silence mark, or percent). Both follow the decibel display preference.
#pragma once

#include "utilities/Observer.h"
#include "valuecontrols/ValueControlSupport.h"

class CGuiMeterLabel : public KYRGuiControl, public Observer
{
public:
    static constexpr int kControlId = 154;
    explicit CGuiMeterLabel(Observable* project);
    ~CGuiMeterLabel() override;

    void SetSize(int width, int height) override;
    void paint(juce::Graphics& g) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

private:
    Observable* m_project;
    juce::Font m_font;
    juce::Colour m_colour;
    float m_zeroWidth = 0.0f;
    float m_fontHeight = 0.0f;
};

class CGuiSliderLabel : public KYRGuiControl, public Observer
{
public:
    static constexpr int kControlId = 152;
    explicit CGuiSliderLabel(Observable* project);
    ~CGuiSliderLabel() override;

    void SetSize(int width, int height) override;
    void paint(juce::Graphics& g) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;
    // Labels alive (they share the infinity image).
    static int LiveCount();

private:
    Observable* m_project;
    juce::Font m_font;
    juce::Colour m_colour;
    float m_fontHeight = 0.0f;
};
