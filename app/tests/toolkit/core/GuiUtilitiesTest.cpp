// Shared GUI utilities: durations, decibels, note names, tapers, note lengths,
// snapping, palette and program identity, with texts from a language file.
#include "text/GuiUtilities.h"

#include "display/DisplayHelpers.h"
#include "object/KYRGuiObject.h"

#include "TestEnv.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CRIFF.h"
#include "utilities/LanguageStrings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
class LanguageFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPath = dir.file("strings.ini");
        pvtest::writeFile(mPath, "[Strings]\n"
                                 "UTIL_Secs = %d s\n"
                                 "UTIL_Mins = %d min %d s\n"
                                 "UTIL_Hrs = %d h %d min %d s\n"
                                 "Neg_InfDB = -inf\n"
                                 "decibels = dB\n"
                                 "FmtBad = %s and %s\n"
                                 "FmtGood = %d files in %s\n");
        SetStringFile(mPath.data());
    }
    void TearDown() override { SetStringFile(const_cast<char*>("")); }

    pvtest::TempDir dir;
    std::string mPath;
};

std::string Duration(int ms)
{
    char out[64];
    FormatDuration(ms, out);
    return out;
}

std::string Decibels(double gain, bool unit = false, bool full = false)
{
    char out[64];
    const int n = FormatDecibels(gain, out, sizeof out, unit, full);
    EXPECT_EQ(static_cast<int>(std::strlen(out)), n);
    return out;
}
}

