// The colour picker dialog: a modal toolkit dialog whose client area is a
// colour selector. It has no OK or Cancel button: the colour it shows when it
// closes is the answer.
#pragma once

#include "dialogs/KYRGuiDialog.h"

#include <memory>

class ColorSelectorComponent;

class CColorDialog : public KYRGuiDialog
{
public:
    CColorDialog(juce::Colour initialColour, int sectionFlags, int edgeGap, int colourSpaceGap);
    ~CColorDialog() override;

    bool InitRezGuiControls(int width, int height) override;
    void SetSelectorSize(int width, int height);
    // The selector's colour; transparent black before the dialog was built.
    juce::Colour GetColour() const;
    ColorSelectorComponent* GetSelector() const { return m_selector.get(); }
    int GetSelectorWidth() const { return m_selectorWidth; }
    int GetSelectorHeight() const { return m_selectorHeight; }

private:
    std::unique_ptr<ColorSelectorComponent> m_selector;
    int m_sectionFlags;
    int m_edgeGap;
    int m_colourSpaceGap;
    int m_selectorWidth = 400;
    int m_selectorHeight = 400;
    juce::Colour m_initialColour;
};
