#include "platform/lasterror.h"
#include "platform/text.h"

#include "TestEnv.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// Bytes of text converted by the real iconv program.
std::string iconvBytes(const std::string& bytes, const std::string& from, const std::string& to)
{
    pvtest::TempDir dir;
    pvtest::writeFile(dir.file("in"), bytes);
    return pvtest::capture("iconv -f " + from + " -t " + to + " '" + dir.file("in") + "'");
}

struct PageSample
{
    UINT codePage;
    const char* iconvName;
    const char* utf8;
};

// One sample per page, in characters that page holds.
const PageSample kSamples[] = {
    {874, "CP874", "ภาษาไทย สวัสดี ฿"},
    {932, "CP932", "日本語のテキスト、ｶﾀｶﾅ ①"},
    {936, "CP936", "简体中文，你好"},
    {949, "CP949", "한국어 텍스트 똠방각하"},
    {950, "CP950", "繁體中文，您好"},
    {1250, "CP1250", "Příliš žluťoučký kůň úpěl ďábelské ódy"},
    {1251, "CP1251", "Съешь же ещё этих мягких булок €"},
    {1252, "CP1252", "Grüße, Ærøskøbing — œuvre “€” ƒ"},
    {1253, "CP1253", "Καλημέρα κόσμε ΐ"},
    {1254, "CP1254", "Çalışkan ığdır ĞÜŞİÖÇ"},
    {1255, "CP1255", "שלום עולם ₪"},
    {1256, "CP1256", "مرحبا بالعالم ہ"},
    {1257, "CP1257", "Ąčęėįšųūž ĀĒĢ"},
    {1258, "CP1258", "Đ đ Ơ ơ Ư ư ₫"},
};
}

TEST(CodePages, ConvertLikeIconvInBothDirections)
{
    ASSERT_TRUE(pvtest::haveTool("iconv"));
    for (const PageSample& s : kSamples)
    {
        SCOPED_TRACE(s.iconvName);
        ASSERT_TRUE(pv::IsCodePageSupported(s.codePage));
        const std::string pageBytes = iconvBytes(s.utf8, "UTF-8", s.iconvName);
        ASSERT_FALSE(pageBytes.empty());
        const std::string utf16le = iconvBytes(pageBytes, s.iconvName, "UTF-16LE");

        const std::u16string text = pv::ToUtf16(pageBytes, s.codePage);
        EXPECT_EQ(pv::Utf16ToLEBytes(text), utf16le);
        EXPECT_EQ(text, pv::Utf8ToUtf16(s.utf8));
        EXPECT_EQ(pv::FromUtf16(text, s.codePage), pageBytes);
    }
}

TEST(CodePages, ZeroAnd65001AreUtf8)
{
    const std::string utf8 = "Grüße 日本 😀";
    for (UINT cp : {pv::CP_ACP, pv::CP_UTF8})
    {
        EXPECT_TRUE(pv::IsCodePageSupported(cp));
        EXPECT_EQ(pv::ToUtf16(utf8, cp), u"Grüße 日本 😀");
        EXPECT_EQ(pv::FromUtf16(u"Grüße 日本 😀", cp), utf8);
    }
}

