#include "tonehub/sounds/EncoderSettingsControls.h"

#include "EncoderDialogText.h"
#include "fileutil/CRefObj.h"
#include "platform/text.h"
#include "platform/win32/commctrl.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/CConv2MP3.h"
#include "tonehub/sounds/CConv2WmaFile.h"
#include "tonehub/sounds/ConverterAvailability.h"
#include "tonehub/sounds/Mp3BitRates.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// What each list position stands for (one settings dialog at a time).
int gMp3Bitrates[14];
int gMp3BitrateCount = 0;
int gMp3MinBitrates[13];
int gMp3MinBitrateCount = 0;
int gMp3MaxBitrates[13];
int gMp3MaxBitrateCount = 0;
int gMp3Modes[4];
int gMp3ModeCount = 0;
int gMp3Versions[3];
int gMp3VersionCount = 0;
int gMp3Encoders[3];
int gMp3EncoderCount = 0;
int gMp3Presets[11];
int gMp3PresetCount = 0;
int gWmaBitrates[18];
int gWmaBitrateCount = 0;
int gWmaPresets[8];
int gWmaPresetCount = 0;

const char* const kWmaRateKeys[] = {"IDS_48000HZ", "IDS_44100HZ", "IDS_32000HZ", "IDS_22050HZ",
                                    "IDS_16000HZ", "IDS_11025HZ", "IDS_8000HZ"};
const int kWmaRates[] = {48000, 44100, 32000, 22050, 16000, 11025, 8000};

const char* const kTagTypeKeys[] = {"IDS_TAG_ID3_V2", "IDS_TAG_ID3_V1", "IDS_TAG_NONE"};
const int kTagTypeValues[] = {2, 1, 0};

const char* const kWaveRateKeys[] = {"IDS_192000HZ", "IDS_96000HZ", "IDS_88200HZ", "IDS_48000HZ",
                                     "IDS_44100HZ",  "IDS_22050HZ", "IDS_11025HZ", "IDS_8000HZ"};
const int kWaveRates[] = {192000, 96000, 88200, 48000, 44100, 22050, 11025, 8000};

// The record's MPEG table, ascending.
const DWORD* Mp3Table(const CConv2FileFormat* record, int* count)
{
    if (record->mpegVersion == kMpegVersion1)
    {
        *count = 14;
        return kMpeg1BitRates;
    }
    *count = 13;
    return kMpeg2XBitRates;
}

// Fills a combo from table[from] down to table[to] (descending), recording the values.
void FillMp3BitrateList(HWND combo, char* text, int size, const DWORD* table, int from, int to, int* values,
                        int* count)
{
    *count = 0;
    for (int i = from; i >= to; --i)
    {
        char key[32];
        std::snprintf(key, sizeof(key), "IDS_BITRATE_%d", static_cast<int>(table[i]));
        encodertext::Load(key, text, size);
        values[*count] = static_cast<int>(table[i]);
        encodertext::AddComboItem(combo, text, static_cast<LPARAM>(table[i]));
        ++*count;
    }
}

// Lists run from the highest value down.
int ClampToValueList(int value, const int* values, int count)
{
    if (count <= 0)
        return value;
    return std::clamp(value, values[count - 1], values[0]);
}

void ShowDecimal(HWND window, int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    encodertext::Show(window, text);
}

// The ABR bit rate lies strictly inside the minimum and maximum.
void ClampAndShowAbr(HWND edit, CConv2FileFormat* record)
{
    if (record->abrBitRate <= record->minBitRate)
        record->abrBitRate = record->minBitRate + 1;
    if (record->abrBitRate >= record->maxBitRate)
        record->abrBitRate = record->maxBitRate - 1;
    ShowDecimal(edit, static_cast<int>(record->abrBitRate));
}
} // namespace

// --- Common pieces -------------------------------------------------------------------------------

