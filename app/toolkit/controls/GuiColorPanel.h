// A GUI object that fills itself with one colour: swatches, separators,
// coloured bars and the black, grey and white rectangles and frames of dialog
// templates. With a click identifier it is also a small button: a click sends
// the click notification with that identifier.
#pragma once

#include "dialogs/DialogControls.h"
#include "object/KYRGuiObject.h"
#include "utilities/Observable.h"

#include "platform/win32/wingdi.h"

class GuiColorPanel : public KYRGuiObject, public Observable, public DialogControl
{
public:
    GuiColorPanel(int width, int height);
    ~GuiColorPanel() override;

    void SetColorRef(COLORREF colour);
    void SetColour(juce::Colour colour);

    void paint(juce::Graphics& g) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;

    // DialogControl: a colour panel has no text; the dialog frame sets its colour.
    void SetControlText(const char*) override {}
    int GetControlText(char* buffer, int length) const override;
    void SetFrameColour(juce::Colour colour) override { SetColour(colour); }

    // Set directly by owners.
    juce::Colour m_colour{0x00000000};
    juce::Colour m_fillColour{0xFF000000};
    bool m_filled = false;
    int m_clickId = -1;

private:
    POINT m_pressPoint{0, 0};
};
