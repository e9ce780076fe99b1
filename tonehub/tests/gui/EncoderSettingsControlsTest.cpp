// The encoder settings controls: the lists and limits of each target kind as
// the controls show them, and the rules that keep a record consistent while
// the user picks values.
#include "GuiTestHelpers.h"

#include "fileutil/CRefObj.h"
#include "platform/win32/commctrl.h"
#include "tonehub/sounds/CBladeConv2MP3.h"
#include "tonehub/sounds/CConv2WmaFile.h"
#include "tonehub/sounds/CLameConv2MP3.h"
#include "tonehub/sounds/ConverterAvailability.h"
#include "tonehub/sounds/EncoderSettingsControls.h"
#include "tonehub/sounds/Mp3BitRates.h"

#include <gtest/gtest.h>

#include <vector>

using namespace w32test;

namespace
{
std::vector<int> ItemData(HWND combo)
{
    std::vector<int> out;
    const auto count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return out;
}

int Selected(HWND combo)
{
    return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
}

struct EncoderControls : ::testing::Test
{
    void SetUp() override
    {
        host = guitest::MakeHostWindow(420, 320);
        for (HWND* combo : {&a, &b, &c})
            *combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 10,
                                     10 + 30 * static_cast<int>(combo - &a), 120, 200, host, nullptr, nullptr, nullptr);
        editCombo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, 150, 10, 120,
                                    200, host, nullptr, nullptr, nullptr);
        edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 150, 40, 80, 20, host, nullptr,
                               nullptr, nullptr);
        slider = CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE, 10, 120, 200, 24, host, nullptr,
                                 nullptr, nullptr);
        stereo = CreateWindowExA(0, "BUTTON", "Stereo", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 160, 80, 20,
                                 host, nullptr, nullptr, nullptr);
        mono = CreateWindowExA(0, "BUTTON", "Mono", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 100, 160, 80, 20, host,
                               nullptr, nullptr, nullptr);
        Log().clear();
    }
    void TearDown() override
    {
        DestroyWindow(host);
        pv::win32::PumpMessages();
    }
    void Reset(HWND combo) { SendMessageA(combo, CB_RESETCONTENT, 0, 0); }
    // Selects the list position holding value (as a user would).
    void Choose(HWND combo, int value)
    {
        const auto data = ItemData(combo);
        for (size_t i = 0; i < data.size(); ++i)
            if (data[i] == value)
                SendMessageA(combo, CB_SETCURSEL, i, 0);
    }
    HWND host = nullptr, a = nullptr, b = nullptr, c = nullptr, editCombo = nullptr, edit = nullptr,
         slider = nullptr, stereo = nullptr, mono = nullptr;
    char text[2048] = {};
};
}

TEST_F(EncoderControls, Mp3BitRateListsFollowTheMpegVersion)
{
    struct Case
    {
        std::int32_t version;
        std::vector<int> bitrates;
        int minCount, minFirst, minLast;
        int maxCount, maxFirst, maxLast;
    } cases[] = {
        {kMpegVersion1, {320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 56, 48, 40, 32}, 13, 256, 32, 13, 320, 40},
        {kMpegVersion2, {160, 128, 112, 96, 80, 64, 56, 48, 40, 32, 24, 16, 8}, 12, 128, 8, 12, 160, 16},
        {kMpegVersion25, {160, 128, 112, 96, 80, 64, 56, 48, 40, 32, 24, 16, 8}, 12, 128, 8, 12, 160, 16},
    };
    for (const Case& k : cases)
    {
        CConv2FileFormat record(kFormatTagMp3);
        record.mpegVersion = k.version;
        Reset(a), Reset(b), Reset(c);
        LoadStringsMP3Bitrates(a, text, sizeof(text), &record);
        LoadStringsMP3MinBitrates(b, text, sizeof(text), &record);
        LoadStringsMP3MaxBitrates(c, text, sizeof(text), &record);
        EXPECT_EQ(ItemData(a), k.bitrates) << k.version;
        const auto minimums = ItemData(b), maximums = ItemData(c);
        ASSERT_EQ(static_cast<int>(minimums.size()), k.minCount) << k.version;
        EXPECT_EQ(minimums.front(), k.minFirst);
        EXPECT_EQ(minimums.back(), k.minLast);
        ASSERT_EQ(static_cast<int>(maximums.size()), k.maxCount) << k.version;
        EXPECT_EQ(maximums.front(), k.maxFirst);
        EXPECT_EQ(maximums.back(), k.maxLast);
        // Items show the localised text of "IDS_BITRATE_<kbit/s>".
        char item[64] = {};
        SendMessageA(a, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
        EXPECT_NE(std::string(item).find(std::to_string(k.bitrates.front())), std::string::npos) << item;
    }
}

TEST_F(EncoderControls, Mp3BitRateSelectionIsClampedToTheList)
{
    CConv2FileFormat record(kFormatTagMp3);
    record.mpegVersion = kMpegVersion1;
    LoadStringsMP3Bitrates(a, text, sizeof(text), &record);
    struct Case
    {
        DWORD asked, stored;
    } cases[] = {{500, 320}, {8, 32}, {128, 128}};
    for (const Case& k : cases)
    {
        record.bitRate = k.asked;
        SetMP3BitrateValue(a, &record);
        EXPECT_EQ(record.bitRate, k.stored);
        EXPECT_EQ(ItemData(a)[static_cast<size_t>(Selected(a))], static_cast<int>(k.stored));
    }
    Choose(a, 224);
    GetMP3BitrateValue(a, &record);
    EXPECT_EQ(record.bitRate, 224u);
}

TEST_F(EncoderControls, AverageBitRateStaysStrictlyInsideTheRange)
{
    CConv2FileFormat record(kFormatTagMp3);
    record.minBitRate = 128;
    record.maxBitRate = 320;
    InitMP3ABREdit(edit);
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 3);
    struct Case
    {
        const char* typed;
        DWORD stored;
    } cases[] = {{"999", 319}, {"50", 129}, {"200", 200}, {"320", 319}, {"128", 129}};
    for (const Case& k : cases)
    {
        SetWindowTextA(edit, k.typed);
        GetMP3ABREditValue(edit, &record);
        EXPECT_EQ(record.abrBitRate, k.stored) << k.typed;
        EXPECT_EQ(guitest::TextOf(edit), std::to_string(k.stored)) << k.typed;
    }
}

