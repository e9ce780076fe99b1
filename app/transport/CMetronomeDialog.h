// The metronome dialog: the click for playback and for recording, the
// recording count-in and its measures, and the click volume. Every change
// reaches the engine at once through the project; the values are kept in the
// project's preferences and the caller's count-in measures, so OK and Cancel
// both keep what was changed. Message thread only.
#pragma once

#include "dialogs/KYRGuiDialog.h"

class CGuiSlider;
class CProject;

class CMetronomeDialog : public KYRGuiDialog
{
public:
    static constexpr int kTemplateId = 232;
    static constexpr int kPlaybackBox = 1745;
    static constexpr int kRecordingBox = 1019;
    static constexpr int kCountInBox = 1020;
    static constexpr int kMeasuresField = 1532;
    static constexpr int kMeasuresSpin = 1531;
    static constexpr int kVolumeSlider = 1817;
    static constexpr int kVolumeLabel = 1834;
    static constexpr int kMaxSpinMeasures = 8;
    static constexpr int kPlayMetronomeCommand = 13032;
    static constexpr int kRecordMetronomeCommand = 13031;

    // recordCountInMeasures is the preference the count-in of a recording reads.
    CMetronomeDialog(CProject& project, int& recordCountInMeasures, bool modal = true);
    ~CMetronomeDialog() override;

    // Loads the fields, shows the dialog (returning when it closes when modal),
    // stores the fields and applies them. 0 for OK, 1 for Cancel.
    int Run(HWND parent);
    // The parts of Run around showing the dialog.
    void LoadFields();
    void StoreFields();

    int GetCountInMeasures() const { return m_countInMeasures; }
    bool GetPlaybackClick() const { return m_playbackClick; }
    bool GetRecordingClick() const { return m_recordingClick; }
    bool GetCountIn() const { return m_countIn; }
    int GetResult() const { return m_result; }
    CGuiSlider* GetVolumeSlider() const { return m_volume; }

    bool InitRezGuiControls(int width, int height) override;
    void HandleNotification(int message, void* data, Observable* from) override;
    void UpdateControls();

private:
    void ApplyClicks();
    void ReadMeasuresField();
    void SetCheckText(int id, const char* key, int commandId);

    CProject& m_project;
    int& m_storedMeasures;
    int m_countInMeasures = 1;
    bool m_playbackClick = false;
    bool m_recordingClick = false;
    bool m_countIn = false;
    bool m_loadedPlaybackClick = false;
    bool m_loadedRecordingClick = false;
    int m_volumePercent = 100;
    int m_result = 1;
    CGuiSlider* m_volume = nullptr;
    bool m_initialised = false;
};
