#include "CEditEnvPointDlg.h"

#include "controls/CEditTextPanel.h"
#include "dialogs/DialogTemplateReader.h"
#include "fileutil/Log.h"
#include "platform/resources.h"
#include "tonehub/tempo/CEnvelope.h"
#include "utilities/KeyText.h"
#include "valuecontrols/CGuiSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>

namespace
{
std::atomic<bool> gDecibelDisplay{true};

const char* const kClipEnvelopeTitleKeys[] = {"PV_Tool_Env_Vol",       "PV_Tool_Env_Pan",       "PV_Tool_Env_LP_Cutoff",
                                              "PV_Tool_Env_LP_Rez",    "PV_Tool_Env_HP_Cutoff", "PV_Tool_Env_HP_Rez",
                                              "PV_Tool_Env_Pitch"};

bool RunOne(const char* titleKey, int kind, double minValue, double maxValue, HWND parent, double value,
            double& newValue)
{
    CEditEnvPointDlg dialog;
    dialog.SetUp(titleKey, kind, minValue, maxValue, value, 1000.0);
    dialog.Run(parent);
    newValue = dialog.GetValue();
    return newValue != value;
}
} // namespace

void SetEnvPointDecibelDisplay(bool on) { gDecibelDisplay = on; }
bool EnvPointDecibelDisplay() { return gDecibelDisplay.load(); }

CEditEnvPointDlg::CEditEnvPointDlg() : KYRGuiDialog(true, false, "mdgeneric", kTemplateId, "Edit Envelope Point") {}

CEditEnvPointDlg::~CEditEnvPointDlg() = default;

void CEditEnvPointDlg::SetUp(const char* titleKey, int kind, double minValue, double maxValue, double value,
                             double scale, bool raw)
{
    m_title = LoadKeyText(titleKey);
    m_kind = kind;
    m_minValue = minValue;
    m_maxValue = maxValue;
    m_openingValue = m_value = value;
    m_scale = scale;
    m_raw = raw;
    m_cancelled = false;
}

bool CEditEnvPointDlg::Run(HWND parent)
{
    const juce::Point<int> mouse = juce::Desktop::getMousePosition();
    const POINT place{mouse.x - 100, mouse.y + 100};
    return Go(pv::ThisModule(), parent, 300, 180, false, &place, false, 0);
}

TEnvPointValueFormat CEditEnvPointDlg::Format() const
{
    TEnvPointValueFormat format;
    format.kind = m_kind;
    format.minValue = m_minValue;
    format.maxValue = m_maxValue;
    format.scale = m_scale;
    format.raw = m_raw;
    format.decibels = EnvPointDecibelDisplay();
    return format;
}

std::string CEditEnvPointDlg::Text(double value) const { return FormatEnvPointValue(Format(), value); }

void CEditEnvPointDlg::FormatValue(char* text, int length, double value) const
{
    if (text == nullptr || length <= 0)
        return;
    std::snprintf(text, static_cast<size_t>(length), "%s", Text(value).c_str());
}

void CEditEnvPointDlg::ShowOnSlider()
{
    if (m_slider == nullptr)
        return;
    m_slider->SetValue(EnvPointSliderPosition(Format(), m_value));
    m_slider->Values().tooltipText = Text(m_value);
}

bool CEditEnvPointDlg::InitRezGuiControls(int width, int height)
{
    SetTitle(m_title.c_str());
    SetControlTextByKey(IDOK, "OK", 256);
    SetControlTextByKey(IDCANCEL, "Cancel", 256);
    SetControlTextByKey(kMinLabelId, "EGPD_Min", 256);
    SetControlTextByKey(kMaxLabelId, "EGPD_Max", 256);
    SetControlText(kEditId, Text(m_openingValue).c_str());

    // The toolkit makes no control of a template's track bar: the slider goes
    // where the template places it.
    if (GetControl(kSliderId) == nullptr)
    {
        LoadedDialogTemplate loaded;
        if (ReadDialogTemplateResource(pv::ThisModule(), kTemplateId, loaded))
            for (const TemplateItem& item : loaded.items)
                if (static_cast<int>(item.record.id) == kSliderId && GetClientArea() != nullptr)
                {
                    m_slider = new CGuiSlider(kSliderId, "mdgeneric-slider", false, 0.0, 1.0);
                    m_slider->Values().snapToCentre = false;
                    m_slider->SetSize(item.record.cx, m_slider->GetHeight());
                    GetClientArea()->AddChild(m_slider, item.record.x,
                                              item.record.y + (item.record.cy - m_slider->GetHeight()) / 2);
                    AddControl(kSliderId, m_slider);
                    m_slider->AddObserver(this);
                }
    }
    else
        m_slider = dynamic_cast<CGuiSlider*>(GetControl(kSliderId));
    if (m_slider != nullptr)
    {
        m_slider->SetValue(EnvPointSliderPosition(Format(), m_openingValue));
        m_slider->Values().tooltipText = Text(m_value);
    }
    m_cancelled = false;
    return KYRGuiDialog::InitRezGuiControls(width, height);
}