TEST_F(EncoderControls, MinimumAndMaximumKeepEachOtherApart)
{
    CConv2FileFormat record(kFormatTagMp3);
    record.mpegVersion = kMpegVersion1;
    record.minBitRate = 128;
    record.maxBitRate = 192;
    record.abrBitRate = 150;
    LoadStringsMP3MinBitrates(b, text, sizeof(text), &record);
    LoadStringsMP3MaxBitrates(c, text, sizeof(text), &record);
    SetMP3MinBitrateValue(b, &record);
    SetMP3MaxBitrateValue(c, &record);

    // Raising the minimum to 256 while the maximum is 192 moves the maximum to 320.
    Choose(b, 256);
    GetMP3MinBitrateValue(b, c, edit, &record);
    EXPECT_EQ(record.minBitRate, 256u);
    EXPECT_EQ(record.maxBitRate, 320u);
    EXPECT_EQ(ItemData(c)[static_cast<size_t>(Selected(c))], 320);
    EXPECT_EQ(record.abrBitRate, 257u);
    EXPECT_EQ(guitest::TextOf(edit), "257");

    // Lowering the maximum below the minimum moves the minimum down to the next value below.
    Choose(c, 112);
    GetMP3MaxBitrateValue(c, b, edit, &record);
    EXPECT_EQ(record.maxBitRate, 112u);
    EXPECT_EQ(record.minBitRate, 96u);
    EXPECT_EQ(ItemData(b)[static_cast<size_t>(Selected(b))], 96);
    EXPECT_EQ(record.abrBitRate, 111u);
}

TEST_F(EncoderControls, ModesAndVersionsFollowTheEncoder)
{
    struct Case
    {
        const char* name;
        CConv2MP3* writer;
        std::vector<int> modes;
        std::vector<int> versions;
    } cases[] = {
        {"Lame", new CLameConv2MP3(), {0, 1, 2, 3}, {kMpegVersion1, kMpegVersion2, kMpegVersion25}},
        {"Blade", new CBladeConv2MP3(), {0, 2, 3}, {kMpegVersion1}},
    };
    for (Case& k : cases)
    {
        Reset(a), Reset(b);
        LoadStringsMP3Modes(a, text, sizeof(text), k.writer);
        LoadStringsMP3Versions(b, text, sizeof(text), k.writer);
        EXPECT_EQ(ItemData(a), k.modes) << k.name;
        EXPECT_EQ(ItemData(b), k.versions) << k.name;
        // An unsupported joint stereo becomes stereo; mono means one channel.
        CConv2FileFormat record(kFormatTagMp3);
        record.channelMode = kMp3ModeJointStereo;
        SetMP3ModeValue(a, &record, k.writer);
        EXPECT_EQ(record.channelMode, k.modes.size() == 4 ? kMp3ModeJointStereo : kMp3ModeStereo) << k.name;
        record.channelMode = kMp3ModeMono;
        SetMP3ModeValue(a, &record, k.writer);
        EXPECT_EQ(record.wfx.nChannels, 1);
        DeleteRefObject(&k.writer);
    }
}

