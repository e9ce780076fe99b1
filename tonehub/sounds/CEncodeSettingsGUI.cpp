#include "tonehub/sounds/CEncodeSettingsGUI.h"

#include "EncoderDialogText.h"
#include "ToneHubResourceIds.h"
#include "fileutil/CRefObj.h"
#include "platform/resources.h"
#include "platform/win32/commctrl.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/CConv2MP3.h"
#include "tonehub/sounds/ConverterAvailability.h"
#include "tonehub/sounds/EncoderSettingsControls.h"
#include "utilities/WindowHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const char* const kCaptionKeys[] = {"GE_DialogWave", "GE_DialogMP3", "GE_DialogWMA", "GE_DialogOGG",
                                    "GE_DialogFLAC"};
const int kAdvancedRates[] = {8000, 11025, 22050, 44100, 48000, 96000, 192000};
const int kOggBitRates[] = {64, 96, 128, 160, 192, 256, 350};

int TrackPos(HWND slider)
{
    return static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
}

void SetTrackRange(HWND slider, int low, int high, int pos)
{
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(low, high));
    SendMessageW(slider, TBM_SETPOS, TRUE, pos);
}

void ShowItemNumber(HWND dialog, int id, const char* pattern, int value)
{
    char text[32];
    std::snprintf(text, sizeof(text), pattern, value);
    encodertext::Show(GetDlgItem(dialog, id), text);
}

// "%s %s" of two keys, each cut to 31 characters.
void ShowJoinedKeys(HWND dialog, int id, const char* first, const char* second)
{
    char a[32], b[32], text[80];
    encodertext::Load(first, a, sizeof(a));
    encodertext::Load(second, b, sizeof(b));
    std::snprintf(text, sizeof(text), "%s %s", a, b);
    encodertext::Show(GetDlgItem(dialog, id), text);
}

void SetPresetTexts(HWND title, HWND description, const char* titleKey, const char* textKey, int preset)
{
    char key[64];
    char text[256];
    std::snprintf(key, sizeof(key), titleKey, preset);
    encodertext::ShowKey(title, key, text, sizeof(text));
    std::snprintf(key, sizeof(key), textKey, preset);
    encodertext::ShowKey(description, key, text, sizeof(text));
}

void SetUserSettingsText(_tFileConversionTypedef type, HWND window, CConv2FileFormat* record, char* text,
                         int capacity)
{
    char local[256];
    if (text == nullptr || capacity <= 0)
    {
        text = local;
        capacity = sizeof(local);
    }
    text[0] = 0;
    CConv2FileObj* writer = NewCConv2FileObj(type, -1);
    if (writer != nullptr)
    {
        writer->GetTargetFormatStr(text, capacity, record);
        DeleteRefObject(&writer);
    }
    if (window != nullptr)
        encodertext::Show(window, text);
}

bool ItemChecked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void EnableItem(HWND dialog, int id, bool on)
{
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

// The number that begins the selected item's text and the item's data.
bool SelectedComboItem(HWND combo, int* number, LPARAM* data)
{
    const LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR || selected < 0)
        return false;
    char text[64] = {};
    if (SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0) >= static_cast<LRESULT>(sizeof(text)))
        return false;
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
    *number = std::atoi(text);
    *data = SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
    return true;
}

void AddComboItems(HWND combo, const char* const* texts, const LPARAM* data, int count)
{
    for (int i = 0; i < count; ++i)
        encodertext::AddComboItem(combo, texts[i], data[i]);
}
} // namespace

CEncodeSettingsGUI::CEncodeSettingsGUI()
    : mPreset(1), mCustom(1), mAdvancedMP3(1), mAdvancedOGG(1), mAdvancedWave(1), mAdvancedFLAC(1)
{
}

CEncodeSettingsGUI::~CEncodeSettingsGUI()
{
    ReleaseWriter();
}

CEncodeSettingsGUI::CEncodeSettingsGUI(const CEncodeSettingsGUI& other) : CEncodeSettingsGUI()
{
    *this = other;
}

CEncodeSettingsGUI& CEncodeSettingsGUI::operator=(const CEncodeSettingsGUI& other)
{
    if (this == &other)
        return *this;
    ReleaseWriter();
    mOwner = other.mOwner;
    mSettingsWindow = other.mSettingsWindow;
    mQualitySlider = other.mQualitySlider;
    mConversionType = other.mConversionType;
    mCallerRecord = other.mCallerRecord;
    mPreset = other.mPreset;
    mCustom = other.mCustom;
    mAdvancedMP3 = other.mAdvancedMP3;
    mAdvancedOGG = other.mAdvancedOGG;
    mAdvancedWave = other.mAdvancedWave;
    mAdvancedFLAC = other.mAdvancedFLAC;
    mCurrent = other.mCurrent == &other.mPreset ? &mPreset
               : other.mCurrent == &other.mCustom ? &mCustom
                                                  : other.mCurrent;
    mWriter = other.mWriter;
    mMP3Writer = other.mMP3Writer;
    if (mWriter != nullptr)
        mWriter->AddReference();
    return *this;
}

void CEncodeSettingsGUI::ReleaseWriter()
{
    if (mWriter != nullptr)
        DeleteRefObject(&mWriter);
    mWriter = nullptr;
    mMP3Writer = nullptr;
}

