// Text helpers: size and length texts, trimming, replacing, tests on texts,
// UTF-16 detection and narrowing, owned copies and GUID texts.
#include "utilities/TextHelpers.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

TEST(MakeFileSizeString, UnitsChangeAtKilobyteAndMegabyte)
{
    struct Case
    {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 Bytes"},           {1023, "1023 Bytes"},         {1024, "1 KB"},
        {1048575, "1023 KB"},     {1048576, "1.00 MB"},         {1572864, "1.50 MB"},
        // Sizes past 4 GB are not cut to 32 bits.
        {5368709120ULL, "5120.00 MB"},
    };
    for (const Case& c : cases)
    {
        char text[32] = {};
        MakeFileSizeString(c.bytes, text);
        EXPECT_STREQ(c.text, text) << c.bytes;
    }
}

TEST(MakeLengthString, HoursShownOrFoldedIntoMinutes)
{
    struct Case
    {
        std::int64_t ms;
        int withMs;
        int noHours;
        const char* text;
    } cases[] = {
        {3723456, 0, 0, "01:02:03"}, {3723456, 1, 0, "01:02:03:456"},
        // Without hours an hour still counts: 1 h 2 min is 62 minutes.
        {3723456, 0, 1, "62:03"},    {3723456, 1, 1, "62:03:456"},
        {123456, 0, 0, "02:03"},     {123456, 1, 0, "02:03:456"},
        {0, 0, 0, "00:00"},          {36000000, 0, 0, "10:00:00"},
    };
    for (const Case& c : cases)
    {
        char text[32] = {};
        MakeLengthString(c.ms, text, c.withMs, c.noHours);
        EXPECT_STREQ(c.text, text) << c.ms << " ms, withMs " << c.withMs << ", noHours " << c.noHours;
    }
}

TEST(Trimming, WhitespaceAndCharacters)
{
    char out[64];
    EXPECT_TRUE(TrimWhitespace(" \tab c\r\n \t", out));
    EXPECT_STREQ("ab c\r", out);  // a trailing carriage return stays
    EXPECT_FALSE(TrimWhitespace(" \t\n", out));
    EXPECT_STREQ("", out);

    EXPECT_TRUE(TrimChar('"', "\"quoted\"", out, 1));
    EXPECT_STREQ("quoted", out);
    EXPECT_FALSE(TrimChar('"', "\"", out, 1));
    EXPECT_STREQ("", out);
    EXPECT_TRUE(TrimChar('x', "xxxaxx", out, 2));
    EXPECT_STREQ("xa", out);

    char text[] = "  \r\n a b \n ";
    RemoveLeadingSpacesA(text, false);
    EXPECT_STREQ("\r\n a b \n ", text);
    RemoveSpacesA(text, true);
    EXPECT_STREQ("a b", text);

    wchar_t wide[] = L"  w  ";
    RemoveSpacesW(wide, false);
    EXPECT_STREQ(L"w", wide);
}

TEST(SearchAndReplaceAll, ReplacesWithinTheBuffer)
{
    char text[32] = "aXXb";
    SearchAndReplaceAll(text, "X", "", sizeof(text), true);
    EXPECT_STREQ("ab", text);

    char nocase[32] = "One one ONE";
    SearchAndReplaceAll(nocase, "one", "2", sizeof(nocase), false);
    EXPECT_STREQ("2 2 2", nocase);

    // The replacement text is not searched again.
    char again[32] = "aa";
    SearchAndReplaceAll(again, "a", "aa", sizeof(again), true);
    EXPECT_STREQ("aaaa", again);

    // A buffer of 8 bytes: "a-a-a" (5) grows by 2 per replacement, so only one fits.
    char small[8] = "a-a-a";
    SearchAndReplaceAll(small, "a", "bbb", sizeof(small), true);
    EXPECT_STREQ("bbb-a-a", small);

    char single[16] = "AbAb";
    SearchAndReplaceAllSingleByte(single, "ab", "c", sizeof(single), false);
    EXPECT_STREQ("cc", single);

    char target[8];
    ReplaceSubStrings("a.b.c.d", target, sizeof(target), ".", "::");
    EXPECT_STREQ("a::b::c", target);  // cut to the buffer
}

