// The horizontal pan control of a track: a bar lit between the centre and the
// thumb, a pan from -1 (left) to +1 (right) (notifications 1008 with a
// TValueNotification and 1011 with a TGestureNotification).
#pragma once

#include "valuecontrols/ValueControlSupport.h"
#include "valuecontrols/ValueDragModels.h"

constexpr int kPanChanged = 1008;
constexpr int kPanGesture = 1011;

class CPanSlider : public KYRGuiControl, public MidiLearnControl
{
public:
    CPanSlider(int controlId, const char* skinName, IValueControlOwner* owner);
    ~CPanSlider() override;

    // The pan (the owner sets it and invalidates), divisors, snap and click jumps.
    PanSliderModel& Values() { return m_model; }
    double XToPan(int x) const { return m_model.XToPan(x); }
    bool IsMovable() const;

    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool GetTooltipText(POINT point, char* text) override;
    void paint(juce::Graphics& g) override;

    RECT ThumbRect() const;
    bool IsThumbHovered() const { return m_thumbHover; }

    bool locked = false;
    bool lockOverride = false;

protected:
    void RepaintForLearn() override { Invalidate(); }

private:
    void SendPan(int phase);
    void SendGesture(bool pressed);
    void SetHover(bool hover, const RECT& area);

    PanSliderModel m_model;
    bool m_thumbHover = false;
    bool m_pressed = false;
    bool m_thumbPressed = false;
    int m_yOffset = 0;
    POINT m_pressPoint{0, 0};
    SkinDrawable m_base, m_sound, m_thumb, m_thumbHi, m_locked, m_lockedHi;
};