template <INT_PTR (CEncodeSettingsGUI::*Proc)(HWND, UINT, WPARAM, LPARAM)>
INT_PTR CEncodeSettingsGUI::Forward(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
    auto* self = reinterpret_cast<CEncodeSettingsGUI*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr)
        return FALSE;
    return (self->*Proc)(window, message, wParam, lParam);
}

template <INT_PTR (CEncodeSettingsGUI::*Proc)(HWND, UINT, WPARAM, LPARAM)>
int CEncodeSettingsGUI::RunDialog(int resource, HWND owner)
{
    const INT_PTR result = DialogBoxParamW(pv::ThisModule(), MAKEINTRESOURCEW(static_cast<WORD>(resource)), owner,
                                           &CEncodeSettingsGUI::Forward<Proc>, reinterpret_cast<LPARAM>(this));
    return result < 0 ? 0 : static_cast<int>(result);
}

// --- Services without the dialog -----------------------------------------------------------------

void CEncodeSettingsGUI::AllocConv2FileObj(_tFileConversionTypedef type)
{
    ReleaseWriter();
    mWriter = NewCConv2FileObj(type, 0);
    if (type == kConvMp3)
        mMP3Writer = dynamic_cast<CConv2MP3*>(mWriter);
}

void CEncodeSettingsGUI::GetFormatString(_tFileConversionTypedef type, CConv2FileFormat* record, char* text,
                                         int capacity)
{
    if (text == nullptr || capacity <= 0)
        return;
    text[0] = 0;
    CConv2FileObj* writer = NewCConv2FileObj(type, -1);
    if (writer == nullptr || record == nullptr)
    {
        if (writer != nullptr)
            DeleteRefObject(&writer);
        return;
    }
    if (record->usePreset)
        writer->GetFormatFromPreset(record, record->preset, kTagKeep, kQualityKeep);
    writer->GetTargetFormatStr(text, capacity, record);
    DeleteRefObject(&writer);
}

bool CEncodeSettingsGUI::GetPresetFormat(_tFileConversionTypedef type, std::int32_t preset, CConv2FileFormat* record)
{
    CConv2FileObj* writer = NewCConv2FileObj(type, -1);
    if (writer == nullptr)
        return false;
    if (record != nullptr)
        writer->GetFormatFromPreset(record, preset, kTagKeep, kQualityKeep);
    DeleteRefObject(&writer);
    return record != nullptr;
}

double CEncodeSettingsGUI::MBNeededForTime(_tFileConversionTypedef type, CConv2FileFormat* record,
                                           double milliseconds)
{
    if (record == nullptr)
        return 0.0;
    CConv2FileObj* writer = NewCConv2FileObj(type, -1);
    if (writer != nullptr)
    {
        if (record->usePreset)
            writer->GetFormatFromPreset(record, record->preset, kTagKeep, kQualityKeep);
        DeleteRefObject(&writer);
    }
    return static_cast<double>(record->bitRate) * milliseconds / 8388608.0;
}

// --- Ogg Vorbis and FLAC preset pieces -----------------------------------------------------------

void CEncodeSettingsGUI::InitFLACPresetSlider(HWND slider, CConv2FileFormat* record)
{
    record->preset = std::clamp(record->preset, 1, 4);
    SetTrackRange(slider, 1, 4, record->preset);
}

void CEncodeSettingsGUI::InitOGGPresetSlider(HWND slider, CConv2FileFormat* record)
{
    record->preset = std::clamp(record->preset, 1, 7);
    SetTrackRange(slider, 1, 7, record->preset);
}

void CEncodeSettingsGUI::GetFLACPresetValue(HWND slider, CConv2FileFormat* record)
{
    record->preset = TrackPos(slider);
}

void CEncodeSettingsGUI::GetOGGPresetValue(HWND slider, CConv2FileFormat* record)
{
    record->preset = TrackPos(slider);
}

void CEncodeSettingsGUI::SetFLACPresetString(HWND title, HWND description, CConv2FileFormat* record)
{
    SetPresetTexts(title, description, "FLAC_PresetTitle%d", "FLAC_PresetText%d", record->preset);
}

void CEncodeSettingsGUI::SetOGGPresetString(HWND title, HWND description, CConv2FileFormat* record)
{
    SetPresetTexts(title, description, "OE_PresetTitle%d", "OE_PresetText%d", record->preset);
}

void CEncodeSettingsGUI::SetFLACUserSettingsString(HWND window, CConv2FileFormat* record, char* text, int capacity)
{
    SetUserSettingsText(kConvFlac, window, record, text, capacity);
}

void CEncodeSettingsGUI::SetOGGUserSettingsString(HWND window, CConv2FileFormat* record, char* text, int capacity)
{
    SetUserSettingsText(kConvOgg, window, record, text, capacity);
}

// --- The settings dialog -------------------------------------------------------------------------

int CEncodeSettingsGUI::DoDialog(HWND owner, _tFileConversionTypedef type, CConv2FileFormat* record)
{
    mConversionType = static_cast<std::int32_t>(type);
    if (record == nullptr)
        return 0;
    DetermineConvertersAvailable(static_cast<_tMP3EncoderDllTypedef>(0), nullptr);
    LoadLibraryWMADecoder();
    AllocConv2FileObj(type);
    if (mWriter == nullptr)
        return 0;
    mCallerRecord = record;
    mPreset = *record;
    mCustom = *record;
    mPreset.usePreset = 1;
    mCustom.usePreset = 0;
    mCurrent = record->usePreset ? &mPreset : &mCustom;
    if (type == kConvWma)
        mCurrent->usePreset = 1;
    mOwner = owner;
    return RunDialog<&CEncodeSettingsGUI::DialogProc>(IDD_ENCODE_SETTINGS, owner);
}

