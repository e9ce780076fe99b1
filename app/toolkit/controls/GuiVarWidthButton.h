// The push button of free width. One skin section decides its look: colour
// mode (fill, border and caption colours), three-slice mode (left and right
// caps with the state image tiled between them), plain-image mode (the four
// state images of GuiButton) or text-only mode (the caption alone).
#pragma once

#include "controls/GuiButton.h"

class GuiVarWidthButton : public GuiButton
{
public:
    GuiVarWidthButton(int controlId, const char* skinName, const char* captionKey, const char* tooltipKey, int width,
                      int height);
    ~GuiVarWidthButton() override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void SetSize(int width, int height) override;
    void LoadSkin(const char* skinName) override;
    void RotateImages(float) override {}

    void LoadBorderColours(const char* baseName);
    void PaintColours(juce::Graphics& g);

    bool IsColourMode() const { return m_colourMode; }
    bool IsPlainImageMode() const { return m_plainImageMode; }
    bool HasBackground() const { return m_hasBackground; }
    bool IsThreeSlice() const { return !m_colourMode && !m_plainImageMode && m_hasBackground; }
    int GetLeftCapWidth() const { return m_leftCapWidth; }
    int GetRightCapWidth() const { return m_rightCapWidth; }
    juce::Colour GetBackgroundColour(int state) const { return m_backgroundColours[juce::jlimit(0, 3, state)]; }
    // The area the middle image is tiled over in three-slice mode.
    juce::Rectangle<int> GetMiddleArea() const;

private:
    void ReleaseCaps();
    void ReadTextColours(const char* section);

    juce::Drawable* m_leftCaps[4] = {};
    juce::Drawable* m_rightCaps[4] = {};
    int m_leftCapWidth = 0;
    int m_rightCapWidth = 0;
    bool m_colourMode = false;
    juce::Colour m_focusColour{0xFF000000};
    juce::Colour m_backgroundColours[4];
    juce::Colour m_borderColours[4];
    juce::Colour m_activeBorderColour{0x00000000};
    juce::Colour m_toggledBackgroundColours[4];
    juce::Colour m_toggledBorderColours[4];
    bool m_plainImageMode = false;
    bool m_hasBackground = true;
};
