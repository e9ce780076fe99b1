// The encoder settings dialog of one conversion type (WAV, MP3, WMA, Ogg
// Vorbis, FLAC): a preset picked on a slider or exact settings edited in the
// format's advanced dialog. Also the display text of a target format, the
// target format of a preset and the disk space a render needs. The render
// worker makes one on the stack per request.
#pragma once

#include "platform/win32/winuser.h"
#include "tonehub/sounds/CConv2FileFormat.h"

#include <cstdint>

class CConv2FileObj;
class CConv2MP3;

class CEncodeSettingsGUI
{
public:
    CEncodeSettingsGUI();
    virtual ~CEncodeSettingsGUI();
    // Member-wise copies; a copy holds its own reference to the writer and
    // its current record is its own preset or custom record.
    CEncodeSettingsGUI(const CEncodeSettingsGUI& other);
    CEncodeSettingsGUI& operator=(const CEncodeSettingsGUI& other);

    // Runs the settings dialog modally; OK copies the chosen format into
    // record, Cancel leaves it alone. 0 when no writer can be had, else the
    // dialog's end code (0 for OK and Cancel alike).
    int DoDialog(HWND owner, _tFileConversionTypedef type, CConv2FileFormat* record);
    // The display text of record (filled from its preset first when it uses
    // one); empty when no writer can be had.
    void GetFormatString(_tFileConversionTypedef type, CConv2FileFormat* record, char* text, int capacity);
    bool GetPresetFormat(_tFileConversionTypedef type, std::int32_t preset, CConv2FileFormat* record);
    // Megabytes (2^20 bytes) a render of that length needs at the record's bit rate.
    double MBNeededForTime(_tFileConversionTypedef type, CConv2FileFormat* record, double milliseconds);
    void AllocConv2FileObj(_tFileConversionTypedef type);
    CConv2FileFormat CustomSettings() const { return mCustom; }
    void SetFormat(CConv2FileFormat* record) { mCurrent = record; }

    void EnableUserSettings(HWND dialog, int enable);
    void InitFLACPresetSlider(HWND slider, CConv2FileFormat* record);
    void InitOGGPresetSlider(HWND slider, CConv2FileFormat* record);
    void GetFLACPresetValue(HWND slider, CConv2FileFormat* record);
    void GetOGGPresetValue(HWND slider, CConv2FileFormat* record);
    void SetFLACPresetString(HWND title, HWND description, CConv2FileFormat* record);
    void SetOGGPresetString(HWND title, HWND description, CConv2FileFormat* record);
    void SetFLACUserSettingsString(HWND window, CConv2FileFormat* record, char* text, int capacity);
    void SetOGGUserSettingsString(HWND window, CConv2FileFormat* record, char* text, int capacity);

    INT_PTR DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // The advanced dialogs, owned by the settings window; OK copies their
    // working record into the settings dialog's current record.
    int DoAdvancedWave(HWND settingsWindow);
    int DoAdvancedMP3(HWND settingsWindow);
    int DoAdvancedOGG(HWND settingsWindow);
    int DoAdvancedFLAC(HWND settingsWindow);
    INT_PTR AdvancedWaveDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR AdvancedMP3DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR AdvancedOGGDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR AdvancedFLACDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void AllowMP3ABRSettings(HWND dialog, int allow);
    void AllowMP3VBRQualitySettings(HWND dialog, int allow);
    void AllowMP3VBRSettings(HWND dialog, int allow);
    void EnableMP3ABRSettings(HWND dialog, int enable);
    void EnableMP3VBRSettings(HWND dialog, int enable);

private:
    template <INT_PTR (CEncodeSettingsGUI::*Proc)(HWND, UINT, WPARAM, LPARAM)>
    static INT_PTR Forward(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    template <INT_PTR (CEncodeSettingsGUI::*Proc)(HWND, UINT, WPARAM, LPARAM)>
    int RunDialog(int resource, HWND owner);
    void OnInitSettingsDialog(HWND window);
    // The preset record's preset number from the preset slider.
    void ReadPresetSlider(HWND slider);
    void RefreshPresetTexts(HWND window, CConv2FileFormat* record);
    void RefreshUserSettingsText(HWND window, CConv2FileFormat* record);
    void InitSampleRateAndChannels(HWND window, const CConv2FileFormat& record);
    void ReadSampleRateAndChannels(HWND window, CConv2FileFormat& record);
    // Copies the working record into the current one when it differs; true then.
    bool CommitAdvanced(const CConv2FileFormat& working, CConv2FileObj* writer);
    void EnableOggModeControls(HWND window, bool averageBitRate);
    void ReleaseWriter();

    HWND mOwner = nullptr;
    HWND mSettingsWindow = nullptr;
    HWND mQualitySlider = nullptr;
    std::int32_t mConversionType = 0;
    CConv2FileFormat* mCallerRecord = nullptr;
    CConv2FileFormat* mCurrent = nullptr;
    CConv2FileFormat mPreset;
    CConv2FileFormat mCustom;
    CConv2FileFormat mAdvancedMP3;
    CConv2FileFormat mAdvancedOGG;
    CConv2FileFormat mAdvancedWave;
    CConv2FileFormat mAdvancedFLAC;
    CConv2FileObj* mWriter = nullptr;
    CConv2MP3* mMP3Writer = nullptr;
};