void CEncodeSettingsGUI::EnableUserSettings(HWND dialog, int enable)
{
    const bool user = enable != 0;
    for (int id : {IDC_ENC_ADVANCED, IDC_ENC_USER_TEXT})
        EnableItem(dialog, id, user);
    for (int id : {IDC_ENC_PRESET_SLIDER, IDC_ENC_PRESET_TITLE, IDC_ENC_PRESET_TEXT, IDC_ENC_HIGH_LABEL1,
                   IDC_ENC_HIGH_LABEL2, IDC_ENC_LOW_LABEL1, IDC_ENC_LOW_LABEL2})
        EnableItem(dialog, id, !user);
}

void CEncodeSettingsGUI::ReadPresetSlider(HWND slider)
{
    switch (mConversionType)
    {
    case kConvWav:
    case kConvOgg:
    case kConvFlac:
        mPreset.preset = TrackPos(slider);
        break;
    case kConvMp3:
        GetMP3PresetValue(slider, &mPreset, mMP3Writer);
        break;
    case kConvWma:
        GetWMAPresetValue(slider, &mPreset);
        break;
    default:
        break;
    }
}

void CEncodeSettingsGUI::RefreshPresetTexts(HWND window, CConv2FileFormat* record)
{
    HWND title = GetDlgItem(window, IDC_ENC_PRESET_TITLE);
    HWND text = GetDlgItem(window, IDC_ENC_PRESET_TEXT);
    switch (mConversionType)
    {
    case kConvWav:
        SetWavePresetString(title, text, record);
        break;
    case kConvMp3:
    {
        char buffer[2048];
        SetMP3PresetString(title, text, buffer, sizeof(buffer), record, mMP3Writer);
        break;
    }
    case kConvWma:
    {
        char buffer[2048];
        SetWMAPresetString(title, text, buffer, sizeof(buffer), record);
        break;
    }
    case kConvOgg:
        SetOGGPresetString(title, text, record);
        break;
    case kConvFlac:
        SetFLACPresetString(title, text, record);
        break;
    default:
        break;
    }
}

void CEncodeSettingsGUI::RefreshUserSettingsText(HWND window, CConv2FileFormat* record)
{
    char text[2048];
    HWND control = GetDlgItem(window, IDC_ENC_USER_TEXT);
    switch (mConversionType)
    {
    case kConvWav:
        SetWaveUserSettingsString(control, record, text, sizeof(text));
        break;
    case kConvMp3:
        SetMP3UserSettingsString(control, text, sizeof(text), record, mMP3Writer);
        break;
    case kConvWma:
        SetWMAUserSettingsString(control, text, sizeof(text), record);
        break;
    case kConvOgg:
        SetOGGUserSettingsString(control, record, text, sizeof(text));
        break;
    case kConvFlac:
        SetFLACUserSettingsString(control, record, text, sizeof(text));
        break;
    default:
        break;
    }
}