void LoadComboStrings(HWND combo, const char* const* keys, int count, char* text, int size)
{
    for (int i = 0; i < count; ++i)
    {
        encodertext::Load(keys[i], text, size);
        const std::string item = encodertext::Shown(text);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
}

bool SelectComboValue(HWND combo, int value, const int* values, int count)
{
    int position = 0;
    if (FindValueIndex(value, values, count, &position))
    {
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
        return true;
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ShowDecimal(combo, value);
    return false;
}

bool GetComboSelection(HWND combo, int* position)
{
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR || selected < 0)
    {
        *position = 0;
        return false;
    }
    *position = static_cast<int>(selected);
    return true;
}

bool FindValueIndex(int value, const int* values, int count, int* position)
{
    for (int i = 0; i < count; ++i)
        if (values[i] == value)
        {
            *position = i;
            return true;
        }
    *position = count;
    return false;
}

// --- MP3 bit rates -------------------------------------------------------------------------------

void LoadStringsMP3Bitrates(HWND combo, char* text, int size, CConv2FileFormat* record)
{
    int n = 0;
    const DWORD* table = Mp3Table(record, &n);
    FillMp3BitrateList(combo, text, size, table, n - 1, 0, gMp3Bitrates, &gMp3BitrateCount);
}

void LoadStringsMP3MinBitrates(HWND combo, char* text, int size, CConv2FileFormat* record)
{
    int n = 0;
    const DWORD* table = Mp3Table(record, &n);
    FillMp3BitrateList(combo, text, size, table, n - 2, 0, gMp3MinBitrates, &gMp3MinBitrateCount);
}

void LoadStringsMP3MaxBitrates(HWND combo, char* text, int size, CConv2FileFormat* record)
{
    int n = 0;
    const DWORD* table = Mp3Table(record, &n);
    FillMp3BitrateList(combo, text, size, table, n - 1, 1, gMp3MaxBitrates, &gMp3MaxBitrateCount);
}

void LoadStringsMP3TagTypes(HWND combo, char* text, int size)
{
    LoadComboStrings(combo, kTagTypeKeys, 3, text, size);
}

void GetMP3BitrateValue(HWND combo, CConv2FileFormat* record)
{
    int position = 0;
    GetComboSelection(combo, &position);
    if (position < gMp3BitrateCount)
        record->bitRate = static_cast<DWORD>(gMp3Bitrates[position]);
}

void SetMP3BitrateValue(HWND combo, CConv2FileFormat* record)
{
    record->bitRate = static_cast<DWORD>(ClampToValueList(static_cast<int>(record->bitRate), gMp3Bitrates, gMp3BitrateCount));
    SelectComboValue(combo, static_cast<int>(record->bitRate), gMp3Bitrates, gMp3BitrateCount);
}

void GetMP3MinBitrateValue(HWND minimumCombo, HWND maximumCombo, HWND abrEdit, CConv2FileFormat* record)
{
    int position = 0;
    GetComboSelection(minimumCombo, &position);
    if (position >= gMp3MinBitrateCount)
        return;
    const auto minimum = static_cast<DWORD>(gMp3MinBitrates[position]);
    if (minimum == record->minBitRate)
        return;
    record->minBitRate = minimum;
    if (record->minBitRate >= record->maxBitRate && gMp3MaxBitrateCount > 0)
    {
        // The smallest maximum above the minimum; the list's highest when none.
        int next = gMp3MaxBitrates[0];
        for (int i = 0; i < gMp3MaxBitrateCount; ++i)
            if (gMp3MaxBitrates[i] > static_cast<int>(minimum))
                next = gMp3MaxBitrates[i];
        record->maxBitRate = static_cast<DWORD>(ClampToValueList(next, gMp3MaxBitrates, gMp3MaxBitrateCount));
        SelectComboValue(maximumCombo, static_cast<int>(record->maxBitRate), gMp3MaxBitrates, gMp3MaxBitrateCount);
    }
    ClampAndShowAbr(abrEdit, record);
}

void GetMP3MaxBitrateValue(HWND maximumCombo, HWND minimumCombo, HWND abrEdit, CConv2FileFormat* record)
{
    int position = 0;
    GetComboSelection(maximumCombo, &position);
    if (position >= gMp3MaxBitrateCount)
        return;
    const auto maximum = static_cast<DWORD>(gMp3MaxBitrates[position]);
    if (maximum == record->maxBitRate)
        return;
    record->maxBitRate = maximum;
    if (record->minBitRate >= record->maxBitRate && gMp3MinBitrateCount > 0)
    {
        // The largest minimum below the maximum; the list's lowest when none.
        int next = gMp3MinBitrates[gMp3MinBitrateCount - 1];
        for (int i = gMp3MinBitrateCount - 1; i >= 0; --i)
            if (gMp3MinBitrates[i] < static_cast<int>(maximum))
                next = gMp3MinBitrates[i];
        record->minBitRate = static_cast<DWORD>(ClampToValueList(next, gMp3MinBitrates, gMp3MinBitrateCount));
        SelectComboValue(minimumCombo, static_cast<int>(record->minBitRate), gMp3MinBitrates, gMp3MinBitrateCount);
    }
    ClampAndShowAbr(abrEdit, record);
}

void SetMP3MinBitrateValue(HWND combo, CConv2FileFormat* record)
{
    record->minBitRate =
        static_cast<DWORD>(ClampToValueList(static_cast<int>(record->minBitRate), gMp3MinBitrates, gMp3MinBitrateCount));
    SelectComboValue(combo, static_cast<int>(record->minBitRate), gMp3MinBitrates, gMp3MinBitrateCount);
}

void SetMP3MaxBitrateValue(HWND combo, CConv2FileFormat* record)
{
    record->maxBitRate =
        static_cast<DWORD>(ClampToValueList(static_cast<int>(record->maxBitRate), gMp3MaxBitrates, gMp3MaxBitrateCount));
    SelectComboValue(combo, static_cast<int>(record->maxBitRate), gMp3MaxBitrates, gMp3MaxBitrateCount);
}

void InitMP3ABREdit(HWND edit)
{
    SendMessageW(edit, EM_LIMITTEXT, 3, 0);
}

void GetMP3ABREditValue(HWND edit, CConv2FileFormat* record)
{
    char text[4] = {};
    GetWindowTextA(edit, text, sizeof(text));
    record->abrBitRate = static_cast<DWORD>(std::max(0, std::atoi(text)));
    ClampAndShowAbr(edit, record);
}

void SetMP3ABREditValue(HWND edit, CConv2FileFormat* record)
{
    ClampAndShowAbr(edit, record);
}

// --- MP3 tag type, VBR quality and version -------------------------------------------------------

void GetMP3TagTypeValue(HWND combo, CConv2FileFormat* record)
{
    int position = 0;
    GetComboSelection(combo, &position);
    if (position < 3)
        record->tagType = kTagTypeValues[position];
}

void SetMP3TagTypeValue(HWND combo, CConv2FileFormat* record)
{
    SelectComboValue(combo, record->tagType, kTagTypeValues, 3);
}

void InitMP3VBRQualitySlider(HWND slider, CConv2FileFormat* record)
{
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 9));
    SendMessageW(slider, TBM_SETPOS, TRUE, 9 - record->vbrQuality);
}

