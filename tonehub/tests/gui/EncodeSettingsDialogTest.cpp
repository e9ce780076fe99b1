// The encoder settings dialog and its advanced dialogs, driven as a user
// would (clicks, typed text, slider moves) from inside their modal loops, and
// the dialog object's services without a window.
#include "GuiTestHelpers.h"

#include "ToneHubResourceIds.h"
#include "fileutil/CRefObj.h"
#include "platform/win32/commctrl.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/CEncodeSettingsGUI.h"
#include "tonehub/sounds/ConverterAvailability.h"
#include "tonehub/sounds/Mp3BitRates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace w32test;

namespace
{
// The shown top-level dialog that has a control of that id.
HWND FindDialogWith(int id)
{
    struct Search
    {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (IsWindowVisible(w) && GetDlgItem(w, s->id) != nullptr)
            {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Runs the steps once the modal dialog that has control id is up.
void WhenDialogShows(int id, std::function<void(HWND)> steps)
{
    guitest::Later([id, steps] {
        pv::win32::PumpMessages(); // what the dialog posted to itself first
        HWND dialog = FindDialogWith(id);
        if (dialog == nullptr)
        {
            ADD_FAILURE() << "no dialog with control " << id;
            return;
        }
        steps(dialog);
    });
}

void Press(HWND dialog, int id)
{
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    pv::win32::PumpMessages();
}

void MoveSlider(HWND dialog, int id, int position)
{
    HWND slider = GetDlgItem(dialog, id);
    SendMessageW(slider, TBM_SETPOS, TRUE, position);
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(slider));
}

int SliderAt(HWND dialog, int id)
{
    return static_cast<int>(SendMessageW(GetDlgItem(dialog, id), TBM_GETPOS, 0, 0));
}

int SelectionOf(HWND dialog, int id)
{
    return static_cast<int>(SendMessageW(GetDlgItem(dialog, id), CB_GETCURSEL, 0, 0));
}

bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

void Shoot(HWND dialog, const std::string& name)
{
    EXPECT_GT(guitest::SaveScreenshot(dialog, name), 1000) << name;
}

struct EncodeSettingsDialog : ::testing::Test
{
    void TearDown() override { pv::win32::PumpMessages(); }
};
}

TEST_F(EncodeSettingsDialog, FlacPresetIsClampedIntoTheSlidersRange)
{
    struct Case
    {
        int preset, slider;
    } cases[] = {{0, 1}, {9, 4}, {3, 3}};
    for (const Case& k : cases)
    {
        CConv2FileFormat record(kFormatTagFlac);
        record.preset = k.preset;
        record.usePreset = 1;
        int seen = -1;
        bool presetMode = false;
        WhenDialogShows(IDC_ENC_USER_TEXT, [&](HWND dialog) {
            seen = SliderAt(dialog, IDC_ENC_PRESET_SLIDER);
            presetMode = IsDlgButtonChecked(dialog, IDC_ENC_PRESET_MODE) == BST_CHECKED &&
                         Enabled(dialog, IDC_ENC_PRESET_SLIDER) && !Enabled(dialog, IDC_ENC_ADVANCED);
            Press(dialog, IDOK);
        });
        CEncodeSettingsGUI gui;
        EXPECT_EQ(gui.DoDialog(nullptr, kConvFlac, &record), 0);
        EXPECT_EQ(seen, k.slider) << k.preset;
        EXPECT_TRUE(presetMode);
        EXPECT_EQ(record.preset, k.slider) << k.preset;
        EXPECT_EQ(record.usePreset, 1);
    }
}

TEST_F(EncodeSettingsDialog, PresetChosenThenExactAndBackGivesThePresetRecord)
{
    CConv2FileFormat record(kFormatTagFlac);
    record.usePreset = 0;
    record.preset = 2;
    std::string titleBefore, titleAfter;
    bool exactMode = false, exactAgain = false, presetAgain = false;
    WhenDialogShows(IDC_ENC_USER_TEXT, [&](HWND dialog) {
        exactMode = IsDlgButtonChecked(dialog, IDC_ENC_USER_MODE) == BST_CHECKED && Enabled(dialog, IDC_ENC_ADVANCED);
        Press(dialog, IDC_ENC_PRESET_MODE);
        titleBefore = guitest::TextOf(GetDlgItem(dialog, IDC_ENC_PRESET_TITLE));
        MoveSlider(dialog, IDC_ENC_PRESET_SLIDER, 4);
        titleAfter = guitest::TextOf(GetDlgItem(dialog, IDC_ENC_PRESET_TITLE));
        Press(dialog, IDC_ENC_USER_MODE);
        exactAgain = IsDlgButtonChecked(dialog, IDC_ENC_PRESET_MODE) == BST_UNCHECKED;
        Press(dialog, IDC_ENC_PRESET_MODE);
        presetAgain = IsDlgButtonChecked(dialog, IDC_ENC_USER_MODE) == BST_UNCHECKED;
        Shoot(dialog, "encode_settings_flac");
        Press(dialog, IDOK);
    });
    CEncodeSettingsGUI gui;
    EXPECT_EQ(gui.DoDialog(nullptr, kConvFlac, &record), 0);
    EXPECT_TRUE(exactMode);
    EXPECT_TRUE(exactAgain) << "the mode buttons are one choice";
    EXPECT_TRUE(presetAgain);
    EXPECT_NE(titleBefore, titleAfter);
    EXPECT_NE(titleAfter.find('4'), std::string::npos) << titleAfter;
    EXPECT_EQ(record.usePreset, 1);
    EXPECT_EQ(record.preset, 4);
    EXPECT_EQ(record.GetFormatTag(), kFormatTagFlac);
}

TEST_F(EncodeSettingsDialog, CancelAndCloseLeaveTheRecordAlone)
{
    for (UINT how : {static_cast<UINT>(IDCANCEL), WM_CLOSE})
    {
        CConv2FileFormat record(1);
        record.usePreset = 0;
        record.preset = 1;
        const CConv2FileFormat before = record;
        WhenDialogShows(IDC_ENC_USER_TEXT, [how](HWND dialog) {
            Press(dialog, IDC_ENC_PRESET_MODE);
            MoveSlider(dialog, IDC_ENC_PRESET_SLIDER, 3);
            Shoot(dialog, "encode_settings_wav");
            if (how == WM_CLOSE)
                SendMessageW(dialog, WM_CLOSE, 0, 0);
            else
                Press(dialog, IDCANCEL);
        });
        CEncodeSettingsGUI gui;
        EXPECT_EQ(gui.DoDialog(nullptr, kConvWav, &record), 0);
        EXPECT_EQ(std::memcmp(&record, &before, sizeof(record)), 0) << how;
    }
}

TEST_F(EncodeSettingsDialog, WmaShowsNoModeButtonsAndAlwaysReturnsAPreset)
{
    CConv2FileFormat record(kFormatTagWma);
    record.usePreset = 0;
    bool hidden = false;
    WhenDialogShows(IDC_ENC_PRESET_SLIDER, [&](HWND dialog) {
        hidden = !IsWindowVisible(GetDlgItem(dialog, IDC_ENC_PRESET_MODE)) &&
                 !IsWindowVisible(GetDlgItem(dialog, IDC_ENC_USER_MODE)) &&
                 !IsWindowVisible(GetDlgItem(dialog, IDC_ENC_ADVANCED)) &&
                 !IsWindowVisible(GetDlgItem(dialog, IDC_ENC_USER_TEXT));
        Shoot(dialog, "encode_settings_wma");
        Press(dialog, IDOK);
    });
    CEncodeSettingsGUI gui;
    EXPECT_EQ(gui.DoDialog(nullptr, kConvWma, &record), 0);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(record.usePreset, 1);
}

TEST_F(EncodeSettingsDialog, Mp3PresetSliderAndAdvancedDialog)
{
    CConv2FileFormat record(kFormatTagMp3);
    record.usePreset = 0;
    bool cbrState = false, vbrState = false, abrState = false;
    int versionsOffered = 0;
    WhenDialogShows(IDC_ENC_USER_TEXT, [&](HWND dialog) {
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_ENC_PRESET_SLIDER), TBM_GETRANGEMAX, 0, 0), 10);
        Shoot(dialog, "encode_settings_mp3");
        WhenDialogShows(IDC_MP3_VERSION, [&](HWND advanced) {
            versionsOffered = static_cast<int>(SendMessageW(GetDlgItem(advanced, IDC_MP3_VERSION), CB_GETCOUNT, 0, 0));
            // Constant bit rate: only the bit-rate list of the rate settings.
            cbrState = Enabled(advanced, IDC_MP3_BITRATE) && !Enabled(advanced, IDC_MP3_MIN) &&
                       !Enabled(advanced, IDC_MP3_ABR) && !Enabled(advanced, IDC_MP3_QUALITY) &&
                       Enabled(advanced, IDC_MP3_CBR_MODE) && Enabled(advanced, IDC_MP3_VBR_MODE);
            Press(advanced, IDC_MP3_VBR_MODE);
            vbrState = !Enabled(advanced, IDC_MP3_BITRATE) && Enabled(advanced, IDC_MP3_MIN) &&
                       Enabled(advanced, IDC_MP3_MAX) && Enabled(advanced, IDC_MP3_QUALITY) &&
                       !Enabled(advanced, IDC_MP3_ABR);
            Press(advanced, IDC_MP3_ABR_MODE);
            abrState = Enabled(advanced, IDC_MP3_ABR) && !Enabled(advanced, IDC_MP3_QUALITY) &&
                       IsDlgButtonChecked(advanced, IDC_MP3_QUALITY_MODE) == BST_UNCHECKED;
            Press(advanced, IDC_MP3_CHECKSUM);
            Shoot(advanced, "advanced_mp3");
            Press(advanced, IDOK);
        });
        Press(dialog, IDC_ENC_ADVANCED);
        Press(dialog, IDOK);
    });
    CEncodeSettingsGUI gui;
    EXPECT_EQ(gui.DoDialog(nullptr, kConvMp3, &record), 0);
    EXPECT_EQ(versionsOffered, 3);
    EXPECT_TRUE(cbrState);
    EXPECT_TRUE(vbrState);
    EXPECT_TRUE(abrState);
    EXPECT_EQ(record.usePreset, 0);
    EXPECT_EQ(record.variableBitRate, 1);
    EXPECT_EQ(record.averageBitRate, 1);
    EXPECT_EQ(record.crc, 1);
}