void CEncodeSettingsGUI::OnInitSettingsDialog(HWND window)
{
    mSettingsWindow = window;
    const int type = mConversionType;
    if (type == kConvWma)
        for (int id : {IDC_ENC_PRESET_MODE, IDC_ENC_USER_MODE, IDC_ENC_ADVANCED, IDC_ENC_USER_TEXT})
            ShowWindow(GetDlgItem(window, id), SW_HIDE);
    if (type >= 0 && type <= 4)
    {
        char caption[2048];
        encodertext::ShowKey(window, kCaptionKeys[type], caption, sizeof(caption));
    }
    HWND slider = GetDlgItem(window, IDC_ENC_PRESET_SLIDER);
    switch (type)
    {
    case kConvWav:
        mCurrent->preset = std::clamp(mCurrent->preset, 1, 4);
        SetTrackRange(slider, 1, 4, mCurrent->preset);
        break;
    case kConvMp3:
        InitMP3PresetSlider(slider, mCurrent, mMP3Writer);
        break;
    case kConvWma:
        InitWMAPresetSlider(slider, mCurrent);
        break;
    case kConvOgg:
        InitOGGPresetSlider(slider, mCurrent);
        break;
    case kConvFlac:
        InitFLACPresetSlider(slider, mCurrent);
        break;
    default:
        break;
    }
    // Started in exact mode, the preset record still takes the preset the slider shows.
    if (mCurrent != &mPreset)
        ReadPresetSlider(slider);
    RefreshPresetTexts(window, mCurrent);
    RefreshUserSettingsText(window, mCurrent);
    if (type == kConvWav || type == kConvOgg || type == kConvFlac)
    {
        CheckDlgButton(window, IDC_ENC_PRESET_MODE, mCurrent->usePreset ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(window, IDC_ENC_USER_MODE, mCurrent->usePreset ? BST_UNCHECKED : BST_CHECKED);
    }
    encodertext::ShowItemKey(window, IDC_ENC_LOW_LABEL1, "IDS_PRESET_WORST_QUALITY");
    encodertext::ShowItemKey(window, IDC_ENC_LOW_LABEL2, "IDS_PRESET_SMALLEST_SIZE");
    encodertext::ShowItemKey(window, IDC_ENC_HIGH_LABEL1, "IDS_PRESET_BEST_QUALITY");
    encodertext::ShowItemKey(window, IDC_ENC_HIGH_LABEL2, "IDS_PRESET_LARGEST_SIZE");
    encodertext::ShowItemKey(window, IDC_ENC_ADVANCED, "IDS_ADVANCED");
    encodertext::ShowItemKey(window, IDC_ENC_USER_MODE, "IDS_USER_SPECIFIED");
    encodertext::ShowItemKey(window, IDC_ENC_PRESET_MODE, "IDS_PRESET_QUALITY");
    // Apply the mode as if the user had chosen it.
    PostMessageW(GetDlgItem(window, mCurrent->usePreset ? IDC_ENC_PRESET_MODE : IDC_ENC_USER_MODE), BM_CLICK, 0, 0);
    encodertext::ShowItemKey(window, IDOK, "OK");
    encodertext::ShowItemKey(window, IDCANCEL, "Cancel");
    CenterWindow(window, mOwner, true, true, false, false);
}

INT_PTR CEncodeSettingsGUI::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitSettingsDialog(window);
        return FALSE; // no default focus
    case WM_COMMAND:
    {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id)
        {
        case IDC_ENC_PRESET_MODE:
            if (code == BN_CLICKED)
            {
                EnableUserSettings(window, 0);
                mCurrent = &mPreset;
            }
            return TRUE;
        case IDC_ENC_USER_MODE:
            if (code == BN_CLICKED)
            {
                EnableUserSettings(window, 1);
                mCurrent = &mCustom;
            }
            return TRUE;
        case IDC_ENC_ADVANCED:
            if (code != BN_CLICKED)
                return TRUE;
            switch (mConversionType)
            {
            case kConvWav:
                DoAdvancedWave(window);
                break;
            case kConvMp3:
                DoAdvancedMP3(window);
                break;
            case kConvOgg:
                DoAdvancedOGG(window);
                break;
            case kConvFlac:
                DoAdvancedFLAC(window);
                break;
            default:
                return TRUE;
            }
            if (mConversionType != kConvMp3)
                SetFocus(window);
            RefreshUserSettingsText(window, &mCustom);
            return TRUE;
        case IDOK:
            mCallerRecord->Copy(mCurrent, mWriter, 0);
            EndDialog(window, 0);
            return TRUE;
        case IDCANCEL:
            EndDialog(window, 0);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_CLOSE:
        EndDialog(window, 0);
        return TRUE;
    case WM_HSCROLL:
    {
        if (reinterpret_cast<HWND>(lParam) != GetDlgItem(window, IDC_ENC_PRESET_SLIDER))
            return FALSE;
        const std::int32_t old = mPreset.preset;
        ReadPresetSlider(reinterpret_cast<HWND>(lParam));
        if (mPreset.preset != old)
            RefreshPresetTexts(window, &mPreset);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// --- Advanced dialogs ----------------------------------------------------------------------------

int CEncodeSettingsGUI::DoAdvancedWave(HWND settingsWindow)
{
    if (mCurrent == nullptr)
        return 0;
    return RunDialog<&CEncodeSettingsGUI::AdvancedWaveDialogProc>(IDD_ADVANCED_WAVE, settingsWindow);
}

int CEncodeSettingsGUI::DoAdvancedMP3(HWND settingsWindow)
{
    if (mCurrent == nullptr)
        return 0;
    return RunDialog<&CEncodeSettingsGUI::AdvancedMP3DialogProc>(IDD_ADVANCED_MP3, settingsWindow);
}

int CEncodeSettingsGUI::DoAdvancedOGG(HWND settingsWindow)
{
    if (mCurrent == nullptr)
        return 0;
    return RunDialog<&CEncodeSettingsGUI::AdvancedOGGDialogProc>(IDD_ADVANCED_OGG, settingsWindow);
}

int CEncodeSettingsGUI::DoAdvancedFLAC(HWND settingsWindow)
{
    if (mCurrent == nullptr)
        return 0;
    return RunDialog<&CEncodeSettingsGUI::AdvancedFLACDialogProc>(IDD_ADVANCED_FLAC, settingsWindow);
}

bool CEncodeSettingsGUI::CommitAdvanced(const CConv2FileFormat& working, CConv2FileObj* writer)
{
    if (mCurrent == nullptr || std::memcmp(&working, mCurrent, sizeof(CConv2FileFormat)) == 0)
        return false;
    mCurrent->Copy(&working, writer, 0);
    return true;
}

void CEncodeSettingsGUI::InitSampleRateAndChannels(HWND window, const CConv2FileFormat& record)
{
    HWND rate = GetDlgItem(window, IDC_ADV_RATE);
    for (int value : kAdvancedRates)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", value);
        encodertext::AddComboItem(rate, text, value);
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(record.wfx.nSamplesPerSec));
    encodertext::Show(rate, text);
    CheckDlgButton(window, IDC_ADV_STEREO, record.wfx.nChannels == 2 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window, IDC_ADV_MONO, record.wfx.nChannels == 1 ? BST_CHECKED : BST_UNCHECKED);
    encodertext::ShowItemKey(window, IDC_ADV_RATE_LABEL, "SampleRate");
    encodertext::ShowItemKey(window, IDC_ADV_HZ, "Hz");
    encodertext::ShowItemKey(window, IDC_ADV_BITS_LABEL, "BitDepth");
    encodertext::ShowItemKey(window, IDC_ADV_CHANNELS_LABEL, "Channels");
    encodertext::ShowItemKey(window, IDC_ADV_MONO, "IDS_MONO");
    encodertext::ShowItemKey(window, IDC_ADV_STEREO, "IDS_STEREO");
    encodertext::ShowItemKey(window, IDOK, "OK");
    encodertext::ShowItemKey(window, IDCANCEL, "Cancel");
}

void CEncodeSettingsGUI::ReadSampleRateAndChannels(HWND window, CConv2FileFormat& record)
{
    char text[64] = {};
    GetWindowTextA(GetDlgItem(window, IDC_ADV_RATE), text, sizeof(text));
    record.wfx.nSamplesPerSec = static_cast<DWORD>(std::clamp(std::strtol(text, nullptr, 10), 2000L, 192000L));
    record.wfx.nChannels = ItemChecked(window, IDC_ADV_STEREO) ? 2 : 1;
}

INT_PTR CEncodeSettingsGUI::AdvancedWaveDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
    {
        CenterWindow(window, mSettingsWindow, true, true, false, false);
        char caption[2048];
        encodertext::ShowKey(window, "WEADV_Title", caption, sizeof(caption));
        mAdvancedWave = *mCurrent;
        InitSampleRateAndChannels(window, mAdvancedWave);
        HWND bits = GetDlgItem(window, IDC_ADV_BITS);
        const char* const texts[] = {"8", "16", "24", "32", "32 Float"};
        const LPARAM tags[] = {1, 1, 1, 1, 3};
        AddComboItems(bits, texts, tags, 5);
        int select = 1;
        switch (mAdvancedWave.wfx.wBitsPerSample)
        {
        case 8:
            select = 0;
            break;
        case 24:
            select = 2;
            break;
        case 32:
            if (mAdvancedWave.GetFormatTag() == 1)
                select = 3;
            else if (mAdvancedWave.GetFormatTag() == 3)
                select = 4;
            break;
        default:
            break;
        }
        SendMessageW(bits, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
        return TRUE;
    }
    if (message == WM_CLOSE)
    {
        EndDialog(window, IDCANCEL);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    if (LOWORD(wParam) == IDOK)
    {
        ReadSampleRateAndChannels(window, mAdvancedWave);
        int number = 0;
        LPARAM tag = 1;
        if (SelectedComboItem(GetDlgItem(window, IDC_ADV_BITS), &number, &tag))
        {
            mAdvancedWave.wfx.wBitsPerSample = static_cast<WORD>(number);
            mAdvancedWave.SetFormatTag(tag == 3 ? 3 : 1);
        }
        if (CommitAdvanced(mAdvancedWave, mWriter))
            mCurrent->usePreset = 0;
        EndDialog(window, IDOK);
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL)
    {
        EndDialog(window, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CEncodeSettingsGUI::AdvancedFLACDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND level = GetDlgItem(window, IDC_FLAC_LEVEL);
    switch (message)
    {
    case WM_INITDIALOG:
    {
        CenterWindow(window, mSettingsWindow, true, true, false, false);
        char caption[2048];
        encodertext::ShowKey(window, "FLACADV_Title", caption, sizeof(caption));
        mAdvancedFLAC = *mCurrent;
        InitSampleRateAndChannels(window, mAdvancedFLAC);
        HWND bits = GetDlgItem(window, IDC_ADV_BITS);
        const char* const texts[] = {"8", "16", "24"};
        const LPARAM depths[] = {8, 16, 24};
        AddComboItems(bits, texts, depths, 3);
        const int depth = mAdvancedFLAC.wfx.wBitsPerSample;
        const int select = depth == 8 ? 0 : depth == 24 ? 2 : 1;
        SendMessageW(bits, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
        char text[32];
        encodertext::ShowKey(GetDlgItem(window, IDC_FLAC_LOW_LABEL), "IDS_FLAC_LOWEST", text, sizeof(text));
        encodertext::ShowKey(GetDlgItem(window, IDC_FLAC_HIGH_LABEL), "IDS_FLAC_HIGHEST", text, sizeof(text));
        SetTrackRange(level, 0, 8, mAdvancedFLAC.compressionQuality);
        ShowItemNumber(window, IDC_FLAC_LEVEL_TEXT, "%d", TrackPos(level));
        return TRUE;
    }
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lParam) == level)
        {
            ShowItemNumber(window, IDC_FLAC_LEVEL_TEXT, "%d", TrackPos(level));
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(window, IDCANCEL);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
        {
            ReadSampleRateAndChannels(window, mAdvancedFLAC);
            int number = 0;
            LPARAM data = 0;
            if (SelectedComboItem(GetDlgItem(window, IDC_ADV_BITS), &number, &data))
                mAdvancedFLAC.wfx.wBitsPerSample = static_cast<WORD>(std::min(number, 24));
            mAdvancedFLAC.compressionQuality = std::min(TrackPos(level), 8);
            if (CommitAdvanced(mAdvancedFLAC, mWriter))
                mCurrent->usePreset = 0;
            EndDialog(window, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL)
        {
            EndDialog(window, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void CEncodeSettingsGUI::EnableOggModeControls(HWND window, bool averageBitRate)
{
    EnableItem(window, IDC_OGG_ABR, averageBitRate);
    for (int id : {IDC_OGG_QUALITY, IDC_OGG_LOW_LABEL, IDC_OGG_HIGH_LABEL, IDC_OGG_QUALITY_TEXT})
        EnableItem(window, id, !averageBitRate);
}

INT_PTR CEncodeSettingsGUI::AdvancedOGGDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND quality = GetDlgItem(window, IDC_OGG_QUALITY);
    switch (message)
    {
    case WM_INITDIALOG:
    {
        CenterWindow(window, mSettingsWindow, true, true, false, false);
        char caption[2048];
        encodertext::ShowKey(window, "OEADV_Title", caption, sizeof(caption));
        mAdvancedOGG = *mCurrent;
        encodertext::ShowItemKey(window, IDC_OGG_MODE_GROUP, "IDS_MODE");
        encodertext::ShowItemKey(window, IDC_OGG_STEREO, "IDS_STEREO");
        encodertext::ShowItemKey(window, IDC_OGG_MONO, "IDS_MONO");
        encodertext::ShowItemKey(window, IDC_OGG_ABR_MODE, "OE_SpecifyABR");
        encodertext::ShowItemKey(window, IDC_OGG_VBR_MODE, "OE_SpecifyVBR");
        ShowJoinedKeys(window, IDC_OGG_LOW_LABEL, "IDS_PRESET_WORST_QUALITY", "IDS_PRESET_SMALLEST_SIZE");
        ShowJoinedKeys(window, IDC_OGG_HIGH_LABEL, "IDS_PRESET_BEST_QUALITY", "IDS_PRESET_LARGEST_SIZE");
        encodertext::ShowItemKey(window, IDOK, "OK");
        encodertext::ShowItemKey(window, IDCANCEL, "Cancel");
        const bool mono = mAdvancedOGG.wfx.nChannels == 1;
        CheckDlgButton(window, IDC_OGG_STEREO, mono ? BST_UNCHECKED : BST_CHECKED);
        CheckDlgButton(window, IDC_OGG_MONO, mono ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(window, IDC_OGG_ABR_MODE, mAdvancedOGG.averageBitRate ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(window, IDC_OGG_VBR_MODE, mAdvancedOGG.variableBitRate ? BST_CHECKED : BST_UNCHECKED);
        HWND list = GetDlgItem(window, IDC_OGG_ABR);
        for (int rate : kOggBitRates)
        {
            char text[32];
            std::snprintf(text, sizeof(text), "%d kbps", rate);
            encodertext::AddComboItem(list, text, rate);
        }
        int position = 0;
        if (FindValueIndex(static_cast<int>(mAdvancedOGG.bitRate), kOggBitRates, 7, &position))
            SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
        SetTrackRange(quality, 1, 100, mAdvancedOGG.vbrQuality);
        ShowItemNumber(window, IDC_OGG_QUALITY_TEXT, "%d%%", TrackPos(quality));
        EnableOggModeControls(window, mAdvancedOGG.averageBitRate != 0);
        return TRUE;
    }
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lParam) == quality)
        {
            ShowItemNumber(window, IDC_OGG_QUALITY_TEXT, "%d%%", TrackPos(quality));
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(window, IDCANCEL);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case IDC_OGG_ABR_MODE:
            EnableOggModeControls(window, true);
            return TRUE;
        case IDC_OGG_VBR_MODE:
            EnableOggModeControls(window, false);
            return TRUE;
        case IDOK:
        {
            CConv2FileFormat& r = mAdvancedOGG;
            if (ItemChecked(window, IDC_OGG_ABR_MODE))
            {
                r.averageBitRate = 1;
                r.variableBitRate = 0;
                const LRESULT selected = SendMessageW(GetDlgItem(window, IDC_OGG_ABR), CB_GETCURSEL, 0, 0);
                if (selected >= 0 && selected < 7)
                    r.bitRate = static_cast<DWORD>(kOggBitRates[selected]);
            }
            else
            {
                r.averageBitRate = 0;
                r.variableBitRate = 1;
                r.bitRate = 192;
                r.vbrQuality = TrackPos(quality);
            }
            r.wfx.nChannels = ItemChecked(window, IDC_OGG_STEREO) ? 2 : 1;
            r.wfx.nBlockAlign = static_cast<WORD>(r.wfx.wBitsPerSample * r.wfx.nChannels / 8);
            r.wfx.nAvgBytesPerSec = r.wfx.nBlockAlign * r.wfx.nSamplesPerSec;
            CommitAdvanced(r, mWriter);
            EndDialog(window, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(window, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

// --- Advanced MP3 dialog -------------------------------------------------------------------------

void CEncodeSettingsGUI::AllowMP3ABRSettings(HWND dialog, int allow)
{
    EnableItem(dialog, IDC_MP3_ABR, allow != 0);
}

void CEncodeSettingsGUI::AllowMP3VBRQualitySettings(HWND dialog, int allow)
{
    for (int id : {IDC_MP3_QUALITY, IDC_MP3_QUALITY_TEXT, IDC_MP3_BEST_LABEL, IDC_MP3_WORST_LABEL})
        EnableItem(dialog, id, allow != 0);
}

void CEncodeSettingsGUI::AllowMP3VBRSettings(HWND dialog, int allow)
{
    EnableItem(dialog, IDC_MP3_CBR_MODE, allow != 0);
    EnableItem(dialog, IDC_MP3_VBR_MODE, allow != 0);
}

void CEncodeSettingsGUI::EnableMP3ABRSettings(HWND dialog, int enable)
{
    const bool abr = mMP3Writer != nullptr && mMP3Writer->SupportsABR();
    const bool quality = mMP3Writer != nullptr && mMP3Writer->SupportsVBRQuality();
    AllowMP3ABRSettings(dialog, enable != 0 && abr);
    AllowMP3VBRQualitySettings(dialog, enable == 0 && quality);
}

void CEncodeSettingsGUI::EnableMP3VBRSettings(HWND dialog, int enable)
{
    EnableItem(dialog, IDC_MP3_BITRATE, enable == 0);
    for (int id : {IDC_MP3_QUALITY_MODE, IDC_MP3_ABR_MODE, IDC_MP3_MIN_LABEL, IDC_MP3_MIN, IDC_MP3_MAX_LABEL,
                   IDC_MP3_MAX, IDC_MP3_XING})
        EnableItem(dialog, id, enable != 0);
    if (enable != 0)
    {
        EnableMP3ABRSettings(dialog, ItemChecked(dialog, IDC_MP3_ABR_MODE) ? 1 : 0);
    }
    else
    {
        AllowMP3ABRSettings(dialog, 0);
        AllowMP3VBRQualitySettings(dialog, 0);
    }
}

INT_PTR CEncodeSettingsGUI::AdvancedMP3DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CConv2FileFormat* r = &mAdvancedMP3;
    auto item = [window](int id) { return GetDlgItem(window, id); };
    switch (message)
    {
    case WM_INITDIALOG:
    {
        CenterWindow(window, mSettingsWindow, true, true, false, false);
        char text[2048];
        encodertext::ShowKey(window, "IDS_MP3_ADVANCED", text, sizeof(text));
        mAdvancedMP3 = *mCurrent;
        const struct
        {
            int id;
            const char* key;
        } labels[] = {{IDC_MP3_VERSION_LABEL, "IDS_VERSION"}, {IDC_MP3_MODE_LABEL, "IDS_MODE"},
                      {IDC_MP3_CBR_MODE, "IDS_CBITRATE"},     {IDC_MP3_VBR_MODE, "IDS_VBITRATE"},
                      {IDC_MP3_MIN_LABEL, "IDS_MINBITRATE"},  {IDC_MP3_MAX_LABEL, "IDS_MAXBITRATE"},
                      {IDC_MP3_QUALITY_MODE, "IDS_VBR_QUALITY"}, {IDC_MP3_WORST_LABEL, "IDS_VBR_WORST_QUALITY"},
                      {IDC_MP3_BEST_LABEL, "IDS_VBR_BEST_QUALITY"}, {IDC_MP3_ABR_MODE, "IDS_ABR_QUALITY"},
                      {IDC_MP3_XING, "IDS_XING_HEADER"},     {IDC_MP3_FLAGS_LABEL, "IDS_SET_FLAGS"},
                      {IDC_MP3_PRIVATE, "IDS_PRIVATE"},       {IDC_MP3_CHECKSUM, "IDS_CHECKSUM"},
                      {IDC_MP3_ORIGINAL, "IDS_ORIGINAL"},     {IDC_MP3_COPYRIGHT, "IDS_COPYRIGHT"},
                      {IDOK, "OK"},                           {IDCANCEL, "Cancel"}};
        for (const auto& label : labels)
            encodertext::ShowItemKey(window, label.id, label.key);

        LoadStringsMP3Versions(item(IDC_MP3_VERSION), text, sizeof(text), mMP3Writer);
        SetMP3VersionValue(item(IDC_MP3_VERSION), r);
        LoadStringsMP3Bitrates(item(IDC_MP3_BITRATE), text, sizeof(text), r);
        SetMP3BitrateValue(item(IDC_MP3_BITRATE), r);
        LoadStringsMP3MinBitrates(item(IDC_MP3_MIN), text, sizeof(text), r);
        SetMP3MinBitrateValue(item(IDC_MP3_MIN), r);
        LoadStringsMP3MaxBitrates(item(IDC_MP3_MAX), text, sizeof(text), r);
        SetMP3MaxBitrateValue(item(IDC_MP3_MAX), r);
        mQualitySlider = item(IDC_MP3_QUALITY);
        InitMP3VBRQualitySlider(mQualitySlider, r);
        SetMP3VBRQualityString(item(IDC_MP3_QUALITY_TEXT), text, sizeof(text), r);
        InitMP3ABREdit(item(IDC_MP3_ABR));
        SetMP3ABREditValue(item(IDC_MP3_ABR), r);
        LoadStringsMP3Modes(item(IDC_MP3_MODE), text, sizeof(text), mMP3Writer);
        SetMP3ModeValue(item(IDC_MP3_MODE), r, mMP3Writer);

        CConv2MP3* w = mMP3Writer;
        if (w == nullptr || !w->SupportsVBR())
        {
            EnableMP3VBRSettings(window, 0);
            AllowMP3VBRSettings(window, 0);
        }
        else
        {
            if (!w->SupportsVBRQuality())
                AllowMP3VBRQualitySettings(window, 0);
            else if (!r->averageBitRate || !w->SupportsABR())
                CheckDlgButton(window, IDC_MP3_QUALITY_MODE, BST_CHECKED);
            if (!w->SupportsABR())
                AllowMP3ABRSettings(window, 0);
            else if (r->averageBitRate || !w->SupportsVBRQuality())
                CheckDlgButton(window, IDC_MP3_ABR_MODE, BST_CHECKED);
            if (!w->SupportsVBRXINGHeader())
                EnableItem(window, IDC_MP3_XING, false);
            else if (r->writeVbrHeader)
                CheckDlgButton(window, IDC_MP3_XING, BST_CHECKED);
            PostMessageW(item(r->variableBitRate ? IDC_MP3_VBR_MODE : IDC_MP3_CBR_MODE), BM_SETCHECK, BST_CHECKED, 0);
            EnableMP3VBRSettings(window, r->variableBitRate);
        }
        const struct
        {
            int id;
            std::int32_t on;
        } flags[] = {{IDC_MP3_PRIVATE, r->privateBit},
                     {IDC_MP3_CHECKSUM, r->crc},
                     {IDC_MP3_ORIGINAL, r->original},
                     {IDC_MP3_COPYRIGHT, r->copyright}};
        for (const auto& flag : flags)
            if (flag.on)
                PostMessageW(item(flag.id), BM_SETCHECK, BST_CHECKED, 0);
        return TRUE;
    }
    case WM_HSCROLL:
    {
        if (reinterpret_cast<HWND>(lParam) != mQualitySlider)
            return FALSE;
        const std::int32_t old = r->vbrQuality;
        GetMP3VBRQualityValue(mQualitySlider, r);
        if (r->vbrQuality != old)
        {
            char text[32];
            SetMP3VBRQualityString(item(IDC_MP3_QUALITY_TEXT), text, sizeof(text), r);
        }
        return TRUE;
    }
    case WM_CLOSE:
        EndDialog(window, IDCANCEL);
        return TRUE;
    case WM_COMMAND:
        break;
    default:
        return FALSE;
    }

    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDOK)
    {
        GetMP3ABREditValue(item(IDC_MP3_ABR), r);
        CommitAdvanced(*r, mMP3Writer);
        EndDialog(window, IDOK);
        return TRUE;
    }
    if (id == IDCANCEL)
    {
        EndDialog(window, IDCANCEL);
        return TRUE;
    }
    if (id == IDC_MP3_ABR && code == EN_KILLFOCUS)
    {
        GetMP3ABREditValue(item(IDC_MP3_ABR), r);
        return TRUE;
    }
    if (code == CBN_SELCHANGE)
    {
        switch (id)
        {
        case IDC_MP3_VERSION:
            GetMP3VersionValue(item(IDC_MP3_VERSION), item(IDC_MP3_BITRATE), item(IDC_MP3_MIN), item(IDC_MP3_MAX),
                               item(IDC_MP3_ABR), r, mMP3Writer);
            return TRUE;
        case IDC_MP3_MAX:
            GetMP3MaxBitrateValue(item(IDC_MP3_MAX), item(IDC_MP3_MIN), item(IDC_MP3_ABR), r);
            return TRUE;
        case IDC_MP3_MIN:
            GetMP3MinBitrateValue(item(IDC_MP3_MIN), item(IDC_MP3_MAX), item(IDC_MP3_ABR), r);
            return TRUE;
        case IDC_MP3_BITRATE:
            GetMP3BitrateValue(item(IDC_MP3_BITRATE), r);
            return TRUE;
        case IDC_MP3_MODE:
            GetMP3ModeValue(item(IDC_MP3_MODE), r);
            return TRUE;
        default:
            return FALSE;
        }
    }
    if (code != BN_CLICKED)
        return FALSE;
    const bool checked = ItemChecked(window, id);
    switch (id)
    {
    case IDC_MP3_VBR_MODE:
        r->variableBitRate = checked ? 1 : 0;
        EnableMP3VBRSettings(window, r->variableBitRate);
        return TRUE;
    case IDC_MP3_CBR_MODE:
        r->variableBitRate = checked ? 0 : 1;
        EnableMP3VBRSettings(window, r->variableBitRate);
        return TRUE;
    case IDC_MP3_ABR_MODE:
        r->averageBitRate = checked ? 1 : 0;
        EnableMP3ABRSettings(window, r->averageBitRate);
        return TRUE;
    case IDC_MP3_QUALITY_MODE:
        r->averageBitRate = checked ? 0 : 1;
        EnableMP3ABRSettings(window, r->averageBitRate);
        return TRUE;
    case IDC_MP3_XING:
        r->writeVbrHeader = checked ? 1 : 0;
        return TRUE;
    case IDC_MP3_PRIVATE:
        r->privateBit = checked ? 1 : 0;
        return TRUE;
    case IDC_MP3_CHECKSUM:
        r->crc = checked ? 1 : 0;
        return TRUE;
    case IDC_MP3_ORIGINAL:
        r->original = checked ? 1 : 0;
        return TRUE;
    case IDC_MP3_COPYRIGHT:
        r->copyright = checked ? 1 : 0;
        return TRUE;
    default:
        return FALSE;
    }
}
