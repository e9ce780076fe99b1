// The small modal dialog in which the user types or slides the value of one
// envelope point (automation lanes, clip envelopes, volumes, pans): an edit box
// in the shown units and a slider across the range; typed values are clamped
// and Cancel gives back the value the dialog opened with.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "EnvPointValueText.h"
#include "dialogs/KYRGuiDialog.h"

#include <string>

class CEnvelope;
class CGuiSlider;

// The clip envelope editor as the point dialog sees it.
class IEnvelopePointEditor
{
public:
    virtual int GetEnvelopeNumber() const = 0;
    virtual CEnvelope* GetEditedEnvelope() = 0;
    // Moves the point at index to time and value, with undo.
    virtual void MovePoint(int pointIndex, double time, double value) = 0;

protected:
    ~IEnvelopePointEditor() = default;
};

// Whether volume values show in decibels (the preferences set it; on by default).
void SetEnvPointDecibelDisplay(bool on);
bool EnvPointDecibelDisplay();

class CEditEnvPointDlg : public KYRGuiDialog
{
public:
    static constexpr int kTemplateId = 178;
    static constexpr int kSliderId = 1316;
    static constexpr int kEditId = 1004;
    static constexpr int kMinLabelId = 1315;
    static constexpr int kMaxLabelId = 1317;
    static constexpr int kSliderChanged = 0x60000014;
    static constexpr int kEditChanged = 0x60000009;

    CEditEnvPointDlg();
    ~CEditEnvPointDlg() override;

    // Title from a language key; kind 0 is a volume value.
    void SetUp(const char* titleKey, int kind, double minValue, double maxValue, double value, double scale,
               bool raw = false);
    // Runs the dialog near the mouse; true when closed with OK.
    bool Run(HWND parent);

    static bool EditVolumeValue(HWND parent, double value, double& newValue);
    static bool EditPanValue(HWND parent, double value, double& newValue);
    static void EditClipEnvelopePoint(HWND parent, IEnvelopePointEditor* editor, int pointIndex);
    // The language key of a clip envelope's title.
    static const char* ClipEnvelopeTitleKey(int envelopeNumber);

    void FormatValue(char* text, int length, double value) const;
    double GetValue() const { return m_value; }
    bool WasCancelledByUser() const { return m_cancelled; }
    const std::string& GetTitleText() const { return m_title; }
    CGuiSlider* GetSlider() const { return m_slider; }

    bool InitRezGuiControls(int width, int height) override;
    void SetInitialFocus() override;
    void HandleNotification(int message, void* data, Observable* from) override;

private:
    TEnvPointValueFormat Format() const;
    std::string Text(double value) const;
    void ShowOnSlider();
    void OnEditChanged();

    double m_openingValue = 0.0;
    double m_value = 0.0;
    double m_minValue = 0.0;
    double m_maxValue = 1.0;
    int m_kind = 1;
    bool m_cancelled = false;
    double m_scale = 1000.0;
    bool m_raw = false;
    std::string m_title;
    bool m_busy = false;
    CGuiSlider* m_slider = nullptr;
};