void GetMP3VBRQualityValue(HWND slider, CConv2FileFormat* record)
{
    record->vbrQuality = 9 - static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
}

void SetMP3VBRQualityString(HWND textControl, char* text, int size, CConv2FileFormat* record)
{
    if (text == nullptr || size <= 0)
        return;
    std::snprintf(text, static_cast<size_t>(size), "%d", record->vbrQuality);
    encodertext::Show(textControl, text);
}

void GetMP3VersionValue(HWND versionCombo, HWND bitrateCombo, HWND minimumCombo, HWND maximumCombo, HWND abrEdit,
                        CConv2FileFormat* record, CConv2MP3*)
{
    int position = 0;
    GetComboSelection(versionCombo, &position);
    if (position >= gMp3VersionCount)
        return;
    const std::int32_t old = record->mpegVersion;
    record->mpegVersion = gMp3Versions[position];
    if (old == record->mpegVersion || (old != kMpegVersion1 && record->mpegVersion != kMpegVersion1))
        return;
    // The tables differ: every list is filled again.
    char text[2048];
    SendMessageW(maximumCombo, CB_RESETCONTENT, 0, 0);
    LoadStringsMP3MaxBitrates(maximumCombo, text, sizeof(text), record);
    SetMP3MaxBitrateValue(maximumCombo, record);
    SendMessageW(minimumCombo, CB_RESETCONTENT, 0, 0);
    LoadStringsMP3MinBitrates(minimumCombo, text, sizeof(text), record);
    SetMP3MinBitrateValue(minimumCombo, record);
    SendMessageW(bitrateCombo, CB_RESETCONTENT, 0, 0);
    LoadStringsMP3Bitrates(bitrateCombo, text, sizeof(text), record);
    SetMP3BitrateValue(bitrateCombo, record);
    ClampAndShowAbr(abrEdit, record);
}

