#include "utilities/CCOMString.h"
#include "utilities/SysString.h"

#include <gtest/gtest.h>

#include <string>

TEST(CCOMString, FindAndSlicesOnAbc)
{
    const CCOMString s("abc");
    EXPECT_EQ(s.Find('c', 3), -1);
    EXPECT_EQ(s.Find("", 3), 3);
    EXPECT_EQ(s.Find("", 4), -1);
    EXPECT_EQ(s.Find('b'), 1);
    EXPECT_EQ(s.Find("bc"), 1);
    EXPECT_EQ(s.Find("bc", 2), -1);
    EXPECT_EQ(s.FindOneOf("xc"), 2);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);

    struct Slice
    {
        CCOMString result;
        const char* expected;
    };
    const Slice slices[] = {
        {s.Mid(1, 10), "bc"}, {s.Mid(5, 1), ""},  {s.Mid(-2, 2), "ab"}, {s.Mid(1), "bc"},
        {s.Left(-5), ""},     {s.Left(2), "ab"},  {s.Left(10), "abc"},  {s.Right(10), "abc"},
        {s.Right(1), "c"},    {s.Right(-1), ""},
    };
    for (const Slice& slice : slices)
        EXPECT_STREQ(slice.result.GetString(), slice.expected);
}

TEST(CCOMString, ReplaceCountsNonOverlappingOccurrences)
{
    struct Case
    {
        const char* text;
        const char* from;
        const char* to;
        int count;
        const char* result;
    };
    const Case cases[] = {
        {"aaaa", "aa", "b", 2, "bb"},      {"aaa", "aa", "b", 1, "ba"},
        {"a-b-c", "-", "--", 2, "a--b--c"}, {"abc", "", "x", 0, "abc"},
        {"abcabc", "bc", "", 2, "aa"},     {"abc", "z", "y", 0, "abc"},
    };
    for (const Case& c : cases)
    {
        CCOMString s(c.text);
        EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
        EXPECT_STREQ(s.GetString(), c.result);
    }
    CCOMString chars("a.b.c");
    EXPECT_EQ(chars.Replace('.', '/'), 2);
    EXPECT_STREQ(chars.GetString(), "a/b/c");
    EXPECT_EQ(chars.Replace('/', '/'), 0);
}

TEST(CCOMString, FormatGrowsPastItsFirstHundredBytes)
{
    CCOMString s;
    const std::string hundred(100, 'x');
    s.Format("%s", hundred.c_str());
    EXPECT_EQ(s.GetLength(), 100);
    EXPECT_EQ(std::string(s.GetString()), hundred);
    s.Format("%d-%s", 42, "z");
    EXPECT_STREQ(s.GetString(), "42-z");
    const std::string longer(1234, 'y');
    s.Format("[%s]", longer.c_str());
    EXPECT_EQ(s.GetLength(), 1236);
}

TEST(CCOMString, EditingAndComparing)
{
    CCOMString s("  Hello  ");
    s.TrimLeft();
    EXPECT_STREQ(s.GetString(), "Hello  ");
    s.TrimRight();
    EXPECT_STREQ(s.GetString(), "Hello");
    s += " W";
    s += 'x';
    s += CCOMString("!");
    EXPECT_STREQ(s.GetString(), "Hello Wx!");
    s.MakeUpper();
    EXPECT_STREQ(s.GetString(), "HELLO WX!");
    EXPECT_EQ(s.CompareNoCase("hello wx!"), 0);
    EXPECT_NE(s.Compare("hello wx!"), 0);
    EXPECT_LT(CCOMString("a").Compare("b"), 0);
    s.MakeLower();
    EXPECT_TRUE(s == "hello wx!");
    EXPECT_STREQ(CCOMString("abc").SpanIncluding("ba").GetString(), "ab");
    EXPECT_STREQ(CCOMString("abc").SpanExcluding("c").GetString(), "ab");
    EXPECT_STREQ((CCOMString("ab") + "cd").GetString(), "abcd");
    EXPECT_STREQ(CCOMString('z', 3).GetString(), "zzz");
    EXPECT_TRUE(CCOMString('z', -1).IsEmpty());
    CCOMString nul(static_cast<const char*>(nullptr));
    EXPECT_TRUE(nul.IsEmpty());
    EXPECT_EQ(nul.Compare(nullptr), 0);
    CCOMString self("x");
    self += self;
    EXPECT_STREQ(self.GetString(), "xx");
    self = self.GetString() + 1;   // assigning a tail of its own text
    EXPECT_STREQ(self.GetString(), "x");
}

TEST(CCOMString, MultibyteCharactersStayWhole)
{
    // "é" and "€" are two and three bytes in the ANSI code page here (UTF-8).
    CCOMString s("a\xC3\xA9\xE2\x82\xAC");
    s.MakeReverse();
    EXPECT_STREQ(s.GetString(), "\xE2\x82\xAC\xC3\xA9" "a");
    s.MakeUpper();
    EXPECT_STREQ(s.GetString(), "\xE2\x82\xAC\xC3\xA9" "A");
    // A byte that equals the tail of a multibyte character is not a match.
    CCOMString t("\xC3\xA9");
    EXPECT_EQ(t.Find('\xA9'), -1);
}

TEST(CCOMString, WideTextIsConvertedToTheAnsiCodePage)
{
    CCOMString s(L"caf\u00e9 \u20ac");
    EXPECT_STREQ(s.GetString(), "caf\xC3\xA9 \xE2\x82\xAC");
    s += L"!";
    EXPECT_STREQ((s + L"?").GetString(), "caf\xC3\xA9 \xE2\x82\xAC!?");

    wchar_t* system = s.AllocSysString();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(std::wstring(system), L"caf\u00e9 \u20ac!");
    EXPECT_EQ(SysStringLen(system), 7u);
    SysFreeString(system);
}
