// The vertical volume slider of a mixer strip: a track whose part below the
// thumb fills with the "sound" image and a gain from 0 to 2 on the fader taper
// (notification 0x60000014: control id 151, the gain, the display value).
#pragma once

#include "utilities/Observer.h"
#include "valuecontrols/ValueControlSupport.h"
#include "valuecontrols/ValueDragModels.h"

class CGuiVolumeSlider : public KYRGuiControl, public Observer, public MidiLearnControl
{
public:
    static constexpr int kControlId = 151;

    // project: the observable that announces the decibel display preference (may be null).
    CGuiVolumeSlider(IValueControlOwner* owner, Observable* project);
    ~CGuiVolumeSlider() override;

    void SetValue(double gain);
    double GetGain() const { return m_model.GetGain(); }
    double GetPosition() const { return m_model.GetPosition(); }
    // Volume mode, snap, display range and unit.
    VolumeSliderModel& Values() { return m_model; }

    void SetSize(int width, int height) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool GetTooltipText(POINT point, char* text) override;
    void paint(juce::Graphics& g) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    int Travel() const { return m_length - m_thumb.Height(); }
    // The thumb at the drawing offset, or at the whole-pixel offset the hover test uses.
    RECT ThumbRect(bool hoverOffset = false) const;
    bool IsThumbHovered() const { return m_thumbHover; }

protected:
    void RepaintForLearn() override { Invalidate(); }

private:
    bool IsMovable() const;
    void Send(int phase);
    int PageDirection(POINT point) const;
    void SetHover(bool hover);

    Observable* m_project;
    VolumeSliderModel m_model;
    bool m_thumbHover = false;
    int m_xOffset = 0, m_yOffset = 0;
    int m_length = 0;   // the track's length; the base and sound images are stretched to it
    POINT m_pressPoint{0, 0};
    SkinDrawable m_base, m_top, m_bottom, m_sound, m_thumb, m_thumbHi;
};