void SetMP3VersionValue(HWND combo, CConv2FileFormat* record)
{
    SelectComboValue(combo, record->mpegVersion, gMp3Versions, gMp3VersionCount);
}

// --- MP3 lists that follow the encoder -----------------------------------------------------------

void LoadStringsMP3Modes(HWND combo, char* text, int size, CConv2MP3* writer)
{
    struct Mode
    {
        const char* key;
        int value;
        bool offered;
    };
    const Mode modes[] = {
        {"IDS_STEREO_CB_ITEM", kMp3ModeStereo, true},
        {"IDS_JOINT_STEREO_CB_ITEM", kMp3ModeJointStereo, writer != nullptr && writer->SupportsJStereo()},
        {"IDS_DUAL_CHANNEL_CB_ITEM", kMp3ModeDualChannel, writer != nullptr && writer->SupportsDualChannel()},
        {"IDS_MONO_CB_ITEM", kMp3ModeMono, true},
    };
    gMp3ModeCount = 0;
    for (const Mode& mode : modes)
        if (mode.offered)
        {
            encodertext::Load(mode.key, text, size);
            encodertext::AddComboItem(combo, text, mode.value);
            gMp3Modes[gMp3ModeCount++] = mode.value;
        }
}

void LoadStringsMP3Versions(HWND combo, char* text, int size, CConv2MP3* writer)
{
    struct Version
    {
        const char* key;
        int value;
        bool offered;
    };
    const Version versions[] = {
        {"IDS_MPEG1", kMpegVersion1, writer != nullptr && writer->SupportsMPEG1()},
        {"IDS_MPEG2", kMpegVersion2, writer != nullptr && writer->SupportsMPEG2()},
        {"IDS_MPEG2_5", kMpegVersion25, writer != nullptr && writer->SupportsMPEG2_5()},
    };
    gMp3VersionCount = 0;
    for (const Version& version : versions)
        if (version.offered)
        {
            encodertext::Load(version.key, text, size);
            encodertext::AddComboItem(combo, text, version.value);
            gMp3Versions[gMp3VersionCount++] = version.value;
        }
}

void LoadStringsMP3Encoders(HWND combo, char*, int)
{
    char first[1024] = {}, second[1024] = {}, third[1024] = {};
    char* names[3] = {first, second, third};
    int available[3] = {};
    GetMP3EncoderNamesAndAvailablity(names, sizeof(first), available);
    gMp3EncoderCount = 0;
    for (int i = 0; i < 3; ++i)
        if (available[i])
        {
            encodertext::AddComboItem(combo, names[i], 0x10000 + i);
            gMp3Encoders[gMp3EncoderCount++] = i;
        }
}

bool GetMP3EncoderValue(HWND encoderCombo, HWND presetSlider, HWND presetName, HWND presetDescription,
                        HWND settingsText, int* encoder, CConv2FileFormat* record, CConv2MP3** writer)
{
    int position = 0;
    GetComboSelection(encoderCombo, &position);
    const LRESULT data = SendMessageW(encoderCombo, CB_GETITEMDATA, static_cast<WPARAM>(position), 0);
    const int chosen = data == CB_ERR ? *encoder : static_cast<int>(data & 0xFFFF);
    if (chosen == *encoder)
        return true;
    if (*writer != nullptr)
        DeleteRefObject(writer);
    *writer = nullptr;
    CConv2FileObj* made = NewCConv2FileObj(kConvMp3, chosen);
    auto* mp3 = dynamic_cast<CConv2MP3*>(made);
    if (mp3 == nullptr)
    {
        if (made != nullptr)
            DeleteRefObject(&made);
        return false;
    }
    *writer = mp3;
    *encoder = chosen;
    mp3->UpdateSettingsAfterEncoderChange(record);
    InitMP3PresetSlider(presetSlider, record, mp3);
    char text[1024];
    SetMP3PresetString(presetName, presetDescription, text, sizeof(text), record, mp3);
    SetMP3UserSettingsString(settingsText, text, sizeof(text), record, mp3);
    mp3->ValidateFormat(record);
    return true;
}

void SetMP3EncoderValue(HWND combo, CConv2FileFormat*, int encoder, int previousEncoder)
{
    if (encoder != previousEncoder)
        SelectComboValue(combo, encoder, gMp3Encoders, gMp3EncoderCount);
}

