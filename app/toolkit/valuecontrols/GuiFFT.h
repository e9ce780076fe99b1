// Spectrum display: polls the engine's spectrum analyser from a timer, maps its
// linear bins onto ten octaves from 20 Hz (one column per image pixel),
// averages the last three analyses and draws them as a curve.
#pragma once

#include "object/KYRGuiObject.h"

#include <deque>
#include <vector>

class CAudioEffect;
class CFFTAnalyzer;

// One value per column from analyser values (0..1) with the given bin width in
// Hz; column 0 is 20 Hz, the last 20480 Hz. Answers true when no value was above 0.
bool MapSpectrumColumns(const float* values, int count, double binWidth, int columns, std::vector<float>& out);
// The analyser bin that column j of columns ends at.
int SpectrumColumnBin(int column, int columns, double binWidth);

// The polling rate of an engine display follows its effect: 250 ms while the
// effect is on, 1000 ms while it is off. On a change the timer restarts and
// the display repaints. Answers the effect's state.
bool FollowEffectActivity(KYRGuiObject& display, int timerId, bool active, bool& lastActive);

class GuiFFT : public KYRGuiObject
{
public:
    static constexpr int kTimerId = 602252091;
    static constexpr int kHistoryLength = 3;

    GuiFFT(int width, int height);
    ~GuiFFT() override;

    // Not owned; anything but a spectrum analyser counts as none.
    void SetAnalyzer(CAudioEffect* analyser);
    void Reset();
    // One poll of the analyser (the timer's work while it is active).
    void Update();

    void Show(bool deep = false) override;
    void Hide(bool deep = false) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void OnTimer(int id) override;
    void paint(juce::Graphics& g) override;

    const juce::Image& GetImage() const { return m_image; }
    int GetSilentCount() const { return m_silentCount; }
    int GetHistorySize() const { return static_cast<int>(m_history.size()); }
    const std::vector<float>* GetNewestColumns() const { return m_history.empty() ? nullptr : &m_history.front(); }

private:
    void DrawImage(bool silent);
    void RestartTimer(int ms);

    CAudioEffect* m_effect = nullptr;
    CFFTAnalyzer* m_analyser = nullptr;
    std::deque<std::vector<float>> m_history;   // newest first
    int m_lastImageWidth = 0;
    juce::Image m_image;
    bool m_fastPolling = false;
    int m_analysesDrawn = -1;
    bool m_frozen = false;
    bool m_lastActive = false;
    bool m_resetDone = false;
    float m_outlineSize = 1.0f;
    juce::Colour m_outlineColour, m_backColour, m_spectrumColour, m_fillColour;
    bool m_useFill = true;
    int m_silentCount = 0;
};