TEST_F(EncodeSettingsDialog, AdvancedWaveRateDepthAndChannels)
{
    struct Case
    {
        const char* typed;
        int depthItem;
        bool mono;
        DWORD rate;
        WORD bits;
        WORD tag;
        WORD channels;
    } cases[] = {
        {"1000", 4, false, 2000, 32, 3, 2},   // "32 Float"
        {"400000", 3, true, 192000, 32, 1, 1}, // "32"
        {"32000", 2, false, 32000, 24, 1, 2},
    };
    for (const Case& k : cases)
    {
        CConv2FileFormat record(1);
        record.usePreset = 1;
        CEncodeSettingsGUI gui;
        gui.AllocConv2FileObj(kConvWav);
        gui.SetFormat(&record);
        int openedDepth = -1;
        WhenDialogShows(IDC_ADV_RATE, [&](HWND dialog) {
            openedDepth = SelectionOf(dialog, IDC_ADV_BITS);
            SetWindowTextA(GetDlgItem(dialog, IDC_ADV_RATE), k.typed);
            SendMessageW(GetDlgItem(dialog, IDC_ADV_BITS), CB_SETCURSEL, static_cast<WPARAM>(k.depthItem), 0);
            Press(dialog, k.mono ? IDC_ADV_MONO : IDC_ADV_STEREO);
            Shoot(dialog, "advanced_wav");
            Press(dialog, IDOK);
        });
        gui.DoAdvancedWave(nullptr);
        EXPECT_EQ(openedDepth, 1) << "16 bits";
        EXPECT_EQ(record.wfx.nSamplesPerSec, k.rate) << k.typed;
        EXPECT_EQ(record.wfx.wBitsPerSample, k.bits) << k.typed;
        EXPECT_EQ(record.GetFormatTag(), k.tag) << k.typed;
        EXPECT_EQ(record.wfx.nChannels, k.channels) << k.typed;
        EXPECT_EQ(record.usePreset, 0) << "a changed record leaves preset mode";
    }
}