void InitMP3PresetSlider(HWND slider, CConv2FileFormat* record, CConv2MP3* writer)
{
    if (record->preset == 0)
        record->preset = kMp3DefaultPreset;
    gMp3PresetCount = 0;
    for (std::int32_t preset = kMp3FirstPreset; preset <= kMp3LastPreset; ++preset)
        if (writer == nullptr || writer->IsPresetUsable(preset))
            gMp3Presets[gMp3PresetCount++] = preset;
    int position = 0;
    if (!FindValueIndex(record->preset, gMp3Presets, gMp3PresetCount, &position))
    {
        const bool belowRecord = gMp3PresetCount > 0 && gMp3Presets[gMp3PresetCount - 1] < record->preset;
        position = belowRecord ? gMp3PresetCount - 1 : 0;
        // The dialog applies the preset there as if the user had moved the slider.
        PostMessageW(GetParent(slider), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position),
                     reinterpret_cast<LPARAM>(slider));
    }
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, std::max(gMp3PresetCount - 1, 0)));
    SendMessageW(slider, TBM_SETPOS, TRUE, position);
    SendMessageW(slider, TBM_SETPAGESIZE, 0, 1);
}

void GetMP3PresetValue(HWND slider, CConv2FileFormat* record, CConv2MP3*)
{
    const int position = static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
    if (position >= 0 && position < gMp3PresetCount)
        record->preset = gMp3Presets[position];
}

void SetMP3PresetString(HWND name, HWND description, char* text, int size, CConv2FileFormat* record,
                        CConv2MP3* writer)
{
    if (text == nullptr || size <= 0)
        return;
    const Mp3Preset* row = GetMp3Preset(record->preset);
    encodertext::ShowKey(name, row != nullptr ? row->nameKey : "", text, size);
    text[0] = 0;
    if (writer != nullptr)
    {
        CConv2FileFormat preset(kFormatTagMp3);
        writer->GetFormatFromPreset(&preset, record->preset, static_cast<_tTagTypedef>(record->tagType),
                                    kQualityKeep);
        writer->GetSettingsStr(text, size, &preset);
    }
    const std::string shown = encodertext::FormatOne("IDS_PRESET_FORMAT", "%s", text);
    pv::CopyBounded(text, static_cast<size_t>(size), shown);
    encodertext::Show(description, text);
}

void SetMP3UserSettingsString(HWND textControl, char* text, int size, CConv2FileFormat* record, CConv2MP3* writer)
{
    if (text == nullptr || size <= 0)
        return;
    text[0] = 0;
    if (writer != nullptr)
        writer->GetSettingsStr(text, size, record);
    if (textControl != nullptr)
        encodertext::Show(textControl, text);
}

void GetMP3ModeValue(HWND combo, CConv2FileFormat* record)
{
    int position = 0;
    GetComboSelection(combo, &position);
    if (position < gMp3ModeCount)
        record->channelMode = gMp3Modes[position];
}

void SetMP3ModeValue(HWND combo, CConv2FileFormat* record, CConv2MP3* writer)
{
    const bool joint = writer != nullptr && writer->SupportsJStereo();
    const bool dual = writer != nullptr && writer->SupportsDualChannel();
    if ((record->channelMode == kMp3ModeJointStereo && !joint) || (record->channelMode == kMp3ModeDualChannel && !dual))
        record->channelMode = kMp3ModeStereo;
    SelectComboValue(combo, record->channelMode, gMp3Modes, gMp3ModeCount);
    record->wfx.nChannels = record->channelMode == kMp3ModeMono ? 1 : 2;
}

// --- WMA ---------------------------------------------------------------------------------------

void LoadStringsWMASampleRates(HWND combo, char* text, int size)
{
    for (int i = 0; i < 7; ++i)
    {
        encodertext::Load(kWmaRateKeys[i], text, size);
        encodertext::AddComboItem(combo, text, kWmaRates[i]);
    }
}

void LoadStringsWMABitrates(HWND combo, char* text, int size, CConv2FileFormat* record)
{
    gWmaBitrateCount = 0;
    const int row = FindWMARateRow(record->wfx.nSamplesPerSec);
    if (row < 0)
        return;
    const WMARateRow& r = kWMARateRows[row];
    for (int i = 17; i >= 0; --i)
    {
        const DWORD b = kWMABitRates[i];
        if ((b >= r.monoMin && b <= r.monoMax) || (b >= r.stereoMin && b <= r.stereoMax))
        {
            char key[32];
            std::snprintf(key, sizeof(key), "IDS_BITRATE_%d", static_cast<int>(b));
            encodertext::Load(key, text, size);
            encodertext::AddComboItem(combo, text, static_cast<LPARAM>(b));
            gWmaBitrates[gWmaBitrateCount++] = static_cast<int>(b);
        }
    }
}

