// The peak meter of one or two channels fed by an engine AudioMetering source
// (a lit bar over an unlit one and a clip lamp lit at full scale for a second),
// and the drop-down item that shows one beside its caption.
#pragma once

#include "utilities/Observer.h"
#include "valuecontrols/MIDIActivityLights.h"
#include "valuecontrols/MeterLevels.h"
#include "valuecontrols/ValueControlSupport.h"

class CPCMMixer;

class GuiSimpleMeter : public KYRGuiControl, public Observer
{
public:
    // channelMode: 0 the first channel, 1 the second, 2 both (halves). source,
    // mixer and project may be null.
    GuiSimpleMeter(int controlId, const char* skinName, bool horizontal, AudioMetering* source, bool ownerRepaints,
                   int channelMode, Observable* project = nullptr, CPCMMixer* mixer = nullptr);
    ~GuiSimpleMeter() override;

    // What an owner subscribes to a source of its own.
    AudioMeteringCallback* GetMeteringCallback() { return &m_levels; }
    SimpleMeterLevels& Levels() { return m_levels; }
    void SetRightClip(bool on);

    juce::Rectangle<int> LevelRect(int percent, int channel) const;
    juce::Rectangle<int> ClipRect(int channel) const;
    void DrawMeter(juce::Graphics& g, int x, int y);

    void paint(juce::Graphics& g) override { DrawMeter(g, 0, 0); }
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

private:
    void RepaintLamp(int channel);

    bool m_horizontal;
    int m_mode;
    bool m_ownerRepaints;
    Observable* m_project;
    CPCMMixer* m_mixer;
    SimpleMeterLevels m_levels;
    SkinDrawable m_bottomBase, m_bottomSound, m_levelBase, m_levelSound, m_topBase, m_topSound;
};

// A menu item with a caption and a live input meter at its right edge.
class AudioMeterComboItem : public CDropdownItemCustomComponent, private juce::Timer
{
public:
    AudioMeterComboItem(int itemId, int value, juce::String caption, juce::LookAndFeel* lookAndFeel,
                        const char* skinName, AudioMetering* source, int channelMode, Observable* project = nullptr);
    ~AudioMeterComboItem() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void getIdealSize(int& width, int& height) override;
    GuiSimpleMeter& GetMeter() { return *m_meter; }
    int GetValue() const { return m_value; }

private:
    void timerCallback() override { m_meter->Invalidate(); }

    int m_value;
    juce::LookAndFeel* m_lookAndFeel;
    std::unique_ptr<GuiSimpleMeter> m_meter;
};
