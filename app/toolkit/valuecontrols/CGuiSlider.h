// The toolkit's plain skinned slider: a track of skin images, a thumb dragged
// along it and a value between a minimum and a maximum (notification
// 0x60000014 with a TSliderNotification at every change).
#pragma once

#include "valuecontrols/ValueControlSupport.h"
#include "valuecontrols/ValueDragModels.h"

class CGuiSlider : public KYRGuiControl
{
public:
    CGuiSlider(int controlId, const char* skinName, bool vertical, double minimum, double maximum);
    ~CGuiSlider() override;

    void SetValue(double value);
    void SetRange(double minimum, double maximum);
    double GetValue() const { return m_model.GetValue(); }
    // Centre snap, whole numbers, tooltips and the owner's tooltip text.
    SliderValueModel& Values() { return m_model; }

    void SetSize(int width, int height) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool GetTooltipText(POINT point, char* text) override;
    void paint(juce::Graphics& g) override;
    virtual void Repaint() { Invalidate(); }

    bool IsVertical() const { return m_vertical; }
    int Travel() const;
    RECT ThumbRect() const;
    bool IsThumbHovered() const { return m_thumbHover; }

private:
    void Send(int phase);
    int TrackLength() const { return m_vertical ? m_trackHeight : m_trackWidth; }
    // +1 up or right of the thumb, -1 below or left, 0 elsewhere.
    int PageDirection(POINT point) const;
    bool InThumb(POINT point, int widen) const;
    HCURSOR DragCursor() const;

    bool m_vertical;
    bool m_pressed = false;
    bool m_thumbHover = false;
    int m_trackOffsetY = 0, m_trackOffsetX = 0;
    int m_trackWidth = 0, m_trackHeight = 0;
    POINT m_pressPoint{0, 0};
    SliderValueModel m_model;
    SkinDrawable m_base, m_top, m_bottom, m_fill, m_thumb, m_thumbHi;
};