void GetWMABitrateValue(HWND bitrateCombo, HWND, HWND stereoRadio, HWND monoRadio, CConv2FileFormat* record)
{
    int position = 0;
    GetComboSelection(bitrateCombo, &position);
    if (position >= gWmaBitrateCount)
        return;
    const DWORD old = record->bitRate;
    record->bitRate = static_cast<DWORD>(gWmaBitrates[position]);
    if (record->bitRate == old)
        return;
    const int oldChannels = record->wfx.nChannels;
    const int row = CConv2WmaFile::ChooseWMAChannels(record);
    SetWMARadioMode(stereoRadio, monoRadio, record, oldChannels, row);
}

void SetWMABitrateValue(HWND combo, CConv2FileFormat* record, DWORD previousBitRate)
{
    if (record->bitRate != previousBitRate)
        SelectComboValue(combo, static_cast<int>(record->bitRate), gWmaBitrates, gWmaBitrateCount);
}

void GetWMASampleRateValue(HWND rateCombo, HWND bitrateCombo, HWND stereoRadio, HWND monoRadio,
                           CConv2FileFormat* record)
{
    int position = 0;
    GetComboSelection(rateCombo, &position);
    if (position >= 7)
        return;
    const DWORD old = record->wfx.nSamplesPerSec;
    record->wfx.nSamplesPerSec = static_cast<DWORD>(kWmaRates[position]);
    if (record->wfx.nSamplesPerSec == old)
        return;
    const int oldChannels = record->wfx.nChannels;
    const int row = CConv2WmaFile::MakeMostNaturalWMABitrateFromC2FFSettings(record);
    char text[2048];
    SendMessageW(bitrateCombo, CB_RESETCONTENT, 0, 0);
    LoadStringsWMABitrates(bitrateCombo, text, sizeof(text), record);
    if (record->bitRate != 0)
        SelectComboValue(bitrateCombo, static_cast<int>(record->bitRate), gWmaBitrates, gWmaBitrateCount);
    SetWMARadioMode(stereoRadio, monoRadio, record, oldChannels, row);
}

void SetWMASampleRateValue(HWND combo, CConv2FileFormat* record, DWORD previousRate)
{
    if (record->wfx.nSamplesPerSec != previousRate)
        SelectComboValue(combo, static_cast<int>(record->wfx.nSamplesPerSec), kWmaRates, 7);
}

