// The audio editor's wave view: a resizable texture holding the waveform
// layer, the transient and beat marks, and four shaded overlays over the parts
// of the sound outside the clip's loop ("cropped") and outside the range the
// clip uses ("trimmed"). GuiWaveForm is the waveform layer; the clip draws
// its own waveform from its peak data.
#pragma once

#include "skin/GuiTexturePanel.h"

#include <memory>

class GuiColorPanel;
class IEditorClip;
class ITransientMarks;

class GuiWaveForm : public KYRGuiObject
{
public:
    static constexpr double kMinTimePerPixel = 1.0;
    static constexpr double kMaxTimePerPixel = 800.0;

    GuiWaveForm(int width, int height, juce::Colour waveColour);
    void paint(juce::Graphics& g) override;
    void SetSize(int width, int height) override;

    void SetClip(IEditorClip* clip) { m_clip = clip; }
    IEditorClip* GetClip() const { return m_clip; }
    // Held in 1..800.
    void SetTimePerPixel(double timePerPixel);
    double GetTimePerPixel() const { return m_timePerPixel; }
    void SetVerticalScale(double scale) { m_verticalScale = scale; }
    double GetVerticalScale() const { return m_verticalScale; }

private:
    juce::Colour m_waveColour;
    IEditorClip* m_clip = nullptr;
    double m_verticalScale = 1.0;
    double m_timePerPixel = 20.0;
};

class GuiWavePlus : public CResizableGuiTexture
{
public:
    GuiWavePlus(int width, int height, juce::Colour waveColour);
    ~GuiWavePlus() override;

    void SetClip(IEditorClip* clip);
    void ShowTransients(bool show);
    void SetTimePerPixel(double timePerPixel);
    void UpdateOverlays();
    void SetSize(int width, int height) override;

    void SetShowTrimmed(bool show) { m_showTrimmed = show; }
    void SetShowLoopCrop(bool show) { m_showLoopCrop = show; }
    bool IsShowingTransients() const { return m_showTransients; }
    GuiWaveForm* GetWaveForm() const { return m_waveForm; }
    ITransientMarks* GetTransientMarks() const { return m_transients.get(); }
    // 0 left trimmed, 1 right trimmed, 2 left cropped, 3 right cropped.
    GuiColorPanel* GetOverlay(int index) const { return index >= 0 && index < 4 ? m_overlays[index] : nullptr; }

private:
    void ApplyTransients();
    void Place(GuiColorPanel* overlay, int x, int width);

    IEditorClip* m_clip = nullptr;
    bool m_showTrimmed = false;
    bool m_showLoopCrop = false;
    bool m_showTransients = false;
    double m_timePerPixel = 20.0;
    GuiColorPanel* m_overlays[4] = {};
    GuiWaveForm* m_waveForm = nullptr;
    std::unique_ptr<ITransientMarks> m_transients;
};