TEST_F(EncoderControls, VersionChangeAcrossMpeg1RefillsTheBitRateLists)
{
    auto* writer = new CLameConv2MP3();
    CConv2FileFormat record(kFormatTagMp3);
    record.mpegVersion = kMpegVersion1;
    record.bitRate = 320;
    record.minBitRate = 256;
    record.maxBitRate = 320;
    HWND version = editCombo;
    LoadStringsMP3Versions(version, text, sizeof(text), writer);
    SetMP3VersionValue(version, &record);
    LoadStringsMP3Bitrates(a, text, sizeof(text), &record);
    LoadStringsMP3MinBitrates(b, text, sizeof(text), &record);
    LoadStringsMP3MaxBitrates(c, text, sizeof(text), &record);
    Choose(version, kMpegVersion2);
    GetMP3VersionValue(version, a, b, c, edit, &record, writer);
    EXPECT_EQ(record.mpegVersion, kMpegVersion2);
    EXPECT_EQ(ItemData(a).size(), 13u);
    EXPECT_EQ(ItemData(a).front(), 160);
    EXPECT_EQ(record.bitRate, 160u);
    EXPECT_EQ(record.maxBitRate, 160u);
    EXPECT_EQ(record.minBitRate, 128u);
    EXPECT_EQ(record.abrBitRate, 159u);
    // MPEG-2 to MPEG-2.5 uses the same table: nothing is refilled.
    SendMessageA(a, CB_RESETCONTENT, 0, 0);
    Choose(version, kMpegVersion25);
    GetMP3VersionValue(version, a, b, c, edit, &record, writer);
    EXPECT_EQ(record.mpegVersion, kMpegVersion25);
    EXPECT_TRUE(ItemData(a).empty());
    DeleteRefObject(&writer);
}

TEST_F(EncoderControls, PresetSliderOffersTheEncodersUsablePresets)
{
    struct Case
    {
        const char* name;
        CConv2MP3* writer;
        std::int32_t recordPreset;
        int count;
        int position;
        std::int32_t presetAfter;
        bool moved; // the slider tells its parent to apply another preset
    } cases[] = {
        {"Lame, no preset", new CLameConv2MP3(), 0, 11, 8, 9, false},
        {"Lame, preset 3", new CLameConv2MP3(), 3, 11, 2, 3, false},
        {"Blade, preset 3 (MPEG-2)", new CBladeConv2MP3(), 3, 7, 0, 5, true},
        {"Blade, preset 11", new CBladeConv2MP3(), 11, 7, 6, 11, false},
    };
    for (Case& k : cases)
    {
        Log().clear();
        CConv2FileFormat record(kFormatTagMp3);
        record.preset = k.recordPreset;
        InitMP3PresetSlider(slider, &record, k.writer);
        EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), k.count - 1) << k.name;
        EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), k.position) << k.name;
        pv::win32::PumpMessages();
        bool told = false;
        for (const auto& r : Log())
            if (r.window == host && r.message == WM_HSCROLL && LOWORD(r.wParam) == SB_THUMBPOSITION)
                told = true;
        EXPECT_EQ(told, k.moved) << k.name;
        GetMP3PresetValue(slider, &record, k.writer);
        EXPECT_EQ(record.preset, k.presetAfter) << k.name;
        DeleteRefObject(&k.writer);
    }
}

TEST_F(EncoderControls, TagTypesAndVbrQuality)
{
    CConv2FileFormat record(kFormatTagMp3);
    LoadStringsMP3TagTypes(a, text, sizeof(text));
    EXPECT_EQ(SendMessageA(a, CB_GETCOUNT, 0, 0), 3);
    for (int tag : {2, 1, 0})
    {
        record.tagType = tag;
        SetMP3TagTypeValue(a, &record);
        record.tagType = 99;
        GetMP3TagTypeValue(a, &record);
        EXPECT_EQ(record.tagType, tag);
    }
    record.vbrQuality = 2;
    InitMP3VBRQualitySlider(slider, &record);
    EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 9);
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 7);
    SendMessageA(slider, TBM_SETPOS, TRUE, 0);
    GetMP3VBRQualityValue(slider, &record);
    EXPECT_EQ(record.vbrQuality, 9);
    SetMP3VBRQualityString(edit, text, sizeof(text), &record);
    EXPECT_EQ(guitest::TextOf(edit), "9");
}