TEST(CodePages, CharactersThePageLacksBecomeOneQuestionMarkEach)
{
    struct Case
    {
        UINT codePage;
        std::u16string text;
        std::string expected;
    };
    const Case cases[] = {
        {1252, u"a日b", "a?b"},
        {1252, u"x😀y", "x?y"},        // a surrogate pair is one character
        {1251, u"Ωя", "?\xFF"},
        {932, u"€円", "?\x89\x7E"},
        {1252, std::u16string(u"a\xD800z"), "a?z"}, // lone surrogate
        {65001, std::u16string(u"a\xDC00z"), "a\xEF\xBF\xBDz"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(pv::FromUtf16(c.text, c.codePage), c.expected);
    }
}

TEST(CodePages, InvalidBytesBecomeReplacementCharacters)
{
    struct Case
    {
        UINT codePage;
        std::string bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        // UTF-8: one U+FFFD for each maximal invalid subpart.
        {65001, "a\xFF" "b", u"a\uFFFDb"},
        {65001, "\xC0\xAF", u"\uFFFD\uFFFD"},                  // overlong
        {65001, "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},        // overlong
        {65001, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},        // encoded surrogate
        {65001, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {65001, "\xE2\x82x", u"\uFFFDx"},                      // cut short
        {0, "ok\xF0\x9F\x98", u"ok\uFFFD"},                    // cut off at the end
        // iconv pages
        {1253, "a\xAA" "b", u"a\uFFFDb"},  // unassigned in 1253
        {932, "x\x82", u"x\uFFFD"},        // lead byte at the end
        {932, "\x82 y", u"\uFFFD y"},      // invalid trail byte
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(pv::ToUtf16(c.bytes, c.codePage), c.expected);
    }
}

TEST(CodePages, EmbeddedZerosAreKept)
{
    const std::string bytes("a\0\xE9", 3);
    EXPECT_EQ(pv::ToUtf16(bytes, 1252), std::u16string(u"a\0é", 3));
    EXPECT_EQ(pv::FromUtf16(std::u16string(u"a\0é", 3), 1252), bytes);
}

TEST(CodePages, UnknownPagesFailClearly)
{
    for (UINT cp : {1u, 437u, 1249u, 1259u, 20127u, 54936u})
    {
        SCOPED_TRACE(cp);
        EXPECT_FALSE(pv::IsCodePageSupported(cp));
        SetLastError(0);
        EXPECT_TRUE(pv::ToUtf16("abc", cp).empty());
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        SetLastError(0);
        EXPECT_TRUE(pv::FromUtf16(u"abc", cp).empty());
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(Utf16, LEBytesMatchIconv)
{
    ASSERT_TRUE(pvtest::haveTool("iconv"));
    const std::string utf8 = "Aé€日😀\U0010FFFD";
    const std::u16string text = pv::Utf8ToUtf16(utf8);
    const std::string expected = iconvBytes(utf8, "UTF-8", "UTF-16LE");
    EXPECT_EQ(pv::Utf16ToLEBytes(text), expected);
    EXPECT_EQ(pv::Utf16ToLEBytes(text, true), expected + std::string(2, '\0'));
    EXPECT_EQ(pv::Utf16FromLEBytes(expected.data(), expected.size()), text);
    EXPECT_EQ(pv::Utf16ToUtf8(text), utf8);
    EXPECT_EQ(iconvBytes(pv::Utf16ToLEBytes(text), "UTF-16LE", "UTF-8"), utf8);
}

TEST(Utf16, ReadingLEBytesStopsAtZeroAndIgnoresAnOddByte)
{
    const std::string bytes("h\0i\0\0\0x\0", 8);
    EXPECT_EQ(pv::Utf16FromLEBytes(bytes.data(), bytes.size()), u"hi");
    EXPECT_EQ(pv::Utf16FromLEBytes("h\0i\0!", 5), u"hi");
    EXPECT_EQ(pv::Utf16FromLEBytes("\x34\x12", 2), u"\x1234");
    EXPECT_EQ(pv::Utf16FromLEBytes(nullptr, 4), u"");
    EXPECT_EQ(pv::Utf16FromLEBytes("x", 1), u"");
}

TEST(Utf16, WideStringsAreUtf32Here)
{
    const std::wstring wide = L"Aé😀\U0010FFFF";
    const std::u16string u16 = u"Aé😀\U0010FFFF";
    EXPECT_EQ(pv::WideToUtf16(wide), u16);
    EXPECT_EQ(pv::Utf16ToWide(u16), wide);
    EXPECT_EQ(pv::WideToUtf8(wide), "Aé😀\U0010FFFF");
    EXPECT_EQ(pv::Utf8ToWide("Aé😀\U0010FFFF"), wide);

    // Values that are no characters, and lone surrogates, become U+FFFD.
    const std::wstring bad{L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'b'};
    EXPECT_EQ(pv::WideToUtf16(bad), u"a\uFFFD\uFFFDb");
    EXPECT_EQ(pv::WideToUtf8(bad), "a\uFFFD\uFFFDb");
    EXPECT_EQ(pv::Utf16ToWide(std::u16string(u"\xDC00x\xD800")), L"\uFFFDx\uFFFD");
}

TEST(CopyBounded, AlwaysTerminatesWithinTheBuffer)
{
    struct Case
    {
        size_t size;
        std::string src;
        std::string expected;
    };
    const Case cases[] = {
        {8, "short", "short"},
        {6, "exact", "exact"},
        {5, "exact", "exac"},
        {1, "abc", ""},
    };
    for (const Case& c : cases)
    {
        char buffer[10];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        pv::CopyBounded(buffer, c.size, c.src);
        EXPECT_EQ(std::string(buffer), c.expected);
        EXPECT_EQ(buffer[c.size], '#'); // nothing written past size
    }
    char untouched = '#';
    pv::CopyBounded(&untouched, 0, "abc");
    EXPECT_EQ(untouched, '#');
}
