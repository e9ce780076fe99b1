// Oscilloscope display: polls the engine's oscilloscope effect from a timer for
// a window of one value per device pixel and draws it as a trace around a
// centre line. Trace images are reused through a spare list.
#pragma once

#include "object/KYRGuiObject.h"

#include <memory>
#include <vector>

class COscilloscope;

class GuiOscilloscope : public KYRGuiObject
{
public:
    static constexpr int kTimerId = 1232982091;

    // secondaryReader: the display shares its scope with another display that
    // sets the scope's window.
    GuiOscilloscope(const char* skinName, int width, int height, bool secondaryReader);
    ~GuiOscilloscope() override;

    // isMasterScope: the scope of the master output's effect chain, which
    // stays on when the display hides.
    void SetScope(COscilloscope* scope, bool force, bool isMasterScope = false);
    void ClearImages();
    // One poll of the scope (the timer's work while it is active).
    void Update();

    void SetSize(int width, int height) override;
    void Show(bool deep = false) override;
    void Hide(bool deep = false) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void OnTimer(int id) override;
    void paint(juce::Graphics& g) override;

    int GetHistoryCount() const { return static_cast<int>(m_history.size()); }
    int GetSpareCount() const { return static_cast<int>(m_spare.size()); }
    const juce::Image* GetNewestTrace() const { return m_history.empty() ? nullptr : m_history.front().get(); }
    float gain = 1.0f;
    int historyLength = 1;

private:
    int InnerDeviceWidth() const;
    void FitScopeWindow();
    void DrawTrace(juce::Image& image, int count);
    void RetireOldest();

    COscilloscope* m_scope = nullptr;
    std::vector<float> m_samples;
    bool m_frozen = false;
    std::vector<std::unique_ptr<juce::Image>> m_history;   // newest first
    std::vector<std::unique_ptr<juce::Image>> m_spare;
    bool m_lastActive = false;
    bool m_idleDrawn = false;
    int m_outlineSize = 1;
    juce::Colour m_outline, m_back, m_grid, m_waveform, m_fill;
    bool m_useFill = true;
    bool m_masterScope = false;
    bool m_secondaryReader;
    bool m_lastSilent = false;
};