TEST_F(LanguageFile, DurationTable)
{
    struct Case
    {
        int ms;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 s"},
        {59999, "59 s"},
        {60000, "1 min 0 s"},
        {61500, "1 min 1 s"},
        {3599999, "59 min 59 s"},
        {3600000, "1 h 0 min 0 s"},
        {3723000, "1 h 2 min 3 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, Duration(c.ms)) << c.ms;
}

TEST_F(LanguageFile, LanguageFormatsThatDoNotMatchAreNotUsed)
{
    char out[64];
    LoadCheckedFormat("FmtBad", "ds", "%d of %s", out, sizeof out);
    EXPECT_STREQ("%d of %s", out);
    LoadCheckedFormat("FmtGood", "ds", "%d of %s", out, sizeof out);
    EXPECT_STREQ("%d files in %s", out);
    LoadCheckedFormat("NoSuchKeyAtAll", "d", "%d items", out, sizeof out);
    EXPECT_STREQ("%d items", out);
}

TEST_F(LanguageFile, MessageBoxTextsFilledOnlyWhenTheFormatFits)
{
    struct Runner : GuiMessageBoxRunner
    {
        int ShowModal(HINSTANCE, HWND, const char* title, const char* text, UINT flags, bool& checked) override
        {
            shownText = text;
            shownFlags = flags;
            checked = !checked;
            return 6;
        }
        std::string shownText;
        UINT shownFlags = 0;
    } runner;
    SetGuiMessageBoxRunner(&runner);
    EXPECT_EQ(6, ShowMessageBoxByKeyFmt(nullptr, "FmtGood", "Title", 0, "ds", 3, "the folder"));
    EXPECT_EQ("3 files in the folder", runner.shownText);
    // The language text wants two texts: the arguments are not used.
    ShowMessageBoxByKeyFmt(nullptr, "FmtBad", "Title", 0, "ds", 3, "the folder");
    EXPECT_EQ("%s and %s", runner.shownText);
    bool checked = false;
    ShowMessageBoxByKeyWithCheck("Neg_InfDB", "Title", checked, 4);
    EXPECT_EQ("-inf", runner.shownText);
    EXPECT_EQ(4u | MB_WITH_CHECKBOX, runner.shownFlags);
    EXPECT_TRUE(checked);
    SetGuiMessageBoxRunner(nullptr);
}

TEST_F(LanguageFile, DecibelTable)
{
    EXPECT_EQ("+0.0", Decibels(1.0));
    EXPECT_EQ("-6.0", Decibels(0.5));
    EXPECT_EQ("+6.0", Decibels(2.0));
    EXPECT_EQ("-20.0", Decibels(0.1));
    EXPECT_EQ("-inf", Decibels(0.0));
    EXPECT_EQ("-6.0 dB", Decibels(0.5, true));
    EXPECT_EQ("-6.020600", Decibels(0.5, false, true));
    char small[4];
    EXPECT_EQ(3, FormatDecibels(0.5, small, sizeof small, true, false));  // cut to the buffer
    EXPECT_STREQ("-6.", small);
}

TEST(NoteNames, NameTable)
{
    struct Case
    {
        int note;
        const char* mixed;
        const char* flats;
        const char* sharps;
    };
    const Case cases[] = {
        {60, "C4", "C4", "C4"},   {61, "C#4", "Db4", "C#4"}, {63, "Eb4", "Eb4", "D#4"}, {69, "A4", "A4", "A4"},
        {0, "C-1", "C-1", "C-1"}, {127, "G9", "G9", "G9"},   {70, "Bb4", "Bb4", "A#4"}, {66, "F#4", "Gb4", "F#4"},
    };
    const NoteNameContext flats{1, 2};
    const NoteNameContext sharps{3, 0};
    const NoteNameContext none{0, 0};
    for (const auto& c : cases)
    {
        char out[8];
        EXPECT_EQ(0, GetNoteName(c.note, out, nullptr));
        EXPECT_STREQ(c.mixed, out);
        GetNoteName(c.note, out, &none);
        EXPECT_STREQ(c.mixed, out);
        GetNoteName(c.note, out, &flats);
        EXPECT_STREQ(c.flats, out);
        GetNoteName(c.note, out, &sharps);
        EXPECT_STREQ(c.sharps, out);
    }
}

TEST(NoteNames, ParseTable)
{
    struct Case
    {
        const char* text;
        bool normalise;
        int note;
        const char* rewritten;
    };
    const Case cases[] = {
        {"A4", false, 69, "A4"},   {"C4", false, 60, "C4"},  {"c#-1", false, 1, "c#-1"},
        {"C#4", false, 61, "C#4"}, {"H3", false, -1, "H3"},  {"H3", true, 48, "C3"},
        {"D#5", true, 75, "Eb5"},  {"Db4", false, 14, "Db4"}, {"G", false, -1, "G"},
        {"a#2", true, 46, "Bb2"},
    };
    for (const auto& c : cases)
    {
        char text[16];
        std::strcpy(text, c.text);
        EXPECT_EQ(c.note, ParseNoteName(text, sizeof text, c.normalise)) << c.text;
        EXPECT_STREQ(c.rewritten, text);
    }
    char tiny[2] = {'H', '\0'};
    EXPECT_EQ(12, ParseNoteName(tiny, sizeof tiny, true));  // rewritten within its buffer
    EXPECT_STREQ("C", tiny);
}

TEST(Tapers, SineAndArcSine)
{
    EXPECT_NEAR(1.0, SineTaper(1.0), 1e-9);
    EXPECT_NEAR(2.0 - std::sin(M_PI / 4.0), SineTaper(2.0), 1e-9);
    EXPECT_NEAR(0.0, SineTaper(0.0), 1e-12);
    for (double x = 0.0; x <= 2.0; x += 0.05)
    {
        EXPECT_NEAR(std::sin(M_PI / 2.0 * std::min(x, 1.0)), std::min(SineTaper(x), 1.0), 1e-6) << x;
        EXPECT_NEAR(x, ArcSineTaper(SineTaper(x)), 1e-4) << x;
    }
}

TEST(NoteLengths, At120In4_4)
{
    const ClipTiming clip{120.0, false, 4, 4};
    struct Case
    {
        int kind;
        double ms;
    };
    const Case cases[] = {
        {4, 16000}, {5, 8000}, {6, 4000}, {7, 2000}, {8, 1000}, {9, 500}, {10, 250}, {11, 125},
        {12, 62.5}, {13, 31.25}, {14, 333.333}, {15, 166.667}, {16, 83.333}, {17, 41.667}, {18, 20.833},
        {0, 0}, {3, 0}, {19, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.ms, GetNoteLengthMs(clip, c.kind), 0.001) << c.kind;
    // 3/8: a bar is three eighths.
    EXPECT_NEAR(750.0, GetNoteLengthMs(ClipTiming{120.0, false, 3, 8}, 7), 1e-9);
    // Tempo-map clips and a tempo of 0 count as 120; a signature of 0 as 4.
    EXPECT_NEAR(500.0, GetNoteLengthMs(ClipTiming{90.0, true, 4, 4}, 9), 1e-9);
    EXPECT_NEAR(2000.0, GetNoteLengthMs(ClipTiming{0.0, false, 0, 0}, 7), 1e-9);
    // Without the sound editor kinds 1 and 2 have no length.
    EXPECT_EQ(0.0, GetNoteLengthMs(clip, 1));
}

TEST(Snapping, GridTable)
{
    const ClipTiming clip{120.0, false, 4, 4};
    struct Case
    {
        double t;
        int kind;
        double snapped;
    };
    const Case cases[] = {
        {740, 9, 500},   {760, 9, 1000},  {750.9, 9, 500},   {751, 9, 1000},  // whole-millisecond remainder  {123.4, 0, 123.4}, {1100, 7, 2000}, {900, 7, 0},
        {130, 11, 125},  {-100, 9, 0},    {333.4, 15, 333.333},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.snapped, GetSnapLength(clip, c.t, c.kind), 0.001) << c.t << " kind " << c.kind;
    // In 3/4 a bar (kind 7) is three quarter notes.
    EXPECT_NEAR(1500.0, GetSnapLength(ClipTiming{120.0, false, 3, 4}, 1400, 7), 1e-9);
}

TEST(Palette, IndicesAndNearestColour)
{
    auto& palette = TrackColourPalette();
    palette.clear();
    EXPECT_EQ(0u, GetPaletteColour(0));
    for (int i = 0; i < 8; ++i)
        palette.push_back(juce::Colour(static_cast<juce::uint8>(i * 30), 0x40, static_cast<juce::uint8>(200 - i * 20)));
    EXPECT_EQ(SwapRedBlue(palette[2].getARGB()), GetPaletteColour(2));
    EXPECT_EQ(GetPaletteColour(0), GetPaletteColour(99));  // out of range: the first
    EXPECT_EQ(3, GetPaletteIndex(palette[3]));
    EXPECT_EQ(0, GetPaletteIndex(juce::Colours::hotpink));
    EXPECT_EQ(kRandomPaletteIndex, GetPaletteIndexRef(kRandomPaletteMarker));
    EXPECT_EQ(kRandomPaletteIndex, GetPaletteIndex(juce::Colour(0xFEFFFFFFu)));
    EXPECT_EQ(4, GetPaletteIndexRef(GetPaletteColour(4)));
    EXPECT_TRUE(IsPaletteColour(palette[7]));
    // Nearest by the sum of channel differences.
    EXPECT_EQ(GetPaletteColour(2), GetNearestPaletteColour(GetPaletteColour(2) + 0x000003));
    const int random = GetPaletteIndexRef(GetNearestPaletteColour(kRandomPaletteMarker));
    EXPECT_TRUE(random >= 0 && random < 8);
    palette.clear();
}

TEST(ProgramIdentity, VersionFromAVersionResource)
{
    // VS_VERSIONINFO header, key, then the fixed information at a DWORD boundary.
    std::vector<BYTE> image(92, 0);
    const DWORD signature = 0xFEEF04BD, productHigh = (10u << 16) | 0u, productLow = (6u << 16) | 635u;
    std::memcpy(image.data() + 40, &signature, 4);
    std::memcpy(image.data() + 56, &productHigh, 4);
    std::memcpy(image.data() + 60, &productLow, 4);
    DWORD high = 0, low = 0;
    ASSERT_TRUE(ReadProductVersion(image.data(), static_cast<DWORD>(image.size()), high, low));
    EXPECT_EQ(10u, high >> 16);
    EXPECT_EQ(6u, low >> 16);
    EXPECT_EQ(635u, low & 0xFFFF);
    EXPECT_FALSE(ReadProductVersion(image.data(), 40, high, low));

    // This test program has no version resource.
    char text[64] = "x";
    EXPECT_FALSE(GetProgramVersionText(text, 0, true, 0, 0, false, true));
    EXPECT_STREQ("", text);
    SetProjectExistsQuery(nullptr);
    EXPECT_EQ(237, GetProgramIconId());
    SetProjectExistsQuery([] { return true; });
    EXPECT_EQ(244, GetProgramIconId());
    SetProjectExistsQuery(nullptr);
    GetProgramNameAndVersion(text, sizeof text, false, false);
    EXPECT_STREQ("Palaveen 10", text);
}

TEST(Files, ByteSumAndHelpAddress)
{
    pvtest::TempDir dir;
    const std::string path = dir.file("bytes.bin");
    pvtest::writeFile(path, std::string("\x01\x02\xff\x7f", 4));  // 1 + 2 - 1 + 127
    EXPECT_EQ(129, FileByteSum(path.c_str()));
    EXPECT_EQ(0, FileByteSum(dir.file("missing").c_str()));
    pvtest::writeFile(path, std::string(70000, '\xff'));
    EXPECT_EQ(static_cast<WORD>(65536 - 70000 % 65536), FileByteSum(path.c_str()));

    ASSERT_TRUE(SetOnlineManualAddress("https://manual.example.org/10"));
    EXPECT_EQ(juce::String("https://manual.example.org/10/page#anchor"), HelpTopicAddress("page", "anchor"));
    EXPECT_EQ(juce::String("https://manual.example.org/10"), HelpTopicAddress("", ""));
    SetOnlineManualAddress("");
}

TEST(LoopLibraries, ListFile)
{
    pvtest::TempDir dir;
    pvtest::writeFile(dir.file("palaveen-libmain-10.txt"),
                      "NumLoopLibs = 2\nLibURL1 = https://loops.example.org/one\nLibName1 = One\nLibName2 = Two\n");
    SetLoopLibraryFolder(dir.path().c_str());
    EXPECT_EQ(2, GetLoopLibraryCount());
    char address[128], name[64];
    ASSERT_TRUE(GetLoopLibrary(0, address, name, 64));
    EXPECT_STREQ("https://loops.example.org/one", address);
    EXPECT_STREQ("One", name);
    EXPECT_FALSE(GetLoopLibrary(1, address, name, 64));  // its address is missing
    EXPECT_FALSE(GetLoopLibrary(2, address, name, 64));
    EXPECT_FALSE(GetLoopLibrary(-1, address, name, 64));
    SetLoopLibraryFolder("");
}

TEST(Files, ChunkReadIntoANewBuffer)
{
    pvtest::TempDir dir;
    const std::string path = dir.file("project.riff");
    {
        auto* file = new CFileObj();
        ASSERT_TRUE(file->Create(path.c_str()));
        CRIFF riff;
        ASSERT_TRUE(riff.Create(file, MakeChunkID('T', 'E', 'S', 'T')));
        const char data[12] = "twelve byte";
        ASSERT_TRUE(riff.WriteSubChunk(MakeChunkID('d', 'a', 't', 'a'), data, sizeof data));
        ASSERT_TRUE(riff.WriteSubChunk(MakeChunkID('t', 'i', 'n', 'y'), data, 4));
        riff.Close();
        file->Close();
        DeleteRefObject(&file);
    }
    auto read = [&](DWORD id, DWORD minimum) {
        auto* file = new CFileObj();
        EXPECT_TRUE(file->Open(path.c_str(), 0, 0));
        CRIFF riff;
        _chunkInfo info{};
        riff.Open(file, &info);
        BYTE* out = nullptr;
        BYTE* buffer = ReadChunkToNewBuffer(riff, id, minimum, &out, 1);
        EXPECT_EQ(buffer, out);
        std::string text = buffer != nullptr ? std::string(reinterpret_cast<char*>(buffer)) : std::string("(null)");
        delete[] buffer;
        riff.Close();
        file->Close();
        DeleteRefObject(&file);
        return text;
    };
    EXPECT_EQ("twelve byte", read(MakeChunkID('d', 'a', 't', 'a'), 64));
    EXPECT_EQ("(null)", read(MakeChunkID('t', 'i', 'n', 'y'), 64));  // shorter than 8 bytes
    EXPECT_EQ("(null)", read(MakeChunkID('n', 'o', 'n', 'e'), 64));

    // A chunk whose length claims more than the file holds is not read.
    std::string bytes = pvtest::readFile(path);
    const DWORD huge = 0x7FFFFFF0;
    std::memcpy(&bytes[16], &huge, 4);
    pvtest::writeFile(path, bytes);
    EXPECT_EQ("(null)", read(MakeChunkID('d', 'a', 't', 'a'), 64));
}