TEST_F(EncodeSettingsDialog, AdvancedOkWithoutChangesKeepsTheRecord)
{
    CConv2FileFormat record(1);
    record.usePreset = 1;
    record.wfx.nSamplesPerSec = 32000; // not in the list, shown as text
    record.CalcBlockAlignNAvgBytesPerSec();
    const CConv2FileFormat before = record;
    CEncodeSettingsGUI gui;
    gui.AllocConv2FileObj(kConvWav);
    gui.SetFormat(&record);
    std::string shownRate;
    WhenDialogShows(IDC_ADV_RATE, [&](HWND dialog) {
        shownRate = guitest::TextOf(GetDlgItem(dialog, IDC_ADV_RATE));
        Press(dialog, IDOK);
    });
    gui.DoAdvancedWave(nullptr);
    EXPECT_EQ(shownRate, "32000");
    EXPECT_EQ(std::memcmp(&record, &before, sizeof(record)), 0);
}

TEST_F(EncodeSettingsDialog, AdvancedFlacDepthAndCompression)
{
    CConv2FileFormat record(kFormatTagFlac);
    record.usePreset = 1;
    record.wfx.wBitsPerSample = 32;
    record.compressionQuality = 5;
    CEncodeSettingsGUI gui;
    gui.AllocConv2FileObj(kConvFlac);
    gui.SetFormat(&record);
    int openedDepth = -1, openedLevel = -1;
    std::string levelText;
    WhenDialogShows(IDC_FLAC_LEVEL, [&](HWND dialog) {
        openedDepth = SelectionOf(dialog, IDC_ADV_BITS);
        openedLevel = SliderAt(dialog, IDC_FLAC_LEVEL);
        MoveSlider(dialog, IDC_FLAC_LEVEL, 8);
        levelText = guitest::TextOf(GetDlgItem(dialog, IDC_FLAC_LEVEL_TEXT));
        SendMessageW(GetDlgItem(dialog, IDC_ADV_BITS), CB_SETCURSEL, 2, 0);
        Shoot(dialog, "advanced_flac");
        Press(dialog, IDOK);
    });
    gui.DoAdvancedFLAC(nullptr);
    EXPECT_EQ(openedDepth, 1) << "a 32-bit record opens with 16";
    EXPECT_EQ(openedLevel, 5);
    EXPECT_EQ(levelText, "8");
    EXPECT_EQ(record.wfx.wBitsPerSample, 24);
    EXPECT_EQ(record.compressionQuality, 8);
    EXPECT_EQ(record.usePreset, 0);
}

