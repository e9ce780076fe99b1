// The toolkit's skinned progress bar: fills the part of its width that the
// position takes of its range, with the skin's progress image or colour over
// its back image or colour, and can show a text (by default the percentage).
#pragma once

#include "object/KYRGuiObject.h"

class CImageManager;
class CSkin;

class GuiProgress : public KYRGuiObject
{
public:
    GuiProgress(const char* skinName, int width, int height);
    ~GuiProgress() override;

    void LoadSkin(const char* skinName, bool force);
    void SetRange(int minimum, int maximum);
    void SetPercent(int value);
    void SetText(const char* text);
    void SetTextColorRef(COLORREF colour);
    void SetSize(int width, int height) override;
    void paint(juce::Graphics& g) override;

    int GetPosition() const { return m_position; }
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }
    const char* GetText() const { return m_text; }
    // The width filled at the current position, clamped to the bar.
    int GetFillWidth() const;
    bool UsesColours() const { return m_useColours; }
    int NumRepaintRequests() const { return m_repaintRequests; }

    // Set directly by owners.
    bool m_showText = false;
    bool m_percentText = true;
    juce::Colour m_textColour{0xFF000000};
    juce::Font m_font;
    RECT m_textRect{4, 0, 0, 0};
    int m_textFormat = 37;

private:
    void Changed();

    char m_text[256] = {};
    int m_textLength = 0;
    int m_position = 0;
    int m_minimum = 0;
    int m_maximum = 100;
    char m_skinName[256] = {};
    CImageManager* m_images = nullptr;
    CSkin* m_skin = nullptr;
    bool m_useColours = false;
    juce::Colour m_backColour{0x00000000};
    juce::Colour m_progressColour{0x00000000};
    std::unique_ptr<juce::Drawable> m_backDrawable;
    std::unique_ptr<juce::Drawable> m_progressDrawable;
    int m_repaintRequests = 0;
};