void SetWMARadioMode(HWND stereoRadio, HWND monoRadio, CConv2FileFormat* record, int oldChannels, int row)
{
    const int channels = record->wfx.nChannels;
    if (channels != oldChannels)
    {
        PostMessageW(channels == 2 ? stereoRadio : monoRadio, BM_SETCHECK, BST_CHECKED, 0);
        PostMessageW(channels == 2 ? monoRadio : stereoRadio, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    if (row == -1)
        row = CConv2WmaFile::ChooseWMAChannels(record);
    bool stereo = true;
    bool mono = true;
    if (row >= 0 && row < 7)
    {
        const WMARateRow& r = kWMARateRows[row];
        if (channels == 2 && record->bitRate > r.monoMax)
        {
            mono = false;
            if (oldChannels == 1)
                SendMessageW(monoRadio, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        else if (channels == 1 && record->bitRate < r.stereoMin)
        {
            stereo = false;
            if (oldChannels == 2)
                SendMessageW(stereoRadio, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
    EnableWindow(stereoRadio, stereo ? TRUE : FALSE);
    EnableWindow(monoRadio, mono ? TRUE : FALSE);
}

int InitWMAPresetSlider(HWND slider, CConv2FileFormat* record)
{
    gWmaPresetCount = 0;
    auto* writer = new CConv2WmaFile();
    if (writer->GetAvailableOutputFormats() == nullptr)
    {
        DeleteRefObject(&writer);
        return 0;
    }
    bool recordAvailable = false;
    bool defaultAvailable = false;
    for (int preset = kWMAFirstPreset; preset <= kWMALastPreset; ++preset)
        if (writer->IsWMAFormatAvailable(preset))
        {
            gWmaPresets[gWmaPresetCount++] = preset;
            recordAvailable = recordAvailable || (record != nullptr && record->preset == preset);
            defaultAvailable = defaultAvailable || preset == kWMADefaultPreset;
        }
    DeleteRefObject(&writer);
    if (record != nullptr && !recordAvailable && defaultAvailable)
        record->preset = kWMADefaultPreset;
    if (slider != nullptr)
    {
        SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(1, gWmaPresetCount));
        int position = 0;
        if (record != nullptr && FindValueIndex(record->preset, gWmaPresets, gWmaPresetCount, &position))
            SendMessageW(slider, TBM_SETPOS, TRUE, position + 1);
    }
    return gWmaPresetCount;
}

int GetPresetIndexFromSliderIndex(int position)
{
    if (position < 1 || position > 8 || position > gWmaPresetCount)
        return -1;
    return gWmaPresets[position - 1] - 1;
}

void GetWMAPresetValue(HWND slider, CConv2FileFormat* record)
{
    const int index = GetPresetIndexFromSliderIndex(static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0)));
    if (index >= 0)
        record->preset = index + 1;
}

void SetWMAPresetString(HWND name, HWND description, char* text, int size, CConv2FileFormat* record)
{
    const WMAPreset* preset = GetWMAPreset(record->preset);
    if (preset == nullptr || text == nullptr || size <= 0)
        return;
    encodertext::ShowKey(name, preset->nameKey, text, size);
    GetWMAFormatString(text, size, preset->bitRate, preset->sampleRate, preset->channels);
    const std::string shown = encodertext::FormatOne("IDS_PRESET_FORMAT", "%s", text);
    pv::CopyBounded(text, static_cast<size_t>(size), shown);
    encodertext::Show(description, text);
}

void SetWMAUserSettingsString(HWND textControl, char* text, int size, CConv2FileFormat* record)
{
    if (text == nullptr || size <= 0)
        return;
    GetWMAFormatString(text, size, record->bitRate, record->wfx.nSamplesPerSec, record->wfx.nChannels);
    if (textControl != nullptr)
        encodertext::Show(textControl, text);
}

// --- WAV -----------------------------------------------------------------------------------------

void LoadStringsWaveSampleRates(HWND combo, char* text, int size)
{
    for (int i = 0; i < 8; ++i)
    {
        encodertext::Load(kWaveRateKeys[i], text, size);
        encodertext::AddComboItem(combo, text, kWaveRates[i]);
    }
}

void GetWaveSampleRateValue(HWND combo, CConv2FileFormat* record)
{
    char text[1024] = {};
    GetWindowTextA(combo, text, sizeof(text));
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
    {
        char item[1024] = {};
        if (SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(sizeof(item)))
            continue;
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        if (std::strcmp(item, text) == 0)
        {
            record->wfx.nSamplesPerSec = static_cast<DWORD>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
            return;
        }
    }
    record->wfx.nSamplesPerSec = static_cast<DWORD>(std::max(8000L, std::strtol(text, nullptr, 10)));
}

void SetWaveSampleRateValue(HWND combo, CConv2FileFormat* record)
{
    SelectComboValue(combo, static_cast<int>(record->wfx.nSamplesPerSec), kWaveRates, 8);
}

void SetWavePresetString(HWND title, HWND description, CConv2FileFormat* record)
{
    char key[64];
    char text[256];
    std::snprintf(key, sizeof(key), "WE_PresetTitle%d", record->preset);
    encodertext::ShowKey(title, key, text, sizeof(text));
    std::snprintf(key, sizeof(key), "WE_PresetText%d", record->preset);
    encodertext::ShowKey(description, key, text, sizeof(text));
}

void SetWaveUserSettingsString(HWND textControl, CConv2FileFormat* record, char* text, int size)
{
    char local[256];
    if (text == nullptr || size <= 0)
    {
        text = local;
        size = sizeof(local);
    }
    text[0] = 0;
    CConv2FileObj* writer = NewCConv2FileObj(kConvWav, -1);
    if (writer != nullptr)
    {
        writer->GetTargetFormatStr(text, size, record);
        DeleteRefObject(&writer);
    }
    if (textControl != nullptr)
        encodertext::Show(textControl, text);
}