TEST_F(EncodeSettingsDialog, AdvancedOggAverageAndVariableModes)
{
    struct Case
    {
        bool average;
        DWORD bitRateIn;
        int chooseItem; // -1: none
        DWORD bitRateOut;
    } cases[] = {{true, 112, -1, 112}, {true, 128, 5, 256}, {false, 112, -1, 192}};
    for (const Case& k : cases)
    {
        CConv2FileFormat record(kFormatTagOgg);
        record.bitRate = k.bitRateIn;
        record.averageBitRate = k.average ? 1 : 0;
        record.variableBitRate = k.average ? 0 : 1;
        record.vbrQuality = 60;
        CEncodeSettingsGUI gui;
        gui.AllocConv2FileObj(kConvOgg);
        gui.SetFormat(&record);
        int opened = -2;
        bool listEnabled = false, qualityEnabled = false;
        std::string qualityText;
        WhenDialogShows(IDC_OGG_ABR, [&](HWND dialog) {
            opened = SelectionOf(dialog, IDC_OGG_ABR);
            listEnabled = Enabled(dialog, IDC_OGG_ABR);
            qualityEnabled = Enabled(dialog, IDC_OGG_QUALITY);
            if (k.chooseItem >= 0)
                SendMessageW(GetDlgItem(dialog, IDC_OGG_ABR), CB_SETCURSEL, static_cast<WPARAM>(k.chooseItem), 0);
            if (!k.average)
                MoveSlider(dialog, IDC_OGG_QUALITY, 75);
            qualityText = guitest::TextOf(GetDlgItem(dialog, IDC_OGG_QUALITY_TEXT));
            Press(dialog, IDC_OGG_MONO);
            Shoot(dialog, "advanced_ogg");
            Press(dialog, IDOK);
        });
        gui.DoAdvancedOGG(nullptr);
        EXPECT_EQ(listEnabled, k.average);
        EXPECT_EQ(qualityEnabled, !k.average);
        if (k.bitRateIn == 128)
        {
            EXPECT_EQ(opened, 2);
        }
        else
        {
            EXPECT_EQ(opened, CB_ERR) << "112 is not in the list";
        }
        EXPECT_EQ(record.bitRate, k.bitRateOut);
        EXPECT_EQ(record.averageBitRate, k.average ? 1 : 0);
        EXPECT_EQ(record.variableBitRate, k.average ? 0 : 1);
        EXPECT_EQ(qualityText, k.average ? "60%" : "75%");
        if (!k.average)
        {
            EXPECT_EQ(record.vbrQuality, 75);
        }
        EXPECT_EQ(record.wfx.nChannels, 1);
        EXPECT_EQ(record.wfx.nBlockAlign, record.wfx.wBitsPerSample / 8);
    }
}