TEST_F(EncoderControls, WaveSampleRatesFromTheListOrTyped)
{
    LoadStringsWaveSampleRates(editCombo, text, sizeof(text));
    EXPECT_EQ(ItemData(editCombo), (std::vector<int>{192000, 96000, 88200, 48000, 44100, 22050, 11025, 8000}));
    CConv2FileFormat record(1);
    struct Case
    {
        const char* typed;
        DWORD rate;
    } cases[] = {{"7000", 8000}, {"32000", 32000}, {"44100", 44100}, {"", 8000}};
    for (const Case& k : cases)
    {
        SendMessageA(editCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetWindowTextA(editCombo, k.typed);
        GetWaveSampleRateValue(editCombo, &record);
        EXPECT_EQ(record.wfx.nSamplesPerSec, k.rate) << k.typed;
    }
    // An item's own text gives its value.
    SendMessageA(editCombo, CB_SETCURSEL, 3, 0);
    GetWaveSampleRateValue(editCombo, &record);
    EXPECT_EQ(record.wfx.nSamplesPerSec, 48000u);
    // A rate not in the list shows as text.
    record.wfx.nSamplesPerSec = 32000;
    SetWaveSampleRateValue(editCombo, &record);
    EXPECT_EQ(Selected(editCombo), CB_ERR);
    EXPECT_EQ(guitest::TextOf(editCombo), "32000");
    // Its writer's description of the record.
    SetWaveUserSettingsString(edit, &record, nullptr, 0);
    EXPECT_NE(guitest::TextOf(edit).find("32"), std::string::npos) << guitest::TextOf(edit);
}

TEST_F(EncoderControls, CommonPieces)
{
    const int values[] = {5, 7, 9, 7};
    int position = -1;
    EXPECT_TRUE(FindValueIndex(7, values, 4, &position));
    EXPECT_EQ(position, 1);
    EXPECT_FALSE(FindValueIndex(8, values, 4, &position));
    EXPECT_EQ(position, 4);
    const char* const keys[] = {"IDS_MONO", "IDS_STEREO"};
    LoadComboStrings(editCombo, keys, 2, text, sizeof(text));
    EXPECT_EQ(SendMessageA(editCombo, CB_GETCOUNT, 0, 0), 2);
    EXPECT_FALSE(GetComboSelection(editCombo, &position));
    EXPECT_EQ(position, 0);
    const int data[] = {10, 20};
    EXPECT_TRUE(SelectComboValue(editCombo, 20, data, 2));
    EXPECT_TRUE(GetComboSelection(editCombo, &position));
    EXPECT_EQ(position, 1);
    EXPECT_FALSE(SelectComboValue(editCombo, 15, data, 2));
    EXPECT_EQ(guitest::TextOf(editCombo), "15");
}

TEST_F(EncoderControls, WmaBitRatesPerSampleRate)
{
    struct Case
    {
        DWORD rate;
        std::vector<int> bitrates;
    } cases[] = {
        {44100, {192, 160, 128, 96, 80, 64, 48, 40, 36, 32}},
        {11025, {8}},
        {22050, {32, 22, 20, 16}},
        {12345, {}},
    };
    for (const Case& k : cases)
    {
        CConv2FileFormat record(kFormatTagWma);
        record.wfx.nSamplesPerSec = k.rate;
        Reset(a);
        LoadStringsWMABitrates(a, text, sizeof(text), &record);
        EXPECT_EQ(ItemData(a), k.bitrates) << k.rate;
    }
    LoadStringsWMASampleRates(b, text, sizeof(text));
    EXPECT_EQ(ItemData(b), (std::vector<int>{48000, 44100, 32000, 22050, 16000, 11025, 8000}));
}

TEST_F(EncoderControls, WmaRadiosFollowTheBitRate)
{
    CConv2FileFormat record(kFormatTagWma);
    record.wfx.nSamplesPerSec = 44100;
    record.wfx.nChannels = 1;
    record.bitRate = 48;
    LoadStringsWMABitrates(a, text, sizeof(text), &record);
    SendMessageA(mono, BM_SETCHECK, BST_CHECKED, 0);
    // 128 kbit/s lies only in the stereo range: two channels, mono disabled.
    Choose(a, 128);
    GetWMABitrateValue(a, nullptr, stereo, mono, &record);
    pv::win32::PumpMessages();
    EXPECT_EQ(record.bitRate, 128u);
    EXPECT_EQ(record.wfx.nChannels, 2);
    EXPECT_TRUE(IsWindowEnabled(stereo));
    EXPECT_FALSE(IsWindowEnabled(mono));
    EXPECT_EQ(SendMessageA(stereo, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(SendMessageA(mono, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    // 40 kbit/s lies in both ranges: the channels stay, both radios enabled.
    Choose(a, 40);
    GetWMABitrateValue(a, nullptr, stereo, mono, &record);
    pv::win32::PumpMessages();
    EXPECT_EQ(record.wfx.nChannels, 2);
    EXPECT_TRUE(IsWindowEnabled(stereo));
    EXPECT_TRUE(IsWindowEnabled(mono));
    // A new rate refills the bit rates: 11025 Hz forces mono at 8 kbit/s.
    LoadStringsWMASampleRates(b, text, sizeof(text));
    Choose(b, 11025);
    GetWMASampleRateValue(b, a, stereo, mono, &record);
    pv::win32::PumpMessages();
    EXPECT_EQ(record.wfx.nSamplesPerSec, 11025u);
    EXPECT_EQ(record.wfx.nChannels, 1);
    EXPECT_EQ(record.bitRate, 8u);
    EXPECT_EQ(ItemData(a), std::vector<int>{8});
    EXPECT_EQ(Selected(a), 0);
    EXPECT_EQ(SendMessageA(mono, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
}

TEST_F(EncoderControls, WmaPresetSliderOffersTheCodecsPresets)
{
    CConv2FileFormat record(kFormatTagWma);
    record.preset = 8;
    const int count = InitWMAPresetSlider(slider, &record);
    auto* writer = new CConv2WmaFile();
    const bool haveCodecList = writer->GetAvailableOutputFormats() != nullptr;
    std::vector<int> expected;
    for (int preset = 1; preset <= 8 && haveCodecList; ++preset)
        if (writer->IsWMAFormatAvailable(preset))
            expected.push_back(preset);
    DeleteRefObject(&writer);
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    if (count == 0)
        GTEST_SKIP() << "no WMA codec list here";
    for (int position = 1; position <= count; ++position)
        EXPECT_EQ(GetPresetIndexFromSliderIndex(position), expected[static_cast<size_t>(position - 1)] - 1);
    EXPECT_EQ(GetPresetIndexFromSliderIndex(0), -1);
    EXPECT_EQ(GetPresetIndexFromSliderIndex(count + 1), -1);
    EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), count);
    SendMessageA(slider, TBM_SETPOS, TRUE, 1);
    GetWMAPresetValue(slider, &record);
    EXPECT_EQ(record.preset, expected.front());
    SetWMAPresetString(editCombo, edit, text, sizeof(text), &record);
    EXPECT_FALSE(guitest::TextOf(editCombo).empty());
    EXPECT_FALSE(guitest::TextOf(edit).empty());
}

TEST_F(EncoderControls, EncoderListOffersTheAvailableEncodersAndSwitchesWriters)
{
    DetermineConvertersAvailable(kMP3EncoderLame, nullptr);
    char first[1024] = {}, second[1024] = {}, third[1024] = {};
    char* names[3] = {first, second, third};
    int available[3] = {};
    GetMP3EncoderNamesAndAvailablity(names, sizeof(first), available);
    std::vector<int> expected;
    for (int i = 0; i < 3; ++i)
        if (available[i])
            expected.push_back(0x10000 + i);
    LoadStringsMP3Encoders(a, text, sizeof(text));
    EXPECT_EQ(ItemData(a), expected);
    EXPECT_EQ(available[2], 0) << "the third row is never an encoder";
    if (!available[0])
        GTEST_SKIP() << "no MP3 encoder library here";

    // Choosing the encoder in use changes nothing; another one replaces the writer.
    CConv2MP3* writer = new CBladeConv2MP3();
    int encoder = 1;
    CConv2FileFormat record(kFormatTagMp3);
    record.preset = 3;
    SetMP3EncoderValue(a, &record, 0, encoder);
    EXPECT_EQ(ItemData(a)[static_cast<size_t>(Selected(a))], 0x10000);
    EXPECT_TRUE(GetMP3EncoderValue(a, slider, edit, editCombo, nullptr, &encoder, &record, &writer));
    EXPECT_EQ(encoder, 0);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->GetMP3EncoderType(), 0);
    EXPECT_TRUE(writer->SupportsVBR());
    EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 10) << "all eleven presets with this encoder";
    EXPECT_FALSE(guitest::TextOf(editCombo).empty());
    CConv2MP3* same = writer;
    EXPECT_TRUE(GetMP3EncoderValue(a, slider, edit, editCombo, nullptr, &encoder, &record, &writer));
    EXPECT_EQ(writer, same);
    DeleteRefObject(&writer);
}
