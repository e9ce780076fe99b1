// The toolkit's rotary knob: an SVG body and a pointer that turns, an optional
// ring lit along the travel, or a 55-frame raster strip when the skin has no
// SVG set. Dragging up and down changes the position 0..1 (notification 1095
// with a TSliderNotification; 1096 for a right click); MIDI learn takes the
// mouse while it runs.
#pragma once

#include "valuecontrols/ValueControlSupport.h"
#include "valuecontrols/ValueDragModels.h"

constexpr int kKnobValueChanged = 1095;
constexpr int kKnobRightClick = 1096;

// Data of notification 1096.
struct TKnobRightClick
{
    std::int32_t controlId;
    std::int32_t x, y;             // in the knob
    std::int32_t windowX, windowY; // in the window
};

class CGuiKnob : public KYRGuiControl, public MidiLearnControl
{
public:
    CGuiKnob(int controlId, const char* skinName, IValueControlOwner* owner);
    ~CGuiKnob() override;

    void SetNormalizedValue(double position);
    double GetPosition() const { return m_model.GetPosition(); }
    double GetValue() const { return m_model.GetValue(); }
    int GetStepIndex() const { return m_model.GetStepIndex(); }
    // Range, default, detents and unit text.
    KnobValueModel& Values() { return m_model; }

    void SetSize(int width, int height) override;
    void Enable() override;
    void Disable() override;
    bool GetTooltipText(POINT point, char* text) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    bool HasSvgSet() const { return m_body[0] && m_pointer[0]; }
    bool HasCompleteRing() const { return m_ringOn[0] && m_ringOff[0] && m_ringWidth > 0 && m_ringHeight > 0; }
    bool IsRaster() const { return m_raster[0].isValid(); }
    int GetRingMargin() const { return m_margin; }
    float GetPointerStartAngle() const { return m_pointerStart; }
    float GetPointerEndAngle() const { return m_pointerEnd; }
    // The rotation of the pointer for the shown position.
    float PointerAngle() const;

    bool mouseInput = true;
    bool showDisabled = false;
    bool panLikeRing = false;

protected:
    void RepaintForLearn() override { Invalidate(); }

private:
    void LoadImages(const char* skinName);
    void LoadRing(const char* ringSection);
    void Send(int phase);
    void PaintRing(juce::Graphics& g, int state);

    KnobValueModel m_model;
    // Index 0 normal, 1 disabled (state 3).
    SkinDrawable m_body[2], m_pointer[2], m_ringOn[2], m_ringOff[2];
    juce::Image m_raster[2];
    int m_ringWidth = 0, m_ringHeight = 0, m_ringSize = 0;
    int m_margin = 0, m_bodyWidth = 0, m_bodyHeight = 0;
    float m_pointerStart = -2.3561945f, m_pointerEnd = 2.3561945f;
    double m_ringStart = 3.9269908175, m_ringEnd = 2.3561944905;
    POINT m_pressPoint{0, 0};
};
