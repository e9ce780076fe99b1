#include "utilities/MbString.h"

#include <gtest/gtest.h>

#include <cstring>

// "é" = C3 A9, "€" = E2 82 AC, "ü" = C3 BC in the ANSI code page here (UTF-8).
TEST(MbString, CharactersAreKeptWhole)
{
    EXPECT_EQ(MbcLength("a"), 1u);
    EXPECT_EQ(MbcLength("\xC3\xA9"), 2u);
    EXPECT_EQ(MbcLength("\xE2\x82\xAC"), 3u);
    EXPECT_EQ(MbcLength("\xF0\x9F\x8E\xB5"), 4u);
    EXPECT_EQ(MbcLength("\xC3" "a"), 1u) << "a broken sequence counts byte by byte";
    EXPECT_EQ(MbcLength(""), 0u);

    const char* text = "\xC3\xA9\xC3\xBC";
    // A match must start on a character boundary.
    EXPECT_EQ(MbsStr(text, "\xA9\xC3"), nullptr);
    EXPECT_EQ(MbsStr(text, "\xC3\xBC"), text + 2);
    EXPECT_EQ(MbsChr(text, 0xA9), nullptr);
    const char* euro = "ab\xE2\x82\xAC";
    EXPECT_EQ(MbsPbrk(euro, "\xE2\x82\xAC"), euro + 2);
    EXPECT_EQ(MbsPbrk(euro, "\x82"), nullptr) << "a tail byte alone is not the character";
}

TEST(MbString, SpansAndSets)
{
    const char* text = "\xC3\xA9\xC3\xA9x\xC3\xBC";
    EXPECT_EQ(MbsSpn(text, "\xC3\xA9"), 4u);
    EXPECT_EQ(MbsSpn(text, "\xC3"), 0u) << "a lead byte alone is not the character";
    EXPECT_EQ(MbsCspn(text, "x"), 4u);
    EXPECT_EQ(MbsCspn(text, "\xC3\xBC"), 5u);
    const char* found = MbsPbrk(text, "zx");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found - text, 4);
}

TEST(MbString, ComparisonsFoldAsciiOnly)
{
    EXPECT_EQ(MbsICmp("ABC", "abc"), 0);
    EXPECT_LT(MbsICmp("A_", "Ab"), 0) << "folded to lower case: '_' sorts before 'b'";
    EXPECT_NE(MbsICmp("\xC3\x89", "\xC3\xA9"), 0) << "É and é differ: only ASCII folds";
    EXPECT_LT(MbsCmp("B", "a"), 0);
    EXPECT_LT(MbsCmp("z", "\xC3\xA9"), 0) << "byte order is code point order";
    EXPECT_EQ(MbsNbCmp("abcdef", "abcxyz", 3), 0);
    EXPECT_EQ(WcsICmp(L"Hello", L"hELLO"), 0);
    EXPECT_GT(WcsICmp(L"b", L"A"), 0);
}

TEST(MbString, InPlaceEdits)
{
    char text[] = "a\xC3\xA9" "b\xE2\x82\xAC";
    MbsRev(text);
    EXPECT_STREQ(text, "\xE2\x82\xAC" "b\xC3\xA9" "a");
    MbsUpr(text);
    EXPECT_STREQ(text, "\xE2\x82\xAC" "B\xC3\xA9" "A");
    MbsLwr(text);
    EXPECT_STREQ(text, "\xE2\x82\xAC" "b\xC3\xA9" "a");
    EXPECT_TRUE(IsMbcSpace("\t"));
    EXPECT_FALSE(IsMbcSpace("\xC2\xA0"));
}