TEST(TextTests, NumbersHexAndFileNameCharacters)
{
    EXPECT_TRUE(StringIsNumericA("-42"));
    EXPECT_FALSE(StringIsNumericA("-"));
    EXPECT_FALSE(StringIsNumericA("4.2"));
    EXPECT_FALSE(StringIsNumericA(""));
    EXPECT_TRUE(StringIsNumericW(L"007"));

    for (const char* yes : {"-.5", "1.", "12.75", "0"})
        EXPECT_TRUE(StringIsFloatA(yes)) << yes;
    for (const char* no : {".", "-", "1.2.3", "1-2", "", "1e5"})
        EXPECT_FALSE(StringIsFloatA(no)) << no;
    EXPECT_TRUE(StringIsFloatW(L"-.5"));

    EXPECT_EQ(26, HexStringToInt("1A"));
    EXPECT_EQ(256, HexStringToInt("100"));
    EXPECT_EQ(-1, HexStringToInt("g"));
    EXPECT_EQ(-1, HexStringToInt(""));
    EXPECT_EQ(-1, HexStringToInt(nullptr));

    EXPECT_TRUE(StringContainsCharsFromSetOnly("abba", "ab"));
    EXPECT_FALSE(StringContainsCharsFromSetOnly("abc", "ab"));

    int position = 0;
    EXPECT_NE(nullptr, StrChrPos("hello", 'l', position));
    EXPECT_EQ(2, position);
    EXPECT_EQ(nullptr, StrChrPos("hello", 'z', position));
    EXPECT_EQ(-1, position);

    EXPECT_TRUE(IsValidFileNameChar('a', false));
    EXPECT_TRUE(IsValidFileNameChar('~', false));
    EXPECT_FALSE(IsValidFileNameChar('*', false));
    EXPECT_FALSE(IsValidFileNameChar('\\', false));
    EXPECT_TRUE(IsValidFileNameChar('\\', true));

    char name[] = "a<b>c:d\"e/f\\g|h?i*j";
    MakeValidFileName(name);
    EXPECT_STREQ("a_b_c_d_e_f_g_h_i_j", name);
}

TEST(UnicodeDetection, PairsHeadersAndStrictness)
{
    const unsigned char ab[] = {'a', 0, 'b', 0};
    EXPECT_TRUE(StringIsUnicode(ab, 4, false));
    EXPECT_FALSE(StringIsUnicode(ab, 4, true));
    const unsigned char terminated[] = {'a', 0, 0, 0};
    EXPECT_TRUE(StringIsUnicode(terminated, 4, true));
    const unsigned char ansi[] = {'a', 'b', 0, 0};
    EXPECT_FALSE(StringIsUnicode(ansi, 4, false));
    const unsigned char marked[] = {0xFF, 0xFE, 'x', 'y'};
    EXPECT_TRUE(StringIsUnicode(marked, 4, true));
    EXPECT_TRUE(StringHasUnicodeHeader(marked));

    const unsigned char counted[] = {0xFF, 0xFE, 'h', 0, 'i', 0, 0, 0};
    EXPECT_EQ(2, NumConvertibleUnicodeChars(counted, sizeof(counted)));
    EXPECT_TRUE(StringIsConvertibleUnicode(counted, sizeof(counted)));
    const unsigned char wideChar[] = {0xFF, 0xFE, 0xAC, 0x20, 0, 0};
    EXPECT_EQ(0, NumConvertibleUnicodeChars(wideChar, sizeof(wideChar)));
    EXPECT_FALSE(StringIsConvertibleUnicode(wideChar, sizeof(wideChar)));
}