void CEditEnvPointDlg::SetInitialFocus()
{
    if (auto* edit = dynamic_cast<CEditTextPanel*>(GetControl(kEditId)))
    {
        SetFocusControl(edit);
        edit->StartEditing();
        return;
    }
    KYRGuiDialog::SetInitialFocus();
}

void CEditEnvPointDlg::OnEditChanged()
{
    const std::string text = GetControlTextString(kEditId).toStdString();
    double value = m_value;
    bool rewrite = false;
    if (!ParseEnvPointValue(Format(), text, value, rewrite))
    {
        // No number: the edit box shows the current value again.
        SetControlText(kEditId, Text(m_value).c_str());
        return;
    }
    m_value = value;
    if (rewrite)
        SetControlText(kEditId, Text(m_value).c_str());
    ShowOnSlider();
}

void CEditEnvPointDlg::HandleNotification(int message, void* data, Observable* from)
{
    if (!m_busy)
    {
        m_busy = true;
        const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
        if (message == kGuiButtonPressed && id == IDOK)
            EndDialog(true);
        else if (message == kGuiButtonPressed && id == IDCANCEL)
        {
            m_value = m_openingValue;
            m_cancelled = true;
            EndDialog(false);
        }
        else if (message == kSliderChanged && data != nullptr && m_slider != nullptr &&
                 from == static_cast<Observable*>(m_slider))
        {
            const auto* slider = static_cast<const TSliderNotification*>(data);
            m_value = EnvPointValueFromSlider(Format(), slider->firstValue);
            m_slider->Values().tooltipText = Text(m_value);
            SetControlText(kEditId, Text(m_value).c_str());
        }
        else if (message == kEditChanged && id == kEditId)
            OnEditChanged();
        m_busy = false;
    }
    KYRGuiDialog::HandleNotification(message, data, from);
}

bool CEditEnvPointDlg::EditVolumeValue(HWND parent, double value, double& newValue)
{
    return RunOne("PV_Tool_Env_Vol", 0, 0.0, 2.0, parent, value, newValue);
}

bool CEditEnvPointDlg::EditPanValue(HWND parent, double value, double& newValue)
{
    return RunOne("PV_Tool_Env_Pan", 1, -1.0, 1.0, parent, value, newValue);
}

const char* CEditEnvPointDlg::ClipEnvelopeTitleKey(int envelopeNumber)
{
    const int count = static_cast<int>(sizeof kClipEnvelopeTitleKeys / sizeof kClipEnvelopeTitleKeys[0]);
    return envelopeNumber >= 0 && envelopeNumber < count ? kClipEnvelopeTitleKeys[envelopeNumber]
                                                         : kClipEnvelopeTitleKeys[0];
}

void CEditEnvPointDlg::EditClipEnvelopePoint(HWND parent, IEnvelopePointEditor* editor, int pointIndex)
{
    CEnvelope* envelope = editor != nullptr ? editor->GetEditedEnvelope() : nullptr;
    if (envelope == nullptr)
    {
        Log("ERROR!  EditEnvPointDlg, GuiEnvelope == NULL!");
        return;
    }
    const CEnvelopePoint* point = envelope->GetPointAtIndex(pointIndex);
    if (point == nullptr)
    {
        LogFmtA("ERROR!  EditEnvPointDlg for point index %i does not have matching envelope point! GuiEnvelope = 0x%X",
                pointIndex, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(editor)));
        return;
    }
    const double time = point->Time;
    const double value = point->Value;
    const int number = editor->GetEnvelopeNumber();
    const double maxValue = envelope->GetMaxValue();
    CEditEnvPointDlg dialog;
    dialog.SetUp(ClipEnvelopeTitleKey(number), number, envelope->GetMinValue(), maxValue, value,
                 maxValue > 2.0 ? 1.0 : 1000.0);
    dialog.Run(parent);
    if (dialog.GetValue() != value)
        editor->MovePoint(pointIndex, time, dialog.GetValue());
}
