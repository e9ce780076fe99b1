#include "CMetronomeDialog.h"

#include "CProject.h"
#include "controls/CEditTextPanel.h"
#include "controls/GuiEditSpin.h"
#include "controls/KYRGuiControl.h"
#include "dialogs/DialogTemplateReader.h"
#include "platform/resources.h"
#include "skin/ToolkitSettings.h"
#include "skin/ToolkitUtilities.h"
#include "text/GuiTextHelpers.h"
#include "fileutil/Log.h"
#include "valuecontrols/CGuiSlider.h"

#include <algorithm>
#include <cstdint>

namespace
{
int IdOf(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)); }

// The dialog's template is one of the toolkit library's resources.
HMODULE ToolkitModule() { return pv::ModuleFromAddress(&gGuiToolkit); }
} // namespace

CMetronomeDialog::CMetronomeDialog(CProject& project, int& recordCountInMeasures, bool modal)
    : KYRGuiDialog(modal, false, "mdgeneric", kTemplateId, "Metronome Dialog"), m_project(project),
      m_storedMeasures(recordCountInMeasures)
{
}

CMetronomeDialog::~CMetronomeDialog() = default;

void CMetronomeDialog::LoadFields()
{
    const ProjectFilePreferences& prefs = m_project.FilePreferences();
    m_countInMeasures = std::min(m_storedMeasures, kMaxSpinMeasures);
    m_playbackClick = prefs.bUseMetronome;
    m_recordingClick = prefs.bUseRecordingMetronome;
    m_countIn = prefs.bRecordCountIn;
    m_volumePercent = prefs.metronomeVolume;
    m_loadedPlaybackClick = m_playbackClick;
    m_loadedRecordingClick = m_recordingClick;
}

void CMetronomeDialog::StoreFields()
{
    ProjectFilePreferences& prefs = m_project.FilePreferences();
    m_storedMeasures = m_countInMeasures;
    prefs.bRecordCountIn = m_countIn;
    prefs.bUseMetronome = m_playbackClick;
    prefs.bUseRecordingMetronome = m_recordingClick;
    // The clicks were applied while the dialog was open: compare with what it opened with.
    if (m_playbackClick != m_loadedPlaybackClick || m_recordingClick != m_loadedRecordingClick)
        m_project.SetModified(true);
    m_project.SetUseMetronome(m_playbackClick, m_recordingClick, false, false);
}

int CMetronomeDialog::Run(HWND parent)
{
    LoadFields();
    m_result = 1;
    if (!Go(ToolkitModule(), parent, 0, 0, true, nullptr, false, 0))
        Log("CMetronomeDialog::Run - the dialog could not be shown");
    // A modeless dialog is still open here; its fields are stored by the caller.
    if (IsModal())
        StoreFields();
    return m_result;
}

void CMetronomeDialog::SetCheckText(int id, const char* key, int commandId)
{
    juce::String text = LoadLocalString(key);
    const juce::String shortcut = GetCommandKeyText(commandId, 0);
    if (shortcut.isNotEmpty())
        text << " (" << shortcut << ")";
    SetControlText(id, text.toRawUTF8());
}

bool CMetronomeDialog::InitRezGuiControls(int width, int height)
{
    if (!KYRGuiDialog::InitRezGuiControls(width, height))
        return false;
    SetTitleByKey("MetDlg_Title");
    SetControlText(1, "OK");
    SetControlTextByKey(kCountInBox, "MetDlg_Count", 255);
    SetControlTextByKey(kVolumeLabel, "MetDlg_Volume", 255);
    SetCheckText(kPlaybackBox, "MetDlg_Play", kPlayMetronomeCommand);
    SetCheckText(kRecordingBox, "MetDlg_Rec", kRecordMetronomeCommand);

    SetControlInt(kMeasuresField, m_countInMeasures);
    if (auto* spin = dynamic_cast<KYRGuiSpinner*>(GetControl(kMeasuresSpin)))
    {
        spin->SetRange(1, 1, kMaxSpinMeasures, 0);
        spin->SetLinkedField(dynamic_cast<CEditTextPanel*>(GetControl(kMeasuresField)));
    }

    // The toolkit makes no control of a track bar item: the slider takes its place.
    m_volume = dynamic_cast<CGuiSlider*>(GetControl(kVolumeSlider));
    LoadedDialogTemplate loaded;
    if (m_volume == nullptr && GetClientArea() != nullptr &&
        ReadDialogTemplateResource(ToolkitModule(), kTemplateId, loaded))
        for (const TemplateItem& item : loaded.items)
            if (static_cast<int>(item.record.id) == kVolumeSlider)
            {
                m_volume = new CGuiSlider(kVolumeSlider, "mdgeneric-slider", false, 0.0, 1.0);
                m_volume->SetSize(item.record.cx, item.record.cy);
                GetClientArea()->AddChild(m_volume, item.record.x, item.record.y);
                AddControl(kVolumeSlider, m_volume);
                m_volume->AddObserver(this);
                break;
            }
    if (m_volume != nullptr)
        m_volume->SetValue(m_volumePercent * 0.01);
    m_initialised = true;
    UpdateControls();
    return true;
}

void CMetronomeDialog::UpdateControls()
{
    SetButtonChecked(kPlaybackBox, m_playbackClick);
    SetButtonChecked(kRecordingBox, m_recordingClick);
    SetButtonChecked(kCountInBox, m_countIn);
    EnableControl(kMeasuresField, m_countIn);
    EnableControl(kMeasuresSpin, m_countIn);
}

void CMetronomeDialog::ApplyClicks() { m_project.SetUseMetronome(m_playbackClick, m_recordingClick, false, false); }

void CMetronomeDialog::ReadMeasuresField()
{
    m_countInMeasures = GetControlInt(kMeasuresField);
    if (m_countInMeasures <= 0)
    {
        m_countInMeasures = 1;
        SetControlInt(kMeasuresField, 1);
    }
}

void CMetronomeDialog::HandleNotification(int message, void* data, Observable* from)
{
    if (m_initialised)
    {
        const int id = IdOf(data);
        const bool box = id == kRecordingBox || id == kPlaybackBox || id == kCountInBox;
        if ((message == kNotifyCheckboxToggled || message == kNotifyClick) && box)
        {
            // The box's own state: a click and its toggle notice must not flip it twice.
            bool& field = id == kRecordingBox ? m_recordingClick : id == kPlaybackBox ? m_playbackClick : m_countIn;
            field = GetControl(id) != nullptr ? IsButtonChecked(id) : !field;
            if (id == kCountInBox)
                UpdateControls();
            ApplyClicks();
        }
        else if (message == kGuiButtonPressed && (id == 1 || id == 2))
        {
            m_result = id == 1 ? 0 : 1;
            ReadMeasuresField();
            EndDialog(m_result == 0);
        }
        else if (message == kNotifyEndEdit && id == kMeasuresField)
            ReadMeasuresField();
        else if (message == kSliderValueChanged && data != nullptr &&
                 static_cast<const TSliderNotification*>(data)->controlId == kVolumeSlider)
        {
            const double value = std::clamp(static_cast<const TSliderNotification*>(data)->firstValue, 0.0, 1.0);
            m_volumePercent = static_cast<int>(value * 100.0);
            m_project.FilePreferences().metronomeVolume = m_volumePercent;
            ApplyClicks();
        }
    }
    KYRGuiDialog::HandleNotification(message, data, from);
}