TEST_F(EncodeSettingsDialog, AdvancedFlacFromTheSettingsDialogRefreshesItsText)
{
    CConv2FileFormat record(kFormatTagFlac);
    record.usePreset = 0;
    record.wfx.nSamplesPerSec = 44100;
    std::string before, after;
    WhenDialogShows(IDC_ENC_USER_TEXT, [&](HWND dialog) {
        before = guitest::TextOf(GetDlgItem(dialog, IDC_ENC_USER_TEXT));
        WhenDialogShows(IDC_FLAC_LEVEL, [](HWND advanced) {
            SetWindowTextA(GetDlgItem(advanced, IDC_ADV_RATE), "96000");
            Press(advanced, IDOK);
        });
        Press(dialog, IDC_ENC_ADVANCED);
        after = guitest::TextOf(GetDlgItem(dialog, IDC_ENC_USER_TEXT));
        Press(dialog, IDOK);
    });
    CEncodeSettingsGUI gui;
    EXPECT_EQ(gui.DoDialog(nullptr, kConvFlac, &record), 0);
    EXPECT_NE(before, after);
    EXPECT_NE(after.find("96"), std::string::npos) << after;
    EXPECT_EQ(record.wfx.nSamplesPerSec, 96000u);
    EXPECT_EQ(record.usePreset, 0);
    EXPECT_EQ(gui.CustomSettings().wfx.nSamplesPerSec, 96000u);
}

TEST_F(EncodeSettingsDialog, ServicesWithoutTheDialog)
{
    CEncodeSettingsGUI gui;
    CConv2FileFormat wav(1);
    wav.usePreset = 0;
    wav.bitRate = 1411;
    EXPECT_NEAR(gui.MBNeededForTime(kConvWav, &wav, 60000.0), 1411.0 * 60000.0 / 8388608.0, 1e-9);
    EXPECT_NEAR(gui.MBNeededForTime(kConvWav, &wav, 60000.0), 10.09, 0.01);

    CConv2FileFormat flac(kFormatTagFlac);
    flac.usePreset = 1;
    flac.preset = 4;
    char text[512] = {};
    gui.GetFormatString(kConvFlac, &flac, text, sizeof(text));
    EXPECT_NE(std::string(text).find("96"), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("24"), std::string::npos) << text;
    EXPECT_EQ(flac.wfx.nSamplesPerSec, 96000u) << "the record is filled from its preset";

    CConv2FileFormat preset(kFormatTagFlac);
    EXPECT_TRUE(gui.GetPresetFormat(kConvFlac, 4, &preset));
    EXPECT_EQ(preset.wfx.nSamplesPerSec, 96000u);
    EXPECT_EQ(preset.wfx.wBitsPerSample, 24);

    // A type without a writer: empty text, false, and the bit rate as it is.
    EXPECT_FALSE(gui.GetPresetFormat(kConvNone, 1, &preset));
    std::strcpy(text, "x");
    gui.GetFormatString(kConvNone, &flac, text, sizeof(text));
    EXPECT_STREQ(text, "");
    EXPECT_EQ(gui.DoDialog(nullptr, kConvNone, &flac), 0);
    // No record to edit: no advanced dialog.
    CEncodeSettingsGUI fresh;
    EXPECT_EQ(fresh.DoAdvancedWave(nullptr), 0);
    EXPECT_EQ(fresh.DoAdvancedMP3(nullptr), 0);
}

TEST_F(EncodeSettingsDialog, CopiesShareTheWriterSafely)
{
    auto* original = new CEncodeSettingsGUI();
    original->AllocConv2FileObj(kConvFlac);
    CConv2FileFormat record(kFormatTagFlac);
    original->SetFormat(&record);
    CEncodeSettingsGUI copy(*original);
    CEncodeSettingsGUI assigned;
    assigned = copy;
    delete original; // the copies keep the writer alive
    bool opened = false;
    WhenDialogShows(IDC_FLAC_LEVEL, [&](HWND dialog) {
        opened = true;
        SetWindowTextA(GetDlgItem(dialog, IDC_ADV_RATE), "48000");
        Press(dialog, IDOK);
    });
    assigned.DoAdvancedFLAC(nullptr);
    EXPECT_TRUE(opened);
    EXPECT_EQ(record.wfx.nSamplesPerSec, 48000u) << "validated through the shared writer";
}

TEST_F(EncodeSettingsDialog, StartedInExactModeThePresetModeTakesTheShownPreset)
{
    CConv2FileFormat record(kFormatTagFlac);
    record.usePreset = 0;
    record.preset = 0; // shown as 1, the lowest preset
    int shown = -1;
    WhenDialogShows(IDC_ENC_USER_TEXT, [&](HWND dialog) {
        shown = SliderAt(dialog, IDC_ENC_PRESET_SLIDER);
        Press(dialog, IDC_ENC_PRESET_MODE);
        Press(dialog, IDOK);
    });
    CEncodeSettingsGUI gui;
    gui.DoDialog(nullptr, kConvFlac, &record);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(record.usePreset, 1);
    EXPECT_EQ(record.preset, 1);
}