TEST(UnicodeConversion, LowBytesAndTerminators)
{
    const wchar_t source[] = {0xFEFF, L'a', 0x20AC, 0, L'b', 0, 0, L'c'};
    char out[8];
    ConvertUnicodeToSingleByte(source, 8, out, sizeof(out), true);
    // The mark is skipped, a single zero is copied, two zeros end the copy.
    EXPECT_EQ(std::string("a\xAC\0b", 4), std::string(out, 4));
    EXPECT_EQ(0, out[4]);

    wchar_t wide[4];
    ConvertSingleByteToUnicode("\xE9xyz", wide, 4);
    EXPECT_EQ(0xE9, wide[0]);
    EXPECT_EQ(L'x', wide[1]);
    EXPECT_EQ(L'y', wide[2]);
    EXPECT_EQ(0, wide[3]);

    const char utf16[] = {'h', 0, 'i', 0, 0, 0};
    char copy[8];
    EXPECT_TRUE(CopyCharToTChar(utf16, sizeof(utf16), copy, sizeof(copy)));
    EXPECT_STREQ("hi", copy);
    EXPECT_TRUE(CopyCharToTChar("plain", copy, 4));
    EXPECT_STREQ("pla", copy);
    EXPECT_FALSE(CopyCharToTChar("", copy, sizeof(copy)));
}

TEST(CopyString, OwnsAndReusesItsCopy)
{
    char* held = nullptr;
    CopyStringA(&held, "abc");
    ASSERT_NE(nullptr, held);
    char* first = held;
    CopyStringA(&held, "xyz");  // same length: copied in place
    EXPECT_EQ(first, held);
    EXPECT_STREQ("xyz", held);
    CopyStringA(&held, held + 1);  // a source inside the held copy
    EXPECT_STREQ("yz", held);
    CopyStringA(&held, "");
    EXPECT_EQ(nullptr, held);

    wchar_t* wide = nullptr;
    CopyStringW(&wide, L"wide");
    EXPECT_STREQ(L"wide", wide);
    CopyStringW(&wide, nullptr);
    EXPECT_EQ(nullptr, wide);
}

TEST(GuidText, MatchesPythonUuidAndRejectsNonHex)
{
    if (!pvtest::haveTool("python3"))
        GTEST_SKIP() << "python3 missing";
    GUID guid{0x12AB34CD, 0x5EF6, 0x7A8B, {0x9C, 0x0D, 0x1E, 0x2F, 0x3A, 0x4B, 0x5C, 0x6D}};
    char text[40];
    GUIDToString(guid, text, sizeof(text), true);
    std::string python = pvtest::capture(
        "python3 -c \"import uuid; print('{' + str(uuid.UUID('12ab34cd-5ef6-7a8b-9c0d-1e2f3a4b5c6d')).upper() + '}')\"");
    while (!python.empty() && python.back() == '\n')
        python.pop_back();
    EXPECT_EQ(python, text);

    GUID back{};
    EXPECT_TRUE(GUIDStringToGUID(back, text));
    EXPECT_TRUE(back == guid);
    GUIDToString(guid, text, sizeof(text), false);
    EXPECT_TRUE(GUIDStringToGUID(back, text));
    EXPECT_TRUE(back == guid);

    EXPECT_FALSE(GUIDStringToGUID(back, "{12AB34CD-5EF6-7A8B-9C0D-1E2F3A4B5C6}"));  // 37 characters
    EXPECT_FALSE(GUIDStringToGUID(back, "12AB34CD-5EF6-7A8B-9C0D-1E2F3A4B5CZZ"));   // not hexadecimal
    EXPECT_TRUE(back == guid);
    EXPECT_FALSE(GUIDIsZero(guid));
    EXPECT_TRUE(GUIDIsZero(GUID{}));

    char cut[10];
    GUIDToString(guid, cut, sizeof(cut), true);
    EXPECT_STREQ("{12AB34CD", cut);
}

TEST(ParseCarriageReturns, BackslashLettersBecomeReturns)
{
    char out[16];
    ParseCarriageReturns("a\\nb\\rc\\td", out, sizeof(out));
    EXPECT_STREQ("a\rb\rc\\td", out);
}
