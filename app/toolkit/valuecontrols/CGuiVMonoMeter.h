// One channel of the mixer's main level meter: peaks of the engine's blocks
// wait in a ring until the device has played their buffer, the bar repaints
// at most every 33 ms, with a clip lamp and a falling peak marker.
#pragma once

#include "utilities/Observer.h"
#include "valuecontrols/MeterLevels.h"
#include "valuecontrols/ValueControlSupport.h"

class CPCMMixer;

class CGuiVMonoMeter : public KYRGuiControl, public Observer
{
public:
    static constexpr int kControlId = 153;

    // mixer and project may be null; the owner makes it observe the engine track it shows.
    CGuiVMonoMeter(const char* skinName, bool leftChannel, CPCMMixer* mixer, Observable* project,
                   MeterClock clock = MeterNowMs);
    ~CGuiVMonoMeter() override;

    MonoMeterLevels& Levels() { return m_levels; }
    void SetClip(bool on);

    void SetSize(int width, int height) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

private:
    void RepaintRows(int top, int bottom);
    int LevelHeight() const { return GetHeight() - m_topBase.Height() - m_bottomBase.Height(); }

    CPCMMixer* m_mixer;
    Observable* m_project;
    MonoMeterLevels m_levels;
    SkinDrawable m_bottomBase, m_bottomSound, m_levelBase, m_levelSound, m_topBase, m_topSound;
};
