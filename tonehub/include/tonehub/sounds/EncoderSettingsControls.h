// Free functions that fill the controls of the encoder settings dialogs from
// a target record and read the user's choices back into it, one set per
// target kind. Each list-filling function records the value behind every list
// position in module-wide tables (one settings dialog at a time). Texts are
// keys of the engine's string file; text and size name the caller's buffer
// for loading them.
#pragma once

#include "platform/win32/winuser.h"
#include "tonehub/sounds/CConv2FileFormat.h"

class CConv2MP3;

// Common pieces.
void LoadComboStrings(HWND combo, const char* const* keys, int count, char* text, int size);
// Selects the value's position; a value not among them is shown as decimal
// text and gives false.
bool SelectComboValue(HWND combo, int value, const int* values, int count);
// No selection: position 0 and false.
bool GetComboSelection(HWND combo, int* position);
// The first position of the value; the count and false when absent.
bool FindValueIndex(int value, const int* values, int count, int* position);

// MP3 bit-rate lists, by the record's MPEG version, highest first.
void LoadStringsMP3Bitrates(HWND combo, char* text, int size, CConv2FileFormat* record);
void LoadStringsMP3MinBitrates(HWND combo, char* text, int size, CConv2FileFormat* record);
void LoadStringsMP3MaxBitrates(HWND combo, char* text, int size, CConv2FileFormat* record);
void LoadStringsMP3TagTypes(HWND combo, char* text, int size);
void GetMP3BitrateValue(HWND combo, CConv2FileFormat* record);
void SetMP3BitrateValue(HWND combo, CConv2FileFormat* record);
void GetMP3MinBitrateValue(HWND minimumCombo, HWND maximumCombo, HWND abrEdit, CConv2FileFormat* record);
void GetMP3MaxBitrateValue(HWND maximumCombo, HWND minimumCombo, HWND abrEdit, CConv2FileFormat* record);
void SetMP3MinBitrateValue(HWND combo, CConv2FileFormat* record);
void SetMP3MaxBitrateValue(HWND combo, CConv2FileFormat* record);
void InitMP3ABREdit(HWND edit);
void GetMP3ABREditValue(HWND edit, CConv2FileFormat* record);
void SetMP3ABREditValue(HWND edit, CConv2FileFormat* record);
void GetMP3ModeValue(HWND combo, CConv2FileFormat* record);
void GetMP3TagTypeValue(HWND combo, CConv2FileFormat* record);
void SetMP3TagTypeValue(HWND combo, CConv2FileFormat* record);
void InitMP3VBRQualitySlider(HWND slider, CConv2FileFormat* record);
void GetMP3VBRQualityValue(HWND slider, CConv2FileFormat* record);
void SetMP3VBRQualityString(HWND textControl, char* text, int size, CConv2FileFormat* record);
void GetMP3VersionValue(HWND versionCombo, HWND bitrateCombo, HWND minimumCombo, HWND maximumCombo, HWND abrEdit,
                        CConv2FileFormat* record, CConv2MP3* writer);
void SetMP3VersionValue(HWND combo, CConv2FileFormat* record);

// MP3 lists and controls that follow the writer's encoder.
void LoadStringsMP3Modes(HWND combo, char* text, int size, CConv2MP3* writer);
void LoadStringsMP3Versions(HWND combo, char* text, int size, CConv2MP3* writer);
// The available encoders, item data 0x10000 + the encoder number.
void LoadStringsMP3Encoders(HWND combo, char* text, int size);
// A changed encoder choice replaces *writer by a writer of that encoder and
// adapts the record, the preset slider and the texts; false when no writer
// of that encoder can be had.
bool GetMP3EncoderValue(HWND encoderCombo, HWND presetSlider, HWND presetName, HWND presetDescription,
                        HWND settingsText, int* encoder, CConv2FileFormat* record, CConv2MP3** writer);
void SetMP3EncoderValue(HWND combo, CConv2FileFormat* record, int encoder, int previousEncoder);
// Positions 0, 1, ... stand for the usable presets; a preset that is not
// usable moves the slider and tells its parent (WM_HSCROLL, SB_THUMBPOSITION).
void InitMP3PresetSlider(HWND slider, CConv2FileFormat* record, CConv2MP3* writer);
void GetMP3PresetValue(HWND slider, CConv2FileFormat* record, CConv2MP3* writer);
void SetMP3PresetString(HWND name, HWND description, char* text, int size, CConv2FileFormat* record,
                        CConv2MP3* writer);
void SetMP3UserSettingsString(HWND textControl, char* text, int size, CConv2FileFormat* record, CConv2MP3* writer);
void SetMP3ModeValue(HWND combo, CConv2FileFormat* record, CConv2MP3* writer);

// WMA.
void LoadStringsWMASampleRates(HWND combo, char* text, int size);
// The WMA bit rates (192 down to 5) inside the mono or stereo range of the
// record's rate; empty for a rate without a row.
void LoadStringsWMABitrates(HWND combo, char* text, int size, CConv2FileFormat* record);
void GetWMABitrateValue(HWND bitrateCombo, HWND unused, HWND stereoRadio, HWND monoRadio, CConv2FileFormat* record);
void SetWMABitrateValue(HWND combo, CConv2FileFormat* record, DWORD previousBitRate);
void GetWMASampleRateValue(HWND rateCombo, HWND bitrateCombo, HWND stereoRadio, HWND monoRadio,
                           CConv2FileFormat* record);
void SetWMASampleRateValue(HWND combo, CConv2FileFormat* record, DWORD previousRate);
// Enables the channel radios the record's bit rate allows at its rate (row -1: found here).
void SetWMARadioMode(HWND stereoRadio, HWND monoRadio, CConv2FileFormat* record, int oldChannels, int row);
// Positions 1, 2, ... stand for the presets the codec offers; the number of
// them, 0 when the codec list is missing. slider and record may be null.
int InitWMAPresetSlider(HWND slider, CConv2FileFormat* record);
// The preset number - 1 of a slider position, -1 when none.
int GetPresetIndexFromSliderIndex(int position);
void GetWMAPresetValue(HWND slider, CConv2FileFormat* record);
void SetWMAPresetString(HWND name, HWND description, char* text, int size, CConv2FileFormat* record);
void SetWMAUserSettingsString(HWND textControl, char* text, int size, CConv2FileFormat* record);

// WAV.
void LoadStringsWaveSampleRates(HWND combo, char* text, int size);
// The list item's rate when the combo's text is one of them, else the number
// typed, at least 8000.
void GetWaveSampleRateValue(HWND combo, CConv2FileFormat* record);
void SetWaveSampleRateValue(HWND combo, CConv2FileFormat* record);
void SetWavePresetString(HWND title, HWND description, CConv2FileFormat* record);
// The WAV writer's description of the record into text (a local buffer when
// none is given), shown when a control is given.
void SetWaveUserSettingsString(HWND textControl, CConv2FileFormat* record, char* text, int size);
